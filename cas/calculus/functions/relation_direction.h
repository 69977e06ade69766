// The direction of an inequality, for the checks that chain relations.
#pragma once

struct ExprNode;

// -1 for "<" and less-or-equal, +1 for ">" and greater-or-equal, 0 for any
// other node (null included).
int CasRelationDirection(const ExprNode* relation);
