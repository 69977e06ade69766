// The calculation pages on the in-memory screen: input taken when a field is left or solved,
// focus moves, the invalid-entry message, the Help and Format tabs and the settings' buttons.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "fin_page_fixture.h"
#include "numtext/decimal_builtin.h"
#include "ui/ui_item_list.h"

// Drives the calculation pages through the fixture as a user would and checks both what is shown
// and what is stored. Most tests open a page, enter texts, solve or press a button, and then
// compare the page data, the field texts, the focus and the values the host window received. The
// two sides are checked separately because a field may show a default or a shortened number that
// differs from the stored value. Settings are followed through the Format tab, the tool bar and
// FinaForm, which have to agree after each change.
TEST_F(FinPageTest, EveryPageActivatesWithItsFieldsAndLabels) {
  for (int32_t kind = 0; kind < kFinKindCount; ++kind) {
    SCOPED_TRACE(kind);
    // The start page is reached by resetting the history, not by opening it as a new page.
    if (kind == kFinStartPage) window->history->Reset();
    FinCalcPage* page = kind == kFinStartPage ? window->ShowCurrent() : window->Open(kind);
    ASSERT_EQ(page, window->pages[kind]);
    for (const FinFieldEntry* e = FinFieldTable(kind); e->id != kFinTableEnd; ++e) {
      const FinControlSort sort = FinFieldControl(kind, e->id).sort;
      // The cash flow entry has a table row and a sort of its own, but no number field that
      // Control could return.
      EXPECT_EQ(page->Control(e->id) != nullptr, sort != kFinNoControl && sort != kFinCashEntry) << e->id;
      // A solve label must exist for exactly those fields that can be solved.
      EXPECT_EQ(page->Find(static_cast<uint16_t>(kFinSolveLabelBase + e->id), false) != nullptr,
                FinFieldSolvable(kind, e->id))
          << e->id;
      // Every field with a control takes input.
      if (page->Control(e->id)) {
        EXPECT_EQ(page->Data()->SetValues(e->id, nullptr, 0), 0);
      }
    }
    if (page->FocusTarget()) {
      EXPECT_EQ(Focused(), page->FocusTarget());
    }
    EXPECT_GE(page->realRect.bottom, page->realRect.top);
  }
  EXPECT_EQ(window->history->NodeCount(), 1);
}

TEST_F(FinPageTest, AClearedPyIsRemovedAndSolvingStoresOne) {
  window->Open(kFinCompoundInterest);
  EXPECT_EQ(Field(kFinPy)->TextString(), "1");  // shown as 1 when empty
  // Clearing the text removes the stored value, although an empty P/Y is displayed as 1.
  Enter(kFinPy, "");
  EXPECT_EQ(Value(kFinPy), nullptr);
  for (auto [id, text] : {std::pair{kFinN, "10"}, {kFinRate, "5"}, {kFinPv, "-1000"}, {kFinPmt, "0"}}) Enter(id, text);
  SolveFor(kFinFv);
  // Solving needs a P/Y, so the displayed default is stored as a real value at this point.
  EXPECT_EQ(Stored(kFinPy), "1");
  EXPECT_EQ(Field(kFinPy)->TextString(), "1");
  EXPECT_NE(Value(kFinFv), nullptr);
  EXPECT_EQ(Focused(), Field(kFinFv));
}

TEST_F(FinPageTest, ATextStillBeingTypedIsUsedBySolve) {
  window->Open(kFinCompoundInterest);
  for (auto [id, text] : {std::pair{kFinN, "12"}, {kFinPmt, "0"}, {kFinFv, "1000"}}) Enter(id, text);
  // The field is not left, so no signal has stored the 5 yet; the solve itself has to take it
  // over.
  Type(kFinRate, "5");
  SolveFor(kFinPv);
  EXPECT_EQ(Stored(kFinRate), "5");
  // PV = -FV / 1.05^12
  const double pv = -1000.0 / std::pow(1.05, 12);
  ASSERT_NE(Value(kFinPv), nullptr);
  EXPECT_NEAR(BcdToDouble(Value(kFinPv)), pv, 1e-7);
  EXPECT_TRUE(FinBoxes().empty());
}

