// Term lists: accessors, coefficient setting and plain arithmetic of both flavours.
#include "cas/algebra/term_list.h"

#include "cas/algebra/arith.h"
#include "cas/algebra/expand.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/integer_functions.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_walk.h"

namespace {

// Null, a node of another kind (an error node, for one) and a list without arguments all count as
// the zero polynomial.
bool IsEmptyOrError(const ExprNode* list) { return !list || list->op != kOpList || list->argc <= 0; }

// The result is borrowed from the exponent leaf, so it must be copied before it goes to BigInt
// arithmetic that consumes its operands.
const BigInt* ExponentOf(const ExprNode* term) { return CasLeafBigInt(CasFirst(term)); }

// The degree as a plain int, with the 16-bit rule applied.
int CheckedDegree(const ExprNode* list) {
  // The zero polynomial reports degree 0, the same as a constant, so callers that must tell them
  // apart test for emptiness.
  if (IsEmptyOrError(list)) return 0;
  const BigInt* e = ExponentOf(CasFirst(list));
  // Exponents decrease, so a check of the leading term bounds them all. The comparison gives 1 for
  // greater: 32767 passes, 32768 raises.
  if (BigIntCompareInt(e, kCasMaxPolyDegree) == 1) CasThrow(kCasMemory);
  return BigIntToInt(e);
}

// The term of exponent e, or null; the scan stops at the first smaller exponent.
const ExprNode* FindTerm(const ExprNode* list, const BigInt* e) {
  if (IsEmptyOrError(list)) return nullptr;
  CasTermWalk walk;
  for (ExprNode* t = CasPolyFirstTerm(list, &walk); t; t = CasPolyNextTerm(&walk)) {
    // The comparison codes are 0 equal, 1 greater and 2 less, not a signed result.
    const int cmp = BigIntCompare(ExponentOf(t), e);
    if (cmp == 0) return t;
    // With exponents 5, 3, 0 and e = 4, the scan passes 5 and ends at 3, because no later term can
    // be 4.
    if (cmp == 2) return nullptr;
  }
  return nullptr;
}

// Inserts, replaces or removes the coefficient c (consumed) at exponent e.
// One routine for both flavours: a zero coefficient is a zero number leaf.
void SetCoeffNode(ExprNode* list, const BigInt* e, ExprNode* c) {
  // Zero is decided once, up front, because c is handed over or freed in the branches below.
  const bool zero = CasIsZero(c);
  ExprCell* prevCell = nullptr;  // the cell of the position before the current one (null for 0 and 1)
  ExprCell* curCell = nullptr;   // the cell of the current position (null for position 0)
  for (int index = 0; index < list->argc; ++index) {
    // The first argument hangs on the list node itself and the others on cells, so position 0
    // needs its own case in reading, removing and inserting.
    ExprNode* term = index == 0 ? CasFirst(list) : CasCellArg(curCell);
    const int cmp = BigIntCompare(ExponentOf(term), e);
    if (cmp == 0) {
      if (!zero) {
        CasTermSetCoeff(term, c);
        return;
      }
      // A zero coefficient at an existing exponent takes the whole term out, which keeps the rule
      // that no stored coefficient is zero.
      CasFreeTree(c);
      if (index == 0)
        CasRemoveFirstArg(list);
      else
        CasRemoveCell(list, curCell);
      return;
    }
    // This is the first exponent below e, so e is absent and its place is just before the current
    // term.
    if (cmp == 2) {
      if (zero) {
        CasFreeTree(c);
        return;
      }
      // For exponents 5, 3, 0 and e = 4 the stop is at index 1 with prevCell still null, which
      // stands for the first argument.
      ExprNode* fresh = CasMakeTerm(e, c);
      if (index == 0)
        CasPrependArg(list, fresh);
      else
        CasInsertArgAfter(list, prevCell, fresh);
      return;
    }
    // prevCell must take the old curCell before curCell moves on, or a new term would be inserted
    // one place too late.
    prevCell = curCell;
    curCell = index == 0 ? CasRest(list) : CasCellNext(curCell);
  }
  // The end is reached when the list is empty or every exponent is above e, so appending keeps the
  // decreasing order.
  if (zero)
    CasFreeTree(c);
  else
    CasAppendArg(list, CasMakeTerm(e, c));
}

ExprNode* IntLeaf(BigInt* c) { return CasIntegerFromBigIntTake(c); }

// The result is a new BigInt that the caller owns. A missing term or a coefficient that is not an
// integer leaf reads as 0.
BigInt* CoeffBigInt(const ExprNode* term) {
  const ExprNode* c = term ? CasTermCoeff(term) : nullptr;
  if (!c || c->op != kOpInteger) return BigIntFromByte(0);
  return BigIntCopy(CasLeafBigInt(c));
}

// A + sign·B·C into A, B and C freed: every pair of terms, exponents added.
ExprNode* AddProduct(ExprNode* a, ExprNode* b, ExprNode* c, bool subtract) {
  // A zero factor leaves A as it is, but B and C are still freed below.
  if (!IsEmptyOrError(b) && !IsEmptyOrError(c)) {
    CasTermWalk wb;
    for (ExprNode* tb = CasPolyFirstTerm(b, &wb); tb; tb = CasPolyNextTerm(&wb)) {
      CasTermWalk wc;
      for (ExprNode* tc = CasPolyFirstTerm(c, &wc); tc; tc = CasPolyNextTerm(&wc)) {
        // BigIntAdd consumes its operands, so both exponents are copied and the leaves in B and C
        // stay whole for the next pairs.
        BigInt* e = BigIntAdd(BigIntCopy(ExponentOf(tb)), BigIntCopy(ExponentOf(tc)));
        BigInt* p = BigIntMul(CoeffBigInt(tb), CoeffBigInt(tc));
        if (subtract) p = BigIntNegate(p);
        // Like terms meet here. For (x + 1)(x − 1) exponent 1 gets −1 and then +1, and the zero
        // sum removes the term. The call consumes p but only borrows e, hence the free of e alone.
        CasPolyAddToCoeff(a, e, p);
        BigIntFree(e);
      }
    }
  }
  CasFreeTree(b);
  CasFreeTree(c);
  return a;
}

// Every exponent replaced by fn(exponent), in place.
template <class Fn>
ExprNode* MapExponents(ExprNode* list, Fn&& fn) {
  // The order is not checked again, so fn has to be strictly increasing. It takes over the BigInt
  // it is given and returns an owned one.
  if (IsEmptyOrError(list)) return list;
  CasTermWalk walk;
  for (ExprNode* t = CasPolyFirstTerm(list, &walk); t; t = CasPolyNextTerm(&walk)) {
    ExprNode* leaf = CasFirst(t);
    BigInt* e = fn(BigIntCopy(CasLeafBigInt(leaf)));
    // The old leaf is freed only after its value was copied. The walk stays valid since the term's
    // inside changes, not the list's cells.
    CasFreeTree(leaf);
    t->first = CasRefOf(CasIntegerFromBigIntTake(e));
  }
  return list;
}

// Every coefficient replaced by fn(coefficient); terms whose new coefficient is zero are removed.
template <class Fn>
ExprNode* MapCoeffs(ExprNode* list, Fn&& fn) {
  if (IsEmptyOrError(list)) return list;
  // Surviving terms move to a new list in their old order, so no cell has to be removed in the
  // middle of a walk.
  ExprNode* out = CasNewNode(kOpList, 0);
  while (list->argc > 0) {
    ExprNode* term = CasPopFirstArg(list);
    // Popping the last argument leaves the term with its exponent alone and passes ownership of
    // the coefficient to fn.
    ExprNode* c = fn(CasPopLastArg(term));
    if (CasIsZero(c)) {
      CasFreeTree(c);
      CasFreeTree(term);
      continue;
    }
    // Appending puts the coefficient back in second position, where CasTermCoeff looks for it.
    CasAppendArg(term, c);
    CasAppendArg(out, term);
  }
  CasFreeTree(list);
  return out;
}

}  // namespace

