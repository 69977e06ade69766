// Arc sine, arc cosine and arc tangent. Each handler tries its rules in one
// fixed order: matrix, lists and relations, the real-mode range check and an
// integer constant, infinities, complex and decimal numbers, compositions
// with its own circular function, quotient rewriting, an imaginary argument,
// and last the symmetry rule and the exact table.
#include "cas/calculus/functions/inverse_trig.h"

#include <cstdint>
#include <vector>

#include "cas/algebra/arith.h"
#include "cas/commands/matrix/matrix_literal.h"
#include "cas/algebra/complex_forms.h"
#include "cas/algebra/degree.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/rational.h"
#include "cas/algebra/simplify.h"
#include "cas/algebra/solve_variable.h"
#include "cas/calculus/dsolve/constants.h"
#include "cas/calculus/functions/arg_prep.h"
#include "cas/calculus/functions/matrix_operands.h"
#include "cas/calculus/functions/trig.h"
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
#include "cas/core/variables.h"

namespace {

// The order of these codes carries meaning: CasTrigQuotientSimplify finds cosine and tangent as
// sine + 1 and + 2, and tests the span from kOpSin to kOpTanh as one range.
constexpr int kOpSin = 21, kOpCos = 22, kOpTan = 23;
constexpr int kOpAsin = 24, kOpAcos = 25, kOpAtan = 26;
constexpr int kOpSinh = 27, kOpCosh = 28, kOpTanh = 29;
constexpr int kOpAsinh = 30, kOpAtanh = 32;
constexpr int kOpSignum = 15;
constexpr int kOpRectPair = 118;

// The way out when no rule fits: the node is kept as it is and marked evaluated.
ExprNode* Stays(ExprNode* node) {
  node->flags |= kNodeEvaluated;
  return node;
}

// The value is narrowed to 16 bits, so k must lie within -32768 to 32767.
ExprNode* Int(int k) { return CasIntegerFromShort(static_cast<int16_t>(k)); }
ExprNode* Negate(ExprNode* t) { return CasDistributeProduct(CasMakeMinusOne(), t); }
bool IsUnary(const ExprNode* t, int op) { return t && t->op == op && t->argc == 1; }
bool IsExactZero(const ExprNode* t) { return t && CasIsNumber(t) && CasIsZero(t); }
ExprNode* HalfPi() { return CasMakeHalfPi(); }

// (p/q)·pi as a product made without simplification; 0 stays the integer 0.
ExprNode* PiTimes(int p, int q) {
  if (p == 0) return CasMakeZero();
  return CasMakeSortedFlatNode(kOpProduct, CasDiv(Int(p), Int(q)), CasMakePi());
}

// The old argument is freed before x is put in, so x must be a separate tree, never a part of the
// old one; callers build it from a copy. The evaluated flag is cleared because it described the
// old argument.
ExprNode* WithArgument(ExprNode* node, ExprNode* x) {
  CasFreeTree(CasFirst(node));
  CasSetArgAt(node, 0, x);
  CasUpdateNumericFlag(node);
  node->flags &= static_cast<uint8_t>(~kNodeEvaluated);
  return node;
}

bool IsComplexWithDecimal(const ExprNode* x) {
  return x->op == kOpComplex && x->argc == 2 && CasGetArg(x, 0)->op == kOpDecimal;
}

ExprNode* Rectangular(ExprNode* node) { return CasPairToValue(CasComplexExpandNode(node)); }

// The imaginary part of a directed infinity's direction; null for a real or unsigned one.
const ExprNode* DirectionImag(const ExprNode* inf) {
  if (inf->argc != 1) return nullptr;
  const ExprNode* d = CasGetArg(inf, 0);
  return d->op == kOpComplex && d->argc == 2 ? CasGetArg(d, 1) : nullptr;
}
// Borrowed from the node, like the imaginary part above. A direction that is not a complex pair is
// itself the real part; null means the infinity carries no direction.
const ExprNode* DirectionReal(const ExprNode* inf) {
  if (inf->argc != 1) return nullptr;
  const ExprNode* d = CasGetArg(inf, 0);
  return d->op == kOpComplex && d->argc == 2 ? CasGetArg(d, 0) : d;
}

// Turns the code of CasSignOf (1 positive, 2 negative) into 1 or -1. Anything else becomes 0, so
// an undecided sign looks the same as zero to the caller.
int SignOfNumber(const ExprNode* n) {
  const int s = CasSignOf(n);
  return s == 1 ? 1 : s == 2 ? -1 : 0;
}

ExprNode* Re(const ExprNode* z) { return CasEval(CasReExpr(CasCopyTree(z))); }
ExprNode* Im(const ExprNode* z) { return CasEval(CasImExpr(CasCopyTree(z))); }

// r + i·b, both consumed.
ExprNode* RectSum(ExprNode* r, ExprNode* b) {
  // An exact zero is dropped here so that a real result stays free of a 0·i term.
  if (IsExactZero(b)) {
    CasFreeTree(b);
    return r;
  }
  return CasAdd(r, CasMul(CasMakeI(), b));
}

// Consumes b but only reads a, so that a freshly built bound can be passed inline.
bool NumericEqual(const ExprNode* a, ExprNode* b) {
  const bool equal = CasCompareNumeric(a, b) == 0;
  CasFreeTree(b);
  return equal;
}

// arcsin(sin z) and arccos(cos z) for a constant z (consumed).
ExprNode* CircularPrincipal(ExprNode* z, bool cosine) {
  ExprNode* a = Re(z);
  ExprNode* b = Im(z);
  if (IsExactZero(a)) {
    CasFreeTree(a);
    if (!cosine) {
      CasFreeTree(b);
      return z;
    }
    CasFreeTree(z);
    // The cosine is even, so i·b and -i·b have the same cosine, and the answer takes the
    // non-negative one: arccos(cos(-2i)) gives 2i.
    if (CasSignOf(b) == 2) b = Negate(b);
    return CasMul(CasMakeI(), b);
  }
  CasFreeTree(z);
  int flag = 0;
  ExprNode* r = cosine ? CasReduceForArcCos(a, &flag) : CasReduceForArcSin(a, &flag);
  if (IsExactZero(b)) {
    CasFreeTree(b);
    return r;
  }
  const int sb = CasSignOf(b);
  // On an edge of the strip two values of b give the same sine or cosine, so the flag cannot
  // decide. The upper edge takes b at or below zero and the lower edge b at or above zero:
  // arcsin(sin(pi/2 + 3i)) gives pi/2 - 3i.
  const bool upperEdge = cosine ? NumericEqual(r, CasMakePi()) : NumericEqual(r, HalfPi());
  const bool lowerEdge = cosine ? CasIsZero(r) && CasIsNumber(r) : NumericEqual(r, Negate(HalfPi()));
  if (upperEdge) {
    if (sb == 1) b = Negate(b);
  } else if (lowerEdge) {
    if (sb == 2) b = Negate(b);
  } else if (flag) {
    b = Negate(b);
  }
  return RectSum(r, b);
}

// arctan(tan z) with p = Re z, q = Im z (both consumed); z is the answer when p is 0.
ExprNode* TangentPrincipal(ExprNode* p, ExprNode* q) {
  if (IsExactZero(p)) {
    CasFreeTree(p);
    return CasMul(CasMakeI(), q);
  }
  ExprNode* r = CasReduceForArcTan(p);
  if (IsExactZero(q)) {
    CasFreeTree(q);
    return r;
  }
  const int sq = CasSignOf(q);
  // The points pi/2 + i·q and -pi/2 + i·q have the same tangent. The sign of q picks the edge:
  // pi/2 for positive q, -pi/2 for negative q.
  if (NumericEqual(r, HalfPi())) {
    if (sq == 2) {
      CasFreeTree(r);
      r = Negate(HalfPi());
    }
  } else if (NumericEqual(r, Negate(HalfPi()))) {
    if (sq == 1) {
      CasFreeTree(r);
      r = HalfPi();
    }
  }
  return RectSum(r, q);
}

// The integer part of the approximation of t / period for t >= 0; null when it fails.
ExprNode* Turns(const ExprNode* t, ExprNode* period) {
  ExprNode* v = CasApproxToNumber(CasDiv(CasCopyTree(t), period));
  if (!v || v->op != kOpDecimal) {
    CasFreeTree(v);
    return nullptr;
  }
  const DecimalNumber c = CasBcdFloor(CasLeafDecimal(v));
  CasFreeTree(v);
  return CasIntegerFromDecimal(c);
}

// t - c·period (t consumed); false and t untouched when the approximation failed.
bool SubtractTurns(ExprNode** t, ExprNode* period) {
  // The approximation serves only to count the turns; the subtraction itself is symbolic and stays
  // exact. With t = 7 and a period of 2·pi the quotient is about 1.11, so c = 1 and t becomes 7 -
  // 2·pi. The period is copied because it is needed again for the product.
  ExprNode* c = Turns(*t, CasCopyTree(period));
  if (!c) {
    CasFreeTree(period);
    return false;
  }
  *t = CasSub(*t, CasMul(c, period));
  return true;
}

// The test is strict: a value equal to the bound, or one that cannot be compared, counts as not
// above. That keeps the upper edge inside the ranges of the reductions. Consumes bound.
bool Above(const ExprNode* t, ExprNode* bound) {
  const bool above = CasCompareNumeric(t, bound) == 1;
  CasFreeTree(bound);
  return above;
}

// --- Exact tables ---

// The arc sine's argument forms, as the sine table builds them, and k of k·pi/12.
struct ArcSinRow {
  ExprNode* (*form)();
  int twelfths;
};

// Matching is by tree structure, not by value, so a row has to be built in the shape that the
// argument arrives in. Negative values are left out, because CasArcSinExactValue turns them away
// and its callers handle the sign.
constexpr ArcSinRow kArcSinRows[] = {
    {[] { return CasMakeZero(); }, 0},
    {[] { return CasMakeOne(); }, 6},
    {[] { return CasMakeHalf(); }, 2},
    {[] { return CasPow(Int(2), CasMakeMinusHalf()); }, 3},
    {[] { return CasMakeSortedFlatNode(kOpProduct, CasMakeHalf(), CasMakePowerNode(Int(3), CasMakeHalf())); }, 4},
};

ExprNode* Root(int k) { return CasMakePowerNode(Int(k), CasMakeHalf()); }

// The value is p/q·pi; the row of 2 - 3^(1/2) with 1 and 12 stands for pi/12.
struct ArcTanRow {
  ExprNode* (*form)();
  int p, q;
};

// One value may need several rows, since the comparison is structural: 3^(-1/2) and 3^(1/2)/3 are
// equal numbers but different trees, and both lead to pi/6.
constexpr ArcTanRow kArcTanRows[] = {
    {[] { return CasMakeZero(); }, 0, 1},
    {[] { return CasMakePlusInfinity(); }, 1, 2},
    {[] { return CasMakeMinusInfinity(); }, -1, 2},
    {[] { return CasMakeOne(); }, 1, 4},
    {[] { return Root(3); }, 1, 3},
    {[] { return CasMakeSortedFlatNode(kOpSum, Negate(Root(3)), Int(2)); }, 1, 12},
    {[] { return CasMakeSortedFlatNode(kOpSum, Root(3), Int(2)); }, 5, 12},
    {[] { return CasMakeSortedFlatNode(kOpSum, CasMakeMinusOne(), Root(2)); }, 1, 8},
    {[] { return CasMakeSortedFlatNode(kOpSum, CasMakeOne(), Root(2)); }, 3, 8},
    {[] { return CasPow(Root(3), CasMakeMinusOne()); }, 1, 6},
    {[] { return CasDiv(Root(3), Int(3)); }, 1, 6},
};

ExprNode* ArcTanTable(const ExprNode* u) {
  for (const ArcTanRow& row : kArcTanRows)
    if (CasTreesEqualFree(u, row.form())) return PiTimes(row.p, row.q);
  return nullptr;
}

// The collected pointers point into t and are valid only as long as it lives. The explicit stack
// keeps deep trees from using up the call stack.
void CollectIntegerConstants(const ExprNode* t, std::vector<const ExprNode*>* out) {
  std::vector<const ExprNode*> stack{t};
  while (!stack.empty()) {
    const ExprNode* n = stack.back();
    stack.pop_back();
    if (!n) continue;
    if (n->op == kOpConstN) {
      out->push_back(n);
      continue;
    }
    // These kinds are treated as leaves and not searched for arguments.
    if (n->op <= kOpString || n->op == kOpDecimal) continue;
    CasForEachArg(n, [&](const ExprNode* a) { stack.push_back(a); });
  }
}

bool HoldsCircular(const ExprNode* t) {
  return CasContainsOp(t, kOpSin) || CasContainsOp(t, kOpCos) || CasContainsOp(t, kOpTan);
}

// --- Shared start of the arc sine and arc cosine ---

// Steps 1 to 3; true when *node is the answer.
bool Prepare(ExprNode** node) {
  if (CasFirst(*node)->op == kOpMatrix) {
    *node = CasMatrixFunction(*node);
    return true;
  }
  if (CasCheckUnaryArgRel(node)) return true;
  // Only real mode limits the argument to -1 to 1; in complex mode larger values go on to the
  // later rules.
  if (!CasGetComplexAllowed()) {
    if (CasCompareWithOne(CasFirst(*node)) == 1) {
      *node = CasFailWithError(*node, kCasNonReal);
      return true;
    }
    // An argument with an arbitrary integer constant may be real for one integer alone. Then that
    // integer is put in, and if no integer fits the result is not real.
    if (CasContainsOp(CasFirst(*node), kOpConstN)) {
      const int pinned = CasPinIntegerConstant(node);
      if (pinned == 1) return true;
      if (pinned == 0) {
        *node = CasFailWithError(*node, kCasNonReal);
        return true;
      }
    }
  }
  return false;
}

ExprNode* ArcSinOrCos(ExprNode* node, bool cosine) {
  if (!node || node->argc != 1 || !CasFirst(node)) return node;
  CasDepthGuard guard;
  if (Prepare(&node)) return node;
  ExprNode* x = CasFirst(node);
  // Infinities.
  if (x->op == kOpInfinity) {
    // For an infinity with a complex direction the sign of the imaginary part decides alone:
    // i·infinity gives i·infinity for the arc sine and -i·infinity for the arc cosine. The sign is
    // read before the node is freed, because b points into it.
    if (const ExprNode* b = DirectionImag(x)) {
      const int s = SignOfNumber(b);
      if (s == 0) return CasFailWithError(node, kCasUndefined);
      CasFreeTree(node);
      ExprNode* inf = cosine ? CasMakeMinusInfinity() : CasMakePlusInfinity();
      return CasMul(CasMul(CasMakeI(), Int(s)), inf);
    }
    // A direction without an imaginary part: +infinity gives i·infinity for the arc cosine and
    // -i·infinity for the arc sine.
    ExprNode* inf = CasTakeFirstArg(node);
    return CasMul(CasMakeI(), cosine ? inf : Negate(inf));
  }
  // Complex numbers with a decimal part, pair nodes and decimals.
  if (IsComplexWithDecimal(x) || x->op == kOpRectPair) return Rectangular(node);
  if (x->op == kOpDecimal) {
    ExprNode* d = CasTakeFirstArg(node);
    return cosine ? CasArcCosDecimal(d) : CasArcSinDecimal(d);
  }
  // The composition with the function's own circular function.
  if (IsUnary(x, cosine ? kOpCos : kOpSin) && CasIsConstantExpr(CasFirst(x))) {
    // The inner argument is copied out first, since freeing the node frees x and everything below
    // it.
    ExprNode* z = CasCopyTree(CasFirst(x));
    CasFreeTree(node);
    return CircularPrincipal(z, cosine);
  }
  // cosh(y) with a real y.
  if (IsUnary(x, kOpCosh) && !CasContainsOp(x, kOpName) && !CasContainsOp(x, kOpString)) {
    ExprNode* im = Im(CasFirst(x));
    const bool real = IsExactZero(im);
    CasFreeTree(im);
    if (real) {
      ExprNode* re = Re(CasFirst(x));
      CasFreeTree(node);
      ExprNode* iy = CasMul(CasMakeI(), re);
      return cosine ? iy : CasSub(HalfPi(), iy);
    }
  }
  // Quotients of circular functions.
  {
    int changed = 0;
    // Works on a copy because x still belongs to the node. After a change the whole evaluation
    // starts again, so that sin(z)/tan(z), now cos(z), can meet the composition rule above.
    ExprNode* q = CasTrigQuotientSimplify(CasCopyTree(x), &changed);
    if (changed) return CasEvalDispatch(WithArgument(node, q));
    CasFreeTree(q);
  }
  // x = i·y: the inverse hyperbolic sine of y.
  {
    ExprNode* y = CasCopyTree(x);
    // Uses arcsin(i·y) = i·arcsinh(y), and for the arc cosine pi/2 minus that. The copy y is freed
    // here when no factor i could be taken out.
    if (CasDivideOutI(&y)) {
      CasFreeTree(node);
      ExprNode* h = CasMul(CasMakeI(), CasEvalDispatch(CasMakeUnary(kOpAsinh, y)));
      return cosine ? CasSub(HalfPi(), h) : h;
    }
    CasFreeTree(y);
  }
  if (!cosine) {
    // The sign has to come out before the table is tried, because the table refuses negative
    // arguments.
    if (CasOddFunctionRule(&node)) return node;
    if (CasArcSinExactValue(&node)) return node;
    return Stays(node);
  }
  // The arc cosine through the arc sine table: arccos(u) = pi/2 - arcsin(u).
  ExprNode* pulled = CasPullOutMinusOne(CasCopyTree(x));
  ExprNode* t = nullptr;
  if (pulled->op == kOpProduct && pulled->argc >= 2 && CasIsMinusOne(CasFirst(pulled))) {
    ExprNode* u = CasDropFirstArg(pulled);
    // The probe is a throwaway arc sine node. On a hit it is replaced by the value; on a miss it
    // is unchanged and has to be freed here.
    ExprNode* probe = CasMakeUnary(kOpAsin, CasCopyTree(u));
    if (!CasArcSinExactValue(&probe)) {
      CasFreeTree(probe);
      CasFreeTree(node);
      ExprNode* rest = CasMakeUnary(kOpAcos, u);
      return CasSub(CasMakePi(), Stays(rest));
    }
    CasFreeTree(u);
    // arcsin(-u) is written as 2·pi - arcsin(u), one full turn above its usual value; the
    // reduction below takes the turn out again.
    t = CasSub(CasMul(CasMakeTwo(), CasMakePi()), probe);
  } else {
    CasFreeTree(pulled);
    ExprNode* probe = CasMakeUnary(kOpAsin, CasCopyTree(x));
    if (!CasArcSinExactValue(&probe)) {
      CasFreeTree(probe);
      return Stays(node);
    }
    t = probe;
  }
  CasFreeTree(node);
  // This is arcsin - pi/2, the negative of the wanted angle, so dropping the minus sign gives the
  // arc cosine. For x = 1/2: pi/6 - pi/2 = -pi/3, hence pi/3. For x = -1/2: 11·pi/6 - pi/2 =
  // 4·pi/3, which is -2·pi/3 less a full turn, hence 2·pi/3.
  ExprNode* shifted = CasSub(t, HalfPi());
  CasReduceMultipleOfPi(&shifted);
  shifted = CasPullOutMinusOne(shifted);
  if (shifted->op == kOpProduct && shifted->argc >= 2 && CasIsMinusOne(CasFirst(shifted)))
    return CasEval(CasDropFirstArg(shifted));
  return shifted;
}

}  // namespace

