// Collect by powers of a variable, term lists back to expressions, contents, the collect command.
#include "cas/algebra/collect.h"

#include "cas/algebra/arith.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/kernels.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/poly_gcd.h"
#include "cas/algebra/rational.h"
#include "cas/algebra/term_list.h"
#include "cas/algebra/wrap.h"
#include "cas/calculus/derivatives/num_den.h"
#include "cas/calculus/functions/arg_prep.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/integer_functions.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/printer.h"
#include "cas/core/result_finish.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"

namespace {

// The second of collect's two ops. CasCollect derives g_topLevel from it, which turns on the
// parentheses, the sorting and the final form of the answer.
constexpr int kOpCollectTop = 58;

// Off, only a power whose exponent is flagged numeric counts as a power of the variable.
bool g_anyExponent = false;
// On while the collect command being run is the whole command line.
bool g_topLevel = false;

// Sets the any-exponent switch for one block and puts the earlier value back on every way out, so
// a collection started inside another leaves the outer one's setting as it was.
class AnyExponentScope {
 public:
  explicit AnyExponentScope(bool on) : saved_(g_anyExponent) { g_anyExponent = on; }
  ~AnyExponentScope() { g_anyExponent = saved_; }
  AnyExponentScope(const AnyExponentScope&) = delete;
  AnyExponentScope& operator=(const AnyExponentScope&) = delete;

 private:
  bool saved_;
};

// The exponent of f as a power of v (f freed), or null with f untouched.
ExprNode* PowerOfVariable(ExprNode* f, const ExprNode* v) {
  // With v = x, x^3 gives 3. With the switch off, x^n gives null unless n is flagged numeric, so
  // the whole power then stays in a coefficient. The comparison with v itself comes second and
  // also covers a v that is a power: x^n collected in x^n gives 1.
  if (f->op == kOpPower && f->argc == 2 && CasTreesEqual(CasFirst(f), v) &&
      (g_anyExponent || (CasGetArg(f, 1)->flags & kNodeNumeric) || CasIsNumber(CasGetArg(f, 1)))) {
    ExprNode* base = nullptr;
    ExprNode* e = nullptr;
    CasSplitBinary(f, &base, &e);
    CasFreeTree(base);
    return e;
  }
  if (CasTreesEqual(f, v)) {
    CasFreeTree(f);
    return CasIntegerFromByte(1);
  }
  return nullptr;
}

// A pair is a list of two, exponent first and coefficient second, and owns both trees from here
// on.
ExprNode* MakePair(ExprNode* e, ExprNode* c) {
  ExprNode* pair = CasNewNode(kOpList, 0);
  CasAppendArg(pair, e);
  CasAppendArg(pair, c);
  return pair;
}

// v^e of one pair: null for e = 0 (the factor 1).
ExprNode* VariablePower(const ExprNode* e, const ExprNode* v) {
  if (CasIsZero(e)) return nullptr;
  if (e->op == kOpInteger && CasIsOne(e)) return CasCopyTree(v);
  return CasMakePowerNode(CasCopyTree(v), CasCopyTree(e));
}

ExprNode* PairToTerm(ExprNode* pair, const ExprNode* v) {
  ExprNode* c = CasGetArg(pair, 1);
  ExprNode* power = VariablePower(CasFirst(pair), v);
  ExprNode* out;
  // A zero coefficient removes the term, except beside a power that holds an infinity: 0 times
  // infinity is undefined, not 0.
  if (CasIsZero(c)) {
    const bool infinite = power && CasContainsOp(power, kOpInfinity);
    CasFreeTree(power);
    out = infinite ? CasMakeError(kCasUndefined) : CasIntegerFromByte(0);
  } else if (!power) {
    out = CasCopyTree(c);
  } else if (c->op == kOpInteger && CasIsOne(c)) {
    out = power;
  } else {
    out = CasMul(CasCopyTree(c), power);
  }
  CasFreeTree(pair);
  return out;
}

ExprNode* ListToSum(ExprNode* list, ExprNode* v, bool simplify) {
  // Whatever is not a list, such as an error node from the collection, passes through, and v is
  // still freed because the caller has given it away.
  if (!list || list->op != kOpList) {
    CasFreeTree(v);
    return list;
  }
  if (list->argc == 0) {
    CasFreeTree(list);
    CasFreeTree(v);
    return CasIntegerFromByte(0);
  }
  CasMapArgSlots(list, [v](ExprNode* pair) { return PairToTerm(pair, v); });
  CasFreeTree(v);
  if (list->argc == 1) return CasTakeFirstArg(list);
  list->op = kOpSum;
  // The node was a list until now, so an evaluated mark on it says nothing about the sum it has
  // become.
  list->flags &= static_cast<uint8_t>(~kNodeEvaluated);
  return simplify ? CasSimplifySum(list) : list;
}

// Two real-number exponents by value, others by the tree order: -1 when a goes first (larger).
int CompareExponentsDescending(const ExprNode* a, const ExprNode* b) {
  // CasCompareNumbers answers 1 when the first number is larger and 2 when the second is.
  // Exponents 3 and 1 give 1, turned into -1, and the pair with 3 goes first.
  const ExprNode* ea = CasFirst(a);
  const ExprNode* eb = CasFirst(b);
  if (CasIsRealNumber(ea) && CasIsRealNumber(eb)) {
    const int cmp = CasCompareNumbers(ea, eb);
    return cmp == 1 ? -1 : cmp == 2 ? 1 : 0;
  }
  return -CasCompareTrees(ea, eb);
}

// A name goes before every kernel but an equal name; any other kernel after every name.
ExprNode* KernelsNamesFirst(ExprNode* kernels) {
  // Names are put in front one by one, so the last name to arrive ends up first: {x, sin(x), y}
  // yields y as its first entry. CasCollect takes that first entry as the variable to divide in.
  ExprNode* names = CasNewNode(kOpList, 0);
  ExprNode* others = CasNewNode(kOpList, 0);
  while (kernels->argc > 0) {
    ExprNode* k = CasPopFirstArg(kernels);
    if (k->op == kOpName)
      CasPrependArg(names, k);
    else
      CasAppendArg(others, k);
  }
  CasFreeTree(kernels);
  CasMoveArgs(others, names);
  CasFreeTree(others);
  return names;
}

ExprNode* Held(ExprNode* t) { return g_topLevel ? CasMakeUnaryPlain(kOpParens, t) : t; }

ExprNode* FinishTop(ExprNode* t) {
  t = CasFinalForm(CasSortTerms(t));
  if (t) t->flags |= kNodeKeep;
  return t;
}

}  // namespace

