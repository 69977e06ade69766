// The Set Calculation dialog: its rows by kind, the residual selector kept apart from the chosen
// lists, the run with its formula and residual copies, and OK with the modal result page.
#include "apps/stat/app/set_calc_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/graph/graph_functions.h"
#include "apps/stat/app/stat_calc.h"
#include "apps/stat/app/stat_list_selector.h"
#include "apps/stat/app/stat_result_codes.h"
#include "ui/ui_controls.h"
#include "ui/ui_item_list.h"
#include "ui/ui_message_window.h"
#include "stat_window_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

using Strings = std::vector<std::string>;

// What the pump saw of the modal result pages, which it closes with OK.
struct PageLog {
  // Static because the idle hook is a plain function without an object. labels and values grow
  // together, one entry for each page seen, so the same index in both means the same page.
  static inline std::vector<Strings> labels;
  static inline std::vector<Strings> values;
  // Counts the pump calls of one test. Past 1000 the pump posts a quit request, so a modal loop
  // whose page is not found ends instead of hanging the run.
  static inline int guard = 0;
  static void Pump() {
    if (++guard > 1000) {
      UiPostQuitRequest();
      return;
    }
    ObjectManager* manager = UiGetObjectManager();
    // The input target may be a control inside the page, so the search climbs the parents until it
    // meets a StatResultPage or runs out.
    UiObject* o = manager ? manager->GetInputTarget() : nullptr;
    while (o && !dynamic_cast<StatResultPage*>(o)) o = o->parent;
    auto* page = dynamic_cast<StatResultPage*>(o);
    if (!page) return;
    labels.push_back(StatWindowTest::Split(page->LabelText()));
    values.push_back(StatWindowTest::Split(page->ValueText()));
    UiMessage m;
    // A message type is 128 + 16 * id + signal. The signal sits in the low four bits; an id of 1
    // with signal 8 would give 152.
    m.type = static_cast<uint16_t>(128 + 16 * StatResultPage::kOkId + 8);
    m.target = page;
    // Queued rather than delivered here, so the page handles OK in its own modal loop after the
    // pump has returned.
    UiGetMessageQueue()->Push(m);
  }
};

// Gives the dialog list1 = 1 to 5 and list2 with five y values, and installs the pump that lets a
// modal result page finish without a user. Tests replace these lists when they need other data.
class SetCalcTest : public StatWindowTest {
 protected:
  void SetUp() override {
    StatWindowTest::SetUp();
    PageLog::labels.clear();
    PageLog::values.clear();
    // The log and the counter are static and outlive a test, so they are cleared before the hook
    // can run.
    PageLog::guard = 0;
    UiSetIdlePumpHook(PageLog::Pump);
    MakeList("system", "\xE4\x5D", {"1", "2", "3", "4", "5"});
    MakeList("system", "\xE4\x5E", {"2.1", "3.9", "6.2", "7.8", "10.1"});
  }
  void TearDown() override {
    // The hook comes out first, because Pump uses the object manager and must not run while the
    // base class tears down.
    UiSetIdlePumpHook(nullptr);
    StatWindowTest::TearDown();
  }
  // Returns the texts in item order. An item without text becomes "?" so that later positions do
  // not shift, and a null list gives an empty result.
  static Strings Items(const UiDropDownList* list) {
    Strings out;
    for (int k = 0; list && k < list->ItemCount(); ++k) {
      auto* item = dynamic_cast<UiTextButton*>(list->ItemAt(k));
      out.push_back(item && item->Text() ? item->Text() : "?");
    }
    return out;
  }
  // Hands the OK signal straight to the dialog. For a calculation that succeeds the call returns
  // after the result page has been shown and closed by the pump.
  static void Ok(SetCalcDialog* d) {
    UiMessage m;
    m.type = static_cast<uint16_t>(128 + 16 * SetCalcDialog::kOkId + 8);
    d->Message(m);
  }
  // Selects an item and then delivers the selector's signal 13 by hand, so the dialog reacts as to
  // a user's choice and brings the residual selector up to date.
  static void Choose(SetCalcDialog* d, StatListSelector* s, int index) {
    s->SelectIndex(index);
    UiMessage m;
    m.type = static_cast<uint16_t>(128 + 16 * s->id + 13);
    d->Message(m);
  }
};

