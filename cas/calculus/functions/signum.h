// Absolute value, sign and argument.
#pragma once

struct ExprNode;

// The signum of a number leaf (consumed): 1 or -1 for a non-zero real
// number; zero gives Undefined (201), or the node signum(0) while the
// signum-of-zero switch is on; a complex number z gives z/|z|, snapped to
// ±1 or ±i when a decimal quotient reads so.
ExprNode* CasSignumOfNumber(ExprNode* number);

// The handler of signum nodes (consumed): numbers by CasSignumOfNumber, pi
// and e 1, an infinity by its direction, signum(signum(x)) = signum(x),
// abs(s) 1 when s is known not to vanish, a product factor by factor, a
// power of numbers through the signum of its base, anything whose sign is
// known 1 or -1; otherwise the node stays as written.
ExprNode* CasSignum(ExprNode* node);

// While set, signum of zero stays unevaluated instead of failing with 201 (the
// derivative command sets it around the substitution of a point); the
// engine's reset before each calculation clears it.
int CasSignumHoldZero();
void CasSetSignumHoldZero(int on);
