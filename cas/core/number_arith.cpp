// Number arithmetic by kind: fraction leaves, promotion, sums, products,
// reciprocals, negation, absolute values, comparison and floor.
#include "cas/core/number_arith.h"

#include <cstring>
#include <vector>

#include "cas/algebra/arith.h"
#include "cas/algebra/expand.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/expr_node.h"
#include "cas/core/integer_functions.h"
#include "cas/core/number_arith_internal.h"
#include "cas/core/number_leaves.h"
#include "numtext/decimal_round.h"
#include "numtext/decimal_arith.h"

namespace {

// Works because a magnitude carries no leading zero bytes, so zero has one form, a single zero
// byte. The sign is not looked at.
bool IsZeroBig(const BigInt* a) { return a->length == 1 && a->Mag()[0] == 0; }
bool IsOneBig(const BigInt* a) { return !BigIntIsNegative(a) && a->length == 1 && a->Mag()[0] == 1; }

bool IsRealKind(int kind) { return kind == kOpInteger || kind == kOpFraction || kind == kOpDecimal; }

// Promotion rank: integer < fraction < decimal < complex.
int Rank(int kind) {
  // Meant for leaves already known to be numbers: any other operator lands in the default and
  // ranks as complex.
  switch (kind) {
    case kOpInteger: return 0;
    case kOpFraction: return 1;
    case kOpDecimal: return 2;
    default: return 3;
  }
}

ExprNode* Evaluated(ExprNode* n) {
  n->flags |= kNodeEvaluated | kNodeNumeric;
  return n;
}

// The two big integers of a real exact leaf (copies): n/1 for an integer.
void ExactParts(const ExprNode* x, BigInt** n, BigInt** d) {
  // Copies are needed because the fraction routines consume their big integers while the leaves
  // stay with the caller. Whatever is not an integer is read as a two-part fraction, so the kind
  // must be settled first.
  if (x->op == kOpInteger) {
    *n = BigIntCopy(CasLeafBigInt(x));
    *d = BigIntFromByte(1);
  } else {
    *n = BigIntCopy(CasLeafBigInt(CasGetArg(x, 0)));
    *d = BigIntCopy(CasLeafBigInt(CasGetArg(x, 1)));
  }
}

// The magnitude of an ordinary integer of up to eight bytes.
bool SmallMagnitude(const BigInt* n, uint64_t* out) {
  // The sign is dropped here, so callers that care about it ask the big integer itself. A refused
  // value leaves *out untouched.
  if (!n || BigIntIsSpecial(n) || n->length > 8) return false;
  uint64_t v = 0;
  // The bytes lie least significant first, so the loop starts at the top: bytes 34, 12 (hex) build
  // 12, then 1234.
  for (int i = n->length - 1; i >= 0; --i) v = v << 8 | n->Mag()[i];
  *out = v;
  return true;
}

enum class Arith { kAdd, kMul };

// The same operation on the decimal values, for an exact result too large:
// error node 15 when that fails too.
ExprNode* DecimalFallback(Arith op, const ExprNode* a, const ExprNode* b) {
  // A failed conversion or operation is reported as overflow whatever its own code says, since the
  // exact result being too large is what led here.
  int code = 0;
  const DecimalNumber x = CasNumberToDecimalValue(a, &code);
  if (code != 0) return CasMakeError(kCasOverflow);
  const DecimalNumber y = CasNumberToDecimalValue(b, &code);
  if (code != 0) return CasMakeError(kCasOverflow);
  const DecimalNumber r = op == Arith::kAdd ? CasBcdAddChecked(x, y, &code) : CasBcdMulChecked(x, y, &code);
  return code != 0 ? CasMakeError(kCasOverflow) : CasDecimalLeaf(r);
}

// a op b for two canonical real number leaves (not consumed).
ExprNode* RealArith(Arith op, const ExprNode* a, const ExprNode* b) {
  // The higher rank of the two picks the road: one decimal makes the whole operation decimal, and
  // one fraction makes it rational. Both operands are real here, so rank 3 does not occur.
  const int rank = Rank(a->op) > Rank(b->op) ? Rank(a->op) : Rank(b->op);
  if (rank == 2) {
    int code = 0;
    const DecimalNumber x = CasNumberToDecimalValue(a, &code);
    if (code != 0) return CasMakeError(kCasOverflow);
    const DecimalNumber y = CasNumberToDecimalValue(b, &code);
    if (code != 0) return CasMakeError(kCasOverflow);
    const DecimalNumber r = op == Arith::kAdd ? CasBcdAddChecked(x, y, &code) : CasBcdMulChecked(x, y, &code);
    // The operation's own code is passed on here, while a failed conversion above reads as
    // overflow.
    return code != 0 ? CasMakeError(code) : CasDecimalLeaf(r);
  }
  if (rank == 0) {
    BigInt* x = BigIntCopy(CasLeafBigInt(a));
    BigInt* y = BigIntCopy(CasLeafBigInt(b));
    BigInt* r = op == Arith::kAdd ? BigIntAdd(x, y) : BigIntMul(x, y);
    // A special result stands for no ordinary integer. The operation consumed only copies, so a
    // and b are still whole for the second try in decimals.
    if (BigIntIsSpecial(r)) {
      BigIntFree(r);
      return DecimalFallback(op, a, b);
    }
    return CasIntegerFromBigInt(r);
  }
  // An integer beside a fraction enters as n/1, so 2 + 1/3 is added as 2/1 + 1/3 and gives 7/3.
  BigInt *an, *ad, *bn, *bd, *rn, *rd;
  ExactParts(a, &an, &ad);
  ExactParts(b, &bn, &bd);
  if (op == Arith::kAdd)
    CasRationalAdd(an, ad, bn, bd, &rn, &rd);
  else
    CasRationalMul(an, ad, bn, bd, &rn, &rd);
  // Either part can leave the integer range by itself, so both are tested and both are freed
  // before the retry.
  if (BigIntIsSpecial(rn) || BigIntIsSpecial(rd)) {
    BigIntFree(rn);
    BigIntFree(rd);
    return DecimalFallback(op, a, b);
  }
  return CasFractionFromBigInts(rn, rd);
}

// The real and imaginary parts of a canonical number leaf (copies).
void ComplexParts(const ExprNode* x, ExprNode** re, ExprNode** im) {
  // A real number gets an imaginary zero of its own sort, decimal for a decimal and exact
  // otherwise. The caller owns both parts.
  if (x->op == kOpComplex) {
    *re = CasCopyTree(CasGetArg(x, 0));
    *im = CasCopyTree(CasGetArg(x, 1));
    return;
  }
  *re = CasCopyTree(x);
  *im = x->op == kOpDecimal ? CasMakeDecimalZero() : CasMakeZero();
}

}  // namespace

