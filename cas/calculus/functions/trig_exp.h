// Trigonometric and hyperbolic functions rewritten with exponentials, the
// inverse functions with logarithms, and exponentials split and written back
// as circular or hyperbolic functions: the layer that trigToExp, expToTrig,
// tExpand and tCollect share and that the simplifier, the solver and the
// calculus code call. The rewritings build nodes without evaluating them,
// flag them changed and evaluate only the changed paths once at the end.
#pragma once

struct ExprNode;

// The commands trigToExp (op 69) and expToTrig (op 68).
ExprNode* CasTrigToExp(ExprNode* node);
ExprNode* CasExpToTrig(ExprNode* node);
// The argument frame of trigToExp, expToTrig, tExpand and tCollect: a list
// or a matrix mapped, a matrix expression evaluated (43 when it does not
// reduce), strings refused and relations mapped over both sides. True when
// *node holds the final result.
bool CasTrigCommandFrame(ExprNode** node);
// The conversion of trigToExp without its frame (consumed): what the
// simplifier tries as a candidate.
ExprNode* CasTrigToExpConvert(ExprNode* t);

// e^(i·u), or e^(-i·u) when negative (u consumed); 201 when u holds the
// unsigned infinity.
ExprNode* CasTrigToExpPower(ExprNode* u, bool negative);
// One node rewritten (consumed): sin and cos always, tan with tanSwitch,
// sinh and cosh with hyperbolic, tanh with both; anything else unchanged.
// *changed is set when it was rewritten.
ExprNode* CasTrigToExpNode(ExprNode* node, bool tanSwitch, bool hyperbolic, bool* changed = nullptr);
// CasTrigToExpNode with both switches on, children first (consumed).
ExprNode* CasTrigToExpMap(ExprNode* t, bool* changed = nullptr);
// CasTrigToExpMap, then the changed paths evaluated again (consumed).
ExprNode* CasTrigToExpTree(ExprNode* t);
// Children first, tan(u) becomes sin(u)/cos(u) and tanh(u) sinh(u)/cosh(u) (consumed).
ExprNode* CasTanToSinCos(ExprNode* t);

// One inverse circular or hyperbolic function written with logarithms
// (consumed); arccosh of an argument that compares below -1 takes the form
// whose value is the principal one there. Anything else unchanged.
ExprNode* CasInverseToLogNode(ExprNode* node);
// The same over a tree, children first; the Tree form then evaluates the
// changed paths.
ExprNode* CasInverseToLogMap(ExprNode* t);
ExprNode* CasInverseToLogTree(ExprNode* t);

// sin and cos inside products and powers written with exponentials and the
// products multiplied out (consumed); sums and function arguments are not entered.
ExprNode* CasSinCosToExpExpand(ExprNode* t);
// CasSinCosToExpExpand, then the changed paths evaluated again.
ExprNode* CasSinCosToExpTree(ExprNode* t);
// Products and integer powers that hold e multiplied out, exponents of e expanded (consumed).
ExprNode* CasExpandExpProducts(ExprNode* t);
// Children first: e^(u+v) becomes e^u·e^v, e^((a+k·i)·x) with |k| > 1
// becomes e^(a·x)·(e^(±i·x))^|k| (consumed).
ExprNode* CasSplitExpPowers(ExprNode* t);
// The real and imaginary parts of an expression read off its form (t consumed;
// both results owned by the caller).
void CasSplitReIm(ExprNode* t, ExprNode** re, ExprNode** im);
// e^z (consumed) as e^a·(cos b + i·sin b), z = a + b·i; with hyperbolic
// e^a becomes cosh(a) + sinh(a). Any other node unchanged.
ExprNode* CasExpToTrigNode(ExprNode* node, bool hyperbolic);
// CasExpToTrigNode over a tree, children first, with the hyperbolic switch on or off.
ExprNode* CasExpToTrigHypMap(ExprNode* t);
ExprNode* CasExpToTrigMap(ExprNode* t);
// cosh(u) + sinh(u), each by its handler, the sum flagged changed (u consumed).
ExprNode* CasCoshPlusSinh(ExprNode* u);
// The first constant e of *t (pre-order) replaced by sinh(1) + cosh(1); false when there is none.
bool CasReplaceEByHyperbolic(ExprNode** t);
// CasExpToTrigHypMap, every lone e replaced, the changed paths evaluated (consumed).
ExprNode* CasExpToTrigTree(ExprNode* t);
