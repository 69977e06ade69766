// Tests of the list accessors, the result variables and StatCellValue.
#include "apps/stat/app/stat_lists.h"

#include <gtest/gtest.h>

#include "apps/app_data_fixture.h"
#include "apps/stat/app/stat_cell_value.h"

namespace { inline namespace TLX_UNITY_ID {

using StatListsTest = AppDataTest;

// Sets the first and last bytes and leaves the rest zero. Different digits thus differ in byte 0,
// which is enough for Same to tell them apart.
DecimalNumber Digit(int d) {
  DecimalNumber x = {};
  x.bytes[0] = static_cast<uint8_t>(d);
  x.bytes[11] = 0x10;
  return x;
}

// Compares the stored bytes, not the numeric values, so it checks that a number came back in
// exactly the form it was written.
bool Same(const DecimalNumber& a, const DecimalNumber& b) { return std::memcmp(a.bytes, b.bytes, 12) == 0; }

TEST_F(StatListsTest, ProtectionDependsOnTheFolderAndTheLock) {
  EXPECT_FALSE(StaListIsProtected("system", "\xE4\x5F"));  // list3
  // The folder name is matched without regard to case. Within it the editor lists count as
  // unprotected, while another name is protected even when no such variable was created here.
  EXPECT_FALSE(StaListIsProtected("SYSTEM", "\xE4\x62"));
  EXPECT_TRUE(StaListIsProtected("system", "other"));
  EXPECT_FALSE(StaListIsProtected("main", "missing"));
  ASSERT_EQ(StaListCreateEmpty("main", "L"), 0);
  EXPECT_FALSE(StaListIsProtected("main", "L"));
  ASSERT_EQ(McsLockVariable("main", "L"), kMcsOk);
  EXPECT_EQ(StaListCheckProtected("main", "L"), 1);
  // Creating over a locked list is refused with the same 47 as deleting it, so the lock also
  // guards against replacement.
  EXPECT_EQ(StaListCreateEmpty("main", "L"), 47);
  EXPECT_EQ(StaListDelete("main", "L"), 47);
  ASSERT_EQ(McsUnlockVariable("main", "L"), kMcsOk);
  EXPECT_EQ(StaListDelete("main", "L"), 0);
  // The list is already gone: a missing variable gives 4, not the 47 of a protected one.
  EXPECT_EQ(StaListDelete("main", "L"), 4);
  EXPECT_FALSE(StaListCreateUnlessSystem("system", "L"));
  EXPECT_TRUE(StaListCreateUnlessSystem("main", "L"));
}

TEST_F(StatListsTest, DeletingFromSystemIsRefusedWithoutTouchingTheStore) {
  ASSERT_EQ(McsCreateList("system", "\xE4\x5D", 12, 2, 1), kMcsOk);
  // The copy is needed because the image changes in place. Comparing the whole image also catches
  // a deletion that was undone or data that was moved.
  const std::vector<uint8_t> before(McsCurrentImage(), McsCurrentImage() + kMcsImageSize);
  // Deletion is stricter than the protection check, which reports this same kind of list as
  // unprotected.
  EXPECT_EQ(StaListDelete("system", "\xE4\x5D"), 47);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), McsCurrentImage()));
}

TEST_F(StatListsTest, WritingPastTheEndPadsWithUndefinedReals) {
  ASSERT_EQ(McsCreateList("main", "L", 12, 2, 1), kMcsOk);
  StatCellValue cell;
  cell.SetReal(Digit(5));
  // The list has two elements, so writing the fifth must first add 3 and 4 as undefined reals.
  ASSERT_TRUE(StaListWriteCell("main", "L", 5, cell));
  EXPECT_EQ(StaListLength("main", "L"), 5);
  for (int m : {3, 4}) {
    DecimalNumber x;
    ASSERT_EQ(StaListReadReal("main", "L", m, &x), 0);
    EXPECT_EQ(BcdClassify(&x), kDecimalUndefined) << m;
  }
  DecimalNumber x;
  ASSERT_EQ(StaListReadReal("main", "L", 5, &x), 0);
  EXPECT_TRUE(Same(x, Digit(5)));
  EXPECT_EQ(StaListReadReal("main", "L", 6, &x), 33);
  EXPECT_EQ(StaListReadReal("main", "L", 0, &x), 33);
  // Writing a cell does not create a missing list, unlike StaListWriteReal at element 1. A cell
  // without a value is refused even where the element exists.
  EXPECT_FALSE(StaListWriteCell("main", "none", 1, cell));
  EXPECT_FALSE(StaListWriteCell("main", "L", 1, StatCellValue()));
}

