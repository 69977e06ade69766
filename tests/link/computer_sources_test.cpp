// Computer folders and single files as data sources.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "link/computer_sources.h"
#include "link/exported_data.h"
#include "link/link_hooks.h"
#include "link/link_operation.h"
#include "link/store_records.h"
#include "storage/image_builders.h"
#include "store_item_double.h"

namespace { inline namespace TLX_UNITY_ID {

using image_test::Blob;

// Keeps each error as one "title: text" string instead of showing it. Comparing the whole list
// therefore checks the number of messages as well as their wording.
class RecordingPrompt : public LinkPrompt {
 public:
  void ShowError(std::string_view title, std::string_view text) override {
    shown.push_back(std::string(title) + ": " + std::string(text));
  }
  std::vector<std::string> shown;
};

// Gives each test its own temporary folder and a recording prompt. The link globals are reset on
// both sides of a test: before, so that no earlier state leaks in, and after, while prompt_ still
// exists, because the globals were given its address.
class ComputerSourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LinkResetGlobals();
    LinkSetPrompt(&prompt_);
  }
  void TearDown() override { LinkResetGlobals(); }
  // Only describes an item and creates no file, so tests can also use it for a name that does not
  // exist. The kind is the same whatever the extension; what a file is treated as comes from the
  // source class opened on it.
  StoreItemDouble File(const std::string& name) {
    return StoreItemDouble(ExchangeItemKind::VirtualTallybox, dir_.File(name), name, dir_.Path());
  }
  StoreItemDouble Dir(const std::string& path) { return StoreItemDouble(ExchangeItemKind::ComputerFolder, path); }
  image_test::TempDir dir_;
  RecordingPrompt prompt_;
};

TEST_F(ComputerSourcesTest, AFolderListsSubFoldersAndTheFilesTheProgramReads) {
  for (const char* name : {"a.vtb", "b.txt", "c.fls", "d.mcs", "e.TBA", "f.lng", "g.xtb"}) {
    image_test::WriteFile(dir_.File(name), image_test::Text("12345"));
  }
  std::filesystem::create_directory(dir_.File("s"));
  // The link has a readable extension but no target, and the expected rows leave it out.
  std::filesystem::create_symlink("/nonexistent", dir_.File("dangling.vtb"));
  // Without write permission the row must end in L instead of U.
  chmod(dir_.File("g.xtb").c_str(), 0444);
  ComputerFolderSource source(dir_.Path());
  StoreItemDouble folder = Dir(dir_.Path());
  ASSERT_TRUE(source.Store().List({nullptr, &folder}));
  // The .txt, .fls and .mcs files are absent, while "e.TBA" shows that the extension is matched
  // without regard to case.
  EXPECT_EQ(folder.Rows(), (std::vector<std::string>{"a.vtb 5 b U", "e.TBA 5 b U", "f.lng 5 b U", "g.xtb 5 b L",
                                                      "s 0 d U"}));
  // A folder that cannot be read must fail, so that it is not mistaken for an empty one.
  StoreItemDouble missing = Dir(dir_.File("missing"));
  EXPECT_FALSE(source.Store().List({nullptr, &missing}));
}

TEST_F(ComputerSourcesTest, NewFolderNamesAreTestedInTheTargetFolder) {
  ComputerFolderSource source(dir_.Path());
  EXPECT_EQ(source.Store().DefaultFolderName(), "New Folder");
  std::filesystem::create_directory(dir_.File("New Folder"));
  std::filesystem::create_directory(dir_.File("New Folder 1"));
  // The plain name is tried first and then numbers from 1. With both "New Folder" and "New Folder
  // 1" taken, 2 is the first free one.
  EXPECT_EQ(source.Store().DefaultFolderName(), "New Folder 2");
  EXPECT_EQ(source.Store().KindTag(), kTagComputer);
  EXPECT_EQ(source.Store().MaxNameLength(), 255);
  // Covers the empty name, the two dot entries, a path separator, a colon and a control character.
  // The blank before the dot in the valid name below is allowed.
  for (const char* bad : {"", ".", "..", "a/b", "a:b", "a\x01"}) EXPECT_FALSE(source.Store().IsValidName(bad)) << bad;
  EXPECT_TRUE(source.Store().IsValidName("notes .txt"));
}