ExprNode* CasArcSin(ExprNode* node) { return ArcSinOrCos(node, false); }
ExprNode* CasArcCos(ExprNode* node) { return ArcSinOrCos(node, true); }

// There is no real-mode range check, because the arc tangent is real for any real argument. The
// argument is expanded first, then examined in rounds.
ExprNode* CasArcTan(ExprNode* node) {
  if (!node || node->argc != 1 || !CasFirst(node)) return node;
  CasDepthGuard guard;
  if (CasFirst(node)->op == kOpMatrix) return CasMatrixFunction(node);
  if (CasCheckUnaryArgRel(&node)) return node;
  node = WithArgument(node, CasExpandTree(CasCopyTree(CasFirst(node))));
  // A rewritten quotient sends the new argument through the tests again; the bound of 8 rounds
  // guarantees an end.
  for (int round = 0; round < 8; ++round) {
    ExprNode* x = CasFirst(node);
    if (x->op == kOpInfinity) {
      if (CasIsUnsignedInfinity(x)) return CasFailWithError(node, kCasUndefined);
      // The real part of the direction chooses between pi/2 and -pi/2, and the imaginary part is
      // asked only when the real one gives no sign. The direction -1 + i gives -pi/2, the
      // direction i gives pi/2.
      const ExprNode* re = DirectionReal(x);
      int s = re ? SignOfNumber(re) : 0;
      if (s == 0 && DirectionImag(x)) s = SignOfNumber(DirectionImag(x));
      CasFreeTree(node);
      return s < 0 ? PiTimes(-1, 2) : PiTimes(1, 2);
    }
    // The same rule for an infinity still standing as a product with a complex factor w: the
    // result is pi/2 times the sign of Re w, or of Im w when Re w is exactly 0.
    if (x->op == kOpProduct && x->argc >= 2 && CasIsPlusInfinity(CasFirst(x)) && CasContainsOp(x, kOpComplex) &&
        !CasContainsOp(x, kOpName)) {
      ExprNode* w = CasEvalDispatch(CasDropFirstArg(CasCopyTree(x)));
      CasFreeTree(node);
      ExprNode* part = Re(w);
      if (IsExactZero(part)) {
        CasFreeTree(part);
        part = Im(w);
      }
      CasFreeTree(w);
      ExprNode* s = CasEvalDispatch(CasMakeUnary(kOpSignum, part));
      return CasMul(CasMul(CasMakeHalf(), s), CasMakePi());
    }
    if (IsComplexWithDecimal(x) || x->op == kOpRectPair) return Rectangular(node);
    if (x->op == kOpDecimal) return CasArcTanDecimal(CasTakeFirstArg(node));
    if (IsUnary(x, kOpTan) && CasIsConstantExpr(CasFirst(x))) {
      ExprNode* p = Re(CasFirst(x));
      ExprNode* q = Im(CasFirst(x));
      CasFreeTree(node);
      return TangentPrincipal(p, q);
    }
    // A reciprocal tangent is a cotangent, and cot(z) = tan(pi/2 - z). So p is pi/2 - Re z and q
    // is -Im z; for z = 1/3 the answer is pi/2 - 1/3. Both are built before the node that holds z
    // is freed.
    if (x->op == kOpPower && x->argc == 2 && IsUnary(CasGetArg(x, 0), kOpTan) && CasIsMinusOne(CasGetArg(x, 1)) &&
        CasIsConstantExpr(CasFirst(CasGetArg(x, 0)))) {
      const ExprNode* z = CasFirst(CasGetArg(x, 0));
      ExprNode* p = CasSub(HalfPi(), Re(z));
      ExprNode* q = Negate(Im(z));
      CasFreeTree(node);
      return TangentPrincipal(p, q);
    }
    int changed = 0;
    ExprNode* q = CasTrigQuotientSimplify(CasCopyTree(x), &changed);
    if (changed) {
      node = WithArgument(node, q);
      continue;
    }
    CasFreeTree(q);
    break;
  }
  ExprNode* y = CasCopyTree(CasFirst(node));
  // Uses arctan(i·y) = i·arctanh(y).
  if (CasDivideOutI(&y)) {
    CasFreeTree(node);
    return CasMul(CasMakeI(), CasEvalDispatch(CasMakeUnary(kOpAtanh, y)));
  }
  CasFreeTree(y);
  if (CasOddFunctionRule(&node)) return node;
  return CasArcTanExactValue(node);
}

