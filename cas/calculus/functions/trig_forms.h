// Trigonometric expansion and collection: the commands tExpand (op 64) and
// tCollect (op 63) and the rewriting cores behind them, which the simplifier,
// the solver and the calculus code call directly. Sines and cosines go
// through exponentials (trig_exp.h); the tangent has formulas of its own.
#pragma once

struct ExprNode;

ExprNode* CasTExpand(ExprNode* node);
ExprNode* CasTCollect(ExprNode* node);

// Sines and cosines of sums and integer multiples as polynomials in sines and
// cosines of the plain angles, tangents as quotients of polynomials in
// tangents (consumed). The core runs in expand mode 2 and evaluates its result;
// the Assist form keeps pi out of the arguments and evaluates nothing at the end.
ExprNode* CasTExpandCore(ExprNode* t);
ExprNode* CasTExpandCoreAssist(ExprNode* t);
// The recursive expansion (consumed).
ExprNode* CasTrigExpandTree(ExprNode* t);
ExprNode* CasTrigExpandTreeAssist(ExprNode* t);
// tan(u1 + ... + un) and tan(n·u) as quotients of polynomials in the
// tangents of the parts (consumed). A multiple above 32767, or one whose
// binomial coefficients pass the integer range, comes back unchanged.
ExprNode* CasTanOfSum(ExprNode* node);
ExprNode* CasTanOfMultiple(ExprNode* node);
// The elementary symmetric polynomial of the given degree in the arguments
// of node from index start on, as a sum built without simplification; degree
// 0 gives 1 (node borrowed).
ExprNode* CasElementarySymmetric(const ExprNode* node, int start, int degree);

// Products and integer powers of sines and cosines collected into sums of
// sines and cosines of combined angles, over one denominator (consumed). The
// Plain form is the variant the Laplace transform uses; the Assist form
// keeps pi out of the arguments and evaluates nothing at the end.
ExprNode* CasTCollectTree(ExprNode* t);
ExprNode* CasTCollectTreePlain(ExprNode* t);
// Notes in the calculation memo that collected, an answer of CasTCollectTree, collects to
// itself in the present engine state (a collected tree has nothing left to collect); a
// tree without circular or hyperbolic functions, a quotient and a tree with complex
// numbers are not noted.
void CasTCollectKnown(const ExprNode* collected);
ExprNode* CasTCollectTreeAssist(ExprNode* t);
// The recursive collection (consumed).
ExprNode* CasTCollectWalk(ExprNode* t);
ExprNode* CasTCollectWalkPlain(ExprNode* t);
// One product or power collected (consumed); anything else unchanged. In Real
// mode a result that is not real leaves the node as it was.
ExprNode* CasTCollectNode(ExprNode* t);
// An integer power of sin, cos or tan (powers of such powers included), or a
// sum or product of two or more arguments one of which is sin, cos or tan or
// passes this test.
bool CasHasTrigFactor(const ExprNode* t);
// sin, cos or tan.
bool CasIsTrigOp(const ExprNode* n);

// Protections of the rewriting (each consumes its tree): complex numbers
// a+b·i become a + op10(b) and infinities op89(infinity), and back; pi inside
// the arguments of the circular and hyperbolic functions becomes the
// temporary name "0", and back. *locked tells whether the name was entered
// in the table of names in use (only when it was free); the restore takes it
// out again.
ExprNode* CasHideComplexInfinity(ExprNode* t);
ExprNode* CasRestoreComplexInfinity(ExprNode* t);
ExprNode* CasHidePiInTrig(ExprNode* t, bool* locked);
ExprNode* CasRestorePiInTrig(ExprNode* t, bool* locked);
