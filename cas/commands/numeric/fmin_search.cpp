// The exact search of fMin and fMax: the absolute-value rule, poles, the
// edges of the domain, the zeros of the derivative, and the choice among the
// bounds, the edges and the critical points. Whatever it cannot settle goes
// to the numeric search over the same interval.
#include <utility>
#include <vector>

#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/rational.h"
#include "cas/algebra/simplify.h"
#include "cas/calculus/derivatives/diff_commands.h"
#include "cas/calculus/functions/trig_exp.h"
#include "cas/calculus/limits/limits.h"
#include "cas/algebra/invert.h"
#include "cas/commands/sum/temp_name.h"
#include "cas/commands/list/list_commands.h"
#include "cas/commands/numeric/fmin.h"
#include "cas/commands/numeric/fmin_internal.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"

namespace {

constexpr int kOpAbs = 16, kOpLn = 19, kOpLog = 20, kOpTan = 23, kOpArcSin = 24, kOpArcCos = 25;
constexpr int kOpArcCosh = 31, kOpArcTanh = 32, kOpTanh = 29;
constexpr int kOpSortA = 111;
constexpr int kOpPiecewise = 206;
// The one-sided limits the pole test asks for.
constexpr int kFromBelow = -1, kFromAbove = 1;
// Critical points beyond this many go to the numeric search.
constexpr int kMaxCandidates = 400;

bool HoldsName(const ExprNode* t) {
  return CasFindNode(t, [](const ExprNode* n) { return n->op == kOpName; });
}

ExprNode* Pair(int isMin, ExprNode* value) {
  ExprNode* out = CasNewNode(kOpList, 0);
  CasAppendArg(out, CasMakeBinary(kOpEqual, CasFMinResultName(isMin), value));
  return out;
}

// 1 a greater, 2 a smaller, 0 equal, 3 not comparable.
int CompareValues(const ExprNode* a, const ExprNode* b) {
  int code = CasCompareNumbersOrInfinity(a, b);
  if (code != 3) return code;
  code = CasCompareNumeric(a, b);
  if (code != 3) return code;
  if (a->op == kOpInfinity || b->op == kOpInfinity) return 3;
  Owned d(CasSimplifyCore(CasEval(CasMakeBinary(kOpSubtract, CasCopyTree(a), CasCopyTree(b)))));
  code = CasSignOf(d.get());
  if (code != 3) return code;
  return CasCompareApprox(a, b, nullptr);
}

// The constn counter as it was on entry, written back on every way out
// unless the result keeps constants of its own.
class ConstnScope {
 public:
  ConstnScope() : saved_(CasGetConstantCounter()), final_(saved_) {}
  ~ConstnScope() { CasSetConstantCounter(final_); }
  ConstnScope(const ConstnScope&) = delete;
  ConstnScope& operator=(const ConstnScope&) = delete;
  int saved() const { return saved_; }
  void Keep(int value) { final_ = value; }

 private:
  int saved_;
  int final_;
};

// What a step of the search concluded.
enum class Step { kGoOn, kNumeric, kDone };

class Search {
 public:
  Search(ExprNode* f, ExprNode* x, ExprNode* lower, ExprNode* upper, int isMin)
      : f_(f), x_(x), lower_(lower), upper_(upper), isMin_(isMin) {}

  ExprNode* Run() {
    if (!CasContainsTree(x_.get(), f_.get())) {
      ExprNode* out = Pair(isMin_, f_.release());
      CasAppendArg(out, CasMakeBinary(kOpEqual, CasCopyTree(x_.get()), CasCopyTree(x_.get())));
      return out;
    }
    ConstnScope constants;
    saved_ = &constants;
    ExprNode* result = nullptr;
    Step s = AbsoluteValueRule(&result);
    if (s == Step::kGoOn) s = Settle(&result);
    if (s == Step::kDone) return result;
    constants.Keep(constants.saved());
    CasSetConstantCounter(constants.saved());
    return CasFMinNumeric(f_.get(), x_.get(), lower_.get(), upper_.get(), 4, isMin_);
  }

