// Result finishing: from the engine's working form (signs inside numbers and
// products, no binary minus or division, complex pairs, wrapper ops) to the
// form a user reads.
#include "cas/core/result_finish.h"

#include <vector>

#include "cas/algebra/expand.h"
#include "cas/commands/matrix/matrix_numeric.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/depth_guard.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"
#include "storage/setup_flags.h"

namespace {

constexpr int kOpSignum = 15;
constexpr int kOpGroup = 119;
constexpr int kOpMax = 99;
constexpr int kOpMin = 102;
constexpr int kOpPiecewise = 206;

using Rewrite = ExprNode* (*)(ExprNode*);

bool HasArgs(const ExprNode* t) { return t && t->op > kOpString && t->argc > 0; }
bool Kept(const ExprNode* t) { return (t->flags & kNodeKeep) != 0; }
// The sign and order steps are skipped under plain output, raw results and a kept root.
bool LeaveAsComputed(const ExprNode* t) { return CasGetPlainOutput() || CasGetRawResult() || (t && Kept(t)); }

// fn on every node, arguments first.
ExprNode* BottomUp(ExprNode* t, Rewrite fn, bool skipKept = false) {
  if (!t) return t;
  // A kept node is returned with its whole subtree untouched, not merely skipped itself.
  if (skipKept && Kept(t)) return t;
  CasDepthGuard guard;
  CasMapArgSlots(t, [&](ExprNode* a) { return BottomUp(a, fn, skipKept); });
  return fn(t);
}

// fn on every node, the node before its (new) arguments.
ExprNode* TopDown(ExprNode* t, Rewrite fn) {
  if (!t) return t;
  CasDepthGuard guard;
  t = fn(t);
  // The walk goes on into whatever fn returned, so parts that a rewrite has just built are visited
  // as well. When x^(-2) becomes 1 over x^2, the new divisor is still looked at.
  CasMapArgSlots(t, [&](ExprNode* a) { return TopDown(a, fn); });
  return t;
}

// Hands the arguments to the caller and frees the emptied node. From then on the vector is their
// only holder, so each one must be placed in a new tree or freed.
std::vector<ExprNode*> TakeArgs(ExprNode* n) {
  std::vector<ExprNode*> args;
  CasForEachArg(n, [&](const ExprNode* a) { args.push_back(const_cast<ExprNode*>(a)); });
  CasFreeNodeShallow(n);
  return args;
}

ExprNode* Build(int op, const std::vector<ExprNode*>& args) {
  ExprNode* n = CasNewNode(op, static_cast<int>(args.size()));
  if (args.empty()) return n;
  n->first = CasRefOf(args[0]);
  ExprCell* next = nullptr;
  // The first argument sits in the node and the others in a linked chain, built from the back so
  // that each cell can point to the one after it. For three arguments k takes the values 2 and 1.
  for (size_t k = args.size(); k-- > 1;) {
    auto* cell = static_cast<ExprCell*>(CasAlloc(sizeof(ExprCell)));
    cell->arg = CasRefOf(args[k]);
    cell->next = CasRefOf(next);
    next = cell;
  }
  n->rest = CasRefOf(next);
  // The arguments were linked in directly, so the flag that CasLooksNegative relies on has to be
  // brought up to date here.
  CasUpdateNumericFlag(n);
  return n;
}

// A product of the factors: 1 when none, the factor itself when one.
ExprNode* ProductOf(const std::vector<ExprNode*>& factors) {
  if (factors.empty()) return CasMakeOne();
  if (factors.size() == 1) return factors[0];
  return Build(kOpProduct, factors);
}

ExprNode* ImaginaryUnitName() { return CasNameNode("\xEE\x01"); }

bool IsRealNumberLeaf(const ExprNode* n) {
  return n->op == kOpInteger || n->op == kOpDecimal || n->op == kOpFraction;
}

// Works only while the four order relations have consecutive op numbers. CasMirrorInequality
// depends on the same run, in the order less, greater, less or equal, greater or equal.
bool IsInequality(const ExprNode* n) { return n && n->op >= kOpLess && n->op <= kOpGreaterEqual; }
bool LessType(const ExprNode* n) { return n->op == kOpLess || n->op == kOpLessEqual; }

// --- Sign helpers ---

ExprNode* NegateWrap(ExprNode* t) { return CasMakeUnary(kOpNegate, t); }

ExprNode* SnapLeaf(ExprNode* t) {
  if (t->op != kOpDecimal) return t;
  DecimalNumber x = CasLeafDecimal(t);
  const bool negative = CasBcdSignum(x) < 0;
  // The snapping is applied to the magnitude, so a value close to -1 is treated like one close to
  // 1 and gets its sign back afterwards. Other decimals are returned as the same leaf.
  DecimalNumber magnitude = negative ? CasBcdNegate(x) : x;
  if (!CasBcdSnapToOne(&magnitude)) return t;
  CasFreeTree(t);
  return CasDecimalLeaf(negative ? CasDecimalMinusOne() : CasDecimalOne());
}

// Evaluation multiplies numbers together, so a product of two or more
// integers and integer powers of integers is an integer factorisation: the
// factor command holds it, and once the hold is stripped for storage a later
// preparation of the stored result must neither multiply nor reorder it.
bool IsIntegerFactorisation(const ExprNode* t) {
  if (t->op != kOpProduct || t->argc < 2) return false;
  bool all = true;
  CasForEachArg(t, [&](const ExprNode* f) {
    // For a power with an integer base the exponent is tested in its place; any other power stays
    // itself and fails. So 2^3·5 passes, while x^2·5 does not.
    if (f->op == kOpPower && f->argc == 2) f = CasFirst(f)->op == kOpInteger ? CasGetArg(f, 1) : f;
    all = all && f->op == kOpInteger;
  });
  return all;
}

ExprNode* SortNode(ExprNode* t) {
  // Sorting would move the prime powers of a stored factorisation, so it is returned before the
  // order steps.
  if (IsIntegerFactorisation(t)) return t;
  if (t->op == kOpProduct) {
    // Factors are sorted ascending and terms descending, each with its own comparison; swapping a
    // direction reverses the displayed order.
    CasSortArgs(t, 1, CasCompareFactors);
  } else if (t->op == kOpSum) {
    CasSortArgs(t, -1, CasCompareTerms);
  } else if (t->op == kOpSubtract && t->argc >= 2) {
    std::vector<ExprNode*> args = TakeArgs(t);
    // A difference cannot be reordered as it stands, so each subtracted part is multiplied by -1
    // and the whole becomes a sum: a-b-c turns into a, -1·b and -1·c. Parts that are sums
    // themselves are then flattened into it before sorting.
    for (size_t k = 1; k < args.size(); ++k) args[k] = CasDistributeProduct(CasMakeMinusOne(), args[k]);
    t = Build(kOpSum, args);
    CasFlattenSums(t);
    CasSortArgs(t, -1, CasCompareTerms);
  }
  return t;
}

ExprNode* SortTermsWalk(ExprNode* t) {
  // A kept node ends the walk here, so its whole subtree stays in the stored order.
  if (!HasArgs(t) || Kept(t)) return t;
  CasDepthGuard guard;
  CasMapArgSlots(t, SortTermsWalk);
  return SortNode(t);
}

// Op numbers treated as odd: NormalizeNode takes a minus out of the argument and puts it in front
// of the call.
bool IsOddFunction(int op) {
  return op == 21 || op == 23 || op == 24 || op == 26 || op == 27 || op == 29 || op == 30 || op == 32;
}
// Op numbers treated as even: a minus in the argument is simply dropped.
bool IsEvenFunction(int op) { return op == 16 || op == 22 || op == 28; }

// The leading run of numbers folded into one factor; a lone factor
// unwrapped and a leading 1 dropped. Only nested products are flattened: the
// engine's own flattening would negate sums by their stored order again,
// undoing the signs just settled by their display order.
ExprNode* TidyProduct(ExprNode* t) {
  CasFlattenSameOp(t);
  if (IsIntegerFactorisation(t)) return t;
  std::vector<ExprNode*> args = TakeArgs(t);
  std::vector<ExprNode*> out;
  ExprNode* coefficient = nullptr;
  size_t k = 0;
  // Only the numbers before the first other factor are folded: -1·3·x becomes -3·x. A coefficient
  // of 1 is dropped when something follows and kept when it is all there is, so the product never
  // comes out empty.
  for (; k < args.size() && CasIsNumber(args[k]); ++k)
    coefficient = coefficient ? CasMulNumbers(coefficient, args[k]) : args[k];
  if (coefficient && !(CasIsOne(coefficient) && k < args.size()))
    out.push_back(coefficient);
  else if (coefficient)
    CasFreeTree(coefficient);
  for (; k < args.size(); ++k) out.push_back(args[k]);
  return ProductOf(out);
}

ExprNode* NormalizeNode(ExprNode* t) {
  if (t->op == kOpProduct) {
    int changes = 0;
    CasMapArgSlots(t, [&](ExprNode* f) {
      if ((f->op == kOpSum || f->op == kOpProduct) && CasLooksNegative(f)) {
        ++changes;
        return CasNegateTerm(f);
      }
      return f;
    });
    // Each negated factor contributes one sign and pairs cancel. (-a-b)·(-c-d) becomes (a+b)·(c+d)
    // with nothing added, while 3·(-a-b) gets a -1 that TidyProduct folds into -3·(a+b).
    if (changes % 2) CasPrependArg(t, CasMakeMinusOne());
    return TidyProduct(t);
  }
  if (t->op == kOpPower && t->argc == 2) {
    ExprNode* exponent = CasGetArg(t, 1);
    if (exponent->op != kOpInteger || !CasLooksNegative(CasFirst(t))) return t;
    // Bit 0 is the parity of the exponent. The base is negated either way; an odd exponent hands
    // the sign on, so (-a-b)^3 becomes -1·(a+b)^3 and (-a-b)^2 just (a+b)^2. Exponents that are
    // not integers are left alone, since the sign could not be moved.
    const bool odd = BigIntTestBit(CasLeafBigInt(exponent), 0);
    CasSetArgAt(t, 0, CasNegateTerm(CasFirst(t)));
    return odd ? CasNegateTerm(t) : t;
  }
  if (t->argc == 1 && (IsEvenFunction(t->op) || IsOddFunction(t->op)) && CasLooksNegative(CasFirst(t))) {
    CasSetArgAt(t, 0, CasNegateTerm(CasFirst(t)));
    if (IsOddFunction(t->op)) return CasMakeBinary(kOpProduct, CasMakeMinusOne(), t);
  }
  return t;
}

ExprNode* NormalizeWalk(ExprNode* t) {
  if (!HasArgs(t) || Kept(t)) return t;
  CasDepthGuard guard;
  // Arguments are settled first, so a -1 taken out of an inner call is already in front of it when
  // the enclosing product counts its signs.
  CasMapArgSlots(t, NormalizeWalk);
  return NormalizeNode(t);
}

// --- Complex numbers ---

ExprNode* ComplexDisplayNode(ExprNode* t);

// Takes the pair apart and rebuilds it as ordinary terms with the unit as a name. A zero part
// disappears, and two zero parts give 0. An imaginary part of 1 leaves the bare unit; other values
// become a factor, so 3-2i is 3 + (-2)·i at this stage and the minus is settled later by
// CasSignDisplay.
ExprNode* ComplexNumberDisplay(ExprNode* z) {
  ExprNode* a = CasPopFirstArg(z);
  ExprNode* b = CasTakeFirstArg(z);
  const bool reZero = CasIsZero(a) || CasIsDecimalZero(a);
  const bool imZero = CasIsZero(b) || CasIsDecimalZero(b);
  const bool plain = CasGetPlainOutput() != 0;
  const bool swapped = CasGetTermOrder() != 0;
  if (imZero) {
    CasFreeTree(b);
    if (reZero) {
      CasFreeTree(a);
      return CasMakeZero();
    }
    return a;
  }
  ExprNode* imaginary;
  if (CasIsOne(b)) {
    CasFreeTree(b);
    imaginary = ImaginaryUnitName();
  } else if (CasIsMinusOne(b) && plain) {
    CasFreeTree(b);
    if (reZero) {
      CasFreeTree(a);
      return NegateWrap(ImaginaryUnitName());
    }
    return CasMakeBinary(kOpSubtract, a, ImaginaryUnitName());
  } else {
    imaginary = CasMakeBinary(kOpProduct, b, ImaginaryUnitName());
  }
  if (reZero) {
    CasFreeTree(a);
    return imaginary;
  }
  // The term order setting only decides which part stands first; it does not change the value.
  return swapped ? CasMakeBinary(kOpSum, imaginary, a) : CasMakeBinary(kOpSum, a, imaginary);
}

ExprNode* ComplexDisplayNode(ExprNode* t) {
  // An infinity without a direction has no value to show and becomes the undefined result.
  if (CasIsUnsignedInfinity(t)) {
    CasFreeTree(t);
    return CasNewNode(kOpUndefinedName, 0);
  }
  if (t->op == kOpInfinity && t->argc == 1 && CasFirst(t)->op == kOpComplex) {
    ExprNode* direction = CasTakeFirstArg(t);
    // An infinity in a complex direction is shown as plus infinity times the sign function of that
    // direction.
    ExprNode* sign = CasMakeUnary(kOpSignum, ComplexNumberDisplay(direction));
    return CasMakeBinary(kOpProduct, CasMakePlusInfinity(), sign);
  }
  if (t->op == kOpComplex && t->argc == 2) return ComplexNumberDisplay(t);
  // Arguments have just been rewritten, so a complex number inside a sum is now a sum itself.
  // Flattening turns x+(3+2·i) into the three terms x, 3 and 2·i.
  if (t->op == kOpSum || t->op == kOpProduct) CasFlattenSameOp(t);
  return t;
}

// --- Quotients ---

// The factors of a product split into numerator and denominator.
void SplitProduct(ExprNode* t, std::vector<ExprNode*>& num, std::vector<ExprNode*>& den, bool splitFractions) {
  // For (2/3)·x·(1/y) with splitFractions set, the fraction gives 2 and 3, x goes to the
  // numerator, and the division gives 1 and y. After the ones are removed the numerator is 2, x
  // and the denominator 3, y. Without splitFractions the 2/3 stays one numerator factor.
  for (ExprNode* f : TakeArgs(t)) {
    if (f->op == kOpProduct) {
      SplitProduct(f, num, den, splitFractions);
    } else if (f->op == kOpDivide && f->argc == 2) {
      ExprNode* d = CasPopLastArg(f);
      ExprNode* n = CasTakeFirstArg(f);
      if (n->op == kOpProduct)
        SplitProduct(n, num, den, splitFractions);
      else
        num.push_back(n);
      den.push_back(d);
    } else if (f->op == kOpFraction && splitFractions) {
      ExprNode* d = CasPopLastArg(f);
      num.push_back(CasTakeFirstArg(f));
      den.push_back(d);
    } else {
      num.push_back(f);
    }
  }
  // Ones are removed from the numerator only. If that empties it, ProductOf supplies a single 1
  // again.
  std::vector<ExprNode*> kept;
  for (ExprNode* f : num) {
    if (CasIsOne(f))
      CasFreeTree(f);
    else
      kept.push_back(f);
  }
  num.swap(kept);
}

ExprNode* Quotient(std::vector<ExprNode*>& num, std::vector<ExprNode*>& den) {
  ExprNode* n = ProductOf(num);
  if (den.empty()) return n;
  ExprNode* d = ProductOf(den);
  // Two integers make a fraction leaf, not a division node, so the result is again a number for
  // later steps and for the printer's precedence.
  if (n->op == kOpInteger && d->op == kOpInteger) return CasMakeBinaryNumeric(kOpFraction, n, d);
  return CasMakeBinary(kOpDivide, n, d);
}

ExprNode* ProductFractionNode(ExprNode* t) {
  if (t->op != kOpProduct) return t;
  std::vector<ExprNode*> num, den;
  SplitProduct(t, num, den, !CasGetPlainOutput());
  return Quotient(num, den);
}

bool HasNegatedExponent(const ExprNode* f) {
  // Looks for a negation node in the exponent, not for a negative number, so CasSignDisplay must
  // have run before.
  return f->op == kOpPower && f->argc == 2 && CasGetArg(f, 1)->op == kOpNegate && !Kept(f);
}

ExprNode* ProductQuotientNode(ExprNode* t) {
  if (t->op != kOpProduct) return t;
  bool any = false;
  CasForEachArg(t, [&](const ExprNode* f) { any = any || HasNegatedExponent(f); });
  // Without a negative power the product is left as it is, and a leading fraction stays a factor.
  // Only when a quotient is built anyway is that fraction split too: (2/3)·x·y^(-2) gives 2·x over
  // 3·y^2.
  if (!any) return t;
  std::vector<ExprNode*> num, den;
  std::vector<ExprNode*> factors = TakeArgs(t);
  for (size_t k = 0; k < factors.size(); ++k) {
    ExprNode* f = factors[k];
    if (k == 0 && f->op == kOpFraction) {
      ExprNode* d = CasPopLastArg(f);
      ExprNode* n = CasTakeFirstArg(f);
      if (CasIsOne(n))
        CasFreeTree(n);
      else
        num.push_back(n);
      den.push_back(d);
    } else if (HasNegatedExponent(f)) {
      ExprNode* e = CasTakeFirstArg(CasPopLastArg(f));
      ExprNode* base = CasTakeFirstArg(f);
      // An exponent of 1 is not written: y^(-1) puts plain y into the denominator.
      if (CasIsOne(e)) {
        CasFreeTree(e);
        den.push_back(base);
      } else {
        den.push_back(CasMakeBinary(kOpPower, base, e));
      }
    } else {
      num.push_back(f);
    }
  }
  return Quotient(num, den);
}

ExprNode* NegPowerNode(ExprNode* t) {
  if (t->op != kOpPower || t->argc != 2) return t;
  // ExpDisplayWalk writes a bare e as e^1; on a tree that has been through it before, this takes
  // the form back.
  if (CasFirst(t)->op == kOpE && CasIsOne(CasGetArg(t, 1))) {
    CasFreeTree(CasPopLastArg(t));
    return CasTakeFirstArg(t);
  }
  if (CasGetArg(t, 1)->op != kOpNegate) return t;
  // Pops the negation off the power and takes its operand, so e is the exponent without its sign:
  // x^(-2) becomes 1 over x^2, and x^(-1) becomes 1 over x.
  ExprNode* e = CasTakeFirstArg(CasPopLastArg(t));
  ExprNode* base = CasTakeFirstArg(t);
  if (CasIsOne(e)) {
    CasFreeTree(e);
    return CasMakeQuotient(CasMakeOne(), base);
  }
  return CasMakeQuotient(CasMakeOne(), CasMakeBinary(kOpPower, base, e));
}

ExprNode* ExpDisplayWalk(ExprNode* t) {
  if (!t) return t;
  if (t->op == kOpE) return CasMakeBinary(kOpPower, t, CasMakeOne());
  CasDepthGuard guard;
  // When e is already a base only the exponent is walked. Visiting the base too would wrap it once
  // more, as (e^1)^x.
  if (t->op == kOpPower && t->argc == 2 && CasFirst(t)->op == kOpE) {
    CasSetArgAt(t, 1, ExpDisplayWalk(CasGetArg(t, 1)));
    return t;
  }
  CasMapArgSlots(t, ExpDisplayWalk);
  return t;
}

ExprNode* StripNode(ExprNode* t) {
  switch (t->op) {
    case kOpHeldValue: case kOpHold: case kOpScopeEnter: case kOpScopeExit: case kOpGroup:
      if (t->argc < 1) return t;
      if (t->argc == 1) return CasTakeFirstArg(t);
      {
        // A wrapper with more than one argument carries its value in the first; the others are
        // freed with the wrapper.
        ExprNode* first = CasPopFirstArg(t);
        CasFreeTree(t);
        return first;
      }
    case kOpHeldProduct:
      // Later preparations of the same result leave its factors as written.
      t->op = kOpProduct;
      t->flags |= kNodeKeep;
      return t;
    default:
      return t;
  }
}

ExprNode* StripBoundNode(ExprNode* t) {
  // The narrower strip for two-dimensional output: scope markers go, while held values and groups
  // stay in the tree.
  return t->op == kOpScopeEnter || t->op == kOpScopeExit ? StripNode(t) : t;
}

ExprNode* ImagUnitLastNode(ExprNode* t) {
  if (Kept(t)) return t;
  // A leading imaginary number is split into its real size and the unit: (2i)·x becomes 2·x·i. A
  // size of 1 is not written, so i·x becomes x·i.
  if (t->op == kOpProduct && t->argc >= 2 && CasIsPureImaginary(CasFirst(t))) {
    ExprNode* z = CasPopFirstArg(t);
    ExprNode* im = CasPopLastArg(z);
    CasFreeTree(z);
    if (CasIsOne(im))
      CasFreeTree(im);
    else
      CasPrependArg(t, im);
    CasAppendArg(t, CasMakeI());
    return t;
  }
  if (t->op == kOpInfinity && t->argc == 1 && CasIsPureImaginary(CasFirst(t))) {
    // The sign has to be read before the tree that holds the direction is freed. An infinity along
    // -i becomes minus infinity times i.
    const bool negative = CasNumberSign(CasGetArg(CasFirst(t), 1)) < 0;
    CasFreeTree(t);
    return CasMakeBinary(kOpProduct, negative ? CasMakeMinusInfinity() : CasMakePlusInfinity(), CasMakeI());
  }
  return t;
}

ExprNode* SignDisplayNode(ExprNode* t) {
  if (t->op == kOpInfinity && t->argc == 1 && CasFirst(t)->op == kOpComplex) {
    ExprNode* direction = CasTakeFirstArg(t);
    t = CasMakeBinary(kOpProduct, CasMakePlusInfinity(), direction);
  }
  // A number with two nonzero parts has no single sign to pull out, so 3-2i stays whole. With a
  // zero real part the step goes on, and -2i becomes -(2i).
  if (t->op == kOpComplex && t->argc == 2 && !CasIsZero(CasFirst(t)) && !CasIsDecimalZero(CasFirst(t))) return t;
  if (t->op == kOpFraction && CasNumberSign(CasGetArg(t, 1)) < 0) return t;
  bool negative = false;
  t = CasExtractSign(t, &negative);
  return negative ? NegateWrap(t) : t;
}

// Under a negation wrapper the sign rewrite goes on into the wrapped tree.
ExprNode* SignDisplayWalk(ExprNode* t) {
  if (!t) return t;
  CasDepthGuard guard;
  t = SignDisplayNode(t);
  if (t->op == kOpNegate && t->argc == 1) {
    // The wrapped node has just given up its sign, so the walk resumes at its arguments and does
    // not pass through the node itself again.
    ExprNode* inner = CasFirst(t);
    CasMapArgSlots(inner, SignDisplayWalk);
    return t;
  }
  CasMapArgSlots(t, SignDisplayWalk);
  return t;
}

ExprNode* RootNode(ExprNode* t) {
  if (t->op == kOpSum || t->op == kOpProduct) {
    CasFlattenSameOp(t);
    return t;
  }
  if (t->op == kOpPower && t->argc == 2) {
    const ExprNode* e = CasGetArg(t, 1);
    if (CasFirst(t)->op == kOpE && CasIsOne(e)) {
      CasFreeTree(CasPopLastArg(t));
      return CasTakeFirstArg(t);
    }
    // One half counts both as a number and as a division of 1 by 2, so a square root is recognised
    // before and after the quotient steps.
    const bool half = CasIsHalf(e) || (e->op == kOpDivide && CasIsOne(CasFirst(e)) &&
                                       CasIsIntegerK(CasGetArg(e, 1), 2));
    if (half) {
      CasFreeTree(CasPopLastArg(t));
      return CasMakeUnary(kOpSqrt, CasTakeFirstArg(t));
    }
    return t;
  }
  if (t->op == kOpSubtract && t->argc == 2) {
    ExprNode* b = CasPopLastArg(t);
    ExprNode* a = CasTakeFirstArg(t);
    // Written as a sum with a negated term, which lets the later sign and parentheses steps treat
    // subtraction like any other term.
    return CasMakeBinary(kOpSum, a, NegateWrap(b));
  }
  return t;
}

ExprNode* MinusToSumNode(ExprNode* t) {
  if (t->op != kOpSubtract || t->argc != 2) return t;
  ExprNode* b = CasPopLastArg(t);
  ExprNode* a = CasTakeFirstArg(t);
  // A number in front of the subtracted product takes the sign: a-2·x becomes a+(-2)·x. Anything
  // else is wrapped, as in a+(-x).
  if (b->op == kOpProduct && b->argc >= 2 && CasIsNumber(CasFirst(b)))
    CasSetArgAt(b, 0, CasMulNumbers(CasFirst(b), CasMakeMinusOne()));
  else
    b = NegateWrap(b);
  return CasMakeBinary(kOpSum, a, b);
}

ExprNode* ChainNode(ExprNode* t) { return t->op == kOpAnd ? CasChainRelations(t) : t; }

ExprNode* FinishArgs(ExprNode* t, int16_t* code) {
  ExprNode* replacement = nullptr;
  CasMapArgSlots(t, [&](ExprNode* a) {
    // Once one argument has produced a code, the remaining ones are passed through unfinished,
    // because the whole node is about to be replaced.
    if (replacement) return a;
    int16_t inner = 0;
    a = CasFinishResult(a, &inner);
    if (inner) {
      *code = inner;
      // A copy is needed because the argument itself still belongs to t, which is freed below.
      replacement = CasCopyTree(a);
    }
    return a;
  });
  if (!replacement) return t;
  CasFreeTree(t);
  return replacement;
}

// Ops whose arguments are results of their own. CasFinishResult finishes them one by one, so an
// undefined element of a list does not make the whole list undefined. The logical ops are tested
// as a consecutive range.
bool IsCollection(int op) {
  return op == kOpList || (op >= kOpAnd && op <= kOpXor) || op == kOpMax || op == kOpMin || op == kOpMatrix ||
         op == kOpPiecewise;
}

}  // namespace