// --- Terms ---

ExprNode* CasMakeTerm(const BigInt* e, ExprNode* c) {
  // The exponent must go in first and the coefficient second, since the accessors go by position.
  // The caller keeps e.
  ExprNode* term = CasNewNode(kOpList, 0);
  CasAppendArg(term, CasIntegerFromBigIntCopy(e));
  CasAppendArg(term, c);
  return term;
}

ExprNode* CasMakeTermAt(int e, ExprNode* c) {
  ExprNode* term = CasNewNode(kOpList, 0);
  CasAppendArg(term, CasIntegerFromInt(e));
  CasAppendArg(term, c);
  return term;
}

ExprNode* CasTermExponent(const ExprNode* term) { return CasFirst(term); }

ExprNode* CasTermCoeff(const ExprNode* term) { return CasGetArg(term, 1); }

void CasTermSetCoeff(ExprNode* term, ExprNode* c) {
  // The old coefficient is freed before c is stored, so c must not be that tree or a part of it.
  // Callers that build c from the old value work on a copy.
  CasFreeTree(CasTermCoeff(term));
  CasSetArgAt(term, 1, c);
}

ExprNode* CasPolyFirstTerm(const ExprNode* list, CasTermWalk* walk) {
  // Clearing the walk first makes a later CasPolyNextTerm return null after an empty list.
  walk->next = nullptr;
  if (IsEmptyOrError(list)) return nullptr;
  walk->next = CasRest(list);
  return CasFirst(list);
}