TEST_F(ComputerSourcesTest, RenamesNeverReplaceAndNonEmptyFoldersStay) {
  image_test::WriteFile(dir_.File("x.vtb"), image_test::Text("x"));
  image_test::WriteFile(dir_.File("y.vtb"), image_test::Text("y"));
  ComputerFolderSource source(dir_.Path());
  StoreItemDouble x = File("x.vtb");
  // The target exists, so the rename must fail and both files keep their contents, which differ so
  // that a swap or an overwrite would show.
  EXPECT_FALSE(source.Store().Rename(&x, "y.vtb"));
  EXPECT_EQ(prompt_.shown, std::vector<std::string>{"Invalid Name: File already exists"});
  EXPECT_EQ(image_test::ReadFile(dir_.File("x.vtb")), image_test::Text("x"));
  EXPECT_EQ(image_test::ReadFile(dir_.File("y.vtb")), image_test::Text("y"));
  // A new name may not lead out of the folder; the plain name that follows is accepted for the
  // same item.
  EXPECT_FALSE(source.Store().Rename(&x, "../z.vtb"));
  EXPECT_TRUE(source.Store().Rename(&x, "z.vtb"));
  EXPECT_TRUE(std::filesystem::exists(dir_.File("z.vtb")));

  StoreItemDouble top = Dir(dir_.Path());
  ASSERT_TRUE(source.Store().CreateFolder({nullptr, &top}, "s"));
  EXPECT_FALSE(source.Store().CreateFolder({nullptr, &top}, ".."));
  // A .txt file is not among the files a folder lists, so the user would see "s" as empty. This is
  // the case the bracketed part of the message explains.
  image_test::WriteFile(dir_.File("s/inside.txt"), image_test::Text("i"));
  StoreItemDouble s = Dir(dir_.File("s"));
  EXPECT_FALSE(source.Store().DeleteFolder({nullptr, &s}));
  // Only the last message is compared, because the refused rename above is still in the list.
  EXPECT_EQ(prompt_.shown.back(),
            "Error: Folder \"s\" is not empty (some files may not be shown in the Exchange window)");
  EXPECT_TRUE(std::filesystem::exists(dir_.File("s/inside.txt")));
  StoreItemDouble inside(ExchangeItemKind::ExportedData, dir_.File("s/inside.txt"));
  // Once the hidden file is gone, the same folder item can be deleted, so the earlier refusal came
  // from the contents alone.
  EXPECT_TRUE(source.Store().DeleteEntry({nullptr, &inside}));
  EXPECT_TRUE(source.Store().DeleteFolder({nullptr, &s}));
}

TEST_F(ComputerSourcesTest, WritesReplaceAFileOnlyWhole) {
  ComputerFolderSource source(dir_.Path());
  StoreItemDouble top = Dir(dir_.Path());
  // A start value other than 0 shows that Offer itself sets the status.
  uint8_t status = 0xEE;
  EXPECT_TRUE(source.Store().Offer({nullptr, &top}, {}, "a.bin", &status, true));
  EXPECT_EQ(status, 0);
  const Blob data = image_test::Ramp(300);
  ASSERT_TRUE(source.Store().Write({nullptr, &top}, {}, data, "a.bin"));
  EXPECT_EQ(image_test::ReadFile(dir_.File("a.bin")), data);
  // The name may also be a full path inside the target folder. Writing no bytes over the 300 must
  // leave an empty file, not the old contents.
  ASSERT_TRUE(source.Store().Write({nullptr, &top}, {}, {}, dir_.File("a.bin")));
  EXPECT_TRUE(image_test::ReadFile(dir_.File("a.bin")).empty());
  // Both targets lie outside the folder or in one that does not exist; neither write may succeed
  // or leave anything that the entry count below would find.
  EXPECT_FALSE(source.Store().Write({nullptr, &top}, {}, data, "../escape.bin"));
  EXPECT_FALSE(source.Store().Write({nullptr, &top}, {}, data, dir_.File("missing/a.bin")));
  EXPECT_EQ(dir_.Entries(), 1u);  // no temporary file left behind
  // The replaced file keeps what the user set on it.
  chmod(dir_.File("a.bin").c_str(), 0600);
  ASSERT_TRUE(source.Store().Write({nullptr, &top}, {}, data, "a.bin"));
  struct stat info {};
  ASSERT_EQ(stat(dir_.File("a.bin").c_str(), &info), 0);
  // The mask drops the file type bits of st_mode and leaves the permissions. They must still be
  // 0600 although the contents were replaced.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(ComputerSourcesTest, AnAddInFileDescribesItselfAsTheHandheldStoresIt) {
  const Blob bytes = image_test::Ramp(5000);
  image_test::WriteFile(dir_.File("game.tba"), bytes);
  AddInFileSource source(dir_.File("game.tba"));
  StoreItemDouble item = File("game.tba");
  ASSERT_TRUE(source.Store().List({nullptr, &item}));
  EXPECT_EQ(item.rows.size(), 1u);
  EXPECT_EQ(item.rows[0].name, "game.tba");
  EXPECT_EQ(item.rows[0].size, 5000);
  EXPECT_EQ(item.rows[0].typeText, "p");
  ByteVector header, data;
  ASSERT_TRUE(source.Store().Describe({nullptr, &item}, &header, true));
  // The handheld's path goes into the header, not the computer's: the bare file name is put behind
  // "user_bin\".
  const ByteVector expected = StorageEntryHeader{5000, 'p', false, true, "user_bin\\game.tba"}.ToBytes();
  EXPECT_EQ(header, expected);
  // "user_bin\" has 9 characters and "game.tba" 8, which makes 17. The fixed offset pins the byte
  // layout, which the comparison above cannot do because both of its sides come from ToBytes.
  EXPECT_EQ(header[7], 17);
  ASSERT_TRUE(source.Store().Read({nullptr, &item}, &data));
  EXPECT_EQ(data, bytes);
  uint8_t status = 0xEE;
  EXPECT_FALSE(source.Store().Offer({nullptr, &item}, header, "x", &status, true));
  EXPECT_EQ(source.Store().KindTag(), kTagStorage);
  EXPECT_EQ(source.Store().SecondaryExtension(), ".tba");

  image_test::WriteFile(dir_.File("lang.lng"), image_test::Ramp(10));
  LanguageFileSource language(dir_.File("lang.lng"));
  StoreItemDouble langItem = File("lang.lng");
  ASSERT_TRUE(language.Store().List({nullptr, &langItem}));
  EXPECT_EQ(langItem.rows[0].typeText, "p");
  ASSERT_TRUE(language.Store().Describe({nullptr, &langItem}, &header, true));
  // The list shows "p" for a language file as it does for an add-in, but the header sent to the
  // handheld carries "b" as its kind.
  EXPECT_EQ(header[4], 'b');
  EXPECT_EQ(language.Store().SecondaryExtension(), ".lng");
}

