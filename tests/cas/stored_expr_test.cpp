// Stored expressions: worked images in both byte orders, conversion in place,
// size limits, argument recounting and refusal of damaged images.
#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "cas/core/bigint.h"
#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"
#include "cas/core/tree_order.h"
#include "cas/core/stored_expr.h"
#include "engine_fixture.h"
#include "storage/stored_expr_hook.h"

namespace { inline namespace TLX_UNITY_ID {

using Bytes = std::vector<uint8_t>;

// Each byte becomes two upper-case digits and a space, the last byte included, so an expected text
// written by hand ends in a space: two zero bytes give "00 00 ".
std::string Hex(const Bytes& b) {
  std::string s;
  char buf[4];
  for (uint8_t v : b) {
    std::snprintf(buf, sizeof buf, "%02X ", v);
    s += buf;
  }
  return s;
}

class StoredExprTest : public EngineTest {
 protected:
  // Image of the tree in the computer's order (big = false) or the handheld's.
  Bytes Store(ExprNode* tree, bool big) {
    Bytes image;
    EXPECT_EQ(Run([&] {
                const bool oldBig = CasSetBigEndian(big);
                const bool oldFrom = CasSetFromHandheld(false);
                const int size = CasStoredExprSize(tree);
                // A size of 0 means that the tree does not fit. The buffer still gets 2 bytes
                // then, because the writer puts down a size word of 0 even when it is told a size
                // of 0.
                image.assign(static_cast<size_t>(size < 2 ? 2 : size), 0);
                CasStoreExpr(&tree, image.data(), size);
                CasSetBigEndian(oldBig);
                CasSetFromHandheld(oldFrom);
              }),
              0);
    return image;
  }

