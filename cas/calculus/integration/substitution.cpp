// The change of variable u = g(x) of the integrator: the kernels of the
// integrand are tried in turn; for each, the integrand divided by g' is
// written in a fresh name t (g replaced by t, powers of g by powers of t, the
// other's square of sin and cos by 1 − t², or x itself by the inverse of a
// root kernel), and taken when it no longer holds x and is no larger than
// before (exponential and tangent kernels, and exact trigonometric or root
// forms, need not be). A replacement of x by an inverse that may hold only
// on part of the line is taken only when writing g back for t gives the
// quotient again. The half-angle substitution t = tan(v/2) (tanh(v/2)) for
// integrands in the circular (hyperbolic) functions of one argument, and the
// trigonometric tests and rewritings of the integrator's retries.
#include "cas/calculus/integration/substitution.h"

#include <cstdlib>
#include <numeric>
#include <utility>

#include "cas/algebra/arith.h"
#include "cas/algebra/degree.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/rational.h"
#include "cas/algebra/simplify.h"
#include "cas/calculus/integration/integrate_core.h"
#include "cas/calculus/integration/integration_state.h"
#include "cas/calculus/integration/integration_util.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_globals.h"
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

constexpr int kOpLn = 19, kOpLog = 20;
constexpr int kOpSin = 21, kOpCos = 22, kOpTan = 23;
constexpr int kOpSinh = 27, kOpCosh = 28, kOpTanh = 29;

bool IsTrigOrHyp(int op) {
  return op == kOpSin || op == kOpCos || op == kOpTan || op == kOpSinh || op == kOpCosh || op == kOpTanh;
}

bool Holds(const ExprNode* t, const ExprNode* x) { return CasContainsTree(x, t); }

bool IsIntegerLeaf(const ExprNode* t) { return t && t->op == kOpInteger; }

// An even integer leaf within 16 bits, with its value.
bool EvenInteger(const ExprNode* t, int* m) { return integ::SmallInteger(t, m) && *m % 2 == 0; }

bool HasOp(const ExprNode* t, int op) {
  return CasFindNode(t, [op](const ExprNode* n) { return n->op == op; });
}

ExprNode* RewriteEven(ExprNode* f, const ExprNode* x, bool* flag) {
  CasDepthGuard guard;
  if (f->op <= kOpString || f->op == kOpPi || f->op == kOpE) return f;
  int m = 0;
  if (f->op == kOpPower && f->argc == 2) {
    ExprNode* base = CasFirst(f);
    if ((base->op == kOpSin || base->op == kOpCos) && base->argc == 1 && EvenInteger(CasGetArg(f, 1), &m) &&
        Holds(f, x)) {
      if (!*flag && m >= 0) return f;
      // cos(u)^m = (1 + tan(u)^2)^(-m/2), sin(u)^m = (1 + tan(u)^-2)^(-m/2).
      ExprNode* tan = CasMakeUnary(kOpTan, CasCopyTree(CasFirst(base)));
      ExprNode* power = CasMakeBinary(kOpPower, tan, base->op == kOpCos ? CasMakeTwo() : CasMakeMinusTwo());
      ExprNode* sum = CasMakeBinary(kOpSum, CasMakeOne(), power);
      CasFreeTree(f);
      *flag = true;
      ExprNode* result = CasPow(sum, CasIntegerFromInt(-m / 2));
      result->flags |= kNodeChanged;
      return result;
    }
  }
  bool local = *flag;
  bool changed = false;
  for (int k = 0; k < f->argc; ++k) {
    ExprNode* arg = CasGetArg(f, k);
    const bool before = local;
    ExprNode* out = RewriteEven(arg, x, &local);
    if (out != arg || local != before) changed = true;
    CasSetArgAt(f, k, out);
  }
  if (local && !*flag) {
    // A rewriting below: the positive even powers of this node follow it.
    *flag = true;
    bool on = true;
    for (int k = 0; k < f->argc; ++k) CasSetArgAt(f, k, RewriteEven(CasGetArg(f, k), x, &on));
    changed = true;
  }
  if (changed) {
    f->flags = static_cast<uint8_t>((f->flags & ~kNodeEvaluated) | kNodeChanged);
  }
  return f;
}

}  // namespace

namespace {

// Integrands above this are not substituted.
constexpr int kSubstitutionNodeLimit = 285;
// New integrands are combined only below this.
constexpr int kCombineNodeLimit = 550;

// A substitution name entered in the table of names in use for the life of
// the object, so that it is released on every way out, an engine error
// included (a program that catches the error must not meet a locked name).
class SubstitutionName {
 public:
  explicit SubstitutionName(const char* text) : name_(CasNameNode(text)) {
    if (CasVarNameFree(name_)) {
      if (ExprNode* refused = CasLockVarName(name_))
        CasFreeTree(refused);
      else
        locked_ = true;
    }
  }
  ~SubstitutionName() {
    if (locked_) CasUnlockVarName(name_);
    CasFreeTree(name_);
  }
  SubstitutionName(const SubstitutionName&) = delete;
  SubstitutionName& operator=(const SubstitutionName&) = delete;
  bool locked() const { return locked_; }
  const ExprNode* name() const { return name_; }

