// Base-N integer calculation: Main's lines in the four bases.
#include <gtest/gtest.h>

#include <string>

#include "cas/applayer/basen.h"
#include "cas/core/bigint.h"
#include "cas/core/variables.h"
#include "engine_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

class BaseNTest : public StoreEngineTest {};

struct Row {
  const char* line;
  int base;
  const char* expected;
  int code;
};

TEST_F(BaseNTest, LinesGiveTheirValueInTheModeBase) {
  const Row rows[] = {
      {"2+3*4", 10, "14d", 0},
      {"(2+3)*4", 10, "20d", 0},
      {"2^3^2", 10, "64d", 0},  // ^ groups to the left
      {"7/2", 10, "3d", 0},
      {"-7/2", 10, "-3d", 0},  // the quotient is truncated toward zero
      {"1010b+0Fh", 16, "19h", 0},
      {"1010b+0Fh", 2, "11001b", 0},
      {"-1", 16, "FFFFFFFFh", 0},
      {"FFFFFFFFh", 10, "-1d", 0},
      {"--3", 10, "3d", 0},
      {"+-3", 10, "-3d", 0},
      {"not(0)", 10, "-1d", 0},
      {"5 xor 3", 10, "6d", 0},
      {"6 and 3", 10, "2d", 0},
      {"4 or 1", 8, "5o", 0},
      {"1+2 and 7", 10, "3d", 0},  // and binds more loosely than +
      {"2*3 or 1", 10, "7d", 0},
      {"5/0", 10, "Undefined", 0},
      {"0^0", 10, "Undefined", 0},
      {"2^-1", 10, "0d", 0},
      {"2(3)", 10, "6d", 0},
      {"(2)(3)", 10, "6d", 0},
      {"(2+3", 10, "5d", 0},  // closing parentheses are supplied
      {"baseConvert(255,10,16)", 10, "FF", 0},
      {"baseConvert(11111111,2,10)", 16, "255", 0},
      {"2147483647+1", 10, "", 28},
      {"2^40/2^20", 10, "1048576d", 0},  // intermediate values are not limited
      {"100000000h", 16, "", 28},
      {"7FFFFFFFh+80000000h", 16, "FFFFFFFFh", 0},  // a pattern with its top bit set is negative
      {"7FFFFFFFh*2", 16, "", 28},
      {"2^100000", 10, "", 28},
      {"baseConvert(255,10,17)", 10, "", 2},
      {"baseConvert(255,10)", 10, "", 2},
      {"baseConvert(255,10,16)1", 10, "", 2},
      {"baseConvert(9,8,10)", 10, "", 2},
      {"2**3", 10, "", 2},
      {"2+", 10, "", 2},
      {"12G", 16, "", 2},
      {"1 2", 10, "12d", 0},  // blanks inside a number are passed over
      {"9", 8, "", 2},
      {"", 10, "", 2},
      {"x", 10, "", 2},
      {")", 10, "", 2},
  };
  for (const Row& row : rows) {
    char out[kCasBaseNResultSize] = "unchanged";
    EXPECT_EQ(CasBaseNCalculate(row.line, row.base, out), row.code) << row.line;
    if (row.code == 0) {
      EXPECT_STREQ(out, row.expected) << row.line;
    }
  }
}

TEST_F(BaseNTest, AnsEvaluatesTheAnswerOnceAndNeverItself) {
  ASSERT_EQ(CasStoreAnswerText("4+1"), 0);
  char out[kCasBaseNResultSize];
  EXPECT_EQ(CasBaseNCalculate("ans*2", 10, out), 0);
  EXPECT_STREQ(out, "10d");
  EXPECT_EQ(CasBaseNCalculate("2ans", 10, out), 0);
  EXPECT_STREQ(out, "10d");
  // An answer that holds ans would evaluate itself without end.
  ASSERT_EQ(CasStoreAnswerText("ans+1"), 0);
  EXPECT_EQ(CasBaseNCalculate("ans", 10, out), 2);
}

