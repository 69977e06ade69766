// Inverting the outer function of a kernel for the solver, and the arbitrary
// integer constants constn(k) of periodic solutions with their counter.
#pragma once

struct ExprNode;

// --- Arbitrary integer constants ---
// A new constn(counter) (evaluated, numeric). The counter is a signed 16-bit
// value: below 0 raises 16; above 256 it is reduced by 256 first. It advances
// by 1 only when advance is set.
ExprNode* CasNewIntegerConstant(bool advance);
// constn(k)·π with a new k (the counter advances).
ExprNode* CasNewIntegerMultipleOfPi();
// The constn node of t (borrowed) that comes first in the tree order, or null.
const ExprNode* CasFindFirstConstant(const ExprNode* t);
// When c occurs in *tree it is replaced by a new constant from the counter; a
// new constant that already occurs is first moved out of the way the same
// way. The counter is stepped back by one afterwards.
void CasRenameConstant(ExprNode** tree, const ExprNode* c);
// The constants of a list of solutions numbered 1, 2, ... in list order, each
// solution evaluated again (consumed). Nothing changes in interval mode or
// for an error node.
ExprNode* CasRenumberConstants(ExprNode* solutions);

// --- Inversion ---
// The equations (each an expression read as = 0) that the argument u of the
// kernel k must satisfy for k = v, as a list; an empty list when there is no
// solution; null when the function cannot be inverted. k and v consumed.
// Sets *needsCheck where extraneous roots can come in. The power rule may put
// solutions straight into results (with the conditions applied) and then
// sets *handled and answers null.
ExprNode* CasInvertFunction(ExprNode* k, ExprNode* v, const ExprNode* x, int* needsCheck, ExprNode* results,
                            const ExprNode* conditions, bool* handled);
// Whether b^(p/q) = v can hold for the fraction pq = p/q (both borrowed): v
// known positive, 0 or not a real number; |p| > |q|; otherwise not while
// non-real results are allowed, else exactly when p and q are both odd.
bool CasPowerRootAllowed(const ExprNode* pq, const ExprNode* v);
