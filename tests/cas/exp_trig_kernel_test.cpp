// Real and imaginary parts of the results of complex exponentials.
#include "cas/calculus/integration/exp_trig_kernel.h"

#include <gtest/gtest.h>

#include <string>

#include "cas/algebra/expand.h"
#include "cas/core/cas_settings.h"
#include "poly_fixture.h"
#include "storage/setup_flags.h"

namespace { inline namespace TLX_UNITY_ID {

using ExpTrigKernelTest = PolyTest;

// Computed and expected parts both end in expanded form, so a row may write its parts in whatever
// shape reads best and still be compared as text. For (x+i)^2 the expansion is x^2+2*i*x-1, which
// gives x^2-1 and 2*x.
TEST_F(ExpTrigKernelTest, PartsOfSumsProductsAndPowers) {
  const struct {
    const char* in;
    const char* re;
    const char* im;
  } kRows[] = {
      {"3+4*\\xEE\\x01", "3", "4"},
      {"x*(2+\\xEE\\x01)", "2*x", "x"},
      {"(x+\\xEE\\x01)^2", "x^2-1", "2*x"},
      {"(x+\\xEE\\x01)^(-1)", "x/(x^2+1)", "-1/(x^2+1)"},
      {"\\xEE\\x02^(2*x+3*\\xEE\\x01*x)", "cos(3*x)*\\xEE\\x02^(2*x)", "sin(3*x)*\\xEE\\x02^(2*x)"},
      {"2^(\\xEE\\x01*x)", "cos(x*ln(2))", "sin(x*ln(2))"},
      {"sin(x)", "sin(x)", "0"},
  };
  StupSetFlag(3, 2);  // Complex
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.in);
    std::string re, im, wantRe, wantIm;
    ASSERT_EQ(Run([&] {
                CasSwitchScope<CasGetComplexAllowed, CasSetComplexAllowed> complex(1);
                ExprNode* a = nullptr;
                ExprNode* b = nullptr;
                CasSplitRealImag(Eval(row.in), &a, &b);
                // The expanded tree goes back into a before it is shown, so that CasFreeTree below
                // gets the tree in use now and not the one CasEvalAndExpand was given.
                re = Show(a = CasEvalAndExpand(a));
                im = Show(b = CasEvalAndExpand(b));
                CasFreeTree(a);
                CasFreeTree(b);
                wantRe = EvalShow(std::string("expand(") + row.re + ")");
                wantIm = EvalShow(std::string("expand(") + row.im + ")");
              }),
              0);
    EXPECT_EQ(re, wantRe);
    EXPECT_EQ(im, wantIm);
  }
}

}}  // namespace
