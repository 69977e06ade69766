// Limits of the functions with jumps, poles or branch behaviour (piecewise,
// heaviside, delta, gamma, abs, signum, int, intg, frac, the logarithms) and
// of factorial forms at infinity. Most rules find the limit of the argument
// and decide the side it approaches from by the sign of a derivative times
// the direction, or by a probe just beside the point when that sign is 0.
#include "cas/algebra/arith.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/rational.h"
#include "cas/calculus/limits/limit_internal.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"

namespace {

// The abs, piecewise, heaviside, delta and gamma rules own their four tree arguments and release
// them here on the way out. The signum and logarithm rules take const trees and leave them to the
// caller. The inner argument u points into e, so this has to come after its last use.
void FreeAll(ExprNode* a, ExprNode* b, ExprNode* c, ExprNode* d) {
  CasFreeTree(a);
  CasFreeTree(b);
  CasFreeTree(c);
  CasFreeTree(d);
}

// Accepts the exact 0 and the decimal 0, since probed values pass through CasApprox. A null tree
// counts as not zero.
bool IsZeroValue(const ExprNode* t) { return t && (CasIsZero(t) || CasIsDecimalZero(t)); }
bool IsLogNode(const ExprNode* n) { return n->op == kOpLnFn || n->op == kOpLogFn; }
bool HoldsInfinityOrError(const ExprNode* t) {
  return t->op == kOpInfinity || t->op == kOpError || t->op == kOpUndefinedName || CasContainsOp(t, kOpInfinity) ||
         CasContainsOp(t, kOpError);
}

// The sign (1, -1, 0 unknown or zero) of a tree.
int SignOfValue(const ExprNode* t) {
  if (!CasLimitIsValue(t)) return 0;
  if (CasIsRealNumber(t)) {
    // CasSignOf reports a negative number as 2. It is turned into -1 here so that signs can be
    // multiplied with a direction.
    const int c = CasSignOf(t);
    return c == 1 ? 1 : c == 2 ? -1 : 0;
  }
  if (CasIsPlusInfinity(t)) return 1;
  if (CasIsMinusInfinity(t)) return -1;
  if (CasLimitKnownPositive(t)) return 1;
  if (CasLimitKnownNegative(t)) return -1;
  return 0;
}

// The sign of w' at the point times the direction: the side from which w
// approaches its value (0 when the derivative cannot tell).
int SideOfApproach(const ExprNode* w, const ExprNode* v, const ExprNode* p, const ExprNode* d) {
  // First order only: for w = 2 - x at 2 from the right, w' = -1 and the direction is 1, so the
  // result is -1 and w comes down to 0 from below. For w = x^2 at 0 the derivative vanishes and
  // the result is 0, which is why callers have a second test.
  ExprNode* dw = CasLimitDerivative(w, v);
  ExprNode* at = CasLimitValueAt(dw, v, p);
  CasFreeTree(dw);
  const int s = SignOfValue(at) * CasLimitDirSign(d);
  CasFreeTree(at);
  return s;
}

// The sign of w just beside the point (a probe 10^-6 relative away).
int SignNearby(const ExprNode* w, const ExprNode* v, const ExprNode* p, const ExprNode* d) {
  ExprNode* probe = CasLimitRelativeProbe(p, CasLimitDirSign(d));
  // Without a probe the sign counts as unknown, the same 0 that an undecided value gives.
  if (!probe) return 0;
  ExprNode* at = CasApprox(CasLimitValueAt(w, v, probe));
  CasFreeTree(probe);
  const int s = SignOfValue(at);
  CasFreeTree(at);
  return s;
}

// Replaces abs(w) and signum(w) by w, -w, 1 or -1 where the sign of w beside the point is known.
// It consumes e and returns either e itself or its replacement, so a caller that still needs the
// tree must pass a copy. For abs(x - 2) at 2 from the left the side is -1 and the result is -(x -
// 2).
ExprNode* Resolve(ExprNode* e, const ExprNode* v, const ExprNode* p, const ExprNode* d, int retry) {
  if (CasLimitIsLeaf(e) || e->op == kOpFraction || e->op == kOpInfinity) return e;
  CasDepthGuard guard;
  // In real mode a logarithm of an abs that tends to 0 keeps its abs: CasLimitLogValue answers
  // that form with -∞ straight away, without having to find a side.
  if (CasGetComplexAllowed() == 0 && IsLogNode(e) && CasFirst(e)->op == kOpAbsFn) {
    ExprNode* at = CasLimitValueAt(CasFirst(CasFirst(e)), v, p);
    const bool zero = IsZeroValue(at);
    CasFreeTree(at);
    if (zero) return e;
  }
  // The value of w is found by substitution below, which equals its limit only where w is
  // continuous. An abs or signum that fails this test is searched for inner ones instead.
  const bool target = (e->op == kOpAbsFn || e->op == kOpSignumFn) && CasLimitHasVar(CasFirst(e), v) &&
                      CasIsContinuousAt(CasFirst(e), v, p);
  if (!target) {
    bool changed = false;
    for (int k = 0; k < e->argc; ++k) {
      ExprNode* a = CasGetArg(e, k);
      // Works on a copy because Resolve consumes its argument; the old argument must still be
      // there for the comparison that follows.
      ExprNode* r = Resolve(CasCopyTree(a), v, p, d, retry);
      if (!CasTreesEqual(a, r)) changed = true;
      CasLimitReplaceArg(e, k, r);
    }
    // An untouched tree goes back without another evaluation. A changed one loses its evaluated
    // mark first, so that the new arguments are taken into account.
    if (!changed) return e;
    CasClearEvaluated(e);
    return CasEvalUnlessOscillating(e);
  }
  const ExprNode* w = CasFirst(e);
  ExprNode* r = CasLimitValueAt(w, v, p);
  // Where substitution ends in an error, the limit itself is computed in its place.
  if (CasIsErrorNode(r) || CasContainsOp(r, kOpError)) {
    CasFreeTree(r);
    r = CasLimitOf(w, v, p, d, 0, retry);
  }
  int side = 0;
  // An oscillation term has no single value, but its class may fix the sign: class 1 counts as
  // positive, 2 as negative, and a plain term leaves the node as it is.
  if (CasIsOscillationTerm(r)) {
    side = CasOscillationClass(r) == 1 ? 1 : CasOscillationClass(r) == 2 ? -1 : 0;
  } else if (IsZeroValue(r)) {
    // On a retry the side of a vanishing argument is not looked for, so side stays 0 and the abs
    // or signum remains in the tree.
    if (!retry) {
      side = SideOfApproach(w, v, p, d);
      if (side == 0) side = SignNearby(w, v, p, d);
    }
  } else {
    // A continuous w with a nonzero value keeps that sign close to the point, so the direction
    // does not matter here.
    side = SignOfValue(r);
  }
  CasFreeTree(r);
  if (side == 0) return e;
  ExprNode* out;
  if (e->op == kOpSignumFn) {
    out = CasIntegerFromInt(side);
  } else {
    // The result is built from a copy of w, because w is part of e and disappears when e is freed
    // below.
    out = side > 0 ? CasCopyTree(w) : CasLimitEvalSafe(CasMul(CasMakeMinusOne(), CasCopyTree(w)));
  }
  CasFreeTree(e);
  return out;
}

// Depends on the order of the op enumeration: an op placed between kOpIntFn and kOpFracFn would be
// handled as one of this family.
bool IsIntFracNode(const ExprNode* n) { return n->op >= kOpIntFn && n->op <= kOpFracFn; }

// Evaluates on a copy, so r still belongs to the caller.
ExprNode* EvalAt(int op, const ExprNode* r) { return CasLimitEvalSafe(CasMakeUnary(op, CasCopyTree(r))); }

// int, intg or frac of w near the point.
ExprNode* IntFracNear(ExprNode* e, const ExprNode* v, const ExprNode* p, const ExprNode* d) {
  // Consumes e, or hands it back unchanged when no value can be settled. An integer value of w is
  // where these functions may jump, and there the side decides; elsewhere the function can be
  // evaluated at the value itself.
  const int op = e->op;
  const ExprNode* w = CasFirst(e);
  ExprNode* r = CasLimitValueAt(w, v, p);
  ExprNode* out = nullptr;
  if (r->op == kOpInteger) {
    const bool negative = CasSignOf(r) == 2;
    // Around 0, int is 0 on both sides and frac tends to 0 from both, so no side is needed. intg
    // goes from -1 to 0 there and has to take the longer path.
    if (CasIsZero(r) && op != kOpIntgFn) {
      out = CasMakeZero();
    } else {
      int s = SideOfApproach(w, v, p, d);
      if (s == 0) s = SignNearby(w, v, p, d) == 0 ? 0 : 0;
      // From above, a value of 2 gives int 2, intg 2 and frac 0. A value of -2 is met by numbers
      // like -1.999, so int gives -1, intg -2 and frac -1.
      if (s > 0) {
        if (op == kOpFracFn) out = negative ? CasMakeMinusOne() : CasMakeZero();
        else if (op == kOpIntFn && negative) out = CasLimitEvalSafe(CasAdd(CasCopyTree(r), CasMakeOne()));
        else out = CasCopyTree(r);
      } else if (s < 0) {
        // From below, a value of 2 is met by numbers like 1.999, so int and intg give 1 and frac
        // tends to 1. A value of -2 is met by -2.001: int gives -2, intg -3, and frac tends to 0.
        if (op == kOpFracFn) out = negative ? CasMakeZero() : CasMakeOne();
        else if (op == kOpIntFn && negative) out = CasCopyTree(r);
        else out = CasLimitEvalSafe(CasSub(CasCopyTree(r), CasMakeOne()));
      }
    }
  } else if (r->op == kOpComplex) {
    out = EvalAt(op, r);
  } else if (CasIsRealNumber(r) || r->op == kOpPi || r->op == kOpE ||
             (!CasContainsOp(r, kOpName) && !CasContainsOp(r, kOpInfinity) && !CasContainsOp(r, kOpError) &&
              !CasContainsOp2(r, kOpConst, kOpConstN) && r->op != kOpName && r->op != kOpError)) {
    // A value that is no integer leaf can still be whole, such as a decimal 3. A nonzero
    // fractional part shows there is no jump, so 2.5 can be evaluated directly; with a zero part
    // the node stays as it was.
    ExprNode* f = CasApprox(CasMakeUnary(kOpFracFn, CasCopyTree(r)));
    if (!IsZeroValue(f)) out = EvalAt(op, r);
    CasFreeTree(f);
  }
  CasFreeTree(r);
  if (!out) return e;
  CasFreeTree(e);
  return out;
}

// The boundary of a piecewise condition as expressions that vanish on it.
ExprNode* BoundaryOf(const ExprNode* condition) {
  // The left side minus the right side, which vanishes where the two meet: x < 2 gives x - 2.
  auto difference = [](const ExprNode* rel) {
    return CasLimitEvalSafe(CasSub(CasCopyTree(CasFirst(rel)), CasCopyTree(CasGetArg(rel, 1))));
  };
  // The product vanishes wherever one of the parts does: x > 0 and x < 3 gives x·(x - 3). If
  // either part has no boundary, the whole condition has none.
  if (condition->op == kOpAnd || condition->op == kOpOr) {
    ExprNode* a = BoundaryOf(CasFirst(condition));
    ExprNode* b = BoundaryOf(CasGetArg(condition, 1));
    if (!a || !b) {
      CasFreeTree(a);
      CasFreeTree(b);
      return nullptr;
    }
    return CasLimitEvalSafe(CasMul(a, b));
  }
  if (CasIsInequalityOp(condition->op) || condition->op == kOpEqual) {
    if (CasIsInequalityOp(CasFirst(condition)->op)) {
      // a < b < c: the boundary is where either part becomes an equation.
      const ExprNode* inner = CasFirst(condition);
      // The chain is stored as (a < b) < c, so the middle term is the second argument of the inner
      // relation. For 0 < x < 3 the result is (0 - x)·(x - 3).
      ExprNode* left = difference(inner);
      ExprNode* right = CasLimitEvalSafe(CasSub(CasCopyTree(CasGetArg(inner, 1)), CasCopyTree(CasGetArg(condition, 1))));
      return CasLimitEvalSafe(CasMul(left, right));
    }
    return difference(condition);
  }
  // With no boundary to test, CasLimitPiecewise decides the condition at the point itself.
  return nullptr;
}

}  // namespace