 private:
  ExprNode* name_ = nullptr;
  bool locked_ = false;
};

bool IsPower(const ExprNode* t) { return t && t->op == kOpPower && t->argc == 2; }
const ExprNode* Exponent(const ExprNode* t) { return CasGetArg(t, 1); }
bool IsSinOrCos(const ExprNode* t) { return t && (t->op == kOpSin || t->op == kOpCos) && t->argc == 1; }
bool IsNumberLeaf(const ExprNode* t) {
  return t->op == kOpInteger || t->op == kOpDecimal || t->op == kOpFraction || t->op == kOpComplex;
}

// cos(u) for sin(u), sin(u) for cos(u).
ExprNode* PartnerOf(const ExprNode* t) {
  return CasMakeUnaryEval(t->op == kOpSin ? kOpCos : kOpSin, CasCopyTree(CasFirst(t)));
}

// e is the fraction sign/2.
bool IsHalf(const ExprNode* e, int sign) {
  ExprNode* half = CasMakeFraction(static_cast<int16_t>(sign), 2);
  const bool same = CasTreesEqual(e, half);
  CasFreeTree(half);
  return same;
}

// An integer or fraction leaf within 16 bits, as numerator and denominator.
bool SmallRational(const ExprNode* e, int* num, int* den) {
  if (integ::SmallInteger(e, num)) {
    *den = 1;
    return true;
  }
  if (!e || e->op != kOpFraction) return false;
  ExprNode* n = nullptr;
  ExprNode* d = nullptr;
  CasSplitFraction(CasCopyTree(e), &n, &d);
  const bool ok = integ::SmallInteger(n, num) && integ::SmallInteger(d, den) && *den > 0;
  CasFreeTree(n);
  CasFreeTree(d);
  return ok;
}

ExprNode* Rational(int64_t num, int64_t den) {
  if (den == 1) return CasIntegerFromInt(static_cast<int32_t>(num));
  return CasMakeFraction(static_cast<int16_t>(num), static_cast<int16_t>(den));
}

// w = a·x^k + c with a and c free of x and k ≥ 1: copies of a and c.
bool Binomial(const ExprNode* w, const ExprNode* x, ExprNode** a, int* k, ExprNode** c) {
  if (w->op != kOpSum || w->argc != 2) return false;
  const ExprNode* p = CasGetArg(w, 0);
  const ExprNode* q = CasGetArg(w, 1);
  if (!Holds(p, x)) std::swap(p, q);
  if (!Holds(p, x) || Holds(q, x)) return false;
  *k = CasDegreeIn(p, x);
  if (*k < 1 || *k > 1000) return false;
  ExprNode* lead = CasDiv(CasCopyTree(p), CasPow(CasCopyTree(x), CasIntegerFromInt(*k)));
  if (Holds(lead, x) || CasIsErrorNode(lead) || CasIsZero(lead)) {
    CasFreeTree(lead);
    return false;
  }
  *a = lead;
  *c = CasCopyTree(q);
  return true;
}

// The walk of CasSubstituteKernel: p (consumed) with g replaced by r; the
// tree comes back changed in place or as a new one. *inverted is set when
// x itself was replaced by a form that may invert g only on part of the line.
struct KernelReplacement {
  const ExprNode* x;
  const ExprNode* g;
  const ExprNode* r;
  bool hit = false;
  bool inverted = false;
};

ExprNode* Replaced(ExprNode* p, KernelReplacement* c) {
  CasDepthGuard guard;
  const ExprNode* g = c->g;
  auto replace = [&](ExprNode* by) {
    CasFreeTree(p);
    c->hit = true;
    return by;
  };
  // 1. The kernel itself; in real mode ln(u) also stands for ln(abs(u)).
  if (CasTreesEqual(p, g)) return replace(CasCopyTree(c->r));
  if (integ::RealLogs() && (g->op == kOpLn || g->op == kOpLog) && g->argc == 1 && CasFirst(g)->op == integ::kAbs &&
      CasFirst(g)->argc == 1 && p->op == g->op && p->argc == 1 && CasTreesEqual(CasFirst(p), CasFirst(CasFirst(g))))
    return replace(CasCopyTree(c->r));
  // 2. Powers of one base: a power of the kernel.
  if (IsPower(p) && IsPower(g) && CasTreesEqual(CasFirst(p), CasFirst(g))) {
    ExprNode* ratio = CasDiv(CasCopyTree(Exponent(p)), CasCopyTree(Exponent(g)));
    const ExprNode* base = CasFirst(g);
    bool ok = (IsSinOrCos(base) || !Holds(base, c->x)) && !Holds(ratio, c->x) && ratio->op != kOpFraction &&
              !CasIsErrorNode(ratio);
    if (!ok) ok = ratio->op == kOpInteger && !CasIsNegativeNumber(ratio);
    if (ok) return replace(CasPow(CasCopyTree(c->r), ratio));
    CasFreeTree(ratio);
  }
  // 3. Numbers.
  if (IsNumberLeaf(p)) return p;
  // 4. Reciprocal forms: p = (g·p)/g when g·p is simpler.
  {
    ExprNode* product = CasMul(CasCopyTree(g), CasCopyTree(p));
    if ((product->argc == 0 && !CasTreesEqual(product, g) && !CasIsErrorNode(product)) ||
        IsNumberLeaf(product))
      return replace(CasDiv(product, CasCopyTree(c->r)));
    if (CasCountNodes(product) < CasCountNodes(p)) {
      CasSubstituteReeval2(&product, g, c->r);
      if (!Holds(product, c->x) && !CasIsErrorNode(product)) return replace(CasDiv(product, CasCopyTree(c->r)));
    }
    CasFreeTree(product);
  }
  // 5. Root kernels g = w^e.
  if (IsPower(g)) {
    const ExprNode* w = CasFirst(g);
    const ExprNode* e = Exponent(g);
    if (p->op == kOpName && CasTreesEqual(p, w)) {
      ExprNode* inverse = CasDiv(CasMakeOne(), CasCopyTree(e));
      if (inverse->op != kOpInteger) c->inverted = true;
      return replace(CasPow(CasCopyTree(c->r), inverse));
    }
    if (IsPower(p) && IsHalf(Exponent(p), 1) && IsHalf(e, 1)) return p;
    ExprNode* c1 = nullptr;
    ExprNode* c0 = nullptr;
    if (IsHalf(e, 1) && p->op == kOpName && integ::LinearIn(w, p, &c1, &c0)) {
      // w = c1·p + c0 = r^2.
      ExprNode* square = CasPow(CasCopyTree(c->r), CasMakeTwo());
      return replace(CasDiv(CasSub(square, c0), c1));
    }
    CasFreeTree(c1);
    CasFreeTree(c0);
  }
  // 6. The argument of an inverse sine or cosine.
  if ((g->op == integ::kArcSin || g->op == integ::kArcCos) && g->argc == 1 && CasTreesEqual(CasFirst(g), p))
    return replace(CasMakeUnary(g->op == integ::kArcSin ? kOpSin : kOpCos, CasCopyTree(c->r)));
  // 7. The arguments.
  if (p->op <= kOpString) return p;
  for (int k = 0; k < p->argc; ++k) {
    ExprNode* arg = CasGetArg(p, k);
    ExprNode* out = Replaced(arg, c);
    if (out != arg) CasSetArgAt(p, k, out);
  }
  return p;
}

// Evaluates a tree whose nodes were replaced below evaluated ones.
ExprNode* Reevaluate(ExprNode* t) {
  CasClearEvaluated(t);
  return CasEval(t);
}

ExprNode* CosPowers(ExprNode* f, const ExprNode* u, const ExprNode* t) {
  CasDepthGuard guard;
  if (f->op <= kOpString) return f;
  for (int k = 0; k < f->argc; ++k) {
    ExprNode* arg = CasGetArg(f, k);
    ExprNode* out = CosPowers(arg, u, t);
    if (out != arg) CasSetArgAt(f, k, out);
  }
  int m = 0;
  if (IsPower(f) && CasFirst(f)->op == kOpCos && CasFirst(f)->argc == 1 && CasTreesEqual(CasFirst(CasFirst(f)), u) &&
      integ::SmallInteger(Exponent(f), &m) && m % 2 == 0) {
    ExprNode* sum = CasAdd(CasMakeOne(), CasPow(CasCopyTree(t), CasMakeTwo()));
    CasFreeTree(f);
    return CasPow(sum, CasIntegerFromInt(-m / 2));
  }
  return f;
}

bool HasSinAndCos(const ExprNode* kernels) {
  bool sin = false;
  bool cos = false;
  for (int k = 0; k < kernels->argc; ++k) {
    const int op = CasGetArg(kernels, k)->op;
    sin = sin || op == kOpSin;
    cos = cos || op == kOpCos;
  }
  return sin && cos;
}

// x^(d/2) for g = w^(−1/2) with w a binomial of even degree d ≥ 4, tried
// before g itself; null otherwise.
ExprNode* BinomialRootFirst(const ExprNode* g, const ExprNode* x) {
  if (!IsPower(g) || !IsHalf(Exponent(g), -1) || CasFirst(g)->op != kOpSum || CasFirst(g)->argc != 2) return nullptr;
  const int d = CasDegreeIn(CasFirst(g), x);
  if (d < 4 || d % 2 != 0) return nullptr;
  return CasPow(CasCopyTree(x), CasIntegerFromInt(d / 2));
}

// Writing g back for t in the new integrand gives the quotient again.
bool WritesBack(const ExprNode* h, const ExprNode* quotient, const ExprNode* g, const ExprNode* t) {
  ExprNode* back = CasSubstituteAndReeval(CasCopyTree(h), t, g);
  ExprNode* difference = CasSimplifyCore(CasSub(back, CasCopyTree(quotient)));
  const bool zero = CasIsZero(difference);
  CasFreeTree(difference);
  return zero;
}

// The node count of h without the constant factors that g' brings in.
int SizeWithoutConstants(const ExprNode* h, const ExprNode* t) {
  if (h->op != kOpProduct) return CasCountNodes(h);
  int size = 1;
  for (int k = 0; k < h->argc; ++k)
    if (Holds(CasGetArg(h, k), t)) size += CasCountNodes(CasGetArg(h, k));
  return size;
}

void Fail(ExprNode** slot) {
  CasFreeTree(*slot);
  *slot = nullptr;
}

ExprNode* Copy(const ExprNode* t) { return CasCopyTree(t); }

// Cube-kernel numerators above this are not simplified.
constexpr int kCubeNumeratorLimit = 148;

// Every power of partner (cos(u) for the base sin(u)) with an even integer
// exponent 2k in t (consumed) written as (1 − base^2)^k, an identity on the
// whole line; *changed when any was.
ExprNode* EvenPartnerPowers(ExprNode* t, const ExprNode* partner, const ExprNode* base, bool* changed) {
  CasDepthGuard guard;
  if (t->op <= kOpString) return t;
  int m = 0;
  if (IsPower(t) && CasTreesEqual(CasFirst(t), partner) && EvenInteger(Exponent(t), &m) && m != 0) {
    ExprNode* square = CasSub(CasMakeOne(), CasPow(Copy(base), CasMakeTwo()));
    CasFreeTree(t);
    *changed = true;
    return CasPow(square, CasIntegerFromInt(m / 2));
  }
  bool below = false;
  for (int k = 0; k < t->argc; ++k) {
    ExprNode* arg = CasGetArg(t, k);
    ExprNode* out = EvenPartnerPowers(arg, partner, base, &below);
    if (out != arg) CasSetArgAt(t, k, out);
  }
  if (below) {
    t->flags = static_cast<uint8_t>((t->flags & ~kNodeEvaluated) | kNodeChanged);
    *changed = true;
  }
  return t;
}

// No circular or hyperbolic function of x in t but base itself.
bool OnlyBaseTrig(const ExprNode* t, const ExprNode* base, const ExprNode* x) {
  if (t->op <= kOpString) return true;
  if (IsTrigOrHyp(t->op) && Holds(t, x)) return CasTreesEqual(t, base);
  for (int k = 0; k < t->argc; ++k)
    if (!OnlyBaseTrig(CasGetArg(t, k), base, x)) return false;
  return true;
}

// t (consumed) through the trigonometric form search, kept only when no
// circular function of x but base comes out of it (the search may write
// 1 − sin(u)^2 back as cos(u)^2 or as cos(2u)).
ExprNode* SimplifyKeepingBase(ExprNode* t, const ExprNode* base, const ExprNode* x) {
  ExprNode* simpler = CasTrigSimplify(Copy(t), 1);
  if (CasIsErrorNode(simpler) || !OnlyBaseTrig(simpler, base, x)) {
    CasFreeTree(simpler);
    return t;
  }
  CasFreeTree(t);
  return simpler;
}

// f/g' for the cube kernel g = base^3 (h consumed) with the partner of base
// written through base. Only even powers of the partner have such a form:
// cos(u) = ±(1 − sin(u)^2)^(1/2) with the sign of cos(u), so an odd power
// left over refuses the kernel (null). The numerator goes through the
// trigonometric search; the denominator D too, as (D^2)^(1/2) when it is
// positive wherever it is defined.
ExprNode* CubeKernelForm(ExprNode* h, const ExprNode* base, const ExprNode* x) {
  ExprNode* partner = PartnerOf(base);
  bool changed = false;
  h = EvenPartnerPowers(h, partner, base, &changed);
  if (changed) h = Reevaluate(h);
  const bool odd = CasContainsTree(partner, h);
  CasFreeTree(partner);
  if (odd || CasIsErrorNode(h)) {
    CasFreeTree(h);
    return nullptr;
  }
  ExprNode* n = nullptr;
  ExprNode* d = nullptr;
  CasSplitFraction(h, &n, &d);
  if (CasCountNodes(n) < kCubeNumeratorLimit) n = SimplifyKeepingBase(n, base, x);
  if (CasCountNodes(d) < kCubeNumeratorLimit) {
    if (CasIsPositiveDeep(d)) {
      ExprNode* square = CasTrigSimplify(CasEvalAndExpand(CasPow(Copy(d), CasMakeTwo())), 1);
      ExprNode* root = CasPow(square, CasMakeHalf());
      if (!CasIsErrorNode(root) && OnlyBaseTrig(root, base, x)) {
        CasFreeTree(d);
        d = root;
      } else {
        CasFreeTree(root);
      }
    } else {
      d = SimplifyKeepingBase(CasEvalAndExpand(d), base, x);
    }
  }
  return CasDiv(n, d);
}

// Drops the kernels up to and including g from a copy of the list.
// f is a constant times even powers of sin(u) and cos(u), u = a·x + b (one u,
// at least one such power): *u is then that argument. No power of sin(u) can
// be the new variable of such an f, nor any power of cos(u): f/(sin(u)^m)′
// holds an odd power of cos(u), which u → π − u turns into its negative while
// it leaves every function of sin(u) as it is (and u → −u does the same for
// cos); the replacements of a change of variable are identities, so no x-free
// integrand can come out.
bool EvenSinCosProduct(const ExprNode* f, const ExprNode* x, const ExprNode** u) {
  *u = nullptr;
  bool even = true;
  auto factor = [&](const ExprNode* p) {
    if (!Holds(p, x)) return;
    int m = 0;
    const ExprNode* base = IsPower(p) ? CasFirst(p) : nullptr;
    if (!base || !IsSinOrCos(base) || !integ::SmallInteger(Exponent(p), &m) || m == 0 || m % 2 != 0 ||
        (*u && !CasTreesEqual(CasFirst(base), *u))) {
      even = false;
      return;
    }
    *u = CasFirst(base);
  };
  if (f->op == kOpProduct) CasForEachArg(f, factor);
  else factor(f);
  return even && *u && CasIsPolynomialIn(*u, x) && CasDegreeIn(*u, x) == 1;
}

// g is sin(u) or cos(u), or an integer power of one of them.
bool SinCosPowerOf(const ExprNode* g, const ExprNode* u) {
  const ExprNode* base = IsPower(g) && Exponent(g)->op == kOpInteger ? CasFirst(g) : g;
  return IsSinOrCos(base) && CasTreesEqual(CasFirst(base), u);
}

ExprNode* KernelsAfter(const ExprNode* kernels, const ExprNode* g) {
  ExprNode* rest = CasNewNode(kOpList, 0);
  bool past = false;
  for (int k = 0; k < kernels->argc; ++k) {
    const ExprNode* kernel = CasGetArg(kernels, k);
    if (past) CasAppendArg(rest, Copy(kernel));
    if (CasTreesEqual(kernel, g)) past = true;
  }
  return rest;
}

}  // namespace

