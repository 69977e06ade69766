// Small pieces the integration rules share: op numbers of the functions,
// "holds the variable", small integers, logarithms as the integrator builds
// them, linear arguments and the derivative of a borrowed tree.
#pragma once

struct ExprNode;

namespace integ {

constexpr int kSignum = 15, kAbs = 16, kLn = 19, kLog = 20;
constexpr int kSin = 21, kCos = 22, kTan = 23, kArcSin = 24, kArcCos = 25, kArcTan = 26;
constexpr int kSinh = 27, kCosh = 28, kTanh = 29, kArcSinh = 30, kArcCosh = 31, kArcTanh = 32;
constexpr int kHeaviside = 226, kDelta = 227, kPiecewise = 206, kIdentity = 119;

// t is or contains the variable x.
bool Holds(const ExprNode* t, const ExprNode* x);
// An integer leaf that fits 16 bits, with its value.
bool SmallInteger(const ExprNode* t, int* value);
// Real mode: logarithms the integrator builds take abs of their argument.
bool RealLogs();
// The signum and abs rules apply: real mode or set-up item 37.
bool SignRulesApply();
// ln(u), or ln(abs(u)) when absolute, built without evaluation (u consumed).
ExprNode* LnOf(ExprNode* u, bool absolute);
// u (borrowed) is a polynomial of degree 1 in x collected as a·x + b with a
// and b free of x: copies of a and b (b 0 when absent) through the outs.
bool LinearIn(const ExprNode* u, const ExprNode* x, ExprNode** a, ExprNode** b);
// The derivative of a copy of f in x.
ExprNode* Derivative(const ExprNode* f, const ExprNode* x);
// An argument of a function node of one argument (null otherwise).
const ExprNode* OnlyArg(const ExprNode* t);
// The terms of a sum (or the one term) integrated by a rule of one term: the
// sum of what the rule answers, the terms it leaves (null) summed into *rest.
// integrand consumed.
ExprNode* EachTerm(ExprNode* integrand, const ExprNode* x, ExprNode* (*rule)(const ExprNode*, const ExprNode*),
                   ExprNode** rest);

}  // namespace integ