 private:
  Owned f_, x_, lower_, upper_;
  int isMin_;
  ConstnScope* saved_ = nullptr;
  Owned work_;  // f with tan written as sin/cos

  const ExprNode* F() const { return work_ ? work_.get() : f_.get(); }

  // --- Step 3 ---
  Step AbsoluteValueRule(ExprNode** result) {
    const ExprNode* f = f_.get();
    Owned g, c;
    if (f->op == kOpAbs && f->argc == 1) {
      g.reset(CasCopyTree(CasFirst(f)));
      c.reset(CasMakeOne());
    } else if (f->op == kOpProduct) {
      bool usable = true;
      CasForEachArg(f, [&](const ExprNode* factor) {
        if (!usable) return;
        if (factor->op == kOpAbs && factor->argc == 1) {
          ExprNode* a = CasCopyTree(CasFirst(factor));
          g.reset(g ? CasMakeBinary(kOpProduct, g.release(), a) : a);
        } else if (!HoldsName(factor)) {
          ExprNode* a = CasCopyTree(factor);
          c.reset(c ? CasMakeBinary(kOpProduct, c.release(), a) : a);
        } else {
          usable = false;
        }
      });
      if (!usable || !g) return Step::kGoOn;
      if (!c) c.reset(CasMakeOne());
      c.reset(CasEval(c.release()));
    } else {
      return Step::kGoOn;
    }
    if (CasSignOf(c.get()) != (isMin_ ? 1 : 2)) return Step::kGoOn;
    Owned zeros(CasNewNode(kOpList, 0));
    const Step solved = Solve(CasEval(g.release()), zeros.get(), result);
    if (solved != Step::kGoOn) return solved;
    Owned inside(CasNewNode(kOpList, 0));
    for (int i = 0; i < zeros->argc; ++i) {
      const int r = CasFMinInClosedInterval(Value(zeros.get(), i), lower_.get(), upper_.get(), inside.get());
      if (r < 0) return Fail(result);
      if (r == 0) return Step::kGoOn;
    }
    if (inside->argc == 0) return Step::kGoOn;
    *result = Pair(isMin_, CasMakeZero());
    for (ExprNode* p : CasTakeArgVector(inside.get()))
      CasAppendArg(*result, CasMakeBinary(kOpEqual, CasCopyTree(x_.get()), p));
    return Step::kDone;
  }

  static const ExprNode* Value(const ExprNode* solutions, int i) { return CasGetArg(CasGetArg(solutions, i), 1); }

  Step Fail(ExprNode** result) {
    *result = CasMakeError(kCasBreak);
    return Step::kDone;
  }

  // e = 0 solved for x (e consumed): its real solutions x = value appended to
  // out. kGoOn when done; kDone with error node 1 in *result when the solver
  // failed; kNumeric when some part is left that the root finder cannot take.
  Step Solve(ExprNode* e, ExprNode* out, ExprNode** result) {
    ExprNode* r = CasFMinSolveFor(e, x_.get());
    if (CasIsErrorNode(r)) {
      CasFreeTree(r);
      return Fail(result);
    }
    Owned unsolved(CasNewNode(kOpList, 0));
    CasFMinCleanSolutions(r, x_.get(), out, unsolved.get());
    if (unsolved->argc == 0) return Step::kGoOn;
    return CasFMinSolvePolyFactors(unsolved.release(), x_.get(), out) ? Step::kGoOn : Step::kNumeric;
  }

  // --- Step 5 and the pole test of step 8 ---

  // Whether f tends to the favourable infinity at p from inside the
  // interval: 1 yes, 0 no, -1 when a one-sided limit is not known.
  int Favourable(const ExprNode* p) {
    bool unknown = false;
    for (int direction : {kFromBelow, kFromAbove}) {
      const ExprNode* bound = direction == kFromBelow ? lower_.get() : upper_.get();
      if (CasCompareNumbersOrInfinity(p, bound) == 0) continue;
      Owned limit(CasLimitAtForFMin(F(), x_.get(), p, direction));
      Owned zero(CasMakeZero());
      if (limit->op == kOpInfinity && CasCompareNumbersOrInfinity(limit.get(), zero.get()) == (isMin_ ? 2 : 1))
        return 1;
      unknown = unknown || CasIsErrorCode(limit.get(), kCasUndefined);
    }
    return unknown ? -1 : 0;
  }

