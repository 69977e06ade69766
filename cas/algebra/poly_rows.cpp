// Dense coefficient rows of integer term lists.
#include "cas/algebra/poly_rows.h"

#include "cas/algebra/term_list.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"

// Moves integer term lists into vectors indexed by exponent and back again. A row owns its big
// integers: building or copying one allocates them, and converting it to a list or freeing it
// gives them up and leaves it empty. Trimming restores size minus one as the degree.
bool CasBigIsZero(const BigInt* a) { return a->length == 1 && a->Mag()[0] == 0; }

CasPolyRow CasRowOf(const ExprNode* list) {
  const int degree = CasPolyDegree(list);
  CasPolyRow row;
  if (CasPolyTermCount(list) == 0) return row;
  row.resize(static_cast<size_t>(degree) + 1, nullptr);
  CasTermWalk walk;
  for (ExprNode* t = CasPolyFirstTerm(list, &walk); t; t = CasPolyNextTerm(&walk))
    row[static_cast<size_t>(BigIntToInt(CasLeafBigInt(CasTermExponent(t))))] =
        BigIntCopy(CasLeafBigInt(CasTermCoeff(t)));
  // Exponents without a term are still null here; x^2 + 3 becomes 3, 0, 1.
  for (BigInt*& c : row)
    if (!c) c = BigIntFromByte(0);
  return row;
}

CasPolyRow CasRowTake(ExprNode* list) {
  CasPolyRow row = CasRowOf(list);
  CasFreeTree(list);
  return row;
}

CasPolyRow CasRowCopy(const CasPolyRow& row) {
  CasPolyRow copy;
  copy.reserve(row.size());
  for (const BigInt* c : row) copy.push_back(BigIntCopy(c));
  return copy;
}

// Built from the constant up, so that each term is prepended.
ExprNode* CasRowToList(CasPolyRow& row) {
  ExprNode* list = CasNewNode(kOpList, 0);
  for (size_t e = 0; e < row.size(); ++e) {
    if (CasBigIsZero(row[e])) {
      BigIntFree(row[e]);
      continue;
    }
    CasPrependArg(list, CasMakeTermAt(static_cast<int>(e), CasIntegerFromBigIntTake(row[e])));
  }
  // Every pointer has been freed or handed to a term by now, so none may stay in the row.
  row.clear();
  return list;
}

void CasRowFree(CasPolyRow& row) {
  for (BigInt* c : row) BigIntFree(c);
  row.clear();
}

void CasRowTrim(CasPolyRow& row) {
  // 3, 0, 0 shrinks to 3, and an all-zero row becomes empty.
  while (!row.empty() && CasBigIsZero(row.back())) {
    BigIntFree(row.back());
    row.pop_back();
  }
}
