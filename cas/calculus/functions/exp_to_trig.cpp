// Exponentials split and written back as circular or hyperbolic functions,
// and the commands trigToExp and expToTrig with the argument frame they
// share with tExpand and tCollect.
#include <vector>

#include "cas/algebra/arith.h"
#include "cas/algebra/complex_numeric.h"
#include "cas/algebra/expand.h"
#include "cas/calculus/functions/arg_prep.h"
#include "cas/calculus/functions/trig_exp.h"
#include "cas/calculus/functions/trig_rewrite_marks.h"
#include "cas/core/assist.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"

using trig_rewrite::Changed;
using trig_rewrite::IsLeafOrBare;
using trig_rewrite::TouchIfArgChanged;

namespace {

constexpr int kOpSin = 21, kOpCos = 22, kOpSinh = 27, kOpCosh = 28;
// An e^(k·i·x) with |k| above this stays: its power would not be expanded anyway.
constexpr int kMaxSplitMultiple = 32767;
// Each replacement removes one constant e; a tree never holds more lone e's than this.
constexpr int kMaxReplacedE = 100000;

// An integer leaf whose magnitude is at most limit.
bool SmallIntegerValue(const ExprNode* n, int limit) {
  if (!n || n->op != kOpInteger) return false;
  BigInt* bound = BigIntFromInt(limit);
  const bool small = BigIntCompareMagnitude(CasLeafBigInt(n), bound) != 1;
  BigIntFree(bound);
  return small;
}

bool IsEPower(const ExprNode* t) {
  return t && t->op == kOpPower && t->argc == 2 && CasFirst(t) && CasFirst(t)->op == kOpE;
}

bool IsZeroValue(const ExprNode* t) { return t && (CasIsZero(t) || CasIsDecimalZero(t)); }

ExprNode* PlainUnary(int op, ExprNode* u) { return Changed(CasMakeUnaryPlain(op, u)); }
ExprNode* EPower(ExprNode* w) { return Changed(CasMakePowerNode(CasMakeE(), w)); }

ExprNode* SplitOnePower(ExprNode* t);

// e^((a+k·i)·x): e^(a·x)·(e^(±i·x))^|k| when k is an integer other than ±1.
ExprNode* SplitMultipleOfI(ExprNode* t) {
  ExprNode* w = CasGetArg(t, 1);
  ExprNode* c = CasIntegralDecimalsToInts(CasPopFirstArg(w));
  // The converted coefficient goes back in front before any test, so each early return below hands
  // back a complete power. A decimal k with an integral value then counts as an integer.
  CasPrependArg(w, c);
  if (c->op != kOpComplex || c->argc != 2) return t;
  const ExprNode* k = CasGetArg(c, 1);
  if (k->op != kOpInteger || CasIsOne(k) || CasIsMinusOne(k) || CasIsZero(k)) return t;
  if (!SmallIntegerValue(k, kMaxSplitMultiple)) return t;
  ExprNode* power = t;
  ExprNode *e, *product;
  CasSplitBinary(power, &e, &product);
  ExprNode* complex = CasPopFirstArg(product);
  // With the coefficient gone a single factor may be left; it is unwrapped so that no one-factor
  // product goes into the new exponents.
  ExprNode* x = product->argc == 1 ? CasTakeFirstArg(product) : product;
  ExprNode *a, *kk;
  CasSplitBinary(complex, &a, &kk);
  const bool negative = CasHasNegativeSign(kk);
  // The sign of k moves into the unit ±i, which leaves a positive count as the outer exponent.
  ExprNode* count = negative ? CasMul(CasMakeMinusOne(), kk) : kk;
  // x is copied here because the original is still needed for the real part below, or is freed
  // there when that part is zero.
  ExprNode* unit = Changed(CasMakePowerNode(e, CasMul(negative ? CasMakeMinusI() : CasMakeI(), CasCopyTree(x))));
  ExprNode* result = Changed(CasMakePowerNode(unit, count));
  if (IsZeroValue(a)) {
    CasFreeTree(a);
    CasFreeTree(x);
    return result;
  }
  // A real part stays outside, so the product equals the power it replaces.
  return Changed(CasMakeBinaryPlain(kOpProduct, EPower(CasMul(a, x)), result));
}

// Handles one power whose arguments are already split. A sum in the exponent becomes a product
// with one power per term, and each term is split again: e^(a+(0+2i)·x) gives e^a·(e^(i·x))^2.
ExprNode* SplitOnePower(ExprNode* t) {
  if (!IsEPower(t)) return t;
  ExprNode* w = CasGetArg(t, 1);
  if (w->op == kOpProduct && w->argc >= 2 && CasFirst(w)->op == kOpComplex) return SplitMultipleOfI(t);
  if (w->op == kOpSum && w->argc >= 2) {
    ExprNode *e, *sum;
    CasSplitBinary(t, &e, &sum);
    // EPower makes a fresh e for each term, so the old base is not reused.
    CasFreeTree(e);
    ExprNode* product = CasNewNode(kOpProduct, 0);
    for (ExprNode* term : CasTakeArgVector(sum)) CasAppendArg(product, SplitOnePower(EPower(term)));
    CasFreeTree(sum);
    return Changed(product);
  }
  return t;
}

}  // namespace