// The switches are separate bits, so a change in either gives another number; both on give 3.
int CasCollectFlags() { return (g_anyExponent ? 1 : 0) | (g_topLevel ? 2 : 0); }

// Later powers of v stay in the coefficient: x·3·x^2 splits into exponent 1 and coefficient 3·x^2.
// Like powers must therefore be merged beforehand, which is why CasCollectInVariable and
// CasCollectAnyPower evaluate and expand first.
ExprNode* CasSplitTermByPower(ExprNode* t, const ExprNode* v) {
  if (t->op == kOpProduct) {
    ExprNode* rest = CasNewNode(kOpProduct, 0);
    ExprNode* exponent = nullptr;
    while (t->argc > 0) {
      ExprNode* f = CasPopFirstArg(t);
      if (!exponent && (exponent = PowerOfVariable(f, v))) continue;
      CasAppendArg(rest, f);
    }
    CasFreeTree(t);
    if (!exponent) {
      // No factor was taken out, so the factors stand as they did in t and the new product is
      // marked evaluated instead of being simplified again.
      rest->flags |= kNodeEvaluated;
      return MakePair(CasIntegerFromByte(0), rest->argc == 1 ? CasTakeFirstArg(rest) : rest);
    }
    // Without the power of v there may be no factor left (coefficient 1), one (taken out of its
    // product) or several, which are simplified because the product has changed.
    ExprNode* c = rest->argc == 0 ? (CasFreeTree(rest), CasIntegerFromByte(1))
                  : rest->argc == 1 ? CasTakeFirstArg(rest)
                                    : CasSimplifyProduct(rest);
    return MakePair(exponent, c);
  }
  if (ExprNode* exponent = PowerOfVariable(t, v)) return MakePair(exponent, CasIntegerFromByte(1));
  return MakePair(CasIntegerFromByte(0), t);
}