  // Direction 0 turns the computer's order into the handheld's and 1 goes back, in the same
  // buffer. The real buffer length goes along, so a size word that claims more than is there can
  // be refused.
  int Convert(Bytes& image, int direction) {
    return CasConvertStoredExprSized(image.data(), image.size(), direction);
  }
};

// The first ten bytes are the same in both orders. The last two are one 16-bit word, 0x03E9, held
// here low byte first; the handheld's image has them as 03 E9.
DecimalNumber SampleDecimal() {
  DecimalNumber d{};
  const uint8_t bytes[12] = {0x01, 0x23, 0x45, 0x67, 0x89, 0, 0, 0, 0, 0, 0xE9, 0x03};
  std::memcpy(d.bytes, bytes, 12);
  return d;
}

struct WorkedImage {
  const char* what;
  std::function<ExprNode*()> build;
  Bytes computer;
  Bytes handheld;
};

TEST_F(StoredExprTest, WorkedImagesInBothOrdersAndConversionRoundTrips) {
  // An image is a 16-bit size that counts itself, then the root's record: op byte, 16-bit count,
  // contents. Arguments follow their parent's header directly. An integer holds a flag byte,
  // length, magnitude and 4 reserved bytes, so integer 0 takes 2 + 3 + 1 + 1 + 1 + 4 = 12. A name
  // has a fixed field of 8. For x + 1 the sum is 2 + 3 + 11 + 10 = 26, rounded up to 28, or 0x1C.
  // The handheld's order swaps the words and moves the sign from 0x01 to 0x80.
  const std::vector<WorkedImage> cases = {
      {"integer 0", [] { return CasIntegerFromByte(0); },
       {0x0C, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0, 0, 0, 0},
       {0x00, 0x0C, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0, 0, 0, 0}},
      {"integer -1", [] { return CasIntegerFromShort(-1); },
       {0x0C, 0x00, 0x01, 0x01, 0x00, 0x01, 0x01, 0x01, 0, 0, 0, 0},
       {0x00, 0x0C, 0x01, 0x00, 0x01, 0x80, 0x01, 0x01, 0, 0, 0, 0}},
      {"decimal", [] { return CasDecimalLeaf(SampleDecimal()); },
       {0x14, 0x00, 0x02, 0x00, 0x00, 0x01, 0x23, 0x45, 0x67, 0x89, 0, 0, 0, 0, 0, 0xE9, 0x03, 0, 0, 0},
       {0x00, 0x14, 0x02, 0x00, 0x00, 0x01, 0x23, 0x45, 0x67, 0x89, 0, 0, 0, 0, 0, 0x03, 0xE9, 0, 0, 0}},
      {"name", [] { return CasNameNode("x"); },
       {0x10, 0x00, 0x03, 0x00, 0x00, 'x', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       {0x00, 0x10, 0x03, 0x00, 0x00, 'x', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"empty string", [] { return CasStringNode(""); },
       {0x08, 0x00, 0x04, 0x00, 0x00, 0x00, 0, 0},
       {0x00, 0x08, 0x04, 0x00, 0x00, 0x00, 0, 0}},
      {"x + 1", [] { return CasMakeBinary(kOpSum, CasNameNode("x"), CasIntegerFromByte(1)); },
       {0x1C, 0x00, 0x0D, 0x02, 0x00, 0x03, 0x00, 0x00, 'x', 0, 0, 0, 0, 0, 0, 0,
        0x01, 0x01, 0x00, 0x00, 0x01, 0x01, 0, 0, 0, 0, 0, 0},
       {0x00, 0x1C, 0x0D, 0x00, 0x02, 0x03, 0x00, 0x00, 'x', 0, 0, 0, 0, 0, 0, 0,
        0x01, 0x00, 0x01, 0x00, 0x01, 0x01, 0, 0, 0, 0, 0, 0}},
  };
  for (const WorkedImage& c : cases) {
    SCOPED_TRACE(c.what);
    ExprNode* tree = nullptr;
    ASSERT_EQ(Run([&] { tree = c.build(); }), 0);
    EXPECT_EQ(Hex(Store(tree, false)), Hex(c.computer));
    EXPECT_EQ(Hex(Store(tree, true)), Hex(c.handheld));

    Bytes image = c.computer;
    ASSERT_EQ(Convert(image, 0), 0);
    EXPECT_EQ(Hex(image), Hex(c.handheld));
    ASSERT_EQ(Convert(image, 1), 0);
    EXPECT_EQ(Hex(image), Hex(c.computer));
    EXPECT_EQ(CasTryDepth(), 0);
  }
}

TEST_F(StoredExprTest, ReadBackGivesTheTreeWithReadFlags) {
  ExprNode* tree = nullptr;
  ASSERT_EQ(Run([&] {
              // Eight letters fill the name field completely, so this name is stored without a
              // terminating zero and the reader has to stop after eight.
              ExprNode* name = CasNameNode("abcdefgh");
              CasLeafNameFlags(name) = kNameReal | kNamePositive;
              tree = CasMakeBinary(kOpList, name, CasIntegerFromInt(-123456789));
              CasAppendArg(tree, CasDecimalLeaf(SampleDecimal()));
              CasAppendArg(tree, CasStringNode("text"));
              CasAppendArg(tree, CasTextNode("\"folder\\prog\""));
            }),
            0);
  const Bytes image = Store(tree, false);
  ExprNode* back = nullptr;
  ASSERT_EQ(Run([&] { back = CasLoadStoredExpr(image.data()); }), 0);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->argc, 5);
  EXPECT_EQ(CasLeafNameFlags(CasGetArg(back, 0)), 0);  // name flags are not stored
  CasLeafNameFlags(CasGetArg(tree, 0)) = 0;
  EXPECT_TRUE(CasTreesEqual(back, tree));
  const ExprNode* integer = CasGetArg(back, 1);
  EXPECT_EQ(integer->flags, kNodeNumeric);  // numeric, not evaluated
  EXPECT_EQ(CasGetArg(back, 2)->flags, kNodeNumeric);
  EXPECT_EQ(CasGetArg(back, 3)->flags, 0);
  EXPECT_STREQ(CasLeafText(CasFirst(CasGetArg(back, 4))), "folder\\prog");
  EXPECT_EQ(CasStoredRootOp(image.data()), kOpList);
}

// A list of strings whose records and size word take exactly `total` bytes.
ExprNode* ListTaking(int total) {
  ExprNode* list = CasNewNode(kOpList, 0);
  int left = total - 2 - 3;
  while (left > 0) {
    // A string record is its text plus 4: op, 16-bit count and terminator. Records of 254 are cut
    // while at least 508 bytes are left, so for the totals used here the last one has 254 to 507
    // bytes and no remainder too small for a record is left over. For 0xFFFC, 65527 bytes make 256
    // records of 254 and a last one of 503.
    const int record = left >= 254 + 254 ? 254 : left;  // the last string takes the rest
    CasAppendArg(list, CasStringNode(std::string(static_cast<size_t>(record - 4), 'a').c_str()));
    left -= record;
  }
  return list;
}

TEST_F(StoredExprTest, LargestImageFitsAndLargerOnesGiveSizeZero) {
  // An image is rounded up to a multiple of 4 and its size must fit 16 bits. 0xFFFC is such a
  // multiple; 0xFFFD to 0xFFFF round up to 0x10000, which the size word cannot hold.
  for (int total : {0xFFFC, 0xFFFD, 0xFFFE, 0xFFFF}) {
    SCOPED_TRACE(total);
    int size = -1;
    ASSERT_EQ(Run([&] {
                ExprNode* list = ListTaking(total);
                EXPECT_EQ(CasStoredNodeSize(list) + 2, static_cast<unsigned>(total));
                size = CasStoredExprSize(list);
              }),
              0);
    EXPECT_EQ(size, total == 0xFFFC ? 0xFFFC : 0);
    CasMemoryReset();
  }
}

TEST_F(StoredExprTest, TreeThatDoesNotFitWritesSizeZeroWhichConvertsToItself) {
  ExprNode* list = nullptr;
  ASSERT_EQ(Run([&] { list = ListTaking(0x10000); }), 0);
  Bytes image = Store(list, false);
  EXPECT_EQ(Hex(image), "00 00 ");
  EXPECT_EQ(CasStoredRootOp(image.data()), 0);
  // A size of 0 is a valid image in both directions, unlike a size of 2, which the test of damaged
  // images expects to be refused.
  EXPECT_EQ(Convert(image, 0), 0);
  EXPECT_EQ(Hex(image), "00 00 ");
  EXPECT_EQ(Convert(image, 1), 0);
  EXPECT_EQ(Hex(image), "00 00 ");
}

TEST_F(StoredExprTest, OnlyTheFlagByteOfABigIntChangesBetweenOrders) {
  ExprNode* tree = nullptr;
  ASSERT_EQ(Run([&] { tree = CasIntegerFromBigInt(BigIntNegate(BigIntFromText("123456789012345678901234567890"))); }),
            0);
  const Bytes little = Store(tree, false);
  const Bytes big = Store(tree, true);
  ASSERT_EQ(little.size(), big.size());
  // Size word, count word and the flag byte differ; the magnitude stays least significant first.
  for (size_t i = 0; i < little.size(); ++i) {
    // Bytes 0 and 1 are the size, 3 and 4 the count; the worked images already pin their order.
    // Byte 6 is the length and the magnitude starts at 7.
    const bool word = i < 2 || i == 3 || i == 4;
    if (i == 5) {
      EXPECT_EQ(little[i], 0x01);
      EXPECT_EQ(big[i], 0x80);
    } else if (!word) {
      EXPECT_EQ(little[i], big[i]) << i;
    }
  }
  EXPECT_EQ(little[7], 0xD2);  // 123456789012345678901234567890 mod 256
}

TEST_F(StoredExprTest, CompositeCountsFollowTheirCellLists) {
  ExprNode* wide = nullptr;
  ExprNode* narrow = nullptr;
  ASSERT_EQ(Run([&] {
              wide = CasMakeBinary(kOpSum, CasIntegerFromByte(1), CasIntegerFromByte(2));
              CasAppendArg(wide, CasIntegerFromByte(3));
              CasAppendArg(wide, CasIntegerFromByte(4));
              // The writer goes by the argument cells here: the image says 4 and holds four
              // integers, so the count agrees with the records that follow it.
              wide->argc = 2;  // says 2, holds four
              narrow = CasMakeBinary(kOpProduct, CasNameX(), CasNameY());
              // An argc of 1 is taken as it is although a second argument hangs on the node: one
              // name is written, and the count of 1 agrees with it.
              narrow->argc = 1;
            }),
            0);
  const Bytes w = Store(wide, false);
  EXPECT_EQ(w[3], 4);
  EXPECT_EQ(w.size(), 48u);  // 2 + 3 + 4 * 10 rounded up to 4
  const Bytes n = Store(narrow, false);
  EXPECT_EQ(n[3], 1);
  EXPECT_EQ(n.size(), 16u);  // 2 + 3 + 11: the second argument is not written
}

TEST_F(StoredExprTest, TextNodeKeepsItsStoredCount) {
  ExprNode* text = nullptr;
  ASSERT_EQ(Run([&] {
              text = CasTextNode("abc");
              text->argc = 3;
            }),
            0);
  Bytes image = Store(text, false);
  EXPECT_EQ(Hex(image), "0C 00 D5 03 00 61 62 63 00 00 00 00 ");
  ASSERT_EQ(Convert(image, 0), 0);
  ASSERT_EQ(Convert(image, 1), 0);
  EXPECT_EQ(Hex(image), "0C 00 D5 03 00 61 62 63 00 00 00 00 ");
  ExprNode* back = nullptr;
  ASSERT_EQ(Run([&] { back = CasLoadStoredExpr(image.data()); }), 0);
  // The count comes back as 3 while the node holds one string, so a text node must not be walked
  // by its argc.
  EXPECT_EQ(back->argc, 3);
  EXPECT_EQ(CasFirst(back)->op, kOpString);
}

TEST_F(StoredExprTest, CommandNodesReadBackWithTheirOp) {
  ExprNode* expand = nullptr;
  ASSERT_EQ(Run([&] {
              expand = CasMakeUnary(kOpExpand, CasMakeBinary(kOpPower, CasMakeBinary(kOpSum, CasNameX(), CasIntegerFromByte(1)),
                                                             CasIntegerFromByte(2)));
            }),
            0);
  const Bytes image = Store(expand, true);
  ExprNode* back = nullptr;
  ASSERT_EQ(Run([&] {
              const bool oldBig = CasSetBigEndian(true);
              const bool oldFrom = CasSetFromHandheld(true);
              back = CasLoadStoredExpr(image.data());
              CasSetBigEndian(oldBig);
              CasSetFromHandheld(oldFrom);
            }),
            0);
  EXPECT_EQ(back->op, kOpExpand);
  EXPECT_TRUE(CasTreesEqual(back, expand));
}

// Has the shape of the hook that the loader calls for a command with a bound variable. It marks
// the node instead of building a wrapper, so one flag tells a test that the hook ran.
ExprNode* WrapMarksNode(ExprNode* node, ExprNode*) {
  node->flags |= kNodeKeep;
  return node;
}

TEST_F(StoredExprTest, BoundVariableCommandsAreWrappedOnLoadButNotInConversion) {
  ExprNode* diff = nullptr;
  ASSERT_EQ(Run([&] { diff = CasMakeBinary(kOpDiff, CasNameX(), CasNameX()); }), 0);
  Bytes image = Store(diff, false);
  const Bytes before = image;
  CasSetBoundVarWrap(WrapMarksNode);
  ExprNode* back = nullptr;
  ASSERT_EQ(Run([&] { back = CasLoadStoredExpr(image.data()); }), 0);
  EXPECT_TRUE(back->flags & kNodeKeep);
  ASSERT_EQ(Convert(image, 0), 0);
  ASSERT_EQ(Convert(image, 1), 0);
  EXPECT_EQ(Hex(image), Hex(before));
  CasSetBoundVarWrap(nullptr);
}

TEST_F(StoredExprTest, DamagedImagesAreRefusedAndLeftUnchanged) {
  // S is the value of the size word. In the first case a count of 5 needs five records where 3
  // bytes remain. The size of 64 in an 8-byte buffer can be found out only through the buffer
  // length that Convert passes on. An integer states its magnitude length twice, in the count word
  // and in its length byte, and the two must agree.
  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"count past S", {0x08, 0x00, 0x07, 0x05, 0x00, 0x03, 0, 0}},
      {"BigInt past S", {0x0C, 0x00, 0x01, 0x09, 0x00, 0x00, 0x09, 0x01, 0, 0, 0, 0}},
      {"BigInt length 0", {0x0C, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0, 0, 0, 0, 0}},
      {"count unlike BigInt length", {0x0C, 0x00, 0x01, 0x02, 0x00, 0x00, 0x01, 0x05, 0, 0, 0, 0}},
      {"text without end", {0x08, 0x00, 0x04, 0x00, 0x00, 'a', 'b', 'c'}},
      {"decimal cut short", {0x08, 0x00, 0x02, 0x00, 0x00, 1, 2, 3}},
      {"name with a count", {0x10, 0x00, 0x03, 0x01, 0x00, 'x', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"size past the buffer", {0x40, 0x00, 0x03, 0x00, 0x00, 'x', 0, 0}},
      {"size 2", {0x02, 0x00, 0, 0, 0, 0, 0, 0}},
      {"size word 1 byte short", {0x0A, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x05, 0, 0, 0, 0}},
  };
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    Bytes image = bytes;
    EXPECT_EQ(Convert(image, 0), kCasBadStoredExpr);
    // The conversion works in place, so a damaged image has to be refused before any of its bytes
    // is overwritten.
    EXPECT_EQ(image, bytes);
    // The same image in the handheld's order: swap the size and count words.
    Bytes swapped = bytes;
    std::swap(swapped[0], swapped[1]);
    std::swap(swapped[3], swapped[4]);
    EXPECT_EQ(Convert(swapped, 1), kCasBadStoredExpr);
    EXPECT_EQ(CasTryDepth(), 0);
  }
}

// Found by fuzzing: a stored integer whose magnitude has leading zero bytes (a damaged image)
// was taken as it stood, while every operation assumes none: gcd with a zero of two bytes
// halved it for ever. It is read in its normal form; a conversion keeps its bytes.
TEST_F(StoredExprTest, IntegersWithLeadingZeroBytesAreReadInTheirNormalForm) {
  struct Case {
    Bytes image;  // size, op 1, count = stored length, flags, length, magnitude, 4 reserved bytes
    int value;
  };
  for (const Case& c : {Case{{0x0D, 0x00, 0x01, 0x02, 0x00, 0x01, 0x02, 0x00, 0x00, 0, 0, 0, 0}, 0},  // -0
                        Case{{0x0E, 0x00, 0x01, 0x03, 0x00, 0x00, 0x03, 0x05, 0x00, 0x00, 0, 0, 0, 0}, 5}}) {
    SCOPED_TRACE(c.value);
    ExprNode* back = nullptr;
    ASSERT_EQ(Run([&] { back = CasLoadStoredExpr(c.image.data()); }), 0);
    ASSERT_EQ(back->op, kOpInteger);
    // The count follows the shortened magnitude, not the 2 or 3 in the image: 05 00 00 becomes the
    // single byte 05. Zero keeps one byte and loses its sign.
    EXPECT_EQ(back->argc, 1);
    EXPECT_EQ(CasLeafBigInt(back)->length, 1);
    EXPECT_EQ(BigIntToInt(CasLeafBigInt(back)), c.value);
    EXPECT_FALSE(BigIntIsNegative(CasLeafBigInt(back)));
    Bytes converted = c.image;
    ASSERT_EQ(Convert(converted, 0), 0);
    ASSERT_EQ(Convert(converted, 1), 0);
    EXPECT_EQ(converted, c.image);
  }
}

TEST_F(StoredExprTest, RecordPartsStopAtTheEndOfTheirBytes) {
  ASSERT_EQ(Run([&] {
              // {-258, x}: header, arguments, and each part read back alone.
              ExprNode* list = CasNewNode(kOpList, 0);
              CasAppendArg(list, CasIntegerFromInt(-258));
              CasAppendArg(list, CasNameX());
              uint8_t buf[64] = {};
              uint8_t* p = CasWriteNodeHeader(list, buf, buf + sizeof buf);
              p = CasWriteArgs(list, p, buf + sizeof buf);
              EXPECT_EQ(p - buf, 3 + 11 + 11);
              const uint8_t* q = buf;
              ExprNode* back = CasReadNodeHeader(&q, p);
              CasReadArgs(back, &q, p);
              EXPECT_EQ(q, p);
              EXPECT_TRUE(CasTreesEqual(back, list));

              // Offset 6 skips the list's header and the integer's own, so the part starts at the
              // flag byte. From there 1 + 1 + 2 + 4 bytes lead to offset 14: the reader passes the
              // reserved bytes too.
              const uint8_t* bigAt = buf + 6;
              BigInt* big = CasReadBigInt(&bigAt, p);
              EXPECT_EQ(BigIntToInt(big), -258);
              EXPECT_EQ(bigAt, buf + 14);
              EXPECT_EQ(CasWriteText("ab", buf, buf + 3), buf + 3);
              const uint8_t* textAt = buf;
              EXPECT_STREQ(CasReadText(&textAt, buf + 3), "ab");
            }),
            0);
  // Every part refuses to run past its end, reading or writing.
  uint8_t buf[32] = {1, 0, 0, 0, 2, 5};
  ExprNode* leaf = nullptr;
  // 70000 has a magnitude of 3 bytes, so its contents take 1 + 1 + 3 + 4 = 9, one more than the 8
  // given below. The other writers are one byte short as well: header 3 in 2, decimal 12 in 11,
  // name 8 in 7, text 4 in 3.
  ASSERT_EQ(Run([&] { leaf = CasIntegerFromInt(70000); }), 0);
  const std::vector<std::function<void()>> refused = {
      [&] { CasWriteNodeHeader(leaf, buf, buf + 2); },
      [&] { CasWriteBigInt(CasLeafBigInt(leaf), buf, buf + 8); },
      [&] { CasWriteDecimal(leaf, buf, buf + 11); },
      [&] { CasWriteName(leaf, buf, buf + 7); },
      [&] { CasWriteText("abc", buf, buf + 3); },
      [&] {
        const uint8_t* q = buf;
        CasReadNodeHeader(&q, buf + 2);
      },
      [&] {
        // Between the length byte and the end lie 8 bytes, of which the reserved ones take 4; the
        // stated length of 5 would need 9.
        const uint8_t* q = buf + 4;  // length 5 but 4 bytes follow
        CasReadBigInt(&q, buf + 14);
      },
      [&] {
        const uint8_t* q = buf;
        CasReadDecimal(leaf, &q, buf + 11);
      },
      [&] {
        const uint8_t* q = buf + 6;  // no terminator before the end
        buf[6] = 'a';
        CasReadText(&q, buf + 7);
      },
      [&] {
        ExprNode* n = CasNewNode(kOpList, 3);
        const uint8_t* q = buf;
        CasReadArgs(n, &q, buf + 8);
      },
  };
  for (size_t i = 0; i < refused.size(); ++i) EXPECT_EQ(Run(refused[i]), kCasBadStoredExpr) << "case " << i;
}

TEST_F(StoredExprTest, DeepImageRunsOutOfEngineMemoryWithoutCrashing) {
  // 21000 nested negations around one name.
  Bytes image(2 + 21000 * 3 + 11 + 1, 0);
  image[0] = static_cast<uint8_t>(image.size() & 0xFF);
  image[1] = static_cast<uint8_t>(image.size() >> 8);
  for (int i = 0; i < 21000; ++i) {
    // A header with a count of 1, whose high byte stays 0 from the fill. The argument starts right
    // after it, so nesting is one header after another.
    image[2 + i * 3] = kOpNegate;
    image[3 + i * 3] = 1;
  }
  image[2 + 21000 * 3] = kOpName;
  image[5 + 21000 * 3] = 'x';
  const Bytes before = image;
  // The conversion needs engine memory, and with the heap set up so far it runs out. The image
  // must still be whole then.
  EXPECT_EQ(Convert(image, 0), kCasMemory);
  EXPECT_EQ(image, before);
  // With a larger engine heap the same image converts and comes back.
  CasResetEngineForTest();
  CasSetHeapUnits(16);
  ASSERT_EQ(Convert(image, 0), 0);
  ASSERT_EQ(Convert(image, 1), 0);
  EXPECT_EQ(image, before);
}

TEST_F(StoredExprTest, FailureInsideAnOpenLevelIsRaisedThere) {
  Bytes image = {0x08, 0x00, 0x02, 0x00, 0x00, 1, 2, 3};
  // Keeps its -1 if the call does not return. With no level open a failing conversion returns its
  // code; with one open it raises to that level instead, so the code has to be looked for in what
  // Run gives.
  int inner = -1;
  const int outer = Run([&] {
    inner = Convert(image, 0);  // does not return: raised to this level
  });
  EXPECT_EQ(outer, kCasBadStoredExpr);
  EXPECT_EQ(inner, -1);
  EXPECT_EQ(CasTryDepth(), 0);
}

TEST_F(StoredExprTest, ConversionAtTenOpenLevelsRaisesFour) {
  Bytes image = {0x0C, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0, 0, 0, 0};
  // Run below opens the tenth level, and the conversion then finds no room for one of its own.
  for (int i = 0; i < 9; ++i) ASSERT_EQ(CasTryEnter(), 0);
  EXPECT_EQ(Run([&] { Convert(image, 0); }), kCasMemory);
  EXPECT_EQ(CasTryDepth(), 9);
  CasTryReset();
}

TEST_F(StoredExprTest, TheStoreReachesTheConverterThroughItsHook) {
  McsSetStoredExprConverter(nullptr);
  CasInstallStoredExprConverter();
  ASSERT_NE(McsGetStoredExprConverter(), nullptr);
  Bytes image = {0x0C, 0x00, 0x01, 0x01, 0x00, 0x01, 0x01, 0x01, 0, 0, 0, 0};
  // The hook is given no buffer length, so on this way the size word alone says how long the image
  // is.
  EXPECT_EQ(McsGetStoredExprConverter()(image.data(), 0), 0);
  EXPECT_EQ(Hex(image), "00 0C 01 00 01 80 01 01 00 00 00 00 ");
  McsSetStoredExprConverter(nullptr);
}

}}  // namespace

