// The linear and quadric system solver: elimination with full pivoting over
// the linear rows, the choice of the free unknown, the quadratic along the
// solution line, and the two builders of spheres and cones.
#include "apps/geometry/math/geo_solve_quadric.h"

#include "apps/geometry/math/geo_arith.h"
#include "apps/geometry/math/geo_solve.h"

using namespace geo;

namespace {

// Reduces a mixed system to a single quadratic in one variable. The linear rows are brought to
// triangular form, the line they describe is written as P + t*D, and putting that line into Q
// gives a2, a1 and a0, whose roots are values of unknown m + 1; back substitution then fills in
// the solved unknowns. Column exchanges rename unknowns, so L, p and Q have to change together,
// and each exchange is recorded to be undone on both solutions at the end. The sphere and cone
// entries build Q and pass their centre on as the reference vector.
constexpr int kMaxUnknowns = 4;

// With nf at most n - 1 the number of linear rows, m = n - nf - 1, cannot fall below 0: n = 3 with
// nf = 1 leaves one row, with nf = 2 none.
bool ArgumentsUsable(int n, int nf) { return n >= 2 && n <= kMaxUnknowns && nf >= 0 && nf <= n - 1; }

// fail is itself among the pointers the callers test, so it can be the null one here.
void Refuse(int32_t* fail) {
  if (fail) *fail = 1;
}

void Record(GeoLqSwaps* record, int i, int j) {
  // The solver makes at most (m - 1) + (nf + 1) + (n - 1) exchanges, which the
  // record holds for every n up to 4; the bound only guards the array.
  if (record->count >= static_cast<int>(sizeof record->pairs / sizeof record->pairs[0])) return;
  record->pairs[record->count][0] = i;
  record->pairs[record->count][1] = j;
  ++record->count;
}

// Q for a sphere (every sign +1) or a cone (the last of the d signs -1).
int SolveWithQuadric(int n, GeoLqRow* L, DecimalNumber* r, DecimalNumber* s1, DecimalNumber* s2, int32_t* fail,
                     int nf, int d, DecimalNumber* c, const DecimalNumber& rho, bool cone) {
  if (!ArgumentsUsable(n, nf) || d < 1 || d > n || !L || !r || !s1 || !s2 || !fail || !c) {
    Refuse(fail);
    return 0;
  }
  GeoLqQuadricRow Q[7];
  DecimalNumber constant;
  for (int i = 1; i <= d; ++i) {
    const bool turned = cone && i == d;
    const DecimalNumber sign = turned ? Neg(One()) : One();
    Q[i][i] = sign;
    // The quadratic sums both mirrored cells, so -c[i] in each makes the term -2*c[i]*x[i]. A
    // circle of centre (3, 1) and rho 2 gets -3 and -1 here and 9 + 1 - 4 = 6 in the corner cell.
    Q[i][n + 1] = Q[n + 1][i] = Neg(Mul(sign, c[i]));
    constant += Mul(sign, Mul(c[i], c[i]));
  }
  Q[n + 1][n + 1] = constant - Mul(rho, rho);
  // The solver reads fixed unknowns from c, so a fixed one past d is held at 0. It also exchanges
  // entries of c, so the caller's centre can come back reordered.
  for (int i = d + 1; i <= n; ++i) c[i] = DecimalNumber();
  return GeoSolveLinearQuadric(n, L, r, s1, s2, fail, Q, nf, c);
}

}  // namespace

