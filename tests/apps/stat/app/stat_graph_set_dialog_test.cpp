// The "Set StatGraphs" dialog: the page's rows by graph type, the ModBox shown as MedBox with
// "Show Outliers", changes kept per tab, "Set" storing all nine records and "Cancel" none; the
// removal of the graphs' result lists.
#include "apps/stat/app/stat_graph_set_dialog.h"

#include <gtest/gtest.h>

#include <cstring>

#include "apps/stat/app/stat_list_selector.h"
#include "ui/ui_controls.h"
#include "ui/ui_message_window.h"
#include "ui/ui_notebook.h"
#include "stat_window_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

// Drives the dialog by signals instead of real input: signals of the rows go to the page, those of
// the tabs, "Set" and "Cancel" to the dialog. Results are read either from the dialog's own
// settings or, through Stored, from the records.
class GraphSetTest : public StatWindowTest {
 protected:
  static int16_t Signal(UiObject* to, uint16_t id, uint16_t signal) {
    UiMessage m;
    // The signal fills the low four bits, so it has to stay below 16; the tests use 8, 10, 11 and
    // 13.
    m.type = static_cast<uint16_t>(128 + 16 * id + signal);
    // Delivered directly and not queued, so the effect can be checked on the next line.
    return to->Message(m);
  }
  static StatGraphSetting Stored(int record) {
    StatGraphSetting s;
    // EXPECT is used because ASSERT cannot return from a function that has a value to give back.
    EXPECT_EQ(s.Load(record), 0);
    return s;
  }
  static void Tab(StatGraphSetDialog* d, int page) {
    // Selecting the page moves only the notebook; the signal after it tells the dialog to let its
    // page edit another setting.
    d->Notebook()->SelectPage(page);
    Signal(d, StatGraphSetDialog::kNotebookId, 8);
  }
};

TEST_F(GraphSetTest, AModBoxShowsAsMedBoxWithShowOutliersAndUncheckingStoresMedBox) {
  // Record n is edited on tab n - 1, so record 1 is the one the dialog opens with and record 5 is
  // Setting(4).
  StatGraphSetting s = Stored(1);
  s.graphType = 6;
  ASSERT_EQ(s.Store(1), 0);
  auto* d = new StatGraphSetDialog();
  ModalHolder holder(d);
  StatGraphPage* page = d->Page();
  EXPECT_EQ(page->TypeSelector()->CurrentIndex(), 4);
  // The stored type 6 has no entry of its own here: it appears as type 5 with the outliers box
  // checked.
  EXPECT_EQ(page->TypeSelector()->CurrentId(), 5) << "MedBox";
  ASSERT_NE(page->Outliers(), nullptr);
  EXPECT_TRUE(page->Outliers()->IsChecked());
  EXPECT_EQ(page->RowOf(page->Outliers()), 5);
  EXPECT_EQ(page->RowOf(page->Freq()), 4);
  // Clearing the box turns the type back from 6 to 5, which "Set" then stores.
  Signal(page, StatGraphPage::kOutliersId, 10);
  Signal(d, StatGraphSetDialog::kSetId, 8);
  EXPECT_EQ(Stored(1).graphType, 5u);
}

