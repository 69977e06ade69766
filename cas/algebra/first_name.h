// The first name of a condition: the name a with-condition is about.
#pragma once

struct ExprNode;

// A copy of the first name leaf of t found depth first, first argument before
// the others (held values are not entered), or null when t holds none.
ExprNode* CasFirstVarName(const ExprNode* t);
