// Rewrites under a with-condition: what a relation on a name decides about
// the signs of abs, signum and arg arguments, complex parts, powers and
// logarithms.
#include "cas/calculus/functions/with_assume.h"

#include <functional>
#include <vector>

#include "cas/algebra/expand.h"
#include "cas/algebra/first_name.h"
#include "cas/algebra/logic.h"
#include "cas/algebra/solve_inequality.h"
#include "cas/calculus/derivatives/num_den.h"
#include "cas/commands/matrix/matrix_literal.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/commands/numeric/range_appoint.h"
#include "cas/core/approximation.h"
#include "cas/core/bigint.h"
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

// Rewrites an expression under a condition c wherever c settles the sign of a subexpression.
// CasSignDecidable first screens out what may not be real, then CasConditionImplies joins the sign
// relation with c and checks a positive answer at sample points; the small rewrites ask this about
// the nodes they visit. CasWithRewrite chains them in rounds until a round changes nothing, with
// the complex setting choosing some of the rules. These rewrites consume e, borrow c and only ever
// raise the changed flag. The signum, integer part and solution range functions at the end stand
// apart from the rounds and look at the whole expression.
constexpr int kOpSignum = 15;
constexpr int kOpAbsolute = 16;
constexpr int kOpArgument = 17;
constexpr int kOpLn = 19;
constexpr int kOpLog = 20;
constexpr int kOpSin = 21;
constexpr int kOpCos = 22;
constexpr int kOpTan = 23;
constexpr int kOpArcSin = 24;
constexpr int kOpArcCos = 25;
constexpr int kOpArcTan = 26;
constexpr int kOpSinh = 27;
constexpr int kOpCosh = 28;
constexpr int kOpTanh = 29;
constexpr int kOpArcSinh = 30;
constexpr int kOpArcCosh = 31;
constexpr int kOpArcTanh = 32;
constexpr int kOpConjg = 106;
constexpr int kOpRe = 171;
constexpr int kOpIm = 172;
constexpr int kOpInt = 181;
constexpr int kOpIntg = 182;
constexpr int kOpFrac = 183;
constexpr int kOpFRound = 204;
constexpr int kOpSRound = 205;

// t must not be null, since its op is read at once.
bool IsLeaf(const ExprNode* t) { return t->op <= kOpString || t->argc <= 0; }
bool IsNameLike(const ExprNode* t) { return t->op == kOpName || t->op == kOpConst || t->op == kOpConstN; }
bool IsRelationNode(const ExprNode* t) { return t && CasIsRelation(t) && t->argc == 2; }
bool IsUnary(const ExprNode* t, int op) { return t->op == op && t->argc == 1; }
bool IsPower(const ExprNode* t) { return t->op == kOpPower && t->argc == 2; }

bool NonNegative(const ExprNode* x, const ExprNode* c) { return CasConditionImplies(x, c, kOpGreaterEqual); }
bool NonPositive(const ExprNode* x, const ExprNode* c) { return CasConditionImplies(x, c, kOpLessEqual); }
bool Positive(const ExprNode* x, const ExprNode* c) { return CasConditionImplies(x, c, kOpGreater); }
bool Negative(const ExprNode* x, const ExprNode* c) { return CasConditionImplies(x, c, kOpLess); }

// -x as written: a negation node gives its argument.
ExprNode* Negated(ExprNode* x) {
  if (IsUnary(x, kOpNegate)) return CasTakeFirstArg(x);
  return CasMakeUnaryPlain(kOpNegate, x);
}

// -x for the power rules: a negation node's argument, else -1·x distributed.
ExprNode* NegatedDistributed(ExprNode* x) {
  if (IsUnary(x, kOpNegate)) return CasTakeFirstArg(x);
  // The factor -1 is multiplied into the terms, so a base such as x - 3 becomes a sum again
  // instead of a negation wrapped around a sum.
  return CasDistributeProduct(CasMakeMinusOne(), x);
}

// pi in the angle unit of the set-up.
ExprNode* HalfTurn() {
  // Unit 0 counts in degrees and unit 2 in gradians; any other setting gets the symbol pi.
  switch (CasGetAngleUnit()) {
    case 0:
      return CasIntegerFromShort(180);
    case 2:
      return CasIntegerFromShort(200);
    default:
      return CasMakePi();
  }
}

ExprNode* Product(std::vector<ExprNode*> factors) {
  // Takes over the factors. No factor gives 1, and a single one is returned without a product node
  // around it.
  if (factors.empty()) return CasMakeOne();
  if (factors.size() == 1) return factors[0];
  ExprNode* p = CasNewNode(kOpProduct, 0);
  for (ExprNode* f : factors) CasAppendArg(p, f);
  // The arguments were appended by hand, so the numeric flag is worked out once they are all in
  // place.
  CasUpdateNumericFlag(p);
  return p;
}

using Visit = std::function<ExprNode*(ExprNode*, bool*)>;

// visit on every node, parents first; a replaced node is not entered again
// in the same round (its inner nodes wait for the next one).
ExprNode* TopDown(ExprNode* t, const Visit& visit, bool* changed) {
  // A flag of its own is needed here: *changed may already be true from a sibling or an earlier
  // rewrite, and testing it would wrongly stop the descent at this node.
  bool replaced = false;
  t = visit(t, &replaced);
  if (replaced) {
    *changed = true;
    return t;
  }
  if (IsLeaf(t)) return t;
  CasDepthGuard guard;
  CasMapArgSlots(t, [&](ExprNode* a) { return TopDown(a, visit, changed); });
  return t;
}

