// The item kinds and the document's roots, against real sources in a temporary home folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <fstream>
#include <functional>

#include "app/model/exchange_document.h"
#include "app/model/home_folder.h"
#include "app/model/item_actions.h"
#include "app/model/item_kinds.h"
#include "app/model/settings.h"
#include "link/link_hooks.h"
#include "numtext/mbunicode.h"
#include "storage/image_fixture.h"
#include "test_places.h"

namespace { inline namespace TLX_UNITY_ID {

// Opens documents on a temporary home folder that holds real handheld files and checks the kind,
// texts, menus and paths their items report. The helpers put files on disk before a folder is
// read, and Listed and Child then open the tree one level at a time, because an item's children
// are known only once it has been read. Host text conversion, file names, unique paths and the
// default home folder are checked as well. Environment variables, settings and prompts are shared
// by the whole process, so a test that changes them puts them back at its end.
void WriteFile(const std::string& path, const std::string& bytes = "x") {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Visits an item before asking for its children. A visit that populates the item therefore makes
// the walk go on into the children it has just read, which is how a whole tree can be opened in
// one pass.
void Walk(ExchangeItem& item, const std::function<void(ExchangeItem&)>& visit) {
  visit(item);
  for (const ItemHandle& child : item.Children()) Walk(*child, visit);
}

class ItemKindsTest : public VirtualImageTest {
 protected:
  void SetUp() override {
    VirtualImageTest::SetUp();
    LinkResetGlobals();
    home_ = dir_.File("home");
    ASSERT_EQ(mkdir(home_.c_str(), 0777), 0);
  }
  void TearDown() override {
    LinkResetGlobals();
    VirtualImageTest::TearDown();
  }
  // A virtual handheld file with every type of variable in "main" and "work", and a document.
  void SaveHandheld(const std::string& path) {
    // The fill takes no image as argument and works on the memory that is current, so ResetMemory
    // has to come first. A failed ASSERT leaves only this helper, and the calling test carries on.
    VirtualImage image;
    ASSERT_TRUE(image.ResetMemory());
    image_test::FillImage();
    // Success is 0 when a document or a member is made, but 1 when the file is saved.
    ASSERT_EQ(image.CreateDocument("doc.NBK"), 0);
    ASSERT_EQ(image.CreateMember("doc.NBK\\m1"), 0);
    ASSERT_EQ(image.SaveToFile(path.c_str()), 1);
    image.Discard();
  }
  // Opened as a view opens it: the placeholder goes, the children are read.
  static ItemHandle Listed(const ItemHandle& item) {
    item->Refresh();
    return item;
  }
  // The item must not be empty, since it is refreshed without a check. Nested calls open a path
  // level by level: Child(Child(root, home_), "work.vtb") reads the root, then the home folder.
  // The name is the item's own name, which for the home folder is its full path.
  static ItemHandle Child(const ItemHandle& item, const std::string& name) { return Listed(item)->FindChild(name); }

  std::string home_;
};

TEST_F(ItemKindsTest, TheRootsOfADocumentWithNoHandheldConnected) {
  TLExchangeDocument document(home_);
  ItemHandle tallyboxes = Listed(document.TallyboxesRoot());
  // With no handheld connected the assistant folder is the only child. Reading the root also makes
  // its directory, as the home folder was empty before.
  ASSERT_EQ(tallyboxes->Children().size(), 1u);
  ItemHandle assistant = tallyboxes->Children()[0];
  EXPECT_EQ(assistant->GetKind(), static_cast<int>(ExchangeItemKind::AssistantFolder));
  EXPECT_EQ(assistant->GetPath(), home_ + "/Handheld Assistant");
  EXPECT_EQ(assistant->GetDisplayName(), "Handheld Assistant");
  EXPECT_TRUE(QDir(QString::fromStdString(assistant->GetPath())).exists());
  EXPECT_FALSE(tallyboxes->IsConnected());
  EXPECT_EQ(document.AssistantFolder(), assistant);
  EXPECT_EQ(tallyboxes->GetDisplayName(), "Tallyboxes");
  EXPECT_EQ(tallyboxes->LoadContextMenu(), 217);

  ItemHandle computer = Listed(document.ComputerRoot());
  EXPECT_EQ(computer->GetDisplayName(), "Computer");
  // The home folder's item is named by its full path but shown by the last part, "home".
  ItemHandle homeItem = computer->FindChild(home_);
  ASSERT_TRUE(homeItem);
  EXPECT_EQ(homeItem->GetKind(), static_cast<int>(ExchangeItemKind::ComputerPathFolder));
  EXPECT_EQ(homeItem->GetDisplayName(), "home");
  EXPECT_EQ(homeItem->LoadContextMenu(), 256);
  // The home folder itself cannot be deleted, though the things inside it can.
  EXPECT_FALSE(homeItem->CanDelete());
  EXPECT_TRUE(homeItem->CanDeleteChildren());
}

TEST_F(ItemKindsTest, AnUnusableHomeFolderLeavesTheTallyboxesRootUnread) {
  WriteFile(home_ + "/file");
  // The home path names a plain file, so no assistant directory can be made below it. The root
  // then stays marked as unread instead of counting as read and empty.
  TLExchangeDocument document(home_ + "/file");
  document.TallyboxesRoot()->Populate();
  EXPECT_TRUE(document.TallyboxesRoot()->HasNoChildren());
  EXPECT_TRUE(document.TallyboxesRoot()->NeedsPopulate());
  EXPECT_FALSE(document.AssistantFolder());
}

TEST_F(ItemKindsTest, ComputerFilesBecomeItemsByTheirExtension) {
  SaveHandheld(home_ + "/work.vtb");
  WriteFile(home_ + "/Data.XTB");
  WriteFile(home_ + "/app.tba");
  WriteFile(home_ + "/de.lng");
  WriteFile(home_ + "/notes.txt");
  ASSERT_EQ(mkdir((home_ + "/sub").c_str(), 0777), 0);
  TLExchangeDocument document(home_);
  // Asking for the folder is enough to have its directory on disk, and the files below are written
  // into it.
  ItemHandle assistant = document.AssistantFolder();
  ASSERT_TRUE(assistant);
  SaveHandheld(assistant->GetPath() + "/kept.vtb");
  WriteFile(assistant->GetPath() + "/x.xtb");
  WriteFile(assistant->GetPath() + "/y.tba");
  ASSERT_EQ(mkdir((assistant->GetPath() + "/byhand").c_str(), 0777), 0);
  // The files were written after the document had made the folder's item, so its children are
  // marked unread to have them listed.
  assistant->ResetChildrenRead();
  assistant->Populate();
  ItemHandle homeItem = Child(document.ComputerRoot(), home_);
  homeItem->Populate();

  struct Case {
    ItemHandle folder;
    const char* name;
    ExchangeItemKind kind;
    const char* display;
    const char* type;
    int menu;
    int image;
  };
  // The menu depends on the folder as well as on the kind: a virtual handheld gets 197 in the home
  // folder but 270 in the assistant folder. Data.XTB shows that the extension is matched whatever
  // its case.
  const Case cases[] = {
      {homeItem, "work.vtb", ExchangeItemKind::VirtualTallybox, "work", "Virtual Tallybox", 197, 5},
      {homeItem, "Data.XTB", ExchangeItemKind::ExportedData, "Data", "Exported Data", 265, 9},
      {homeItem, "app.tba", ExchangeItemKind::AddinApplicationFile, "app", "Add-in Application", 264, 8},
      {homeItem, "de.lng", ExchangeItemKind::AddinLanguageFile, "de", "Add-in Language", 264, 8},
      {homeItem, "sub", ExchangeItemKind::ComputerFolder, "sub", "Computer Folder", 255, 0},
      {assistant, "kept.vtb", ExchangeItemKind::VirtualTallybox, "kept", "Virtual Tallybox", 270, 5},
      {assistant, "x.xtb", ExchangeItemKind::ExportedData, "x", "Exported Data", 271, 9},
      {assistant, "y.tba", ExchangeItemKind::AddinApplicationFile, "y", "Add-in Application", 271, 8},
  };
  for (const Case& c : cases) {
    ItemHandle item = c.folder->FindChild(c.name);
    ASSERT_TRUE(item) << c.name;
    EXPECT_EQ(item->GetKind(), static_cast<int>(c.kind)) << c.name;
    EXPECT_EQ(item->GetDisplayName(), c.display) << c.name;
    EXPECT_EQ(item->GetColumnText(0), c.display) << c.name;
    EXPECT_EQ(item->GetColumnText(1), c.type) << c.name;
    EXPECT_EQ(item->LoadContextMenu(), c.menu) << c.name;
    EXPECT_EQ(item->GetImage(), c.image) << c.name;
    EXPECT_EQ(item->GetPath(), c.folder->GetPath() + "/" + c.name) << c.name;
  }
  // A file with an unknown extension makes no item, and the assistant folder does not list a
  // directory made by hand, while the home folder does list "sub".
  EXPECT_FALSE(homeItem->FindChild("notes.txt"));
  EXPECT_FALSE(assistant->FindChild("byhand"));
  EXPECT_EQ(assistant->GetColumnText(1), "Handheld Assistant Folder");
  EXPECT_EQ(assistant->LoadContextMenu(), 247);

  // Every item of both trees, opened down to the entries: none reports kind 8.
  for (const ItemHandle& root : {document.TallyboxesRoot(), document.ComputerRoot()}) {
    Walk(*root, [](ExchangeItem& item) {
      item.Populate();
      EXPECT_NE(item.GetKind(), 8) << item.GetName();
    });
  }
}

TEST_F(ItemKindsTest, AReadOnlyVirtualHandheldShowsItsLabel) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes every file";
  SaveHandheld(home_ + "/ro.vtb");
  ASSERT_EQ(chmod((home_ + "/ro.vtb").c_str(), 0444), 0);
  TLExchangeDocument document(home_);
  ItemHandle item = Child(Child(document.ComputerRoot(), home_), "ro.vtb");
  ASSERT_TRUE(item);
  item->Populate();  // loads the file
  EXPECT_TRUE(item->IsReadOnly());
  // The two bytes of the label stand in front of the name "ro". The second escape ends before the
  // r, which is no hex digit.
  EXPECT_EQ(item->GetDisplayName(), "\xEE\x7Bro");
  EXPECT_EQ(item->GetColumnText(3), "Read-only");
  // A writable virtual handheld in the same folder has menu 197.
  EXPECT_EQ(item->LoadContextMenu(), 203);
}

TEST_F(ItemKindsTest, TheAreasFoldersAndEntriesOfAVirtualHandheld) {
  SaveHandheld(home_ + "/work.vtb");
  TLExchangeDocument document(home_);
  ItemHandle place = Child(Child(document.ComputerRoot(), home_), "work.vtb");
  ASSERT_TRUE(place);
  place->Refresh();
  // A virtual handheld opens into exactly two areas, one for documents and one for the memory.
  ASSERT_EQ(place->Children().size(), 2u);
  ItemHandle storage = place->FindChild("eNotebooks");
  ItemHandle memory = place->FindChild("Other Data");
  ASSERT_TRUE(storage && memory);
  EXPECT_EQ(memory->GetKind(), static_cast<int>(ExchangeItemKind::AreaRoot));
  EXPECT_EQ(memory->GetColumnText(1), "Other Data");
  EXPECT_EQ(memory->LoadContextMenu(), 242);

  ItemHandle work = Child(memory, "work");
  ASSERT_TRUE(work);
  EXPECT_EQ(work->GetKind(), static_cast<int>(ExchangeItemKind::HandheldFolder));
  EXPECT_EQ(work->GetColumnText(1), "Other Data Folder");
  EXPECT_EQ(work->LoadContextMenu(), 198);
  ItemHandle num = Child(work, "num");
  ASSERT_TRUE(num);
  EXPECT_EQ(num->GetKind(), static_cast<int>(ExchangeItemKind::HandheldEntry));
  EXPECT_FALSE(num->GetColumnText(1).empty());
  EXPECT_FALSE(num->GetColumnText(2).empty());
  EXPECT_EQ(num->LoadContextMenu(), 199);
  // Entries are real items with texts and a menu of their own, but they are marked as hidden in
  // the tree.
  EXPECT_TRUE(num->IsHiddenInTree());

  ItemHandle doc = Child(storage, "doc.NBK");
  ASSERT_TRUE(doc);
  // The shown name drops the .NBK extension, while lookups still need the full name. The document
  // opens like a folder and holds m1.
  EXPECT_EQ(doc->GetDisplayName(), "doc");
  EXPECT_EQ(doc->GetColumnText(1), "eNotebook Folder");
  EXPECT_TRUE(Child(doc, "m1"));
}

TEST_F(ItemKindsTest, TheSystemFoldersOfMainMemoryAreHidden) {
  SaveHandheld(home_ + "/work.vtb");
  TLExchangeDocument document(home_);
  ItemHandle place = Child(Child(document.ComputerRoot(), home_), "work.vtb");
  ItemHandle memory = Child(place, "Other Data");
  ASSERT_TRUE(memory);
  DataStore* store = memory->GetStore();
  for (const ItemHandle& folder : memory->Children()) {
    // The placeholder can be among the children, and it stands for no folder in the store.
    if (folder == memory->Placeholder()) continue;
    // A system folder gets an item that is only marked as hidden. A reserved name must have no
    // item at all.
    EXPECT_EQ(folder->IsHidden(), store->IsSystemFolder(folder->GetName())) << folder->GetName();
    EXPECT_FALSE(store->IsReservedName(folder->GetName())) << folder->GetName();
  }
}

TEST_F(ItemKindsTest, ThePathRootMakesOneFolderPerDirectory) {
  WriteFile(home_ + "/a.xtb");
  WriteFile(home_ + "/b.tba");
  TLExchangeDocument document(home_);
  // Takes a full path, makes an item for the directory if there is none yet, and returns the
  // file's item below it. The second file is in the same directory, so it joins the first under
  // one folder.
  ItemHandle a = document.PathRoot()->CreateChild(home_ + "/a.xtb");
  ItemHandle b = document.PathRoot()->CreateChild(home_ + "/b.tba");
  ASSERT_TRUE(a && b);
  ASSERT_EQ(document.PathRoot()->Children().size(), 1u);
  ItemHandle folder = document.PathRoot()->Children()[0];
  EXPECT_EQ(folder->GetPath(), home_);
  EXPECT_EQ(folder->Children().size(), 2u);
  // Asking again for the same path returns the existing item, while an empty path or a missing
  // file gives an empty handle.
  EXPECT_EQ(document.PathRoot()->CreateChild(home_ + "/a.xtb"), a);
  EXPECT_FALSE(document.PathRoot()->CreateChild(""));
  EXPECT_FALSE(document.PathRoot()->CreateChild(home_ + "/missing.txt"));
}

TEST_F(ItemKindsTest, HostNamesKeepTheirBytesAndStayInTheirFolder) {
  const std::string odd = "\xFF\x01odd.xtb";
  WriteFile(home_ + "/" + odd);
  TLExchangeDocument document(home_);
  ItemHandle homeItem = Child(document.ComputerRoot(), home_);
  ItemHandle item = Child(homeItem, odd);
  ASSERT_TRUE(item);
  EXPECT_EQ(item->GetName(), odd);
  // Each of the two odd bytes becomes a question mark and the extension is dropped. The name and
  // the path keep the raw bytes, since the file could not be found without them.
  EXPECT_EQ(item->GetDisplayName(), "??odd");
  EXPECT_EQ(item->GetPath(), home_ + "/" + odd);
  // Names that would leave the folder make no item.
  for (const char* name : {"..", ".", "../home/x.xtb", ""}) EXPECT_FALSE(homeItem->CreateChild(name)) << name;
  // An unreadable exported data file still gives its item; its source says so when used.
  EXPECT_FALSE(item->CopyTo(nullptr, homeItem));
}

TEST(HostDisplayText, CharactersBecomeTheirHandheldCodesAndTheRestQuestionMarks) {
  // A character of a two-byte handheld code, written in UTF-8.
  uint16_t code = 0xEC01;
  while (MbCharToUnicode(code) == code || MbCharToUnicode(code) < 0x100) ++code;
  const uint16_t u = MbCharToUnicode(code);
  std::string utf8;
  // A 16-bit character needs two bytes below 0x800 and three from there on. U+4E2D, for example,
  // gives E4 from its top four bits, B8 from the middle six and AD from the last six.
  if (u < 0x800) {
    utf8 = {char(0xC0 | u >> 6), char(0x80 | (u & 0x3F))};
  } else {
    utf8 = {char(0xE0 | u >> 12), char(0x80 | (u >> 6 & 0x3F)), char(0x80 | (u & 0x3F))};
  }
  // A well-formed character without a handheld code gives one question mark for all its bytes, but
  // malformed input gives one for each byte. E0 80 AF is an overlong form of the slash, 2F, so it
  // becomes three marks and never a path separator.
  const std::pair<std::string, std::string> cases[] = {
      {"plain name", "plain name"},
      {"caf\xC3\xA9", "caf\xE9"},                       // U+00E9, a one-byte code
      {"x" + utf8 + "y", "x" + std::string{char(code >> 8), char(code & 0xFF)} + "y"},
      {"\xE4\xB8\xAD", "?"},                           // no handheld code
      {"\xFF\x01odd", "??odd"},                         // malformed, control
      {"\xC3", "?"},                                     // cut short
      {"\xE0\x80\xAF", "???"},                         // overlong
      {"\x7F", "?"},
  };
  for (const auto& [host, shown] : cases) EXPECT_EQ(ExchangeHostDisplayText(host), shown) << host;
}

TEST_F(ItemKindsTest, HostFileNamesFromHandheldTextsAreSanitised) {
  // Slashes are dropped, so "../x" becomes "..x". When nothing is left, or only "." or "..", the
  // fallback name is used. A zero byte ends the text, and the explicit length of 5 is needed to
  // get that byte into the string at all.
  const std::tuple<std::string, std::string> cases[] = {
      {"../x", "..x"}, {"/", "Tallybox1"}, {"..", "Tallybox1"}, {".", "Tallybox1"},
      {"", "Tallybox1"}, {std::string("ab\0cd", 5), "ab"}, {"My.Box", "My.Box"},
  };
  for (const auto& [text, name] : cases) EXPECT_EQ(ExchangeHostFileName(text, "Tallybox1"), name) << text;
}

TEST_F(ItemKindsTest, UniquePathsNeverNameAnExistingFile) {
  WriteFile(home_ + "/Backup.vtb");
  WriteFile(home_ + "/Backup-1.vtb");
  // Backup.vtb and Backup-1.vtb are taken, so the number goes up to 2. It is placed before the
  // extension, and a path that lacks the extension, like the next one, has it added.
  EXPECT_EQ(ExchangeUniquePath(home_ + "/Backup.vtb", ".vtb"), home_ + "/Backup-2.vtb");
  EXPECT_EQ(ExchangeUniquePath(home_ + "/New", ".vtb"), home_ + "/New.vtb");
  EXPECT_TRUE(ExchangeIsManagedFile("A.VTB"));
  EXPECT_FALSE(ExchangeIsManagedFile("a.fls"));
}

TEST_F(ItemKindsTest, TheDefaultHomeFolderIsMadeAndStored) {
  QTemporaryDir user;
  ASSERT_TRUE(user.isValid());
  const QByteArray oldHome = qgetenv("HOME");
  qputenv("HOME", user.path().toUtf8());
  qputenv("XDG_CONFIG_HOME", (user.path() + "/config").toUtf8());
  qputenv("XDG_DATA_HOME", user.path().toUtf8());
  // The resets come after the variables are set, so that the settings and the home folder are
  // worked out from the temporary user and not from values of an earlier test.
  ResetSettingsForTest();
  ExchangeResetHomeFolderForTest();
  BuildSettingsFolders("RX-TL4");
  const std::string home = ExchangeGetHomeFolder();
  EXPECT_EQ(home, user.path().toStdString() + "/Documents/NORVA/RX-TL4");
  EXPECT_TRUE(QDir(QString::fromStdString(home)).exists());
  // Asking for the home folder also stored it in the settings. The image and backups folders
  // checked next start from the same path.
  EXPECT_EQ(ProfileString("Settings", "App", kSettingHomeFolder, true).Value(), home);
  EXPECT_EQ(ExchangeLastImageFolder(), home);
  EXPECT_EQ(ExchangeBackupsFolder(), home + "/Backups");
  EXPECT_TRUE(ExchangeEnsureBackupsFolder());
  // Reset again, so that later tests do not keep paths inside a folder that is deleted when this
  // test ends.
  ResetSettingsForTest();
  ExchangeResetHomeFolderForTest();
  qputenv("HOME", oldHome);
  qunsetenv("XDG_CONFIG_HOME");
  qunsetenv("XDG_DATA_HOME");
}

}}  // namespace

