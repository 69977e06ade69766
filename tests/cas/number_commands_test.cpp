// The number-part, factorial, gamma and random-number commands below the
// example tables: the exact factorial against GMP, the remainder's power rule
// and its bounds, the random commands against a fixed seed and a chi-square
// test, and the promise that a refused command changes nothing.
#include <gmp.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "app/startup/startup.h"
#include "bigint_gmp.h"
#include "cas/commands/number/factorial.h"
#include "cas/commands/number/number_parts.h"
#include "cas/core/app_store.h"
#include "cas/core/app_text.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_globals.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/text_out.h"
#include "engine_fixture.h"
#include "numtext/decimal_random.h"
#include "numtext/decimal_round.h"
#include "storage/app_registry.h"
#include "storage/app_registry_format.h"
#include "storage/mcs_image.h"
#include "storage/mcs_var_query.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"

namespace { inline namespace TLX_UNITY_ID {

// Fixture for commands that need stored variables as well as the engine. Tests either call the
// number functions on nodes inside Run, or send a command line through Eval and compare the
// printed text. Seed and GeneratorState work on the random generator behind those commands, the
// first to fix its start and the second to see whether a command has drawn from it.
class NumberCommandsTest : public StoreEngineTest {
 protected:
  void SetUp() override {
    // The base class sets up first, then the flags are reset and the software is installed, so a
    // flag changed by one test does not reach the next.
    StoreEngineTest::SetUp();
    StupResetFlags();
    InstallHandheldSoftware();
  }

  // Main's command line: the printed result or the error text.
  std::string Eval(const std::string& text) {
    // The buffer is static and shared by all calls; only its first four bytes are cleared, so the
    // rest may still hold an earlier result.
    static uint8_t image[kCasTextBufferSize];
    std::memset(image, 0, 4);
    const int code = CasApiEvalTextMain(text.c_str(), image);
    // A failing command is turned into its error text, which lets tests compare refusals as
    // strings in the same way as results.
    if (code) {
      char buffer[kCasErrorTextSize];
      return CasErrorText(buffer, sizeof buffer, code);
    }
    const char* printed = CasApiStoredToText(image);
    // The printed text is copied into a string before the engine's memory is reset, so the
    // returned value does not depend on that memory.
    std::string out = printed ? printed : "(no text)";
    CasMemoryReset();
    return out;
  }

  // A fatal assertion in a helper leaves only the helper, so after a failed seeding the test would
  // go on, marked as failed.
  void Seed(int s) {
    DecimalNumber x;
    BcdFromInt(s, &x);
    ASSERT_EQ(BcdRandSeed(&x), 0);
  }

  // The generator's state variable, byte for byte.
  std::vector<uint8_t> GeneratorState() {
    const uint8_t* data = McsGetVarData("system", "\xE4\xCE");
    // A missing variable gives an empty vector, so a test has to check for 12 bytes before it
    // compares two states; otherwise two missing ones would look equal.
    return data ? std::vector<uint8_t>(data, data + 12) : std::vector<uint8_t>{};
  }

