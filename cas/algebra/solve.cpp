// The solve command.
#include "cas/algebra/solve.h"

#include <vector>

#include "cas/algebra/arith.h"
#include "cas/algebra/collect.h"
#include "cas/algebra/logic.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/solutions.h"
#include "cas/algebra/solve_inequality.h"
#include "cas/algebra/solve_numeric.h"
#include "cas/algebra/solve_state.h"
#include "cas/algebra/solve_system.h"
#include "cas/algebra/solve_variable.h"
#include "cas/calculus/dsolve/constants.h"
#include "cas/calculus/functions/arg_prep.h"
#include "cas/commands/sum/temp_name.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"

namespace {

constexpr int kOpSolve = 66;
constexpr int kOpPiecewise = 206;
constexpr int kOpFinCalc = 239;

ExprNode* NewList() { return CasNewNode(kOpList, 0); }
ExprNode* List1(ExprNode* a) {
  ExprNode* l = NewList();
  CasAppendArg(l, a);
  return l;
}
// The relation x = x stands for "every x is a solution"; SidesEqual recognises the same form when
// results are read back.
ExprNode* Identity(const ExprNode* x) { return List1(CasMakeBinary(kOpEqual, CasCopyTree(x), CasCopyTree(x))); }

bool IsEqualityKind(int op) { return op == kOpEqual || op == kOpNotEqual; }
// The ordering relations are tested as a range of op codes, so this depends on the enum keeping
// them together between kOpEqual and kOpGreaterEqual. kOpNotEqual has its own test.
bool IsRelationOp(int op) { return (op >= kOpEqual && op <= kOpGreaterEqual) || op == kOpNotEqual; }

// left − right of a relation, anything else as it stands (consumed).
ExprNode* Difference(ExprNode* t) {
  // x^2 = 4 becomes x^2 - 4, and x < 3 would become x - 3 just the same. The relation is lost, so
  // a caller that needs its op must read it beforehand.
  if (t && IsRelationOp(t->op) && t->argc == 2) {
    ExprNode *a = nullptr, *b = nullptr;
    CasSplitBinary(t, &a, &b);
    return CasSub(a, b);
  }
  return t;
}

// Walks the tree recursively for a name that differs from x. Ops up to kOpString count as leaves
// and are not descended into; null holds no name.
bool HoldsOtherName(const ExprNode* t, const ExprNode* x) {
  if (!t) return false;
  if (t->op == kOpName) return !CasTreesEqual(t, x);
  if (t->op <= kOpString) return false;
  bool found = false;
  CasForEachArg(t, [&](const ExprNode* a) { found = found || HoldsOtherName(a, x); });
  return found;
}

bool SidesEqual(const ExprNode* t) {
  return t && t->op == kOpEqual && t->argc == 2 && CasTreesEqual(CasGetArg(t, 0), CasGetArg(t, 1));
}

// A solution whose numeric value has a non-real part.
bool NonRealSolution(const ExprNode* s) {
  // The value is approximated on a copy, so s stays exact. A break or stop is thrown on, while
  // another failure of the approximation answers false and the solution is kept.
  ExprNode* a = nullptr;
  const int code = CasGuarded([&] { a = CasDecimalZeroToInt(CasApprox(CasCopyTree(s))); });
  if (code == kCasBreak || code == kCasStop) CasThrow(code);
  if (code) return false;
  bool non = false;
  if (a) {
    // For x = v the complex number sits one level down, as a side of the relation, so the direct
    // arguments are tested as well as the root.
    CasForEachArg(a, [&](const ExprNode* side) {
      non = non || (side->op == kOpComplex && !CasIsZero(CasGetArg(side, 1)));
    });
    non = non || (a->op == kOpComplex && !CasIsZero(CasGetArg(a, 1)));
  }
  CasFreeTree(a);
  return non;
}

bool HoldsUnsignedInfinity(const ExprNode* t) {
  return CasAnyNode(t, [](const ExprNode* n) {
    return n->op == kOpInfinity && (n->argc == 0 || CasIsZero(CasFirst(n)));
  });
}

bool SolvedForVariable(const ExprNode* s, const ExprNode* x) {
  if (!s || !IsRelationOp(s->op) || s->argc != 2) {
    // For a conjunction only the first operand is looked at, and it must be x = x (or another
    // relation with x on both sides), that is, every x under a further condition. Something like x
    // > 1 and x < 3 does not count as solved here.
    if (s && s->op == kOpAnd && s->argc == 2) {
      const ExprNode* f = CasFirst(s);
      return f && IsRelationOp(f->op) && f->argc == 2 && CasTreesEqual(CasGetArg(f, 0), x) &&
             CasTreesEqual(CasGetArg(f, 1), x);
    }
    return false;
  }
  return CasTreesEqual(CasGetArg(s, 0), x) || CasTreesEqual(CasGetArg(s, 1), x);
}

bool HoldsNamesOrConstants(const ExprNode* t) { return CasContainsOp3(t, kOpName, kOpConst, kOpConstN); }

// Verdicts that reject a candidate: false as an error code or as a node, no solution, and a
// non-real result.
bool DroppingVerdict(const ExprNode* t) {
  return CasIsErrorCode(t, kCasFalse) || CasIsErrorCode(t, kCasNoSolution) || CasIsErrorCode(t, kCasNonReal) ||
         (t && t->op == kOpFalse);
}

// expression | conditions, evaluated (both consumed).
ExprNode* WithEval(ExprNode* e, ExprNode* c) {
  ExprNode* r = nullptr;
  // Evaluation errors are turned into error nodes, so callers can inspect the verdict by its code.
  // Break and stop must still reach the outer handler and are thrown again.
  const int code = CasGuarded([&] { r = CasEvalDispatch(CasMakeBinary(kOpWith, e, c)); });
  if (code == kCasBreak || code == kCasStop) CasThrow(code);
  return code ? CasMakeError(code) : r;
}

ExprNode* MakeSolveNode(ExprNode* eq, const ExprNode* x) {
  ExprNode* n = CasNewNode(kOpSolve, 0);
  CasAppendArg(n, eq);
  CasAppendArg(n, CasCopyTree(x));
  return n;
}

// Builds the five-argument form solve(h, x, 0, -infinity, +infinity), a search over the whole real
// line starting at 0. h is taken over, x is copied.
ExprNode* NumericSolveNode(ExprNode* h, const ExprNode* x) {
  ExprNode* n = MakeSolveNode(h, x);
  CasAppendArg(n, CasMakeZero());
  CasAppendArg(n, CasMakeMinusInfinity());
  CasAppendArg(n, CasMakePlusInfinity());
  return n;
}

// The roots of a numeric attempt given the relation op of s.
void AppendRoots(ExprNode* roots, int op, ExprNode* a) {
  for (ExprNode* r : CasTakeArgVector(roots)) {
    // The numeric solver is given a difference and answers with equalities. For a part that came
    // from a ≠ relation, a root x = 2 must therefore be turned into x ≠ 2.
    if (r->op == kOpEqual) r->op = static_cast<uint8_t>(op);
    CasAppendArg(a, r);
  }
  CasFreeTree(roots);
}

// Working state of one solve command. It owns the conditions and both result lists, which Free
// releases; x is borrowed from the command's node, which must therefore outlive its use.
struct Driver {
  const ExprNode* x;
  ExprNode* conditions = nullptr;  // one condition or a list, outermost first
  int kind = kOpEqual;
  bool system = false;
  // Caller's flag with two meanings: on entry to CasSolveCommand nonzero asks for numeric retries,
  // afterwards 1 reports that something stayed unsolved.
  int* unsolved = nullptr;
  bool retry = false;
  // The answer being built.
  ExprNode* a = NewList();
  // Parts the numeric attempt could not solve while other results existed or could still follow.
  // They become the answer only if a ends up empty.
  ExprNode* b = NewList();

