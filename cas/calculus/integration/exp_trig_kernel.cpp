#include "cas/calculus/integration/exp_trig_kernel.h"

#include "cas/algebra/arith.h"
#include "cas/algebra/degree.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/calculus/derivatives/differentiate.h"
#include "cas/calculus/integration/integration_state.h"
#include "cas/calculus/integration/integration_util.h"
#include "cas/commands/sum/temp_name.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"

using namespace integ;

namespace {

// The polynomial's degree bounds the recurring parts; integer powers of a
// complex base are multiplied out up to this exponent.
constexpr int kMaxDegree = 19;
constexpr int kMaxPower = 20;

ExprNode* C(const ExprNode* t) { return CasCopyTree(t); }

bool Linear(const ExprNode* u, const ExprNode* x) {
  ExprNode* a = nullptr;
  ExprNode* b = nullptr;
  const bool ok = LinearIn(u, x, &a, &b);
  const bool moves = ok && !CasIsZero(a);
  CasFreeTree(a);
  CasFreeTree(b);
  return moves;
}

// b^w with b free of x and w linear in x.
bool IsExpKernel(const ExprNode* f, const ExprNode* x) {
  return f->op == kOpPower && f->argc == 2 && !Holds(CasGetArg(f, 0), x) && Linear(CasGetArg(f, 1), x);
}

bool IsTrigKernel(const ExprNode* f, const ExprNode* x) {
  return (f->op == kSin || f->op == kCos) && f->argc == 1 && Linear(CasFirst(f), x);
}

}  // namespace

void CasSplitRealImag(ExprNode* t, ExprNode** re, ExprNode** im) {
  CasDepthGuard guard;
  if (t->op == kOpSum && t->argc > 0) {
    ExprNode* r = CasMakeZero();
    ExprNode* j = CasMakeZero();
    for (ExprNode* term : CasTakeArgVector(t)) {
      ExprNode* a = nullptr;
      ExprNode* b = nullptr;
      CasSplitRealImag(term, &a, &b);
      r = CasAdd(r, a);
      j = CasAdd(j, b);
    }
    CasFreeTree(t);
    *re = r;
    *im = j;
    return;
  }
  if (t->op == kOpProduct && t->argc > 0) {
    ExprNode* r = CasMakeOne();
    ExprNode* j = CasMakeZero();
    for (ExprNode* factor : CasTakeArgVector(t)) {
      ExprNode* a = nullptr;
      ExprNode* b = nullptr;
      CasSplitRealImag(factor, &a, &b);
      // (r + j·i)·(a + b·i)
      ExprNode* nr = CasSub(CasMul(C(r), C(a)), CasMul(C(j), C(b)));
      ExprNode* nj = CasAdd(CasMul(r, b), CasMul(j, a));
      r = nr;
      j = nj;
    }
    CasFreeTree(t);
    *re = r;
    *im = j;
    return;
  }
  if (t->op == kOpPower && t->argc == 2) {
    const ExprNode* base = CasGetArg(t, 0);
    int n = 0;
    if (SmallInteger(CasGetArg(t, 1), &n) && n != 0 && n >= -kMaxPower && n <= kMaxPower && base->op != kOpE) {
      // An integer power of a + b·i: multiplied out, a negative one over
      // the squared modulus of the positive one.
      ExprNode* a = nullptr;
      ExprNode* b = nullptr;
      CasSplitRealImag(C(base), &a, &b);
      if (!CasIsZero(b)) {
        ExprNode* r = CasMakeOne();
        ExprNode* j = CasMakeZero();
        for (int k = 0; k < (n < 0 ? -n : n); ++k) {
          ExprNode* nr = CasSub(CasMul(C(r), C(a)), CasMul(C(j), C(b)));
          ExprNode* nj = CasAdd(CasMul(r, C(b)), CasMul(j, C(a)));
          r = nr;
          j = nj;
        }
        if (n < 0) {
          ExprNode* modulus = CasAdd(CasMul(C(r), C(r)), CasMul(C(j), C(j)));
          r = CasDiv(r, C(modulus));
          j = CasDiv(CasMul(CasMakeMinusOne(), j), modulus);
        }
        CasFreeTree(a);
        CasFreeTree(b);
        CasFreeTree(t);
        *re = r;
        *im = j;
        return;
      }
      CasFreeTree(a);
      CasFreeTree(b);
    }
    const bool number = CasIsRealNumber(base) || base->op == kOpComplex;
    if (!number || CasNumberSign(base) > 0) {
      ExprNode* r = nullptr;
      ExprNode* j = nullptr;
      CasSplitRealImag(C(CasGetArg(t, 1)), &r, &j);
      if (CasIsZero(j)) {
        CasFreeTree(r);
        CasFreeTree(j);
        *re = t;
        *im = CasMakeZero();
        return;
      }
      ExprNode* angle = base->op == kOpE ? j : CasMul(j, CasMakeUnaryEval(kLn, C(base)));
      ExprNode* modulus = CasPow(C(base), r);
      *re = CasMul(C(modulus), CasMakeUnaryEval(kCos, C(angle)));
      *im = CasMul(modulus, CasMakeUnaryEval(kSin, angle));
      CasFreeTree(t);
      return;
    }
  }
  if (t->op == kOpComplex && t->argc == 2) {
    *re = C(CasGetArg(t, 0));
    *im = C(CasGetArg(t, 1));
    CasFreeTree(t);
    return;
  }
  *re = t;
  *im = CasMakeZero();
}

