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