  ExprNode* CopyConditions() const { return conditions ? CasCopyTree(conditions) : nullptr; }

  // Step 8.3.3: an accepted relation, tested against the conditions.
  void Accept(ExprNode* s) {
    if (!conditions) {
      const bool eq = s->op == kOpEqual;
      CasAppendArg(a, s);
      // Collecting after each equality keeps the list sorted and free of repeats as it grows.
      // Inequalities are appended without it.
      if (eq) a = CasCollectSolutions(a);
      return;
    }
    // Copies are evaluated because s itself may still be the answer, and the conditions are needed
    // for the next part.
    ExprNode* r = WithEval(CasCopyTree(s), CopyConditions());
    if (DroppingVerdict(r)) {
      CasFreeTree(r);
      CasFreeTree(s);
      return;
    }
    // A result that is true, or holds neither names nor constants, adds no restriction worth
    // showing, so the original relation is kept instead of the evaluated one.
    if (CasIsErrorCode(r, kCasTrue) || r->op == kOpTrue || !HoldsNamesOrConstants(r)) {
      CasFreeTree(r);
      const bool eq = s->op == kOpEqual;
      CasAppendArg(a, s);
      if (eq) a = CasCollectSolutions(a);
      return;
    }
    CasFreeTree(s);
    // Anything else replaces s, since it carries what the conditions left open. A list is spliced
    // in element by element, so a stays flat.
    if (r->op == kOpList) {
      for (ExprNode* e : CasTakeArgVector(r)) CasAppendArg(a, e);
      CasFreeTree(r);
      a = CasCollectSolutions(a);
      return;
    }
    const bool eq = r->op == kOpEqual;
    CasAppendArg(a, r);
    if (eq) a = CasCollectSolutions(a);
  }

