// Work-list arithmetic of the iterative regressions: element-wise operations on lists of
// 12-byte reals, list totals and means, and the matrix product.
#pragma once

#include <cstdint>

#include "apps/stat/engine/sta_lists.h"
#include "numtext/decimal.h"

// C[i] = A[i] op B[i] for i = 0 ... n - 1, into the existing list C, which may be A or B
// (element i of both operands is read before C[i] is written). 4 when an element cannot be
// read as a real or written, the operation's code when it reports one, an interrupt's code.
uint16_t StaListAdd(uint32_t n, const StatListRef& a, const StatListRef& b, const StatListRef& c);
uint16_t StaListSubtract(uint32_t n, const StatListRef& a, const StatListRef& b, const StatListRef& c);
uint16_t StaListMultiply(uint32_t n, const StatListRef& a, const StatListRef& b, const StatListRef& c);
// C[i] = A[i]^2.
uint16_t StaListSquare(uint32_t n, const StatListRef& a, const StatListRef& c);

// out = the sum of all elements, each read through the store: 65 for a missing list or folder,
// 4 another failure, 16 a complex element, 8 texts, stored expressions or no element, 9 more
// than 9999 elements, an interrupt's code. Every failure leaves its code in out as an error
// value; the answer is the code out carries (0 when none).
uint16_t StaListTotal(const char* folder, const char* name, DecimalNumber* out);
// out = the total / the element count, with the checks and codes of StaListTotal.
uint16_t StaListMean(const char* folder, const char* name, DecimalNumber* out);

// The product modes: real elements only, or complex ones (a real element counts as complex
// with imaginary part 0).
inline constexpr int kStaProductReal = 1;
inline constexpr int kStaProductComplex = 2;

// C = A * B (C created or replaced), formed in the work matrix "sta_cmmt" of "@APLWORK", which
// never outlives the call; A's column count is the inner dimension. In complex mode a result
// element with imaginary part 0 is stored as a 12-byte real. 4 when an element cannot be read
// or a matrix cannot be made; an interrupt's code.
uint16_t StaMatrixProduct(const StatListRef& a, const StatListRef& b, const StatListRef& c, int mode);
