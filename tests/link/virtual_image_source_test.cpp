// The virtual-image source: records and statuses, messages, copies between two sources, saving.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "link/link_hooks.h"
#include "link/link_operation.h"
#include "link/store_records.h"
#include "link/virtual_image_source.h"
#include "storage/image_fixture.h"
#include "storage/mcs_folder.h"
#include "storage/store_error_messages.h"
#include "storage/system_vars.h"
#include "store_item_double.h"

namespace { inline namespace TLX_UNITY_ID {

using image_test::Blob;

// Records the errors the link shows.
class RecordingPrompt : public LinkPrompt {
 public:
  // Joins title and text into one string, which is why the expected messages below begin with
  // "Error: ".
  void ShowError(std::string_view title, std::string_view text) override {
    shown.push_back(std::string(title) + ": " + std::string(text));
  }
  std::vector<std::string> shown;
};

class ImageSourceTest : public VirtualImageTest {
 protected:
  // Builds an image file with a throwaway image, then opens the source on that file. What the
  // tests see has thus been through a save and a load, and path_ holds the state that a dropped
  // change falls back to.
  void SetUp() override {
    VirtualImageTest::SetUp();
    LinkResetGlobals();
    LinkSetPrompt(&prompt_);
    path_ = dir_.File("a.vtb");
    VirtualImage image;
    ASSERT_TRUE(image.ResetMemory());
    // FillImage is given no image: it fills the current one, which ResetMemory has just made this
    // one.
    image_test::FillImage();
    ASSERT_EQ(image.CreateDocument("doc.NBK"), 0);
    ASSERT_EQ(image.CreateMember("doc.NBK\\m1"), 0);
    // The read-only member m1 is what the document tests expect to be answered as locked and
    // listed with "L".
    ASSERT_EQ(image.SetMemberAttributes("doc.NBK\\m1", kNbkReadOnlyAttribute), 0);
    ASSERT_EQ(image.SaveToFile(path_.c_str()), 1);
    image.Discard();
    source_ = VirtualImageSource::ForFile(path_);
  }
  void TearDown() override {
    source_.reset();
    LinkResetGlobals();
    VirtualImageTest::TearDown();
  }
  // Offers a variable to a folder and hands back the status. The record names folder "x" on
  // purpose: the target item decides where the variable goes, not the record. Status starts at
  // 0xEE so that a call that doesn't set it is noticed.
  uint8_t Offer(const std::string& folder, const std::string& name, bool* accepted, uint32_t size = 12) {
    StoreItemDouble target = FolderItem(folder);
    uint8_t status = 0xEE;
    *accepted = source_->OfferVariable({nullptr, &target}, VariableDescription{"x", name, size, 1, false}.ToBytes(),
                                       name, &status, true);
    return status;
  }
  // Uses EXPECT because an ASSERT can't be used in a function that returns a value; after a
  // failure the caller gets whatever bytes were filled in. It hides the base class's Describe of a
  // whole image, which has to be called by its qualified name.
  ByteVector Describe(const std::string& folder, const std::string& name) {
    StoreItemDouble item = Variable(folder, name);
    ByteVector d;
    EXPECT_TRUE(source_->DescribeVariable({nullptr, &item}, &d, true)) << folder << "\\" << name;
    return d;
  }