// visit on every node, arguments first.
ExprNode* BottomUp(ExprNode* t, const Visit& visit, bool* changed) {
  if (!IsLeaf(t)) {
    CasDepthGuard guard;
    CasMapArgSlots(t, [&](ExprNode* a) { return BottomUp(a, visit, changed); });
  }
  // The node is visited after its arguments have been replaced in place, so visit sees their
  // rewritten form. A node that visit builds is not entered again in this round.
  bool replaced = false;
  t = visit(t, &replaced);
  if (replaced) *changed = true;
  return t;
}

bool FractionWithOddDenominator(const ExprNode* e) {
  // Such exponents have a real value on a negative base, as in (-8)^(1/3) = -2. The denominator is
  // read as stored, without reduction, so 2/6 would count as even.
  if (e->op != kOpFraction || e->argc != 2) return false;
  const ExprNode* den = CasGetArg(e, 1);
  return den->op == kOpInteger && BigIntTestBit(CasLeafBigInt(den), 0);
}

bool IsIntegerLeaf(const ExprNode* e) { return e->op == kOpInteger; }

// The argument of ln(x) or log(b, x); its base, when it has one.
ExprNode* LogArgument(const ExprNode* n) { return n->op == kOpLog && n->argc == 2 ? CasGetArg(n, 1) : CasFirst(n); }
bool IsLogNode(const ExprNode* n) { return (n->op == kOpLn || n->op == kOpLog) && n->argc >= 1; }

// c·L with L a logarithm of the same kind (and base) as n, of argument a.
ExprNode* LogLike(const ExprNode* n, ExprNode* a) {
  if (n->op == kOpLog && n->argc == 2) return CasMakeBinary(kOpLog, CasCopyTree(CasFirst(n)), a);
  return CasMakeUnary(n->op, a);
}

// The bound side of a relation on v: the side that is not v; null when neither is.
const ExprNode* BoundOf(const ExprNode* relation, const ExprNode* v) {
  if (!IsRelationNode(relation)) return nullptr;
  if (CasTreesEqual(CasGetArg(relation, 0), v)) return CasGetArg(relation, 1);
  if (CasTreesEqual(CasGetArg(relation, 1), v)) return CasGetArg(relation, 0);
  return nullptr;
}

void ThrowIfStopped(int code) {
  // A user break or stop must travel on to the caller; other codes are left for the caller of this
  // helper to treat as "not decided".
  if (code == kCasBreak || code == kCasStop) CasThrow(code);
}

// Whether x op 0 fails at a point that c admits. The judgement of combined
// conditions can take a relation it cannot solve for decided, so an implied
// sign is checked at a few points on c's side of its bound before it is used.
bool RefutedBySamples(const ExprNode* x, const ExprNode* c, int op) {
  const ExprNode* v = CasGetArg(c, 0);
  const ExprNode* bound = CasGetArg(c, 1);
  // Sampling needs a name on the left and a finite numeric bound on the right. Without them, or
  // with "not equal", nothing is refuted and the earlier judgement stands.
  if (!IsNameLike(v) || !(bound->flags & kNodeNumeric) || CasContainsOp(bound, kOpInfinity) ||
      bound->op == kOpInfinity || c->op == kOpNotEqual)
    return false;
  // Distances from the bound as numerator and denominator: 0, 1/10, 1, 7/3, 10 and 1000. For c: x
  // > 2 the points tried are 21/10, 3, 13/3, 12 and 1002.
  static constexpr int kSteps[][2] = {{0, 1}, {1, 10}, {1, 1}, {7, 3}, {10, 1}, {1000, 1}};
  const bool above = c->op == kOpGreater || c->op == kOpGreaterEqual;
  const bool strict = c->op == kOpGreater || c->op == kOpLess;
  for (const auto& step : kSteps) {
    // Distance 0 is the bound itself, which a strict relation does not admit.
    if (step[0] == 0 && strict) continue;
    // An equation admits just the bound, tested by the first step, so the other distances are
    // skipped.
    if (step[0] != 0 && c->op == kOpEqual) break;
    ExprNode* offset = CasMakeBinary(kOpFraction, CasIntegerFromShort(static_cast<int16_t>(step[0])),
                                     CasIntegerFromShort(static_cast<int16_t>(step[1])));
    // A whole distance such as 10/1 is evaluated down to a plain integer before it is used.
    if (step[1] == 1) offset = CasEval(offset);
    ExprNode* point = CasEval(CasMakeBinary(above ? kOpSum : kOpSubtract, CasCopyTree(bound), offset));
    ExprNode* value = CasApprox(CasSubstituteAndReeval(CasCopyTree(x), v, point));
    CasFreeTree(point);
    const bool real = CasIsRealNumber(value);
    ExprNode* zero = CasMakeZero();
    // The comparison code is read as 1 for value above zero, 2 for below and 3 for not comparable.
    // A value that is not a real number is given 3 as well, and 3 counts as holding, so only a
    // clear contradiction refutes.
    const int cmp = real ? CasCompareNumeric(value, zero) : 3;
    CasFreeTree(zero);
    CasFreeTree(value);
    const bool holds = cmp == 3 || (op == kOpGreater && cmp == 1) || (op == kOpGreaterEqual && cmp != 2) ||
                       (op == kOpLess && cmp == 2) || (op == kOpLessEqual && cmp != 1);
    if (!holds) return true;
  }
  return false;
}

}  // namespace

