// Relations: the handlers of equations and not-equals.
#pragma once

struct ExprNode;

// The equation and not-equal handlers (node consumed). Until the relation
// rules land a relation is kept as it is.
ExprNode* CasEqual(ExprNode* relation);
ExprNode* CasNotEqual(ExprNode* relation);