void CasCollectSubstKernels(const ExprNode* f, const ExprNode* x, ExprNode* kernels) {
  CasDepthGuard guard;
  if (!f || f->argc == 0 || f->op <= kOpString) return;
  if (f->op == kOpSum || f->op == kOpProduct) {
    for (int k = 0; k < f->argc; ++k) CasCollectSubstKernels(CasGetArg(f, k), x, kernels);
    return;
  }
  if (IsPower(f) && Exponent(f)->op == kOpInteger) {
    CasCollectSubstKernels(CasFirst(f), x, kernels);
    return;
  }
  if (f->op < kOpPower || f->op > integ::kArcTanh || !Holds(f, x)) return;
  CasCollectSubstKernels(f->argc >= 2 ? CasGetArg(f, 1) : CasFirst(f), x, kernels);
  if (f->op == integ::kAbs) return;
  CasMergeTerm(kernels, Copy(f));
  if (IsSinOrCos(f)) {
    CasMergeTerm(kernels, PartnerOf(f));
    if (CasTreesEqual(CasFirst(f), x)) {
      CasMergeTerm(kernels, CasMakeBinary(kOpPower, Copy(f), CasIntegerFromInt(3)));
      CasMergeTerm(kernels, CasMakeBinary(kOpPower, Copy(f), CasMakeMinusOne()));
    }
  }
}