// Brings a relation to the form difference op 0, with < and <= turned round by swapping the sides.
// Both x < 3 and 3 > x become 3 - x > 0, which lets CasSameCondition match them as trees. The
// relation is borrowed and must have two arguments; the result belongs to the caller.
ExprNode* CasRelationToZeroForm(const ExprNode* relation) {
  const ExprNode* a = CasGetArg(relation, 0);
  const ExprNode* b = CasGetArg(relation, 1);
  int op = relation->op;
  ExprNode* difference = nullptr;
  if (op == kOpLess || op == kOpLessEqual) {
    difference = CasMakeBinary(kOpSubtract, CasCopyTree(b), CasCopyTree(a));
    op = op == kOpLess ? kOpGreater : kOpGreaterEqual;
  } else {
    difference = CasMakeBinary(kOpSubtract, CasCopyTree(a), CasCopyTree(b));
  }
  return CasMakeBinary(op, CasEval(difference), CasMakeZero());
}

// Tries the trees as they stand first, then their zero forms. Anything but two relations, for
// example a conjunction, is the same only when the trees are equal.
bool CasSameCondition(const ExprNode* a, const ExprNode* b) {
  if (CasTreesEqual(a, b)) return true;
  if (!IsRelationNode(a) || !IsRelationNode(b)) return false;
  ExprNode* za = CasRelationToZeroForm(a);
  ExprNode* zb = CasRelationToZeroForm(b);
  const bool same = CasTreesEqual(za, zb);
  CasFreeTree(za);
  CasFreeTree(zb);
  return same;
}

// Tells whether x can be taken as real, so that asking for its sign makes sense; it does not say
// which sign. The answer is built from the arguments upwards, and an operation not listed counts
// as undecidable. Thus arcsin, arccosh and arctanh, which leave the reals for some real arguments,
// are turned down, as are subtraction and division nodes.
bool CasSignDecidable(const ExprNode* x, const ExprNode* c) {
  if (!x) return false;
  switch (x->op) {
    case kOpInteger:
    case kOpDecimal:
    case kOpString:
    case kOpFraction:
    case kOpPi:
    case kOpE:
    case kOpAbsolute:
    case kOpArgument:
      return true;
    case kOpInfinity:
      return CasIsSignedInfinity(x);
    case kOpName:
    case kOpConst:
    case kOpConstN:
      // A name passes when it is the left side of c, since an order relation on it presumes a real
      // value. Other names pass only under the item 37 mode or with complex numbers switched off.
      return (IsRelationNode(c) && CasTreesEqual(CasGetArg(c, 0), x)) || CasGetItem37Mode() != 0 ||
             !CasGetComplexAllowed();
    default:
      break;
  }
  if (IsLeaf(x)) return false;
  CasDepthGuard guard;
  switch (x->op) {
    case kOpSum:
    case kOpProduct:
    case kOpLog: {
      bool all = true;
      CasForEachArg(x, [&](const ExprNode* a) { all = all && CasSignDecidable(a, c); });
      return all;
    }
    case kOpPower: {
      if (x->argc != 2) return false;
      const ExprNode* base = CasGetArg(x, 0);
      const ExprNode* exponent = CasGetArg(x, 1);
      // A base known to be >= 0 allows any decidable exponent; otherwise only an integer exponent
      // keeps the power real. This calls back through CasConditionImplies into this function, but
      // always on a smaller subtree, so the recursion ends.
      if (NonNegative(base, c)) return CasSignDecidable(exponent, c);
      return CasSignDecidable(base, c) && IsIntegerLeaf(exponent);
    }
    case kOpSignum:
    case kOpSin:
    case kOpCos:
    case kOpTan:
    case kOpArcTan:
    case kOpSinh:
    case kOpCosh:
    case kOpTanh:
    case kOpArcSinh:
    case kOpNegate:
    case kOpInt:
    case kOpIntg:
    case kOpFrac:
    case kOpFRound:
    case kOpSRound:
      return CasSignDecidable(CasFirst(x), c);
    case kOpLn:
      // A logarithm with one argument is real only when c keeps that argument from being negative.
      return x->argc == 1 && NonNegative(CasFirst(x), c);
    default:
      return false;
  }
}

