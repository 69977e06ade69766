// The commands int, intg, frac, mod, propFrac, fRound and sRound.
#include "cas/algebra/arith.h"
#include "cas/algebra/complex_forms.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/rational.h"
#include "cas/algebra/simplify.h"
#include "cas/algebra/collect.h"
#include "cas/algebra/wrap.h"
#include "cas/calculus/functions/arg_prep.h"
#include "cas/commands/matrix/matrix_literal.h"
#include "cas/commands/number/number_parts.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"

namespace {

// Evaluates seven number commands. A handler takes over its command node and returns a result, an
// error node, or the command marked as evaluated so that it stays symbolic. int, intg and frac
// share one routine and the two roundings another; both first settle special arguments, then split
// the value into real and imaginary parts, treat each part alone and join them again. mod chooses
// its method by which operands hold names. The number work of all of them rests on CasModConstant,
// directly or through the part functions.
constexpr int kOpAbs = 16, kOpLog = 20, kOpCExpand = 81, kOpMax = 99, kOpMin = 102, kOpMod = 115;
constexpr int kOpInt = 181, kOpIntg = 182, kOpFrac = 183, kOpDmsCmd = 189;
constexpr int kOpLaplace = 219, kOpInvLaplace = 222, kOpHeaviside = 226, kOpDelta = 227, kOpFourier = 228,
              kOpInvFourier = 229, kOpGamma = 243;

// Sets the evaluated flag and hands the node back; a command that cannot be worked out is returned
// this way in symbolic form.
ExprNode* Held(ExprNode* node) {
  node->flags |= kNodeEvaluated;
  return node;
}

// The node is freed first, so the result must not point into it; callers pass a fresh tree or one
// built from copies.
ExprNode* Replace(ExprNode* node, ExprNode* result) {
  CasFreeTree(node);
  return result;
}

bool IsSpecialFunctionOp(int op) {
  switch (op) {
    case kOpFactorial:
    case kOpMax:
    case kOpMin:
    case kOpInt:
    case kOpIntg:
    case kOpFrac:
    case kOpDmsCmd:
    case kOpLaplace:
    case kOpInvLaplace:
    case kOpHeaviside:
    case kOpDelta:
    case kOpFourier:
    case kOpInvFourier:
    case kOpGamma:
      return true;
    default:
      return false;
  }
}

// Functions whose values the remainder cannot see through.
bool HoldsSpecialFunction(const ExprNode* t) {
  return CasFindNode(t, [](const ExprNode* n) { return IsSpecialFunctionOp(n->op); });
}

bool HoldsNames(const ExprNode* t) { return CasContainsOp(t, kOpName); }

// Wider than HoldsNames: strings and kOpConst leaves count too, since neither can be split into
// number parts.
bool HoldsSymbol(const ExprNode* t) {
  return CasFindNode(t, [](const ExprNode* n) { return n->op == kOpName || n->op == kOpString || n->op == kOpConst; });
}

bool HoldsInfinityOrError(const ExprNode* t) { return CasContainsOp2(t, kOpInfinity, kOpError); }

bool IsIntegerOrDecimal(const ExprNode* t) { return t && (t->op == kOpInteger || t->op == kOpDecimal); }

ExprNode* Negate(ExprNode* x) { return CasMul(CasMakeMinusOne(), x); }

// re + i·im; an integer or decimal zero im gives re.
ExprNode* JoinParts(ExprNode* re, ExprNode* im) {
  if (CasIsZero(im)) {
    CasFreeTree(im);
    return re;
  }
  return CasAdd(re, CasMul(im, CasMakeI()));
}

// The real and imaginary parts of a number or expression (x consumed); an
// expression that cannot be complex keeps x whole and 0.
void SplitParts(ExprNode* x, ExprNode** re, ExprNode** im) {
  if (!CasContainsOp2(x, kOpComplex, kOpImaginary)) {
    *re = x;
    *im = CasMakeZero();
    return;
  }
  *re = CasReExpr(CasCopyTree(x));
  *im = CasImExpr(x);
}

// --- int, intg, frac ---

enum class Part { kInt, kFloor, kFrac };

ExprNode* ApplyPart(Part part, ExprNode* v) {
  switch (part) {
    case Part::kInt:
      return CasIntPart(v);
    case Part::kFloor: {
      ExprNode* r = CasFloorPart(v);
      // x - mod(x, 1) need not be an integer leaf: for a decimal 2.5 it is 2.5 - 0.5, still a
      // decimal. Such a difference is approximated and its decimals are then converted. An error
      // node is left alone so that the caller can read its code.
      if (r->op != kOpInteger && !CasIsErrorNode(r)) r = CasDecimalsToFractions(CasApprox(r));
      return r;
    }
    case Part::kFrac:
      return CasFracPart(v);
  }
  return v;
}

ExprNode* PartCommand(ExprNode* node, Part part) {
  if (CasCheckUnaryArgEq(&node)) return node;
  const ExprNode* x = CasFirst(node);
  // Parts of parts.
  const bool innerWhole = x->op == kOpInt || x->op == kOpIntg;
  // int and intg give whole values, so a further int or intg changes nothing and frac of them is
  // 0. frac(frac(x)) is frac(x), and int(frac(x)) is 0 because truncation drops any fraction below
  // 1 in size.
  if (innerWhole || x->op == kOpFrac) {
    if (part == Part::kFrac) {
      if (innerWhole) return Replace(node, CasMakeZero());
      return CasTakeFirstArg(node);
    }
    if (innerWhole) return CasTakeFirstArg(node);
    // intg of a frac has no fixed value: frac(-5/2) is -1/2, whose greatest integer is -1, while a
    // positive fraction gives 0. That case goes on to the tests below.
    if (part == Part::kInt) return Replace(node, CasMakeZero());
  }
  // The symbol test comes before the infinity test, so an argument holding both a name and
  // infinity stays symbolic instead of becoming undefined.
  if (HoldsSymbol(x)) return Held(node);
  if (CasContainsOp(x, kOpInfinity)) return CasFailWithError(node, kCasUndefined);
  if (HoldsSpecialFunction(x)) return Held(node);
  ExprNode *re, *im;
  // The split works on a copy, because node must stay whole for the exits below that hold it or
  // turn it into an error.
  SplitParts(CasCopyTree(x), &re, &im);
  if (HoldsInfinityOrError(re) || HoldsInfinityOrError(im)) {
    CasFreeTree(re);
    CasFreeTree(im);
    return Held(node);
  }
  re = ApplyPart(part, re);
  im = ApplyPart(part, im);
  const bool reFailed = CasIsErrorNode(re), imFailed = CasIsErrorNode(im);
  if (!reFailed && !imFailed) return Replace(node, JoinParts(re, im));
  // The codes are read before the parts are freed. Overflow in either part wins over no solution,
  // and any other failure leaves the command symbolic.
  const bool overflow = CasIsErrorCode(re, kCasOverflow) || CasIsErrorCode(im, kCasOverflow);
  const bool noSolution = CasIsErrorCode(re, kCasNoSolution) || CasIsErrorCode(im, kCasNoSolution);
  CasFreeTree(re);
  CasFreeTree(im);
  if (overflow) return CasFailWithError(node, kCasOverflow);
  if (noSolution) return CasFailWithError(node, kCasNoSolution);
  return Held(node);
}

// --- mod ---

bool IsPlusOrMinus(const ExprNode* t, const ExprNode* m, const ExprNode* minusM) {
  return CasTreesEqual(t, m) || CasTreesEqual(t, minusM);
}

// A term that m divides symbolically: ±m, a product with a factor ±m, or a
// power of ±m with a positive exponent.
bool DividedBy(const ExprNode* t, const ExprNode* m, const ExprNode* minusM) {
  if (IsPlusOrMinus(t, m, minusM)) return true;
  if (t->op == kOpProduct) {
    for (int k = 0; k < t->argc; ++k)
      if (IsPlusOrMinus(CasGetArg(t, k), m, minusM)) return true;
    return false;
  }
  if (t->op == kOpPower && t->argc == 2)
    return IsPlusOrMinus(CasGetArg(t, 0), m, minusM) && CasSignOf(CasGetArg(t, 1)) == 1;
  return false;
}

// a and m both hold names: the terms of a that m divides are dropped.
ExprNode* CasModBySymbolic(ExprNode* a, ExprNode* m) {
  // collect regroups a by m so that multiples of m stand as separate terms. It runs on copies;
  // when it fails or comes back as an unevaluated collect, the original a is used as it is.
  ExprNode* collected = CasEvalDispatch(CasMakeBinary(kOpCollect, CasCopyTree(a), CasCopyTree(m)));
  if (CasIsErrorNode(collected) || collected->op == kOpCollect) {
    CasFreeTree(collected);
  } else {
    CasFreeTree(a);
    a = collected;
  }
  ExprNode* minusM = Negate(CasCopyTree(m));
  ExprNode* result;
  if (DividedBy(a, m, minusM) && a->op != kOpSum) {
    CasFreeTree(a);
    result = CasMakeZero();
  } else if (a->op == kOpSum) {
    result = CasMakeZero();
    for (int k = 0; k < a->argc; ++k) {
      const ExprNode* term = CasGetArg(a, k);
      // With a = x·y + 3 and m = x, the term x·y has the factor x and is dropped, while 3 is added
      // to the result, giving 3.
      if (!DividedBy(term, m, minusM)) result = CasAdd(result, CasCopyTree(term));
    }
    CasFreeTree(a);
  } else {
    result = a;
  }
  CasFreeTree(minusM);
  CasFreeTree(m);
  return result;
}

// a may be taken apart by the symbolic remainder: numbers, pi, e and names
// joined by sums, products and powers with name-free exponents (a power of a
// symbolic base needs a positive integer exponent).
bool SymbolicShape(const ExprNode* t) {
  CasDepthGuard guard;
  switch (t->op) {
    case kOpInteger:
    case kOpFraction:
    case kOpDecimal:
    case kOpPi:
    case kOpE:
    case kOpName:
      return true;
    case kOpSum:
    case kOpProduct:
      for (int k = 0; k < t->argc; ++k)
        if (!SymbolicShape(CasGetArg(t, k))) return false;
      return t->argc > 0;
    case kOpPower: {
      if (t->argc != 2) return false;
      const ExprNode* base = CasGetArg(t, 0);
      const ExprNode* e = CasGetArg(t, 1);
      if (HoldsNames(e) || !SymbolicShape(base)) return false;
      // So x^2 and 2^(1/2) pass, the latter because its base holds no name, but x^(-1) and x^(1/2)
      // are refused.
      return !HoldsNames(base) || (e->op == kOpInteger && CasNumberSign(e) > 0);
    }
    default:
      return false;
  }
}

// The one name of t, or null when it holds none or several.
const ExprNode* SoleName(const ExprNode* t) {
  // The walk stops at the second distinct name; repeats of the first are passed over. The pointer
  // returned lies inside t, so the caller must copy the name before t is freed or consumed.
  const ExprNode* found = nullptr;
  bool several = false;
  CasFindNode(t, [&](const ExprNode* n) {
    if (n->op != kOpName) return false;
    if (!found) {
      found = n;
    } else if (!CasTreesEqual(found, n)) {
      several = true;
      return true;
    }
    return false;
  });
  return several ? nullptr : found;
}

// a holds names, m does not.
ExprNode* CasModSymbolic(ExprNode* a, ExprNode* m) {
  CasDepthGuard guard;
  CasCheckBreak();
  // A negative m is turned positive by mod(a, m) = -mod(-a, -m), which keeps the sign of the
  // result with m. An error node is returned without being negated.
  if (CasSignOf(m) == 2) {
    ExprNode* r = CasModSymbolic(Negate(a), Negate(m));
    return CasIsErrorNode(r) ? r : Negate(r);
  }
  if (a->op == kOpProduct || a->op == kOpSum) {
    const bool product = a->op == kOpProduct;
    ExprNode* constants = product ? CasMakeOne() : CasMakeZero();
    ExprNode* result = product ? CasMakeOne() : CasMakeZero();
    // Arguments with names are reduced one by one, while the constants are gathered and reduced
    // together afterwards. For 7·x and m = 5, x stays x and 7 becomes 2, giving 2·x; for x + 7 the
    // result is x + 2.
    for (int k = 0; k < a->argc; ++k) {
      ExprNode* arg = CasCopyTree(CasGetArg(a, k));
      if (HoldsNames(arg)) {
        ExprNode* r = CasModSymbolic(arg, CasCopyTree(m));
        result = product ? CasMul(result, r) : CasAdd(result, r);
      } else {
        constants = product ? CasMul(constants, arg) : CasAdd(constants, arg);
      }
    }
    CasFreeTree(a);
    ExprNode* r = CasModConstant(constants, m);
    return product ? CasMul(result, r) : CasAdd(result, r);
  }
  if (a->op == kOpPower && a->argc == 2) {
    if (HoldsNames(CasGetArg(a, 1))) {
      CasFreeTree(m);
      return a;
    }
    if (!HoldsNames(CasGetArg(a, 0))) {
      ExprNode* base = CasModConstant(CasCopyTree(CasGetArg(a, 0)), CasCopyTree(m));
      ExprNode* e = CasCopyTree(CasGetArg(a, 1));
      CasFreeTree(a);
      return CasModConstant(CasPow(base, e), m);
    }
  }
  // mod(1, 1) is 0, so the last step would erase a; for m = 1 a is kept instead.
  if (CasIsOne(m)) {
    CasFreeTree(m);
    return a;
  }
  // A name or a power of one is treated as having the coefficient 1, and that coefficient is
  // reduced: m = 5 leaves x^2 as it is, while m = 1/2 gives mod(1, 1/2) = 0 and so 0.
  return CasMul(a, CasModConstant(CasMakeOne(), m));
}

// An operand of mod made ready: expanded when it holds names, else put
// through cExpand (kept as it was when that fails).
ExprNode* PrepareModOperand(ExprNode* t) {
  if (HoldsNames(t)) return CasEvalAndExpand(t);
  // cExpand gets a copy, so t is still there to return when the result is an error node.
  ExprNode* expanded = CasMakeUnaryEval(kOpCExpand, CasCopyTree(t));
  if (CasIsErrorNode(expanded)) {
    CasFreeTree(expanded);
    return t;
  }
  CasFreeTree(t);
  return expanded;
}

bool ComplexOrInfinite(ExprNode* t) {
  return CasContainsOp3(t, kOpComplex, kOpInfinity, kOpImaginary) || CasHasNonRealPart(t);
}

// --- propFrac ---

// A fraction p/q as n + r with |r| < 1 and the sign of p, kept as written.
ExprNode* CasProperFraction(ExprNode* x) {
  if (CasNumberKind(x) == kOpFraction) {
    // The split is done on the absolute value and the sign put back on both pieces: -7/3 becomes
    // 7/3, then 2 and 1/3, then -2 and -1/3. Both terms thus carry the sign of x.
    const bool negative = CasNumberSign(x) < 0;
    if (negative) x = CasNegateNumber(x);
    ExprNode* n = CasIntPart(CasCopyTree(x));
    ExprNode* r = CasFracPart(x);
    if (negative) {
      n = CasNegateNumber(n);
      r = CasNegateNumber(r);
    }
    // A fraction already below 1 in size, such as 2/3, is returned alone, without a zero term.
    if (CasIsZero(n)) {
      CasFreeTree(n);
      return r;
    }
    // The printer shows a kept sum last term first.
    ExprNode* sum = CasMakeBinaryPlain(kOpSum, r, n);
    // The sum is built plain and flagged as evaluated and kept so that it stands as two terms;
    // CasAdd would join them into one fraction again.
    sum->flags |= kNodeEvaluated | kNodeNumeric | kNodeKeep;
    return sum;
  }
  if (HoldsNames(x)) return CasCollectByDenominator(CasEvalAndExpand(x));
  return x;
}

// --- fRound and sRound ---

// The places or digits argument: an integer from 0 to 9, else the error code.
int RoundCountError(const ExprNode* n) {
  if (n->op == kOpInteger) return CasNumberSign(n) < 0 || CasCompareIntegerSmall(n, 10) >= 0 ? kCasDomain : 0;
  // These kinds are a wrong type unless they hold a boolean or an error. Everything else that is
  // not an integer, such as 5/2 or a name, is a domain error.
  const bool refused = n->op == kOpString || n->op == kOpList || n->op == kOpMatrix || CasIsRelationResult(n) ||
                       CasIsLogicOp(n);
  if (refused && !CasContainsBoolOrError(n)) return kCasWrongType;
  return kCasDomain;
}

// v rounded half away from zero to a multiple of c (c > 0): with c' = ±c by
// the sign of v, v + c'/2 - mod(v + c'/2, c').
ExprNode* RoundToMultiple(ExprNode* v, ExprNode* c) {
  // For v = 2.345 and c = 0.01, shifted is 2.35 with remainder 0, so the result is 2.35; 2.344
  // gives 2.349 - 0.009 = 2.34. With c negated, -2.345 mirrors this to -2.35, which is what sends
  // halves away from zero on both sides.
  if (CasSignOf(v) == 2) c = Negate(c);
  ExprNode* shifted = CasAdd(v, CasDiv(CasCopyTree(c), CasMakeTwo()));
  ExprNode* r = CasModConstant(CasCopyTree(shifted), c);
  if (CasIsErrorNode(r)) {
    CasFreeTree(shifted);
    return r;
  }
  return CasSimplifyCore(CasSub(shifted, r));
}

// One real part of fRound (significant false) or sRound.
ExprNode* RoundPart(ExprNode* v, int count, bool significant) {
  // A constn expression of the accepted shape stands for whole numbers and is returned unrounded;
  // any other shape fails with no solution.
  if (CasContainsOp(v, kOpConstN)) return CasCheckConstnExpr(v) ? v : CasErrorFree1(v, kCasNoSolution);
  if (!significant) return RoundToMultiple(v, CasPow(CasMakeTen(), CasIntegerFromShort(static_cast<int16_t>(-count))));
  // Zero has no logarithm. This also covers the imaginary part of a real x, which SplitParts sets
  // to 0.
  if (CasSignOf(v) == 0) return v;
  // c = 10^(intg(log|v|) + 1 - count).
  ExprNode* magnitude = CasMakeUnaryEval(kOpLog, CasMakeUnaryEval(kOpAbs, CasCopyTree(v)));
  ExprNode* exponent = CasFloorPart(magnitude);
  if (CasIsErrorNode(exponent)) {
    CasFreeTree(v);
    return exponent;
  }
  // For v = 12345 and count = 3 the floor of the logarithm is 4, so the exponent is 4 + 1 - 3 = 2
  // and c = 100, giving 12300. For 0.012345 the floor is -2, the exponent -4, and the result
  // 0.0123.
  exponent = CasAdd(exponent, CasIntegerFromShort(static_cast<int16_t>(1 - count)));
  return RoundToMultiple(v, CasPow(CasMakeTen(), exponent));
}

ExprNode* RoundCommand(ExprNode* node, bool significant) {
  const int op = node->op;
  if (node->argc != 2) return CasFailWithError(node, kCasArgCount);
  CasArgIsInteger(node, 0);
  CasArgIsInteger(node, 1);
  const ExprNode* n = CasGetArg(node, 1);
  // The count is checked before x, so a bad count is reported even when x is itself an error.
  if (int code = RoundCountError(n)) return CasFailWithError(node, code);
  const ExprNode* x = CasFirst(node);
  if (x->op == kOpError) {
    CasPropagateArgError(&node);
    return node;
  }
  if (x->op == kOpEqual || x->op == kOpList || x->op == kOpMatrix)
    return CasMapBinary(node, x->op);
  if (CasIsRelationResult(x) || x->op == kOpString || CasIsLogicOp(x)) return CasFailWithError(node, kCasWrongType);
  const int count = CasNodeToSmallInt(n);
  // Rounding of rounded values.
  if (x->op == op && x->argc == 2) {
    const ExprNode* inner = CasGetArg(x, 1);
    const bool earlier = CasCompareTrees(n, inner) < 0;
    // The coarser rounding decides: fRound(fRound(x, 2), 4) keeps the inner command, while
    // fRound(fRound(x, 4), 2) becomes fRound(x, 2). For sRound a count of 0 means no rounding, so
    // an outer 0 keeps the inner command and an inner 0 gives way to the outer count.
    const bool keepInner = significant ? (count == 0 || (!CasIsZero(inner) && !earlier)) : !earlier;
    if (keepInner) return CasTakeFirstArg(node);
    // The inner argument and n both lie inside node, so they are copied before it is freed.
    ExprNode* y = CasCopyTree(CasFirst(x));
    ExprNode* r = CasMakeBinary(op, y, CasCopyTree(n));
    CasFreeTree(node);
    return Held(r);
  }
  if (x->op == kOpInt || x->op == kOpIntg) return CasTakeFirstArg(node);
  if (HoldsSymbol(x) || CasContainsOp(x, kOpInfinity) || HoldsSpecialFunction(x)) return Held(node);
  if (significant && (count == 0 || CasIsZero(x))) return CasTakeFirstArg(node);
  ExprNode *re, *im;
  // Decimals become fractions first, so that 2.345 is exactly 469/200 and a tie is recognized as
  // one.
  SplitParts(CasDecimalsToFractions(CasCopyTree(x)), &re, &im);
  if (HoldsInfinityOrError(re) || HoldsInfinityOrError(im)) {
    CasFreeTree(re);
    CasFreeTree(im);
    return Held(node);
  }
  re = RoundPart(re, count, significant);
  im = RoundPart(im, count, significant);
  if (ExprNode* failed = CasErrorOfParts(re, im)) {
    const int code = CasFirstErrorCode(failed);
    CasFreeTree(failed);
    return code ? CasFailWithError(node, code) : Held(node);
  }
  ExprNode* result = JoinParts(re, im);
  // The rounding yields exact numbers such as 47/20; in numeric mode they are approximated back to
  // 2.35.
  if (CasGetNumericResult()) result = CasApprox(result);
  return Replace(node, result);
}

}  // namespace

