// The fourier (op 228) and invFourier (op 229) commands: one core that works
// forward (direction 0) or back (direction 1) under five conventions for the
// constants of the transform, and the term rules with their pairs.
//
// Convention n gives the parameters a and b; the forward transform is
// sqrt(|b|/(2π)^(1−a)) ∫ e^(i·b·w·t)·f(t) dt, the inverse
// sqrt(|b|/(2π)^(1+a)) ∫ e^(−i·b·w·t)·F(w) dw, both over the whole line.
//
// In the term rules t is the variable of the expression and w that of the
// result in both directions; d is the direction and a' is a forward, −a back.
#pragma once

struct ExprNode;

// The evaluator's handlers (node consumed).
ExprNode* CasFourier(ExprNode* node);
ExprNode* CasInvFourier(ExprNode* node);
// The node unchanged, or replaced by an error node.
ExprNode* CasCheckFourierArgs(ExprNode* node);
// The convention number (0 to 4) or a negative error code (−43, −16);
// raises 15 for a number beyond 16 bits.
int CasFourierType(const ExprNode* node);
// The parameters of convention n as new trees.
ExprNode* CasFourierParamA(int n);
ExprNode* CasFourierParamB(int n);
// sqrt(|b|)/sqrt((2π)^(1∓a)), evaluated; the two other forms give the same
// value as sqrt((2π)^(a'−1))·sqrt(|b|), with the square-root node or with
// the power 1/2.
ExprNode* CasFourierNorm(int n, int d);
ExprNode* CasFourierNormFactor(int n, int d);
ExprNode* CasFourierNormFactorPow(int n, int d);
// The transform of f (consumed) in x into y (borrowed).
ExprNode* CasFourierCore(ExprNode* f, const ExprNode* x, const ExprNode* y, int d, int n);
// Delta products sifted and deltas of polynomials split over their roots (consumed).
ExprNode* CasFourierDeltaPrepare(ExprNode* f, const ExprNode* x);
// Prepares *f in place; whether the forward transform is tried.
bool CasFourierPretest(ExprNode** f, const ExprNode* t, const ExprNode* w);
// A transform node whose result variable holds a name as its defining
// integral times the convention factor; others unchanged (consumed).
ExprNode* CasFourierToIntegral(ExprNode* node);
// The shorter of the result and its trigonometric form (consumed).
ExprNode* CasFourierSimplest(ExprNode* R);
// The shortest of the result, its exponential and its trigonometric forms.
ExprNode* CasInvFourierSimplest(ExprNode* R);
// fourier or invFourier (by d) of f with copies of x, y and the number n,
// flagged evaluated (f consumed).
ExprNode* CasFourierUneval(ExprNode* f, const ExprNode* x, const ExprNode* y, int d, int n);

// --- Term rules (fourier_rules.cpp): each consumes the term ---

ExprNode* CasFourierTerm(ExprNode* F, const ExprNode* t, const ExprNode* w, int d, int n);
ExprNode* CasFourierPowerRules(ExprNode* F, const ExprNode* t, const ExprNode* w, int d, int n);
ExprNode* CasFourierGaussian(ExprNode* F, const ExprNode* t, const ExprNode* w, int d, int n);
ExprNode* CasFourierAbsExp(ExprNode* F, const ExprNode* t, const ExprNode* w, int d, int n);
ExprNode* CasFourierTimesPower(ExprNode* F, const ExprNode* t, const ExprNode* w, int d, int n);
ExprNode* CasFourierRational(ExprNode* F, const ExprNode* t, const ExprNode* w, int d, int n);
ExprNode* CasFourierHeavisideExp(ExprNode* F, const ExprNode* t, const ExprNode* w, int d, int n);
ExprNode* CasFourierPolynomial(ExprNode* F, const ExprNode* t, const ExprNode* w, int d, int n);
ExprNode* CasFourierSignum(ExprNode* F, const ExprNode* t, const ExprNode* w, int d, int n);
ExprNode* CasFourierAbs(ExprNode* F, const ExprNode* t, const ExprNode* w, int d, int n);
ExprNode* CasFourierLog(ExprNode* F, const ExprNode* t, const ExprNode* w, int d, int n);
ExprNode* CasFourierDerivative(ExprNode* F, const ExprNode* t, const ExprNode* w, int d, int n);
ExprNode* CasFourierHeaviside(ExprNode* F, const ExprNode* t, const ExprNode* w, int d, int n);
ExprNode* CasFourierDelta(ExprNode* F, const ExprNode* t, const ExprNode* w, int d, int n);
ExprNode* CasFourierOfFourier(ExprNode* F, const ExprNode* t, const ExprNode* w, int d, int n);

// The pair constants.
ExprNode* CasFourierPolyFactor(int n, int k, int d);
ExprNode* CasFourierDeltaFactor(int n, int k, int d);
ExprNode* CasFourierStepDeltaFactor(int n, int d);
ExprNode* CasFourierStepPoleFactor(int n, int d);
