// The condition operator "|": an expression evaluated under a condition.
// Equations whose left side is a name substitute a value; other relations are
// assumptions combined with relation results; truth values keep or reject
// the expression; lists and and-combinations apply all their conditions.
#pragma once

struct ExprNode;

// The handler of op 79 (node consumed).
ExprNode* CasWith(ExprNode* node);
// Prepares a with-node before its arguments are evaluated (consumed): free
// names given by equations are substituted, and names bounded by an
// inequality are flagged positive or negative throughout the expression.
ExprNode* CasWithPrepare(ExprNode* node);
// e with the equation's left side replaced by its right side (both consumed);
// 43 for a condition that is not an equation or a relation as right side.
ExprNode* CasWithSubstitute(ExprNode* e, ExprNode* equation);
// e under the condition c, not an equation (both consumed): lists element by
// element, a relation result combined with c (18 when they contradict).
ExprNode* CasWithAssume(ExprNode* e, ExprNode* c);
// Appends the simple conditions of c (consumed), flattening lists and
// and-combinations depth first, to list; an inequality is turned round so
// that a name stands on its left.
void CasCollectConditions(ExprNode* c, ExprNode* list);
