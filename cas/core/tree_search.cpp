// Tree search, rewrites, substitution and sign tests. The recursive walkers
// enter each level through the engine's depth guard.
#include "cas/core/tree_search.h"

#include <vector>

#include "cas/algebra/arith.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/depth_guard.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"

namespace {

constexpr int kOpAbs = 16;
constexpr int kOpLn = 19;
constexpr int kOpLog = 20;
constexpr int kOpSin = 21;
constexpr int kOpCos = 22;
constexpr int kOpAsin = 24;
constexpr int kOpAcos = 25;
constexpr int kOpAtan = 26;
constexpr int kOpAcosh = 31;
constexpr int kOpAtanh = 32;
constexpr int kOpTaylor = 37;
constexpr int kOpSolve = 66;
constexpr int kOpSeq = 113;
constexpr int kOpRectPair = 118;
constexpr int kOpFMin = 199;
constexpr int kOpFMax = 200;
constexpr int kOpPiecewise = 206;
constexpr int kOpIFunc = 235;
constexpr int kOpHidden239 = 239;
constexpr int kOpHeld93 = 93;
constexpr int kOpHeld95 = 95;

bool Enterable(const ExprNode* n) { return n && n->op > kOpString && n->argc > 0; }

// Calls fn on the slot of every argument (the first and each cell), so that
// an argument can be replaced in place.
template <class Fn>
void ForEachSlot(ExprNode* n, Fn&& fn) {
  if (!Enterable(n)) return;
  fn(n->first);
  for (ExprCell* c = n->argc >= 2 ? CasRest(n) : nullptr; c; c = CasCellNext(c)) fn(c->arg);
}

template <class Fn>
void ForEachArg(const ExprNode* n, Fn&& fn) {
  if (!Enterable(n)) return;
  fn(static_cast<const ExprNode*>(CasFirst(n)));
  for (const ExprCell* c = n->argc >= 2 ? CasRest(n) : nullptr; c; c = CasCellNext(c))
    fn(static_cast<const ExprNode*>(CasCellArg(c)));
}

template <class Pred>
bool Exists(const ExprNode* n, Pred&& pred) {
  bool found = false;
  ForEachArg(n, [&](const ExprNode* a) { found = found || pred(a); });
  return found;
}

template <class Pred>
bool ForAll(const ExprNode* n, Pred&& pred) {
  bool all = true;
  ForEachArg(n, [&](const ExprNode* a) { all = all && pred(a); });
  return all;
}

bool IsTermsOp(int op) { return op == kOpSum || op == kOpProduct || op == kOpPower; }

bool ContainsWith(const ExprNode* s, const ExprNode* t, bool termsOnly) {
  if (!t) return false;
  if (CasTreesEqual(s, t)) return true;
  if (!Enterable(t) || (termsOnly && !IsTermsOp(t->op))) return false;
  CasDepthGuard guard;
  return Exists(t, [&](const ExprNode* a) { return ContainsWith(s, a, termsOnly); });
}

bool ContainsAnyOp(const ExprNode* t, const int* ops, int count) {
  if (!t) return false;
  for (int i = 0; i < count; ++i)
    if (t->op == ops[i]) return true;
  if (!Enterable(t) || t->op == kOpPi || t->op == kOpE) return false;
  CasDepthGuard guard;
  return Exists(t, [&](const ExprNode* a) { return ContainsAnyOp(a, ops, count); });
}

// Name flag bits.
void SetNameFlags(ExprNode* t, const ExprNode* name, uint8_t set, uint8_t clear) {
  if (!t || !name || name->op != kOpName) return;
  if (t->op == kOpName) {
    if (CasCompareNames(CasLeafName(t), CasLeafName(name)) == 0)
      CasLeafNameFlags(t) = static_cast<uint8_t>((CasLeafNameFlags(t) | set) & ~clear);
    return;
  }
  CasDepthGuard guard;
  ForEachSlot(t, [&](CasRef& slot) { SetNameFlags(CasPtr<ExprNode>(slot), name, set, clear); });
}

enum class ReplaceMode { kAll, kTerms, kUnmarked };

bool Replace(ExprNode** t, const ExprNode* s, const ExprNode* r, ReplaceMode mode) {
  ExprNode* n = *t;
  if (!n) return false;
  if (CasTreesEqual(n, s)) {
    ExprNode* copy = CasCopyTree(r);
    if (mode != ReplaceMode::kUnmarked) copy->flags |= kNodeChanged;
    CasFreeTree(n);
    *t = copy;
    return true;
  }
  if (!Enterable(n) || n->op == kOpHeldValue) return false;
  if (mode == ReplaceMode::kAll && n->op >= kOpHeld93 && n->op <= kOpHeld95) return false;
  if (mode == ReplaceMode::kTerms && !IsTermsOp(n->op)) return false;
  CasDepthGuard guard;
  bool any = false;
  int index = 0;
  ForEachSlot(n, [&](CasRef& slot) {
    // Only the bases of powers are entered through terms.
    const bool enter = mode != ReplaceMode::kTerms || n->op != kOpPower || index == 0;
    ++index;
    if (!enter) return;
    ExprNode* arg = CasPtr<ExprNode>(slot);
    if (Replace(&arg, s, r, mode)) {
      slot = CasRefOf(arg);
      any = true;
    }
  });
  return any;
}

bool IsRealConstantOp(const ExprNode* n) {
  return n && (n->op == kOpInteger || n->op == kOpDecimal || n->op == kOpFraction || n->op == kOpPi || n->op == kOpE);
}

bool IsRealNumberLeaf(const ExprNode* n) {
  return n && (n->op == kOpInteger || n->op == kOpDecimal || n->op == kOpFraction);
}

// The even-power relaxation: 1 on start, 0 off, 2 while a sum's terms are tested for negative.
int& Relaxation() { return g_cas.settings.evenPowerRelaxation; }

bool EvenInteger(const ExprNode* e) { return e && e->op == kOpInteger && !BigIntTestBit(CasLeafBigInt(e), 0); }
bool OddInteger(const ExprNode* e) { return e && e->op == kOpInteger && BigIntTestBit(CasLeafBigInt(e), 0); }

int InfinitySign(const ExprNode* n) { return n->argc > 0 ? CasNumberSign(CasFirst(n)) : 0; }

}  // namespace