namespace { inline namespace TLX_UNITY_ID {

// A random tree over every op the writer can meet: leaves of the five stored kinds, and
// composite nodes of every other op (named or not) with zero to three arguments, those of a
// fixed count of parts (which the reader refuses with another count) with that count.
ExprNode* RandomTree(std::mt19937& rng, int depth) {
  std::uniform_int_distribution<int> pick(0, 9);
  if (depth == 0 || pick(rng) < 4) {
    switch (pick(rng) % 5) {
      case 0: return CasIntegerFromInt(static_cast<int32_t>(rng()));
      case 1: {
        DecimalNumber d = SampleDecimal();
        // The mask leaves the bits 8 and 1 of each half byte, so both halves are 0, 1, 8 or 9 and
        // stay decimal digits.
        d.bytes[1] = static_cast<uint8_t>(rng() & 0x99);
        return CasDecimalLeaf(d);
      }
      case 2: return CasNameNode(pick(rng) < 5 ? "x" : "abcdefgh");
      case 3: return CasStringNode(pick(rng) < 5 ? "" : "text");
      default: return CasTextNode("\"folder\\prog\"");
    }
  }
  int op = 0;
  do {
    op = static_cast<int>(rng() % 256);
  } while (op <= kOpString || op == kOpText);
  ExprNode* node = CasNewNode(op, 0);
  const int drawn = static_cast<int>(rng() % 4);
  const int count = CasFixedPartCount(op) >= 0 ? CasFixedPartCount(op) : drawn;
  for (int i = 0; i < count; ++i) CasAppendArg(node, RandomTree(rng, depth - 1));
  return node;
}

}}  // namespace