ExprNode* CasAddCommonRootKernels(ExprNode* kernels) {
  if (CasGetComplexAllowed() == 0 || kernels->argc < 2) return kernels;
  ExprNode* roots = CasNewNode(kOpList, 0);
  for (int i = 0; i < kernels->argc; ++i) {
    const ExprNode* a = CasGetArg(kernels, i);
    int p = 0;
    int pd = 0;
    if (!IsPower(a) || !SmallRational(Exponent(a), &p, &pd)) continue;
    for (int j = 0; j < kernels->argc; ++j) {
      const ExprNode* b = CasGetArg(kernels, j);
      int q = 0;
      int qd = 0;
      if (i == j || !IsPower(b) || !CasTreesEqual(CasFirst(a), CasFirst(b)) || !SmallRational(Exponent(b), &q, &qd))
        continue;
      // gcd(p/pd, q/qd) = gcd(p·qd, q·pd)/(pd·qd).
      int64_t num = std::gcd(std::abs(static_cast<int64_t>(p) * qd), std::abs(static_cast<int64_t>(q) * pd));
      int64_t den = static_cast<int64_t>(pd) * qd;
      if (num == 0) continue;
      const int64_t common = std::gcd(num, den);
      num /= common;
      den /= common;
      if ((den == 1 && num == 1) || num > 32767 || den > 32767) continue;
      CasMergeTerm(roots, CasMakeBinary(kOpPower, Copy(CasFirst(a)), Rational(num, den)));
    }
  }
  for (int k = 0; k < kernels->argc; ++k) {
    const ExprNode* kernel = CasGetArg(kernels, k);
    bool seen = false;
    for (int i = 0; i < roots->argc && !seen; ++i) seen = CasTreesEqual(CasGetArg(roots, i), kernel);
    if (!seen) CasAppendArg(roots, Copy(kernel));
  }
  CasFreeTree(kernels);
  return roots;
}