  // Step 8.3.5: an unsolved part tried numerically. Answers an error to end the command with, or null.
  ExprNode* Retry(ExprNode* s, const ExprNode* whole, bool moreFollow) {
    if (IsEqualityKind(s->op)) {
      // Difference consumes s, so a copy is kept for the cases where the part is reported
      // unsolved.
      ExprNode* g = CasCopyTree(s);
      const int op = s->op;
      ExprNode* h = Difference(s);
      if (conditions) {
        h = CasMakeBinary(kOpWith, h, conditions);
        conditions = nullptr;
      }
      // A numeric search needs x to be the only name, and this also covers the conditions attached
      // to h. Otherwise the part is reported as it stands.
      if (HoldsOtherName(h, x)) {
        CasFreeTree(h);
        CasAppendArg(a, g);
        *unsolved = 1;
        return nullptr;
      }
      ExprNode* roots = CasSolveNumericFallback(NumericSolveNode(h, x));
      if (roots && roots->op == kOpList) {
        CasFreeTree(g);
        // A root of one part need not satisfy the whole equation, for example where another part
        // is undefined there, so each root is substituted back. For a polynomial this check is
        // skipped.
        if (!CasIsPolynomialIn(whole, x)) roots = CasVerifySolutions(CasCopyTree(whole), x, roots, nullptr, 1);
        if (roots->op != kOpList) {
          CasFreeTree(roots);
          return nullptr;
        }
        if (roots->argc == 0) CasSetNumericNotice(0);
        AppendRoots(roots, op, a);
        a = CasCollectSolutions(a);
        // The whole equation is tried only after the last part, because a later part could still
        // supply a solution.
        if (a->argc == 0 && !moreFollow) {
          // Nothing from the part: the whole equation once more.
          ExprNode* again = CasSolveNumericFallback(NumericSolveNode(CasCopyTree(whole), x));
          if (again && again->op == kOpList) {
            AppendRoots(again, op, a);
            a = CasCollectSolutions(a);
          } else if (CasIsErrorCode(again, 27)) {
            // With error 27 the answer becomes the equation itself, written as whole = 0, and the
            // command goes on. Other errors are returned and end it.
            CasFreeTree(again);
            *unsolved = 1;
            CasAppendArg(a, CasMakeBinary(kOpEqual, CasCopyTree(whole), CasMakeZero()));
          } else {
            return again;
          }
        }
        return nullptr;
      }
      if (CasIsErrorCode(roots, 27)) {
        CasFreeTree(roots);
        *unsolved = 1;
        // The unsolved part is set aside when results exist or may still come. If it is the last
        // part and nothing was found, the whole equation stands for the answer instead.
        if (a->argc > 0 || moreFollow) {
          CasAppendArg(b, g);
        } else {
          CasFreeTree(g);
          CasAppendArg(a, CasMakeBinary(kOpEqual, CasCopyTree(whole), CasMakeZero()));
        }
        return nullptr;
      }
      CasFreeTree(g);
      return roots;
    }
    // An inequality is solved a second time with numeric results switched on. If they were on
    // already, a repeat would gain nothing, so the part falls through and is kept unchanged.
    if (CasIsInequalityOp(s->op) && !CasGetNumericResult()) {
      ExprNode* r = nullptr;
      {
        CasSwitchScope<CasGetNumericResult, CasSetNumericResult> numeric(1);
        int inner = 0;
        r = CasSolveByKind(MakeSolveNode(CasCopyTree(s), x), &inner);
      }
      // A list holding just s again means that the second attempt made no progress; s is then kept
      // and marked unsolved.
      if (r && r->op == kOpList && !(r->argc == 1 && CasTreesEqual(CasFirst(r), s))) {
        CasFreeTree(s);
        for (ExprNode* e : CasTakeArgVector(r)) CasAppendArg(a, e);
        CasFreeTree(r);
        // CasSolveByKind sets interval mode to 0 when it starts, so the mode is switched on here,
        // after the call, for the collection alone.
        CasSwitchScope<CasIntervalMode, CasSetIntervalMode> interval(1);
        a = CasCollectSolutions(a);
        return nullptr;
      }
      CasFreeTree(r);
      *unsolved = 1;
      CasAppendArg(a, s);
      return nullptr;
    }
    CasAppendArg(a, s);
    return nullptr;
  }