// --- Shared with the power rules ---

ExprNode* CasComplexResult(ExprNode* re, ExprNode* im) {
  // Takes ownership of both parts. An error in one of them becomes the whole result, so the steps
  // below see no error nodes.
  if (ExprNode* error = CasErrorOfParts(re, im)) return error;
  // A complex leaf must not keep a zero imaginary part: (1 + i)(1 - i) arrives as 2 and 0 and
  // leaves as the plain integer 2.
  if (CasIsZero(im)) {
    CasFreeTree(im);
    return re;
  }
  // A part may have become something other than a real number, such as an infinity. A complex leaf
  // cannot hold that, so the value is built as the symbolic sum re + im·i.
  if (!IsRealKind(CasNumberKind(re)) || !IsRealKind(CasNumberKind(im)))
    return CasAdd(re, CasMul(im, CasMakeI()));
  return Evaluated(CasMakeBinaryNumeric(kOpComplex, re, im));
}

ExprNode* CasCanonicalNumber(ExprNode* n) {
  if (!n) return n;
  if (n->op == kOpFraction) return CasEvalFraction(n);
  if (n->op != kOpComplex) return n;
  ExprNode *re, *im;
  CasSplitBinary(n, &re, &im);
  // The parts are put in canonical form before they are joined, so 4/2 + (0/3)i becomes 2 and 0
  // and then collapses to the integer 2.
  return CasComplexResult(CasCanonicalNumber(re), CasCanonicalNumber(im));
}

// Returns 1 when both operands are numbers and 0 when at least one is not; in both cases the
// caller still owns them, now in canonical form. On -1 the operands are used up and *result holds
// the answer.
int CasPrepareOperands(ExprNode** a, ExprNode** b, ExprNode** result) {
  *result = nullptr;
  auto malformed = [](const ExprNode* n) {
    return n && (n->op == kOpFraction || n->op == kOpComplex) && CasNumberKind(n) == 0;
  };
  if (malformed(*a) || malformed(*b)) {
    // A fraction or complex node that has not the shape of one came from outside.
    *result = CasErrorFree2(*a, *b, kCasInternal);
    return -1;
  }
  *a = CasCanonicalNumber(*a);
  *b = CasCanonicalNumber(*b);
  // This test has to follow the canonical step, because that step can itself produce an error, as
  // 0/0 does. With one error the other operand is freed; two are merged into one.
  if (CasIsErrorNode(*a) || CasIsErrorNode(*b)) {
    if (!CasIsErrorNode(*a)) {
      CasFreeTree(*a);
      *result = *b;
    } else if (!CasIsErrorNode(*b)) {
      CasFreeTree(*b);
      *result = *a;
    } else {
      *result = CasMergeErrors(*a, *b);
    }
    return -1;
  }
  // Error nodes also have a nonzero kind, but they were dealt with above, so nonzero here means a
  // number.
  return CasNumberKind(*a) && CasNumberKind(*b) ? 1 : 0;
}

// --- Fraction leaves ---

