// The eNotebook document store: names, limits, handles, attributes, deletion, renaming, enumeration.
#include "storage/notebook_store.h"

#include <gtest/gtest.h>

#include "image_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

// Exercises the document store through its path functions and handles, and through the virtual
// image that holds the documents. After the reset in SetUp the store contains one empty document,
// main.NBK, which the tests use without creating it. Paths have the form document\member; a member
// is created, opened to a handle, read or written from the handle's position, and closed before it
// can be opened again or deleted. The exact return codes matter, because the same condition can
// give different codes in different calls.
class NotebookStoreTest : public VirtualImageTest {
 protected:
  void SetUp() override {
    VirtualImageTest::SetUp();
    ASSERT_TRUE(GetCurrentVirtualImage().ResetMemory());
  }
  VirtualImage& Image() { return GetCurrentVirtualImage(); }

  // A member of size bytes 'a', 'b', ...
  void Member(const char* path, uint32_t size) {
    ASSERT_EQ(NbkCreate(path), 0);
    NbkHandle* h = nullptr;
    ASSERT_EQ(NbkOpen(path, kNbkModeWrite, &h), 0);
    std::string data(size, 'a');
    for (uint32_t i = 0; i < size; ++i) data[i] = static_cast<char>('a' + i % 26);
    if (size) {
      ASSERT_EQ(NbkWrite(h, data.data(), size), static_cast<int>(size));
    }
    ASSERT_EQ(NbkClose(h), 0);
  }
};

TEST_F(NotebookStoreTest, NamesAndPaths) {
  EXPECT_EQ(NbkGetFreeSpace(), 5495000u);
  EXPECT_EQ(NbkMaxEntries(), 372);
  // In "\xE6*x" the star is the second byte of a two-byte character and so is no wildcard. A lead
  // byte at the very end of a name is accepted too.
  const std::pair<const char*, bool> names[] = {
      {"a.NBK", true},   {"a.b.NBK", false}, {"ab", true},     {"a*.NBK", false}, {"a?", false},
      {"a\\b", false},   {".NBK", true},     {"", false},      {"\xE6*x", true},  {"x\xE6", true},
      {"abc.", false},   {"ab.c", false},
  };
  for (const auto& [name, valid] : names) EXPECT_EQ(NbkIsValidName(name), valid) << name;
  EXPECT_EQ(NbkCreateDocument("a.b.NBK"), kNbkBadPath);
  EXPECT_EQ(NbkCreateDocument("main.NBK"), kNbkExists);
  EXPECT_EQ(NbkCreate("main.NBK\\m"), 0);
  EXPECT_EQ(NbkCreate("main.NBK\\m"), kNbkExists);
  // A missing document gives kNbkExists here, the same code as a member that is already there.
  EXPECT_EQ(NbkCreate("nope.NBK\\m"), kNbkExists);
  EXPECT_EQ(NbkCreate("main.NBK"), kNbkBadPath);
  EXPECT_EQ(NbkCreate("main.NBK\\a.b.c"), kNbkBadMemberName);
  const std::string longPath = "main.NBK\\" + std::string(119, 'x');
  EXPECT_EQ(NbkCreate(longPath.c_str()), kNbkBadPath);
  EXPECT_EQ(NbkCreate(longPath.substr(0, 127).c_str()), 0);
  EXPECT_EQ(NbkCreateDocument((std::string(124, 'd') + ".NBK").c_str()), kNbkBadPath);
}

TEST_F(NotebookStoreTest, AtMost372Entries) {
  // Starts at 1 because main.NBK takes an entry itself: 371 members and one document make 372.
  for (int i = 1; i < kNbkMaxEntries; ++i) {
    ASSERT_EQ(NbkCreate(("main.NBK\\m" + std::to_string(i)).c_str()), 0) << i;
  }
  EXPECT_EQ(Image().EntryCount(), 372);
  EXPECT_EQ(NbkCreate("main.NBK\\one.more"), kNbkStoreFull);
  EXPECT_EQ(NbkCreateDocument("more.NBK"), kNbkStoreFull);
  // Documents and members share one limit, so deleting a member makes room for a document.
  EXPECT_EQ(NbkDelete("main.NBK\\m1"), 0);
  EXPECT_EQ(NbkCreateDocument("more.NBK"), 0);
}