// The list must already run from the highest exponent down and hold no exponent twice; the walk
// stops at the first equal or smaller one and so keeps both properties. The first argument is
// reached through the list node itself and the others through cells, hence the separate calls for
// index 0.
ExprNode* CasInsertTermPair(ExprNode* pair, ExprNode* list) {
  ExprCell* prevCell = nullptr;
  ExprCell* curCell = nullptr;
  for (int index = 0; index < list->argc; ++index) {
    ExprNode* cur = index == 0 ? CasFirst(list) : CasCellArg(curCell);
    const int cmp = CasCompareNumeric(CasFirst(pair), CasFirst(cur));
    if (cmp == 0) {
      ExprNode* sum = CasAdd(CasCopyTree(CasGetArg(cur, 1)), CasCopyTree(CasGetArg(pair, 1)));
      CasFreeTree(pair);
      // Coefficients 3 and -3 of the same power add up to the integer 0 and the pair goes. A sum
      // that is a decimal zero does not meet this test and keeps its pair.
      if (sum->op == kOpInteger && CasIsZero(sum)) {
        CasFreeTree(sum);
        if (index == 0)
          CasRemoveFirstArg(list);
        else
          CasRemoveCell(list, curCell);
      } else {
        CasTermSetCoeff(cur, sum);
      }
      return list;
    }
    // Code 1 means that the new exponent is the larger. With any other code the walk goes on, so a
    // pair that is neither equal nor larger anywhere ends at the tail.
    if (cmp == 1) {
      if (index == 0)
        CasPrependArg(list, pair);
      else
        CasInsertArgAfter(list, prevCell, pair);
      return list;
    }
    // While the second argument is looked at, prevCell is still null, which stands for the first
    // argument, as that one has no cell.
    prevCell = curCell;
    curCell = index == 0 ? CasRest(list) : CasCellNext(curCell);
  }
  CasAppendArg(list, pair);
  return list;
}

// For 3·x^2 + x + 2·x the list grows from {2, 3} to {2, 3}, {1, 1}, and the last term turns the
// second pair into {1, 3}. An e of 0 gives the single pair {0, 0}, not an empty list.
ExprNode* CasCollectByPower(ExprNode* e, const ExprNode* v) {
  ExprNode* list = CasNewNode(kOpList, 0);
  if (e->op == kOpSum) {
    while (e->argc > 0) list = CasInsertTermPair(CasSplitTermByPower(CasPopFirstArg(e), v), list);
    CasFreeTree(e);
    return list;
  }
  if (e->op > kOpString && e->argc > 0) {
    CasAppendArg(list, CasSplitTermByPower(e, v));
    return list;
  }
  if (CasTreesEqual(e, v)) {
    CasFreeTree(e);
    CasAppendArg(list, MakePair(CasIntegerFromByte(1), CasIntegerFromByte(1)));
  } else {
    CasAppendArg(list, MakePair(CasIntegerFromByte(0), e));
  }
  return list;
}

ExprNode* CasCollectByPowerNumeric(ExprNode* e, const ExprNode* v) {
  AnyExponentScope off(false);
  return CasCollectByPower(e, v);
}

ExprNode* CasCollectInVariable(ExprNode* e, const ExprNode* v) {
  if (!e || CasIsErrorNode(e)) return e;
  e = CasEvalAndExpand(e);
  // The switch is set after evaluating and expanding, so those steps still run under the caller's
  // setting and only the grouping sees the new one.
  AnyExponentScope off(false);
  return CasCollectByPower(e, v);
}

ExprNode* CasCollectAnyPower(ExprNode* e, const ExprNode* v) {
  if (!e || CasIsErrorNode(e)) return e;
  e = CasEvalAndExpand(e);
  AnyExponentScope on(true);
  return CasCollectByPower(e, v);
}

ExprNode* CasLeadCoeffInVariable(const ExprNode* e, const ExprNode* v) {
  ExprNode* list = CasCollectAnyPower(CasCopyTree(e), v);
  ExprNode* lead = CasPolyExprLeadCoeff(list);
  CasFreeTree(list);
  return lead;
}

ExprNode* CasCollectExpand(ExprNode* e, const ExprNode* v) {
  // An error from the collection comes back as it is, since CasTermListToSum returns anything that
  // is not a list.
  return CasTermListToSum(CasCollectInVariable(e, v), CasCopyTree(v));
}