// Asks whether c forces x op 0. It evaluates (x op 0) and c together: if that conjunction is
// plainly true or comes back as c itself, the relation added nothing and is implied. With c: x >
// 2, the relation x > 0 leaves x > 2, so x is positive; x - 5 > 0 narrows c and is not implied.
// Both trees are borrowed.
bool CasConditionImplies(const ExprNode* x, const ExprNode* c, int op) {
  if (!x || !IsRelationNode(c) || !CasSignDecidable(x, c)) return false;
  bool implied = false;
  const int code = CasGuarded([&] {
    ExprNode* relation = CasEval(CasMakeBinary(op, CasCopyTree(x), CasMakeZero()));
    ExprNode* both = CasLogicAnd(relation, CasCopyTree(c));
    implied = CasIsTrueValue(both) || CasSameCondition(both, c) || CasConditionsEquivalent(both, c);
    CasFreeTree(both);
    // The sampling stays inside the guard because it evaluates too; an error raised there must not
    // escape either.
    implied = implied && !RefutedBySamples(x, c, op);
  });
  ThrowIfStopped(code);
  // An error while judging means "not implied", so the callers leave their node alone.
  return code == 0 && implied;
}

// Replaces abs, signum or arg of a decided argument; sign_op says which. At a known sign abs gives
// x or -x, signum 1 or -1, arg 0 or a half turn. When >= 0 and <= 0 can both be shown, the first
// wins. An undecided product is split factor by factor: under x > 0, abs(x·y) becomes x·abs(y).
ExprNode* CasWithSignFunction(ExprNode* e, const ExprNode* c, int sign_op, bool* changed) {
  const Visit visit = [&](ExprNode* n, bool* replaced) -> ExprNode* {
    if (!IsUnary(n, sign_op)) return n;
    const ExprNode* x = CasFirst(n);
    const bool up = NonNegative(x, c);
    if (up || NonPositive(x, c)) {
      *replaced = true;
      ExprNode* arg = CasTakeFirstArg(n);
      if (sign_op == kOpAbsolute) return up ? arg : Negated(arg);
      CasFreeTree(arg);
      if (sign_op == kOpSignum) return up ? CasMakeOne() : CasMakeMinusOne();
      return up ? CasMakeZero() : HalfTurn();
    }
    if (x->op != kOpProduct) return n;
    // Factor by factor: the decided ones leave the function.
    std::vector<ExprNode*> known, undecided;
    // Turned over at each factor known to be <= 0, so at the end it tells whether an odd number of
    // them was pulled out.
    bool negative = false;
    for (ExprNode* f : CasArgVector(x)) {
      if (NonNegative(f, c)) {
        known.push_back(sign_op == kOpAbsolute ? CasCopyTree(f) : CasMakeOne());
      } else if (NonPositive(f, c)) {
        known.push_back(sign_op == kOpAbsolute ? Negated(CasCopyTree(f)) : CasMakeMinusOne());
        negative = !negative;
      } else {
        undecided.push_back(CasCopyTree(f));
      }
    }
    // Nothing can leave the function, so the copies are dropped and the node stays; building a new
    // one would report a change and keep the rounds going.
    if (known.empty()) {
      for (ExprNode* u : undecided) CasFreeTree(u);
      return n;
    }
    *replaced = true;
    // Both lists hold copies, so the node can go now. x pointed into it and must not be read from
    // here on.
    CasFreeTree(n);
    // For abs this is the product of the absolute values pulled out; for signum and arg it is a
    // product of 1 and -1 and so carries the sign alone.
    ExprNode* k = CasEval(Product(known));
    if (undecided.empty()) {
      if (sign_op != kOpArgument) return k;
      const bool one = CasIsOne(k);
      CasFreeTree(k);
      return one ? CasMakeZero() : HalfTurn();
    }
    ExprNode* u = Product(undecided);
    if (sign_op == kOpAbsolute) return CasMakeBinary(kOpProduct, k, CasMakeUnary(kOpAbsolute, u));
    CasFreeTree(k);
    if (sign_op == kOpSignum) {
      ExprNode* s = CasMakeUnary(kOpSignum, u);
      return negative ? Negated(s) : s;
    }
    // Positive factors do not alter the angle, but a negative one may not simply be dropped, so
    // its sign moves inside: under x < 0, arg(x·y) becomes arg(-y).
    return CasMakeUnary(kOpArgument, negative ? Negated(u) : u);
  };
  return TopDown(e, visit, changed);
}

// Works for Re, Im and conjugate alike: on an argument taken as real the imaginary part is 0, and
// the other two return the argument itself. No sign has to be known, only that CasSignDecidable
// accepts the argument.
ExprNode* CasWithComplexPart(ExprNode* e, const ExprNode* c, int part_op, bool* changed) {
  const Visit visit = [&](ExprNode* n, bool* replaced) -> ExprNode* {
    if (!IsUnary(n, part_op) || !CasSignDecidable(CasFirst(n), c)) return n;
    *replaced = true;
    if (part_op == kOpIm) {
      CasFreeTree(n);
      return CasMakeZero();
    }
    return CasTakeFirstArg(n);
  };
  return TopDown(e, visit, changed);
}