// Returns 1 when *node has been replaced by the answer or an error, 0 when no integer keeps the
// argument within -1 to 1, and 2 when the method does not apply or leaves several integers open;
// for 0 and 2 *node is unchanged. The argument is solved for the constant at -1 and at 1, and the
// integers between the two solutions are looked at.
int CasPinIntegerConstant(ExprNode** node) {
  ExprNode* x = CasFirst(*node);
  if (CasContainsOp(x, kOpName)) return 2;
  std::vector<const ExprNode*> constants;
  CollectIntegerConstants(x, &constants);
  if (constants.empty()) return 2;
  const ExprNode* first = constants.front();
  // Several occurrences are fine as long as they are the same constant; with two different ones
  // there is no single unknown to solve for.
  for (const ExprNode* n : constants)
    if (!CasTreesEqual(n, first)) return 2;
  ExprNode* constant = CasCopyTree(first);
  ExprNode* name = CasNameNode("0");
  // A refused lock is not passed on as an error: the method just does not apply. The name is freed
  // plainly here because it was not locked.
  if (ExprNode* refused = CasLockVarName(name)) {
    CasFreeTree(refused);
    CasFreeTree(name);
    CasFreeTree(constant);
    return 2;
  }
  // The name is released on every way out, a raised error's included.
  struct Release {
    ExprNode* name;
    ~Release() { CasUnlockAndFree(name); }
  } release{name};
  ExprNode* p = CasCopyTree(x);
  CasReplaceTree(&p, constant, name);
  CasFreeTree(constant);
  // Only for a linear argument do the values within -1 to 1 correspond to one interval whose ends
  // are the two solutions.
  if (CasDegreeIn(p, name) != 1) {
    CasFreeTree(p);
    return 2;
  }
  // Gives the right side of the first solution, an error node, or null when there is no usable
  // one. The caller owns the result.
  auto firstSolution = [&](ExprNode* shift) -> ExprNode* {
    ExprNode* solutions = CasSolveForVariable(CasEval(CasAdd(CasCopyTree(p), shift)), name);
    if (CasIsErrorNode(solutions)) return solutions;
    ExprNode* value = nullptr;
    if (solutions && solutions->op == kOpList && solutions->argc >= 1) {
      const ExprNode* e = CasGetArg(solutions, 0);
      if (e->op == kOpEqual && e->argc == 2) value = CasCopyTree(CasGetArg(e, 1));
    }
    CasFreeTree(solutions);
    return value;
  };
  // Adding 1 and solving for zero gives the constant at which the argument is -1; adding -1 gives
  // the one at which it is 1. Depending on the slope, b may be the larger or the smaller.
  ExprNode* b = firstSolution(CasMakeOne());
  ExprNode* d = firstSolution(CasMakeMinusOne());
  // An error becomes the answer itself, so the other solution, the working copy and the old node
  // are freed and 1 is returned.
  for (ExprNode* e : {b, d}) {
    if (CasIsErrorNode(e)) {
      CasFreeTree(p);
      CasFreeTree(e == b ? d : b);
      CasFreeTree(*node);
      *node = e;
      return 1;
    }
  }
  if (!b || !d || !CasIsNumber(b) || !CasIsNumber(d)) {
    CasFreeTree(b);
    CasFreeTree(d);
    CasFreeTree(p);
    return 2;
  }
  // True when the two ends are less than 1 apart, so that an integer at one end is the only one in
  // the interval.
  auto within = [](const ExprNode* u, const ExprNode* v) {
    ExprNode* gap = CasEval(CasSub(CasCopyTree(u), CasCopyTree(v)));
    const bool close = CasCompareWithOne(gap) == 2;
    CasFreeTree(gap);
    return close;
  };
  ExprNode* pin = nullptr;
  int answer = 2;
  if (CasIsIntegerValue(b)) {
    if (within(d, b)) pin = CasCopyTree(b);
  } else if (CasIsIntegerValue(d)) {
    if (within(b, d)) pin = CasCopyTree(d);
  } else {
    ExprNode* lowB = CasIntegerFromDecimal(CasBcdFloor(CasLeafDecimal(CasApproxToNumber(CasCopyTree(b)))));
    ExprNode* lowD = CasIntegerFromDecimal(CasBcdFloor(CasLeafDecimal(CasApproxToNumber(CasCopyTree(d)))));
    // The floors tell how many integers lie between the ends. For 3n + 3/2 the ends are -5/6 and
    // -1/6, both with floor -1, so none fits and the answer is 0. For 2n - 1/2 they are -1/4 and
    // 3/4 with floors -1 and 0, so the gap is -1 and the pin is -1 + 1 = 0. A larger gap leaves
    // several integers and the answer 2.
    ExprNode* gap = CasEval(CasSub(CasCopyTree(lowB), lowD));
    if (CasIsZero(gap)) {
      answer = 0;
    } else if (CasIsIntegerK(gap, 1)) {
      pin = CasCopyTree(lowB);
    } else if (CasIsMinusOne(gap)) {
      pin = CasAdd(CasCopyTree(lowB), CasMakeOne());
    }
    CasFreeTree(gap);
    CasFreeTree(lowB);
  }
  CasFreeTree(b);
  CasFreeTree(d);
  if (!pin) {
    CasFreeTree(p);
    return answer;
  }
  CasSubstituteReeval2(&p, name, pin);
  CasFreeTree(pin);
  // The op is saved before the node is freed, so that the same function is evaluated again at the
  // pinned argument.
  const int op = (*node)->op;
  CasFreeTree(*node);
  *node = CasMakeUnaryEval(op, p);
  return 1;
}

