// rand and randList: random decimals, fractions and integers from the
// decimal random generator.
#pragma once

struct ExprNode;

// rand() (a value between 0 and 1: a decimal in Decimal mode, else its exact
// fraction) and rand(a, b) (an integer from a to b, both included; the
// bounds must be integers with a < b and |a|, |b|, b - a below 10^10) (op 209).
ExprNode* CasRand(ExprNode* node);
// randList(n[, a, b]): n draws of rand, in the order drawn (op 221).
ExprNode* CasRandList(ExprNode* node);