ExprNode* CasSnapDecimalsToUnit(ExprNode* t) { return BottomUp(t, SnapLeaf); }

ExprNode* CasSortTerms(ExprNode* t) {
  if (!t || CasGetRawResult()) return t;
  return SortTermsWalk(t);
}

// The display order of factors: numbers, then infinities and errors, then the rest by base, with
// names ahead of other expressions. For example 3, a, x and f(x) come out in this order. Used with
// an ascending sort, so a negative answer puts a in front.
int CasCompareFactors(const ExprNode* a, const ExprNode* b) {
  const bool na = CasIsNumber(a), nb = CasIsNumber(b);
  if (na || nb) {
    if (na && nb) return -CasCompareIfNumericMode(a, b);
    return na ? -1 : 1;
  }
  const bool sa = a->op == kOpInfinity || a->op == kOpError, sb = b->op == kOpInfinity || b->op == kOpError;
  if (sa != sb) return sa ? -1 : 1;
  // A negation is compared by its operand, so a sign does not change a factor's place.
  if (a->op == kOpNegate && a->argc == 1) return CasCompareFactors(CasFirst(a), b);
  if (b->op == kOpNegate && b->argc == 1) return CasCompareFactors(a, CasFirst(b));
  const bool pa = a->op == kOpPower && a->argc == 2, pb = b->op == kOpPower && b->argc == 2;
  if (pa != pb) {
    // A power is compared with a plain factor through its base, so x^2 stays next to x. On equal
    // bases the plain factor counts as exponent 1. The result is seen from the power's side and is
    // turned round when the power is b.
    const ExprNode* power = pa ? a : b;
    const ExprNode* other = pa ? b : a;
    int c = CasCompareFactors(CasFirst(power), other);
    if (c == 0) c = CasCompareIntegerSmall(CasGetArg(power, 1), 1);
    return pa ? c : -c;
  }
  if (pa) {
    const int c = CasCompareFactors(CasFirst(a), CasFirst(b));
    if (c) return c;
    const ExprNode* ea = CasGetArg(a, 1);
    const ExprNode* eb = CasGetArg(b, 1);
    if (CasIsRealNumber(ea) && CasIsRealNumber(eb)) {
      const int v = CasCompareNumbers(ea, eb);
      // CasCompareNumbers answers 1 for greater and 2 for less, which has to be mapped to the
      // signed form the sort expects.
      return v == 1 ? 1 : v == 2 ? -1 : 0;
    }
    return CasCompareTrees(ea, eb);
  }
  const bool ma = a->op == kOpName, mb = b->op == kOpName;
  if (ma != mb) return ma ? -1 : 1;
  if (ma) {
    // x, y and z go after the other names, and within each group names read in alphabetical
    // order: the opposite of the sorting order inside the engine.
    const bool xa = CasIsXYZName(CasLeafName(a)), xb = CasIsXYZName(CasLeafName(b));
    if (xa != xb) return xa ? 1 : -1;
    return CasCompareNames(CasLeafName(a), CasLeafName(b));
  }
  return -CasCompareTrees(a, b);
}