ExprNode* CasPolyNextTerm(CasTermWalk* walk) {
  if (!walk->next) return nullptr;
  ExprNode* t = CasCellArg(walk->next);
  // The walk already points past the term it returns, so the content of that term may be replaced
  // between steps.
  walk->next = CasCellNext(walk->next);
  return t;
}

ExprNode* CasPolyExprFirstTerm(const ExprNode* list, CasTermWalk* walk) { return CasPolyFirstTerm(list, walk); }

ExprNode* CasPolyExprNextTerm(CasTermWalk* walk) { return CasPolyNextTerm(walk); }

int CasPolyTermCount(const ExprNode* list) { return IsEmptyOrError(list) ? 0 : list->argc; }

// Only the exponents are tested, neither their order nor the coefficients. An empty list passes.
bool CasIsPolynomialList(const ExprNode* list) {
  if (!list || list->op != kOpList) return false;
  bool ok = true;
  CasForEachArg(list, [&](const ExprNode* term) {
    const ExprNode* e = CasTermExponent(term);
    // The chain of conditions reads the BigInt only from an integer leaf, and a failed term keeps
    // the answer false for the rest.
    ok = ok && e->op == kOpInteger && !BigIntIsNegative(CasLeafBigInt(e)) &&
         BigIntCompareInt(CasLeafBigInt(e), kCasMaxPolyDegree) != 1;
  });
  return ok;
}

// --- Integer term lists ---

ExprNode* CasPolyOne() {
  ExprNode* list = CasNewNode(kOpList, 0);
  CasAppendArg(list, CasMakeTermAt(0, CasIntegerFromByte(1)));
  return list;
}

int CasPolyDegree(const ExprNode* list) { return CheckedDegree(list); }

// A null term makes CoeffBigInt answer 0, which covers the empty list.
BigInt* CasPolyLeadCoeff(const ExprNode* list) {
  return CoeffBigInt(IsEmptyOrError(list) ? nullptr : CasFirst(list));
}

BigInt* CasPolyCoeff(const ExprNode* list, const BigInt* e) { return CoeffBigInt(FindTerm(list, e)); }

BigInt* CasPolyCoeffAt(const ExprNode* list, int e) {
  // Called only for its raise on a degree above 32767; the result is not needed.
  CheckedDegree(list);
  BigInt* be = BigIntFromInt(e);
  BigInt* c = CasPolyCoeff(list, be);
  BigIntFree(be);
  return c;
}

void CasPolySetLeadCoeff(ExprNode* list, BigInt* c) {
  if (IsEmptyOrError(list)) {
    BigIntFree(c);
    return;
  }
  // The value is stored without a zero test, so the caller passes a nonzero c to keep the list's
  // rule.
  CasTermSetCoeff(CasFirst(list), IntLeaf(c));
}