int GeoSolveQuadratic(const DecimalNumber& a, const DecimalNumber& b, const DecimalNumber& c, DecimalNumber* x1,
                      DecimalNumber* x2, int32_t* degenerate) {
  static const DecimalNumber kRootTol = FromText("1\xE4\x04-6");
  *degenerate = 0;
  if (Abs(a) > Tol()) {
    const DecimalNumber discriminant = Mul(b, b) - Mul(Mul(DecimalNumber(4), a), c);
    const DecimalNumber h = Div(Half(), a);
    const DecimalNumber tolerance = Abs(b) < Tol() ? kRootTol : Mul(kRootTol, Abs(b));
    if (discriminant < Neg(tolerance)) return 0;
    // A line that just touches the quadric can round to a discriminant slightly below zero, so
    // only values under -tolerance count as no root and the band around zero gives one. The band
    // widens with |b|, as the discriminant's own rounding error does.
    if (Abs(discriminant) < tolerance) {
      *x1 = Mul(Neg(b), h);
      return 1;
    }
    const DecimalNumber w = DecSqrtSafe(discriminant);
    *x1 = Mul(Neg(b) + w, h);
    *x2 = Mul(Neg(b) - w, h);
    return 2;
  }
  if (Abs(b) > Tol()) {
    *x1 = *x2 = Div(Neg(c), b);
    return 1;
  }
  *x1 = *x2 = DecimalNumber();
  *degenerate = 1;
  // A result of 0 also means no real root; the flag is what tells the solver to try another free
  // unknown.
  return 0;
}

void GeoLqFindPivot(int n, int m, const GeoLqRow* L, int k, int* row, int* column, int32_t* fail) {
  DecimalNumber largest;
  *row = k;
  *column = k;
  for (int i = k; i <= m; ++i) {
    // The search in row i starts at column i: the columns before it belong
    // to the unknowns already eliminated above.
    for (int j = i; j <= n; ++j) {
      const DecimalNumber magnitude = Abs(L[i][j]);
      if (magnitude > largest) {
        largest = magnitude;
        *row = i;
        *column = j;
      }
    }
  }
  // An all-zero search leaves row and column at k and fails here, before anything is divided by
  // that pivot.
  if (largest < Tol()) *fail = 1;
}

void GeoLqSwapColumns(int m, GeoLqRow* L, int i, int j, GeoLqSwaps* record) {
  if (i == j) return;
  // Rows above the current pivot are exchanged too: they are finished, but back substitution still
  // reads them and must find each coefficient under its unknown's new column.
  for (int row = 1; row <= m; ++row) GeoSwapNumbers(&L[row][i], &L[row][j]);
  Record(record, i, j);
}

void GeoLqSwapRows(int n, GeoLqRow* L, DecimalNumber* r, int k, int row) {
  if (row == k) return;
  for (int j = k; j <= n; ++j) GeoSwapNumbers(&L[k][j], &L[row][j]);
  GeoSwapNumbers(&r[k], &r[row]);
}

void GeoLqSwapQuadric(int n, GeoLqQuadricRow* Q, int i, int j) {
  if (i == j) return;
  // Exchanging columns and then rows keeps Q symmetric and its value the same for the renamed
  // unknowns; running to n + 1 carries their linear terms along.
  for (int row = 1; row <= n + 1; ++row) GeoSwapNumbers(&Q[row][i], &Q[row][j]);
  for (int column = 1; column <= n + 1; ++column) GeoSwapNumbers(&Q[i][column], &Q[j][column]);
}

void GeoLqSwapUnknowns(int n, int m, GeoLqRow* L, DecimalNumber* p, GeoLqQuadricRow* Q, int i, int j,
                       GeoLqSwaps* record) {
  if (i == j) return;
  // r stays as it is, because a column exchange renames unknowns and not equations.
  GeoLqSwapColumns(m, L, i, j, record);
  GeoSwapNumbers(&p[i], &p[j]);
  GeoLqSwapQuadric(n, Q, i, j);
}

void GeoLqEliminate(int n, int m, GeoLqRow* L, DecimalNumber* r, int k) {
  const DecimalNumber& pivot = L[k][k];
  // L[i][k] serves both loops as the multiplier, so it must keep its value throughout. Row k = (2,
  // 4 | 6) and row i = (3, 5 | 7) give r[i] = 7 - 3*6/2 = -2, then f = 4/2 = 2 and L[i][j] = 5 -
  // 3*2 = -1.
  for (int i = k + 1; i <= m; ++i) r[i] -= Div(Mul(L[i][k], r[k]), pivot);
  for (int j = k + 1; j <= n; ++j) {
    const DecimalNumber f = Div(L[k][j], pivot);
    for (int i = k + 1; i <= m; ++i) L[i][j] -= Mul(L[i][k], f);
  }
}