ExprNode* CasFractionFromBigInts(BigInt* n, BigInt* d) {
  // Consumes both big integers on every path. When one part is an overflow and the other is
  // special in another way, overflow is the code reported.
  if (BigIntIsSpecial(n) || BigIntIsSpecial(d)) {
    const bool overflow = BigIntKind(n) == kBigIntOverflow || BigIntKind(d) == kBigIntOverflow;
    BigIntFree(n);
    BigIntFree(d);
    return CasMakeError(overflow ? kCasOverflow : kCasUndefined);
  }
  // The sign moves to the numerator, so 3/-4 is stored as -3/4. CasNumberSign relies on this when
  // it reads the numerator alone.
  if (BigIntIsNegative(d)) {
    n = BigIntNegate(n);
    d = BigIntNegate(d);
  }
  // 0/0 is undefined, while any other n/0 gives the same infinity node whatever the sign of n.
  if (IsZeroBig(d)) {
    const bool zero = IsZeroBig(n);
    BigIntFree(n);
    BigIntFree(d);
    return zero ? CasMakeError(kCasUndefined) : CasMakeInfinity();
  }
  // 0/5 becomes the integer 0 and 7/1 the integer 7, so no fraction node is built for a whole
  // value with denominator one.
  if (IsZeroBig(n) || IsOneBig(d)) {
    BigIntFree(d);
    return CasIntegerFromBigInt(n);
  }
  // No common factor is divided out here: 4/6 would stay 4/6. Callers must pass parts that are
  // already reduced, which is why CasEvalFraction goes through CasReduceRational first.
  return Evaluated(CasMakeBinaryNumeric(kOpFraction, CasIntegerFromBigInt(n), CasIntegerFromBigInt(d)));
}

ExprNode* CasEvalFraction(ExprNode* fraction) {
  // Other kinds and badly shaped fractions come back unchanged, so the split below can count on
  // two integer leaves.
  if (CasNumberKind(fraction) != kOpFraction) return fraction;
  BigInt *n, *d, *rn, *rd;
  CasSplitFraction(fraction, &n, &d);
  CasReduceRational(n, d, &rn, &rd);
  return CasFractionFromBigInts(rn, rd);
}

ExprNode* CasMakeFractionOfLeaves(ExprNode* n, ExprNode* d) {
  // The raw node is a stepping stone: 6 and 4 make 6/4, which evaluation turns into 3/2. The
  // result may also be an integer, an infinity or an error.
  return CasEvalFraction(CasMakeBinaryNumeric(kOpFraction, n, d));
}

// Builds n/1 on purpose, a form that CasEvalFraction would turn straight back into an integer.
// CasPromoteNumbers uses it to give two operands the same kind.
ExprNode* CasIntegerAsFraction(ExprNode* n) { return Evaluated(CasMakeBinaryNumeric(kOpFraction, n, CasMakeOne())); }

ExprNode* CasNumberAsComplex(ExprNode* x) {
  // The operator is read before x is handed to the new node. The zero matches it, so a decimal is
  // paired with a decimal zero.
  ExprNode* zero = x->op == kOpDecimal ? CasMakeDecimalZero() : CasMakeZero();
  return Evaluated(CasMakeBinaryNumeric(kOpComplex, x, zero));
}

ExprNode* CasFractionIntegerQuotient(ExprNode* fraction) {
  BigInt *n, *d;
  CasSplitFraction(fraction, &n, &d);
  // Here a zero denominator is undefined for every numerator, unlike in CasFractionFromBigInts,
  // which can answer with an infinity.
  if (IsZeroBig(d)) {
    BigIntFree(n);
    BigIntFree(d);
    return CasMakeError(kCasUndefined);
  }
  // The quotient is cut towards zero, so -7/2 gives -3. CasNumberFloor is the one that gives -4.
  return CasIntegerFromBigInt(BigIntDivMod(n, d, nullptr));
}

void CasSplitFraction(ExprNode* fraction, BigInt** n, BigInt** d) {
  *n = BigIntCopy(CasLeafBigInt(CasGetArg(fraction, 0)));
  *d = BigIntCopy(CasLeafBigInt(CasGetArg(fraction, 1)));
  // The leaves go with the tree, so the parts had to be copied before this point.
  CasFreeTree(fraction);
}

// --- Kinds and conversions ---

int CasNumberKind(const ExprNode* n) {
  // Zero means not a number. An error node answers with its own nonzero kind, so a plain truth
  // test of the result is enough only after errors have been ruled out.
  if (!n) return 0;
  switch (n->op) {
    case kOpInteger:
    case kOpDecimal:
      return n->op;
    case kOpError:
      return kOpError;
    case kOpFraction: {
      if (n->argc != 2) return 0;
      const ExprNode* a = CasGetArg(n, 0);
      const ExprNode* b = CasGetArg(n, 1);
      return a && b && a->op == kOpInteger && b->op == kOpInteger ? kOpFraction : 0;
    }
    case kOpComplex: {
      if (n->argc != 2) return 0;
      // The parts of a complex number must be real, so a complex inside a complex counts as badly
      // shaped and gives 0.
      const int re = CasNumberKind(CasGetArg(n, 0));
      const int im = CasNumberKind(CasGetArg(n, 1));
      return IsRealKind(re) && IsRealKind(im) ? kOpComplex : 0;
    }
    default:
      return 0;
  }
}

