/*
 * Integrates products of a polynomial with an exponential, sine, cosine, sinh or cosh by turning
 * the last four into exponentials and running repeated integration by parts on one exponential.
 * The three routines with a leftover argument consume the integrand and the kernel and keep one
 * rule: derivative of the result plus leftover equals the integrand, so a refusal is result 0 with
 * everything left over. The two product routines only borrow their term and answer in full or with
 * null. Sine and cosine go through e^(i·u), worked out while the global complex switch is on, and
 * CasSplitRealImag then picks the imaginary or real part of the answer.
 */
#include "cas/calculus/integration/exp_trig_kernel.h"

#include "cas/algebra/arith.h"
#include "cas/algebra/degree.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/rational.h"
#include "cas/calculus/derivatives/differentiate.h"
#include "cas/calculus/integration/integration_state.h"
#include "cas/calculus/integration/integration_util.h"
#include "cas/calculus/integration/kernel_products.h"
#include "cas/calculus/integration/substitution.h"
#include "cas/commands/sum/temp_name.h"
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

#include <vector>

using namespace integ;

namespace {

// The polynomial's degree bounds the recurring parts; integer powers of a
// complex base are multiplied out up to this exponent.
constexpr int kMaxDegree = 19;
constexpr int kMaxPower = 20;
// Repeated parts on an exponential kernel stop after this many steps.
constexpr int kMaxSteps = 20;

// The building calls (CasAdd, CasMul, CasDiv, CasPow) take over their operands, so a tree that is
// needed again goes in as a copy and the last use hands over the tree itself.
ExprNode* C(const ExprNode* t) { return CasCopyTree(t); }

// A zero slope is refused: 3·x + 1 passes, but an argument without x would give a kernel with
// derivative 0, and the parts divide by that derivative.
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

// Consumes t and hands back two new trees with t = re + i·im. Sums, products and powers are split
// recursively; whatever matches no case is taken as real, so a plain symbol comes back whole with
// imaginary part 0.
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
    // The terms were moved out and consumed by the recursive calls, so only the emptied sum node
    // is freed here.
    CasFreeTree(t);
    *re = r;
    *im = j;
    return;
  }
  if (t->op == kOpProduct && t->argc > 0) {
    // The running product starts at 1 + 0·i and takes in one factor per pass.
    ExprNode* r = CasMakeOne();
    ExprNode* j = CasMakeZero();
    for (ExprNode* factor : CasTakeArgVector(t)) {
      ExprNode* a = nullptr;
      ExprNode* b = nullptr;
      CasSplitRealImag(factor, &a, &b);
      // (r + j·i)·(a + b·i)
      ExprNode* nr = CasSub(CasMul(C(r), C(a)), CasMul(C(j), C(b)));
      // The real part was built from copies, so this line may use up r, j, a and b; swapping the
      // two lines would read freed trees.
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
    // Borrowed from t, so t must stay alive until the last copy of the base is made.
    const ExprNode* base = CasGetArg(t, 0);
    int n = 0;
    if (SmallInteger(CasGetArg(t, 1), &n) && n != 0 && n >= -kMaxPower && n <= kMaxPower && base->op != kOpE) {
      // An integer power of a + b·i: multiplied out, a negative one over
      // the squared modulus of the positive one.
      ExprNode* a = nullptr;
      ExprNode* b = nullptr;
      CasSplitRealImag(C(base), &a, &b);
      // Only a base with an imaginary part is multiplied out. A real base such as x + 1 falls
      // through, and its power stays in one piece.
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
          // Holds r² + j² of the positive power. For (1 + 2·i)^(−1), r = 1 and j = 2 give 5, so
          // the parts become 1/5 and −2/5.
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
    // The polar form below needs ln(base) to be real, so a numeric base must be positive. A
    // symbolic base is let through as if it were positive.
    if (!number || CasNumberSign(base) > 0) {
      ExprNode* r = nullptr;
      ExprNode* j = nullptr;
      CasSplitRealImag(C(CasGetArg(t, 1)), &r, &j);
      // With a real exponent the power is its own real part, and t itself is handed back instead
      // of being freed.
      if (CasIsZero(j)) {
        CasFreeTree(r);
        CasFreeTree(j);
        *re = t;
        *im = CasMakeZero();
        return;
      }
      // b^(r + i·j) has modulus b^r and angle j·ln(b), with ln(e) = 1 left out. For e^((2 +
      // 3·i)·x), r = 2·x and j = 3·x, which gives e^(2·x)·cos(3·x) and e^(2·x)·sin(3·x).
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

namespace {

// What stands beside the kernel k in p (both borrowed): q with p = q·k and q
// free of k, or null when k is not one factor of p.
ExprNode* FactorBeside(const ExprNode* p, const ExprNode* k) {
  // The product may be the bare kernel, whose cofactor is 1.
  if (CasTreesEqual(p, k)) return CasMakeOne();
  if (p->op != kOpProduct) return nullptr;
  ExprNode* q = CasMakeOne();
  bool seen = false;
  for (const ExprNode* f : CasArgVector(p)) {
    // Only the first equal factor is taken as the kernel. A second copy, or a factor holding it
    // such as sin(u)^2 beside sin(u), reaches the next test and refuses the product.
    if (!seen && CasTreesEqual(f, k)) {
      seen = true;
    } else if (CasContainsTree(k, f)) {
      CasFreeTree(q);
      return nullptr;
    } else {
      q = CasMul(q, C(f));
    }
  }
  if (!seen) {
    CasFreeTree(q);
    return nullptr;
  }
  return q;
}

// E'/E for E = b^v: v'·ln(b), v' for b = e; null when it is 0 or not usable.
ExprNode* LogDerivative(const ExprNode* e, const ExprNode* x) {
  const ExprNode* base = CasGetArg(e, 0);
  ExprNode* s = Derivative(CasGetArg(e, 1), x);
  if (base->op != kOpE) s = CasMul(s, CasMakeUnaryEval(kLn, C(base)));
  // An s that holds E itself would bring the kernel back into q/s, which must stay free of it.
  if (CasIsZero(s) || CasIsErrorNode(s) || CasContainsTree(e, s)) {
    CasFreeTree(s);
    return nullptr;
  }
  return s;
}

ExprNode* Reevaluate(ExprNode* t) {
  CasClearEvaluated(t);
  return CasEval(t);
}

// Common exit for a refusal: the kernel is freed and the integrand becomes the leftover untouched,
// so the caller can try something else with it.
ExprNode* Nothing(ExprNode* p, ExprNode* k, ExprNode** leftover) {
  CasFreeTree(k);
  *leftover = p;
  return CasMakeZero();
}

bool Empty(const ExprNode* t) { return !t || CasIsZero(t); }

}  // namespace

// Measures how complicated the factor beside the kernel is, so that repeated parts can tell
// progress from growth. Degrees add up over a product, and a negative power counts like a positive
// one: x^2 and x^(−2) both weigh 2. Other functions of x weigh their node count.
int CasKernelWeight(const ExprNode* t, const ExprNode* x) {
  CasDepthGuard guard;
  if (!Holds(t, x)) return 0;
  if (t->op <= kOpString || t->op == kOpSum) return CasDegreeIn(t, x);
  if (t->op == kOpProduct) {
    int w = 0;
    for (const ExprNode* f : CasArgVector(t)) w += CasKernelWeight(f, x);
    return w;
  }
  int n = 0;
  if (t->op == kOpPower && t->argc == 2 && SmallInteger(CasGetArg(t, 1), &n))
    return CasKernelWeight(CasGetArg(t, 0), x) * ((n < 0 ? -n : n) & 0xFF);
  return CasCountNodes(t);
}

// Integrates p = q·E by repeated parts, with q a polynomial and s = E'/E. For x^2·e^(3·x), s = 3
// and t runs through x^2/3, −2·x/9 and 2/27; their sum times E is the result, with leftover 0.
ExprNode* CasIntegrateExpKernel(ExprNode* p, ExprNode* e, const ExprNode* x, ExprNode** leftover) {
  CasChargeIntegrationStep();
  if (e->op != kOpPower || e->argc != 2 || Holds(CasGetArg(e, 0), x)) return Nothing(p, e, leftover);
  ExprNode* q = FactorBeside(p, e);
  if (!q || !CasIsPolynomialInVar(q, x) || CasDegreeIn(q, x) > kMaxDegree) {
    CasFreeTree(q);
    return Nothing(p, e, leftover);
  }
  ExprNode* s = LogDerivative(e, x);
  if (!s) {
    CasFreeTree(q);
    return Nothing(p, e, leftover);
  }
  // The checks are over and q, e and s carry all that is needed; before this point p had to
  // survive for the refusals.
  CasFreeTree(p);
  // ∫q·E = t·E − ∫t'·E with t = q/s, until t is free of x.
  int weight = CasKernelWeight(q, x);
  ExprNode* result = CasMakeZero();
  for (int step = 1;; ++step) {
    CasChargeIntegrationStep();
    // s may hold x: for x·e^(x^2), s = 2·x and t = 1/2, which ends the loop on the first pass.
    ExprNode* t = CasCombineNode(CasDiv(q, C(s)));
    result = CasAdd(result, CasMul(C(t), C(e)));
    if (!Holds(t, x)) {
      CasFreeTree(t);
      *leftover = CasMakeZero();
      break;
    }
    // The minus sign of the parts formula goes into the new q, so the result is only ever added
    // to.
    q = CasDistributeProduct(CasMakeMinusOne(), CasDifferentiate(t, x));
    const int next = CasKernelWeight(q, x);
    // The weight must fall on each pass. For e^(x^2), t = 1/(2·x) and the new q = 1/(2·x^2) rises
    // from weight 0 to 2, so the loop stops with q·E left over. A degree 19 polynomial with
    // constant s needs 20 passes and ends at the test above before the step limit counts.
    if (next >= weight || step == kMaxSteps) {
      *leftover = CasMul(q, C(e));
      break;
    }
    weight = next;
  }
  CasFreeTree(s);
  CasFreeTree(e);
  return result;
}

// Integrates p = q·K, with K a sine or cosine, as one part of ∫q·e^(i·u). For x·cos(x), the
// exponential routine gives (1 − i·x)·e^(i·x), whose real part is cos(x) + x·sin(x); the imaginary
// part would answer x·sin(x).
ExprNode* CasIntegrateTrigKernel(ExprNode* p, ExprNode* k, const ExprNode* x, ExprNode** leftover) {
  CasChargeIntegrationStep();
  CasDepthGuard guard;
  if (p->op == kOpProduct && p->argc > 1 && CasFirst(p)->op == kOpComplex) {
    // A complex constant in front: the parts are taken of the rest.
    std::vector<ExprNode*> factors = CasTakeArgVector(p);
    CasFreeTree(p);
    // The constant has to stay outside the split, because it mixes the parts: the real part of
    // i·e^(i·x) is −sin(x), not i·cos(x). Both the result and the leftover of the rest are
    // multiplied by it afterwards.
    ExprNode* c = factors[0];
    ExprNode* rest = CasMakeOne();
    for (size_t i = 1; i < factors.size(); ++i) rest = CasMul(rest, factors[i]);
    ExprNode* l = nullptr;
    ExprNode* r = CasMul(C(c), CasIntegrateTrigKernel(rest, k, x, &l));
    *leftover = Empty(l) ? l : CasMul(C(c), l);
    CasFreeTree(c);
    return r;
  }
  if ((k->op != kSin && k->op != kCos) || k->argc != 1 || CasContainsOp(k, kOpComplex)) return Nothing(p, k, leftover);
  // Only q·K with q free of K is the part of q·e^(i·u): sin(u)^2 is not
  // the part of e^(2·i·u).
  ExprNode* q = FactorBeside(p, k);
  if (!q) return Nothing(p, k, leftover);
  CasFreeTree(q);
  const bool cosine = k->op == kCos;
  ExprNode* value = nullptr;
  ExprNode* rest = nullptr;
  {
    // Complex mode lasts for this block only; the final evaluation of value and rest runs in the
    // caller's mode again.
    CasSwitchScope<CasGetComplexAllowed, CasSetComplexAllowed> complex(1);
    // Built as a raw node, so that its root is a power, as CasIntegrateExpKernel demands.
    ExprNode* e = CasMakeBinary(kOpPower, CasMakeE(), CasEvalAndExpand(CasMul(CasMakeI(), C(CasFirst(k)))));
    // The work is done on a copy, since a later refusal must still hand back p in its original
    // form.
    ExprNode* copy = C(p);
    if (CasSubstituteKernel(x, k, e, &copy) == 0) {
      CasFreeTree(copy);
      CasFreeTree(e);
    } else {
      ExprNode* l = nullptr;
      ExprNode* r = CasIntegrateExpKernel(copy, e, x, &l);
      if (Empty(r)) {
        CasFreeTree(r);
        CasFreeTree(l);
      } else {
        ExprNode* re = nullptr;
        ExprNode* im = nullptr;
        CasSplitRealImag(CasEvalAndExpand(r), &re, &im);
        value = cosine ? re : im;
        CasFreeTree(cosine ? im : re);
        if (Empty(l)) {
          CasFreeTree(l);
        } else {
          // The leftover is the same part of the complex leftover, so that the
          // result's derivative plus the leftover is the real integrand.
          CasSplitRealImag(CasEvalAndExpand(l), &re, &im);
          rest = cosine ? re : im;
          CasFreeTree(cosine ? im : re);
        }
      }
    }
  }
  if (value) value = CasEvalAndExpand(value);
  if (rest) rest = CasEvalAndExpand(rest);
  // A part that still holds i was not split: nothing rather than a complex answer.
  auto unsplit = [](const ExprNode* t) { return t && (CasContainsOp(t, kOpComplex) || CasIsErrorNode(t)); };
  if (!value || unsplit(value) || unsplit(rest)) {
    CasFreeTree(value);
    CasFreeTree(rest);
    return Nothing(p, k, leftover);
  }
  CasFreeTree(p);
  CasFreeTree(k);
  *leftover = rest ? rest : CasMakeZero();
  return value;
}

// Replaces sinh(u) or cosh(u) by (e^u ∓ e^(−u))/2, expands, and leaves the separate exponential
// terms to CasIntegrateTermsByKernel. Until the rewrite has passed its checks, p and k are kept
// for a refusal.
ExprNode* CasIntegrateHypKernel(ExprNode* p, ExprNode* k, const ExprNode* x, ExprNode** leftover) {
  CasChargeIntegrationStep();
  if ((k->op != kSinh && k->op != kCosh) || k->argc != 1) return Nothing(p, k, leftover);
  ExprNode* up = CasPow(CasMakeE(), C(CasFirst(k)));
  ExprNode* down = CasPow(C(up), CasMakeMinusOne());
  ExprNode* halves = CasDiv(k->op == kCosh ? CasAdd(up, down) : CasSub(up, down), CasMakeTwo());
  ExprNode* copy = C(p);
  const int hit = CasSubstituteKernel(x, k, halves, &copy);
  CasFreeTree(halves);
  if (hit) copy = CasEvalAndExpand(Reevaluate(copy));
  // The evaluator must not have written the exponentials back as the kernel.
  if (!hit || CasContainsTree(k, copy) || CasIsErrorNode(copy)) {
    CasFreeTree(copy);
    return Nothing(p, k, leftover);
  }
  CasFreeTree(p);
  CasFreeTree(k);
  return CasIntegrateTermsByKernel(copy, x, leftover);
}

// Handles constant·polynomial·b^w·sin(u) or cos(u) with w and u linear in x. For e^(2·x)·cos(3·x)
// the joint exponent is (2 + 3·i)·x, and the real part of e^((2 + 3·i)·x)/(2 + 3·i) is
// e^(2·x)·(2·cos(3·x) + 3·sin(3·x))/13. A second exponential or trigonometric factor gives null.
ExprNode* CasIntegrateExpTrigProduct(const ExprNode* term, const ExprNode* x) {
  if (!Holds(term, x) || term->op != kOpProduct) return nullptr;
  // Factors free of x are kept apart and multiplied back after the split, so an i among them
  // cannot mix the two parts.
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
  if (shape && exp && trig && !CasContainsOp(exp, kOpComplex) && !CasContainsOp(trig, kOpComplex) &&
      CasDegreeIn(poly, x) <= kMaxDegree) {
    CasChargeIntegrationStep();
    ExprNode* value = nullptr;
    {
      // sin(u) and cos(u) are the parts of e^(i·u): one exponential of the
      // complex exponent w·ln(b) + i·u, its repeated parts in complex mode.
      CasSwitchScope<CasGetComplexAllowed, CasSetComplexAllowed> complex(1);
      const ExprNode* base = CasGetArg(exp, 0);
      ExprNode* w = C(CasGetArg(exp, 1));
      if (base->op != kOpE) w = CasMul(w, CasMakeUnaryEval(kLn, C(base)));
      w = CasEvalAndExpand(CasAdd(w, CasMul(CasMakeI(), C(CasFirst(trig)))));
      ExprNode* kernel = CasMakeBinary(kOpPower, CasMakeE(), w);
      // The kernel is looked up in the product by tree equality, so the product is built raw
      // around an exact copy of it.
      ExprNode* product = CasMakeBinary(kOpProduct, CasEvalAndExpand(C(poly)), C(kernel));
      ExprNode* l = nullptr;
      ExprNode* g = CasIntegrateExpKernel(product, kernel, x, &l);
      // There is no leftover argument here, so a partly integrated product counts as a failure.
      if (Empty(l) && !Empty(g)) {
        ExprNode* re = nullptr;
        ExprNode* im = nullptr;
        CasSplitRealImag(CasEvalAndExpand(g), &re, &im);
        value = trig->op == kCos ? re : im;
        CasFreeTree(trig->op == kCos ? im : re);
      } else {
        CasFreeTree(g);
      }
      CasFreeTree(l);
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

// Rewrites one sinh or cosh beside one sine or cosine as exponentials and sums the integrals of
// the expanded terms. For sinh(x)·sin(x) these are e^x·sin(x)/2 and −e^(−x)·sin(x)/2.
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
  // Written with its own exponent −u, which is linear in x as IsExpKernel requires; (e^u)^(−1)
  // would have a base that holds x.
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
    ExprNode* g = Holds(t, x) ? CasIntegrateExpTrigProduct(t, x) : nullptr;
    // One term without an answer drops the whole sum: the partial result is freed, the null ends
    // the loop, and the caller still has its term.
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
