// Replacing a file: permissions kept, links kept, failures leave the file, leftovers of killed saves removed.
#include "platform/replace_file.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace { inline namespace TLX_UNITY_ID {

namespace fs = std::filesystem;

// Checks that replacing a file's contents is all or nothing, using a scratch folder made for each
// test. ReplaceFileContents does the whole job in one call, while FileReplacement shows its steps:
// Begin makes a temporary file beside the target, Write fills it and Commit renames it into place.
// The tests compare the folder's full list of names as well as the contents, so a stray temporary
// file fails them too.
class ReplaceFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tlx-replace-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string File(const std::string& name) const { return dir_ + "/" + name; }
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.insert(e.path().filename().string());
    return names;
  }
  static void Put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  static std::string Get(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static mode_t Mode(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0);
    // Keeps the permission bits along with set-user-ID, set-group-ID and sticky, and drops the
    // file type.
    return st.st_mode & 07777;
  }
  // Makes a file look as if written an hour ago.
  static void Age(const std::string& path) {
    // The first entry is the access time and the second the modification time.
    const timespec times[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }

  std::string dir_;
};

TEST_F(ReplaceFileTest, KeepsThePermissionsOfTheFileItReplacesAndGivesANewFileTheDefaults) {
  const std::string path = File("calc.vtb");
  Put(path, "old");
  ASSERT_EQ(chmod(path.c_str(), 0600), 0);
  ASSERT_TRUE(ReplaceFileContents(path, "new", 3));
  EXPECT_EQ(Get(path), "new");
  EXPECT_EQ(Mode(path), 0600u);
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  ASSERT_TRUE(ReplaceFileContents(path, "newer", 5));
  EXPECT_EQ(Mode(path), 0640u);

  // The mode of a new file depends on the process umask, so it is fixed for this call and then put
  // back: 0666 without 022 gives 0644.
  const mode_t mask = umask(022);
  const std::string fresh = File("fresh.vtb");
  ASSERT_TRUE(ReplaceFileContents(fresh, "x", 1));
  umask(mask);
  EXPECT_EQ(Mode(fresh), 0644u);
  EXPECT_EQ(Names(), (std::set<std::string>{"calc.vtb", "fresh.vtb"}));
}

TEST_F(ReplaceFileTest, ASymbolicLinkStaysAndItsFileIsReplaced) {
  const std::string real = File("real.vtb"), link = File("link.vtb");
  Put(real, "old");
  ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
  ASSERT_TRUE(ReplaceFileContents(link, "new", 3));
  // Renaming over the link itself would have left a plain file here and the old text in real.vtb.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Get(real), "new");
}

TEST_F(ReplaceFileTest, TheTemporaryFileNeverEndsInTheExtensionAndGoesWithoutACommit) {
  const std::string path = File("calc.vtb");
  Put(path, "old");
  {
    FileReplacement r;
    ASSERT_TRUE(r.Begin(path));
    // A rename is atomic only within one file system, so the temporary file has to be in the
    // target's own folder.
    EXPECT_EQ(fs::path(r.TemporaryPath()).parent_path(), fs::path(dir_));
    EXPECT_NE(fs::path(r.TemporaryPath()).extension(), ".vtb");
    EXPECT_TRUE(r.Write("partial", 7));
    // The target and the temporary file. Leaving the block without a Commit destroys r, which must
    // remove the second one.
    EXPECT_EQ(Names().size(), 2u);
  }
  EXPECT_EQ(Names(), std::set<std::string>{"calc.vtb"});
  EXPECT_EQ(Get(path), "old");

  FileReplacement r;
  // Without a successful Begin there is nothing to commit, and that is reported as a failure.
  EXPECT_FALSE(r.Commit());
  EXPECT_FALSE(r.Begin(File("no/folder.vtb")));
  EXPECT_FALSE(r.Begin(""));
}

TEST_F(ReplaceFileTest, AFailedRenameLeavesTheTargetAndNoTemporaryFile) {
  // A folder in the file's place: everything succeeds up to the rename.
  const std::string path = File("calc.vtb");
  ASSERT_TRUE(fs::create_directory(path));
  // With a file inside, the folder cannot be replaced by a rename, and its contents show that it
  // was left alone.
  Put(path + "/inside", "kept");
  FileReplacement r;
  ASSERT_TRUE(r.Begin(path));
  ASSERT_TRUE(r.Write("new", 3));
  EXPECT_FALSE(r.Commit());
  EXPECT_EQ(Names(), std::set<std::string>{"calc.vtb"});
  EXPECT_EQ(Get(path + "/inside"), "kept");
  // An empty path shows that the object no longer holds a temporary file after the failed Commit.
  EXPECT_TRUE(r.TemporaryPath().empty());
}

TEST_F(ReplaceFileTest, LeftoversOfKilledSavesOfThePathGoAndNothingElse) {
  const std::string path = File("calc.vtb");
  Put(path, "old");
  // A killed save of this path, a live one (it holds its lock), a killed save of another
  // file, and names that only look alike.
  const std::string killed = "calc.vtb.tlx~AbC123", live = "calc.vtb.tlx~Live00", other = "other.vtb.tlx~XyZ789",
                    longer = "calc.vtb.tlx~AbC1234", nested = "calc.vtb.tlx~foo.vtb.tlx~Qwe123";
  // All five are made equally old, so age cannot be what spares four of them. "longer" has seven
  // characters after the tilde instead of six, and "nested" is a leftover of a file called
  // calc.vtb.tlx~foo.vtb.
  for (const std::string& name : {killed, live, other, longer, nested}) {
    Put(File(name), "partial");
    Age(File(name));
  }
  const int held = open(File(live).c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  // flock belongs to the open file description, so this lock also stands against another open of
  // the file in the same process.
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  // A leftover newer than this save (one that started after it) stays too.
  const std::string newer = "calc.vtb.tlx~Newer1";
  Put(File(newer), "partial");
  // The name has the form of a leftover of this path, so only its time, an hour ahead, can keep
  // it.
  const timespec later[2] = {{time(nullptr) + 3600, 0}, {time(nullptr) + 3600, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, File(newer).c_str(), later, 0), 0);

  ASSERT_TRUE(ReplaceFileContents(path, "new", 3));
  EXPECT_EQ(Names(), (std::set<std::string>{"calc.vtb", live, other, longer, nested, newer}));
  // Closing the only descriptor releases the lock, just as the death of the saving process would,
  // so the next save may remove the file.
  close(held);
  ASSERT_TRUE(ReplaceFileContents(path, "newest", 6));
  EXPECT_EQ(Names(), (std::set<std::string>{"calc.vtb", other, longer, nested, newer}));
  EXPECT_EQ(Get(path), "newest");
}

}}  // namespace