  void Free() {
    CasFreeTree(a);
    CasFreeTree(b);
    CasFreeTree(conditions);
  }
};

// Step 7: the numeric form solve(e, x, start, low, high).
ExprNode* NumericForm(ExprNode* node, ExprNode* conditions, int kind, int* unsolved) {
  const ExprNode* x = CasGetArg(node, 1);
  // Arguments 2 to 4 are the start value and the two bounds; a non-real one is a domain error.
  for (int i = 2; i < 5; ++i) {
    ExprNode* bound = CasCopyTree(CasGetArg(node, i));
    const bool nonReal = CasHasNonRealPart(bound);
    CasFreeTree(bound);
    if (nonReal) {
      CasFreeTree(conditions);
      return CasFailWithError(node, kCasDomain);
    }
  }
  // A ≠ relation passes, because it is answered by searching for the roots of the equality. The
  // ordering relations are refused.
  if (CasIsInequalityOp(kind)) {
    CasFreeTree(conditions);
    return CasFailWithError(node, kCasSyntax);
  }
  ExprNode* e = CasEquationToExpr(CasCopyTree(CasFirst(node)));
  // Built now because e is moved into node below; this is the answer if the search ends in error
  // 27.
  ExprNode* unsolvedForm = CasMakeBinary(kind == kOpNotEqual ? kOpNotEqual : kOpEqual, CasCopyTree(e), CasMakeZero());
  if (HoldsOtherName(e, x)) {
    CasFreeTree(e);
    CasFreeTree(unsolvedForm);
    CasFreeTree(conditions);
    return CasFailWithError(node, kCasWrongType);
  }
  // Without x and without other names e is a constant. If it is 0, e = 0 holds for every x and the
  // answer is x = x; if it is 5, there is no solution. For ≠ the two answers change places.
  if (!CasContainsTree(x, e)) {
    const bool zero = CasIsZero(e);
    CasFreeTree(e);
    CasFreeTree(unsolvedForm);
    CasFreeTree(conditions);
    const bool all = kind == kOpNotEqual ? !zero : zero;
    ExprNode* out = all ? Identity(x) : CasMakeError(kCasNoSolution);
    CasFreeTree(node);
    return out;
  }
  if (conditions) e = CasMakeBinary(kOpWith, e, conditions);
  CasSetArgAt(node, 0, e);
  // x points into node, which CasSolveNumeric takes over, so a copy is needed for the answer
  // below.
  ExprNode* xCopy = CasCopyTree(x);
  ExprNode* roots = CasSolveNumeric(node);
  if (roots && roots->op == kOpList && roots->argc > 0) {
    CasFreeTree(unsolvedForm);
    if (kind == kOpNotEqual) CasFirst(roots)->op = kOpNotEqual;
    CasFreeTree(xCopy);
    return CasCollectSolutions(roots);
  }
  if (roots && roots->op == kOpList) {
    CasFreeTree(roots);
    CasFreeTree(unsolvedForm);
    // No root means the equality fails wherever it was searched: no solution for =, every x for ≠.
    ExprNode* out = kind == kOpNotEqual ? Identity(xCopy) : CasMakeError(kCasNoSolution);
    CasFreeTree(xCopy);
    return out;
  }
  CasFreeTree(xCopy);
  if (CasIsErrorCode(roots, 27)) {
    CasFreeTree(roots);
    *unsolved = 1;
    return List1(unsolvedForm);
  }
  CasFreeTree(unsolvedForm);
  return roots;
}

}  // namespace

