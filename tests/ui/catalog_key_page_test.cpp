// The catalogue page: the letter index (with "*" and its blank cells), the
// letter pagers, the forms, and typing the chosen entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "numtext/catalog.h"
#include "screen_test_util.h"
#include "numtext/store_services.h"
#include "storage/mcs_folder.h"
#include "storage/mcs_variable.h"
#include "storage/numtext_services.h"
#include "storage/sys_services.h"
#include "ui/catalog_key_page.h"
#include "ui/letter_key_page.h"
#include "ui/object_manager.h"
#include "ui/ui_string_field.h"
#include "ui/ui_system.h"

namespace { inline namespace TLX_UNITY_ID {

// Puts a window with an editable field above the catalogue page, both as top-level objects, so a
// test can tap the page's keys and read what reaches the field. The fixture keeps plain pointers
// and deletes none of them itself.
class CatalogPageTest : public WindowSystemFixture {
 public:
  void SetUp() override {
    WindowSystemFixture::SetUp();
    window = new UiWindow(UiRect::Of(0, 0, 159, 40), kUiFrameThin);
    UiGetObjectManager()->AddTopLevel(window, true);
    field = new UiStringField(UiRect::Of(5, 5, 150, 18), "", 7, UiStringField::kEditable | 2, -1, true);
    window->Add(field, true);
    page = new CatalogKeyPage(UiRect::Of(0, 143, 159, 228));
    UiGetObjectManager()->AddTopLevel(page, true);
    // Focus is set last, once both top-level objects are in place, because the entry typed by the
    // Input key is expected in this field.
    UiGetObjectManager()->SetFocus(field);
  }
  // The argument is a column of the grid's first row, counted from 0, not a letter. What it means
  // depends on the letter group showing: column 2 is C at first, and column 4 is the star in group
  // 2.
  void TapLetter(int c) {
    const UiRect r = page->Letters()->CellRect(c, 0);
    Tap(page->Letters(), r.left + 3, r.top + 3);
  }
  // A std::string must not be built from a null pointer, so no selection reads as an empty string.
  std::string Selected() const { return page->List()->SelectedText() ? page->List()->SelectedText() : ""; }
  UiWindow* window = nullptr;
  UiStringField* field = nullptr;
  CatalogKeyPage* page = nullptr;
};

}}  // namespace

TEST_F(CatalogPageTest, LettersJumpAndTheStarFindsTheRest) {
  EXPECT_EQ(page->Kind(), kCatalogAll);
  EXPECT_GT(page->List()->Count(), 100);
  TapLetter(2);  // C
  EXPECT_EQ(CatalogLetterMatch(Selected().c_str(), 'C'), 0) << Selected();
  TapKey(page->NextLetters());
  TapKey(page->NextLetters());
  // The third tap finds the last group already showing: the pager stops at 2 and does not go round
  // to the first.
  TapKey(page->NextLetters());
  EXPECT_EQ(page->LetterGroup(), 2);
  const int before = page->List()->SelectedIndex();
  TapLetter(7);  // a blank cell: nothing
  EXPECT_EQ(page->List()->SelectedIndex(), before);
  TapLetter(4);  // *
  EXPECT_EQ(CatalogLetterMatch(Selected().c_str(), '*'), 0) << Selected();
  TapKey(page->PreviousLetters());
  EXPECT_EQ(page->LetterGroup(), 1);
}

TEST_F(CatalogPageTest, InputTypesTheChosenEntryAndFormsChangeTheList) {
  TapLetter(1);  // B
  const std::string entry = Selected();
  ASSERT_FALSE(entry.empty());
  TapKey(page->InputKey());
  EXPECT_EQ(std::string(field->Text() ? field->Text() : ""), entry);
  // The commands form.
  page->Forms()->List()->Select(2);
  // The page gets the click message directly, without a tap. It recognises the key by the
  // message's source and takes the form from the row selected in that key's list.
  UiMessage click;
  click.type = kKeyClick;
  click.source = page->Forms();
  page->Message(click);
  EXPECT_EQ(page->Kind(), kCatalogCommands);
  // The entry chosen under B does not carry over: a new form starts at its first row.
  EXPECT_EQ(page->List()->SelectedIndex(), 0);
  EXPECT_EQ(page->List()->Count(), CatalogListSize(kCatalogCommands, false));
}

// The User form lists the functions kept in "library" (sorted) and then the function
// variables of every folder, "folder\name" outside the current one.
TEST_F(CatalogPageTest, TheUserFormListsTheUsersFunctions) {
  McsInstallNumtextServices();  // the store's side of the catalogue, as the start-up installs it
  // A failed ASSERT returns from the test at once, so the hooks are taken out by a destructor,
  // which runs on that path as well.
  struct Uninstall {
    ~Uninstall() {
      NumSetStoreServices(nullptr);
      CatalogSetHooks(nullptr);
    }
  } uninstall;
  const char body[8] = {};
  // "zone" is written before "area", so finding them the other way round in the list shows the
  // sorting. The contents are the same throughout; "notfunc" differs in its type number, 1 instead
  // of 72.
  ASSERT_EQ(McsWriteVariable("library", "zone", 72, sizeof body, body), kMcsOk);
  ASSERT_EQ(McsWriteVariable("library", "area", 72, sizeof body, body), kMcsOk);
  ASSERT_EQ(McsWriteVariable("main", "speed", 72, sizeof body, body), kMcsOk);
  ASSERT_EQ(McsWriteVariable("main", "notfunc", 1, sizeof body, body), kMcsOk);
  ASSERT_EQ(McsCreateFolder("work"), kMcsOk);
  ASSERT_EQ(McsWriteVariable("work", "cost", 72, sizeof body, body), kMcsOk);
  // Read after the variables are written, so that a higher count later comes from building the
  // list.
  const uint32_t busyBefore = SysGetBusyCount();

  page->Forms()->List()->Select(4);
  UiMessage click;
  click.type = kKeyClick;
  click.source = page->Forms();
  page->Message(click);
  ASSERT_EQ(page->Kind(), kCatalogUser);
  std::vector<std::string> rows;
  for (int i = 0; i < page->List()->Count(); ++i) {
    const char* text = page->List()->Source()->Item(i);
    rows.emplace_back(text ? text : "");
  }
  // Guards the two indexed reads below; the four are area, zone, speed and work\cost.
  ASSERT_GE(rows.size(), 4u);
  EXPECT_EQ(rows[0], "area(");
  EXPECT_EQ(rows[1], "zone(");
  const auto has = [&](const std::string& row) { return std::find(rows.begin(), rows.end(), row) != rows.end(); };
  EXPECT_TRUE(has("speed(")) << "the current folder's functions by their names";
  EXPECT_TRUE(has("work\\cost(")) << "another folder's with its folder";
  EXPECT_FALSE(has("notfunc(")) << "only function variables";
  EXPECT_GT(SysGetBusyCount(), busyBefore) << "the sort counts as a computation";
  EXPECT_EQ(SysBusyFlag(), 0) << "and is over when the list shows";
  EXPECT_EQ(SysGetBreakRequest(), 0);
}
