// Heap-tree rewrites: names, mapped arguments, scientific decimals, op tests
// and the heap text helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/startup/startup.h"
#include "cas/applayer/graph_support.h"
#include "cas/applayer/heap_rewrite.h"
#include "cas/applayer/heap_services.h"
#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"
#include "cas/core/printer.h"
#include "engine_fixture.h"
#include "numtext/decimal_arith.h"
#include "numtext/decimal_round.h"

namespace { inline namespace TLX_UNITY_ID {

// The rewrites under test return new trees and leave their input alone, so a test frees its source
// tree itself and lets Print free the results. Eval drops the error code; a failed evaluation
// shows only as a null tree.
class HeapRewriteTest : public StoreEngineTest {
 protected:
  void SetUp() override {
    StoreEngineTest::SetUp();
    InstallHandheldSoftware();
  }
  static CasHeapTree* Eval(const char* text) {
    int code = 0;
    return CasEvaluateTextToHeap(text, CasHeapAllocate, &code);
  }
  static std::string Print(CasHeapTree* t) {
    if (!t) return "(null)";
    int code = 0;
    char* text = CasTreeToTextAlloc(t, CasHeapAllocate, true, &code);
    std::string s = text ? text : "";
    CasHeapRelease(text);
    CasFreeTreeWith(t, CasHeapRelease);
    return s;
  }
  // Copies a literal to the heap, with room for the terminator, because the text helpers take over
  // their argument and may replace the block.
  static char* HeapText(const char* s) {
    char* t = static_cast<char*>(CasHeapAllocate(std::strlen(s) + 1));
    std::strcpy(t, s);
    return t;
  }
};

TEST_F(HeapRewriteTest, ContainsOpsThreeOpRule) {
  CasHeapTree* t = Eval("sin(x)+y^2");  // sum, sin, power
  EXPECT_EQ(CasHeapContainsOps(t, 21, 0, 0), 1);
  // Op 22 is not in the tree, so the next two calls can succeed only through the second or the
  // third op.
  EXPECT_EQ(CasHeapContainsOps(t, 22, 0, 0), 0);
  EXPECT_EQ(CasHeapContainsOps(t, 22, 14, 0), 1);
  EXPECT_EQ(CasHeapContainsOps(t, 22, 0, 14), 1);  // op2 0 matches nothing
  EXPECT_EQ(CasHeapContainsOps(t, 22, 0, 23), 0);
  CasFreeTreeWith(t, CasHeapRelease);
}

TEST_F(HeapRewriteTest, DecimalToScientific) {
  char buffer[200] = {};
  // An error raised while the tree is built comes back as the code. buffer lives outside the
  // lambda so that the text can be compared afterwards.
  int code = CasGuarded([&] {
    DecimalNumber d{};
    BcdFromInt(12345, &d);
    DecimalNumber ten{};
    BcdFromInt(10, &ten);
    BcdDivide(&d, &ten);  // 1234.5
    ExprNode* t = CasDecimalToScientificTree(d);
    ASSERT_EQ(t->op, kOpProduct);
    EXPECT_EQ(CasFirst(t)->op, kOpDecimal);
    EXPECT_EQ(CasGetArg(t, 1)->op, kOpPower);
    CasPrintTreeFresh(t, buffer);
    // Zero has no leading digit to scale by, so it becomes a plain integer leaf and not a product
    // with a power of ten.
    ExprNode* zero = CasDecimalLeafToScientific(CasDecimalLeaf(DecimalNumber{}));
    EXPECT_EQ(zero->op, kOpInteger);
  });
  EXPECT_EQ(code, 0);
  // The literal is split so that the digits of 10 are not read as part of the hex escape.
  EXPECT_STREQ(buffer, "1.2345\xEE\x92" "10^3");
}

TEST_F(HeapRewriteTest, RenameAndMap) {
  CasHeapTree* t = Eval("x^2+x");
  EXPECT_EQ(Print(CasReplaceNameHeap(t, "x", "t", false)), "t+t^2");
  // With no name to replace, the result is still a separate tree, an unchanged copy. It also shows
  // that the renaming above left t as it was.
  CasHeapTree* same = CasReplaceNameHeap(t, nullptr, "t", false);
  EXPECT_EQ(Print(same), "x+x^2");
  EXPECT_EQ(CasReplaceNameHeap(nullptr, "x", "t", false), nullptr);
  CasFreeTreeWith(t, CasHeapRelease);
  CasHeapTree* leaf = CasHeapInteger(5);
  // A leaf has no arguments, so the function is applied to the leaf itself. The result stays 5+1
  // because nothing evaluates it.
  EXPECT_EQ(Print(CasMapHeapTreeArgs(leaf, [](ExprNode* n) { return CasMakeBinary(kOpSum, n, CasIntegerFromInt(1)); })),
            "5+1");
  CasFreeTreeWith(leaf, CasHeapRelease);
}

TEST_F(HeapRewriteTest, TextHelpers) {
  char* escaped = MbStrEscapeQuotes(HeapText("a\\b\"c"));
  EXPECT_STREQ(escaped, "a\\\\b\\\"c");
  CasHeapRelease(escaped);
  char* text = HeapText("abc");
  // Without a match the same block comes back, so the pointer stays valid.
  char* same = MbStrReplaceAllHeap(text, "xy", "long replacement");
  EXPECT_EQ(same, text);
  EXPECT_STREQ(same, "abc");
  // The longer text may need another block, so from here on only the returned pointer is used and
  // released.
  char* longer = MbStrReplaceAllHeap(same, "b", "BBB");
  EXPECT_STREQ(longer, "aBBBc");
  CasHeapRelease(longer);
}

}}  // namespace