ExprNode* CasTermListToSum(ExprNode* list, ExprNode* v) { return ListToSum(list, v, true); }

ExprNode* CasTermListToPlainSum(ExprNode* list, ExprNode* v) { return ListToSum(list, v, false); }

ExprNode* CasContentTimesPrimitive(ExprNode* list, ExprNode* v) {
  if (!list || list->op != kOpList || list->argc == 0) {
    CasFreeTree(list);
    CasFreeTree(v);
    return CasIntegerFromByte(0);
  }
  // The list is not empty here, so a first pair exists. The sign is read from a number or from the
  // number in front of a product; any other coefficient counts as not negative.
  const ExprNode* lead = CasTermCoeff(CasFirst(list));
  const bool negate = (CasIsRealNumber(lead) && CasNumberSign(lead) < 0) ||
                      (lead->op == kOpProduct && lead->argc > 0 && CasIsRealNumber(CasFirst(lead)) &&
                       CasNumberSign(CasFirst(lead)) < 0);
  if (negate)
    CasMapArgSlots(list, [](ExprNode* term) {
      CasTermSetCoeff(term, CasDistributeProduct(CasIntegerFromInt(-1), CasCopyTree(CasTermCoeff(term))));
      return term;
    });
  // The content is taken while the list still exists, as the next step consumes it. For -2·x + 4
  // the negated list is 2·x - 4, the content 2 and the sum x - 2, which is negated back: 2·(-x +
  // 2).
  ExprNode* content = CasPolyContent(list);
  ExprNode* sum = CasTermListToSum(list, v);
  if (negate) sum = CasDistributeProduct(CasIntegerFromInt(-1), sum);
  return CasMul(content, sum);
}

// Coefficients 6, -9 and 3 give 3 and become 2, -3 and 1. A single term hands out its coefficient
// with its sign, so -6 gives -6. With several terms, coefficients that are not integers are passed
// over in both loops and stay undivided.
BigInt* CasIntContent(ExprNode* list) {
  const int count = CasPolyTermCount(list);
  if (count == 0) return BigIntFromByte(1);
  if (count == 1) {
    BigInt* c = CasPolyLeadCoeff(list);
    CasPolySetLeadCoeff(list, BigIntFromByte(1));
    return c;
  }
  // The start value 0 is neutral, because the gcd of 0 and a number is that number.
  BigInt* g = BigIntFromByte(0);
  CasTermWalk walk;
  for (ExprNode* t = CasPolyFirstTerm(list, &walk); t; t = CasPolyNextTerm(&walk)) {
    const ExprNode* c = CasTermCoeff(t);
    if (c->op == kOpInteger) g = BigIntGcd(g, BigIntCopy(CasLeafBigInt(c)));
  }
  // A gcd of 0, when no nonzero integer was met, must not be divided by, and a gcd of 1 would
  // change nothing.
  if (BigIntCompareSmall(g, 0) == 0 || BigIntCompareSmall(g, 1) == 0) return g;
  for (ExprNode* t = CasPolyFirstTerm(list, &walk); t; t = CasPolyNextTerm(&walk)) {
    const ExprNode* c = CasTermCoeff(t);
    if (c->op != kOpInteger) continue;
    BigInt* q = BigIntDivMod(BigIntCopy(CasLeafBigInt(c)), BigIntCopy(g), nullptr);
    CasTermSetCoeff(t, CasIntegerFromBigIntTake(q));
  }
  return g;
}