  // The poles inside [lower, upper] where f reaches the favourable infinity:
  // kDone with that result; kNumeric when a pole cannot be judged and
  // strict is set; otherwise kGoOn.
  Step Poles(ExprNode** result, bool strict) {
    Owned poles(CasNewNode(kOpList, 0));
    const Step solved = Solve(CasEval(CasMakeBinary(kOpPower, CasCopyTree(F()), CasIntegerFromInt(-1))),
                              poles.get(), result);
    if (solved == Step::kDone) return solved;
    if (solved == Step::kNumeric) return strict ? Step::kNumeric : Step::kGoOn;
    Owned inside(CasNewNode(kOpList, 0));
    for (int i = 0; i < poles->argc; ++i) {
      const int r = CasFMinInClosedInterval(Value(poles.get(), i), lower_.get(), upper_.get(), inside.get());
      if (r < 0) return Fail(result);
      if (r == 0 && strict) return Step::kNumeric;
    }
    Owned found(CasNewNode(kOpList, 0));
    bool unjudged = false;
    // A pole whose limits are not known could hide the answer: left to the
    // numeric search rather than passed over.
    bool unknown = false;
    for (int i = 0; i < inside->argc; ++i) {
      const ExprNode* p = CasGetArg(inside.get(), i);
      if (CasContainsOp(p, kOpConstN)) {
        unjudged = true;
        continue;
      }
      const int favourable = Favourable(p);
      if (favourable == 1) CasAppendArg(found.get(), CasCopyTree(p));
      else if (favourable < 0) unknown = true;
      else unjudged = true;
    }
    if (found->argc > 0) {
      *result = Pair(isMin_, isMin_ ? CasMakeMinusInfinity() : CasMakePlusInfinity());
      for (ExprNode* p : CasTakeArgVector(found.get()))
        CasAppendArg(*result, CasMakeBinary(kOpEqual, CasCopyTree(x_.get()), p));
      return Step::kDone;
    }
    return unknown || (unjudged && strict) ? Step::kNumeric : Step::kGoOn;
  }

  // --- Steps 4 to 8 ---
  Step Settle(ExprNode** result) {
    if (CasContainsOp(f_.get(), kOpPiecewise)) return Step::kNumeric;
    if (CasContainsOp2(f_.get(), kOpTan, kOpTanh)) work_.reset(CasTanToSinCos(CasCopyTree(f_.get())));
    Step s = Poles(result, false);
    if (s != Step::kGoOn) return s;

    Owned edges(CasNewNode(kOpList, 0));
    if ((s = DomainEdges(edges.get(), result)) != Step::kGoOn) return s;

    ExprNode* diff = CasNewNode(kOpDiff, 0);
    CasAppendArg(diff, CasCopyTree(F()));
    CasAppendArg(diff, CasCopyTree(x_.get()));
    CasAppendArg(diff, CasIntegerFromInt(1));
    Owned d(CasCombineNode(CasEval(CasDiffCore(diff))));
    if (CasIsErrorNode(d.get()) || d->op == kOpDiff || CasContainsOp(d.get(), kOpDiff)) return Step::kNumeric;
    if (!CasContainsTree(x_.get(), d.get())) return Monotonic(d.get(), result);

    Owned critical(CasNewNode(kOpList, 0));
    s = Solve(CasCopyTree(d.get()), critical.get(), result);
    if (s == Step::kDone) return s;
    if (s == Step::kNumeric) return Pieces(edges.get(), result);
    if (critical->argc == 0 && edges->argc == 0) return Ends(result);
    return Choose(edges.get(), critical.get(), result);
  }