// Picks the solver by the op of the equation and consumes node. It calls itself for the two sides
// of and/or and for a system of one equation, and Retry calls it again for inequalities.
ExprNode* CasSolveByKind(ExprNode* node, int* unsolved) {
  CasSetIntervalMode(0);
  ExprNode* eq = CasFirst(node);
  const ExprNode* x = CasGetArg(node, 1);
  if (eq->op == kOpList) {
    // One equation in one unknown, both written as lists, is solved as a plain equation, so the
    // system solver is not involved.
    if (eq->argc == 1 && x->op == kOpList && x->argc == 1) {
      ExprNode* one = MakeSolveNode(CasCopyTree(CasFirst(eq)), CasFirst(x));
      CasFreeTree(node);
      return CasSolveByKind(one, unsolved);
    }
    return CasSolveSystem(node, unsolved);
  }
  if (x->op != kOpName) return CasFailWithError(node, kCasWrongType);
  if (CasIsInequalityOp(eq->op)) {
    ExprNode* r = CasSolveInequality(CasCopyTree(eq), x);
    CasFreeTree(node);
    return r;
  }
  if (eq->op == kOpAnd || eq->op == kOpOr) {
    // Each side is solved independently, then the operator is applied to the two results and
    // evaluated, which leaves the combining of the solution sets to the evaluator.
    ExprNode* r1 = CasSolveByKind(MakeSolveNode(CasCopyTree(CasGetArg(eq, 0)), x), unsolved);
    ExprNode* r2 = CasSolveByKind(MakeSolveNode(CasCopyTree(CasGetArg(eq, 1)), x), unsolved);
    const int op = eq->op;
    CasFreeTree(node);
    return CasEvalDispatch(CasMakeBinary(op, r1, r2));
  }
  if (eq->op == kOpNotEqual) {
    // Solves the equality and negates the answer: x^2 ≠ 4 gives x^2 - 4, the roots -2 and 2, and
    // so x ≠ -2 and x ≠ 2.
    ExprNode* solutions = CasSolveForVariable(Difference(CasCopyTree(eq)), x);
    ExprNode* xCopy = CasCopyTree(x);
    CasFreeTree(node);
    if (solutions && solutions->op == kOpList && solutions->argc > 0) {
      solutions = CasEval(solutions);
      for (ExprNode* s : CasArgVector(solutions)) {
        // The equality holds for every x, so its negation holds for none.
        if (SidesEqual(s)) {
          CasFreeTree(solutions);
          CasFreeTree(xCopy);
          return CasMakeError(kCasNoSolution);
        }
        if (s->op == kOpEqual) s->op = kOpNotEqual;
      }
      CasFreeTree(xCopy);
      return solutions;
    }
    // No solution of the equality is good news for ≠ and leads to x = x below. Other errors say
    // nothing about the relation and are passed on.
    if (solutions && CasIsErrorNode(solutions) && !CasIsErrorCode(solutions, kCasNoSolution)) {
      CasFreeTree(xCopy);
      return solutions;
    }
    CasFreeTree(solutions);
    ExprNode* all = Identity(xCopy);
    CasFreeTree(xCopy);
    return all;
  }
  ExprNode* e = Difference(CasCopyTree(eq));
  // Normalises the sign: -x^2 + 4 is multiplied by -1 and solved as x^2 - 4, which has the same
  // roots.
  ExprNode* lead = CasLeadCoeffInVariable(e, x);
  bool negative = lead && CasSignOf(lead) == 2;
  // The sign of a coefficient such as -2·a is open while a is unknown, so the first factor
  // decides.
  if (!negative && lead && lead->op == kOpProduct && lead->argc > 0) negative = CasSignOf(CasFirst(lead)) == 2;
  CasFreeTree(lead);
  if (negative) e = CasMul(CasMakeMinusOne(), e);
  // An equation containing infinity has no solution here; piecewise expressions are exempt and go
  // on to the solver.
  if (CasContainsOp(e, kOpInfinity) && !CasContainsOp(e, kOpPiecewise)) {
    CasFreeTree(e);
    CasFreeTree(node);
    return CasMakeError(kCasNoSolution);
  }
  // node may be freed only after this call, because x still points into it.
  ExprNode* r = CasEval(CasSolveForVariable(e, x));
  CasFreeTree(node);
  return r;
}

