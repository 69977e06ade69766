// abs and arg: exact values where the argument allows, products and powers
// through their factors, complex numbers in rectangular form; otherwise the
// command stays as written.
#include "cas/calculus/functions/abs_arg.h"

#include <vector>

#include "cas/algebra/arith.h"
#include "cas/algebra/complex_forms.h"
#include "cas/algebra/complex_numeric.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/function_services.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/relations.h"
#include "cas/algebra/wrap.h"
#include "cas/calculus/functions/arg_prep.h"
#include "cas/calculus/functions/signum.h"
#include "cas/calculus/functions/trig.h"
#include "cas/commands/matrix/matrix_literal.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_globals.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/bigint.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"

namespace {

constexpr int kOpSignum = 15, kOpAbs = 16, kOpArg = 17, kOpLn = 19;
constexpr int kOpSin = 21, kOpCos = 22, kOpAtan = 26;
constexpr int kOpCExpand = 81;
constexpr int kOpConjg = 106;
constexpr int kOpRectPair = 118;

bool IsUnary(const ExprNode* t, int op) { return t && t->op == op && t->argc == 1; }
// Both node kinds keep the real and the imaginary part as their two arguments.
bool IsRect(const ExprNode* x) { return x && (x->op == kOpComplex || x->op == kOpRectPair) && x->argc == 2; }

// Hands the command back as written, with the flag that records it as evaluated.
ExprNode* Stays(ExprNode* node) {
  node->flags |= kNodeEvaluated;
  return node;
}

// Frees node before returning, so result must not point into node's tree.
ExprNode* Replace(ExprNode* node, ExprNode* result) {
  CasFreeTree(node);
  return result;
}

bool HoldsNameLike(const ExprNode* t) {
  return CasContainsOp2(t, kOpName, kOpString) || CasContainsOp2(t, kOpConst, kOpConstN);
}

bool IsRealNumberKind(const ExprNode* t) {
  const int k = CasNumberKind(t);
  return k == kOpInteger || k == kOpFraction || k == kOpDecimal;
}

// (a^2 + b^2)^(1/2) of the rectangular parts, sin^2 + cos^2 pairs removed.
ExprNode* ModulusOfParts(ExprNode* a, ExprNode* b) {
  // Consumes both parts: a = 3, b = 4 gives 16 + 9 = 25 and then 25^(1/2) = 5. The Pythagoras step
  // has to come before the root, while the squares are still terms of a sum; cos(t) and sin(t) as
  // parts then leave 1.
  ExprNode* squares = CasAdd(CasPow(b, CasMakeTwo()), CasPow(a, CasMakeTwo()));
  squares = CasApplyPythagoras(CasNormaliseQuotient(squares));
  return CasEvalAndExpand(CasPow(squares, CasMakeHalf()));
}

// --- abs ---

ExprNode* AbsOf(ExprNode* t) { return CasAbs(CasMakeUnary(kOpAbs, t)); }

// Takes abs(b^e) for a real number e other than −1. Null means that no rule applied and node is
// untouched, so CasAbs can go on with it; any other result has consumed node.
ExprNode* AbsOfPower(ExprNode* node) {
  ExprNode* x = CasFirst(node);
  ExprNode* b = CasGetArg(x, 0);
  const ExprNode* e = CasGetArg(x, 1);
  if (!IsRealNumberKind(e) || CasIsMinusOne(e)) return nullptr;
  // Bit 0 decides the parity: a clear bit in an integer exponent means even, and in a fraction's
  // denominator it means an even root such as 1/2.
  const bool evenInteger = CasNumberKind(e) == kOpInteger && !BigIntTestBit(CasLeafBigInt(e), 0);
  const bool evenRoot = CasNumberKind(e) == kOpFraction && !BigIntTestBit(CasLeafBigInt(CasGetArg(e, 1)), 0);
  // Here the power is returned without its abs: an even power in item-37 mode if the base has no
  // complex number, a power of an abs, or an even root while complex results are off, as in
  // abs(x^(1/2)) = x^(1/2).
  if ((CasGetItem37Mode() && evenInteger && !CasContainsOp(b, kOpComplex)) || IsUnary(b, kOpAbs) ||
      (!CasGetComplexAllowed() && evenRoot))
    return CasTakeFirstArg(node);
  if (CasNumberKind(e) != kOpInteger) return nullptr;
  ExprNode* base = AbsOf(CasCopyTree(b));
  // If the base's abs stays open, abs(b^e) is kept whole rather than turned into abs(b)^e.
  if (IsUnary(base, kOpAbs)) {
    CasFreeTree(base);
    return Stays(node);
  }
  ExprNode* exponent = CasCopyTree(e);
  CasFreeTree(node);
  return CasPow(base, exponent);
}

// abs(f1·f2·…): the factors' absolute values, those that stay joined under one abs.
ExprNode* AbsOfProduct(ExprNode* node) {
  // Sorts the factors into two products: result takes the absolute values that were worked out,
  // open the factors whose abs stays. With x and y open, abs(−3·x·y) becomes 3·abs(x·y).
  ExprNode* product = CasTakeFirstArg(node);
  ExprNode* result = CasNewNode(kOpProduct, 0);
  ExprNode* open = CasNewNode(kOpProduct, 0);
  for (ExprNode* f : CasTakeArgVector(product)) {
    ExprNode* a = AbsOf(CasCopyTree(f));
    // The comparison with f matters: an abs that came back around a different argument has been
    // simplified and belongs in result.
    if (IsUnary(a, kOpAbs) && CasTreesEqual(CasFirst(a), f)) {
      CasFreeTree(a);
      CasAppendArg(open, f);
    } else {
      CasFreeTree(f);
      CasAppendArg(result, a);
    }
  }
  CasFreeTree(product);
  if (open->argc > 0) {
    CasUpdateNumericFlag(open);
    // A single open factor is taken out of its product, so that no product with one argument ends
    // up under the abs.
    ExprNode* inner = open->argc == 1 ? CasTakeFirstArg(open) : Stays(open);
    CasAppendArg(result, Stays(CasMakeUnary(kOpAbs, inner)));
  } else {
    CasFreeTree(open);
  }
  CasUpdateNumericFlag(result);
  return CasFinishProduct(result);
}

// abs(s) = s for a sum of abs terms and numbers whose numbers add up to 0 or more.
bool SumIsNonNegative(const ExprNode* sum) {
  // abs terms cannot lower the sum, so the numeric terms decide: abs(x) + 2 passes and abs(x) − 1
  // does not. One term of another kind makes the answer false.
  const ExprNode* first = CasFirst(sum);
  if (!(first->flags & kNodeNumeric) && !IsUnary(first, kOpAbs)) return false;
  ExprNode* numeric = CasMakeZero();
  bool applies = true;
  CasForEachArg(sum, [&](const ExprNode* t) {
    if (!applies || IsUnary(t, kOpAbs)) return;
    if (!(t->flags & kNodeNumeric)) {
      applies = false;
      return;
    }
    numeric = CasAdd(numeric, CasCopyTree(t));
  });
  const bool nonNegative = applies && ((CasIsNumber(numeric) && CasIsZero(numeric)) || CasSignOf(numeric) == 1);
  CasFreeTree(numeric);
  return nonNegative;
}

bool HoldsDeltaOrGamma(const ExprNode* t) { return CasContainsSpecialFunction(t); }

// --- arg ---

// A radian value in the angle unit: times 180/pi or 200/pi, evaluated and expanded.
ExprNode* InAngleUnit(ExprNode* value) {
  const int unit = CasGetAngleUnit();
  // Unit 1 is the radian, so the value is already right. Otherwise pi/2 becomes 90 in unit 0 and
  // 100 in the remaining unit.
  if (unit == 1 || CasIsErrorNode(value)) return value;
  ExprNode* turn = unit == 0 ? CasMake180() : CasIntegerFromShort(200);
  return CasEvalAndExpand(CasDiv(CasMul(value, turn), CasMakePi()));
}

// pi in the angle unit (180 or 200), or half of it.
ExprNode* HalfTurn() {
  const int unit = CasGetAngleUnit();
  return unit == 1 ? CasMakePi() : unit == 0 ? CasMake180() : CasIntegerFromShort(200);
}

// Consumes t and answers in the current angle unit, so code that adds up radians has to switch the
// unit before calling this.
ExprNode* ArgOf(ExprNode* t) { return CasArg(CasMakeUnary(kOpArg, t)); }

using RadianScope = CasSwitchScope<CasGetAngleUnit, CasSetAngleUnit>;

// Adds up in r the angles of the factors without names and multiplies those with names into p,
// whose signum then decides between r and r moved by a half turn. A later factor with a name whose
// arg stays open leaves the whole command as written.
ExprNode* ArgOfProduct(ExprNode* node) {
  ExprNode* product = CasFirst(node);
  ExprNode* r = nullptr;
  ExprNode* p = CasMakeOne();
  {
    // The scope closes before InAngleUnit runs, because that call has to see the user's unit and
    // not the radian set here.
    RadianScope radians(1);
    bool first = true;
    bool open = false;
    CasForEachArg(product, [&](const ExprNode* f) {
      if (open) return;
      if (HoldsNameLike(f)) {
        if (!first) {
          ExprNode* a = ArgOf(CasCopyTree(f));
          const bool stays = IsUnary(a, kOpArg);
          CasFreeTree(a);
          if (stays) {
            open = true;
            return;
          }
        }
        p = CasMul(p, CasCopyTree(f));
        // A leading factor with a name starts the sum at 0, since it adds nothing to r itself.
        if (first) r = CasMakeZero();
      } else {
        ExprNode* a = ArgOf(CasCopyTree(f));
        r = r ? CasAdd(r, a) : a;
      }
      first = false;
    });
    if (open) {
      CasFreeTree(r);
      CasFreeTree(p);
      return Stays(node);
    }
    if (CasIsErrorNode(r)) {
      CasFreeTree(p);
      return Replace(node, r);
    }
    // With p = 1, q is pi/2 and the two steps below cancel, leaving r. For p = x with r = 0 the
    // result is pi/2 − pi/2·signum(x): 0 for positive x, pi for negative x.
    ExprNode* q = CasIsOne(p) ? CasMakeHalfPi() : CasMul(CasMakeHalfPi(), CasSignum(CasMakeUnary(kOpSignum, CasCopyTree(p))));
    CasFreeTree(p);
    if (!CasIsNumericComplex(r)) r = CasReduceAngle(r);
    // Moves towards zero: with r = pi and a negative p the result is pi − pi/2 − pi/2 = 0, whereas
    // adding would leave 2·pi.
    if (CasIsKnownPositive(r))
      r = CasAdd(CasSub(r, CasMakeHalfPi()), q);
    else
      r = CasSub(CasAdd(r, CasMakeHalfPi()), q);
  }
  CasFreeTree(node);
  return InAngleUnit(r);
}

bool IsAbsOrArg(const ExprNode* t) { return IsUnary(t, kOpAbs) || IsUnary(t, kOpArg); }

// -1·abs(u) or -1·arg(u) (with `absOnly` only the first).
bool IsNegatedAbsOrArg(const ExprNode* t, bool absOnly) {
  if (!t || t->op != kOpProduct || t->argc != 2 || !CasIsMinusOne(CasGetArg(t, 0))) return false;
  const ExprNode* f = CasGetArg(t, 1);
  return absOnly ? IsUnary(f, kOpAbs) : IsAbsOrArg(f);
}

// An integer power of a value whose arg is 0 or a half turn: the arg of the
// value for an odd exponent, 0 for an even one.
ExprNode* ArgOfHalfTurnPower(ExprNode* node, const ExprNode* b, const ExprNode* e) {
  // b and e point into node, so the parity and the copy of b are taken before node is freed.
  const bool odd = BigIntTestBit(CasLeafBigInt(e), 0);
  ExprNode* base = CasCopyTree(b);
  CasFreeTree(node);
  if (odd) return ArgOf(base);
  CasFreeTree(base);
  return CasMakeZero();
}

// Chooses by which of base and exponent are constant. Null leaves node untouched, and CasArg then
// tries its later rules.
ExprNode* ArgOfPower(ExprNode* node) {
  const ExprNode* x = CasFirst(node);
  const ExprNode* b = CasGetArg(x, 0);
  const ExprNode* e = CasGetArg(x, 1);
  const bool eComplex = CasIsNumericComplex(e);
  const bool bConstant = CasIsConstantExpr(b);
  const bool eConstant = CasIsConstantExpr(e);
  if (bConstant && eConstant) {
    // A constant base with a real exponent gives e·arg(b): i^(1/2) gives pi/4, or 45 in degrees.
    // ArgOf has already converted the angle, so there is no InAngleUnit here.
    if (!eComplex) {
      ExprNode* exponent = CasCopyTree(e);
      ExprNode* base = CasCopyTree(b);
      CasFreeTree(node);
      return CasMul(exponent, ArgOf(base));
    }
    if (CasIsNumericComplex(b)) {
      // Both complex: the rectangular rewrite of the power tells its angle.
      ExprNode* c = CasMakeUnaryEval(kOpCExpand, CasCopyTree(x));
      CasFreeTree(node);
      ExprNode* n = CasMakeUnary(kOpArg, c);
      // A cExpand that is still standing has found no rectangular form, so the command is left as
      // it is instead of being sent through CasArg again.
      return IsUnary(c, kOpCExpand) ? Stays(n) : CasArg(n);
    }
    // A real base to a complex power turns by ln(b)·im(e).
    ExprNode* theta = CasMul(CasEval(CasMakeUnary(kOpLn, CasCopyTree(b))), CasImagPart(CasCopyTree(e)));
    CasFreeTree(node);
    if (!CasIsNumericComplex(theta)) theta = CasReduceAngle(theta);
    return InAngleUnit(theta);
  }
  if (bConstant) {
    if (CasIsNumber(b) && CasIsZero(b)) return CasFailWithError(node, kCasUndefined);
    // A positive base with a real exponent, here an abs, an arg or the negative of one, is
    // positive, so 2^abs(x) has arg 0.
    if (CasSignOf(b) == 1 && !CasIsNumericComplex(b) && (IsAbsOrArg(e) || IsNegatedAbsOrArg(e, false)))
      return Replace(node, CasMakeZero());
    return nullptr;
  }
  if (eConstant) {
    if (IsUnary(b, kOpAbs) && !eComplex) return Replace(node, CasMakeZero());
    const bool integer = e->op == kOpInteger;
    if (integer && (IsUnary(b, kOpArg) || IsNegatedAbsOrArg(b, false))) return ArgOfHalfTurnPower(node, b, e);
    // For e = 1/2 the angle is pi/2. Integer exponents of −abs(u) have already returned above
    // through the odd or even test.
    if (IsNegatedAbsOrArg(b, true) && !eComplex) {
      // (-abs(u))^e turns by e half turns.
      ExprNode* theta = CasMul(CasCopyTree(e), CasMakePi());
      CasFreeTree(node);
      return InAngleUnit(CasReduceAngle(theta));
    }
    return nullptr;
  }
  if (IsUnary(b, kOpAbs) && (IsAbsOrArg(e) || IsNegatedAbsOrArg(e, false))) return Replace(node, CasMakeZero());
  return nullptr;
}

bool IsExactZero(const ExprNode* t) { return CasIsNumber(t) && CasIsZero(t); }

// The sign of a part: 1, -1, 0 for an exact zero (or signum(0) held), 2 open.
int PartSign(const ExprNode* part) {
  if (IsExactZero(part)) return 0;
  ExprNode* s = CasSignum(CasMakeUnary(kOpSignum, CasCopyTree(part)));
  // A signum that is still standing over an exact zero counts as 0; other unresolved forms give 2.
  const int sign = CasIsOne(s) ? 1 : CasIsMinusOne(s) ? -1 : IsUnary(s, kOpSignum) && IsExactZero(CasFirst(s)) ? 0 : 2;
  CasFreeTree(s);
  return sign;
}

// arg of a tree without names that is not constant (constants of
// integration): its rectangular parts decide by their signs. An exactly zero
// part takes the neighbouring rules' answers: a zero real part gives ±pi/2 by
// the sign of the imaginary part, a zero imaginary part 0 or pi.
ExprNode* ArgByParts(ExprNode* node) {
  // Works on a copy, because node has to survive for the case where a sign stays open.
  ExprNode* c = CasComplexExpandTree(CasCopyTree(CasFirst(node)));
  ExprNode *a, *b;
  if (IsRect(c)) {
    CasSplitBinary(c, &a, &b);
    a = CasPairToValue(a);
    b = CasPairToValue(b);
  } else {
    // Without a rectangular form the whole value counts as the real part, with an imaginary part
    // of exactly 0.
    a = CasPairToValue(c);
    b = CasMakeZero();
  }
  const int sa = PartSign(a), sb = PartSign(b);
  ExprNode* r = nullptr;
  if (sa == 2 || sb == 2) {
    CasFreeTree(a);
    CasFreeTree(b);
    return Stays(node);
  }
  CasFreeTree(node);
  // With both parts zero there is no direction, hence the undefined error.
  if (sa == 0 && sb == 0) {
    r = CasMakeError(kCasUndefined);
  } else if (sb == 0) {
    r = sa > 0 ? CasMakeZero() : CasMakePi();
  } else if (sa == 0) {
    r = CasMul(CasIntegerFromShort(static_cast<int16_t>(sb)), CasMakeHalfPi());
  } else {
    // atan gives angles between −pi/2 and pi/2, which suits a positive real part. For a negative
    // one a half turn is added or taken away: in radians, a = −1, b = 1 gives −pi/4 + pi = 3·pi/4,
    // and a = −1, b = −1 gives pi/4 − pi = −3·pi/4.
    ExprNode* t = CasMakeUnaryEval(kOpAtan, CasDiv(CasCopyTree(b), CasCopyTree(a)));
    if (sa > 0)
      r = t;
    else
      r = sb > 0 ? CasAdd(CasMakePi(), t) : CasSub(t, CasMakePi());
  }
  CasFreeTree(a);
  CasFreeTree(b);
  return InAngleUnit(r);
}

}  // namespace

