// The cubic formula in a fixed algebraic form, evaluated with the simplifying
// constructors so that exact coefficients give exact radicals.
#include "cas/algebra/cubic.h"

#include "cas/algebra/arith.h"
#include "cas/algebra/collect.h"
#include "cas/algebra/solve_state.h"
#include "cas/algebra/solve_variable.h"
#include "cas/algebra/term_list.h"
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
#include "cas/core/variables.h"

namespace {

constexpr int kOpRe = 171;
constexpr int kOpCExpand = 81;

ExprNode* Int(int v) { return CasIntegerFromInt(v); }
ExprNode* C(const ExprNode* t) { return CasCopyTree(t); }

// The approximated value with its near-zero decimals made integers (not consumed).
ExprNode* Numeric(const ExprNode* t) {
  ExprNode* a = nullptr;
  const int code = CasGuarded([&] { a = CasDecimalZeroToInt(CasApprox(C(t))); });
  if (code == kCasBreak || code == kCasStop) CasThrow(code);
  return code ? CasMakeError(code) : a;
}

// Whether t's numeric imaginary part is 0.
bool NumericallyReal(const ExprNode* t) {
  ExprNode* a = Numeric(t);
  bool real;
  if (a->op == kOpComplex) real = CasIsZero(CasGetArg(a, 1));
  else if (CasIsNumber(a)) real = true;
  else real = !CasContainsOp(a, kOpComplex) && !CasIsErrorNode(a);
  CasFreeTree(a);
  return real;
}

// A root made real for modes 1 and 2; *approximate tells whether later parts
// are approximated too. Answers whether the root is real.
bool TakeRealPart(ExprNode** r, bool* approximate) {
  if (!NumericallyReal(*r)) return false;
  if (*approximate || (CasIntervalMode() && CasContainsOp(*r, kOpComplex)) || CasGetNumericResult())
    *r = CasDecimalZeroToInt(CasApprox(*r));
  ExprNode* re = CasEval(CasMakeUnary(kOpRe, C(*r)));
  if (CasIsErrorNode(re)) {
    CasFreeTree(re);
    re = CasDecimalZeroToInt(CasApprox(C(*r)));
  }
  ExprNode* value = Numeric(re);
  const bool numeric = CasIsRealNumber(value);
  CasFreeTree(value);
  if (!numeric || CasContainsOp2(re, kOpComplex, kOpRe)) {
    // No exact real form that evaluates (three real roots through complex
    // radicals): the decimal value stands for the root.
    CasFreeTree(re);
    re = CasDecimalZeroToInt(CasApprox(C(*r)));
    if (re->op == kOpComplex) {
      ExprNode* part = C(CasGetArg(re, 0));
      CasFreeTree(re);
      re = part;
    }
    *approximate = true;
  }
  CasFreeTree(*r);
  *r = re;
  return true;
}

ExprNode* LinearFactor(const ExprNode* x, ExprNode* r) { return CasSub(C(x), r); }

// Recursion through the depressed branch (whose auxiliary cubic can come back
// here) is bounded.
int g_depressedDepth = 0;

}  // namespace