// Consumes node. Conditions are peeled off and arguments checked, then the numeric form goes to
// NumericForm and the symbolic one to CasSolveByKind. The parts that come back are filtered one by
// one: Accept takes relations solved for x, Retry the rest when numeric attempts are wanted, and
// what they leave in the Driver's lists becomes the answer.
ExprNode* CasSolveCommand(ExprNode* node, int* unsolved) {
  if (!node || node->argc < 1) return CasFailWithError(node, kCasSyntax);
  Driver dr{nullptr};
  dr.unsolved = unsolved;
  // 1. Conditions written after "|", outermost first.
  {
    std::vector<ExprNode*> conds;
    // For (e | c1) | c2 the loop meets c2 first, so conds ends as c2, c1 and e is left as the
    // equation. The inner expression is copied out before its With node is freed.
    while (CasFirst(node)->op == kOpWith && CasFirst(node)->argc == 2) {
      ExprNode* with = CasFirst(node);
      conds.push_back(CasCopyTree(CasGetArg(with, 1)));
      CasSetArgAt(node, 0, CasCopyTree(CasFirst(with)));
      CasFreeTree(with);
    }
    if (conds.size() == 1) dr.conditions = conds[0];
    else if (conds.size() > 1) {
      dr.conditions = NewList();
      for (ExprNode* c : conds) CasAppendArg(dr.conditions, c);
    }
  }
  auto fail = [&](int code) {
    dr.Free();
    return CasFailWithError(node, code);
  };
  // 2. Argument shape.
  if (node->argc >= 2 && CasGetArg(node, 1)->op == kOpList) {
    // A list of unknowns requires a list of equations of the same length; two equations in three
    // unknowns are a dimension error.
    if (CasFirst(node)->op != kOpList) return fail(kCasWrongType);
    if (CasFirst(node)->argc != CasGetArg(node, 1)->argc) return fail(kCasDimension);
  }
  // These functions are sent to the numeric form: the 0 added here is the start value, and the
  // next step adds the bounds, turning solve(e, x) into solve(e, x, 0, -infinity, +infinity).
  if (node->argc == 2 && CasContainsOp2(CasFirst(node), kOpFinCalc, kOpPiecewise)) CasAppendArg(node, CasMakeZero());
  if (node->argc == 3) {
    CasAppendArg(node, CasMakeMinusInfinity());
    CasAppendArg(node, CasMakePlusInfinity());
  }
  // After the filling in, only the symbolic form with two arguments and the numeric form with five
  // remain; one or four arguments are a syntax error.
  if (node->argc != 2 && node->argc != 5) return fail(kCasSyntax);
  // 3. A truth value or an error in the equation: the equation is the answer.
  if (CasContainsBoolOrError(node)) {
    ExprNode* eq = CasCopyTree(CasFirst(node));
    dr.Free();
    CasFreeTree(node);
    return eq;
  }
  // 4. Strings and errors among the arguments.
  if (CasContainsOp(node, kOpString)) return fail(kCasWrongType);
  if (CasPropagateArgError(&node)) {
    dr.Free();
    return node;
  }
  // 5. Systems.
  ExprNode* eq = CasFirst(node);
  if (eq->op == kOpList) {
    const ExprNode* vars = CasGetArg(node, 1);
    // Requiring exactly two arguments also rules out the numeric form for systems.
    if (eq->argc == 0 || vars->op != kOpList || vars->argc != eq->argc || node->argc != 2 ||
        CasHasInvalidElement(eq) || CasHasInvalidElement(vars))
      return fail(kCasSyntax);
    dr.system = true;
  }
  if (eq->op == kOpMatrix) return fail(kCasSyntax);
  // 6. The kind of request.
  dr.retry = *unsolved != 0;
  *unsolved = 0;
  // A bare expression e is treated as e = 0.
  dr.kind = IsRelationOp(eq->op) ? static_cast<int>(eq->op) : static_cast<int>(kOpEqual);
  const ExprNode* x = CasGetArg(node, 1);
  dr.x = x;
  // 7. Numeric form.
  if (node->argc == 5) {
    if (x->op != kOpName) return fail(kCasWrongType);
    ExprNode* conds = dr.conditions;
    // Ownership of the conditions passes to NumericForm; without clearing the field, Free would
    // release them a second time.
    dr.conditions = nullptr;
    dr.Free();
    return NumericForm(node, conds, dr.kind, unsolved);
  }
  if (x->op != kOpName && x->op != kOpList) return fail(kCasWrongType);
  // 8. Symbolic form.
  ExprNode* r = CasSolveByKind(CasCopyTree(node), unsolved);
  // The equation, or each equation of a system, as a difference. Retry needs it to check roots and
  // as its last resort.
  ExprNode* whole = nullptr;
  if (eq->op == kOpList) {
    whole = NewList();
    CasForEachArg(eq, [&](const ExprNode* q) { CasAppendArg(whole, Difference(CasCopyTree(q))); });
  } else {
    whole = Difference(CasCopyTree(eq));
  }
  // Common exit that frees everything the command still owns, so result must not be part of whole,
  // the Driver's lists or node.
  auto finish = [&](ExprNode* result) {
    CasFreeTree(whole);
    dr.Free();
    CasFreeTree(node);
    return result;
  };
  if (CasIsErrorNode(r)) return finish(r);
  // A solve node coming back means that the solver gave up. Its equation is taken out and, unless
  // it is a system, treated as a part that is not yet solved.
  if (r->op == kOpSolve) {
    ExprNode* inner = CasCopyTree(CasFirst(r));
    CasFreeTree(r);
    if (dr.system) {
      *unsolved = 1;
      return finish(inner);
    }
    r = List1(inner);
  } else if (r->op != kOpList) {
    r = List1(r);
  }
  if (dr.system && *unsolved) {
    // The system came back unsolved: its equations stand for the answer.
    return finish(r);
  }
  // From here each part is owned by the loop: every path frees it, appends it or hands it on, and
  // an early return also frees the parts after it.
  std::vector<ExprNode*> parts = CasTakeArgVector(r);
  CasFreeTree(r);
  for (size_t i = 0; i < parts.size(); ++i) {
    ExprNode* s = parts[i];
    CasCheckBreak();
    // For ≠ this verdict settles the whole request. It must be tested before the filter below,
    // which would silently drop it as an error node.
    if (dr.kind == kOpNotEqual && CasIsErrorCode(s, kCasNoSolution)) {
      for (size_t j = i + 1; j < parts.size(); ++j) CasFreeTree(parts[j]);
      return finish(s);
    }
    if (CasContainsOp(s, kOpUndefinedName) || CasIsErrorNode(s) || CasContainsOp(s, kOpError) ||
        HoldsUnsignedInfinity(s) || (!CasGetComplexAllowed() && NonRealSolution(s))) {
      CasFreeTree(s);
      continue;
    }
    if (dr.system) {
      if (dr.conditions) {
        // Here the solution is substituted into the conditions, the reverse of what Accept does.
        // With the condition x > 0, the solution x = -1 evaluates to false and is dropped.
        ExprNode* t = WithEval(dr.CopyConditions(), CasCopyTree(s));
        if (DroppingVerdict(t)) {
          CasFreeTree(t);
          CasFreeTree(s);
          continue;
        }
        if (HoldsNamesOrConstants(t) && !CasIsErrorNode(t)) {
          CasFreeTree(s);
          s = t;
        } else {
          CasFreeTree(t);
        }
      }
      CasAppendArg(dr.a, s);
      continue;
    }
    if (SolvedForVariable(s, x)) {
      dr.Accept(s);
      continue;
    }
    if (dr.retry) {
      // Null means the part has been dealt with; anything else is an error that ends the command.
      if (ExprNode* stop = dr.Retry(s, whole, i + 1 < parts.size())) {
        for (size_t j = i + 1; j < parts.size(); ++j) CasFreeTree(parts[j]);
        return finish(stop);
      }
      continue;
    }
    CasAppendArg(dr.a, s);
  }
  // Unsolved parts are shown only when no solution was found.
  if (dr.a->argc == 0 && dr.b->argc > 0) std::swap(dr.a, dr.b);
  if (dr.a->argc > 0) {
    ExprNode* result = dr.a;
    // Detaches the result, because finish frees the list held in a.
    dr.a = NewList();
    return finish(result);
  }
  if (*unsolved) return finish(CasMakeError(27));
  // No value had to be excluded, so the relation holds for every x.
  if (dr.kind == kOpNotEqual) return finish(Identity(x));
  return finish(CasMakeError(kCasNoSolution));
}