TEST_F(StatListsTest, CellsOfEveryKindRoundTripThroughAList) {
  ASSERT_EQ(McsCreateList("main", "L", 12, 0, 1), kMcsOk);
  StatCellValue real;
  real.SetReal(Digit(7));
  StatCellValue complex;
  complex.SetComplex(ComplexDecimal{Digit(1), Digit(2)});
  StatCellValue text("abcd", false);
  // The first two bytes are the length, low byte first, and count themselves: 6 is those two plus
  // four bytes of data.
  const uint8_t expression[6] = {6, 0, 0x11, 0x22, 0x33, 0x44};
  StatCellValue stored(expression, true);
  EXPECT_EQ(real.StoredSize(), 12u);
  EXPECT_EQ(complex.StoredSize(), 24u);
  // Four characters and the terminator make 5 bytes, rounded up to the even size 6.
  EXPECT_EQ(text.StoredSize(), 6u);
  EXPECT_EQ(stored.StoredSize(), 6u);
  const StatCellValue* cells[] = {&real, &complex, &text, &stored};
  for (int m = 1; m <= 4; ++m) ASSERT_TRUE(StaListWriteCell("main", "L", m, *cells[m - 1])) << m;
  uint32_t size = 0;
  uint8_t* address = nullptr;
  uint8_t type = 0;
  // Index 2 counts from 0 and is the text written as element 3.
  ASSERT_EQ(McsGetListElement("main", "L", 2, &size, &address, &type), kMcsOk);
  EXPECT_EQ(size, 8u);  // the text's stored size rounded up to 4
  EXPECT_EQ(type, 5);
  StatCellValue read;
  // The same cell takes a complex number, a text and an expression in turn, so each read has to
  // replace the kind and data left by the one before.
  ASSERT_TRUE(StaListReadCell("main", "L", 2, &read));
  EXPECT_EQ(read.Kind(), kStatCellComplex);
  EXPECT_TRUE(Same(read.Complex().im, Digit(2)));
  ASSERT_TRUE(StaListReadCell("main", "L", 3, &read));
  EXPECT_STREQ(read.Text(), "abcd");
  ASSERT_TRUE(StaListReadCell("main", "L", 4, &read));
  EXPECT_EQ(read.Kind(), kStatCellExpression);
  // The element was padded to a multiple of 4, yet 6 bytes come back, because the size is taken
  // from the expression's own length.
  ASSERT_EQ(read.StoredSize(), 6u);
  EXPECT_EQ(std::memcmp(read.Data(), expression, 6), 0);
  DecimalNumber x;
  // Reading as a real tells the kinds apart: a complex element gives 17, a text 32.
  EXPECT_EQ(StaListReadReal("main", "L", 2, &x), 17);
  EXPECT_EQ(StaListReadReal("main", "L", 3, &x), 32);
  // Elements whose data do not lie whole inside them are not read.
  ASSERT_EQ(McsSetListElement("main", "L", 4, 2, 5, "abcd"), kMcsOk);
  EXPECT_FALSE(StaListReadCell("main", "L", 3, &read));
  // The length claims 40 bytes in an element of 4, so the read must fail before copying.
  const uint8_t tooLong[4] = {40, 0, 1, 2};
  ASSERT_EQ(McsSetListElement("main", "L", 4, 3, 18, tooLong), kMcsOk);
  EXPECT_FALSE(StaListReadCell("main", "L", 4, &read));
}