  // Reads a printed list such as {1,6,3}. Text without the braces, for example an error message,
  // gives an empty vector, and the callers' size checks then fail.
  static std::vector<long> Integers(const std::string& list) {
    std::vector<long> out;
    if (list.size() < 2 || list.front() != '{' || list.back() != '}') return out;
    std::istringstream in(list.substr(1, list.size() - 2));
    for (std::string item; std::getline(in, item, ',');) out.push_back(std::stol(item));
    return out;
  }
};

// The argument is narrowed to 32 bits, so larger integers in these tests are built with the BigInt
// functions.
ExprNode* Int(long v) { return CasIntegerFromInt(static_cast<int32_t>(v)); }

TEST_F(NumberCommandsTest, FactorialIsExactTo298AndAgreesWithGmp) {
  // 0 and 1 are the trivial products, and 297 and 298 the top of the exact range. 298! takes 2025
  // bits and fits 254 bytes; 299! would take 2034 bits, or 255 bytes.
  for (int n : {0, 1, 20, 100, 255, 297, 298}) {
    ExprNode* f = nullptr;
    ASSERT_EQ(Run([&] { f = CasFactorial(CasMakeUnary(kOpFactorial, Int(n))); }), 0);
    ASSERT_EQ(f->op, kOpInteger) << n;
    mpz_t got, want;
    mpz_inits(got, want, nullptr);
    bigint_gmp::ToMpz(got, CasLeafBigInt(f));
    mpz_fac_ui(want, static_cast<unsigned long>(n));
    EXPECT_EQ(mpz_cmp(got, want), 0) << n << "!";
    mpz_clears(got, want, nullptr);
    // The result is used after Run has returned and is released here, once for each n.
    CasFreeTree(f);
  }
}

// A "!" left in the output shows that the factorial stayed symbolic. 449! is about 3.85·10^997 and
// is printed as a number; 450! is about 1.73·10^1000 and is not. 70000 checks that an argument
// beyond 16 bits is not cut down to a small one.
TEST_F(NumberCommandsTest, FactorialsBeyondTheExactRangeAreDecimalsOnlyBelow450WhileApproximating) {
  EXPECT_EQ(Eval("299!"), "299!");
  EXPECT_EQ(Eval("approx(449!)").find("!"), std::string::npos);
  EXPECT_EQ(Eval("approx(449!)").substr(0, 5), "3.851") << Eval("approx(449!)");
  EXPECT_NE(Eval("approx(450!)").find("!"), std::string::npos);
  EXPECT_NE(Eval("approx(70000!)").find("!"), std::string::npos);
}

TEST_F(NumberCommandsTest, RemainderPowerRuleSquaresWith32BitExponents) {
  // 3^(2^31 - 1) mod 1000003 by squaring, against GMP.
  ExprNode* r = nullptr;
  ASSERT_EQ(Run([&] {
              // The power is passed as an unevaluated node. 3^(2^31-1) is far too long to compute,
              // so the remainder must be taken from base and exponent at each squaring.
              ExprNode* power = CasMakePowerNode(Int(3), Int(2147483647));
              r = CasModConstant(power, Int(1000003));
            }),
            0);
  mpz_t b, m, want;
  mpz_init_set_ui(b, 3);
  mpz_init_set_ui(m, 1000003);
  mpz_init(want);
  mpz_powm_ui(want, b, 2147483647UL, m);
  ASSERT_EQ(r->op, kOpInteger);
  EXPECT_EQ(BigIntToInt(CasLeafBigInt(r)), static_cast<int32_t>(mpz_get_ui(want)));
  mpz_clears(b, m, want, nullptr);
  // Modulo a fraction: 2^9 mod 3/2 = (512·2 mod 3)/2 = 1/2.
  ASSERT_EQ(Run([&] { r = CasModConstant(CasMakePowerNode(Int(2), Int(9)), CasMakeFraction(3, 2)); }), 0);
  // Seen directly, 512 = 341·3/2 + 1/2, so the remainder is exactly one half.
  EXPECT_TRUE(CasNumberKind(r) == kOpFraction && CasIsHalf(r));
  // An exponent beyond 32 bits is refused with Overflow.
  BigInt* big = BigIntFromInt(65536);
  // 65536·65536 is 2^32, one more than 32 bits can hold.
  big = BigIntMul(big, BigIntFromInt(65536));
  // This refusal ends the computation, so it arrives as the return code of Run and not as an error
  // node in the result.
  EXPECT_EQ(Run([&] { CasModConstant(CasMakePowerNode(Int(3), CasIntegerFromBigInt(big)), Int(7)); }), kCasOverflow);
}

TEST_F(NumberCommandsTest, PartsAndRemaindersOfNonConstantsAndConstnFamilies) {
  ExprNode* r = nullptr;
  // Here Run succeeds and the result is an error node, so both the code and the node have to be
  // checked.
  ASSERT_EQ(Run([&] { r = CasModConstant(CasNameNode("x"), Int(3)); }), 0);
  EXPECT_TRUE(CasIsErrorCode(r, kCasUndefined));
  // The constn node goes into each larger tree as a copy, which leaves the original whole for the
  // check at the end.
  ExprNode* n = CasMakeUnary(kOpConstN, Int(1));
  // A constn term counts as a whole number, so adding 2 leaves no fractional part. Multiplied by x
  // it is no longer known to be whole, and the integer part below is refused.
  ASSERT_EQ(Run([&] { r = CasFracPart(CasMakeBinary(kOpSum, CasCopyTree(n), Int(2))); }), 0);
  EXPECT_TRUE(CasIsZero(r));
  ASSERT_EQ(Run([&] { r = CasIntPart(CasMakeBinary(kOpProduct, CasCopyTree(n), CasNameNode("x"))); }), 0);
  EXPECT_TRUE(CasIsErrorCode(r, kCasNoSolution));
  EXPECT_TRUE(CasCheckConstnExpr(n));
}

TEST_F(NumberCommandsTest, ToInt32TakesIntegersAndDecimalsOf32Bits) {
  int32_t v = 0;
  EXPECT_EQ(Run([&] { v = CasToInt32(Int(2147483647)); }), 0);
  EXPECT_EQ(v, 2147483647);
  EXPECT_EQ(Run([&] { v = CasToInt32(Int(-2147483647)); }), 0);
  EXPECT_EQ(v, -2147483647);
  // -3.9 becomes -3: decimals are cut towards zero, where a floor would give -4.
  EXPECT_EQ(Run([&] { v = CasToInt32(CasDecimalLeaf(DecimalNumber(-39) / DecimalNumber(10))); }), 0);
  EXPECT_EQ(v, -3);
  // 2^31 is made by adding 1 to a big integer, because the sum would not fit an int32_t.
  BigInt* big = BigIntAddSmall(BigIntFromInt(2147483647), 1);
  EXPECT_EQ(Run([&] { CasToInt32(CasIntegerFromBigInt(big)); }), kCasOverflow);
  EXPECT_EQ(Run([&] { CasToInt32(CasNameNode("x")); }), kCasOverflow);
}

// The product runs down in steps of two: 7·5·3·1 = 105 and 8·6·4·2 = 384. For 0 and -1 it is empty
// and gives 1.
TEST_F(NumberCommandsTest, DoubleFactorialsAndRationalProducts) {
  const struct {
    long n, value;
  } cases[] = {{-1, 1}, {0, 1}, {1, 1}, {7, 105}, {8, 384}};
  for (const auto& c : cases) {
    ExprNode* r = nullptr;
    ASSERT_EQ(Run([&] { r = CasDoubleFactorial(Int(c.n)); }), 0);
    EXPECT_EQ(BigIntToInt(CasLeafBigInt(r)), c.value) << c.n;
  }
  ExprNode* r = nullptr;
  // 2/3·9/4 = 18/12, which equals 3/2. The comparison is by value and so does not say whether the
  // product was reduced.
  ASSERT_EQ(Run([&] { r = CasMulRationals(CasMakeFraction(2, 3), CasMakeFraction(9, 4)); }), 0);
  EXPECT_EQ(CasNumberKind(r), kOpFraction);
  ExprNode* want = CasMakeFraction(3, 2);
  EXPECT_EQ(CasCompareNumbers(r, want), 0);
  // Products that leave the big integers' range give Overflow.
  ExprNode* huge = CasIntegerFromBigInt(BigIntFactorial(BigIntFromInt(298)));
  // 298! alone still fits, but its product with 200! does not. Unlike the remainder's refusal,
  // this overflow is an error node and Run returns 0.
  ASSERT_EQ(Run([&] { r = CasMulRationals(huge, CasIntegerFromBigInt(BigIntFactorial(BigIntFromInt(200)))); }), 0);
  EXPECT_TRUE(CasIsErrorCode(r, kCasOverflow));
}

TEST_F(NumberCommandsTest, RandWithASeedRepeatsItsSequenceOfIntegersOneToSix) {
  Seed(3);
  const std::string first = Eval("randList(40,1,6)");
  Seed(3);
  EXPECT_EQ(Eval("randList(40,1,6)"), first);
  const std::vector<long> values = Integers(first);
  ASSERT_EQ(values.size(), 40u) << first;
  for (long v : values) EXPECT_TRUE(v >= 1 && v <= 6) << v;
  // From the same seed, single rand calls must give the first five entries of the list, so
  // randList has to draw its entries in order and in the same way as rand.
  Seed(3);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(Eval("rand(1,6)"), std::to_string(values[k])) << k;
}

TEST_F(NumberCommandsTest, SixThousandDrawsPassAChiSquareTest) {
  Seed(7);
  // The counts are indexed by the drawn value, so slot 0 stays unused.
  std::array<int, 7> counts{};
  // Batches that fit one stored result.
  for (int batch = 0; batch < 6; ++batch) {
    const std::string text = Eval("randList(1000,1,6)");
    const std::vector<long> values = Integers(text);
    ASSERT_EQ(values.size(), 1000u) << text.substr(0, 200);
    for (long v : values) {
      ASSERT_TRUE(v >= 1 && v <= 6) << v;
      ++counts[static_cast<size_t>(v)];
    }
  }
  double chi = 0;
  // 6000 draws over six values make 1000 expected for each. A count of 1030 adds 30·30/1000 = 0.9
  // to the sum. Because the seed is fixed, the outcome is the same in each run.
  for (int v = 1; v <= 6; ++v) chi += (counts[v] - 1000.0) * (counts[v] - 1000.0) / 1000.0;
  // Five degrees of freedom: the 0.001 level lies at 20.515.
  EXPECT_LT(chi, 20.515);
}

TEST_F(NumberCommandsTest, RandWithoutBoundsIsAFractionInStandardAndADecimalInDecimalMode) {
  Seed(5);
  const std::string standard = Eval("rand()");
  EXPECT_NE(standard.find('/'), std::string::npos) << standard;
  // The flag is switched on for one draw and put back before the list is drawn, so only the middle
  // result is in decimal mode.
  StupSetFlag(4, 1);
  const std::string decimal = Eval("rand()");
  EXPECT_EQ(decimal.find('/'), std::string::npos) << decimal;
  EXPECT_NE(decimal.find('.'), std::string::npos) << decimal;
  StupSetFlag(4, 0);
  const std::vector<long> three = Integers(Eval("randList(3,1,6)"));
  ASSERT_EQ(three.size(), 3u);
  for (long v : three) EXPECT_TRUE(v >= 1 && v <= 6);
}

TEST_F(NumberCommandsTest, RefusedRandomCommandsDrawNothing) {
  Seed(4);
  // The first draw makes sure that the state variable exists, so that there is something to
  // compare the refused commands against.
  ASSERT_EQ(Eval("rand(1,6)").size(), 1u);
  const std::vector<uint8_t> state = GeneratorState();
  ASSERT_EQ(state.size(), 12u);
  // The cases cover reversed and equal bounds, a bound that is a name, a range that is too wide, a
  // missing bound, a count of zero, a list as the count, and reversed bounds in a list command.
  for (const char* refused : {"rand(6,1)", "rand(3,3)", "rand(x,5)", "rand(0,10^10)", "rand(5)", "randList(0)",
                              "randList({1,2})", "randList(2,6,1)"}) {
    EXPECT_EQ(Eval(refused).rfind("ERROR:", 0), 0u) << refused << " " << Eval(refused);
    EXPECT_EQ(GeneratorState(), state) << refused;
  }
  // An accepted command must change the state; without this check the equalities above would also
  // hold for a generator that never stores anything.
  Eval("rand(1,6)");
  EXPECT_NE(GeneratorState(), state);
}

TEST_F(NumberCommandsTest, AFreshMemoryDrawsAsAfterTheRandomValueReset) {
  // McsFormat leaves no generator variables.
  ASSERT_EQ(McsGetVarData("system", "\xE4\xCD"), nullptr);
  // The first draw creates the missing variables, and the stored seed is then expected to be -1,
  // byte for byte.
  const std::string first = Eval("randList(8,1,6)");
  ASSERT_EQ(Integers(first).size(), 8u) << first;
  const uint8_t* seed = McsGetVarData("system", "\xE4\xCD");
  ASSERT_NE(seed, nullptr);
  DecimalNumber value, minusOne;
  std::memcpy(&value, seed, sizeof value);
  BcdFromInt(-1, &minusOne);
  EXPECT_EQ(std::memcmp(&value, &minusOne, sizeof value), 0);
  // The reset gives the same start, and so the same draws.
  AppLinkList::ProcessSpec(1, kAppLinkCalc, "Random Value", "(CalRandom)");
  EXPECT_EQ(Eval("randList(8,1,6)"), first);
  // Only a missing variable is created: one of another type is a failure.
  ASSERT_EQ(McsDeleteVariable("system", "\xE4\xCE"), kMcsOk);
  ASSERT_EQ(McsWriteVariable("system", "\xE4\xCE", kMcsTypeList, 4, "abc"), kMcsOk);
  EXPECT_EQ(Eval("rand()"), "ERROR:Insufficient Memory");
}

// Asks for a break at the first poll, so a loop that polls at all must stop.
int BreakNow() { return kCasBreak; }

TEST_F(NumberCommandsTest, LongLoopsPollTheBreakTest) {
  g_cas.hooks.pendingBreak = BreakNow;
  // The exponent has 31 bits, so the squaring loop has enough rounds to reach a poll. The break
  // must come back as the code of Run.
  EXPECT_EQ(Run([&] { CasModConstant(CasMakePowerNode(Int(3), Int(2147483647)), Int(1000003)); }), kCasBreak);
  EXPECT_EQ(Run([&] { CasDoubleFactorial(Int(301)); }), kCasBreak);
  // The hook lives in a global and would break later computations too. The checks above are not
  // fatal ones, so this line is reached even if they fail.
  g_cas.hooks.pendingBreak = nullptr;
}

}}  // namespace