ExprNode* CasArcSinDecimal(ExprNode* x) {
  // Beyond 1 there is no real result, so the value goes through the complex rectangular form; the
  // new node takes over x.
  if (CasCompareWithOne(x) == 1) return Rectangular(CasMakeUnary(kOpAsin, x));
  int code = 0;
  const DecimalNumber v = CasBcdAsinChecked(CasLeafDecimal(x), &code);
  CasFreeTree(x);
  // A nonzero code from the decimal routine becomes an error node, and v is then not used.
  return code ? CasMakeError(code) : CasDecimalLeaf(v);
}

ExprNode* CasArcCosDecimal(ExprNode* x) {
  if (CasCompareWithOne(x) == 1) return Rectangular(CasMakeUnary(kOpAcos, x));
  int code = 0;
  const DecimalNumber v = CasBcdAcosChecked(CasLeafDecimal(x), &code);
  CasFreeTree(x);
  return code ? CasMakeError(code) : CasDecimalLeaf(v);
}

// Needs no detour through the complex form, since there is no range limit to exceed.
ExprNode* CasArcTanDecimal(ExprNode* x) {
  int code = 0;
  const DecimalNumber v = CasBcdAtanChecked(CasLeafDecimal(x), &code);
  CasFreeTree(x);
  return code ? CasMakeError(code) : CasDecimalLeaf(v);
}