int CasCompareTerms(const ExprNode* a, const ExprNode* b) {
  const bool ga = a->op == kOpGroup, gb = b->op == kOpGroup;
  if (ga != gb) return ga ? -1 : 1;  // sorted descending: a group goes last
  return CasCompareTermOrderReversible(a, b);
}

bool CasLooksNegative(const ExprNode* t) {
  if (!t) return false;
  if (CasIsNumber(t)) {
    if (t->op != kOpComplex) return CasNumberSign(t) < 0;
    const ExprNode* re = CasFirst(t);
    // The real part decides; only when it is zero does the imaginary part, so -3+2i and -2i both
    // count as negative.
    return CasNumberSign(re) != 0 ? CasNumberSign(re) < 0 : CasNumberSign(CasGetArg(t, 1)) < 0;
  }
  if (t->op != kOpSum && t->op != kOpProduct) return false;
  if (t->argc < 1) return false;
  // A purely numeric sum is judged by its value, as its first term can mislead: 1-2^(1/2) starts
  // positive and is negative. Trees of more than 200 nodes are not evaluated.
  if ((t->flags & kNodeNumeric) && CasCountNodes(t) <= 200) {
    ExprNode* value = nullptr;
    // A value that does not come out as a real number (a function without a
    // handler yet) says nothing: the sign of the first term decides then.
    const bool converted = CasConstantToNumber(t, &value);
    const bool real = converted && CasIsRealNumber(value);
    const bool negative = real && CasNumberSign(value) < 0;
    if (converted) CasFreeTree(value);
    if (real) return negative;
  }
  // The first term or factor decides, so the answer for a sum depends on its order.
  // CasPrepareOutput therefore sorts before it normalizes signs.
  return CasLooksNegative(CasFirst(t));
}

