// Engine results as math trees (CasResultToMathNode) and command text as
// math trees (CasEvaluateToMathNode): the dispatch by op, the name tables,
// the depth budget, odd trees, and the text road's prefixes, codes and
// switches.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/startup/startup.h"
#include "cas/applayer/heap_services.h"
#include "cas/applayer/heap_text.h"
#include "cas/applayer/heap_tree.h"
#include "cas/applayer/result_math.h"
#include "cas/applayer/text_math.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/depth_guard.h"
#include "cas/core/expr_node.h"
#include "engine_fixture.h"
#include "math2d/nodes/row_node.h"
#include "math2d/nodes/text_node.h"
#include "storage/mcs_image.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"

namespace { inline namespace TLX_UNITY_ID {

// Adds the handheld software to the store engine fixture and holds the helpers that turn a line or
// an engine tree into text to compare. The tests change process-wide hooks and switches, so
// TearDown has to undo them.
class MathNodeConvertTest : public StoreEngineTest {
 protected:
  void SetUp() override {
    StoreEngineTest::SetUp();
    StupResetFlags();
    InstallHandheldSoftware();
  }
  void TearDown() override {
    // A null evaluator takes the test's own function out again. This and the other three settings
    // outlive the test object, so a value left behind would change what the next test sees.
    CasSetMathTextEvaluator(nullptr);
    SysSetMessageBoxHook(nullptr);
    CasSetDisplaySwitch(0);
    CasSetAppCall(0);
    StoreEngineTest::TearDown();
  }

  static std::string Linear(const NodeRef& n) { return n->ToLinearText(nullptr).Text(); }

  // The line through CasEvaluateToMathNode with errors as the line's text.
  static NodeRef Show(const std::string& line, int32_t* code = nullptr, bool showErrors = false) {
    // Takes the code when the caller passes no pointer, so a test that does not care about the
    // code can leave it out.
    int32_t scratch = 0;
    return CasEvaluateToMathNode(MbString(line.c_str()), false, showErrors, true, nullptr, code ? code : &scratch);
  }

