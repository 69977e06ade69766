// Linear equations of order two and three: Euler equations, constant
// coefficients (with a right-hand side by variation of parameters),
// reduction of order and the normal-form substitution. Methods borrow e
// (y'' - f or y''' - f) and return the solution list, or null.
#pragma once

struct ExprNode;

// Euler, constant coefficients, reduction of order: the first solution in
// equation form, or null.
ExprNode* CasDSolveSecondOrder(const ExprNode* e, const ExprNode* x, const ExprNode* v);
// The substitution v = u·e^(-∫P/2) that removes the v' term, then the chain.
ExprNode* CasDSolveNormalForm2(const ExprNode* e, const ExprNode* x, const ExprNode* v);
ExprNode* CasDSolveEuler2(const ExprNode* e, const ExprNode* x, const ExprNode* v);
ExprNode* CasDSolveConstCoeff2(const ExprNode* e, const ExprNode* x, const ExprNode* v);
ExprNode* CasDSolveReduceOrder(const ExprNode* e, const ExprNode* x, const ExprNode* v);
// Euler, then constant coefficients; solved in equation form, else the
// unsolved form. Always a list.
ExprNode* CasDSolveThirdOrder(const ExprNode* e, const ExprNode* x, const ExprNode* v);
ExprNode* CasDSolveEuler3(const ExprNode* e, const ExprNode* x, const ExprNode* v);
ExprNode* CasDSolveConstCoeff3(const ExprNode* e, const ExprNode* x, const ExprNode* v);

// The particular part of an Euler equation of order two with the part R free
// of v (x²·v'' + ... = R), from the indicial roots r1, r2 (r2 null for a
// double root), by variation of parameters; borrowed arguments.
ExprNode* CasEulerParticular2(const ExprNode* r, const ExprNode* r1, const ExprNode* r2, const ExprNode* x);
// The particular part yp of the third-order equation with the part g free of
// v, from the roots of the characteristic cubic: three simple (r1, r2, r3),
// a simple r1 and a double r2 (r3 null), or a triple r1 (r2, r3 null); null
// without g.
ExprNode* CasParticular3(const ExprNode* g, const ExprNode* r1, const ExprNode* r2, const ExprNode* r3,
                         const ExprNode* x);
// One term e^(ri·x)·∫e^(−ri·x)·g/((ri − rj)(ri − rk)) dx of it.
ExprNode* CasParticular3Term(const ExprNode* g, const ExprNode* ri, const ExprNode* rj, const ExprNode* rk,
                             const ExprNode* x);
// Three basis functions (new trees in out) for three simple roots: a
// conjugate pair among them gives e^(αx)·cos(βx), e^(αx)·sin(βx).
void CasCubicBasis(const ExprNode* r1, const ExprNode* r2, const ExprNode* r3, const ExprNode* x, ExprNode* out[3]);
// {v = c·y1 + c'·y2 + c''·y3 − yp} from the characteristic cubic poly in x
// and the part g (null when none), or null when its roots are not found.
ExprNode* CasSolveCharacteristic3(const ExprNode* poly, const ExprNode* g, const ExprNode* x, const ExprNode* v);

// Roots r1 and r2 (borrowed) a conjugate pair α ± βi: true with *alpha, *beta (β ≥ 0 when known).
bool CasComplexPairParts(const ExprNode* r1, const ExprNode* r2, ExprNode** alpha, ExprNode** beta);
// t holds a complex number (op 6).
bool CasContainsComplexNumber(const ExprNode* t);
// t is free of x and v: both derivatives the integer 0.
bool CasIsConstantInXY(const ExprNode* t, const ExprNode* x, const ExprNode* v);