ExprNode* CasInt(ExprNode* node) { return PartCommand(node, Part::kInt); }
ExprNode* CasIntg(ExprNode* node) { return PartCommand(node, Part::kFloor); }
ExprNode* CasFrac(ExprNode* node) { return PartCommand(node, Part::kFrac); }

ExprNode* CasMod(ExprNode* node) {
  if (node->argc != 2) return CasFailWithError(node, kCasArgCount);
  if (CasGetArg(node, 0)->op == kOpMatrix || CasGetArg(node, 1)->op == kOpMatrix)
    return CasFailWithError(node, kCasWrongType);
  if (CasCheckBinaryArgsNoRel(&node)) return node;
  if (CasInAppEval()) return Held(node);
  ExprNode *a, *m;
  CasSplitBinary(node, &a, &m);
  a = CasStripWrapperNodes(a);
  // Captures a and m by reference, so the command is rebuilt from what they hold at the call,
  // including their prepared forms. The new node takes them over, so every use returns at once.
  auto unevaluated = [&] { return Held(CasMakeBinary(kOpMod, a, m)); };
  if (CasContainsOp2(a, kOpConst, kOpConstN) || CasContainsOp2(m, kOpConst, kOpConstN) || HoldsSpecialFunction(a) ||
      HoldsSpecialFunction(m))
    return unevaluated();
  a = PrepareModOperand(a);
  m = PrepareModOperand(m);
  if (ComplexOrInfinite(a) || ComplexOrInfinite(m)) return unevaluated();
  const bool namesA = HoldsNames(a), namesM = HoldsNames(m);
  if (!namesA && !namesM) return CasModConstant(a, m);
  // A constant cannot be reduced by a symbolic m and is returned as it is: mod(7, x) is 7.
  if (!namesA) {
    CasFreeTree(m);
    return a;
  }
  if (namesM) return CasCombineTree(CasModBySymbolic(a, m));
  if (!SymbolicShape(a)) return unevaluated();
  // With a single name, a is first collected in it, so that a power's whole coefficient is reduced
  // by m at once. With several names, or when collect fails, a goes on in its expanded form.
  if (const ExprNode* name = SoleName(a)) {
    // name points into a, which is freed once the collected form replaces it, so collect gets its
    // own copy.
    ExprNode* v = CasCopyTree(name);
    ExprNode* collected = CasEvalDispatch(CasMakeBinary(kOpCollect, CasCopyTree(a), v));
    if (CasIsErrorNode(collected) || collected->op == kOpCollect) {
      CasFreeTree(collected);
    } else {
      CasFreeTree(a);
      a = collected;
    }
  }
  return CasCombineTree(CasModSymbolic(a, m));
}

