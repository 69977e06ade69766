// What kind of argument a command is given, where the kind alone decides.
#pragma once

struct ExprNode;

// t (borrowed) cannot stand as an algebraic factor: a string, a list, a
// matrix, a relation or relation result, or an expression holding a logical
// operator (and, or, not, xor). factorOut refuses such a factor with 43.
bool CasIsNonAlgebraicArg(const ExprNode* t);