bool CasContainsTree(const ExprNode* s, const ExprNode* t) { return ContainsWith(s, t, false); }
bool CasContainsTreeRef(const ExprNode* s, const ExprNode* t) { return ContainsWith(s, t, false); }
bool CasContainsInTerms(const ExprNode* s, const ExprNode* t) { return ContainsWith(s, t, true); }

bool CasContainsOp(const ExprNode* t, int op) { return ContainsAnyOp(t, &op, 1); }
bool CasContainsOp2(const ExprNode* t, int op1, int op2) {
  const int ops[] = {op1, op2};
  return ContainsAnyOp(t, ops, 2);
}
bool CasContainsOp3(const ExprNode* t, int op1, int op2, int op3) {
  const int ops[] = {op1, op2, op3};
  return ContainsAnyOp(t, ops, 3);
}

bool CasContainsOpInTerms(const ExprNode* t, int op) {
  if (!t) return false;
  if (t->op == op) return true;
  if (!Enterable(t) || !IsTermsOp(t->op)) return false;
  CasDepthGuard guard;
  if (t->op == kOpPower) return CasContainsOpInTerms(CasFirst(t), op);
  return Exists(t, [&](const ExprNode* a) { return CasContainsOpInTerms(a, op); });
}

bool CasContainsHeavyCommand(const ExprNode* t) {
  if (!t) return false;
  switch (t->op) {
    case kOpIntegral: case kOpLim: case kOpProductSign: case kOpSummationSign:
    case kOpSolve: case kOpSeq: case kOpFMin: case kOpFMax:
      return true;
    case kOpPi: case kOpE: case kOpPiecewise:
      return false;
    default:
      break;
  }
  if (!Enterable(t)) return false;
  CasDepthGuard guard;
  return Exists(t, [](const ExprNode* a) { return CasContainsHeavyCommand(a); });
}

bool CasAnyNode(const ExprNode* t, CasNodePredicate pred) {
  if (!t) return false;
  if (pred(t)) return true;
  if (!Enterable(t) || t->op == kOpPiecewise || t->op == kOpIFunc || t->op == kOpHidden239 || t->op == kOpCall)
    return false;
  CasDepthGuard guard;
  return Exists(t, [&](const ExprNode* a) { return CasAnyNode(a, pred); });
}

