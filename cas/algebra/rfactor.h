// Factoring over the reals and over the Gaussian numbers: rFactor splits a
// polynomial in one name into linear factors with radicals and multiplies
// complex-conjugate pairs back into real quadratics; the complex factoring
// the factor driver calls when non-real results are allowed; and the
// finishing steps shared with factor (monic factors, factor signs).
#pragma once

#include <climits>

struct ExprNode;

// The handler of rFactor (op 80).
ExprNode* CasRFactor(ExprNode* node);

// e (consumed) factored over the reals. With exactly one variable the
// factors are linear or real quadratics; otherwise the ordinary factor
// driver runs (factor mode 2 when flag is set, else 1). Used by the solver
// and calculus code with flag 0.
ExprNode* CasFactorOverReals(ExprNode* e, int flag);
// Numerator and denominator of e (consumed) through CasFactorOverReals
// apart; a real-number numerator or denominator is not factored. A caller that
// keeps the quotient only below a cost passes it as below: null comes back, the
// denominator left unfactored, when the factored numerator alone shows the
// quotient cannot get under it.
ExprNode* CasRFactorQuotient(ExprNode* e, int flag, int below = INT_MAX);
// The non-real factors of a product (consumed) multiplied two at a time in
// the order found, each product in rectangular form; the real products join
// the real factors. What stays non-real is returned as one further factor.
ExprNode* CasPairConjugateFactors(ExprNode* product);
// A sum (consumed) factored over the Gaussian numbers: i stands in for a
// fresh name while the integer factoriser runs, then the linear-factor split
// is kept when it is smaller. Expects non-real results to be allowed.
ExprNode* CasFactorComplex(ExprNode* sum);
// Every sum factor holding the one kernel of e (consumed) divided by its
// leading coefficient, which moves in front.
ExprNode* CasMakeFactorsMonic(ExprNode* e);
// A non-integer expression (consumed) that still holds decimals after the
// integral ones became integers: over its numeric roots when the
// approximate-evaluation flag allows, else factored on fractions and given
// back monic with decimals.
ExprNode* CasFactorDecimalExpr(ExprNode* e);
// The factoring of a square-free sum (consumed) in its one kernel x
// (borrowed): the linear-factor split in factor mode 2 with non-real results
// off, numeric roots when approximating, the integer factoriser, and the
// complex factoring of each sum factor when non-real results are allowed.
ExprNode* CasFactorOneKernel(ExprNode* sum, const ExprNode* x);
// Sum factors of a product (consumed) that read as negative are negated,
// the product's sign carrying the count.
ExprNode* CasNormalizeFactorSigns(ExprNode* product);

// Whether the display sign test reads t (borrowed) as negative: numbers by
// their sign (a complex number by its real part, else its imaginary part), a
// product by its first factor, a sum without variables by its value, any
// other sum by its last term.
bool CasReadsAsNegative(const ExprNode* t);
