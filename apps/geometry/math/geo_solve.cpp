// The linear system solver: pivot search, row exchange, elimination and back
// substitution over the caller's row-major arrays.
#include "apps/geometry/math/geo_solve.h"

#include <cstddef>

#include "apps/geometry/math/geo_arith.h"
#include "apps/geometry/math/geo_state.h"

using namespace geo;

namespace {

// The fine zero test, independent of the mode byte.
const DecimalNumber& FineTol() {
  static const DecimalNumber value = FromText("1\xE4\x04-30");
  return value;
}

bool BelowFine(const DecimalNumber& x) { return Abs(x) < FineTol(); }

// Element (i, j) of a row-major matrix; the index is computed wide so that a
// large stride cannot overflow.
DecimalNumber& At(DecimalNumber* A, int i, int j, int stride) {
  return A[static_cast<ptrdiff_t>(i) * stride + j];
}
const DecimalNumber& At(const DecimalNumber* A, int i, int j, int stride) {
  return A[static_cast<ptrdiff_t>(i) * stride + j];
}

bool IsFiniteNumber(const DecimalNumber& x) { return DecClassifyQuick(x) == 4; }

}  // namespace

bool GeoIsNearZeroTol(const DecimalNumber& x) { return GeoSolveCoarseTolerance ? NearZero(x) : BelowFine(x); }

DecimalNumber GeoDivideChecked(const DecimalNumber& a, const DecimalNumber& d) {
  if (GeoSolveCoarseTolerance || !IsFiniteNumber(a) || !IsFiniteNumber(d) || GeoIsNearZeroTol(d)) return Div(a, d);
  return a / d;
}

void GeoSwapNumbers(DecimalNumber* a, DecimalNumber* b) {
  const DecimalNumber t = *a;
  *a = *b;
  *b = t;
}

void GeoSwapInts(int* a, int* b) {
  const int t = *a;
  *a = *b;
  *b = t;
}

void GeoLinFindPivot(int n, const DecimalNumber* A, int k, int* pivotRow, int32_t* singular, int stride) {
  DecimalNumber largest;
  int row = k;
  for (int i = k; i < n; ++i) {
    const DecimalNumber magnitude = Abs(At(A, i, k, stride));
    if (magnitude > largest) {
      largest = magnitude;
      row = i;
    }
  }
  *pivotRow = row;
  if (BelowFine(largest)) *singular = 1;
}

void GeoLinSwapRows(int n, DecimalNumber* A, DecimalNumber* b, int k, int p, int stride) {
  for (int j = k; j < n; ++j) GeoSwapNumbers(&At(A, k, j, stride), &At(A, p, j, stride));
  GeoSwapNumbers(&b[k], &b[p]);
}

void GeoLinEliminate(int n, DecimalNumber* A, DecimalNumber* b, int k, int stride) {
  const DecimalNumber r = Neg(Div(One(), At(A, k, k, stride)));
  for (int i = k + 1; i < n; ++i) {
    const DecimalNumber f = Mul(At(A, i, k, stride), r);
    b[i] += Mul(f, b[k]);
    for (int j = k + 1; j < n; ++j) At(A, i, j, stride) += Mul(f, At(A, k, j, stride));
  }
}

void GeoLinBackSubstitute(int n, const DecimalNumber* A, const DecimalNumber* b, DecimalNumber* x, int stride) {
  for (int i = n - 1; i >= 0; --i) {
    DecimalNumber s;
    for (int j = i + 1; j < n; ++j) s += Mul(At(A, i, j, stride), x[j]);
    const DecimalNumber& pivot = At(A, i, i, stride);
    x[i] = GeoIsNearZeroTol(pivot) ? DecimalNumber() : GeoDivideChecked(b[i] - s, pivot);
  }
}

int GeoSolveLinear(int n, DecimalNumber* A, DecimalNumber* b, DecimalNumber* x, int32_t* singular, int stride) {
  if (n < 1 || stride < n || !A || !b || !x || !singular) {
    if (singular) *singular = 1;
    return 1;
  }
  *singular = 0;
  if (n == 1) {
    if (BelowFine(A[0])) {
      *singular = 1;
      return 1;
    }
    x[0] = GeoDivideChecked(b[0], A[0]);
    // A solved system of one unknown answers 0 like any other solved system:
    // callers that read the result (rather than the flag) take 1 for failure.
    return 0;
  }
  for (int k = 0; k < n - 1; ++k) {
    int p = k;
    GeoLinFindPivot(n, A, k, &p, singular, stride);
    if (*singular) return 1;
    if (p != k) GeoLinSwapRows(n, A, b, k, p, stride);
    GeoLinEliminate(n, A, b, k, stride);
  }
  GeoLinBackSubstitute(n, A, b, x, stride);
  return 0;
}