ExprNode* CasResolveAbsSignum(ExprNode* e, const ExprNode* variable, const ExprNode* point, const ExprNode* direction,
                              int retry) {
  return Resolve(e, variable, point, direction, retry);
}

// Consumes e like Resolve does. A matching node is settled as a whole; otherwise the search goes
// down into the arguments, and the tree is evaluated again only if one of them changed.
ExprNode* CasResolveIntFrac(ExprNode* e, const ExprNode* variable, const ExprNode* point, const ExprNode* direction) {
  if (CasLimitIsLeaf(e)) return e;
  CasDepthGuard guard;
  if (IsIntFracNode(e) && CasLimitHasVar(CasFirst(e), variable) && CasIsContinuousAt(CasFirst(e), variable, point))
    return IntFracNear(e, variable, point, direction);
  bool changed = false;
  for (int k = 0; k < e->argc; ++k) {
    ExprNode* a = CasGetArg(e, k);
    ExprNode* r = CasResolveIntFrac(CasCopyTree(a), variable, point, direction);
    if (!CasTreesEqual(a, r)) changed = true;
    CasLimitReplaceArg(e, k, r);
  }
  if (!changed) return e;
  CasClearEvaluated(e);
  return CasEvalUnlessOscillating(e);
}

// Has three outcomes: the common value when both sides agree, an undefined error when they are
// different numbers, and null when nothing can be concluded. Callers must be ready for the null.
ExprNode* CasLimitBothSides(const ExprNode* e, const ExprNode* variable, const ExprNode* point, int depth, int retry) {
  ExprNode* one = CasMakeOne();
  ExprNode* right = CasLimitOf(e, variable, point, one, depth + 1, retry);
  CasFreeTree(one);
  // If the right side has no value, the left limit is not computed at all.
  if (!CasLimitIsValue(right)) {
    CasFreeTree(right);
    return nullptr;
  }
  ExprNode* minusOne = CasMakeMinusOne();
  ExprNode* left = CasLimitOf(e, variable, point, minusOne, depth + 2, retry);
  CasFreeTree(minusOne);
  if (CasLimitIsValue(left) && CasTreesEqual(left, right)) {
    CasFreeTree(left);
    return right;
  }
  // Sides that differ make the two-sided limit undefined.
  const bool differ = CasLimitIsValue(left) && CasIsNumber(left) && CasIsNumber(right);
  CasFreeTree(left);
  CasFreeTree(right);
  // Only two numbers count as proof of a jump, such as 1 and -1 for signum(x) at 0. Symbolic
  // values with different trees could still be equal, so they give null.
  return differ ? CasMakeError(kCasUndefined) : nullptr;
}