TEST_F(BaseNTest, LongLinesAndDeepStacksEndWithTheirCodes) {
  char out[kCasBaseNResultSize];
  // 3072 bytes or more: syntax.
  EXPECT_EQ(CasBaseNCalculate(std::string(3072, '1').c_str(), 10, out), 2);
  // 256 operators waiting on the stack: memory.
  std::string deep;
  for (int i = 0; i < 256; ++i) deep += "1+(";
  deep += "1";
  EXPECT_EQ(CasBaseNCalculate(deep.c_str(), 10, out), 4);
  // Fewer fit, and the supplied parentheses close them.
  deep.clear();
  for (int i = 0; i < 100; ++i) deep += "1+(";
  deep += "1";
  EXPECT_EQ(CasBaseNCalculate(deep.c_str(), 10, out), 0);
  EXPECT_STREQ(out, "101d");
  // The longest line that fits, rewritten with every parenthesis it needs.
  std::string wide = "1";
  while (wide.size() + 6 < 3072) wide += "+-1*-1";
  EXPECT_EQ(CasBaseNCalculate(wide.c_str(), 10, out), 0);
  EXPECT_STREQ(out, "512d");
}

TEST_F(BaseNTest, WritersKeepTheirDigitLimits) {
  struct Case {
    int value;
    int base;
    const char* expected;
  };
  const Case cases[] = {
      {-2147483647 - 1, 2, "10000000000000000000000000000000b"},
      {-1, 8, "37777777777o"},
      {2147483647, 16, "7FFFFFFFh"},
      {-2147483647 - 1, 10, "-2147483648d"},
  };
  for (const Case& c : cases) {
    char out[kCasBaseNResultSize];
    const std::string line = std::to_string(c.value) + "d";
    ASSERT_EQ(CasBaseNCalculate(line.c_str(), c.base, out), 0) << line;
    EXPECT_STREQ(out, c.expected) << line;
  }
}

// The least value each base writes, its neighbours just outside, and values whose
// magnitude fills 64 bits (-2^63 has no signed negation): the range is judged on the
// magnitude, the same in every reader and writer.
TEST_F(BaseNTest, LeastValuesAndSixtyFourBitMagnitudesInEveryConversion) {
  const Row rows[] = {
      {"-2d^31d", 2, "10000000000000000000000000000000b", 0},  // operands carry their base letter
      {"-2d^31d", 8, "20000000000o", 0},
      {"-2^31", 10, "-2147483648d", 0},
      {"-2d^31d", 16, "80000000h", 0},
      {"-2d^31d-1", 16, "", 28},
      {"-10b^111111b", 2, "", 28},  // -2^63
      {"-2o^77o", 8, "", 28},
      {"-2^63", 10, "", 28},
      {"-2^3F", 16, "", 28},
      {"2^63", 10, "", 28},
      {"-2^64", 10, "", 28},
      {"-2^63+2^63", 10, "0d", 0},  // intermediate values are not limited
      {"80000000h", 10, "-2147483648d", 0},
      {"baseConvert(80000000,16,10)", 10, "-2147483648", 0},
      {"baseConvert(20000000000,8,2)", 10, "10000000000000000000000000000000", 0},
      {"baseConvert(10000000000000000000000000000000,2,16)", 10, "80000000", 0},
  };
  for (const Row& row : rows) {
    char out[kCasBaseNResultSize] = "unchanged";
    EXPECT_EQ(CasBaseNCalculate(row.line, row.base, out), row.code) << row.line << " in base " << row.base;
    if (row.code == 0) {
      EXPECT_STREQ(out, row.expected) << row.line << " in base " << row.base;
    }
  }
  // The conversions called on their own, with -2^63 and -2^31 - 1 (their magnitudes negated).
  for (const char* text : {"9223372036854775808", "2147483649"}) {
    BigInt* v = BigIntNegate(BigIntFromText(text));
    bool inRange = true;
    EXPECT_EQ(CasBaseNCheckInt32(v, &inRange), v);
    EXPECT_FALSE(inRange) << text;
    for (int base : {2, 8, 10, 16}) {
      char out[kCasBaseNResultSize];
      EXPECT_EQ(CasBaseNFormat(v, out, base), 28) << text << " in base " << base;
    }
    int code = 0;
    EXPECT_EQ(CasBaseNToSigned32(v, &code), nullptr) << text;  // consumed
    EXPECT_EQ(code, 28) << text;
  }
  BigInt* least = BigIntNegate(BigIntFromText("2147483648"));
  bool inRange = false;
  CasBaseNCheckInt32(least, &inRange);
  EXPECT_TRUE(inRange);
  int code = 0;
  least = CasBaseNToSigned32(least, &code);
  ASSERT_NE(least, nullptr);
  char out[kCasBaseNResultSize];
  EXPECT_EQ(CasBaseNFormat(least, out, 16), 0);
  EXPECT_STREQ(out, "80000000");
  BigIntFree(least);
}

}}  // namespace
