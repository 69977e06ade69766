// The linear and quadric system solver: m linear equations and one quadratic
// equation in n unknowns (2 to 4), where the linear equations leave one
// unknown free once the others are fixed; the intersections of a line with
// a conic or quadric. Plain functions over the caller's arrays, indexed from
// 1 (element 0 of every vector, row 0 and column 0 of every matrix are
// present and never read); nothing is allocated.
#pragma once

#include <cstdint>

#include "numtext/decimal.h"

// A row of the linear matrix: columns 1 to 4.
using GeoLqRow = DecimalNumber[5];
// A row of the quadric matrix: columns 1 to 5.
using GeoLqQuadricRow = DecimalNumber[6];

// The column exchanges the solver made, in order.
struct GeoLqSwaps {
  int count = 0;
  int pairs[16][2] = {};
};

// Solves for n unknowns (2 to 4) with nf of them fixed from the reference
// vector (0 to n-1): m = n - nf - 1 linear equations L[1..m][1..n] = r[1..m]
// and the quadratic X^T Q X = 0 for X = (x1, ..., xn, 1) (Q's rows and
// columns 1..n+1, the full symmetric matrix summed). The arrays need L rows
// 0..m, r entries 0..m, Q rows 0..n+1, p, s1 and s2 entries 0..n; L, r, Q and
// p are changed in place (callers pass working copies).
//
// Returns the number of solutions written, 0, 1 or 2 (s1 for one, s1 and s2
// for two). *fail is 0, or 1 when the linear part is singular (result 0, s1
// and s2 not written). A quadratic that stays degenerate for every choice of
// free unknown gives 0 with *fail 0.
//
// n outside 2 to 4, nf outside 0 to n-1 or a null array is refused: *fail 1
// (when given), result 0, no array read or written.
int GeoSolveLinearQuadric(int n, GeoLqRow* L, DecimalNumber* r, DecimalNumber* s1, DecimalNumber* s2, int32_t* fail,
                          GeoLqQuadricRow* Q, int nf, DecimalNumber* p);

// GeoSolveLinearQuadric after building Q for the sphere (for d = 2 the
// circle) of centre c[1..d] and radius rho in the first d unknowns:
// Q[i][i] = 1, Q[i][n+1] = Q[n+1][i] = -c[i], Q[n+1][n+1] = sum c[i]^2 -
// rho^2. c[d+1..n] are set to 0 and c serves as the reference vector (c
// entries 0..n). A dimension outside 1 to n is refused like the solver's own
// bad arguments.
int GeoLqSphere(int n, GeoLqRow* L, DecimalNumber* r, DecimalNumber* s1, DecimalNumber* s2, int32_t* fail, int nf,
                int d, DecimalNumber* c, const DecimalNumber& rho);
// The same with the sign of the last of the d coordinates turned: for rho 0
// the cone (x1-c1)^2 + ... - (xd-cd)^2 = 0.
int GeoLqCone(int n, GeoLqRow* L, DecimalNumber* r, DecimalNumber* s1, DecimalNumber* s2, int32_t* fail, int nf,
              int d, DecimalNumber* c, const DecimalNumber& rho);

// The real roots of a*t^2 + b*t + c = 0: 2 (x1 = (-b + w)/(2a), x2 =
// (-b - w)/(2a)), 1 (a double root within 1e-6*|b|, or 1e-6 when b is below
// 1e-10: x1 only; or the linear case: x1 = x2 = -c/b), or 0 (nothing
// written). When a and b are both below 1e-10, x1 = x2 = 0, *degenerate 1 and
// the result 0; *degenerate is 0 otherwise.
int GeoSolveQuadratic(const DecimalNumber& a, const DecimalNumber& b, const DecimalNumber& c, DecimalNumber* x1,
                      DecimalNumber* x2, int32_t* degenerate);

// The solver's steps, on arrays GeoSolveLinearQuadric has checked.
// The largest |L[i][j]| for rows i = k..m, columns j = i..n (first found on
// ties); *fail 1 when it is below 1e-10.
void GeoLqFindPivot(int n, int m, const GeoLqRow* L, int k, int* row, int* column, int32_t* fail);
// Columns i and j of L over rows 1..m, recorded unless they are the same.
void GeoLqSwapColumns(int m, GeoLqRow* L, int i, int j, GeoLqSwaps* record);
// Rows k and row of L over columns k..n, and their right-hand sides.
void GeoLqSwapRows(int n, GeoLqRow* L, DecimalNumber* r, int k, int row);
// Columns, then rows i and j of Q over indexes 1..n+1.
void GeoLqSwapQuadric(int n, GeoLqQuadricRow* Q, int i, int j);
// Unknowns i and j exchanged: the columns of L, the entries of p and the rows
// and columns of Q.
void GeoLqSwapUnknowns(int n, int m, GeoLqRow* L, DecimalNumber* p, GeoLqQuadricRow* Q, int i, int j,
                       GeoLqSwaps* record);
// Column k of L eliminated below row k (L[i][k] itself is left as it was).
void GeoLqEliminate(int n, int m, GeoLqRow* L, DecimalNumber* r, int k);
// The column among m..z whose |L[m][column]| ends at position z - passes + 1
// after that many bubble passes over positions m..z that move small values
// right. With no linear equation (m = 0) the order is kept: z - passes + 1.
int GeoLqChooseFreeColumn(int z, int m, const GeoLqRow* L, int passes);
// The solution line X = P + t*D (entries 1..n+1); false with *fail 1 when a
// diagonal entry L[i][i] is below 1e-10.
bool GeoLqParametrize(int n, int m, const GeoLqRow* L, const DecimalNumber* r, const DecimalNumber* p,
                      DecimalNumber* P, DecimalNumber* D, int32_t* fail);
// The quadratic's coefficients along the line: a2 t^2 + a1 t + a0.
void GeoLqQuadraticAlong(int n, const GeoLqQuadricRow* Q, const DecimalNumber* P, const DecimalNumber* D,
                         DecimalNumber* a2, DecimalNumber* a1, DecimalNumber* a0);
// s[m..1] from the triangular rows, s[m+1..n] given.
void GeoLqBackSubstitute(int n, int m, const GeoLqRow* L, const DecimalNumber* r, DecimalNumber* s);
// The recorded exchanges applied to s from the last to the first.
void GeoLqUnpermute(const GeoLqSwaps& record, DecimalNumber* s);
