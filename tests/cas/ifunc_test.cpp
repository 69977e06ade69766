// iFunc at function level: built trees for the errors, the mod selector
// through a stand-in for the mod handler, the random selectors with a seeded
// generator, and the statistics kernels through stand-ins.
#include "cas/core/ifunc.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "cas/core/cas_settings.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/tree_walk.h"
#include "engine_fixture.h"
#include "number_test_util.h"
#include "numtext/decimal_random.h"
#include "numtext/store_services.h"
#include "storage/numtext_services.h"

namespace { inline namespace TLX_UNITY_ID {

using namespace number_test;

// The items become the list's arguments in the order given, and freeing the list frees them. Empty
// braces give a list node without arguments.
ExprNode* List(std::initializer_list<ExprNode*> items) {
  ExprNode* l = CasNewNode(kOpList, 0);
  for (ExprNode* t : items) CasAppendArg(l, t);
  return l;
}
// The node has two arguments, the selector first and then the list of the function's own
// arguments.
ExprNode* IFunc(int selector, ExprNode* args) { return CasMakeBinary(235, Int(selector), args); }

// The mod handler's stand-in: the integer remainder of two small integers.
ExprNode* ModDouble(ExprNode* node) {
  // Null declines the node without freeing it, and the engine goes on with its own handling.
  if (node->op != 115 || node->argc != 2) return nullptr;
  // Both values are read before the node that holds them is freed.
  const long a = std::stol(IntText(CasGetArg(node, 0))), b = std::stol(IntText(CasGetArg(node, 1)));
  CasFreeTree(node);
  // The second remainder brings a negative one into 0 to b-1: for a = -1 and b = 5, -1 + 5 = 4.
  return Int(((a % b) + b) % b);
}

uint16_t InvNormDouble(const DecimalNumber& area, const DecimalNumber& sigma, const DecimalNumber& mu,
                       DecimalNumber* x) {
  // mu + sigma·area stands in for the inverse normal: distinct for distinct draws.
  *x = mu + sigma * area;
  return 0;
}
// Fails on every call with 53, which the test expects to see as err(53).
uint16_t FailingInvNorm(const DecimalNumber&, const DecimalNumber&, const DecimalNumber&, DecimalNumber*) {
  return 53;
}
DecimalNumber LnBinomialDouble(const DecimalNumber& n, const DecimalNumber& k, int* code) {
  *code = 0;
  // The sum is easy to tell from a true logarithm: 5 and 2 give 7.
  return n + k;
}

class IFuncTest : public StoreEngineTest {
 protected:
  void SetUp() override {
    StoreEngineTest::SetUp();
    McsInstallNumtextServices();
    // Start-up installs the statistics kernels; each test here installs its own doubles.
    CasSetInvNormKernel(nullptr);
    CasSetLnBinomialKernel(nullptr);
    Seed(3);
  }
  // The hooks, kernels and store services are set globally, so they are taken out here before the
  // next test can meet them.
  void TearDown() override {
    CasClearEvalHooks();
    CasSetInvNormKernel(nullptr);
    CasSetLnBinomialKernel(nullptr);
    NumSetStoreServices(nullptr);
    StoreEngineTest::TearDown();
  }
  static void Seed(int s) {
    DecimalNumber seed(s);
    ASSERT_EQ(BcdRandSeed(&seed), 0);
  }
  // Show() of CasIFunc's result, or "raised n".
  std::string Eval(ExprNode* (*build)()) {
    std::string shown;
    // The tree is built inside Run as well, so an error raised while building is caught like one
    // raised by CasIFunc. That is why Eval takes a function and not a finished tree.
    const int code = Run([&] {
      ExprNode* r = CasIFunc(build());
      shown = Show(r);
      CasFreeTree(r);
    });
    return code ? "raised " + std::to_string(code) : shown;
  }
};

TEST_F(IFuncTest, ErrorsAndIntegerSelectors) {
  CasSetDispatchHook(ModDouble);
  struct Case {
    const char* what;
    ExprNode* (*build)();
    const char* expected;
  };
  // Worked rows: gcd(12,18) = 6 and gcd(6,27) = 3. Two lists are paired item by item, gcd(4,6) = 2
  // and gcd(6,9) = 3, while a single number is used with each item of the list. 91 = 7·13 is not
  // prime and gives op211, where a prime gives op212.
  const Case kCases[] = {
      {"mod 17 5", [] { return IFunc(0, List({Int(17), Int(5)})); }, "2"},
      {"gcd folded", [] { return IFunc(1, List({Int(12), Int(18), Int(27)})); }, "3"},
      {"lcm", [] { return IFunc(2, List({Int(4), Int(6)})); }, "12"},
      {"gcd threaded", [] { return IFunc(1, List({List({Int(4), Int(6)}), List({Int(6), Int(9)})})); }, "op7(2,3)"},
      {"list beside a number", [] { return IFunc(1, List({List({Int(4), Int(6)}), Int(2)})); }, "op7(2,2)"},
      {"selector 7", [] { return IFunc(7, List({Int(2), Int(3)})); }, "err(16)"},
      {"selector -1", [] { return IFunc(-1, List({Int(2), Int(3)})); }, "err(16)"},
      {"a string", [] { return IFunc(1, List({Int(2), CasStringNode("a")})); }, "err(43)"},
      {"a matrix deep in a list",
       [] { return IFunc(1, List({List({CasMakeUnary(129, List({Int(1)}))}), Int(3)})); }, "err(43)"},
      {"an empty list", [] { return IFunc(1, List({List({}), Int(3)})); }, "err(9)"},
      {"lengths differ", [] { return IFunc(1, List({List({Int(4), Int(6)}), List({Int(6)})})); }, "err(9)"},
      {"too few", [] { return IFunc(1, List({Int(2)})); }, "err(45)"},
      {"a decimal", [] { return IFunc(1, List({Dec("1.5"), Int(4)})); }, "err(43)"},
      {"prime 2", [] { return IFunc(3, List({Int(2)})); }, "op212()"},
      {"prime 91", [] { return IFunc(3, List({Int(91)})); }, "op211()"},
      {"prime 0", [] { return IFunc(3, List({Int(0)})); }, "op211()"},
      {"prime 2147483647", [] { return IFunc(3, List({CasIntegerFromInt(2147483647)})); }, "op212()"},
      {"ncrln without the kernel", [] { return IFunc(6, List({Int(5), Int(2)})); }, "err(16)"},
      {"ncrln of a negative", [] { return IFunc(6, List({Int(-5), Int(2)})); }, "err(16)"},
  };
  // Bad arguments give an error node as the result; an error that was raised instead would read
  // "raised n" and fail the row.
  for (const Case& c : kCases) EXPECT_EQ(Eval(c.build), c.expected) << c.what;
  // Installed only after the table, whose two ncrln rows need the kernel to be absent.
  CasSetLnBinomialKernel(LnBinomialDouble);
  EXPECT_EQ(Eval([] { return IFunc(6, List({Int(5), Int(2)})); }), "~7");
}

TEST_F(IFuncTest, BinomialSamplesRepeatForASeedAndCheckRangesFirst) {
  const std::string first = Eval([] { return IFunc(5, List({Int(10), Dec("0.5"), Int(3)})); });
  ASSERT_EQ(first.rfind("op7(", 0), 0u) << first;
  int values = 0;
  // This call continues the random sequence, so its values may differ from first; only their type
  // and the range 0 to 10 are checked.
  Run([&] {
    ExprNode* r = CasIFunc(IFunc(5, List({Int(10), Dec("0.5"), Int(3)})));
    CasForEachArg(r, [&](const ExprNode* v) {
      ASSERT_EQ(v->op, kOpInteger);
      const long n = std::stol(IntText(v));
      EXPECT_TRUE(n >= 0 && n <= 10) << n;
      ++values;
    });
    CasFreeTree(r);
  });
  // Also catches an error raised inside Run, whose code is not looked at: the count would then
  // stay below 3.
  EXPECT_EQ(values, 3);
  // The same seed as in SetUp puts the generator back to where it stood before the first sample.
  Seed(3);
  EXPECT_EQ(Eval([] { return IFunc(5, List({Int(10), Dec("0.5"), Int(3)})); }), first);
  // Without a count the result is a bare integer and not a list of one.
  const std::string one = Eval([] { return IFunc(5, List({Int(10), Dec("0.5")})); });
  EXPECT_EQ(one.find_first_not_of("0123456789"), std::string::npos) << one;
  EXPECT_EQ(one.find("op7"), std::string::npos);
  // A probability of 1 or 0 fixes the result whatever is drawn: all 4 trials succeed, or none.
  EXPECT_EQ(Eval([] { return IFunc(5, List({Int(4), Int(1)})); }), "4");
  EXPECT_EQ(Eval([] { return IFunc(5, List({Int(4), Int(0)})); }), "0");

  struct Case {
    const char* what;
    ExprNode* (*build)();
    const char* expected;
  };
  // The count must be a whole number with 0 and 1000 already outside its range, and 0 and 100001
  // trials are refused too. An undefined name is no error: the call comes back unevaluated, with
  // 0.5 turned into 1/2.
  const Case kBad[] = {
      {"count 0", [] { return IFunc(5, List({Int(10), Dec("0.5"), Int(0)})); }, "err(16)"},
      {"count 1000", [] { return IFunc(5, List({Int(10), Dec("0.5"), Int(1000)})); }, "err(16)"},
      {"count 2.5", [] { return IFunc(5, List({Int(10), Dec("0.5"), Dec("2.5")})); }, "err(43)"},
      {"trials 100001", [] { return IFunc(5, List({Int(100001), Dec("0.5")})); }, "err(16)"},
      {"trials 0", [] { return IFunc(5, List({Int(0), Dec("0.5")})); }, "err(16)"},
      {"p above 1", [] { return IFunc(5, List({Int(10), Dec("1.5")})); }, "err(16)"},
      {"p negative", [] { return IFunc(5, List({Int(10), Dec("-0.5")})); }, "err(16)"},
      {"deviation negative", [] { return IFunc(4, List({Int(-1), Int(0), Int(3)})); }, "err(16)"},
      {"normal count 1000", [] { return IFunc(4, List({Int(1), Int(0), Int(1000)})); }, "err(16)"},
      {"a name stays", [] { return IFunc(5, List({CasNameNode("n"), Dec("0.5")})); }, "op235(5,op7(op3(),1/2))"},
  };
  for (const Case& c : kBad) EXPECT_EQ(Eval(c.build), c.expected) << c.what;
}

TEST_F(IFuncTest, NormalValuesComeFromTheKernelAtRandomAreas) {
  // Without a kernel each of the three values fails on its own, so the list keeps its length.
  EXPECT_EQ(Eval([] { return IFunc(4, List({Int(2), Int(1), Int(3)})); }), "op7(err(16),err(16),err(16))");
  CasSetInvNormKernel(InvNormDouble);
  Seed(5);
  const std::string values = Eval([] { return IFunc(4, List({Int(2), Int(1), Int(3)})); });
  // The same seed gives the test the areas that the engine drew, provided that the engine draws
  // one area for each value and in order.
  Seed(5);
  DecimalNumber areas[3];
  for (DecimalNumber& a : areas) ASSERT_EQ(BcdRandom(&a), 0);
  std::string expected = "op7(";
  for (int i = 0; i < 3; ++i) {
    // The deviation comes before the mean in the argument list, so 2, 1 means 1 + 2·area.
    ExprNode* leaf = CasDecimalLeaf(DecimalNumber(1) + DecimalNumber(2) * areas[i]);
    expected += (i ? "," : "") + Show(leaf);
    CasFreeTree(leaf);
  }
  EXPECT_EQ(values, expected + ")");
  CasSetInvNormKernel(FailingInvNorm);
  EXPECT_EQ(Eval([] { return IFunc(4, List({Int(2), Int(1)})); }), "err(53)");
}

TEST_F(IFuncTest, AppEvaluationIsOffWhileComputingAndBackAfter) {
  // Static because the hook is a plain function pointer and cannot capture a local. It starts as
  // true so that the test fails if the hook never meets op 59.
  static bool seenInAppEval = true;
  CasSetDispatchHook([](ExprNode* node) -> ExprNode* {
    if (node->op == 59) seenInAppEval = CasInAppEval();
    return nullptr;
  });
  CasBeginAppEval();
  EXPECT_EQ(Eval([] { return IFunc(1, List({Int(4), Int(6)})); }), "2");
  EXPECT_FALSE(seenInAppEval);
  // The flag is switched off only for the computation and must be set again once the result is
  // there.
  EXPECT_TRUE(CasInAppEval());
  CasEndAppEval();
}

}}  // namespace
