// Systems of two first-order equations: y' and z' isolated, then either the
// decoupled equation solved first and put into the other, or z eliminated
// from a coupled linear system into a second-order equation for y.
#include "cas/calculus/dsolve/system.h"

#include "cas/algebra/arith.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/solve_variable.h"
#include "cas/calculus/dsolve/conditions.h"
#include "cas/calculus/dsolve/constants.h"
#include "cas/calculus/dsolve/dsolve_internal.h"
#include "cas/calculus/dsolve/first_order.h"
#include "cas/calculus/dsolve/higher_order.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/evaluator.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"
#include "cas/core/variables.h"

using namespace dsolve;

namespace {

// The error code for an equation without exactly one solution for the wanted unknown, and for
// unknowns that contain x.
constexpr int kCasDependent = 46;

ExprNode* Copy(const ExprNode* t) { return CasCopyTree(t); }

// The one solution of e (borrowed) for d: its right side, null with *error
// set to an error node (the solver's, or 46 for another count).
ExprNode* OnlySolution(const ExprNode* e, const ExprNode* d, ExprNode** error) {
  Held list(SolveFor(e, d));
  if (list.get()->op == kOpError) return *error = list.Take(), nullptr;
  if (list.get()->op != kOpList || list.get()->argc != 1 || CasFirst(list.get())->op != kOpEqual)
    return *error = CasMakeError(kCasDependent), nullptr;
  return Copy(CasGetArg(CasFirst(list.get()), 1));
}

// The linear reading of one right side t in y and z: status 0 not linear, 1
// linear, 2 degenerate (row 1: t a multiple of y alone; row 2: no y in t).
struct Row {
  // Read as t = ay·y + az·z + f. The three stay empty while status is 0, so status has to be
  // checked first.
  Held ay, az, f;
  int status = 0;
  // Splits t by powers of y, then the part free of y by powers of z. For t = 2·y + 3·z + x the
  // first pass gives the pairs (1, 2) and (0, 3·z + x), the second (1, 3) and (0, x), so ay = 2,
  // az = 3 and f = x. A power other than 0 or 1 returns with status 0.
  Row(const ExprNode* t, const ExprNode* y, const ExprNode* z, int row) {
    Held l1(CasCoeffsInDerivative(t, y, 0));
    Held one(Int(0)), rest(Int(0));
    int pairs = 0;
    bool yAlone = true;  // t = coefficient·y, nothing free of y
    for (const ExprNode* pair : CasArgVector(l1.get())) {
      if (IsIntegerOne(CasFirst(pair))) one.Reset(Copy(CasGetArg(pair, 1)));
      else if (IsIntegerZero(CasFirst(pair))) rest.Reset(Copy(CasGetArg(pair, 1))), yAlone = false;
      else return;
      ++pairs;
    }
    // A coefficient that still holds y, as sin(y) would leave it, means t is not linear although
    // the powers looked right.
    if (Has(one.get(), y) || Has(rest.get(), y)) return;
    Held l2(CasCoeffsInDerivative(rest.get(), z, 0));
    Held two(Int(0)), free(Int(0));
    for (const ExprNode* pair : CasArgVector(l2.get())) {
      if (IsIntegerOne(CasFirst(pair))) two.Reset(Copy(CasGetArg(pair, 1)));
      else if (IsIntegerZero(CasFirst(pair))) free.Reset(Copy(CasGetArg(pair, 1)));
      else return;
    }
    ay.Reset(one.Take());
    az.Reset(two.Take());
    f.Reset(free.Take());
    // In row 1, t = 5·y has one pair and gets 2, while 5·y + z has a second pair and gets 1. Row 2
    // gets 2 when its ay is the integer 0.
    status = (row == 1 && yAlone && pairs == 1) || (row == 2 && IsIntegerZero(ay.get())) ? 2 : 1;
  }
};

// Consumes s (not null), a list or one equation, and returns v = H with H free of v, or null. Of a
// list the first entry counts; if it is not yet in that form, it is solved for v.
ExprNode* Explicit(ExprNode* s, const ExprNode* v) {
  Held sol(s);
  if (s->op == kOpList) sol.Reset(s->argc > 0 ? Copy(CasFirst(s)) : nullptr);
  if (!sol) return nullptr;
  const ExprNode* e = sol.get();
  if (e->op == kOpEqual && CasTreesEqual(CasFirst(e), v) && !Has(CasGetArg(e, 1), v)) return sol.Take();
  Held list(Attempt([&] {
    CasDSolveRealStep real;
    return SolveFor(Held(AsExpression(e)).get(), v);
  }));
  if (!FirstSolvedFor(list.get(), v)) return nullptr;
  // |v| = c·g solves to ±c·g: the branch with the constant's plain sign.
  list.Reset(CasDSolveDropSignTwins(list.Take()));
  return Copy(CasFirst(list.get()));
}

// The first-order chain, then the integral substitution; the explicit solution or null.
ExprNode* SolveOne(const ExprNode* e, const ExprNode* x, const ExprNode* v) {
  // The substitution is tried when the chain returns null, not when it returns a tree with an
  // error node; such a tree is freed and counts as unsolved.
  ExprNode* r = CasDSolveFirstOrder(e, x, v);
  if (!r) r = CasDSolveSubstIntegral(e, x, v);
  if (!r || CasContainsOp(r, kOpError)) {
    if (r) CasFreeTree(r);
    return nullptr;
  }
  ExprNode* list = r->op == kOpList ? r : CasMakeUnary(kOpList, r);
  return Explicit(CasDSolvePostProcess(list, 0), v);
}

// The decoupled equation e1 in (x, y) first, then e2 in (x, z) with y put in.
ExprNode* OneThenOther(const ExprNode* e1, const ExprNode* e2, const ExprNode* x, const ExprNode* y,
                       const ExprNode* z, bool yFirst) {
  Held first(SolveOne(e1, x, y));
  if (!first) return nullptr;
  // The second equation takes the next constant; the raise is undone on
  // every way out but success.
  struct Raise {
    bool keep = false;
    Raise() { CasConstCounterSet(CasConstCounterGet() + 1); }
    ~Raise() {
      if (!keep) CasConstCounterSet(CasConstCounterGet() - 1);
    }
  } raise;
  // With H put in for y, e2 depends on x and z alone and can go through SolveOne just as e1 did.
  Held e(Replaced(e2, y, CasGetArg(first.get(), 1)));
  Held second(SolveOne(e.get(), x, z));
  if (!second) return nullptr;
  raise.keep = true;
  // Together with the kept raise the counter ends two higher, one step for each equation.
  // ApplySystemConditions relies on this when it goes back by 2.
  CasConstCounterSet(CasConstCounterGet() + 1);
  // The list has the system's y before its z. With yFirst false the names came in swapped, so
  // first is the solution for z and goes second.
  return yFirst ? CasMakeBinary(kOpList, first.Take(), second.Take())
                : CasMakeBinary(kOpList, second.Take(), first.Take());
}

// Takes z = (y' − a·y − f)/b from the first equation and puts it into that equation's derivative,
// y'' = a·y' + a'·y + b·(c·y + d·z + g) + b'·z + f', with c, d, g from r2. For y' = z and z' = −y
// this leaves y'' + y = 0. The division needs a nonzero r1.az, which CasDSolveSystemCore checks
// before the call.
ExprNode* Eliminate(const Row& r1, const Row& r2, const ExprNode* e1, const ExprNode* x, const ExprNode* y,
                    const ExprNode* z) {
  auto C = [](const Held& h) { return Copy(h.get()); };
  Held yp(CasMakePrime1(y)), ypp(CasMakePrime2(y));
  Held zx(CasDiv(CasSub(CasSub(C(yp), CasMul(C(r1.ay), Copy(y))), C(r1.f)), C(r1.az)));
  ExprNode* inner = CasMul(C(r1.az), CasAdd(CasAdd(CasMul(C(r2.ay), Copy(y)), CasMul(C(r2.az), C(zx))), C(r2.f)));
  ExprNode* rhs = CasAdd(CasAdd(CasAdd(CasAdd(CasMul(C(r1.ay), C(yp)), CasMul(CasDSolveDiff(C(r1.ay), x), Copy(y))), inner),
                                CasMul(CasDSolveDiff(C(r1.az), x), C(zx))),
                         CasDSolveDiff(C(r1.f), x));
  Held second(CasSub(C(ypp), rhs));
  Held s(CasDSolveSecondOrder(second.get(), x, y));
  if (!s || CasContainsOp(s.get(), kOpError)) return nullptr;
  Held h(Explicit(s.Take(), y));
  if (!h) return nullptr;
  const ExprNode* hv = CasGetArg(h.get(), 1);
  Held dh(CasDSolveDiff(Copy(hv), x));
  // y' is built from y, so it is replaced first; once y had been replaced inside it, the search
  // for y' would find nothing.
  Held e(Replaced(e1, yp.get(), dh.get()));
  e.Reset(Replaced(e.get(), y, hv));
  ExprNode* error = nullptr;
  Held k(OnlySolution(e.get(), z, &error));
  if (!k) {
    // An error on the way back to z is dropped, so the system is reported as unsolved and not as
    // failed.
    if (error) CasFreeTree(error);
    return nullptr;
  }
  CasConstCounterSet(CasConstCounterGet() + 2);
  return CasMakeBinary(kOpList, h.Take(), Equation(Copy(z), k.Take()));
}

// The constant of one copy (borrowed) solved for: const(counter), then
// const(counter + 1); the equation constant = value, or null.
ExprNode* ConstantFrom(const ExprNode* copy) {
  // The constant is swapped for the name x to give the solver a variable to solve for. The caller
  // has already put x0 in place of the independent variable. Unlock releases the name on each
  // return.
  Held x(CasNameX());
  CasVarLockAdd("x");
  struct Unlock {
    ~Unlock() { CasVarLockRemove("x"); }
  } unlock;
  for (int i = 0; i < 2; ++i) {
    Held c(i == 0 ? CasMakeConstCurrent() : CasMakeConstNext());
    Held t(Replaced(Held(AsExpression(copy)).get(), c.get(), x.get()));
    Held list(CasSolveForVariable(t.Take(), x.get()));
    if (list.get()->op != kOpList) return nullptr;
    // No solution for this constant: the loop goes on to the next one, and after the second the
    // result is null.
    if (list.get()->argc == 0) continue;
    const ExprNode* first = CasFirst(list.get());
    if (first->op != kOpEqual) return nullptr;
    return Equation(c.Take(), Copy(CasGetArg(first, 1)));
  }
  return nullptr;
}

// Consumes solution and returns it with its constants fixed as far as they can be. The conditions
// may come in any order: for x = 0, y = 1, x = 0, z = 2 the pair {0, 2} gives x0 = 0, and the
// other two give y0 = 1 and z0 = 2. Two different x values, or a missing y or z, leave the general
// solution.
ExprNode* ApplySystemConditions(ExprNode* solution, const ExprNode* const cond[4], const ExprNode* x,
                                const ExprNode* y, const ExprNode* z) {
  // Goes back to the two numbers the solver just used, so that ConstantFrom can name those
  // constants. Raise puts the counter forward again on each return.
  CasConstCounterSet(CasConstCounterGet() - 2);
  struct Raise {
    ~Raise() { CasConstCounterSet(CasConstCounterGet() + 2); }
  } raise;
  if (solution->op != kOpList || solution->argc != 2) return solution;
  static const int kPairs[6][2] = {{0, 1}, {0, 2}, {1, 2}, {0, 3}, {1, 3}, {2, 3}};
  const ExprNode* x0 = nullptr;
  const ExprNode* y0 = nullptr;
  const ExprNode* z0 = nullptr;
  for (const auto& p : kPairs) {
    const ExprNode* a = cond[p[0]];
    const ExprNode* b = cond[p[1]];
    if (!CasTreesEqual(CasFirst(a), x) || !CasTreesEqual(CasFirst(b), x)) continue;
    if (!CasTreesEqual(CasGetArg(a, 1), CasGetArg(b, 1))) return solution;
    x0 = CasGetArg(a, 1);
    for (int k = 0; k < 4; ++k) {
      if (k == p[0] || k == p[1]) continue;
      if (CasTreesEqual(CasFirst(cond[k]), y)) y0 = CasGetArg(cond[k], 1);
      else if (CasTreesEqual(CasFirst(cond[k]), z)) z0 = CasGetArg(cond[k], 1);
    }
    break;
  }
  if (!x0 || !y0 || !z0) return solution;
  Held sol(solution);
  Held ycopy(Replaced(CasFirst(sol.get()), x, x0));
  ycopy.Reset(Replaced(ycopy.get(), y, y0));
  Held zcopy(Replaced(CasGetArg(sol.get(), 1), x, x0));
  zcopy.Reset(Replaced(zcopy.get(), z, z0));
  Held fixed(ConstantFrom(ycopy.get()));
  if (!fixed) return sol.Take();
  // The value found may still hold the other constant: y0 = c + c' gives c = y0 − c'. It goes into
  // the z condition and the solution, so solving for c' next settles both.
  zcopy.Reset(Replaced(zcopy.get(), CasFirst(fixed.get()), CasGetArg(fixed.get(), 1)));
  sol.Reset(Replaced(sol.get(), CasFirst(fixed.get()), CasGetArg(fixed.get(), 1)));
  Held second(ConstantFrom(zcopy.get()));
  if (!second) return sol.Take();
  sol.Reset(Replaced(sol.get(), CasFirst(second.get()), CasGetArg(second.get(), 1)));
  // Both constants are gone, so their numbers are given back: after Raise the counter is two below
  // its value on entry.
  CasConstCounterSet(CasConstCounterGet() - 2);
  return sol.Take();
}

}  // namespace

