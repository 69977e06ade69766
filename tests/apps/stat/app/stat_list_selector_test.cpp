// The list, mark and residual selectors: their items and ids from "LISTSYS", the exclusions,
// the preselection, and the folder and name a selection gives.
#include "apps/stat/app/stat_list_selector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/ui_controls.h"
#include "stat_window_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

using Strings = std::vector<std::string>;

// Compares selectors by the texts and ids of their items. Index and id are separate: the index is
// the place in the drop-down, while the id of a list item follows its column.
class ListSelectorTest : public StatWindowTest {
 protected:
  static Strings Items(const UiDropDownList& list) {
    Strings out;
    for (int k = 0; k < list.ItemCount(); ++k) {
      auto* item = dynamic_cast<UiTextButton*>(list.ItemAt(k));
      // An item that is no text button or has no text becomes "?", so the comparison fails with a
      // readable result instead of building a string from null.
      out.push_back(item && item->Text() ? item->Text() : "?");
    }
    return out;
  }
  static std::vector<int> Ids(const UiDropDownList& list) {
    std::vector<int> out;
    for (int k = 0; k < list.ItemCount(); ++k) out.push_back(list.ItemAt(k)->id);
    return out;
  }
  static UiRect Box() { return UiRect::Of(50, 40, 140, 100); }
};

TEST_F(ListSelectorTest, TheDefaultColumnsOfferList1ToList6AndOneInFrontWhenAsked) {
  StatListSelector plain(Box(), 100, false, nullptr, 0);
  EXPECT_EQ(Items(plain), (Strings{"list1", "list2", "list3", "list4", "list5", "list6"}));
  EXPECT_EQ(Ids(plain), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  StatListSelector withOne(Box(), 100, true, nullptr, 0);
  EXPECT_EQ(Items(withOne)[0], "1");
  EXPECT_EQ(Items(withOne).size(), 7u);
  EXPECT_EQ(withOne.ItemAt(0)->id, 7) << "the item 1 takes the next id";
}

TEST_F(ListSelectorTest, OtherColumnsFollowWithTheirFoldersAndASelectionNamesTheList) {
  McsCreateFolder("main");  // it may exist already
  MakeList("main", "data", {"1", "2"});
  // Column 7 comes after the six default ones, so its item has index 6 and id 7. Its folder is
  // shown because the list lies outside "system".
  ASSERT_TRUE(ListSysSetColumn(7, "main", "data"));
  StatListSelector selector(Box(), 100, false, nullptr, 0);
  EXPECT_EQ(Items(selector).back(), "main\\data");
  EXPECT_EQ(selector.ItemAt(6)->id, 7);

  char folder[9], name[9];
  selector.SelectIndex(6);
  EXPECT_TRUE(selector.GetSelection(folder, name));
  EXPECT_STREQ(folder, "main");
  EXPECT_STREQ(name, "data");

  McsDeleteVariable("system", "\xE4\x5F");
  selector.SelectIndex(2);
  // ParseSelection fills in the names whether or not the list exists; its false only says that the
  // item "1" is not selected. GetSelection returns true only for a list that exists, and clears
  // the name otherwise.
  EXPECT_FALSE(selector.ParseSelection(folder, name));
  EXPECT_STREQ(folder, "system");
  EXPECT_STREQ(name, "\xE4\x5F");
  EXPECT_FALSE(selector.GetSelection(folder, name)) << "list3 does not exist yet";
  EXPECT_STREQ(name, "");
  // The same selector now answers true, so existence is looked up at each call and not when the
  // items are built.
  MakeList("system", "\xE4\x5F", {"4"});
  EXPECT_TRUE(selector.GetSelection(folder, name));
  EXPECT_STREQ(name, "\xE4\x5F");
}

TEST_F(ListSelectorTest, ExclusionsLeaveItemsOutAndKeepTheIds) {
  // The zero ends the array. Columns 1 and 3 drop out, and the rest keep their ids: list4 moves to
  // index 1 with id 4.
  const uint16_t exclusions[] = {1, 3, 0};
  StatListSelector selector(Box(), 100, false, exclusions, 0);
  EXPECT_EQ(Items(selector), (Strings{"list2", "list4", "list5", "list6"}));
  EXPECT_EQ(Ids(selector), (std::vector<int>{2, 4, 5, 6}));
}

TEST_F(ListSelectorTest, ANamedListIsSelectedAndAddedWhenNoColumnShowsIt) {
  StatListSelector four(Box(), 101, "system", "\xE4\x60", false, true, nullptr);
  EXPECT_EQ(four.CurrentIndex(), 3);
  // The folder is given in capitals and still matches, so the list is found and not added a second
  // time.
  StatListSelector withOne(Box(), 103, "SYSTEM", "\xE4\x60", true, true, nullptr);
  EXPECT_EQ(withOne.CurrentIndex(), 4) << "after the item 1";
  McsCreateFolder("main");  // it may exist already
  // No column shows this list, so it is appended after the six defaults and selected at index 6,
  // although nothing in this test creates it.
  StatListSelector other(Box(), 101, "main", "zz", false, true, nullptr);
  EXPECT_EQ(Items(other).back(), "main\\zz");
  EXPECT_EQ(other.CurrentIndex(), 6);
  char folder[9], name[9];
  // A real list is selected, so the answer is false; with the item "1" selected below it becomes
  // true.
  EXPECT_TRUE(withOne.ParseSelection(folder, name) == false);
  withOne.SelectIndex(0);
  EXPECT_TRUE(withOne.ParseSelection(folder, name));
  // The item "1" names no list, so GetSelection answers false and leaves the folder empty.
  EXPECT_FALSE(withOne.GetSelection(folder, name));
  EXPECT_STREQ(folder, "");
}

TEST_F(ListSelectorTest, MarkAndResidualSelectors) {
  // The 3 is the id to preselect, which is "ldot" at index 2.
  StatMarkSelector marks(Box(), 3, 104);
  EXPECT_EQ(Items(marks), (Strings{"square", "cross", "ldot", "dot"}));
  EXPECT_EQ(Ids(marks), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(marks.CurrentIndex(), 2);

  const uint16_t exclusions[] = {2, 0};
  // The exclusion of 2 removes list2 but leaves "Off" and "On", which stand in front with ids of
  // their own. The returned selector belongs to the caller, hence the delete at the end.
  StatListSelector* residual = StaResidualListSelector(Box(), 104, 0, exclusions);
  EXPECT_EQ(residual->CurrentIndex(), 0);
  const Strings items = Items(*residual);
  EXPECT_EQ(items[0], "Off");
  EXPECT_EQ(items[1], "On");
  EXPECT_EQ(residual->ItemAt(0)->id, StatListSelector::kOffId);
  EXPECT_EQ(residual->ItemAt(1)->id, StatListSelector::kOnId);
  EXPECT_EQ(items[2], "list1");
  EXPECT_EQ(items[3], "list3");
  delete residual;
}

TEST_F(ListSelectorTest, DisplayNamesDetokeniseAndShowTheFolderWhenAsked) {
  // A list in "system" is shown without its folder even when the folder is asked for; the stored
  // two-byte name becomes readable text.
  EXPECT_STREQ(StatListDisplayName("system", "\xE4\x5D", true), "list1");
  EXPECT_STREQ(StatListDisplayName("main", "abc", true), "main\\abc");
  EXPECT_STREQ(StatListDisplayName("main", "abc", false), "abc");
  // An eight-byte name fills its field.
  EXPECT_STREQ(StatListDisplayName("main", "abcdefgh", true), "main\\abcdefgh");
}

}}  // namespace