  // Step 6: the points inside [lower, upper] where the domain of f ends.
  Step DomainEdges(ExprNode* edges, ExprNode** result) {
    Owned collected(CasNewNode(kOpList, 0));
    if (!CasFMinDomainEdges(F(), x_.get(), lower_.get(), collected.get())) return Step::kNumeric;
    for (int i = 0; i < collected->argc; ++i) {
      Owned zeros(CasNewNode(kOpList, 0));
      const Step s = Solve(CasCopyTree(CasGetArg(collected.get(), i)), zeros.get(), result);
      if (s != Step::kGoOn) return s;
      for (int j = 0; j < zeros->argc; ++j) {
        const int r = CasFMinInClosedInterval(Value(zeros.get(), j), lower_.get(), upper_.get(), edges);
        if (r < 0) return Fail(result);
        if (r == 0) return Step::kNumeric;
      }
    }
    // Each edge once.
    Owned unique(CasNewNode(kOpList, 0));
    for (ExprNode* e : CasTakeArgVector(edges)) {
      bool seen = false;
      CasForEachArg(unique.get(), [&](const ExprNode* u) { seen = seen || CasTreesEqual(u, e); });
      if (seen) CasFreeTree(e);
      else CasAppendArg(unique.get(), e);
    }
    for (ExprNode* e : CasTakeArgVector(unique.get())) CasAppendArg(edges, e);
    return Step::kGoOn;
  }

  // f' free of x: the end the sign of f' points to.
  Step Monotonic(const ExprNode* d, ExprNode** result) {
    const int sign = CasSignOf(d);
    if (sign == 3) return Step::kNumeric;
    const bool atUpper = sign == 0 || (isMin_ ? sign == 2 : sign == 1);
    const ExprNode* end = atUpper ? upper_.get() : lower_.get();
    ExprNode* v = CasFMinValueAt(F(), x_.get(), end, isMin_);
    if (CasIsErrorNode(v)) {
      CasFreeTree(v);
      if (end->op == kOpInfinity) return Step::kNumeric;
      *result = CasMakeUnaryPlain(kOpList, CasCopyTree(f_.get()));
      return Step::kDone;
    }
    *result = Pair(isMin_, v);
    CasAppendArg(*result, CasMakeBinary(kOpEqual, CasCopyTree(x_.get()), CasCopyTree(sign == 0 ? x_.get() : end)));
    return Step::kDone;
  }

  // No critical point and no edge: a favourable pole, else the better end.
  Step Ends(ExprNode** result) {
    const Step s = Poles(result, true);
    if (s != Step::kGoOn) return s;
    Owned a(CasFMinValueAt(F(), x_.get(), lower_.get(), isMin_));
    Owned b(CasFMinValueAt(F(), x_.get(), upper_.get(), isMin_));
    if (CasIsErrorNode(a.get()) || CasIsErrorNode(b.get())) return Step::kNumeric;
    const int code = CompareValues(a.get(), b.get());
    if (code == 3) return Step::kNumeric;
    const bool lowerWins = code == 0 || (isMin_ ? code == 2 : code == 1);
    *result = Pair(isMin_, CasSimplifyCore(lowerWins ? a.release() : b.release()));
    if (lowerWins) CasAppendArg(*result, CasMakeBinary(kOpEqual, CasCopyTree(x_.get()), CasCopyTree(lower_.get())));
    if (!lowerWins || code == 0)
      CasAppendArg(*result, CasMakeBinary(kOpEqual, CasCopyTree(x_.get()), CasCopyTree(upper_.get())));
    return Step::kDone;
  }

