// Tests of the number arrays and value lists: growth and shrinking, the
// range list's location of a value, and the stored form with bad input.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "apps/geometry/math/geo_number_array.h"
#include "geo_cases.h"
#include "storage/stream_file.h"
#include "ui/var_stream.h"

namespace { inline namespace TLX_UNITY_ID {

using namespace geotest;

// Builds arrays of decimals and takes them through editing, interpolation and a trip to bytes and
// back. ArrayOf needs a capacity no smaller than the number of values, since Append does nothing
// on a full array. SavedArray supplies the bytes that are loaded again, either as they are or
// after being cut or patched. Byte order is state outside the arrays, so the storing tests reset
// it before saving and the fixture resets it afterwards.
GeoNumberArray ArrayOf(int32_t capacity, std::vector<const char*> values) {
  GeoNumberArray a;
  a.SetCapacity(capacity);
  for (const char* v : values) a.Append(N(v));
  return a;
}

// Save runs twice over the same unchanged array, before and after StartWritingPass, yet the result
// holds one copy of the data. The cast relies on the file type passed in here, and the content is
// copied out before the writer is destroyed.
std::vector<uint8_t> SavedArray(const GeoNumberArray& a) {
  McsVarWriter writer(std::make_unique<MemoryStreamFile>());
  a.Save(writer);
  writer.StartWritingPass();
  a.Save(writer);
  return static_cast<MemoryStreamFile*>(writer.File())->Content();
}

// Counts are compared first, so both ItemAt calls stay within the held values. Capacity is not
// compared.
bool SameArray(const GeoNumberArray& a, const GeoNumberArray& b) {
  if (a.Count() != b.Count()) return false;
  for (int32_t i = 0; i < a.Count(); ++i) {
    if (!Same(*a.ItemAt(i), *b.ItemAt(i))) return false;
  }
  return true;
}

class NumberArrayTest : public ::testing::Test {
 protected:
  // This runs after a failed assertion too, so a byte order set by one test does not reach the
  // next.
  void TearDown() override { StreamResetByteOrder(); }
};

}}  // namespace

TEST_F(NumberArrayTest, SetGetAppendShrink) {
  GeoNumberArray a;
  ASSERT_TRUE(a.Grow(4));
  EXPECT_EQ(a.Capacity(), 4);
  EXPECT_EQ(a.Count(), 0);
  // Setting the last slot raises the count to index + 1 = 4, past three slots that were not set.
  // Index 4 is outside the capacity and is refused rather than grown into.
  EXPECT_TRUE(a.Set(3, N("7")));
  EXPECT_EQ(a.Count(), 4);
  EXPECT_FALSE(a.Set(4, N("1")));
  EXPECT_FALSE(a.Set(-1, N("1")));
  DecimalNumber v;
  // A failed read still writes its output: undefined from Get, 0 from GetOrZero.
  EXPECT_FALSE(a.Get(4, &v));
  EXPECT_EQ(BcdClassify(&v), kDecimalUndefined);
  EXPECT_FALSE(a.GetOrZero(-2, &v));
  EXPECT_TRUE(v == N("0"));
  EXPECT_TRUE(a.Get(3, &v) && v == N("7"));
  a.Append(N("9"));  // full: nothing
  EXPECT_EQ(a.Count(), 4);
  // The argument is the number of slots to remove, so capacity 4 becomes 3 and the count is cut
  // with it.
  EXPECT_TRUE(a.Shrink(1));
  EXPECT_EQ(a.Capacity(), 3);
  EXPECT_EQ(a.Count(), 3);
  EXPECT_TRUE(a.Shrink(3));
  EXPECT_EQ(a.Capacity(), 0);
  EXPECT_EQ(a.Count(), 0);
  EXPECT_TRUE(a.SetCapacity(0));
  GeoNumberArray b = ArrayOf(5, {"1", "2", "3"});
  // Only the three held values swap places; the two spare slots stay behind them.
  b.Reverse();
  EXPECT_TRUE(*b.ItemAt(0) == N("3") && *b.ItemAt(1) == N("2") && *b.ItemAt(2) == N("1"));
  GeoNumberArray c(b);
  EXPECT_EQ(c.Capacity(), 5);
  EXPECT_TRUE(SameArray(b, c));
}

TEST_F(NumberArrayTest, ValueListsAndInterpolation) {
  GeoArrayValueList xs;
  xs.values = ArrayOf(4, {"2", "4", "10"});
  xs.caption = MbString("x");
  EXPECT_EQ(xs.Count(), 3);
  EXPECT_TRUE(xs.ValueAt(5) == N("0"));
  // From item 1 towards item 2: 4 + 0.25 * (10 - 4) = 5.5.
  EXPECT_TRUE(xs.Interpolate(1, N("0.25")) == N("5.5"));
  std::unique_ptr<GeoValueList> copy(xs.Clone());
  EXPECT_EQ(copy->Count(), 3);
  EXPECT_TRUE(copy->ValueAt(2) == N("10"));
  EXPECT_EQ(std::string(copy->caption.Text()), "x");
  GeoRangeValueList range(5, N("1"), N("0.5"));
  DecimalNumber first, last;
  range.Range(&first, &last);
  EXPECT_TRUE(first == N("1") && last == N("3"));
  EXPECT_TRUE(range.ValueAt(10) == N("6"));  // extrapolates
}

