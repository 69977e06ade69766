// Sums, products and powers built with simplification.
#pragma once

#include <vector>

struct ExprNode;

// a + b, a - b, a · b, a / b, a ^ b, simplified (operands consumed).
ExprNode* CasAdd(ExprNode* a, ExprNode* b);
ExprNode* CasSub(ExprNode* a, ExprNode* b);
ExprNode* CasMul(ExprNode* a, ExprNode* b);
ExprNode* CasDiv(ExprNode* a, ExprNode* b);
ExprNode* CasPow(ExprNode* base, ExprNode* exponent);

// The simplifiers of sum, product and power nodes (consumed); any other node comes back unchanged.
ExprNode* CasSimplifySum(ExprNode* sum);
ExprNode* CasSimplifyProduct(ExprNode* product);
ExprNode* CasSimplifyPower(ExprNode* power);

// An inequality or a not-equal raised to q (both consumed): both sides
// raised, the direction following their signs; 16 where it stays open.
ExprNode* CasInequalityPowerRule(ExprNode* relation, ExprNode* q);
ExprNode* CasNotEqualPowerRule(ExprNode* relation, ExprNode* q);
// What those rules decide, nothing consumed: the op of the raised relation
// (its own, the reversed one, an equation), 0 when its direction stays open,
// or one of the answers below. An equation q decides by its left side,
// failing that by its right one (inequalities only: a not-equal refuses it).
constexpr int kCasPowerStays = -1;    // the power stays as written
constexpr int kCasPowerRefused = -2;  // q is a list, matrix or relation that cannot be an exponent
constexpr int kCasPowerDamaged = -3;  // a relation without its two sides
int CasRelationPowerOp(const ExprNode* relation, const ExprNode* q);

// Two factors that CasCompareLikeFactors finds like (consumed when *merged
// is set): one base with the exponents added, numeric bases under one
// exponent multiplied, bases apart from a numeric coefficient joined when the
// coefficients agree in sign. Null with *merged set when they cancel; with
// *merged clear both stay as they were. *rerun is set when the result (a
// number or a product) must go through the product simplifier again.
ExprNode* CasCombineLikeFactorPair(ExprNode* a, ExprNode* b, bool* merged, bool* rerun);
// The factors of a sorted product merged neighbour by neighbour.
void CasCombineLikeFactors(std::vector<ExprNode*>& factors, bool* rerun);

// op(a, b) with nested nodes of op merged and the arguments sorted in the
// simplification order, nothing else simplified (a, b consumed).
ExprNode* CasMakeSortedFlatNode(int op, ExprNode* a, ExprNode* b);
// A sum (product) node without arguments is 0 (1), with one its argument,
// else simplified; any other node comes back unchanged.
ExprNode* CasFinishSum(ExprNode* node);
ExprNode* CasFinishProduct(ExprNode* node);
// Negligible decimals removed: a decimal below 1E-6 becomes 0, a complex
// number with such an imaginary part its real part; sums term by term and
// products through their leading factor, simplified again (t consumed);
// *changed is set when anything was removed.
ExprNode* CasChopNearZero(ExprNode* t, bool* changed);
// The evaluator's handler of complex numbers: a zero imaginary part leaves
// the real part; one decimal part makes the other decimal.
ExprNode* CasNormalizeComplex(ExprNode* node);
// Held products become products and held values their argument, bottom-up:
// simplified again (Resolve) or as they are (Release); t consumed.
ExprNode* CasResolveHeldNodes(ExprNode* t);
ExprNode* CasReleaseHeldNodes(ExprNode* t);

// The evaluator's handlers of negation, subtraction and division nodes: -a is
// (-1)·a distributed, a - b the sum a + (-1)·b, a / b the product a·b^(-1).
ExprNode* CasNegateOp(ExprNode* node);
ExprNode* CasSubtractOp(ExprNode* node);
ExprNode* CasDivide(ExprNode* node);

// The square-root and exp handlers: sqrt(u) is u^(1/2), exp(u) is e^u, so
// neither stays a node of its own.
ExprNode* CasSqrt(ExprNode* node);
ExprNode* CasExp(ExprNode* node);
