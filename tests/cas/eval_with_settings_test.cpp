// Evaluation under the user's settings, as the spreadsheet evaluates cells.
#include <gtest/gtest.h>

#include <string>

#include "app/startup/startup.h"
#include "cas/applayer/eval_with_settings.h"
#include "cas/applayer/heap_services.h"
#include "cas/applayer/heap_text.h"
#include "cas/applayer/heap_tree.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/expr_node.h"
#include "engine_fixture.h"
#include "storage/sys_services.h"

namespace { inline namespace TLX_UNITY_ID {

constexpr int kOpLUNode = 162;

class SettingsEvalTest : public StoreEngineTest {
 protected:
  void SetUp() override {
    StoreEngineTest::SetUp();
    InstallHandheldSoftware();
  }
  static CasHeapTree* Parsed(const char* text) {
    std::string work = text;
    CasHeapTree* tree = nullptr;
    int position = 0;
    EXPECT_EQ(CasParseTextToHeapTree(work.data(), &tree, &position), 0) << text;
    return tree;
  }
  static std::string Print(CasHeapTree* t) {
    if (!t) return "(null)";
    int code = 0;
    char* text = CasTreeToTextAlloc(t, CasHeapAllocate, false, &code);
    std::string s = text ? text : "";
    CasHeapRelease(text);
    CasFreeTreeWith(t, CasHeapRelease);
    return s;
  }
};

TEST_F(SettingsEvalTest, EvaluatesAndChecksAgainstTheSettings) {
  EXPECT_EQ(Print(CasEvaluateHeapWithSettings(Parsed("1+2"), 0)), "3");
  EXPECT_EQ(Print(CasEvaluateHeapWithSettings(Parsed("1/4"), 1)), "0.25");
  const int mode = CasGetDecimalMode();
  EXPECT_EQ(Print(CasEvaluateHeapWithSettings(nullptr, 0)), "(null)");
  EXPECT_EQ(CasGetDecimalMode(), mode);
  EXPECT_EQ(CasTryDepth(), 0);
}

TEST_F(SettingsEvalTest, FailuresBecomeErrorNodes) {
  CasGuarded([] {
    // A complex number in the Real setting is refused before evaluation.
    ExprNode* z = CasEvaluateWithSettings(CasComplexNode(DecimalNumber(1), DecimalNumber(2)), 0);
    EXPECT_TRUE(CasIsErrorCode(z, kCasNonReal));
    CasFreeTree(z);
  });
  // The parser refuses LU below the root, so the trees are built here: LU
  // nested in a product is refused, LU at the root is evaluated.
  CasHeapTree* m = Parsed("[[1,2],[3,4]]");
  for (bool nested : {true, false}) {
    CasGuarded([&] {
      ExprNode* lu = CasMakeUnary(kOpLUNode, CasTreeFromHeap(m));
      ExprNode* tree = lu;
      if (nested) {
        tree = CasNewNode(kOpProduct, 0);
        CasAppendArg(tree, CasIntegerFromInt(2));
        CasAppendArg(tree, lu);
      }
      ExprNode* t = CasEvaluateWithSettings(tree, 0);
      EXPECT_EQ(CasIsErrorCode(t, kCasSyntax), nested);
      CasFreeTree(t);
    });
  }
  CasFreeTreeWith(m, CasHeapRelease);
}

TEST_F(SettingsEvalTest, CollectKeepsItsForm) {
  CasHeapTree* r = CasEvaluateHeapWithSettings(Parsed("collect(x*a+x*b,x)"), 0);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(CasKeepAsIsSwitch(), 1);
  EXPECT_TRUE(CasHeapRoot(r)->flags & kNodeKeep);
  CasFreeTreeWith(r, CasHeapRelease);
}

// A calculation holding a bound variable or a numeric search leaves the
// switch under which a piecewise node survives a failing branch set; the
// next calculation starts with it clear.
TEST_F(SettingsEvalTest, BoundVariableCommandsSetThePiecewiseSwitch) {
  const struct {
    const char* text;
    int on;
  } rows[] = {
      {"solve(x^2=4,x)", 1},
      {"\xE0\x5A(x,x,0,1)", 1},         // integral
      {"\xE0\x84(k,k,1,3)", 1},         // sum sign
      {"\xE0\x6D(k,k,1,3)", 1},         // product sign
      {"fMin(x^2-2*x,x)", 1},
      {"fMax(-x^2,x)", 1},
      {"x+1", 0},
      {"piecewise(x>0,1,2)", 0},
      {"diff(x^2,x)", 0},
  };
  for (const auto& row : rows) {
    CasSetHeavyCommand(1 - row.on);
    CasHeapTree* r = CasEvaluateHeapWithSettings(Parsed(row.text), 0);
    EXPECT_NE(r, nullptr) << row.text;
    EXPECT_EQ(CasGetHeavyCommand(), row.on) << row.text;
    CasFreeTreeWith(r, CasHeapRelease);
  }
}

// An application's evaluation of a heap tree sets it as well; a plain one does not.
TEST_F(SettingsEvalTest, ApplicationEvaluationsSetThePiecewiseSwitch) {
  for (int app : {1, 0}) {
    CasSetAppCall(app);
    CasHeapTree* t = Parsed("x+1");
    CasHeapTree* r = CasEvaluateHeapTree(t, CasHeapAllocate);
    EXPECT_EQ(CasGetHeavyCommand(), app);
    CasSetAppCall(0);
    CasFreeTreeWith(r, CasHeapRelease);
    CasFreeTreeWith(t, CasHeapRelease);
  }
}

}}  // namespace

namespace { inline namespace TLX_UNITY_ID {

uint16_t AlwaysBreak() { return 1; }

}}  // namespace

// A break pending before the evaluation starts answers the break, and the tree given is
// taken as on every other way out (the leak check of the sanitized run sees it otherwise).
TEST_F(SettingsEvalTest, APendingBreakStillTakesTheTree) {
  CasHeapTree* tree = Parsed("1+2");
  SysSetInterruptSource(AlwaysBreak);
  CasHeapTree* r = CasEvaluateHeapWithSettings(tree, 0);
  SysSetInterruptSource(nullptr);
  ASSERT_NE(r, nullptr);
  const ExprNode* root = CasHeapRoot(r);
  EXPECT_EQ(CasHeapRootOp(r), kOpError);
  const uint8_t* code = CasHeapBigInt(r, CasHeapFirst(r, root));
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(code[2], kCasBreak);
  CasFreeTreeWith(r, CasHeapRelease);
  EXPECT_EQ(CasTryDepth(), 0);
}