// Whatever the engine writes it reads back: every op, named or not, in both byte orders,
// and an image converted to the other order and back is the image it was.
TEST_F(StoredExprTest, RandomTreesOfEveryOpReadBackEqual) {
  std::mt19937 rng(136);
  std::vector<bool> seen(256, false);
  constexpr int kRandomRounds = 400;
  // After the random trees, one tree for each op the draws happened to miss.
  for (int round = 0; round < kRandomRounds + 256; ++round) {
    const int missed = round - kRandomRounds;
    // In the random rounds missed is negative. From round 400 on it is the op itself: round 486
    // stands for op 86, and is skipped if a random tree already had it. Ops of leaves and texts
    // are skipped as well.
    if (missed >= 0 && (missed <= kOpString || missed == kOpText || seen[missed])) continue;
    ExprNode* tree = nullptr;
    ASSERT_EQ(Run([&] {
                if (missed < 0) {
                  tree = RandomTree(rng, 4);
                } else {
                  tree = CasNewNode(missed, 0);
                  for (int i = 0; i < std::max(1, CasFixedPartCount(missed)); ++i) CasAppendArg(tree, CasNameNode("x"));
                }
              }),
              0);
    // The lambda gets itself as an argument because it has no name to call in its own body. It
    // does not descend into leaves and text nodes: the argc of an integer, for one, is its
    // magnitude length, not a number of arguments.
    const auto mark = [&](auto&& self, const ExprNode* n) -> void {
      seen[n->op] = true;
      if (n->op > kOpString && n->op != kOpText)
        for (int i = 0; i < n->argc; ++i) self(self, CasGetArg(n, i));
    };
    mark(mark, tree);
    for (const bool big : {false, true}) {
      SCOPED_TRACE(testing::Message() << "round " << round << (big ? " handheld order" : " computer order"));
      const Bytes image = Store(tree, big);
      if (image.size() <= 2) continue;  // too large to store
      ExprNode* back = nullptr;
      ASSERT_EQ(Run([&] {
                  const bool oldBig = CasSetBigEndian(big);
                  const bool oldFrom = CasSetFromHandheld(big);
                  back = CasLoadStoredExpr(image.data());
                  CasSetBigEndian(oldBig);
                  CasSetFromHandheld(oldFrom);
                }),
                0)
          << Hex(image);
      EXPECT_TRUE(CasTreesEqual(back, tree)) << Hex(image);
      Bytes converted = image;
      // The first direction depends on the order the image is already in: 1 for a handheld image,
      // 0 for a computer one. The second call undoes it.
      ASSERT_EQ(Convert(converted, big ? 1 : 0), 0) << Hex(image);
      ASSERT_EQ(Convert(converted, big ? 0 : 1), 0) << Hex(image);
      EXPECT_EQ(Hex(converted), Hex(image));
    }
  }
  for (int op = kOpFraction; op < 256; ++op) EXPECT_TRUE(seen[op] || op == kOpText) << "op " << op << " never drawn";
}

// The engine stores a postfix op without a name (246) in a tree of its own; such an image is
// no damage, and comes back with its op.
TEST_F(StoredExprTest, OpsWithoutANameAreNoDamage) {
  for (const uint8_t op : {uint8_t{86}, uint8_t{246}, uint8_t{254}}) {
    SCOPED_TRACE(static_cast<int>(op));
    // 2 for the size, 3 for the header of the op and 10 for the integer 3 make 15, rounded up to
    // 16. The three images differ in the op byte.
    Bytes image = {0x10, 0x00, op, 0x01, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x03, 0, 0, 0, 0, 0};
    const Bytes before = image;
    ASSERT_EQ(Convert(image, 0), 0);
    ASSERT_EQ(Convert(image, 1), 0);
    EXPECT_EQ(image, before);
    ExprNode* back = nullptr;
    ASSERT_EQ(Run([&] { back = CasLoadStoredExpr(image.data()); }), 0);
    EXPECT_EQ(back->op, op);
    ASSERT_EQ(back->argc, 1);
    EXPECT_EQ(CasGetArg(back, 0)->op, kOpInteger);
  }
}
