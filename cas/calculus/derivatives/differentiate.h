// The differentiation engine: the derivative tree of an expression with
// respect to a variable, the one place where derivative rules live.
#pragma once

struct ExprNode;

// d e / d v. Consumes e, borrows v (a name, or any subtree: a subtree equal to
// v has the derivative 1). Never fails by itself: an error node comes back
// unchanged, Undefined as Undefined, and an expression without a rule as an
// unevaluated derivative node diff(e, v) carrying the evaluated flag (0 when
// it does not contain v). A tree deeper than the engine's depth budget raises 4.
ExprNode* CasDifferentiate(ExprNode* e, const ExprNode* v);
// CasDifferentiate with the limit-derivative flag set for the call: the
// derivative of abs(u) is then always signum(u)·u'.
ExprNode* CasDifferentiateForLimit(ExprNode* e, const ExprNode* v);