TEST_F(NotebookStoreTest, HandlesReadWriteAndEmpty) {
  Member("main.NBK\\five", 5);
  Member("main.NBK\\hundred", 100);
  NbkHandle* h = nullptr;
  ASSERT_EQ(NbkOpen("main.NBK\\five", kNbkModeRead, &h), 0);
  char buffer[16] = "untouched";
  // A read beyond the end is refused as a whole: nothing is copied and the position stays at 0, so
  // the following read of 5 still gets everything.
  EXPECT_EQ(NbkRead(h, buffer, 10), kNbkBadPath);
  EXPECT_STREQ(buffer, "untouched");
  EXPECT_EQ(NbkRead(h, buffer, 5), 5);
  EXPECT_EQ(std::string(buffer, 5), "abcde");
  EXPECT_EQ(NbkClose(h), 0);
  EXPECT_EQ(NbkClose(h), kNbkBadPath);  // already closed: not a handle any more

  ASSERT_EQ(NbkOpen("main.NBK\\hundred", kNbkModeWrite, &h), 0);
  EXPECT_EQ(NbkWrite(h, "0123456789", 10), 10);
  EXPECT_EQ(NbkGetSize(h), 100u);
  // Reads and writes share one position. The first write leaves it at 10, reading 85 moves it to
  // 95, and the next 10 bytes end at 105, which grows the member from 100 to 105.
  char skip[85];
  ASSERT_EQ(NbkRead(h, skip, 85), 85);
  EXPECT_EQ(NbkWrite(h, "0123456789", 10), 10);
  EXPECT_EQ(NbkGetSize(h), 105u);
  NbkHandle* second = nullptr;
  EXPECT_EQ(NbkOpen("main.NBK\\hundred", kNbkModeRead, &second), kNbkAlreadyOpen);
  EXPECT_EQ(NbkDelete("main.NBK\\hundred"), kNbkAlreadyOpen);
  // One open member also keeps its whole document from being deleted.
  EXPECT_EQ(NbkDelete("main.NBK"), kNbkAlreadyOpen);
  EXPECT_EQ(NbkClose(h), 0);

  ASSERT_EQ(NbkOpen("main.NBK\\hundred", kNbkModeRewrite, &h), 0);
  EXPECT_EQ(NbkGetSize(h), 0u);
  EXPECT_EQ(NbkClose(h), 0);
  EXPECT_EQ(NbkOpen("main.NBK\\none", kNbkModeRead, &h), kNbkNotFound);
  EXPECT_EQ(NbkOpen("main", kNbkModeRead, &h), kNbkBadPath);
}

TEST_F(NotebookStoreTest, FreeSpaceBoundsEveryWrite) {
  Member("main.NBK\\big", 0);
  NbkHandle* h = nullptr;
  ASSERT_EQ(NbkOpen("main.NBK\\big", kNbkModeWrite, &h), 0);
  std::string block(kNbkCapacity - 10, 'z');
  ASSERT_EQ(NbkWrite(h, block.data(), static_cast<uint32_t>(block.size())), static_cast<int>(block.size()));
  EXPECT_EQ(NbkGetFreeSpace(), 10u);
  NbkClose(h);
  // Opening again puts the position back to 0, so the writes below fall on bytes that already
  // exist.
  ASSERT_EQ(NbkOpen("main.NBK\\big", kNbkModeWrite, &h), 0);
  EXPECT_EQ(NbkWrite(h, block.data(), 11), kNbkStoreFull);  // even though it only overwrites
  EXPECT_EQ(NbkWrite(h, block.data(), 10), 10);
  NbkClose(h);
}

TEST_F(NotebookStoreTest, AttributesMakeAMemberReadOnlyAndAreAChange) {
  Member("main.NBK\\p", 3);
  // Starts over from a reset image and makes the member again, so that saving next gives a clean
  // starting point for the modified flag.
  Image().DiscardDocuments();
  ASSERT_TRUE(Image().ResetMemory());
  Member("main.NBK\\p", 3);
  ASSERT_EQ(Image().SaveToFile(dir_.File("a.vtb").c_str()), 1);
  EXPECT_FALSE(Image().IsModified());
  // The value set is 0x8001, but it reads back as 1 in the one-byte attribute below.
  EXPECT_EQ(NbkSetAttributes("main.NBK\\p", 0x8001), 0);
  EXPECT_TRUE(Image().IsModified());
  uint32_t size = 0;
  uint8_t type = 0, attributes = 0;
  ASSERT_EQ(NbkGetInfo("main.NBK\\p", &size, &type, &attributes), 0);
  EXPECT_EQ(attributes, 1);
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(type, 1);
  NbkHandle* h = nullptr;
  // The three modes that can write are refused for a read-only member, while reading stays
  // allowed.
  for (int mode : {kNbkModeRewrite, kNbkModeWrite, kNbkModeWrite2}) {
    EXPECT_EQ(NbkOpen("main.NBK\\p", mode, &h), kNbkReadOnly);
  }
  ASSERT_EQ(NbkOpen("main.NBK\\p", kNbkModeRead, &h), 0);
  EXPECT_EQ(NbkClose(h), 0);
  EXPECT_EQ(NbkSetAttributes("main.NBK\\q", 1), kNbkNotFound);
  EXPECT_EQ(NbkGetInfo("main.NBK\\q", &size, &type, &attributes), kNbkNotFound);
}