// Brings t (consumed) into -pi/2 to pi/2 without changing its sine. The flag reports that pi - t
// was used, which obliges the caller to negate an imaginary part. 2 becomes pi - 2 with the flag
// set; 5 lies above 3·pi/2 and becomes 5 - 2·pi, a plain shift. If the turns cannot be counted, t
// comes back unreduced.
ExprNode* CasReduceForArcSin(ExprNode* t, int* reflected) {
  *reflected = 0;
  const bool negative = CasSignOf(t) == 2;
  if (negative) t = Negate(t);
  if (!SubtractTurns(&t, CasMakeTwoPi())) return negative ? Negate(t) : t;
  if (!Above(t, HalfPi())) {
  } else if (!Above(t, CasMul(Int(3), HalfPi()))) {
    t = CasSub(CasMakePi(), t);
    *reflected = 1;
  } else {
    t = CasSub(t, CasMakeTwoPi());
  }
  return negative ? Negate(t) : t;
}

// Brings t (consumed) into 0 to pi without changing its cosine. Taking the absolute value and
// folding at pi are both reflections, so the flag is set when exactly one of them happened: 5
// becomes 2·pi - 5 with the flag set, while -5 becomes the same value without it, being only a
// shift by 2·pi.
ExprNode* CasReduceForArcCos(ExprNode* t, int* reflected) {
  *reflected = 0;
  const bool negative = CasSignOf(t) == 2;
  if (negative) t = Negate(t);
  if (!SubtractTurns(&t, CasMakeTwoPi())) return t;
  if (Above(t, CasMakePi())) {
    t = CasSub(CasMakeTwoPi(), t);
    *reflected = negative ? 0 : 1;
  } else {
    *reflected = negative ? 1 : 0;
  }
  return t;
}

