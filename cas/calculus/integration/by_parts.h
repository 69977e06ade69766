// Integration by parts: the product method, and the split of a polynomial
// over a power into two terms integrated by parts.
#pragma once

struct ExprNode;

// The antiderivative of the product f (borrowed) in x, or null; *refused
// (when given) is 1 when a parts step was already running.
ExprNode* CasIntegrateProductParts(const ExprNode* f, const ExprNode* x, int* refused = nullptr);
// 1 with f = *t1 + *t2 (new trees), or 0.
int CasSplitPolyOverPower(const ExprNode* f, const ExprNode* x, ExprNode** t1, ExprNode** t2);
// The antiderivative of the term (consumed), possibly holding a held
// integral; *out is set to 0.
ExprNode* CasIntegrateTermByParts(ExprNode* term, const ExprNode* x, ExprNode** out);

// ∫a·b (both consumed) by parts with a integrated, else with b integrated;
// the recurring case ∫a·b = V·b − W − c·∫a·b is solved for c ≠ −1. With
// keep set, a new integral that is not done stays as a held integral in the
// result. Null when neither choice gives a result.
ExprNode* CasIntegrateByParts(ExprNode* a, ExprNode* b, const ExprNode* x, int keep);
// The product (consumed) with its powers of e gathered behind the other
// factors, as a product of two built without simplification.
ExprNode* CasMoveExpFactorsLast(ExprNode* product);
// 1 with copies of the k-th factor (from 1; the first when n is 2) and the
// product of the others, when both hold x; else 0 and both null.
int CasSplitProductAt(const ExprNode* product, const ExprNode* x, ExprNode** first, ExprNode** rest, int k, int n);
// For a polynomial and w^m with m below −1 (either order): the polynomial
// divided by w' and the power multiplied by it; 1 when it did.
int CasBalancePartsFactors(ExprNode** p, ExprNode** q, const ExprNode* x);
