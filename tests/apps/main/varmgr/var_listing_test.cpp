// The folder and variable listings: folder records, sorting, the count texts, the variable
// rows, the type filters and GetType's names.
#include "apps/main/varmgr/var_listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/startup/startup.h"
#include "cas/core/app_text.h"
#include "cas/core/stored_expr.h"
#include "math2d/widgets/folder_list.h"
#include "numtext/decimal.h"
#include "numtext/decimal_builtin.h"
#include "storage/mcs_check.h"
#include "storage/mcs_folder.h"
#include "storage/mcs_image.h"
#include "storage/mcs_state.h"
#include "storage/mcs_variable.h"
#include "ui/prg_store.h"

namespace { inline namespace TLX_UNITY_ID {

// Gives each test a freshly formatted store and checks that store afterwards, so a listing call
// that damages memory fails its test even when the returned rows look right. The static helpers
// build variables and turn raw record buffers into strings that compare easily.
class VarListingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallHandheldSoftware();
    McsResetStore();
    ASSERT_EQ(McsFormat(), kMcsOk);
  }
  void TearDown() override {
    // The check must come before the reset, because it has to see the store as the test left it.
    EXPECT_EQ(McsCheckMemory(), kMcsOk);
    McsResetStore();
  }

  // The names of the listed folder records, in list order.
  static std::vector<std::string> Folders(int mode, std::vector<VarMgrFolderRecord>* out = nullptr) {
    // The 0xCC fill makes untouched bytes nonzero, so a test that finds a zero in a record knows
    // the listing wrote it.
    std::vector<uint8_t> buffer(kVarMgrFolderListBytes, 0xCC);
    const uint16_t n = VarMgrListStoreFolders(buffer.data(), mode);
    std::vector<std::string> names;
    const auto* records = reinterpret_cast<const VarMgrFolderRecord*>(buffer.data());
    for (int i = 0; i < n; ++i) {
      // A name of eight bytes fills its field with no terminator inside it, so the length is
      // capped at 8 instead of running on into the next field.
      names.emplace_back(records[i].name, strnlen(records[i].name, 8));
      if (out) out->push_back(records[i]);
    }
    return names;
  }

  // Returns void because ASSERT_EQ needs that. A failed write therefore leaves only this helper,
  // and the calling test goes on.
  static void Number(const char* folder, const char* name, double value) {
    DecimalNumber d{};
    BcdFromDouble(value, &d);
    ASSERT_EQ(McsWriteVariable(folder, name, 1, sizeof d, &d), kMcsOk);
  }

  // A stored expression: the engine's exact result of text, which must not be a number.
  static void Expression(const char* folder, const char* name, const char* text) {
    ComplexDecimal z{};
    uint8_t* tree = nullptr;
    int16_t code = 0;
    // The tree pointer starts as null and is read just below, so the helper has to stop here when
    // the evaluation gives no tree.
    ASSERT_EQ(CasApiEvalText(text, &z, &tree, &code, false), 1) << text;
    const uint32_t size = CasStoredSizeWord(tree);
    std::vector<uint8_t> data(tree, tree + size);
    // Rounds the length up to a multiple of four and pads with zeros: 13 bytes become (13 + 3) &
    // ~3 = 16, while 12 stay 12.
    data.resize((size + 3) & ~3u, 0);
    ASSERT_EQ(McsWriteVariable(folder, name, 18, static_cast<uint32_t>(data.size()), data.data()), kMcsOk);
  }

  // The buffer starts as "?", so a call that returns 0 without writing a name shows up as a
  // mismatch in the caller.
  static std::string TypeName(const char* folder, const char* name) {
    char out[8] = "?";
    EXPECT_EQ(VarGetTypeName(folder, name, out), 0);
    return out;
  }
};

TEST_F(VarListingTest, ReservedFoldersAloneListByMode) {
  EXPECT_EQ(Folders(0), (std::vector<std::string>{"main"}));
  EXPECT_EQ(Folders(1), (std::vector<std::string>{"library", "main"}));
  EXPECT_EQ(Folders(7), (std::vector<std::string>{"library", "main"}));
  // '@' is 0x40, below all letters, so these names precede "library". Mode 2 leaves out "main",
  // which the other modes tested here include.
  EXPECT_EQ(Folders(2), (std::vector<std::string>{"@REV1", "@REV2", "@REV3", "library", "system"}));
  // A local level in use joins mode 2, sorted among the others.
  char local[kMcsNameBufferSize] = {};
  ASSERT_EQ(McsPushLocalFolder(local), kMcsOk);
  EXPECT_EQ(Folders(2), (std::vector<std::string>{"@LOCAL1", "@REV1", "@REV2", "@REV3", "library", "system"}));
  ASSERT_EQ(McsPopLocalFolder(0), kMcsOk);
}

