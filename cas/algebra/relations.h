// Relations: the handlers of =, <, >, ≤, ≥ and ≠, and the comparison of two
// sides that decides them. A relation stays as written while it may hold and
// becomes a verdict only when the engine can decide it.
#pragma once

struct ExprNode;

// The evaluator's handlers (node consumed, arguments evaluated).
ExprNode* CasEqual(ExprNode* relation);
ExprNode* CasInequality(ExprNode* relation);
ExprNode* CasNotEqual(ExprNode* relation);

// a against b, neither consumed: 0 equal, 1 a greater, 2 a smaller, 3 undecided.
int CasCompareSides(const ExprNode* a, const ExprNode* b);

// The false verdict of a relation: "No Solution" (18), or "false" (247) while
// the symbolic restriction is set.
ExprNode* CasFalseVerdict();
int CasFalseVerdictCode();

// A special function (gamma-like, integrals, sums, ...) anywhere in t.
bool CasContainsSpecialFunction(const ExprNode* t);