int CasSignumHoldZero() { return g_cas.settings.signumOfZero; }
void CasSetSignumHoldZero(int on) { g_cas.settings.signumOfZero = on; }

// Consumes node and returns the value or abs(x) marked as evaluated. Rules that look at the outer
// operator come first, then the sign of x, and last the rectangular parts. A rule that does not
// apply must leave node intact for the next one.
ExprNode* CasAbs(ExprNode* node) {
  if (!node || node->argc != 1 || !CasFirst(node)) return node;
  CasDepthGuard guard;
  if (CasFirst(node)->op == kOpList) return CasMapOverList(node);
  if (CasFirst(node)->op == kOpMatrix) return CasMapOverMatrix(node);
  if (CasCheckUnaryArgEq(&node)) return node;
  // Wrappers are removed first, since the tests below look at the operator of the argument itself;
  // x is read after this step for the same reason.
  if (CasContainsOp(CasFirst(node), kOpHeldValue)) CasSetArgAt(node, 0, CasStripWrapperNodes(CasFirst(node)));
  ExprNode* x = CasFirst(node);
  if (IsUnary(x, kOpAbs)) return CasTakeFirstArg(node);
  if (IsUnary(x, kOpSignum)) return Replace(node, CasMakeOne());
  if (x->op == kOpInfinity) return Replace(node, CasMakePlusInfinity());
  if (x->op == kOpPower && x->argc == 2) {
    if (ExprNode* r = AbsOfPower(node)) return r;
  }
  if (x->op == kOpProduct) return AbsOfProduct(node);
  if (x->op == kOpSum && SumIsNonNegative(x)) return CasTakeFirstArg(node);
  if (IsUnary(x, kOpConjg)) {
    ExprNode* u = CasTakeFirstArg(CasTakeFirstArg(node));
    return Stays(CasMakeUnary(kOpAbs, u));
  }
  // Covers complex numbers as well as real ones; the error kind is kept out of the modulus.
  if (CasNumberKind(x) != 0 && CasNumberKind(x) != kOpError) return CasModulus(CasTakeFirstArg(node));
  // AbsOfPower has returned null by now, as it does for an exponent that is not a number. With a
  // numeric base, abs((−2)^x) becomes 2^x.
  if (x->op == kOpPower && x->argc == 2 && (CasGetArg(x, 0)->flags & kNodeNumeric) &&
      !CasContainsSpecialFunction(CasGetArg(x, 1)) && !CasContainsOp(CasGetArg(x, 1), kOpComplex)) {
    ExprNode* b = CasCopyTree(CasGetArg(x, 0));
    ExprNode* e = CasCopyTree(CasGetArg(x, 1));
    ExprNode* a = AbsOf(b);
    if (!IsUnary(a, kOpAbs)) {
      CasFreeTree(node);
      return CasPow(a, e);
    }
    CasFreeTree(a);
    CasFreeTree(e);
  }
  if (CasEvenFunctionRule(&node)) return node;
  // The even-function rule gets the address of node and may have changed it, so x is fetched
  // again.
  x = CasFirst(node);
  bool mayBeComplex = false;
  const int sign = CasSignClassInt(x, &mayBeComplex);
  if (sign == 1) return CasEval(CasTakeFirstArg(node));
  if (sign == -1) return CasEval(CasDistributeProduct(CasMakeMinusOne(), CasTakeFirstArg(node)));
  // Non-real constants and complex trees without names: the modulus of the rectangular parts.
  if (!HoldsNameLike(x) && !HoldsDeltaOrGamma(x) && CasCountNodes(x) < 100 &&
      (CasContainsOp(x, kOpComplex) || CasRealityClass(x, 0) == 1)) {
    // Expands a copy, so that node is still there if no rectangular form comes out. For pi + i the
    // parts pi and 1 give (pi^2 + 1)^(1/2).
    ExprNode* c = CasComplexExpandTree(CasCopyTree(x));
    if (IsRect(c)) {
      ExprNode *a, *b;
      CasSplitBinary(c, &a, &b);
      CasFreeTree(node);
      return ModulusOfParts(CasPairToExpression(a), CasPairToExpression(b));
    }
    CasFreeTree(c);
  }
  if (!CasGetComplexAllowed() || CasGetItem37Mode()) {
    ExprNode* s = CasSignum(CasMakeUnary(kOpSignum, CasCopyTree(x)));
    const bool positive = CasIsOne(s);
    CasFreeTree(s);
    if (positive) return CasTakeFirstArg(node);
    ExprNode* im = CasImExpr(CasCopyTree(x));
    // The parts are used when the imaginary one is worked out and not zero. With a zero imaginary
    // part the formula would merely turn abs(x) into (x^2)^(1/2), so node stays.
    if (!(CasIsNumber(im) && CasIsZero(im)) && !IsUnary(im, 172) && !CasContainsOp(im, kOpComplex) &&
        !CasIsErrorNode(im)) {
      ExprNode* re = CasReExpr(CasCopyTree(x));
      CasFreeTree(node);
      return ModulusOfParts(re, im);
    }
    CasFreeTree(im);
  }
  return Stays(node);
}