ExprNode* CasDSolveSystemCore(const ExprNode* e1, const ExprNode* e2, const ExprNode* x, const ExprNode* y,
                              const ExprNode* z, ExprNode** error) {
  Held yp(CasMakePrime1(y)), zp(CasMakePrime1(z));
  Held f, g;
  Held list(SolveFor(e1, yp.get()));
  if (list.get()->op == kOpError) return *error = list.Take(), nullptr;
  // When e1 does not give a single y', the other branch isolates z' from e1 and then y' from e2.
  if (list.get()->op == kOpList && list.get()->argc == 1 && CasFirst(list.get())->op == kOpEqual) {
    f.Reset(Copy(CasGetArg(CasFirst(list.get()), 1)));
    Held e(Replaced(e2, yp.get(), f.get()));
    g.Reset(OnlySolution(e.get(), zp.get(), error));
    if (!g) return nullptr;
  } else {
    g.Reset(OnlySolution(e1, zp.get(), error));
    if (!g) return nullptr;
    Held e(Replaced(e2, zp.get(), g.get()));
    f.Reset(OnlySolution(e.get(), yp.get(), error));
    if (!f) return nullptr;
  }
  // f can still hold z'. For y' + z' − x and y' − z' − y, e1 gives f = x − z', e2 then gives g =
  // (x − y)/2, and here f becomes (x + y)/2.
  f.Reset(Replaced(f.get(), zp.get(), g.get()));
  Held ey(CasSub(Copy(yp.get()), Copy(f.get())));
  Held ez(CasSub(Copy(zp.get()), Copy(g.get())));
  Row r1(f.get(), y, z, 1), r2(g.get(), y, z, 2);
  // Both right sides must be linear, even if one equation stands alone, so a system with y' = y^2
  // is left unsolved.
  if (r1.status == 0 || r2.status == 0) return nullptr;
  if (!Has(f.get(), z)) return OneThenOther(ey.get(), ez.get(), x, y, z, true);
  if (!Has(g.get(), y)) return OneThenOther(ez.get(), ey.get(), x, z, y, false);
  if (r1.status != 1 || IsIntegerZero(r1.az.get())) return nullptr;
  return Eliminate(r1, r2, ey.get(), x, y, z);
}