void CasPolySetCoeff(ExprNode* list, const BigInt* e, BigInt* c) { SetCoeffNode(list, e, IntLeaf(c)); }

void CasPolySetCoeffAt(ExprNode* list, int e, BigInt* c) {
  CheckedDegree(list);
  // The setter only borrows the exponent, so this temporary is freed here while c is consumed.
  BigInt* be = BigIntFromInt(e);
  CasPolySetCoeff(list, be, c);
  BigIntFree(be);
}

void CasPolyAddToCoeff(ExprNode* list, const BigInt* e, BigInt* c) {
  if (BigIntCompareSmall(c, 0) == 0) {
    BigIntFree(c);
    return;
  }
  // One scan reads the old coefficient (0 if absent) and a second writes the sum. With 3 stored
  // and c = −3 the sum is 0 and the term disappears.
  CasPolySetCoeff(list, e, BigIntAdd(CasPolyCoeff(list, e), c));
}

ExprNode* CasPolyAddInto(ExprNode* a, ExprNode* b) {
  if (IsEmptyOrError(a)) {
    CasFreeTree(a);
    return b;
  }
  if (IsEmptyOrError(b)) {
    CasFreeTree(b);
    return a;
  }
  CasTermWalk walk;
  // Only b changes during the walk over a, so the walk stays valid; a and b must therefore be
  // different lists.
  for (ExprNode* t = CasPolyFirstTerm(a, &walk); t; t = CasPolyNextTerm(&walk))
    CasPolyAddToCoeff(b, ExponentOf(t), CoeffBigInt(t));
  CasFreeTree(a);
  return b;
}

ExprNode* CasPolyAddProduct(ExprNode* a, ExprNode* b, ExprNode* c) { return AddProduct(a, b, c, false); }

ExprNode* CasPolySubProduct(ExprNode* a, ExprNode* b, ExprNode* c) { return AddProduct(a, b, c, true); }

ExprNode* CasPolyMul(ExprNode* a, ExprNode* b) {
  // The empty operand itself serves as the zero result and only the other factor is freed.
  if (IsEmptyOrError(a)) {
    CasFreeTree(b);
    return a;
  }
  if (IsEmptyOrError(b)) {
    CasFreeTree(a);
    return b;
  }
  return AddProduct(CasNewNode(kOpList, 0), a, b, false);
}

ExprNode* CasPolyProductOfList(ExprNode* lists) {
  // No factors at all give the constant 1, the value of an empty product.
  if (!lists || lists->argc <= 0) {
    CasFreeTree(lists);
    return CasPolyOne();
  }
  ExprNode* product = CasPopFirstArg(lists);
  while (lists->argc > 0) product = CasPolyMul(product, CasPopFirstArg(lists));
  CasFreeTree(lists);
  return product;
}

// Subtracting 2 turns x^5 + x^2 into x^3 + 1. A negative k raises the exponents instead.
ExprNode* CasPolyShiftExponents(ExprNode* list, int k) {
  return MapExponents(list, [k](BigInt* e) { return BigIntSub(e, BigIntFromInt(k)); });
}

ExprNode* CasPolyScaleExponents(ExprNode* list, int k) {
  // A list of term lists: each member scaled.
  if (!IsEmptyOrError(list) && CasFirst(list)->op == kOpList && CasFirst(list)->argc > 0 &&
      CasFirst(CasFirst(list))->op == kOpList) {
    // In a plain term list the first argument of the first member is an integer leaf; here it is a
    // list, so each member is a term list of its own.
    CasMapArgSlots(list, [k](ExprNode* member) { return CasPolyScaleExponents(member, k); });
    return list;
  }
  // Only a positive k keeps the exponents strictly decreasing.
  return MapExponents(list, [k](BigInt* e) { return BigIntMul(e, BigIntFromInt(k)); });
}

ExprNode* CasPolyDivideExponents(ExprNode* list, int k) {
  // A zero divisor leaves the list unchanged and keeps the division below from being reached.
  if (k == 0) return list;
  return MapExponents(list, [k](BigInt* e) { return BigIntDivMod(e, BigIntFromInt(k), nullptr); });
}

