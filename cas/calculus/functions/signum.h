// Absolute value, sign and argument.
#pragma once

struct ExprNode;

// The signum of a number leaf (consumed): 1 or -1 for a non-zero real
// number; zero gives Undefined (201), or the node signum(0) while the
// signum-of-zero switch is on. Until the complex rules land a complex number
// gives the unevaluated signum node.
ExprNode* CasSignumOfNumber(ExprNode* number);
