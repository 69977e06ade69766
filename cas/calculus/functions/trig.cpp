// Sine, cosine and tangent. The handlers try their rules in one fixed order:
// matrix argument, period of an integer constant, argument preparation, a
// quarter turn in a sum, compositions with the inverse functions, complex and
// decimal numbers, an imaginary argument, infinities, the exact tables, and
// last the symmetry rule.
#include "cas/calculus/functions/trig.h"

#include <cstdint>
#include <vector>

#include "cas/algebra/arith.h"
#include "cas/algebra/collect.h"
#include "cas/algebra/complex_forms.h"
#include "cas/algebra/expand.h"
#include "cas/calculus/functions/arg_prep.h"
#include "cas/calculus/functions/matrix_operands.h"
#include "cas/commands/matrix/matrix_literal.h"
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

constexpr int kOpSin = 21, kOpCos = 22, kOpTan = 23;
constexpr int kOpAsin = 24, kOpAcos = 25, kOpAtan = 26;
constexpr int kOpSinh = 27, kOpCosh = 28, kOpTanh = 29;
constexpr int kOpCExpand = 81;
constexpr int kOpRectPair = 118;

ExprNode* Stays(ExprNode* node) {
  node->flags |= kNodeEvaluated;
  return node;
}

ExprNode* Negate(ExprNode* t) { return CasDistributeProduct(CasMakeMinusOne(), t); }

bool IsUnary(const ExprNode* t, int op) { return t && t->op == op && t->argc == 1; }

// The number must come first and pi second, and a decimal factor does not count. Plain pi and zero
// fail this test too, so callers check them separately.
bool IsPiMultiple(const ExprNode* t) {
  if (!t || t->op != kOpProduct || t->argc != 2 || CasGetArg(t, 1)->op != kOpPi) return false;
  const int kind = CasNumberKind(CasGetArg(t, 0));
  return kind == kOpInteger || kind == kOpFraction;
}

bool HoldsName(const ExprNode* t) { return CasContainsOp(t, kOpName); }

// The root is put together as a power node and not computed by CasPow, so table values such as
// 5^(1/2) appear in that form.
ExprNode* Root(ExprNode* t) { return CasMakePowerNode(t, CasMakeHalf()); }
ExprNode* Root(int k) { return Root(CasIntegerFromShort(static_cast<int16_t>(k))); }
ExprNode* Int(int k) { return CasIntegerFromShort(static_cast<int16_t>(k)); }
// a -+ b as a sum made without simplification, flattened and sorted.
ExprNode* PlainSum(ExprNode* a, ExprNode* b, bool minus) {
  return CasMakeSortedFlatNode(kOpSum, a, minus ? Negate(b) : b);
}
ExprNode* SimplifiedSum(ExprNode* a, ExprNode* b, bool minus) { return CasAdd(a, minus ? Negate(b) : b); }

// --- The exact tables: one row per denominator, the builders take "minus inside" ---

struct ExactRow {
  // A row gives values for 0 < p < q: the sine as it is, the tangent as a magnitude whose sign
  // CasTanExactValue adds. p and q-p share a sine, so the minus bits come in pairs, 1 and q-1.
  int q;
  uint16_t sinMinus;  // bit |p| set: the inner sign of the sine reads minus
  uint16_t tanMinus;
  ExprNode* (*sine)(bool minus, int p);
  ExprNode* (*tangent)(bool minus);
};

// Bits(1, 4) sets bits 1 and 4, so in row 5 p = 1 and p = 4 take 5 - 5^(1/2) under the root, while
// p = 2 and p = 3 take 5 + 5^(1/2).
constexpr uint16_t Bits(int a, int b) { return static_cast<uint16_t>((1u << a) | (1u << b)); }