int CasSubstituteKernel(const ExprNode* x, const ExprNode* g, const ExprNode* r, ExprNode** p, bool* inverted) {
  KernelReplacement c{x, g, r};
  *p = Replaced(*p, &c);
  if (inverted) *inverted = *inverted || c.inverted;
  return c.hit ? 1 : 0;
}

ExprNode* CasKernelPowerRatio(const ExprNode* kernel, const ExprNode* power, const ExprNode* x) {
  if (!IsPower(kernel) || !IsPower(power) || !CasTreesEqual(CasFirst(kernel), CasFirst(power))) return nullptr;
  ExprNode* ratio = CasDiv(Copy(Exponent(power)), Copy(Exponent(kernel)));
  if (Holds(ratio, x) || CasIsErrorNode(ratio)) {
    CasFreeTree(ratio);
    return nullptr;
  }
  return ratio;
}

int CasIsThree(const ExprNode* e) {
  int n = 0;
  return integ::SmallInteger(e, &n) && n == 3 ? 1 : 0;
}

int CasIsPositiveDeep(ExprNode* u) {
  CasDepthGuard guard;
  CasUpdateNumericFlag(u);
  switch (u->op) {
    case kOpInteger:
    case kOpDecimal:
    case kOpFraction:
      return !CasIsZero(u) && !CasIsNegativeNumber(u) ? 1 : 0;
    case kOpPi:
    case kOpE:
      return 1;
    case kOpComplex:
      return 0;
    case kOpName:
      return (CasLeafNameFlags(u) & kNamePositive) ? 1 : 0;
    default:
      break;
  }
  if (u->op == integ::kAbs) return 1;
  if (u->flags & kNodeNumeric) {
    // Decided by its value; a value that rounds to 0 is not positive.
    ExprNode* value = CasApprox(Copy(u));
    const bool positive = value->op == kOpDecimal && !CasIsZero(value) && !CasIsNegativeNumber(value);
    CasFreeTree(value);
    return positive ? 1 : 0;
  }
  const bool real = CasGetComplexAllowed() == 0;
  if (u->op == kOpProduct) {
    for (int k = 0; k < u->argc; ++k)
      if (!CasIsPositiveDeep(CasGetArg(u, k))) return 0;
    return 1;
  }
  if (u->op == kOpSum) {
    if (u->argc == 0 || !CasIsKnownPositive(CasGetArg(u, 0))) return 0;
    for (int k = 1; k < u->argc; ++k)
      if (!CasIsPositiveDeep(CasGetArg(u, k))) return 0;
    return 1;
  }
  if (IsPower(u)) {
    ExprNode* b = CasFirst(u);
    const ExprNode* e = Exponent(u);
    const bool constantReal = (e->flags & kNodeNumeric) && e->op != kOpComplex && !CasContainsOp(e, kOpComplex);
    if (!constantReal) return real && CasIsPositiveDeep(b) ? 1 : 0;
    if (CasIsPositiveDeep(b)) return 1;
    int m = 0;
    if (EvenInteger(e, &m)) {
      // An even power is not negative; of a non-zero real constant, positive.
      const bool realConstant = (b->flags & kNodeNumeric) && !CasContainsOp(b, kOpComplex) && !CasIsZero(b);
      return realConstant || real ? 1 : 0;
    }
    int num = 0;
    int den = 0;
    return real && e->op == kOpFraction && SmallRational(e, &num, &den) && den % 2 == 0 ? 1 : 0;
  }
  return 0;
}

ExprNode* CasCosPowerToTan(ExprNode* f, const ExprNode* g, const ExprNode* t) {
  if (!f || !g || g->argc != 1) return f;
  return Reevaluate(CosPowers(f, CasFirst(g), t));
}

ExprNode* CasPythagoreanRewrite(const ExprNode* f, ExprNode* kernels) {
  ExprNode* answer = nullptr;
  for (int k = 0; k < kernels->argc && !answer; ++k) {
    const ExprNode* kernel = CasGetArg(kernels, k);
    if (!IsSinOrCos(kernel)) continue;
    ExprNode* square = CasMakeBinary(kOpPower, Copy(kernel), CasMakeTwo());
    ExprNode* partner = PartnerOf(kernel);
    ExprNode* other = CasSub(CasMakeOne(), CasPow(partner, CasMakeTwo()));
    ExprNode* copy = Copy(f);
    CasSubstituteReeval2(&copy, square, other);
    CasFreeTree(square);
    CasFreeTree(other);
    if (!CasContainsTree(kernel, copy) && !CasIsErrorNode(copy))
      answer = copy;
    else
      CasFreeTree(copy);
  }
  CasFreeTree(kernels);
  return answer;
}