ExprNode* CasLimitAbs(ExprNode* e, ExprNode* variable, ExprNode* point, ExprNode* direction, int depth, int retry) {
  const ExprNode* u = CasFirst(e);
  ExprNode* r = CasLimitOf(u, variable, point, direction, depth, retry);
  ExprNode* out;
  // An undetermined inner limit is passed on as the result; r then becomes out and must not be
  // freed.
  if (CasIsLimitUndetermined(r)) {
    out = r;
  } else {
    ExprNode* a = CasEvalUnlessOscillating(CasMakeUnary(kOpAbsFn, r));
    // The inner limit may be undefined only because the two sides differ in sign, which abs
    // removes. For 1/x at 0 the sides give -∞ and +∞, and the abs of both is +∞, so the limit
    // exists.
    if (CasIsErrorCode(a, kCasUndefined) || CasIsUnsignedInfinity(a)) {
      CasFreeTree(a);
      ExprNode* one = CasMakeOne();
      ExprNode* minusOne = CasMakeMinusOne();
      ExprNode* right = CasEvalUnlessOscillating(CasMakeUnary(kOpAbsFn, CasLimitOf(u, variable, point, one, depth, retry)));
      ExprNode* left =
          CasEvalUnlessOscillating(CasMakeUnary(kOpAbsFn, CasLimitOf(u, variable, point, minusOne, depth, retry)));
      CasFreeTree(one);
      CasFreeTree(minusOne);
      // The side values must be the same tree; a mere pair of unsigned infinities does not settle
      // the limit.
      if (CasLimitIsValue(right) && CasTreesEqual(left, right) && !CasIsUnsignedInfinity(right)) {
        out = right;
      } else {
        CasFreeTree(right);
        out = CasLimitUndetermined();
      }
      CasFreeTree(left);
    } else {
      out = a;
    }
  }
  FreeAll(e, variable, point, direction);
  return out;
}