  // Critical points the solver could not give: the numeric search on each
  // piece between the edges, the best of those that settle.
  Step Pieces(const ExprNode* edges, ExprNode** result) {
    if (CasContainsOp(edges, kOpConstN)) return Step::kNumeric;
    std::vector<const ExprNode*> cuts{lower_.get()};
    CasForEachArg(edges, [&](const ExprNode* e) { cuts.push_back(e); });
    cuts.push_back(upper_.get());
    Owned best;
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
      if (CasCompareNumbersOrInfinity(cuts[i], cuts[i + 1]) != 2) continue;
      Owned r(CasFMinNumeric(F(), x_.get(), cuts[i], cuts[i + 1], 4, isMin_));
      if (!r || r->op != kOpList || r->argc != 2 || CasFirst(r.get())->op != kOpEqual ||
          CasFirst(CasFirst(r.get()))->op != kOpName)
        continue;
      const ExprNode* v = CasGetArg(CasFirst(r.get()), 1);
      const int order = best ? CasCompareTrees(v, CasGetArg(CasFirst(best.get()), 1)) : 0;
      if (!best || (isMin_ ? order < 0 : order > 0)) best = std::move(r);
    }
    *result = best ? best.release() : CasMakeUnaryPlain(kOpList, CasCopyTree(f_.get()));
    return Step::kDone;
  }

  // The value at a candidate (borrowed) and the places it stands for:
  // kGoOn with *value set (null when the candidate gives no usable value,
  // *unknown set when that is because no limit was found there);
  // kNumeric when a family cannot be decided.
  Step BestOfFamily(const ExprNode* place, Owned* value, Owned* where, bool* unknown) {
    value->reset();
    where->reset();
    if (!CasContainsOp(place, kOpConstN)) {
      Owned v(CasFMinValueAt(F(), x_.get(), place, isMin_));
      *unknown = CasIsErrorCode(v.get(), kCasUndefined);
      if (CasIsErrorNode(v.get()) || CasHasNonRealPart(v.get())) return Step::kGoOn;
      *value = std::move(v);
      where->reset(CasCopyTree(place));
      return Step::kGoOn;
    }
    Owned v(CasFMinValueAt(F(), x_.get(), place, isMin_));
    if (!CasContainsOp(v.get(), kOpConstN)) {
      if (CasIsErrorNode(v.get()) || CasHasNonRealPart(v.get())) return Step::kGoOn;
      *value = std::move(v);
      where->reset(CasCopyTree(place));
      return Step::kGoOn;
    }
    const ExprNode* c = CasFindFirstConstant(place);
    Owned twice(CasMakeBinary(kOpProduct, CasIntegerFromInt(2), CasCopyTree(c)));
    Owned members[2];
    Owned values[2];
    for (int odd = 0; odd < 2; ++odd) {
      Owned k(odd ? CasMakeBinary(kOpSum, CasCopyTree(twice.get()), CasMakeOne()) : CasCopyTree(twice.get()));
      ExprNode* m = CasCopyTree(place);
      CasSubstituteReeval2(&m, c, k.get());
      members[odd].reset(m);
      values[odd].reset(CasFMinValueAt(F(), x_.get(), m, isMin_));
      if (CasContainsOp(values[odd].get(), kOpConstN)) return Step::kNumeric;
    }
    const bool bad0 = CasIsErrorNode(values[0].get()) || CasHasNonRealPart(values[0].get());
    const bool bad1 = CasIsErrorNode(values[1].get()) || CasHasNonRealPart(values[1].get());
    if (bad0 && bad1) return Step::kNumeric;
    int pick;
    if (bad0 || bad1) {
      pick = bad0 ? 1 : 0;
    } else {
      const int code = CompareValues(values[0].get(), values[1].get());
      if (code == 3) return Step::kNumeric;
      if (code == 0) {
        *value = std::move(values[0]);
        where->reset(CasCopyTree(place));
        return Step::kGoOn;
      }
      pick = (isMin_ ? code == 2 : code == 1) ? 0 : 1;
    }
    *value = std::move(values[pick]);
    *where = std::move(members[pick]);
    return Step::kGoOn;
  }