ExprNode* CasNegateTerm(ExprNode* t) {
  if (CasIsNumber(t)) return CasMulNumbers(t, CasMakeMinusOne());
  if (t->op == kOpProduct && t->argc >= 1) {
    if (CasIsNumber(CasFirst(t))) {
      ExprNode* c = CasMulNumbers(CasPopFirstArg(t), CasMakeMinusOne());
      // Negating -1·x would leave 1·x, so the factor is dropped, and a product left with a single
      // factor is replaced by that factor. Otherwise the new number goes back in front: -2·x
      // becomes 2·x.
      if (CasIsOne(c) && t->argc >= 1) {
        CasFreeTree(c);
        return t->argc == 1 ? CasTakeFirstArg(t) : t;
      }
      CasPrependArg(t, c);
      return t;
    }
    CasPrependArg(t, CasMakeMinusOne());
    return t;
  }
  if (t->op == kOpSum) {
    // The sign is carried into each term, so a sum stays a sum and does not become -1 times a sum.
    CasMapArgSlots(t, CasNegateTerm);
    return t;
  }
  return CasMakeBinary(kOpProduct, CasMakeMinusOne(), t);
}

ExprNode* CasNormalizeSigns(ExprNode* t) {
  if (!t || CasGetRawResult()) return t;
  return NormalizeWalk(t);
}