ExprNode* CasLimitSignumValue(const ExprNode* e, const ExprNode* variable, const ExprNode* point,
                              const ExprNode* direction, int depth, int retry) {
  const ExprNode* u = CasFirst(e);
  ExprNode* r = CasLimitOf(u, variable, point, direction, depth, retry);
  if (!CasLimitIsValue(r)) return r;
  // Away from 0 signum is continuous, so it can be applied to the limit directly.
  if (!IsZeroValue(r)) return CasEvalUnlessOscillating(CasMakeUnary(kOpSignumFn, r));
  CasFreeTree(r);
  // At 0 the slope of u tells the side. For u = x - 3 at 3 from the left the slope is 1 and the
  // direction -1, so the product is -1 and so is the signum.
  ExprNode* du = CasLimitDerivative(u, variable);
  ExprNode* R = CasLimitOf(du, variable, point, direction, depth, retry);
  CasFreeTree(du);
  if (IsZeroValue(R)) {
    CasFreeTree(R);
    ExprNode* probe = CasLimitRelativeProbe(point, CasLimitDirSign(direction));
    if (probe) {
      R = CasIntegerFromInt(SignOfValue(CasApprox(CasLimitValueAt(u, variable, probe))));
      CasFreeTree(probe);
    } else {
      R = CasMakeZero();
    }
  }
  if (!CasLimitIsValue(R)) return R;
  ExprNode* S = CasLimitEvalSafe(CasMul(R, CasIntegerFromInt(CasLimitDirSign(direction))));
  if (IsZeroValue(S)) {
    CasFreeTree(S);
    const int dir = CasLimitDirSign(direction);
    return CasIntegerFromInt(CasLimitInfSign(point) != 2 ? -dir : dir);
  }
  return CasEvalUnlessOscillating(CasMakeUnary(kOpSignumFn, S));
}

