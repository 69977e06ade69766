// The series engine: an expression expanded in powers of (x − a) about a
// point, up to a requested order, kept as a coefficient list of exact
// coefficients. It serves the taylor command, the limit engine (which reads a
// limit off the leading term) and the definite integrator (which reads the
// behaviour of an integrand at its poles).
//
// A series node is an op-37 node with the arguments, in this order:
//   0 the known order: minus infinity before any expansion; after one to the
//     order N, N + 1 for the rules and N for a polynomial collected directly;
//     plus infinity when the list is the whole expansion. A request for an
//     order below it is answered at once;
//   1 the variable x (a name or any tree);
//   2 the point a (finite; an infinite point is rebuilt in 1/x on entry);
//   3 the coefficient list: (power, coefficient) pairs, highest power first,
//     no zero coefficient (see cas/calculus/integration/coef_list.h);
//   4 the expression being expanded;
//   5 optionally the direction: -1 from below, 1 from above.
// When an expansion fails the engine answers the undetermined node (op 88,
// no arguments) in place of the series node, which it frees; it never raises
// an error of its own.
#pragma once

#include <cstdint>

struct ExprNode;

// The argument slots of a series node.
enum : int {
  kSeriesKnownOrder = 0,
  kSeriesVariable = 1,
  kSeriesPoint = 2,
  kSeriesList = 3,
  kSeriesExpression = 4,
  kSeriesDirection = 5,
};

// A series node ready for its first expansion: known order minus infinity,
// an empty list, and the direction argument when direction is not 0 (-1 or
// 1). x, a and f are consumed.
ExprNode* CasMakeSeriesNode(ExprNode* x, ExprNode* a, ExprNode* f, int direction);

// Expands the series node (consumed) so that its list is complete at least up
// to the power order (an integer leaf, borrowed): the node back, or the
// undetermined node. sumFlag belongs to the caller's request; set it to 0
// before the first call.
ExprNode* CasSeriesExpand(ExprNode* series, const ExprNode* order, uint8_t* sumFlag);

// f is a Laurent polynomial in (x − a): collected directly, without the
// rules. Nothing is consumed.
bool CasSeriesIsLaurentPolynomial(const ExprNode* f, const ExprNode* x, const ExprNode* a);

// A copy of f with x replaced by x + a, evaluated and expanded when anything
// was replaced; for a = 0 the copy itself. Nothing is consumed.
ExprNode* CasShiftToPoint(const ExprNode* f, const ExprNode* x, const ExprNode* a);

// Fills a node that holds (x, a, list, f) without its known order (consumed,
// returned) with the collected Laurent polynomial: order (borrowed) is put in
// front as the known order; the pairs above it are removed (at an infinite
// point, the pairs below −order, the powers then negated: a series in 1/x).
ExprNode* CasSeriesOfPolynomial(ExprNode* node, const ExprNode* order);

// Removes the pairs above order (borrowed) from the front of the node's list;
// returns the node.
ExprNode* CasSeriesTruncate(ExprNode* series, const ExprNode* order);

// The lowest power of the list is negative (a pole).
bool CasSeriesStartsNegative(const ExprNode* series);
// Some pair's power is a fraction.
bool CasSeriesHasFractionPower(const ExprNode* series);
// Removes the pairs whose coefficient is zero from the node's list; returns the node.
ExprNode* CasSeriesDropZeroCoefs(ExprNode* series);
// A copy of the coefficient of power in the list (both borrowed), 0 when
// absent: walked from the front, stopping at the first smaller power.
ExprNode* CasSeriesCoef(const ExprNode* list, const ExprNode* power);

// The coefficient tidyings of the rules, each on a whole list in place
// (returned). Trig: every coefficient passed through the trigonometric form
// of its exponentials, its rectangular complex form and, holding a
// logarithm, the simplifier, each kept when smaller. ComplexPair: the
// rectangular complex form kept when smaller.
ExprNode* CasSeriesTidyTrig(ExprNode* list);
ExprNode* CasSeriesTidyComplexPair(ExprNode* list);
// One coefficient (consumed): evaluated and put over one denominator when
// it holds a fraction and is small.
ExprNode* CasSeriesTidyFractions(ExprNode* coef);