ExprNode* CasChangeVariable(ExprNode* f, const ExprNode* g, const ExprNode* x, const ExprNode* t, ExprNode** used) {
  CasChargeIntegrationStep();
  CasDepthGuard guard;
  const int n = CasCountNodes(f);
  if (ExprNode* h = BinomialRootFirst(g, x)) {
    ExprNode* inner = nullptr;
    ExprNode* answer = CasChangeVariable(Copy(f), h, x, t, &inner);
    CasFreeTree(inner);
    if (answer) {
      CasFreeTree(f);
      CasFreeTree(*used);
      *used = h;
      return answer;
    }
    CasFreeTree(h);
  }
  ExprNode* dg = integ::Derivative(g, x);
  if (CasIsZero(dg) || CasIsErrorNode(dg) || CasContainsOp(dg, kOpDiff)) {
    CasFreeTree(dg);
    CasFreeTree(f);
    return nullptr;
  }
  ExprNode* quotient = CasDiv(f, dg);
  if (CasIsErrorNode(quotient)) {
    CasFreeTree(quotient);
    return nullptr;
  }
  ExprNode* h = Copy(quotient);
  uint8_t& exact = g_cas.integration.substitutionExact;
  bool changed = false;
  bool inverted = false;
  const ExprNode* w = IsPower(g) ? CasFirst(g) : nullptr;
  const bool root = w && !CasTreesEqual(w, x) && (IsHalf(Exponent(g), 1) || IsHalf(Exponent(g), -1)) &&
                    (CasDegreeIn(w, x) >= 3 || exact);
  if (!root) {
    const bool cube = w && IsSinOrCos(w) && CasIsThree(Exponent(g));
    if (IsSinOrCos(g) || cube) {
      if (cube) {
        h = CubeKernelForm(h, w, x);
        if (!h) {
          CasFreeTree(quotient);
          return nullptr;
        }
      } else {
        // sin and cos: the other's square is 1 − the kernel's.
        ExprNode* square = CasMakeBinary(kOpPower, PartnerOf(g), CasMakeTwo());
        ExprNode* other = CasSub(CasMakeOne(), CasPow(Copy(g), CasMakeTwo()));
        changed = CasReplaceTree(&h, square, other);
        CasFreeTree(square);
        CasFreeTree(other);
        if (changed) h = Reevaluate(h);
      }
      changed = CasSubstituteKernel(x, g, t, &h, &inverted) != 0;
      if (changed) {
        h = Reevaluate(h);
        changed = false;
      }
      if (!Holds(h, x)) exact = 1;
    } else {
      changed = CasSubstituteKernel(x, g, t, &h, &inverted) != 0;
    }
  } else {
    ExprNode* a = nullptr;
    ExprNode* c = nullptr;
    int k = 0;
    if (Binomial(w, x, &a, &k, &c)) {
      // t = (a·x^k + c)^e: x = ((t^(1/e) − c)/a)^(1/k).
      ExprNode* power = CasPow(Copy(t), CasDiv(CasMakeOne(), Copy(Exponent(g))));
      ExprNode* inverse = CasPow(CasDiv(CasSub(power, c), a), Rational(1, k));
      changed = CasReplaceTree(&h, x, inverse);
      CasFreeTree(inverse);
      inverted = true;
    } else {
      changed = CasSubstituteKernel(x, g, t, &h, &inverted) != 0;
    }
  }
  if (changed) h = Reevaluate(h);
  if (root && inverted) exact = CasContainsOp(h, integ::kAbs) ? 0 : 1;
  if (g->op == kOpTan && g->argc == 1) h = CasCosPowerToTan(h, g, t);
  if (CasCountNodes(h) < kCombineNodeLimit && !CasIsErrorNode(h)) h = CasCombineNode(h);
  if (Holds(h, x) || CasIsErrorNode(h) || (inverted && !WritesBack(h, quotient, g, t))) Fail(&h);
  CasFreeTree(quotient);
  if (!h) return nullptr;
  if (exact || SizeWithoutConstants(h, t) <= n + 1 || (w && !Holds(w, x)) || g->op == kOpTan || g->op == kOpTanh)
    return h;
  CasFreeTree(h);
  return nullptr;
}

ExprNode* CasTryKernels(ExprNode* kernels, const ExprNode* f, const ExprNode* x, const ExprNode* t) {
  ExprNode* answer = nullptr;
  auto attempt = [&](const ExprNode* g) {
    ExprNode* used = nullptr;
    ExprNode* h = CasChangeVariable(Copy(f), g, x, t, &used);
    if (!h) {
      CasFreeTree(used);
      return;
    }
    answer = CasNewNode(kOpList, 0);
    CasAppendArg(answer, used ? used : Copy(g));
    CasAppendArg(answer, h);
  };
  const ExprNode* evenArgument = nullptr;
  const bool even = EvenSinCosProduct(f, x, &evenArgument);
  for (int k = 0; k < kernels->argc && !answer; ++k) {
    const ExprNode* g = CasGetArg(kernels, k);
    if (!CasTreesEqual(g, f) && !(even && SinCosPowerOf(g, evenArgument))) attempt(g);
  }
  for (int k = 0; k < kernels->argc && !answer; ++k) {
    const ExprNode* g = CasGetArg(kernels, k);
    const bool inner = g->argc == 1 || (IsPower(g) && Exponent(g)->op == kOpFraction);
    if (inner && Holds(g, x) && !CasTreesEqual(CasFirst(g), x) && Holds(CasFirst(g), x)) attempt(CasFirst(g));
  }
  CasFreeTree(kernels);
  return answer;
}

ExprNode* CasIntegrateBySubstitution(ExprNode* f, const ExprNode* x, char level, ExprNode** leftover) {
  if (!f) {
    *leftover = CasMakeZero();
    return CasMakeZero();
  }
  if (level < '0' || level > '8' || !Holds(f, x) || CasContainsOp(f, kOpDiff) ||
      CasCountNodes(f) > kSubstitutionNodeLimit) {
    *leftover = f;
    return CasMakeZero();
  }
  CasChargeIntegrationStep();
  if (level == '0') g_cas.integration.substitutionExact = 0;
  char text[] = "_INTEGR0";
  text[7] = level;
  SubstitutionName name(text);
  if (!name.locked()) {
    *leftover = f;
    return CasMakeZero();
  }
  const ExprNode* t = name.name();
  ExprNode* c = nullptr;
  ExprNode* v = nullptr;
  CasSplitFactorsBy(Copy(f), x, &c, &v, CasFactorDependsOn);
  ExprNode* kernels = CasNewNode(kOpList, 0);
  CasCollectSubstKernels(v, x, kernels);
  kernels = CasAddCommonRootKernels(kernels);
  ExprNode* both = HasSinAndCos(kernels) ? Copy(kernels) : nullptr;
  ExprNode* p = CasTryKernels(kernels, v, x, t);
  CasFreeTree(v);
  if (!p && !CasIsOne(c)) {
    CasFreeTree(c);
    c = CasMakeOne();
    ExprNode* whole = CasNewNode(kOpList, 0);
    CasCollectSubstKernels(f, x, whole);
    p = CasTryKernels(whole, f, x, t);
  }
  if (!p) {
    CasFreeTree(c);
    ExprNode* rewritten = both ? CasPythagoreanRewrite(f, both) : nullptr;
    if (rewritten) {
      CasFreeTree(f);
      f = rewritten;
    }
    *leftover = f;
    return CasMakeZero();
  }
  char next = static_cast<char>(level + 1);
  while (p) {
    const ExprNode* g = CasGetArg(p, 0);
    const ExprNode* h = CasGetArg(p, 1);
    ExprNode* rest = nullptr;
    ExprNode* result = nullptr;
    if (!Holds(h, t)) {
      result = CasMul(Copy(h), Copy(t));
      rest = CasMakeZero();
    } else {
      result = CasIntegrateExpr(Copy(h), t, next, &rest);
    }
    if (result && !CasIsZero(result) && !CasIsErrorNode(result)) {
      result = CasSubstituteAndReeval(result, t, g);
      if (CasIntegrationLeftoverEmpty(rest)) {
        CasFreeTree(rest);
        *leftover = CasMakeZero();
      } else {
        ExprNode* back = CasSubstituteAndReeval(rest, t, g);
        ExprNode* dg = integ::Derivative(g, x);
        ExprNode* scaled = CasMul(back, dg);
        *leftover = CasMul(Copy(c), scaled);
      }
      CasFreeTree(p);
      CasFreeTree(both);
      CasFreeTree(f);
      return CasMul(c, result);
    }
    CasFreeTree(result);
    CasFreeTree(rest);
    ExprNode* others = both ? KernelsAfter(both, g) : nullptr;
    CasFreeTree(p);
    p = nullptr;
    CasFreeTree(both);
    both = nullptr;
    if (others && others->argc > 0 && next < '9') {
      both = Copy(others);
      CasFreeTree(c);
      c = CasMakeOne();
      p = CasTryKernels(others, f, x, t);
      ++next;
    } else {
      CasFreeTree(others);
    }
  }
  CasFreeTree(c);
  *leftover = f;
  return CasMakeZero();
}

