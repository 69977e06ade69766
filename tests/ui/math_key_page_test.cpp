// The math page: the common keys, the panels behind the selector, hyp and
// caps, and the function grid's negative sign.
#include <gtest/gtest.h>

#include <string>

#include "screen_test_util.h"
#include <vector>

#include "ui/key_tables.h"
#include "ui/letter_key_page.h"
#include "ui/math_key_page.h"
#include "ui/object_manager.h"
#include "ui/ui_string_field.h"
#include "ui/ui_system.h"

namespace {

class MathPageTest : public WindowSystemFixture {
 public:
  void SetUp() override {
    WindowSystemFixture::SetUp();
    window = new UiWindow(UiRect::Of(0, 0, 159, 40), kUiFrameThin);
    UiGetObjectManager()->AddTopLevel(window, true);
    field = new UiStringField(UiRect::Of(5, 5, 150, 18), "", 7, UiStringField::kEditable | 2, -1, true);
    window->Add(field, true);
    page = new MathKeyPage(UiRect::Of(0, 131, 159, 228));
    UiGetObjectManager()->AddTopLevel(page, true);
    UiGetObjectManager()->SetFocus(field);
  }
  static void TapCell(KeyGrid* g, int c, int r = 0) {
    const UiRect rect = g->CellRect(c, r);
    Tap(g, rect.left + 3, rect.top + 3);
  }
  std::string Text() const { return field->Text() ? field->Text() : ""; }
  UiWindow* window = nullptr;
  UiStringField* field = nullptr;
  MathKeyPage* page = nullptr;
};

}  // namespace

TEST_F(MathPageTest, DigitsFunctionsAndTheNegativeSign) {
  TapCell(page->DigitGrid(), 0, 0);       // 7
  TapCell(page->DigitGrid(), 1, 3);       // .
  TapCell(page->FunctionGrid(), 1, 0);    // ln(
  TapCell(page->FunctionGrid(), 2, 3);    // (-) types the negative sign, arriving as 45
  TapCell(page->FunctionGrid(), 2, 2);    // abs(
  EXPECT_EQ(Text(), "7.ln(-abs(");
  page->OnSelect(0, kKeySelectCalc);
  TapCell(page->FunctionGrid(), 0, 3);  // solve(
  EXPECT_EQ(Text(), "7.ln(-abs(solve(");
  page->OnSelect(kKeySelectCalc, 0);
  TapCell(page->FunctionGrid(), 0, 3);
  EXPECT_EQ(Text(), "7.ln(-abs(solve([");
}

TEST_F(MathPageTest, HypStaysUntilTrigIsLeftOrThePageHidden) {
  page->OnSelect(0, kKeySelectTrig);
  EXPECT_TRUE(page->Shows(kKeySelectTrig));
  EXPECT_FALSE(page->Shows(kKeySelectFunctions));
  TapKey(page->HypKey());
  EXPECT_EQ(page->shiftFlag, 1);
  TapCell(page->TrigGrid(), 0, 0);
  TapCell(page->TrigGrid(), 0, 1);
  EXPECT_EQ(page->shiftFlag, 1);  // not one-shot here
  EXPECT_EQ(Text(), "sinh(cosh(");
  page->OnSelect(kKeySelectTrig, kKeySelectOptn);
  EXPECT_EQ(page->shiftFlag, 0);
  page->OnSelect(kKeySelectOptn, kKeySelectTrig);
  TapKey(page->HypKey());
  UiMessage hide;
  hide.type = kUiMsgHide;
  page->Message(hide);
  EXPECT_EQ(page->shiftFlag, 0);
}

TEST_F(MathPageTest, VarSwapsTheTopRowsAndCapsTypesCapitals) {
  EXPECT_FALSE(page->ShowsShortTopRow());
  page->OnSelect(0, kKeySelectVar);
  EXPECT_TRUE(page->ShowsShortTopRow());
  TapCell(page->VarLetters(), 0, 0);
  TapKey(page->VarCaps());
  TapCell(page->VarLetters(), 1, 0);
  EXPECT_EQ(Text(), "\xED\xA1\xEC\xA2");
  page->OnSelect(kKeySelectVar, kKeySelectTrig);
  EXPECT_FALSE(page->ShowsShortTopRow());
  EXPECT_EQ(page->capsFlag, 0);
  // Unknown ids give the function group.
  EXPECT_EQ(page->GroupForId(0), page->GroupForId(kKeySelectCalc));
  EXPECT_EQ(page->GroupForId(1234), page->GroupForId(kKeySelectFunctions));
}

namespace {

// A target that keeps the command signals it is handed.
class CommandRecorder : public UiStringField {
 public:
  CommandRecorder() : UiStringField(UiRect::Of(5, 22, 150, 35), "", 8, UiStringField::kEditable | 2, -1, true) {}
  int16_t Message(UiMessage& m) override {
    if (m.type >= kUiMsgSignalBase) commands.push_back(m.data);
    return UiStringField::Message(m);
  }
  std::vector<uint16_t> commands;
};

}  // namespace

TEST_F(MathPageTest, TemplatePageSendsCommandsAndSwitchesPanels) {
  auto* recorder = new CommandRecorder;
  window->Add(recorder, true);
  auto* templates = new TemplateKeyPage(UiRect::Of(0, 131, 159, 228));
  UiGetObjectManager()->AddTopLevel(templates, true);
  UiGetObjectManager()->SetFocus(recorder);
  EXPECT_TRUE(templates->Shows(kKeySelectBasic));
  TapCell(templates->TemplateGrid(0), 0);     // $ 3863
  TapCell(templates->TemplateGrid(1), 3, 1);  // = 3899
  templates->OnSelect(0, kKeySelectTemplateCalc);
  EXPECT_TRUE(templates->Shows(kKeySelectTemplateCalc));
  EXPECT_FALSE(templates->Shows(kKeySelectBasic));
  TapCell(templates->TemplateGrid(2), 2, 2);  // & 3865
  templates->OnSelect(kKeySelectTemplateCalc, kKeySelectAdvanced);
  EXPECT_TRUE(templates->Shows(kKeySelectAdvanced));
  EXPECT_FALSE(templates->Shows(kKeySelectTemplateCalc));
  TapCell(templates->TemplateGrid(3), 1, 0);  // 4 3891
  templates->OnSelect(kKeySelectAdvanced, 0);
  EXPECT_TRUE(templates->Shows(kKeySelectBasic));
  EXPECT_EQ(recorder->commands, (std::vector<uint16_t>{3863, 3899, 3865, 3891}));
  EXPECT_EQ(std::size(kTemplateBasicTop) + std::size(kTemplateBasic) + std::size(kTemplateCalc) +
                std::size(kTemplateAdvanced),
            29u);
}