TEST_F(FinPageTest, ASolvedValueKeepsItsFullPrecisionWhileItsTextIsUnchanged) {
  window->Open(kFinCostSellMargin);
  Enter(kFinCost, "1");
  Enter(kFinSell, "3");
  SolveFor(kFinMargin);
  // The margin is (3 - 1) / 3 * 100, which never ends, so the stored value has more digits than
  // the field can show.
  const DecimalNumber margin = *Value(kFinMargin);  // 200/3, shown shorter
  ASSERT_LT(Field(kFinMargin)->TextString().size(), 17u);
  // Solving for the cost makes the page go through its fields again, the margin included, whose
  // text has not been touched since it was solved.
  Enter(kFinCost, "");
  SolveFor(kFinCost);
  // The margin kept its full value: the cost is the routine's answer from it, not from the
  // shorter text shown.
  EXPECT_EQ(std::memcmp(Value(kFinMargin)->bytes, margin.bytes, 12), 0);
  DecimalNumber expected{};
  FinCostFromMargin(&expected, margin, Num("3"));
  ASSERT_NE(Value(kFinCost), nullptr);
  EXPECT_EQ(std::memcmp(Value(kFinCost)->bytes, expected.bytes, 12), 0);
  DecimalNumber fromText{};
  FinCostFromMargin(&fromText, Num(Field(kFinMargin)->TextString().c_str()), Num("3"));
  // Shows that the check above means something: starting from the displayed text gives a different
  // cost.
  EXPECT_NE(std::memcmp(fromText.bytes, expected.bytes, 12), 0);
}

TEST_F(FinPageTest, FocusMovesBetweenFieldsButNotBeyondTheEnds) {
  window->Open(kFinCompoundInterest);
  ASSERT_EQ(Focused(), Field(kFinN));
  // Signal 11 leaves a field upwards and 12 downwards. On the first field there is nothing above,
  // so the focus stays.
  Signal(kFinControlBase + kFinN, 11);
  EXPECT_EQ(Focused(), Field(kFinN));
  Signal(kFinControlBase + kFinN, 12);
  EXPECT_EQ(Focused(), Field(kFinRate));
  Signal(kFinControlBase + kFinRate, 11);
  EXPECT_EQ(Focused(), Field(kFinN));
  window->Open(kFinDayCount);
  // Days is the last field, so leaving it downwards keeps the focus there.
  UiSetFocus(Field(kFinDays));
  Signal(kFinControlBase + kFinDays, 12);
  EXPECT_EQ(Focused(), Field(kFinDays));
}

TEST_F(FinPageTest, FocusShowsTheHelpTextWithoutOpeningTheTab) {
  window->Open(kFinCompoundInterest);
  Process();
  UiSetFocus(Field(kFinPy));
  Process();
  EXPECT_EQ(window->helpMessage, 2203);
  // P/Y can't be solved for, so the Solve button loses its text while that field has the focus and
  // gets it back on PMT.
  EXPECT_EQ(window->tools[kFinSolveButton], "");
  UiSetFocus(Field(kFinPmt));
  Process();
  EXPECT_EQ(window->helpMessage, 1807);
  EXPECT_EQ(window->tools[kFinSolveButton], "Solve");
  EXPECT_TRUE(window->notebook->Collapsed());
}

TEST_F(FinPageTest, AnInvalidTextKeepsTheFocusSelectedWithTheMessageShown) {
  window->Open(kFinCompoundInterest);
  // The reader accepts this as a number; it is the field's integer rule that refuses it, hence the
  // message box about integers.
  Enter(kFinPy, "12.5");  // a fraction in an integer field
  EXPECT_EQ(Focused(), Field(kFinPy));
  EXPECT_TRUE(Field(kFinPy)->HasSelection());
  EXPECT_EQ(window->helpMessage, kFinMsgInvalidEntry);
  EXPECT_STREQ(window->help->Text(), "Please delete or correct the current input.");
  EXPECT_EQ(window->notebook->CurrentTab(), 0);
  EXPECT_FALSE(window->notebook->Collapsed());
  ASSERT_EQ(FinBoxes().size(), 1u);
  EXPECT_EQ(FinBoxes()[0], "Value must be an integer");
  // The refused text must not replace the value stored before.
  EXPECT_EQ(Stored(kFinPy), "1");
}