int CasPolyExponentGcd(const ExprNode* list) {
  if (CasPolyTermCount(list) < 2) return 1;
  // Besides giving the degree, this bounds every exponent, so the plain int conversions in the
  // loop cannot overflow.
  const int degree = CheckedDegree(list);
  int g = 0;
  CasTermWalk walk;
  // Euclid's algorithm runs over all exponents from g = 0, which takes the first exponent as it
  // is. For 6, 4, 0 g goes 6, 2, 2 and 2 is returned. A gcd of 1 ends the walk early.
  for (ExprNode* t = CasPolyFirstTerm(list, &walk); t && g != 1; t = CasPolyNextTerm(&walk)) {
    int e = BigIntToInt(ExponentOf(t));
    int a = g;
    while (e != 0) {
      const int r = a % e;
      a = e;
      e = r;
    }
    g = a;
  }
  // A gcd equal to the degree means the only other exponent is 0, so what follows concerns a
  // binomial a·x^g + b.
  if (g != degree) return g;
  if (g <= 3) return 1;
  static constexpr int kSmallPrimes[] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47};
  // The smallest prime divisor is taken out: 12 gives 6, 35 gives 7, and a prime such as 5 gives
  // 1.
  for (int p : kSmallPrimes)
    if (g % p == 0) return g / p;
  return 1;
}

void CasPolyNegateAll(ExprNode* list) {
  if (IsEmptyOrError(list)) return;
  CasTermWalk walk;
  // The product is built from a copy because CasTermSetCoeff frees the old coefficient.
  for (ExprNode* t = CasPolyFirstTerm(list, &walk); t; t = CasPolyNextTerm(&walk))
    CasTermSetCoeff(t, CasMul(CasIntegerFromInt(-1), CasCopyTree(CasTermCoeff(t))));
}

bool CasPolyLeadNegative(const ExprNode* list) {
  if (IsEmptyOrError(list)) return false;
  const ExprNode* c = CasTermCoeff(CasFirst(list));
  // A symbolic coefficient is never reported as negative. The type test comes first so that the
  // sign is asked only of a real number.
  return CasIsRealNumber(c) && CasNumberSign(c) < 0;
}

void CasPolyToDense(const ExprNode* list, int16_t* dense, int count) {
  const int degree = CheckedDegree(list);
  // Degree 4 needs a count of 5. The empty list has degree 0 and still needs room for one entry.
  if (count <= degree) {
    CasThrow(kCasMemory);
    return;  // only with no catch level open: nothing written past the array
  }
  // Exponents without a term are not visited by the walk, so their entries are zeroed first.
  for (int i = 0; i <= degree; ++i) dense[i] = 0;
  CasTermWalk walk;
  for (ExprNode* t = CasPolyFirstTerm(list, &walk); t; t = CasPolyNextTerm(&walk)) {
    const ExprNode* c = CasTermCoeff(t);
    dense[BigIntToInt(ExponentOf(t))] =
        c->op == kOpInteger ? static_cast<int16_t>(BigIntToInt(CasLeafBigInt(c))) : int16_t{0};
  }
}

// --- Both flavours ---

ExprNode* CasPolyScaleCoeffs(ExprNode* list, ExprNode* e) {
  // Each call consumes a product, so e is copied per term and freed once after the map.
  // Coefficients that become zero drop out in MapCoeffs.
  ExprNode* out = MapCoeffs(list, [e](ExprNode* c) { return CasEvalAndExpand(CasMul(c, CasCopyTree(e))); });
  CasFreeTree(e);
  return out;
}

ExprNode* CasPolyDivideCoeffs(ExprNode* list, ExprNode* e) {
  // The quotient is evaluated but not expanded, unlike the product above.
  ExprNode* out = MapCoeffs(list, [e](ExprNode* c) { return CasEval(CasDiv(c, CasCopyTree(e))); });
  CasFreeTree(e);
  return out;
}

// --- Expression term lists ---

int CasPolyExprDegree(const ExprNode* list) { return CheckedDegree(list); }

