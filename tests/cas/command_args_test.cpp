// Command argument checks: counts, kinds, completions, bound and locked
// variables, and the calculation forms of the financial and distribution
// commands, through CasParseText.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cas/commands/finance/fin_text.h"
#include "cas/core/command_args.h"
#include "cas/core/parse_driver.h"
#include "cas/core/parse_text.h"
#include "cas/core/text_out.h"
#include "cas/core/variables.h"
#include "command_text_util.h"
#include "engine_fixture.h"
#include "storage/mcs_image.h"

namespace { inline namespace TLX_UNITY_ID {

// Parses command texts and compares the resulting trees, printed by command_text::Tree, with the
// expected form. Text turns UTF-8 into handheld bytes, parses inside a guarded run and gives back
// the printed tree or the raised code. Parsing also locks variables, and the locks outlast the
// call, so the lock test clears them between commands before asking which names are in use.
class CommandArgsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    McsFormat();
  }

  std::string Text(const std::string& utf8) {
    // The buffer starts zeroed with one byte to spare, so the copied text stays terminated; the
    // converted text must fit in kCasTextBufferSize.
    std::vector<char> buffer(kCasTextBufferSize + 1, 0);
    const std::string text = command_text::Hh(utf8);
    std::copy(text.begin(), text.end(), buffer.begin());
    std::string tree;
    const int raised = Run([&] { tree = command_text::Tree(CasParseText(buffer.data(), nullptr, nullptr)); });
    return raised ? "raised " + std::to_string(raised) : tree;
  }
};

TEST_F(CommandArgsTest, CountsKindsAndCompletions) {
  // Missing arguments are filled in: diff(f) becomes the first derivative in x, and collect(y)
  // takes x. op117 repeats the bound variable as its last argument. A wrong count such as gcd(4)
  // gives error 45, as do rSolve lists of 2 and 1 entries, while a wrong kind such as {1} for a
  // variable gives 43.
  struct Case {
    const char* text;
    const char* tree;
  } cases[] = {
      {"diff(f)", "op117(op34(op116(f,x),x,1),x)"},
      {"diff(f,2)", "err(43)"},
      {"diff(f,x,{1,2})", "err(43)"},
      {"diff(\xE0\x5A(g,x),x)", "g"},  // the derivative of an integral over the same variable
      {"taylor(f,x,3)", "op117(op37(op116(f,x),x,3,0),x)"},
      {"solve(e,x,1,2)", "err(45)"},
      {"solve(e,{})", "err(43)"},
      {"solve(e,{x,2})", "err(43)"},
      {"sin(x,y)", "err(45)"},
      {"gcd(4)", "err(45)"},
      {"rand()", "op209()"},
      {"rand(1,6)", "op209(1,6)"},
      {"rand(1)", "err(45)"},
      {"3→f(x)", "err(43)"},
      {"3→a", "op236(3,a)"},
      {"3→a[2]", "op236(3,op166(a,2))"},
      {"sequence(x^2,3)", "op117(op41(op116(op14(x,2),x),3,x),x)"},
      {"collect(y)", "op57(y,x)"},
      {"collect(y,{1})", "err(43)"},
      {"factor(expand(x))", "op62(x)"},
      {"invert(y)", "op117(op114(op116(y,op7(x,y)),x,y),op7(x,y))"},
      {"impDiff(e)", "op244(e,x,y)"},
      {"rSolve(a=1,b)", "err(43)"},
      {"rSolve({a=1,b=2},{c=1})", "err(45)"},
      {"fourier(f,t,w)", "op117(op228(op116(f,t),t,w,0),t)"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(c.text), c.tree) << c.text;
}

TEST_F(CommandArgsTest, LockedVariables) {
  EXPECT_EQ(Text("solve(e)"), "op66(e,x)");
  EXPECT_TRUE(CasVarInUse("x"));
  // Clearing here makes the next checks speak for the next command alone.
  CasVarLockClear();
  EXPECT_EQ(Text("solve(e,{a,b})"), "op66(e,op7(a,b))");
  EXPECT_TRUE(CasVarInUse("a"));
  EXPECT_TRUE(CasVarInUse("b"));
  CasVarLockClear();
  EXPECT_EQ(Text("LU(m,l,u)"), "op162(m,l,u)");
  EXPECT_TRUE(CasVarInUse("l") && CasVarInUse("u"));
  CasVarLockClear();
  // A reserved name cannot be locked: the command becomes error 35.
  EXPECT_EQ(Text("solve(e,sin)"), "err(35)");
  EXPECT_EQ(Text("rSolve(a=1,b=2)"), "op197(op70(a,1),op70(b,2))");
  // n does not occur in the text; parsing rSolve puts it in use by itself.
  EXPECT_TRUE(CasVarInUse("n"));
  EXPECT_TRUE(CasRSolveParsed());
}

TEST_F(CommandArgsTest, CalculationForms) {
  // In the cmpd rows the second number of op239 is the index of the unknown, whose place in the
  // list holds 0: cmpdFV has 4 with a 0 at index 4, cmpdN has 0 with a 0 at index 0. Arguments
  // left out are completed, as with the 1 and 0 added to normCDf(a,b).
  struct Case {
    const char* text;
    const char* tree;
  } cases[] = {
      {"cmpdFV(n,r,p,m)", "op239(1,4,op7(n,r,p,m,0,1,1))"},
      {"cmpdN(r,p,m,f)", "op239(1,0,op7(0,r,p,m,f,1,1))"},
      {"bondPriceTerm(a,b,c,d)", "op239(16,2,op7(1,1,1999,1,1,2000,a,b,c,d))"},
      {"bondYieldDate(a,b,c,d,e,f,g,h,k)", "op239(16,1,op7(a,b,c,d,e,f,1,g,h,k))"},
      {"normPDf(x)", "op239(98,8,op7(x,1,0))"},
      {"normCDf(a,b)", "op239(98,6,op7(a,b,1,0))"},
      {"invNormCDf(p)", "op239(99,6,op7(\"L\",p,1,0))"},
      {"tCDf(a,b,c)", "op239(98,1,op7(a,b,c))"},
      {"cashNPV(r,c)", "op239(2,0,op7(r),c)"},
      {"cashIRR(c)", "op239(2,1,op7(0),c)"},
      {"priceSell(c,m)", "op239(5,1,op7(c,0,m))"},
      {"ISPRIME(7)", "op235(3,op7(7))"},
      {"iGcd(4,6)", "op235(1,op7(4,6))"},
      {"amortPrn(1)", "op255(amortPrn,op7(1))"},  // only a function token
  };
  for (const Case& c : cases) EXPECT_EQ(Text(c.text), c.tree) << c.text;
}

TEST_F(CommandArgsTest, LowerCaseOfCommandNames) {
  // The literal is split because A is a hexadecimal digit and would otherwise be read as part of
  // the escape before it. It is an array because the call changes the text in place.
  char text[] = "CmpdFV\xE4" "A";
  FinLowerCase(text);
  EXPECT_STREQ(text, "cmpdfv\xE4" "a");
  FinLowerCase(nullptr);
}

}}  // namespace
