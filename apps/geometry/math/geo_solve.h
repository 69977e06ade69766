// The linear system solver: a square system A x = b on decimal numbers by
// Gaussian elimination with partial pivoting, in the caller's arrays.
#pragma once

#include <cstdint>

#include "numtext/decimal.h"

// Solves the n x n system whose row i is A[i*stride + 0 .. i*stride + n-1]
// with right-hand side b[0..n-1] into x[0..n-1]. A and b are changed in place
// (A's upper triangle holds the eliminated matrix; the numbers of each row
// beyond column n-1 are neither read nor written). *singular is the outcome
// callers test: 0 solved, 1 no solution produced.
//
// The result is 0 when the system was solved, 1 when a column had no pivot
// of magnitude 1e-30 or more (the elimination stops there; x is not written).
// A negligible diagonal entry met by the back substitution gives 0 for that
// unknown. GeoSolveCoarseTolerance chooses the back substitution's zero test
// and division (GeoIsNearZeroTol, GeoDivideChecked).
//
// n below 1, a stride below n or a null array is refused: *singular 1 (when
// the pointer is given), result 1, no array read or written.
int GeoSolveLinear(int n, DecimalNumber* A, DecimalNumber* b, DecimalNumber* x, int32_t* singular, int stride);

// The solver's steps, in the arrays GeoSolveLinear has checked.
// The row in k..n-1 whose entry in column k is largest in magnitude (the
// upper row on ties); *singular 1 when that magnitude is below 1e-30.
void GeoLinFindPivot(int n, const DecimalNumber* A, int k, int* pivotRow, int32_t* singular, int stride);
// Rows k and p over columns k..n-1, and b[k] with b[p].
void GeoLinSwapRows(int n, DecimalNumber* A, DecimalNumber* b, int k, int p, int stride);
// Column k cleared below the pivot (the entries themselves are not written).
void GeoLinEliminate(int n, DecimalNumber* A, DecimalNumber* b, int k, int stride);
// x from the upper triangle.
void GeoLinBackSubstitute(int n, const DecimalNumber* A, const DecimalNumber* b, DecimalNumber* x, int stride);

// The zero test of the mode byte: |x| < 1e-10 when it is set, |x| < 1e-30
// when it is clear.
bool GeoIsNearZeroTol(const DecimalNumber& x);
// a / d: the safe quotient when the mode byte is set, when a or d is not a
// finite number, or when d passes the zero test; otherwise the exact quotient.
DecimalNumber GeoDivideChecked(const DecimalNumber& a, const DecimalNumber& d);

void GeoSwapNumbers(DecimalNumber* a, DecimalNumber* b);
void GeoSwapInts(int* a, int* b);
