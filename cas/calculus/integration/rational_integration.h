// Integration of rational functions: polynomial part, partial fractions,
// logarithmic and arctangent terms.
#pragma once

struct ExprNode;

// The integrated part of the integrand in x; the rest through *leftover.
// Both the integrand and the variable are consumed (callers pass a copy of
// theirs). Null gives null with leftover 0.
ExprNode* CasIntegrateRational(ExprNode* integrand, ExprNode* x, ExprNode** leftover);

// Nested passes of the partial fractions through a Hermite rest under way (part of the
// state the calculation memo keys its answers by).
int CasRationalRestPasses();