TEST_F(VarListingTest, UserFoldersSortByUnsignedBytesWithCountsAndMarks) {
  // The name starting with 0xE6 tells the two byte orders apart: as a signed char it would be
  // negative and sort first, but as an unsigned byte it belongs last. "Beta" leads because
  // capitals lie below small letters, and "abc" precedes "abcdefgh" as its prefix.
  for (const char* name : {"zeta", "abc", "Beta", "\xE6\x41x", "abcdefgh"}) ASSERT_EQ(McsCreateFolder(name), kMcsOk);
  for (int i = 0; i < 12; ++i) Number("abc", ("v" + std::to_string(i)).c_str(), i);
  ASSERT_EQ(McsSetFolderMark80("abc"), kMcsOk);
  std::vector<VarMgrFolderRecord> records;
  EXPECT_EQ(Folders(0, &records),
            (std::vector<std::string>{"Beta", "abc", "abcdefgh", "main", "zeta", "\xE6\x41x"}));
  // Index 1 relies on the order just checked, where only "Beta" comes before "abc".
  const VarMgrFolderRecord& abc = records[1];
  EXPECT_STREQ(abc.count, "12Vars");
  EXPECT_EQ(abc.zero, 0);
  EXPECT_EQ(abc.flags & kMcsMark80, kMcsMark80);
  EXPECT_STREQ(records[0].count, "0Vars");
  // An 8-byte name ends at byte 8.
  EXPECT_EQ(records[2].zero, 0);
  EXPECT_EQ(std::string(records[2].name, 8), "abcdefgh");
}

TEST_F(VarListingTest, LibraryCountIsCutToEightBytes) {
  // 1000 variables: "1000Vars" fits the library's 8 bytes exactly.
  for (int i = 0; i < 1000; ++i) Number("library", ("n" + std::to_string(i)).c_str(), 1);
  std::vector<VarMgrFolderRecord> records;
  ASSERT_EQ(Folders(1, &records).front(), "library");
  EXPECT_STREQ(records[0].count, "1000Vars");
  // The helper filled the buffer with 0xCC, so this zero was written by the listing, right where a
  // longer count text could have spilled.
  EXPECT_EQ(records[0].spare, 0);
}

TEST_F(VarListingTest, MathFolderListGoesThroughTheInstalledHook) {
  ASSERT_EQ(McsCreateFolder("abc"), kMcsOk);
  std::vector<uint8_t> buffer(kFolderListBytes);
  // Mode 1 gives "abc", "library" and "main". The rows here are 22 bytes apart, so the second and
  // third names start at offsets 22 and 44.
  ASSERT_EQ(VarMgrListFolders(buffer.data(), 1), 3);
  EXPECT_STREQ(reinterpret_cast<const char*>(buffer.data() + 22), "library");
  EXPECT_STREQ(reinterpret_cast<const char*>(buffer.data() + 44), "main");
}

