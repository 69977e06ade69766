// The trigonometric tests and rewritings of the integrator's retries. The
// change of variable and the half-angle substitution are not built yet: they
// leave every integrand over.
#include "cas/calculus/integration/substitution.h"

#include "cas/algebra/arith.h"
#include "cas/core/cas_ops.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"
#include "cas/calculus/integration/integration_util.h"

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

ExprNode* CasIntegrateBySubstitution(ExprNode* f, const ExprNode*, char, ExprNode** leftover) {
  *leftover = f;
  return CasMakeZero();
}

ExprNode* CasFindSubstitution(ExprNode**, const ExprNode*, int) { return nullptr; }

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
