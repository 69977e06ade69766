// The Clear All notice: which pane's graph window receives it, and nothing without one.
#include "apps/graph/graph_post_clear_all.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/startup/startup.h"
#include "apps/app_window_fixture.h"
#include "apps/stand_in_windows.h"

namespace { inline namespace TLX_UNITY_ID {

class PostClearAllTest : public AppWindowTest {
 protected:
  void SetUp() override {
    AppWindowTest::SetUp();
    InstallHandheldSoftware();
    RegisterStandIns();
    frame = MakeFrame();
  }
  StandInWindow* Place(StandInWindow* w) {
    // The window goes in relative to the active pane and becomes active itself. Process then works
    // off the messages this caused, so they cannot mix with the notices under test.
    frame->SetPaneWindow(frame->Active(), w, true);
    Process();
    return w;
  }
  // The (target, data) of the notices 3841 pending, taken out of the queue.
  std::vector<std::pair<UiObject*, uint16_t>> PendingNotices() {
    std::vector<std::pair<UiObject*, uint16_t>> out;
    UiMessage m;
    // Everything pending is removed and other message types are dropped, so a second call sees
    // only what was posted since.
    while (UiGetMessageQueue()->TryPop(&m))
      if (m.type == 3841) out.emplace_back(m.target, m.data);
    return out;
  }
  AppFrame* frame = nullptr;
};

TEST_F(PostClearAllTest, TheActivePanesGraphWindowComesFirstThenTheOtherPanes) {
  // The graph window is placed first, so the second placement leaves it in the pane that is not
  // active.
  StandInWindow* graph = Place(NewStandIn(204));
  StandInWindow* main = Place(NewStandIn(203));
  ASSERT_EQ(frame->Active(), main);
  GraphPostClearAll();
  EXPECT_EQ(PendingNotices(), (std::vector<std::pair<UiObject*, uint16_t>>{{graph, 1914}}))
      << "the other pane's graph window when the active one is none";

  // The change of the active pane takes effect while messages are processed, so Process has to run
  // before the next call.
  UiGetObjectManager()->SetFocus(graph);
  Process();
  ASSERT_EQ(frame->Active(), graph);
  GraphPostClearAll();
  EXPECT_EQ(PendingNotices(), (std::vector<std::pair<UiObject*, uint16_t>>{{graph, 1914}}));
}

TEST_F(PostClearAllTest, NothingIsPostedWithoutAGraphWindow) {
  Place(NewStandIn(203));
  Place(NewStandIn(212));
  GraphPostClearAll();
  EXPECT_TRUE(PendingNotices().empty());
}

}}  // namespace
