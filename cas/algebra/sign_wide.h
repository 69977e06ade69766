// Wider sign tests for choosing between closed forms: a complex number
// counts by its real part, powers and products by their parts.
#pragma once

struct ExprNode;

// CasIsKnownPositive, or else: a complex number with a known positive real
// part, a power of such a base, a product of such factors (t borrowed).
bool CasIsKnownPositiveWide(const ExprNode* t);
// −1 times a copy of t, distributed over a sum, passes CasIsKnownPositiveWide.
bool CasIsKnownNegativeWide(const ExprNode* t);
