// Complex parts, signs and numeric logarithms: the small numeric and
// structural operations that the abs, signum, arg, ln and log handlers, the
// numeric powers of complex numbers, the solver and simplify share.
#pragma once

struct ExprNode;

// --- Signs ---

// 1 positive, -1 negative, 0 open. A name answers from its name flags; a
// numeric tree that cannot be complex by its known sign, else by its
// approximate comparison with 0. *mayBeComplex (may be null) reports whether
// the tree may take a non-real value. t is not consumed.
int CasSignClassInt(ExprNode* t, bool* mayBeComplex);
// A signum node (consumed): 1 or -1 when the sign class of its argument
// decides (the BySignClass form) or when its argument is known positive or
// negative (the ByKnownSign form); else the node.
ExprNode* CasSignumBySignClass(ExprNode* node);
ExprNode* CasSignumByKnownSign(ExprNode* node);

// --- Modulus and argument of numbers (each consumes its operand) ---

// |z| of a number leaf: a complex number with an integer-0 part by the other
// part's absolute value, else (re^2 + im^2)^(1/2); real numbers by their
// absolute value.
ExprNode* CasModulus(ExprNode* z);
// (pi/2)·(1 - signum(x)) of a real value: 0 positive, pi negative; 0 is Undefined.
ExprNode* CasArgOfReal(ExprNode* x);
// The quadrant-correct angle of a complex number with a non-zero imaginary
// part, else CasArgOfReal of the real value.
ExprNode* CasArgOfNumber(ExprNode* z);
// A complex number occurs and no name, string, const or constn.
bool CasIsNumericComplex(const ExprNode* t);

// --- Real and imaginary parts of an expression in rectangular form (consumed) ---

ExprNode* CasRealPart(ExprNode* t);
ExprNode* CasImagPart(ExprNode* t);

// The angle moved by whole turns into the interval from -pi to pi (consumed);
// a value that cannot be approximated comes back unchanged.
ExprNode* CasReduceAngle(ExprNode* t);

// --- Numeric logarithm and exponential (consumed) ---

// ln of a decimal or complex number: the decimal e gives exactly 1, 0 is
// Undefined, a negative decimal is Non-Real in Calc in Real mode and
// otherwise the logarithm of x + 0i; any other node comes back unchanged.
ExprNode* CasLnNumber(ExprNode* x);
// ln|z| + i·arg z and log10|z| + i·arg z/ln 10 of a complex number, both parts decimal.
ExprNode* CasLnComplex(ExprNode* z);
ExprNode* CasLog10Complex(ExprNode* z);
// e^z of a decimal or complex number (an error node comes back as it is);
// any other node comes back unchanged.
ExprNode* CasExpNumber(ExprNode* z);
