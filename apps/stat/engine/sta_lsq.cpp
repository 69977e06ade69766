// Householder least squares on work matrices.
#include "apps/stat/engine/sta_lsq.h"

#include "apps/stat/engine/sta_checks.h"
#include "apps/stat/engine/sta_number.h"
#include "apps/stat/engine/sta_work.h"
#include "numtext/decimal_arith.h"
#include "storage/mcs_element.h"
#include "storage/mcs_variable.h"

using namespace sta_ops;

namespace {

constexpr char kResponseWork[] = "sta_clap";

const DecimalNumber kZero = {};

struct Shape {
  int32_t rows = 0;
  int32_t columns = 0;
};

uint16_t ReadShape(const char* matrix, Shape* shape) {
  uint32_t rows = 0, columns = 0;
  if (McsGetMatrixDims(kStaWorkFolder, matrix, &rows, &columns) != kMcsOk) return kStaInsufficientMemory;
  shape->rows = static_cast<int32_t>(rows);
  shape->columns = static_cast<int32_t>(columns);
  return 0;
}

// Element (row, column), both from 1, of the matrix in place.
DecimalNumber* At(const char* matrix, int32_t row, int32_t column) {
  return StaLocateMatrixReal(kStaWorkFolder, matrix, static_cast<uint32_t>(row - 1), static_cast<uint32_t>(column - 1));
}

// Entry j (from 1) of a vector that a reflection acts on: a matrix column, or the response copy.
struct Target {
  const char* matrix;  // null for the response copy
  int32_t column;
  DecimalNumber* Entry(int32_t j) const {
    return matrix ? At(matrix, j, column) : StaLocateListReal(kStaWorkFolder, kResponseWork, static_cast<uint32_t>(j - 1));
  }
};

// target = H_i target over rows i to N.
uint16_t Reflect(const char* matrix, int32_t i, int32_t rows, const Target& target) {
  DecimalNumber dot = kZero;
  for (int32_t j = i; j <= rows; ++j) {
    const DecimalNumber* u = At(matrix, j, i);
    const DecimalNumber* x = target.Entry(j);
    if (u == nullptr || x == nullptr) return kStaInsufficientMemory;
    dot = dot + *u * *x;
    if (uint16_t code = StaPollInterrupt()) return code;
  }
  static const DecimalNumber kMinusTwo = StaConstant("-2");
  const DecimalNumber f = kMinusTwo * dot;
  for (int32_t j = i; j <= rows; ++j) {
    const DecimalNumber* u = At(matrix, j, i);
    DecimalNumber* x = target.Entry(j);
    if (u == nullptr || x == nullptr) return kStaInsufficientMemory;
    *x = *x + *u * f;
    if (uint16_t code = BcdGetError(x)) return code;
    if (uint16_t code = StaPollInterrupt()) return code;
  }
  return StaPollInterrupt();
}

uint16_t ResidualOfCopy(const char* matrix, const char* response, int32_t k0, int32_t k1, int32_t rows,
                        bool writeBack, DecimalNumber* out) {
  if (McsCopyVariable(kStaWorkFolder, response, kStaWorkFolder, kResponseWork) != kMcsOk) {
    return kStaInsufficientMemory;
  }
  for (int32_t k = k0; k <= k1; ++k) {
    if (uint16_t code = Reflect(matrix, k, rows, Target{nullptr, 0})) return code;
  }
  if (writeBack) {
    for (int32_t j = 1; j <= rows; ++j) {
      DecimalNumber w;
      if (uint16_t code = StaReadListReal(kStaWorkFolder, kResponseWork, static_cast<uint32_t>(j - 1), &w)) return code;
      if (uint16_t code = StaWriteListReal(kStaWorkFolder, response, static_cast<uint32_t>(j - 1), w)) return code;
    }
  }
  *out = kZero;
  for (int32_t j = k1 + 1; j <= rows; ++j) {
    const DecimalNumber* w = StaLocateListReal(kStaWorkFolder, kResponseWork, static_cast<uint32_t>(j - 1));
    if (w == nullptr) return kStaInsufficientMemory;
    *out = *out + *w * *w;
    if (uint16_t code = StaPollInterrupt()) return code;
  }
  return BcdGetError(out);
}

}  // namespace