ExprNode* CasComplexDisplay(ExprNode* t) {
  if (!t) return t;
  if (!CasGetComplexAllowed() && CasHasNonRealPart(t)) return CasFailWithError(t, kCasNonReal);
  return BottomUp(t, ComplexDisplayNode);
}

ExprNode* CasExtractSign(ExprNode* t, bool* negative) {
  *negative = false;
  if (IsRealNumberLeaf(t)) {
    int sign = 0;
    t = CasAbsNumber(t, &sign);
    *negative = sign < 0;
    return t;
  }
  if (t->op == kOpComplex && t->argc == 2 && (CasIsZero(CasFirst(t)) || CasIsDecimalZero(CasFirst(t))) &&
      CasNumberSign(CasGetArg(t, 1)) < 0) {
    *negative = true;
    // Only a purely imaginary number reaches this point, so negating the pair changes just the
    // sign that is shown.
    return CasNegateNumber(t);
  }
  if (CasIsMinusInfinity(t)) {
    CasFreeTree(t);
    *negative = true;
    return CasMakePlusInfinity();
  }
  if (t->op == kOpNegate && t->argc == 1) {
    *negative = true;
    return CasTakeFirstArg(t);
  }
  if (t->op == kOpProduct && t->argc >= 2) {
    ExprNode* first = CasFirst(t);
    const bool keepDecimal = first->op == kOpDecimal && StupGetFlag(0) != 0;
    // A factor of -1 vanishes completely: -1·x gives x with the sign reported. In plain output, or
    // for a decimal -1 under a nonzero set-up item 0, the factor stays and only loses its sign,
    // giving 1·x.
    if (CasIsMinusOne(first) && !CasGetPlainOutput() && !keepDecimal) {
      CasFreeTree(CasPopFirstArg(t));
      *negative = true;
      return t->argc == 1 ? CasTakeFirstArg(t) : t;
    }
    // Otherwise the sign is the first factor's.
    ExprNode* unsignedFirst = CasExtractSign(CasPopFirstArg(t), negative);
    CasPrependArg(t, unsignedFirst);
  }
  return t;
}

