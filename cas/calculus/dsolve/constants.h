// The arbitrary real constants const(n) of general solutions, the counter that
// numbers them, the guard that keeps the arctangent's argument as built while
// the equation solver collects its solutions, and the small helpers that the
// differential-equation methods share.
#pragma once

#include "cas/core/cas_settings.h"

struct ExprNode;

// The counter: const(counter) is the next constant to use. Reset to 1 before
// every calculation.
int CasConstCounterGet();
void CasConstCounterSet(int value);

// The handler of const (op 97) and constn (op 98), node consumed: an integral
// decimal becomes the integer; a non-number gives 43; an integer from 1 to
// 256 leaves the node as it is; any other number gives 16.
ExprNode* CasConst(ExprNode* node);

// const(n) (op 97, evaluated): error node 16 for a negative n, const(n - 256)
// above 256, else const(n).
ExprNode* CasMakeConstN(int n);
// CasMakeConstN of the counter (the counter does not move).
ExprNode* CasMakeConstCurrent();
// const(counter + 1) and const(counter + 2), the sums taken in 16 bits (the
// counter does not move): negative gives error node 16, above 256 wraps once.
ExprNode* CasMakeConstNext();
ExprNode* CasMakeConstNext2();

// While set, the arctangent does not simplify its argument.
bool CasSolverArctanGuard();
void CasSetSolverArctanGuard();
void CasClearSolverArctanGuard();

// y', y'' and y''' (ops 93 to 95) of a copy of the name (borrowed).
ExprNode* CasMakePrime1(const ExprNode* name);
ExprNode* CasMakePrime2(const ExprNode* name);
ExprNode* CasMakePrime3(const ExprNode* name);

// Set while dSolve runs with the user's Real mode switched to Complex: the
// three wrappers below then compute in Real mode.
int CasDSolveComplexOn();
void CasSetDSolveComplexOn(int on);
using CasDSolveComplexOnScope = CasSwitchScope<CasDSolveComplexOn, CasSetDSolveComplexOn>;

// Holds Real mode for a step while CasDSolveComplexOn is set (nothing otherwise).
class CasDSolveRealStep {
 public:
  CasDSolveRealStep();
  ~CasDSolveRealStep();
  CasDSolveRealStep(const CasDSolveRealStep&) = delete;
  CasDSolveRealStep& operator=(const CasDSolveRealStep&) = delete;

 private:
  int saved_;
};

// The integral of e (consumed) in v (borrowed): the antiderivative, or the
// integral node left unevaluated. Charges one step of the integration budget.
ExprNode* CasDSolveIntegrate(ExprNode* e, const ExprNode* v);
// The derivative of e (consumed) in v (borrowed).
ExprNode* CasDSolveDiff(ExprNode* e, const ExprNode* v);
// The simplifier's passes on e (consumed).
ExprNode* CasDSolveSimplify(ExprNode* e);

// The coefficient list of e (borrowed) in name (type 0), y' (1), y'' (2) or
// y''' (3): pairs {power, coefficient}, highest power first. A list of one
// pair of power 0 gets {1, 0} in front; for types 1 to 3, a list of several
// pairs whose last power is not 0 gets the power 2 in its first pair, so that
// it fails the linear test. Another type gives error node 16.
ExprNode* CasCoeffsInDerivative(const ExprNode* e, const ExprNode* name, int type);
