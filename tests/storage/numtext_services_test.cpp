// The store's services that numtext reaches through its hooks: number text by
// the set-up flags written through the store.
#include "storage/numtext_services.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "numtext/decimal_backend.h"
#include "numtext/decimal_bytes.h"
#include "numtext/decimal_random.h"

#include "numtext/number_text.h"
#include "numtext/store_services.h"
#include "store_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

// Checks number formatting, random numbers and bit conversion in numtext, the first two with state
// kept in the store. SetUp installs the hooks after the base fixture has prepared the store, then
// creates the flag variables; numtext calls made afterwards reach the store through those hooks.
// Passing null to NumSetStoreServices cuts the connection, which some tests do on purpose to see
// the fallback or the error code. RandomTest adds a replaceable clock and reads the generator's
// state directly from the store.
class NumtextServicesTest : public StoreServicesTest {
 protected:
  void SetUp() override {
    StoreServicesTest::SetUp();
    McsInstallNumtextServices();
    CreateFlagVariables();
  }
  void TearDown() override {
    // The hooks are global, so they are removed before the store they lead to is taken down.
    NumSetStoreServices(nullptr);
    StoreServicesTest::TearDown();
  }
};

TEST_F(NumtextServicesTest, NumberTextFollowsTheSetupFlags) {
  DecimalNumber x;
  BcdFromText("0.00125", &x);
  char out[kNumTextBySetupSize];
  // 0.00125 rounds to 0.0013 with four decimals and to 1.3 with two significant digits. The final
  // "3" is a separate literal because the hex escape before it would otherwise take it in as
  // another digit.
  const struct {
    uint8_t format, setting;
    const char* text;
  } cases[] = {
      {0, 0, "1.25\xEE\x03\xEC\xEB" "3"},  // Normal 1
      {0, 2, "0.00125"},                   // Normal 2
      {1, 4, "0.0013"},                    // Fix 4
      {2, 2, "1.3\xEE\x03\xEC\xEB" "3"},   // Sci 2
  };
  for (const auto& c : cases) {
    StupSetFlag(0, c.format);
    StupSetFlag(1, c.setting);
    BcdToTextBySetup(&x, out);
    EXPECT_STREQ(out, c.text) << int(c.format) << " " << int(c.setting);
  }
  // Without the store the flags read 0: Normal 1.
  NumSetStoreServices(nullptr);
  BcdToTextBySetup(&x, out);
  EXPECT_STREQ(out, cases[0].text);
}

}}  // namespace

