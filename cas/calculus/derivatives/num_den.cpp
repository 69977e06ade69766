// The numerator and denominator split and its companions.
#include "cas/calculus/derivatives/num_den.h"

#include "cas/algebra/arith.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/poly_gcd.h"
#include "cas/algebra/rational.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/integer_functions.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"

namespace {

constexpr int kOpAbs = 16;

ExprNode* One() { return CasIntegerFromByte(1); }

// A copy of the denominator of a fraction part, else null.
BigInt* DenominatorOf(const ExprNode* part) {
  if (part->op != kOpFraction || part->argc != 2) return nullptr;
  return BigIntCopy(CasLeafBigInt(CasGetArg(part, 1)));
}

// Clears the fractions of both parts with one common denominator. For 1/2 + 3/4·i, r = 2 and q = 4
// have the gcd 2, so d = 2/2·4 = 4, the numerator is 2 + 3·i and the denominator 4.
void SplitComplex(ExprNode* e, ExprNode** num, ExprNode** den) {
  BigInt* r = DenominatorOf(CasFirst(e));
  BigInt* q = DenominatorOf(CasGetArg(e, 1));
  if (!r && !q) {
    *num = e;
    *den = One();
    return;
  }
  BigInt* d;
  if (r && q) {
    // lcm(r, q) = r·q / gcd(r, q), both positive
    BigInt* g = BigIntGcd(BigIntCopy(r), BigIntCopy(q));
    d = BigIntMul(BigIntDivMod(r, g, nullptr), q);
  } else {
    // Only one part is a fraction, so its denominator serves for both.
    d = r ? r : q;
  }
  ExprNode* dn = CasIntegerFromBigIntTake(d);
  *num = CasMul(e, CasCopyTree(dn));
  *den = dn;
}

bool IsOddInteger(const ExprNode* m) {
  return m->op == kOpInteger && BigIntTestBit(CasLeafBigInt(m), 0);
}

// |v|^(k−1)·|v| with the even power simplified.
ExprNode* OddAbsPower(ExprNode* u, ExprNode* k) {
  // For k = 3 this forms |v|^2·|v|, so the evaluator can work on the even power apart from the
  // single |v|.
  ExprNode* km1 = CasAddNumbers(k, CasIntegerFromInt(-1));
  return CasEvalAndExpand(CasMul(CasPow(CasCopyTree(u), km1), u));
}

void SplitNegativePower(ExprNode* e, ExprNode** num, ExprNode** den) {
  ExprNode* u = nullptr;
  ExprNode* x = nullptr;
  CasSplitBinary(e, &u, &x);
  // Negating the exponent gives the power below the line: u^(−3) becomes 1 over u^3. Exponents 0
  // and −1 are settled first so that no power node is made for them.
  ExprNode* m = CasDistributeProduct(CasIntegerFromInt(-1), x);
  *num = One();
  if (CasIsZero(m) && m->op == kOpInteger) {
    CasFreeTree(u);
    CasFreeTree(m);
    *den = One();
    return;
  }
  if (m->op == kOpInteger && CasIsOne(m)) {
    CasFreeTree(m);
    *den = u;
    return;
  }
  if (u->op == kOpAbs && IsOddInteger(m)) {
    ExprNode* p = OddAbsPower(u, m);
    if (p->op == kOpPower) {
      *den = p;
      return;
    }
    ExprNode* pn = nullptr;
    ExprNode* pd = nullptr;
    // p belongs below the line, so its own split is swapped: its denominator becomes the numerator
    // and its numerator the denominator. The 1 set above is freed before it is replaced.
    CasSplitNumDen(p, &pn, &pd);
    CasFreeTree(*num);
    *num = pd;
    *den = pn;
    return;
  }
  *den = CasMakePowerNode(u, m);
}

// Takes the factors off one by one and splits them. For 2/3·x·y^(−2) the numerator collects 2 and
// x, the denominator 3, 1 and y^2. e ends up empty, and only its shell is freed.
void SplitProduct(ExprNode* e, ExprNode** num, ExprNode** den) {
  ExprNode* n = CasNewNode(kOpProduct, 0);
  ExprNode* d = CasNewNode(kOpProduct, 0);
  while (e->argc > 0) {
    ExprNode* fn = nullptr;
    ExprNode* fd = nullptr;
    CasSplitNumDen(CasPopFirstArg(e), &fn, &fd);
    CasAppendNumDenFactor(fn, n);
    CasAppendNumDenFactor(fd, d);
  }
  CasFreeTree(e);
  *num = CasFinishProduct(n);
  *den = CasFinishProduct(d);
}

}  // namespace