bool CasAnyArg(const ExprNode* t, CasNodePredicate pred) {
  if (!t) return false;
  if (t->op <= kOpString) return pred(t);
  return Exists(t, [&](const ExprNode* a) { return a && pred(a); });
}

bool CasAllArgs(const ExprNode* t, CasNodePredicate pred) {
  if (!t) return true;
  if (t->op <= kOpString) return pred(t);
  return ForAll(t, [&](const ExprNode* a) { return a && pred(a); });
}

bool CasHasArgEqual(const ExprNode* s, const ExprNode* t) {
  return Exists(t, [&](const ExprNode* a) { return CasTreesEqual(a, s); });
}

bool CasHasArgWithOp(const ExprNode* t, int op) {
  return Exists(t, [&](const ExprNode* a) { return a && a->op == op; });
}

bool CasAllArgsHaveOp(const ExprNode* t, int op) {
  return ForAll(t, [&](const ExprNode* a) { return a && a->op == op; });
}

bool CasSomeArgOccursIn(const ExprNode* t, const ExprNode* s) {
  return Exists(t, [&](const ExprNode* a) { return CasTreesEqual(a, s) || CasContainsTree(a, s); });
}

bool CasEveryArgOccursIn(const ExprNode* t, const ExprNode* s) {
  return ForAll(t, [&](const ExprNode* a) { return CasContainsTree(a, s); });
}

bool CasIsPolynomialIn(const ExprNode* t, const ExprNode* vars) {
  if (!t) return true;
  auto isVar = [&](const ExprNode* x) {
    if (vars && vars->op == kOpList) return CasHasArgEqual(x, vars);
    return CasTreesEqual(x, vars);
  };
  auto mentions = [&](const ExprNode* x) {
    if (vars && vars->op == kOpList) {
      return Exists(vars, [&](const ExprNode* v) { return CasContainsTree(v, x); });
    }
    return CasContainsTree(vars, x);
  };
  CasDepthGuard guard;
  if (t->op == kOpSum || t->op == kOpProduct)
    return ForAll(t, [&](const ExprNode* a) { return CasIsPolynomialIn(a, vars); });
  if (t->op == kOpPower && t->argc == 2) {
    if (CasGetArg(t, 1)->op == kOpInteger) return CasIsPolynomialIn(CasGetArg(t, 0), vars);
    return !isVar(t) && !mentions(t);
  }
  return isVar(t) || !mentions(t);
}

int CasCountNodes(const ExprNode* t) {
  if (!t) return 0;
  int count = 0;
  std::vector<const ExprNode*> pending{t};
  while (!pending.empty()) {
    const ExprNode* n = pending.back();
    pending.pop_back();
    ++count;
    ForEachArg(n, [&](const ExprNode* a) {
      if (a) pending.push_back(a);
    });
  }
  return count;
}

bool CasHasInverseTrigArg(const ExprNode* t) {
  return Exists(t, [](const ExprNode* a) { return a && a->op >= kOpAsin && a->op <= kOpAtan; });
}

bool CasIsSmallPowerOfSum(const ExprNode* t) {
  if (!t || t->op != kOpPower || t->argc != 2) return false;
  const ExprNode* base = CasGetArg(t, 0);
  const ExprNode* e = CasGetArg(t, 1);
  if (e->op != kOpInteger || BigIntIsNegative(CasLeafBigInt(e)) || !Enterable(base)) return false;
  const int k = BigIntToInt(CasLeafBigInt(e));
  if (CasLeafBigInt(e)->length > 1) return false;
  switch (base->argc) {
    case 2: return k < 15;
    case 3: return k < 5;
    case 4: case 5: return k < 3;
    default: return false;
  }
}

bool CasHasSmallPowerOfSum(const ExprNode* t) {
  if (CasIsSmallPowerOfSum(t)) return true;
  if (!Enterable(t)) return false;
  CasDepthGuard guard;
  return Exists(t, [](const ExprNode* a) { return CasHasSmallPowerOfSum(a); });
}

namespace {

bool HoldsOpBelow(const ExprNode* t, int op) {
  return Exists(t, [&](const ExprNode* a) { return a && (a->op == op || HoldsOpBelow(a, op)); });
}

bool IsListOrMatrix(const ExprNode* n) { return n && (n->op == kOpList || n->op == kOpMatrix); }

}  // namespace

