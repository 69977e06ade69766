// Factoring services that the simplifier's rules call.
#pragma once

struct ExprNode;

// e as a quotient of square-free forms, numerator and denominator apart:
// contents taken out and repeated factors gathered into powers, without
// splitting into irreducible factors (e consumed). Until polynomial
// factoring lands, e comes back as it is.
ExprNode* CasSquareFreeQuotient(ExprNode* e);