ExprNode* CasSignDisplay(ExprNode* t) { return SignDisplayWalk(t); }
ExprNode* CasNegPowerDisplay(ExprNode* t) { return TopDown(t, NegPowerNode); }
ExprNode* CasProductFractionDisplay(ExprNode* t) { return TopDown(t, ProductFractionNode); }
ExprNode* CasProductQuotientDisplay(ExprNode* t) { return BottomUp(t, ProductQuotientNode); }
ExprNode* CasExpDisplay(ExprNode* t) { return ExpDisplayWalk(t); }
ExprNode* CasStripWrappers(ExprNode* t) { return BottomUp(t, StripNode); }
ExprNode* CasStripBoundWrappers(ExprNode* t) { return BottomUp(t, StripBoundNode); }
ExprNode* CasImagUnitLast(ExprNode* t) { return BottomUp(t, ImagUnitLastNode, true); }
ExprNode* CasRootDisplay(ExprNode* t) { return BottomUp(t, RootNode); }
ExprNode* CasMinusToSum(ExprNode* t) { return BottomUp(t, MinusToSumNode); }
ExprNode* CasChainRelationsTree(ExprNode* t) { return BottomUp(t, ChainNode); }

ExprNode* CasMirrorInequality(ExprNode* r) {
  static constexpr uint8_t kMirror[] = {kOpGreater, kOpLess, kOpGreaterEqual, kOpLessEqual};
  if (!IsInequality(r) || r->argc != 2) return r;
  // The table is indexed by the distance from kOpLess, each entry being the relation read from the
  // other side: a<b becomes b>a.
  const int mirrored = kMirror[r->op - kOpLess];
  ExprNode* b = CasPopLastArg(r);
  ExprNode* a = CasTakeFirstArg(r);
  return CasMakeBinary(mirrored, b, a);
}

