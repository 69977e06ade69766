// Householder least squares on work matrices.
#include "apps/stat/engine/sta_lsq.h"

#include <algorithm>

#include "apps/stat/engine/sta_checks.h"
#include "apps/stat/engine/sta_number.h"
#include "apps/stat/engine/sta_work.h"
#include "numtext/decimal_arith.h"
#include "storage/mcs_element.h"
#include "storage/mcs_variable.h"

using namespace sta_ops;

namespace {

// Reduces columns of a work matrix by Householder reflections and gives the residual sum of
// squares of a response fitted on them. StaLsqAddColumns stores the reflections in the matrix and
// StaLsqResidual applies them to a copy of the response, so a column must be reduced before its
// reflection is used there. Element addresses hold only until a variable is made, so shapes are
// read first and blocks located late.
constexpr char kResponseWork[] = "sta_clap";

const DecimalNumber kZero = {};

// A work matrix of N x P reals in place, element (row, column) from 1; valid while the call
// makes no variable.
struct Matrix {
  DecimalNumber* data = nullptr;
  int32_t rows = 0;
  int32_t columns = 0;
  // Elements lie row by row: with 3 columns, At(2, 3) is data[5].
  DecimalNumber& At(int32_t row, int32_t column) const { return data[(row - 1) * columns + (column - 1)]; }
};

uint16_t ReadShape(const char* matrix, Matrix* m) {
  uint32_t rows = 0, columns = 0;
  if (McsGetMatrixDims(kStaWorkFolder, matrix, &rows, &columns) != kMcsOk) return kStaInsufficientMemory;
  m->rows = static_cast<int32_t>(rows);
  m->columns = static_cast<int32_t>(columns);
  return 0;
}

uint16_t Locate(const char* matrix, Matrix* m) {
  m->data = StaRealArray(kStaWorkFolder, matrix);
  return m->data == nullptr ? kStaInsufficientMemory : 0;
}

// x = H_i x over rows i to N, for the vector x whose entry j (from 1) is x[(j - 1) * stride].
uint16_t Reflect(const Matrix& m, int32_t i, DecimalNumber* x, int32_t stride) {
  // Forms x - 2u(u·x), with u in column i from row i down; entries above row i stay as they are. u
  // = (0.6, 0.8) and x = (1, 0) give dot = 0.6, f = -1.2 and x = (0.28, -0.96), of the same
  // length.
  DecimalNumber dot = kZero;
  for (int32_t j = i; j <= m.rows; ++j) {
    dot = dot + m.At(j, i) * x[(j - 1) * stride];
    if (uint16_t code = StaPollInterrupt()) return code;
  }
  static const DecimalNumber kMinusTwo = StaConstant("-2");
  const DecimalNumber f = kMinusTwo * dot;
  for (int32_t j = i; j <= m.rows; ++j) {
    DecimalNumber& entry = x[(j - 1) * stride];
    entry = entry + m.At(j, i) * f;
    if (uint16_t code = StaResultCode(&entry)) return code;
    if (uint16_t code = StaPollInterrupt()) return code;
  }
  return StaPollInterrupt();
}

uint16_t ReflectColumn(const Matrix& m, int32_t i, int32_t b) { return Reflect(m, i, &m.At(1, b), m.columns); }

// The norm of n elements x[0], x[stride], ... scaled so that nothing overflows or vanishes.
uint16_t Norm(const DecimalNumber* x, int32_t stride, int32_t n, DecimalNumber* out) {
  *out = kZero;
  if (n == 1) {
    *out = Abs(x[0]);
    return StaResultCode(out);
  }
  static const DecimalNumber kBig = StaConstant("1E50");
  static const DecimalNumber kSmall = StaConstant("1E-50");
  DecimalNumber big = kZero, mid = kZero, small = kZero;
  // Sizes from 1E50 up are squared scaled down, those up to 1E-50 scaled up. For 3E60 and 4E60 the
  // scaled values are 3E10 and 4E10, their root sum is 5E10 and the norm 5E60. Small values are
  // dropped once a big one is found, as they could not show beside it.
  for (int32_t k = 0; k < n; ++k) {
    const DecimalNumber& v = x[k * stride];
    const DecimalNumber size = Abs(v);
    if (GreaterEqual(size, kBig)) {
      const DecimalNumber scaled = v * kSmall;
      big = big + scaled * scaled;
    } else if (Greater(size, kSmall)) {
      mid = mid + v * v;
    } else if (!IsZero(v) && IsZero(big)) {
      const DecimalNumber scaled = v * kBig;
      small = small + scaled * scaled;
    }
    if (uint16_t code = StaPollInterrupt()) return BcdSetError(code, out);
  }
  if (!IsZero(big)) {
    *out = kBig * Sqrt(big + mid * kSmall * kSmall);
  } else if (!IsZero(mid)) {
    *out = Sqrt(mid + small * kSmall * kSmall);
  } else {
    *out = Sqrt(small) * kSmall;
  }
  return StaResultCode(out);
}

uint16_t ResidualOfCopy(const char* matrix, const char* response, int32_t k0, int32_t k1, bool writeBack,
                        Matrix m, DecimalNumber* out) {
  // The copy makes a variable, so it comes before w and the matrix are located. The response
  // itself changes only under writeBack, after all reflections have succeeded.
  if (McsCopyVariable(kStaWorkFolder, response, kStaWorkFolder, kResponseWork) != kMcsOk) {
    return kStaInsufficientMemory;
  }
  uint32_t count = 0;
  DecimalNumber* w = StaRealArray(kStaWorkFolder, kResponseWork, &count);
  if (uint16_t code = Locate(matrix, &m)) return code;
  if (w == nullptr || count < static_cast<uint32_t>(m.rows)) return kStaInsufficientMemory;
  for (int32_t k = k0; k <= k1; ++k) {
    if (uint16_t code = Reflect(m, k, w, 1)) return code;
  }
  if (writeBack) {
    DecimalNumber* y = StaRealArray(kStaWorkFolder, response);
    if (y == nullptr) return kStaInsufficientMemory;
    std::copy(w, w + m.rows, y);
  }
  *out = kZero;
  // The fit matches rows 1 to k1 exactly, so the remaining entries are the residual: rows 3 to 5
  // for 5 rows and k1 = 2. When k1 equals the rows the sum is 0.
  for (int32_t j = k1 + 1; j <= m.rows; ++j) {
    *out = *out + w[j - 1] * w[j - 1];
    if (uint16_t code = StaPollInterrupt()) return code;
  }
  return StaResultCode(out);
}

}  // namespace

