// Tests of the range operations and of the choice of a round value.
#include <gtest/gtest.h>

#include "apps/geometry/math/geo_range.h"
#include "geo_cases.h"
#include "storage/stream_file.h"
#include "ui/var_stream.h"

namespace { inline namespace TLX_UNITY_ID {

using namespace geotest;

// The ends are stored as given, with no sorting: R("3", "2") yields a reversed range, and the
// rounding and usability cases below depend on that.
GeoRange R(const char* lo, const char* hi) {
  GeoRange r;
  r.Set(N(lo), N(hi));
  return r;
}

// Flattens a range to min, then max, which is the order of the expected lists in the tables.
std::vector<DecimalNumber> Ends(const GeoRange& r) { return Out(r.min, r.max); }

TEST(GeoRanges, Operations) {
  // A row holds a name, a function that computes numbers, and the numbers expected. Scaling keeps
  // the centre: (0, 10) has centre 5 and half width 5, and 5 * 1.3 = 6.5 gives -1.5 and 11.5.
  // Ranges with a gap between them intersect in a zero-width range at the larger minimum, here (2,
  // 2), so the result is not reversed, while their union covers the gap.
  RunCases({
      {"default", [] { return Ends(GeoRange()); }, {"0", "1"}},
      {"ScaleAboutCenter (0, 10) by 1.3", [] { return Ends(R("0", "10").ScaleAboutCenter(N("1.3"))); }, {"-1.5", "11.5"}},
      {"ScaleAboutCenter (2, 4) by 0.5", [] { return Ends(R("2", "4").ScaleAboutCenter(N("0.5"))); }, {"2.5", "3.5"}},
      {"intersection of (0, 1) and (2, 3)", [] { return Ends(GeoRangeIntersection(R("0", "1"), R("2", "3"))); }, {"2", "2"}},
      {"intersection of (0, 5) and (2, 7)", [] { return Ends(GeoRangeIntersection(R("0", "5"), R("2", "7"))); }, {"2", "5"}},
      {"union of (0, 1) and (2, 3)", [] { return Ends(GeoRangeUnion(R("0", "1"), R("2", "3"))); }, {"0", "3"}},
      {"union with one inside", [] { return Ends(GeoRangeUnion(R("-4", "9"), R("2", "3"))); }, {"-4", "9"}},
      {"RoundBoth to 3 digits", [] { GeoRange r = R("2.3871", "-0.0123456"); r.RoundBoth(3); return Ends(r); },
       {"2.39", "-0.0123"}},
      {"NormalizeBoth keeps values", [] { GeoRange r = R("2.5", "-7"); r.NormalizeBoth(); return Ends(r); }, {"2.5", "-7"}},
  });
}

TEST(GeoRanges, Usability) {
  EXPECT_TRUE(R("0", "1").IsUsable());
  // The magnitude limit is 1e7 and is itself excluded: 9999999 passes on both sides, and -10000000
  // fails below.
  EXPECT_TRUE(R("-9999999", "9999999").IsUsable());
  EXPECT_TRUE(R("1", "1.0000000001").IsUsable());   // width exactly 1e-10
  EXPECT_FALSE(R("1", "1.00000000001").IsUsable());  // width 1e-11
  EXPECT_FALSE(R("0", "1e8").IsUsable());
  EXPECT_FALSE(R("-10000000", "0").IsUsable());
  EXPECT_FALSE(R("3", "2").IsUsable());
  GeoRange r = R("0", "1");
  // Assigning the field directly puts the value into the range without going through Set, so
  // IsUsable itself has to reject it.
  r.max = N("inf");
  EXPECT_FALSE(r.IsUsable());
  r.max = Undefined();
  EXPECT_FALSE(r.IsUsable());
}

TEST(GeoRanges, RoundValues) {
  // The interval is open below and closed above, which is why (0, 10) gives 10 and not 0. Zero
  // wins when it lies inside, as in (-3.7, 12.2), although 10 lies there too. Otherwise a coarser
  // step is preferred: in (0.3, 1.3) the integer 1 is taken before any multiple of 0.1.
  RunCases({
      {"(2.37, 2.41) picks 2.4", [] { return Out(GeoPickRoundValue(R("2.37", "2.41"))); }, {"2.4"}},
      {"(0.3, 1.3) picks 1", [] { return Out(GeoPickRoundValue(R("0.3", "1.3"))); }, {"1"}},
      {"(0, 10) picks 10", [] { return Out(GeoPickRoundValue(R("0", "10"))); }, {"10"}},
      {"(-3.7, 12.2) picks 0", [] { return Out(GeoPickRoundValue(R("-3.7", "12.2"))); }, {"0"}},
      {"(3.7, 12.2) picks 10", [] { return Out(GeoPickRoundValue(R("3.7", "12.2"))); }, {"10"}},
      {"(1.21, 1.79) picks 1.5", [] { return Out(GeoPickRoundValue(R("1.21", "1.79"))); }, {"1.5"}},
      {"(-0.0349, -0.0271) picks -0.03", [] { return Out(GeoPickRoundValue(R("-0.0349", "-0.0271"))); }, {"-0.03"}},
      {"an interval with no multiple of 0.00001 gives its midpoint", [] {
         // The neighbouring multiples 1.00000 and 1.00001 both lie outside, so the result is
         // (1.000001 + 1.000003) / 2.
         return Out(GeoPickRoundValue(R("1.000001", "1.000003")));
       }, {"1.000002"}},
      {"width zero gives the number itself", [] { return Out(GeoPickRoundValue(R("3.14159", "3.14159"))); }, {"3.14159"}},
      {"middle multiple of 1 in (0.5, 4.5]: of 1 2 3 4 the upper middle", [] {
         // The starting value 99 is no possible answer here, so an output that was not written
         // would show up in the result.
         DecimalNumber v = N("99");
         const bool ok = GeoMiddleMultiple(R("0.5", "4.5"), N("1"), &v);
         return Out(ok ? 1 : 0, v);
       }, {"1", "3"}},
      {"the lower end is not in the interval", [] {
         DecimalNumber v = N("99");
         // Of the multiples 2 and 3, the first is the excluded lower end, so 3 is the sole
         // candidate.
         const bool ok = GeoMiddleMultiple(R("2", "3"), N("1"), &v);
         return Out(ok ? 1 : 0, v);
       }, {"1", "3"}},
      {"no multiple: false and the number untouched", [] {
         DecimalNumber v = N("99");
         const bool ok = GeoMiddleMultiple(R("2.1", "2.9"), N("1"), &v);
         return Out(ok ? 1 : 0, v);
       }, {"0", "99"}},
  });
}

// Writes the range through a two-pass writer into memory and reads it back.
std::vector<uint8_t> Saved(const GeoRange& r) {
  // The range has to be saved twice, before and after StartWritingPass, with the same content. The
  // result still holds one copy of 24 bytes, 12 for either end.
  McsVarWriter writer(std::make_unique<MemoryStreamFile>());
  r.Save(writer);
  writer.StartWritingPass();
  r.Save(writer);
  EXPECT_FALSE(writer.Failed());
  // The cast holds because the writer was given a MemoryStreamFile above. The bytes are returned
  // by value, so they outlive the writer that owns the file.
  return static_cast<MemoryStreamFile*>(writer.File())->Content();
}

TEST(GeoRanges, StreamFormInBothByteOrders) {
  // A negative number and one with a large negative exponent, so that the sign and the exponent
  // both have to survive the trip.
  const GeoRange r = R("-2.5", "1e-300");
  for (bool native : {false, true}) {
    SCOPED_TRACE(native ? "native order" : "handheld order");
    // The byte order is shared state outside the reader and writer, so each round starts from the
    // default.
    StreamResetByteOrder();
    StreamSetWriteNative(native);
    const std::vector<uint8_t> bytes = Saved(r);
    ASSERT_EQ(bytes.size(), 24u);
    // Reading has its own setting, which must match the one used for writing or the bytes would be
    // taken in the wrong order.
    StreamSetReadNative(native);
    McsVarReader reader(std::make_unique<MemoryStreamFile>(bytes));
    GeoRange back;
    back.Load(reader);
    EXPECT_FALSE(reader.Failed());
    // Compares the bytes in memory, which is stricter than numeric equality: a number of equal
    // value in another encoding would fail.
    EXPECT_EQ(std::memcmp(&back, &r, sizeof r), 0);
    // Written again, the bytes are the same.
    EXPECT_EQ(Saved(back), bytes);
  }
  // Puts the default order back for the check below and for tests that run later.
  StreamResetByteOrder();
  // The exponent word is big-endian unless the stream is native.
  const std::vector<uint8_t> handheld = Saved(R("-2.5", "0"));
  // Bytes 10 and 11 end the first number, min. The high byte 0x60 comes first; swapped, it would
  // stand at index 11.
  EXPECT_EQ(handheld[10], 0x60);
  EXPECT_EQ(handheld[11], 0x00);
}

TEST(GeoRanges, LoadOfAShortStreamFailsAndLeavesZeros) {
  const std::vector<uint8_t> bytes = Saved(R("-2.5", "7"));
  // The cuts fall before any data, inside the first number, exactly between the two numbers, and
  // one byte before the end. Even at 12, where min is complete, both ends must become 0.
  for (size_t length : {0u, 5u, 12u, 23u}) {
    SCOPED_TRACE(length);
    McsVarReader reader(std::make_unique<MemoryStreamFile>(std::vector<uint8_t>(bytes.begin(), bytes.begin() + length)));
    // Starts from ends other than 0, so the zeros found afterwards must come from Load. They also
    // differ from the default range, which is (0, 1).
    GeoRange r = R("4", "5");
    r.Load(reader);
    EXPECT_TRUE(reader.Failed());
    EXPECT_TRUE(Same(r.min, N("0")) && Same(r.max, N("0")));
  }
}

}}  // namespace
