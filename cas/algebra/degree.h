// Degree measures of expressions in a variable, without building a term list.
#pragma once

struct ExprNode;

// The degree of e in v (both borrowed): products add the degrees of their
// factors, sums take the greatest of their terms, a power with a non-negative
// integer exponent leaf multiplies the degree of its base (every other power
// 0), numbers 0; any other node 1 when it equals v or, when v is a list, one
// of its elements (the total degree), else 0.
int CasDegreeIn(const ExprNode* e, const ExprNode* v);
// The greatest CasDegreeIn over the variables of a list of {variable, value} pairs.
int CasMaxDegreeIn(const ExprNode* e, const ExprNode* pairs);
// How often s divides e by structure: −32767 for no e or the integer 0; sums
// their greatest term, products the sum of their factors (capped at 32767),
// a power its base's value times an exponent of one magnitude byte when the
// product stays within ±32766; a node equal to s gives 1 (with the
// approximation switch on, also a non-numeric node of s's op equal to s
// approximated); everything else 0.
int CasMultiplicity(const ExprNode* e, const ExprNode* s);
// One variable taken out of the list vars and returned: the one of least
// (Pick least) or greatest (Pick main) degree in e, the first on ties; a
// variable of degree 1 is taken at once. Null for an empty list.
ExprNode* CasPickLeastDegreeVar(const ExprNode* e, ExprNode* vars);
ExprNode* CasPickMainVar(const ExprNode* e, ExprNode* vars);