// Brings t (consumed) into -pi/2 to pi/2 by multiples of pi: 2 becomes 2 - pi, and -2 becomes pi -
// 2. No flag is needed, as nothing is reflected.
ExprNode* CasReduceForArcTan(ExprNode* t) {
  const bool negative = CasSignOf(t) == 2;
  if (negative) t = Negate(t);
  if (!SubtractTurns(&t, CasMakePi())) return negative ? Negate(t) : t;
  if (Above(t, HalfPi())) t = CasSub(t, CasMakePi());
  return negative ? Negate(t) : t;
}

// Consumes t and returns it unchanged when no rule fits, so *changed is what tells the caller
// whether to start over.
ExprNode* CasTrigQuotientSimplify(ExprNode* t, int* changed) {
  *changed = 0;
  if (!t || t->op != kOpProduct || t->argc != 2) return t;
  // A power of another exponent in front: the product over one denominator,
  // taken when that is a number of another form.
  const ExprNode* front = CasGetArg(t, 0);
  if (front->op == kOpPower && front->argc == 2 && !CasIsMinusOne(CasGetArg(front, 1))) {
    ExprNode* combined = CasCombineTree(CasCopyTree(t));
    // A result equal to t must not count as a change, or the callers would evaluate the same
    // argument again and again.
    if (combined && !CasContainsOp(combined, kOpName) && !CasIsErrorNode(combined) && !CasTreesEqual(combined, t)) {
      CasFreeTree(t);
      *changed = 1;
      return combined;
    }
    CasFreeTree(combined);
    return t;
  }
  // One factor of the product, read as a function or its reciprocal. An op of 0 means it is
  // neither; arg points into t.
  struct Factor {
    int op = 0;
    bool inverse = false;
    const ExprNode* arg = nullptr;
  };
  auto read = [](const ExprNode* f) {
    Factor r;
    if (f->op == kOpPower && f->argc == 2 && CasIsMinusOne(CasGetArg(f, 1))) {
      r.inverse = true;
      f = CasGetArg(f, 0);
    }
    if (f->argc == 1 && f->op >= kOpSin && f->op <= kOpTanh && f->op != kOpAsin && f->op != kOpAcos &&
        f->op != kOpAtan) {
      r.op = f->op;
      r.arg = CasFirst(f);
    }
    return r;
  };
  const Factor a = read(CasGetArg(t, 0)), b = read(CasGetArg(t, 1));
  if (!a.op || !b.op || !CasTreesEqual(a.arg, b.arg)) return t;
  // Rows in circular names; the hyperbolic ones are the same shifted by 6.
  const bool hyperbolic = a.op >= kOpSinh;
  // A circular and a hyperbolic function do not combine, even over the same argument.
  if (hyperbolic != (b.op >= kOpSinh)) return t;
  const int s = hyperbolic ? kOpSinh : kOpSin, c = s + 1, tn = s + 2;
  int op = 0;
  bool inverse = false;
  // The four rewritings are sin/cos to tan, sin/tan to cos, cos·tan to sin and cos/sin to 1/tan.
  // Each is tested in one order of the factors only.
  if (a.op == s && !a.inverse && b.op == c && b.inverse) op = tn;
  else if (a.op == s && !a.inverse && b.op == tn && b.inverse) op = c;
  else if (a.op == c && !a.inverse && b.op == tn && !b.inverse) op = s;
  else if (a.op == s && a.inverse && b.op == c && !b.inverse) op = tn, inverse = true;
  if (!op) return t;
  // The argument is copied before t is freed, because a.arg points into t.
  ExprNode* f = CasMakeUnary(op, CasCopyTree(a.arg));
  CasFreeTree(t);
  *changed = 1;
  return inverse ? CasMakePowerNode(f, CasMakeMinusOne()) : f;
}

