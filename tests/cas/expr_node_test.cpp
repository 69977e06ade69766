// Expression nodes: leaves, copies, frees and argument-list surgery.
#include <cstring>
#include <string>

#include "cas/core/bigint.h"
#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"
#include "cas/core/tree_order.h"
#include "engine_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

// The tests build small expression trees, then check node fields, argument order and error results
// directly. SetUp opens an error level after the base setup, and TearDown resets the levels before
// the base teardown, so each test body runs inside that bracket. A test that closes the level must
// open one again before it ends.
class ExprNodeTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_EQ(CasTryEnter(), 0);  // constructors may raise: keep a level open
  }
  void TearDown() override {
    CasTryReset();
    EngineTest::TearDown();
  }

  // Small integer arguments of a node, for compact expectations.
  static std::string Args(const ExprNode* n) {
    // Arguments must be integer leaves. Each value is followed by a space, so the list 1, 2 gives
    // "1 2 " and expected strings end in a space.
    std::string s;
    for (int i = 0; i < n->argc; ++i) s += std::to_string(BigIntToInt(CasLeafBigInt(CasGetArg(n, i)))) + " ";
    return s;
  }
  static ExprNode* ListOf(std::initializer_list<int> values) {
    ExprNode* list = CasNewNode(kOpList, 0);
    for (int v : values) CasAppendArg(list, CasIntegerFromInt(v));
    return list;
  }
};

TEST_F(ExprNodeTest, LeavesKeepTheirInlineLayout) {
  ExprNode* name = CasNameNode("abcdefghij");
  EXPECT_EQ(std::memcmp(CasLeafName(name), "abcdefgh", 8), 0);  // no terminator at 8
  EXPECT_EQ(CasLeafNameFlags(name), 0);
  EXPECT_EQ(CasNameX()->payload[0], 'x');
  EXPECT_EQ(CasNameX()->payload[1], 0);

  ExprNode* integer = CasIntegerFromInt(-70000);
  // On an integer leaf argc counts magnitude bytes, not arguments: 70000 lies above 65535 and
  // needs three, while 255 fits in one.
  EXPECT_EQ(integer->argc, 3);
  EXPECT_EQ(integer->flags, kNodeEvaluated | kNodeNumeric);
  EXPECT_EQ(CasIntegerFromByte(255)->argc, 1);

  BigInt* over = BigIntFromByte(1);
  BigIntSetOverflow(over);
  EXPECT_TRUE(CasIsErrorCode(CasIntegerFromBigInt(over), kCasOverflow));
  BigInt* odd = BigIntFromByte(1);
  odd->flags = 2 << 1;
  EXPECT_TRUE(CasIsErrorCode(CasIntegerFromBigInt(odd), kCasUndefined));
}

TEST_F(ExprNodeTest, TakeRaisesOverflow) {
  // Close the level from SetUp so that the raise is reported through Run. The non-Take constructor
  // above returns an error node for the same overflowed input instead of raising.
  CasTryReset();
  EXPECT_EQ(Run([] {
              BigInt* over = BigIntFromByte(1);
              BigIntSetOverflow(over);
              CasIntegerFromBigIntTake(over);
            }),
            kCasOverflow);
  ASSERT_EQ(CasTryEnter(), 0);
}

TEST_F(ExprNodeTest, StringLeaves) {
  EXPECT_EQ(CasStringNode("")->first, 0u);
  EXPECT_STREQ(CasLeafText(CasStringNodeFromText("\"quoted\"")), "quoted");
  EXPECT_STREQ(CasLeafText(CasStringNodeFromText("plain")), "plain");
  EXPECT_EQ(CasStringNodeFromText("\"\"")->first, 0u);
  // The argument holds the quotes plus a literal backslash and f. Only the quotes go; the
  // backslash pair stays as two characters, with no escape processing.
  ExprNode* text = CasTextNode("\"main\\f\"");
  EXPECT_EQ(text->op, kOpText);
  EXPECT_EQ(text->flags, kNodeEvaluated);
  EXPECT_STREQ(CasLeafText(CasFirst(text)), "main\\f");
}

