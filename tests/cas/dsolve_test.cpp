// dSolve's building blocks (constants, coefficient lists, cubic roots,
// result forms, conditions), the engine state it restores on every exit, and
// the property that solutions satisfy their equations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/startup/startup.h"
#include "cas/algebra/arith.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/solve_variable.h"
#include "cas/applayer/heap_services.h"
#include "cas/applayer/heap_text.h"
#include "cas/applayer/heap_tree.h"
#include "cas/calculus/derivatives/differentiate.h"
#include "cas/calculus/dsolve/conditions.h"
#include "cas/calculus/dsolve/constants.h"
#include "cas/calculus/dsolve/cubic_roots.h"
#include "cas/calculus/integration/integration_state.h"
#include "cas/core/app_store.h"
#include "cas/core/app_text.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_globals.h"
#include "cas/core/cas_memory.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/fresh_letter.h"
#include "cas/core/input_normalize.h"
#include "cas/core/parse_text.h"
#include "cas/core/engine_services.h"
#include "cas/core/number_leaves.h"
#include "cas/core/printer.h"
#include "cas/core/stored_expr.h"
#include "cas/core/text_out.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"
#include "cas/core/variables.h"
#include "command_text_util.h"
#include "engine_fixture.h"
#include "numtext/decimal_builtin.h"
#include "numtext/number_text.h"
#include "storage/setup_flags.h"

namespace { inline namespace TLX_UNITY_ID {

// Base of the exponentials in the test texts, written before a power as in kE + "^x". One operand
// of such a sum has to be a std::string already, since two character arrays cannot be added.
const char kE[] = "\xEE\x02";

// Gives the dSolve tests a short path from text to tree and back. ParseRaw builds an unevaluated
// tree, Parse evaluates it, and Print turns a tree into text. Expected values mostly go through
// Printed, so that both sides of a comparison have passed the same evaluator and printer and term
// order plays no part. Trees returned by these helpers belong to the test.
class DSolveTest : public StoreEngineTest {
 protected:
  void SetUp() override {
    StoreEngineTest::SetUp();
    InstallHandheldSoftware();
  }

