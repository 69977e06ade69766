// The rewriting of sums with trigonometric and complex terms that the limit
// of a sum and the integrator's Heaviside and derivative-divides rules try.
#pragma once

struct ExprNode;

// t (consumed) rewritten; until the rewriting rules land it is only
// evaluated again, so callers see the same value in its simplified form.
ExprNode* CasRewriteSum(ExprNode* t);