ExprNode* CasIntegrateExpKernel(const ExprNode* q, const ExprNode* kernel, const ExprNode* x) {
  if (!IsExpKernel(kernel, x) || !CasIsPolynomialInVar(q, x)) return nullptr;
  const int degree = CasDegreeIn(q, x);
  if (degree < 0 || degree > kMaxDegree) return nullptr;
  // s = E'/E = w'·ln(b), free of x for a linear w.
  const ExprNode* base = CasGetArg(kernel, 0);
  ExprNode* s = Derivative(CasGetArg(kernel, 1), x);
  if (base->op != kOpE) s = CasMul(s, CasMakeUnaryEval(kLn, C(base)));
  if (CasIsZero(s) || Holds(s, x) || CasIsErrorNode(s)) {
    CasFreeTree(s);
    return nullptr;
  }
  ExprNode* sum = CasMakeZero();
  ExprNode* p = CasEvalAndExpand(C(q));
  ExprNode* power = C(s);
  for (int j = 0; j <= degree; ++j) {
    CasChargeIntegrationStep();
    ExprNode* term = CasDiv(C(p), C(power));
    sum = j % 2 == 0 ? CasAdd(sum, term) : CasSub(sum, term);
    p = CasDifferentiate(p, x);
    power = CasMul(power, C(s));
  }
  CasFreeTree(p);
  CasFreeTree(power);
  CasFreeTree(s);
  return CasMul(sum, C(kernel));
}

ExprNode* CasIntegrateTrigKernel(const ExprNode* term, const ExprNode* x) {
  if (!Holds(term, x) || term->op != kOpProduct) return nullptr;
  ExprNode* constant = CasMakeOne();
  ExprNode* poly = CasMakeOne();
  const ExprNode* exp = nullptr;
  const ExprNode* trig = nullptr;
  bool shape = true;
  for (const ExprNode* f : CasArgVector(term)) {
    if (!shape) break;
    if (!Holds(f, x))
      constant = CasMul(constant, C(f));
    else if (CasIsPolynomialInVar(f, x))
      poly = CasMul(poly, C(f));
    else if (!exp && IsExpKernel(f, x))
      exp = f;
    else if (!trig && IsTrigKernel(f, x))
      trig = f;
    else
      shape = false;
  }
  ExprNode* result = nullptr;
  if (shape && exp && trig && !CasContainsOp(exp, kOpComplex) && !CasContainsOp(trig, kOpComplex)) {
    CasChargeIntegrationStep();
    ExprNode* value = nullptr;
    {
      // sin(u) and cos(u) are the parts of e^(i·u): one exponential of the
      // complex exponent w·ln(b) + i·u, its recurring parts in complex mode.
      CasSwitchScope<CasGetComplexAllowed, CasSetComplexAllowed> complex(1);
      const ExprNode* base = CasGetArg(exp, 0);
      ExprNode* w = C(CasGetArg(exp, 1));
      if (base->op != kOpE) w = CasMul(w, CasMakeUnaryEval(kLn, C(base)));
      w = CasEvalAndExpand(CasAdd(w, CasMul(CasMakeI(), C(CasFirst(trig)))));
      ExprNode* kernel = CasMakeBinary(kOpPower, CasMakeE(), w);
      if (ExprNode* g = CasIntegrateExpKernel(poly, kernel, x)) {
        ExprNode* re = nullptr;
        ExprNode* im = nullptr;
        CasSplitRealImag(CasEvalAndExpand(g), &re, &im);
        value = trig->op == kCos ? re : im;
        CasFreeTree(trig->op == kCos ? im : re);
      }
      CasFreeTree(kernel);
    }
    if (value) {
      value = CasEvalAndExpand(value);
      // A part that still holds i was not split: no answer rather than a complex one.
      if (CasContainsOp(value, kOpComplex) || CasIsErrorNode(value)) {
        CasFreeTree(value);
      } else {
        result = CasMul(C(constant), value);
      }
    }
  }
  CasFreeTree(constant);
  CasFreeTree(poly);
  return result;
}

ExprNode* CasIntegrateHypTrigKernel(const ExprNode* term, const ExprNode* x) {
  if (!Holds(term, x) || term->op != kOpProduct) return nullptr;
  const ExprNode* hyp = nullptr;
  const ExprNode* trig = nullptr;
  for (const ExprNode* f : CasArgVector(term)) {
    if (!Holds(f, x) || CasIsPolynomialInVar(f, x)) continue;
    if (!hyp && (f->op == kSinh || f->op == kCosh) && f->argc == 1 && Linear(CasFirst(f), x))
      hyp = f;
    else if (!trig && IsTrigKernel(f, x))
      trig = f;
    else
      return nullptr;
  }
  if (!hyp || !trig) return nullptr;
  CasChargeIntegrationStep();
  // sinh(u), cosh(u) = (e^u ∓ e^(−u))/2: two exponentials beside the sine or cosine.
  const ExprNode* u = CasFirst(hyp);
  ExprNode* up = CasPow(CasMakeE(), C(u));
  ExprNode* down = CasPow(CasMakeE(), CasMul(CasMakeMinusOne(), C(u)));
  ExprNode* rewrite = CasDiv(hyp->op == kCosh ? CasAdd(up, down) : CasSub(up, down), CasMakeTwo());
  ExprNode* copy = C(term);
  CasSubstituteReeval2(&copy, hyp, rewrite);
  CasFreeTree(rewrite);
  ExprNode* expanded = CasEvalAndExpand(copy);
  ExprNode* result = CasMakeZero();
  const int n = expanded->op == kOpSum ? expanded->argc : 1;
  for (int i = 0; i < n && result; ++i) {
    const ExprNode* t = expanded->op == kOpSum ? CasGetArg(expanded, i) : expanded;
    ExprNode* g = Holds(t, x) ? CasIntegrateTrigKernel(t, x) : nullptr;
    if (!g) {
      CasFreeTree(result);
      result = nullptr;
    } else {
      result = CasAdd(result, g);
    }
  }
  CasFreeTree(expanded);
  return result;
}