// Works from the leaves up: the arguments are split first, then this node, so SplitOnePower meets
// an exponent that is already in its final form.
ExprNode* CasSplitExpPowers(ExprNode* t) {
  CasDepthGuard guard;
  if (IsLeafOrBare(t)) return t;
  CasMapArgSlots(t, CasSplitExpPowers);
  TouchIfArgChanged(t);
  return SplitOnePower(t);
}

// --- Real and imaginary parts ---

namespace {

// Adds part to *acc, zero parts left out.
void AddPart(ExprNode** acc, ExprNode* part) {
  if (!part || IsZeroValue(part)) {
    CasFreeTree(part);
    return;
  }
  *acc = *acc ? CasAdd(*acc, part) : part;
}

// c·r with c = 1 giving r and c = 0 giving 0 (both consumed; r may be null for 1).
ExprNode* TimesRest(ExprNode* c, ExprNode* r) {
  if (IsZeroValue(c)) {
    CasFreeTree(r);
    return c;
  }
  if (!r) return c;
  if (CasIsOne(c)) {
    CasFreeTree(c);
    return r;
  }
  return CasMul(c, r);
}

}  // namespace

// Consumes t and sets both results to new owners. A complex number is taken apart, a product has
// its complex coefficient spread over the remaining factors, and a sum is split term by term.
// Whatever matches no case counts as real, with imaginary part 0. For (2+3i)·x the parts are 2·x
// and 3·x.
void CasSplitReIm(ExprNode* t, ExprNode** re, ExprNode** im) {
  CasDepthGuard guard;
  *re = *im = nullptr;
  if (t && t->op == kOpComplex && t->argc == 2) {
    CasSplitBinary(t, re, im);
    return;
  }
  if (t && t->op == kOpProduct && t->argc >= 2 && CasGetAssistMode() != 0) {
    // Starting from 1 lets a product without non-real factors fall out naturally: c stays 1, its
    // imaginary part is 0, and the real part is the rest alone.
    ExprNode* c = CasMakeOne();
    ExprNode* rest = nullptr;
    bool restIsProduct = false;  // the real rest keeps its written form
    for (ExprNode* f : CasTakeArgVector(t)) {
      if (CasHasNonRealPart(f)) {
        c = CasMul(c, CasEval(f));
      } else if (!rest) {
        rest = f;
      } else {
        // A product node is made only when a second real factor turns up, so a lone factor stays
        // bare. Factors are appended rather than multiplied, which keeps them unsimplified.
        if (!restIsProduct) {
          ExprNode* p = CasNewNode(kOpProduct, 0);
          CasAppendArg(p, rest);
          rest = p;
          restIsProduct = true;
        }
        CasAppendArg(rest, f);
      }
    }
    CasFreeTree(t);
    ExprNode* ca = CasRealPart(CasCopyTree(c));
    ExprNode* cb = CasImagPart(c);
    *re = TimesRest(ca, rest ? CasCopyTree(rest) : nullptr);
    *im = TimesRest(cb, rest);
    return;
  }
  if (t && t->op == kOpProduct && t->argc >= 2 && CasFirst(t)->op == kOpComplex) {
    ExprNode* c = CasPopFirstArg(t);
    ExprNode* rest = t->argc == 1 ? CasTakeFirstArg(t) : t;
    ExprNode *a, *b;
    CasSplitBinary(c, &a, &b);
    *re = IsZeroValue(a) ? a : CasMul(a, CasCopyTree(rest));
    *im = CasMul(b, rest);
    return;
  }
  if (t && t->op == kOpSum) {
    for (ExprNode* term : CasTakeArgVector(t)) {
      ExprNode *a, *b;
      CasSplitReIm(term, &a, &b);
      AddPart(re, a);
      AddPart(im, b);
    }
    CasFreeTree(t);
    if (!*re) *re = CasMakeZero();
    if (!*im) *im = CasMakeZero();
    return;
  }
  *re = t;
  *im = CasMakeZero();
}

