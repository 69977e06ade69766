// The printer on built trees: operator texts, parentheses by precedence, the
// length it predicts, and the bounded output.
#include "cas/core/printer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/parse_text.h"
#include "cas/core/result_finish.h"
#include "cas/core/text_out.h"
#include "engine_fixture.h"
#include "numtext/number_text.h"
#include "number_test_util.h"

namespace { inline namespace TLX_UNITY_ID {

using namespace number_test;

// Builds small trees by hand and compares what the printer writes with literal texts, byte for
// byte. Short helpers make names and operator nodes, and Printed turns a tree into a string for
// the table of cases. The other tests cover binding strengths, the size cap, and the settings that
// change how decimals and complex results are shown. Trees are built inside Run, so an engine
// error surfaces as a nonzero code.
ExprNode* N(const char* name) { return CasNameNode(name); }
ExprNode* Bin(int op, ExprNode* a, ExprNode* b) { return CasMakeBinary(op, a, b); }
ExprNode* Un(int op, ExprNode* a) { return CasMakeUnary(op, a); }

// The returned string is a copy, so the shared static buffer may be overwritten by the next call.
std::string Printed(const ExprNode* t) {
  static char buffer[kCasTextBufferSize];
  CasPrintTreeFresh(t, buffer);
  return buffer;
}

class PrinterTest : public EngineTest {};

// The tree is stored as a function because the table is set up outside Run; each tree is only
// built when its own case runs.
struct PrintCase {
  std::function<ExprNode*()> build;
  const char* text;
};

// An operand gets parentheses when it binds more loosely than its place requires: the sum in (a+b)
// times c does, the product in a times b over c does not. Nesting counts too, as x^y^z goes bare
// when grouped to the right while (a or b) or c keeps its pair. Literals are split after an escape
// such as \x92 because a following hex digit like c would be read as part of it.
TEST_F(PrinterTest, PrintsByOpAndPrecedence) {
  const std::vector<PrintCase> cases = {
      {[] { return Bin(kOpSum, N("a"), Int(-3)); }, "a+-3"},
      {[] { return Bin(kOpProduct, Bin(kOpSum, N("a"), N("b")), N("c")); }, "(a+b)\xEE\x92" "c"},
      {[] { return Bin(kOpDivide, N("a"), Bin(kOpProduct, N("b"), N("c"))); }, "a/(b\xEE\x92" "c)"},
      {[] { return Bin(kOpDivide, Bin(kOpProduct, N("a"), N("b")), N("c")); }, "a\xEE\x92" "b/c"},
      {[] { return Bin(kOpPower, N("x"), Int(-2)); }, "x^(-2)"},
      {[] { return Bin(kOpPower, N("x"), Frac(1, 2)); }, "x^(1/2)"},
      {[] { return Bin(kOpPower, Bin(kOpSum, N("x"), Int(1)), Int(2)); }, "(x+1)^2"},
      {[] { return Bin(kOpPower, N("x"), Bin(kOpPower, N("y"), N("z"))); }, "x^y^z"},
      {[] { return Bin(kOpPower, Int(-2), N("x")); }, "-2^x"},
      {[] { return Bin(kOpSubtract, N("a"), Bin(kOpSum, N("b"), N("c"))); }, "a-(b+c)"},
      {[] { return Un(kOpNegate, Bin(kOpSum, N("a"), N("b"))); }, "-(a+b)"},
      {[] { return Un(246, N("a")); }, "unknown(a)"},
      {[] { return Cx(Int(3), Int(-1)); }, "(3-\xEE\x01)"},
      {[] { return Cx(Int(0), Int(-1)); }, "(-1*\xEE\x01)"},
      {[] { return Cx(Int(3), Frac(2, 3)); }, "(3+2/3*\xEE\x01)"},
      {[] { return Cx(Int(0), Int(0)); }, "(0)"},
      {[] { return Bin(kOpList, Int(1), N("x")); }, "{1,x}"},
      {[] { return Un(kOpMatrix, Bin(kOpMatrix, N("a"), N("b"))); }, "[[a,b]]"},
      {[] { return Bin(kOpAnd, Bin(kOpLess, N("x"), Int(1)), Bin(kOpOr, N("a"), N("b"))); },
       "x<1 and (a or b)"},
      {[] { return Bin(kOpOr, Bin(kOpOr, N("a"), N("b")), N("c")); }, "(a or b) or c"},
      {[] { return Bin(kOpStore, Bin(kOpSum, N("a"), Int(1)), N("b")); }, "a+1\xEE\x0F" "b"},
      {[] { return Un(33, Bin(kOpSum, N("n"), Int(1))); }, "(n+1)!"},
      {[] { return Un(kOpSqrt, N("x")); }, "(x)^(1/2)"},
      {[] { return Bin(kOpProduct, number_test::Dec("1"), N("x")); }, "x"},
      {[] { return Bin(kOpSum, N("a"), Un(kOpNegate, N("b"))); }, "a-b"},
      {[] { return CasMakeMinusInfinity(); }, "-\xEE\x05"},
      {[] { return CasMakePi(); }, "\xEE\x04"},
      {[] { return CasStringNode("hi"); }, "\"hi\""},
      {[] { return number_test::Dec("0.5"); }, "0.5"},
      {[] { return Bin(239, Int(98), Bin(kOpList, Int(6), Un(kOpList, N("x")))); }, "finCalc(98,{6,{x}})"},
      {[] {
         // Here 98 and 6 are separate arguments ahead of the list, and together they select the
         // name normCDf, with the list's elements printed as its arguments. In the case before, 6
         // sits inside the list, so the generic finCalc form is printed with everything shown.
         ExprNode* f = CasNewNode(239, 0);
         CasAppendArg(f, Int(98));
         CasAppendArg(f, Int(6));
         CasAppendArg(f, Bin(kOpList, Int(0), Int(1)));
         return f;
       },
       "normCDf(0,1)"},
      {[] { return Bin(235, Int(1), Bin(kOpList, Int(4), Int(6))); }, "iGcd(4,6)"},
  };
  for (const PrintCase& c : cases) {
    ASSERT_EQ(Run([&] {
                ExprNode* t = c.build();
                const std::string text = Printed(t);
                EXPECT_EQ(text, c.text);
                // The predicted length counts bytes without the terminator, so a two-byte symbol
                // counts as 2.
                EXPECT_EQ(CasTextLength(t), static_cast<long>(text.size())) << c.text;
              }),
              0)
        << c.text;
  }
}

TEST_F(PrinterTest, PrecedenceAndSymbols) {
  ASSERT_EQ(Run([] {
              // Higher numbers bind tighter. A negative integer and a fraction rank below a plain
              // integer, which is why the exponents in x^(-2) and x^(1/2) are wrapped and the one
              // in (x+1)^2 is not.
              EXPECT_EQ(CasPrintPrecedence(Int(-1)), 6);
              EXPECT_EQ(CasPrintPrecedence(Frac(1, 2)), 7);
              EXPECT_EQ(CasPrintPrecedence(Int(2)), 9);
              EXPECT_EQ(CasPrintPrecedence(Bin(kOpWith, N("a"), N("b"))), 1);
            }),
            0);
  EXPECT_STREQ(CasOpSymbolText(kOpLessEqual), "\xEE\x12");
  // Word operators carry their own spaces; without them the operands would run into the name.
  EXPECT_STREQ(CasOpSymbolText(kOpXor), " xor ");
  EXPECT_STREQ(CasOpSymbolText(40), ",");
}

// The buffer is 16 bytes longer than the printer may use and filled with 'Z', so a write past the
// cap would be visible.
TEST_F(PrinterTest, ALongTextStopsAtTheCapTerminated) {
  static char buffer[kCasTextBufferSize + 16];
  std::memset(buffer, 'Z', sizeof buffer);
  ExprNode* sum = nullptr;
  // Building and printing use separate Run calls, so the expected error can only come from the
  // printing.
  ASSERT_EQ(Run([&] {
              sum = CasNewNode(kOpSum, 0);
              for (int k = 0; k < 4000; ++k) CasAppendArg(sum, N("abcd"));
            }),
            0);
  // 4000 names of 4 letters and 3999 plus signs make 19999 bytes. The prediction is not cut at the
  // cap, so it tells in advance that a text will not fit.
  EXPECT_EQ(CasTextLength(sum), 4000L * 5 - 1);
  EXPECT_EQ(Run([&] { CasPrintTreeFresh(sum, buffer); }), kCasMemory);
  // Despite the error the buffer holds a terminated string with the beginning of the text, and the
  // byte at index kCasTextBufferSize is untouched.
  EXPECT_EQ(std::strlen(buffer), 15359u);
  EXPECT_EQ(buffer[kCasTextBufferSize], 'Z');
}

TEST_F(PrinterTest, DecimalsFollowTheDisplaySettings) {
  ASSERT_EQ(Run([] {
              int code = 0;
              ExprNode* third = CasDecimalLeaf(CasBcdDivChecked(CasDecimalOne(), DecimalFromText("3"), &code));
              // By default the quotient 1/3 is shown with ten digits.
              EXPECT_EQ(Printed(third), "0.3333333333");
              // The display switch asks for the 15-digit standard form.
              CasSetDisplaySwitch(1);
              char standard[kCasTextBufferSize];
              const DecimalNumber value = CasLeafDecimal(third);
              BcdToTextStandard(&value, standard);
              // The same leaf now prints differently, so the setting acts at printing time and not
              // when the leaf is made. The length prediction has to follow the switch as well, or
              // it would disagree with the text.
              EXPECT_EQ(Printed(third), standard);
              EXPECT_EQ(CasTextLength(third), static_cast<long>(std::strlen(standard)));
              // The switch is engine state that outlasts the call, so it is put back.
              CasSetDisplaySwitch(0);
            }),
            0);
}

// In real mode a non-real result is replaced by a message in the buffer, and Run still returns 0
// because no engine error is raised. With complex input on, the value prints without the outer
// parentheses that a complex number gets in the table of cases above.
TEST_F(PrinterTest, FormatResultReportsNonRealInRealMode) {
  ASSERT_EQ(Run([] {
              static char buffer[kCasTextBufferSize];
              CasSetComplexInput(false);
              CasFormatResult(Cx(Int(1), Int(2)), buffer, true);
              EXPECT_STREQ(buffer, "ERROR:Non-Real in Calc");
              CasSetComplexInput(true);
              CasFormatResult(Cx(Int(3), Int(-2)), buffer, true);
              EXPECT_STREQ(buffer, "3-2\xEE\x92\xEE\x01");
            }),
            0);
}

}}  // namespace