void CasPromoteNumbers(ExprNode** a, ExprNode** b) {
  // On equal ranks b is picked and the target is the operator of a, so equal operators leave at
  // the next test. For 2 and 1/3, a is the lower one and becomes 2/1; beside a complex number it
  // would go straight to 2 + 0i.
  ExprNode** low = Rank((*a)->op) < Rank((*b)->op) ? a : b;
  const int target = low == a ? (*b)->op : (*a)->op;
  if ((*low)->op == target) return;
  switch (target) {
    case kOpFraction:
      *low = CasIntegerAsFraction(*low);
      break;
    case kOpDecimal:
      *low = CasExactToDecimalLeaf(*low);
      break;
    case kOpComplex:
      *low = CasNumberAsComplex(*low);
      break;
    default:
      break;
  }
}

DecimalNumber CasNumberToDecimalValue(const ExprNode* n, int* code) {
  *code = 0;
  if (n->op == kOpDecimal) {
    // The value is returned even when its status is not zero, so callers must look at *code before
    // using it.
    const DecimalNumber d = CasLeafDecimal(n);
    *code = CasBcdStatus(d);
    return d;
  }
  if (n->op == kOpInteger) return BigIntToDecimal(BigIntCopy(CasLeafBigInt(n)), code);
  if (CasNumberKind(n) == kOpFraction)
    return CasRationalToDecimal(CasLeafBigInt(CasGetArg(n, 0)), CasLeafBigInt(CasGetArg(n, 1)), code);
  *code = kCasWrongType;
  DecimalNumber d;
  BcdSetUndefined(&d);
  return d;
}

ExprNode* CasIntegerToDecimal(ExprNode* n) { return CasExactToDecimalLeaf(n); }
ExprNode* CasFractionToDecimal(ExprNode* f) { return CasExactToDecimalLeaf(f); }

ExprNode* CasExactToDecimalLeaf(ExprNode* n) {
  const int kind = CasNumberKind(n);
  // Decimals, errors and everything else pass through untouched, so callers need not check the
  // kind first.
  if (kind != kOpInteger && kind != kOpFraction) return n;
  int code = 0;
  // The value is taken out before the leaf is freed. If the conversion fails, the leaf's place is
  // taken by an error node.
  const DecimalNumber d = CasNumberToDecimalValue(n, &code);
  CasFreeTree(n);
  return code != 0 ? CasMakeError(code) : CasDecimalLeaf(d);
}

ExprNode* CasExactToDecimal(ExprNode* t) {
  // Iterative, so that no depth of t can overflow the stack.
  std::vector<ExprNode*> pending{t};
  while (!pending.empty()) {
    ExprNode* n = pending.back();
    pending.pop_back();
    if (!n || n->op <= kOpString || n->argc <= 0) continue;
    // Only direct operands of sums and products are converted: 2·x^3 becomes 2.·x^3 with its
    // exponent still exact. A bare number at the root stays exact too.
    const bool convert = n->op == kOpSum || n->op == kOpProduct;
    for (int i = 0; i < n->argc; ++i) {
      ExprNode* arg = CasGetArg(n, i);
      if (!arg) continue;
      const int kind = CasNumberKind(arg);
      if (convert && (kind == kOpInteger || kind == kOpFraction))
        CasSetArgAt(n, i, CasExactToDecimalLeaf(arg));
      else
        pending.push_back(arg);
    }
  }
  return t;
}

// --- Kind-dispatched operations ---