// --- Exponentials back to circular and hyperbolic functions ---

ExprNode* CasCoshPlusSinh(ExprNode* u) {
  ExprNode* c = CasMakeUnaryEval(kOpCosh, CasCopyTree(u));
  ExprNode* s = CasMakeUnaryEval(kOpSinh, u);
  return Changed(CasMakeBinaryPlain(kOpSum, c, s));
}

// Applies e^(a+b·i) = (cos b + i·sin b)·e^a, where hyperbolic also turns e^a into cosh a + sinh a.
// The exponent is split as a copy, so a real exponent can return the node untouched when
// hyperbolic is false.
ExprNode* CasExpToTrigNode(ExprNode* node, bool hyperbolic) {
  if (!IsEPower(node)) return node;
  ExprNode *a, *b;
  CasSplitReIm(CasCopyTree(CasGetArg(node, 1)), &a, &b);
  if (IsZeroValue(b)) {
    CasFreeTree(b);
    if (!hyperbolic) {
      CasFreeTree(a);
      return node;
    }
    CasFreeTree(node);
    return CasCoshPlusSinh(a);
  }
  CasFreeTree(node);
  // Cosine is even and sine odd, so a minus sign in b can move to the factor i: for b = -3·x the
  // result has cos(3·x) - i·sin(3·x).
  b = CasPullOutMinusOne(b);
  ExprNode* s;
  if (b->op == kOpProduct && b->argc == 2 && CasIsMinusOne(CasFirst(b))) {
    CasRemoveFirstArg(b);
    b = CasTakeFirstArg(b);
    s = CasMakeMinusI();
  } else {
    s = CasMakeI();
  }
  ExprNode* cosine = PlainUnary(kOpCos, CasCopyTree(b));
  ExprNode* f = Changed(CasAdd(cosine, CasMul(s, PlainUnary(kOpSin, b))));
  ExprNode* g = hyperbolic ? CasCoshPlusSinh(a) : EPower(a);
  return Changed(CasMakeBinaryPlain(kOpProduct, f, g));
}

namespace {

ExprNode* ExpToTrigWalk(ExprNode* t, bool hyperbolic) {
  CasDepthGuard guard;
  if (IsLeafOrBare(t)) return t;
  auto walk = [hyperbolic](ExprNode* a) { return ExpToTrigWalk(a, hyperbolic); };
  CasMapArgSlots(t, walk);
  // A rewritten argument of a product, sum or power may itself hold new
  // exponentials to rewrite.
  if (t->op == kOpProduct || t->op == kOpSum || (t->op == kOpPower && !IsEPower(t))) CasMapArgSlots(t, walk);
  TouchIfArgChanged(t);
  return CasExpToTrigNode(t, hyperbolic);
}

}  // namespace