// Splits (num/den)^q into num^q/den^q for a constant q that is not an integer, provided the sign
// of den is known. Under x > 0, (y/x)^(1/2) becomes y^(1/2)/x^(1/2). Under x < 0 both parts are
// negated first, giving (-y)^(1/2)/(-x)^(1/2), since the rule needs a denominator that is not
// negative.
ExprNode* CasWithSplitPower(ExprNode* e, const ExprNode* c, bool* changed) {
  const bool complex = CasGetComplexAllowed() != 0;
  const Visit visit = [&](ExprNode* n, bool* replaced) -> ExprNode* {
    if (!IsPower(n)) return n;
    const ExprNode* base = CasGetArg(n, 0);
    const ExprNode* exponent = CasGetArg(n, 1);
    if (IsIntegerLeaf(exponent) || !CasIsConstantExpr(exponent)) return n;
    if (base->op != kOpProduct && !IsPower(base)) return n;
    ExprNode *num = nullptr, *den = nullptr;
    CasSplitNumDen(CasCopyTree(base), &num, &den);
    // A denominator of 1 is left out on purpose: there is nothing to split, and a rewrite would
    // fire again in each round.
    const bool denNonNeg = !CasIsOne(den) && NonNegative(den, c);
    const bool denNonPos = !CasIsOne(den) && !denNonNeg && NonPositive(den, c);
    if (!denNonNeg && !denNonPos) {
      CasFreeTree(num);
      CasFreeTree(den);
      return n;
    }
    // Each power gets its own copy of the exponent, because it is used up to three times and still
    // belongs to n.
    auto pow = [&](ExprNode* b) { return CasMakePowerNode(b, CasCopyTree(exponent)); };
    auto over = [](ExprNode* a, ExprNode* b) { return CasMakeBinary(kOpDivide, a, b); };
    const bool oddRoot = FractionWithOddDenominator(exponent);
    ExprNode* result = nullptr;
    if (denNonNeg) {
      // The quotient is <= 0 here. Complex mode takes out (-1)^q, real mode keeps the sign inside
      // an odd root, and any other real exponent yields the non-real error, for which num and den
      // are freed because no result holds them.
      if (NonPositive(num, c)) {
        if (complex)
          result = over(CasMakeBinary(kOpProduct, pow(CasMakeMinusOne()), pow(NegatedDistributed(num))), pow(den));
        else if (oddRoot)
          result = over(pow(num), pow(den));
        else
          result = (CasFreeTree(num), CasFreeTree(den), CasMakeError(kCasNonReal));
      } else {
        result = over(pow(num), pow(den));
      }
    } else {
      // The mirror case, again a quotient <= 0, with the minus sign now in the denominator.
      // Complex mode negates den and pays for it with the factor (-1)^q.
      if (NonNegative(num, c)) {
        if (complex)
          result = over(CasMakeBinary(kOpProduct, pow(CasMakeMinusOne()), pow(num)), pow(NegatedDistributed(den)));
        else if (oddRoot)
          result = over(pow(num), pow(den));
        else
          result = (CasFreeTree(num), CasFreeTree(den), CasMakeError(kCasNonReal));
      } else {
        result = over(pow(NegatedDistributed(num)), pow(NegatedDistributed(den)));
      }
    }
    // Freed only now, since the pow helper was still copying the exponent out of it.
    CasFreeTree(n);
    *replaced = true;
    return result;
  };
  return BottomUp(e, visit, changed);
}

// Settles 0^q by the strict sign of q: 0 for a positive exponent, infinity for a negative one.
// When c only gives q >= 0 the power stays, as q = 0 is not excluded.
ExprNode* CasWithZeroPower(ExprNode* e, const ExprNode* c, bool* changed) {
  const Visit visit = [&](ExprNode* n, bool* replaced) -> ExprNode* {
    if (!IsPower(n) || !CasIsZero(CasGetArg(n, 0))) return n;
    const ExprNode* exponent = CasGetArg(n, 1);
    if (Positive(exponent, c)) {
      *replaced = true;
      CasFreeTree(n);
      return CasMakeZero();
    }
    if (Negative(exponent, c)) {
      *replaced = true;
      CasFreeTree(n);
      return CasMakeInfinity();
    }
    return n;
  };
  return TopDown(e, visit, changed);
}

