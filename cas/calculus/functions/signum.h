// Absolute value, sign and argument.
#pragma once

struct ExprNode;

// The signum of a number leaf (consumed): 1 or -1 for a non-zero real
// number; zero gives Undefined (201), or the node signum(0) while the
// signum-of-zero switch is on. Until the complex rules land a complex number
// gives the unevaluated signum node.
ExprNode* CasSignumOfNumber(ExprNode* number);

// The handler of signum nodes (consumed): numbers by CasSignumOfNumber, pi
// and e 1, an infinity by its direction, signum(signum(x)) = signum(x),
// abs(s) 1 when s is known not to vanish, a product factor by factor, a
// power of numbers through the signum of its base, anything whose sign is
// known 1 or -1; otherwise the node stays as written.
ExprNode* CasSignum(ExprNode* node);