constexpr ExactRow kExactRows[] = {
    {2, 0, 0, [](bool, int) { return Int(1); }, [](bool) { return CasMakeInfinity(); }},
    {3, 0, 0, [](bool, int) { return CasMakeSortedFlatNode(kOpProduct, CasMakeHalf(), Root(3)); },
     [](bool) { return Root(3); }},
    {4, 0, 0, [](bool, int) { return CasPow(Int(2), CasMakeMinusHalf()); }, [](bool) { return Int(1); }},
    {5, Bits(1, 4), Bits(1, 4),
     [](bool minus, int) { return CasDiv(CasMul(Root(2), Root(SimplifiedSum(Int(5), Root(5), minus))), Int(4)); },
     [](bool minus) { return Root(SimplifiedSum(Int(5), CasMul(Int(2), Root(5)), minus)); }},
    {6, 0, 0, [](bool, int) { return CasMakeHalf(); }, [](bool) { return CasPow(Int(3), CasMakeMinusHalf()); }},
    {8, Bits(1, 7), Bits(1, 7), [](bool minus, int) { return CasDiv(Root(PlainSum(Int(2), Root(2), minus)), Int(2)); },
     [](bool minus) { return SimplifiedSum(Root(2), Int(1), minus); }},
    {10, 0, Bits(1, 9),
     [](bool, int p) {
       // The two sines of this row differ in the order of their terms and not just in a sign, so p
       // decides here and sinMinus is 0. p = 1 and 9 give (5^(1/2) - 1)/4, p = 3 and 7 give (1 +
       // 5^(1/2))/4.
       return p == 1 || p == 9 ? CasDiv(SimplifiedSum(Root(5), Int(1), true), Int(4))
                               : CasDiv(SimplifiedSum(Int(1), Root(5), false), Int(4));
     },
     [](bool minus) {
       return CasDiv(CasMul(Root(5), Root(SimplifiedSum(Int(5), CasMul(Int(2), Root(5)), minus))), Int(5));
     }},
    {12, Bits(1, 11), Bits(1, 11),
     [](bool minus, int) { return CasDiv(CasMul(Root(2), PlainSum(Root(3), Int(1), minus)), Int(4)); },
     [](bool minus) { return SimplifiedSum(Int(2), Root(3), minus); }},
};

const ExactRow* RowOf(int q) {
  for (const ExactRow& row : kExactRows)
    if (row.q == q) return &row;
  return nullptr;
}

// p and q of a reduced argument (p/q)·pi with a table row; false otherwise.
bool TableAngle(const ExprNode* x, int* p, const ExactRow** row) {
  if (!IsPiMultiple(x)) return false;
  const ExprNode* k = CasGetArg(x, 0);
  // Whole multiples of pi do not pass here; the exact-value functions deal with 0 and pi before
  // they ask for a row.
  if (CasNumberKind(k) != kOpFraction) return false;
  const BigInt* num = CasLeafBigInt(CasGetArg(k, 0));
  const BigInt* den = CasLeafBigInt(CasGetArg(k, 1));
  // The size is checked on the big integer, so a large denominator is refused before it is
  // converted to int. Those up to 12 without a row, such as 7, are refused after the lookup.
  if (BigIntCompareMagnitudeInt(den, 12) == 1) return false;
  const int q = BigIntToInt(den);
  *row = RowOf(q);
  if (!*row) return false;
  *p = BigIntToInt(num);
  // The argument has to be reduced beforehand: 7/5 is refused, while its reduced form -3/5 is
  // accepted. The bound |p| < q also keeps the callers' shifts into the 16-bit masks within 11.
  return *p != 0 && *p > -q && *p < q;
}

bool IsZeroOrPi(const ExprNode* x) { return x->op == kOpPi || (CasIsNumber(x) && CasIsZero(x)); }

// --- Decimal kernels ---

using Kernel = DecimalNumber (*)(DecimalNumber, int*);

