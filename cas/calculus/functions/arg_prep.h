// Command argument preparation and the shared predicates of the function handlers.
#pragma once

struct ExprNode;

// The tree reads as negative (a negative number, a product with a negative coefficient, ...).
bool CasHasNegativeSign(const ExprNode* t);