ExprNode* CasDSolveSystem(ExprNode* node) {
  // hold owns node, and eqs, x, names and cond point into it. The unsolved result therefore has to
  // be a copy of eqs.
  Held hold(node);
  const ExprNode* eqs = CasGetArg(node, 0);
  const ExprNode* x = CasGetArg(node, 1);
  const ExprNode* names = CasGetArg(node, 2);
  if (Has(names, x)) return CasErrorFree1(hold.Take(), kCasDependent);
  if (CasContainsOp2(node, kOpPrime2, kOpPrime3)) return CasErrorFree1(hold.Take(), kCasDomain);
  // The entries stay null unless all four conditions were given, so a test of cond[0] at the end
  // covers the whole set.
  const ExprNode* cond[4] = {};
  if (node->argc == 7) {
    for (int k = 0; k < 4; ++k) {
      cond[k] = CasGetArg(node, 3 + k);
      if (cond[k]->op != kOpEqual) return CasErrorFree1(hold.Take(), kCasWrongType);
    }
  }
  const ExprNode* y = CasFirst(names);
  const ExprNode* z = CasGetArg(names, 1);
  Held e1(AsExpression(CasFirst(eqs))), e2(AsExpression(CasGetArg(eqs, 1)));
  ExprNode* error = nullptr;
  ExprNode* solved = CasDSolveSystemCore(e1.get(), e2.get(), x, y, z, &error);
  if (error) return error;
  if (!solved) return Copy(eqs);
  if (cond[0]) solved = ApplySystemConditions(solved, cond, x, y, z);
  return solved;
}
