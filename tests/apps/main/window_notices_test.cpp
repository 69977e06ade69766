// The progress indicator over the frame's status line, notices to the frame's windows, and
// the two queue routines.
#include "apps/main/window_notices.h"

#include <gtest/gtest.h>

#include <vector>

#include "apps/app_window_fixture.h"
#include "ui/dep_node.h"
#include "ui/ui_progress.h"

namespace { inline namespace TLX_UNITY_ID {

class WindowNoticesTest : public AppWindowTest {
 protected:
  StandInWindow* Place(AppFrame* frame, int number) {
    StandInWindow* w = NewStandIn(number);
    frame->SetPaneWindow(frame->Active(), w, true);
    Process();
    StandInLog::received.clear();
    return w;
  }
  // Only queues the message. Nothing is delivered until the test calls Process or another routine
  // that handles the queue.
  static void Post(uint16_t type, UiObject* target = nullptr) {
    UiMessage m;
    m.type = type;
    m.target = target;
    UiGetMessageQueue()->Push(m);
  }
  // Looks at the queue without changing it: everything is taken out first and then pushed back in
  // the same order. Pushing back inside the first loop would never let the queue run empty.
  static std::vector<uint16_t> PendingTypes() {
    std::vector<uint16_t> out;
    std::vector<UiMessage> all;
    UiMessage m;
    while (UiGetMessageQueue()->TryPop(&m)) all.push_back(m);
    for (const UiMessage& k : all) {
      out.push_back(k.type);
      UiGetMessageQueue()->Push(k);
    }
    return out;
  }
};

TEST_F(WindowNoticesTest, TheIndicatorCoversTheStatusLine) {
  EXPECT_EQ(StatusProgressShow(), nullptr) << "no frame";
  AppFrame* frame = MakeFrame();
  // A frame alone is not enough, because the indicator takes its place from the status line.
  EXPECT_EQ(StatusProgressShow(), nullptr) << "no status line";
  Place(frame, 204);
  UiObject* line = frame->FindChildByType(16);
  ASSERT_NE(line, nullptr);
  UiProgressBar* bar = StatusProgressShow();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(StatusProgressShow(), bar) << "a second call answers the same indicator";
  // It leaves the top row and the rightmost column of the status line free.
  EXPECT_EQ(bar->realRect, UiRect::Of(line->realRect.left, line->realRect.top + 1, line->realRect.right - 1,
                                      line->realRect.bottom));
  // The parent is the object manager and not the frame, which is how the indicator can lie in
  // front of the frame.
  EXPECT_EQ(bar->parent, UiGetObjectManager());
  EXPECT_EQ(UiGetObjectManager()->firstChild, bar) << "above every window";
  EXPECT_FALSE(bar->status & kUiCanFocus);
  // Compared with the whole mask, so both bits have to be set, not just one of them.
  EXPECT_EQ(bar->status & 0xC000, 0xC000);
  EXPECT_EQ(bar->Value(), 0);
  StatusProgressSet(40);
  EXPECT_EQ(bar->Value(), 40);
  char number[16];
  bar->NumberText(number, sizeof number);
  EXPECT_STREQ(number, "40%");
  StatusProgressHide();
  EXPECT_EQ(StatusProgressIndicator(), nullptr);
  // Hiding and setting without an indicator must do nothing, and the checks below find the frame
  // in front again.
  StatusProgressHide();
  StatusProgressSet(10);
  EXPECT_NE(UiGetObjectManager()->firstChild, nullptr);
  EXPECT_EQ(UiGetObjectManager()->firstChild->type, AppFrame::kWindowNumber);
}

TEST_F(WindowNoticesTest, TheIndicatorRedrawsOnlyWhenItsValueChanges) {
  AppFrame* frame = MakeFrame();
  Place(frame, 204);
  UiProgressBar* bar = StatusProgressShow();
  ASSERT_NE(bar, nullptr);
  UiScreen& s = *UiGetScreen();
  StatusProgressSet(100);
  const UiRect r = bar->realRect;
  // Counts the set pixels along the row just above the bottom edge, to show that there is
  // something to paint over.
  const int full = [&] {
    int n = 0;
    for (int x = r.left; x <= r.right; ++x) n += s.GetPixel(x, r.bottom - 1);
    return n;
  }();
  EXPECT_GT(full, (r.right - r.left) / 2) << "the bar filled";
  // Paint over it; a set to the same value must leave the paint alone.
  s.BeginDraw(bar);
  s.Invalidate(r);
  // Clears the bar on the screen without its knowledge, so a later set pixel can only come from a
  // redraw.
  s.Rectangle(bar, r, Brush{0, 0, Brush::kFill}, 0, kUiReplace);
  s.EndDraw();
  ASSERT_EQ(s.GetPixel(r.left + 2, r.bottom - 1), 0);
  StatusProgressSet(100);
  EXPECT_EQ(s.GetPixel(r.left + 2, r.bottom - 1), 0);
  // One step is enough for a redraw, and at 99 the pixel near the left edge still lies in the
  // filled part.
  StatusProgressSet(99);
  EXPECT_EQ(s.GetPixel(r.left + 2, r.bottom - 1), 1);
  StatusProgressHide();
}

TEST_F(WindowNoticesTest, NoticesArePostedUnique) {
  // The two equal notices leave one message, while 3889 has a type of its own and stands beside
  // it.
  PostNotice3888(12);
  PostNotice3888(12);
  PostNotice3889(7);
  EXPECT_EQ(PendingTypes(), (std::vector<uint16_t>{3888, 3889}));
}

TEST_F(WindowNoticesTest, PaneWindowsOfAModelGetTheNoticeOnce) {
  AppFrame* frame = MakeFrame();
  StandInWindow* upper = Place(frame, 203);
  StandInWindow* lower = Place(frame, 228);
  struct Model : DepNode {
    uint32_t TypeCode() const override { return 1; }
  };
  // Holds the model for the whole test, as the window and the notice are handed its bare pointer.
  ShortRef model(new Model);
  lower->SetModel(model.Get());
  WindowNotice notice;
  notice.match = model.Get();
  notice.message.type = 3890;
  // post is not set yet, so the window has the message before this call returns, without Process.
  NotifyPaneWindows(notice);
  ASSERT_EQ(StandInLog::ReceivedBy(lower->Serial()).size(), 1u);
  EXPECT_EQ(StandInLog::ReceivedBy(lower->Serial())[0].type, 3890);
  EXPECT_TRUE(StandInLog::ReceivedBy(upper->Serial()).empty()) << "another model";
  StandInLog::received.clear();
  // The one window with this model is left out, so nobody is told.
  notice.leaveOut = lower;
  NotifyPaneWindows(notice);
  EXPECT_TRUE(StandInLog::received.empty());
  notice.leaveOut = nullptr;
  notice.post = true;
  NotifyPaneWindows(notice);
  EXPECT_TRUE(StandInLog::received.empty()) << "posted, not yet handled";
  NotifyPaneWindows(notice);
  // PendingTypes puts the message back, so Process can still deliver it below.
  EXPECT_EQ(PendingTypes(), std::vector<uint16_t>{3890}) << "an equal pending one is replaced";
  Process();
  EXPECT_EQ(StandInLog::ReceivedBy(lower->Serial()).size(), 1u);
}

TEST_F(WindowNoticesTest, WhatACallbackPostsIsDropped) {
  // A null callback is accepted and does nothing.
  RunAndDropPosted(nullptr);
  Post(2001);
  Post(2002);
  // What was queued before the call stays, and only what the callback adds is taken out again.
  RunAndDropPosted([] {
    Post(3001);
    Post(3002);
    Post(3003);
  });
  EXPECT_EQ(PendingTypes(), (std::vector<uint16_t>{2001, 2002}));
  // Empties the queue, so that the next run starts with no earlier message to mark where the
  // callback's own begin.
  Process();
  RunAndDropPosted([] {
    Post(3001);
    Post(3002);
    Post(3003);
  });
  EXPECT_TRUE(PendingTypes().empty()) << "all of it when the queue was empty";
}

TEST_F(WindowNoticesTest, EveryPendingDestroyIsHandledAndTheRestStays) {
  auto* a = new UiObject(UiRect::Of(0, 0, 9, 9));
  auto* b = new UiObject(UiRect::Of(0, 0, 9, 9));
  auto* c = new UiObject(UiRect::Of(0, 0, 9, 9));
  Post(2001);
  // Destroy only queues a request with the object as its target. The plain messages in between
  // show that the requests are picked out wherever they stand.
  a->Destroy(a);
  Post(2002);
  b->Destroy(b);
  c->Destroy(c);
  // A destroy message without a target has nothing to delete and must stay in the queue.
  UiMessage untargeted;
  untargeted.type = kUiMsgDestroy;
  UiGetMessageQueue()->Push(untargeted);
  Post(2003);
  DispatchSelected();
  EXPECT_EQ(PendingTypes(), (std::vector<uint16_t>{2001, 2002, kUiMsgDestroy, 2003}))
      << "the three objects are deleted (the sanitizer would see them leak otherwise)";
  // The selector remembers what it has matched, so asking it twice about the same message gives
  // two different answers.
  DestroyMessageSelector selector;
  UiMessage m;
  m.type = kUiMsgDestroy;
  m.target = UiGetObjectManager();
  EXPECT_TRUE(selector.Matches(m));
  EXPECT_FALSE(selector.Matches(m)) << "once";
  UiMessage drop;
  // The four messages left over are thrown away and not handled.
  while (UiGetMessageQueue()->TryPop(&drop)) {
  }
}

}}  // namespace
