// The graph settings record: empty arrays, the handheld's byte order of its raw fields,
// self-assignment, copies made unique, and bad stored counts.
#include <gtest/gtest.h>

#include <vector>

#include "apps/spreadsheet/cells/sprd_graph_state.h"
#include "sprd_sheet_test_util.h"
#include "ui/stream_test_util.h"

namespace { inline namespace TLX_UNITY_ID {

// Saves graph settings records, checks fields at fixed offsets and loads the bytes, intact or
// altered, into a second record. Byte order and version are set inside the write callback, next to
// the save they apply to, and a reader must be switched to the same version before Load. The byte
// order is a setting that outlasts the stream, so the test that writes natively resets it before
// going on. One test uses no stream and follows the use count of shared records instead.
std::vector<uint8_t> SavedState(const SprdGraphState& state, bool native) {
  return streamtest::WriteTwoPass([&](DataStream& s) {
           StreamSetWriteNative(native);
           s.SwapCurrentVersion(3);
           state.Save(s);
         })
      .bytes;
}

TEST_F(SprdSheetTest, GraphStateWithoutArraysWritesTwoZeroCountsAndLoadsNull) {
  SprdGraphState state{SprdGraphSource()};
  const std::vector<uint8_t> bytes = SavedState(state, false);
  // Source 22, four numbers 48, kind 4, axes 4, options 2: the regression count at 80, the
  // column count at 84.
  ASSERT_EQ(bytes.size(), 22u + 48 + 4 + 4 + 2 + 4 + 4 + 24);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 80, bytes.begin() + 88), std::vector<uint8_t>(8, 0));
  SprdGraphState loaded{SprdGraphSource()};
  // The target starts with arrays of its own, so the null pointers below show that Load dropped
  // them, not that they were never there.
  loaded.SetRegressionCount(2);
  loaded.SetColumnCount(3);
  auto in = streamtest::ReaderOf(bytes);
  in->SwapCurrentVersion(3);
  loaded.Load(*in);
  EXPECT_EQ(in->ErrorCode(), 0);
  EXPECT_EQ(loaded.Regressions(), nullptr);
  EXPECT_EQ(loaded.Columns(), nullptr);
  EXPECT_EQ(loaded.RegressionCount(), 0);
}

TEST_F(SprdSheetTest, RawGraphFieldsAreInTheHandheldsOrderEvenInANativeStream) {
  SprdGraphState state{SprdGraphSource()};
  // The two bytes differ, so a swapped write would show up as 0B 00.
  state.optionBits = 0x000B;
  state.SetRegressionCount(1);
  state.SetRegression(0, 3, 2);
  for (bool native : {false, true}) {
    const std::vector<uint8_t> bytes = SavedState(state, native);
    StreamResetByteOrder();
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 78, bytes.begin() + 80), (std::vector<uint8_t>{0x00, 0x0B}));
    // The kind always big-endian; the series in the stream's order.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 84, bytes.begin() + 88), (std::vector<uint8_t>{0, 0, 0, 3}));
    // The series was written in the machine's own order, so its expected bytes would depend on the
    // host. Only the other run checks them and loads the record back.
    if (native) continue;
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 88, bytes.begin() + 92), (std::vector<uint8_t>{0, 0, 0, 2}));
    SprdGraphState loaded{SprdGraphSource()};
    auto in = streamtest::ReaderOf(bytes);
    in->SwapCurrentVersion(3);
    loaded.Load(*in);
    StreamResetByteOrder();
    EXPECT_EQ(loaded.optionBits, 0x000B);
    EXPECT_EQ(loaded.GetRegression(0).kind, 3u);
    EXPECT_EQ(loaded.GetRegression(0).series, 2);
  }
}

TEST_F(SprdSheetTest, GraphRefsShareAssignToThemselvesAndMakeUnique) {
  SprdGraphStateRef a(new SprdGraphState(SprdGraphSource()));
  SprdGraphState* first = a.Get();
  // Releasing the old record before taking the new one would free it here, as this is its only
  // use. The raw pointer on the next line must not add a second use either.
  a = a;
  a = first;
  EXPECT_EQ(a.Get(), first);
  EXPECT_EQ(first->useCount, 1);
  a.MakeUnique();
  EXPECT_EQ(a.Get(), first) << "a record used once is already unique";
  SprdGraphStateRef b = a;
  EXPECT_EQ(first->useCount, 2);
  // b gets a record of its own and gives up its share, so first drops from 2 uses to 1 and stays
  // alive through a.
  b.MakeUnique();
  EXPECT_NE(b.Get(), first);
  EXPECT_EQ(first->useCount, 1);
  EXPECT_EQ(b->useCount, 1);
}

TEST_F(SprdSheetTest, GraphRecordRefusesCountsBeyondTheDataAndNormalisesRanges) {
  SprdGraphState state{SprdGraphSource()};
  std::vector<uint8_t> bytes = SavedState(state, false);
  // A regression count far beyond the bytes left.
  bytes[80] = 0x10;
  SprdGraphState loaded{SprdGraphSource()};
  auto in = streamtest::ReaderOf(bytes);
  in->SwapCurrentVersion(3);
  loaded.Load(*in);
  // Byte 80 is the high byte of the count, which now reads 0x10000000, or 268435456 entries. Load
  // has to refuse it with an error and leave no array behind.
  EXPECT_EQ(in->ErrorCode(), kSprdMsgDataError);
  EXPECT_EQ(loaded.Regressions(), nullptr);
  // An orientation of 7 and ranges far off the sheet.
  std::vector<uint8_t> odd = SavedState(state, false);
  odd[0] = 0x7F;  // anchor row1 high byte
  odd[17] = 7;    // orientation
  SprdGraphState other{SprdGraphSource()};
  auto in2 = streamtest::ReaderOf(odd);
  in2->SwapCurrentVersion(3);
  other.Load(*in2);
  // Unlike a bad count, odd values within the record are no error: the orientation falls back to 0
  // and the rows are brought down to the sheet's size.
  EXPECT_EQ(in2->ErrorCode(), 0);
  EXPECT_EQ(other.source.orientation, 0);
  EXPECT_LE(other.source.anchor.row2, kSprdRows);
  EXPECT_LE(other.source.anchor.row1, kSprdRows);
}

}}  // namespace