  // Command text (UTF-8, "·" for the product) parsed; the parser's entry
  // resets the calculation, so engine state is set after it.
  static ExprNode* ParseRaw(const std::string& utf8) {
    // The parser takes a writable buffer, so it gets a local copy of the converted text.
    std::string work = command_text::Hh(utf8);
    CasHeapTree* parsed = nullptr;
    int position = 0;
    EXPECT_EQ(CasParseTextToHeapTree(work.data(), &parsed, &position), 0) << utf8;
    // The parser delivers a heap tree. It is converted to an engine tree first and then released
    // with the heap's own release function; the engine tree is the caller's to free.
    ExprNode* tree = CasTreeFromHeap(parsed);
    CasFreeTreeWith(parsed, CasHeapRelease);
    return tree;
  }
  // Parsed and evaluated.
  static ExprNode* Parse(const std::string& utf8) { return CasEval(ParseRaw(utf8)); }
  static std::string Print(const ExprNode* t) {
    // The buffer is shared by all calls, but the return type copies it into a string. Two prints
    // in one comparison therefore do not overwrite each other.
    static char buffer[kCasTextBufferSize];
    CasPrintTreeFresh(t, buffer);
    return buffer;
  }
  // Parsed, evaluated and printed: the printed form of a text, for comparisons.
  static std::string Printed(const std::string& utf8) {
    ExprNode* t = Parse(utf8);
    std::string s = Print(t);
    CasFreeTree(t);
    return s;
  }
  // A whole command through the command-line entry.
  static std::string Command(const std::string& utf8) {
    static uint8_t image[kCasTextBufferSize];
    const int code = CasApiEvalTextMain(command_text::Hh(utf8).c_str(), image);
    if (code != 0) return "code " + std::to_string(code);
    const char* printed = CasApiStoredToText(image);
    return printed ? printed : "(null)";
  }
  static bool NoNameInUse() {
    int count = 0;
    // Looking at the first entry is enough, because names fill the table from the front and an
    // empty name marks its end.
    return CasVarLockEntry(0, &count)[0] == 0;
  }
  // No name of the table is an auxiliary letter (the command's own names x,
  // y and z, which the evaluator's scopes hold, may stand there).
  static bool NoAuxiliaryLetter() {
    for (int k = 0; k < kCasVarLockEntries; ++k) {
      int count = 0;
      const std::string name = CasVarLockEntry(k, &count);
      if (name.empty()) break;
      // Only one-letter names count as auxiliary letters; a longer name in the table is passed
      // over.
      if (name.size() == 1 && name != "x" && name != "y" && name != "z") return false;
    }
    return true;
  }
};

TEST_F(DSolveTest, ConstantsAreNumberedWithinOneToTwoFiftySix) {
  EXPECT_EQ(Run([] {
    // Numbers past 256 start again at 1, so 257 gives const(1).
    ExprNode* wrapped = CasMakeConstN(257);
    EXPECT_EQ(Print(wrapped), "const(1)");
    CasConstCounterSet(256);
    // A braced list is evaluated from left to right, which fixes the order of the three calls.
    // From 256 they give 256, 1 and 2.
    ExprNode* made[] = {CasMakeConstCurrent(), CasMakeConstNext(), CasMakeConstNext2()};
    EXPECT_EQ(Print(made[0]), "const(256)");
    EXPECT_EQ(Print(made[1]), "const(1)");
    EXPECT_EQ(Print(made[2]), "const(2)");
    CasConstCounterSet(-3);
    ExprNode* negative = CasMakeConstCurrent();
    // A negative counter gives an error node instead of raising an error, so the rest of the body
    // still runs.
    EXPECT_TRUE(CasIsErrorCode(negative, kCasDomain) || negative->op == kOpError);
    // 32767 is the top of the signed 16-bit range. The next number is refused with an error node
    // here and is not wrapped to a small constant.
    CasConstCounterSet(32767);
    ExprNode* overflow = CasMakeConstNext();
    EXPECT_EQ(overflow->op, kOpError);
    for (ExprNode* t : {wrapped, made[0], made[1], made[2], negative, overflow}) CasFreeTree(t);
  }), 0);
}

TEST_F(DSolveTest, ASecondOrderSolveAtTheTopOfTheCounterWrapsItsConstants) {
  EXPECT_EQ(Run([] {
    // The command has to be parsed before the counter is set, because parsing resets the
    // calculation and would lose the 256.
    ExprNode* node = ParseRaw("dSolve(y''=0,x,y)");
    CasConstCounterSet(256);
    ExprNode* r = CasEval(node);
    EXPECT_EQ(Print(r), "{y=const(1)+const(256)" "\xEE\x92" "x}");
    // The solve took 256 and then 1 for its two constants, so the counter is left at 2.
    EXPECT_EQ(CasConstCounterGet(), 2);
    CasFreeTree(r);
  }), 0);
}

// The result is a list of {power, coefficient} pairs in the derivative chosen by the type: 0 for
// y, 1 for y', 2 for y''. For type 1, y'·x+3 gives x at power 1 and 3 at power 0. When the
// derivative is absent, as in y^2, power 1 is still listed with coefficient 0 and the whole
// expression stands at power 0.
TEST_F(DSolveTest, CoefficientListsInADerivative) {
  EXPECT_EQ(Run([] {
    ExprNode* y = CasNameY();
    struct Case {
      const char* e;
      int type;
      const char* list;
    } cases[] = {
        {"y'·x+3", 1, "{{1,x},{0,3}}"},
        {"y^2", 1, "{{1,0},{0,y^2}}"},
        {"y'^2+y'", 1, "{{2,1},{1,1}}"},  // no power 0: fails the linear test
        {"y''·x+y'", 2, "{{1,x},{0,y'}}"},
        {"3·y+x", 0, "{{1,3},{0,x}}"},
    };
    for (const Case& c : cases) {
      ExprNode* e = Parse(c.e);
      ExprNode* l = CasCoeffsInDerivative(e, y, c.type);
      EXPECT_EQ(Print(l), Printed(c.list)) << c.e;
      CasFreeTree(l);
      CasFreeTree(e);
    }
    // A type outside the supported derivatives gives an error node. y serves as both expression
    // and variable here, which works because the call only borrows them.
    ExprNode* bad = CasCoeffsInDerivative(y, y, 4);
    EXPECT_EQ(bad->op, kOpError);
    CasFreeTree(bad);
    CasFreeTree(y);
  }), 0);
}

TEST_F(DSolveTest, CubicRootsAreCompleted) {
  EXPECT_EQ(Run([] {
    ExprNode* x = CasNameX();
    // (x - 1)^2·(x + 2): the double root comes first from the caller and goes last.
    ExprNode* cubic = Parse("(x-1)^2·(x+2)");
    // The list of roots is consumed, while the cubic and x are borrowed and used again in the
    // calls below.
    ExprNode* two = CasCubicRoots(Parse("{x=1,x=-2}"), cubic, x);
    EXPECT_EQ(Print(two), Printed("{x=-2,x=1}"));
    ExprNode* kept = CasCubicRoots(Parse("{x=-2,x=1}"), cubic, x);
    EXPECT_EQ(Print(kept), Printed("{x=-2,x=1}"));
    // An empty list of roots gives a null pointer and not an empty list, so a caller has to test
    // for null.
    ExprNode* none = CasCubicRoots(Parse("{}"), cubic, x);
    EXPECT_EQ(none, nullptr);
    // An unsolved cubic gets three decimal roots; the real ones of x^3 - 3x + 1
    // come through complex arithmetic and lose their tiny imaginary parts.
    // x^3 + 8 makes Cardano's cube root zero: the roots come from the auxiliary cubic.
    for (const char* text : {"x^3-x-1", "x^3-3·x+1", "x^3+8"}) {
      ExprNode* p = Parse(text);
      // The solver's unsolved answer is imitated by a list that holds the equation p = 0 itself
      // instead of equations of the form x = root.
      ExprNode* unsolved = CasMakeUnary(kOpList, CasMakeBinary(kOpEqual, CasCopyTree(p), CasIntegerFromInt(0)));
      ExprNode* roots = CasCubicRoots(unsolved, p, x);
      ASSERT_NE(roots, nullptr);
      ASSERT_EQ(roots->argc, 3) << Print(roots);
      int real = 0;
      CasForEachArg(roots, [&](const ExprNode* r) {
        const ExprNode* v = CasGetArg(r, 1);
        // A real root is a single decimal leaf and a complex one is a larger tree, so counting
        // decimal leaves counts the real roots.
        if (v->op == kOpDecimal) ++real;
        ExprNode* at = p;
        ExprNode* value = CasCopyTree(at);
        CasSubstitute(&value, x, v, true);
        // The copy still carries the marks of an evaluated tree. They are cleared so that CasEval
        // works through the substituted root.
        CasClearEvaluated(value);
        value = CasApprox(CasEval(value));
        // The absolute value, op 16, turns the remainder at a complex root into one real number
        // that can be compared with the tolerance.
        ExprNode* magnitude = CasApprox(CasEval(CasMakeUnary(16, value)));
        ASSERT_EQ(magnitude->op, kOpDecimal);
        DecimalNumber d = CasLeafDecimal(magnitude);
        EXPECT_LT(BcdToDouble(&d), 1e-9) << text << " at " << Print(v);
        CasFreeTree(magnitude);
      });
      // The sign of the discriminant -4p^3-27q^2 of x^3+px+q decides the count. x^3-3x+1 gives
      // 108-27 = 81 and three real roots; x^3-x-1 gives 4-27 = -23 and x^3+8 gives -1728, so each
      // of these has one.
      EXPECT_EQ(real, std::string(text) == "x^3-3·x+1" ? 3 : 1) << Print(roots);
      CasFreeTree(roots);
      CasFreeTree(p);
    }
    for (ExprNode* t : {two, kept, cubic, x}) CasFreeTree(t);
  }), 0);
}

TEST_F(DSolveTest, ResultForms) {
  EXPECT_EQ(Run([] {
    ExprNode* y = CasNameY();
    // Takes an expression that is zero on the solution and prints the equation made from it. The
    // parsed tree is consumed, y is borrowed.
    auto form = [&](const char* e) {
      ExprNode* r = CasDSolveEquationForm(Parse(e), y);
      std::string s = Print(r);
      CasFreeTree(r);
      return s;
    };
    EXPECT_EQ(form("ln(y)-x-const(1)"), Printed(std::string("y=") + kE + "^(x+const(1))"));
    // Solving for y would give -x-const(1). The sign is absorbed because the constant is
    // arbitrary.
    EXPECT_EQ(form("-y-x-const(1)"), Printed("y=-x+const(1)"));
    // y is not isolated here: the product y·x stays on the left side and only the part without y
    // moves to the right.
    EXPECT_EQ(form("y·x-sin(x)"), Printed("y·x=sin(x)"));
    auto rename = [&](const std::string& list, int j) {
      ExprNode* r = CasDSolveRenameExpConst(Parse(list), j);
      std::string s = Print(r);
      CasFreeTree(r);
      return s;
    };
    // A constant added in the exponent becomes a factor, since e^(x+c) = e^c·e^x and e^c is again
    // an arbitrary constant under the same name. By the same step e^(2·c) becomes c^2.
    EXPECT_EQ(rename(std::string("{y=") + kE + "^(x+const(1))}", 0), Printed(std::string("{y=const(1)·") + kE + "^x}"));
    EXPECT_EQ(rename(std::string("{y=") + kE + "^(2·const(1))}", 0), Printed("{y=const(1)^2}"));
    // A constant outside the exponent is not touched.
    EXPECT_EQ(rename(std::string("{y=") + kE + "^x+const(1)}", 0), Printed(std::string("{y=") + kE + "^x+const(1)}"));
    // With const(2) the second argument is 1, where the const(1) rows pass 0. The bare 3 is no
    // equation and passes through unchanged.
    EXPECT_EQ(rename(std::string("{y=") + kE + "^(x+const(2)), 3}", 1), Printed(std::string("{y=const(2)·") + kE + "^x, 3}"));
    // const(1)·e^x and its negative describe the same family of curves, because the constant may
    // take either sign. The first of the pair is kept, and y=x, which has no twin, stays.
    ExprNode* twins = CasDSolveDropSignTwins(Parse(std::string("{y=const(1)·") + kE + "^x,y=-const(1)·" + kE + "^x,y=x}"));
    EXPECT_EQ(Print(twins), Printed(std::string("{y=const(1)·") + kE + "^x,y=x}"));
    CasFreeTree(twins);
    // An equation that could not be solved is given back with the derivative alone on the left
    // side and the other terms on the right.
    ExprNode* unsolved = CasDSolveUnsolvedForm(Parse("y'-sin(x·y)+x"), y, 0);
    EXPECT_EQ(Print(unsolved), Printed("y'=sin(x·y)-x"));
    CasFreeTree(unsolved);
    ExprNode* bad = CasDSolvePostProcess(Parse("{y=1}"), 3);
    EXPECT_EQ(bad->op, kOpError);
    CasFreeTree(bad);
    CasFreeTree(y);
  }), 0);
}

TEST_F(DSolveTest, ConditionPairsAreCheckedAndApplied) {
  EXPECT_EQ(Run([] {
    ExprNode* x = CasNameX();
    ExprNode* y = CasNameY();
    auto conditions = [&](std::vector<const char*> texts) {
      auto* c = new CasDSolveConditions;
      // The conditions are stored unevaluated, in the order of the arguments: each pair fills two
      // neighbouring slots. The slots own their trees, so deleting the object is enough.
      for (size_t k = 0; k < texts.size(); ++k) c->slots[k] = ParseRaw(texts[k]);
      return c;
    };
    struct Check {
      std::vector<const char*> pairs;
      bool kept;
    } checks[] = {
        {{"x=0", "y=1"}, true},
        {{"y=1", "x=0"}, true},
        {{"x=0", "y'=1", "x=0", "y=2"}, true},
        {{"x=0", "y=2·y"}, false},   // the second right side holds y
        {{"x=0", "x=1"}, false},     // equal left sides
        {{"x=0", "z=1"}, false},     // a left side that is no condition
        {{"x=0", "y=1", "y=x", "x=0"}, false},  // the first right side holds x
    };
    for (const Check& k : checks) {
      // A rejected set is emptied, so looking at slot 0 tells whether it was kept. Within a pair
      // either side may come first, and a y' condition may stand before the y condition.
      CasDSolveConditions* c = conditions(k.pairs);
      CasDSolveCheckConditions(c, x, y);
      EXPECT_EQ(c->Has(0), k.kept) << k.pairs[0] << ", " << k.pairs[1];
      delete c;
    }
    // y = c1·e^x at (0, 2) gives c1 = 2; a solution without c1 moves on to c2;
    // one without any constant has no solution.
    CasDSolveConditions* c = conditions({"x=0", "y=2"});
    // The solution is consumed and the conditions are borrowed, which lets the same set serve
    // three solutions.
    ExprNode* fixed = CasDSolveApplyConditions(Parse(std::string("y=const(1)·") + kE + "^x"), *c, x, y);
    EXPECT_EQ(Print(fixed), Printed(std::string("y=2·") + kE + "^x"));
    ExprNode* second = CasDSolveApplyConditions(Parse("y=const(2)·(x+1)"), *c, x, y);
    EXPECT_EQ(Print(second), Printed("y=2·(x+1)"));
    ExprNode* none = CasDSolveApplyConditions(Parse("y=x+5"), *c, x, y);
    EXPECT_TRUE(none->op == kOpError);
    delete c;
    // The y' rule on the derivative of the explicit solution.
    CasDSolveConditions* d = conditions({"x=0", "y=1", "x=0", "y'=0"});
    // At x = 0 the condition y = 1 gives const(1) = 1. The derivative there equals const(2), and
    // y' = 0 makes it 0, which leaves cos(x).
    ExprNode* both = CasDSolveApplyConditions(Parse("y=const(1)·cos(x)+const(2)·sin(x)"), *d, x, y);
    EXPECT_EQ(Print(both), Printed("y=cos(x)"));
    delete d;
    for (ExprNode* t : {fixed, second, none, both, x, y}) CasFreeTree(t);
    EXPECT_TRUE(NoNameInUse());
  }), 0);
}

TEST_F(DSolveTest, FreshLettersAvoidTheTreeAndNamesInUse) {
  EXPECT_EQ(Run([] {
    ExprNode* t = Parse("A+B·x");
    // A and B are taken by the tree and C by the table, so the first free letter is D.
    CasVarLockAdd("C");
    {
      CasFreshLetter first(t);
      // The second letter sees the first one as in use, so both have to be alive together for E to
      // come out. Their names leave the table when the block ends.
      CasFreshLetter second(t);
      ASSERT_TRUE(first && second);
      EXPECT_EQ(Print(first.get()), "D");
      EXPECT_EQ(Print(second.get()), "E");
    }
    CasVarLockRemove("C");
    EXPECT_TRUE(NoNameInUse());
    CasFreeTree(t);
  }), 0);
}

// The user's mode, approximation and the command's own switch are as before
// after every exit, an engine error raised inside an integration included,
// and no auxiliary letter stays in the table of names in use.
TEST_F(DSolveTest, EngineStateIsRestoredOnEveryExit) {
  const char* inputs[] = {"dSolve(y'=x·y,x,y)", "dSolve(y''+y=x,x,y)", "dSolve(y'=(x+y)/x,x,y)",
                          "dSolve(y'''-y=0,x,y)", "dSolve({y'=z,z'=-y},x,{y,z})"};
  for (const char* input : inputs) {
    for (int complex : {0, 1}) {
      // Sets how many integration steps remain before the budget is spent; 0 stands for an
      // untouched budget. A value of 3 lets the engine take about three steps before the error is
      // raised, so the exits are hit at different depths of the solve.
      for (uint32_t left : {0u, 1u, 3u, 8u, 30u}) {
        const int code = Run([&] {
          ExprNode* node = ParseRaw(input);
          CasVarLockClear();  // the names the parser entered for the command
          // The settings follow ParseRaw because the parser's entry would reset them. The
          // approximation switch is given a value other than 0 so that a restore to the default
          // would be noticed.
          CasSetComplexAllowed(complex);
          CasSetApproxTreeSwitch(1);
          g_cas.integration.workSteps = left == 0 ? 0 : kCasIntegrationStepBudget - left;
          CasFreeTree(CasEval(node));
        });
        // Either ending is accepted, since a small budget may or may not be used up. The checks
        // after this line have to hold in both cases.
        EXPECT_TRUE(code == 0 || code == kCasMemory) << input << " " << code;
        EXPECT_EQ(CasGetComplexAllowed(), complex) << input << " " << left;
        EXPECT_EQ(CasGetApproxTreeSwitch(), 1) << input << " " << left;
        EXPECT_EQ(CasDSolveComplexOn(), 0) << input << " " << left;
        EXPECT_TRUE(NoAuxiliaryLetter()) << input << " " << left;
      }
    }
  }
  CasSetApproxTreeSwitch(0);
}

// Countdown for the poll function, which is passed as a plain function pointer and so cannot
// capture a local variable.
int g_pollsLeft = 0;
// Asks for a stop at exactly one poll. With 38 in the counter, 37 polls return 0 and the 38th
// returns kCasStop; afterwards the counter is negative and further polls return 0.
int StopAfterPolls() { return --g_pollsLeft == 0 ? kCasStop : 0; }

// A stop at any point of a solve with conditions frees every tree once and
// leaves no auxiliary letter in use.
TEST_F(DSolveTest, AStopAnywhereFreesEveryTreeOnce) {
  int stopped = 0;
  // The step of 37 samples stopping points 1, 38, 75 and so on through the solve. The loop ends
  // early at the first run that finishes before its stop comes due.
  for (int polls = 1; polls < 2000; polls += 37) {
    g_pollsLeft = polls;
    const int code = Run([] {
      ExprNode* node = ParseRaw("dSolve(y''+y=0,x,y,x=0,y=1,x=i,y'=4)");
      CasVarLockClear();
      CasSetBreakPolls(StopAfterPolls, nullptr);
      CasFreeTree(CasEval(node));
    });
    // The poll function is removed before the checks, so that no later engine call is stopped by
    // it.
    CasSetBreakPolls(nullptr, nullptr);
    // A null result means that the heap is intact; a block freed twice or damaged during the stop
    // would show here.
    EXPECT_EQ(CasHeapCheck(), nullptr) << polls;
    EXPECT_TRUE(NoAuxiliaryLetter()) << polls;
    EXPECT_EQ(CasDSolveComplexOn(), 0);
    if (code == 0) break;
    EXPECT_EQ(code, kCasStop);
    ++stopped;
  }
  // Shows that the solve was really interrupted at several points and did not simply finish in the
  // first rounds.
  EXPECT_GT(stopped, 3);
}

// Command texts the fuzzer found, parsed and evaluated as its first road does.
TEST_F(DSolveTest, FuzzFoundInputsEndCleanly) {
  const char* inputs[] = {"dSolve(y''+y=x,x,y,x=0,y=1,x=i,y'=4)"};
  for (const char* input : inputs) {
    // The text is normalised in place, so it gets a zero-filled buffer of the engine's own text
    // size and not one cut to the length of the input.
    std::vector<char> text(kCasTextBufferSize + 1, 0);
    std::snprintf(text.data(), text.size(), "%s", input);
    // The returned code is not checked, because an engine error is an acceptable end for such an
    // input. What counts is a parsed tree and an intact heap.
    Run([&] {
      CasResetSession();
      CasNormalizeInput(text.data());
      int32_t position = 0;
      int16_t code = 0;
      ExprNode* tree = CasParseText(text.data(), &position, &code);
      ASSERT_NE(tree, nullptr) << input;
      CasFreeTree(CasEval(tree));
    });
    EXPECT_EQ(CasHeapCheck(), nullptr) << input;
    CasVarLockClear();
  }
}

// --- Solutions satisfy their equations ---

double Value(const ExprNode* t, bool* ok) {
  *ok = false;
  // A decimal leaf is read directly, and this is also where the recursion below ends.
  if (t->op == kOpDecimal) {
    const DecimalNumber d = CasLeafDecimal(t);
    *ok = true;
    return BcdToDouble(&d);
  }
  // Exact numbers are approximated first and then read as decimals. The copy is needed because t
  // is borrowed.
  if (t->op == kOpInteger || t->op == kOpFraction) {
    ExprNode* a = CasApprox(CasCopyTree(t));
    const double v = Value(a, ok);
    CasFreeTree(a);
    return v;
  }
  // Any other tree, a complex value or one that still holds a name, has no real value; ok stays
  // false and the 0 carries no meaning.
  return 0;
}

ExprNode* DecimalOf(double v) {
  char text[64];
  // The value passes through text with twelve significant digits. That rounding is far finer than
  // the 1e-8 tolerance of the checks that use it.
  std::snprintf(text, sizeof text, "%.12g", v);
  DecimalNumber d{};
  BcdFromText(command_text::Hh(text).c_str(), &d);
  return CasDecimalLeaf(d);
}

// t (borrowed) with x = v, approximated; NaN when it has no real value.
double At(const ExprNode* t, const ExprNode* x, double v) {
  ExprNode* c = CasCopyTree(t);
  ExprNode* value = DecimalOf(v);
  CasSubstitute(&c, x, value, true);
  CasFreeTree(value);
  // The copied tree is marked as evaluated, so the marks are cleared before CasEval to have the
  // new x worked in.
  CasClearEvaluated(c);
  c = CasApprox(CasEval(c));
  bool ok = false;
  const double r = Value(c, &ok);
  CasFreeTree(c);
  // NaN lets callers drop a point with std::isfinite, so an undefined point is not mistaken for a
  // value of zero.
  return ok ? r : NAN;
}

// Every const(n) of t (consumed) replaced by its own decimal.
ExprNode* WithConstants(ExprNode* t, const std::vector<double>& values) {
  // Each pass finds one constant and replaces its occurrences throughout the tree. The loop ends
  // because the replacements are decimals and bring in no new constants.
  for (;;) {
    const ExprNode* found = nullptr;
    CasFindNode(t, [&](const ExprNode* n) { return n->op == kOpConst ? (found = n, true) : false; });
    if (!found) break;
    const int n = CasNodeToSmallInt(CasFirst(found));
    // found points into t, which the replacement rewrites, so the pattern has to be a separate
    // copy.
    ExprNode* pattern = CasCopyTree(found);
    // const(1) takes the first value and higher numbers go round: with eight values const(9)
    // shares the first and const(256) takes the last. Equal numbers always get equal values, which
    // keeps a solution consistent.
    ExprNode* v = DecimalOf(values[static_cast<size_t>(n - 1) % values.size()]);
    CasReplaceTree(&t, pattern, v);
    CasFreeTree(pattern);
    CasFreeTree(v);
  }
  CasClearEvaluated(t);
  return CasEval(t);
}

// A planted equation: its text and its residual as a function of the
// solution's derivatives y^(k) and x.
struct Planted {
  std::string text;        // left side = right side, in y and x
  int order;
  // The range has to avoid points where the equation or its solutions break down. The Euler
  // equations, for example, draw x from 0.5 to 2 because their leading coefficient vanishes at 0.
  double lo, hi;           // where x is drawn
  std::string conditions;  // extra arguments of dSolve, or empty
};

// Checks dSolve against the equation itself and not against expected texts. An explicit solution y
// = f(x) is put back into the equation with its derivatives, and the remainder has to vanish at
// random points. A first-order solution that is not explicit goes to ImplicitHolds, which compares
// slopes along the curve. The caller's random generator passes through both, so the draws of one
// case depend on the cases before it.
class DSolveProperty : public DSolveTest {
 protected:
  // The solution list of dSolve(text, x, y[, conditions]) checked against the
  // equation at five points, with random constants; false when not solved.
  static bool Satisfies(const Planted& p, std::mt19937_64& random, std::string* why) {
    bool solved = false;
    g_cas.integration.workSteps = 0;  // as the reset before each calculation does
    const int mark = CasMemoryMark();  // each case is one calculation
    const int code = CasGuarded([&] {
      const std::string command = "dSolve(" + p.text + ",x,y" + (p.conditions.empty() ? "" : "," + p.conditions) + ")";
      ExprNode* result = Parse(command);
      // A result that is no list, or that still holds a derivative, is the equation handed back
      // unsolved.
      if (result->op != kOpList || HasPrime(result)) {
        *why = command + " -> " + Print(result);
        CasFreeTree(result);
        return;
      }
      ExprNode* equation = Parse(p.text);
      ExprNode* x = CasNameX();
      ExprNode* y = CasNameY();
      std::uniform_real_distribution<double> constant(0.5, 1.5), point(p.lo, p.hi);
      // From here on solved is only ever turned to false, so one bad solution in the list fails
      // the whole case.
      solved = true;
      CasForEachArg(result, [&](const ExprNode* s) {
        if (!solved) return;
        // Explicit means that y stands alone on the left side and does not occur on the right.
        if (s->op != kOpEqual || !CasTreesEqual(CasFirst(s), y) || CasContainsTree(y, CasGetArg(s, 1))) {
          if (p.order != 1 || !ImplicitHolds(s, equation, x, y, p, random, why)) {
            solved = false;
            // ImplicitHolds may already have given a more exact reason, which is kept.
            if (why->empty()) *why = command + " gives a solution that is not explicit: " + Print(s);
          }
          return;
        }
        // The constants lie between 0.5 and 1.5, away from zero, so no term of the solution drops
        // out of the check.
        std::vector<double> values(8);
        for (double& v : values) v = constant(random);
        ExprNode* f[4];
        f[0] = WithConstants(CasCopyTree(CasGetArg(s, 1)), values);
        // Each derivative is built from the one before. All three are made whatever the order,
        // because the replacement loop and the clean-up below use all four entries.
        for (int k = 1; k <= 3; ++k) f[k] = CasDifferentiate(CasCopyTree(f[k - 1]), x);
        ExprNode* residual = CasEquationToExpr(CasCopyTree(equation));
        // Op 92+k is the k-th derivative of y. The derivative nodes have to go before y itself,
        // because y is their argument: replacing y first would turn y' into a node that the
        // pattern no longer matches.
        for (int k = 3; k >= 1; --k) {
          ExprNode* d = CasMakeUnary(92 + k, CasCopyTree(y));
          CasReplaceTree(&residual, d, f[k]);
          CasFreeTree(d);
        }
        CasReplaceTree(&residual, y, f[0]);
        CasClearEvaluated(residual);
        residual = CasEval(residual);
        int points = 0;
        // Draws up to 40 values of x to find 5 where the solution is defined.
        for (int attempt = 0; attempt < 40 && points < 5 && solved; ++attempt) {
          const double at = point(random);
          double scale = 1;
          bool defined = true;
          // The tolerance grows with the size of the solution and its derivatives. With |y| = 50
          // and |y'| = 100 the scale is 151, and a remainder up to 1.51e-6 passes.
          for (int k = 0; k <= p.order; ++k) {
            const double v = At(f[k], x, at);
            if (!std::isfinite(v)) defined = false;
            scale += std::fabs(v);
          }
          if (!defined) continue;
          const double r = At(residual, x, at);
          if (!std::isfinite(r)) continue;
          ++points;
          if (std::fabs(r) > 1e-8 * scale) {
            solved = false;
            *why = command + ": " + Print(s) + " leaves " + std::to_string(r) + " at x = " + std::to_string(at);
          }
        }
        // Without this check a solution that is defined almost nowhere in the range would pass
        // untested.
        if (points < 5 && solved) {
          solved = false;
          *why = command + ": too few points where " + Print(s) + " is defined";
        }
        if (solved && !p.conditions.empty()) {
          // The planted conditions are y(0) = 1 and, from order two, y'(0) = 0.
          const double y0 = At(f[0], x, 0), d0 = At(f[1], x, 0);
          // The expected values are fixed here, so a case with conditions has to plant exactly
          // these. From order one only the value of y is compared.
          if (std::fabs(y0 - 1) > 1e-8 || (p.order > 1 && std::fabs(d0) > 1e-8)) {
            solved = false;
            *why = command + ": the conditions do not hold for " + Print(s);
          }
        }
        for (ExprNode* t : f) CasFreeTree(t);
        CasFreeTree(residual);
      });
      for (ExprNode* t : {result, equation, x, y}) CasFreeTree(t);
    });
    // CasGuarded returns its code after an engine error as well, so the release runs on both
    // paths, including the one where the body did not reach its own frees.
    CasMemoryRelease(mark);
    CasVarLockClear();  // the names the parser entered for the command
    if (code != 0) *why = p.text + ": engine error " + std::to_string(code);
    return code == 0 && solved;
  }
  // Ops 93, 94 and 95 are the first, second and third derivative.
  static bool HasPrime(const ExprNode* t) { return CasContainsOp3(t, 93, 94, 95); }