TEST_F(NumberArrayTest, LocateInARangeList) {
  GeoRangeValueList list(5, N("1"), N("0.5"));  // 1, 1.5, 2, 2.5, 3
  GeoRangeValueList single(1, N("1"), N("0.5"));
  GeoRangeValueList flat(5, N("1"), N("0"));
  GeoRangeValueList backwards(5, N("1"), N("-0.5"));
  struct Row {
    const GeoRangeValueList* list;
    const char* value;
    bool found;
    int32_t index;
    const char* fraction;
  };
  // For 1.75, (1.75 - 1) / 0.5 = 1.5, which is segment 1 at fraction 0.5. A single value has no
  // segment to lie in, so it answers false even for that value, as do the lists with a zero or
  // negative step.
  const Row rows[] = {
      {&list, "1", true, 0, "0"},
      {&single, "1", false, 0, "0"},
      {&list, "1.75", true, 1, "0.5"},
      {&list, "2", true, 1, "1"},   // a listed value ends the segment before it
      {&list, "3", true, 3, "1"},   // the last listed value
      {&list, "3.0001", false, 4, nullptr},
      {&list, "0.9999", false, -1, nullptr},
      {&flat, "2", false, 0, nullptr},
      {&backwards, "0.5", false, 0, nullptr},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.value);
    int32_t index = 99;
    DecimalNumber fraction;
    EXPECT_EQ(r.list->Locate(N(r.value), &index, &fraction), r.found);
    // Rows with a null fraction check only the answer, not the index.
    if (r.fraction) {
      EXPECT_EQ(index, r.index);
      EXPECT_TRUE(DecAbs(fraction - N(r.fraction)) < N("1e-9")) << Show(fraction);
    }
  }
}

TEST_F(NumberArrayTest, StoredFormInBothByteOrders) {
  GeoNumberArray a = ArrayOf(3, {"1.5", "-2", "1e-20"});
  for (bool native : {false, true}) {
    SCOPED_TRACE(native);
    StreamResetByteOrder();
    StreamSetWriteNative(native);
    const std::vector<uint8_t> bytes = SavedArray(a);
    ASSERT_EQ(bytes.size(), 8u + 3 * 12);
    // capacity then count, 32 bits each in the stream's order
    EXPECT_TRUE((bytes[0] == 3 && bytes[3] == 0) || (bytes[0] == 0 && bytes[3] == 3));
    // Capacity and count are both 3, so their two fields hold the same bytes in either order.
    EXPECT_EQ(bytes[0], bytes[4]);
    EXPECT_EQ(bytes[3], bytes[7]);
    StreamSetReadNative(native);
    McsVarReader reader(std::make_unique<MemoryStreamFile>(bytes));
    GeoNumberArray back;
    back.Load(reader);
    EXPECT_TRUE(reader.Ok());
    EXPECT_EQ(back.Capacity(), 3);
    EXPECT_TRUE(SameArray(a, back));
  }
}

TEST_F(NumberArrayTest, LoadRefusesWhatTheBytesCannotHold) {
  StreamResetByteOrder();
  const std::vector<uint8_t> good = SavedArray(ArrayOf(3, {"1", "2", "3"}));
  // Every truncation fails and leaves an empty array.
  for (size_t length = 0; length < good.size(); ++length) {
    SCOPED_TRACE(length);
    McsVarReader reader(std::make_unique<MemoryStreamFile>(std::vector<uint8_t>(good.begin(), good.begin() + length)));
    // The target starts with a value and a capacity, so the checks show that a failed load clears
    // it.
    GeoNumberArray a = ArrayOf(2, {"9"});
    a.Load(reader);
    EXPECT_TRUE(reader.Failed());
    EXPECT_EQ(a.Count(), 0);
    EXPECT_EQ(a.Capacity(), 0);
  }
  // A capacity of two thousand million is cut to what the bytes can fill
  // before anything is allocated; the values stored all come back.
  std::vector<uint8_t> huge = good;
  // After the reset the high byte comes first, so the capacity becomes 0x7FFFFFFF. The 36 bytes
  // behind the header hold 3 numbers of 12 bytes, hence the capacity of 3 below.
  huge[0] = 0x7F;
  huge[1] = huge[2] = huge[3] = 0xFF;
  {
    McsVarReader reader(std::make_unique<MemoryStreamFile>(huge));
    GeoNumberArray a;
    a.Load(reader);
    EXPECT_TRUE(reader.Ok());
    EXPECT_EQ(a.Capacity(), 3);
    EXPECT_EQ(a.Count(), 3);
  }
  // A count above the capacity is cut to it; a negative capacity is refused.
  std::vector<uint8_t> counted = good;
  // These are the low bytes of the two fields: count 9 and capacity 2, so two of the three stored
  // values come back.
  counted[7] = 9;
  counted[3] = 2;
  {
    McsVarReader reader(std::make_unique<MemoryStreamFile>(counted));
    GeoNumberArray a;
    a.Load(reader);
    EXPECT_TRUE(reader.Ok());
    EXPECT_EQ(a.Count(), 2);
    EXPECT_TRUE(*a.ItemAt(1) == N("2"));
  }
  std::vector<uint8_t> negative = good;
  // The top bit of the high byte is the sign of the 32-bit capacity.
  negative[0] = 0xFF;
  {
    McsVarReader reader(std::make_unique<MemoryStreamFile>(negative));
    GeoNumberArray a;
    a.Load(reader);
    EXPECT_TRUE(reader.Failed());
    EXPECT_EQ(a.Capacity(), 0);
  }
}