namespace { inline namespace TLX_UNITY_ID {

// An old memory image file of the image's memory (version 1, written at the base we use).
void SaveMemoryImage(const VirtualImage& image, const std::string& path) {
  // The 15 characters and their zero byte fill the first 16 bytes, and the version takes bytes 16
  // to 19, lowest byte first. Growing to 24 makes room for the base address at offset 20, and the
  // memory itself follows from offset 24.
  image_test::Blob file = image_test::Text("TB MCSIMAGEFILE");
  file.push_back(0);
  file.insert(file.end(), {1, 0, 0, 0});
  file.resize(24);
  image_test::Put32(file, 20, kMcsVirtualBase);
  file.insert(file.end(), image.Memory(), image.Memory() + kMcsImageSize);
  image_test::WriteFile(path, file);
}

TEST_F(ItemKindsTest, OldImageFilesOpenLikeOneAreaAndNeverChangeTheirFiles) {
  SaveHandheld(home_ + "/flash.fls");
  {
    VirtualImage image;
    ASSERT_TRUE(image.ResetMemory());
    image_test::FillImage();
    SaveMemoryImage(image, home_ + "/memory.mcs");
    image.Discard();
  }
  SaveHandheld(home_ + "/work.vtb");
  // Kept to compare byte by byte at the end, after the item has been changed and told to save.
  const image_test::Blob before = image_test::ReadFile(home_ + "/memory.mcs");
  TLExchangeDocument document(home_);
  // Folders do not list old images: an import asks for them by their paths.
  ItemHandle homeItem = Listed(Child(document.ComputerRoot(), home_));
  EXPECT_FALSE(homeItem->FindChild(home_ + "/flash.fls"));
  ItemHandle flash = homeItem->CreateChild("flash.fls");
  ItemHandle memory = homeItem->CreateChild("memory.mcs");
  ASSERT_TRUE(flash && memory);
  EXPECT_EQ(flash->GetKind(), static_cast<int>(ExchangeItemKind::Image));
  EXPECT_EQ(flash->GetDisplayName(), "flash");
  EXPECT_EQ(flash->GetColumnText(1), home_ + "/flash.fls");
  EXPECT_EQ(flash->GetColumnText(2), "Image");
  EXPECT_EQ(flash->GetImage(), 4);
  EXPECT_EQ(flash->LoadContextMenu(), 227);
  // There is no level for areas here: the documents of the .fls file, and the memory folders of
  // the .mcs file, stand directly below the image's item.
  EXPECT_TRUE(Child(flash, "doc.NBK"));
  EXPECT_EQ(memory->GetImage(), 5);
  ItemHandle work = Child(memory, "work");
  ASSERT_TRUE(work);
  EXPECT_TRUE(Child(work, "num"));
  EXPECT_EQ(work->LoadContextMenu(), 198);
  EXPECT_EQ(homeItem->CreateChild("memory.mcs"), memory);  // asked again: the same item

  // A folder copied into the memory image is there while the program runs, never in the file.
  ItemHandle other = Child(Child(Child(homeItem, "work.vtb"), "Other Data"), "main");
  ASSERT_TRUE(other);
  {
    // Both images were filled in the same way, so "main" exists in the target already. The scope
    // covers just this paste, so its conflict setting does not reach the later steps.
    ConflictScope quiet(true);
    ASSERT_TRUE(memory->PasteCopy(nullptr, other));
  }
  // Saving is asked for on purpose: even then the file must keep its old bytes.
  memory->SaveChanges();
  EXPECT_TRUE(Child(Child(memory, "main"), "str"));
  EXPECT_EQ(image_test::ReadFile(home_ + "/memory.mcs"), before);
}

TEST_F(ItemKindsTest, TheEntrySearchFindsByFolderAndNameInItsAreaOnly) {
  SaveHandheld(home_ + "/work.vtb");
  TLExchangeDocument document(home_);
  ItemHandle place = Child(Child(document.ComputerRoot(), home_), "work.vtb");
  // Neither name has the case of the stored "work" and "num", so the search ignores case. It
  // starts at the computer root and opens the areas on its way, as none has been opened yet.
  ItemSearch found("WORK", "Num", kTagMainMemory);
  found.Run(document.ComputerRoot());
  ASSERT_TRUE(found.Found());
  EXPECT_EQ(found.Found()->GetName(), "num");
  EXPECT_EQ(found.Found()->Parent()->GetName(), "work");
  // The same folder and entry exist in main memory, but the tag limits the search to the other
  // area, so nothing is found.
  ItemSearch otherArea("work", "num", kTagStorage);
  otherArea.Run(place);
  EXPECT_FALSE(otherArea.Found());
  // In the storage area the document takes the part of the folder and its member that of the
  // entry.
  ItemSearch document_("DOC.nbk", "M1", kTagStorage);
  document_.Run(place);
  EXPECT_TRUE(document_.Found());
}

TEST_F(ItemKindsTest, DirectoriesShowAnExpandButtonOnlyForFoldersAndHandhelds) {
  for (const char* dir : {"/text", "/data", "/handheld", "/nested", "/nested/inner"}) {
    ASSERT_EQ(mkdir((home_ + dir).c_str(), 0777), 0);
  }
  WriteFile(home_ + "/text/notes.txt");
  WriteFile(home_ + "/data/a.xtb");
  WriteFile(home_ + "/handheld/b.vtb");
  TLExchangeDocument document(home_);
  ItemHandle homeItem = Listed(Child(document.ComputerRoot(), home_));
  struct Case {
    const char* name;
    bool expandable, populated;
  };
  // "text" has nothing to list, so it gets no button. "data" holds only an exported file, which is
  // listed at once, so it counts as read and needs no button either. "handheld" and "nested" hold
  // something that opens further, so they get a placeholder and stay unread until opened.
  for (const Case c : {Case{"text", false, false}, Case{"data", false, true}, Case{"handheld", true, false},
                       Case{"nested", true, false}}) {
    ItemHandle folder = homeItem->FindChild(c.name);
    ASSERT_TRUE(folder) << c.name;
    EXPECT_EQ(bool(folder->Placeholder()), c.expandable) << c.name;
    EXPECT_EQ(!folder->NeedsPopulate(), c.populated) << c.name;
  }
  EXPECT_TRUE(homeItem->FindChild("data")->FindChild("a.xtb"));
  // The package root of a drag takes directories only.
  PackageRootItem* package = new PackageRootItem(&document);
  // The handle takes charge of the bare pointer before the item is used. It is declared after the
  // document, so the item is let go first.
  ItemHandle hold(package);
  EXPECT_EQ(package->CreateChild(home_ + "/data")->GetKind(), static_cast<int>(ExchangeItemKind::ComputerPathFolder));
  EXPECT_FALSE(package->CreateChild(home_ + "/data/a.xtb"));
}

TEST_F(ItemKindsTest, ComputerFoldersTakeTheLongestNameTheFileSystemAllows) {
  ASSERT_EQ(mkdir((home_ + "/sub").c_str(), 0777), 0);
  TLExchangeDocument document(home_);
  ItemHandle homeItem = Listed(Child(document.ComputerRoot(), home_));
  ItemHandle sub = homeItem->FindChild("sub");
  ASSERT_TRUE(sub);
  // The two folders are of different kinds, a path folder and a computer folder, and both must
  // report the limit of their store.
  for (const ItemHandle& folder : {homeItem, sub}) {
    ASSERT_NE(folder->GetFolderNamingStore(), nullptr) << folder->GetName();
    EXPECT_EQ(folder->GetMaxFolderNameLength(), folder->GetFolderNamingStore()->MaxNameLength()) << folder->GetName();
    EXPECT_EQ(folder->GetMaxFolderNameLength(), 255) << folder->GetName();
  }
  // One name of the limit's length is made; one byte more is refused by the system.
  const int limit = sub->GetMaxFolderNameLength();
  // Asks the file system itself with a real directory, so the reported limit is checked from both
  // sides: 255 bytes pass and 256 fail.
  EXPECT_EQ(mkdir((home_ + "/sub/" + std::string(static_cast<size_t>(limit), 'n')).c_str(), 0777), 0);
  EXPECT_NE(mkdir((home_ + "/sub/" + std::string(static_cast<size_t>(limit) + 1, 'n')).c_str(), 0777), 0);
}

// The settings of a user of its own, for the tests that read "LastDocumentPath".
class ActiveImageTest : public ItemKindsTest {
 protected:
  void SetUp() override {
    ItemKindsTest::SetUp();
    ASSERT_TRUE(user_.isValid());
    oldHome_ = qgetenv("HOME");
    qputenv("HOME", user_.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (user_.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", user_.path().toUtf8());
    ResetSettingsForTest();
    BuildSettingsFolders("RX-TL4");
    // Stops the test unless the settings folder lies below the temporary user's folder, because
    // the test goes on to write to the settings.
    ASSERT_EQ(GetSettingsFolder().rfind(user_.path().toStdString(), 0), 0u);
  }
  void TearDown() override {
    // The settings are reset before the variables are put back and the temporary folder goes away.
    ResetSettingsForTest();
    qputenv("HOME", oldHome_);
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DATA_HOME");
    ItemKindsTest::TearDown();
  }
  QTemporaryDir user_;
  QByteArray oldHome_;
};

TEST_F(ActiveImageTest, TheActiveImagesFileIsNotMadeTwiceAndHasItsOwnItem) {
  SaveHandheld(home_ + "/x.vtb");
  SaveHandheld(home_ + "/work.vtb");
  // Has to be written before the home folder is read, since the reading compares the files with
  // this path.
  WriteLastDocumentPath(home_ + "/x.vtb");
  TLExchangeDocument document(home_);
  ItemHandle root = document.ComputerRoot();
  root->Refresh();
  ItemHandle homeItem = root->FindChild(home_);
  std::vector<std::string> met;
  {
    EventLog log(root.get(), {ItemEvent::kMetActiveImage});
    homeItem->Refresh();
    // Copied out because the log ends with this block and should hear only the refresh.
    met = log.events;
  }
  // Instead of making an item for the active file, the home folder reports that it met it. The
  // other file gets its item as usual.
  EXPECT_EQ(met, std::vector<std::string>{"10 " + home_});
  EXPECT_FALSE(homeItem->FindChild("x.vtb"));
  ItemHandle work = homeItem->FindChild("work.vtb");
  ASSERT_TRUE(work);
  EXPECT_TRUE(work->CanDelete());

  ItemHandle active = document.ActiveImageItem();
  ASSERT_TRUE(active);
  // Asked twice, the document returns the same item and does not make a second one.
  EXPECT_EQ(document.ActiveImageItem(), active);
  EXPECT_EQ(active->GetName(), "x.vtb");
  EXPECT_EQ(active->GetDisplayName(), "x");
  EXPECT_EQ(active->GetPath(), home_ + "/x.vtb");
  // The active image is its own root and not a child of the home folder, although its path lies
  // inside it.
  EXPECT_EQ(active->GetRoot(), active);
  active->SetSelectedItem(active);  // held uncounted: the document still frees it
  EXPECT_EQ(active->GetSelectedItem(), active);
  // The active image can be neither deleted nor renamed, nor does it accept another handheld,
  // while work.vtb can be deleted and renamed.
  EXPECT_FALSE(active->CanDelete());
  EXPECT_FALSE(active->CanRename());
  EXPECT_FALSE(active->CanAccept(work));
  EventLog log(active.get(), {ItemEvent::kChildrenListed});
  active->Populate();
  EXPECT_FALSE(log.events.empty());

  // Renamed, a virtual handheld keeps its folder and its extension.
  ASSERT_TRUE(work->Rename("home"));
  EXPECT_EQ(work->GetName(), "home.vtb");
  EXPECT_EQ(access((home_ + "/home.vtb").c_str(), F_OK), 0);
  EXPECT_NE(access((home_ + "/work.vtb").c_str(), F_OK), 0);
}

}}  // namespace

namespace { inline namespace TLX_UNITY_ID {

TEST_F(ItemKindsTest, NewFoldersAreNamedAndCheckedByTheStoreThatHoldsThem) {
  SaveHandheld(home_ + "/work.vtb");
  TLExchangeDocument document(home_);
  ScriptedPrompts prompts;
  ExchangeSetPrompts(&prompts);
  ItemHandle homeItem = Listed(Child(document.ComputerRoot(), home_));
  ItemHandle place = Child(homeItem, "work.vtb");
  ItemHandle memory = Child(place, "Other Data");
  ItemHandle storage = Child(place, "eNotebooks");
  // Main memory suggests a name without a space and cut to eight characters. The storage area and
  // the computer folder suggest the full text.
  EXPECT_EQ(memory->GetNewFolderName(), "NewFolde");
  EXPECT_EQ(storage->GetNewFolderName(), "New Folder");
  EXPECT_EQ(homeItem->GetNewFolderName(), "New Folder");
  EXPECT_EQ(storage->GetFolderNameSuffix(), ".NBK");
  EXPECT_EQ(memory->GetFolderNameSuffix(), "");
  // The check shows a message only when it refuses, so no prompt may have appeared after the two
  // good names. The slash in "a/b" then gives exactly one.
  EXPECT_TRUE(ExchangeCheckNewFolderName(*memory, "data"));
  EXPECT_TRUE(ExchangeCheckNewFolderName(*homeItem, "Data"));
  EXPECT_TRUE(prompts.shown.empty());
  EXPECT_FALSE(ExchangeCheckNewFolderName(*homeItem, "a/b"));
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].text, "Invalid folder name");
  // Entries hold no folders.
  EXPECT_FALSE(Child(memory, "work")->CheckNewFolderName("x"));
  // The prompts object is local to this test, so the global pointer to it must not outlive it.
  ExchangeSetPrompts(nullptr);
}

}}  // namespace