  // Whether f is real one step beyond the finite candidate nearest to the
  // infinite end candidates[end]: when it is not, the domain does not reach
  // that end and it can be passed over.
  bool RealTowards(const ExprNode* candidates, int end) {
    const bool up = end > 0;
    const ExprNode* nearest = nullptr;
    CasForEachArg(candidates, [&](const ExprNode* c) {
      if (c->op == kOpInfinity || CasContainsOp(c, kOpConstN)) return;
      if (!nearest || CasCompareNumeric(c, nearest) == (up ? 1 : 2)) nearest = c;
    });
    Owned probe(CasEval(CasMakeBinary(kOpSum, nearest ? CasCopyTree(nearest) : CasMakeZero(),
                                      CasIntegerFromInt(up ? 1 : -1))));
    Owned v(CasCopyTree(F()));
    {
      CasSwitchScope<CasGetComplexAllowed, CasSetComplexAllowed> real(0);
      ExprNode* raw = v.release();
      CasSubstituteReeval2(&raw, x_.get(), probe.get());
      v.reset(CasApprox(raw));
    }
    return v && !CasIsErrorNode(v.get()) && !CasHasNonRealPart(v.get()) && v->op != kOpUndefinedName;
  }

  Step Choose(const ExprNode* edges, const ExprNode* critical, ExprNode** result) {
    Owned candidates(CasNewNode(kOpList, 0));
    CasAppendArg(candidates.get(), CasCopyTree(lower_.get()));
    CasForEachArg(edges, [&](const ExprNode* e) { CasAppendArg(candidates.get(), CasCopyTree(e)); });
    for (int i = 0; i < critical->argc; ++i) {
      const int r = CasFMinInOpenInterval(Value(critical, i), lower_.get(), upper_.get(), candidates.get());
      if (r < 0) return Fail(result);
      if (r == 0) return Step::kNumeric;
    }
    CasAppendArg(candidates.get(), CasCopyTree(upper_.get()));
    if (candidates->argc > kMaxCandidates) return Step::kNumeric;

    Owned best;
    Owned places(CasNewNode(kOpList, 0));
    for (int i = 0; i < candidates->argc; ++i) {
      const ExprNode* c = CasGetArg(candidates.get(), i);
      Owned value, where;
      bool unknownEnd = false;
      if (BestOfFamily(c, &value, &where, &unknownEnd) == Step::kNumeric) return Step::kNumeric;
      if (!value) {
        // An infinite end whose limit is not known could hold the answer,
        // unless f oscillates there (a periodic family of critical points).
        if (c->op == kOpInfinity && unknownEnd && !CasContainsOp(candidates.get(), kOpConstN) &&
            RealTowards(candidates.get(), i))
          return Step::kNumeric;
        continue;
      }
      if (!best) {
        best = std::move(value);
        CasAppendArg(places.get(), where.release());
        continue;
      }
      const int code = CompareValues(value.get(), best.get());
      if (code == 3) return Step::kNumeric;
      if (code == 0) {
        CasAppendArg(places.get(), where.release());
      } else if (isMin_ ? code == 2 : code == 1) {
        best = std::move(value);
        places.reset(CasNewNode(kOpList, 0));
        CasAppendArg(places.get(), where.release());
      }
    }
    if (!best) return Step::kNumeric;
    return Assemble(best.release(), places.release(), result);
  }