// Pseudo-division gives m·a = q·b + r, so q and r are both divided by m. For x^2 by 2·x + 1 with
// 4·x^2 = (2·x - 1)·(2·x + 1) + 1, both are divided by 4. The division gets a copy of b, because b
// itself is needed as the visible factor.
ExprNode* CasCollectByDivisor(ExprNode* a, ExprNode* b, const ExprNode* k) {
  ExprNode* r = nullptr;
  ExprNode* m = nullptr;
  ExprNode* q = CasPseudoDivideExpr(a, CasCopyTree(b), k, &r, &m);
  if (!CasIsOne(m)) {
    q = CasDiv(q, CasCopyTree(m));
    r = CasDiv(r, CasCopyTree(m));
  }
  CasFreeTree(m);
  q = CasStripAndReeval(q);
  r = CasStripAndReeval(r);
  b = CasStripAndReeval(b);
  if (CasIsZero(q)) {
    CasFreeTree(q);
    CasFreeTree(b);
    return r;
  }
  ExprNode* part;
  if (q->op == kOpInteger && CasIsOne(q)) {
    CasFreeTree(q);
    part = Held(b);
  } else if (q->op == kOpProduct && q->argc >= 2 && CasIsMinusOne(CasFirst(q))) {
    ExprNode* minus = CasPopFirstArg(q);
    ExprNode* rest = q->argc == 1 ? CasTakeFirstArg(q) : q;
    part = CasMakeBinaryPlain(kOpProduct, minus, CasMakeBinaryPlain(kOpProduct, rest, Held(b)));
  } else {
    part = CasMakeBinaryPlain(kOpProduct, q, Held(b));
  }
  if (CasIsZero(r)) {
    CasFreeTree(r);
    return part;
  }
  return CasMakeBinaryPlain(kOpSum, part, r);
}

ExprNode* CasCollect(ExprNode* node) {
  if (node->argc != 2) return node;
  const bool top = node->op == kOpCollectTop;
  // Holds until the next collect of two arguments sets it again; Held and CasCollectFlags read it.
  g_topLevel = top;
  const ExprNode* y = CasGetArg(node, 1);
  if (CasIsRelation(y) || CasIsErrorCode(y, kCasNoSolution) || CasIsErrorCode(y, kCasIdentity))
    return CasFailWithError(node, kCasSyntax);
  if (CasCheckBinaryArgsEq(&node)) return node;
  ExprNode* e = nullptr;
  ExprNode* v = nullptr;
  CasSplitBinary(node, &e, &v);
  // The imaginary unit is let through although it may be a number leaf. Any other number or an
  // infinity has no powers to collect by, and the expression is the answer.
  const bool imaginaryUnit = v->op == kOpImaginary || CasIsImaginaryUnit(v);
  if (v->op == kOpInfinity || (CasIsNumber(v) && !imaginaryUnit)) {
    CasFreeTree(v);
    return e;
  }
  // An expression as second argument is used as a divisor. Collecting x^2 + 2·x + 3 by x + 1
  // divides in x and gives (x + 1)·(x + 1) + 2; the numerator alone is divided and the denominator
  // joins again at the end.
  if (v->op != kOpName) {
    ExprNode* combined = CasCombineNode(e);
    ExprNode* n = nullptr;
    ExprNode* d = nullptr;
    CasSplitNumDen(combined, &n, &d);
    if (!n) n = CasIntegerFromByte(0);
    ExprNode* kernels = KernelsNamesFirst(CasKernels(v));
    if (kernels->argc > 0) {
      ExprNode* k = CasPopFirstArg(kernels);
      CasFreeTree(kernels);
      ExprNode* body = CasCollectByDivisor(CasWrapForFactor(n), CasWrapForFactor(CasCopyTree(v)), k);
      CasFreeTree(k);
      CasFreeTree(v);
      body = CasStripAndReeval(body);
      if (!CasIsOne(d)) body = CasMakeBinaryPlain(kOpProduct, body, CasPow(d, CasIntegerFromInt(-1)));
      else CasFreeTree(d);
      return top ? FinishTop(body) : body;
    }
    // With no kernel in v there is nothing to divide in. The fraction is put together again and
    // goes through the collection by powers like the case of a name.
    CasFreeTree(kernels);
    e = CasEval(CasMul(n, CasPow(d, CasIntegerFromInt(-1))));
  }
  ExprNode* s = CasCollectInVariable(e, v);
  if (CasIsErrorNode(s)) {
    CasFreeTree(v);
    return s;
  }
  if (top) {
    CasSortArgs(s, 1, CompareExponentsDescending);
    CasMapArgSlots(s, [](ExprNode* term) {
      CasTermSetCoeff(term, CasSortTerms(CasCopyTree(CasTermCoeff(term))));
      return term;
    });
  }
  // The plain sum keeps the groups as collected, since no simplifier runs over the finished terms
  // here.
  ExprNode* out = CasTermListToPlainSum(s, v);
  return top ? FinishTop(out) : out;
}