  // An implicit solution G(x, y) = 0 of y' = f: at random points (x0, y0),
  // with its constant fixed so that the curve passes through the point, the
  // total derivative ∂G/∂x + ∂G/∂y·f vanishes.
  static bool ImplicitHolds(const ExprNode* s, const ExprNode* equation, ExprNode* x, ExprNode* y, const Planted& p,
                            std::mt19937_64& random, std::string* why) {
    ExprNode* yp = CasMakeUnary(93, CasCopyTree(y));
    ExprNode* slopes = CasSolveForVariable(CasEquationToExpr(CasCopyTree(equation)), yp);
    CasFreeTree(yp);
    // The comparison needs one definite slope f, so an equation that gives several values of y',
    // or none, is not accepted.
    if (slopes->op != kOpList || slopes->argc != 1 || CasFirst(slopes)->op != kOpEqual) {
      CasFreeTree(slopes);
      return false;
    }
    // f points into slopes, which is why slopes is freed only at the end.
    const ExprNode* f = CasGetArg(CasFirst(slopes), 1);
    ExprNode* g = CasEquationToExpr(CasCopyTree(s));
    ExprNode* gx = CasDifferentiate(CasCopyTree(g), x);
    ExprNode* gy = CasDifferentiate(CasCopyTree(g), y);
    ExprNode* total = CasEval(CasAdd(CasCopyTree(gx), CasMul(CasCopyTree(gy), CasCopyTree(f))));
    const ExprNode* constant = nullptr;
    CasFindNode(s, [&](const ExprNode* n) { return n->op == kOpConst ? (constant = n, true) : false; });
    std::uniform_real_distribution<double> px(p.lo, p.hi), py(0.2, 1.2);
    int points = 0;
    // A solution without a constant cannot be made to pass through a chosen point, so it fails at
    // once.
    bool holds = constant != nullptr;
    for (int attempt = 0; attempt < 40 && points < 5 && holds; ++attempt) {
      const double x0 = px(random), y0 = py(random);
      // The counter is set to the number of the constant in s before CasDSolveFixConstant is
      // called, so that this constant is the one fixed.
      CasConstCounterSet(CasNodeToSmallInt(CasFirst(constant)));
      CasDSolveConditions at;
      at.slots[0] = CasMakeBinary(kOpEqual, CasCopyTree(x), DecimalOf(x0));
      at.slots[1] = CasMakeBinary(kOpEqual, CasCopyTree(y), DecimalOf(y0));
      // The constant is found from s at (x0, y0) and put into the copy of the total derivative,
      // which is then evaluated at the same point.
      ExprNode* fixed = CasDSolveFixConstant(s, CasCopyTree(total), at.slots[0], at.slots[1]);
      // No usable constant at this point: the point is skipped and does not count towards the
      // five.
      if (fixed->op == kOpError || CasContainsOp(fixed, kOpConst)) {
        CasFreeTree(fixed);
        continue;
      }
      CasReplaceTree(&fixed, y, CasGetArg(at.slots[1], 1));
      const double d = At(fixed, x, x0);
      ExprNode* gxAt = CasCopyTree(gx);
      CasReplaceTree(&gxAt, y, CasGetArg(at.slots[1], 1));
      // The total is a sum of two parts that should cancel, so the error is measured against the
      // size of the first part. If that part has no real value, the comparison below falls back to
      // a scale of 1.
      const double scale = 1 + std::fabs(At(gxAt, x, x0));
      CasFreeTree(gxAt);
      CasFreeTree(fixed);
      if (!std::isfinite(d)) continue;
      ++points;
      if (std::fabs(d) > 1e-8 * (std::isfinite(scale) ? scale : 1)) {
        holds = false;
        *why = p.text + ": the implicit solution " + Print(s) + " leaves " + std::to_string(d);
      }
    }
    for (ExprNode* t : {slopes, g, gx, gy, total}) CasFreeTree(t);
    return holds && points == 5;
  }
};

// Negative numbers get parentheses so that they can follow a plus sign, as in y'+(-3)·y.
std::string Coefficient(int k) { return k < 0 ? "(" + std::to_string(k) + ")" : std::to_string(k); }

TEST_F(DSolveProperty, PlantedEquationsAreSatisfiedByTheirSolutions) {
  std::mt19937_64 random(62);
  std::uniform_int_distribution<int> small(-3, 3), positive(1, 3), pick(0, 1000);
  const std::string e = kE;
  const std::vector<std::string> forcing = {"0", "x^2+1", "3·x", e + "^(2·x)", e + "^(-x)", "sin(2·x)", "cos(x)"};
  std::vector<Planted> cases;
  for (int k = 0; k < 6; ++k) {  // first order, linear
    // The coefficient is 2, 1 or a draw from 1 to 3, so it is never zero and the y term always
    // stays in the equation.
    cases.push_back({"y'+" + Coefficient(small(random) == 0 ? 2 : small(random) == 0 ? 1 : positive(random)) + "·y=" +
                         forcing[pick(random) % forcing.size()],
                     1, -1.5, 1.5, ""});
  }
  for (int k = 0; k < 8; ++k) {  // second order, constant coefficients
    // Both coefficients may be zero or negative, so the characteristic roots come out real,
    // repeated or complex.
    int a = small(random), b = small(random);
    cases.push_back({"y''+" + Coefficient(a) + "·y'+" + Coefficient(b) + "·y=" + forcing[pick(random) % forcing.size()],
                     2, -1.5, 1.5, ""});
  }
  for (int k = 0; k < 5; ++k) {  // third order, planted integer roots
    const int r1 = small(random), r2 = small(random), r3 = small(random);
    // The coefficients follow from the roots by Vieta's formulas. Roots 1, 2 and -1 give s1 = 2,
    // s2 = -1 and s3 = -2, and so y'''-2y''-y'+2y. Only the first three right sides, zero and the
    // polynomials, are used at this order.
    const int s1 = r1 + r2 + r3, s2 = r1 * r2 + r1 * r3 + r2 * r3, s3 = r1 * r2 * r3;
    cases.push_back({"y'''+" + Coefficient(-s1) + "·y''+" + Coefficient(s2) + "·y'+" + Coefficient(-s3) +
                         "·y=" + forcing[pick(random) % 3],
                     3, -1.5, 1.5, ""});
  }
  const std::vector<std::string> fx = {"x", "3·x^2", e + "^x", "cos(x)", "x+1"};
  const std::vector<std::string> gy = {"y", "y^2", e + "^y", "y^2+1"};
  for (int k = 0; k < 6; ++k)  // separable
    cases.push_back({"y'=(" + fx[pick(random) % fx.size()] + ")·(" + gy[pick(random) % gy.size()] + ")", 1, 0.1, 0.6, ""});
  for (int n : {2, 3})  // Bernoulli
    for (const std::string& q : {std::string("x"), std::string("1")})
      cases.push_back({"y'+y=" + q + "·y^" + std::to_string(n), 1, 0.1, 1, ""});
  for (int k = 0; k < 4; ++k) {  // Euler, order two and three, integer roots
    // Adding at least 1 each time keeps the three roots distinct.
    const int r1 = small(random), r2 = r1 + positive(random), r3 = r2 + positive(random);
    // Trying y = x^r gives r(r-1)+(1-r1-r2)r+r1·r2, which is (r-r1)(r-r2). Roots 1 and 3 give
    // x^2·y''-3x·y'+3y = 0.
    cases.push_back({"x^2·y''+" + Coefficient(1 - r1 - r2) + "·x·y'+" + Coefficient(r1 * r2) + "·y=0", 2, 0.5, 2, ""});
    const int s1 = r1 + r2 + r3, s2 = r1 * r2 + r1 * r3 + r2 * r3, s3 = r1 * r2 * r3;
    // The same trial gives r^3-s1·r^2+s2·r-s3 for the third order. Roots 1, 2 and 3 have s1 = 6,
    // s2 = 11 and s3 = 6, so the coefficients are -3, 6 and -6.
    cases.push_back({"x^3·y'''+" + Coefficient(3 - s1) + "·x^2·y''+" + Coefficient(s2 + 1 - s1) + "·x·y'+" +
                         Coefficient(-s3) + "·y=0",
                     3, 0.5, 2, ""});
  }
  // The table's solved rows, and equations whose solutions stay implicit.
  for (const Planted& row : std::vector<Planted>{{"y'=x·y", 1, -1.5, 1.5, ""},
                                                 {"y'+y=x·y^2", 1, 0, 1.5, ""},
                                                 {"y''=0", 2, -1.5, 1.5, ""},
                                                 {"y''+y=0", 2, -1.5, 1.5, ""},
                                                 {"y''+y=x", 2, -1.5, 1.5, ""},
                                                 {"y''-2·y'+y=0", 2, -1.5, 1.5, ""},
                                                 {"y''=y'", 2, -1.5, 1.5, ""},
                                                 {"x^2·y''-2·y=0", 2, 0.5, 2, ""},
                                                 {"y'''=0", 3, -1.5, 1.5, ""},
                                                 {"y'''-y=0", 3, -1.5, 1.5, ""},
                                                 {"y'''-y'=0", 3, -1.5, 1.5, ""},
                                                 {"y'''-3·y''+3·y'-y=0", 3, -1.5, 1.5, ""},
                                                 {"y'=" + e + "^(x+y)", 1, -1, 0.5, ""},
                                                 {"y'=-(y+cos(x))/(x+sin(y))", 1, 0.5, 1.5, ""},
                                                 {"y'=(2·x+y)/(x-2·y)", 1, 0.5, 1.5, ""},
                                                 {"y'=1/(x+y)", 1, 0.5, 1.5, ""}})
    cases.push_back(row);
  // The conditions come in both spellings, y(0)=1 and the pair x=0,y=1. Their values have to stay
  // at y(0) = 1 and y'(0) = 0, which is what Satisfies compares with.
  cases.push_back({"y'=y", 1, -1, 1, "y(0)=1"});
  cases.push_back({"y'+2·y=x", 1, -1, 1, "x=0,y=1"});
  cases.push_back({"y''+4·y=0", 2, -1, 1, "y(0)=1,y'(0)=0"});
  cases.push_back({"y''-y=" + e + "^(2·x)", 2, -1, 1, "x=0,y=1,x=0,y'=0"});
  int failures = 0;
  for (const Planted& p : cases) {
    std::string why;
    if (!Satisfies(p, random, &why)) {
      ++failures;
      // The failure is recorded without leaving the loop, so one run reports each equation that
      // fails.
      ADD_FAILURE() << why;
    }
  }
  EXPECT_EQ(failures, 0);
}

TEST_F(DSolveProperty, SystemsSatisfyBothEquations) {
  const char* systems[] = {"{y'=z,z'=-y}", "{y'=y,z'=y+z}", "{y'=2·y+z,z'=y+2·z}", "{y'=z,z'=y}", "{y'=z+x,z'=-y}"};
  std::mt19937_64 random(621);
  std::uniform_real_distribution<double> constant(0.5, 1.5), point(-1, 1);
  for (const char* text : systems) {
    const int code = Run([&] {
      ExprNode* result = Parse(std::string("dSolve(") + text + ",x,{y,z})");
      ASSERT_EQ(result->op, kOpList) << text;
      ASSERT_EQ(result->argc, 2) << text << " -> " << Print(result);
      ExprNode* equations = Parse(text);
      ExprNode* x = CasNameX();
      // The order matches the list {y,z} in the command, and solution k is required to be the one
      // for name k.
      ExprNode* names[2] = {CasNameY(), CasNameNode("z")};
      std::vector<double> values(8);
      for (double& v : values) v = constant(random);
      ExprNode* f[2];
      ExprNode* d[2];
      for (int k = 0; k < 2; ++k) {
        const ExprNode* eq = CasGetArg(result, k);
        ASSERT_EQ(eq->op, kOpEqual);
        ASSERT_TRUE(CasTreesEqual(CasFirst(eq), names[k])) << Print(result);
        // Both solutions get the same values, because a constant such as const(1) is shared
        // between y and z and has to mean the same number in both.
        f[k] = WithConstants(CasCopyTree(CasGetArg(eq, 1)), values);
        d[k] = CasDifferentiate(CasCopyTree(f[k]), x);
      }
      for (int k = 0; k < 2; ++k) {
        ExprNode* r = CasEquationToExpr(CasCopyTree(CasGetArg(equations, k)));
        // Both derivatives are replaced before either name, since the names are the arguments of
        // the prime nodes. The solutions hold only x and numbers by now, so putting in y cannot
        // disturb the later replacement of z.
        for (int j = 0; j < 2; ++j) {
          ExprNode* prime = CasMakeUnary(93, CasCopyTree(names[j]));
          CasReplaceTree(&r, prime, d[j]);
          CasFreeTree(prime);
        }
        for (int j = 0; j < 2; ++j) CasReplaceTree(&r, names[j], f[j]);
        CasClearEvaluated(r);
        r = CasEval(r);
        for (int i = 0; i < 5; ++i) {
          const double at = point(random);
          const double scale = 1 + std::fabs(At(f[0], x, at)) + std::fabs(At(f[1], x, at));
          // A remainder without a real value is NaN, for which the comparison is false, so an
          // undefined point fails here and is not skipped.
          EXPECT_LT(std::fabs(At(r, x, at)), 1e-8 * scale) << text << " -> " << Print(result);
        }
        CasFreeTree(r);
      }
      for (ExprNode* t : {f[0], f[1], d[0], d[1], result, equations, x, names[0], names[1]}) CasFreeTree(t);
    });
    EXPECT_EQ(code, 0) << text;
  }
}

}}  // namespace
