// FFT (op 224) and IFFT (op 225): the discrete Fourier transform of a list of
// numbers whose length is a power of two, and its inverse, in decimals.
#pragma once

#include "numtext/decimal.h"

struct ExprNode;

constexpr int kOpFFT = 224;
constexpr int kOpIFFT = 225;

// The handler of both ops (node consumed); direction 0 FFT, 1 IFFT. An
// optional second argument 0, 1 or 2 replaces the scaling of set-up flag 36.
ExprNode* CasFFT(ExprNode* node, int direction);
// Transforms the elements of a list of at least 2 numbers in place (decimal or
// complex decimal elements); raises 43 for another element, 15 when a decimal
// operation fails. Scaling: 0 none forward and 1/N back, 1 1/sqrt(N) both
// ways, 2 1/N forward and none back; any other value as 0.
void CasFftCore(ExprNode* list, int direction, int scaling);
// *t rewritten as a list when it is a one-row or one-column matrix: 1; also 1
// for anything that is no matrix; 0 for any other matrix (left unchanged).
int CasFftRowOrColumnToList(ExprNode** t);
// x · e^(∓2πik/n), minus for direction 0; quarter turns exact.
ComplexDecimal CasFftTwiddle(ComplexDecimal x, int n, int k, int direction);