TEST_F(ExprNodeTest, CopyIsDeepAndFreeAcceptsNull) {
  EXPECT_EQ(CasCopyTree(nullptr), nullptr);
  CasFreeTree(nullptr);
  ExprNode* tree = CasMakeBinary(kOpSum, CasNameX(), CasIntegerFromInt(123456));
  CasAppendArg(tree, CasStringNode("s"));
  CasAppendArg(tree, CasStringNode(""));
  // An arbitrary pattern shows that the copy takes the flags as they are rather than recomputing
  // them.
  tree->flags = 0xA5;
  ExprNode* copy = CasCopyTree(tree);
  EXPECT_TRUE(CasTreesEqual(copy, tree));
  EXPECT_EQ(copy->flags, 0xA5);
  EXPECT_NE(CasGetArg(copy, 1)->first, CasGetArg(tree, 1)->first);  // BigInt copied
  EXPECT_EQ(CasGetArg(copy, 3)->first, 0u);
  CasFreeTree(tree);
  // The copy survives the original's release and reuse of its blocks.
  ExprNode* reuse = ListOf({9, 9, 9, 9});
  EXPECT_EQ(CasGetArg(copy, 0)->payload[0], 'x');
  EXPECT_EQ(BigIntToInt(CasLeafBigInt(CasGetArg(copy, 1))), 123456);
  CasFreeTree(reuse);
  CasFreeTree(copy);
}

TEST_F(ExprNodeTest, NumericFlagRule) {
  ExprNode* both = CasMakeBinary(kOpSum, CasIntegerFromByte(1), CasIntegerFromByte(2));
  EXPECT_TRUE(both->flags & kNodeNumeric);
  ExprNode* mixed = CasMakeBinary(kOpSum, CasIntegerFromByte(1), CasNameX());
  EXPECT_FALSE(mixed->flags & kNodeNumeric);
  // Plant a stale flag by hand so the update has something to clear; one non-numeric argument is
  // enough to lose it.
  mixed->flags |= kNodeNumeric;
  CasUpdateNumericFlag(mixed);
  EXPECT_FALSE(mixed->flags & kNodeNumeric);
  ExprNode* constant = CasMakeUnary(kOpConst, CasIntegerFromByte(1));
  CasUpdateNumericFlag(constant);
  EXPECT_FALSE(constant->flags & kNodeNumeric);
  ExprNode* empty = CasNewNode(kOpList, 0);
  empty->flags = kNodeNumeric;
  CasUpdateNumericFlag(empty);
  EXPECT_FALSE(empty->flags & kNodeNumeric);
  // This constructor sets the flag without regard to its argument, even for a name, while the
  // Plain one below leaves flags at 0 although both arguments are numeric.
  EXPECT_TRUE(CasMakeUnaryNumeric(kOpList, CasNameX())->flags & kNodeNumeric);
  EXPECT_EQ(CasMakeBinaryPlain(kOpSum, CasIntegerFromByte(1), CasIntegerFromByte(1))->flags, 0);
}