// Consumes node and returns an angle in the current unit, arg(x) marked as evaluated, or an error
// node. The helpers work in radians, so their results pass through InAngleUnit; results of ArgOf
// do not, as they are converted already.
ExprNode* CasArg(ExprNode* node) {
  if (!node || node->argc != 1 || !CasFirst(node)) return node;
  CasDepthGuard guard;
  if (CasCheckUnaryArgEq(&node)) return node;
  ExprNode* x = CasFirst(node);
  if (CasIsNumber(x) && CasIsZero(x)) return CasFailWithError(node, kCasUndefined);
  // The angle is that of the value the infinity node carries as its argument; −1 there gives a
  // half turn.
  if (x->op == kOpInfinity && x->argc == 1) {
    ExprNode* sign = CasCopyTree(CasFirst(x));
    CasFreeTree(node);
    return ArgOf(sign);
  }
  if (IsUnary(x, kOpAbs)) return Replace(node, CasMakeZero());
  if (IsUnary(x, kOpArg)) {
    // (1 - signum(arg(u)))·pi/2: 0 or a half turn by the sign of arg(u).
    ExprNode* s = Stays(CasMakeUnary(kOpSignum, CasTakeFirstArg(node)));
    // In degrees a signum of −1 gives (1 + 1)·180/2 = 180, and a signum of 1 gives 0.
    return CasEvalAndExpand(CasMul(CasMul(CasSub(CasMakeOne(), s), HalfTurn()), CasMakeHalf()));
  }
  // signum(u) points in the same direction as u, so both commands are peeled off and u is asked
  // directly.
  if (IsUnary(x, kOpSignum)) return ArgOf(CasTakeFirstArg(CasTakeFirstArg(node)));
  if (IsUnary(x, kOpConjg)) return CasMul(CasMakeMinusOne(), ArgOf(CasTakeFirstArg(CasTakeFirstArg(node))));
  if (CasContainsSpecialFunction(x)) return Stays(node);
  if (x->op == kOpPower && x->argc == 2) {
    if (ExprNode* r = ArgOfPower(node)) return r;
  }
  if (x->op == kOpPi || x->op == kOpE) return Replace(node, CasMakeZero());
  if (x->op == kOpProduct) return ArgOfProduct(node);
  const int kind = CasNumberKind(x);
  if (kind == kOpInteger || kind == kOpFraction || kind == kOpDecimal) return InAngleUnit(CasArgOfReal(CasTakeFirstArg(node)));
  if (kind == kOpComplex) return InAngleUnit(CasArgOfNumber(CasTakeFirstArg(node)));
  if (x->op == kOpRectPair) return InAngleUnit(CasRectArg(CasTakeFirstArg(node)));
  const bool complexConstant = CasIsNumericComplex(x);
  if (CasIsConstantExpr(x) && !complexConstant) {
    // CasSignOf answers 1 for positive and 2 for negative. With any other answer the constant is
    // rewritten by cExpand and tried again, unless the cExpand stays.
    const int sign = CasSignOf(x);
    if (sign == 1) return Replace(node, CasMakeZero());
    if (sign == 2) return Replace(node, HalfTurn());
    ExprNode* c = CasMakeUnaryEval(kOpCExpand, CasTakeFirstArg(node));
    ExprNode* n = CasMakeUnary(kOpArg, c);
    if (IsUnary(c, kOpCExpand)) return Stays(n);
    return CasArg(n);
  }
  // Reached without names but with constants of integration or strings, whose parts may still have
  // known signs.
  if (!CasContainsOp(x, kOpName) && !complexConstant && HoldsNameLike(x)) return ArgByParts(node);
  if (HoldsNameLike(x) && !complexConstant) {
    // With complex results allowed and item-37 mode off, a name may stand for any complex value,
    // so no angle is given.
    if (CasGetComplexAllowed() && !CasGetItem37Mode()) return Stays(node);
    ExprNode* re = CasReExpr(CasCopyTree(x));
    ExprNode* im = CasImExpr(CasCopyTree(x));
    CasFreeTree(node);
    return InAngleUnit(CasArgOfPair(re, im));
  }
  if (complexConstant) {
    ExprNode* value;
    {
      // The arg command itself goes under cExpand while the unit is the radian; the result is
      // converted after the scope has closed.
      RadianScope radians(1);
      value = CasCExpand(CasMakeUnary(kOpCExpand, node));
    }
    return InAngleUnit(value);
  }
  return Stays(node);
}