// Joins two relations that share a side into one nested relation: 1<x and x<5 becomes (1<x)<5.
// Exactly two relations are accepted, and a pair sharing no tested side is returned unchanged,
// still as an and node.
ExprNode* CasChainRelations(ExprNode* t) {
  if (!t || t->op != kOpAnd || t->argc != 2) return t;
  ExprNode* r1 = CasFirst(t);
  ExprNode* r2 = CasGetArg(t, 1);
  if (!IsInequality(r1) || !IsInequality(r2) || r1->argc != 2 || r2->argc != 2) return t;
  // A side that is itself a relation means the pair is already chained, and it is not extended
  // further.
  for (const ExprNode* r : {r1, r2})
    if (IsInequality(CasFirst(r)) || IsInequality(CasGetArg(r, 1))) return t;
  auto same = [](const ExprNode* a, const ExprNode* b) { return CasCompareTrees(a, b) == 0; };
  auto chain = [&](ExprNode* inner, int outerOp, ExprNode* outerRight) {
    // Only the and node goes. Its two relations have been taken over by then, one as the inner
    // relation and one reduced to its outer side.
    CasFreeNodeShallow(t);
    return CasMakeBinary(outerOp, inner, outerRight);
  };
  // With both relations pointing the same way, only the right side of the first and the left side
  // of the second are compared, so the written order matters: a<b and c<a is not joined.
  if (LessType(r1) == LessType(r2)) {
    if (!same(CasGetArg(r1, 1), CasFirst(r2))) return t;
    if (LessType(r1)) {
      // a R1 b and b R2 c: (a R1 b) R2 c.
      const int op2 = r2->op;
      ExprNode* c = CasPopLastArg(r2);
      // Frees the second relation together with its copy of the shared middle; the copy in the
      // first one remains.
      CasFreeTree(r2);
      return chain(r1, op2, c);
    }
    // a > b and b > c: c < b < a.
    ExprNode* m1 = CasMirrorInequality(r1);  // b < a
    ExprNode* m2 = CasMirrorInequality(r2);  // c < b
    const int op1 = m1->op;
    ExprNode* a = CasPopLastArg(m1);
    CasFreeTree(m1);
    return chain(m2, op1, a);
  }
  ExprNode* less = LessType(r1) ? r1 : r2;
  ExprNode* greater = LessType(r1) ? r2 : r1;
  if (same(CasFirst(less), CasFirst(greater))) {
    // x < b and x > a: a < x < b.
    ExprNode* mirrored = CasMirrorInequality(greater);
    // The relation sign is read before the node holding it is freed. For x<5 and x>1 the mirrored
    // part is 1<x and the result (1<x)<5.
    const int op = less->op;
    ExprNode* b = CasPopLastArg(less);
    CasFreeTree(less);
    return chain(mirrored, op, b);
  }
  if (same(CasGetArg(less, 1), CasGetArg(greater, 1))) {
    // a < x and b > x: a < x < b.
    ExprNode* mirrored = CasMirrorInequality(greater);  // x < b
    const int op = mirrored->op;
    ExprNode* b = CasPopLastArg(mirrored);
    CasFreeTree(mirrored);
    return chain(less, op, b);
  }
  return t;
}