TEST_F(VarListingTest, SortMatchesAPlainSortOnManyOrders) {
  // Equal keys, runs and reversed runs: every order the partition can meet.
  for (int seed = 1; seed < 40; ++seed) {
    std::vector<std::string> keys;
    // The keys come from plain unsigned arithmetic, which wraps in a defined way, so a seed
    // printed by a failure always rebuilds the same keys.
    unsigned x = static_cast<unsigned>(seed) * 2654435761u;
    // With seeds 1 to 39 the lists hold 2 to 40 records.
    const int n = 1 + seed % 89;
    for (int i = 0; i < n; ++i) {
      x = x * 1103515245u + 12345u;
      // Five letters times three second bytes give only 15 different keys, so any list of more
      // than 15 records must hold duplicates. The second byte is 0x80 or higher, which exposes a
      // comparison of signed characters.
      keys.push_back(std::string(1, static_cast<char>('a' + (x >> 16) % 5)) + static_cast<char>(0x80 + (x >> 8) % 3));
    }
    std::vector<uint8_t> buffer(n * kVarMgrRecordBytes, 0);
    for (int i = 0; i < n; ++i) std::memcpy(&buffer[i * kVarMgrRecordBytes], keys[i].data(), keys[i].size());
    // Both bounds are inclusive, so the last argument index is n - 1, not n.
    VarMgrSortRecords(0, n - 1, buffer.data());
    // memcmp compares unsigned bytes, the order the records must follow. Equal keys are identical
    // strings, so the check does not depend on whether either sort is stable.
    std::sort(keys.begin(), keys.end(), [](const std::string& a, const std::string& b) {
      return std::memcmp(a.data(), b.data(), 2) < 0;
    });
    for (int i = 0; i < n; ++i)
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(&buffer[i * kVarMgrRecordBytes]), 2), keys[i]) << seed;
  }
}

TEST_F(VarListingTest, VariableRowsAndTheirBuffer) {
  ASSERT_EQ(McsCreateFolder("abc"), kMcsOk);
  for (const char* name : {"b", "a", "c"}) Number("abc", name, 2);
  VarMgrVarList list;
  ASSERT_EQ(VarMgrListVariables(&list, "abc", kVarFilterAll), 3);
  // The vector's size is room, not the number of rows. Three variables give 16 records, with the
  // row count in count and an empty name in the record after the last row. Forty variables further
  // down need exactly 40.
  EXPECT_EQ(list.records.size(), 16u);
  EXPECT_EQ(list.count, 3);
  EXPECT_STREQ(list.records[0].name, "a");
  EXPECT_STREQ(list.records[0].type, "EXPR");
  EXPECT_STREQ(list.records[0].size, "32");
  EXPECT_EQ(list.records[3].name[0], 0);
  for (int i = 0; i < 40; ++i) Number("main", ("w" + std::to_string(i)).c_str(), 1);
  ASSERT_EQ(VarMgrListVariables(&list, "main", kVarFilterAll), 40);
  EXPECT_EQ(list.records.size(), 40u);
  // A missing folder leaves the list as it was.
  EXPECT_EQ(VarMgrListVariables(&list, "nothere", kVarFilterAll), 0);
  EXPECT_EQ(list.count, 40);
  // "main" holds 40 variables at this point, so the 0 comes from the null list and not from an
  // empty folder.
  EXPECT_EQ(VarMgrListVariables(nullptr, "main", kVarFilterAll), 0);
  // A locked variable shows its flag.
  ASSERT_EQ(McsLockVariable("abc", "c"), kMcsOk);
  // The same list object goes from 40 rows back to 3. Sorting puts "c" at index 2, which is where
  // the lock flag is looked for.
  ASSERT_EQ(VarMgrListVariables(&list, "abc", kVarFilterExpr), 3);
  EXPECT_EQ(list.records[2].flags & kMcsLocked, kMcsLocked);
  EXPECT_EQ(VarMgrListVariables(&list, "abc", kVarFilterList), 0);
}

TEST_F(VarListingTest, ProgramKindsFilterAndName) {
  ASSERT_EQ(PrgStoreProgramText("main", "prog", kPrgStoreProgram, "1+2", ""), 0);
  ASSERT_EQ(PrgStoreProgramText("main", "text", kPrgStoreText, "hello", ""), 0);
  ASSERT_EQ(PrgStoreProgramText("main", "exe", kPrgStoreExecutable, "1+2", ""), 0);
  ASSERT_EQ(PrgStoreProgramText("main", "func", kPrgStoreFunction, "x+1", "x"), 0);
  struct Case {
    const char* name;
    const char* listName;
    int admittedBy;  // the one filter besides ALL
  };
  const Case cases[] = {
      {"prog", "PRGM", kVarFilterPrgm},
      {"text", "TEXT", kVarFilterText},
      {"exe", "EXE", kVarFilterExe},
      {"func", "FUNC", kVarFilterFunc},
  };
  for (const Case& c : cases) {
    // Runs each of the four kinds through filters 0 to 14, so a kind admitted by a wrong filter
    // fails as surely as one its own filter refuses.
    for (int filter = 0; filter <= 14; ++filter) {
      const bool expected = filter == kVarFilterAll || filter == c.admittedBy;
      EXPECT_EQ(VarTypeMatchesFilter("main", c.name, filter), expected) << c.name << " " << filter;
    }
    EXPECT_EQ(TypeName("main", c.name), c.listName);
  }
  VarMgrVarList list;
  ASSERT_EQ(VarMgrListVariables(&list, "main", kVarFilterAll), 4);
  // Rows are ordered by variable name, not by type or by creation: exe, func, prog, text.
  EXPECT_STREQ(list.records[0].type, "EXE");
  EXPECT_STREQ(list.records[1].type, "FUNC");
  EXPECT_STREQ(list.records[2].type, "PRGM");
  EXPECT_STREQ(list.records[3].type, "TEXT");
  ASSERT_EQ(VarMgrListVariables(&list, "main", kVarFilterPrgm), 1);
  EXPECT_STREQ(list.records[0].name, "prog");
  // Even the ALL filter refuses a name with no variable behind it.
  EXPECT_FALSE(VarTypeMatchesFilter("main", "missing", kVarFilterAll));
}