// Works from the leaves up and may return a different node than it was given, so each argument
// slot is overwritten with its result.
ExprNode* CasApplyPythagoras(ExprNode* t) {
  if (!t || t->op <= kOpString || t->argc <= 0 || t->op == kOpDecimal) return t;
  CasDepthGuard guard;
  CasForEachArgSlot(t, [](CasRef& slot) { slot = CasRefOf(CasApplyPythagoras(CasPtr<ExprNode>(slot))); });
  if (t->op != kOpSum || t->argc < 2) return t;
  auto squareOf = [](const ExprNode* a, int op) -> const ExprNode* {
    // Matches f(u)^2 with the integer exponent 2 and returns u. A term with a coefficient, such as
    // 4·sin(u)^2, is a product and does not match.
    if (!a || a->op != kOpPower || a->argc != 2 || !CasIsIntegerK(CasGetArg(a, 1), 2)) return nullptr;
    const ExprNode* f = CasGetArg(a, 0);
    return IsUnary(f, op) ? CasFirst(f) : nullptr;
  };
  // The terms are taken out of t for the search and must be put back on both ways out, changed or
  // not.
  std::vector<ExprNode*> terms = CasTakeArgVector(t);
  bool changed = false;
  for (size_t i = 0; i < terms.size(); ++i) {
    const ExprNode* u = squareOf(terms[i], kOpSin);
    if (!u) continue;
    for (size_t j = i + 1; j < terms.size(); ++j) {
      const ExprNode* v = squareOf(terms[j], kOpCos);
      if (!v || !CasTreesEqual(u, v)) continue;
      CasFreeTree(terms[i]);
      CasFreeTree(terms[j]);
      // Writing 1 and 0 in place of the pair keeps the indices of the other terms valid: sin(a)^2
      // + cos(a)^2 + x becomes 1 + 0 + x, which CasEval then tidies up. u and v pointed into the
      // freed terms, so the search for this sine ends here.
      terms[i] = CasMakeOne();
      terms[j] = CasMakeZero();
      changed = true;
      break;
    }
  }
  for (ExprNode* term : terms) CasAppendArg(t, term);
  if (!changed) return t;
  // The sum has new terms, so its evaluated mark no longer holds and is cleared before CasEval.
  t->flags &= static_cast<uint8_t>(~kNodeEvaluated);
  CasUpdateNumericFlag(t);
  return CasEval(t);
}
