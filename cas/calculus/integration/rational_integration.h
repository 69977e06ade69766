// Integration of rational functions: polynomial part, partial fractions,
// logarithmic and arctangent terms.
#pragma once

struct ExprNode;

// The integrated part of the integrand (consumed) in x; the rest through
// *leftover. Null gives null with leftover 0.
ExprNode* CasIntegrateRational(ExprNode* integrand, const ExprNode* x, ExprNode** leftover);
