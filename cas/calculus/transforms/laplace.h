// The laplace command (op 219): the transform of an expression by rules term
// by term, what no rule covers ending as the defining integral.
#pragma once

struct ExprNode;

// The evaluator's handler of op 219 (node consumed).
ExprNode* CasLaplace(ExprNode* node);
// The transform of f (consumed) in t into s (borrowed).
ExprNode* CasLaplaceCore(ExprNode* f, const ExprNode* t, const ExprNode* s);
// Every term of a sum transformed in place, the sum simplified (consumed).
ExprNode* CasLaplaceSumTerms(ExprNode* sum, const ExprNode* t, const ExprNode* s);
// One term (consumed): its constant factor kept, the rest by the rule of its op.
ExprNode* CasLaplaceTerm(ExprNode* term, const ExprNode* t, const ExprNode* s);
// The rules: each consumes g and gives its transform or the unevaluated node.
ExprNode* CasLaplaceSinOverT(ExprNode* g, const ExprNode* t, const ExprNode* s, bool* done);
ExprNode* CasLaplaceSin(ExprNode* g, const ExprNode* t, const ExprNode* s);
ExprNode* CasLaplaceCos(ExprNode* g, const ExprNode* t, const ExprNode* s);
ExprNode* CasLaplaceHeaviside(ExprNode* g, const ExprNode* t, const ExprNode* s);
ExprNode* CasLaplaceDelta(ExprNode* g, const ExprNode* t, const ExprNode* s);
ExprNode* CasLaplacePower(ExprNode* g, const ExprNode* t, const ExprNode* s);
ExprNode* CasLaplaceProduct(ExprNode* g, const ExprNode* t, const ExprNode* s);
ExprNode* CasLaplacePolynomial(ExprNode* g, const ExprNode* t, const ExprNode* s);
// laplace(f, t, s) with copies of t and s, not evaluated (f consumed).
ExprNode* CasLaplaceUneval(ExprNode* f, const ExprNode* t, const ExprNode* s);
// A three-argument laplace node as its defining integral over [0, ∞), built
// and not evaluated; any other node unchanged (consumed).
ExprNode* CasLaplaceToIntegral(ExprNode* node);
// sinh and cosh written with exponentials (consumed).
ExprNode* CasHypToExp(ExprNode* tree);
// A factor e^(a·v + b) with a linear exponent (for op 222 a known negative a
// only) comes back as e^b (1 when b = 0) with a copy of a in *shift; any
// other factor comes back as it is with *shift null (factor consumed).
ExprNode* CasExtractExpShift(ExprNode* factor, const ExprNode* v, ExprNode** shift, int op);
// Factors e^(a·v + b) with a linear exponent become e^b; the sum of the a
// comes back (0 when none). For invLaplace (op 222) only a known negative a
// is taken.
ExprNode* CasSumExpShifts(ExprNode** expression, const ExprNode* v, int op);
// The four-argument form on differential equations (node consumed).
// In laplace_ode.cpp.
ExprNode* CasLaplaceOde(ExprNode* node);