  // The result from the best value and its places (both consumed).
  Step Assemble(ExprNode* value, ExprNode* places, ExprNode** result) {
    Owned all(places);
    Owned plain(CasNewNode(kOpList, 0)), families(CasNewNode(kOpList, 0)), named(CasNewNode(kOpList, 0));
    for (ExprNode* p : CasTakeArgVector(all.get())) {
      ExprNode* group = CasContainsOp(p, kOpConstN) ? families.get() : HoldsName(p) ? named.get() : plain.get();
      bool seen = false;
      CasForEachArg(group, [&](const ExprNode* q) { seen = seen || CasTreesEqual(p, q); });
      if (seen) CasFreeTree(p);
      else CasAppendArg(group, p);
    }
    if (plain->argc > 0 && families->argc > 0) {
      Owned keep(CasNewNode(kOpList, 0));
      for (ExprNode* p : CasTakeArgVector(plain.get())) {
        bool reached = false;
        for (int i = 0; i < families->argc && !reached; ++i) {
          const int r = FamilyReaches(CasGetArg(families.get(), i), p);
          if (r < 0) {
            CasFreeTree(p);
            CasFreeTree(value);
            return Fail(result);
          }
          reached = r == 1;
        }
        if (reached) CasFreeTree(p);
        else CasAppendArg(keep.get(), p);
      }
      plain = std::move(keep);
    }
    if (plain->argc > 1) plain.reset(CasSortA(CasMakeUnaryPlain(kOpSortA, plain.release())));
    RenumberFamilies(families.get());
    *result = Pair(isMin_, CasSimplifyCore(value));
    for (ExprNode* group : {plain.get(), families.get(), named.get()})
      for (ExprNode* p : CasTakeArgVector(group))
        CasAppendArg(*result, CasMakeBinary(kOpEqual, CasCopyTree(x_.get()), p));
    return Step::kDone;
  }

  // 1 when the family (borrowed) reaches p for an integer constant, 0 when
  // not, -1 when the solver fails.
  int FamilyReaches(const ExprNode* family, const ExprNode* p) {
    ExprNode* e = CasCopyTree(family);
    // Every constant of the family becomes x: at most one round per constant.
    while (CasReplaceFirstConstn(&e, x_.get())) {
    }
    CasClearEvaluated(e);
    ExprNode* solutions = CasFMinSolveFor(CasMakeBinary(kOpSubtract, CasEval(e), CasCopyTree(p)), x_.get());
    Owned owned(solutions);
    if (CasIsErrorNode(solutions)) return -1;
    bool integer = false;
    CasForEachArg(solutions, [&](const ExprNode* s) {
      integer = integer || (s->op == kOpEqual && s->argc == 2 && CasGetArg(s, 1)->op == kOpInteger);
    });
    return integer ? 1 : 0;
  }

  // The constants of the families numbered on from the counter saved on
  // entry, which then stands after them.
  void RenumberFamilies(ExprNode* families) {
    if (families->argc == 0) return;
    int next = saved_->saved();
    Owned renamed(CasNewNode(kOpList, 0));
    for (ExprNode* family : CasTakeArgVector(families)) {
      ExprNode* placeholder = CasTempName(200);
      std::vector<ExprNode*> fresh;
      // One round per constant of the family.
      while (ExprNode* old = CasTakeFirstConstn(&family, placeholder)) {
        CasFreeTree(old);
        CasSetConstantCounter(next > 256 ? next - 256 : next);
        fresh.push_back(CasNewIntegerConstant(true));
        next = CasGetConstantCounter();
      }
      for (ExprNode* c : fresh) {
        // The placeholders one at a time, in the order they were made.
        ReplaceFirst(&family, placeholder, c);
        CasFreeTree(c);
      }
      CasFreeTree(placeholder);
      CasClearEvaluated(family);
      CasAppendArg(renamed.get(), CasEval(family));
    }
    for (ExprNode* f : CasTakeArgVector(renamed.get())) CasAppendArg(families, f);
    saved_->Keep(CasGetConstantCounter());
  }

  // The first subtree of *t equal to s, in prefix order, replaced by a copy of r.
  static bool ReplaceFirst(ExprNode** t, const ExprNode* s, const ExprNode* r) {
    CasDepthGuard guard;
    if (CasTreesEqual(*t, s)) {
      CasFreeTree(*t);
      *t = CasCopyTree(r);
      return true;
    }
    if ((*t)->op <= kOpString || (*t)->argc <= 0) return false;
    for (int i = 0; i < (*t)->argc; ++i) {
      ExprNode* a = CasGetArg(*t, i);
      if (!a) continue;
      if (ReplaceFirst(&a, s, r)) {
        CasSetArgAt(*t, i, a);
        CasUpdateNumericFlag(*t);
        return true;
      }
    }
    return false;
  }
};

}  // namespace

// --- Domain edges ---

