// Partial fractions of a rational expression in one variable.
#pragma once

struct ExprNode;

// e decomposed into partial fractions in v (e consumed, v not). Until the
// decomposition lands, e comes back as it is, as it does when e does not hold
// v in its terms.
ExprNode* CasPartialFractions(ExprNode* e, const ExprNode* v);