TEST_F(StatListsTest, RealsAreWrittenInsertedAndDeleted) {
  EXPECT_FALSE(StaListWriteReal("main", "N", 2, Digit(1)));  // a new list takes element 1 only
  ASSERT_TRUE(StaListWriteReal("main", "M", 1, Digit(1)));
  // The list has one element, so this pads element 2 and makes the length 3. The insertion at 1
  // then moves the 3 from element 3 to element 4.
  ASSERT_TRUE(StaListWriteReal("main", "M", 3, Digit(3)));
  ASSERT_TRUE(StaListInsertReal("main", "M", 1, Digit(9)));
  EXPECT_EQ(StaListLength("main", "M"), 4);
  DecimalNumber x;
  ASSERT_EQ(StaListReadReal("main", "M", 1, &x), 0);
  EXPECT_TRUE(Same(x, Digit(9)));
  ASSERT_EQ(StaListReadReal("main", "M", 4, &x), 0);
  EXPECT_TRUE(Same(x, Digit(3)));
  ASSERT_TRUE(StaListDeleteElement("main", "M", 1));
  EXPECT_FALSE(StaListDeleteElement("main", "M", 0));
  EXPECT_EQ(StaListLength("main", "M"), 3);
  ASSERT_TRUE(StaListInsertReal("main", "P", 1, Digit(4)));  // a missing list is created for m = 1
  EXPECT_EQ(StaListLength("main", "P"), 1);
  EXPECT_FALSE(StaListInsertReal("main", "Q", 2, Digit(4)));
  EXPECT_TRUE(StaIsListVariable("main", "P"));
  // The refused insertion at 2 left no empty list behind.
  EXPECT_FALSE(StaIsListVariable("main", "Q"));
}

TEST_F(StatListsTest, ResultVariablesAreNamedByTheirCharacter) {
  char name[3];
  // A code above one byte becomes two characters, high byte first, so the buffer needs three bytes
  // with the terminator. A code such as 'x' gives one.
  EXPECT_STREQ(StaResultVarName(0xE477, name), "\xE4\x77");
  EXPECT_STREQ(StaResultVarName('x', name), "x");
  DecimalNumber x;
  EXPECT_FALSE(StaReadResultVar(0xE477, &x));
  // A failed read still fills the number, with an error value that carries the reason: 14 for a
  // missing variable, 32 in the next test for a list.
  EXPECT_EQ(BcdGetError(&x), 14);
  ASSERT_TRUE(StaWriteResultVar(0xE477, Digit(4)));
  ASSERT_TRUE(StaWriteResultVar(0xE477, Digit(5)));  // overwritten in place
  ASSERT_TRUE(StaReadResultVar(0xE477, &x));
  EXPECT_TRUE(Same(x, Digit(5)));
  uint8_t type = 0;
  ASSERT_TRUE(StaFindResultVar(0xE477, &type));
  EXPECT_EQ(type, 1);
  EXPECT_EQ(StaDeleteResultVar(0xE477), 0);
  EXPECT_FALSE(StaFindResultVar(0xE477, &type));
}

TEST_F(StatListsTest, AResultThatIsAListIsReadAsOneAndNeverOverwritten) {
  ASSERT_EQ(McsCreateList("system", "\xE4\x91", 12, 2, 1), kMcsOk);  // ModeStat
  const std::vector<uint8_t> before = Bytes("system", "\xE4\x91");
  // Writing a real replaces an existing real, but must not replace a list of results, so the
  // stored bytes are compared before and after.
  EXPECT_FALSE(StaWriteResultVar(0xE491, Digit(1)));
  EXPECT_EQ(Bytes("system", "\xE4\x91"), before);
  DecimalNumber x;
  EXPECT_FALSE(StaReadResultVar(0xE491, &x));
  EXPECT_EQ(BcdGetError(&x), 32);
  EXPECT_EQ(StaResultListLength(0xE491), 2);
  // A missing result has length 0, the same answer as for an empty list.
  EXPECT_EQ(StaResultListLength(0xE477), 0);
  EXPECT_TRUE(StaResultListReadReal(0xE491, 2, &x));
  EXPECT_FALSE(StaResultListReadReal(0xE491, 3, &x));
}

}}  // namespace