int CasPolyExprCompareDegree(const ExprNode* list, int k) {
  if (IsEmptyOrError(list)) return 0;
  // The BigInt comparison works for any size of exponent and so raises nothing.
  const int cmp = BigIntCompareInt(ExponentOf(CasFirst(list)), k);
  return cmp;
}

const BigInt* CasPolyExprLeadExponent(const ExprNode* list) {
  // The borrowed pointer lives in the leading term and is lost when that term is removed or the
  // list is freed.
  return IsEmptyOrError(list) ? nullptr : ExponentOf(CasFirst(list));
}

ExprNode* CasPolyExprLeadCoeff(const ExprNode* list) {
  return IsEmptyOrError(list) ? CasIntegerFromByte(0) : CasCopyTree(CasTermCoeff(CasFirst(list)));
}

ExprNode* CasPolyExprCoeff(const ExprNode* list, const BigInt* e) {
  const ExprNode* t = FindTerm(list, e);
  return t ? CasCopyTree(CasTermCoeff(t)) : CasIntegerFromByte(0);
}

ExprNode* CasPolyExprCoeffAt(const ExprNode* list, int e) {
  CheckedDegree(list);
  BigInt* be = BigIntFromInt(e);
  ExprNode* c = CasPolyExprCoeff(list, be);
  BigIntFree(be);
  return c;
}

void CasPolyExprSetLeadCoeff(ExprNode* list, ExprNode* c) {
  if (IsEmptyOrError(list)) {
    CasFreeTree(c);
    return;
  }
  CasTermSetCoeff(CasFirst(list), c);
}

void CasPolyExprSetCoeff(ExprNode* list, const BigInt* e, ExprNode* c) { SetCoeffNode(list, e, c); }

void CasPolyExprSetCoeffAt(ExprNode* list, int e, ExprNode* c) {
  CheckedDegree(list);
  BigInt* be = BigIntFromInt(e);
  SetCoeffNode(list, be, c);
  BigIntFree(be);
}

void CasPolyExprAddToCoeff(ExprNode* list, const BigInt* e, ExprNode* c) {
  // The old coefficient is read as a copy and added before SetCoeffNode frees the original. Zero
  // is judged on the sum as CasAdd returns it.
  SetCoeffNode(list, e, CasAdd(c, CasPolyExprCoeff(list, e)));
}

ExprNode* CasPolyExprSub(ExprNode* a, ExprNode* b) {
  if (IsEmptyOrError(a)) {
    CasFreeTree(a);
    // With A zero the answer is −B. MapCoeffs hands over each coefficient, so no copy is needed
    // here.
    return MapCoeffs(b, [](ExprNode* c) { return CasMul(CasIntegerFromInt(-1), c); });
  }
  CasTermWalk walk;
  // B keeps its trees until it is freed below, so each coefficient is copied before it is negated.
  for (ExprNode* t = CasPolyFirstTerm(b, &walk); t; t = CasPolyNextTerm(&walk))
    CasPolyExprAddToCoeff(a, ExponentOf(t), CasMul(CasIntegerFromInt(-1), CasCopyTree(CasTermCoeff(t))));
  CasFreeTree(b);
  return a;
}

ExprNode* CasPolyExprMul(ExprNode* a, ExprNode* b) {
  ExprNode* out = CasNewNode(kOpList, 0);
  if (!IsEmptyOrError(a) && !IsEmptyOrError(b)) {
    CasTermWalk wa;
    for (ExprNode* ta = CasPolyFirstTerm(a, &wa); ta; ta = CasPolyNextTerm(&wa)) {
      CasTermWalk wb;
      for (ExprNode* tb = CasPolyFirstTerm(b, &wb); tb; tb = CasPolyNextTerm(&wb)) {
        BigInt* e = BigIntAdd(BigIntCopy(ExponentOf(ta)), BigIntCopy(ExponentOf(tb)));
        // Every coefficient takes part in several products, so both are copied; the originals go
        // with A and B at the end.
        CasPolyExprAddToCoeff(out, e, CasMul(CasCopyTree(CasTermCoeff(ta)), CasCopyTree(CasTermCoeff(tb))));
        BigIntFree(e);
      }
    }
  }
  CasFreeTree(a);
  CasFreeTree(b);
  return out;
}
