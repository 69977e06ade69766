// The integral command (op 35): argument checks, equations side by side,
// lists element by element, the bounds, the preparation of the integrand,
// the symbolic attempt through the integration core, its fallbacks and the
// numeric fallback of a definite integral. What cannot be integrated stays
// as the integral node, flagged evaluated.
#pragma once

struct ExprNode;

// The evaluator's handler of op 35 (node consumed): the application-evaluation
// flag off for the integration; 27 when the symbolic block is in force and
// an integral is left in the result.
ExprNode* CasIntegral(ExprNode* node);
// The worker (node consumed): the antiderivative, the value of a definite
// integral, an error node, a list or matrix of results, or the integral node
// flagged evaluated. The differential-equation solver calls it directly.
ExprNode* CasIntegrateNode(ExprNode* node);
// The symbolic attempt on a prepared node (consumed).
ExprNode* CasIntegralSymbolic(ExprNode* node);
// [integrated part, leftover] of f in x (both consumed); [f·x, 0] when f does
// not hold x; null for a null f. The leftover 0 means the antiderivative is complete.
ExprNode* CasIntegrateToPair(ExprNode* f, ExprNode* x);

// --- Preparation of the integrand ---

// In a product holding log, every log factor becomes ln in place; the
// product of one 1/ln(10) per changed factor (1 when none) is returned.
ExprNode* CasLogFactorsToLn(ExprNode* f);
// arcsin(sin u), arccos(cos u) and arctan(tan u) become u, bottom-up
// (consumed); *changed tells whether any did.
ExprNode* CasRewriteInverseTrig(ExprNode* f, bool* changed = nullptr);
// A power with the exponent 1/2 or -1/2 stands in f.
bool CasHasHalfPower(const ExprNode* f);
// b^(n + s) with b a known positive number and n an integer becomes b^n·b^s,
// bottom-up (consumed); the power simplifier's split-exponent mode is
// switched on.
ExprNode* CasSplitNumericPowerSums(ExprNode* f);
// e^u with a complex number in u stands in f.
bool CasHasComplexExp(const ExprNode* f);
// Some product in f holds such an e^u and a sin or cos.
bool CasHasExpTrigProduct(const ExprNode* f);
// f holds sin, cos or tan, e and a complex number, and its expanded form a
// product of a complex exponential and a sine or cosine.
bool CasMixesExpAndTrig(const ExprNode* f);
// The integrand collected in tan(x): some term of non-zero power has a
// coefficient holding cos or e, or the last power is not an integer.
bool CasTanRewriteHelps(const ExprNode* node);
// The terms of a sum holding both sin and cos (-1 as soon as one also holds
// e); any other node 1, -1 or 0 by the same test.
int CasCountSinCosTerms(const ExprNode* f);