bool CasHasListOrMatrixMix(const ExprNode* t) {
  if (!t) return false;
  CasDepthGuard guard;
  if (t->op == kOpList && HoldsOpBelow(t, kOpMatrix)) return true;
  if (t->op == kOpMatrix && HoldsOpBelow(t, kOpList)) return true;
  return Exists(t, [](const ExprNode* a) { return CasHasListOrMatrixMix(a); });
}

bool CasMatrixHasListElement(const ExprNode* t) {
  if (!t || t->op != kOpMatrix) return false;
  return Exists(t, [](const ExprNode* row) {
    return Exists(row, [](const ExprNode* e) { return IsListOrMatrix(e); });
  });
}

bool CasHasInvalidElement(const ExprNode* t) {
  if (CasMatrixHasListElement(t)) return true;
  return t && t->op == kOpList && CasContainsOp(t, kOpString);
}

bool CasHasNestedElement(const ExprNode* t) {
  if (!t) return false;
  if (t->op == kOpList) return Exists(t, [](const ExprNode* e) { return IsListOrMatrix(e); });
  if (t->op == kOpMatrix)
    return Exists(t, [](const ExprNode* row) {
      return Exists(row, [](const ExprNode* e) { return IsListOrMatrix(e); });
    });
  return false;
}

// --- Rewrites ---

namespace {

void FlattenOp(ExprNode* n, int op) {
  if (!Enterable(n) || n->op != op || op == kOpPower) return;
  ExprNode* out = CasNewNode(n->op, 0);
  ExprCell* tail = nullptr;  // the last cell of out, so that appending stays constant time
  auto append = [&](ExprNode* t) {
    if (out->argc == 0) {
      CasAppendArg(out, t);
    } else {
      CasInsertArgAfter(out, tail, t);
      tail = tail ? CasCellNext(tail) : CasRest(out);
    }
  };
  while (n->argc > 0) {
    ExprNode* arg = CasPopFirstArg(n);
    if (arg && arg->op == op && arg->op > kOpString) {
      while (arg->argc > 0) append(CasPopFirstArg(arg));
      CasFreeTree(arg);
    } else {
      append(arg);
    }
  }
  // The node keeps its identity: its new arguments move over from out.
  n->first = out->first;
  n->rest = out->rest;
  n->argc = out->argc;
  out->argc = 0;
  out->first = out->rest = 0;
  CasFreeTree(out);
}

}  // namespace

void CasFlattenSameOp(ExprNode* n) {
  if (n) FlattenOp(n, n->op);
}
void CasFlattenSums(ExprNode* n) { FlattenOp(n, kOpSum); }
void CasFlattenProducts(ExprNode* n) { FlattenOp(n, kOpProduct); }

void CasClearEvaluated(ExprNode* t) {
  if (!t) return;
  CasDepthGuard guard;
  t->flags &= static_cast<uint8_t>(~kNodeEvaluated);
  ForEachSlot(t, [](CasRef& slot) { CasClearEvaluated(CasPtr<ExprNode>(slot)); });
  CasUpdateNumericFlag(t);
}

void CasMarkNameReal(ExprNode* t, const ExprNode* name, bool on) {
  SetNameFlags(t, name, on ? kNameReal : 0, on ? 0 : kNameReal);
}
void CasMarkNamePositive(ExprNode* t, const ExprNode* name, bool on) {
  if (on)
    SetNameFlags(t, name, kNameReal | kNamePositive, kNameNegative);
  else
    SetNameFlags(t, name, 0, kNameReal | kNamePositive);
}
void CasMarkNameNegative(ExprNode* t, const ExprNode* name, bool on) {
  if (on)
    SetNameFlags(t, name, kNameReal | kNameNegative, kNamePositive);
  else
    SetNameFlags(t, name, 0, kNameReal | kNameNegative);
}

bool CasReplaceTree(ExprNode** t, const ExprNode* s, const ExprNode* r) { return Replace(t, s, r, ReplaceMode::kAll); }
bool CasReplaceInTerms(ExprNode** t, const ExprNode* s, const ExprNode* r) {
  return Replace(t, s, r, ReplaceMode::kTerms);
}
bool CasReplaceUnmarked(ExprNode** t, const ExprNode* s, const ExprNode* r) {
  return Replace(t, s, r, ReplaceMode::kUnmarked);
}