ExprNode* DecimalFunction(ExprNode* x, Kernel kernel, bool tangent) {
  // Anything but a decimal goes back unchanged. A failing kernel yields an error node with its
  // code, except that an undefined tangent, a pole, becomes infinity.
  if (!x || x->op != kOpDecimal) return x;
  int code = 0;
  const DecimalNumber value = kernel(CasLeafDecimal(x), &code);
  CasFreeTree(x);
  if (code == 0) return CasDecimalLeaf(value);
  if (tangent && code == kCasUndefined) return CasMakeInfinity();
  return CasMakeError(code);
}

// --- The frame shared by the three handlers ---

struct TrigRules {
  int op;
  int inverseOp;
  int hyperbolicOp;
  bool timesI;  // f(i·y) = i·g(y)
  Kernel kernel;
};

// The constn node of smallest index by the engine's tree order, or null.
const ExprNode* SmallestIntegerConstant(const ExprNode* t) {
  // The walk uses its own stack, not recursion. A constant found is not searched further, and on a
  // tie the one met first is kept.
  const ExprNode* best = nullptr;
  std::vector<const ExprNode*> stack{t};
  while (!stack.empty()) {
    const ExprNode* n = stack.back();
    stack.pop_back();
    if (!n) continue;
    if (n->op == kOpConstN) {
      if (!best || CasCompareTrees(n, best) < 0) best = n;
      continue;
    }
    if (n->op <= kOpString || n->op == kOpDecimal) continue;
    CasForEachArg(n, [&](const ExprNode* a) { stack.push_back(a); });
  }
  return best;
}

// The old argument is freed before x is stored, so x must be a separate tree and not a part of the
// old one. The numeric flag is worked out again because it depends on the argument.
ExprNode* WithArgument(ExprNode* node, ExprNode* x) {
  CasFreeTree(CasFirst(node));
  CasSetArgAt(node, 0, x);
  CasUpdateNumericFlag(node);
  return node;
}

// sin(rest) and friends after a quarter turn was removed from a sum.
ExprNode* QuarterTurn(int op, int code, ExprNode* rest) {
  // The codes come from CasPiTermCode: 1 a term that reduced to zero, 2 pi, 3 -pi, 4 pi/2, 5
  // -pi/2. So sin(x + pi/2) is cos(x) and cos(x + pi/2) is -sin(x). The tangent has period pi and
  // ignores codes 1 to 3; either quarter turn gives -1/tan(x).
  auto call = [](int f, ExprNode* u) { return CasEvalDispatch(CasMakeUnary(f, u)); };
  switch (op) {
    case kOpSin:
      if (code == 1) return call(kOpSin, rest);
      if (code == 2 || code == 3) return Negate(call(kOpSin, rest));
      if (code == 4) return call(kOpCos, rest);
      return Negate(call(kOpCos, rest));
    case kOpCos:
      if (code == 1) return call(kOpCos, rest);
      if (code == 2 || code == 3) return Negate(call(kOpCos, rest));
      if (code == 4) return Negate(call(kOpSin, rest));
      return call(kOpSin, rest);
    default:
      if (code <= 3) return call(kOpTan, rest);
      return CasEval(CasDiv(CasMakeMinusOne(), call(kOpTan, rest)));
  }
}

