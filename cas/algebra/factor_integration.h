// The factoring of a denominator for partial fractions, as the integrator,
// the transforms and expand with a variable need it.
#pragma once

struct ExprNode;

// e (consumed) factored for partial fractions in x (borrowed): a sum is
// expanded first; with both ln and log present every log(u) becomes
// ln(u)/ln(10) and only the square-free form is taken; otherwise the factor
// driver. While the linear-factor word (CasGetRootFactorMode) is set, a
// polynomial of degree below 4 in the one name x is split into linear factors
// through its roots when that split is available and stays real. The word is
// cleared at the end; a sum factor whose leading coefficient in x is negative
// is negated, the sign carried by the product.
ExprNode* CasFactorForIntegration(ExprNode* e, const ExprNode* x);