  RecordingPrompt prompt_;
  std::string path_;
  std::shared_ptr<VirtualImageSource> source_;
};

TEST_F(ImageSourceTest, OffersAnswerTheStatusTable) {
  // The Mcs calls take no image and work on the current one, so the source's image is selected for
  // the length of the test.
  McsImageSelection selection(source_->Image()->Memory());
  ASSERT_EQ(McsSetVariableFlags("main", "int", kMcsNoAccess), kMcsOk);
  ASSERT_EQ(McsSetVariableFlags("main", "flt", kMcsNoWrite), kMcsOk);
  ASSERT_EQ(McsLockVariable("main", "str"), kMcsOk);
  bool accepted = false;
  // The status and the result are separate answers. Locked, protected, inaccessible and existing
  // variables still give true, leaving the decision to the caller; a missing folder gives false
  // because there is nowhere to write.
  const std::tuple<const char*, const char*, uint8_t, bool> cases[] = {
      {"main", "num", kOfferExists, true},  {"main", "str", kOfferLocked, true},
      {"main", "int", kOfferNoAccess, true}, {"main", "flt", kOfferProtected, true},
      {"main", "fresh", kOfferFree, true},  {"nofolder", "x", kOfferNoFolder, false},
  };
  for (const auto& [folder, name, status, ok] : cases) {
    EXPECT_EQ(Offer(folder, name, &accepted), status) << name;
    EXPECT_EQ(accepted, ok) << name;
  }
  // A variable as large as the whole image can't fit beside what is stored there, so the offer
  // itself is refused.
  EXPECT_EQ(Offer("main", "huge", &accepted, kMcsImageSize), kOfferNoMemory);
  EXPECT_FALSE(accepted);
  // A description that cannot be read is refused.
  StoreItemDouble target = FolderItem("main");
  uint8_t status = 0;
  // The target folder exists, so the refusal can come only from the 48 zero bytes, which don't
  // form a readable record.
  EXPECT_FALSE(source_->OfferVariable({nullptr, &target}, ByteVector(48, 0), "x", &status, true));
  EXPECT_EQ(status, kOfferRefused);
}

TEST_F(ImageSourceTest, DocumentOffersAnswerTheStatusTable) {
  StoreItemDouble doc(ExchangeItemKind::HandheldFolder, "doc.NBK", "doc.NBK");
  const ByteVector header = StorageEntryHeader{10, 'b', false, true, "x"}.ToBytes();
  uint8_t status = 0;
  // The name argument picks the member, not the "x" in the header: the same header gets three
  // different answers below.
  EXPECT_TRUE(source_->OfferDocument({nullptr, &doc}, header, "m1", &status, true));
  EXPECT_EQ(status, kOfferLocked);
  EXPECT_TRUE(source_->OfferDocument({nullptr, &doc}, header, "new", &status, true));
  EXPECT_EQ(status, kOfferFree);
  VirtualImage* image = source_->Image();
  ASSERT_EQ(image->CreateMember("doc.NBK\\m2"), 0);
  EXPECT_TRUE(source_->OfferDocument({nullptr, &doc}, header, "m2", &status, true));
  EXPECT_EQ(status, kOfferExists);
  // Asks the image for its count on each round instead of computing it from i, because entries
  // exist before the loop starts. At kNbkMaxEntries a new name no longer finds room.
  for (int i = 0; image->EntryCount() < kNbkMaxEntries; ++i) {
    ASSERT_EQ(image->CreateMember("doc.NBK\\f" + std::to_string(i)), 0);
  }
  EXPECT_FALSE(source_->OfferDocument({nullptr, &doc}, header, "one more", &status, true));
  EXPECT_EQ(status, kOfferFolderFull);
}

TEST_F(ImageSourceTest, DescribingAProtectedVariableLeavesItsFlags) {
  const ByteVector d = Describe("work", "cplx");
  auto record = VariableDescription::FromBytes(d);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->folder, "work");
  EXPECT_EQ(record->size, 24u);
  EXPECT_EQ(record->type, 2);
  McsImageSelection selection(source_->Image()->Memory());
  uint8_t flags = 0;
  ASSERT_EQ(McsGetVariableFlags("work", "cplx", &flags), kMcsOk);
  // Exact equality: describing must neither clear the protection nor leave another flag behind.
  // The same check is repeated after the data are read.
  EXPECT_EQ(flags, kMcsProtected);
  // The variable num in "work" is locked, and the record shows that as an 'L' at byte 37.
  EXPECT_EQ(Describe("work", "num")[37], 'L');
  StoreItemDouble item = Variable("work", "cplx");
  ByteVector data;
  ASSERT_TRUE(source_->ReadVariable({nullptr, &item}, &data));
  EXPECT_EQ(data, image_test::Ramp(24));
  ASSERT_EQ(McsGetVariableFlags("work", "cplx", &flags), kMcsOk);
  EXPECT_EQ(flags, kMcsProtected);
}

TEST_F(ImageSourceTest, ALockedDescriptionWritesALockedVariable) {
  StoreItemDouble folder = FolderItem("empty");
  // The record names "main" but the target item is "empty". The variable must land in "empty", and
  // describing it there gives a record with that folder and with the lock kept.
  const ByteVector d = VariableDescription{"main", "v", 8, 3, true}.ToBytes();
  ASSERT_TRUE(source_->WriteVariable({nullptr, &folder}, d, image_test::Ramp(8), "v"));
  const ByteVector expected = VariableDescription{"empty", "v", 8, 3, true}.ToBytes();
  EXPECT_EQ(Describe("empty", "v"), expected);
  // The write has changed the image in memory; the file follows with CommitChanges.
  EXPECT_TRUE(source_->Image()->IsModified());
  // Data shorter than the description states is not written.
  EXPECT_FALSE(source_->WriteVariable({nullptr, &folder}, d, image_test::Ramp(4), "w"));
}

TEST_F(ImageSourceTest, SummaryOfSystemIsPassedOver) {
  StoreItemDouble summary = Variable("system", "summary");
  StoreItemDouble system = FolderItem("system");
  // Sets the state that later changes are measured against, so the check at the end sees just what
  // the calls below did.
  source_->Image()->TakeSnapshot();
  ByteVector bytes;
  uint8_t status = 0xEE;
  // Success with no bytes: a copy of the whole folder goes on past this variable instead of
  // stopping with an error.
  EXPECT_TRUE(source_->DescribeVariable({nullptr, &summary}, &bytes, false));
  EXPECT_TRUE(source_->ReadVariable({nullptr, &summary}, &bytes));
  EXPECT_TRUE(bytes.empty());
  EXPECT_TRUE(source_->OfferVariable({nullptr, &system}, Describe("main", "num"), "summary", &status, true));
  EXPECT_EQ(status, kOfferFree);
  // Answers true without storing anything, as the unmodified image and the unset SystemWritten
  // below confirm. A real write into "system" would lead to an upgrade at the next commit.
  EXPECT_TRUE(source_->WriteVariable({nullptr, &system}, Describe("main", "num"), image_test::Ramp(12), "summary"));
  EXPECT_FALSE(source_->Image()->IsModified());
  EXPECT_FALSE(source_->SystemWritten());
}

TEST_F(ImageSourceTest, EmptyDocumentsAndDeleteMessages) {
  StoreItemDouble doc(ExchangeItemKind::HandheldFolder, "doc.NBK", "doc.NBK");
  const ByteVector header = StorageEntryHeader{0, 'b', false, true, "doc.NBK\\e"}.ToBytes();
  // An empty document is valid: the header states 0 bytes and the data are empty, so the lengths
  // agree.
  ASSERT_TRUE(source_->WriteDocument({nullptr, &doc}, header, {}, "e"));
  // Starts at 99 so that the 0 checked below must come from the call.
  uint32_t size = 99;
  uint8_t type = 0, attributes = 0;
  ASSERT_EQ(source_->Image()->GetMemberInfo("doc.NBK\\e", &size, &type, &attributes), 0);
  EXPECT_EQ(size, 0u);
  StoreItemDouble member(ExchangeItemKind::HandheldEntry, "", "e", "doc.NBK");
  ByteVector out;
  ASSERT_TRUE(source_->DescribeDocument({nullptr, &member}, &out, true));
  // The described header carries the full path with the folder, although the item holds name and
  // folder apart.
  EXPECT_EQ(StorageEntryHeader::FromBytes(out)->name, "doc.NBK\\e");
  EXPECT_TRUE(source_->ReadDocument({nullptr, &member}, &out));
  EXPECT_TRUE(out.empty());

  {
    McsImageSelection selection(source_->Image()->Memory());
    // Makes the folder current so that its deletion is refused for that reason alone: it is empty
    // and can be deleted once "main" is current again, as the last line shows. The selection ends
    // with the block, so the source's calls don't depend on it.
    ASSERT_EQ(McsSetCurrentFolder("empty"), kMcsOk);
  }
  StoreItemDouble current = FolderItem("empty");
  StoreItemDouble work = FolderItem("work");
  EXPECT_FALSE(source_->DeleteFolder({nullptr, &current}));
  EXPECT_EQ(prompt_.shown.back(), "Error: Folder empty is the current folder");
  EXPECT_FALSE(source_->DeleteFolder({nullptr, &work}));
  EXPECT_EQ(prompt_.shown.back(), "Error: Folder work is not empty");
  StoreItemDouble system = FolderItem("system");
  EXPECT_FALSE(source_->DeleteFolder({nullptr, &system}));
  EXPECT_EQ(prompt_.shown.back(), "Error: Folder system is a system folder");
  StoreItemDouble locked = Variable("work", "num");
  EXPECT_FALSE(source_->DeleteVariable({nullptr, &locked}));
  EXPECT_EQ(prompt_.shown.back(), "Error: Variable num is locked");
  StoreItemDouble gone = Variable("work", "nothere");
  // A variable that doesn't exist gets the general message, while a locked one is told its own
  // reason.
  EXPECT_FALSE(source_->DeleteVariable({nullptr, &gone}));
  EXPECT_EQ(prompt_.shown.back(), "Error: Variable nothere cannot be deleted");
  {
    McsImageSelection selection(source_->Image()->Memory());
    ASSERT_EQ(McsSetCurrentFolder("main"), kMcsOk);
  }
  EXPECT_TRUE(source_->DeleteFolder({nullptr, &current}));
}

TEST_F(ImageSourceTest, ListsFoldersVariablesAndDocuments) {
  // An area root with an empty path asks for the top level, so the rows are folders. Listing with
  // a folder item gives that folder's contents.
  StoreItemDouble area(ExchangeItemKind::AreaRoot, "");
  ASSERT_TRUE(source_->ListMainMemory({nullptr, &area}));
  EXPECT_EQ(area.rows.front().name, "system");
  StoreItemDouble work = FolderItem("work");
  ASSERT_TRUE(source_->ListMainMemory({nullptr, &work}));
  EXPECT_NE(std::find(work.Rows().begin(), work.Rows().end(), "num 12 Expression L"), work.Rows().end());
  StoreItemDouble storage(ExchangeItemKind::AreaRoot, "");
  ASSERT_TRUE(source_->ListStorage({nullptr, &storage}));
  // Folders of the storage are listed with size 0 and type D; the members inside get their own
  // type and an attribute, L for the read-only m1.
  EXPECT_EQ(storage.Rows(), (std::vector<std::string>{"doc.NBK 0 D U", "main.NBK 0 D U"}));
  StoreItemDouble doc(ExchangeItemKind::HandheldFolder, "doc.NBK", "doc.NBK");
  ASSERT_TRUE(source_->ListStorage({nullptr, &doc}));
  EXPECT_EQ(doc.Rows(), std::vector<std::string>{"m1 0 b L"});
  // A single entry has nothing below it. Listing it fails rather than giving an empty list that
  // would look like an empty folder.
  StoreItemDouble other(ExchangeItemKind::HandheldEntry, "");
  EXPECT_FALSE(source_->ListMainMemory({nullptr, &other}));
}

// Copies every variable and document of one source into another through the record calls.
void CopyAll(VirtualImageSource& from, VirtualImageSource& to) {
  StoreItemDouble area(ExchangeItemKind::AreaRoot, "");
  ASSERT_TRUE(from.ListMainMemory({nullptr, &area}));
  for (const EntryRecord& folderRow : area.rows) {
    // Leaves the target's own system data in place, and with them the folders whose names begin
    // with '@'.
    if (folderRow.name == "system" || folderRow.name[0] == '@') continue;
    StoreItemDouble folder = FolderItem(folderRow.name);
    StoreItemDouble target = FolderItem(folderRow.name);
    // A freshly reset image already has "main", so creating a folder that exists must count as
    // success. The same goes for "main.NBK" in the storage loop.
    ASSERT_TRUE(to.CreateFolder({nullptr, &target}, folderRow.name));
    ASSERT_TRUE(from.ListMainMemory({nullptr, &folder}));
    for (const EntryRecord& row : folder.rows) {
      StoreItemDouble item = Variable(folderRow.name, row.name);
      ByteVector d, data;
      uint8_t status = 0;
      ASSERT_TRUE(from.DescribeVariable({nullptr, &item}, &d, true)) << row.name;
      // Checks the result and not the status, so an offer of a variable that is already there
      // would pass and be overwritten.
      ASSERT_TRUE(to.OfferVariable({nullptr, &target}, d, row.name, &status, true)) << row.name;
      ASSERT_TRUE(from.ReadVariable({nullptr, &item}, &data)) << row.name;
      ASSERT_TRUE(to.WriteVariable({nullptr, &target}, d, data, row.name)) << row.name;
    }
  }
  StoreItemDouble storage(ExchangeItemKind::AreaRoot, "");
  ASSERT_TRUE(from.ListStorage({nullptr, &storage}));
  for (const EntryRecord& docRow : storage.rows) {
    StoreItemDouble doc(ExchangeItemKind::HandheldFolder, docRow.name, docRow.name);
    ASSERT_TRUE(to.CreateStorageFolder({nullptr, &doc}, docRow.name));
    ASSERT_TRUE(from.ListStorage({nullptr, &doc}));
    for (const EntryRecord& row : doc.rows) {
      StoreItemDouble member(ExchangeItemKind::HandheldEntry, "", row.name, docRow.name);
      ByteVector header, data;
      uint8_t status = 0;
      ASSERT_TRUE(from.DescribeDocument({nullptr, &member}, &header, true));
      ASSERT_TRUE(to.OfferDocument({nullptr, &doc}, header, row.name, &status, true));
      ASSERT_TRUE(from.ReadDocument({nullptr, &member}, &data));
      ASSERT_TRUE(to.WriteDocument({nullptr, &doc}, header, data, row.name));
    }
  }
}

TEST_F(ImageSourceTest, EveryVariableTypeAndDocumentCopiesAndSavesByteForByte) {
  {
    NbkHandle* handle = nullptr;
    VirtualImage* image = source_->Image();
    ASSERT_EQ(image->CreateMember("doc.NBK\\m3"), 0);
    // Gives the copy a document with contents, 700 bytes, since m1 from SetUp is empty. The handle
    // has to be closed before the source's image is read by the copy.
    ASSERT_EQ(image->OpenMember("doc.NBK\\m3", kNbkModeRewrite, &handle), 0);
    const Blob bytes = image_test::Ramp(700);
    ASSERT_EQ(image->WriteMember(handle, bytes.data(), 700), 700);
    image->CloseMember(handle);
  }
  const std::string copyPath = dir_.File("b.vtb");
  {
    // The target starts as a saved, freshly reset image, because a source is opened from a file.
    VirtualImage fresh;
    ASSERT_TRUE(fresh.ResetMemory());
    ASSERT_EQ(fresh.SaveToFile(copyPath.c_str()), 1);
    fresh.Discard();
  }
  auto copy = VirtualImageSource::ForFile(copyPath);
  CopyAll(*source_, *copy);
  EXPECT_EQ(copy->CommitChanges(), 1);
  copy.reset();
  // Loaded anew from the disk, so the comparison covers the save and the load as well as the copy.
  VirtualImage loaded;
  ASSERT_EQ(loaded.LoadFromFile(copyPath.c_str()), 1);
  VirtualImage* original = source_->Image();
  for (const char* folder : {"main", "work", "empty"}) {
    StoreItemDouble a = FolderItem(folder), b = FolderItem(folder);
    ASSERT_TRUE(source_->ListMainMemory({nullptr, &a}));
    for (const EntryRecord& row : a.rows) {
      McsImageSelection one(original->Memory());
      uint8_t* data = nullptr;
      uint32_t size = 0;
      uint8_t type = 0;
      ASSERT_EQ(McsFindVariable(folder, row.name.c_str(), &type, nullptr, &data, &size), kMcsOk);
      // Copied out before the other image is selected, since data points to the variable's bytes
      // and not to a copy. The two selections are undone in reverse order at the end of the round.
      const Blob expected(data, data + size);
      McsImageSelection two(loaded.Memory());
      uint8_t* copied = nullptr;
      uint32_t copiedSize = 0;
      uint8_t copiedType = 0;
      ASSERT_EQ(McsFindVariable(folder, row.name.c_str(), &copiedType, nullptr, &copied, &copiedSize), kMcsOk)
          << row.name;
      EXPECT_EQ(copiedType, type) << row.name;
      EXPECT_EQ(Blob(copied, copied + copiedSize), expected) << folder << "\\" << row.name;
    }
  }
  EXPECT_EQ(VirtualImageTest::Describe(loaded), VirtualImageTest::Describe(*original));
}

TEST_F(ImageSourceTest, OldImagesAreVersionTwoAndNeverSaved) {
  EXPECT_EQ(source_->VersionMajor(), 3);
  const std::string mcs = dir_.File("old.mcs");
  image_test::WriteFile(mcs, image_test::Text("not really an image"));
  // The text in the file is no image, yet the version is 2: it follows from the file and not from
  // its contents.
  auto old = VirtualImageSource::ForFile(mcs);
  EXPECT_EQ(old->VersionMajor(), 2);
  old->CommitChanges();
  EXPECT_EQ(image_test::ReadFile(mcs), image_test::Text("not really an image"));
}

TEST_F(ImageSourceTest, AFileThatFailsToLoadIsNeverOverwritten) {
  const std::string bad = dir_.File("bad.vtb");
  image_test::WriteFile(bad, image_test::Text("garbage"));
  auto broken = VirtualImageSource::ForFile(bad);
  StoreItemDouble area(ExchangeItemKind::AreaRoot, "");
  EXPECT_FALSE(broken->ListMainMemory({nullptr, &area}));
  // The second use fails as well but adds no message, so a listing that is repeated doesn't show
  // the same error again.
  EXPECT_FALSE(broken->ListMainMemory({nullptr, &area}));
  ASSERT_EQ(prompt_.shown.size(), 1u);  // said once
  // Finding the text at position 0 means the message begins with it. The reason after the colon is
  // left open.
  EXPECT_EQ(prompt_.shown[0].rfind("Error: Unable to open " + bad + ": ", 0), 0u) << prompt_.shown[0];
  StoreItemDouble main = FolderItem("main");
  uint8_t status = 0;
  // The record comes from the sound source_, so the refusals here are due to the broken source and
  // not to a bad record.
  EXPECT_FALSE(broken->OfferVariable({nullptr, &main}, Describe("main", "num"), "x", &status, true));
  EXPECT_FALSE(broken->WriteVariable({nullptr, &main}, Describe("main", "num"), image_test::Ramp(12), "x"));
  broken->CommitChanges();
  EXPECT_EQ(image_test::ReadFile(bad), image_test::Text("garbage"));
  // Mended on the disk: the next use loads it.
  std::filesystem::copy_file(path_, bad, std::filesystem::copy_options::overwrite_existing);
  // A failed load is not held against the file for good: the same source object tries again and
  // now succeeds.
  EXPECT_TRUE(broken->ListMainMemory({nullptr, &area}));
}

class ImageSavingTest : public ImageSourceTest {
 protected:
  // The type is written as struct stat because the function of the same name hides it.
  struct stat Stat() {
    struct stat info {};
    stat(path_.c_str(), &info);
    return info;
  }
};

TEST_F(ImageSavingTest, AnUnchangedImageIsNotWritten) {
  // Loads the image, so that the commit has one in hand and must decide that it is unchanged.
  ASSERT_TRUE(source_->Image());
  const Blob before = image_test::ReadFile(path_);
  const struct stat was = Stat();
  // Long enough for a rewrite to get another modification time. Equal contents alone would not
  // reveal a file that was written again with the same bytes.
  usleep(20000);
  // Having nothing to save counts as success, 1, the same answer as a save that worked.
  EXPECT_EQ(source_->CommitChanges(), 1);
  EXPECT_EQ(image_test::ReadFile(path_), before);
  EXPECT_EQ(Stat().st_mtim.tv_nsec, was.st_mtim.tv_nsec);
  EXPECT_EQ(Stat().st_ino, was.st_ino);
}

TEST_F(ImageSavingTest, ASameSizeOverwriteIsSaved) {
  StoreItemDouble main = FolderItem("main");
  const ByteVector d = Describe("main", "num");
  // Twelve bytes replace twelve, so sizes and layout stay the same and the change shows only in
  // the contents.
  ASSERT_TRUE(source_->WriteVariable({nullptr, &main}, d, Blob(12, 0x77), "num"));
  ASSERT_EQ(source_->CommitChanges(), 1);
  VirtualImage loaded;
  ASSERT_EQ(loaded.LoadFromFile(path_.c_str()), 1);
  McsImageSelection selection(loaded.Memory());
  Blob data(12);
  ASSERT_EQ(McsReadBytes("main", "num", 0, 12, data.data()), kMcsOk);
  EXPECT_EQ(data, Blob(12, 0x77));
}

// Writes "_osver" = 9 into "system" through the source and commits; answers the saved version.
DecimalNumber WriteVersionAndCommit(VirtualImageSource& source, const std::string& path) {
  StoreItemDouble system = FolderItem("system");
  DecimalNumber ninetyNine;
  BcdFromDigit(&ninetyNine, 9);  // any version the upgrade would not leave
  // The number's 12 bytes are taken as they lie in memory, matching the size stated in the record.
  const Blob bytes(reinterpret_cast<const uint8_t*>(&ninetyNine), reinterpret_cast<const uint8_t*>(&ninetyNine) + 12);
  EXPECT_TRUE(source.WriteVariable({nullptr, &system}, VariableDescription{"system", "_osver", 12, 1, false}.ToBytes(),
                                   bytes, "_osver"));
  struct stat before {}, after {};
  stat(path.c_str(), &before);
  source.CommitChanges();
  stat(path.c_str(), &after);
  EXPECT_NE(after.st_ino, before.st_ino);  // saved: a new file took the old one's place
  // What was saved (a load would upgrade old system data itself).
  McsImageSelection selection(source.Image()->Memory());
  return McsReadOsVersion();
}

TEST_F(ImageSavingTest, AWriteIntoSystemOutsideAHoldUpgradesBeforeSaving) {
  const DecimalNumber current = SysCurrentOsVersion();
  const DecimalNumber saved = WriteVersionAndCommit(*source_, path_);
  // The 9 that was written is gone: the commit brought the system data to the current version
  // before saving them.
  EXPECT_EQ(std::memcmp(&saved, &current, sizeof saved), 0);
  // The commit also clears the mark, so the next one doesn't upgrade again without a new write
  // into "system".
  EXPECT_FALSE(source_->SystemWritten());

  // Comes after the first half because the hold is not ended here. Under it the same write and
  // commit keep the 9.
  source_->BeginHold();
  const DecimalNumber held = WriteVersionAndCommit(*source_, path_);
  DecimalNumber nine;
  BcdFromDigit(&nine, 9);
  EXPECT_EQ(std::memcmp(&held, &nine, sizeof held), 0);  // a restore's own system data stay
}

TEST_F(ImageSavingTest, AReadOnlySourceDropsItsChangeWithoutAMessage) {
  const Blob before = image_test::ReadFile(path_);
  StoreItemDouble main = FolderItem("main");
  ASSERT_TRUE(source_->WriteVariable({nullptr, &main}, Describe("main", "num"), Blob(12, 0x77), "num"));
  // Set after the write, so there is a change to drop. The commit leaves the file alone and shows
  // no message, and the next read gets the old data.
  source_->SetReadOnly(true);
  source_->CommitChanges();
  EXPECT_EQ(image_test::ReadFile(path_), before);
  EXPECT_TRUE(prompt_.shown.empty());
  StoreItemDouble num = Variable("main", "num");
  ByteVector data;
  ASSERT_TRUE(source_->ReadVariable({nullptr, &num}, &data));
  EXPECT_EQ(data, image_test::Ramp(12));  // reloaded from the file
}

TEST_F(ImageSavingTest, AFailedSaveIsReportedAndTheFileReloaded) {
  const Blob before = image_test::ReadFile(path_);
  StoreItemDouble main = FolderItem("main");
  ASSERT_TRUE(source_->WriteVariable({nullptr, &main}, Describe("main", "num"), Blob(12, 0x77), "num"));
  // Even root cannot write past the file-size limit.
  struct rlimit old {};
  getrlimit(RLIMIT_FSIZE, &old);
  struct rlimit small = old;
  // Lowers the soft limit and keeps the hard one, since a process without privileges could not
  // raise a hard limit again.
  small.rlim_cur = 64;
  // Going past the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets the
  // write fail with an error that the source can report.
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  source_->CommitChanges();
  // The limit holds for the whole process, so it is put back before the checks, where a failed
  // ASSERT would leave the test early.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);
  ASSERT_EQ(prompt_.shown.size(), 1u);
  EXPECT_EQ(prompt_.shown[0], "Error: Unable to save changes to " + path_);
  // The failed save has left the old file whole. The source then drops its change and reads the 12
  // old bytes from that file.
  EXPECT_EQ(image_test::ReadFile(path_), before);
  StoreItemDouble num = Variable("main", "num");
  ByteVector data;
  ASSERT_TRUE(source_->ReadVariable({nullptr, &num}, &data));
  EXPECT_EQ(data, image_test::Ramp(12));
}

TEST_F(ImageSavingTest, WritabilityFollowsTheFileAndItsFolder) {
  bool exists = true;
  EXPECT_FALSE(ImageFileWritable(dir_.File("missing.vtb"), &exists));
  EXPECT_FALSE(exists);
  EXPECT_TRUE(ImageFileWritable(path_));
  // The checks above hold for root too; those below depend on permission bits, which root is not
  // held to.
  if (geteuid() == 0) GTEST_SKIP() << "permission bits do not bind root";
  chmod(path_.c_str(), 0444);
  EXPECT_FALSE(ImageFileWritable(path_));
  EXPECT_TRUE(VirtualImageSource::ForFile(path_)->IsReadOnly());
  chmod(path_.c_str(), 0644);
  chmod(dir_.Path().c_str(), 0555);
  // The file itself may be written again, but not its folder. A save puts a new file in the old
  // one's place, and that needs a writable folder.
  EXPECT_FALSE(ImageFileWritable(path_));
  // Put back so that the files in the temporary folder can be removed. The checks before it are
  // EXPECTs, so a failure can't skip this line.
  chmod(dir_.Path().c_str(), 0755);
}

}}  // namespace