namespace {

// A signed integer or fraction leaf whose parts fit 63 bits, the denominator not zero:
// its value as a machine-word numerator and (positive) denominator.
using Wide = __int128;

bool WordPart(const BigInt* n, Wide* out) {
  uint64_t magnitude = 0;
  // The bound of 63 bits keeps WordArith within a signed 128-bit word: a product of two parts
  // stays below 2^126 and the sum of two such products below 2^127.
  if (!SmallMagnitude(n, &magnitude) || magnitude >> 63) return false;
  *out = BigIntIsNegative(n) ? -static_cast<Wide>(magnitude) : static_cast<Wide>(magnitude);
  return true;
}

bool WordRational(const ExprNode* x, Wide* n, Wide* d) {
  const int kind = CasNumberKind(x);
  if (kind == kOpInteger) {
    *d = 1;
    return WordPart(CasLeafBigInt(x), n);
  }
  // A zero denominator is refused, which leaves such a value to the general road with its
  // undefined and infinity answers.
  if (kind != kOpFraction || !WordPart(CasLeafBigInt(CasGetArg(x, 0)), n) ||
      !WordPart(CasLeafBigInt(CasGetArg(x, 1)), d) || *d == 0)
    return false;
  // Makes the denominator positive, so the sign of the result can later be read from the numerator
  // alone: 3/-4 becomes -3/4.
  if (*d < 0) *n = -*n, *d = -*d;
  return true;
}

unsigned __int128 WideGcd(unsigned __int128 a, unsigned __int128 b) {
  // Euclid's algorithm: 12 and 18 go through (18, 12), (12, 6) and (6, 0) to 6. When a is 0 the
  // answer is b.
  while (b != 0) {
    const unsigned __int128 r = a % b;
    a = b;
    b = r;
  }
  return a;
}

// The big integer of a magnitude below 2^128 with a sign, without leading zero bytes.
BigInt* BigIntOfWide(unsigned __int128 magnitude, bool negative) {
  uint8_t bytes[16];
  int length = 0;
  // The body runs at least once, so zero still gets its single zero byte, the form IsZeroBig looks
  // for.
  do {
    bytes[length++] = static_cast<uint8_t>(magnitude);
    magnitude >>= 8;
  } while (magnitude != 0);
  BigInt* r = BigIntAlloc(length);
  std::memcpy(r->Mag(), bytes, static_cast<size_t>(length));
  // Zero is kept without a sign even when negative is passed.
  if (negative && !(length == 1 && bytes[0] == 0)) r->flags = 1;
  return r;
}

// a op b in machine words for integers and fractions of parts below 2^63, the result
// reduced as the big-integer road reduces it (a reduced fraction is one value's only
// form); null for anything else.
ExprNode* WordArith(Arith op, const ExprNode* a, const ExprNode* b) {
  Wide an, ad, bn, bd;
  // Null means that nothing was consumed and the operands are unchanged, so the caller can go on
  // with the general road.
  if (!WordRational(a, &an, &ad) || !WordRational(b, &bn, &bd)) return nullptr;
  // For 1/6 + 1/4 this gives 1·4 + 1·6 = 10 over 24. The common divisor 2 below then leaves 5/12.
  const Wide n = op == Arith::kAdd ? an * bd + bn * ad : an * bn;
  const Wide d = ad * bd;
  const unsigned __int128 magnitude = n < 0 ? static_cast<unsigned __int128>(-n) : static_cast<unsigned __int128>(n);
  // A zero numerator is divided by d itself, giving 0/1, which CasFractionFromBigInts turns into
  // the integer 0.
  const unsigned __int128 g = magnitude == 0 ? static_cast<unsigned __int128>(d) : WideGcd(magnitude, d);
  return CasFractionFromBigInts(BigIntOfWide(magnitude / g, n < 0), BigIntOfWide(static_cast<unsigned __int128>(d) / g, false));
}

ExprNode* Binary(Arith op, ExprNode* a, ExprNode* b) {
  // Small parts are settled first without copies of big integers. This try only reads its
  // operands, so they are freed here.
  if (ExprNode* result = WordArith(op, a, b)) {
    CasFreeTree(a);
    CasFreeTree(b);
    return result;
  }
  ExprNode* done;
  const int ready = CasPrepareOperands(&a, &b, &done);
  if (ready < 0) return done;
  // At least one operand is not a number, so the symbolic sum or product takes over both.
  if (ready == 0) return op == Arith::kAdd ? CasAdd(a, b) : CasMul(a, b);
  ExprNode* result;
  // The parts are real numbers, so the calls back into CasAddNumbers and CasMulNumbers take the
  // real road and do not split again.
  if (a->op == kOpComplex || b->op == kOpComplex) {
    ExprNode *ar, *ai, *br, *bi;
    ComplexParts(a, &ar, &ai);
    ComplexParts(b, &br, &bi);
    if (op == Arith::kAdd) {
      result = CasComplexResult(CasAddNumbers(ar, br), CasAddNumbers(ai, bi));
    } else {
      // Each of the four parts is needed twice and every call consumes its operands, so the real
      // part works on copies and the imaginary part uses up the originals. (1 + 2i)(3 + 4i) gives
      // 3 - 8 = -5 and 4 + 6 = 10. Swapping the two steps would need the copies moved as well.
      ExprNode* re = CasAddNumbers(CasMulNumbers(CasCopyTree(ar), CasCopyTree(br)),
                                   CasNegateNumber(CasMulNumbers(CasCopyTree(ai), CasCopyTree(bi))));
      ExprNode* im = CasAddNumbers(CasMulNumbers(ar, bi), CasMulNumbers(ai, br));
      result = CasComplexResult(re, im);
    }
  } else {
    result = RealArith(op, a, b);
  }
  // Both roads above worked on copies, so the prepared operands are still owned here.
  CasFreeTree(a);
  CasFreeTree(b);
  return result;
}

}  // namespace

ExprNode* CasAddNumbers(ExprNode* a, ExprNode* b) { return Binary(Arith::kAdd, a, b); }
ExprNode* CasMulNumbers(ExprNode* a, ExprNode* b) { return Binary(Arith::kMul, a, b); }