uint16_t StaColumnNorm(const char* folder, const char* matrix, int32_t r, int32_t c, int32_t n, DecimalNumber* out) {
  if (n < 0) return BcdSetError(kStaInvalidDimension, out);
  *out = kZero;
  if (n == 0) return 0;
  uint32_t rows = 0, columns = 0;
  const DecimalNumber* data = StaRealArray(folder, matrix);
  if (data == nullptr || McsGetMatrixDims(folder, matrix, &rows, &columns) != kMcsOk) return kStaInsufficientMemory;
  if (r < 1 || c < 1 || static_cast<uint32_t>(c) > columns || static_cast<uint32_t>(r - 1 + n) > rows) {
    return kStaInsufficientMemory;
  }
  // Neighbours in a column lie one row length apart: in a 4 x 3 matrix, r = 2, c = 3 and n = 3
  // read elements 5, 8 and 11.
  return Norm(data + (r - 1) * columns + (c - 1), static_cast<int32_t>(columns), n, out);
}

uint16_t StaLsqAddColumns(const char* matrix, int32_t c0, int32_t c1) {
  Matrix m;
  if (uint16_t code = ReadShape(matrix, &m)) return code;
  if (c1 <= 0 || c0 <= 0 || m.rows < c1 || m.columns < c1) return kStaInvalidDimension;
  if (uint16_t code = Locate(matrix, &m)) return code;
  // The new columns have not been through the earlier reflections yet; these must be applied in
  // order before new ones are formed.
  for (int32_t i = 1; i < c0; ++i) {
    for (int32_t b = c0; b <= c1; ++b) {
      if (uint16_t code = ReflectColumn(m, i, b)) return code;
    }
  }
  static const DecimalNumber kRootTwo = StaConstant("1.41421356237310");
  for (int32_t k = c0; k <= c1; ++k) {
    DecimalNumber norm;
    if (uint16_t code = Norm(&m.At(k, k), m.columns, m.rows - k + 1, &norm)) return code;
    DecimalNumber& diagonal = m.At(k, k);
    const DecimalNumber d = diagonal;
    // The norm is added with the sign of d, so nothing cancels. For the column (3, 4) the norm is
    // 5 and v = 8; the vector (8, 4) has length √80 = √2·√5·√8, which scale divides out.
    const DecimalNumber v = Less(d, kZero) ? d - norm : d + norm;
    diagonal = v;
    const DecimalNumber scale = StaDigit(1) / (kRootTwo * Sqrt(norm) * Sqrt(Abs(v)));
    for (int32_t j = k; j <= m.rows; ++j) m.At(j, k) = m.At(j, k) * scale;
    // Columns beyond c1 are left alone; a later call brings them up to date in its first loop.
    for (int32_t b = k + 1; b <= c1; ++b) {
      if (uint16_t code = ReflectColumn(m, k, b)) return code;
    }
  }
  return 0;
}

uint16_t StaLsqResidual(const char* matrix, const char* response, int32_t k0, int32_t k1, bool writeBack,
                        DecimalNumber* out) {
  Matrix m;
  if (uint16_t code = ReadShape(matrix, &m)) return code;
  if (k1 <= 0 || k0 <= 0 || k1 > m.rows || k1 > m.columns) return kStaInvalidDimension;
  StaWorkScope work{kResponseWork};
  return ResidualOfCopy(matrix, response, k0, k1, writeBack, m, out);
}
