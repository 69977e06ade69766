// conicsForm: reads the six coefficients of a second-degree curve in x and y,
// classifies the curve and writes it in a standard form.
#include "cas/commands/conics/conics_form.h"

#include "cas/algebra/arith.h"
#include "cas/algebra/collect.h"
#include "cas/algebra/degree.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/factor.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/rational.h"
#include "cas/algebra/simplify.h"
#include "cas/calculus/functions/arg_prep.h"
#include "cas/commands/conics/conics_internal.h"
#include "cas/commands/sum/temp_name.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_order.h"

namespace {

constexpr int kOpSin = 21, kOpCos = 22, kOpTan = 23, kOpConics = 168;
constexpr int kCantSolve = 27;  // "Can't Solve!"

// The conic classes.
enum Klass {
  // These are classes, not form numbers: an ellipse is class 1 but is written in form 9 or 10.
  // ChooseForm maps one to the other.
  kUndetermined = 0,
  kEllipse = 1,
  kEllipsePoint = 2,
  kEllipseEmpty = 3,
  kCircle = 4,
  kCirclePoint = 5,
  kCircleEmpty = 6,
  kParabola = 7,
  kHyperbola = 8,
  kCrossingLines = 9,
  kParallelLines = 10,
  kLoneLine = 11,
};

// Kept as built: neither re-evaluated nor rearranged for output.
ExprNode* Keep(ExprNode* t) {
  t->flags |= kNodeKeep | kNodeEvaluated;
  return t;
}

// An undetermined sign counts as not zero here, so false does not prove that t differs from zero.
bool IsZeroClass(const ExprNode* t) { return ConicsSign(t) == 0; }

ExprNode* Two() { return CasMakeTwo(); }
ExprNode* Copy(const ExprNode* t) { return CasCopyTree(t); }
ExprNode* Square(const ExprNode* t) { return CasPow(Copy(t), Two()); }
// Consumes t and builds the power node as written, whereas Square works on a copy and goes through
// CasPow.
ExprNode* PlainSquare(ExprNode* t) { return CasMakeBinaryPlain(kOpPower, t, Two()); }
ExprNode* Negated(ExprNode* t) { return CasDistributeProduct(CasMakeMinusOne(), t); }
ExprNode* Equation(ExprNode* lhs, ExprNode* rhs) { return CasMakeBinaryPlain(kOpEqual, lhs, rhs); }

// The slots are nulled as well, so that k holds no pointer to a freed tree.
void FreeCoeffs(ConicCoeffs& k) {
  for (ExprNode*& t : k.v) {
    CasFreeTree(t);
    t = nullptr;
  }
}

// The (exponent, coefficient) pairs of t (consumed) in v, as a list of pairs.
ExprNode* Collect(ExprNode* t, const ExprNode* v) { return CasCollectInVariable(t, v); }

// Returns the exponent 0, 1 or 2, and −1 for any other, such as 3 or a symbolic one.
int PairExponent(const ExprNode* pair) {
  const ExprNode* k = CasFirst(pair);
  for (int i = 0; i <= 2; ++i)
    if (CasIsIntegerK(k, static_cast<uint8_t>(i))) return i;
  return -1;
}

// Reads the coefficients of the powers 0 to 2 of v in t (consumed) into
// slots[power] (null slots refuse that power). False when a term is left.
bool ReadPowers(ExprNode* t, const ExprNode* v, ExprNode** slots[3]) {
  ExprNode* pairs = Collect(t, v);
  if (pairs->op != kOpList) {
    CasFreeTree(pairs);
    return false;
  }
  bool ok = true;
  for (int i = 0; i < pairs->argc && ok; ++i) {
    ExprNode* pair = CasGetArg(pairs, i);
    const int p = pair->op == kOpList && pair->argc == 2 ? PairExponent(pair) : -1;
    // A slot that is already filled means the same power came twice; it is refused rather than
    // overwritten, which would lose the first tree. On failure the slots filled so far stay with
    // the caller, which has to free them.
    if (p < 0 || !slots[p] || *slots[p]) {
      ok = false;
      break;
    }
    *slots[p] = Copy(CasGetArg(pair, 1));
  }
  CasFreeTree(pairs);
  return ok;
}

// The expression prepared for reading: the numerator of its combined,
// factored form with numeric factors removed; or an error node.
ExprNode* Prepare(ExprNode* e) {
  // A list of one element is unwrapped; any other list or matrix is refused, also when it sits
  // inside the expression.
  if (e->op == kOpList && e->argc == 1) e = CasTakeFirstArg(e);
  if (e->op == kOpList || e->op == kOpMatrix || CasHasArgWithOp(e, kOpList) || CasHasArgWithOp(e, kOpMatrix))
    return CasErrorFree1(e, kCasWrongType);
  auto holdsRelation = [](const ExprNode* t) {
    return CasIsRelation(t) || CasContainsOp2(t, kOpEqual, kOpLess) || CasContainsOp2(t, kOpGreater, kOpLessEqual) ||
           CasContainsOp2(t, kOpGreaterEqual, kOpNotEqual);
  };
  if (holdsRelation(e)) {
    if (e->op != kOpEqual) return CasErrorFree1(e, kCasWrongType);
    // Only an equation can be turned into an expression to be set to zero. A relation that
    // survives this step was nested in one of the sides and is refused.
    e = CasEquationToExpr(e);
    if (holdsRelation(e)) return CasErrorFree1(e, kCasWrongType);
  }
  e = CasEvalAndExpand(CasSimplifyCore(e));
  // The curve is read from the numerator alone: (x^2 + y^2)/4 − 1 combines to (x^2 + y^2 − 4)/4
  // and goes on as x^2 + y^2 − 4.
  if (e->op > kOpString) e = CasEval(CasCombineTree(e));
  ExprNode* num = nullptr;
  ExprNode* den = nullptr;
  CasSplitFraction(e, &num, &den);
  CasFreeTree(den);
  e = num;
  ExprNode* x = CasNameX();
  ExprNode* y = CasNameY();
  bool fits = CasContainsTree(x, e) || CasContainsTree(y, e);
  if (fits) {
    // With x and y set to zero in a copy, a name that remains is a further variable or parameter,
    // and the expression is refused.
    ExprNode* rest = Copy(e);
    ExprNode* zero = CasMakeZero();
    CasReplaceTree(&rest, x, zero);
    CasReplaceTree(&rest, y, zero);
    fits = !CasContainsOp(rest, kOpName) && rest->op != kOpName;
    CasFreeTree(rest);
    CasFreeTree(zero);
  }
  if (!fits) {
    CasFreeTree(x);
    CasFreeTree(y);
    return CasErrorFree1(e, kCasWrongType);
  }
  // A numeric factor does not change where the expression is zero, so it is replaced by 1: 2x^2 +
  // 2y^2 − 8 factors to 2·(x^2 + y^2 − 4) and loses the 2.
  e = CasFactorExpr(e);
  if (e->op == kOpProduct) {
    for (int i = 0; i < e->argc; ++i)
      if (CasGetArg(e, i)->flags & kNodeNumeric) {
        CasFreeTree(CasGetArg(e, i));
        CasSetArgAt(e, i, CasMakeOne());
      }
    // The product was changed in place, so its evaluated mark has to go before CasEval can tidy up
    // the ones.
    e->flags &= static_cast<uint8_t>(~kNodeEvaluated);
    e = CasEval(e);
  }
  e = CasEvalAndExpand(e);
  // The degrees are tested for each variable separately, so x^2·y still passes here;
  // ReadCoefficients turns such a term away.
  const bool bad = !CasIsPolynomialInVar(e, x) || !CasIsPolynomialInVar(e, y) || CasDegreeIn(e, x) > 2 ||
                   CasDegreeIn(e, y) > 2 || CasHasNonRealPart(e) || CasContainsOp(e, kOpInfinity) ||
                   e->op == kOpInfinity;
  CasFreeTree(x);
  CasFreeTree(y);
  if (bad) return CasErrorFree1(e, kCasWrongType);
  return e;
}

// The coefficients of e (consumed) with a, c, f doubled; false (k freed) when
// a term does not belong to a second-degree curve.
bool ReadCoefficients(ExprNode* e, ConicCoeffs& k) {
  ExprNode* x = CasNameX();
  ExprNode* y = CasNameY();
  ExprNode* px[3] = {};
  // Reads the powers of x first and then each coefficient in powers of y. For x^2 + 3xy − y + 2
  // the x powers give 1, 3y and −y + 2, from which a = 1, b = 3, e = −1 and f = 2. The slots of k
  // must be null on entry, since ReadPowers refuses a filled one.
  ExprNode** sx[3] = {&px[0], &px[1], &px[2]};
  bool ok = ReadPowers(e, x, sx);
  if (ok && px[2] && CasContainsTree(y, px[2])) ok = false;
  if (ok) {
    k.a() = px[2] ? px[2] : CasMakeZero();
    px[2] = nullptr;
    if (px[1]) {
      // The index is the power of y: x alone goes to d, x·y to b, and the null slot refuses x·y^2.
      ExprNode** s1[3] = {&k.d(), &k.b(), nullptr};
      ok = ReadPowers(px[1], y, s1);
      // ReadPowers has consumed this tree, so the pointer is cleared to keep the loop below from
      // freeing it twice.
      px[1] = nullptr;
    }
    if (ok && px[0]) {
      ExprNode** s0[3] = {&k.f(), &k.e(), &k.c()};
      ok = ReadPowers(px[0], y, s0);
      px[0] = nullptr;
    }
  }
  for (ExprNode* t : px) CasFreeTree(t);
  CasFreeTree(x);
  CasFreeTree(y);
  // Absent terms become zero trees, so later code can copy every coefficient without a null test.
  for (ExprNode*& t : k.v)
    if (!t) t = CasMakeZero();
  if (!ok) FreeCoeffs(k);
  return ok;
}

ExprNode* Doubled(ExprNode* t) { return CasMul(Two(), t); }
ExprNode* Halved(ExprNode* t) { return CasMul(CasMakeHalf(), t); }

// The class of the curve of the doubled coefficients.
int Classify(ConicCoeffs& k) {
  // With a, c and f doubled this is the usual b^2 − 4ac: positive for the hyperbola types,
  // negative for the ellipse types, zero for parabolas and lines.
  ExprNode* disc = CasEvalAndExpand(CasSub(Square(k.b()), CasMul(Copy(k.a()), Copy(k.c()))));
  ExprNode* be2cd = CasSub(CasMul(Copy(k.b()), Copy(k.e())), CasMul(Copy(k.c()), Copy(k.d())));
  ExprNode* db2ae = CasSub(CasMul(Copy(k.d()), Copy(k.b())), CasMul(Copy(k.a()), Copy(k.e())));
  // The determinant of the symmetric matrix with rows (2a, b, d), (b, 2c, e) and (d, e, 2f); it is
  // zero when the curve degenerates. The doubling is what keeps halves out of that matrix.
  ExprNode* det = CasEvalAndExpand(CasSub(CasAdd(CasMul(Copy(k.d()), be2cd), CasMul(Copy(k.e()), db2ae)),
                                          CasMul(Copy(k.f()), Copy(disc))));
  const int sd = ConicsSign(disc);
  const int sdet = ConicsSign(det);
  const bool circleLike = IsZeroClass(k.b()) && CasCompareNumeric(k.a(), k.c()) == 0;
  int klass = kUndetermined;
  if (sd == 3 || sdet == 3) {
    klass = kUndetermined;
  } else if (sd == 1) {
    klass = sdet != 0 ? kHyperbola : kCrossingLines;
  } else if (sd == 2) {
    if (sdet == 0) {
      klass = circleLike ? kCirclePoint : kEllipsePoint;
    } else {
      // Multiplying by a leading coefficient makes the test independent of the overall sign of the
      // equation. For x^2 + y^2 − 4 the doubled a is 2 and det is −32, so the product −64 means a
      // real circle; with +4 it is 64 and no real point exists. An unclear sign leaves the class
      // undetermined.
      ExprNode* lead = IsZeroClass(k.a()) ? Copy(k.c()) : Copy(k.a());
      ExprNode* product = CasEvalAndExpand(CasMul(lead, Copy(det)));
      const int sp = ConicsSign(product);
      CasFreeTree(product);
      if (sp == 1) klass = circleLike ? kCircleEmpty : kEllipseEmpty;
      else if (sp == 2) klass = circleLike ? kCircle : kEllipse;
    }
  } else {
    // Without second-degree terms a single line is left. Otherwise det decides: x^2 − y gives −2
    // and is a parabola, x^2 − 4 gives 0 and counts as parallel lines.
    if (IsZeroClass(k.a()) && IsZeroClass(k.b()) && IsZeroClass(k.c())) klass = kLoneLine;
    else klass = sdet != 0 ? kParabola : kParallelLines;
  }
  CasFreeTree(disc);
  CasFreeTree(det);
  return klass;
}

// The smaller of two numerically equal trees replaces the other.
void MakeIdentical(ExprNode*& a, ExprNode*& c) {
  // Equal values can be written differently, and the circle form uses a for the x square and the
  // radius but c for the y square. One shared shape keeps both squares alike; fewer nodes win,
  // then the lower operator number.
  if (CasTreesEqual(a, c)) return;
  const int na = CasCountNodes(a), nc = CasCountNodes(c);
  const bool keepA = na < nc || (na == nc && a->op <= c->op);
  if (keepA) {
    CasFreeTree(c);
    c = Copy(a);
  } else {
    CasFreeTree(a);
    a = Copy(c);
  }
}

// −p/q for display: −1 distributed over the quotient.
ExprNode* MinusQuotient(const ExprNode* p, const ExprNode* q) { return Negated(CasDiv(Copy(p), Copy(q))); }

// The equation of a form other than the line pairs.
ExprNode* FormEquation(ConicCoeffs& k, int form, const ExprNode* s1, const ExprNode* s2) {
  ExprNode* x = CasNameX();
  ExprNode* y = CasNameY();
  // The squares are built on demand because each divides by its leading coefficient: form 2 has a
  // = 0 and may only call Y, form 4 has c = 0 and may only call X.
  auto X = [&] { return ConicsCompletedSquare(x, k.a(), k.d()); };
  auto Y = [&] { return ConicsCompletedSquare(y, k.c(), k.e()); };
  ExprNode* eq = nullptr;
  switch (form) {
    case 2:
      eq = Equation(Copy(x), ConicsSumTerms(ConicsScaledTerm(MinusQuotient(k.c(), k.d()), Y()),
                                            ConicsVertexOffset(k.e(), k.c(), k.f(), k.d())));
      break;
    case 3:
      // The same parabola as form 2 but multiplied out: x = (y+1)^2 + 4 reads x = y^2 + 2y + 5
      // here.
      eq = Equation(Copy(x), ConicsSumTerms(ConicsSumTerms(ConicsScaledTerm(MinusQuotient(k.c(), k.d()), PlainSquare(Copy(y))),
                                                           ConicsScaledTerm(MinusQuotient(k.e(), k.d()), Copy(y))),
                                            CasEval(CasCombineTree(MinusQuotient(k.f(), k.d())))));
      break;
    case 4:
      eq = Equation(Copy(y), ConicsSumTerms(ConicsScaledTerm(MinusQuotient(k.a(), k.e()), X()),
                                            ConicsVertexOffset(k.d(), k.a(), k.f(), k.e())));
      break;
    case 5:
      eq = Equation(Copy(y), ConicsSumTerms(ConicsSumTerms(ConicsScaledTerm(MinusQuotient(k.a(), k.e()), PlainSquare(Copy(x))),
                                                           CasMul(MinusQuotient(k.d(), k.e()), Copy(x))),
                                            MinusQuotient(k.f(), k.e())));
      break;
    case 7: {
      // The squared radius is (d^2 + e^2 − 4af)/(4a^2). For x^2 + y^2 − 6x + 4y − 12 = 0 that is
      // (36 + 16 + 48)/4 = 25.
      ExprNode* r2 = CasSub(CasAdd(Square(k.d()), Square(k.e())), CasMul(CasIntegerFromInt(4), CasMul(Copy(k.a()), Copy(k.f()))));
      ExprNode* rhs = CasEval(CasCombineTree(CasDiv(r2, CasMul(CasIntegerFromInt(4), Square(k.a())))));
      eq = Equation(CasMakeBinaryPlain(kOpSum, X(), Y()), rhs);
      break;
    }
    case 9:
      // The reciprocal of a squared semi-axis is the scale, so ConicsScaledTerm puts the axis
      // below the square: 9 gives x^2/9.
      eq = Equation(CasMakeBinaryPlain(kOpSum, ConicsScaledTerm(CasPow(Copy(s1), CasMakeMinusOne()), X()),
                                       ConicsScaledTerm(CasPow(Copy(s2), CasMakeMinusOne()), Y())),
                    CasMakeOne());
      break;
    case 11:
      // s2 is negative in this form and is negated, so the minus sign stands between the terms and
      // not in a denominator. Keep also matters for ConicsArrangeForm: it returns a kept left side
      // at once, whereas its two-term check accepts a sum only and would answer a difference with
      // an error.
      eq = Equation(Keep(CasMakeBinaryPlain(kOpSubtract, ConicsScaledTerm(CasPow(Copy(s1), CasMakeMinusOne()), X()),
                                            ConicsScaledTerm(CasPow(Negated(Copy(s2)), CasMakeMinusOne()), Y()))),
                    CasMakeOne());
      break;
    case 12:
      // The mirrored case: here s1 is the negative one and the y term leads.
      eq = Equation(Keep(CasMakeBinaryPlain(kOpSubtract, ConicsScaledTerm(CasPow(Copy(s2), CasMakeMinusOne()), Y()),
                                            ConicsScaledTerm(CasPow(Negated(Copy(s1)), CasMakeMinusOne()), X()))),
                    CasMakeOne());
      break;
    case 14:
      eq = Equation(Copy(y), ConicsSumTerms(ConicsScaledTerm(MinusQuotient(k.d(), k.e()), Copy(x)), MinusQuotient(k.f(), k.e())));
      break;
    case 15:
      eq = Equation(Copy(x), MinusQuotient(k.f(), k.d()));
      break;
    default:
      eq = ConicsGeneralEquation(x, y, k);
      break;
  }
  CasFreeTree(x);
  CasFreeTree(y);
  return eq;
}

// The form of a class for the requested number n (0 when there is none); the
// equation of the line pairs is made here and handed out in *pair.
int ChooseForm(ConicCoeffs& k, int klass, int n, ExprNode** s1, ExprNode** s2, ExprNode** pair) {
  // The general equation can be written for any class, so number 1 is granted without looking at
  // the class.
  if (n == 1) return 1;
  auto asked = [n](int a, int b) { return n == a || n == b; };
  const bool bZero = IsZeroClass(k.b());
  // The two trees belong to the caller, which frees them whether or not a form is found.
  auto axes = [&] {
    *s1 = ConicsSquaredSemiAxis(k.a(), k.c(), k.d(), k.e(), k.f(), true);
    *s2 = ConicsSquaredSemiAxis(k.a(), k.c(), k.d(), k.e(), k.f(), false);
  };
  switch (klass) {
    case kEllipse:
      // With an x·y term the axes are tilted and only the general equation is offered; parabolas
      // and hyperbolas are treated alike.
      if (!bZero) return asked(0, 10) ? 10 : 0;
      axes();
      return asked(0, 9) && !IsZeroClass(*s1) && !IsZeroClass(*s2) ? 9 : 0;
    case kCircle:
      if (!bZero) return 0;
      MakeIdentical(k.a(), k.c());
      return asked(0, 7) ? 7 : n == 8 ? 8 : 0;
    case kParabola: {
      if (!bZero) return asked(0, 6) ? 6 : 0;
      const bool aZero = IsZeroClass(k.a()), cZero = IsZeroClass(k.c());
      if (aZero && !cZero) return asked(0, 2) ? 2 : n == 3 ? 3 : 0;
      if (!aZero && cZero) return asked(0, 4) ? 4 : n == 5 ? 5 : 0;
      return 0;
    }
    case kHyperbola: {
      if (!bZero) return asked(0, 13) ? 13 : 0;
      axes();
      // The positive squared semi-axis names the variable that leads: 9x^2 − 4y^2 − 36 = 0 gives 4
      // and −9, hence form 11.
      const int a1 = ConicsSign(*s1), a2 = ConicsSign(*s2);
      if (a1 == 1 && a2 == 2) return asked(0, 11) ? 11 : 0;
      if (a1 == 2 && a2 == 1) return asked(0, 12) ? 12 : 0;
      return 0;
    }
    case kCrossingLines:
    case kParallelLines: {
      if (!(n == 0 || n == 16 || n == 17)) return 0;
      int form = 0;
      *pair = ConicsLinePair(k, klass, n, &form);
      // No pair means no form. An error node stays in *pair, and −1 tells the caller to return it.
      if (!*pair) return 0;
      if (CasIsErrorNode(*pair)) return -1;
      return form;
    }
    case kLoneLine:
      // Without a y term the line is vertical and cannot be solved for y, so it is written as x =
      // constant.
      if (IsZeroClass(k.e())) return asked(0, 15) ? 15 : 0;
      return asked(0, 14) ? 14 : 0;
    default:
      return 0;
  }
}

// Moves the trees into the list and empties k, so k cannot be used for an equation afterwards and
// needs no freeing.
ExprNode* CoeffList(ConicCoeffs& k) {
  ExprNode* list = CasNewNode(kOpList, 0);
  for (ExprNode*& t : k.v) {
    CasAppendArg(list, t);
    t = nullptr;
  }
  CasUpdateNumericFlag(list);
  return list;
}

ExprNode* NoFormList(ConicCoeffs& k) {
  ExprNode* x = CasNameX();
  ExprNode* y = CasNameY();
  ExprNode* eq = ConicsGeneralEquation(x, y, k);
  CasFreeTree(x);
  CasFreeTree(y);
  FreeCoeffs(k);
  ExprNode* list = CasNewNode(kOpList, 0);
  // Seven zeros stand in for the six coefficients and the form number, so the equation is the
  // eighth entry, just as in a regular result. The zero in seventh place marks that no form was
  // found.
  for (int i = 0; i < 7; ++i) CasAppendArg(list, CasMakeZero());
  eq->flags |= kNodeKeep;
  if (eq->op == kOpEqual) CasFirst(eq)->flags |= kNodeKeep;
  CasAppendArg(list, eq);
  return Keep(list);
}

// Takes over the list and repeats the command with a graph number in place of the form: form 7
// becomes 24. This is the same route a typed number from 19 to 34 takes.
ExprNode* GraphRequest(ExprNode* list, int form) {
  ExprNode* cmd = CasNewNode(kOpConics, 0);
  CasAppendArg(cmd, list);
  CasAppendArg(cmd, CasIntegerFromInt(form + 17));
  CasAppendArg(cmd, CasNameX());
  CasAppendArg(cmd, CasNameY());
  ExprNode* r = CasConicsGraphForm(cmd);
  return CasIsErrorNode(r) ? r : Keep(r);
}

// The requested number of argument 1: -1 to 34, or 16 / 43 as an error code
// in *code.
int FormNumber(ExprNode* node, int* code) {
  if (!CasArgIsInteger(node, 1)) {
    *code = kCasWrongType;
    return 0;
  }
  const ExprNode* k = CasGetArg(node, 1);
  // The helper compares with an unsigned byte, so −1 cannot be tested in this loop and is compared
  // as a tree below. On an error the returned 0 looks like a valid number, so the caller must test
  // *code first.
  for (int i = 0; i <= 34; ++i)
    if (CasIsIntegerK(k, static_cast<uint8_t>(i))) return i;
  ExprNode* minusOne = CasMakeMinusOne();
  const bool isMinusOne = CasTreesEqual(k, minusOne);
  CasFreeTree(minusOne);
  if (isMinusOne) return -1;
  *code = kCasDomain;
  return 0;
}

// Each pass replaces one tangent. In tan(tan(u)) the outer one goes first, and the two copies of
// the inner one are met by later passes. The counter bounds the loop, and an expression without
// tangents is not evaluated again.
ExprNode* ReplaceTans(ExprNode* e) {
  bool replaced = false;
  for (int guard = 0; guard < 100000 && CasReplaceFirstTan(&e); ++guard) replaced = true;
  return replaced ? CasEval(e) : e;
}

}  // namespace

