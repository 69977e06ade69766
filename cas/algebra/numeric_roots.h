// The numeric roots of a one-name polynomial, as the solver's numeric
// layer finds them.
#pragma once

struct ExprNode;

// The roots of the polynomial p (consumed) of degree n in x (borrowed) as a
// list of equations x = root, an empty list, or an error node; with realOnly
// only the real roots. Until the numeric polynomial solver is part of the
// engine this answers 27 ("Can't Solve!"), which its callers read as "not
// found".
ExprNode* CasNumericRoots(ExprNode* p, const ExprNode* x, int n, bool realOnly);