  // An engine tree made by build converted under a catch level: its linear
  // text, or "raised n".
  template <class Build>
  std::string Converted(Build&& build) {
    // The text is built inside the catch level but kept outside it, so it outlives the engine
    // tree. A tree beyond the depth budget gives "raised 4" instead of a text.
    std::string out;
    const int raised = CasGuarded([&] {
      ExprNode* t = build();
      const NodeRef n = CasResultToMathNode(t);
      out = Linear(n);
      CasFreeTree(t);
    });
    // A raise leaves the guarded block before CasFreeTree is reached, so the reset has to clear
    // what the engine still holds of the tree.
    CasMemoryReset();
    return raised ? "raised " + std::to_string(raised) : out;
  }
};

// Counts the engine entries of the text road and keeps the last text.
int g_entries = 0;
std::string g_handed;
int CountingEvaluator(char* text, CasHeapTree** result, CasAllocFn allocate, int mode, int* errorInfo, int restart) {
  ++g_entries;
  // Copied before the evaluation, because the engine gets the buffer as writable text and the
  // caller's buffer need not outlive the call.
  g_handed = text;
  return CasEvaluateText(text, result, allocate, mode, errorInfo, restart);
}

// Hands back a prepared engine answer whatever the line.
CasHeapTree* g_answer = nullptr;
int HandingTheAnswer(char*, CasHeapTree** result, CasAllocFn, int, int*, int) {
  *result = g_answer;
  // The tree now belongs to whoever called the evaluator. Clearing the pointer hands it out once
  // only; a further call gives a null tree with code 0, so a test sets g_answer again before each
  // line.
  g_answer = nullptr;
  return 0;
}
// An engine entry whose calculation runs out of memory.
int RunningOutOfMemory(char*, CasHeapTree**, CasAllocFn, int, int*, int) {
  // The failure goes to the nearest catch level and not back as a result, which is what sets this
  // apart from an evaluator that returns kCasMemory.
  CasThrow(kCasMemory);
  return kCasMemory;
}

int g_boxes = 0;
int ConfirmingBox(const SysMessageBox&) {
  // Counting the boxes lets a test tell a failure settled by a confirmed box from one that was
  // reported without any.
  ++g_boxes;
  return kSysBoxOk;
}

constexpr int kOpAbsValue = 16;

ExprNode* Name(const char* n) { return CasNameNode(n); }
ExprNode* Node(int op, std::initializer_list<ExprNode*> args) {
  // The new node takes over its arguments in the order given, so freeing the root frees them all.
  // Building can raise, which is why the tests call this under a catch level.
  ExprNode* t = CasNewNode(op, 0);
  for (ExprNode* a : args) CasAppendArg(t, a);
  return t;
}
ExprNode* Int(int v) { return CasIntegerFromInt(v); }

// A heap tree of sums inside products, 2 x levels deep: within the budget
// as the engine holds it, a half past it once the display form has put
// every sum in its parentheses.
CasHeapTree* SumsInProducts(int levels) {
  CasHeapTree* heap = nullptr;
  CasGuarded([&] {
    ExprNode* t = Name("x");
    // Each turn wraps the tree in a sum and a product. Two levels give 2*(x+2*(x+x)), which is
    // four deep, and the parentheses of the display form add one more depth for each sum.
    for (int i = 0; i < levels; ++i) t = Node(kOpProduct, {Int(2), Node(kOpSum, {Name("x"), t})});
    // The copy lies in heap memory, so it survives the reset below, which clears the engine's own
    // tree. If building or copying raises, heap stays null, and the caller has to check for that.
    heap = CasCopyTreeWith(t, CasHeapAllocate);
  });
  CasMemoryReset();
  return heap;
}

// No node of the tree is the shared empty node: every slot holds its own.
struct SharedEmptyFinder : NodeVisitor {
  // The test is by address: an empty node that a slot owns passes, while the shared one counts as
  // a hit. Editing a slot that held the shared node would reach every other holder of it.
  int32_t Test(MathNode* node) override { return node == NodeRef::EmptyNode() ? 1 : 0; }
};

}  // namespace TLX_UNITY_ID
}  // namespace

TEST_F(MathNodeConvertTest, AnEmptyLineIsAnEmptyTextWithoutTheEngine) {
  CasSetMathTextEvaluator(CountingEvaluator);
  g_entries = 0;
  // Both start at -1, a value not expected back, so the checks below prove that the call wrote
  // them even though the engine was not entered.
  int32_t code = -1, info = -1;
  const NodeRef n = CasEvaluateToMathNode(MbString(""), false, true, true, &info, &code);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(info, 0);
  ASSERT_EQ(n->Kind(), kNodeKindText);
  EXPECT_EQ(n->itemCount, 0);
  EXPECT_TRUE(n.IsSet());
  EXPECT_EQ(g_entries, 0);
}