// Searches from the root downwards, replaces the first tangent it meets by sin/cos and stops.
// *tree may then point to a different node, so the caller has to store it back.
bool CasReplaceFirstTan(ExprNode** tree) {
  ExprNode* t = *tree;
  if (!t || t->op <= kOpString || t->argc <= 0) return false;
  CasDepthGuard guard;
  if (t->op == kOpTan && t->argc == 1) {
    ExprNode* u = CasTakeFirstArg(t);
    *tree = CasDiv(CasMakeUnaryPlain(kOpSin, Copy(u)), CasMakeUnaryPlain(kOpCos, u));
    return true;
  }
  for (int i = 0; i < t->argc; ++i) {
    ExprNode* arg = CasGetArg(t, i);
    if (CasReplaceFirstTan(&arg)) {
      CasSetArgAt(t, i, arg);
      // The mark is cleared in every node on the way up; otherwise an ancestor would still count
      // as evaluated and hide the change from CasEval.
      t->flags &= static_cast<uint8_t>(~kNodeEvaluated);
      return true;
    }
  }
  return false;
}

ExprNode* CasConicsForm(ExprNode* node) {
  // The command line adds the coordinate names x and y as arguments 3 and 4.
  if (node->argc != 2 && node->argc != 4) return CasErrorFree1(node, kCasArgCount);
  int code = 0;
  int n = FormNumber(node, &code);
  if (code) return CasErrorFree1(node, code);
  // Number −1 asks for no classification: the first argument comes back with its tangents
  // rewritten.
  if (n == -1) {
    ExprNode* e = CasTakeFirstArg(node);
    return ReplaceTans(e);
  }
  if (n >= 19) {
    // Typed with two arguments the command carries no coordinate names: the
    // curve is in x and y, as for the number 18.
    if (node->argc == 2) {
      CasAppendArg(node, CasNameX());
      CasAppendArg(node, CasNameY());
    }
    ExprNode* r = CasConicsGraphForm(node);
    return CasIsErrorNode(r) ? r : Keep(r);
  }
  // Number 18 runs the normal analysis with the default form and turns the outcome into a graph
  // request at the end.
  const bool graph = n == 18;
  if (graph) n = 0;
  if (CasCheckCalculusArgs(&node)) return Keep(node);
  ExprNode* e = Prepare(CasTakeFirstArg(node));
  if (CasIsErrorNode(e)) return e;
  ConicCoeffs k;
  if (!ReadCoefficients(e, k)) return CasMakeError(kCasWrongType);
  // The doubling serves Classify only and is undone straight after it, because the form builders
  // and the returned list use the plain coefficients.
  k.a() = Doubled(k.a());
  k.c() = Doubled(k.c());
  k.f() = Doubled(k.f());
  if (CasContainsOp(k.f(), kOpName) || k.f()->op == kOpName) {
    FreeCoeffs(k);
    return CasMakeError(kCasMemory);
  }
  // A coefficient that is zero only by its sign test is replaced by a literal zero, so the later
  // steps need not deal with its old shape.
  for (ExprNode*& t : k.v)
    if (IsZeroClass(t)) {
      CasFreeTree(t);
      t = CasMakeZero();
    }
  // Makes the first nonzero of the first five slots positive by negating the whole equation: −2,
  // 0, −2, 0, 0, 8 becomes 2, 0, 2, 0, 0, −8. The slots before i are zero and can be skipped. An
  // undetermined sign ends the search without a change.
  for (int i = 0; i < 5; ++i) {
    const int s = ConicsSign(k.v[i]);
    if (s == 0) continue;
    if (s == 2)
      for (int j = i; j < 6; ++j) k.v[j] = Negated(k.v[j]);
    break;
  }
  const int klass = Classify(k);
  k.a() = Halved(k.a());
  k.c() = Halved(k.c());
  k.f() = Halved(k.f());
  ExprNode* s1 = nullptr;
  ExprNode* s2 = nullptr;
  ExprNode* pair = nullptr;
  const int form = ChooseForm(k, klass, n, &s1, &s2, &pair);
  // Only the line pair branch yields a negative form, and it computes no semi-axes, so s1 and s2
  // are still null here.
  if (form < 0) {
    FreeCoeffs(k);
    return pair;
  }
  if (form == 0) {
    CasFreeTree(s1);
    CasFreeTree(s2);
    // Only the default request falls back to the general equation; a form asked for by number, or
    // a graph, ends in an error instead.
    if (n == 0 && !graph) return NoFormList(k);
    FreeCoeffs(k);
    return CasMakeError(kCantSolve);
  }
  ExprNode* eq = pair ? pair : FormEquation(k, form, s1, s2);
  CasFreeTree(s1);
  CasFreeTree(s2);
  // Has to follow FormEquation, which still reads the coefficients that this call moves out of k.
  ExprNode* list = CoeffList(k);
  if (graph) {
    CasFreeTree(eq);
    return GraphRequest(list, form);
  }
  eq = ConicsArrangeForm(eq, form);
  if (CasIsErrorNode(eq)) {
    CasFreeTree(list);
    return eq;
  }
  // The left side, like the whole list below, is marked so that the completed squares are not
  // multiplied out again.
  if (eq->op == kOpEqual) Keep(CasFirst(eq));
  CasAppendArg(list, CasIntegerFromInt(form));
  CasAppendArg(list, eq);
  return Keep(list);
}