ExprNode* CasLimitLogValue(const ExprNode* e, const ExprNode* variable, const ExprNode* point,
                           const ExprNode* direction, int depth, int retry) {
  const ExprNode* u = CasFirst(e);
  ExprNode* r = CasLimitOf(u, variable, point, direction, depth, retry);
  if (!CasLimitIsValue(r)) return r;
  // Both logarithms share this rule, so the node is rebuilt with the op it came with.
  if (!IsZeroValue(r)) return CasEvalUnlessOscillating(CasMakeUnary(e->op, r));
  CasFreeTree(r);
  // In complex mode, or under an abs, the side from which the argument reaches 0 makes no
  // difference and the answer is -∞. A heaviside is the exception: it does not approach 0 but
  // equals 0 over a whole stretch.
  if (CasGetComplexAllowed() || u->op == kOpAbsFn) {
    if (u->op == kOpHeavisideFn) return CasLimitUndetermined();
    return CasMakeMinusInfinity();
  }
  const int dir = CasLimitDirSign(direction);
  ExprNode* du = CasLimitDerivative(u, variable);
  ExprNode* U = CasLimitOf(du, variable, point, direction, depth, retry);
  // A slope without a usable sign at the point is read again just beside it, provided the point
  // has a decimal value. For u = x^2 at 0 the slope 2x is positive on the right and negative on
  // the left, which matches the direction both times, so the logarithm tends to -∞ from either
  // side.
  if (!CasLimitIsValue(U) || IsZeroValue(U)) {
    CasFreeTree(U);
    ExprNode* a = CasApprox(CasCopyTree(point));
    if (a->op == kOpDecimal) {
      ExprNode* probe = CasLimitAbsoluteProbe(point, dir);
      U = CasApprox(CasLimitValueAt(du, variable, probe));
      CasFreeTree(probe);
    } else {
      U = CasMakeZero();
    }
    CasFreeTree(a);
  }
  // The derivative has to live until here because the probe above evaluates it a second time.
  CasFreeTree(du);
  const int s = SignOfValue(U);
  ExprNode* out;
  // Slope and direction of equal sign mean that u comes down to 0 from above: ln(x) at 0 from the
  // right has 1 and 1. At an infinite point a slope of 0 is accepted as well, so ln(1/x) at +∞
  // gives -∞.
  if ((dir > 0 && s > 0) || (dir < 0 && s < 0) || (IsZeroValue(U) && CasLimitInfSign(point) != 2)) {
    out = CasMakeMinusInfinity();
  } else if (!CasLimitIsValue(U)) {
    out = CasLimitUndetermined();
  } else {
    out = CasLimitEvalSafe(CasMakeUnary(e->op, CasMakeZero()));
  }
  CasFreeTree(U);
  return out;
}

namespace {

// The point moved by 1E-10 towards the side. Beside an exact point the step
// is the exact 10^-10: as a decimal it lies within the comparisons' tolerance
// of the point, and the condition would not be decided there.
ExprNode* BesideBoundary(const ExprNode* point, int direction) {
  if (point->op == kOpDecimal || CasContainsOp(point, kOpDecimal)) return CasLimitAbsoluteProbe(point, direction);
  ExprNode* step = CasPow(CasIntegerFromInt(10), CasIntegerFromInt(-10));
  return CasLimitEvalSafe(direction > 0 ? CasAdd(CasCopyTree(point), step) : CasSub(CasCopyTree(point), step));
}

}  // namespace

// Argument 0 of the node is the condition and the rest are the pieces. Each piece needs a limit of
// its own, even one the condition would not select; a single failure makes the whole limit
// undetermined.
ExprNode* CasLimitPiecewise(ExprNode* e, ExprNode* variable, ExprNode* point, ExprNode* direction, int depth,
                            int retry) {
  // The limits are written into a copy, while e stays intact until it is released with the other
  // arguments.
  ExprNode* node = CasCopyTree(e);
  for (int k = 1; k < node->argc; ++k) {
    ExprNode* r = CasLimitOf(CasGetArg(node, k), variable, point, direction, depth, retry);
    if (!CasLimitIsValue(r)) {
      CasFreeTree(node);
      FreeAll(e, variable, point, direction);
      return CasIsLimitUndetermined(r) ? r : (CasFreeTree(r), CasLimitUndetermined());
    }
    CasLimitReplaceArg(node, k, r);
  }
  const int dir = CasLimitDirSign(direction);
  ExprNode* at = point;
  ExprNode* boundary = BoundaryOf(CasFirst(node));
  ExprNode* moved = nullptr;
  if (boundary) {
    // A zero here means the point lies on the boundary, where the condition as written could pick
    // the wrong piece. For x < 2 at 2 from the right, x - 2 is 0, so the condition is tested
    // slightly above 2 and fails as it should.
    ExprNode* value = CasEvalUnlessOscillating(CasLimitValueAt(boundary, variable, point));
    if (IsZeroValue(value) || value->op == kOpTrue || CasIsErrorCode(value, kCasTrue)) {
      // Without a direction there is no side to move to, and the condition is decided at the
      // point.
      if (dir != 0) moved = BesideBoundary(point, dir);
    }
    CasFreeTree(value);
    CasFreeTree(boundary);
  }
  // The condition is decided just beside a boundary, the pieces at the point.
  ExprNode* condition = CasLimitValueAt(CasFirst(node), variable, moved ? moved : at);
  CasFreeTree(moved);
  CasLimitReplaceArg(node, 0, condition);
  for (int k = 1; k < node->argc; ++k) CasLimitReplaceArg(node, k, CasLimitValueAt(CasGetArg(node, k), variable, at));
  CasClearEvaluated(node);
  // The flag is cleared for this one evaluation and set to 1 afterwards, whatever it held before.
  CasSetNonRealFlag(0);
  ExprNode* r = CasEvalUnlessOscillating(node);
  CasSetNonRealFlag(1);
  FreeAll(e, variable, point, direction);
  return r;
}