namespace {

bool IsFractionOrInteger(const ExprNode* e) { return e->op == kOpInteger || e->op == kOpFraction; }

bool IsEvenInteger(const ExprNode* e) {
  if (e->op != kOpInteger) return false;
  Owned r(CasEval(CasMakeBinary(kOpProduct, CasCopyTree(e), CasMakeBinary(kOpPower, CasIntegerFromInt(2),
                                                                            CasIntegerFromInt(-1)))));
  return r->op == kOpInteger;
}

bool EdgesOf(const ExprNode* t, const ExprNode* x, const ExprNode* lower, ExprNode* out) {
  CasDepthGuard guard;
  if (t->op <= kOpString || t->argc <= 0 || t->op == kOpPi || t->op == kOpE) return true;
  if (!CasContainsTree(x, t)) return true;
  auto collect = [&](ExprNode* e) { CasAppendArg(out, CasEval(e)); };
  const ExprNode* a = CasFirst(t);
  if (t->op == kOpPower && t->argc == 2) {
    const ExprNode* base = a;
    const ExprNode* exponent = CasGetArg(t, 1);
    const bool xInBase = CasContainsTree(x, base);
    const bool xInExponent = CasContainsTree(x, exponent);
    if (xInExponent) {
      if (!xInBase) {
        if (!CasIsKnownPositive(Owned(CasCopyTree(base)).get())) return false;
      } else {
        Owned zero(CasMakeZero());
        const int code = CasCompareNumbersOrInfinity(lower, zero.get());
        if (!CasTreesEqual(base, x) || (code != 0 && code != 1)) return false;
      }
    } else if (CasHasNonRealPart(Owned(CasCopyTree(exponent)).get())) {
      return false;
    }
    if (xInBase && !xInExponent) {
      bool edge = !IsFractionOrInteger(exponent);
      if (exponent->op == kOpFraction) {
        const ExprNode* num = CasGetArg(exponent, 0);
        const ExprNode* den = CasGetArg(exponent, 1);
        edge = edge || IsEvenInteger(den) || IsEvenInteger(num) || (CasGetComplexAllowed() && !IsEvenInteger(den));
      }
      Owned zero(CasMakeZero());
      edge = edge || CasCompareNumeric(exponent, zero.get()) == 2;
      if (edge) collect(CasCopyTree(base));
    }
  } else if (t->op == kOpLn || t->op == kOpLog) {
    collect(CasCopyTree(a));
  } else if (t->op == kOpArcSin || t->op == kOpArcCos || t->op == kOpArcTanh) {
    collect(CasMakeBinary(kOpSum, CasCopyTree(a), CasMakeOne()));
    collect(CasMakeBinary(kOpSubtract, CasCopyTree(a), CasMakeOne()));
  } else if (t->op == kOpArcCosh) {
    collect(CasMakeBinary(kOpSubtract, CasCopyTree(a), CasMakeOne()));
  }
  bool ok = true;
  CasForEachArg(t, [&](const ExprNode* arg) { ok = ok && EdgesOf(arg, x, lower, out); });
  return ok;
}

}  // namespace

int CasFMinDomainEdges(const ExprNode* f, const ExprNode* x, const ExprNode* lower, ExprNode* out) {
  return EdgesOf(f, x, lower, out) ? 1 : 0;
}

ExprNode* CasLimitAtForFMin(const ExprNode* f, const ExprNode* x, const ExprNode* point, int direction) {
  ExprNode* r = CasLimitAt(CasCopyTree(f), CasCopyTree(x), CasCopyTree(point), CasIntegerFromInt(direction), 0);
  if (!r || r->op == kOpLimitMarker || r->op == kOpLim || CasContainsOp(r, kOpLim)) {
    CasFreeTree(r);
    return CasMakeError(kCasUndefined);
  }
  return r;
}

ExprNode* CasFMinSymbolic(ExprNode* f, ExprNode* x, ExprNode* lower, ExprNode* upper, int isMin) {
  Search search(f, x, lower, upper, isMin);
  return search.Run();
}