namespace { inline namespace TLX_UNITY_ID {

TEST_F(ImageSourceTest, DamagedVariablesAreListedOnceAndNeverHandedOut) {
  const std::string path = dir_.File("damaged.vtb");
  {
    VirtualImage image;
    ASSERT_TRUE(image.ResetMemory());
    const Blob number = image_test::Ramp(12);
    // A sound variable next to the damaged one, to show at the end that the damage doesn't keep
    // the rest from being read.
    ASSERT_EQ(McsWriteVariable("main", "n", 1, 12, number.data()), kMcsOk);
    // An expression whose size word the engine refuses: it cannot be converted on loading.
    const Blob expression = {0x02, 0x00, 1, 2, 3, 4, 5, 6};
    ASSERT_EQ(McsWriteVariable("main", "expr", 18, 8, expression.data()), kMcsOk);
    ASSERT_EQ(image.SaveToFile(path.c_str()), 1);
    image.Discard();
  }
  auto source = VirtualImageSource::ForFile(path);
  StoreItemDouble main = FolderItem("main");
  // The listing succeeds in spite of the damage. This first use loads the file and shows the list
  // of damaged variables; the second listing adds no message.
  ASSERT_TRUE(source->ListMainMemory({nullptr, &main}));
  ASSERT_EQ(prompt_.shown.size(), 1u);
  EXPECT_EQ(prompt_.shown[0], "Error: " + McsDamagedListText(source->Image()->LoadDamagedVariables()));
  EXPECT_NE(prompt_.shown[0].find("main\\expr"), std::string::npos);
  ASSERT_TRUE(source->ListMainMemory({nullptr, &main}));
  EXPECT_EQ(prompt_.shown.size(), 1u);  // not again

  StoreItemDouble expr = Variable("main", "expr");
  ByteVector bytes;
  EXPECT_FALSE(source->DescribeVariable({nullptr, &expr}, &bytes, true));
  EXPECT_FALSE(source->ReadVariable({nullptr, &expr}, &bytes));
  EXPECT_TRUE(bytes.empty());
  // One message from the listing plus one each from describing and reading: the list is shown
  // once, but a direct request for a damaged variable is answered with an error each time here.
  ASSERT_EQ(prompt_.shown.size(), 3u);
  EXPECT_EQ(prompt_.shown[1], "Error: " + McsDamagedVariableText("main", "expr"));
  StoreItemDouble n = Variable("main", "n");
  ASSERT_TRUE(source->ReadVariable({nullptr, &n}, &bytes));
  EXPECT_EQ(bytes, image_test::Ramp(12));
}

}}  // namespace