TEST_F(ComputerSourcesTest, EmptyUnreadableOrHugeAddInsStayEmptyAndSayWhyOnce) {
  image_test::WriteFile(dir_.File("empty.tba"), {});
  std::filesystem::resize_file(dir_.File("empty.tba"), 0);
  image_test::WriteFile(dir_.File("huge.tba"), {});
  // One byte over the limit. Resizing gives the file its length without building the contents in
  // memory.
  std::filesystem::resize_file(dir_.File("huge.tba"), kMaxAddInFileSize + 1);
  // The compressed fixtures of the platform tests.
  const std::string data =
      (std::filesystem::path(TLX_TEST_DATA).parent_path().parent_path() / "platform/data/szdd/").string();
  Blob truncated = image_test::ReadFile(data + "text.txt_");
  ASSERT_FALSE(truncated.empty());
  // Half of the file keeps the start, with the stated length, but loses data needed to reach it.
  truncated.resize(truncated.size() / 2);
  image_test::WriteFile(dir_.File("cut.tba"), truncated);
  std::filesystem::create_directory(dir_.File("folder.tba"));
  std::filesystem::create_directory(dir_.File("folder.lng"));
  image_test::WriteFile(dir_.File("empty.lng"), {});
  std::filesystem::resize_file(dir_.File("empty.lng"), 0);
  // "user_bin\" and the name fill the entry header's 255 bytes at most.
  const std::string longName = std::string(243, 'n') + ".tba";
  // 9 characters of "user_bin\", 243 of "n" and 4 of ".tba" make 256, one more than fits.
  image_test::WriteFile(dir_.File(longName), image_test::Text("12345"));
  const struct {
    std::string name, problem;
  } cases[] = {
      {"empty.tba", "the file is empty"},
      {"huge.tba", "file too large"},
      {"missing.tba", "No such file or directory"},
      {"cut.tba", "stated length larger than the data can give"},
      {"folder.tba", "a folder, not a file"},  // not "file too large"
      {"folder.lng", "a folder, not a file"},
      {"empty.lng", "the file is empty"},
      {longName, "the file name is too long for the handheld"},
  };
  for (const auto& c : cases) {
    // The language source is held through its add-in base, so both kinds pass through the same
    // checks.
    std::unique_ptr<AddInFileSource> source =
        c.name.ends_with(".lng") ? std::make_unique<LanguageFileSource>(dir_.File(c.name))
                                 : std::make_unique<AddInFileSource>(dir_.File(c.name));
    StoreItemDouble item = File(c.name);
    ByteVector bytes;
    // The problem is known as soon as the source is built, before any store call, and nothing has
    // to be shown for it.
    EXPECT_TRUE(source->Unreadable()) << c.name;
    EXPECT_EQ(source->Problem(), c.problem) << c.name;
    prompt_.shown.clear();
    EXPECT_FALSE(source->Store().Describe({nullptr, &item}, &bytes, true)) << c.name;
    EXPECT_FALSE(source->Store().Read({nullptr, &item}, &bytes)) << c.name;
    // Describe and Read both fail, yet the list holds one message: a source reports its problem
    // once, however many calls follow.
    EXPECT_EQ(prompt_.shown, std::vector<std::string>{"Error: Unable to open " + dir_.File(c.name) + ": " + c.problem});
  }
  // One byte shorter, the name fits.
  const std::string fits = std::string(242, 'n') + ".tba";
  // 9 + 242 + 4 gives exactly 255, the longest name accepted.
  image_test::WriteFile(dir_.File(fits), image_test::Text("12345"));
  AddInFileSource fitting(dir_.File(fits));
  EXPECT_FALSE(fitting.Unreadable());
  EXPECT_EQ(fitting.Problem(), "");
  // A compressed add-in is held expanded.
  std::filesystem::copy_file(data + "text.txt_", dir_.File("packed.tba"));
  AddInFileSource packed(dir_.File("packed.tba"));
  EXPECT_EQ(packed.Content(), image_test::ReadFile(data + "text.txt"));
}