namespace {

bool BoundVariableClash(const ExprNode* variable, const ExprNode* s, const ExprNode* r) {
  return CasContainsTree(variable, s) || CasContainsTree(variable, r);
}

bool SubstituteArgs(ExprNode* n, const ExprNode* s, const ExprNode* r, bool full, int onlyIndex) {
  bool any = false;
  int index = 0;
  ForEachSlot(n, [&](CasRef& slot) {
    const int at = index++;
    if (onlyIndex >= 0 && at != onlyIndex) return;
    ExprNode* arg = CasPtr<ExprNode>(slot);
    if (CasSubstitute(&arg, s, r, full)) any = true;
    slot = CasRefOf(arg);
  });
  return any;
}

}  // namespace

bool CasSubstitute(ExprNode** t, const ExprNode* s, const ExprNode* r, bool full) {
  ExprNode* n = *t;
  if (!n) return false;
  if (CasTreesEqual(n, s)) {
    ExprNode* copy = CasCopyTree(r);
    copy->flags |= kNodeChanged;
    CasFreeTree(n);
    *t = copy;
    return true;
  }
  if (!Enterable(n) || n->op == kOpHeldValue) return false;
  CasDepthGuard guard;
  bool changed = false;
  if (full && n->op == kOpProduct && s->op == kOpProduct && CasEveryArgOccursIn(s, n) &&
      ForAll(s, [&](const ExprNode* f) { return CasHasArgEqual(f, n); })) {
    n = CasMul(CasDiv(n, CasCopyTree(s)), CasCopyTree(r));
    *t = n;
    if (!Enterable(n)) return true;
    changed = true;
  } else if (full && n->op == kOpPower && s->op == kOpPower && n->argc == 2 && CasIsMinusOne(CasGetArg(n, 1)) &&
             CasTreesEqual(CasGetArg(n, 0), s)) {
    ExprNode* replaced = CasMakeBinary(kOpPower, CasCopyTree(r), CasMakeMinusOne());
    replaced->flags |= kNodeChanged;
    CasFreeTree(n);
    *t = replaced;
    return true;
  }
  switch (n->op) {
    case kOpDiff: {
      const ExprNode* variable = n->argc >= 2 ? CasGetArg(n, 1) : nullptr;
      if (!variable || !BoundVariableClash(variable, s, r)) break;
      if (full && n->argc < 4 && CasTreesEqual(variable, s)) {
        if (n->argc == 2) CasAppendArg(n, CasMakeOne());
        CasAppendArg(n, CasCopyTree(r));
        if (!(n->flags & kNodeEvaluated)) {
          n->flags |= kNodeChanged;
          return true;
        }
      }
      return changed;
    }
    case kOpIntegral: case kOpLim: case kOpTaylor: case kOpProductSign: case kOpSummationSign: {
      const ExprNode* variable = n->argc >= 2 ? CasGetArg(n, 1) : nullptr;
      if (!variable || !BoundVariableClash(variable, s, r)) break;
      if (full && s->op == kOpName) {
        ExprNode* equation = CasMakeBinary(kOpEqual, CasCopyTree(s), CasCopyTree(r));
        equation->flags &= static_cast<uint8_t>(~kNodeNumeric);
        *t = CasMakeBinary(kOpWith, n, equation);
      }
      return changed;
    }
    case kOpWith: {
      const ExprNode* condition = n->argc >= 2 ? CasGetArg(n, 1) : nullptr;
      const ExprNode* left = condition && condition->op > kOpString && condition->argc > 0 ? CasFirst(condition) : nullptr;
      if (!left) break;
      // A condition on the substituted variable itself waits for the
      // evaluator, which judges it; nothing inside is substituted until then.
      if (CasTreesEqual(left, s)) return changed;
      if (!BoundVariableClash(left, s, r)) break;
      if (full && s->op == kOpName) {
        ExprNode* equation = CasMakeBinary(kOpEqual, CasCopyTree(s), CasCopyTree(r));
        equation->flags &= static_cast<uint8_t>(~kNodeNumeric);
        *t = CasMakeBinary(kOpWith, n, equation);
      }
      return changed;
    }
    case kOpScopeEnter:
    case kOpScopeExit:
      return SubstituteArgs(n, s, r, false, 0) || changed;
    case kOpPiecewise:
      if (CasIsAppCall()) CasSetHeavyCommand(1);
      break;
    case kOpCall:
      return SubstituteArgs(n, s, r, full, 1) || changed;
    default:
      break;
  }
  return SubstituteArgs(n, s, r, full, -1) || changed;
}

