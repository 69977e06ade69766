// The numeric eigenvalue method on decimal matrices: Householder reduction to
// Hessenberg form, then Francis double-shift sweeps with deflation, an
// exceptional Givens step when the sweeps stall, and 2×2 blocks in closed form.
// Work is done on complex decimals (the engine's own decimal arithmetic), so
// real and complex matrices take the same road.
#pragma once

#include <vector>

#include "numtext/decimal.h"

struct ExprNode;

// A complex decimal of the numeric method; a real number has im zero.
struct CasCx {
  DecimalNumber re;
  DecimalNumber im;
};
using CasCxGrid = std::vector<std::vector<CasCx>>;

// Arithmetic on CasCx; a result that is not finite raises its engine code.
CasCx CasCxAdd(const CasCx& a, const CasCx& b);
CasCx CasCxSub(const CasCx& a, const CasCx& b);
CasCx CasCxMul(const CasCx& a, const CasCx& b);
CasCx CasCxDiv(const CasCx& a, const CasCx& b);
CasCx CasCxConj(const CasCx& a);
CasCx CasCxSqrt(const CasCx& a);  // principal square root
DecimalNumber CasCxAbs(const CasCx& a);  // the modulus, on scaled parts
DecimalNumber CasCxAbs2(const CasCx& a);  // re² + im²
bool CasCxIsZero(const CasCx& a);
CasCx CasCxReal(const DecimalNumber& x);

// A decimal or complex-of-decimals leaf as a CasCx; false for anything else.
bool CasCxFromNode(const ExprNode* t, CasCx* out);
// A decimal leaf when the imaginary part is zero, else a complex node.
ExprNode* CasCxToNode(const CasCx& z);
// The grid of an approximated square matrix; false when an entry is not a
// decimal or complex number of decimals.
bool CasCxGridFromMatrix(const ExprNode* m, CasCxGrid* out);

// Unsorted eigenvalues of A (n×n) as a list of decimal leaves and complex
// nodes; blocks that do not converge within 29 sweeps without progress give
// nothing, so the list may be shorter than n.
ExprNode* CasHessenbergQrEigen(const CasCxGrid& a, int n);

// The steps, exposed for tests. All work in place on square grids.
void CasHessenbergReduce(CasCxGrid& h);
void CasFrancisDoubleStep(CasCxGrid& h);
void CasGivensQrStep(CasCxGrid& h);
// Sets the negligible subdiagonal entries to zero and returns their positions
// i − 1 (0-based row of the entry above). Negligible is below 1E-12 of the two
// diagonal neighbours' moduli, or with loose set, below 1E-6 absolutely or
// relatively to the smaller neighbour.
std::vector<int> CasDeflateSubdiagonal(CasCxGrid& h, bool loose);
// The two eigenvalues of the 2×2 block at (a, a): the larger root first.
void CasEigen2x2(const CasCxGrid& h, int a, CasCx* first, CasCx* second);
