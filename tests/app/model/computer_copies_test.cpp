// Copies and moves into computer folders, against real files in a temporary folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "app/model/computer_copies.h"
#include "app/model/exchange_document.h"
#include "app/model/item_kinds.h"
#include "link/exported_data.h"
#include "link/link_hooks.h"
#include "link/store_records.h"
#include "storage/image_fixture.h"
#include "test_places.h"

namespace { inline namespace TLX_UNITY_ID {

// Copies and moves real files between two folders below a temporary home, through the items that
// show them, and checks the disk and the item tree side by side. Small helpers write and read
// whole files; files are written before Folder() is called, because the items are read from the
// disk at that moment. Inode numbers tell a rename from a copy, and a made-up variable item
// supplies what has no file behind it. Conflicts are answered by scripted prompts, so a test sets
// the answer before the paste that asks.
void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// A file that cannot be opened reads as an empty string, so the tests use access() to prove that
// one is gone.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

ino_t Inode(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// A main-memory variable of a given name and type text, with fixed bytes.
class FakeVariable : public ExchangeItem {
 public:
  using ExchangeItem::ExchangeItem;
  int GetKind() override { return static_cast<int>(ExchangeItemKind::HandheldEntry); }
  std::string GetPath() override { return {}; }
  // The text of column 1 is the type and ends up in the name of the exported file, as in
  // ab-(Expression).xtb.
  std::string GetColumnText(int column) override { return column == 1 ? "Expression" : GetDisplayName(); }
  int GetImage() override { return 6; }
  int LoadContextMenu() override { return 0; }
  bool CanAccept(const ItemHandle&) override { return false; }
  uint32_t GetStoreTag() override { return kTagMainMemory; }
  // Describes the same variable, x in main, whatever the item is called; the exported files are
  // named after the item, not after x.
  bool DescribeEntry(LinkOperationDialog*, ByteVector* description, bool) override {
    *description = VariableDescription{"main", "x", 4, 1, false}.ToBytes();
    return true;
  }
  bool ReadEntry(LinkOperationDialog*, ByteVector* data) override {
    *data = {1, 2, 3, 4};
    return true;
  }
};

class ComputerCopiesTest : public VirtualImageTest {
 protected:
  void SetUp() override {
    VirtualImageTest::SetUp();
    LinkResetGlobals();
    ExchangeResetConflicts();
    ExchangeSetPrompts(&prompts_);
    home_ = dir_.File("home");
    ASSERT_EQ(mkdir(home_.c_str(), 0777), 0);
    ASSERT_EQ(mkdir((home_ + "/from").c_str(), 0777), 0);
    ASSERT_EQ(mkdir((home_ + "/to").c_str(), 0777), 0);
    document_ = std::make_unique<TLExchangeDocument>(home_);
  }
  void TearDown() override {
    document_.reset();
    ExchangeSetPrompts(nullptr);
    ExchangeResetConflicts();
    LinkResetGlobals();
    VirtualImageTest::TearDown();
  }
  // Walks from the computer root to a folder of the home, refreshing at each step so that the
  // lookup sees what is on disk now. The home's item is found by its full path. An unknown name
  // gives an empty handle.
  ItemHandle Folder(const std::string& name) {
    ItemHandle homeItem = document_->ComputerRoot();
    homeItem->Refresh();
    homeItem = homeItem->FindChild(home_);
    homeItem->Refresh();
    ItemHandle folder = homeItem->FindChild(name);
    if (folder) folder->Refresh();
    return folder;
  }

  ScriptedPrompts prompts_;
  std::string home_;
  std::unique_ptr<TLExchangeDocument> document_;
};

TEST_F(ComputerCopiesTest, CopyingOntoAFileOfTheSameNameAsksAndReplacesTheItem) {
  WriteFile(home_ + "/from/a.xtb", "new");
  WriteFile(home_ + "/to/a.xtb", "old");
  ASSERT_EQ(chmod((home_ + "/to/a.xtb").c_str(), 0640), 0);
  ItemHandle from = Folder("from");
  ItemHandle to = Folder("to");
  ItemHandle source = from->FindChild("a.xtb");
  ItemHandle old = to->FindChild("a.xtb");
  ASSERT_TRUE(source && old);

  // Skipping counts as success: the paste answers true though file and item stay as they were.
  prompts_.answers = {kAnswerSkip};
  EXPECT_TRUE(to->PasteCopy(nullptr, source));
  EXPECT_EQ(ReadFile(home_ + "/to/a.xtb"), "old");
  EXPECT_EQ(to->FindChild("a.xtb"), old);

  prompts_.answers = {kAnswerOverwrite};
  EXPECT_TRUE(to->PasteCopy(nullptr, source));
  EXPECT_EQ(ReadFile(home_ + "/to/a.xtb"), "new");
  ItemHandle replaced = to->FindChild("a.xtb");
  ASSERT_TRUE(replaced);
  // Overwriting makes a new item, so a handle taken before it is no longer the folder's child.
  EXPECT_NE(replaced, old);
  EXPECT_EQ(replaced->GetKind(), static_cast<int>(ExchangeItemKind::ExportedData));
  struct stat info {};
  ASSERT_EQ(stat((home_ + "/to/a.xtb").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);  // the replaced file keeps its permission bits
  EXPECT_EQ(prompts_.shown.size(), 2u);
}

TEST_F(ComputerCopiesTest, MovingAFolderIsOneRename) {
  ASSERT_EQ(mkdir((home_ + "/from/inner").c_str(), 0777), 0);
  WriteFile(home_ + "/from/inner/b.tba", "bytes");
  // A rename keeps the inode, while a copy would create a file with another one.
  const ino_t before = Inode(home_ + "/from/inner/b.tba");
  ItemHandle from = Folder("from");
  ItemHandle to = Folder("to");
  ItemHandle inner = from->FindChild("inner");
  ASSERT_TRUE(inner);
  EXPECT_TRUE(to->PasteMove(nullptr, inner));
  EXPECT_EQ(Inode(home_ + "/to/inner/b.tba"), before);
  EXPECT_FALSE(from->FindChild("inner"));
  ItemHandle moved = to->FindChild("inner");
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->GetKind(), static_cast<int>(ExchangeItemKind::ComputerFolder));
  // A folder never goes below itself; other kinds are not moved onto a computer folder.
  EXPECT_FALSE(moved->PasteMove(nullptr, to));
  // The item is added straight into the tree, with no file behind it, to have a kind that a
  // computer folder takes by copy but not by move.
  ItemHandle fake = from->AddChild("v", nullptr, KindFactory<FakeVariable>(), false, false, false);
  EXPECT_FALSE(to->PasteMove(nullptr, fake));
}

TEST_F(ComputerCopiesTest, MovingAcrossFileSystemsCopiesTreesBeforeDeleting) {
  // The fallback itself, as rename(2) would need it across file systems.
  ASSERT_EQ(mkdir((home_ + "/from/tree").c_str(), 0777), 0);
  ASSERT_EQ(mkdir((home_ + "/from/tree/sub").c_str(), 0777), 0);
  WriteFile(home_ + "/from/tree/sub/x.vtb", "image");
  // Both folders lie below the same home, where a plain rename would do, so the function is called
  // directly. The nested folder shows that the tree comes over to the bottom.
  ASSERT_TRUE(ExchangeMoveHostFile(home_ + "/from/tree", home_ + "/to/tree"));
  EXPECT_EQ(ReadFile(home_ + "/to/tree/sub/x.vtb"), "image");
  EXPECT_EQ(access((home_ + "/from/tree").c_str(), F_OK), -1);
  EXPECT_FALSE(ExchangeMoveHostFile(home_ + "/from/missing", home_ + "/to/missing"));
}

TEST_F(ComputerCopiesTest, AVariablePastedOntoAComputerFolderIsExported) {
  ItemHandle to = Folder("to");
  ItemHandle folder = to->AddChild("main", nullptr, KindFactory<PlainItem>(), false, false, false);
  // The slash and the question mark are dropped, leaving ab; the dot in v.2 is kept and not taken
  // for the start of an ending.
  ItemHandle variable = folder->AddChild("a/b?", nullptr, KindFactory<FakeVariable>(), false, false, false);
  ItemHandle dotted = folder->AddChild("v.2", nullptr, KindFactory<FakeVariable>(), false, false, false);
  EXPECT_TRUE(to->PasteCopy(nullptr, variable));
  // The same variable again: its export gets the name with -1 and leaves the first file, and both
  // are read back below.
  EXPECT_TRUE(to->PasteCopy(nullptr, variable));
  EXPECT_TRUE(to->PasteCopy(nullptr, dotted));
  for (const char* name : {"ab-(Expression).xtb", "ab-(Expression)-1.xtb", "v.2-(Expression).xtb"}) {
    ExportedDataRecord record;
    ASSERT_EQ(record.ReadExportedDataFile(home_ + "/to/" + name), 1) << name;
    EXPECT_EQ(record.folderName, "main");
    EXPECT_TRUE(to->FindChild(name)) << name;
  }
}

TEST_F(ComputerCopiesTest, AFolderCopyStopsAtTheFirstChildThatFails) {
  for (const char* name : {"a.xtb", "b.xtb", "c.xtb", "d.xtb"}) WriteFile(home_ + "/from/" + name, name);
  ItemHandle from = Folder("from");
  ItemHandle to = Folder("to");
  // The item list was read above, so the copy still tries c.xtb and fails on it: a and b are
  // already across and stay there, d is not reached.
  ASSERT_EQ(unlink((home_ + "/from/c.xtb").c_str()), 0);  // its item stays
  EXPECT_FALSE(from->CopyTo(nullptr, to));
  EXPECT_EQ(ReadFile(home_ + "/to/from/a.xtb"), "a.xtb");
  EXPECT_EQ(ReadFile(home_ + "/to/from/b.xtb"), "b.xtb");
  EXPECT_EQ(access((home_ + "/to/from/d.xtb").c_str(), F_OK), -1);
}

TEST_F(ComputerCopiesTest, AVirtualHandheldCopiedOntoAFolderIsRefused) {
  VirtualImage image;
  ASSERT_TRUE(image.ResetMemory());
  ASSERT_EQ(image.SaveToFile((home_ + "/from/v.vtb").c_str()), 1);
  image.Discard();
  ItemHandle from = Folder("from");
  ItemHandle to = Folder("to");
  ItemHandle place = from->FindChild("v.vtb");
  ASSERT_TRUE(place);
  // Its own CopyTo onto a computer folder would write an entry without data.
  EXPECT_FALSE(place->CopyTo(nullptr, to));
  // The refusal must leave nothing behind under this name, or the real copy below would meet a
  // conflict.
  EXPECT_EQ(access((home_ + "/to/v.vtb").c_str(), F_OK), -1);
  // The folder's paste copies the file itself.
  EXPECT_TRUE(to->PasteCopy(nullptr, place));
  EXPECT_EQ(ReadFile(home_ + "/to/v.vtb"), ReadFile(home_ + "/from/v.vtb"));
}

}}  // namespace

namespace { inline namespace TLX_UNITY_ID {

// A move between two places (a folder given by its path and the home folder) is a copy and a
// delete; a file whose copy the user skipped was never copied and must stay.
TEST_F(ComputerCopiesTest, AMoveBetweenPlacesKeepsTheSourceOfASkippedFile) {
  ASSERT_EQ(mkdir(dir_.File("elsewhere").c_str(), 0777), 0);
  WriteFile(dir_.File("elsewhere/a.xtb"), "new");
  WriteFile(dir_.File("elsewhere/b.xtb"), "moved");
  WriteFile(home_ + "/to/a.xtb", "old");
  ItemHandle to = Folder("to");
  // An answer of 0 means that no question is expected, since the target holds no b.xtb; just a.xtb
  // meets a file of its name.
  for (const auto& [name, answer] : {std::pair<std::string, int>{"a.xtb", kAnswerSkip}, {"b.xtb", 0}}) {
    ItemHandle source = document_->PathRoot()->CreateChild(dir_.File("elsewhere/" + name));
    ASSERT_TRUE(source) << name;
    // Different sources are what makes this move a copy and a delete rather than a rename, so the
    // test would prove nothing if they were the same.
    ASSERT_NE(source->Parent()->GetSource(), to->GetSource());
    ItemSet set;
    set.SetMode(TransferMode::Move);
    set.Add(source);
    if (answer) prompts_.answers = {answer};
    // Also true for the skipped file, so this answer alone does not tell whether the source was
    // copied and may go.
    EXPECT_TRUE(set.TransferTo(nullptr, to)) << name;
  }
  EXPECT_EQ(ReadFile(dir_.File("elsewhere/a.xtb")), "new");
  EXPECT_EQ(ReadFile(home_ + "/to/a.xtb"), "old");
  EXPECT_EQ(access(dir_.File("elsewhere/b.xtb").c_str(), F_OK), -1);
  EXPECT_EQ(ReadFile(home_ + "/to/b.xtb"), "moved");
}

}}  // namespace