ExprNode* CasExpToTrigHypMap(ExprNode* t) { return ExpToTrigWalk(t, true); }
ExprNode* CasExpToTrigMap(ExprNode* t) { return ExpToTrigWalk(t, false); }

// Replaces at most one e per call, the first one met in argument order, by sinh 1 + cosh 1, and
// tells whether it did. The caller repeats the call until it answers false.
bool CasReplaceEByHyperbolic(ExprNode** t) {
  CasDepthGuard guard;
  ExprNode* n = *t;
  if (IsLeafOrBare(n)) return false;
  if (n->op == kOpE) {
    CasFreeTree(n);
    ExprNode* s = PlainUnary(kOpSinh, CasMakeOne());
    ExprNode* c = PlainUnary(kOpCosh, CasMakeOne());
    *t = Changed(CasAdd(s, c));
    return true;
  }
  bool found = false;
  CasForEachArgSlot(n, [&](CasRef& slot) {
    if (found) return;
    // The slot holds a compact reference, so it is written back after the call, since the child
    // may have been replaced by another node.
    ExprNode* a = CasPtr<ExprNode>(slot);
    found = CasReplaceEByHyperbolic(&a);
    slot = CasRefOf(a);
  });
  // Each node on the path down to the replaced e is marked, so the change shows from the root.
  if (found) Changed(n);
  return found;
}

// The order matters: the powers of e must be rewritten first, because replacing e inside e^x would
// leave (sinh 1 + cosh 1)^x instead of cosh x + sinh x. The marked nodes are evaluated only at the
// end.
ExprNode* CasExpToTrigTree(ExprNode* t) {
  t = CasExpToTrigHypMap(t);
  for (int i = 0; i < kMaxReplacedE && CasReplaceEByHyperbolic(&t); ++i) CasCheckBreak();
  return CasReevalMarkedChecked(t);
}

// --- The commands ---

bool CasTrigCommandFrame(ExprNode** node) {
  ExprNode* n = *node;
  if (!n) return true;
  if (n->argc != 1) {
    *node = CasFailWithError(n, kCasArgCount);
    return true;
  }
  // A matrix expression that evaluates to a matrix starts the command again
  // on it; one restart is all it can take.
  for (int round = 0; round < 2; ++round) {
    const ExprNode* x = CasFirst(n);
    if (x->op == kOpList) {
      *node = CasMapOverList(n);
      return true;
    }
    if (x->op == kOpMatrix) {
      *node = CasMapOverMatrix(n);
      return true;
    }
    int rows = 0, columns = 0;
    if (!CasCheckDimensions(x, &rows, &columns)) break;
    ExprNode* v = CasEval(CasPopFirstArg(n));
    // A matrix is mapped in the next round; an error or a value without dimensions leaves the loop
    // there for the relation check. A value that still has dimensions but is no matrix gives the
    // wrong-type error.
    if (v && (v->op == kOpMatrix || v->op == kOpError || !CasCheckDimensions(v, &rows, &columns))) {
      CasAppendArg(n, v);
      continue;
    }
    CasFreeTree(v);
    *node = CasFailWithError(n, kCasWrongType);
    return true;
  }
  return CasCheckUnaryArgAnyRel(node);
}

// Circular and hyperbolic functions are converted before their inverses. Only a sum at the top is
// expanded, and only with assist mode 0.
ExprNode* CasTrigToExpConvert(ExprNode* t) {
  t = CasInverseToLogTree(CasTrigToExpTree(t));
  if (CasGetAssistMode() == 0 && t && t->op == kOpSum) t = CasEvalAndExpand(t);
  return t;
}

ExprNode* CasTrigToExp(ExprNode* node) {
  if (CasTrigCommandFrame(&node)) return node;
  return CasTrigToExpConvert(CasTakeFirstArg(node));
}

ExprNode* CasExpToTrig(ExprNode* node) {
  if (CasTrigCommandFrame(&node)) return node;
  ExprNode* t = CasExpToTrigTree(CasTakeFirstArg(node));
  if (CasGetAssistMode() == 0 && t && t->op == kOpSum) t = CasEvalAndExpand(t);
  return t;
}