// Returns 1 with *node replaced by the value, or 0 with *node untouched. The value is that of the
// arc sine whatever the node's op, which is why the arc cosine passes in a probe.
int CasArcSinExactValue(ExprNode** node) {
  const ExprNode* u = CasFirst(*node);
  if (CasHasNegativeSign(u)) return 0;
  for (const ArcSinRow& row : kArcSinRows) {
    if (!CasTreesEqualFree(u, row.form())) continue;
    CasFreeTree(*node);
    *node = PiTimes(row.twelfths, 12);
    return 1;
  }
  return 0;
}

// Consumes the node. The first round looks up the argument as it stands, the second after one
// simplification; when neither helps, the node stays unevaluated in form.
ExprNode* CasArcTanExactValue(ExprNode* node) {
  for (int round = 0; round < 2; ++round) {
    // The table gets a copy with the rational factor multiplied in; the node itself keeps its
    // argument.
    ExprNode* u = CasDistributeRationalOverSurd(CasCopyTree(CasFirst(node)));
    ExprNode* value = ArcTanTable(u);
    if (value) {
      CasFreeTree(u);
      CasFreeTree(node);
      return value;
    }
    ExprNode* approx = CasApprox(CasCopyTree(u));
    CasFreeTree(u);
    const bool decimal = approx && approx->op == kOpDecimal;
    const bool aboveOne = decimal && CasCompareWithOneNumeric(approx) == 1;
    CasFreeTree(approx);
    // Without a decimal value, as with a free name in the argument, neither the comparison with 1
    // nor a simplification is tried.
    if (!decimal) break;
    // An argument above 1 is turned over: arctan(5) becomes pi/2 - arctan(1/5). The inner node is
    // marked evaluated.
    if (aboveOne) {
      node = WithArgument(node, CasPow(CasCopyTree(CasFirst(node)), CasMakeMinusOne()));
      return CasSub(HalfPi(), Stays(node));
    }
    // Simplification is limited to one pass, to trees below 100 nodes without circular functions,
    // and to times when the solver's guard is off.
    if (round > 0 || CasCountNodes(node) >= 100 || HoldsCircular(CasFirst(node)) || CasSolverArctanGuard()) break;
    ExprNode* simplified = CasSimplifyCore(CasCopyTree(CasFirst(node)));
    if (CasTreesEqual(simplified, CasFirst(node))) {
      CasFreeTree(simplified);
      break;
    }
    node = WithArgument(node, simplified);
  }
  return Stays(node);
}

