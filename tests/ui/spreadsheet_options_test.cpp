// The spreadsheet's options record "system"/"SSOpts".
#include "ui/spreadsheet_options.h"

#include <gtest/gtest.h>

#include <vector>

#include "storage/mcs_folder.h"
#include "storage/mcs_image.h"
#include "storage/mcs_state.h"
#include "storage/mcs_variable.h"
#include "ui/var_stream.h"

namespace { inline namespace TLX_UNITY_ID {

using Bytes = std::vector<uint8_t>;

// Each test starts on a newly formatted store with the stream byte order reset, so no record or
// setting is carried over from another test.
class SpreadsheetOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(McsFormat(), kMcsOk);
    StreamResetByteOrder();
  }
  void TearDown() override { McsResetStore(); }

  // Copies the bytes out, so the result stays valid when the store changes later. A missing record
  // gives an empty vector.
  static Bytes Stored() {
    uint8_t* data = nullptr;
    uint32_t size = 0;
    if (McsFindVariable("system", "SSOpts", nullptr, nullptr, &data, &size) != kMcsOk) return {};
    return Bytes(data, data + size);
  }
  // A record with the given header version and value bytes after the header.
  static void WriteRecord(uint8_t version, const Bytes& values) {
    McsVarWriter out("SSOpts", "system", 78);
    // Runs once before and once after StartWritingPass; sharing the lambda keeps both passes
    // identical.
    const auto write = [&](DataStream& s) {
      StreamHeader("Spreadsheet", "Options", version, 0).Save(s);
      s.WriteBytes(values.data(), static_cast<int32_t>(values.size()));
    };
    write(out);
    out.StartWritingPass();
    write(out);
    // A fatal assertion leaves only this helper, and works here because the function returns void.
    ASSERT_EQ(out.ErrorCode(), 0);
  }
  static SpreadsheetOptions Loaded() {
    SpreadsheetOptions options;
    // The constructor already sets both options to 1. Starting from 7 shows that a default found
    // afterwards was set by Load and wasn't just left over.
    options.scrollBars = 7;
    options.cursorMovement = 7;
    options.Load();
    return options;
  }
};

TEST_F(SpreadsheetOptionsTest, SavedOptionsLoadBack) {
  SpreadsheetOptions options;
  EXPECT_EQ(options.scrollBars, 1);
  EXPECT_EQ(options.cursorMovement, 1);
  options.scrollBars = 0;
  options.cursorMovement = 2;
  ASSERT_EQ(options.Save(), 0);
  const Bytes stored = Stored();
  ASSERT_EQ(stored.size(), 32u);  // 26 + 1 + 4, padded
  EXPECT_EQ(stored[24], 1);       // version
  // The values follow the 26 header bytes: one byte for scrollBars, then cursorMovement in four
  // bytes, highest first, so 2 is 0, 0, 0, 2. The padding byte at 31 is left out.
  EXPECT_EQ(Bytes(stored.begin() + 26, stored.begin() + 31), (Bytes{0, 0, 0, 0, 2}));

  const SpreadsheetOptions back = Loaded();
  EXPECT_EQ(back.scrollBars, 0);
  EXPECT_EQ(back.cursorMovement, 2);

  // A locked record is written and read all the same, and saved again in place.
  ASSERT_EQ(McsLockVariable("system", "SSOpts"), kMcsOk);
  options.scrollBars = 1;
  options.cursorMovement = 3;
  ASSERT_EQ(options.Save(), 0);
  EXPECT_EQ(Loaded().cursorMovement, 3);
}

TEST_F(SpreadsheetOptionsTest, MissingOldOrDamagedRecordsGiveTheDefaults) {
  SpreadsheetOptions missing = Loaded();
  EXPECT_EQ(missing.scrollBars, 1);
  EXPECT_EQ(missing.cursorMovement, 1);

  // The values themselves are well formed and would give 2, so the default 1 shows that the
  // version alone rejects the record.
  WriteRecord(2, {0, 0, 0, 0, 2});  // another version
  EXPECT_EQ(Loaded().cursorMovement, 1);
  ASSERT_EQ(McsDeleteVariable("system", "SSOpts"), kMcsOk);
  // The version is right but both values are missing, and the padding mustn't be taken for them.
  WriteRecord(1, {});  // cut short: only the header and its padding
  EXPECT_EQ(Loaded().scrollBars, 1);
  EXPECT_EQ(Loaded().cursorMovement, 1);
  ASSERT_EQ(McsDeleteVariable("system", "SSOpts"), kMcsOk);
  WriteRecord(1, {5, 0, 0, 0, 9});  // any non-zero byte is true
  EXPECT_EQ(Loaded().scrollBars, 1);
  EXPECT_EQ(Loaded().cursorMovement, 9);
}

TEST_F(SpreadsheetOptionsTest, TheOldCopyInSheetSysIsDiscarded) {
  SpreadsheetOptions options;
  options.cursorMovement = 2;
  // Stored under "system" first, so that Load has a current record to return while it clears away
  // the old copy.
  ASSERT_EQ(options.Save(), 0);
  ASSERT_EQ(McsCreateFolder("SheetSys"), kMcsOk);
  ASSERT_EQ(McsWriteVariable("SheetSys", "SSOpts", 78, 8, nullptr), kMcsOk);
  // The lock mustn't keep Load from removing the old record.
  ASSERT_EQ(McsLockVariable("SheetSys", "SSOpts"), kMcsOk);

  // The removal is a side effect of Load, so this call has to come before the folder is looked up.
  // The folder goes too, as nothing else is in it.
  EXPECT_EQ(Loaded().cursorMovement, 2);
  EXPECT_EQ(McsFindFolder("SheetSys"), kMcsErrFolderNotFound);

  // A folder holding more than the old record stays.
  ASSERT_EQ(McsCreateFolder("SheetSys"), kMcsOk);
  ASSERT_EQ(McsWriteVariable("SheetSys", "SSOpts", 78, 8, nullptr), kMcsOk);
  ASSERT_EQ(McsWriteVariable("SheetSys", "other", 78, 8, nullptr), kMcsOk);
  EXPECT_EQ(Loaded().cursorMovement, 2);
  EXPECT_EQ(McsFindFolder("SheetSys"), kMcsOk);
  // The old record is removed here as well; only the folder and the other variable survive.
  EXPECT_NE(McsFindVariable("SheetSys", "SSOpts"), kMcsOk);
  EXPECT_EQ(McsFindVariable("SheetSys", "other"), kMcsOk);
}

}}  // namespace