TEST_F(SetCalcTest, RowsFollowTheKind) {
  SetCalcParams one{1, 1};
  auto* d = new SetCalcDialog(&one);
  EXPECT_NE(d->XSelector(), nullptr);
  EXPECT_EQ(d->YSelector(), nullptr) << "one-variable statistics have no YList row";
  EXPECT_NE(d->FreqSelector(), nullptr);
  EXPECT_EQ(d->FormulaSelector(), nullptr);
  EXPECT_EQ(d->ResidualSelector(), nullptr);
  delete d;

  SetCalcParams logistic{13, 1};
  d = new SetCalcDialog(&logistic);
  EXPECT_EQ(d->FreqSelector(), nullptr) << "no Freq row for kind 13";
  // The return value is left unchecked here; what matters is how the calculation was set up.
  d->Run();
  ASSERT_NE(d->Calc(), nullptr);
  EXPECT_STREQ(d->Calc()->freqName, "") << "it runs without frequencies";
  EXPECT_EQ(d->Calc()->freqIsOne, 1);
  ASSERT_NE(d->FormulaSelector(), nullptr);
  const Strings formula = Items(d->FormulaSelector());
  // "Off" and y1 to y20 make 21 items, so an item's index equals its function number.
  ASSERT_EQ(formula.size(), 21u);
  EXPECT_EQ(formula[0], "Off");
  EXPECT_EQ(formula[20], "y20");
  EXPECT_EQ(d->YSelector()->CurrentIndex(), 1) << "y starts on the second list";
  ASSERT_NE(d->ResidualSelector(), nullptr);
  EXPECT_EQ(d->ResidualSelector()->CurrentIndex(), 0);
  // x starts on list1 and y on list2, and neither is offered as a target for the residuals.
  EXPECT_EQ(Items(d->ResidualSelector()), (Strings{"Off", "On", "list3", "list4", "list5", "list6"}));
  delete d;
}

TEST_F(SetCalcTest, ChoosingTheResidualTargetAsYListRemovesItThereAndSelectsOn) {
  SetCalcParams linear{3, 1};
  auto* d = new SetCalcDialog(&linear);
  // The items are Off, On, list3, list4 and so on, so index 3 is list4. Taking list4 as y next
  // removes that target, and the selection falls back to "On".
  d->ResidualSelector()->SelectIndex(3);  // list4
  Choose(d, d->YSelector(), 3);           // y = list4
  EXPECT_EQ(Items(d->ResidualSelector()), (Strings{"Off", "On", "list2", "list3", "list5", "list6"}));
  EXPECT_EQ(d->ResidualSelector()->CurrentIndex(), 1) << "On";
  d->ResidualSelector()->SelectIndex(4);  // list5
  Choose(d, d->XSelector(), 2);           // x = list3: list5 stays chosen
  EXPECT_EQ(Items(d->ResidualSelector()), (Strings{"Off", "On", "list1", "list2", "list5", "list6"}));
  // Compared by text, since the items were rebuilt: list1 came back and list3 went.
  EXPECT_EQ(Items(d->ResidualSelector())[d->ResidualSelector()->CurrentIndex()], "list5");
  delete d;
}

// With "system\residual" among the columns the list selectors leave it out, so an item's
// position no longer tells its number: the chosen lists are left out by their ids.
TEST_F(SetCalcTest, TheResidualSelectorLeavesOutTheChosenListsByTheirIds) {
  MakeList("system", "\xE4\x63", {"0"});
  ASSERT_TRUE(ListSysSetColumn(7, "system", "\xE4\x63"));
  McsCreateFolder("main");
  MakeList("main", "data", {"1", "2", "3", "4", "5"});
  ASSERT_TRUE(ListSysSetColumn(8, "main", "data"));
  SetCalcParams linear{3, 1};
  auto* d = new SetCalcDialog(&linear);
  ASSERT_EQ(Items(d->XSelector()).back(), "main\\data");
  // Index 6 is main\data, although that list is in column 8: list1 to list6 take indexes 0 to 5
  // and the residual list in column 7 is not shown. list2 is missing below because y still uses
  // it.
  Choose(d, d->XSelector(), 6);
  EXPECT_EQ(Items(d->ResidualSelector()), (Strings{"Off", "On", "list1", "list3", "list4", "list5", "list6"}));
  delete d;
}

