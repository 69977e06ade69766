// An expression written as one quotient: numerator and denominator taken
// apart, each simplified, and divided again.
#pragma once

struct ExprNode;

// t (consumed) as numerator / denominator, each part re-evaluated and
// simplified before the division; an error node comes back as it is.
ExprNode* CasSimplifyQuotient(ExprNode* t);
