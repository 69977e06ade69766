// The wizard's rows, pages, window, output and calculation view through the driver, with and
// without the spreadsheet double.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "apps/driver/driver_test.h"
#include "apps/graph/graph_window.h"
#include "apps/graph/number_readout.h"
#include "apps/stat/app/stat_lists.h"
#include "apps/stat/app/stat_result_codes.h"
#include "apps/stat/app/stat_system_vars.h"
#include "apps/stat/app/wizard/sheet_double.h"
#include "apps/stat/app/wizard/stat_wizard_pages.h"
#include "apps/stat/app/wizard/stat_wizard_result.h"
#include "apps/stat/app/wizard/stat_wizard_rows.h"
#include "apps/stat/app/wizard/stat_wizard_window.h"
#include "numtext/decimal_builtin.h"
#include "numtext/number_text.h"
#include "cas/core/expr_handle.h"
#include "program/prg_stat_table.h"
#include "storage/messages.h"
#include "storage/mcs_variable.h"
#include "ui/app_frame.h"
#include "ui/object_manager.h"
#include "ui/ui_controls.h"
#include "ui/ui_font.h"
#include "ui/ui_item_list.h"
#include "ui/ui_text_view.h"

namespace { inline namespace TLX_UNITY_ID {

// Numbers are compared as their standard text, which spares the tests any tolerance.
std::string Num(const DecimalNumber& x) {
  char text[64] = {};
  BcdToTextStandard(&x, text);
  return text;
}

std::vector<std::string> ListOf(const char* folder, const char* name) {
  std::vector<DecimalNumber> values;
  StaListReadReals(folder, name, &values);
  std::vector<std::string> out;
  for (const DecimalNumber& x : values) out.push_back(Num(x));
  return out;
}

// Not owned here: the frame receives the window, and whoever closes it must clear this pointer,
// because HostOf compares against it.
SheetDouble* g_sheet = nullptr;
// Recognises the double by its address. The returned pointer is converted to the second base
// class, and null stays null when no sheet is open.
StatSheetHost* HostOf(AppWindow* w) { return w == g_sheet ? g_sheet : nullptr; }

// Drives the wizard with tab-separated script lines, then inspects the live windows. Throughout,
// control 502 goes forward, 503 goes back, and the controls of a page's rows are numbered from 1,
// so control 3 belongs to Row(2). The accessors search the frame again on every call, so a page or
// window replaced by a script is not reached through an old pointer.
class WizardPagesTest : public AppDriverTest {
 protected:
  void SetUp() override {
    AppDriverTest::SetUp();
    // A fatal failure in the base leaves the hook alone. TearDown still runs in that case and then
    // sets the hook to null, the initial value of previous_.
    if (HasFatalFailure()) return;
    previous_ = StatSetSheetHostHook(HostOf);
  }
  void TearDown() override {
    // The hook and the pointer go before the base takes the application down, so no lookup during
    // that time can return the double.
    StatSetSheetHostHook(previous_);
    g_sheet = nullptr;
    AppDriverTest::TearDown();
  }
  // Null when there is no frame, no window 242, or a window of another class under that number.
  // View does the same for 241.
  StatWizardWindow* Wizard() const {
    return driver.Frame() ? dynamic_cast<StatWizardWindow*>(driver.Frame()->FindWindowByNumber(242)) : nullptr;
  }
  StatCalcView* View() const {
    return driver.Frame() ? dynamic_cast<StatCalcView*>(driver.Frame()->FindWindowByNumber(241)) : nullptr;
  }
  StatWizardInputPage* Input() const { return Wizard() ? Wizard()->InputPage() : nullptr; }
  StatWizardResultPage* Result() const { return Wizard() ? Wizard()->ResultPage() : nullptr; }
  // A sheet double in the upper pane, active, before the wizard opens beside it.
  SheetDouble* OpenSheet() {
    AppFrame* frame = driver.Frame();
    g_sheet = new SheetDouble(AppUpperPaneRect(), frame);
    frame->SetPaneWindow(nullptr, g_sheet, true);
    frame->SetActiveWindow(g_sheet);
    return g_sheet;
  }
  // Two lists of seven values and one of five. The one-way test relies on the lengths: its 14
  // levels can come from two lists of seven, but not from a mix with the third.
  void Lists() {
    Script("list\tsystem\\\\xE4\\x5D\t1.2,2.5,3.1,4.8,5.0,6.3,2.2\n"
           "list\tsystem\\\\xE4\\x5E\t2.0,3.5,4.1,5.9,6.2,7.7,3.0\n"
           "list\tsystem\\\\xE4\\x5F\t3.3,4.1,2.9,5.5,6.0\n");
  }
  StatSheetHostHook previous_ = nullptr;
};

// ---------------------------------------------------------------------------
// Rows and the lookups

struct Counted : UiTextButton {
  // Counts destructions across the whole run, so a test sets it back to 0 before using it.
  static inline int deleted = 0;
  Counted() : UiTextButton(0, 0, "", 9, 0x6041) {}
  ~Counted() override { ++deleted; }
};

// Until AttachTo is called a row deletes its control itself; afterwards the page owns the control
// and the row may go first. The rows in the first half are never attached and must still give
// usable answers.
TEST_F(WizardPagesTest, RowsAnswerForNothingAndOwnTheirObjectsUntilAttached) {
  UiWindow page(UiRect::Of(0, 0, 159, 150), 2);
  const char* texts[] = {"a", "b"};
  StatChoiceRow choice(UiRect::Of(77, 5, 145, 60), 1, "x", texts, 2);
  // Before any choice the text is empty, and the group and math rows below answer -1 in the same
  // spirit. The list row differs: it already names a default list.
  EXPECT_EQ(choice.GetText(), "");
  choice.Select(1);
  EXPECT_EQ(choice.GetText(), "b");
  EXPECT_EQ(choice.GetIndex(), 1);
  static const int kModes[] = {44, 45};
  StatOptionGroupRow group(10, 20, nullptr, kModes, 2);
  EXPECT_EQ(group.GetIndex(), -1);
  StatMathRow math(UiRect::Of(3, 40, 80, 80), "m", "1+2", 7);
  EXPECT_EQ(math.GetIndex(), -1);
  StatListRow list(UiRect::Of(77, 90, 145, 140), 3, "List", 0, false, false);
  std::string folder, name;
  EXPECT_EQ(list.GetListSource(&folder, &name), 0);
  EXPECT_EQ(folder, "system");
  EXPECT_EQ(name, "\xE4\x5D");

  Counted::deleted = 0;
  {
    StatWizardRow loose(new Counted);
    loose.CreateLabel(0, 0, "label", 0, false);
  }
  EXPECT_EQ(Counted::deleted, 1);
  // The count is not reset between the halves, so it has to stay at the 1 left by the loose row.
  auto* adopted = new StatWizardRow(new Counted);
  adopted->AttachTo(&page);
  delete adopted;
  EXPECT_EQ(Counted::deleted, 1);  // the page still holds it
}

// The last argument switches code 637 from a fixed text to a message text. Codes without an entry
// and a negative index give null, so callers must check before using the result.
TEST_F(WizardPagesTest, LabelTableAndArgumentTexts) {
  EXPECT_STREQ(StatParamEntryText(637, 0, false), "x");
  EXPECT_STREQ(StatParamEntryText(637, 0, true), MsgGetText(1895));
  EXPECT_EQ(StatParamEntryText(636, 0, false), nullptr);
  EXPECT_EQ(StatParamEntryText(658, 0, false), nullptr);
  EXPECT_EQ(StatParamEntryText(678, 0, false), nullptr);
  EXPECT_EQ(StatParamEntryText(637, -1, false), nullptr);
  EXPECT_STREQ(StatParamEntryText(639, 1, false), "prob");
  EXPECT_STREQ(StatCalcLabelText(60), MsgGetText(2238));
  // Pins the first four bytes as well, because the line above would still pass if the message
  // itself changed.
  EXPECT_EQ(std::string(StatCalcLabelText(60)).substr(0, 4), "\xED\x7C\xED\xF2");
  EXPECT_STREQ(StatCalcLabelText(4), MsgGetText(595));
}

// Text typed into a row becomes one argument of a command, so it must not end that argument early.
// Commas are accepted inside brackets or quotes, and brackets must close with their own kind.
TEST_F(WizardPagesTest, SingleArgumentCheck) {
  for (const char* good : {"1", "-1.5", "f(1,2)", "{1,2}", "[[1,2][3,4]]", "\"a,b\"", "list1"})
    EXPECT_TRUE(StatWizSingleArgument(good)) << good;
  // The two-byte separator is refused even inside braces, where a comma would pass. The literals
  // are split before "a" because a is a hexadecimal digit and would otherwise be read as part of
  // the \x0F escape.
  for (const char* bad : {"1,2", "1:2", "1\xEE\x0F" "a", "{1\xEE\x0F" "a}", "(1", "1)", "\"a", "[1,2)", "1\r2"})
    EXPECT_FALSE(StatWizSingleArgument(bad)) << bad;
}

// ---------------------------------------------------------------------------
// The type page

TEST_F(WizardPagesTest, TypePageListsAndTheInputModeRow) {
  // Choosing another type refills the command list: 16 commands with number 17 chosen at first,
  // then 6 commands with number 11 chosen.
  Script("open\t3202\n");
  StatWizardTypePage* type = Wizard()->TypePage();
  EXPECT_EQ(type->TypeRow()->GetIndex(), 2);
  EXPECT_EQ(type->CommandRow()->Choice()->ItemCount(), 16);
  EXPECT_EQ(type->Command(), 17);
  Script("tap\t242\t547\t549\n");
  EXPECT_EQ(type->CommandRow()->Choice()->ItemCount(), 6);
  EXPECT_EQ(type->Command(), 11);
  EXPECT_TRUE(type->ModeRow()->Adopted());
  // Control 545 selects variable input. Command 2 takes the mode row off the page, and item 504
  // brings it back with the mode still set, so the choice has to be kept apart from the row's
  // presence.
  Script("tap\t242\t547\t548\npress\t242\t545\ntap\t242\t542\t506\n");
  EXPECT_EQ(type->Command(), 2);
  EXPECT_FALSE(type->ModeRow()->Adopted());
  Script("tap\t242\t542\t504\n");
  EXPECT_TRUE(type->ModeRow()->Adopted());
  EXPECT_EQ(type->InputMode(), kStatInputVariable);
  std::string shortHelp;
  type->ShortHelp(&shortHelp);
  // The short help is the first 22 bytes of the message followed by one two-byte character.
  EXPECT_EQ(shortHelp, std::string(MsgGetText(1958)).substr(0, 22) + "\xEE\x8F");
}

TEST_F(WizardPagesTest, TypePageInSpreadsheetModeNeverShowsTheModeRow) {
  OpenSheet();
  Script("open\t3200\n");
  ASSERT_TRUE(Wizard()->SheetMode());
  StatWizardTypePage* type = Wizard()->TypePage();
  // In sheet mode the input mode is fixed to variables, so there is nothing to choose. Changing
  // the command below must not bring the row back either.
  EXPECT_FALSE(type->ModeRow()->Adopted());
  EXPECT_EQ(type->InputMode(), kStatInputVariable);
  Script("tap\t242\t542\t505\n");
  EXPECT_FALSE(type->ModeRow()->Adopted());
}

// ---------------------------------------------------------------------------
// The input page

std::vector<std::string> RowLabels(StatWizardInputPage* page) {
  // Empty slots are skipped, so a position in the result need not be the row's index on the page.
  std::vector<std::string> out;
  for (int k = 0; k < StatWizardInputPage::kMaxRows; ++k)
    if (page->Row(k)) out.push_back(page->Row(k)->LabelText());
  return out;
}

TEST_F(WizardPagesTest, InputRowsByModeDefaultsAndTexts) {
  Lists();
  Script("open\t3200\npress\t242\t502\n");
  EXPECT_EQ(RowLabels(Input()), (std::vector<std::string>{MsgGetText(1887), "\xED\x72\xEC\xF0", "\xED\x78",
                                                          MsgGetText(593), MsgGetText(2076)}));
  // Typed are 0 into Row(1) and 1 into Row(2). The condition, list1 and the final 1 in the command
  // text are the rows' defaults.
  Script("press\t242\t2\ntype\t0\npress\t242\t3\ntype\t1\npress\t242\t502\n");
  EXPECT_EQ(Input()->CommandText(0), "OneSampleZTest \"\xEE\x11\",0,1,list1,1");
  // Two steps back lead to the type page. After the switch to variable input the list and
  // frequency rows have given way to the mean and n.
  Script("press\t242\t503\npress\t242\t503\npress\t242\t545\npress\t242\t502\n");
  EXPECT_EQ(RowLabels(Input()), (std::vector<std::string>{MsgGetText(1887), "\xED\x72\xEC\xF0", "\xED\x78",
                                                          "\xEE\x0C", "n"}));
  // NormPD: sigma 1 and mu 0 to start; Enter in the last row presses Next.
  Script("press\t242\t503\ntap\t242\t547\t550\npress\t242\t502\n");
  EXPECT_EQ(Input()->Row(1)->GetText(), "1");
  EXPECT_EQ(Input()->Row(2)->GetText(), "0");
  // Only x is typed. FunctionText gives the arguments in row order, so the result is x = 1, then
  // the preset 1 and 0.
  Script("press\t242\t1\ntype\t1\npress\t242\t3\nkey\t13\n");
  EXPECT_EQ(Wizard()->State(), 4);
  EXPECT_EQ(Input()->FunctionText(0), "NormPDf(1,1,0)");
  // LinRegTTest starts with Freq 1.
  Script("press\t242\t503\npress\t242\t503\ntap\t242\t547\t548\ntap\t242\t542\t510\npress\t242\t502\n");
  EXPECT_EQ(Input()->Row(3)->GetText(), "1");
}

TEST_F(WizardPagesTest, ATypedArgumentWithASeparatorIsRefusedBeforeAnythingRuns) {
  // If the text went into the command as typed, its comma would end the argument and the part
  // behind the separator could run. The absent variable wiz shows that nothing was executed, and
  // the wizard stays on the input page.
  Script("open\t3202\ntap\t242\t542\t522\npress\t242\t502\npress\t242\t1\ntype\t-1\npress\t242\t2\n"
         "type\t1,1\\xEE\\x0Fwiz\npress\t242\t502\nbox\tERROR!|Invalid Syntax\nvar\tmain\\wiz\tabsent\n");
  EXPECT_EQ(Wizard()->State(), 2);
  // The same with a colon, which would begin a new statement.
  Script("press\t242\t1\ntype\t:1\\xEE\\x0Fwiz\npress\t242\t502\nvar\tmain\\wiz\tabsent\n");
  EXPECT_EQ(Wizard()->State(), 2);
}

// ---------------------------------------------------------------------------
// The window

TEST_F(WizardPagesTest, WindowKeepsItsInputPageUntilTheCommandChanges) {
  // Going back and forward with an unchanged command returns the very same page object, so what
  // was typed survives.
  Script("open\t3202\ntap\t242\t542\t522\npress\t242\t502\npress\t242\t1\ntype\t-1\n");
  StatWizardInputPage* first = Input();
  Script("press\t242\t503\npress\t242\t502\n");
  EXPECT_EQ(Input(), first);
  EXPECT_EQ(Input()->Row(0)->GetText(), "-1");
  EXPECT_EQ(Wizard()->State(), 2);
  EXPECT_TRUE(Wizard()->HasButton(StatWizardWindow::kBackId));
  // A new command brings a new page, after which the old pointer must not be used. A new page
  // could also land at the old address, so the check goes by command number and empty text.
  Script("press\t242\t503\ntap\t242\t542\t521\npress\t242\t502\n");
  EXPECT_NE(Input()->Command(), 18);
  EXPECT_EQ(Input()->Row(0)->GetText(), "");
}

TEST_F(WizardPagesTest, WindowHelpButtonsAndIcons) {
  Lists();
  Script("open\t3201\npress\t242\t546\n");
  EXPECT_TRUE(Wizard()->HelpShown());
  EXPECT_EQ(std::string(Wizard()->HelpTextControl()->Text() ? Wizard()->HelpTextControl()->Text() : ""),
            MsgGetText(1969));
  // The help text, far wider than its view, is read as lines that each fit the view.
  UiTextView* view = Wizard()->HelpTextControl();
  EXPECT_GT(view->LineCount(), 2);
  for (int line = 0; line < view->LineCount(); ++line) {
    int length = 0;
    // LineText gives a start and a length, and the width is measured over that length.
    const char* text = view->LineText(line, &length);
    ASSERT_NE(text, nullptr);
    EXPECT_LE(UiMeasureText(text, view->GetFont(), length), view->clientRect.Width() - 4) << line;
  }
  UiRect r = Wizard()->realRect;
  // This height leaves no room for the help text, so the window hides it. The full size is
  // restored before the test goes on.
  r.bottom = static_cast<int16_t>(r.top + 97);
  Wizard()->Resize(r);
  EXPECT_FALSE(Wizard()->HelpShown());
  Wizard()->Resize(AppFullPaneRect());
  // An interval: no graph icon; no spreadsheet: no Output>> nor its icon.
  Script("press\t242\t502\npress\t242\t1\ntype\t0.95\npress\t242\t2\ntype\t1\npress\t242\t502\n");
  EXPECT_EQ(Wizard()->State(), 4);
  EXPECT_FALSE(Wizard()->HasToolIcon(StatWizardWindow::kGraphIconId));
  EXPECT_FALSE(Wizard()->HasToolIcon(StatWizardWindow::kSheetIconId));
  EXPECT_FALSE(Wizard()->HasButton(StatWizardWindow::kOutputId));
  EXPECT_TRUE(StatWizHasGraph(18));
  EXPECT_FALSE(StatWizHasGraph(10));
  EXPECT_EQ(StatWizNoLabels(56), 0);
  EXPECT_EQ(StatWizNoLabels(17), 1);
}

TEST_F(WizardPagesTest, AFailingCalculationShowsTheBoxAndStays) {
  // Key 8 deletes the preset 1 in the third row before -1 is typed. The calculation then fails,
  // and the wizard keeps its input page in state 2.
  Script("open\t3202\ntap\t242\t542\t522\npress\t242\t502\npress\t242\t1\ntype\t2\npress\t242\t2\ntype\t1\n"
         "press\t242\t3\nkey\t8\ntype\t-1\npress\t242\t502\n");
  EXPECT_EQ(Wizard()->State(), 2);
  Script("box\tERROR!|Stat Calculation\n");
  // The two-way data stage stays in state 3.
  Script("press\t242\t503\ntap\t242\t547\t548\ntap\t242\t542\t514\npress\t242\t502\npress\t242\t502\n"
         "press\t242\t502\n");
  EXPECT_EQ(Wizard()->State(), 3);
}

// ---------------------------------------------------------------------------
// The analyses of variance

TEST_F(WizardPagesTest, OneWayLevelsCountChosenRowsOnly) {
  Lists();
  Script("open\t3200\ntap\t242\t542\t513\npress\t242\t502\n");
  std::vector<StatCalcParams> records;
  // With no list chosen the calculation is refused with code 45 before anything is stored for a
  // result page.
  EXPECT_EQ(Input()->Calculate(&records), 45);
  // Lists are chosen in rows 2 and 5 with the rows between left out. The levels still run 1 and 2,
  // seven times each, because they number the chosen rows and not their positions.
  Script("tap\t242\t2\t1\ntap\t242\t5\t2\npress\t242\t502\n");
  EXPECT_EQ(Wizard()->State(), 4);
  const std::vector<std::string> levels = ListOf("library", "AnovaA");
  // Stops the test on a wrong size, since front and back on an empty vector are undefined.
  ASSERT_EQ(levels.size(), 14u);
  EXPECT_EQ(levels.front(), "1");
  EXPECT_EQ(levels.back(), "2");
  std::vector<std::string> labels;
  for (int k : Result()->DisplayOrder()) labels.push_back(Result()->RowLabel(k));
  EXPECT_EQ(labels, (std::vector<std::string>{"A df", "A MS", "A SS", "A F", "A p", "Errdf", "ErrMS", "ErrSS"}));
}

TEST_F(WizardPagesTest, TwoWayTableOfThreeByFour) {
  // Control 534 picks the table of three by four, and the second Next opens its data stage.
  Script("open\t3200\ntap\t242\t542\t514\npress\t242\t502\npress\t242\t534\npress\t242\t502\n");
  auto* page = dynamic_cast<StatWizardTwoWayAnovaPage*>(Input());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Wizard()->State(), 3);
  std::vector<std::string> labels;
  // Cells follow row by row: cell (i,j) sits at 4(i-1) + (j-1), so (2,1) is at 4 and (3,4) at 11.
  // Row(12) below must be null.
  for (int k = 0; k < 12; ++k) labels.push_back(page->Row(k) ? page->Row(k)->LabelText() : "-");
  EXPECT_EQ(labels.front(), "(1,1)");
  EXPECT_EQ(labels[4], "(2,1)");
  EXPECT_EQ(labels.back(), "(3,4)");
  EXPECT_EQ(page->Row(12), nullptr);
  // Back from the data stage stays on the same page object: its stage returns to 0 and the chosen
  // size is kept.
  Script("press\t242\t503\n");
  EXPECT_EQ(Wizard()->State(), 2);
  EXPECT_EQ(page->Stage(), 0);
  auto* size = dynamic_cast<UiRadioButton*>(page->Find(534, false));
  ASSERT_NE(size, nullptr);
  EXPECT_TRUE(size->IsSelected());
}

// ---------------------------------------------------------------------------
// The result pages

TEST_F(WizardPagesTest, ResultRowsByModePooledAndTail) {
  Lists();
  Script("open\t3200\npress\t242\t502\npress\t242\t2\ntype\t3\npress\t242\t3\ntype\t1.5\npress\t242\t502\n");
  EXPECT_TRUE(Result()->RowShown(4));  // s_x in List mode
  // With variable input the deviation is no result of the data, so its row is hidden. The mean and
  // n are typed into controls 6 and 7 instead of coming from a list.
  Script("press\t242\t503\npress\t242\t503\npress\t242\t545\npress\t242\t502\npress\t242\t2\ntype\t3\n"
         "press\t242\t3\ntype\t1.5\npress\t242\t6\ntype\t3.2\npress\t242\t7\ntype\t10\npress\t242\t502\n");
  EXPECT_FALSE(Result()->RowShown(4));
  // Control 544 returns to list input, and item 509 is a command with a Pooled choice that starts
  // Off.
  Script("press\t242\t503\npress\t242\t503\npress\t242\t544\ntap\t242\t542\t509\npress\t242\t502\npress\t242\t502\n");
  EXPECT_FALSE(Result()->RowShown(8));  // sp with Pooled Off
  // Switching Pooled On takes effect after another calculation, which is why the script presses
  // Next again.
  Script("press\t242\t503\ntap\t242\t12\t555\npress\t242\t502\n");
  EXPECT_TRUE(Result()->RowShown(8));
  // InvNormCD: the Center tail shows both boundaries, Left only the first.
  Script("press\t242\t503\npress\t242\t503\ntap\t242\t547\t551\npress\t242\t502\npress\t242\t2\ntype\t0.9\n"
         "press\t242\t502\n");
  EXPECT_TRUE(Result()->RowShown(0));
  EXPECT_TRUE(Result()->RowShown(1));
  Script("press\t242\t503\ntap\t242\t1\t552\npress\t242\t502\n");
  EXPECT_TRUE(Result()->RowShown(0));
  EXPECT_FALSE(Result()->RowShown(1));
}

// A tap on a result row's value gives that row the focus, and the help line shows the row's
// own help.
TEST_F(WizardPagesTest, ATappedResultRowTakesTheFocusAndShowsItsHelp) {
  // Gives "" when there is no help control or no text, so a comparison fails instead of building a
  // string from null.
  const auto help = [this] {
    const char* text = Wizard()->HelpTextControl() ? Wizard()->HelpTextControl()->Text() : nullptr;
    return std::string(text ? text : "");
  };
  // The first command's page in List mode: every shown value row in turn.
  Lists();
  Script("open\t3200\npress\t242\t502\npress\t242\t2\ntype\t3\npress\t242\t3\ntype\t1.5\npress\t242\t502\n"
         "press\t242\t546\n");
  ASSERT_EQ(Wizard()->State(), 4);
  ASSERT_TRUE(Wizard()->HelpShown());
  const StatCommandEntry* entry = StatWizCommand(Result()->Command());
  ASSERT_NE(entry, nullptr);
  int tapped = 0;
  for (int k : Result()->DisplayOrder()) {
    // DisplayOrder can name hidden rows and rows without a value field; neither can be tapped for
    // this check.
    if (!Result()->RowShown(k) || !dynamic_cast<StatEntryRow*>(Result()->Row(k))) continue;
    Script("press\t242\t" + std::to_string(k + 1) + "\n");
    EXPECT_EQ(UiGetObjectManager()->CurrentInputTarget(), Result()->Row(k)->Control()) << k;
    EXPECT_EQ(help(), MsgGetText(entry->outputs[k].helpMessage)) << k;
    ++tapped;
  }
  // Keeps the loop from passing without having tested anything.
  EXPECT_GT(tapped, 3);

  // InvNormCD with tail Center: the first row is the lower boundary, the second the upper.
  Script("press\t242\t503\npress\t242\t503\ntap\t242\t547\t551\npress\t242\t502\npress\t242\t2\ntype\t0.9\n"
         "press\t242\t502\n");
  ASSERT_EQ(Wizard()->State(), 4);
  ASSERT_TRUE(Result()->RowShown(1));
  if (!Wizard()->HelpShown()) Script("press\t242\t546\n");
  // The first row has the focus when the page opens, before any tap.
  EXPECT_EQ(help(), MsgGetText(2055));
  struct Tap {
    int id;
    int help;
  };
  // Begins with the second row because the first already has the focus; this way each tap has to
  // change the help text.
  for (const Tap& t : {Tap{2, 2054}, Tap{1, 2055}, Tap{2, 2054}}) {
    Script("press\t242\t" + std::to_string(t.id) + "\n");
    EXPECT_EQ(UiGetObjectManager()->CurrentInputTarget(), Result()->Row(t.id - 1)->Control()) << t.id;
    EXPECT_EQ(help(), MsgGetText(t.help)) << t.id;
  }
}

TEST_F(WizardPagesTest, ChiTestMatricesAndTheInverseDiscretePage) {
  Script("open\t3200\ntap\t242\t542\t511\npress\t242\t502\npress\t242\t1\ntype\t[[10,20,30][15,25,35]]\n"
         "press\t242\t502\n");
  auto* chi = dynamic_cast<StatWizardChiTestResultPage*>(Result());
  ASSERT_NE(chi, nullptr);
  EXPECT_NE(dynamic_cast<StatMathRow*>(chi->Row(3)), nullptr);
  EXPECT_NE(dynamic_cast<StatMathRow*>(chi->Row(4)), nullptr);
  EXPECT_EQ(chi->Observed().substr(0, 2), "[[");
  EXPECT_EQ(chi->Expected().substr(0, 2), "[[");
  // The first expected count is row sum times column sum over the total: 60 * 25 / 135 = 11.1111.
  EXPECT_NE(chi->Expected().find("11.1111"), std::string::npos) << chi->Expected();
  // xInv keeps the calculation's value through the page's extra evaluations one unit below.
  Script("press\t242\t503\npress\t242\t503\ntap\t242\t547\t551\ntap\t242\t542\t540\npress\t242\t502\n"
         "press\t242\t1\ntype\t0.4232\npress\t242\t2\ntype\t3\npress\t242\t502\n");
  ASSERT_EQ(Wizard()->State(), 4);
  // The numbers agree with a Poisson distribution of mean 3, whose sum up to 2 is about 0.42319. A
  // probability of 0.4232 therefore needs x = 3, while 0.4231 is already reached at 2. The page
  // calculates both, and the stored result must still be the first.
  DecimalNumber x{};
  ASSERT_TRUE(StaReadResultVar(stat_result::kXInv, &x));
  EXPECT_EQ(Num(x), "3");
  EXPECT_EQ(Result()->ValueText(Result()->RowWithLabel("*xInv"), 0), "2");
  const int star = Result()->RowWithLabel("*xInv");
  ASSERT_GE(star, 0);
  EXPECT_TRUE(Result()->RowShown(star));
  EXPECT_EQ(Result()->RowLabel(Result()->RowWithLabel("prob-0.0001")), "prob-0.0001");
}

// ---------------------------------------------------------------------------
// With the spreadsheet double

TEST_F(WizardPagesTest, RangesRunOneCalculationPerRow) {
  SheetDouble* sheet = OpenSheet();
  // B2 to B6 hold 2 to 6 and C2 holds 20: five means with one shared n.
  for (int r = 2; r <= 6; ++r) sheet->Set(r, 2, std::to_string(r));
  sheet->Set(2, 3, "20");
  sheet->Select(1, 1, 1, 1);
  Script("open\t3200\n");
  ASSERT_TRUE(Wizard()->SheetMode());
  Script("press\t242\t502\npress\t242\t2\ntype\t3\npress\t242\t3\ntype\t1\npress\t242\t6\ntype\tB2:B6\n"
         "press\t242\t7\ntype\tC2\npress\t242\t502\n");
  ASSERT_EQ(Wizard()->State(), 4);
  EXPECT_EQ(Input()->CalculationCount(), 5);
  // Index 2 is the third row, B4 = 4, while the single cell C2 serves all five calculations. The
  // command text carries the cells' values; the function text below carries their references.
  EXPECT_EQ(Input()->CommandText(2), "OneSampleZTest \"\xEE\x11\",3,1,4,20");
  EXPECT_EQ(Input()->FunctionText(4), "OneSampleZTestf(\"\xEE\x11\",3,1,B6,C2)");
  // Item 3 of the list is index 2, and the other choice rows on the page must move along with it.
  Script("tap\t242\t2\t3\n");
  EXPECT_EQ(Result()->SelectedCalculation(), 2);
  for (int k : {1, 2, 3})
    EXPECT_EQ(Result()->Row(k)->GetIndex(), 2) << k;
  // Ranges of three and four values.
  for (int r = 3; r <= 5; ++r) sheet->Set(r, 3, "1");
  // Five deletions clear "B2:B6" and two clear "C2". Three values against four cannot be paired,
  // so the wizard reports the dimension and stays on the input page.
  Script("press\t242\t503\npress\t242\t6\nkey\t8\nkey\t8\nkey\t8\nkey\t8\nkey\t8\ntype\tB2:B4\npress\t242\t7\n"
         "key\t8\nkey\t8\ntype\tC2:C5\npress\t242\t502\nbox\tERROR!|Invalid Dimension\n");
  EXPECT_EQ(Wizard()->State(), 2);
}

// ---------------------------------------------------------------------------
// The graph of a result

GraphWindow* GraphOf(AppFrame* frame) {
  return frame ? dynamic_cast<GraphWindow*>(frame->FindWindowByNumber(GraphWindow::kNumber)) : nullptr;
}

// NAN equals nothing, itself included, so an absent readout fails the comparison instead of
// crashing the test.
double ReadoutOf(GraphWindow* w, int k) {
  return w && w->readouts[k] && w->readouts[k]->HasNumber() ? BcdToDouble(&w->readouts[k]->Number()) : NAN;
}

void PressGraphIcon(StatWizardWindow* w) {
  // A control's message number is the base plus 16 times its id plus an event number, here 8 for
  // an icon.
  AppDriver::SendAndDrain(w, static_cast<uint16_t>(kUiMsgSignalBase + 16 * StatWizardWindow::kGraphIconId + 8));
}

TEST_F(WizardPagesTest, TheGraphIconOpensTheGraphOfTheResult) {
  Script("open\t3202\ntap\t242\t542\t522\npress\t242\t502\npress\t242\t1\ntype\t-1\npress\t242\t2\ntype\t1\n"
         "press\t242\t502\n");
  ASSERT_EQ(Wizard()->State(), 4);
  EXPECT_EQ(GraphOf(driver.Frame()), nullptr);
  PressGraphIcon(Wizard());
  GraphWindow* g = GraphOf(driver.Frame());
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(ReadoutOf(g, 0), -1);
  EXPECT_EQ(ReadoutOf(g, 1), 1);
  EXPECT_EQ(g->readouts[2] ? g->readouts[2]->GetText().substr(0, 2) : "", "p=");
  // The area under the standard normal curve from -1 to 1 is 0.68268949213..., given here to nine
  // digits.
  EXPECT_EQ(ReadoutOf(g, 2), 0.682689492);
  // An interval offers no graph, and its table entry draws nothing.
  EXPECT_EQ(StatWizHasGraph(11), false);
}

TEST_F(WizardPagesTest, ChoosingAnotherCalculationRedrawsTheShownGraph) {
  SheetDouble* sheet = OpenSheet();
  for (int r = 2; r <= 6; ++r) sheet->Set(r, 2, std::to_string(r));
  sheet->Set(2, 3, "20");
  sheet->Select(1, 1, 1, 1);
  Script("open\t3200\n");
  Script("press\t242\t502\npress\t242\t2\ntype\t3\npress\t242\t3\ntype\t1\npress\t242\t6\ntype\tB2:B6\n"
         "press\t242\t7\ntype\tC2\npress\t242\t502\n");
  ASSERT_EQ(Wizard()->State(), 4);
  ASSERT_EQ(Input()->CalculationCount(), 5);
  // z = (mean - 3) / (1 / sqrt(20)) for the means 2 to 6, to nine digits.
  auto z = [](int mean) {
    char t[32];
    // Rounding to nine digits as text and reading it back allows an exact comparison. A mean of 2
    // gives -sqrt(20) = -4.47213595, and a mean of 4 gives the same with a plus sign.
    std::snprintf(t, sizeof t, "%.8e", (mean - 3) * std::sqrt(20.0));
    return std::strtod(t, nullptr);
  };
  PressGraphIcon(Wizard());
  GraphWindow* g = GraphOf(driver.Frame());
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(ReadoutOf(g, 0), z(2));
  Script("tap\t242\t2\t3\n");
  EXPECT_EQ(Result()->SelectedCalculation(), 2);
  // Looked up again, because redrawing may have replaced the graph window.
  g = GraphOf(driver.Frame());
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(ReadoutOf(g, 0), z(4));
}

TEST_F(WizardPagesTest, SheetAnovaAndChiTestTakeRanges) {
  SheetDouble* sheet = OpenSheet();
  sheet->Set(1, 1, "1");
  sheet->Set(1, 2, "2");
  sheet->Set(2, 1, "3");
  sheet->Set(2, 2, "4");
  sheet->Select(1, 1, 1, 1);
  // Beside the sheet the wizard has half the screen: the commands below the open list by keys.
  std::string down;
  for (int n = 0; n < 10; ++n) down += "key\t607\n";
  // "x" names no cell, so the range is refused before a calculation runs.
  Script("open\t3200\npress\t242\t542\n" + down + "key\t13\npress\t242\t502\npress\t242\t1\ntype\tx\n"
         "press\t242\t502\nbox\tERROR!|Invalid Syntax\n");
  EXPECT_EQ(Input()->Command(), kStatCmdOneWayAnova);
  // Has to change before the ChiTest page is built. No range is typed there, so the matrix comes
  // from this selection of A1:B2.
  sheet->Select(1, 1, 2, 2);
  Script("press\t242\t503\npress\t242\t542\nkey\t606\nkey\t606\nkey\t606\nkey\t13\npress\t242\t502\n"
         "press\t242\t502\n");
  EXPECT_EQ(Input()->CommandText(0), "ChiTest [[1,2],[3,4]]");
}

TEST_F(WizardPagesTest, OutputTargetsPasteAndChunks) {
  SheetDouble* sheet = OpenSheet();
  sheet->Select(1, 1, 1, 1);
  Script("open\t3201\npress\t242\t502\npress\t242\t1\ntype\t0.95\npress\t242\t2\ntype\t1\npress\t242\t5\n"
         "type\t3\npress\t242\t6\ntype\t10\npress\t242\t502\n");
  ASSERT_EQ(Wizard()->State(), 4);
  ASSERT_TRUE(Wizard()->HasButton(StatWizardWindow::kOutputId));
  Script("press\t242\t2001\n");
  StatWizardOutputPage* out = Wizard()->OutputPage();
  ASSERT_NE(out, nullptr);
  // From a selection of the single cell A1, the labels go there and the results one column to the
  // right.
  EXPECT_EQ(out->LabelsRow()->GetText(), "A1");
  EXPECT_EQ(out->ResultsRow()->GetText(), "B1");
  Script("press\t242\t2002\n");
  EXPECT_EQ(sheet->Get(1, 1), MsgGetText(747));
  // The lower bound is 3 - 1.96 / sqrt(10), about 2.380.
  EXPECT_EQ(sheet->Get(1, 2).substr(0, 4), "2.38");
  // A target that is no cell.
  out->ResultsRow()->SetText("Z");
  Script("press\t242\t2002\nbox\tERROR!|Invalid Syntax\n");
  // A long list arrives in chunks below one another.
  StatPasteBuffer buffer;
  ASSERT_TRUE(buffer.Open("D1"));
  const std::string item(100, '7');
  // 130 items of 100 characters plus commas make about 13,000 characters, more than two chunks of
  // at most 6200 can hold.
  for (int n = 0; n < 130; ++n) buffer.Add(item);
  // Writes the items still waiting in the buffer; without it the end of the list would not reach
  // the sheet.
  buffer.Flush();
  int chunks = 0;
  int lastRow = 0;
  for (const auto& [cell, text] : sheet->Pastes()) {
    // Skips what the output page pasted into columns A and B before.
    if (cell.front() != 'D') continue;
    ++chunks;
    EXPECT_LE(text.size(), 6000u + 200u);
    const int row = std::stoi(cell.substr(1));
    // Every chunk must start below the previous one, or it would overwrite values already pasted.
    EXPECT_GT(row, lastRow);
    lastRow = row;
  }
  EXPECT_GE(chunks, 3);
  // One row per item from D1 puts the last in row 130, so no item was lost or doubled at a chunk
  // boundary.
  EXPECT_EQ(sheet->Get(130, 4), item);
}

TEST_F(WizardPagesTest, FiveCalculationsFillFiveFreeColumns) {
  SheetDouble* sheet = OpenSheet();
  for (int r = 2; r <= 6; ++r) sheet->Set(r, 1, std::to_string(r));
  sheet->Select(1, 1, 1, 1);
  Script("open\t3200\npress\t242\t502\npress\t242\t2\ntype\t3\npress\t242\t3\ntype\t1\npress\t242\t6\n"
         "type\tA2:A6\npress\t242\t7\ntype\t9\npress\t242\t502\npress\t242\t2001\n");
  ASSERT_EQ(Wizard()->State(), 5);
  // Column A holds the data, so the output starts in the next free column.
  EXPECT_EQ(Wizard()->OutputPage()->LabelsRow()->GetText(), "B1");
  Script("press\t242\t2002\n");
  EXPECT_EQ(sheet->Get(1, 2), "\xED\x72\xEE\x11");
  // Five calculations fill columns C to G, and H stays empty. The literal is split before "3"
  // because that digit would be taken into the \x11 escape.
  for (int c = 3; c <= 7; ++c) EXPECT_EQ(sheet->Get(1, c), "\xED\x72\xEE\x11" "3") << c;
  EXPECT_EQ(sheet->Get(1, 8), "");
}

std::string g_openedOn;
// Serves as the open hook: it records what was asked for and sets g_sheet, so that HostOf accepts
// the new window. Placing the window in a pane is left to the caller.
AppWindow* OpenDouble(const char* folder, const char* name, const UiRect& rect) {
  g_openedOn = std::string(folder) + "\\" + name;
  g_sheet = new SheetDouble(rect, CurrentAppFrame());
  return g_sheet;
}

TEST_F(WizardPagesTest, TheSheetIconOpensTheSheetInTheOtherPane) {
  OpenSheet();
  Script("open\t3202\npress\t242\t502\n");
  ASSERT_TRUE(Wizard()->SheetMode());
  EXPECT_TRUE(Wizard()->HasToolIcon(StatWizardWindow::kSheetIconId));
  driver.Frame()->CloseWindow(g_sheet);
  // Cleared at once, since the window is closed and HostOf must not compare against its old
  // address.
  g_sheet = nullptr;
  Script("box\tnone\n");
  ASSERT_EQ(driver.Frame()->FindWindowByNumber(228), nullptr);
  const StatSheetOpenHook previous = StatSetSheetOpenHook(OpenDouble);
  UiMessage icon;
  icon.type = static_cast<uint16_t>(kUiMsgSignalBase + StatWizardWindow::kSheetIconId * 16 + 8);
  Wizard()->Message(icon);
  // Restored before the assertions, because a failing ASSERT leaves the function and would keep
  // the hook installed.
  StatSetSheetOpenHook(previous);
  // The same folder and name that the closed double gave for itself.
  EXPECT_EQ(g_openedOn, "main\\sheet");
  AppWindow* sheet = driver.Frame()->FindWindowByNumber(228);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(driver.Frame()->OtherPane(Wizard()), sheet);
}

// ---------------------------------------------------------------------------
// The calculation view

TEST_F(WizardPagesTest, CalculationViewModesKindsAndForms) {
  Script("open\t3208\n");
  ASSERT_NE(View(), nullptr);
  EXPECT_FALSE(View()->Shows(StatCalcView::kOutputId));
  EXPECT_FALSE(View()->Shows(StatCalcView::kBackId));
  EXPECT_FALSE(View()->Shows(StatCalcView::kLinkId));
  // Closed first, so that the next lookup by number finds the newly opened view and not this one.
  driver.Frame()->CloseWindow(View());
  Script("open\t3210\n");
  ASSERT_NE(View(), nullptr);
  EXPECT_TRUE(View()->Shows(StatCalcView::kOutputId));
  EXPECT_TRUE(View()->Shows(StatCalcView::kBackId));
  EXPECT_TRUE(View()->Shows(StatCalcView::kLinkId));
  // A test result: the Residuals row and Link go.
  Script("open\t3202\ntap\t242\t542\t522\npress\t242\t502\npress\t242\t1\ntype\t-1\npress\t242\t2\ntype\t1\n"
         "press\t242\t502\n");
  StatCalcParams params;
  // Loads the result that the wizard's calculation has just stored; SetCalcKind then shows it in
  // the open view.
  ASSERT_EQ(params.Load(), 0);
  View()->SetCalcKind(params, 0);
  EXPECT_FALSE(View()->Shows(StatCalcView::kLinkId));
  EXPECT_FALSE(View()->Shows(StatCalcView::kResidualsId));
  EXPECT_NE(View()->ValuesText().find("0.6826894"), std::string::npos);
}

TEST_F(WizardPagesTest, CalculationViewSwitchesTheLinearFormAndPastesResiduals) {
  SheetDouble* sheet = OpenSheet();
  Lists();
  int code = 0;
  // Runs the regression directly, without the wizard, to leave a stored result for the view to
  // load.
  ExprHandle run(MbString("LinearReg list1,list2"), &code, 1, 0, 1);
  ASSERT_EQ(code, 0);
  Script("open\t3210\n");
  StatCalcView* view = View();
  ASSERT_NE(view, nullptr);
  StatCalcParams params;
  ASSERT_EQ(params.Load(), 0);
  const int first = params.kind;
  // Kinds 3 and 14 are the two linear forms that the drop-down list switches between.
  ASSERT_TRUE(first == 3 || first == 14);
  view->SetCalcKind(params, 0);
  auto* form = dynamic_cast<UiDropDownList*>(view->ResultsPage()->Find(StatCalcView::kFormId, false));
  ASSERT_NE(form, nullptr);
  const uint16_t signal = static_cast<uint16_t>(kUiMsgSignalBase + StatCalcView::kFormId * 16 + 13);
  // Two switches lead to the other form and back, so the kind must end where it began. After each
  // one the stored kind has to agree with the view's.
  for (int step = 0; step < 2; ++step) {
    // Searched again on every pass, because a switch may rebuild the page and its controls.
    form = dynamic_cast<UiDropDownList*>(view->ResultsPage()->Find(StatCalcView::kFormId, false));
    ASSERT_NE(form, nullptr);
    form->SelectIndex(view->Kind() == 3 ? 1 : 0);
    UiMessage m;
    m.type = signal;
    view->Message(m);
    EXPECT_EQ(static_cast<int>(StatCalcReadKind()), view->Kind());
  }
  EXPECT_EQ(view->Kind(), first);
  // The switches went straight to the window: what they posted (the page's redraw) is handled
  // here, as the message loop handles it before the next input.
  UiGetMessageQueue()->ProcessPending();
  // Only Residuals on: only the residual list is pasted.
  Script("list\tsystem\\\\xE4\\x63\t0.5,-0.25,0.125\n");
  // Event 10 switches a check box off, and event 9 below switches Residuals on.
  for (uint16_t id : {StatCalcView::kLabelsId, StatCalcView::kResultsId}) {
    UiMessage off;
    off.type = static_cast<uint16_t>(kUiMsgSignalBase + id * 16 + 10);
    view->Message(off);
  }
  UiMessage on;
  on.type = static_cast<uint16_t>(kUiMsgSignalBase + StatCalcView::kResidualsId * 16 + 9);
  view->Message(on);
  // Counted just before Paste, so the difference shows that it made exactly one paste.
  const size_t before = sheet->Pastes().size();
  EXPECT_EQ(view->Paste(), 0);
  ASSERT_EQ(sheet->Pastes().size(), before + 1);
  EXPECT_EQ(sheet->Pastes().back().second.front(), '{');
  EXPECT_EQ(sheet->Pastes().back().second, "{0.5,-0.25,0.125}");
}

}  // namespace
}  // namespace