ExprNode* CasReciprocalNumber(ExprNode* a) {
  if (CasIsErrorNode(a)) return a;
  if ((a->op == kOpFraction || a->op == kOpComplex) && CasNumberKind(a) == 0) return CasErrorFree1(a, kCasInternal);
  a = CasCanonicalNumber(a);
  switch (CasNumberKind(a)) {
    case kOpError:
      return a;
    case kOpInteger: {
      BigInt* n = BigIntCopy(CasLeafBigInt(a));
      CasFreeTree(a);
      // The integer goes in as the denominator: -4 gives 1/-4 and then -1/4, 1 gives 1 and 0 gives
      // an infinity.
      return CasFractionFromBigInts(BigIntFromByte(1), n);
    }
    case kOpFraction: {
      BigInt *n, *d;
      CasSplitFraction(a, &n, &d);
      // Swapped parts of a reduced fraction have no common factor either, so no reduction is
      // needed. -2/3 becomes 3/-2 and its sign then moves up to give -3/2.
      return CasFractionFromBigInts(d, n);
    }
    case kOpDecimal: {
      const DecimalNumber x = CasLeafDecimal(a);
      CasFreeTree(a);
      // The status is tested first so that the zero test sees an ordinary value. A decimal zero
      // gives plus infinity, not the unsigned infinity of an exact zero.
      if (CasBcdStatus(x) == 0 && CasBcdIsZero(x)) return CasMakePlusInfinity();
      int code = 0;
      const DecimalNumber r = CasBcdReciprocalChecked(x, &code);
      return code != 0 ? CasMakeError(code) : CasDecimalLeaf(r);
    }
    case kOpComplex: {
      // 1/(a + bi) = a/m - (b/m) i with m = a^2 + b^2.
      ExprNode *re, *im;
      CasSplitBinary(a, &re, &im);
      ExprNode* m = CasAddNumbers(CasMulNumbers(CasCopyTree(re), CasCopyTree(re)),
                                  CasMulNumbers(CasCopyTree(im), CasCopyTree(im)));
      // m is a sum of squares of real parts, so this inner call meets no complex number. Its
      // result is used twice, first as a copy. For 3 + 4i, m is 25 and the answer 3/25 - (4/25)i.
      ExprNode* inverse = CasReciprocalNumber(m);
      ExprNode* realPart = CasMulNumbers(re, CasCopyTree(inverse));
      ExprNode* imagPart = CasNegateNumber(CasMulNumbers(im, inverse));
      return CasComplexResult(realPart, imagPart);
    }
    default:
      // Not a number: the reciprocal stays symbolic as a to the power -1.
      return CasPow(a, CasMakeMinusOne());
  }
}

ExprNode* CasNegateNumber(ExprNode* a) {
  if (CasIsErrorNode(a)) return a;
  if ((a->op == kOpFraction || a->op == kOpComplex) && CasNumberKind(a) == 0) return CasErrorFree1(a, kCasInternal);
  a = CasCanonicalNumber(a);
  switch (CasNumberKind(a)) {
    case kOpError:
      return a;
    case kOpInteger: {
      BigInt* n = BigIntNegate(BigIntCopy(CasLeafBigInt(a)));
      CasFreeTree(a);
      return CasIntegerFromBigInt(n);
    }
    case kOpFraction: {
      BigInt *n, *d;
      CasSplitFraction(a, &n, &d);
      // Negating the numerator changes neither the common factors nor the positive denominator, so
      // the fraction stays reduced.
      return CasFractionFromBigInts(BigIntNegate(n), d);
    }
    case kOpDecimal: {
      DecimalNumber x = CasLeafDecimal(a);
      CasFreeTree(a);
      BcdNegate(&x);
      const int code = CasBcdStatus(x);
      return code != 0 ? CasMakeError(code) : CasDecimalLeaf(x);
    }
    case kOpComplex: {
      ExprNode *re, *im;
      CasSplitBinary(a, &re, &im);
      return CasComplexResult(CasNegateNumber(re), CasNegateNumber(im));
    }
    default:
      // Not a number: the factor -1 is handed to the product distribution together with a.
      return CasDistributeProduct(CasMakeMinusOne(), a);
  }
}

ExprNode* CasAbsNumber(ExprNode* a, int* sign) {
  *sign = 0;
  // Anything but a real number comes back unchanged with sign 0, so a sign of 0 does not prove
  // that the value is zero.
  if (!IsRealKind(CasNumberKind(a))) return a;
  a = CasCanonicalNumber(a);
  *sign = CasNumberSign(a);
  return *sign < 0 ? CasNegateNumber(a) : a;
}