ExprNode* CasLimitHeaviside(ExprNode* e, ExprNode* variable, ExprNode* point, ExprNode* direction, int depth,
                            int retry) {
  const ExprNode* u = CasFirst(e);
  ExprNode* r = CasLimitOf(u, variable, point, direction, depth, retry);
  ExprNode* h;
  const int dir = CasLimitDirSign(direction);
  if (!CasLimitIsValue(r)) {
    FreeAll(e, variable, point, direction);
    return CasIsLimitUndetermined(r) ? r : (CasFreeTree(r), CasLimitUndetermined());
  }
  // Only a zero argument with a known direction needs the probe below. Any other limit is put
  // straight into heaviside.
  if (dir == 0 || !IsZeroValue(r)) {
    // An infinity without a sign is taken as +∞, so that heaviside has a definite side to work
    // with.
    if (CasIsUnsignedInfinity(r)) {
      CasFreeTree(r);
      r = CasMakePlusInfinity();
    }
    h = CasEvalUnlessOscillating(CasMakeUnary(kOpHeavisideFn, r));
  } else {
    CasFreeTree(r);
    ExprNode* probe = CasLimitAbsoluteProbe(point, dir);
    ExprNode* near = CasApprox(CasLimitValueAt(u, variable, probe));
    CasFreeTree(probe);
    // A value that is not positive, including 0, counts as the lower side. For u = x at 0 from the
    // right the probe is positive and, without a side hint, the result is 1.
    bool positive = CasSignOf(near) == 1;
    CasFreeTree(near);
    if (CasHeavisideSideHint() == 1) positive = !positive;
    h = positive ? CasMakeOne() : CasMakeZero();
  }
  // A leftover infinity or error is no usable step value, so it is reported as undetermined.
  if (CasIsUnsignedInfinity(h) || HoldsInfinityOrError(h)) {
    CasFreeTree(h);
    h = CasLimitUndetermined();
  }
  FreeAll(e, variable, point, direction);
  return h;
}

ExprNode* CasLimitDelta(ExprNode* e, ExprNode* variable, ExprNode* point, ExprNode* direction, int depth, int retry) {
  const ExprNode* u = CasFirst(e);
  ExprNode* r = CasLimitOf(u, variable, point, direction, depth, retry);
  ExprNode* out;
  if (!CasLimitIsValue(r)) {
    out = CasIsLimitUndetermined(r) ? r : (CasFreeTree(r), CasLimitUndetermined());
  } else if (IsZeroValue(r)) {
    CasFreeTree(r);
    // Just beside its zero the argument is not 0, so the delta is.
    out = CasMakeZero();
    // The probe tells an argument that merely passes through 0 from one that stays 0 around the
    // point. x at 0 is nonzero at the probe and gives 0; x - x would still vanish there, so
    // delta(0) is kept.
    if (ExprNode* probe = CasLimitRelativeProbe(point, CasLimitDirSign(direction))) {
      ExprNode* near = CasApprox(CasLimitValueAt(u, variable, probe));
      CasFreeTree(probe);
      if (IsZeroValue(near)) {
        CasFreeTree(out);
        out = CasLimitEvalSafe(CasMakeUnary(kOpDeltaFn, CasMakeZero()));
      }
      CasFreeTree(near);
    }
  } else if (r->op == kOpInfinity) {
    // An infinite argument is far from 0, where delta vanishes.
    CasFreeTree(r);
    out = CasMakeZero();
  } else {
    out = CasLimitEvalSafe(CasMakeUnary(kOpDeltaFn, r));
  }
  FreeAll(e, variable, point, direction);
  return out;
}

ExprNode* CasLimitGamma(ExprNode* e, ExprNode* variable, ExprNode* point, ExprNode* direction, int depth, int retry) {
  const ExprNode* u = CasFirst(e);
  ExprNode* r = CasLimitOf(u, variable, point, direction, depth, retry);
  const int dir = CasLimitDirSign(direction);
  ExprNode* out;
  // Towards -∞ gamma keeps meeting poles with changing signs, so it has no limit there.
  if (!CasLimitIsValue(r) || CasIsMinusInfinity(r)) {
    CasFreeTree(r);
    out = CasLimitUndetermined();
  } else if ((dir == 0 || !IsZeroValue(r)) &&
             (r->op != kOpInteger || CasSignOf(r) != 2 || CasContainsOp(u, kOpSignumFn)) && !IsZeroValue(r)) {
    // Of the infinite values, only +∞ has a known outcome, since gamma grows without bound there.
    if (r->op == kOpInfinity || CasContainsOp(r, kOpInfinity)) {
      out = CasIsPlusInfinity(r) ? CasMakePlusInfinity() : CasLimitUndetermined();
      CasFreeTree(r);
    } else {
      out = CasLimitEvalSafe(CasMakeUnary(kOpGammaFn, r));
    }
  } else {
    // The parity of r has to be read before r is freed; it supplies the (-1)^r in the sign at the
    // pole. For r = 0 the half is 0 and counts as even.
    ExprNode* half = CasDiv(CasCopyTree(r), CasMakeTwo());
    const bool even = half->op == kOpInteger;
    CasFreeTree(half);
    CasFreeTree(r);
    // SideOfApproach already includes the direction. Multiplying by it once more leaves the sign
    // of the slope alone, and the direction comes back in when side is formed.
    int s = SideOfApproach(u, variable, point, direction) * dir;
    if (s == 0) s = SignNearby(u, variable, point, direction);
    // gamma(r + h) for small h has the sign of h times (-1)^r.
    const int side = s * dir;
    // For gamma(x) at -1 from the right the slope and direction are both 1, so side is 1; -1 is
    // odd, which makes plus false and the limit -∞.
    const bool plus = even ? side > 0 : side < 0;
    out = side == 0 ? CasLimitUndetermined() : plus ? CasMakePlusInfinity() : CasMakeMinusInfinity();
  }
  FreeAll(e, variable, point, direction);
  return out;
}