TEST_F(VarListingTest, GetTypeNamesOfNumbersAndExpressions) {
  // "keep" shows whether the call wrote its output. A missing variable or folder is a success that
  // answers "NONE", whereas an empty name is an error and leaves the buffer alone.
  char out[8] = "keep";
  EXPECT_EQ(VarGetTypeName("main", "missing", out), 0);
  EXPECT_STREQ(out, "NONE");
  std::strcpy(out, "keep");
  EXPECT_EQ(VarGetTypeName("nofolder", "x", out), 0);
  EXPECT_STREQ(out, "NONE");
  std::strcpy(out, "keep");
  EXPECT_EQ(VarGetTypeName("main", "", out), kMcsErrInvalidName);
  EXPECT_STREQ(out, "keep");

  Number("main", "n", 2.5);
  EXPECT_EQ(TypeName("main", "n"), "NUM");
  DecimalNumber empty{};
  // This value is stored with type 1 just like 2.5, so the type byte alone does not decide the
  // answer: GetType says "NONE", yet the expression filter still admits the variable.
  BcdSetError(kBcdEmptyValue, &empty);
  ASSERT_EQ(McsWriteVariable("main", "e", 1, sizeof empty, &empty), kMcsOk);
  EXPECT_EQ(TypeName("main", "e"), "NONE");
  EXPECT_TRUE(VarTypeMatchesFilter("main", "e", kVarFilterExpr));
  DecimalNumber undefined{};
  BcdSetUndefined(&undefined);
  ASSERT_EQ(McsWriteVariable("main", "u", 1, sizeof undefined, &undefined), kMcsOk);
  EXPECT_EQ(TypeName("main", "u"), "EXPR");

  // 1/3 is stored as an expression tree under type 18 and still counts as a number, while q+1
  // contains a name and stays "EXPR".
  Expression("main", "third", "1/3");
  EXPECT_EQ(TypeName("main", "third"), "NUM");
  Expression("main", "sym", "q+1");
  EXPECT_EQ(TypeName("main", "sym"), "EXPR");

  VarMgrVarList list;
  // The five are n, e, u, third and sym. The listing shows "EXPR" for all of them, although
  // GetType gave "NUM", "NONE" or "EXPR" for the same variables.
  ASSERT_EQ(VarMgrListVariables(&list, "main", kVarFilterExpr), 5);
  for (int i = 0; i < 5; ++i) EXPECT_STREQ(list.records[i].type, "EXPR") << i;

  // The same four bytes are stored under each type, so for these types the name can only come from
  // the type number.
  const uint8_t bytes[4] = {1, 2, 3, 4};
  for (const auto& [type, name] : std::vector<std::pair<int, std::string>>{
           {5, "STR"}, {10, "LIST"}, {80, "GMEM"}, {81, "G3D"}, {99, "OTHR"}}) {
    ASSERT_EQ(McsWriteVariable("main", "t", static_cast<uint8_t>(type), 4, bytes), kMcsOk);
    EXPECT_EQ(TypeName("main", "t"), name) << type;
    ASSERT_EQ(McsDeleteVariable("main", "t"), kMcsOk);
  }
}

}}  // namespace