ExprNode* CasPropFrac(ExprNode* node) {
  if (CasCheckUnaryArgAnyRel(&node)) return node;
  if (CasContainsOp(CasFirst(node), kOpInfinity)) return CasTakeFirstArg(node);
  ExprNode* x = CasTakeFirstArg(node);
  // Remembered before the conversion, because afterwards nothing shows that the input had decimals
  // and that the result may have to be approximated.
  const bool decimals = CasContainsOp(x, kOpDecimal);
  if (decimals) x = CasDecimalsToFractions(x);
  x = CasEvalAndExpand(x);
  ExprNode *re, *im;
  SplitParts(x, &re, &im);
  re = CasProperFraction(re);
  im = CasProperFraction(im);
  ExprNode* result;
  // An integer or decimal imaginary part, including the 0 of a real x, joins by ordinary
  // arithmetic. Otherwise the product and sum are built plain, so that 7/3 + (5/2)·i keeps its
  // pieces as 2 + 1/3 and (2 + 1/2)·i.
  if (IsIntegerOrDecimal(im)) {
    result = JoinParts(re, im);
  } else {
    ExprNode* imaginary = CasMakeBinaryPlain(kOpProduct, im, CasMakeI());
    imaginary->flags |= kNodeEvaluated;
    result = CasMakeBinaryPlain(kOpSum, re, imaginary);
    result->flags |= kNodeEvaluated;
  }
  if (decimals && CasGetDecimalMode() == 0) result = CasApprox(result);
  result->flags |= kNodeKeep;
  return result;
}

ExprNode* CasFRound(ExprNode* node) { return RoundCommand(node, false); }
ExprNode* CasSRound(ExprNode* node) { return RoundCommand(node, true); }