// Replaces k! by k^k·e^(-k)·(2πk)^(1/2) wherever k holds the variable. This is an approximation
// for large k, fit for limits in which k tends to +∞, and not an identity. Arguments are handled
// first, so nested factorials are replaced from the inside out. Consumes e.
ExprNode* CasStirlingFactorial(ExprNode* e, const ExprNode* variable) {
  if (CasLimitIsLeaf(e)) return e;
  for (int k = 0; k < e->argc; ++k)
    CasLimitReplaceArg(e, k, CasStirlingFactorial(CasCopyTree(CasGetArg(e, k)), variable));
  if (e->op == kOpFactorial && CasLimitHasVar(CasFirst(e), variable)) {
    ExprNode* k = CasCopyTree(CasFirst(e));
    CasFreeTree(e);
    ExprNode* root = CasPow(CasMul(CasMul(CasMakeTwo(), CasMakePi()), CasCopyTree(k)), CasMakeHalf());
    ExprNode* power = CasPow(CasCopyTree(k), CasCopyTree(k));
    // The last use of k, which is handed over here instead of being copied.
    ExprNode* decay = CasPow(CasMakeE(), CasMul(CasMakeMinusOne(), k));
    return CasLimitEvalSafe(CasMul(CasMul(power, decay), root));
  }
  return e;
}

ExprNode* CasFactorialQuotientAtInfinity(ExprNode* e, const ExprNode* variable) {
  if (CasLimitIsLeaf(e) || !CasContainsOp(e, kOpFactorial)) return e;
  ExprNode* N = CasNumerator(CasMakeUnaryPlain(kOpNumeratorCmd, CasCopyTree(e)));
  ExprNode* D = CasDenominator(CasMakeUnaryPlain(kOpDenominatorCmd, CasCopyTree(e)));
  CasFreeTree(e);
  ExprNode* r;
  // With factorials above and below and a bare factorial on top, the reciprocal is simplified
  // instead. x!/((x + 1)! + x!) becomes ((x + 1)!/x! + x!/x!)^-1, where evaluation can cancel the
  // factorials term by term before Stirling's formula is needed.
  if (CasContainsOp(N, kOpFactorial) && CasContainsOp(D, kOpFactorial) && N->op == kOpFactorial) {
    if (D->op == kOpSum) {
      ExprNode* sum = CasNewNode(kOpSum, 0);
      // Each term gets its own quotient, because dividing the sum as a whole could leave the
      // factorials uncancelled.
      for (int k = 0; k < D->argc; ++k) CasAppendArg(sum, CasDiv(CasCopyTree(CasGetArg(D, k)), CasCopyTree(N)));
      CasFreeTree(N);
      CasFreeTree(D);
      r = CasPow(CasLimitEvalSafe(sum), CasMakeMinusOne());
    } else {
      r = CasPow(CasDiv(D, N), CasMakeMinusOne());
    }
  } else {
    r = CasDiv(N, D);
  }
  r = CasLimitEvalSafe(r);
  // A lone factorial or a leaf needs no asymptotic form and goes back as it is.
  if (r->op == kOpFactorial || CasLimitIsLeaf(r)) return r;
  for (int k = 0; k < r->argc; ++k) CasLimitReplaceArg(r, k, CasStirlingFactorial(CasCopyTree(CasGetArg(r, k)), variable));
  CasClearEvaluated(r);
  return CasLimitEvalSafe(r);
}

