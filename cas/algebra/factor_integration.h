// The factoring of a denominator for partial fractions, as the integrator,
// the transforms and expand with a variable need it.
#pragma once

struct ExprNode;

// e (consumed) factored for partial fractions in x (borrowed): a sum is
// expanded first; with both ln and log present every log(u) becomes
// ln(u)/ln(10) and only the square-free form is taken; otherwise the factor
// driver. While the linear-factor word (CasGetRootFactorMode) is set, a
// polynomial of degree 1 to 3 in the one name x is split into linear factors
// through its roots, non-real results allowed meanwhile; when the word is 2
// or non-real results were off, conjugate pairs are multiplied back and the
// rational factorisation is kept if anything non-real remains. The word is
// cleared at the end; the factor signs are normalised.
ExprNode* CasFactorForIntegration(ExprNode* e, const ExprNode* x);
