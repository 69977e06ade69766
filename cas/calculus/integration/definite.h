// Definite integration between the bounds: the antiderivative evaluated at
// the bounds and on both sides of the points between them where it may jump.
#pragma once

struct ExprNode;

// a > b by value, the infinities ordered too (nothing consumed).
bool CasBoundGreater(const ExprNode* a, const ExprNode* b);
// The denominator of e (borrowed) combined over one denominator; 1 when it has none.
ExprNode* CasCombinedDenominator(const ExprNode* e);
// Copies of the two bounds approximated on the handheld's decimal routines,
// the infinities as the most negative and most positive decimals.
void CasApproxBounds(const ExprNode* lower, const ExprNode* upper, ExprNode** lo, ExprNode** hi);
// The points strictly between the bounds of the integral node where the
// antiderivative G (null: the integrand alone) may jump, as a list sorted by
// value, null when there are none, or the solver's error node (the caller
// cannot know the jumps then and keeps the integral).
ExprNode* CasInteriorSingularPoints(const ExprNode* node, const ExprNode* g);
// For every abs, signum, heaviside and delta node of e, and every power of a
// base holding x with a known negative exponent, the numerator and the
// denominator of the argument multiplied into the collector (consumed and
// returned). The delta form takes delta nodes only.
ExprNode* CasCollectBreakArgs(const ExprNode* e, const ExprNode* x, ExprNode* collector);
ExprNode* CasCollectDeltaArgs(const ExprNode* e, ExprNode* collector);
// The exact values c of the solutions x = c (list consumed) strictly between
// lower and upper (a zero at a bound only by the signs the bounds were written
// with), sorted by value; periodic solutions through their instances (at
// most count further ones, 100 for 0). Null for none; error node 1 passes.
ExprNode* CasRootsInInterval(ExprNode* solutions, const ExprNode* lower, const ExprNode* upper, int count);
// The definite value of the integral node from G and the abs part's value A
// (node, g and a consumed), or the node itself when a limit stays open.
ExprNode* CasDefIntEval(ExprNode* node, ExprNode* g, ExprNode* a);
// The same with the interior points (consumed); an error node as the points
// gives the node back.
ExprNode* CasDefIntEvalWithPoints(ExprNode* node, ExprNode* g, ExprNode* points, ExprNode* a);
// G (borrowed) at a bound: substituted (after an overflow again on the
// handheld's decimal routines), and where that gives no finite value the
// one-sided limit from inside the interval; null when that limit stays open.
ExprNode* CasDefIntBoundValue(const ExprNode* g, const ExprNode* x, const ExprNode* bound, bool lower);
// In complex mode every ln(u) and log(u) becomes ln(abs(u)), log(abs(u)) (t consumed and returned).
ExprNode* CasWrapLogArgsInAbs(ExprNode* t);

// Set-up item 37 raised in complex mode for the scope's life, when it was clear.
class CasItem37Scope {
 public:
  CasItem37Scope();
  ~CasItem37Scope();
  CasItem37Scope(const CasItem37Scope&) = delete;
  CasItem37Scope& operator=(const CasItem37Scope&) = delete;

 private:
  bool raised_ = false;
};