ExprNode* CasPrepareOutput(ExprNode* t, bool full) {
  if (!t) return t;
  t = CasSnapDecimalsToUnit(t);
  t = CasChainRelationsTree(t);
  if (full) {
    // In entry mode 2 differences become sums first, at every level, kept nodes included, which
    // the sorting walk would pass by.
    if (CasGetEntryMode() == 2 && CasContainsOp(t, kOpSubtract)) t = CasMinusToSum(t);
    t = CasSortTerms(t);
    // Asked again here and below, because a step may have returned a different root with a
    // different keep flag.
    if (!LeaveAsComputed(t)) t = CasNormalizeSigns(t);
  }
  // Has to run while complex numbers are still leaves: it looks for a purely imaginary first
  // factor, which the next step rewrites into products and names.
  if (!LeaveAsComputed(t)) t = CasImagUnitLast(t);
  t = CasComplexDisplay(t);
  // Signs become negation nodes here, and the quotient steps recognise a negative exponent only in
  // that form.
  t = CasSignDisplay(t);
  if (CasGetPlainOutput()) {
    // In plain output products are collected into quotients first, and the second step handles the
    // negative powers left over, such as one standing alone.
    t = CasProductQuotientDisplay(t);
    t = CasNegPowerDisplay(t);
  } else {
    // The opposite order: 2·x^(-1) first becomes 2·(1/x), and the product step then merges it into
    // 2/x.
    t = CasNegPowerDisplay(t);
    t = CasProductFractionDisplay(t);
  }
  // Must follow the negative power step, which would turn e^1 back into e.
  t = CasExpDisplay(t);
  // Wrappers go last. Until then a held product has its own op, so the steps that look for
  // products pass over it and its factors stay as written.
  return CasStripWrappers(t);
}

ExprNode* CasPrepareOutputAsEntered(ExprNode* t) {
  // Set before the preparation starts and not put back here.
  CasSetAsEnteredOutputSwitch(1);
  return CasPrepareOutput(t, false);
}

ExprNode* CasFinishResult(ExprNode* t, int16_t* code) {
  *code = 0;
  if (!t || t->op <= kOpString) return t;
  CasDepthGuard guard;
  if (t->op == kOpError) {
    // An error node without arguments carries no code and is shown as undefined.
    if (t->argc == 0) {
      CasFreeTree(t);
      return CasNewNode(kOpUndefinedName, 0);
    }
    // A reportable code anywhere in the error wins over the special results below. The error tree
    // itself is returned with it, so the caller receives both.
    if (const int reportable = CasFindErrorCode(t)) {
      *code = static_cast<int16_t>(reportable);
      return t;
    }
    if (CasIsErrorCode(t, kCasUndefined)) {
      CasFreeTree(t);
      return CasNewNode(kOpUndefinedName, 0);
    }
    const int first = CasFirstErrorCode(t);
    // Some codes are answers in disguise and become a word in the tree. No solution, done and
    // identity are also passed on in *code; true and false leave it at 0, so inside a list they
    // count as ordinary elements.
    int op = 0;
    switch (first) {
      case kCasNoSolution: op = kOpNoSolutionName, *code = kCasNoSolution; break;
      case kCasDone: op = kOpDone, *code = kCasDone; break;
      case kCasIdentity: op = kOpIdentityName, *code = kCasIdentity; break;
      case kCasTrue: op = kOpTrue; break;
      case kCasFalse: op = kOpFalse; break;
      default: *code = static_cast<int16_t>(first); return t;
    }
    CasFreeTree(t);
    return CasNewNode(op, 0);
  }
  if (IsCollection(t->op)) return FinishArgs(t, code);
  // An undefined part makes the whole expression undefined, except in an equation, where one side
  // may be undefined while the other still says something.
  const bool undefinedInside = t->op != kOpEqual && CasContainsOp(t, kOpUndefinedName);
  // An infinity without direction has the same effect, unless a piecewise expression is present,
  // whose branches may hold it without being the one that applies.
  const bool infinite = CasFindNode(t, CasIsUnsignedInfinity) && !CasContainsOp(t, kOpPiecewise);
  if (undefinedInside || infinite) {
    CasFreeTree(t);
    return CasNewNode(kOpUndefinedName, 0);
  }
  return FinishArgs(t, code);
}
