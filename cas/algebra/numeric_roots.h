// The numeric roots of a one-name polynomial, through the root finder of the
// numeric services and its work lists in main memory.
#pragma once

struct ExprNode;

inline constexpr char kCasPolyFolder[] = "@APLWORK";
inline constexpr char kCasPolyCoefName[] = "pol_coef";
inline constexpr char kCasPolyRootsName[] = "pol_rslt";
inline constexpr char kCasPolyMultName[] = "pol_mult";
// The highest degree handed to the root finder.
inline constexpr int kCasMaxNumericDegree = 30;

// The distinct roots of the polynomial p (consumed) of degree n in x
// (borrowed) as a list of equations x = root; with realOnly only the real
// roots. A coefficient that does not approximate to a number, a degree
// outside 1..30 or an absent root finder gives 27 ("Can't Solve!"); the root
// finder's status 18 the empty list, another status its error node; failing
// to create the work lists raises Insufficient Memory. The work lists
// "pol_coef", "pol_rslt" and "pol_mult" are gone on every way out.
ExprNode* CasNumericRoots(ExprNode* p, const ExprNode* x, int n, bool realOnly);