// --- Sign and value tests ---

bool CasIsBetweenZeroAndOne(const ExprNode* t) {
  if (!t || !(t->flags & kNodeNumeric) || !IsRealNumberLeaf(t)) return false;
  return CasNumberSign(t) > 0 && CasAbsBelowOne(t);
}

bool CasIsGreaterThanOne(const ExprNode* t) {
  if (!t) return false;
  if (t->op == kOpPi || t->op == kOpE) return true;
  if (!(t->flags & kNodeNumeric) || !IsRealNumberLeaf(t)) return false;
  return CasNumberSign(t) > 0 && CasAbsAboveOne(t);
}

bool CasIsKnownPositive(ExprNode* t) {
  if (!t) return false;
  CasDepthGuard guard;
  CasUpdateNumericFlag(t);
  switch (t->op) {
    case kOpInteger: case kOpDecimal: case kOpFraction:
      return CasNumberSign(t) > 0;
    case kOpName:
      return (CasLeafNameFlags(t) & kNamePositive) != 0;
    case kOpComplex:
      return false;
    case kOpPi: case kOpE:
      return true;
    case kOpInfinity:
      return InfinitySign(t) > 0;
    case kOpAbs:
      return Relaxation() != 0;
    case kOpSin: case kOpCos:
      if ((t->flags & kNodeSignMask) >> 4 == 1) return true;
      break;
    default:
      break;
  }
  const bool numeric = (t->flags & kNodeNumeric) != 0;
  if (t->op == kOpProduct && !numeric) {
    int negatives = 0;
    bool all = true;
    ForEachSlot(t, [&](CasRef& slot) {
      ExprNode* f = CasPtr<ExprNode>(slot);
      if (!all) return;
      if (CasIsKnownPositive(f)) return;
      if (CasIsKnownNegative(f)) {
        ++negatives;
        return;
      }
      all = false;
    });
    return all && negatives % 2 == 0;
  }
  if (t->op == kOpSum && !numeric) {
    bool all = true;
    ForEachSlot(t, [&](CasRef& slot) { all = all && CasIsKnownPositive(CasPtr<ExprNode>(slot)); });
    return all;
  }
  if (t->op == kOpPower && t->argc == 2 && (!numeric || CasContainsOp(t, kOpInfinity))) {
    ExprNode* base = CasGetArg(t, 0);
    ExprNode* e = CasGetArg(t, 1);
    if (IsRealConstantOp(e)) {
      if (CasIsKnownPositive(base)) return true;
      if (EvenInteger(e)) {
        if (IsRealConstantOp(base) && !CasIsZero(base)) return true;
        if (CasIsKnownNegative(base)) return true;
        if (Relaxation() != 0 &&
            (!CasGetComplexAllowed() || (base->op == kOpName && CasGetItem37Mode())))
          return true;
      }
      return false;
    }
    return !CasGetComplexAllowed() && CasIsKnownPositive(base);
  }
  // Other numeric nodes by their approximated value: until approximation
  // lands only number leaves have one, and they were answered above.
  return false;
}

