// sequence and sumSeq: the general term of a sequence given by a list of its
// values (at 1, 2, ... n, or at given abscissae), and of its partial sums, as
// the interpolating polynomial built exactly by Neville's scheme.
#pragma once

struct ExprNode;

// Handlers of op 41 (sequence) and op 42 (sumSeq): (values[, x]) or
// (abscissae, values, x), the variable x when none is given.
ExprNode* CasSequence(ExprNode* node);
ExprNode* CasSumSeq(ExprNode* node);

// Takes the command node apart (consumed): fills the three outputs, or puts
// into *abscissae an error node or Undefined (op 85) with everything freed.
void CasSeqParseArgs(ExprNode* node, ExprNode** abscissae, ExprNode** values, ExprNode** variable);
// The list {1, 2, ..., n}.
ExprNode* CasSeqIndexList(int n);
// ((t - xr)·L + (xl - t)·R) / (xl - xr), expanded; error 16 for equal
// abscissae. L is consumed, the rest borrowed.
ExprNode* CasSeqNevilleStep(ExprNode* left, const ExprNode* right, const ExprNode* xl, const ExprNode* xr,
                            const ExprNode* t);
// The next, one shorter list of values (values consumed).
ExprNode* CasSeqNevillePass(const ExprNode* abscissae, ExprNode* values, const ExprNode* t);
// The interpolating polynomial collected by powers of t (all consumed).
ExprNode* CasSeqInterpolate(ExprNode* abscissae, ExprNode* values, ExprNode* t);
// The polynomial in var that sums term (a polynomial in name) over 1..var
// (all consumed); an infinity comes back as it is; a degree above 64 gives
// the no-result leaf (op 88).
ExprNode* CasSeqPartialSums(ExprNode* term, ExprNode* name, ExprNode* var);
