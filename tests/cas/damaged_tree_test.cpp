// Evaluation of trees read from damaged stored expressions: a node that lacks
// its argument ends in an error node of the engine's own, never in a null
// argument that a handler reads.
#include <gtest/gtest.h>

#include <vector>

#include "cas/algebra/arith.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_globals.h"
#include "cas/core/cas_ops.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/stored_expr.h"
#include "engine_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

class DamagedTreeTest : public EngineTest {};

constexpr uint8_t kOpLogarithm = 20, kOpGcd = 59;

// Records in the computer's order: op byte, count word; the size word first.
std::vector<uint8_t> Image(std::vector<uint8_t> records) {
  records.insert(records.begin(), 2, 0);
  records[0] = static_cast<uint8_t>(records.size());
  return records;
}

TEST_F(DamagedTreeTest, NodesWithoutTheirArgumentEvaluateToAnError) {
  struct Case {
    const char* what;
    std::vector<uint8_t> records;
    int code;  // the error node's code; 0: any engine error
  };
  const std::vector<Case> cases = {
      {"degree sign", {184, 0, 0}, kCasArgCount},
      {"radian sign", {185, 0, 0}, kCasArgCount},
      {"degree sign in an exponent", {186, 0, 0}, kCasArgCount},
      {"radian sign in an exponent", {187, 0, 0}, kCasArgCount},
      {"take-first", {119, 0, 0}, kCasArgCount},
      // The argument is a take-first without its own: its result was once a null argument.
      {"toDMS of an empty take-first", {190, 1, 0, 119, 0, 0}, 0},
      {"degree sign of an empty take-first", {184, 1, 0, 119, 0, 0}, 0},
      {"not of an empty take-first", {kOpNot, 1, 0, 119, 0, 0}, 0},
      {"nand with an empty take-first", {kOpNot, 2, 0, kOpPi, 0, 0, 119, 0, 0}, 0},
      {"and with an empty take-first", {kOpAnd, 2, 0, 119, 0, 0, 3, 0, 0, 'x', 0, 0, 0, 0, 0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> image = Image(c.records);
    int code = -1;
    ASSERT_EQ(Run([&] {
                ExprNode* tree = CasLoadStoredExpr(image.data());
                ASSERT_NE(tree, nullptr);
                ExprNode* value = CasEval(tree);
                ASSERT_NE(value, nullptr);
                code = CasIsErrorNode(value) ? CasFirstErrorCode(value) : 0;
              }),
              0);
    if (c.code != 0) {
      EXPECT_EQ(code, c.code);
    } else {
      EXPECT_NE(code, 0);
    }
  }
}

// A node built of a fixed count of parts (fraction, complex number, power, infinity) is taken
// apart unchecked by the handlers and the simplifier's walks: stored with another count, the
// whole image is refused as it is read, before anything walks it.
TEST_F(DamagedTreeTest, StoredNodesWithAnotherCountOfPartsAreRefused) {
  constexpr uint8_t kOpRFactor = 80;
  const struct {
    const char* what;
    std::vector<uint8_t> records;
  } cases[] = {
      {"infinity without its sign", {kOpInfinity, 0, 0}},
      {"logarithm of a complex number whose real part is such an infinity",
       {kOpLogarithm, 1, 0, kOpComplex, 2, 0, kOpInfinity, 0, 0, kOpInteger, 1, 0, 0, 1, 1, 0, 0, 0, 0}},
      {"fraction without its denominator", {kOpFraction, 1, 0, kOpInteger, 1, 0, 0, 1, 1, 0, 0, 0, 0}},
      {"gcd with a fraction without its denominator",
       {kOpGcd, 2, 0, kOpFraction, 1, 0, kOpInteger, 1, 0, 0, 1, 1, 0, 0, 0, 0, kOpInteger, 1, 0, 0, 1, 2, 0, 0, 0, 0}},
      {"fraction of three parts",
       {kOpFraction, 3, 0, kOpInteger, 1, 0, 0, 1, 1, 0, 0, 0, 0, kOpInteger, 1, 0, 0, 1, 2, 0, 0, 0, 0, kOpInteger, 1,
        0, 0, 1, 3, 0, 0, 0, 0}},
      {"complex number without its imaginary part", {kOpComplex, 1, 0, kOpInteger, 1, 0, 0, 1, 1, 0, 0, 0, 0}},
      {"power without its exponent", {kOpPower, 1, 0, kOpInteger, 1, 0, 0, 1, 2, 0, 0, 0, 0}},
      {"or of a comparison with a power without its parts",
       {kOpOr, 2, 0, kOpLess, 2, 0, kOpNone, 0, 0, kOpPower, 0, 0, kOpNone, 0, 0}},
      // Found by fuzzing: the merging of like factors took the stored op 92 for a power it had
      // renamed itself and made it a power without its parts, which factoring split.
      {"rFactor of a product with a renamed power without its parts",
       {kOpRFactor, 1, 0, kOpProduct, 2, 0, kOpMarkedFactor, 0, 0, kOpName, 0, 0, 'x', 0, 0, 0, 0, 0, 0, 0}},
      {"renamed power without its exponent", {kOpMarkedFactor, 1, 0, kOpName, 0, 0, 'x', 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> image = Image(c.records);
    EXPECT_EQ(Run([&] { CasEval(CasLoadStoredExpr(image.data())); }), kCasBadStoredExpr);
  }
  // The same nodes with their parts are read.
  std::vector<uint8_t> whole = Image({kOpRFactor, 1, 0, kOpProduct, 2, 0, kOpMarkedFactor, 2, 0, kOpName, 0, 0, 'x', 0, 0,
                                      0, 0, 0, 0, 0, kOpInteger, 1, 0, 0, 1, 2, 0, 0, 0, 0, kOpName, 0, 0, 'y', 0, 0, 0,
                                      0, 0, 0, 0});
  EXPECT_EQ(Run([&] { ASSERT_NE(CasEval(CasLoadStoredExpr(whole.data())), nullptr); }), 0);
}

// A tree built another way is checked when it is evaluated: such a node with a part missing is
// an argument-count error.
TEST_F(DamagedTreeTest, BuiltNodesWithAPartMissingEvaluateToAnError) {
  for (const int op : {int{kOpPower}, int{kOpMarkedFactor}, int{kOpFraction}, int{kOpComplex}}) {
    SCOPED_TRACE(op);
    int code = -1;
    ASSERT_EQ(Run([&] {
                ExprNode* node = CasNewNode(op, 0);
                CasAppendArg(node, CasIntegerFromShort(2));
                ExprNode* value = CasEval(node);
                code = CasIsErrorNode(value) ? CasFirstErrorCode(value) : 0;
              }),
              0);
    EXPECT_EQ(code, kCasArgCount);
  }
}

}}  // namespace

namespace { inline namespace TLX_UNITY_ID {

int sortPolls = 0;
int CountSortPolls() {
  ++sortPolls;
  return 0;
}

// depth levels of a fraction holding, in its numerator's place, a product of
// two such fractions and x: the shape fuzzing found in damaged images.
ExprNode* NestedFraction(int depth) {
  if (depth == 0) return CasIntegerFromShort(2);
  ExprNode* product = CasNewNode(kOpProduct, 0);
  CasAppendArg(product, NestedFraction(depth - 1));
  CasAppendArg(product, NestedFraction(depth - 1));
  CasAppendArg(product, CasNameNode("x"));
  return CasMakeBinary(kOpFraction, product, CasIntegerFromShort(3));
}

// Sorting a product's factors judged number nodes by the values of their
// evaluated copies at every comparison; with such a node inside each factor the
// work grew as a power of the depth (about 280 break polls per fraction node at
// depth 7). It now grows with the tree: a few polls per node.
TEST_F(DamagedTreeTest, NumberNodesHoldingNestedProductsSortWithoutReevaluation) {
  constexpr int kDepth = 7;
  constexpr int kFractions = 2 * ((1 << kDepth) - 1);
  sortPolls = 0;
  g_cas.hooks.pendingBreak = CountSortPolls;
  const int code = Run([] {
    ExprNode* product = CasNewNode(kOpProduct, 0);
    CasAppendArg(product, NestedFraction(kDepth));
    CasAppendArg(product, NestedFraction(kDepth));
    CasAppendArg(product, CasNameNode("y"));
    ASSERT_NE(CasEval(product), nullptr);
  });
  g_cas.hooks.pendingBreak = nullptr;
  EXPECT_EQ(code, 0);
  EXPECT_LE(sortPolls, 40 * kFractions);
}

}}  // namespace

namespace { inline namespace TLX_UNITY_ID {

// Found by fuzzing: a complex node holding two empty nodes sorted among the
// numbers by its op, while the folding of the leading numbers stopped at it;
// the number behind it sent the product round again, unchanged, until the
// stack ran out. The ordering now takes it for what the folding does.
TEST_F(DamagedTreeTest, ProductWithAComplexNodeOfOtherNodesSettles) {
  for (const bool complexFirst : {false, true}) {
    SCOPED_TRACE(complexFirst ? "the complex node first" : "the complex node between the numbers");
    bool six = false;
    const int code = Run([&] {
      ExprNode* damaged = CasMakeBinary(kOpComplex, CasNewNode(kOpNone, 0), CasNewNode(kOpNone, 0));
      ExprNode* product = CasNewNode(kOpProduct, 0);
      if (complexFirst) CasAppendArg(product, damaged);
      CasAppendArg(product, CasIntegerFromShort(2));
      if (!complexFirst) CasAppendArg(product, damaged);
      CasAppendArg(product, CasIntegerFromShort(3));
      ExprNode* result = CasSimplifyProduct(product);
      ASSERT_EQ(result->op, kOpProduct);
      ASSERT_EQ(result->argc, 2);
      six = CasIsIntegerK(CasGetArg(result, 0), 6);
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(six);
  }
}

}}  // namespace