// Runs two sweeps. The first joins (b^p)^q into b^(p·q) when b >= 0, and for b <= 0 into
// (-b)^(p·q)·((-1)^p)^q, since joining the exponents directly could pick another branch:
// ((-1)^2)^(1/2) is 1, while (-1)^(2·1/2) is -1. The second takes the sign out of the remaining
// nonpositive bases that contain the name of c.
ExprNode* CasWithPowerOfPower(ExprNode* e, const ExprNode* c, bool first_pass, bool* changed) {
  const Visit inner = [&](ExprNode* n, bool* replaced) -> ExprNode* {
    if (!IsPower(n) || !IsPower(CasGetArg(n, 0))) return n;
    const ExprNode* b = CasGetArg(CasGetArg(n, 0), 0);
    const ExprNode* p = CasGetArg(CasGetArg(n, 0), 1);
    const ExprNode* q = CasGetArg(n, 1);
    if (CasContainsOp(p, kOpInfinity) || p->op == kOpInfinity) return n;
    // The exponents may be multiplied only for a real inner exponent or an integer outer one.
    if (!CasSignDecidable(p, c) && !IsIntegerLeaf(q)) return n;
    // The sign factor ((-1)^p)^q built below has this very shape. Taking it up again in later
    // passes would reproduce it without end, so base -1 is admitted in the first pass alone.
    if (!first_pass && CasIsMinusOne(b)) return n;
    const bool up = NonNegative(b, c);
    if (!up && !NonPositive(b, c)) return n;
    ExprNode *inside = nullptr, *qq = nullptr;
    CasSplitBinary(n, &inside, &qq);
    ExprNode *bb = nullptr, *pp = nullptr;
    CasSplitBinary(inside, &bb, &pp);
    *replaced = true;
    // Built from copies, because the branch for b <= 0 still needs pp and qq for the sign factor.
    ExprNode* pq = CasMakeBinary(kOpProduct, CasCopyTree(pp), CasCopyTree(qq));
    if (up) {
      CasFreeTree(pp);
      CasFreeTree(qq);
      return CasMakePowerNode(bb, pq);
    }
    ExprNode* sign = CasMakePowerNode(CasMakePowerNode(CasMakeMinusOne(), pp), qq);
    return CasMakeBinary(kOpProduct, CasMakePowerNode(NegatedDistributed(bb), pq), sign);
  };
  e = TopDown(e, inner, changed);
  // A base of known sign other than 1 under c: b^q as s^q·(b/s)^q.
  const ExprNode* v = CasGetArg(c, 0);
  const Visit split = [&](ExprNode* n, bool* replaced) -> ExprNode* {
    if (!IsPower(n) || !CasContainsTree(v, CasGetArg(n, 0)) || CasIsMinusOne(CasGetArg(n, 0))) return n;
    const ExprNode* b = CasGetArg(n, 0);
    // The bare name is left as it is, and so is a base that can also be shown >= 0. After the
    // split the new base is -b, which is no longer nonpositive in general, so the next round does
    // not split it again.
    if (CasTreesEqual(b, v) || !NonPositive(b, c) || NonNegative(b, c)) return n;
    ExprNode *base = nullptr, *q = nullptr;
    CasSplitBinary(n, &base, &q);
    *replaced = true;
    return CasMakeBinary(kOpProduct, CasMakePowerNode(CasMakeMinusOne(), CasCopyTree(q)),
                         CasMakePowerNode(NegatedDistributed(base), q));
  };
  return TopDown(e, split, changed);
}

// Turns ln(b^p) into p·ln(b) when b > 0 and p counts as real; a two-argument logarithm keeps its
// base. In real mode a logarithm of an argument known to be negative becomes an error node, which
// CasWithRewrite later makes the whole result.
ExprNode* CasWithLogOfPower(ExprNode* e, const ExprNode* c, bool* changed) {
  const bool complex = CasGetComplexAllowed() != 0;
  const Visit visit = [&](ExprNode* n, bool* replaced) -> ExprNode* {
    if (!IsLogNode(n)) return n;
    const ExprNode* a = LogArgument(n);
    if (IsPower(a) && Positive(CasGetArg(a, 0), c) && CasSignDecidable(CasGetArg(a, 1), c)) {
      *replaced = true;
      ExprNode* result = CasMakeBinary(kOpProduct, CasCopyTree(CasGetArg(a, 1)), LogLike(n, CasCopyTree(CasGetArg(a, 0))));
      CasFreeTree(n);
      return result;
    }
    if (!complex && Negative(a, c)) {
      *replaced = true;
      CasFreeTree(n);
      return CasMakeError(kCasNonReal);
    }
    return n;
  };
  return TopDown(e, visit, changed);
}

// Handles the negative bases that CasWithLogOfPower passes over, for integer exponents. Under x <
// 0, ln(x^2) becomes 2·ln(-x), and ln(x^3) becomes 3·ln(-x) + ln(-1), because x^3 is itself
// negative.
ExprNode* CasWithLogOfIntegerPower(ExprNode* e, const ExprNode* c, bool* changed) {
  const Visit visit = [&](ExprNode* n, bool* replaced) -> ExprNode* {
    if (!IsLogNode(n)) return n;
    const ExprNode* a = LogArgument(n);
    if (!IsPower(a) || !IsIntegerLeaf(CasGetArg(a, 1))) return n;
    const ExprNode* b = CasGetArg(a, 0);
    // Plain numeric bases are left alone; only those that contain a kOpConstN node go on to the
    // sign test.
    if ((b->flags & kNodeNumeric) && !CasContainsOp(b, kOpConstN)) return n;
    if (!Negative(b, c)) return n;
    ExprNode* minusB = IsUnary(b, kOpNegate) ? CasCopyTree(CasFirst(b))
                       : IsNameLike(b)      ? CasMakeUnaryPlain(kOpNegate, CasCopyTree(b))
                                            : CasDistributeProduct(CasMakeMinusOne(), CasCopyTree(b));
    const ExprNode* k = CasGetArg(a, 1);
    const bool odd = BigIntTestBit(CasLeafBigInt(k), 0);
    ExprNode* result = CasMakeBinary(kOpProduct, CasCopyTree(k), LogLike(n, minusB));
    if (odd) result = CasMakeBinary(kOpSum, result, LogLike(n, CasMakeMinusOne()));
    CasFreeTree(n);
    *replaced = true;
    return result;
  };
  return TopDown(e, visit, changed);
}