namespace {

constexpr const char* kHalfAngleName = "_INTEGR";

// u = 2·w: a copy of w.
ExprNode* HalfOfDouble(const ExprNode* u) {
  if (u->op != kOpProduct || u->argc < 2) return nullptr;
  int two = 0;
  if (!integ::SmallInteger(CasFirst(u), &two) || two != 2) return nullptr;
  return CasDiv(Copy(u), CasMakeTwo());
}

bool IsHalfAngleNode(const ExprNode* n, bool hyperbolic) {
  if (n->argc != 1) return false;
  return hyperbolic ? (n->op == kOpSinh || n->op == kOpCosh) : (n->op == kOpSin || n->op == kOpCos);
}

// The walk of CasFindHalfAngleKernel. With halving, a first argument 2·w
// gives the kernel tan(w) and later arguments may be w or 2·w; *single is
// set when some argument is the kernel's own.
bool FitsHalfAngle(const ExprNode* f, ExprNode** kernel, const ExprNode* x, int mode, bool halving, bool* single) {
  CasDepthGuard guard;
  if (f->op <= kOpString || f->argc == 0) return true;
  if (f->op == integ::kHeaviside || f->op == integ::kDelta || f->op == 243) return true;
  const bool circular = IsHalfAngleNode(f, false);
  const bool hyperbolic = IsHalfAngleNode(f, true);
  if ((circular || hyperbolic) && Holds(CasFirst(f), x)) {
    const ExprNode* u = CasFirst(f);
    if (!*kernel) {
      if (mode && u->op == kOpName) return false;
      ExprNode* v = halving ? HalfOfDouble(u) : nullptr;
      if (!v) *single = true;
      *kernel = CasMakeUnary(hyperbolic ? kOpTanh : kOpTan, v ? v : Copy(u));
      return true;
    }
    const ExprNode* v = CasFirst(*kernel);
    if ((*kernel)->op != (hyperbolic ? kOpTanh : kOpTan)) return false;
    if (CasTreesEqual(u, v)) {
      *single = true;
      return true;
    }
    ExprNode* w = halving ? HalfOfDouble(u) : nullptr;
    const bool same = w && CasTreesEqual(w, v);
    CasFreeTree(w);
    return same;
  }
  if ((f->op == kOpTan || f->op == kOpTanh) && f->argc == 1 && Holds(f, x)) {
    *single = true;
    if (*kernel) return CasTreesEqual(f, *kernel);
    if (mode && CasFirst(f)->op == kOpName) return false;
    *kernel = Copy(f);
    return true;
  }
  for (int k = 0; k < f->argc; ++k)
    if (!FitsHalfAngle(CasGetArg(f, k), kernel, x, mode, halving, single)) return false;
  return true;
}

// Every function of 2·v in f written in functions of v.
void DoubleAngles(ExprNode** f, const ExprNode* v, bool hyperbolic) {
  ExprNode* twice = CasMul(CasMakeTwo(), Copy(v));
  const int sinOp = hyperbolic ? kOpSinh : kOpSin;
  const int cosOp = hyperbolic ? kOpCosh : kOpCos;
  ExprNode* s = CasMakeUnaryEval(sinOp, Copy(v));
  ExprNode* co = CasMakeUnaryEval(cosOp, Copy(v));
  ExprNode* sin2 = CasMakeUnaryEval(sinOp, Copy(twice));
  ExprNode* cos2 = CasMakeUnaryEval(cosOp, Copy(twice));
  ExprNode* sinBy = CasMul(CasMakeTwo(), CasMul(Copy(s), Copy(co)));
  ExprNode* cs = CasPow(Copy(co), CasMakeTwo());
  ExprNode* ss = CasPow(Copy(s), CasMakeTwo());
  ExprNode* cosBy = hyperbolic ? CasAdd(cs, ss) : CasSub(cs, ss);
  CasSubstituteReeval2(f, sin2, sinBy);
  CasSubstituteReeval2(f, cos2, cosBy);
  for (ExprNode* n : {twice, s, co, sin2, cos2, sinBy, cosBy}) CasFreeTree(n);
}

bool HasTrigDenominator(const ExprNode* f, const ExprNode* x) {
  return CasFindNode(f, [x](const ExprNode* n) {
    if (!IsPower(n) || !CasIsNegativeNumber(Exponent(n))) return false;
    return CasFindNode(CasFirst(n), [x](const ExprNode* m) {
      return m->argc == 1 && (IsTrigOrHyp(m->op)) && Holds(m, x);
    });
  });
}

}  // namespace

