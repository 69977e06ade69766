// The graph-family status bar on a window of the frame: its two variants, taps on its
// fields through the pen, the modes notice, and the text mode.
#include "apps/graph/app_status_bar.h"

#include <gtest/gtest.h>

#include <string>

#include "app/startup/startup.h"
#include "apps/app_window_fixture.h"
#include "cas/core/cas_settings.h"
#include "apps/stand_in_windows.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"
#include "storage/system_vars.h"

namespace { inline namespace TLX_UNITY_ID {

// Carries the variant to MakeAppBar, whose signature has no room for it. It has to be set before
// the window that gets the bar is made.
int g_autoVariant = 0;

// Has the signature StandInLog::statusLine expects; the int it is given is ignored and the variant
// comes from the global.
UiObject* MakeAppBar(int) { return new AppStatusBar(g_autoVariant); }

// The bar is tested inside a real frame: Show builds the window and returns its bar, taps go
// through the pen to the field under them, and the notices taken afterwards show what the windows
// were told.
class AppStatusBarTest : public AppWindowTest {
 protected:
  void SetUp() override {
    AppWindowTest::SetUp();
    InstallHandheldSoftware();
    g_autoVariant = 0;
    StandInLog::statusLine = MakeAppBar;
  }
  // A graph stand-in in a frame of its own; its bar as the frame shows it.
  AppStatusBar* Show(int autoVariant) {
    g_autoVariant = autoVariant;
    AppFrame* frame = MakeFrame();
    auto* w = NewStandIn(204);
    frame->SetPaneWindow(nullptr, w, true);
    Process();
    // Drops the notices caused by opening the window, so that a test sees only those of its own
    // taps.
    TakeNotices();
    // The cast holds because MakeAppBar is the installed maker and creates nothing but
    // AppStatusBar.
    return static_cast<AppStatusBar*>(w->StatusLine());
  }
  static std::string FieldText(AppStatusBar* bar, uint16_t id) {
    StatusField* f = bar->Field(id);
    return f ? std::string(f->Text() ? f->Text() : "") : "<none>";
  }
  // Taps the middle of the field's text.
  void TapField(AppStatusBar* bar, uint16_t id) {
    StatusField* f = bar->Field(id);
    ASSERT_NE(f, nullptr);
    // The text's rectangle, not the field's, because only the word itself takes taps.
    const UiRect r = f->TextRect();
    Tap((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
};

TEST_F(AppStatusBarTest, TheVariantsReadTheAngleUnitDifferently) {
  AppStatusBar* standard = Show(0);
  ASSERT_EQ(standard->parent, CurrentAppFrame()) << "the frame shows the active window's bar";
  // 7 is no known unit and shows the default of each variant: "Deg" in the standard bar, "Rad" in
  // the other one below.
  for (int unit : {0, 1, 2, 7}) {
    StupSetFlag(2, static_cast<uint8_t>(unit));
    standard->Refresh();
    EXPECT_EQ(FieldText(standard, 2), unit == 1 ? "Rad" : unit == 2 ? "Gra" : "Deg") << unit;
  }
  StupSetFlag(3, 2);
  standard->Refresh();
  EXPECT_EQ(FieldText(standard, 3), "Cplx");
  StupSetFlag(3, 5);
  standard->Refresh();
  EXPECT_EQ(FieldText(standard, 3), "Real");
  EXPECT_EQ(FieldText(standard, 4), "<none>");

  // This bar belongs to no window. Refresh reads the setup flags directly, so it can be checked
  // without a frame.
  auto autoBar = std::make_unique<AppStatusBar>(1);
  for (int unit : {0, 1, 2, 7}) {
    StupSetFlag(2, static_cast<uint8_t>(unit));
    autoBar->Refresh();
    EXPECT_EQ(FieldText(autoBar.get(), 2), unit == 0 ? "Deg" : unit == 2 ? "Gra" : "Rad") << unit;
  }
  StupSetFlag(24, 0);
  autoBar->Refresh();
  EXPECT_EQ(FieldText(autoBar.get(), 4), "Auto");
  StupSetFlag(24, 1);
  autoBar->Refresh();
  EXPECT_EQ(FieldText(autoBar.get(), 4), "");
  EXPECT_EQ(FieldText(autoBar.get(), 3), "<none>");
  EXPECT_EQ(autoBar->Field(2)->realRect.Width(), 25);
  EXPECT_EQ(autoBar->Field(4)->realRect.Width(), 30);
}

TEST_F(AppStatusBarTest, TappingTheAngleCyclesDegGraRadAndPostsTheNotice) {
  AppStatusBar* bar = Show(0);
  CasSetAngleUnit(0);
  bar->Refresh();
  // Starting from 0 the unit goes 0, 2, 1 and back to 0, so three taps close the circle. Each tap
  // posts one notice, 1911.
  for (const char* next : {"Gra", "Rad", "Deg"}) {
    TapField(bar, 2);
    EXPECT_EQ(FieldText(bar, 2), next);
    EXPECT_EQ(TakeNotices(), std::vector<uint16_t>{1911}) << next;
  }
  EXPECT_EQ(CasGetAngleUnit(), 0);
}

TEST_F(AppStatusBarTest, TappingTheModeOfAnUnknownFormatKeepsItButStillTellsTheWindows) {
  AppStatusBar* bar = Show(0);
  CasSetComplexFormat(1);
  TapField(bar, 3);
  EXPECT_EQ(CasGetComplexFormat(), 2);
  EXPECT_EQ(FieldText(bar, 3), "Cplx");
  EXPECT_EQ(TakeNotices(), std::vector<uint16_t>{1911});
  // Format 0 is not changed by the tap, yet the notice is posted all the same; with format 1
  // above, the tap moved on to 2.
  CasSetComplexFormat(0);
  TapField(bar, 3);
  EXPECT_EQ(CasGetComplexFormat(), 0);
  EXPECT_EQ(TakeNotices(), std::vector<uint16_t>{1911});
}

TEST_F(AppStatusBarTest, PenPointsOffTheWordsChangeNothing) {
  AppStatusBar* bar = Show(0);
  const int unit = CasGetAngleUnit(), format = CasGetComplexFormat();
  const UiRect r = bar->realRect;
  // Every point of the bar outside the two words, and a strip around it.
  const UiRect angle = bar->Field(2)->TextRect(), mode = bar->Field(3)->TextRect();
  // Goes two units beyond the bar on each side, so that taps just outside it are covered too.
  for (int y = r.top - 2; y <= r.bottom + 2; ++y) {
    for (int x = r.left - 2; x <= r.right + 2; ++x) {
      if (angle.ContainsPoint(x, y) || mode.ContainsPoint(x, y)) continue;
      Tap(x, y);
    }
  }
  EXPECT_EQ(CasGetAngleUnit(), unit);
  EXPECT_EQ(CasGetComplexFormat(), format);
  EXPECT_TRUE(TakeNotices().empty());
}

TEST_F(AppStatusBarTest, ADragOffTheFieldIsNoTap) {
  AppStatusBar* bar = Show(0);
  const int unit = CasGetAngleUnit();
  const UiRect t = bar->Field(2)->TextRect();
  const int x = (t.left + t.right) / 2, y = (t.top + t.bottom) / 2;
  Pen(kUiMsgPenDown, x, y);
  EXPECT_TRUE(bar->Field(2)->IsPressed());
  // Moving off the field releases it while the pen is still down, and lifting the pen there then
  // counts for nothing.
  Pen(kUiMsgPenMove, x, y - 20);
  EXPECT_FALSE(bar->Field(2)->IsPressed());
  Pen(kUiMsgPenUp, x, y - 20);
  EXPECT_EQ(CasGetAngleUnit(), unit);
  // Released outside without a move between.
  Pen(kUiMsgPenDown, x, y);
  // No move came before, so the field still looks pressed when the pen is lifted; it has to test
  // the position of the pen-up itself.
  Pen(kUiMsgPenUp, x + 60, y);
  EXPECT_EQ(CasGetAngleUnit(), unit);
  EXPECT_TRUE(TakeNotices().empty());
  EXPECT_EQ(UiGetObjectManager()->TopInputOwner(), nullptr) << "the field gave the pen back";
}

TEST_F(AppStatusBarTest, TextModeReplacesTheFieldsByOneWideField) {
  AppStatusBar* bar = Show(0);
  bar->ShowRangeHint(1);
  EXPECT_EQ(FieldText(bar, 5), "<none>") << "no hint in the standard mode";
  ASSERT_EQ(bar->EnterTextMode(), 1);
  EXPECT_EQ(bar->id, AppStatusBar::kTextMode);
  int fields = 0;
  // Type 17 marks the status fields among the bar's children. Exactly one is left, so the old
  // fields are removed and not merely hidden.
  for (UiObject* c = bar->firstChild; c; c = c->next) fields += c->type == 17;
  EXPECT_EQ(fields, 1);
  StatusField* wide = bar->Field(5);
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(bar->LastItem(), wide);
  EXPECT_EQ(bar->EnterTextMode(), 0) << "a second call changes nothing";
  EXPECT_EQ(bar->Field(5), wide);
  bar->ShowRangeHint(0);
  EXPECT_EQ(FieldText(bar, 5), "");
  bar->ShowRangeHint(1);
  EXPECT_EQ(FieldText(bar, 5), "{low,upper}|L<x<R");
  // The layout stretches the last field; it must be the live one.
  UiMessage layout;
  // Sent straight to the bar. The layout touches the last field, which would be a deleted one if
  // the bar still remembered the field from before the switch.
  layout.type = 23;
  bar->Message(layout);
  bar->LeaveTextMode();
  EXPECT_EQ(bar->id, 0);
  EXPECT_EQ(FieldText(bar, 5), "<none>");
  EXPECT_EQ(FieldText(bar, 2), CasGetAngleUnit() == 1 ? "Rad" : CasGetAngleUnit() == 2 ? "Gra" : "Deg");
  EXPECT_EQ(FieldText(bar, 3), "Real");
  bar->LeaveTextMode();
  EXPECT_EQ(bar->Field(2) != nullptr, true) << "a second leave changes nothing";
  // The same check after leaving text mode, when the wide field is gone and the standard fields
  // have been made anew.
  bar->Message(layout);
  TapField(bar, 3);
  EXPECT_EQ(CasGetComplexFormat(), 2) << "the new fields take taps";
}

// The pointer's coordinates are wider than the line: the field ends where the line ends and
// draws whole letters ending in the overflow mark, keeping the whole text.
TEST_F(AppStatusBarTest, TheTextModeFieldEndsAtTheLineAndFitsItsText) {
  AppStatusBar* bar = Show(0);
  ASSERT_EQ(bar->EnterTextMode(), 1);
  StatusField* wide = bar->Field(5);
  ASSERT_NE(wide, nullptr);
  EXPECT_LE(wide->realRect.right, bar->clipRect.right) << "the field reaches no further than its line";
  const char* coordinates = "(-361.87013,0.474099723)";
  bar->SetItemText(5, coordinates);
  EXPECT_STREQ(wide->Text(), coordinates);
  const std::string shown = wide->ShownText().Text();
  // The overflow mark is the two bytes EE 8F, so the last two bytes of the shown text are
  // compared; the text held by the field stays whole.
  EXPECT_EQ(shown.substr(shown.size() - 2), "\xEE\x8F");
  EXPECT_LE(wide->TextRect().right, wide->clientRect.right);
}

TEST_F(AppStatusBarTest, AnAngleRecordTheMemoryLacksStillShowsTheNewUnit) {
  AppStatusBar* bar = Show(0);
  CasSetAngleUnit(1);
  bar->Refresh();
  // With the record gone the new unit cannot be stored in it as usual, but the bar must still go
  // from Rad to Deg and post its notice.
  McsDeleteVariable("system", kSysNameAngleUnit);
  TapField(bar, 2);
  EXPECT_EQ(FieldText(bar, 2), "Deg");
  EXPECT_EQ(TakeNotices(), std::vector<uint16_t>{1911});
}

}}  // namespace
