// Absolute value and argument: the handlers of abs (op 16) and arg (op 17),
// and the Pythagorean clean-up their rectangular paths share with signum.
#pragma once

struct ExprNode;

ExprNode* CasAbs(ExprNode* node);
ExprNode* CasArg(ExprNode* node);
// Bottom-up over the whole tree (consumed): in every sum, sin(u)^2 and a later
// cos(u)^2 become 1 and 0; a sum so changed is evaluated again.
ExprNode* CasApplyPythagoras(ExprNode* t);