TEST_F(NotebookStoreTest, RenameMovesMembersAndDocuments) {
  Member("main.NBK\\m", 2);
  // other.NBK does not exist yet; renaming does not create the target document.
  EXPECT_EQ(NbkRename("main.NBK\\m", "other.NBK\\m"), kNbkBadPath);
  ASSERT_EQ(NbkCreateDocument("other.NBK"), 0);
  EXPECT_EQ(NbkRename("main.NBK\\m", "other.NBK\\m"), 0);
  EXPECT_EQ(NbkGetInfo("other.NBK\\m", nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(NbkGetInfo("main.NBK\\m", nullptr, nullptr, nullptr), kNbkNotFound);
  Member("other.NBK\\n", 1);
  EXPECT_EQ(NbkRename("other.NBK\\m", "other.NBK\\n"), kNbkExists);
  // A member cannot be renamed to a document path.
  EXPECT_EQ(NbkRename("other.NBK\\m", "other.NBK"), kNbkBadPath);
  EXPECT_EQ(NbkRename("other.NBK", "a.NBK"), 0);
  EXPECT_EQ(Image().Documents().front()->Name(), "a.NBK");  // kept in order
  // A taken document name gives kNbkBadPath, unlike a taken member name, which gives kNbkExists.
  // Renaming to the same name succeeds.
  EXPECT_EQ(NbkRename("a.NBK", "main.NBK"), kNbkBadPath);
  EXPECT_EQ(NbkRename("a.NBK", "a.NBK"), 0);
}

TEST_F(NotebookStoreTest, EnumerationByPatternSurvivesChanges) {
  ASSERT_EQ(NbkCreateDocument("zeta.NBK"), 0);
  ASSERT_EQ(NbkCreateDocument("alpha.NBK"), 0);
  Member("main.NBK\\b.txt", 4);
  Member("main.NBK\\a.dat", 1);
  Member("main.NBK\\c.txt", 2);
  // Collects the matches as name:size:type, with type 5 for documents and 1 for members. FindFirst
  // already delivers the first match, or returns null when there is none, so the loop stores
  // before it calls FindNext.
  auto names = [&](const std::string& pattern) {
    std::vector<std::string> out;
    char name[256];
    uint32_t size = 0;
    uint8_t type = 0, attributes = 0;
    auto e = Image().FindFirst(pattern, name, &size, &type, &attributes);
    for (bool more = e != nullptr; more; more = e->FindNext(name, &size, &type, &attributes)) {
      out.push_back(std::string(name) + ":" + std::to_string(size) + ":" + std::to_string(type));
    }
    // Takes over the enumerator and returns 1 for a real one and 0 for null. Null means that
    // nothing matched, which is exactly when out is empty.
    EXPECT_EQ(NbkFindClose(std::move(e)), out.empty() ? 0 : 1);
    return out;
  };
  EXPECT_EQ(names("*"), (std::vector<std::string>{"alpha.NBK:0:5", "main.NBK:0:5", "zeta.NBK:0:5"}));
  // Matching ignores case, a semicolon separates alternative patterns, and results come in name
  // order rather than in order of creation.
  EXPECT_EQ(names("main.NBK\\*.TXT"), (std::vector<std::string>{"b.txt:4:1", "c.txt:2:1"}));
  EXPECT_EQ(names("main.NBK\\*.dat;c*"), (std::vector<std::string>{"a.dat:1:1", "c.txt:2:1"}));
  EXPECT_TRUE(names("none.NBK\\*").empty());

  char name[256];
  uint32_t size = 0;
  uint8_t type = 0, attributes = 0;
  auto e = Image().FindFirst("main.NBK\\*", name, &size, &type, &attributes);
  ASSERT_NE(e, nullptr);
  EXPECT_STREQ(name, "a.dat");
  ASSERT_EQ(NbkDelete("main.NBK\\a.dat"), 0);  // the last name is gone: start from the front
  ASSERT_EQ(e->FindNext(name, &size, &type, &attributes), 1);
  EXPECT_STREQ(name, "b.txt");
  // Without a buffer for the name no enumeration is started.
  EXPECT_EQ(Image().FindFirst("*", nullptr, &size, &type, &attributes), nullptr);
}

TEST_F(NotebookStoreTest, HandleOfAMemberThatWentAwayFails) {
  Member("main.NBK\\m", 4);
  NbkHandle* h = nullptr;
  ASSERT_EQ(NbkOpen("main.NBK\\m", kNbkModeRead, &h), 0);
  // Loading a file that is not there returns 0 but still drops the documents, so the member behind
  // the open handle disappears.
  ASSERT_EQ(Image().LoadFromFile(dir_.File("missing.vtb").c_str()), 0);  // resets the documents
  char buffer[4];
  EXPECT_EQ(NbkRead(h, buffer, 1), kNbkBadPath);
  EXPECT_EQ(NbkWrite(h, buffer, 1), kNbkBadPath);
  // The size call has no error code to return and reports 0 for such a handle.
  EXPECT_EQ(NbkGetSize(h), 0u);
  EXPECT_EQ(NbkClose(h), kNbkBadPath);
}

}}  // namespace