ExprNode* CasCubicFactors(ExprNode* c, const ExprNode* x, int mode) {
  ExprNode* terms = CasCollectInVariable(c, x);
  ExprNode* lead = CasPolyExprCoeffAt(terms, 3);
  ExprNode* s = CasEval(CasDiv(CasPolyExprCoeffAt(terms, 2), C(lead)));
  ExprNode* p = CasEval(CasDiv(CasPolyExprCoeffAt(terms, 1), C(lead)));
  ExprNode* q = CasEval(CasDiv(CasPolyExprCoeffAt(terms, 0), lead));
  CasFreeTree(terms);
  // Y = (36ps − 108q − 8s³ + 12·√(12p³ − 3p²s² − 54psq + 81q² + 12qs³))^(1/3)
  ExprNode* s3 = CasPow(C(s), Int(3));
  ExprNode* radicand = CasAdd(
      CasAdd(CasSub(CasMul(Int(12), CasPow(C(p), Int(3))), CasMul(Int(3), CasMul(CasPow(C(p), Int(2)), CasPow(C(s), Int(2))))),
             CasSub(CasMul(Int(81), CasPow(C(q), Int(2))), CasMul(Int(54), CasMul(C(p), CasMul(C(s), C(q)))))),
      CasMul(Int(12), CasMul(C(q), C(s3))));
  ExprNode* inner = CasAdd(CasSub(CasSub(CasMul(Int(36), CasMul(C(p), C(s))), CasMul(Int(108), C(q))), CasMul(Int(8), s3)),
                           CasMul(Int(12), CasPow(radicand, CasMakeHalf())));
  ExprNode* y = CasPow(inner, CasMakeFraction(1, 3));
  if (CasIsZero(y)) {
    CasFreeTree(y);
    CasFreeTree(p);
    return CasCubicFactorsDepressed(s, q, x);
  }
  CasFreeTree(q);
  ExprNode* a = CasSub(CasDiv(p, Int(3)), CasDiv(CasPow(C(s), Int(2)), Int(9)));
  ExprNode* sThird = CasDiv(s, Int(3));
  // r1 = Y/6 − 6a/Y − s/3
  ExprNode* r1 = CasSub(CasSub(CasDiv(C(y), Int(6)), CasDiv(CasMul(Int(6), C(a)), C(y))), C(sThird));
  bool approximate = false;
  bool r1Real = true;
  if (mode != kCubicKeepAll) r1Real = TakeRealPart(&r1, &approximate);
  ExprNode* product = CasNewNode(kOpProduct, 0);
  if (mode == kCubicRealOnly && !r1Real) CasFreeTree(r1);
  else CasAppendArg(product, LinearFactor(x, r1));
  // u = −Y/12 + 3a/Y − s/3, w = (1/2)·i·√3·(Y/6 + 6a/Y)
  ExprNode* u = CasSub(CasAdd(CasDiv(CasMul(Int(-1), C(y)), Int(12)), CasDiv(CasMul(Int(3), C(a)), C(y))), sThird);
  ExprNode* ySixth = CasDiv(C(y), Int(6));
  ExprNode* w = CasMul(CasMul(CasMakeHalf(), CasMul(CasMakeI(), CasPow(Int(3), CasMakeHalf()))),
                       CasAdd(ySixth, CasDiv(CasMul(Int(6), a), y)));
  if (mode != kCubicKeepAll) {
    TakeRealPart(&u, &approximate);
    TakeRealPart(&w, &approximate);
  }
  ExprNode* r2 = CasSub(C(u), C(w));
  ExprNode* r3 = CasAdd(u, w);
  for (ExprNode* r : {r2, r3}) {
    if (mode == kCubicRealOnly) {
      bool again = approximate;
      if (!TakeRealPart(&r, &again)) {
        CasFreeTree(r);
        continue;
      }
    }
    CasAppendArg(product, LinearFactor(x, r));
  }
  return product;
}

ExprNode* CasCubicFactorsDepressed(ExprNode* s, ExprNode* q, const ExprNode* x) {
  ExprNode* shift = CasEval(CasDiv(CasMul(Int(-1), s), Int(3)));
  if (g_depressedDepth >= 3) {
    CasFreeTree(shift);
    CasFreeTree(q);
    return CasMakeError(27);
  }
  // The auxiliary unknown gets a name of its own: s and q may hold any name.
  ExprNode* t = CasTempName(102 + g_depressedDepth);
  CasLockVarName(t);
  ExprNode* aux = CasSub(CasSub(CasMul(Int(8), CasPow(C(t), Int(3))), CasPow(C(shift), Int(3))), q);
  const int counter = CasGetConstantCounter();
  ++g_depressedDepth;
  ExprNode* solutions = nullptr;
  const int code = CasGuarded([&] { solutions = CasSolveForVariable(aux, t); });
  --g_depressedDepth;
  CasSetConstantCounter(counter);
  if (code) {
    CasUnlockAndFree(t);
    CasFreeTree(shift);
    if (code == kCasBreak || code == kCasStop) CasThrow(code);
    return CasMakeError(code);
  }
  if (CasIsErrorNode(solutions) || solutions->op != kOpList || solutions->argc == 0) {
    CasUnlockAndFree(t);
    CasFreeTree(shift);
    return solutions;
  }
  const ExprNode* first = CasFirst(solutions);
  const bool solved = first->op == kOpEqual && first->argc == 2 && CasTreesEqual(CasGetArg(first, 0), t) &&
                      !CasContainsTree(t, CasGetArg(first, 1));
  CasUnlockAndFree(t);
  if (!solved) {
    // The auxiliary equation stayed unsolved: no roots to build from.
    CasFreeTree(shift);
    CasFreeTree(solutions);
    return CasMakeError(27);
  }
  ExprNode* tv = C(CasGetArg(CasFirst(solutions), 1));
  CasFreeTree(solutions);
  ExprNode* itSqrt3 = CasMul(C(tv), CasMul(CasMakeI(), CasPow(Int(3), CasMakeHalf())));
  ExprNode* r1 = CasSub(C(shift), CasMul(Int(2), C(tv)));
  ExprNode* r2 = CasSub(CasAdd(C(shift), C(tv)), C(itSqrt3));
  ExprNode* r3 = CasAdd(CasAdd(shift, tv), itSqrt3);
  ExprNode* product = CasNewNode(kOpProduct, 0);
  for (ExprNode* r : {r1, r2, r3}) CasAppendArg(product, LinearFactor(x, CasEval(CasMakeUnary(kOpCExpand, r))));
  return product;
}
