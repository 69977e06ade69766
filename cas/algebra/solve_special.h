// Factors of the equation solver with several kernels of one kind: absolute
// values split into their sign cases, sine and cosine through the tangent of
// the half angle, square roots taken apart by isolating and squaring.
#pragma once

struct ExprNode;
struct CasSolveWork;

// When factor (borrowed) is linear in one square root u^(1/2) holding x,
// a·u^(1/2) + b = 0 squared to a²·u − b² = 0 is added to the pending work
// and the solutions are marked for checking (the squaring may add some).
// False when factor has no such form.
// factor = a·u^(1/2) + b for the first square root u^(1/2) holding x, with a
// and b free of it (copies into *a, *b, *u); false otherwise.
bool CasIsolateSquareRoot(const ExprNode* factor, const ExprNode* x, ExprNode** a, ExprNode** b, ExprNode** u);
bool CasSolveRadicals(const ExprNode* factor, const ExprNode* x, CasSolveWork* work);
// The factor holds one to six abs(w) with w holding x, and (while non-real
// results are allowed) no such w holds another name or a complex number at
// x = 0.
bool CasAbsSolvable(const ExprNode* factor, const ExprNode* x);
// Every combination of abs(w) -> -w and abs(w) -> w goes to the pending work,
// the solutions marked for checking. With one abs, a case that vanishes
// identically (abs(x) = x) holds on a whole interval: the inequality between
// the two cases gives it. False (nothing done) when not CasAbsSolvable.
bool CasSolveAbsCases(const ExprNode* factor, const ExprNode* x, CasSolveWork* work);
// sin and cos of x (tan(u) first rewritten as sin(u)/cos(u)): in passes 0
// and 1, the trigonometric expansion with both functions is written in
// t = tan(u/2) and goes to the pending work; u = π, which t cannot show, is
// tested apart. With one function only the factor stays unsolved. False
// when x occurs outside sin, cos and tan.
bool CasSolveSinCos(const ExprNode* factor, const ExprNode* x, CasSolveWork* work, int pass);
// ln and log of x only (x nowhere else), two or more of them: E = 0 becomes
// b^E − 1 = 0 (b = 10 when only log occurs, else e), which the evaluator
// turns into the arguments' product form; solutions marked for checking,
// which removes those where a logarithm's argument is negative. False when
// the factor has another form or the exponential form still holds every
// logarithm.
bool CasSolveExpLog(const ExprNode* factor, const ExprNode* x, CasSolveWork* work);
// Powers c^(k·x + d) of one constant base only (after writing perfect
// powers 4 = 2², 8 = 2³ through their root): t = c^(g·x) for the common step
// g of the exponents makes the factor rational in t; each solution t = v
// gives c^(g·x) − v to the pending work. False when the kernels have
// another form or different bases.
bool CasSolvePowerKernels(const ExprNode* factor, const ExprNode* x, CasSolveWork* work);