// The compositions with the inverse functions other than f's own: the value,
// the node freed; null (the node untouched) when x is no such function.
ExprNode* InverseComposition(int op, ExprNode* node) {
  const ExprNode* x = CasFirst(node);
  const int inner = x->op;
  const bool wanted = (op == kOpSin && (inner == kOpAcos || inner == kOpAtan)) ||
                      (op == kOpCos && (inner == kOpAsin || inner == kOpAtan)) ||
                      (op == kOpTan && (inner == kOpAsin || inner == kOpAcos));
  if (!wanted || x->argc != 1) return nullptr;
  // u is copied out first because x lives inside node, which is freed next. From here on a value
  // is always returned.
  ExprNode* u = CasCopyTree(CasFirst(x));
  CasFreeTree(node);
  const bool named = HoldsName(u);
  auto cexpand = [](ExprNode* t) { return CasMakeUnaryEval(kOpCExpand, t); };
  auto square = [](ExprNode* t) { return CasPow(t, CasMakeTwo()); };
  if (inner == kOpAtan) {
    // r is (1 + u^2)^(1/2), the hypotenuse of a triangle with legs u and 1, so the sine is u/r and
    // the cosine 1/r. For u = 3/4 r is 5/4, which gives 3/5 and 4/5. Without names in u the parts
    // and the quotient also pass through cExpand.
    ExprNode* r = CasPow(CasAdd(CasMakeOne(), square(CasCopyTree(u))), CasMakeHalf());
    if (op == kOpSin) return named ? CasDiv(u, r) : cexpand(CasDiv(cexpand(u), cexpand(r)));
    CasFreeTree(u);
    return named ? CasPow(r, CasMakeMinusOne()) : cexpand(CasPow(cexpand(r), CasMakeMinusOne()));
  }
  if (op != kOpTan) {
    // sin(arccos u) = cos(arcsin u) = (1 - u^2)^(1/2), u in cExpand when it holds no name.
    if (!named) u = cexpand(u);
    return CasPow(CasSub(CasMakeOne(), square(u)), CasMakeHalf());
  }
  // Here r is the other leg of a triangle with hypotenuse 1. For u = 3/5 r is 4/5, so tan(arcsin
  // u) is 3/4 and tan(arccos u) is 4/3.
  ExprNode* r = CasPow(CasSub(CasMakeOne(), square(CasCopyTree(u))), CasMakeHalf());
  if (inner == kOpAsin) return named ? CasDiv(u, r) : cexpand(CasDiv(cexpand(u), cexpand(r)));
  return named ? CasDiv(r, u) : cexpand(CasDiv(cexpand(r), cexpand(u)));
}

bool IsComplexWithDecimal(const ExprNode* x) {
  return x->op == kOpComplex && x->argc == 2 && CasGetArg(x, 0)->op == kOpDecimal;
}

ExprNode* CosineValue(ExprNode* node);

ExprNode* Trig(ExprNode* node, const TrigRules& rules) {
  if (!node || node->argc != 1 || !CasFirst(node)) return node;
  CasDepthGuard guard;
  const int op = rules.op;
  // 1. A matrix is a matrix function.
  if (CasFirst(node)->op == kOpMatrix) return CasMatrixFunction(node);
  // 2. A whole period of an integer constant.
  node = CasTrigPeriodReduce(node);
  // 3. f(f⁻¹(u)) = u, lists, equations and refused kinds.
  if (CasCheckUnaryArgInverse(&node, rules.inverseOp)) return node;
  // x is read only now because the steps above may have replaced the node or its argument. Each
  // later step that changes the argument has to read x again for the same reason.
  ExprNode* x = CasFirst(node);
  // The tangent's exact values come before the quarter turns.
  if (op == kOpTan) {
    // The reduction works on a copy, which becomes the argument when x is a multiple of pi, even
    // if the table has no value for it. A result that is still a tangent node means "no exact
    // value", and the remaining rules go on with it.
    ExprNode* reduced = CasCopyTree(x);
    if (CasReduceMultipleOfPi(&reduced)) {
      node = WithArgument(node, reduced);
      ExprNode* r = CasTanExactValue(node);
      if (!IsUnary(r, kOpTan)) return r;
      node = r;
      x = CasFirst(node);
    } else {
      CasFreeTree(reduced);
    }
  }
  // 4. A quarter turn in a sum.
  if (x->op == kOpSum && !CasGetAssistMode()) {
    // CasRemovePiTerm also reduces multiples of pi that are no quarter turn, so with code 0 the
    // copy still replaces the argument: x + 7/3·pi goes on as x + 1/3·pi.
    ExprNode* sum = CasCopyTree(x);
    if (const int code = CasRemovePiTerm(&sum)) {
      CasFreeTree(node);
      return QuarterTurn(op, code, sum);
    }
    node = WithArgument(node, sum);
    x = CasFirst(node);
  }
  // 5 and 6. Compositions with the other inverse functions.
  if (ExprNode* r = InverseComposition(op, node)) return r;
  // 7. Complex numbers with a decimal part and pair nodes: the rectangular function.
  if (IsComplexWithDecimal(x) || x->op == kOpRectPair) return CasPairToValue(CasComplexExpandNode(node));
  // 8. Decimals.
  if (x->op == kOpDecimal) return DecimalFunction(CasTakeFirstArg(node), rules.kernel, op == kOpTan);
  // 9. An imaginary argument i·y: the hyperbolic function of y.
  {
    ExprNode* y = CasCopyTree(x);
    if (CasDivideOutI(&y)) {
      CasFreeTree(node);
      // sin(i·y) = i·sinh(y) and tan(i·y) = i·tanh(y), but cos(i·y) = cosh(y) without the factor
      // i, which is what timesI tells apart.
      ExprNode* h = CasEvalDispatch(CasMakeUnary(rules.hyperbolicOp, y));
      return rules.timesI ? CasMul(CasMakeI(), h) : h;
    }
    CasFreeTree(y);
  }
  // 10. Infinities.
  if (x->op == kOpInfinity) return CasFailWithError(node, kCasUndefined);
  // 11. The exact tables.
  if (op != kOpTan && CasReduceArgMultipleOfPi(node)) {
    if (op == kOpSin) {
      ExprNode* r = CasSinExactValue(node);
      if (!IsUnary(r, kOpSin)) return r;
      node = r;
    } else {
      node = CosineValue(node);
      if (!IsUnary(node, kOpCos)) return node;
    }
  }
  // 12. Symmetry.
  if (op == kOpCos) {
    // When a symmetry rule answers 0 the node pointer is still valid, and the node is marked as
    // evaluated below and kept.
    if (CasEvenFunctionRule(&node)) return node;
  } else if (CasOddFunctionRule(&node)) {
    return node;
  }
  return Stays(node);
}

