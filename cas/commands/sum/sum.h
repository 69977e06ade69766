// The sum and product commands over an integer index: their handlers, range
// checks and term-by-term evaluation (sum.cpp), closed forms of sums (known
// series, polynomial partial sums, binomial sums, Gosper's antidifference,
// telescoping: closed_sum.cpp, gosper.cpp) and of products (closed_product.cpp).
//
// Every routine consumes the trees it is handed except the index variable k
// and where it says otherwise. Closed-form routines report "no closed form"
// through *failed or the no-result leaf (op 88); of the engine errors only
// Break (code 1) leaves them.
#pragma once

struct ExprNode;

// --- Commands ---

// Handlers of op 40 (sum: f, k, a, b[, step]) and op 39 (product: f, k, a, b).
ExprNode* CasSigmaSum(ExprNode* node);
ExprNode* CasPiProduct(ExprNode* node);
// Their bodies: argument checks, reversed and fractional ranges, closed form,
// term-by-term fallback; a command without a rule comes back unevaluated.
ExprNode* CasEvalSum(ExprNode* node);
ExprNode* CasEvalProduct(ExprNode* node);

// Term by term: integer bounds within -255..255 exactly; otherwise b - a must
// be an integer leaf; long sums (a an integer, up to 32767 terms) are summed
// numerically after the first term, products take at most 256 factors.
// *failed (the result then 0, resp. 1) when the range is not usable.
ExprNode* CasSumExplicit(ExprNode* f, const ExprNode* k, ExprNode* a, ExprNode* b, bool* failed);
ExprNode* CasProductExplicit(ExprNode* f, const ExprNode* k, ExprNode* a, ExprNode* b, bool* failed);
// The stepped sum a, a+h, ... up to b.
ExprNode* CasSumWithStep(ExprNode* f, const ExprNode* k, ExprNode* a, ExprNode* b, ExprNode* h, bool* failed);

// 0 when both bounds are bound expressions, else 43 (nothing consumed).
int CasCheckSumBounds(const ExprNode* a, const ExprNode* b);
// Numbers, names, pi, e, infinity, and sums, products, powers of them.
bool CasIsBoundExpr(const ExprNode* t);
// The terms of a sum with equal denominators gathered over one denominator.
ExprNode* CasCombineLikeDenominators(ExprNode* t);

// --- Closed forms of sums ---

// The sum of f over [a, b] in closed form; retry is 1 when f was rewritten
// from sines and cosines into exponentials.
ExprNode* CasSumClosedForm(ExprNode* f, const ExprNode* k, ExprNode* a, ExprNode* b, bool* failed, int retry);
// The sum of f from a to plus infinity by the table of known series: the
// value and *code 1..12 (with split, 1 when some terms of a sum matched and
// *remainder the others, or null), or null with *code 0.
ExprNode* CasSumKnownSeries(ExprNode* f, const ExprNode* k, ExprNode* a, int* code, ExprNode** remainder, bool split);
// |B(n)|, n >= 0, as an exact integer or fraction leaf.
ExprNode* CasBernoulliAbs(int n);
// Numerator and denominator of a term (t consumed).
void CasSumSplitNumDen(ExprNode* t, ExprNode** num, ExprNode** den);
// 1 when the denominator of f vanishes at an integer of [a, b], 2 when
// solving it gave an error, else 0 (nothing consumed).
int CasHasPoleInRange(const ExprNode* f, const ExprNode* k, const ExprNode* a, const ExprNode* b);
// T(k) with T(k) - T(k-1) = f(k).
ExprNode* CasAntidifference(ExprNode* f, const ExprNode* k, bool* failed);
// A + B with -B(k+1) = A (or the roles swapped): B(1) + A(k).
ExprNode* CasTelescope(ExprNode* f, const ExprNode* k, bool* failed);
// Gosper's algorithm on f, and on each term of a sum f.
ExprNode* CasGosper(ExprNode* f, const ExprNode* k, bool* failed);
ExprNode* CasGosperTerms(ExprNode* f, const ExprNode* k, bool* failed);
// Gosper's normal form of the ratio A/B: *p, *q, *r with the ratio equal to
// (p(k)/p(k-1)) * q(k)/r(k) and no q(k), r(k + j) sharing a factor for j >= 0.
// Returns null, or an error node (Break) that ends the work.
ExprNode* CasGosperNormalForm(ExprNode* a, ExprNode* b, const ExprNode* k, ExprNode** p, ExprNode** q, ExprNode** r);
// (m + c)! for an integer |c| < 16 as m! times or divided by the c factors between.
ExprNode* CasExpandFactorialShift(ExprNode* t);
// Decimals, complex numbers and powers with non-integer exponents made opaque
// (op 89) for the polynomial work; powers whose exponent holds k rewritten.
ExprNode* CasWrapOpaque(ExprNode* t, const ExprNode* k);

// --- Closed forms of products ---

// In a product, the factorials of one base written through the one with the
// largest offset, so that their quotients cancel to polynomials.
ExprNode* CasMergeFactorialProducts(ExprNode* t);

ExprNode* CasProductClosedForm(ExprNode* f, const ExprNode* k, ExprNode* a, ExprNode* b, bool* failed);
// P(k) with P(k)/P(k-1) = f(k), or an error node (155: no rule; 1: Break).
ExprNode* CasIndefiniteProduct(ExprNode* f, const ExprNode* k);
ExprNode* CasIndefiniteProductLinear(ExprNode* f, const ExprNode* k);
ExprNode* CasIndefiniteProductPower(ExprNode* f, const ExprNode* k);
