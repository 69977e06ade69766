// The linear-system solver of the statistics regressions: A x = b held in
// matrix variables, solved in exact fractions where the values allow and in
// decimals elsewhere; two unknowns by Cramer's rule, more (and one) by Crout
// LU factorisation with partial pivoting and forward and back substitution.
#pragma once

#include <cstdint>

inline constexpr char kSimWorkA[] = "sim_fma";
inline constexpr char kSimWorkB[] = "sim_fmb";
inline constexpr char kSimWorkY[] = "sim_fmy";
inline constexpr char kSimWorkX[] = "sim_fmx";

// n unknowns; nameA n x n, nameB n x 1 (all real or all complex elements),
// nameX an existing n x 1 matrix that receives the solution as 12-byte reals
// or 24-byte complex numbers. 0; 4 a store operation failed; 8 n below 1 or
// an element that is not a finite number; 18 singular; 27 real and complex
// elements mixed, a solution that is not finite or an error value without
// a code; a decimal code met in a cancellation test; a pending break's
// code. Every failure deletes the work matrices and nameA, nameB and nameX;
// success leaves A and b and deletes the work matrices.
uint16_t SimSolveNormalEquations(int n, const char* folder, const char* nameA, const char* nameB,
                                 const char* nameX);