// cos(x) = sin(x + pi/2) looked up in the sine table.
ExprNode* CosineValue(ExprNode* node) {
  // For cos(1/3·pi) the shifted argument is 5/6·pi, whose sine is 1/2. The shift is made on a
  // copy, so a failed lookup returns the node with its own argument and no trace of the added
  // pi/2.
  ExprNode* shifted = CasEval(CasAdd(CasCopyTree(CasFirst(node)), CasMakeHalfPi()));
  ExprNode* probe = CasMakeUnary(kOpSin, shifted);
  if (CasReduceArgMultipleOfPi(probe)) {
    ExprNode* r = CasSinExactValue(probe);
    if (!IsUnary(r, kOpSin)) {
      CasFreeTree(node);
      return r;
    }
    // CasSinExactValue consumes its node and hands one back, so probe has to follow the returned
    // pointer before it is freed.
    probe = r;
  }
  CasFreeTree(probe);
  return node;
}

constexpr TrigRules kSinRules{kOpSin, kOpAsin, kOpSinh, true, CasBcdSinChecked};
constexpr TrigRules kCosRules{kOpCos, kOpAcos, kOpCosh, false, CasBcdCosChecked};
constexpr TrigRules kTanRules{kOpTan, kOpAtan, kOpTanh, true, CasBcdTanChecked};

}  // namespace

ExprNode* CasSin(ExprNode* node) { return Trig(node, kSinRules); }
ExprNode* CasCos(ExprNode* node) { return Trig(node, kCosRules); }
ExprNode* CasTan(ExprNode* node) { return Trig(node, kTanRules); }