// Looks for a node that cannot be real under c: an explicit complex number, a negative base under
// an unsuitable numeric exponent, a negative argument or base of a logarithm, or an inverse
// function outside its real range. Only a proven violation counts, so an undecided sign reports
// nothing. The expression is borrowed.
bool CasBecomesNonReal(const ExprNode* e, const ExprNode* c) {
  return CasFindNode(e, [&](const ExprNode* n) {
    if (n->op == kOpComplex || n->op == kOpImaginary) return true;
    if (IsPower(n)) {
      const ExprNode* exponent = CasGetArg(n, 1);
      const bool numeric = (exponent->flags & kNodeNumeric) || CasIsNumber(exponent);
      // With x < 0, x^(1/2) is reported while x^(1/3) and x^3 pass, as their values stay real.
      const bool allowed = IsIntegerLeaf(exponent) || exponent->op == kOpConstN || FractionWithOddDenominator(exponent);
      return numeric && !allowed && Negative(CasGetArg(n, 0), c);
    }
    if (IsLogNode(n)) {
      if (Negative(LogArgument(n), c)) return true;
      return n->op == kOpLog && n->argc == 2 && Negative(CasFirst(n), c);
    }
    if (IsUnary(n, kOpArcSin) || IsUnary(n, kOpArcCos) || IsUnary(n, kOpArcTanh)) {
      // The real range -1..1 is tested by the signs of x - 1 and x + 1. They are evaluated first
      // because CasSignDecidable turns down a raw subtraction node.
      ExprNode* above = CasEval(CasMakeBinary(kOpSubtract, CasCopyTree(CasFirst(n)), CasMakeOne()));
      ExprNode* below = CasEval(CasMakeBinary(kOpSum, CasCopyTree(CasFirst(n)), CasMakeOne()));
      const bool out = Positive(above, c) || Negative(below, c);
      CasFreeTree(above);
      CasFreeTree(below);
      return out;
    }
    if (IsUnary(n, kOpArcCosh)) {
      // arccosh is real from 1 upwards, so x - 1 < 0 is the only way out of its range.
      ExprNode* shifted = CasEval(CasMakeBinary(kOpSubtract, CasCopyTree(CasFirst(n)), CasMakeOne()));
      const bool out = Negative(shifted, c);
      CasFreeTree(shifted);
      return out;
    }
    return false;
  });
}

ExprNode* CasWithRefuseNonReal(ExprNode* e, const ExprNode* c) {
  if (!CasIsErrorNode(e) && CasBecomesNonReal(e, c)) return CasErrorFree1(e, kCasNonReal);
  return e;
}

// Runs the rewrites in a fixed order, round after round, since one may open the way for another: a
// power split in this round can have its abs argument or logarithm decided in the next. It stops
// at a quiet round, at an error or at kCasWithMaxPasses. *changed is set but never cleared, so the
// caller must initialise it.
ExprNode* CasWithRewrite(ExprNode* e, const ExprNode* c, bool* changed) {
  const bool complex = CasGetComplexAllowed() != 0;
  for (int pass = 0; pass < kCasWithMaxPasses && !CasIsErrorNode(e); ++pass) {
    bool round = false;
    for (int op : {kOpAbsolute, kOpSignum, kOpArgument}) e = CasWithSignFunction(e, c, op, &round);
    if (complex)
      for (int op : {kOpRe, kOpIm, kOpConjg}) e = CasWithComplexPart(e, c, op, &round);
    e = CasWithSplitPower(e, c, &round);
    e = CasWithZeroPower(e, c, &round);
    // Only the first pass may take up base -1. The rule is skipped in real mode.
    if (complex) e = CasWithPowerOfPower(e, c, pass == 0, &round);
    e = CasWithLogOfPower(e, c, &round);
    e = CasWithLogOfIntegerPower(e, c, &round);
    // A rewrite that found the expression non-real left error 17 in it.
    if (!CasIsErrorNode(e) && CasFindNode(e, [](const ExprNode* n) { return CasIsErrorCode(n, kCasNonReal); }))
      e = CasErrorFree1(e, kCasNonReal);
    if (!round) break;
    *changed = true;
    // Nodes above a rewritten one may still be marked as evaluated, and a later evaluation would
    // then pass over them.
    CasClearEvaluated(e);
  }
  // Done after the rounds, so that it judges the final form; in complex mode a non-real value is a
  // valid answer.
  if (!complex && !CasIsErrorNode(e)) e = CasWithRefuseNonReal(e, c);
  return e;
}

// Decides signum(x) by solving x > 0 and then x < 0 for the first name in c, and checking whether
// c lies inside a solution. For signum(x - 1) under x > 2 the solution x > 1 adds nothing to c, so
// the answer is 1. Returns null when neither sign is established; both arguments are borrowed.
ExprNode* CasWithSignum(const ExprNode* e, const ExprNode* c) {
  if (!IsUnary(e, kOpSignum)) return nullptr;
  ExprNode* v = CasFirstVarName(c);
  if (!v) return nullptr;
  // The inequalities are solved over the reals; the scope object puts the complex setting back on
  // every way out.
  CasSwitchScope<CasGetComplexAllowed, CasSetComplexAllowed> real(0);
  ExprNode* result = nullptr;
  const int code = CasGuarded([&] {
    ExprNode* normal = CasNormalizeRelations(CasCopyTree(c));
    for (int op : {kOpGreater, kOpLess}) {
      ExprNode* relation = CasMakeBinary(op, CasCopyTree(CasFirst(e)), CasMakeZero());
      ExprNode* solutions = CasSolveInequality(relation, v);
      bool found = false;
      auto tryOne = [&](const ExprNode* s) {
        if (found || CasIsErrorNode(s)) return;
        ExprNode* both = CasLogicAnd(CasCopyTree(s), CasCopyTree(normal));
        // Joining the solution with c leaves c unchanged exactly when c is contained in it. One
        // member of a list of solutions is enough.
        found = CasConditionsEquivalent(both, normal);
        CasFreeTree(both);
      };
      if (solutions->op == kOpList) CasForEachArg(solutions, tryOne);
      else tryOne(solutions);
      CasFreeTree(solutions);
      if (found) {
        result = op == kOpGreater ? CasMakeOne() : CasMakeMinusOne();
        break;
      }
    }
    CasFreeTree(normal);
  });
  CasFreeTree(v);
  // Comes after the name is freed, since a break or stop leaves the function here.
  ThrowIfStopped(code);
  if (code != 0) {
    CasFreeTree(result);
    return nullptr;
  }
  return result;
}