TEST_F(FinPageTest, TheEqualsKeySolvesItsField) {
  window->Open(kFinFinancialLeverage);
  Enter(kFinEbit, "100");
  Enter(kFinLevInt, "20");
  // The degree is 100 / (100 - 20) = 1.25.
  Key(Field(kFinDfl), kFinKeyEquals);
  EXPECT_EQ(Stored(kFinDfl), "1.25");
  EXPECT_EQ(Field(kFinDfl)->TextString(), "1.25");
}

TEST_F(FinPageTest, TheSolveButtonSolvesTheFocusedSolvableField) {
  window->Open(kFinMarginOfSafety);
  Enter(kFinSal, "200");
  Enter(kFinMosSbe, "150");
  UiSetFocus(Field(kFinMos));
  Signal(kFinSolveButton, 8);
  // The margin is (200 - 150) / 200 = 0.25.
  EXPECT_EQ(Stored(kFinMos), "0.25");
  // The start page has nothing to solve, so the same button must be ignored and the history left
  // as it is.
  window->history->Reset();
  window->ShowCurrent();
  Signal(kFinSolveButton, 8);  // dropped
  EXPECT_EQ(window->history->Current()->kind, kFinStartPage);
}

TEST_F(FinPageTest, TheFormatTabOpensAndClosesOnItsTab) {
  window->Open(kFinSimpleInterest);
  FinInfoNotebook* nb = window->notebook;
  ASSERT_TRUE(nb->Collapsed());
  // Collapsed, the notebook only keeps its 13 rows of tabs.
  EXPECT_EQ(nb->realRect.top, window->clientRect.bottom - 12);
  EXPECT_EQ(nb->ShownTabText(0), "\xEE\x85Help");
  // Two pixels into the second tab, past the width of the first.
  const int x = nb->realRect.left + nb->TabWidth() + 2;
  UiMessage pen;
  pen.type = kUiMsgPenDown;
  pen.target = nb;
  pen.SetPoint(UiPoint{static_cast<int16_t>(x), static_cast<int16_t>(nb->realRect.top + 3)});
  nb->Message(pen);
  Process();
  EXPECT_EQ(nb->CurrentTab(), 1);
  EXPECT_FALSE(nb->Collapsed());
  EXPECT_EQ(nb->realRect, nb->TabRect(1));
  // The literal is in two parts because F is a hex digit and would be read as part of the escape
  // before it.
  EXPECT_EQ(nb->ShownTabText(1), "\xEE\x87" "Format");
  EXPECT_EQ(nb->ShownTabText(0), "Help");
  // The notebook's layout hook has moved the area's end to the row above the taller tab.
  EXPECT_EQ(window->area->realRect.bottom, nb->realRect.top - 1);
  // The notebook's rectangle changed when it opened, so the point is worked out again; the old one
  // would miss the tab.
  const int again = nb->realRect.left + nb->TabWidth() + 2;
  pen.SetPoint(UiPoint{static_cast<int16_t>(again), static_cast<int16_t>(nb->realRect.top + 3)});
  nb->Message(pen);
  Process();
  EXPECT_TRUE(nb->Collapsed());
  // Closing keeps the chosen tab and only hides its contents.
  EXPECT_EQ(nb->CurrentTab(), 1);
  EXPECT_EQ(nb->realRect.top, window->clientRect.bottom - 12);
}

TEST_F(FinPageTest, TheFormatTabListsThePagesSettings) {
  window->Open(kFinCashFlow);
  ASSERT_NE(window->Panel(), nullptr);
  // The cash flow page has no settings, so its panel exists but stays empty.
  EXPECT_EQ(window->Panel()->firstChild, nullptr);
  window->Open(kFinBond);
  FinSettingsPanel* panel = window->Panel();
  ASSERT_NE(panel, nullptr);
  int lastTop = -1;
  for (int32_t index : {kFinSetDaysInYear, kFinSetBondFrequency, kFinSetBondInterval}) {
    UiObject* title = panel->Find(static_cast<uint16_t>(kFinSettingTitleId + index), false);
    ASSERT_NE(title, nullptr) << index;
    // The titles must be stacked from top to bottom in the order of the loop.
    EXPECT_GT(title->realRect.top, lastTop);
    lastTop = title->realRect.top;
    EXPECT_NE(panel->Find(static_cast<uint16_t>(kFinSettingChoiceId + index), false), nullptr);
  }
}

