// The store and recall data dialog driven through scripts: the system lists, the name cut
// on character boundaries, the name check, refused names, and the recall form's lists.
#include "apps/graph/store_data_dialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "apps/driver/app_driver.h"
#include "apps/graph/graph_globals.h"
#include "apps/graph/value_dialogs.h"
#include "apps/stand_in_windows.h"
#include "storage/mcs_folder.h"
#include "storage/mcs_variable.h"
#include "ui/ui_item_list.h"

namespace { inline namespace TLX_UNITY_ID {

// The stand-ins' commands that open the dialog: a list stored, a graph memory stored, a
// graph memory recalled.
constexpr int kStoreList = 63;
constexpr int kStoreMemory = 64;
constexpr int kRecallMemory = 65;

char g_folder[9] = {};
char g_name[9] = {};
int g_result = 0;

bool OpenStoreDialog(StandInWindow*, UiMessage& m) {
  for (const auto& [command, type, recall] :
       {std::tuple{kStoreList, 10, false}, std::tuple{kStoreMemory, 80, false}, std::tuple{kRecallMemory, 80, true}}) {
    if (m.type != command * 16 + 136) continue;
    g_result = GraphRunDialog(new StoreDataDialog("Store", g_folder, g_name, static_cast<uint8_t>(type), recall));
    return true;
  }
  return false;
}

class StoreDataDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string failure;
    ASSERT_TRUE(driver.Start(&failure)) << failure;
    RegisterStandIns();
    StandInLog::Clear();
    StandInLog::handler = OpenStoreDialog;
    std::memset(g_folder, 0, sizeof g_folder);
    std::memset(g_name, 0, sizeof g_name);
    g_result = 0;
  }
  void TearDown() override {
    driver.Stop();
    GraphAppResetState();
    StandInLog::Clear();
    StandInLog::handler = nullptr;
  }
  void Run(const std::string& script) {
    std::string failure;
    EXPECT_TRUE(driver.Run("script", script, &failure)) << failure;
  }
  // Opens the dialog with command, types name and presses OK; the rows after it follow.
  void Store(int command, const std::string& name, const std::string& after = "") {
    g_result = 0;
    Run("open\t203\ncmd\t" + std::to_string(command) + "\ntype\t" + name + "\npress\t0\t1002\n" + after);
  }
  AppDriver driver;
};

TEST_F(StoreDataDialogTest, SystemListNamesGoToTheSystemFolder) {
  Store(kStoreList, "LIST3");
  EXPECT_EQ(g_result, StoreDataDialog::kOkId);
  EXPECT_STREQ(g_folder, "system");
  EXPECT_STREQ(g_name, "\xE4\x5F");
  Store(kStoreList, "list6");
  EXPECT_STREQ(g_folder, "system");
  EXPECT_STREQ(g_name, "\xE4\x62");
  Store(kStoreList, "lst1");
  EXPECT_STREQ(g_folder, "main");
  EXPECT_STREQ(g_name, "lst1");
}

TEST_F(StoreDataDialogTest, NamesAreCutOnCharacterBoundaries) {
  // The field takes 8 bytes; the ninth character is refused by the field itself.
  Store(kStoreMemory, "abcdefghi");
  EXPECT_STREQ(g_name, "abcdefgh");
  // A longer text (a paste is not bounded) keeps 8 bytes, and never half of a character:
  // a two-byte character whose second byte would be the ninth is left out whole.
  struct Case {
    const char* text;
    const char* kept;
  };
  for (const Case& c : {Case{"abcdefg\xEC\x41xy", "abcdefg"}, Case{"abcdef\xEC\x41xy", "abcdef\xEC\x41"},
                        Case{"abcdefghijk", "abcdefgh"},
                        // A second byte of 0x81 or above is no lead byte: the character stays.
                        Case{"abcdef\xEC\x81xy", "abcdef\xEC\x81"}}) {
    char folder[9] = {}, name[9] = {};
    auto* d = new StoreDataDialog("Store", folder, name, 80, false);
    d->NameField()->SetText(c.text);
    UiMessage ok;
    ok.type = static_cast<uint16_t>(kUiMsgSignalBase + 16 * StoreDataDialog::kOkId + 8);
    ok.data = StoreDataDialog::kOkId;
    d->Message(ok);
    EXPECT_EQ(std::string(name), c.kept) << c.text;
    EXPECT_STREQ(folder, "main");
    delete d;
  }
}