int CasCompareNumbers(const ExprNode* a, const ExprNode* b) {
  const int ka = CasNumberKind(a), kb = CasNumberKind(b);
  // Returns 0 for equal, 1 for greater and 2 for less. The value 3 means no order: a complex
  // number, an error, something symbolic or a failed conversion.
  if (!IsRealKind(ka) || !IsRealKind(kb)) return 3;
  // One decimal is enough to compare both as decimals, so an exact operand is rounded first if it
  // has too many digits.
  if (ka == kOpDecimal || kb == kOpDecimal) {
    int code = 0;
    DecimalNumber x = CasNumberToDecimalValue(a, &code);
    if (code != 0) return 3;
    const DecimalNumber y = CasNumberToDecimalValue(b, &code);
    if (code != 0) return 3;
    const BcdCompareResult r = BcdCompare(&x, &y);
    return r == 4 ? 1 : r == 2 ? 2 : 0;
  }
  if (ka == kOpInteger && kb == kOpInteger) return BigIntCompare(CasLeafBigInt(a), CasLeafBigInt(b));
  BigInt *an, *ad, *bn, *bd;
  ExactParts(a, &an, &ad);
  ExactParts(b, &bn, &bd);
  // Denominators from outside may be negative: compare a/b against c/d with positive ones.
  if (BigIntIsNegative(ad)) an = BigIntNegate(an), ad = BigIntNegate(ad);
  // Cross products keep the order only over positive denominators: for 1/-2 against 1/3 they would
  // be 3 and -2, which makes the smaller value look greater.
  if (BigIntIsNegative(bd)) bn = BigIntNegate(bn), bd = BigIntNegate(bd);
  const int r = CasRationalCompare(an, ad, bn, bd);
  BigIntFree(an);
  BigIntFree(ad);
  BigIntFree(bn);
  BigIntFree(bd);
  return r;
}

ExprNode* CasNumberFloor(ExprNode* a) {
  const int kind = CasNumberKind(a);
  if (kind == kOpFraction) {
    a = CasEvalFraction(a);
    // Reducing can end the work: 6/2 is already the integer 3, and a zero denominator has become
    // an error or an infinity.
    if (CasNumberKind(a) != kOpFraction) return a;
    // The greatest integer not above n/d (d positive): the truncated quotient,
    // one less for a negative fraction.
    BigInt *n, *d, *r = nullptr;
    CasSplitFraction(a, &n, &d);
    // The sign has to be saved before the division consumes n.
    const bool negative = BigIntIsNegative(n);
    BigInt* q = BigIntDivMod(n, d, &r);
    const bool exact = IsZeroBig(r);
    BigIntFree(r);
    // The quotient was cut towards zero, which for a negative value is one too high: -7/2 gives -3
    // with a remainder, so the floor is -4.
    if (negative && !exact) q = BigIntSubSmall(q, 1);
    return CasIntegerFromBigInt(q);
  }
  if (kind == kOpDecimal) {
    const DecimalNumber x = CasLeafDecimal(a);
    if (const int code = CasBcdStatus(x)) return CasErrorFree1(a, code);
    CasFreeTree(a);
    return CasDecimalLeaf(CasBcdFloor(x));
  }
  return a;
}

// --- Other operations ---

int CasNumberSign(const ExprNode* n) {
  if (!n) return 0;
  switch (n->op) {
    case kOpInteger: {
      const BigInt* b = CasLeafBigInt(n);
      if (IsZeroBig(b)) return 0;
      return BigIntIsNegative(b) ? -1 : 1;
    }
    case kOpDecimal: {
      DecimalNumber d = CasLeafDecimal(n);
      // A decimal that is not finite has no sign here and answers 0, the same as zero.
      if (BcdClassify(&d) != kDecimalFinite) return 0;
      const BcdCompareResult s = BcdSign(&d);
      return s == 4 ? 1 : s == 2 ? -1 : 0;
    }
    case kOpFraction:
      // The numerator alone decides, which holds for fractions whose denominator is positive, as
      // the canonical form keeps it.
      return CasNumberKind(n) == kOpFraction ? CasNumberSign(CasGetArg(n, 0)) : 0;
    case kOpPi:
    case kOpE:
      return 1;
    default:
      return 0;
  }
}

bool CasIsNegativeNumber(const ExprNode* n) {
  if (!n) return false;
  // In this mode both signs are read, so -1/-2 is not negative and 1/-2 is. Otherwise
  // CasNumberSign decides by the numerator alone.
  if (n->op == kOpFraction && CasNumberKind(n) == kOpFraction && CasGetAssistMode()) {
    const bool num = CasNumberSign(CasGetArg(n, 0)) < 0;
    const bool den = CasNumberSign(CasGetArg(n, 1)) < 0;
    return num != den;
  }
  if (n->op == kOpPi || n->op == kOpE) return false;
  return CasNumberSign(n) < 0;
}

