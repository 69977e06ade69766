// The taylor command: the Taylor polynomial of an expression about a point.
#pragma once

struct ExprNode;

// The handler of taylor(f, x, N[, a]) (op 37): the polynomial in (x − a) up
// to the power N, or the command left unevaluated (flagged evaluated) when no
// method can build it; a relation or a matrix expression gives 43.
ExprNode* CasTaylor(ExprNode* node);
// The polynomial from the coefficients of the series engine (node consumed
// on success), or the command node unchanged when the engine cannot expand,
// finds a pole or a fraction power, or the result is not real in Real mode.
ExprNode* CasTaylorBySeries(ExprNode* node);
// The polynomial from N successive derivatives at the point (node consumed
// on success), or the command node unchanged when a derivative cannot be
// taken or evaluated there.
ExprNode* CasTaylorByDerivatives(ExprNode* node);