// Whole turns of 2·pi are taken off until the tree is 0, pi or (r/q)·pi with |r| < q. The answer 1
// means "is a multiple of pi", even if nothing changed. The old tree may be freed, so callers must
// go on with the pointer left in *t.
int CasReduceMultipleOfPi(ExprNode** t) {
  ExprNode* x = *t;
  if (!x) return 0;
  if (IsZeroOrPi(x)) return 1;
  if (!IsPiMultiple(x)) return 0;
  ExprNode* k = CasGetArg(x, 0);
  if (CasNumberKind(k) == kOpInteger) {
    if (BigIntIsSpecial(CasLeafBigInt(k))) return 0;
    // Only the parity matters modulo 2·pi: 4·pi becomes 0, and both 3·pi and -3·pi become pi.
    const bool odd = BigIntTestBit(CasLeafBigInt(k), 0);
    CasFreeTree(x);
    *t = odd ? CasMakePi() : CasMakeZero();
    return 1;
  }
  // p = m·q + r with r of p's sign: k' is r/q for an even m, (r ∓ q)/q for an odd one.
  BigInt* q = BigIntCopy(CasLeafBigInt(CasGetArg(k, 1)));
  BigInt* r = nullptr;
  BigInt* m = BigIntDivMod(BigIntCopy(CasLeafBigInt(CasGetArg(k, 0))), BigIntCopy(q), &r);
  const bool odd = BigIntTestBit(m, 0);
  BigIntFree(m);
  // An odd m leaves half a turn over, which is made up by moving r by q towards the other sign.
  // For 7/5 m = 1 and r = 2, giving (2-5)/5 = -3/5; for -7/5 r = -2, giving 3/5.
  if (odd) r = BigIntIsNegative(r) ? BigIntAdd(r, BigIntCopy(q)) : BigIntSub(r, BigIntCopy(q));
  ExprNode* reduced = CasEvalFraction(CasFractionFromBigInts(r, q));
  CasFreeTree(k);
  if (CasIsZero(reduced)) {
    CasFreeTree(reduced);
    // k is already freed but x still points to it. A fresh 1 takes its place so that freeing x
    // does not free k a second time.
    CasSetArgAt(x, 0, CasMakeOne());
    CasFreeTree(x);
    *t = CasMakeZero();
    return 1;
  }
  CasSetArgAt(x, 0, reduced);
  return 1;
}

int CasReduceArgMultipleOfPi(ExprNode* node) {
  if (!node || node->argc < 1) return 0;
  ExprNode* x = CasFirst(node);
  const int answer = CasReduceMultipleOfPi(&x);
  // The pointer is stored back whatever the answer, because the reduction may have freed the old
  // argument and put a new tree in its place.
  CasSetArgAt(node, 0, x);
  return answer;
}

// The argument must already be reduced by CasReduceMultipleOfPi. Without a table value the node
// itself comes back, so callers recognise failure by a result that is still a sine node.
ExprNode* CasSinExactValue(ExprNode* node) {
  const ExprNode* x = CasFirst(node);
  if (IsZeroOrPi(x)) {
    CasFreeTree(node);
    return CasMakeZero();
  }
  int p = 0;
  const ExactRow* row = nullptr;
  if (!TableAngle(x, &p, &row)) return node;
  // The table is read with |p| and the sign is added at the end, as the sine is odd. For -3/5·pi
  // bit 3 is clear, so the plus form is built and then negated.
  const int a = p < 0 ? -p : p;
  ExprNode* value = row->sine((row->sinMinus >> a) & 1, a);
  CasFreeTree(node);
  return p < 0 ? Negate(value) : value;
}

ExprNode* CasTanExactValue(ExprNode* node) {
  const ExprNode* x = CasFirst(node);
  if (IsZeroOrPi(x)) {
    CasFreeTree(node);
    return CasMakeZero();
  }
  int p = 0;
  const ExactRow* row = nullptr;
  if (!TableAngle(x, &p, &row)) return node;
  const int a = p < 0 ? -p : p;
  ExprNode* value = row->tangent((row->tanMinus >> a) & 1);
  CasFreeTree(node);
  // The infinity of row 2 is returned without a sign, for pi/2 and -pi/2 alike.
  if (value->op == kOpInfinity) return value;
  // Past pi/2 the tangent is negative, and a negative p flips that once more. For 3/4·pi 6 > 4
  // gives -1; for -3/4·pi the two signs cancel and the value is 1.
  bool negative = 2 * a > row->q;
  if (p < 0) negative = !negative;
  return negative ? Negate(value) : value;
}

