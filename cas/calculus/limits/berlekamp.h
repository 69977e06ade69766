// Factorisation of a square-free monic polynomial modulo a small prime into
// its irreducible factors by Berlekamp's method.
#pragma once

#include <cstdint>

struct BigInt;
struct ExprNode;

// The irreducible factors of f modulo p as a list (op 7) of monic integer
// term lists; f alone when it is irreducible. f is a monic, square-free
// integer term list reduced modulo p, p a prime below 32768. Both consumed.
// Raises 4 above degree 32767 or when the n·n matrix does not fit.
ExprNode* CasBerlekampFactor(ExprNode* f, BigInt* p);

// The n·n residue matrix (engine memory, row-major, entry (row, column) at
// column + n·row) whose row i holds x^(p·i) modulo f in degrees 0 to n − 1;
// *n gets deg f. f not consumed; the caller frees the matrix with CasFree.
int16_t* CasBerlekampMatrix(const ExprNode* f, int16_t p, int* n);
// The same with 1 subtracted from every diagonal entry modulo p.
int16_t* CasBerlekampMatrixMinusI(const ExprNode* f, int16_t p, int* n);

// A basis of the vectors v with v·M = 0 modulo p as a list (op 7) of term
// lists, *count their number; the first one is the constant 1 when row 0 of M
// is zero. Frees the matrix.
ExprNode* CasModNullSpace(int n, int16_t* matrix, int* count, int16_t p);

// f with c added to its constant coefficient modulo p (f consumed).
ExprNode* CasPolyModAddConst(ExprNode* f, int16_t c, int16_t p);