TEST_F(SetCalcTest, RunCopiesTheFormulaAndTheResidualsOnlyWhenAsked) {
  SetCalcParams linear{3, 1};
  auto* d = new SetCalcDialog(&linear);
  d->FormulaSelector()->SelectIndex(2);   // y2
  d->ResidualSelector()->SelectIndex(1);  // On
  ASSERT_EQ(d->Run(), 0);
  EXPECT_EQ(linear.freqIsOne, 1);
  EXPECT_EQ(StaResultListLength(stat_result::kResidual), 5);
  const char* body = nullptr;
  GraphFuncAttr attr{};
  EXPECT_TRUE(GraphFuncFindBody("y2", &body, &attr));
  // The formula went into the chosen slot y2 and not into its neighbour.
  EXPECT_FALSE(GraphFuncFindBody("y3", &body, &attr));
  // Off leaves the graph functions as they were and deletes the residual list.
  McsDeleteVariable("system", "\xE4\x5E");
  MakeList("system", "\xE4\x5E", {"5", "3", "2", "1", "0"});
  d->ResidualSelector()->SelectIndex(0);
  d->FormulaSelector()->SelectIndex(0);
  ASSERT_EQ(d->Run(), 0);
  EXPECT_EQ(StaResultListLength(stat_result::kResidual), 0) << "Off deletes the residual list";
  EXPECT_FALSE(StaFindResultVar(stat_result::kResidual, nullptr));
  EXPECT_TRUE(GraphFuncFindBody("y2", &body, &attr));
  delete d;
}

TEST_F(SetCalcTest, OkShowsTheResultPageOrTheError) {
  SetCalcParams two{2, 1};
  auto* d = new SetCalcDialog(&two);
  ModalHolder holder(d);
  Ok(d);
  ASSERT_EQ(PageLog::labels.size(), 1u);
  EXPECT_EQ(PageLog::labels[0].size(), 16u);
  // The page has 16 rows, so minY and maxY are the last two, at indexes 14 and 15.
  EXPECT_EQ(PageLog::labels[0][14], "minY");
  EXPECT_EQ(Number(PageLog::values[0][15]), 10.1) << "maxY";
  // (1 + 2 + 3 + 4 + 5) / 5 = 3.
  EXPECT_EQ(ResultNumber(stat_result::kMeanX), 3.0);

  // Four y values against three x values make the second calculation fail.
  MakeList("system", "\xE4\x5E", {"1", "2", "3", "4"});
  MakeList("system", "\xE4\x5D", {"1", "2", "3"});
  BoxRecorder::shown.clear();
  SetCalcParams again{2, 1};
  auto* e = new SetCalcDialog(&again);
  ModalHolder other(e);
  Ok(e);
  // The log was not cleared in between, so a count of 1 means that the failed run added no page.
  EXPECT_EQ(PageLog::labels.size(), 1u) << "no page";
  ASSERT_FALSE(BoxRecorder::shown.empty());
  EXPECT_EQ(BoxRecorder::shown.back().text, "Invalid Dimension");
}

// The selectors open to their full height, so that the pen reaches every item.
TEST_F(SetCalcTest, TappedItemsOfTheOpenListsAreChosen) {
  SetCalcParams linear{3, 1};
  auto* d = new SetCalcDialog(&linear);
  // Taps go through the object manager, so the dialog has to be a top-level object and be
  // processed once before its controls are tapped.
  UiGetObjectManager()->AddTopLevel(d, true);
  Process();
  for (UiDropDownList* list : {static_cast<UiDropDownList*>(d->FormulaSelector()),
                               static_cast<UiDropDownList*>(d->YSelector())}) {
    TapCentre(list->Arrow());
    ASSERT_TRUE(list->Unfolded());
    EXPECT_GT(list->realRect.Height(), 40);
    TapCentre(list->ItemAt(2));
    EXPECT_FALSE(list->Unfolded());
    // Index 2 is y2 in the formula selector and list3 in the YList selector.
    EXPECT_EQ(list->CurrentIndex(), 2);
  }
  UiGetObjectManager()->Remove(d, false);
  delete d;
}

}}  // namespace