TEST_F(FinPageTest, ChoiceAndToolBarButtonFollowEachOther) {
  window->Open(kFinSimpleInterest);
  EXPECT_EQ(window->tools[2201], "365");
  auto* choice = static_cast<UiItemListBase*>(
      window->Panel()->Find(static_cast<uint16_t>(kFinSettingChoiceId + kFinSetDaysInYear), false));
  ASSERT_NE(choice, nullptr);
  // List position and setting value run opposite ways here: 365 days is list entry 1 but value 0,
  // and 360 days is entry 0 but value 1.
  EXPECT_EQ(choice->CurrentIndex(), 1);
  choice->SelectIndex(0);  // "360 days", as the list reports a choice
  UiMessage chosen;
  // Selecting from code doesn't report the choice, so signal 13 is built by hand with the list's
  // id as sender.
  chosen.type = static_cast<uint16_t>(kUiMsgSignalBase + choice->id * 16 + 13);
  chosen.target = window->Panel();
  window->Panel()->Message(chosen);
  Process();
  EXPECT_EQ(window->tools[2201], "360");
  EXPECT_EQ(FinGetFormatSetting(kFinSetDaysInYear), 1);
  // The tool-bar button changes the same setting, and the list in the open panel has to follow it.
  Signal(2201, 8);  // the button back to 365
  EXPECT_EQ(window->tools[2201], "365");
  EXPECT_EQ(choice->CurrentIndex(), 1);
  EXPECT_EQ(FinGetFormatSetting(kFinSetDaysInYear), 0);
}

TEST_F(FinPageTest, PaymentDateAndOddPeriodToggles) {
  window->Open(kFinCompoundInterest);
  EXPECT_EQ(window->tools[2201], "");     // Odd Period off
  EXPECT_EQ(window->tools[2202], "End");
  Signal(2202, 8);
  EXPECT_EQ(window->tools[2202], "Begin");
  EXPECT_EQ(window->shown->Data()->GetSetting(kFinSetPaymentDate), 1);
  // Odd period starts switched off with an empty text. Each press moves one step on, through CI
  // and SI to off, and the fourth press shows that the cycle starts again.
  const char* expected[] = {"CI", "SI", "", "CI"};
  for (const char* text : expected) {
    Signal(2201, 8);
    EXPECT_EQ(window->tools[2201], text);
    const int32_t odd = window->shown->Data()->GetSetting(kFinSetOddPeriod);
    EXPECT_TRUE(odd >= 0 && odd <= 2);
  }
  // This page fills only two setting buttons, so a press on the third must do nothing.
  Signal(2203, 8);  // beyond the page's settings
  EXPECT_EQ(window->tools[2203], "");
}

TEST_F(FinPageTest, TheDateFormatReordersTheDatePartsOnTheNextVisit) {
  window->Open(kFinDayCount);
  EXPECT_LT(Field(kFinD1Month)->realRect.left, Field(kFinD1Day)->realRect.left);
  Enter(kFinD1Month, "3");
  Enter(kFinD1Day, "14");
  window->Open(kFinSimpleInterest);
  // Format 2 puts the year first, then month and day. It is changed while another page is shown,
  // so the date fields keep their old places for now.
  FinSetFormatSetting(kFinSetDateFormat, 2);
  // Puts the new date format into the history's snapshot before the day count page is visited
  // again.
  window->history->SnapshotFormat();
  window->history->Back();
  // Activating the page lays out its date parts in the new order. The entered 3 and 14 belong to
  // the field ids, not to positions, so they move along with their fields.
  window->ShowCurrent();
  EXPECT_LT(Field(kFinD1Year)->realRect.left, Field(kFinD1Month)->realRect.left);
  EXPECT_LT(Field(kFinD1Month)->realRect.left, Field(kFinD1Day)->realRect.left);
  EXPECT_EQ(Field(kFinD1Month)->TextString(), "3");
  EXPECT_EQ(Field(kFinD1Day)->TextString(), "14");
}
