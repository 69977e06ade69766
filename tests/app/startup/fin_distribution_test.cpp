// finCalc kinds 98 and 99: the kernel table start-up fills, and the command's own work
// around the kernels (list forms, tails, the last-digit report) checked with test doubles.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/startup/startup.h"
#include "apps/stat/engine/sta_chi_t.h"
#include "apps/stat/engine/sta_discrete.h"
#include "apps/stat/engine/sta_f.h"
#include "apps/stat/engine/sta_normal.h"
#include "cas/commands/finance/fin_commands.h"
#include "cas/commands/finance/sta_kernels.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_globals.h"
#include "cas/core/cas_memory.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/expr_node.h"
#include "cas/core/ifunc.h"
#include "cas/core/parse_driver.h"
#include "numtext/decimal_backend.h"
#include "numtext/number_text.h"

namespace { inline namespace TLX_UNITY_ID {

using D = DecimalNumber;

// Goes through text so that a value such as 0.3 is the exact decimal, not a rounded binary
// fraction.
D Num(const char* text) {
  D x;
  BcdFromText(text, &x);
  return x;
}

// finCalc evaluated from its text: the decimal answer, or the list's decimals; the error
// code, 0 when none.
struct Answer {
  int error = 0;
  std::vector<D> values;
};

// Parses the text, runs the command on the tree and copies the decimals out before the engine's
// memory is reset. A failed ASSERT leaves only the lambda, so the reset still happens and the
// caller gets error 0 with no values. For that reason callers check the number of values before
// they index.
Answer FinCalcText(const std::string& text) {
  Answer a;
  CasGuarded([&] {
    // CasParse is given a writable, zero-terminated buffer, hence the copy of the text.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    int32_t pos = 0;
    int16_t code = 0;
    ExprNode* t = CasParse(buffer.data(), &pos, &code);
    ASSERT_NE(t, nullptr) << text;
    ASSERT_EQ(t->op, 239) << text;
    ExprNode* r = CasFinCalc(t);
    if (r->op == kOpError) {
      a.error = CasFindErrorCode(r);
    } else if (r->op == kOpList) {
      for (int i = 0; i < r->argc; ++i) a.values.push_back(CasLeafDecimal(CasGetArg(r, i)));
    } else {
      ASSERT_EQ(r->op, kOpDecimal) << text;
      a.values.push_back(CasLeafDecimal(r));
    }
  });
  CasMemoryReset();
  return a;
}

class FinDistributions : public ::testing::Test {
 protected:
  void SetUp() override {
    CasResetEngineForTest();
    BcdResetBackend();
    InstallHandheldSoftware();
  }
  void TearDown() override {
    // Tests here empty or replace the kernel tables, which are global. Installing again gives the
    // next test the real ones.
    InstallHandheldSoftware();
    CasSetWorkVar(0);
    CasResetEngineForTest();
  }
};

TEST_F(FinDistributions, StartUpFillsEveryKernelSlot) {
  CasClearStaKernels();
  EXPECT_EQ(CasCountEmptyStaKernels(), 26);
  // An empty slot must end in a domain error, not in a call through a null pointer.
  EXPECT_EQ(FinCalcText("finCalc(98,0,{0,1,2})").error, kCasDomain);
  InstallHandheldSoftware();
  EXPECT_EQ(CasCountEmptyStaKernels(), 0);
}

// randNorm and ncrln reach the statistics engine through the hooks start-up installs.
TEST_F(FinDistributions, StartUpInstallsTheIntegerCommandKernels) {
  // Both hooks are emptied first. Otherwise the comparison below could pass on what SetUp had
  // installed, without showing that this later installation works.
  CasSetInvNormKernel(nullptr);
  CasSetLnBinomialKernel(nullptr);
  D x;
  EXPECT_EQ(CasInvNorm(Num("0.975"), Num("2"), Num("1"), &x), kCasDomain);
  InstallHandheldSoftware();
  D expected;
  ASSERT_EQ(StaInvNormValue(kStaTailLeft, Num("0.975"), Num("2"), Num("1"), &expected), 0);
  ASSERT_EQ(CasInvNorm(Num("0.975"), Num("2"), Num("1"), &x), 0);
  EXPECT_TRUE(x == expected);
  // Starts at -1 so that a call which never sets the code is not taken for success.
  int code = -1;
  uint16_t kernelCode = 0;
  const D ln = CasLnBinomial(Num("10"), Num("3"), &code);
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(ln == StaLnBinomialCoef(Num("10"), Num("3"), &kernelCode));
}

// Every variable of both kinds through finCalc, against the kernel called directly.
TEST_F(FinDistributions, EveryVariableAnswersWhatItsKernelAnswers) {
  struct Case {
    const char* text;
    std::function<uint16_t(D*)> direct;
  };
  const D a = Num("0.3"), b = Num("2.5"), half = Num("0.5"), p95 = Num("0.95");
  // Where a kernel takes an optional lower bound, the number of values decides: {2,10,0.3} has
  // none and passes a null pointer, while {1,4,10,0.3} starts with the bound 1. The lambdas hold
  // the decimals above by reference, which is enough because they run within this test.
  const Case cases[] = {
      {"finCalc(98,0,{0,3,2})", [&](D* r) { return StaChiCDValue(D(0), D(3), D(2), r); }},
      {"finCalc(98,1,{-1,1,5})", [&](D* r) { return StaTCDValue(D(-1), D(1), D(5), r); }},
      {"finCalc(98,2,{0,2,3,10})", [&](D* r) { return StaFCDValue(D(0), D(2), D(3), D(10), r); }},
      {"finCalc(98,3,{2,10,0.3})", [&](D* r) { return StaBinomialCD(nullptr, D(2), D(10), a, r); }},
      {"finCalc(98,3,{1,4,10,0.3})", [&](D* r) { const D lo(1); return StaBinomialCD(&lo, D(4), D(10), a, r); }},
      {"finCalc(98,4,{1,3,2.5})", [&](D* r) { const D lo(1); return StaPoissonCD(&lo, D(3), b, r); }},
      {"finCalc(98,5,{3,0.3})", [&](D* r) { return StaGeoCD(nullptr, D(3), a, r); }},
      {"finCalc(98,6,{-1,1,2,0.5})", [&](D* r) { return StaNormCDValue(D(-1), D(1), D(2), half, r); }},
      {"finCalc(98,7,{2,10,0.3})", [&](D* r) { return StaBinomialPDValue(D(2), D(10), a, r); }},
      {"finCalc(98,8,{1,2,0.5})", [&](D* r) { return StaNormPDValue(D(1), D(2), half, r); }},
      {"finCalc(98,9,{2,3})", [&](D* r) { return StaChiPDValue(D(2), D(3), r); }},
      {"finCalc(98,10,{0.5,4})", [&](D* r) { return StaTPDValue(half, D(4), r); }},
      {"finCalc(98,11,{1,3,10})", [&](D* r) { return StaFPDValue(D(1), D(3), D(10), r); }},
      {"finCalc(98,12,{2,3})", [&](D* r) { return StaPoissonPDValue(D(2), D(3), r); }},
      {"finCalc(98,13,{3,0.3})", [&](D* r) { return StaGeoPDValue(D(3), a, r); }},
      {"finCalc(98,14,{1,5,4,20})", [&](D* r) { return StaHypergeoPD(D(1), D(5), D(4), D(20), r); }},
      {"finCalc(98,15,{1,2,5,4,20})",
       [&](D* r) { const D lo(1); return StaHypergeoCD(&lo, D(2), D(5), D(4), D(20), r); }},
      {"finCalc(99,0,{0.95,4})", [&](D* r) { return StaInvChiCD(p95, D(4), r); }},
      {"finCalc(99,1,{0.95,10})", [&](D* r) { return StaInvTCD(p95, D(10), r); }},
      {"finCalc(99,2,{0.95,3,10})", [&](D* r) { return StaInvFCD(p95, D(3), D(10), r); }},
      {"finCalc(99,3,{0.5,10,0.3})", [&](D* r) { return StaInvBinomialCD(half, D(10), a, r); }},
      {"finCalc(99,4,{0.5,2.5})", [&](D* r) { return StaInvPoissonCD(half, b, r); }},
      {"finCalc(99,5,{0.5,0.3})", [&](D* r) { return StaInvGeoCD(half, a, r); }},
      {"finCalc(99,6,{1,0.95,2,10})", [&](D* r) { return StaInvNormValue(1, p95, D(2), D(10), r); }},
      {"finCalc(99,7,{0.5,5,4,20})", [&](D* r) { return StaInvHypergeoCD(half, D(5), D(4), D(20), r); }},
  };
  for (const Case& c : cases) {
    D direct;
    ASSERT_EQ(c.direct(&direct), 0) << c.text;
    const Answer got = FinCalcText(c.text);
    ASSERT_EQ(got.error, 0) << c.text;
    ASSERT_EQ(got.values.size(), 1u) << c.text;
    // Compares the 12 bytes and not just the value, so the command must hand on the kernel's
    // result unchanged.
    EXPECT_EQ(std::memcmp(got.values[0].bytes, direct.bytes, 12), 0) << c.text;
  }
  // With only n and p given, kind 7 answers for every x from 0 to n; n = 3 makes four entries.
  D table[4];
  ASSERT_EQ(StaBinomialPDList(D(3), half, table), 0);
  const Answer list = FinCalcText("finCalc(98,7,{3,0.5})");
  ASSERT_EQ(list.values.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(list.values[i] == table[i]) << i;
}

// --- test doubles ---
int g_listN = -1;
// 99 is none of the tails expected below, so it shows when the kernel was not called.
int32_t g_tail = 99;
// Notes the n it was given and fills n + 1 entries with values that depend on x alone, so a lost
// or shifted entry is visible in the answer.
uint16_t ListDouble(const D& n, const D&, D* table) {
  g_listN = n.ToIntSaturated();
  for (int i = 0; i <= g_listN; ++i) table[i] = D(i * 10);  // x = i gives 10 i
  return 0;
}
// Records only the tail; the result is a constant that no check looks at.
uint16_t InvNormDouble(int32_t tail, const D&, const D&, const D&, D* x1, D*) {
  g_tail = tail;
  *x1 = D(7);
  return 0;
}
// The inverse Poisson double: 3 for p = 0.5, 2 below.
uint16_t InvPoissonDouble(const D& p, const D&, D* r) {
  *r = p < Num("0.5") ? D(2) : D(3);
  return 0;
}
// Ignores the probability, so lowering it cannot change the answer. That is the case in which no
// report is due.
uint16_t InvPoissonFlat(const D&, const D&, D* r) {
  *r = D(3);
  return 0;
}

// Gives an empty string when there is no report, so tests can compare both cases in the same way.
std::string TakeWork() {
  std::vector<char> text(kCasWorkTextSize);
  return CasTakeWorkText(text.data()) ? std::string(text.data()) : std::string();
}

TEST_F(FinDistributions, ListFormsTailsAndReportAroundTheKernels) {
  // Only the three slots set below are filled; the others stay empty, and the last bad text relies
  // on that.
  CasStaKernels k;
  k.StaBinomialCDList = &ListDouble;
  k.StaInvNormValue = &InvNormDouble;
  k.StaInvPoissonCD = &InvPoissonDouble;
  CasSetStaKernels(k);

  const Answer list = FinCalcText("finCalc(98,3,{3,0.5})");
  EXPECT_EQ(g_listN, 3);
  ASSERT_EQ(list.values.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(list.values[i] == D(i * 10)) << i;
  // The largest list allowed: n = 999 gives 1000 entries, for x from 0 to 999. One more is
  // refused, and so are a negative n and a fractional one.
  EXPECT_EQ(FinCalcText("finCalc(98,3,{999,0.5})").values.size(), 1000u);
  for (const char* bad : {"finCalc(98,3,{1000,0.5})", "finCalc(98,3,{-1,0.5})", "finCalc(98,3,{2.5,0.5})",
                          "finCalc(98,7,{3,0.5})" /* empty slot */})
    EXPECT_EQ(FinCalcText(bad).error, kCasDomain) << bad;

  // Reset once only. The three calls then expect 0, -1 and 1, each different from the value before
  // it, so a call that missed the kernel would leave the old tail and fail.
  g_tail = 99;
  FinCalcText("finCalc(99,6,{\"c\",0.95,1,0})");
  EXPECT_EQ(g_tail, 0);
  FinCalcText("finCalc(99,6,{0.95,1,0})");
  EXPECT_EQ(g_tail, -1);
  FinCalcText("finCalc(99,6,{\"R\",0.95,1,0})");
  EXPECT_EQ(g_tail, 1);

  // With the work variable at 0 the answer is the same and no report is made.
  CasSetWorkVar(0);
  EXPECT_TRUE(FinCalcText("finCalc(99,4,{0.5,3})").values.at(0) == D(3));
  EXPECT_EQ(TakeWork(), "");

  // The report compares the answer with the one for a slightly smaller probability. Here 0.5 loses
  // 0.1 and becomes 0.4, for which the double gives 2 instead of 3. The results differ, so both
  // are shown, the second marked with a star.
  CasSetWorkVar(1);
  EXPECT_TRUE(FinCalcText("finCalc(99,4,{0.5,3})").values.at(0) == D(3));
  const std::string report = TakeWork();
  EXPECT_EQ(report,
            "    prob = 0.5\n"
            "    xInv = 3\n"
            "--------------------\n"
            "prob-0.1 = 0.4\n"
            "   *xInv = 2");
  // The same result for the lowered probability: no report.
  k.StaInvPoissonCD = &InvPoissonFlat;
  // Changing k does not by itself reach the command; the table has to be set again.
  CasSetStaKernels(k);
  CasSetWorkVar(1);
  FinCalcText("finCalc(99,4,{0.5,3})");
  EXPECT_EQ(TakeWork(), "");
}

TEST(FinLowerLastDigit, LowersTheLastNonZeroDigitWithoutBorrowing) {
  const struct {
    const char* in;
    const char* out;
    const char* difference;
  } cases[] = {{"1", "0.9", "0.1"},         {"0.1", "0", "0.1"},           {"0.95", "0.94", "0.01"},
               {"0.5", "0.4", "0.1"},       {"0.1234", "0.1233", "0.0001"}, {"0.90", "0.8", "0.1"},
               {"123456789012345", "123456789012344", "1"}};
  for (const auto& c : cases) {
    D x = Num(c.in), d;
    ASSERT_TRUE(FinLowerLastDigit(&x, &d)) << c.in;
    EXPECT_TRUE(x == Num(c.out)) << c.in;
    EXPECT_TRUE(d == Num(c.difference)) << c.in;
  }
  // Zero has no digit to lower. The function returns false and must leave the difference alone,
  // which the 5 put there beforehand makes visible.
  D zero, d(5);
  EXPECT_FALSE(FinLowerLastDigit(&zero, &d));
  EXPECT_TRUE(d == D(5));
}

}}  // namespace
