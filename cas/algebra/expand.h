// Expansion: products multiplied out over sums, integer powers of sums raised
// term by term, logarithms of products, powers and numbers split, exclusive
// or rewritten with and, or and not. The automatic simplification of sums and
// products never distributes; everything that distributes is here.
#pragma once

#include <vector>

struct ExprNode;

// Exponents above this stay unexpanded: it bounds the size of an expansion.
constexpr int kCasMaxExpandExponent = 255;

// The expand command (op 61), expand(e) or expand(e, v) (consumed); any other
// node or argument count comes back unchanged. Leaves the expand mode at 1.
ExprNode* CasExpand(ExprNode* node);

// Products distributed over sums, powers of sums expanded and (in mode 1)
// logarithms split, in the current expand mode (t consumed).
ExprNode* CasExpandProducts(ExprNode* t);
// t evaluated, then CasExpandProducts in mode 2 (mode 1 for Full); the expand
// mode is put back afterwards.
ExprNode* CasEvalAndExpand(ExprNode* t);
ExprNode* CasEvalAndExpandFull(ExprNode* t);
// t expanded bottom-up in mode 1 (CasExpandSubtrees); keepSmaller keeps a
// product whose expansion has more nodes than the product.
ExprNode* CasExpandTree(ExprNode* t, bool keepSmaller = false);
// Expands *t bottom-up in place; true when anything changed.
bool CasExpandSubtrees(ExprNode** t, bool keepSmaller);

// a·b distributed over the terms of a sum on either side (nested sums
// included), the sum simplified; a plain CasMul when neither is a sum (both consumed).
ExprNode* CasDistributeProduct(ExprNode* a, ExprNode* b);
// The product of factors multiplied out from 1, factor by factor; the first
// partial product 0 stops it and frees the rest (factors consumed).
ExprNode* CasMultiplyOut(std::vector<ExprNode*> factors);
// base^n expanded (both consumed; n an integer leaf): the binomial theorem for
// a two-term sum, repeated multiplication for a longer one, factor by factor
// for a product; an exponent above 255 leaves the power.
ExprNode* CasExpandPowerOf(ExprNode* base, ExprNode* n);
// Every a xor b replaced by ((not a) and b) or (a and (not b)), then the tree
// evaluated (consumed).
ExprNode* CasExpandLogic(ExprNode* t);
// ln(u) or log(u) (op 19 or 20, consumed) split into a sum of logarithms:
// numbers through their prime factors, products factor by factor, powers as
// exponent times logarithm; ln(0) and log(0) are Undefined.
ExprNode* CasExpandLog(ExprNode* node);
