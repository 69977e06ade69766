// Re-evaluation of built trees: in Assist mode the trees that commands build
// are evaluated again bottom-up by the builders that keep them as written,
// and lists of equations are substituted into trees.
#pragma once

struct ExprNode;

// Evaluates a built tree again (consumed). In Assist mode nodes flagged
// evaluated are left alone, arithmetic nodes are rebuilt by the assist-mode
// builders, commands go to their handlers; in Alg mode it is evaluation.
ExprNode* CasReevaluateTree(ExprNode* t);
// One node whose arguments are already re-evaluated (consumed), by its op.
ExprNode* CasReevaluateNode(ExprNode* n);
// t with the left side of every equation of the list replaced by its right
// side (both consumed); an element that is no equation gives error 43.
ExprNode* CasSubstituteEquations(ExprNode* t, ExprNode* equations);
// The substitution node (op 55: an expression, then equations; consumed).
ExprNode* CasSubstituteNode(ExprNode* n);
// The expand node re-evaluated in Assist mode: multiplied out bottom-up with
// the assist-mode builders, so nothing else is simplified (consumed).
ExprNode* CasExpandAssist(ExprNode* n);