// Gives a value for v at the end of the interval, moved 1/10 inwards when the relation is strict
// and the bound an integer: v > 2 gives 21/10 and v < 3 gives 29/10. Other bounds are copied as
// they are. The result belongs to the caller and is null when neither side is v.
ExprNode* CasNudgeBound(const ExprNode* relation, const ExprNode* v) {
  const ExprNode* bound = BoundOf(relation, v);
  if (!bound) return nullptr;
  const bool strict = relation->op == kOpLess || relation->op == kOpGreater;
  if (!strict || bound->op != kOpInteger) return CasCopyTree(bound);
  // v > b or b < v: the interval lies above the bound.
  const bool vLeft = CasTreesEqual(CasGetArg(relation, 0), v);
  // Holds for both ways of writing: in 5 > v the operator is "greater" but v stands on the right,
  // so the test is false and the bound moves down to 49/10.
  const bool above = (relation->op == kOpGreater) == vLeft;
  ExprNode* tenth = CasMakeBinary(kOpFraction, CasMakeOne(), CasIntegerFromShort(10));
  return CasEval(CasMakeBinary(above ? kOpSum : kOpSubtract, CasCopyTree(bound), tenth));
}

// Evaluates the integer part at both ends of a two-sided condition and returns the value when they
// agree. Under x > 2 and x < 3 the ends are 21/10 and 29/10, both giving 2; the unmoved bound 3
// would give 3 and spoil the match. Null means no answer, and e stays with the caller.
ExprNode* CasWithIntegerPart(const ExprNode* e, const ExprNode* c) {
  if (!IsUnary(e, kOpInt) && !IsUnary(e, kOpIntg)) return nullptr;
  if (c->op != kOpAnd || c->argc != 2) return nullptr;
  const ExprNode* first = CasGetArg(c, 0);
  const ExprNode* second = CasGetArg(c, 1);
  ExprNode* v = CasFirstVarName(first);
  if (!v) return nullptr;
  ExprNode* lo = CasNudgeBound(first, v);
  ExprNode* hi = CasNudgeBound(second, v);
  ExprNode* result = nullptr;
  if (lo && hi) {
    ExprNode* a = CasSubstituteAndReeval(CasCopyTree(e), v, lo);
    ExprNode* b = CasSubstituteAndReeval(CasCopyTree(e), v, hi);
    // The common value must also be free of v, or the substitution has not settled it.
    if (!CasIsErrorNode(a) && CasTreesEqual(a, b) && !CasContainsTree(v, a)) result = CasCopyTree(a);
    CasFreeTree(a);
    CasFreeTree(b);
  }
  CasFreeTree(lo);
  CasFreeTree(hi);
  CasFreeTree(v);
  return result;
}

// Narrows solutions that carry a kOpConstN node to a two-sided range by handing them to
// CasRangeAppoint. It applies only when each solution is an equation with the same left side and
// both relations bound that side; otherwise e comes back untouched.
ExprNode* CasWithSolutionRange(ExprNode* e, const ExprNode* c) {
  if (c->op != kOpAnd || c->argc != 2 || !CasContainsOp(e, kOpConstN)) return e;
  const ExprNode* first = CasGetArg(c, 0);
  const ExprNode* second = CasGetArg(c, 1);
  const ExprNode* eq = e->op == kOpList && e->argc > 0 ? CasFirst(e) : e;
  if (eq->op != kOpEqual || eq->argc != 2) return e;
  const ExprNode* v = CasGetArg(eq, 0);
  bool allEquations = true;
  if (e->op == kOpList)
    CasForEachArg(e, [&](const ExprNode* x) {
      allEquations = allEquations && x->op == kOpEqual && x->argc == 2 && CasTreesEqual(CasGetArg(x, 0), v);
    });
  // Ends are taken in the order written, so the first relation supplies the lower end and the
  // second the upper one.
  const ExprNode* lo = BoundOf(first, v);
  const ExprNode* hi = BoundOf(second, v);
  if (!allEquations || !lo || !hi) return e;
  // The node takes over e but only copies of the bounds, which still belong to c.
  ExprNode* node = CasNewNode(kOpRangeAppoint, 0);
  CasAppendArg(node, e);
  CasAppendArg(node, CasEval(CasCopyTree(lo)));
  CasAppendArg(node, CasEval(CasCopyTree(hi)));
  return CasRangeAppoint(node);
}
