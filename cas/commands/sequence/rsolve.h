// rSolve: the general term of a sequence a, b or c given by a recurrence in n
// and its initial values.
#pragma once

struct ExprNode;

// Handler of op 197: rSolve(recurrence, condition) or rSolve(recurrence,
// condition 1, condition 2), the conditions naming one sequence. Answers the
// list {a_n = T(n)} in the letter the user wrote, the recurrence unsolved in
// a list when no method applies, or an error node. Consumes node.
ExprNode* CasRSolve(ExprNode* node);

// The first of k, x, y, z (then k again) that t does not hold: the summation
// index of a solver.
ExprNode* CasRecFreshIndexName(const ExprNode* t);

// a_n for the first-order linear recurrence a_{n+1} = R (R holds a_n, n and
// no other term), from the value v at n0: p·a_n + q with p free of n, summed
// through the sum command. Null when R is not of that form or the sum has
// no closed form. Nothing is consumed.
ExprNode* CasRecSolveLinear1(const ExprNode* r, const ExprNode* v, int n0);