uint16_t StaColumnNorm(const char* folder, const char* matrix, int32_t r, int32_t c, int32_t n, DecimalNumber* out) {
  if (n < 0) return BcdSetError(kStaInvalidDimension, out);
  *out = kZero;
  if (n == 0) return 0;
  auto element = [&](int32_t k) {
    return StaLocateMatrixReal(folder, matrix, static_cast<uint32_t>(r - 1 + k), static_cast<uint32_t>(c - 1));
  };
  if (n == 1) {
    const DecimalNumber* x = element(0);
    if (x == nullptr) return kStaInsufficientMemory;
    *out = Abs(*x);
    return BcdGetError(out);
  }
  static const DecimalNumber kBig = StaConstant("1E50");
  static const DecimalNumber kSmall = StaConstant("1E-50");
  DecimalNumber big = kZero, mid = kZero, small = kZero;
  for (int32_t k = 0; k < n; ++k) {
    const DecimalNumber* located = element(k);
    if (located == nullptr) return kStaInsufficientMemory;
    const DecimalNumber x = *located;
    const DecimalNumber size = Abs(x);
    if (GreaterEqual(size, kBig)) {
      const DecimalNumber scaled = x * kSmall;
      big = big + scaled * scaled;
    } else if (Greater(size, kSmall)) {
      mid = mid + x * x;
    } else if (!IsZero(x) && IsZero(big)) {
      const DecimalNumber scaled = x * kBig;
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
  return BcdGetError(out);
}

uint16_t StaLsqAddColumns(const char* matrix, int32_t c0, int32_t c1) {
  Shape shape;
  if (uint16_t code = ReadShape(matrix, &shape)) return code;
  if (c1 <= 0 || c0 <= 0 || shape.rows < c1 || shape.columns < c1) return kStaInvalidDimension;
  for (int32_t i = 1; i < c0; ++i) {
    for (int32_t b = c0; b <= c1; ++b) {
      if (uint16_t code = Reflect(matrix, i, shape.rows, Target{matrix, b})) return code;
    }
  }
  static const DecimalNumber kRootTwo = StaConstant("1.41421356237310");
  for (int32_t k = c0; k <= c1; ++k) {
    DecimalNumber norm;
    if (uint16_t code = StaColumnNorm(kStaWorkFolder, matrix, k, k, shape.rows - k + 1, &norm)) return code;
    DecimalNumber* diagonal = At(matrix, k, k);
    if (diagonal == nullptr) return kStaInsufficientMemory;
    const DecimalNumber d = *diagonal;
    const DecimalNumber v = Less(d, kZero) ? d - norm : d + norm;
    *diagonal = v;
    const DecimalNumber scale = StaDigit(1) / (kRootTwo * Sqrt(norm) * Sqrt(Abs(v)));
    for (int32_t j = k; j <= shape.rows; ++j) {
      DecimalNumber* x = At(matrix, j, k);
      if (x == nullptr) return kStaInsufficientMemory;
      *x = *x * scale;
    }
    for (int32_t b = k + 1; b <= c1; ++b) {
      if (uint16_t code = Reflect(matrix, k, shape.rows, Target{matrix, b})) return code;
    }
  }
  return 0;
}

uint16_t StaLsqResidual(const char* matrix, const char* response, int32_t k0, int32_t k1, bool writeBack,
                        DecimalNumber* out) {
  Shape shape;
  if (uint16_t code = ReadShape(matrix, &shape)) return code;
  if (k1 <= 0 || k0 <= 0 || k1 > shape.rows || k1 > shape.columns) return kStaInvalidDimension;
  StaWorkScope work{kResponseWork};
  return ResidualOfCopy(matrix, response, k0, k1, shape.rows, writeBack, out);
}