int GeoLqChooseFreeColumn(int z, int m, const GeoLqRow* L, int passes) {
  const int first = m < 1 ? 1 : m;
  if (z < first || z > kMaxUnknowns) return z;
  if (passes < 1) passes = 1;
  if (passes > z - first + 1) passes = z - first + 1;
  if (m < 1) return z - passes + 1;
  DecimalNumber value[kMaxUnknowns + 1];
  int column[kMaxUnknowns + 1] = {};
  for (int k = first; k <= z; ++k) {
    value[k] = Abs(L[m][k]);
    column[k] = k;
  }
  // The sort works on copies, so L is untouched, and column[] remembers where each value came
  // from. With m = 1, z = 3 and magnitudes (5, 0.2, 3), one pass gives (5, 3, 0.2) with columns
  // (1, 3, 2), so 2 is returned. Equal values are not exchanged, so the rightmost of them wins.
  for (int q = 1; q <= passes; ++q) {
    for (int at = first; at <= z - q; ++at) {
      if (value[at] < value[at + 1]) {
        GeoSwapNumbers(&value[at], &value[at + 1]);
        GeoSwapInts(&column[at], &column[at + 1]);
      }
    }
  }
  return column[z - passes + 1];
}

bool GeoLqParametrize(int n, int m, const GeoLqRow* L, const DecimalNumber* r, const DecimalNumber* p,
                      DecimalNumber* P, DecimalNumber* D, int32_t* fail) {
  // With P = 0 and D = 1 here, t is the value of unknown m + 1 itself, which is why the solver can
  // store a root straight into s1[m + 1].
  D[m + 1] = One();
  P[m + 1] = Zero();
  for (int j = m + 2; j <= n; ++j) {
    D[j] = Zero();
    P[j] = p[j];
  }
  D[n + 1] = Zero();
  P[n + 1] = One();
  // Rows go from the bottom up because row i needs P and D of the unknowns to its right. For x + y
  // = 3 this gives D = (-1, 1) and P = (3, 0), the line (3 - t, t).
  for (int i = m; i >= 1; --i) {
    const DecimalNumber& pivot = L[i][i];
    if (Abs(pivot) < Tol()) {
      *fail = 1;
      return false;
    }
    DecimalNumber d;
    DecimalNumber q = Div(r[i], pivot);
    for (int j = i + 1; j <= n; ++j) {
      d -= Div(Mul(L[i][j], D[j]), pivot);
      q -= Div(Mul(L[i][j], P[j]), pivot);
    }
    D[i] = d;
    P[i] = q;
  }
  return true;
}

void GeoLqQuadraticAlong(int n, const GeoLqQuadricRow* Q, const DecimalNumber* P, const DecimalNumber* D,
                         DecimalNumber* a2, DecimalNumber* a1, DecimalNumber* a0) {
  DecimalNumber s2, s1, s0;
  for (int i = 1; i <= n + 1; ++i) {
    for (int j = 1; j <= n + 1; ++j) {
      const DecimalNumber& q = Q[i][j];
      s2 += Mul(q, Mul(D[i], D[j]));
      // Continuing with the line (3 - t, t) and the circle x^2 + y^2 = 5, the sums are a2 = 2, a1
      // = -6 and a0 = 9 - 5 = 4, with roots t = 2 and t = 1.
      s1 += Mul(q, Mul(D[j], P[i]) + Mul(D[i], P[j]));
      s0 += Mul(q, Mul(P[i], P[j]));
    }
  }
  *a2 = s2;
  *a1 = s1;
  *a0 = s0;
}

void GeoLqBackSubstitute(int n, int m, const GeoLqRow* L, const DecimalNumber* r, DecimalNumber* s) {
  for (int i = m; i >= 1; --i) {
    DecimalNumber sum;
    for (int j = i + 1; j <= n; ++j) sum += Mul(L[i][j], s[j]);
    s[i] = Div(r[i] - sum, L[i][i]);
  }
}

