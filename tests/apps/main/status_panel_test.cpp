// The status-bar panel and its fields, Main's bar and the sequence bar, on windows of the
// frame, tapped through the pen.
#include "apps/main/status_panel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "apps/app_window_fixture.h"
#include "cas/core/cas_settings.h"
#include "storage/setup_flags.h"
#include "ui/ui_font.h"

namespace { inline namespace TLX_UNITY_ID {

UiObject* MakeBars(int number) {
  if (number == 203) return new MainStatusBar;
  if (number == 216) return new SeqStatusBar;
  return nullptr;
}

class StatusPanelTest : public AppWindowTest {
 protected:
  void SetUp() override {
    AppWindowTest::SetUp();
    // Set after the base set-up, so that windows created by the test get real bars.
    StandInLog::statusLine = MakeBars;
  }
  // A window of number in a new frame; its bar as the frame shows it.
  template <typename Bar>
  Bar* Show(int number) {
    AppFrame* frame = MakeFrame();
    auto* w = NewStandIn(number);
    frame->SetPaneWindow(nullptr, w, true);
    // The frame takes the window and its bar over through queued messages. They have to be handled
    // before a test can tap the bar.
    Process();
    // Throws away the notices caused by opening the window, so a test counts only those from its
    // own taps.
    TakeNotices();
    // The cast is unchecked: Bar must be the class MakeBars creates for this number, MainStatusBar
    // for 203 and SeqStatusBar for 216.
    return static_cast<Bar*>(w->StatusLine());
  }
  static std::string FieldText(LabeledFieldPanel* bar, uint16_t id) {
    StatusField* f = bar->Field(id);
    return f ? std::string(f->Text() ? f->Text() : "") : "<none>";
  }
  void TapField(LabeledFieldPanel* bar, uint16_t id) {
    StatusField* f = bar->Field(id);
    ASSERT_NE(f, nullptr) << id;
    // Aims at the middle of the words and not of the field, since taps beside the words have no
    // effect. A field without text has a rectangle whose left lies past its right, which the check
    // below reports instead of tapping a meaningless point.
    const UiRect r = f->TextRect();
    ASSERT_LE(r.left, r.right) << "field " << id << " shows no text";
    Tap((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  // The fields' ids and widths, left to right.
  static std::vector<std::pair<int, int>> Fields(LabeledFieldPanel* bar) {
    std::vector<std::pair<int, int>> out;
    // Children of type 17 are the fields; separators or other parts would be skipped. The list
    // order is the order in which they were added.
    for (UiObject* c = bar->firstChild; c; c = c->next)
      if (c->type == 17) out.emplace_back(c->id, c->realRect.Width());
    return out;
  }
};

TEST_F(StatusPanelTest, FieldsAreAddedLeftToRightThreePixelsApart) {
  auto bar = std::make_unique<MainStatusBar>();
  EXPECT_EQ(Fields(bar.get()), (std::vector<std::pair<int, int>>{{2, 33}, {3, 48}, {4, 24}, {5, 22}}));
  EXPECT_EQ(bar->Field(2)->realRect.left, bar->realRect.left);
  // The right edge belongs to the field. With the bar at column 0, field 2 is 33 wide and covers 0
  // to 32, so field 3 starts at 35.
  EXPECT_EQ(bar->Field(3)->realRect.left, bar->Field(2)->realRect.right + 3);
  EXPECT_EQ(bar->Field(2)->realRect.top, bar->realRect.top + 1);
  EXPECT_EQ(bar->Field(2)->realRect.bottom, bar->realRect.bottom);
  EXPECT_EQ(bar->LastItem(), bar->Field(5));
  EXPECT_EQ(bar->Font(), UiGetFont(6));
  EXPECT_EQ(bar->type, 16);
  EXPECT_EQ(bar->Field(5)->style, StatusField::kStyle);
  auto seq = std::make_unique<SeqStatusBar>();
  EXPECT_EQ(Fields(seq.get()), (std::vector<std::pair<int, int>>{{3, 48}, {4, 24}, {5, 22}}));
}

TEST_F(StatusPanelTest, MainBarOnAFreshMemory) {
  auto* bar = Show<MainStatusBar>(203);
  EXPECT_EQ(FieldText(bar, 2), "Alg");
  EXPECT_EQ(FieldText(bar, 3), "Standard");
  EXPECT_EQ(FieldText(bar, 4), "Real");
  EXPECT_EQ(FieldText(bar, 5), "Rad");
  EXPECT_EQ(bar->parent, CurrentAppFrame()) << "the frame shows the active window's bar";
  EXPECT_TRUE(bar->status & kUiVisible);
}

TEST_F(StatusPanelTest, TappingTheAngleStepsDegGraRadAndTellsTheWindows) {
  auto* bar = Show<MainStatusBar>(203);
  // The unit is changed behind the bar's back, so Refresh is needed before the field shows it. The
  // three taps then go once round the cycle and end where they began.
  CasSetAngleUnit(0);
  bar->Refresh();
  for (const char* next : {"Gra", "Rad", "Deg"}) {
    TapField(bar, 5);
    EXPECT_EQ(FieldText(bar, 5), next);
    // Taking the notices empties the list, so each round proves exactly one notice for its own
    // tap.
    EXPECT_EQ(TakeNotices(), std::vector<uint16_t>{kNoticeModesChanged}) << next;
  }
}

TEST_F(StatusPanelTest, TheOtherModesToggle) {
  auto* bar = Show<MainStatusBar>(203);
  TapField(bar, 4);
  EXPECT_EQ(CasGetComplexFormat(), 2);
  EXPECT_EQ(FieldText(bar, 4), "Cplx");
  TapField(bar, 3);
  EXPECT_EQ(CasGetDecimalMode(), 1);
  EXPECT_EQ(FieldText(bar, 3), "Decimal");
  TapField(bar, 3);
  EXPECT_EQ(FieldText(bar, 3), "Standard");
  // Three taps were made, one on field 4 and two on field 3, and none of their notices has been
  // taken yet.
  EXPECT_EQ(TakeNotices().size(), 3u);
  // A value the field has no word for. The tap must not turn it into one of the two known modes.
  CasSetDecimalMode(5);
  bar->Refresh();
  TapField(bar, 3);
  EXPECT_EQ(CasGetDecimalMode(), 5) << "an unknown display mode stays";
}

TEST_F(StatusPanelTest, AssistantModeAsksFirstAndEmptiesTheDisplayField) {
  auto* bar = Show<MainStatusBar>(203);
  CasSetDecimalMode(1);
  bar->Refresh();
  // The recorder answers the next message box with this instead of showing it, so the tap returns
  // without a modal run.
  BoxRecorder::answers = {kSysBoxCancel};
  TapField(bar, 2);
  ASSERT_EQ(BoxRecorder::shown.size(), 1u);
  EXPECT_EQ(BoxRecorder::shown[0].title, "Assistant");
  EXPECT_EQ(BoxRecorder::shown[0].text, "Are you sure?");
  EXPECT_EQ(BoxRecorder::shown[0].style, kSysBoxStyleWarning);
  EXPECT_EQ(StupGetFlag(5), 0) << "any other answer leaves the mode";
  EXPECT_EQ(FieldText(bar, 2), "Alg");
  // A notice is sent even when the question was refused and the mode did not change.
  EXPECT_EQ(TakeNotices().size(), 1u);

  BoxRecorder::answers = {kSysBoxYes};
  TapField(bar, 2);
  EXPECT_EQ(StupGetFlag(5), 1);
  EXPECT_EQ(FieldText(bar, 2), "Assist");
  // Assistant mode blanks the display field and also sets the decimal mode, which was 1, to 0.
  // Leaving the mode shows "Standard" and does not bring the 1 back.
  EXPECT_EQ(FieldText(bar, 3), "");
  EXPECT_EQ(CasGetDecimalMode(), 0) << "assistant mode shows exact results";

  TapField(bar, 2);
  EXPECT_EQ(BoxRecorder::shown.size(), 2u) << "back to algebra without asking";
  EXPECT_EQ(StupGetFlag(5), 0);
  EXPECT_EQ(FieldText(bar, 2), "Alg");
  EXPECT_EQ(FieldText(bar, 3), "Standard");
}

TEST_F(StatusPanelTest, TheLockWordKeepsTheModeField) {
  auto* bar = Show<MainStatusBar>(203);
  // With the lock set, a tap on the mode field does not even ask. Unlike a refused question, it
  // sends no notice either.
  bar->SetLock(1);
  BoxRecorder::answers = {kSysBoxYes};
  TapField(bar, 2);
  EXPECT_TRUE(BoxRecorder::shown.empty());
  EXPECT_EQ(StupGetFlag(5), 0);
  EXPECT_TRUE(TakeNotices().empty());
  TapField(bar, 4);
  EXPECT_EQ(CasGetComplexFormat(), 2) << "the other fields still take taps";
}

TEST_F(StatusPanelTest, WithTheSymbolicBlockTheMainBarHasNoModeField) {
  // Static because only its address is handed over, and that address stays set until the end of
  // the test.
  static const int restriction = 1;
  CasSetSymbolicBlock(&restriction);
  // The block has to be set before the bar is built, because the constructor decides which fields
  // exist. Without the mode field the others move up to the left edge.
  auto bar = std::make_unique<MainStatusBar>();
  EXPECT_EQ(Fields(bar.get()), (std::vector<std::pair<int, int>>{{3, 48}, {4, 24}, {5, 22}}));
  EXPECT_EQ(bar->Field(3)->realRect.left, bar->realRect.left);
  StupSetFlag(5, 1);
  bar->Refresh();
  EXPECT_EQ(FieldText(bar.get(), 3), "Standard") << "no assistant rule without the mode field";
  // The block is shared by the whole process and would remove the mode field in later tests.
  CasSetSymbolicBlock(nullptr);
}

TEST_F(StatusPanelTest, PressedAndReleasedOutsideChangesNothing) {
  auto* bar = Show<MainStatusBar>(203);
  const int unit = CasGetAngleUnit();
  StatusField* angle = bar->Field(5);
  const UiRect t = angle->TextRect();
  const int x = (t.left + t.right) / 2, y = (t.top + t.bottom) / 2;
  Pen(kUiMsgPenDown, x, y);
  EXPECT_TRUE(angle->IsPressed());
  // Thirty rows up is well off the field. The pressed look follows the pen both ways, but the
  // field acts only if the pen is lifted over it.
  Pen(kUiMsgPenMove, x, y - 30);
  EXPECT_FALSE(angle->IsPressed());
  Pen(kUiMsgPenMove, x, y);
  EXPECT_TRUE(angle->IsPressed()) << "back over the field";
  Pen(kUiMsgPenMove, x - 80, y);
  Pen(kUiMsgPenUp, x - 80, y);
  EXPECT_EQ(CasGetAngleUnit(), unit);
  EXPECT_TRUE(TakeNotices().empty());
  // The field takes the pen's input while it is held. It must let go even when the pen is lifted
  // elsewhere, or later taps would still go to it.
  EXPECT_EQ(UiGetObjectManager()->TopInputOwner(), nullptr);
}

TEST_F(StatusPanelTest, PenPointsOffTheWordsChangeNothing) {
  auto* bar = Show<MainStatusBar>(203);
  // The flags are compared one by one at the end, so a tap that had an effect shows which setting
  // it touched.
  const uint8_t before[] = {StupGetFlag(2), StupGetFlag(3), StupGetFlag(4), StupGetFlag(5)};
  std::vector<UiRect> words;
  for (uint16_t id : {2, 3, 4, 5}) words.push_back(bar->Field(id)->TextRect());
  const UiRect r = bar->realRect;
  // Tries each pixel of the bar across the screen's 160 columns, and two rows above and below it.
  // Points on a word are left out, since those taps are meant to work.
  for (int y = r.top - 2; y <= r.bottom + 2; ++y) {
    for (int x = 0; x < 160; ++x) {
      bool onWord = false;
      for (const UiRect& w : words) onWord = onWord || w.ContainsPoint(x, y);
      if (!onWord) Tap(x, y);
    }
  }
  EXPECT_EQ(StupGetFlag(2), before[0]);
  EXPECT_EQ(StupGetFlag(3), before[1]);
  EXPECT_EQ(StupGetFlag(4), before[2]);
  EXPECT_EQ(StupGetFlag(5), before[3]);
  EXPECT_TRUE(BoxRecorder::shown.empty());
  EXPECT_TRUE(TakeNotices().empty());
}

TEST_F(StatusPanelTest, AFieldDrawsItsTextAndSwapsColoursWhilePressed) {
  auto* bar = Show<MainStatusBar>(203);
  StatusField* angle = bar->Field(5);
  UiScreen& s = *UiGetScreen();
  // The text as far as the field shows it (the line may cut the last field short).
  const UiRect t = UiRect::Intersection(angle->TextRect(), angle->realRect);
  // Counts the set pixels inside the text rectangle, both edges included.
  auto inkInside = [&] {
    int ink = 0;
    for (int y = t.top; y <= t.bottom; ++y)
      for (int x = t.left; x <= t.right; ++x) ink += s.GetPixel(x, y);
    return ink;
  };
  s.Invalidate(s.ScreenRect());
  // The field is drawn alone between BeginDraw and EndDraw, after the screen was marked invalid,
  // so the count comes from this drawing.
  s.BeginDraw(angle);
  angle->Draw();
  s.EndDraw();
  const int normal = inkInside();
  EXPECT_GT(normal, 0);
  // "Rad" is inked from its first column: a blank column between it and the separator.
  EXPECT_EQ(s.GetPixel(t.left - 2, t.top), 1) << "the separator left of the text";
  EXPECT_EQ(s.GetPixel(t.left - 1, t.top), 0) << "the blank column between separator and text";
  Pen(kUiMsgPenDown, (t.left + t.right) / 2, (t.top + t.bottom) / 2);
  // Swapping colours turns each set pixel off and each clear one on. In a rectangle of 20 x 7 =
  // 140 pixels with 50 set, 90 would be set while pressed.
  EXPECT_EQ(inkInside(), t.Width() * t.Height() - normal) << "the inverse picture while pressed\n"
                                                          << Picture(s, angle->realRect);
  // Lifts the pen again so that the field does not keep the input when the test ends.
  Pen(kUiMsgPenUp, (t.left + t.right) / 2, (t.top + t.bottom) / 2);
}

TEST_F(StatusPanelTest, SequenceBarTaps) {
  auto* bar = Show<SeqStatusBar>(216);
  EXPECT_EQ(FieldText(bar, 3), "Standard");
  EXPECT_EQ(FieldText(bar, 4), "Real");
  EXPECT_EQ(FieldText(bar, 5), "Rad");
  EXPECT_EQ(FieldText(bar, 2), "<none>");
  TapField(bar, 5);
  // "Rad" is the last unit of the cycle, so the tap wraps round to "Deg".
  EXPECT_EQ(FieldText(bar, 5), "Deg");
  TapField(bar, 4);
  EXPECT_EQ(FieldText(bar, 4), "Cplx");
  TapField(bar, 3);
  EXPECT_EQ(FieldText(bar, 3), "Decimal");
  EXPECT_EQ(TakeNotices().size(), 3u);
  // On Main's bar this flag blanks the display field; here the field keeps its word.
  StupSetFlag(5, 1);
  bar->Refresh();
  EXPECT_EQ(FieldText(bar, 3), "Decimal") << "the sequence bar has no assistant rule";
}

}}  // namespace