// Runs the command with numeric retries enabled, then fits the answer to the input: decimals in
// give decimals out, and under the symbolic restriction equalities are reduced to bare values.
// Consumes node.
ExprNode* CasSolve(ExprNode* node) {
  if (!node || node->argc < 1) return CasFailWithError(node, kCasSyntax);
  ExprNode* eq = CasFirst(node);
  // A system of several entries that contains a list, an inequality or a ≠ relation is not
  // attempted; its list of entries is returned as it stands.
  if (eq->op == kOpList && eq->argc > 1) {
    bool unevaluated = false;
    CasForEachArg(eq, [&](const ExprNode* e) {
      unevaluated = unevaluated || e->op == kOpList || CasIsInequalityOp(e->op) || e->op == kOpNotEqual;
    });
    if (unevaluated) return CasTakeFirstArg(node);
  }
  // This and the next two facts are read now, because the command consumes node and eq with it.
  const bool decimal = CasContainsOp(node, kOpDecimal);
  const bool system = eq->op == kOpList;
  const int kind = IsRelationOp(eq->op) ? static_cast<int>(eq->op) : static_cast<int>(kOpEqual);
  // Set to 1 on purpose: CasSolveCommand reads it as the request for numeric retries before
  // resetting it.
  int unsolved = 1;
  ExprNode* result = nullptr;
  {
    CasSwitchScope<CasSolveRunning, CasSetSolveRunning> running(true);
    result = CasSolveCommand(node, &unsolved);
  }
  CasClearSolverArctanGuard();
  // The solver may answer exactly, so with a decimal in the input a solution such as x = 1/2 is
  // turned into x = 0.5.
  if (decimal) result = CasApprox(result);
  if (!CasIsSymbolicBlocked() || !result || result->op != kOpList) return result;
  // Under the symbolic restriction only plain values come back.
  if (result->argc == 1 && SidesEqual(CasFirst(result))) return CasFailWithError(result, kCasIdentity);
  // Systems keep their solutions as relations; only an unsolved system or one containing an
  // identity is turned into an error.
  if (system) {
    if (unsolved) return CasFailWithError(result, 27);
    bool identity = false;
    CasForEachArg(result, [&](const ExprNode* s) { identity = identity || SidesEqual(s); });
    return identity ? CasFailWithError(result, kCasIdentity) : result;
  }
  if (kind != kOpEqual) return result;
  ExprNode* values = NewList();
  CasForEachArg(result, [&](const ExprNode* s) {
    // The list x = -2, x = 2 becomes -2, 2. Entries that are not of the form name = value are left
    // out.
    if (s->op == kOpEqual && s->argc == 2 && CasGetArg(s, 0)->op == kOpName) CasAppendArg(values, CasCopyTree(CasGetArg(s, 1)));
  });
  if (values->argc > 0) {
    CasFreeTree(result);
    return values;
  }
  CasFreeTree(values);
  // No entry gave a value: error 27 if something stayed unsolved, otherwise no solution.
  return CasFailWithError(result, unsolved ? 27 : kCasNoSolution);
}