// Returns constantFactor·c + constantTerm, where c is the limit of the root over the linear part,
// or null when e does not have the expected shape. The arguments stay with the caller.
ExprNode* CasLimitFactorialRoot(const ExprNode* e, const ExprNode* variable, const ExprNode* point,
                                const ExprNode* constantFactor, const ExprNode* constantTerm) {
  (void)point;
  if (!CasContainsOp(e, kOpFactorial) || e->op != kOpProduct || e->argc != 2) return nullptr;
  // (k!)^(1/x) against a·x + b: Stirling gives k/e for the root.
  const ExprNode* root = nullptr;
  const ExprNode* linear = nullptr;
  bool rootOnTop = false;
  for (int k = 0; k < 2; ++k) {
    const ExprNode* f = CasGetArg(e, k);
    const ExprNode* g = CasGetArg(e, 1 - k);
    // Both orders of the two factors are tried. One must be a power of a factorial and the other a
    // reciprocal, whose base becomes the linear part.
    if (f->op == kOpPower && CasFirst(f)->op == kOpFactorial && g->op == kOpPower && CasIsMinusOne(CasGetArg(g, 1))) {
      // The expected exponent is built with CasPow so that it can be compared as a tree.
      ExprNode* inverse = CasPow(CasCopyTree(variable), CasMakeMinusOne());
      const bool matches = CasTreesEqual(CasGetArg(f, 1), inverse);
      CasFreeTree(inverse);
      if (matches) {
        root = f;
        linear = CasFirst(g);
        rootOnTop = true;
      }
    }
  }
  if (!root || !CasIsPolynomialIn(linear, variable)) return nullptr;
  ExprNode* a = CasLimitDerivative(linear, variable);
  // A slope that still holds the variable means a degree above 1, which this rule does not cover.
  if (CasLimitHasVar(a, variable)) {
    CasFreeTree(a);
    return nullptr;
  }
  // The constant b no longer matters in the limit. For a linear part 2x + 1 the slope is 2 and c
  // is (e·2)^-1.
  ExprNode* c = CasLimitEvalSafe(rootOnTop ? CasPow(CasMul(CasMakeE(), a), CasMakeMinusOne()) : CasMul(CasMakeE(), a));
  return CasLimitEvalSafe(CasAdd(CasMul(c, CasCopyTree(constantFactor)), CasCopyTree(constantTerm)));
}

namespace {

// The argument of a logarithm factor of t whose argument tends to a positive
// value, +∞ or 0 from above, raised to the rest of the term; null when the
// term has none or the rest still holds the variable. kind is the logarithm
// op chosen by the first term taken (0 while none is).
ExprNode* TakeLogFactor(const ExprNode* t, int* kind, const ExprNode* v, const ExprNode* p, const ExprNode* d) {
  // Carries the limit's data through the callback's untyped context pointer, as the callback
  // itself captures nothing.
  struct Request {
    const ExprNode* v;
    const ExprNode* p;
    const ExprNode* d;
  } request{v, p, d};
  // The callback owns the argument it receives and frees it once the limit is known.
  auto limit = [](ExprNode* arg, void* context) -> ExprNode* {
    const Request* q = static_cast<const Request*>(context);
    ExprNode* r = CasLimitOf(arg, q->v, q->p, q->d, 0, 0);
    CasFreeTree(arg);
    return r;
  };
  auto takeable = [&](const ExprNode* f) {
    return IsLogNode(f) && CasLimitHasVar(CasFirst(f), v) && CasLogArgPositive(f, v, kind, limit, &request, d);
  };
  // A bare logarithm has coefficient 1, so its argument is taken without a power.
  if (takeable(t)) return CasCopyTree(CasFirst(t));
  if (t->op != kOpProduct) return nullptr;
  for (int k = 0; k < t->argc; ++k) {
    const ExprNode* f = CasGetArg(t, k);
    if (!takeable(f)) continue;
    ExprNode* rest = CasNewNode(kOpProduct, 0);
    for (int j = 0; j < t->argc; ++j)
      if (j != k) CasAppendArg(rest, CasCopyTree(CasGetArg(t, j)));
    rest = CasEvalUnlessOscillating(rest);
    // The coefficient becomes an exponent: 3·ln(x) gives x^3. In x·ln(x) the rest still depends on
    // the variable, so the term is refused and no later factor is tried.
    if (CasLimitHasVar(rest, v)) {
      CasFreeTree(rest);
      return nullptr;
    }
    return CasLimitEvalSafe(CasPow(CasCopyTree(CasFirst(f)), rest));
  }
  return nullptr;
}

}  // namespace

// Gathers logarithm terms into one, so that ln(x + 1) - ln(x) at +∞ turns from ∞ - ∞ into ln((x +
// 1)/x). It consumes sum and returns it unchanged if no term could be taken.
ExprNode* CasGroupLogTerms(ExprNode* sum, const ExprNode* variable, const ExprNode* point, const ExprNode* direction) {
  if (sum->op != kOpSum || !CasAnyNode(sum, IsLogNode)) return sum;
  int kind = 0;
  ExprNode* product = nullptr;
  ExprNode* rest = CasMakeZero();
  for (int k = 0; k < sum->argc; ++k) {
    const ExprNode* t = CasGetArg(sum, k);
    // Adding logarithms multiplies their arguments. A term that cannot be taken is copied into
    // rest, so nothing of the sum is lost.
    if (ExprNode* u = TakeLogFactor(t, &kind, variable, point, direction)) {
      product = product ? CasMul(product, u) : u;
    } else {
      rest = CasAdd(rest, CasCopyTree(t));
    }
  }
  if (!product) {
    CasFreeTree(rest);
    return sum;
  }
  CasFreeTree(sum);
  product = CasLimitEvalSafe(product);
  // The logarithm of 1 is 0, which leaves just the rest.
  if (CasIsOne(product)) {
    CasFreeTree(product);
    return CasLimitEvalSafe(rest);
  }
  // Built as it stands: evaluating would split the logarithm again.
  return CasMakeBinaryPlain(kOpSum, CasLimitEvalSafe(rest), CasMakeUnaryPlain(kind, product));
}