namespace {

// The numerator and denominator magnitudes of an integer or fraction leaf whose parts fit
// eight bytes, the denominator not zero.
bool SmallRational(const ExprNode* x, int kind, uint64_t* n, uint64_t* d) {
  // All 64 bits may be used, one more than in WordPart, because magnitudes carry no sign and a
  // product of two still fits an unsigned 128-bit word.
  if (kind == kOpInteger) {
    *d = 1;
    return SmallMagnitude(CasLeafBigInt(x), n);
  }
  return kind == kOpFraction && SmallMagnitude(CasLeafBigInt(CasGetArg(x, 0)), n) &&
         SmallMagnitude(CasLeafBigInt(CasGetArg(x, 1)), d) && *d != 0;
}

// The parts of an integer or fraction leaf, borrowed (null denominator for an integer);
// false for a special part or a zero denominator.
bool ExactPartsView(const ExprNode* x, int kind, const BigInt** n, const BigInt** d) {
  // The pointers lead into the leaf itself, so they must not be freed and last only as long as x
  // does.
  if (kind == kOpInteger) {
    *n = CasLeafBigInt(x);
    *d = nullptr;
    return *n && !BigIntIsSpecial(*n);
  }
  if (kind != kOpFraction) return false;
  *n = CasLeafBigInt(CasGetArg(x, 0));
  *d = CasLeafBigInt(CasGetArg(x, 1));
  return *n && *d && !BigIntIsSpecial(*n) && !BigIntIsSpecial(*d) && !IsZeroBig(*d);
}

// |n|·|d| (d null for 1), a new big integer.
BigInt* MagnitudeTimes(const BigInt* n, const BigInt* d) {
  // Signs are cleared on copies, so the borrowed parts keep theirs and a negative denominator
  // cannot turn the order round.
  BigInt* m = BigIntClearSign(BigIntCopy(n));
  return d ? BigIntMul(m, BigIntClearSign(BigIntCopy(d))) : m;
}

// 0, 1 or 2 as |a| is equal to, above or below |b|; -1 when the cross products cannot
// tell (a part or a product outside the integer range).
int ExactMagnitudeOrder(const ExprNode* a, int ka, const ExprNode* b, int kb) {
  const BigInt *an, *ad, *bn, *bd;
  if (!ExactPartsView(a, ka, &an, &ad) || !ExactPartsView(b, kb, &bn, &bd)) return -1;
  // The denominators change sides: |an/ad| against |bn/bd| is decided by |an|·|bd| against
  // |bn|·|ad|. No reduction is needed, as a common factor scales both sides alike.
  BigInt* left = MagnitudeTimes(an, bd);
  BigInt* right = MagnitudeTimes(bn, ad);
  // Special products must be caught before the comparison, which is meant for ordinary magnitudes.
  const int r = BigIntIsSpecial(left) || BigIntIsSpecial(right) ? -1 : BigIntCompareMagnitude(left, right);
  BigIntFree(left);
  BigIntFree(right);
  return r;
}

}  // namespace

int CasCompareMagnitudes(const ExprNode* a, const ExprNode* b) {
  // Two plain integers, what the sort by value meets most: their magnitudes, without copies.
  if (a && b && a->op == kOpInteger && b->op == kOpInteger && !BigIntIsSpecial(CasLeafBigInt(a)) &&
      !BigIntIsSpecial(CasLeafBigInt(b)))
    return BigIntCompareMagnitude(CasLeafBigInt(a), CasLeafBigInt(b));
  const int ka = CasNumberKind(a), kb = CasNumberKind(b);
  if (!IsRealKind(ka) || !IsRealKind(kb)) return 3;
  // Fractions of small parts (the coefficients of series and partial fractions) by their
  // cross products, without the copies, canonical forms and big products below.
  uint64_t an, ad, bn, bd;
  // For 2/3 against -3/4 the products are 2·4 = 8 and 3·3 = 9, so the answer is 2, the first being
  // smaller in magnitude.
  if (SmallRational(a, ka, &an, &ad) && SmallRational(b, kb, &bn, &bd)) {
    const unsigned __int128 left = static_cast<unsigned __int128>(an) * bd;
    const unsigned __int128 right = static_cast<unsigned __int128>(bn) * ad;
    return left == right ? 0 : left > right ? 1 : 2;
  }
  // Larger ones (the coefficients of a long series) by their cross products too, without
  // reducing both first; a product past the integer range goes the way below.
  if (const int r = ExactMagnitudeOrder(a, ka, b, kb); r >= 0) return r;
  // What remains are pairs with a decimal and exact values the cross products could not settle.
  // The signs are asked for only because CasAbsNumber reports them. It also consumes its operand,
  // hence the copies.
  int sa = 0, sb = 0;
  ExprNode* x = CasAbsNumber(CasCopyTree(a), &sa);
  ExprNode* y = CasAbsNumber(CasCopyTree(b), &sb);
  const int r = CasCompareNumbers(x, y);
  CasFreeTree(x);
  CasFreeTree(y);
  return r;
}

bool CasAbsAboveOne(const ExprNode* n) {
  ExprNode* one = CasMakeOne();
  // A value without an order compares as 3 and gives false here and in CasAbsBelowOne, so false
  // does not mean at most one.
  const bool r = CasCompareMagnitudes(n, one) == 1;
  CasFreeTree(one);
  return r;
}

bool CasAbsBelowOne(const ExprNode* n) {
  ExprNode* one = CasMakeOne();
  const bool r = CasCompareMagnitudes(n, one) == 2;
  CasFreeTree(one);
  return r;
}

ExprNode* CasMakePowerNode(ExprNode* base, ExprNode* exponent) { return CasMakeBinary(kOpPower, base, exponent); }