int CasPiTermCode(ExprNode** term) {
  ExprNode* t = *term;
  if (t->op == kOpPi) return 2;
  if (!IsPiMultiple(t)) return 0;
  // The term is reduced before it is classified, so 5/2·pi counts as pi/2 (code 4) and 3/2·pi as
  // -pi/2 (code 5). This may replace *term, which the caller must store back even when the code is
  // 0.
  CasReduceMultipleOfPi(term);
  t = *term;
  if (t->op == kOpPi) return 2;
  if (CasIsNumber(t) && CasIsZero(t)) return 1;
  if (!IsPiMultiple(t)) return 0;
  const ExprNode* k = CasGetArg(t, 0);
  if (CasIsMinusOne(k)) return 3;
  if (CasIsHalf(k)) return 4;
  if (CasNumberKind(k) == kOpFraction && CasIsMinusOne(CasGetArg(k, 0)) && CasIsIntegerK(CasGetArg(k, 1), 2)) return 5;
  return 0;
}

int CasRemovePiTerm(ExprNode** sum) {
  ExprNode* s = *sum;
  if (!s || s->op != kOpSum) return 0;
  for (int i = 0; i < s->argc; ++i) {
    ExprNode* term = CasGetArg(s, i);
    const int code = CasPiTermCode(&term);
    // Storing comes before the test of the code, since the old term may be gone. Terms passed over
    // therefore keep their reduced form in the sum.
    CasSetArgAt(s, i, term);
    if (code == 0) continue;
    std::vector<ExprNode*> terms = CasTakeArgVector(s);
    CasFreeTree(s);
    // Only the first matching term is removed and the others keep their order. If a single term is
    // left it is returned itself and not as a sum of one: x + pi/2 gives x with code 4.
    ExprNode* rest = CasNewNode(kOpSum, 0);
    for (size_t j = 0; j < terms.size(); ++j) {
      if (static_cast<int>(j) == i)
        CasFreeTree(terms[j]);
      else
        CasAppendArg(rest, terms[j]);
    }
    CasUpdateNumericFlag(rest);
    *sum = rest->argc == 1 ? CasTakeFirstArg(rest) : CasFinishSum(rest);
    return code;
  }
  return 0;
}

ExprNode* CasTrigPeriodReduce(ExprNode* node) {
  if (!node || node->argc != 1 || node->op < kOpSin || node->op > kOpTan) return node;
  const ExprNode* n = SmallestIntegerConstant(CasFirst(node));
  if (!n) return node;
  // n points into the node's argument, so a copy serves as the collecting variable; it is not
  // consumed by the call and is freed at the end.
  ExprNode* constant = CasCopyTree(n);
  ExprNode* collected = CasCollectInVariable(CasCopyTree(CasFirst(node)), constant);
  ExprNode* replacement = nullptr;
  if (collected && collected->op == kOpList && (collected->argc == 1 || collected->argc == 2)) {
    const ExprNode* first = CasGetArg(collected, 0);
    const ExprNode* second = collected->argc == 2 ? CasGetArg(collected, 1) : nullptr;
    // The accepted shape is a list of pairs (power, coefficient): (1, c), optionally followed by
    // (0, rest). The argument then reads c·n + rest; a higher power of the constant fails the test
    // and leaves the node alone.
    const bool shape = first->op == kOpList && first->argc == 2 && CasIsIntegerK(CasGetArg(first, 0), 1) &&
                       (!second || (second->op == kOpList && second->argc == 2 && CasIsZero(CasGetArg(second, 0))));
    if (shape) {
      const ExprNode* c = CasGetArg(first, 1);
      ExprNode* period = node->op == kOpTan ? CasMakePi() : CasMul(CasMakeTwo(), CasMakePi());
      // c must be a whole number of periods, so that any integer n gives whole turns. In
      // cos(2·pi·n + x) c is 2·pi, the quotient is 1 and the argument becomes x.
      ExprNode* turns = CasDiv(CasCopyTree(c), period);
      bool whole = CasIsIntegerValue(turns);
      CasFreeTree(turns);
      // sin(pi·n) is 0 for every integer n, so without a rest half turns are enough for the sine.
      // With a rest they are not, as sin(pi·n + x) changes sign with n.
      if (!whole && node->op == kOpSin && !second) {
        ExprNode* halves = CasDiv(CasCopyTree(c), CasMakePi());
        whole = CasIsIntegerValue(halves);
        CasFreeTree(halves);
      }
      if (whole) replacement = second ? CasCopyTree(CasGetArg(second, 1)) : CasMakeZero();
    }
  }
  CasFreeTree(collected);
  CasFreeTree(constant);
  return replacement ? WithArgument(node, replacement) : node;
}

