// Least squares by Householder reflections on work matrices of "@APLWORK": the reduction of
// design-matrix columns, the residual sum of squares of a fit, and an overflow-safe column norm.
//
// Columns and rows count from 1 here. A reduced column k holds, in rows k to N, the unit vector
// u_k of its reflection I - 2 u_k u_k^T, and above row k its column of the triangular factor,
// so later calls reduce further columns on top of the ones reduced already.
#pragma once

#include <cstdint>

#include "numtext/decimal.h"

// out = the Euclidean norm of the n elements of column c from row r on (9 for n < 0, with out
// the error value 9; 4 when an element cannot be located; an interrupt's code).
uint16_t StaColumnNorm(const char* folder, const char* matrix, int32_t r, int32_t c, int32_t n, DecimalNumber* out);
// Reduces columns c0 to c1 of the matrix, columns 1 to c0 - 1 being reduced already; nothing
// for c0 > c1. 9 for c1 <= 0, c0 <= 0, or c1 beyond the rows or the columns.
uint16_t StaLsqAddColumns(const char* matrix, int32_t c0, int32_t c1);
// Applies reflections k0 to k1 to a copy ("sta_clap") of the response list, which reflections 1
// to k0 - 1 have transformed already, and gives the residual sum of squares of the fit on
// columns 1 to k1; with writeBack the transformed copy replaces the response. 9 for k1 <= 0,
// k0 <= 0 or k1 beyond the rows or the columns.
uint16_t StaLsqResidual(const char* matrix, const char* response, int32_t k0, int32_t k1, bool writeBack,
                        DecimalNumber* out);