// Judges by form, not by value: a product by its first factor, a sum by its last term, a complex
// number by its real part unless that is zero. So −2·n counts as negative and a bare name n does
// not, whatever n may hold.
bool CasExponentLooksNegative(const ExprNode* t) {
  while (t) {
    switch (t->op) {
      case kOpInteger: case kOpFraction: case kOpDecimal:
        return CasIsNegativeNumber(t);
      case kOpComplex: {
        const ExprNode* re = CasFirst(t);
        t = CasIsZero(re) ? CasGetArg(t, 1) : re;
        continue;
      }
      case kOpProduct:
        if (t->argc <= 0) return false;
        t = CasFirst(t);
        continue;
      case kOpSum:
        if (t->argc <= 0) return false;
        t = CasLastArg(t);
        continue;
      default:
        return false;
    }
  }
  return false;
}

void CasAppendNumDenFactor(ExprNode* factor, ExprNode* product) {
  if (!factor) return;
  // A factor 1 is dropped only once the product has two factors. Earlier ones are appended and
  // left to CasFinishProduct.
  if (product->argc >= 2 && factor->op == kOpInteger && CasIsOne(factor)) {
    CasFreeTree(factor);
    return;
  }
  CasAppendArg(product, factor);
}

void CasSplitNumDen(ExprNode* e, ExprNode** num, ExprNode** den) {
  if (!e) {
    *num = nullptr;
    *den = One();
    return;
  }
  CasDepthGuard guard;
  switch (e->op) {
    case kOpFraction:
      if (e->argc == 2) {
        CasSplitBinary(e, num, den);
        return;
      }
      break;
    case kOpComplex:
      if (e->argc == 2) {
        SplitComplex(e, num, den);
        return;
      }
      break;
    case kOpProduct:
      SplitProduct(e, num, den);
      return;
    case kOpPower:
      if (e->argc != 2) break;
      if (CasExponentLooksNegative(CasGetArg(e, 1))) {
        SplitNegativePower(e, num, den);
        return;
      }
      // An odd power of abs above 1 may change form when its even part is simplified. If it does,
      // the new tree is split afresh; if it is still a power, it becomes the numerator over 1.
      if (CasFirst(e)->op == kOpAbs && IsOddInteger(CasGetArg(e, 1)) && !CasIsOne(CasGetArg(e, 1))) {
        ExprNode* u = nullptr;
        ExprNode* k = nullptr;
        CasSplitBinary(e, &u, &k);
        ExprNode* p = OddAbsPower(u, k);
        if (p->op != kOpPower) {
          CasSplitNumDen(p, num, den);
          return;
        }
        e = p;
      }
      break;
    default:
      break;
  }
  *num = e;
  *den = One();
}

void CasSplitProductNumDen(ExprNode* e, ExprNode** num, ExprNode** den) {
  CasSplitNumDen(e, num, den);
  // Common factors are cancelled only while the combine flag is set and there is a denominator
  // other than 1.
  if (CasGetCombineFlag() && *num && !CasIsOne(*den)) CasCancelGcdInPlace(num, den);
}

ExprNode* CasProductOverDenominator(ExprNode* product) {
  ExprNode* n = nullptr;
  ExprNode* d = nullptr;
  CasSplitProductNumDen(product, &n, &d);
  if (!n) n = One();
  return CasMul(n, CasPow(d, CasIntegerFromInt(-1)));
}

void CasSplitPowerNumDen(ExprNode* power, ExprNode** num, ExprNode** den) {
  ExprNode* u = nullptr;
  ExprNode* k = nullptr;
  CasSplitBinary(power, &u, &k);
  ExprNode* n = nullptr;
  ExprNode* d = nullptr;
  // The base is split first and both halves take the exponent: (a/b)^2 becomes a^2 over b^2.
  CasSplitNumDenDeep(u, &n, &d);
  *num = CasPow(n, CasCopyTree(k));
  *den = CasPow(d, k);
}

void CasSplitNumDenDeep(ExprNode* e, ExprNode** num, ExprNode** den) {
  // Null means 0 over 1 here, whereas CasSplitNumDen passes a null numerator on.
  if (!e) {
    *num = CasIntegerFromByte(0);
    *den = One();
    return;
  }
  CasDepthGuard guard;
  // This is where the deep split differs most: 1/x + 1/2 becomes 2 + x over 2·x, while
  // CasSplitNumDen would leave the sum whole over 1.
  if (e->op == kOpSum) {
    CasCommonDenominator(e, num, den);
    return;
  }
  if (e->op == kOpProduct) {
    CasSplitProductNumDen(e, num, den);
    return;
  }
  // Only a positive integer exponent is spread over the quotient. Other powers go to
  // CasSplitNumDen, which looks at the sign of the exponent and leaves the base unsplit.
  if (e->op == kOpPower && e->argc == 2 && CasGetArg(e, 1)->op == kOpInteger &&
      CasNumberSign(CasGetArg(e, 1)) > 0) {
    CasSplitPowerNumDen(e, num, den);
    return;
  }
  CasSplitNumDen(e, num, den);
}