namespace { inline namespace TLX_UNITY_ID {

DecimalNumber Number(const char* text) {
  DecimalNumber x;
  BcdFromText(text, &x);
  return x;
}

// Compares as bytes, not as values: two encodings of the same number would give different strings.
std::string Hex12(const DecimalNumber& x) {
  char b[40];
  std::string s;
  for (uint8_t v : x.bytes) {
    std::snprintf(b, sizeof b, "%02X", v);
    s += b;
  }
  return s;
}

class RandomTest : public NumtextServicesTest {
 protected:
  void SetUp() override {
    NumtextServicesTest::SetUp();
    BcdResetBackend();
  }
  void TearDown() override {
    // Takes away any clock a test has set, so it cannot affect the tests that follow.
    BcdSetRandomClock(nullptr);
    NumtextServicesTest::TearDown();
  }
  // Requires a value strictly between 0 and 1 with at most ten digits. BcdCompare returns 4 when
  // the first number is greater and 2 when it is smaller; it takes a non-const pointer, so it
  // works on a copy that is refreshed before the second comparison.
  static void ExpectFraction(const DecimalNumber& x) {
    DecimalNumber probe = x;
    const DecimalNumber zero{}, one = Number("1");
    EXPECT_EQ(BcdCompare(&probe, &zero), 4) << Hex12(x);
    probe = x;
    EXPECT_EQ(BcdCompare(&probe, &one), 2) << Hex12(x);
    for (int d = 10; d < 15; ++d) EXPECT_EQ(bcd_bytes::DigitAt(x.bytes, d), 0) << Hex12(x);
  }
};

TEST_F(RandomTest, SeededSequencesMatchTheIndependentScript) {
  std::ifstream golden(std::string(TLX_TEST_DATA) + "/random_golden.txt");
  ASSERT_TRUE(golden.good());
  std::string line;
  int rows = 0;
  while (std::getline(golden, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    int seed = 0, call = 0;
    std::string expected;
    fields >> seed >> call >> expected;
    // Call 1 begins a new sequence and sets the seed. The rows of one seed must therefore stand
    // together and in call order, since each draw continues from the one before.
    if (call == 1) {
      DecimalNumber s;
      BcdFromInt(seed, &s);
      ASSERT_EQ(BcdRandSeed(&s), 0);
      uint8_t type = 0;
      // Right after seeding, one system variable holds the seed itself and the other holds -1,
      // both before any number is drawn.
      EXPECT_EQ(Bytes("system", "\xE4\xCD", &type), std::vector<uint8_t>(s.bytes, s.bytes + 12));
      EXPECT_EQ(type, 1);
      const DecimalNumber minusOne = Number("-1");
      EXPECT_EQ(Bytes("system", "\xE4\xCE", &type), std::vector<uint8_t>(minusOne.bytes, minusOne.bytes + 12));
      EXPECT_EQ(type, 1);
    }
    DecimalNumber x;
    ASSERT_EQ(BcdRandom(&x), 0);
    EXPECT_EQ(Hex12(x), Hex12(Number(expected.c_str()))) << "seed " << seed << " call " << call;
    ExpectFraction(x);
    ++rows;
  }
  // Keeps a shortened data file from passing unnoticed, since the loop would simply check fewer
  // rows.
  EXPECT_EQ(rows, 27);
}

TEST_F(RandomTest, IntegersBetweenBoundsCoverTheRange) {
  DecimalNumber seed = Number("3");
  ASSERT_EQ(BcdRandSeed(&seed), 0);
  const DecimalNumber low = Number("1"), high = Number("6");
  // Indexed by the drawn value, so slot 0 stays unused. The range ASSERTs in the loop come before
  // the increment and keep the index within the array.
  int seen[7] = {};
  for (int i = 0; i < 600; ++i) {
    DecimalNumber x;
    ASSERT_EQ(BcdRandomBetween(1, &low, &high, &x), 0);
    int16_t v = 0;
    ASSERT_EQ(BcdToShort(&x, &v), 0);
    ASSERT_GE(v, 1);
    ASSERT_LE(v, 6);
    ASSERT_EQ(BcdHasFraction(&x), 0);
    ++seen[v];
  }
  // Both bounds can be drawn. The seed is fixed, so the 600 draws are the same in each run and
  // this check does not depend on luck.
  for (int v = 1; v <= 6; ++v) EXPECT_GT(seen[v], 0) << v;
  DecimalNumber x;
  const DecimalNumber three = Number("3"), half = Number("2.5");
  // Equal bounds, a bound with a fraction and bounds in the wrong order all give error 8.
  EXPECT_EQ(BcdRandomBetween(1, &three, &three, &x), 8);
  EXPECT_EQ(BcdRandomBetween(1, &half, &high, &x), 8);
  EXPECT_EQ(BcdRandomBetween(1, &high, &low, &x), 8);
}

TEST_F(RandomTest, SeedsAndMissingState) {
  DecimalNumber x;
  // A fresh image has no Seed: it is made as the reset makes it.
  EXPECT_EQ(BcdRandom(&x), 0);
  ExpectFraction(x);
  const DecimalNumber minusOne = Number("-1");
  EXPECT_EQ(Bytes("system", "\xE4\xCD"), std::vector<uint8_t>(minusOne.bytes, minusOne.bytes + 12));
  // -1 is refused as a seed although it is the value a newly made Seed variable holds.
  for (const char* bad : {"10", "2.5", "-1"}) {
    DecimalNumber s = Number(bad);
    EXPECT_EQ(BcdRandSeed(&s), 8) << bad;
  }
  NumSetStoreServices(nullptr);
  DecimalNumber s = Number("1");
  EXPECT_EQ(BcdRandSeed(&s), 4);
  // Without a store the state can be neither read nor made.
  EXPECT_EQ(BcdRandom(&x), 4);
  // The error is also kept in the result number itself, not only in the return code.
  EXPECT_EQ(BcdGetError(&x), 4);
}

// Seed 0 seeds from the clock on every call; the clock value is made of valid
// packed digits, whatever the time.
TEST_F(RandomTest, ClockSeedingGivesValidNumbers) {
  DecimalNumber zero{};
  ASSERT_EQ(BcdRandSeed(&zero), 0);
  // A fixed time makes the test independent of when it runs.
  BcdSetRandomClock([] { return BcdClockTime{40, 7, 13, 12}; });
  DecimalNumber first, second;
  ASSERT_EQ(BcdRandom(&first), 0);
  ExpectFraction(first);
  ASSERT_EQ(BcdRandom(&second), 0);
  // A packed digit has four bits and could hold up to 15, so 9 is the limit for a valid decimal
  // digit.
  for (int d = 0; d < 15; ++d) ASSERT_LE(bcd_bytes::DigitAt(second.bytes, d), 9);
  const auto state = Bytes("system", "\xE4\xCE");
  // The loop below reads through a raw pointer, so the variable must have its full 12 bytes first.
  ASSERT_EQ(state.size(), 12u);
  for (int d = 0; d < 15; ++d) ASSERT_LE(bcd_bytes::DigitAt(state.data(), d), 9);
}

TEST(BitArrays, ConvertAndExclusiveOr) {
  BcdResetBackend();
  DecimalNumber x = Number("-1");
  int16_t bits[kBcdBits];
  ASSERT_EQ(BcdToBitArray(&x, bits), 0);
  // In two's complement -1 has every bit set.
  for (int16_t b : bits) EXPECT_EQ(b, 1);
  DecimalNumber back;
  ASSERT_EQ(BcdFromBitArray(bits, &back), 0);
  EXPECT_EQ(Hex12(back), Hex12(Number("-1")));
  DecimalNumber a = Number("5");
  const DecimalNumber b = Number("3");
  // The result replaces the first operand: 5 is 101 and 3 is 011, which gives 110, or 6.
  ASSERT_EQ(BcdBitwiseXor(&a, &b), 0);
  EXPECT_EQ(Hex12(a), Hex12(Number("6")));
  // 2147483648 is 2^31, one more than a signed 32-bit number can hold, while -2147483648 below is
  // the lowest that fits and survives the round trip.
  DecimalNumber big = Number("2147483648");
  EXPECT_EQ(BcdToBitArray(&big, bits), 28);
  EXPECT_EQ(BcdGetError(&big), 28);
  DecimalNumber lowest = Number("-2147483648");
  ASSERT_EQ(BcdToBitArray(&lowest, bits), 0);
  ASSERT_EQ(BcdFromBitArray(bits, &back), 0);
  EXPECT_EQ(Hex12(back), Hex12(Number("-2147483648")));
}

}}  // namespace
