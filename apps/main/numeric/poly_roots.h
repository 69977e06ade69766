// All roots of a polynomial with complex coefficients held in a list of main
// memory: Laguerre's iteration from 0 on the deflated monic polynomial, each
// root re-chosen among rounded and snapped forms by its residual in the
// caller's polynomial, then ordered (reals ascending, then complex roots by
// real and imaginary part) and merged with multiplicities.
#pragma once

#include <cstdint>

#include "numtext/decimal.h"

inline constexpr char kPolyCoefName[] = "pol_coef";
inline constexpr char kPolyRootsName[] = "pol_rslt";
inline constexpr char kPolyMultName[] = "pol_mult";
inline constexpr char kPolyWorkName[] = "pol_co1";
inline constexpr char kPolyOrderName[] = "pol_buf";

// degree n >= 1; the coefficient list holds n + 1 numbers from x^n down; the
// roots list (n elements) receives the distinct roots, the multiplicity list
// (n 4-byte elements of type 6) their 32-bit counts, zeros after the last.
// 0; 4 a list cannot be created, read or written; 8 a zero leading
// coefficient, a degree below 1 or a coefficient that does not divide to a
// finite value; 27 a root that is not finite; another decimal code; a
// pending break's code. On failure the work list and the three caller lists
// are deleted; on success the coefficient list stays and no work list remains.
uint16_t PolyFindRoots(int n, const char* folder, const char* coefName, const char* rootsName, const char* multName);
// One root of the monic polynomial of degree m held by power in the list,
// from *x; *iterations counts the steps. The best point seen after 120.
uint16_t PolyLaguerreRoot(const char* folder, const char* listName, int m, ComplexDecimal* x, int* iterations,
                          const DecimalNumber* tolerance);
// Replaces *x by the candidate form (itself, rounded, snapped, moved onto an
// axis) of smallest residual; mode 1 lets later candidates win ties.
uint16_t PolyChooseRootForm(const char* folder, const char* coefName, int n, ComplexDecimal* x,
                            const DecimalNumber* tolerance, int mode);
// Each part to a short fraction (at most five digits in all); 1 when both snapped.
int PolySnapToFraction(ComplexDecimal* z);
uint16_t PolyOrderRoots(const char* folder, const char* rootsName, const char* multName, int n);
