// Solving inequalities for one variable.
#pragma once

#include <vector>

struct ExprNode;

// The solutions of relation (an inequality, consumed) for x (borrowed): a
// list of intervals ({x = x} for every x, the empty list for none),
// Undefined when the relation holds an infinity, or the relation itself when
// it cannot be solved (a parameter that is not linear, a zero the solver
// leaves, too many critical points).
ExprNode* CasSolveInequality(ExprNode* relation, const ExprNode* x);
// The expressions (copies, appended) whose zeros bound the real domain of e
// in x: the bases of its roots and of its negative powers, w + 1 and w - 1
// for arcsin(w), arccos(w) and arctanh(w). *included (when given) receives,
// in step, whether those zeros belong to the domain: a root's zero and the
// bounds of arcsin and arccos do; a pole and arctanh's bounds do not.
void CasDomainCriticalPoints(const ExprNode* e, const ExprNode* x, std::vector<ExprNode*>* boundaries,
                             std::vector<bool>* included = nullptr);
// The parts of a solution list (consumed) in interval order: the last one,
// when unbounded above and after others, mirrored to read c < x.
ExprNode* CasSortDisjunction(ExprNode* parts, const ExprNode* x);
