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

// The handlers of delta (op 227) and heaviside (op 226).
ExprNode* CasDelta(ExprNode* node);
ExprNode* CasHeaviside(ExprNode* node);
// heaviside(u) (consumed) of a numeric or sign-known u: 1/2 at 0, 1 above, 0
// below, the infinities by their sign (unsigned infinity and non-real values
// give 201); otherwise the node.
ExprNode* CasHeavisideValue(ExprNode* node);
// heaviside(c·v) of a linear argument a·x + b rewritten as
// heaviside(sign(a)·x + b/|a|) (consumed).
ExprNode* CasHeavisideNormalize(ExprNode* node);
// c·heaviside(a·x + b) with a = −1 as c·(1 − heaviside(x − b)), the step the
// simplifier prefers (consumed).
ExprNode* CasHeavisideReflect(ExprNode* expression);
// The order of a delta node taken off (0 when none), leaving delta(u); and
// put back (nothing for 0; a node that is not a delta becomes delta(node,
// order)); spare is freed.
ExprNode* CasDeltaTakeOrder(ExprNode** node);
ExprNode* CasDeltaPutOrder(ExprNode* node, ExprNode* spare, ExprNode* order);
// The product of the constant factors of *product (numeric, or functions of a
// number), the rest left in *product (1 when none).
ExprNode* CasSplitConstFactors(ExprNode** product);
// The factors of *expression without a delta; the delta part left in it.
ExprNode* CasSplitDeltaFactors(ExprNode** expression);
// delta(u) of a polynomial u in x of degree 2 to 10 (consumed) as the sum of
// delta(x − r)/|u'(r)| over its simple real roots r; 0 without real roots; the
// node unchanged for a multiple root or an answer the solver cannot give.
ExprNode* CasDeltaOfPolynomial(ExprNode* delta, const ExprNode* x);
// The sifting rule: f·delta(a·x + b, n) (consumed) as the sum over the
// derivatives of f at the root; e unchanged when it does not apply.
ExprNode* CasDeltaSift(ExprNode* e, const ExprNode* x);
// CasDeltaSift of a delta or a product holding one, x being the one name in
// the delta's argument when null.
ExprNode* CasDeltaSiftProduct(ExprNode* e, const ExprNode* x);
