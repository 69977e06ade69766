// The Dirac delta and the Heaviside step: their commands and the rules other
// parts of the engine apply to expressions holding them.
#pragma once

struct ExprNode;

// The antiderivative in x (borrowed) of e (consumed) holding one delta. *done
// is true when the result is the antiderivative; false when the rule gave up,
// the result then being the integrand itself.
ExprNode* CasIntegrateDeltaProduct(ExprNode* e, const ExprNode* x, bool* done);
// For an integrand holding a delta and no derivative node: when
// CasIntegrateDeltaProduct integrates it, *integrand is replaced by the
// antiderivative, *leftover set to null, and the answer is true; otherwise
// nothing changes and the answer is false.
bool CasIntegrateDeltaIntegrand(ExprNode** integrand, ExprNode** leftover, const ExprNode* x);
// Whether every delta node in t (borrowed) has an argument linear in x
// (true when t holds no delta).
bool CasAllDeltaArgsLinear(const ExprNode* t, const ExprNode* x);