int CasOddFunctionRule(ExprNode** node) {
  ExprNode* n = *node;
  ExprNode* x = CasFirst(n);
  // A constant argument of at most 200 nodes is judged by its approximate value, which shows the
  // sign of something like 1 - 5^(1/2) where no minus stands in front. If the value is negative,
  // f(x) becomes -f(-x).
  if (CasIsConstantExpr(x) && CasCountNodes(x) <= 200) {
    ExprNode* value = CasApprox(CasCopyTree(x));
    // An approximation that is no number and equals the argument has told nothing, so the rule
    // gives up and leaves the node as it is.
    const bool decided = CasIsNumber(value) || !CasTreesEqual(value, x);
    const bool negative = decided && CasHasNegativeSign(value);
    CasFreeTree(value);
    if (!decided || !negative) return 0;
    ExprNode* minus = Negate(CasCopyTree(x));
    *node = Negate(CasEvalDispatch(WithArgument(n, minus)));
    return 1;
  }
  ExprNode* pulled = CasPullOutMinusOne(CasCopyTree(x));
  if (pulled->op == kOpProduct && pulled->argc >= 2 && CasIsMinusOne(CasFirst(pulled))) {
    ExprNode* u = CasDropFirstArg(pulled);
    *node = Negate(CasEvalDispatch(WithArgument(n, u)));
    return 1;
  }
  // Even with the answer 0 the node keeps the argument in the form CasPullOutMinusOne gave it; the
  // node pointer itself does not change.
  WithArgument(n, pulled);
  return 0;
}

int CasEvenFunctionRule(ExprNode** node) {
  ExprNode* n = *node;
  ExprNode* pulled = CasPullOutMinusOne(CasCopyTree(CasFirst(n)));
  if (pulled->op == kOpProduct && pulled->argc >= 2 && CasIsMinusOne(CasFirst(pulled))) {
    ExprNode* u = CasDropFirstArg(pulled);
    // The minus is dropped only if what remains has no negative sign of its own; otherwise one
    // minus would just be traded for another. In that case the node keeps its old argument.
    if (!CasHasNegativeSign(u)) {
      // The evaluated mark is cleared because the node gets a new argument and has to be worked
      // out again by the dispatcher.
      n->flags &= static_cast<uint8_t>(~kNodeEvaluated);
      *node = CasEvalDispatch(WithArgument(n, u));
      return 1;
    }
    CasFreeTree(u);
    return 0;
  }
  CasFreeTree(pulled);
  return 0;
}

ExprNode* CasSinDecimal(ExprNode* x) { return DecimalFunction(x, CasBcdSinChecked, false); }
ExprNode* CasCosDecimal(ExprNode* x) { return DecimalFunction(x, CasBcdCosChecked, false); }
// Only the tangent passes true, so an undefined result becomes infinity here, while sine and
// cosine return an error node for any failing code.
ExprNode* CasTanDecimal(ExprNode* x) { return DecimalFunction(x, CasBcdTanChecked, true); }