int CasFindHalfAngleKernel(const ExprNode* f, ExprNode** kernel, const ExprNode* x, int mode, bool halving) {
  *kernel = nullptr;
  // Halving serves integrands of both w and 2·w: with 2·w alone, tan(w) is
  // what the plain kernel tan(2·w) gives after its halving.
  bool single = false;
  if (FitsHalfAngle(f, kernel, x, mode, halving, &single) && *kernel && single) return 1;
  CasFreeTree(*kernel);
  *kernel = nullptr;
  return 0;
}

ExprNode* CasHalfAngleSubstitute(ExprNode** holder, const ExprNode* x, int mode, bool halving) {
  ExprNode* kernel = nullptr;
  if (!CasFindHalfAngleKernel(*holder, &kernel, x, mode, halving)) return nullptr;
  CasChargeIntegrationStep();
  SubstitutionName name(kHalfAngleName);
  if (!name.locked()) {
    CasFreeTree(kernel);
    return nullptr;
  }
  const ExprNode* t = name.name();
  const bool hyperbolic = kernel->op == kOpTanh;
  const ExprNode* v = CasFirst(kernel);
  // t = tan(v/2): cos v = (1 − t²)/(1 + t²), sin v = 2t/(1 + t²), tan v =
  // 2t/(1 − t²), dv = 2 dt/(1 + t²); for tanh the two sums change places.
  ExprNode* squared = CasPow(Copy(t), CasMakeTwo());
  ExprNode* plus = CasAdd(CasMakeOne(), Copy(squared));
  ExprNode* minus = CasSub(CasMakeOne(), squared);
  ExprNode* a = hyperbolic ? minus : plus;
  ExprNode* b = hyperbolic ? plus : minus;
  ExprNode* f = Copy(*holder);
  DoubleAngles(&f, v, hyperbolic);
  ExprNode* twoT = CasMul(CasMakeTwo(), Copy(t));
  ExprNode* cosNode = CasMakeUnaryEval(hyperbolic ? kOpCosh : kOpCos, Copy(v));
  ExprNode* sinNode = CasMakeUnaryEval(hyperbolic ? kOpSinh : kOpSin, Copy(v));
  ExprNode* tanNode = Copy(kernel);
  ExprNode* cosBy = CasDiv(Copy(b), Copy(a));
  ExprNode* sinBy = CasDiv(Copy(twoT), Copy(a));
  ExprNode* tanBy = CasDiv(Copy(twoT), Copy(b));
  CasSubstituteReeval2(&f, cosNode, cosBy);
  CasSubstituteReeval2(&f, sinNode, sinBy);
  CasSubstituteReeval2(&f, tanNode, tanBy);
  for (ExprNode* n : {twoT, cosNode, sinNode, tanNode, cosBy, sinBy, tanBy, b}) CasFreeTree(n);
  ExprNode* dv = integ::Derivative(v, x);
  f = CasCombineTree(CasDiv(CasMul(CasMakeTwo(), CasCombineTree(f)), dv));
  if (Holds(f, x) || CasIsErrorNode(f)) {
    CasFreeTree(f);
    CasFreeTree(a);
    CasFreeTree(kernel);
    return nullptr;
  }
  f = CasCombineTree(CasDiv(f, a));
  ExprNode* half = CasDiv(CasTakeFirstArg(kernel), CasMakeTwo());
  kernel = CasMakeUnaryEval(hyperbolic ? kOpTanh : kOpTan, half);
  f = CasSubstituteAndReeval(f, t, x);
  if (CasIsErrorNode(f)) {
    CasFreeTree(f);
    CasFreeTree(kernel);
    return nullptr;
  }
  CasFreeTree(*holder);
  *holder = f;
  return kernel;
}

ExprNode* CasFindSubstitution(ExprNode** f, const ExprNode* x, int mode) {
  // Only for a circular or hyperbolic function of x in a denominator: on
  // polynomials in them the expansion and the table give plainer forms, and a
  // tangent of half the angle would bring in its jumps for nothing.
  if (!f || !*f || !HasTrigDenominator(*f, x)) return nullptr;
  for (const bool halving : {true, false}) {
    ExprNode* copy = Copy(*f);
    if (ExprNode* kernel = CasHalfAngleSubstitute(&copy, x, mode, halving)) {
      CasFreeTree(*f);
      *f = copy;
      return kernel;
    }
    CasFreeTree(copy);
  }
  return nullptr;
}

int CasHasTrigKernel(const ExprNode* f, const ExprNode* x) {
  CasDepthGuard guard;
  if (!f) return 0;
  if (f->op == kOpSum || f->op == kOpProduct) {
    for (int k = 0; k < f->argc; ++k)
      if (CasHasTrigKernel(CasGetArg(f, k), x)) return 1;
    return 0;
  }
  if (f->op == kOpPower && f->argc == 2) {
    if (!IsIntegerLeaf(CasGetArg(f, 1))) return 1;
    return CasHasTrigKernel(CasFirst(f), x);
  }
  return IsTrigOrHyp(f->op) && Holds(f, x) ? 1 : 0;
}

int CasHasExpOrLogOf(const ExprNode* f, const ExprNode* x) {
  return CasFindNode(f, [x](const ExprNode* n) {
           return (n->op == kOpPower && n->argc == 2 && Holds(CasGetArg(n, 1), x) && !Holds(CasFirst(n), x)) ||
                  ((n->op == kOpLn || n->op == kOpLog) && Holds(n, x));
         })
             ? 1
             : 0;
}

int CasClassifyExpTrigMix(ExprNode** f, const ExprNode* x) {
  if (!*f || !CasHasExpOrLogOf(*f, x)) return 0;
  if ((HasOp(*f, kOpSin) || HasOp(*f, kOpCos)) && !HasOp(*f, kOpComplex)) return 1;
  if (HasOp(*f, kOpSinh) || HasOp(*f, kOpCosh)) return 2;
  return 0;
}

ExprNode* CasRewriteEvenTrigPowers(ExprNode* f, const ExprNode* x, bool* flag) {
  if (!f) return f;
  bool local = flag && *flag;
  ExprNode* out = RewriteEven(f, x, &local);
  if (flag) *flag = local;
  if (out->flags & kNodeChanged) out = CasReevalMarkedChecked(out);
  return out;
}