TEST_F(ComputerSourcesTest, AnExportedDataFileOffersItsRecord) {
  // The size field of 4 matches the four data bytes written below, and the list shows it again as
  // the size of the entry.
  const ByteVector description = VariableDescription{"main", "abc", 4, 5, false}.ToBytes();
  const ByteVector data = {1, 2, 3, 4};
  ASSERT_TRUE(WriteExportedDataFile(dir_.File("abc.xtb"), kTagMainMemory, "main", "abc", description, data));
  ExportedDataSource source(dir_.File("abc.xtb"));
  ASSERT_TRUE(source.Readable());
  EXPECT_EQ(source.Store().KindTag(), kTagMainMemory);
  EXPECT_EQ(source.Store().DefaultFolderName(), "main");
  StoreItemDouble item = File("abc.xtb");
  ASSERT_TRUE(source.Store().List({nullptr, &item}));
  // The row ends in a zero character where folder rows have U or L. It is appended as a character
  // because a zero inside the literal would end the string there.
  EXPECT_EQ(item.Rows(), std::vector<std::string>{std::string("abc 4 String ") + '\0'});
  ByteVector bytes;
  ASSERT_TRUE(source.Store().Describe({nullptr, &item}, &bytes, true));
  EXPECT_EQ(bytes, description);
  ASSERT_TRUE(source.Store().Read({nullptr, &item}, &bytes));
  EXPECT_EQ(bytes, (ByteVector{1, 2, 3, 4}));
  uint8_t status = 0xEE;
  // The file cannot be a target, but the status is still set, here to 0.
  EXPECT_FALSE(source.Store().Offer({nullptr, &item}, bytes, "x", &status, true));
  EXPECT_EQ(status, 0);
  // Deleting the entry removes the file on the computer, not just the record held in memory.
  EXPECT_TRUE(source.Store().DeleteEntry({nullptr, &item}));
  EXPECT_FALSE(std::filesystem::exists(dir_.File("abc.xtb")));

  // A damaged file, and a folder of the name, are refused with a sentence, once.
  image_test::WriteFile(dir_.File("bad.xtb"), image_test::Text("VTB.XDATA"));
  std::filesystem::create_directory(dir_.File("folder.xtb"));
  for (const char* name : {"bad.xtb", "folder.xtb"}) {
    ExportedDataSource bad(dir_.File(name));
    EXPECT_FALSE(bad.Readable());
    prompt_.shown.clear();
    // The item still names the deleted abc.xtb. The message must name the file that the source was
    // opened on, so the path comes from the source and not from the item.
    EXPECT_FALSE(bad.Store().Describe({nullptr, &item}, &bytes, true));
    EXPECT_FALSE(bad.Store().List({nullptr, &item}));
    EXPECT_FALSE(bad.Store().Read({nullptr, &item}, &bytes));
    EXPECT_FALSE(bad.Usable());
    const std::string why = name == std::string("bad.xtb") ? kExportedDataDamaged : "a folder, not a file";
    EXPECT_EQ(prompt_.shown, std::vector<std::string>{"Error: Unable to open " + dir_.File(name) + ": " + why});
  }
  NotifyVariableStored("main", "abc", kTagMainMemory);  // no request: nothing happens
  // The file was deleted above, so its absence shows that the notice did not write it again.
  EXPECT_FALSE(std::filesystem::exists(dir_.File("abc.xtb")));
}

}}  // namespace
