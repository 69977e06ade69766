// Tests of the graph settings: the settings lists, the view-window reader and writer, the view
// window saved as a list, and the relabelling of sheet names.
#include "apps/graph/graph_settings.h"

#include <gtest/gtest.h>

#include "apps/app_data_fixture.h"
#include "numtext/decimal_builtin.h"
#include "numtext/decimal_round.h"
#include "storage/system_vars.h"

namespace { inline namespace TLX_UNITY_ID {

using GraphSettingsTest = AppDataTest;

DecimalNumber Number(int n) {
  DecimalNumber x;
  BcdFromInt(n, &x);
  return x;
}

// Gives the eleven entries the distinct values -5 to 5, so that two entries swapped in storage
// would be noticed.
ViewWindowRecord SampleRecord() {
  ViewWindowRecord record;
  for (int k = 0; k < ViewWindowRecord::kCount; ++k) record.values[k] = Number(k - 5);
  return record;
}

// Compares the stored 12 bytes, not the numeric value. This suits round trips, where the very same
// encoding must come back; a converted number needs a tolerance instead.
bool SameNumber(const DecimalNumber& a, const DecimalNumber& b) { return std::memcmp(a.bytes, b.bytes, 12) == 0; }

TEST_F(GraphSettingsTest, SettersKeepTheLowByteAndGettersSignExtend) {
  // 300 is 0x12C, and its low byte 0x2C is 44. The setter still reports success.
  EXPECT_EQ(Graph2DSetItem0(300), 0);
  EXPECT_EQ(Graph2DGetItem0(), 44);
  EXPECT_EQ(SequenceSetItem4(0xFF), 0);
  EXPECT_EQ(SequenceGetItem4(), -1);
  uint8_t element[4] = {};
  uint8_t type = 0;
  // Reads the raw element to show where the sign comes from: the upper three bytes are stored as
  // zero, and only the getter turns 0xFF into -1.
  ASSERT_EQ(McsReadListElement("system", "Sequence", 4, 4, &type, element), kMcsOk);
  EXPECT_EQ(type, 5);
  EXPECT_EQ(element[1] | element[2] | element[3], 0);
  EXPECT_EQ(ViewWindowSetItem2(1), 0);
  EXPECT_EQ(ViewWindowGetItem2(), 1);
  // The neighbouring item must stay untouched by the write to item 2.
  EXPECT_EQ(ViewWindowGetItem1(), 0);
}

TEST_F(GraphSettingsTest, AMissingOrShortListReadsZeroAndRefusesWrites) {
  ASSERT_EQ(Graph3DSetItem0(3), 0);
  ASSERT_EQ(McsDeleteVariable("system", kGraph3DList), kMcsOk);
  EXPECT_EQ(Graph3DGetItem0(), 0);
  // A setter changes an existing list only. It reports an error and does not create the deleted
  // list again, which the next check confirms.
  EXPECT_NE(Graph3DSetItem0(3), 0);
  EXPECT_FALSE(Exists("system", kGraph3DList));
  EXPECT_EQ(Graph2DGetItem1(), 0);
  ASSERT_EQ(McsCreateList("system", kGraph2DList, 4, 1, 5), kMcsOk);  // element 1 missing
  EXPECT_EQ(Graph2DGetItem1(), 0);
}

TEST_F(GraphSettingsTest, ViewWindowReadGivesTheResetDefaultsAndWriteRoundTrips) {
  ViewWindowRecord record;
  ASSERT_EQ(ViewWindowRead(&record), 0);
  EXPECT_EQ(BcdGetExponent(&record.values[0]), 0);  // xmin -7.7
  const ViewWindowRecord sample = [] {
    ViewWindowRecord r = SampleRecord();
    r.values[10] = Number(2);  // a non-zero step
    return r;
  }();
  // ViewWindowWrite also records the angle unit in force, which is checked through the system
  // number at the end. The unit stays the same until the record is read, so the angle entries come
  // back byte for byte.
  ASSERT_EQ(StupSetFlag(kStupFlagAngleUnit, 2), 0);
  ASSERT_EQ(ViewWindowWrite(sample), 0);
  ASSERT_EQ(ViewWindowRead(&record), 0);
  for (int k = 0; k < ViewWindowRecord::kCount; ++k) EXPECT_TRUE(SameNumber(record.values[k], sample.values[k])) << k;
  DecimalNumber unit;
  ASSERT_EQ(McsGetSystemNumber(kSysNameAngleUnit, &unit), kMcsOk);
  EXPECT_TRUE(SameNumber(unit, Number(2)));
}

TEST_F(GraphSettingsTest, ViewWindowReadGivesAngleLimitsInTheCurrentUnit) {
  ViewWindowRecord record = SampleRecord();
  record.values[9] = Number(2);  // the largest parameter angle, in radians
  StupSetFlag(kStupFlagAngleUnit, 1);
  ASSERT_EQ(ViewWindowWrite(record), 0);
  // The unit changes between writing and reading, so the reader has to convert: 2 radians become 2
  // * 180 / pi, about 114.59 degrees. The result is rounded, hence the tolerance.
  StupSetFlag(kStupFlagAngleUnit, 0);
  ASSERT_EQ(ViewWindowRead(&record), 0);
  EXPECT_NEAR(BcdToDouble(&record.values[9]), 2 * 180 / 3.14159265358979, 1e-9);
}

TEST_F(GraphSettingsTest, ViewWindowReadRefusesUnusableValues) {
  ViewWindowRecord good;
  ASSERT_EQ(ViewWindowRead(&good), 0);
  struct Case {
    int index;
    const char* what;
    int expected;
  };
  const Case cases[] = {{10, "zero step", kViewWindowBadValue},
                        {0, "undefined xmin", kViewWindowBadValue},
                        {5, "ymax 1E998", kViewWindowOutOfRange},
                        {4, "missing ymin", kViewWindowBadValue}};
  for (const Case& c : cases) {
    // Every case starts again from a complete good record, so the one entry spoiled below is the
    // only reason for the refusal.
    ASSERT_EQ(ViewWindowWrite(good), 0);
    // All bytes zero is the number zero, which the "zero step" case stores unchanged.
    DecimalNumber bad = {};
    if (c.index == 0) BcdSetUndefined(&bad);
    if (c.index == 5) {  // 1E998: digit 1, BCD exponent word 1998
      // The exponent is held with 1000 added, low byte first: 998 + 1000 = 1998, stored as 0x98
      // and then 0x19.
      bad.bytes[0] = 0x01;
      bad.bytes[10] = 0x98;
      bad.bytes[11] = 0x19;
    }
    if (c.index == 4) {
      ASSERT_EQ(McsDeleteVariable("system", ViewWindowRecord::kNames[4]), kMcsOk);
    } else {
      // Stored directly, past ViewWindowWrite, so that the reader alone is tested.
      ASSERT_EQ(McsSetSystemNumber(ViewWindowRecord::kNames[c.index], &bad), kMcsOk);
    }
    ViewWindowRecord record;
    EXPECT_EQ(ViewWindowRead(&record), c.expected) << c.what;
  }
}

TEST_F(GraphSettingsTest, TheSavedListHoldsTheRecordAndThreeTruthValues) {
  const ViewWindowRecord sample = SampleRecord();
  ASSERT_EQ(ViewWindowListStore("main", "VW", sample, 1, 0, 0), 0);
  uint32_t count = 0;
  ASSERT_EQ(McsGetListLength("main", "VW", &count), kMcsOk);
  // Eleven view-window numbers followed by the x-log, y-log and automatic flags.
  ASSERT_EQ(count, 14u);
  for (uint32_t k = 0; k < count; ++k) {
    DecimalNumber element;
    uint8_t type = 0;
    ASSERT_EQ(McsReadListElement("main", "VW", 12, k, &type, &element), kMcsOk);
    // The truth values have the same element type as the numbers. Only their classification tells
    // them apart.
    EXPECT_EQ(type, 1) << k;
    if (k >= 11) {
      EXPECT_EQ(BcdClassify(&element), k == 11 ? kDecimalTrue : kDecimalFalse) << k;
    }
  }
  ViewWindowRecord loaded;
  // Starting from -1, which is no valid result, shows that the loader really sets all three.
  int xlog = -1, ylog = -1, automatic = -1;
  ASSERT_EQ(ViewWindowListLoad("main", "VW", &loaded, &xlog, &ylog, &automatic), 0);
  for (int k = 0; k < ViewWindowRecord::kCount; ++k) EXPECT_TRUE(SameNumber(loaded.values[k], sample.values[k])) << k;
  EXPECT_EQ(xlog, 1);
  EXPECT_EQ(ylog, 0);
  EXPECT_EQ(automatic, 0);
}

TEST_F(GraphSettingsTest, StoringOntoALockedOrProtectedVariableIsRefused) {
  const ViewWindowRecord sample = SampleRecord();
  ASSERT_EQ(ViewWindowListStore("main", "VW", sample, 0, 0, 1), 0);
  ASSERT_EQ(McsLockVariable("main", "VW"), kMcsOk);
  EXPECT_EQ(ViewWindowListStore("main", "VW", sample, 0, 0, 0), 47);
  // The lock is lifted before the write protection is set, so that each refusal has a single cause
  // and its own code: 47 for locked, 64 for protected.
  ASSERT_EQ(McsUnlockVariable("main", "VW"), kMcsOk);
  ASSERT_EQ(McsSetNoWriteFlag("main", "VW"), kMcsOk);
  EXPECT_EQ(ViewWindowListStore("main", "VW", sample, 0, 0, 0), 64);
  ASSERT_EQ(McsClearNoWriteFlag("main", "VW"), kMcsOk);
  // An existing variable that is not a list is not replaced either. It gives the same 47 although
  // no lock is set.
  ASSERT_EQ(McsWriteVariable("main", "Pic", 77, 4, nullptr), kMcsOk);
  EXPECT_EQ(ViewWindowListStore("main", "Pic", sample, 0, 0, 0), 47);
}

TEST_F(GraphSettingsTest, LoadingAnythingButTheSavedFormGives32) {
  const ViewWindowRecord sample = SampleRecord();
  ViewWindowRecord record;
  int xlog = 0, ylog = 0, automatic = 0;
  // One element fewer and one more than the required 14.
  for (uint32_t count : {13u, 15u}) {
    ASSERT_EQ(McsCreateList("main", "L", 12, count, 1), kMcsOk);
    EXPECT_EQ(ViewWindowListLoad("main", "L", &record, &xlog, &ylog, &automatic), 32) << count;
  }
  ASSERT_EQ(ViewWindowListStore("main", "VW", sample, 0, 0, 0), 0);
  const DecimalNumber one = Number(1);
  ASSERT_EQ(McsSetListElement("main", "VW", 12, 11, 1, &one), kMcsOk);  // 1 is no truth value
  EXPECT_EQ(ViewWindowListLoad("main", "VW", &record, &xlog, &ylog, &automatic), 32);
  // Stored afresh to remove the wrong truth value, so that the text element is the only thing
  // wrong in the next load.
  ASSERT_EQ(ViewWindowListStore("main", "VW", sample, 0, 0, 0), 0);
  ASSERT_EQ(McsSetListElement("main", "VW", 4, 3, 5, "abc"), kMcsOk);  // a text among the numbers
  EXPECT_EQ(ViewWindowListLoad("main", "VW", &record, &xlog, &ylog, &automatic), 32);
  // Two by seven also makes 14 elements, so a check of the count alone would not be enough to
  // refuse the matrix.
  ASSERT_EQ(McsCreateMatrix("main", "M", 12, 2, 7, 1), kMcsOk);
  EXPECT_EQ(ViewWindowListLoad("main", "M", &record, &xlog, &ylog, &automatic), 32);
  EXPECT_EQ(ViewWindowListLoad("main", "none", &record, &xlog, &ylog, &automatic), 32);
}

TEST_F(GraphSettingsTest, RelabellingRenamesOnlyExactOldDefaultNames) {
  // A default name is the old word followed by the element's index plus one. Here element 0
  // matches exactly, while the next three differ by an extra character, by case and by being the
  // user's own name.
  SetTextElement("Sheet", 0, "Blatt1");
  SetTextElement("Sheet", 1, "Blatt2x");
  SetTextElement("Sheet", 2, "blatt3");
  SetTextElement("Sheet", 3, "Mine");
  SetTextElement("Sheet3D", 4, "Blatt5");
  GraphSheetNamesRelabel(MbString("Blatt"));
  EXPECT_EQ(TextElement("system", "Sheet", 0), "Sheet1");
  EXPECT_EQ(TextElement("system", "Sheet", 1), "Blatt2x");
  EXPECT_EQ(TextElement("system", "Sheet", 2), "blatt3");
  EXPECT_EQ(TextElement("system", "Sheet", 3), "Mine");
  EXPECT_EQ(TextElement("system", "Sheet", 4), "Sheet5");
  // The same call also covers the 3D sheet list.
  EXPECT_EQ(TextElement("system", "Sheet3D", 4), "Sheet5");
}

TEST_F(GraphSettingsTest, RelabellingASheetListWithFewerElementsTouchesOnlyThoseThere) {
  ASSERT_EQ(McsCreateList("system", "Sheet", 16, 2, 5), kMcsOk);
  SetTextElement("Sheet", 1, "Old2");
  GraphSheetNamesRelabel(MbString("Old"));
  EXPECT_EQ(TextElement("system", "Sheet", 1), "Sheet2");
  uint32_t count = 0;
  ASSERT_EQ(McsGetListLength("system", "Sheet", &count), kMcsOk);
  // The list must not be filled up to its usual length by the relabelling.
  EXPECT_EQ(count, 2u);
}

}}  // namespace