TEST_F(GraphSetTest, ChangingTheTypeLaysTheRowsOutAgain) {
  auto* d = new StatGraphSetDialog();
  ModalHolder holder(d);
  Tab(d, 1);
  StatGraphPage* page = d->Page();
  // The page edits the dialog's setting in place through a pointer, so a change needs no copying
  // back when the tab changes.
  EXPECT_EQ(page->Setting(), &d->Setting(1));
  ASSERT_EQ(d->Setting(1).graphType, 1u) << "Scatter";
  EXPECT_EQ(page->RowOf(page->YList()), 4);
  EXPECT_EQ(page->RowOf(page->Freq()), 5);
  EXPECT_EQ(page->RowOf(page->Mark()), 6);
  page->TypeSelector()->SelectIndex(3);  // Histogram
  // Selecting an index only moves the list; this signal makes the page take the type and lay out
  // its rows.
  Signal(page, StatGraphPage::kTypeId, 13);
  EXPECT_EQ(page->YList(), nullptr);
  EXPECT_EQ(page->Mark(), nullptr);
  EXPECT_EQ(page->RowOf(page->Freq()), 4);
  EXPECT_EQ(d->Setting(1).graphType, 4u);
  // Choosing "1" as the frequency keeps no list name.
  page->Freq()->SelectIndex(0);
  Signal(page, StatGraphPage::kFreqId, 13);
  EXPECT_STREQ(d->Setting(1).freqList, "");
  EXPECT_STREQ(d->Setting(1).freqFolder, "");
  struct Case {
    int type;
    int y, f, m, o;
  };
  // Expected rows for each type, where 0 means the row is absent. Rows below an absent one move
  // up: type 3 has neither a y list nor a frequency, so its mark stands in row 4.
  const Case cases[] = {{3, 0, 0, 4, 0}, {18, 4, 0, 0, 0}, {12, 4, 5, 0, 0}, {7, 0, 4, 0, 0}, {2, 4, 5, 6, 0}};
  for (const Case& c : cases) {
    // Each layout starts from the one before, so the cases also show rows going and coming back:
    // type 18 drops the frequency and type 12 brings it back.
    page->LayoutRows(c.type);
    EXPECT_EQ(page->RowOf(page->YList()), c.y) << c.type;
    EXPECT_EQ(page->RowOf(page->Freq()), c.f) << c.type;
    EXPECT_EQ(page->RowOf(page->Mark()), c.m) << c.type;
    EXPECT_EQ(page->RowOf(page->Outliers()), c.o) << c.type;
  }
  Signal(d, StatGraphSetDialog::kCancelId, 8);
}

TEST_F(GraphSetTest, TabsKeepTheirChangesSetStoresAllAndCancelNone) {
  MakeList("system", "\xE4\x5F", {"1", "2"});
  {
    auto* d = new StatGraphSetDialog();
    ModalHolder holder(d);
    StatGraphPage* page = d->Page();
    Signal(page, StatGraphPage::kOffId, 11);
    page->XList()->SelectIndex(2);
    Signal(page, StatGraphPage::kXListId, 13);
    Tab(d, 4);
    Signal(d->Page(), StatGraphPage::kOnId, 11);
    // Returning to the first tab shows that the edits made on tab 4 did not spill into setting 0
    // and that the page reloads its controls.
    Tab(d, 0);
    EXPECT_FALSE(d->Page()->OnButton()->IsSelected());
    EXPECT_FALSE(d->Setting(0).on);
    EXPECT_STREQ(d->Setting(0).xList, "\xE4\x5F");
    EXPECT_TRUE(d->Setting(4).on);
    EXPECT_EQ(d->Page()->XList()->CurrentIndex(), 2) << "the page shows the setting it edits";
    Signal(d, StatGraphSetDialog::kCancelId, 8);
  }
  EXPECT_TRUE(Stored(1).on) << "Cancel stores nothing";
  EXPECT_FALSE(Stored(5).on);
  // "Set" writes every record, the unchanged ones too.
  ASSERT_EQ(StatSysReset(kStatSysRecords), 0);
  StatGraphSetting broken = Stored(9);
  // No step below opens the tab of record 9, so this odd folder name has to pass through load and
  // store unchanged.
  std::strcpy(broken.xFolder, "zz");
  ASSERT_EQ(broken.Store(9), 0);
  {
    auto* d = new StatGraphSetDialog();
    ModalHolder holder(d);
    Signal(d->Page(), StatGraphPage::kOffId, 11);
    Signal(d, StatGraphSetDialog::kSetId, 8);
  }
  EXPECT_FALSE(Stored(1).on);
  EXPECT_STREQ(Stored(9).xFolder, "zz");
}

TEST_F(GraphSetTest, DeletingTheGraphResultsSkipsMissingLists) {
  char name[4] = {};
  // The first code, one inside and the last of the range; the codes between them have no list, and
  // the deletion has to step over those.
  for (uint16_t code : {0xE464, 0xE46B, 0xE475}) {
    StaResultVarName(code, name);
    MakeList("system", name, {"1"});
  }
  // One code past the end, 0xE475 + 1, so its list has to survive.
  StaResultVarName(0xE476, name);
  MakeList("system", name, {"1"});
  StatDeleteGraphResults();
  for (uint16_t code = 0xE464; code <= 0xE475; ++code) EXPECT_FALSE(StaFindResultVar(code, nullptr)) << code;
  EXPECT_TRUE(StaFindResultVar(0xE476, nullptr)) << "only the 18 result lists";
}

}}  // namespace