// Turns q·(a + b) into q·a + q·b when one term is a number and the other a square root, so that
// the sum can match a table row. 1/2·(4 - 2·3^(1/2)) becomes 2 - 3^(1/2), the row of pi/12.
// Consumes t, and returns it unchanged when the form does not fit.
ExprNode* CasDistributeRationalOverSurd(ExprNode* t) {
  if (!t || t->op != kOpProduct || t->argc != 2) return t;
  const ExprNode* q = CasGetArg(t, 0);
  const ExprNode* s = CasGetArg(t, 1);
  const int kind = CasNumberKind(q);
  if ((kind != kOpInteger && kind != kOpFraction) || s->op != kOpSum || s->argc != 2) return t;
  // Accepts the square root of a number, with or without a numeric factor in front.
  auto isSurd = [](const ExprNode* e) {
    if (e->op == kOpProduct && e->argc == 2 && CasIsNumber(CasGetArg(e, 0))) e = CasGetArg(e, 1);
    return e->op == kOpPower && e->argc == 2 && CasIsHalf(CasGetArg(e, 1)) && CasIsNumber(CasGetArg(e, 0));
  };
  const ExprNode* a = CasGetArg(s, 0);
  const ExprNode* b = CasGetArg(s, 1);
  if (!((CasIsNumber(a) && isSurd(b)) || (CasIsNumber(b) && isSurd(a)))) return t;
  ExprNode* out = CasAdd(CasMul(CasCopyTree(q), CasCopyTree(a)), CasMul(CasCopyTree(q), CasCopyTree(b)));
  CasFreeTree(t);
  return out;
}

// Frees b but leaves a alone, so a table loop can build a row, compare it and drop it in one
// expression.
bool CasTreesEqualFree(const ExprNode* a, ExprNode* b) {
  const bool equal = CasTreesEqual(a, b);
  CasFreeTree(b);
  return equal;
}
