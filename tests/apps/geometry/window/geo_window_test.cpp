// The geometry window in a frame: opening by number and through Main's window button, the
// bar's layout with and without animations and in the animation mode, the Properties items,
// the change bit after a refresh, and the animation step flag.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "apps/geometry/plots/geo_view_transform.h"
#include "apps/geometry/plots/geo_viewport.h"
#include "apps/geometry/window/geo_animation_step.h"
#include "apps/main/app_manager.h"
#include "geo_window_fixture.h"
#include "math2d/widgets/icon_drop_button.h"
#include "storage/mcs_image.h"
#include "storage/sys_init.h"
#include "ui/tool_bar.h"
#include "ui/ui_screen.h"
#include "ui/ui_slider.h"

namespace { inline namespace TLX_UNITY_ID {

int CountGeometryWindows(AppFrame* frame) {
  int n = 0;
  for (AppWindow* w : {frame->Upper(), frame->Lower()}) n += dynamic_cast<GeoWindow*>(w) != nullptr;
  return n;
}

// The children of the row of a type, or with an id.
int CountChildren(UiObject* row, uint16_t id) {
  int n = 0;
  for (UiObject* c = row ? row->firstChild : nullptr; c; c = c->next) n += c->id == id;
  return n;
}

TEST_F(GeoWindowTest, OpeningByNumberBuildsOneWindowOppositeTheActiveOneAndRestoresIt) {
  // A state left by an earlier window: one point.
  {
    GeoWindow* first = Make(true);
    AddPoint(*first->Document(), 1, 1);
    Close(first);
  }
  ASSERT_TRUE(Exists("GSave"));
  const UiRect expected = frame->OtherPaneRect(frame->Active());
  GeoWindow* w = Open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->realRect.top, expected.top);
  EXPECT_EQ(CountGeometryWindows(frame), 1);
  // Message 52 moved the state to "GLoad" and read it.
  EXPECT_FALSE(Exists("GSave"));
  EXPECT_TRUE(Exists("GLoad"));
  EXPECT_EQ(LiveFigures(*w->Document()), 1);
  EXPECT_EQ(Open(), w);
  EXPECT_EQ(CountGeometryWindows(frame), 1);
}

TEST_F(GeoWindowTest, MainsWindowButtonBuildsTheWindowOnceAndStartsIt) {
  {
    GeoWindow* first = Make(true);
    AddPoint(*first->Document(), 2, 2);
    Close(first);
  }
  frame->SetActiveWindow(main);
  EXPECT_EQ(AppManager::CreateMainWindow(206), 0);
  Process();
  auto* w = dynamic_cast<GeoWindow*>(frame->FindWindowByNumber(206));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(LiveFigures(*w->Document()), 1);
  EXPECT_TRUE(Exists("GLoad"));
  frame->SetActiveWindow(main);
  AppManager::CreateMainWindow(206);
  Process();
  EXPECT_EQ(CountGeometryWindows(frame), 1);
}

TEST_F(GeoWindowTest, AWindowWithoutStateSavingNeitherRestoresNorWrites) {
  {
    GeoWindow* first = Make(true);
    AddPoint(*first->Document(), 1, 1);
    Close(first);
  }
  const std::vector<uint8_t> saved = Bytes("GSave");
  GeoWindow* w = Make(false);
  UiMessage restore;
  restore.type = GeoWindow::kMsgRestore;
  w->Message(restore);
  EXPECT_EQ(LiveFigures(*w->Document()), 0);
  EXPECT_FALSE(Exists("GLoad"));
  AddPoint(*w->Document(), 3, 3);
  AddPoint(*w->Document(), 4, 4);
  EXPECT_EQ(w->SaveState(), 0);
  Close(w);
  EXPECT_EQ(Bytes("GSave"), saved);
}

// The frame's tool area is narrower than the window's full row: its first page holds the
// measurement box alone, wide enough for a measure of eight digits, then the kind button; with
// an animation the indicator stands between them. The tool buttons follow on the later pages.
// Every control of every page lies whole on its page and on the screen, left of the page
// switch, and apart from every other (no shared column).
TEST_F(GeoWindowTest, EveryControlOfTheBarIsWholeAndApart) {
  GeoWindow* w = Make(true);
  UiObject* row = w->Row();
  ASSERT_NE(row, nullptr);
  ASSERT_NE(w->MeasureBox(), nullptr);
  ToolBar* bar = w->GetToolBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_LT(row->clientRect.Width(), 148);
  const int left = row->clientRect.left;
  ASSERT_NE(bar->Switch(), nullptr);
  // The last column left of the page switch.
  const int last = std::min({147, row->clientRect.Width() - 1, bar->Switch()->realRect.left - 1 - left});
  const int kind = last - 15;
  const auto check = [&](const char* when) {
    int buttons = 0;
    for (int k = 0; k < bar->PageCount(); ++k) {
      UiObject* page = bar->Page(k);
      if (!page) continue;
      std::vector<UiObject*> all;
      for (UiObject* c = page->firstChild; c; c = c->next) all.push_back(c);
      for (size_t i = 0; i < all.size(); ++i) {
        const UiRect& r = all[i]->realRect;
        buttons += dynamic_cast<IconDropButton*>(all[i]) ? 1 : 0;
        EXPECT_TRUE(page->realRect.ContainsRect(r)) << when << ": page " << k << " id " << all[i]->id;
        EXPECT_LE(r.right, kSysScreenWidth - 1) << when << ": id " << all[i]->id;
        if (bar->Switch()) {
          EXPECT_LT(r.right, bar->Switch()->realRect.left) << when << ": id " << all[i]->id;
        }
        for (size_t j = i + 1; j < all.size(); ++j)
          EXPECT_FALSE(r.Overlaps(all[j]->realRect)) << when << ": page " << k << " ids " << all[i]->id << " and "
                                                        << all[j]->id;
      }
    }
    EXPECT_EQ(buttons, 4) << when;
  };
  EXPECT_EQ(w->MeasureBox()->realRect.left, left);
  EXPECT_EQ(w->MeasureBox()->realRect.right - left, kind - 1);
  EXPECT_EQ(w->MeasureKindButton()->realRect.left - left, kind);
  EXPECT_EQ(w->MeasureKindButton()->realRect.right - left, kind + 15);
  EXPECT_LE(UiGetScreen()->TextWidth("55.96787", w->MeasureBox()->GetFont(), -1), w->MeasureBox()->realRect.Width() - 4);
  EXPECT_EQ(w->AnimationIndicator(), nullptr);
  check("without an animation");
  AddAnimation(*w->Document());
  w->LayoutMeasureArea();
  ASSERT_NE(w->AnimationIndicator(), nullptr);
  EXPECT_EQ(w->AnimationIndicator()->realRect.left - left, kind - 20);
  EXPECT_EQ(w->AnimationIndicator()->realRect.right - left, kind - 1);
  EXPECT_EQ(w->MeasureBox()->realRect.right - left, kind - 21);
  check("with an animation");
}

TEST_F(GeoWindowTest, EnteringAndLeavingTheAnimationModeTwiceLeavesOneOfEach) {
  GeoWindow* w = Make(true);
  AddAnimation(*w->Document());
  w->LayoutMeasureArea();
  UiObject* row = w->Row();
  for (int i = 0; i < 2; ++i) {
    w->EnterAnimationUi();
    EXPECT_TRUE(w->InAnimationUi());
    EXPECT_EQ(CountChildren(row, GeoMeasureField::kId), 0);
    EXPECT_EQ(CountChildren(row, GeoWindow::kSliderId), 1);
    EXPECT_EQ(CountChildren(row, GeoWindow::kCloseAnimationId), 1);
    ASSERT_NE(w->StepSlider(), nullptr);
    EXPECT_EQ(w->StepSlider()->Max(), w->Document()->Animation().Steps() - 1);
    // The close button ends on the row's last column left of the page switch (147 on a full
    // row), where a pen reaches it.
    ASSERT_NE(w->AnimationCloseButton(), nullptr);
    ASSERT_NE(w->GetToolBar()->Switch(), nullptr);
    EXPECT_EQ(w->AnimationCloseButton()->realRect.right - row->clientRect.left,
              std::min({147, row->clientRect.Width() - 1,
                        w->GetToolBar()->Switch()->realRect.left - 1 - row->clientRect.left}));
    for (UiObject* c : {static_cast<UiObject*>(w->AnimationCloseButton()), static_cast<UiObject*>(w->StepSlider())})
      EXPECT_TRUE(row->realRect.ContainsRect(c->realRect)) << "id " << c->id;
    w->LeaveAnimationUi();
  }
  EXPECT_FALSE(w->InAnimationUi());
  EXPECT_EQ(CountChildren(row, GeoMeasureField::kId), 1);
  EXPECT_EQ(CountChildren(row, GeoWindow::kKindButtonId), 1);
  EXPECT_EQ(CountChildren(row, GeoWindow::kSliderId), 0);
  EXPECT_EQ(CountChildren(row, GeoWindow::kCloseAnimationId), 0);
  EXPECT_EQ(CountChildren(row, GeoWindow::kIndicatorId), 1);
  // Closing in the animation mode deletes what the row does not hold.
  w->EnterAnimationUi();
  Close(w);
}

TEST_F(GeoWindowTest, WithNothingSelectedOnlyHideIsDisabled) {
  GeoWindow* w = Make(true);
  w->UpdateMenus();
  EXPECT_FALSE(w->PropertyEnabled(2105));
  for (uint16_t id = 2098; id <= 2104; ++id) EXPECT_TRUE(w->PropertyEnabled(id)) << id;
  // A selected point: Hide, the name and thickness items; no pin, no number format.
  GeoPointFigure* p = AddPoint(*w->Document(), 0, 0);
  p->SetAttributeBits(kGeoAttrSelected, true);
  w->UpdateMenus();
  EXPECT_TRUE(w->PropertyEnabled(2105));
  EXPECT_TRUE(w->PropertyEnabled(2098));
  EXPECT_TRUE(w->PropertyEnabled(2102));
  EXPECT_FALSE(w->PropertyEnabled(2101));
  EXPECT_FALSE(w->PropertyEnabled(2100));
}

TEST_F(GeoWindowTest, ARefreshNeverLeavesTheChangeBitSet) {
  GeoWindow* w = Make(true);
  McsMarkAllChanged();
  w->Refresh();
  EXPECT_EQ(McsTestAndClearAppChangeBit(206), 0);
}

// A viewport that notes the animation step flag whenever the content is drawn.
class FlagViewport : public GeoViewport {
 public:
  void DrawCurve(GeoViewTransform&) override { seen.push_back(GeoGetAnimationStepFlag()); }
  FlagViewport* Clone() const override { return new FlagViewport; }
  std::vector<int> seen;
};

TEST_F(GeoWindowTest, TheAnimationStepFlagIsSetOnlyWhileTheTimerMessageIsHandled) {
  GeoWindow* w = Make(true);
  AddAnimation(*w->Document());
  auto* viewport = new FlagViewport;
  w->Canvas()->SetViewport(viewport);
  w->RunAnimation(0);
  ASSERT_TRUE(w->AnimationRunning());
  viewport->seen.clear();
  EXPECT_EQ(GeoGetAnimationStepFlag(), 0);
  UiMessage tick;
  tick.type = kUiMsgTimer;
  tick.data = GeoWindow::kAnimationTimer;
  w->Message(tick);
  EXPECT_EQ(GeoGetAnimationStepFlag(), 0);
  ASSERT_FALSE(viewport->seen.empty());
  for (int flag : viewport->seen) EXPECT_EQ(flag, 1);
  // A run that ends at this step stops the animation inside the step.
  w->Document()->Animation().SetSteps(1);
  viewport->seen.clear();
  w->Message(tick);
  EXPECT_FALSE(w->AnimationRunning());
  EXPECT_EQ(GeoGetAnimationStepFlag(), 0);
  ASSERT_FALSE(viewport->seen.empty());
  for (int flag : viewport->seen) EXPECT_EQ(flag, 1);
}

}}  // namespace