TEST_F(ExprNodeTest, ArgumentListSurgery) {
  ExprNode* n = ListOf({1, 2, 3});
  EXPECT_EQ(CasGetArg(n, 3), n);  // past the last: the node itself
  CasPrependArg(n, CasIntegerFromByte(0));
  EXPECT_EQ(Args(n), "0 1 2 3 ");
  // A null predecessor means after the first argument, not at the front: 7 lands second, behind 0.
  CasInsertArgAfter(n, nullptr, CasIntegerFromByte(7));
  EXPECT_EQ(Args(n), "0 7 1 2 3 ");
  CasRemoveCell(n, CasRest(n));
  EXPECT_EQ(Args(n), "0 1 2 3 ");
  ExprNode* last = CasPopLastArg(n);
  EXPECT_EQ(BigIntToInt(CasLeafBigInt(last)), 3);
  ExprNode* first = CasPopFirstArg(n);
  EXPECT_EQ(BigIntToInt(CasLeafBigInt(first)), 0);
  EXPECT_EQ(Args(n), "1 2 ");
  CasSetArgAt(n, 1, CasIntegerFromByte(5));
  EXPECT_EQ(Args(n), "1 5 ");
  // The result must be assigned back, because the returned node can be the surviving argument
  // instead of the list passed in.
  n = CasDropFirstArg(n);  // one argument left: the node goes, the argument stays
  EXPECT_EQ(n->op, kOpInteger);

  ExprNode* one = ListOf({4});
  EXPECT_EQ(BigIntToInt(CasLeafBigInt(CasPopFirstArg(one))), 4);
  EXPECT_EQ(one->argc, 0);
  EXPECT_EQ(one->first, 0u);  // the empty-list form
  CasRemoveFirstArg(one);
  EXPECT_EQ(one->argc, 0);

  ExprNode* joined = CasJoinArgs(ListOf({1, 2}), ListOf({3, 4}));
  EXPECT_EQ(Args(joined), "1 2 3 4 ");
  EXPECT_EQ(Args(CasJoinArgs(CasNewNode(kOpList, 0), ListOf({5}))), "5 ");
  EXPECT_EQ(Args(CasListPrefix(joined, 2)), "1 2 ");
  EXPECT_EQ(CasListPrefix(joined, 0)->argc, 0);
  // The view has its own head but shares the remaining cells with joined, so releasing it with
  // CasFreeTree would take cells that joined still uses.
  ExprNode* view = CasDropFirstArgCopy(joined);
  EXPECT_EQ(Args(view), "2 3 4 ");
  CasFree(view);  // a view: freed without its shared chain
  EXPECT_EQ(Args(joined), "1 2 3 4 ");

  // Values already in the first list are skipped and new ones are appended in their order: 2 and 1
  // drop out, 3 and 4 follow.
  ExprNode* unique = CasMergeArgsUnique(ListOf({1, 2}), ListOf({2, 3, 1, 4}));
  EXPECT_EQ(Args(unique), "1 2 3 4 ");

  ExprNode *a, *b;
  CasSplitBinary(ListOf({8, 9}), &a, &b);
  EXPECT_EQ(BigIntToInt(CasLeafBigInt(a)) * 10 + BigIntToInt(CasLeafBigInt(b)), 89);

  ExprNode* counted = ListOf({1, 2, 3});
  // A wrong count forces CasRecountArgs to walk the chain; it finds three cells.
  counted->argc = 9;
  CasRecountArgs(counted);
  EXPECT_EQ(counted->argc, 3);
  EXPECT_EQ(CasFindPrevCell(counted, CasLastCell(counted)), CasRest(counted));
  EXPECT_EQ(CasFindPrevCell(ListOf({1, 2}), nullptr), nullptr);
}

TEST_F(ExprNodeTest, Predicates) {
  EXPECT_TRUE(CasIsExactValue(CasMakeBinary(kOpPower, CasIntegerFromByte(2), CasIntegerFromByte(3))));
  EXPECT_FALSE(CasIsExactValue(CasMakeBinary(kOpPower, CasNameX(), CasIntegerFromByte(3))));
  EXPECT_TRUE(CasIsRelation(CasMakeBinary(kOpNotEqual, CasNameX(), CasNameY())));
  EXPECT_TRUE(CasIsInequalityOp(kOpGreaterEqual));
  EXPECT_FALSE(CasIsInequalityOp(kOpEqual));
  EXPECT_TRUE(CasIsRelationResult(CasMakeError(kCasIdentity)));
  EXPECT_TRUE(CasIsBinaryLogic(CasNewNode(kOpXor, 0)));
  EXPECT_FALSE(CasIsBinaryLogic(CasNewNode(kOpNot, 0)));
  // The list sits two levels down, under another unary node, so the check has to look beyond the
  // direct argument.
  EXPECT_TRUE(CasHasListArg(CasMakeUnary(kOpExpand, CasMakeUnary(21, ListOf({1})))));
  // Null and the empty string compare equal, which fits CasStrDup returning null for an empty
  // string.
  EXPECT_EQ(CasStrCompare(nullptr, ""), 0);
  EXPECT_EQ(CasStrCompare(nullptr, "a"), -1);
  EXPECT_EQ(CasStrCompare("b", "a"), 1);
  EXPECT_EQ(CasStrDup(""), nullptr);
}

}}  // namespace
