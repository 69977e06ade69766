// The graph applications' services: held names, undefined points and their
// ranges, step functions, the dependent-variable form and the compilers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "app/startup/startup.h"
#include "cas/applayer/graph_compile.h"
#include "cas/applayer/graph_support.h"
#include "cas/applayer/heap_services.h"
#include "cas/applayer/heap_text.h"
#include "cas/applayer/heap_tree.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_settings.h"
#include "cas/core/expr_node.h"
#include "cas/core/stored_expr.h"
#include "cas/core/variables.h"
#include "engine_fixture.h"
#include "numtext/decimal_arith.h"
#include "numtext/decimal_round.h"

namespace { inline namespace TLX_UNITY_ID {

// Compiled images are held in blocks_ until the test ends, so a test can pass Compiled(...)
// straight into a call. Heap trees are not tracked that way: each one must be given to Print,
// which frees it, or freed with CasFreeTreeWith.
class GraphTest : public StoreEngineTest {
 protected:
  void SetUp() override {
    StoreEngineTest::SetUp();
    InstallHandheldSoftware();
    CasAssistSwitchOn();
  }
  void TearDown() override {
    for (uint8_t* b : blocks_) std::free(b);
    StoreEngineTest::TearDown();
  }

  // Walks the lock entries from index 0 and stops at the first empty name, so the count relies on
  // the held names lying without gaps. Most tests expect 0 at the end, which shows that the
  // service released what it held.
  static int NamesInUse() {
    int n = 0, count = 0;
    while (CasVarLockEntry(n, &count)[0]) ++n;
    return n;
  }
  // Takes ownership of t and frees it, so a tree that is needed afterwards must be cloned first. A
  // null tree gives "(null)", and a failed conversion gives an empty string, which then shows up
  // as a mismatch.
  static std::string Print(CasHeapTree* t) {
    if (!t) return "(null)";
    int code = 0;
    char* text = CasTreeToTextAlloc(t, CasHeapAllocate, false, &code);
    std::string s = text ? text : "";
    CasHeapRelease(text);
    CasFreeTreeWith(t, CasHeapRelease);
    return s;
  }
  // The function compiled and kept until the test ends.
  const uint8_t* Compiled(const char* text) {
    // Starting at -1 makes the check for 0 fail if the compiler returns without setting the code.
    int code = -1;
    uint8_t* b = CasCompileGraphText(text, CasHeapAllocate, &code);
    EXPECT_EQ(code, 0) << text;
    // A failed compilation is reported but does not stop the test; the null goes on to the caller
    // and is kept out of blocks_.
    if (b) blocks_.push_back(b);
    return b;
  }
  // Only the tree rebuilt from the image is freed here; the image itself stays with its owner.
  std::string Decompiled(const uint8_t* image) { return Print(CasHeapFromStored(image, 0)); }
  // Makes whole numbers only; tests that need fractions divide the result with BcdDivide, which
  // works in place on its first argument.
  static DecimalNumber Dec(int n) {
    DecimalNumber d{};
    BcdFromInt(n, &d);
    return d;
  }
  std::vector<uint8_t*> blocks_;
};

// An allocator that always fails, for the out-of-memory path of the compiler.
void* NoMemory(size_t) { return nullptr; }

TEST_F(GraphTest, HoldingNames) {
  EXPECT_EQ(CasHoldNames("abcdefghi", nullptr), 39);
  // The first name is acceptable and only the second is too long, yet the count below stays 0: a
  // refused pair leaves neither name held.
  EXPECT_EQ(CasHoldNames("x", "abcdefghi"), 39);
  EXPECT_EQ(NamesInUse(), 0);
  // A null first name is no error, but it also means that the second name is not held, as the
  // count of 0 shows.
  EXPECT_EQ(CasHoldNames(nullptr, "y"), 0);
  EXPECT_EQ(NamesInUse(), 0);
  EXPECT_EQ(CasHoldXY(), 0);
  EXPECT_EQ(CasHoldNames("x", nullptr), 0);  // already held: entered once
  EXPECT_EQ(NamesInUse(), 2);
  EXPECT_EQ(CasReleaseNames2(), 0);
  EXPECT_EQ(NamesInUse(), 0);
}

TEST_F(GraphTest, UndefinedPointsAndTheirRange) {
  EXPECT_EQ(Print(CasUndefinedPoints(Compiled("1/(x-1)"), "x")), "{x=1}");
  // A function without undefined points gives null, not an empty list. CasSolutionInRange accepts
  // that null below and answers 0, so the result can be passed on unchecked.
  EXPECT_EQ(CasUndefinedPoints(Compiled("x^2"), "x"), nullptr);
  EXPECT_EQ(Print(CasUndefinedPoints(Compiled("1/((x-1)*(x+2))"), "x")), "{x=1,x=-2}");
  CasHeapTree* points = CasUndefinedPoints(Compiled("1/(x-1)"), "x");
  ASSERT_NE(points, nullptr);
  EXPECT_EQ(CasSolutionInRange(points, Dec(0), Dec(2)), 1);
  EXPECT_EQ(CasSolutionInRange(points, Dec(2), Dec(0)), 1);  // bounds in reverse order
  EXPECT_EQ(CasSolutionInRange(points, Dec(1), Dec(1)), 1);  // closed range
  EXPECT_EQ(CasSolutionInRange(points, Dec(2), Dec(3)), 0);
  EXPECT_EQ(CasSolutionInRange(nullptr, Dec(0), Dec(2)), 0);
  CasFreeTreeWith(points, CasHeapRelease);
  EXPECT_EQ(NamesInUse(), 0);
}

TEST_F(GraphTest, TangentPolesRepeatOverTheRange) {
  // In this unit the poles lie at pi/2 + n·pi. The range 2 to 4 falls between two of them, 1.571
  // and 4.712, while -4.712 and 7.854 are inside the other ranges, so the whole family must be
  // tested and not just one pole.
  CasSetAngleUnit(1);
  CasHeapTree* poles = CasUndefinedPoints(Compiled("tan(x)"), "x");
  ASSERT_NE(poles, nullptr);
  EXPECT_EQ(CasSolutionInRange(poles, Dec(1), Dec(2)), 1);    // pi/2
  EXPECT_EQ(CasSolutionInRange(poles, Dec(2), Dec(4)), 0);
  EXPECT_EQ(CasSolutionInRange(poles, Dec(-5), Dec(-4)), 1);  // -3pi/2
  EXPECT_EQ(CasSolutionInRange(poles, Dec(7), Dec(8)), 1);    // 5pi/2
  CasFreeTreeWith(poles, CasHeapRelease);
  CasSetAngleUnit(0);  // degrees: the poles are 90 + 180n
  // The list is built again after the unit changes, as the poles depend on it. With n = -2 the
  // pole is 90 - 360 = -270, and 91 to 269 just misses both 90 and 270.
  poles = CasUndefinedPoints(Compiled("tan(x)"), "x");
  EXPECT_EQ(CasSolutionInRange(poles, Dec(89), Dec(91)), 1);
  EXPECT_EQ(CasSolutionInRange(poles, Dec(-271), Dec(-269)), 1);
  EXPECT_EQ(CasSolutionInRange(poles, Dec(91), Dec(269)), 0);
  CasFreeTreeWith(poles, CasHeapRelease);
}

TEST_F(GraphTest, StepFunctions) {
  // Null means that the function has no step function at all. The empty list on the next line
  // means that there is one, int(y), but that it does not depend on x.
  EXPECT_EQ(CasStepFunctionsOf(Compiled("x^2+1"), "x"), nullptr);
  EXPECT_EQ(Print(CasStepFunctionsOf(Compiled("int(y)+x"), "x")), "{}");
  CasHeapTree* steps = CasStepFunctionsOf(Compiled("int(x)+intg(2*x)+int(y)"), "x");
  ASSERT_NE(steps, nullptr);
  // Print frees what it is given, so a copy is printed and the original stays usable for the jump
  // checks.
  CasHeapTree* copy = CasCloneHeapTree(steps, CasHeapAllocate);
  EXPECT_EQ(Print(copy), "{int(x),intg(2\xEE\x92x)}");
  DecimalNumber third = Dec(1), twoThirds = Dec(2);
  const DecimalNumber three = Dec(3);
  BcdDivide(&third, &three);
  BcdDivide(&twoThirds, &three);
  // The ends are 1/3 and 2/3: int(x) is 0 at both, but 2x goes from 0.67 to 1.33, so one changed
  // step function is enough for 1.
  EXPECT_EQ(CasStepChangesBetween(steps, "x", third, twoThirds), 1);  // intg(2x) goes from 0 to 1
  EXPECT_EQ(CasStepChangesBetween(steps, "x", Dec(1), Dec(1)), 0);
  EXPECT_EQ(CasStepChangesBetween(nullptr, "x", Dec(0), Dec(1)), 0);
  CasFreeTreeWith(steps, CasHeapRelease);
}

// int truncates and intg takes the floor: the jumps are decided by the values
// the handlers give, so a segment inside one step gives 0.
TEST_F(GraphTest, StepJumpsFollowIntAndIntg) {
  // The ends are stored times 10 because Dec takes whole numbers; the loop divides them by ten
  // again.
  const struct {
    const char* function;
    int a10, b10;  // the segment's ends times 10
    int jumps;
  } rows[] = {
      {"int(x)", 12, 17, 0},
      {"int(x)", 5, 15, 1},
      {"int(x)", -5, 5, 0},   // -0.5 and 0.5 both truncate to 0
      {"intg(x)", -5, 5, 1},  // the floor goes from -1 to 0
      {"intg(x)", -17, -12, 0},
      {"intg(x)", -25, -15, 1},
      {"intg(2*x)", 3, 4, 0},
      {"intg(2*x)", 4, 6, 1},
      {"int(x)+intg(x)", -2, -1, 0},  // int stays 0, intg stays -1
      {"int(x)+intg(x)", -1, 1, 1},
      {"int(x^2)", -14, 14, 0},     // 1.96 at both ends
      {"int(x^2)", -15, 14, 1},     // 2.25 and 1.96
  };
  const DecimalNumber ten = Dec(10);
  for (const auto& row : rows) {
    CasHeapTree* steps = CasStepFunctionsOf(Compiled(row.function), "x");
    ASSERT_NE(steps, nullptr) << row.function;
    DecimalNumber a = Dec(row.a10), b = Dec(row.b10);
    BcdDivide(&a, &ten);
    BcdDivide(&b, &ten);
    // Only the values at the two ends count. int(x^2) is 1 at both -1.4 and 1.4, so the row gives
    // 0 although the function drops to 0 between them.
    EXPECT_EQ(CasStepChangesBetween(steps, "x", a, b), row.jumps) << row.function << " " << row.a10 << " " << row.b10;
    EXPECT_EQ(CasStepChangesBetween(steps, "x", b, a), row.jumps) << row.function << " reversed";
    CasFreeTreeWith(steps, CasHeapRelease);
  }
}

TEST_F(GraphTest, DependentForm) {
  // A text without an equals sign is already the wanted form. An equation linear in y is solved:
  // 2y - 4x = 2 gives y = (2 + 4x)/2 = 1 + 2x. Anything that cannot be solved this way gives null.
  const struct {
    const char* text;
    const char* expected;  // null: none
  } rows[] = {
      {"x^2", "x^2"},
      {"y=sin(x)+x", "sin(x)+x"},  // y alone on the left: the right side as it stands
      {"2*y-4*x=2", "1+2\xEE\x92x"},
      {"y^2=x", nullptr},  // degree 2
      {"1+", nullptr},
  };
  for (const auto& row : rows) {
    const char* text = CasSolveForDependentText(row.text, false);
    if (row.expected) {
      ASSERT_NE(text, nullptr) << row.text;
      EXPECT_STREQ(text, row.expected) << row.text;
    } else {
      EXPECT_EQ(text, nullptr) << row.text;
    }
    // Holds for the rows that give null as well: a failure must not leave names held for the next
    // call.
    EXPECT_EQ(NamesInUse(), 0) << row.text;
  }
}

TEST_F(GraphTest, EvaluateTextToHeap) {
  int code = -1;
  EXPECT_EQ(Print(CasEvaluateTextToHeap("1+2", CasHeapAllocate, &code)), "3");
  EXPECT_EQ(code, 0);
  // A null tree comes with a nonzero code. Here it is 2, and for the text of 20000 digits below it
  // is 4, the same code that a failing allocator gives in the compiler.
  EXPECT_EQ(CasEvaluateTextToHeap("LU([[1,2][3,4]],l,u,p)", CasHeapAllocate, &code), nullptr);
  EXPECT_EQ(code, 2);
  EXPECT_EQ(CasEvaluateTextToHeap("1+", CasHeapAllocate, &code), nullptr);
  EXPECT_NE(code, 0);
  std::string tooLong(20000, '1');
  EXPECT_EQ(CasEvaluateTextToHeap(tooLong.c_str(), CasHeapAllocate, &code), nullptr);
  EXPECT_EQ(code, 4);
}

TEST_F(GraphTest, CompilationKeepsGraphNamesAndPutsInStoredValues) {
  // The literal is split because a hex escape takes every hex digit that follows, so an "a"
  // written directly after \x0F would become part of it.
  char store[] = "3\xEE\x0F" "a";
  CasHeapTree* stored = nullptr;
  int position = 0;
  ASSERT_EQ(CasEvaluateText(store, &stored, CasHeapAllocate, 1, &position, 1), 0);
  // The store is wanted only for its effect on a, but the evaluation also hands back a tree that
  // the caller must free.
  CasFreeTreeWith(stored, CasHeapRelease);
  for (int assist : {0, 1}) {
    CasSetAssistMode(assist);
    // a is replaced by its stored 3, while x and t stay as names. The checks below make sure that
    // the compiler puts back the assist mode it found, whether 0 or 1, and leaves the names switch
    // off.
    EXPECT_EQ(Decompiled(Compiled("a*x+t")), "3\xEE\x92x+t") << assist;
    EXPECT_EQ(CasGetAssistMode(), assist);
    EXPECT_EQ(NamesInUse(), 0);
    EXPECT_EQ(CasReevalNamesSwitch(), 0);
  }
}

TEST_F(GraphTest, TheThreeDimensionalEntriesParseAndSplitEquations) {
  int code = -1;
  uint8_t* b = CasParseTextToStored("x*y+s", CasHeapAllocate, &code);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Decompiled(b), Decompiled(Compiled("x*y+s")));
  // This image was never added to blocks_, so it is released by hand, after the last use of b.
  CasHeapRelease(b);
  EXPECT_EQ(CasParseTextToStored("x*(", CasHeapAllocate, &code), nullptr);
  EXPECT_NE(code, 0);
  // The split is at the first equals sign outside parentheses, brackets and quotes; later ones
  // stay in the right side. The byte 3D after EE is half of a character and does not count.
  // Without a split point both sides are the whole text.
  const struct {
    const char* text;
    const char* left;
    const char* right;
  } rows[] = {
      {"z=x*y", "z", "x*y"},       {"x+y", "x+y", "x+y"},          {"f(a=1)=a", "f(a=1)", "a"},
      {"\"a=b\"=x", "\"a=b\"", "x"}, {"=", "", ""},                {"", "", ""},
      {"[a=1]=\xEE\x3D=", "[a=1]", "\xEE\x3D="},
  };
  for (const auto& row : rows) {
    std::string side;
    CasEquationSide(row.text, 1, &side);
    EXPECT_EQ(side, row.right) << row.text;
    // side still holds the right-hand text here, so the call must replace its content and not
    // append to it.
    CasEquationSide(row.text, 0, &side);
    EXPECT_EQ(side, row.left) << row.text;
  }
}

TEST_F(GraphTest, CompilationFailuresLeaveTheSettings) {
  const struct {
    const char* text;
    int n;  // 0: CasCompileGraphText
    int code;
  } rows[] = {
      {"LU([[1,2][3,4]],l,u,p)", 0, 2},
      {"LU([[1,2][3,4]],l,u,p)", -1, 2},
      {"1+", 0, 2},
      {"x+b", -1, 65},
  };
  for (int assist : {0, 1}) {
    for (const auto& row : rows) {
      CasSetAssistMode(assist);
      // Reset for each row, so that a code left by the row before cannot pass for this one.
      int code = -1;
      uint8_t* b = row.n ? CasCompileGraphElement(row.text, CasHeapAllocate, &code, row.n)
                         : CasCompileGraphText(row.text, CasHeapAllocate, &code);
      EXPECT_EQ(b, nullptr) << row.text;
      // Does nothing when b is null as expected; it matters only if the check above fails, since
      // that check lets the test go on.
      std::free(b);
      EXPECT_EQ(code, row.code) << row.text;
      EXPECT_EQ(CasGetAssistMode(), assist) << row.text;
      EXPECT_EQ(NamesInUse(), 0) << row.text;
      EXPECT_EQ(CasReevalNamesSwitch(), 0) << row.text;
    }
  }
  int code = -1;
  EXPECT_EQ(CasCompileGraphText("x+1", NoMemory, &code), nullptr);
  EXPECT_EQ(code, 4);
}

TEST_F(GraphTest, ElementsAndThePlottingCheck) {
  int code = -1;
  uint8_t* b = CasCompileGraphElement("sin(x)", CasHeapAllocate, &code, -1);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(code, 0);
  blocks_.push_back(b);
  EXPECT_EQ(Decompiled(b), "sin(x)");
  // A positive n picks an element of the list, counted from 1: with 2 the result is 2*x and not x.
  b = CasCompileGraphElement("{x,2*x}", CasHeapAllocate, &code, 2);
  ASSERT_NE(b, nullptr);
  blocks_.push_back(b);
  EXPECT_EQ(Decompiled(b), "2\xEE\x92x");
}

TEST_F(GraphTest, AnImageAboveTheSizeWordFailsWithMemory) {
  std::string text = "x";
  // Each term has a name of its own, a0 to a2999, so the terms cannot be gathered into a smaller
  // tree.
  for (int k = 0; k < 3000; ++k) text += "+a" + std::to_string(k) + "*x";
  int code = -1;
  EXPECT_EQ(CasCompileGraphText(text.c_str(), CasHeapAllocate, &code), nullptr);
  EXPECT_EQ(code, 4);
  EXPECT_EQ(NamesInUse(), 0);
}

}}  // namespace