bool CasIsKnownNegative(ExprNode* t) {
  if (!t) return false;
  CasDepthGuard guard;
  CasUpdateNumericFlag(t);
  switch (t->op) {
    case kOpInteger: case kOpDecimal: case kOpFraction:
      return CasNumberSign(t) < 0;
    case kOpName:
      return (CasLeafNameFlags(t) & kNameNegative) != 0;
    case kOpComplex: case kOpPi: case kOpE: case kOpAbs:
      return false;
    case kOpInfinity:
      return InfinitySign(t) < 0;
    case kOpSin: case kOpCos:
      if ((t->flags & kNodeSignMask) >> 4 == 2) return true;
      break;
    default:
      break;
  }
  if (t->op == kOpProduct) {
    const int saved = Relaxation();
    if (saved == 1) Relaxation() = 0;
    int negatives = 0;
    bool all = true;
    ForEachSlot(t, [&](CasRef& slot) {
      ExprNode* f = CasPtr<ExprNode>(slot);
      if (!all) return;
      if (CasIsKnownNegative(f)) {
        ++negatives;
        return;
      }
      if (!CasIsKnownPositive(f)) all = false;
    });
    if (saved == 1) Relaxation() = 1;
    return all && negatives % 2 == 1;
  }
  if (t->op == kOpSum) {
    const int saved = Relaxation();
    Relaxation() = 2;
    bool all = true;
    ForEachSlot(t, [&](CasRef& slot) { all = all && CasIsKnownNegative(CasPtr<ExprNode>(slot)); });
    Relaxation() = saved == 2 ? 2 : 1;
    return all;
  }
  if (t->op == kOpPower && t->argc == 2 && IsRealConstantOp(CasGetArg(t, 1))) {
    ExprNode* base = CasGetArg(t, 0);
    return OddInteger(CasGetArg(t, 1)) && CasIsKnownNegative(base) && !CasIsKnownPositive(base);
  }
  return false;
}

bool CasIsKnownPositiveStrict(ExprNode* t) {
  Relaxation() = 0;
  const bool r = CasIsKnownPositive(t);
  Relaxation() = 1;
  return r;
}

bool CasIsNonRealForm(const ExprNode* t) {
  if (!t) return false;
  auto arg = [&](int k) { return CasGetArg(t, k); };
  switch (t->op) {
    case kOpComplex:
    case kOpRectPair:
      return true;
    case kOpLn:
    case kOpLog: {
      if (t->argc < 1) return false;
      if (t->argc >= 2 && CasNumberSign(arg(1)) < 0) return false;
      const ExprNode* x = arg(0);
      if (CasIsMinusInfinity(x)) return true;
      if (CasIsUnsignedInfinity(x) && CasGetAssistMode()) return true;
      return CasIsNegativeNumber(x);
    }
    case kOpAsin: case kOpAcos: case kOpAtanh: {
      if (t->argc < 1) return false;
      const ExprNode* x = arg(0);
      if (x->op == kOpInfinity) return true;
      return CasNumberKind(x) && CasNumberKind(x) != kOpComplex && CasAbsAboveOne(x);
    }
    case kOpAcosh: {
      if (t->argc < 1) return false;
      const ExprNode* x = arg(0);
      if (CasIsMinusInfinity(x) || (CasIsUnsignedInfinity(x) && CasGetAssistMode())) return true;
      ExprNode* one = CasMakeOne();
      const bool below = CasCompareNumbers(x, one) == 2;
      CasFreeTree(one);
      return below;
    }
    case kOpPower: {
      if (t->argc != 2) return false;
      const ExprNode* base = arg(0);
      const ExprNode* e = arg(1);
      if (!IsRealNumberLeaf(base) || CasNumberSign(base) >= 0 || CasNumberKind(e) != kOpFraction) return false;
      const bool oddRoot = BigIntTestBit(CasLeafBigInt(CasGetArg(e, 1)), 0);
      return !(oddRoot && !CasGetComplexAllowed());
    }
    default:
      return false;
  }
}

bool CasHasNonRealPart(ExprNode* t) {
  if (!t) return false;
  if (CasIsErrorCode(t, kCasNonReal)) return true;
  if (t->op <= kOpString) return false;
  if (t->op == kOpComplex || t->op == kOpRectPair) return true;
  if (t->argc <= 0) return false;
  CasDepthGuard guard;
  if (t->op == kOpPower && t->argc == 2) {
    ExprNode* base = CasGetArg(t, 0);
    const ExprNode* e = CasGetArg(t, 1);
    if (CasIsKnownNegative(base)) {
      if (e->op == kOpInteger) return false;
      if (e->op == kOpFraction && CasNumberKind(e) == kOpFraction) {
        if (CasGetComplexAllowed()) return true;
        return !BigIntTestBit(CasLeafBigInt(CasGetArg(e, 1)), 0);
      }
      if (e->op == kOpDecimal) return CasGetComplexAllowed() != 0;
    }
  }
  bool any = false;
  ForEachSlot(t, [&](CasRef& slot) { any = any || CasHasNonRealPart(CasPtr<ExprNode>(slot)); });
  return any || CasIsNonRealForm(t);
}