void GeoLqUnpermute(const GeoLqSwaps& record, DecimalNumber* s) {
  // Exchanges do not commute, so the order matters: (1,3) then (2,3) turns (a, b, c) into (c, a,
  // b), and only undoing (2,3) first leads back to (a, b, c).
  for (int k = record.count - 1; k >= 0; --k) GeoSwapNumbers(&s[record.pairs[k][0]], &s[record.pairs[k][1]]);
}

int GeoSolveLinearQuadric(int n, GeoLqRow* L, DecimalNumber* r, DecimalNumber* s1, DecimalNumber* s2, int32_t* fail,
                          GeoLqQuadricRow* Q, int nf, DecimalNumber* p) {
  if (!ArgumentsUsable(n, nf) || !L || !r || !s1 || !s2 || !fail || !Q || !p) {
    Refuse(fail);
    return 0;
  }
  *fail = 0;
  GeoLqSwaps record;
  const int m = n - nf - 1;
  // Row m is left out: nothing lies below it, and its pivot is settled by the free column choice,
  // which moves the smaller coefficients away and leaves the largest in column m.
  for (int k = 1; k <= m - 1; ++k) {
    int row = k, column = k;
    GeoLqFindPivot(n, m, L, k, &row, &column, fail);
    if (*fail) return 0;
    GeoLqSwapUnknowns(n, m, L, p, Q, k, column, &record);
    GeoLqSwapRows(n, L, r, k, row);
    GeoLqEliminate(n, m, L, r, k);
  }
  // The unknowns n, n-1, ... that stay free or fixed are, one at a time, the
  // remaining column with the smallest coefficient in the last linear row,
  // so that the solved unknowns keep the large pivots. One pass over the
  // columns not yet chosen finds it; counting the passes up with the columns
  // already chosen would pick the largest one instead.
  for (int j = 1; j <= nf + 1; ++j) {
    const int z = n - j + 1;
    GeoLqSwapUnknowns(n, m, L, p, Q, GeoLqChooseFreeColumn(z, m, L, 1), z, &record);
    // One is only a starting value: entry m + 1 takes the root and the entries after it the
    // reference values.
    s1[z] = s2[z] = One();
  }
  int result = 0;
  for (int e = n - 1; e >= 1; --e) {
    DecimalNumber P[kMaxUnknowns + 2], D[kMaxUnknowns + 2];
    if (!GeoLqParametrize(n, m, L, r, p, P, D, fail)) return 0;
    DecimalNumber a2, a1, a0;
    GeoLqQuadraticAlong(n, Q, P, D, &a2, &a1, &a0);
    int32_t degenerate = 0;
    result = GeoSolveQuadratic(a2, a1, a0, &s1[m + 1], &s2[m + 1], &degenerate);
    if (!degenerate) break;
    GeoLqSwapUnknowns(n, m, L, p, Q, e, n, &record);
  }
  // p was exchanged along with the columns, so its entries match the current numbering and can be
  // copied before the exchanges are undone.
  for (int j = m + 2; j <= n; ++j) s1[j] = s2[j] = p[j];
  GeoLqBackSubstitute(n, m, L, r, s1);
  GeoLqBackSubstitute(n, m, L, r, s2);
  GeoLqUnpermute(record, s1);
  GeoLqUnpermute(record, s2);
  return result;
}

int GeoLqSphere(int n, GeoLqRow* L, DecimalNumber* r, DecimalNumber* s1, DecimalNumber* s2, int32_t* fail, int nf,
                int d, DecimalNumber* c, const DecimalNumber& rho) {
  return SolveWithQuadric(n, L, r, s1, s2, fail, nf, d, c, rho, false);
}

int GeoLqCone(int n, GeoLqRow* L, DecimalNumber* r, DecimalNumber* s1, DecimalNumber* s2, int32_t* fail, int nf,
              int d, DecimalNumber* c, const DecimalNumber& rho) {
  return SolveWithQuadric(n, L, r, s1, s2, fail, nf, d, c, rho, true);
}
