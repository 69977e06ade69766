// fMin (op 199) and fMax (op 200): the least or greatest value of an
// expression in one variable over the real line or between two bounds. An
// exact search (derivative, solver, limits) runs first; whatever it cannot
// settle goes to the numeric extremum search of the applications, reached
// through the engine's table of numeric services.
//
// Results: {MinValue = v, x = p1, x = p2, ...} ("MaxValue" for fMax), with
// x = x when every x gives v; {f} when nothing could be settled.
#pragma once

struct ExprNode;

constexpr int kOpFMinCommand = 199;
constexpr int kOpFMaxCommand = 200;

// The handler of both ops (node consumed); isMin 1 for fMin, 0 for fMax.
ExprNode* CasFMinFMax(ExprNode* node, int isMin);
// The argument forms and the search; CasFMinFMax returns its result.
ExprNode* CasFMinFMaxCore(ExprNode* node, int isMin);

// A first argument f | condition (repeatedly) turned into f and the bounds
// of arguments 3 and 4 (node changed in place and returned).
ExprNode* CasFMinApplyCondition(ExprNode* node);
// Narrows *lower or *upper (owned) by one condition on x (borrowed): x < c,
// x <= c, c > x and c >= x bound from above; c < x, c <= x, x > c and x >= c
// from below; an "and" applies both sides. A bound moves only inwards; an
// infinite bound, or one that cannot be compared with c, takes c.
void CasFMinNarrowBounds(const ExprNode* condition, const ExprNode* x, ExprNode** lower, ExprNode** upper);

// The numeric search of f in x (all borrowed) between lower and upper with
// precision n (1 to 9): the result list, {f} when the search cannot run or
// settle, or an error node. Raises 4 when the search runs out of memory.
ExprNode* CasFMinNumeric(const ExprNode* f, const ExprNode* x, const ExprNode* lower, const ExprNode* upper, int n,
                         int isMin);
// The value of f at x = point (borrowed): by substitution, or by the limits
// of CasFMinEdgeLimit where substitution gives an error or an infinity.
// Error 17 when the value leaves the real numbers in Real mode, 201 when no
// limit settles it.
ExprNode* CasFMinValueAt(const ExprNode* f, const ExprNode* x, const ExprNode* point, int isMin);
// The limit of f at x = point (borrowed): at an infinity the one limit; at a
// finite point the two one-sided limits, equal ones giving that value, a
// favourable infinity on the left winning, else the right limit.
ExprNode* CasFMinEdgeLimit(const ExprNode* f, const ExprNode* x, const ExprNode* point, int isMin);
// The name leaf MinValue (isMin) or MaxValue.
ExprNode* CasFMinResultName(int isMin);

// The real solutions x = value of a solve result (consumed) appended to
// solutions; the equations left unsolved appended to unsolved. An equation
// signum(u) = c is solved again for x.
void CasFMinCleanSolutions(ExprNode* result, const ExprNode* x, ExprNode* solutions, ExprNode* unsolved);
// The real roots of the unsolved equations (consumed) appended to solutions
// as x = value through the polynomial root finder, when each is a polynomial
// in x and their degrees add up to at most 30: 1. Otherwise, or when the
// root finder cannot answer: 0 (nothing appended).
int CasFMinSolvePolyFactors(ExprNode* unsolved, const ExprNode* x, ExprNode* solutions);

// Periodic families (places holding constn) between two bounds. Both append
// to out the place (borrowed) itself, or its members in range (at most 101,
// else the family whole), or nothing. 1 done; 0 when the range of the family
// cannot be found; -1 when a solve failed. Plain places are appended when
// they lie within the interval. The closed test keeps the bounds, the open
// one excludes them.
int CasFMinInClosedInterval(const ExprNode* place, const ExprNode* lower, const ExprNode* upper, ExprNode* out);
int CasFMinInOpenInterval(const ExprNode* place, const ExprNode* lower, const ExprNode* upper, ExprNode* out);

// Replaces the first constn node of *t in prefix order by a copy of
// replacement: 1, the old node freed; 0 when *t holds none.
int CasReplaceFirstConstn(ExprNode** t, const ExprNode* replacement);
// The same, handing out the replaced constn node instead (null when none).
ExprNode* CasTakeFirstConstn(ExprNode** t, const ExprNode* replacement);
// 1 when t (borrowed) holds at least one constn node and all are equal trees.
int CasConstnAllEqual(const ExprNode* t);