TEST_F(MathNodeConvertTest, ALineBeginningAsTheErrorPrefixComesBackAsItself) {
  CasSetMathTextEvaluator(CountingEvaluator);
  g_entries = 0;
  // The five letters alone are enough: a colon, a blank, an operator or the end of the line may
  // follow. Code 1 marks a line that came back as text without being evaluated.
  for (const char* line : {"ERROR:Domain", "ERROR: Domain", "ERROR+x", "ERROR"}) {
    int32_t code = -1;
    const NodeRef n = Show(line, &code);
    EXPECT_EQ(code, 1) << line;
    EXPECT_EQ(Linear(n), line);
    EXPECT_EQ(n->Kind(), kNodeKindText);
  }
  EXPECT_EQ(g_entries, 0);
  // Four characters of it are an ordinary line.
  int32_t code = -1;
  Show("ERRO", &code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(g_entries, 1);
}

TEST_F(MathNodeConvertTest, DefineInAnyCaseShowsDefineBeforeTheForm) {
  CasSetMathTextEvaluator(CountingEvaluator);
  for (const char* line : {"Define f(x)=x^2", "define f(x)=x^2", "DEFINE f(x)=x^2", "dEfInE f(x)=x^2"}) {
    int32_t code = -1;
    const NodeRef n = Show(line, &code);
    EXPECT_EQ(code, 0) << line;
    // The word is put back in one fixed spelling however it was typed. The power shows as x^(2)
    // because the linear text puts an exponent in parentheses.
    EXPECT_EQ(Linear(n), "Define f(x)=x^(2)") << line;
    // The engine gets the line without the prefix and its blank, so the conversion has to add the
    // word again itself.
    EXPECT_EQ(g_handed, "f(x)=x^2") << line;
  }
  // Definite is not the prefix: the whole line goes to the engine.
  Show("Definite(x)", nullptr);
  EXPECT_EQ(g_handed, "Definite(x)");
  // Six characters are no prefix: the line goes on whole.
  int32_t code = -1;
  const NodeRef whole = Show("define", &code);
  EXPECT_EQ(g_handed, "define");
  EXPECT_NE(code, 0);
  EXPECT_EQ(Linear(whole), "define");
}

TEST_F(MathNodeConvertTest, FailuresWithoutErrorBoxesAreTheLinesOwnText) {
  int32_t code = -1;
  const NodeRef n = Show("1+*2", &code);
  EXPECT_EQ(code, kCasSyntax);
  EXPECT_EQ(Linear(n), "1+*2");
  // Lines of the engine's buffers' size or more are refused before the
  // parse reads them, and come back as text.
  const std::string longLine(kCasEvalTextLimit, '1');
  // A text of exactly the limit is already too long, since the buffer also needs room for the
  // closing zero. The line comes back in full length, not cut to the buffer.
  const NodeRef refused = Show(longLine, &code);
  EXPECT_EQ(code, kCasMemory);
  EXPECT_EQ(Linear(refused).size(), longLine.size());
  const std::string justShorter(kCasEvalTextLimit - 1, 'x');
  Show(justShorter, &code);
  // Whether the engine accepts so long a name is left open. The check only rules out code 1, the
  // answer for lines that are not evaluated.
  EXPECT_NE(code, 1);
}

TEST_F(MathNodeConvertTest, AFailureIsSettledOnlyByABoxThatWasConfirmed) {
  // No window system: the box is never shown, so the failure stands.
  int32_t code = -1;
  const NodeRef unseen = Show("1+*2", &code, true);
  EXPECT_EQ(code, kCasSyntax);
  // With errors reported, a syntax failure gives no node at all, so a caller has to test Raw()
  // before using the result.
  EXPECT_EQ(unseen.Raw(), nullptr);
  // A box closed with OK settles it.
  SysSetMessageBoxHook(ConfirmingBox);
  g_boxes = 0;
  const NodeRef seen = Show("1+*2", &code, true);
  EXPECT_EQ(g_boxes, 1);
  // Confirming the box turns the code into 0 although there is still no node. A code of 0
  // therefore does not promise something to show.
  EXPECT_EQ(code, 0);
  EXPECT_EQ(seen.Raw(), nullptr);
  // Code 4 unconfirmed shows its error text.
  SysSetMessageBoxHook(nullptr);
  const NodeRef memory = Show(std::string(kCasEvalTextLimit, '1'), &code, true);
  EXPECT_EQ(code, kCasMemory);
  EXPECT_EQ(Linear(memory), "ERROR:Insufficient Memory");
}

TEST_F(MathNodeConvertTest, TheFollowUpOfAnEvaluationReportsItsParseFailure) {
  // Alone and as the follow-up of an evaluation: the same code and error position.
  int32_t aloneCode = -1, aloneInfo = -1;
  // This first call supplies the values to compare with, so the test does not depend on how the
  // engine counts the error position.
  CasEvaluateToMathNode(MbString("1+*2"), false, false, false, &aloneInfo, &aloneCode);
  EXPECT_EQ(aloneCode, kCasSyntax);
  // CasEvaluateText takes writable text, so the statement is a buffer of its own with a closing
  // zero and not a literal.
  std::vector<char> statement = {'1', '+', '1', 0};
  CasHeapTree* tree = nullptr;
  ASSERT_EQ(CasEvaluateText(statement.data(), &tree, CasHeapAllocate, 1, nullptr, 0), 0);
  // The tree was allocated with CasHeapAllocate, so it has to be freed with the matching release
  // function and not with CasFreeTree.
  CasFreeTreeWith(tree, CasHeapRelease);
  int32_t code = -1, info = -1;
  const NodeRef n = CasEvaluateToMathNode(MbString("1+*2"), false, false, false, &info, &code);
  EXPECT_EQ(code, kCasSyntax);
  EXPECT_EQ(info, aloneInfo);
  EXPECT_EQ(Linear(n), "1+*2");
}

TEST_F(MathNodeConvertTest, StandardNumbersLeaveTheSwitchOff) {
  // Set to 1 first, so that the 0 found afterwards must come from the call and not from the state
  // before it.
  CasSetDisplaySwitch(1);
  int32_t code = -1;
  const NodeRef n = CasEvaluateToMathNode(MbString("2.5+x"), true, false, true, nullptr, &code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(CasGetDisplaySwitch(), 0);
  EXPECT_EQ(Linear(n), "2.5+x");
  // Without the flag the switch is left as it was.
  CasSetDisplaySwitch(1);
  CasEvaluateToMathNode(MbString("x"), false, false, true, nullptr, &code);
  EXPECT_EQ(CasGetDisplaySwitch(), 1);
}

TEST_F(MathNodeConvertTest, TheStandardVariantKeepsTheDecimalSettingAndTheChangeBits) {
  CasSetDecimalMode(1);
  uint8_t before[16], after[16];
  McsSaveChangeBits(before);
  int32_t code = -1;
  const NodeRef n = CasEvaluateToMathNodeStandard(MbString("1/3"), false, false, true, nullptr, &code);
  EXPECT_EQ(code, 0);
  // With the Decimal setting at 1 the answer is still the fraction and not 0.333, so the standard
  // variant works under its own setting and puts the caller's back afterwards.
  EXPECT_EQ(Linear(n), "((1)/(3))");
  EXPECT_EQ(CasGetDecimalMode(), 1);
  EXPECT_EQ(StupGetFlag(4), 1);
  McsSaveChangeBits(after);
  // Changing a setting for a while would normally mark the store as changed. Equal bits show that
  // this evaluation leaves no such mark.
  EXPECT_EQ(std::memcmp(before, after, sizeof before), 0);
  EXPECT_EQ(Linear(CasEvaluateToMathNodeStandardNoCodes(MbString("x^2"), false, false, true)), "x^(2)");
}

TEST_F(MathNodeConvertTest, ATreeDeeperThanTheBudgetGivesFourAndNoNode) {
  auto deep = [](int levels) {
    // Gives back a function and not a tree, so that the nodes are made inside the catch level of
    // whoever calls it.
    return [levels] {
      ExprNode* t = Name("x");
      for (int i = 0; i < levels; ++i) t = CasMakeUnaryPlain(kOpAbsValue, t);
      return t;
    };
  };
  EXPECT_EQ(Converted(deep(kCasMaxTreeDepth + 50)), "raised 4");
  const std::string shallow = Converted(deep(300));
  // Each level prints a blank, abs and an opening parenthesis, five characters, so ten characters
  // cover the two outermost levels.
  EXPECT_EQ(shallow.substr(0, 10), " abs( abs(");
  // A heap tree that deep is refused by the copy already; a tree the heap
  // holds converts, and a failure comes back as its code.
  CasHeapTree* heap = nullptr;
  ASSERT_EQ(CasGuarded([&] { heap = CasCopyTreeWith(deep(600)(), CasHeapAllocate); }), 0);
  int code = -1;
  const NodeRef converted = CasResultToMathNode(heap, &code);
  EXPECT_EQ(code, 0);
  EXPECT_NE(converted.Raw(), nullptr);
  // The conversion only reads the heap tree. The caller still owns it and has to release it,
  // whatever the code was.
  CasFreeTreeWith(heap, CasHeapRelease);
}

TEST_F(MathNodeConvertTest, EveryOpConvertsToSomeNodeWithASlotOfItsOwn) {
  std::string failed;
  // 251 ops with zero to five arguments make 1506 trees, most of which no user input would
  // produce. The conversion must cope with missing and surplus arguments alike.
  for (int op = 5; op < 256; ++op) {
    for (int argc = 0; argc <= 5; ++argc) {
      NodeRef shown;
      const int raised = CasGuarded([&] {
        ExprNode* t = CasNewNode(op, 0);
        // Names and numbers alternate, so four arguments are y, 1, y, 3. Both kinds thus reach
        // branches that look at an argument's type or value.
        for (int k = 0; k < argc; ++k) CasAppendArg(t, k % 2 ? Int(k) : Name("y"));
        shown = CasResultToMathNode(t);
        CasFreeTree(t);
      });
      CasMemoryReset();
      SharedEmptyFinder finder;
      // A failure is noted as op/arguments, with the raised code after an exclamation mark: 16/2!4
      // would be op 16 with two arguments raising 4. Collecting them shows all failing ops in one
      // run.
      if (raised || !shown.Raw() || finder.Visit(shown.Get()) != 0)
        failed += " " + std::to_string(op) + "/" + std::to_string(argc) + (raised ? "!" + std::to_string(raised) : "");
      else
        shown->ToLinearText(nullptr);
    }
  }
  EXPECT_EQ(failed, "");
}

TEST_F(MathNodeConvertTest, OddTreesConvert) {
  // A case holds a function that builds its tree, because engine nodes have to be made inside the
  // catch level that Converted opens, not while the table is set up.
  struct Case {
    const char* what;
    std::function<ExprNode*()> build;
    const char* expected;
  };
  const Case cases[] = {
      {"an error node", [] { return CasMakeError(kCasDomain); }, "unknown(16)"},
      {"an empty list", [] { return CasNewNode(kOpList, 0); }, "{}"},
      {"an empty matrix", [] { return CasNewNode(kOpMatrix, 0); }, "[[]]"},
      {"rows of different lengths",
       [] {
         // The longest row sets the number of columns, here three. The second row has one element,
         // so its two missing places show as empty slots: [4,,].
         return Node(kOpMatrix, {Node(kOpMatrix, {Int(1), Int(2), Int(3)}), Node(kOpMatrix, {Int(4)})});
       },
       "[[1,2,3],[4,,]]"},
      {"a complex value keeps its parts", [] { return CasComplexNode(DecimalNumber(2), DecimalNumber(3)); },
       "(2+3*\xEE\x01)"},
      {"minus infinity keeps its sign", [] { return CasMakeUnaryPlain(kOpInfinity, Int(-1)); }, "-\xEE\x05"},
      {"plus infinity", [] { return CasMakeUnaryPlain(kOpInfinity, Int(1)); }, "\xEE\x05"},
      {"a one-sided limit", [] { return Node(kOpLim, {Name("f"), Name("x"), Int(0), Int(1)}); }, " lim(f,x,0,+1)"},
      {"from below", [] { return Node(kOpLim, {Name("f"), Name("x"), Int(0), Int(-1)}); }, " lim(f,x,0,-1)"},
      {"a side of unknown sign is kept", [] { return Node(kOpLim, {Name("f"), Name("x"), Int(0), Name("a")}); },
       "lim(f,x,0,a)"},
      {"so is a side 0", [] { return Node(kOpLim, {Name("f"), Name("x"), Int(0), Int(0)}); }, "lim(f,x,0,0)"},
      {"a limit without its point", [] { return Node(kOpLim, {Name("f"), Name("x")}); }, " lim(f,x,0)"},
      {"a first derivative", [] { return Node(kOpDiff, {Name("f"), Name("x"), Int(1)}); }, " diff(f,x)"},
      {"a derivative at a point", [] { return Node(kOpDiff, {Name("f"), Name("x"), Int(1), Int(2)}); },
       "diff(f,x,1,2)"},
      {"a stepped sum", [] { return Node(kOpSummationSign, {Name("k"), Name("k"), Int(1), Name("n"), Int(2)}); },
       "\xEE\x51(k,k,1,n,2)"},
      {"a sum of step 1", [] { return Node(kOpSummationSign, {Name("k"), Name("k"), Int(1), Name("n"), Int(1)}); },
       "\xEE\x51(k,k,1,n)"},
      {"a product of another step", [] { return Node(kOpProductSign, {Name("k"), Name("k"), Int(1), Name("n"), Int(2)}); },
       "\xEE\x52(k,k,1,n,2)"},
      {"an integral with its constant", [] { return Node(kOpIntegral, {Name("f"), Name("x"), Name("c")}); },
       "\xEE\x53(f,x,c)"},
      {"an integral without bounds", [] { return Node(kOpIntegral, {Name("f"), Name("x")}); }, "\xEE\x53(f,x)"},
      {"a piecewise without otherwise",
       [] {
         // The last argument, the fraction 1/0, stands for a missing otherwise. It becomes an
         // empty slot, so the comma before it stays in the text.
         return Node(206, {Node(kOpGreater, {Name("x"), Int(0)}), Name("x"),
                           Node(kOpFraction, {Int(1), Int(0)})});
       },
       "piecewise(x>0,x,)"},
      {"nested piecewise rows",
       [] {
         // The inner piecewise is in the otherwise place of the outer one. It stays a call of its
         // own there and is not merged into the outer rows.
         return Node(206, {Node(kOpLess, {Name("x"), Int(0)}), Int(-1),
                           Node(206, {Node(kOpGreater, {Name("x"), Int(0)}), Int(1), Int(0)})});
       },
       "piecewise(x<0,-1,piecewise(x>0,1,0))"},
      {"iMod by its selector", [] { return Node(235, {Int(0), Node(kOpList, {Name("a"), Int(3)})}); },
       "iMod(a,3)"},
      {"an unknown selector", [] { return Node(235, {Int(9), Node(kOpList, {Name("a")})}); }, "iFunc(9,{a})"},
      {"normPDf", [] { return Node(239, {Int(98), Int(8), Node(kOpList, {Int(1), Int(2), Int(3)})}); },
       "normPDf(1,2,3)"},
      {"invNormCDf", [] { return Node(239, {Int(99), Int(6), Node(kOpList, {Int(1)})}); }, "invNormCDf(1)"},
      {"cmpdN leaves out the first element",
       [] { return Node(239, {Int(1), Int(0), Node(kOpList, {Int(1), Int(2), Int(3), Int(4), Int(5), Int(6)})}); },
       "cmpdN(2,3,4,5,6)"},
      {"cmpdFV leaves out the fifth",
       [] { return Node(239, {Int(1), Int(4), Node(kOpList, {Int(1), Int(2), Int(3), Int(4), Int(5), Int(6)})}); },
       "cmpdFV(1,2,3,4,6)"},
      {"cashIRR shows the fourth argument alone",
       [] { return Node(239, {Int(2), Int(1), Node(kOpList, {Int(7), Int(8)}), Name("L")}); }, "cashIRR(L)"},
      {"cashNPV the first element and the fourth",
       [] { return Node(239, {Int(2), Int(0), Node(kOpList, {Int(7), Int(8)}), Name("L")}); }, "cashNPV(7,L)"},
      {"bondPriceTerm from the seventh on",
       [] {
         // Of eight elements the first six are left out, so only 7 and 8 show. The two numbers
         // before the list choose the function name.
         return Node(239, {Int(16), Int(2),
                           Node(kOpList, {Int(1), Int(2), Int(3), Int(4), Int(5), Int(6), Int(7), Int(8)})});
       },
       "bondPriceTerm(7,8)"},
      {"an unknown family", [] { return Node(239, {Int(7), Int(0), Node(kOpList, {Int(1)})}); },
       "finCalc(7,0,{1})"},
      {"a sum with a negated term", [] { return Node(kOpSum, {Name("a"), CasMakeUnaryPlain(kOpNegate, Name("b"))}); },
       "a-b"},
      {"a difference with a negated term",
       [] { return Node(kOpSubtract, {Name("a"), CasMakeUnaryPlain(kOpNegate, Name("b"))}); }, "a+b"},
      {"a doubly negated term",
       [] {
         // Each negation turns the sign before the term round once, so two of them lead back to
         // plus and neither is printed.
         return Node(kOpSum, {Name("a"), CasMakeUnaryPlain(kOpNegate, CasMakeUnaryPlain(kOpNegate, Name("b")))});
       },
       "a+b"},
      {"a negative number after a sign",
       [] { return Node(kOpSum, {Name("a"), Int(-3)}); }, "a-3"},
      {"a negation of a product led by a negation",
       [] {
         // The product begins with a minus of its own, so it is put in parentheses. Without them
         // two minus signs would stand side by side.
         return CasMakeUnaryPlain(kOpNegate,
                                  Node(kOpProduct, {CasMakeUnaryPlain(kOpNegate, Int(1)), Name("y")}));
       },
       "-(-1\xEE\x92y)"},
      {"a limit from below written as a negation",
       [] { return Node(kOpLim, {Name("f"), Name("x"), Int(0), CasMakeUnaryPlain(kOpNegate, Int(1))}); },
       " lim(f,x,0,-1)"},
      {"a product in a sum in a product",
       [] { return Node(kOpProduct, {Int(2), Node(kOpSum, {Name("x"), Int(1)})}); }, "2\xEE\x92(x+1)"},
      {"primes", [] { return CasMakeUnaryPlain(94, Name("y")); }, "y''"},
      {"a delta of order 0 is the delta", [] { return Node(227, {Name("t"), Int(0)}); }, " delta(t)"},
      {"a fourier transform of another convention",
       [] { return Node(228, {Name("f"), Name("x"), Name("w"), Int(3)}); }, "fourier(f,x,w,3)"},
      {"a laplace transform of four arguments", [] { return Node(219, {Name("f"), Name("t"), Name("s"), Int(1)}); },
       "laplace(f,t,s,1)"},
      {"an inverse laplace transform of four arguments",
       [] { return Node(222, {Name("F"), Name("s"), Name("t"), Int(1)}); }, "invLaplace(F,s,t,1)"},
      {"solve of one equation", [] { return Node(66, {Node(kOpEqual, {Name("x"), Int(2)}), Name("x")}); },
       "solve(x=2,x)"},
      {"a function without arguments", [] { return CasNewNode(21, 0); }, "sin()"},
  };
  for (const Case& c : cases) EXPECT_EQ(Converted(c.build), c.expected) << c.what;
}

TEST_F(MathNodeConvertTest, RelationSignsHaveBlanksInAnApplicationCall) {
  auto equation = [] { return Node(kOpLessEqual, {Name("x"), Int(1)}); };
  // The literal is split because a hex escape takes in all hex digits that follow: written in one
  // piece, the 1 would become part of the escape. The b further down is a hex digit too.
  EXPECT_EQ(Converted(equation), "x\xEE\x12" "1");
  CasSetAppCall(3);
  EXPECT_EQ(Converted(equation), "x \xEE\x12 1");
  EXPECT_EQ(Converted([] { return Node(kOpEqual, {Name("a"), Name("b")}); }), "a = b");
  CasSetAppCall(0);
  EXPECT_EQ(Converted([] { return Node(kOpNotEqual, {Name("a"), Name("b")}); }), "a\xEE\x11" "b");
}

TEST_F(MathNodeConvertTest, OnlyTheFractionOneOverZeroIsNoOtherwise) {
  // Starting at -1 keeps a result that was never stored apart from the answers 0 and 1.
  int results[3] = {-1, -1, -1};
  ASSERT_EQ(CasGuarded([&] {
              ExprNode* none = Node(kOpFraction, {Int(1), Int(0)});
              ExprNode* half = Node(kOpFraction, {Int(1), Int(2)});
              // The operands are the same as in the first tree and only the op differs, so a check
              // that looked at the numbers alone would fail here.
              ExprNode* divided = Node(kOpDivide, {Int(1), Int(0)});
              results[0] = CasIsNoOtherwise(none);
              results[1] = CasIsNoOtherwise(half);
              results[2] = CasIsNoOtherwise(divided);
              CasFreeTree(none), CasFreeTree(half), CasFreeTree(divided);
            }),
            0);
  EXPECT_EQ(results[0], 1);
  EXPECT_EQ(results[1], 0);
  EXPECT_EQ(results[2], 0);
}

TEST_F(MathNodeConvertTest, AResultThatCannotBeShownFailsAsALineThatCannotBeRead) {
  CasSetMathTextEvaluator(HandingTheAnswer);
  // The tree is 2 x 19/40 = 0.95 of the budget deep as the engine holds it, and 3 x 19/40 = 1.425
  // of it with the parentheses. So the answer itself is valid and the failure arises while it is
  // being shown.
  const int levels = kCasMaxTreeDepth * 19 / 40;
  int32_t code = -1;
  // Built anew before each line, since the evaluator gives the tree away and the conversion
  // releases it.
  g_answer = SumsInProducts(levels);
  ASSERT_NE(g_answer, nullptr);
  const NodeRef asText = Show("x", &code);
  EXPECT_EQ(code, kCasMemory);
  EXPECT_EQ(Linear(asText), "x");
  // With errors reported: the box, then the error's text while it was not
  // confirmed.
  g_answer = SumsInProducts(levels);
  const NodeRef unseen = Show("x", &code, true);
  EXPECT_EQ(code, kCasMemory);
  ASSERT_NE(unseen.Raw(), nullptr);
  EXPECT_EQ(Linear(unseen), "ERROR:Insufficient Memory");
  SysSetMessageBoxHook(ConfirmingBox);
  g_boxes = 0;
  g_answer = SumsInProducts(levels);
  // With a prefix the failure takes the same road: the confirmed box settles it, and no lone
  // Define is left over as a node.
  const NodeRef seen = Show("Define x", &code, true);
  EXPECT_EQ(g_boxes, 1);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(seen.Raw(), nullptr);
  // A third as deep it shows.
  SysSetMessageBoxHook(nullptr);
  // With the parentheses this one reaches about 0.475 of the budget, so the same kind of tree now
  // converts.
  g_answer = SumsInProducts(levels / 3);
  const NodeRef shown = Show("x", &code);
  EXPECT_EQ(code, 0);
  // One level prints as six bytes, the product sign taking two of them, so twelve bytes show the
  // two outermost levels.
  EXPECT_EQ(Linear(shown).substr(0, 12), "2\xEE\x92(x+2\xEE\x92(x+");
}

TEST_F(MathNodeConvertTest, ARaiseOfTheCallersCalculationLeavesTheSettingsAndNoTree) {
  // The caller's catch level gets the failure; the standard-number switch
  // is off, the Decimal setting and the change bits are back, and the
  // engine's answer is released (the leak checker watches it).
  CasSetDecimalMode(1);
  CasSetDisplaySwitch(0);
  uint8_t before[16], after[16];
  McsSaveChangeBits(before);
  CasSetMathTextEvaluator(RunningOutOfMemory);
  // The raise passes through the call to this outer catch level, so the call has to restore its
  // settings on that way out as well. The code pointer may be null.
  EXPECT_EQ(CasGuarded([] { CasEvaluateToMathNodeStandard(MbString("x"), true, false, true, nullptr, nullptr); }),
            kCasMemory);
  EXPECT_EQ(CasGetDisplaySwitch(), 0);
  EXPECT_EQ(CasGetDecimalMode(), 1);
  EXPECT_EQ(StupGetFlag(4), 1);
  McsSaveChangeBits(after);
  EXPECT_EQ(std::memcmp(before, after, sizeof before), 0);
  CasMemoryReset();

  CasSetMathTextEvaluator(HandingTheAnswer);
  g_answer = SumsInProducts(kCasMaxTreeDepth * 19 / 40);
  // Without an outer catch level the same failure came back as a code with an error text. Here the
  // caller has one open, so the failure is raised to it.
  EXPECT_EQ(CasGuarded([] { Show("x", nullptr, true); }), kCasMemory);
  EXPECT_EQ(g_answer, nullptr);
  // Any catch level opened along the way must be closed again. One left open would receive a later
  // raise after its function had already ended.
  EXPECT_EQ(CasTryDepth(), 0);
  CasMemoryReset();
}