TEST_F(StoreDataDialogTest, RefusedNamesKeepTheDialogOpen) {
  ASSERT_EQ(McsWriteVariable("main", "mem1", 80, 4, "\0\0\0\0"), kMcsOk);
  Store(kStoreMemory, "mem1",
        "box\tERROR!|Locked or Protected\ntext\t0\t2084\tmem1\nkey\tBS\ntype\t2\npress\t0\t1002\nbox\tnone\n");
  EXPECT_EQ(g_result, StoreDataDialog::kOkId);
  EXPECT_STREQ(g_name, "mem2");
  // A name the name check refuses shows its box; an empty name does nothing.
  Store(kStoreMemory, "1abc",
        "box\tInvalid Name|Invalid Name\ntext\t0\t2084\t1abc\npress\t0\t1003\n");
  EXPECT_EQ(g_result, StoreDataDialog::kCancelId);
  g_result = 0;
  Run("cmd\t64\npress\t0\t1002\nbox\tnone\npress\t0\t1003\n");
  EXPECT_EQ(g_result, StoreDataDialog::kCancelId);
}

TEST_F(StoreDataDialogTest, RecallListsTheVariablesOfTheType) {
  ASSERT_EQ(McsCreateFolder("abc"), kMcsOk);
  ASSERT_EQ(McsWriteVariable("main", "gb", 80, 4, "\0\0\0\0"), kMcsOk);
  ASSERT_EQ(McsWriteVariable("main", "ga", 80, 4, "\0\0\0\0"), kMcsOk);
  ASSERT_EQ(McsWriteVariable("main", "l", 10, 4, "\0\0\0\0"), kMcsOk);
  Run("open\t203\ncmd\t65\npress\t0\t1002\n");
  EXPECT_EQ(g_result, StoreDataDialog::kOkId);
  EXPECT_STREQ(g_folder, "main");
  EXPECT_STREQ(g_name, "ga");
  // A folder without graph memories lists none, and OK does nothing.
  ASSERT_EQ(McsSetCurrentFolder("abc"), kMcsOk);
  g_result = 0;
  Run("cmd\t65\npress\t0\t1002\npress\t0\t1003\n");
  EXPECT_EQ(g_result, StoreDataDialog::kCancelId);
}

TEST_F(StoreDataDialogTest, TheFolderListShowsTheStoresFoldersAndTheCurrentOne) {
  ASSERT_EQ(McsCreateFolder("abc"), kMcsOk);
  ASSERT_EQ(McsSetCurrentFolder("abc"), kMcsOk);
  char folder[9] = {}, name[9] = {};
  StoreDataDialog d("Store", folder, name, 77, false);
  ASSERT_EQ(d.FolderList()->ItemCount(), 3);
  EXPECT_STREQ(static_cast<UiTextButton*>(d.FolderList()->ItemAt(0))->Text(), "abc");
  EXPECT_STREQ(static_cast<UiTextButton*>(d.FolderList()->ItemAt(1))->Text(), "library");
  EXPECT_STREQ(static_cast<UiTextButton*>(d.FolderList()->ItemAt(2))->Text(), "main");
  EXPECT_EQ(d.FolderList()->CurrentIndex(), 0);
  EXPECT_EQ(d.Type(), 77);
  EXPECT_EQ(StoreDataDialog("Store", folder, name, 12, false).Type(), 80) << "any other type is a graph memory";
}

}}  // namespace
