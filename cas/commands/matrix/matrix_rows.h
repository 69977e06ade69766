// Elementary row operations and the echelon forms: mRow, mRowAdd, rowAdd,
// swap, ref, rref and rank, over a forward elimination that multiplies
// instead of dividing and normalises rows only at the end.
#pragma once

struct ExprNode;

// Handlers (node consumed).
ExprNode* CasMRow(ExprNode* node);     // op 148: mRow(k, M, r)
ExprNode* CasMRowAdd(ExprNode* node);  // op 149: mRowAdd(k, M, r1, r2)
ExprNode* CasRowAdd(ExprNode* node);   // op 150: rowAdd(M, r1, r2)
ExprNode* CasSwap(ExprNode* node);     // op 143: swap(M, r1, r2)
ExprNode* CasRefCommand(ExprNode* node);  // op 151 (the type CasRef holds the plain name)
ExprNode* CasRref(ExprNode* node);     // op 152
ExprNode* CasRank(ExprNode* node);     // op 241

// The r by c matrix m (consumed) brought to echelon form without division:
// below each pivot, row i becomes pivot·row i − entry·pivot row. Matrices of
// more than 10 rows, and at most 10 rows that hold decimals, have each new
// row divided by its leading entry.
ExprNode* CasEliminateRows(ExprNode* m, int r, int c);
// Each row divided by its first entry that is not near zero by the tolerance
// kind (which becomes 1); entries near zero become the integer 0.
ExprNode* CasNormaliseRows(ExprNode* m, int r, int c, int kind);
// Clears the entries above each leading 1 (m in echelon form, consumed).
ExprNode* CasClearAbovePivots(ExprNode* m, int r, int c);
// ref as the command computes it for a prepared matrix (consumed).
ExprNode* CasRowEchelon(ExprNode* m, int kind);
