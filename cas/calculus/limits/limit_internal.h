// Shared pieces of the limit engine's files: the ops its rules read, the
// helpers every rule family uses and the rule families themselves.
#pragma once

#include "cas/calculus/limits/limits.h"

// Ops of the functions the limit rules choose by.
constexpr int kOpSignumFn = 15;
constexpr int kOpAbsFn = 16;
constexpr int kOpLnFn = 19;
constexpr int kOpLogFn = 20;
constexpr int kOpSin = 21;
constexpr int kOpCos = 22;
constexpr int kOpTan = 23;
constexpr int kOpArcsin = 24;
constexpr int kOpArccos = 25;
constexpr int kOpArctan = 26;
constexpr int kOpSinh = 27;
constexpr int kOpCosh = 28;
constexpr int kOpTanh = 29;
constexpr int kOpArcsinh = 30;
constexpr int kOpArccosh = 31;
constexpr int kOpArctanh = 32;
// The numerator and denominator commands: their handlers take the command node.
constexpr int kOpNumeratorCmd = 44;
constexpr int kOpDenominatorCmd = 45;
constexpr int kOpIntFn = 181;
constexpr int kOpIntgFn = 182;
constexpr int kOpFracFn = 183;
constexpr int kOpPiecewiseFn = 206;
constexpr int kOpHeavisideFn = 226;
constexpr int kOpDeltaFn = 227;
constexpr int kOpGammaFn = 243;

// The internal code of L'Hopital's rule finding nothing; never shown.
constexpr int kLimitNothingFound = 199;

// Method rounds one outermost limit request may spend; past it every method
// answers undetermined, so that a search whose L'Hopital rounds nest deeply
// leaves lim unevaluated instead of exhausting the calculation's budget.
constexpr int32_t kLimitStepBudget = 1500;

// Held by every entry from outside the engine: the outermost one restarts
// the step count.
class CasLimitRequestScope {
 public:
  CasLimitRequestScope();
  ~CasLimitRequestScope();
  CasLimitRequestScope(const CasLimitRequestScope&) = delete;
  CasLimitRequestScope& operator=(const CasLimitRequestScope&) = delete;
};

// --- Helpers (limits.cpp) ---

// A leaf (number, name, text) or a node without arguments: nothing to enter.
bool CasLimitIsLeaf(const ExprNode* t);
// Argument k of n replaced by t (the old argument freed).
void CasLimitReplaceArg(ExprNode* n, int k, ExprNode* t);
// A copy of n without its first argument; a single remaining argument alone.
ExprNode* CasLimitRestCopy(const ExprNode* n);
// The limit of a copy of e; the request is borrowed.
ExprNode* CasLimitOf(const ExprNode* e, const ExprNode* variable, const ExprNode* point, const ExprNode* direction,
                     int depth, int retry);
// t holds the variable.
bool CasLimitHasVar(const ExprNode* t, const ExprNode* variable);
// A value: not null, not the marker, no error node in it.
bool CasLimitIsValue(const ExprNode* t);
// The sign of a direction tree: 1, -1 or 0.
int CasLimitDirSign(const ExprNode* direction);
// +1, -1 or 0 for an infinity node; 2 for anything else.
int CasLimitInfSign(const ExprNode* t);
// An error node with code 201.
bool CasLimitIsUndefined(const ExprNode* t);
// Evaluation that turns an engine error (other than a break) into its error node.
ExprNode* CasLimitEvalSafe(ExprNode* t);
// e with the point put for the variable, re-evaluated (a copy; errors as nodes).
ExprNode* CasLimitValueAt(const ExprNode* e, const ExprNode* variable, const ExprNode* point);
// The derivative of e by the limit's rules (a copy of e is taken).
ExprNode* CasLimitDerivative(const ExprNode* e, const ExprNode* variable);
// The point moved just beside itself towards the direction: relative
// (10^-6 of its value, 1E-6 at 0) or absolute (1E-10); null when the point
// does not approximate to a decimal (relative) or the direction is 0 and
// unchanged is not asked.
ExprNode* CasLimitRelativeProbe(const ExprNode* point, int direction);
ExprNode* CasLimitAbsoluteProbe(const ExprNode* point, int direction);
// The decimal 1E-10.
ExprNode* CasLimitTinyDecimal();
// The tree known positive / negative (a copy is tested).
bool CasLimitKnownPositive(const ExprNode* t);
bool CasLimitKnownNegative(const ExprNode* t);

// --- Sums, products, powers and quotients (limit_rules.cpp) ---

ExprNode* CasLimitSum(ExprNode* sum, ExprNode* variable, ExprNode* point, ExprNode* direction, int depth, int retry);
ExprNode* CasLimitProductSplit(ExprNode* product, ExprNode* variable, ExprNode* point, ExprNode* direction, int depth,
                               int retry);
ExprNode* CasLimitProduct(ExprNode* product, ExprNode* variable, ExprNode* point, ExprNode* direction, int depth,
                          int retry);
ExprNode* CasLimitLHopital(ExprNode* product, ExprNode* variable, ExprNode* point, ExprNode* direction, int depth,
                           int retry);
// Null when the rule does not apply (nothing consumed but a and b).
ExprNode* CasLimitExpVersusPoly(ExprNode* a, ExprNode* b, const ExprNode* variable, const ExprNode* point,
                                const ExprNode* direction, int depth, int retry);
ExprNode* CasLimitPower(ExprNode* power, ExprNode* variable, ExprNode* point, ExprNode* direction, int depth,
                        int retry);
ExprNode* CasLimitViaExpLog(ExprNode* power, ExprNode* variable, ExprNode* point, ExprNode* direction, int depth,
                            int retry);
ExprNode* CasLimitZeroBasePower(ExprNode* power, ExprNode* variable, ExprNode* point, ExprNode* direction, int depth,
                                int retry);
// Splits the arguments of a sum (op 13) or product (op 12) *tree by the
// variable: those without it are returned (0 or 1 when none), the rest stay.
ExprNode* CasSplitByVariable(ExprNode** tree, const ExprNode* variable, int op);
ExprNode* CasCancelCommonPower(ExprNode* tree, const ExprNode* variable);
ExprNode* CasCombinePowerQuotient(ExprNode* tree, const ExprNode* variable);
ExprNode* CasSplitConstExponent(ExprNode* tree);
ExprNode* CasPrepareExpLog(ExprNode* tree);
bool CasIsInfiniteExponentForm(const ExprNode* t);
bool CasIsBoundedNear(const ExprNode* t, const ExprNode* variable, const ExprNode* point, const ExprNode* direction);
bool CasDenominatorOnlyOscillates(const ExprNode* t);
bool CasIsTrigLikeOp(const ExprNode* node);
ExprNode* CasMinusOnePowerToSine(ExprNode* tree, const ExprNode* variable);

// --- Sign classes of oscillation terms (limit_sign_class.cpp) ---

// The limit r of one part of a sum (consumed; returned, perhaps rebuilt)
// with its oscillation term's sign class set from the limit of the rest:
// r a term, k·term or an even power of a term.
ExprNode* CasClassFromOtherTerm(ExprNode* r, const ExprNode* other);
// The sign class (1 positive, 2 negative) of a factor's limit that is a
// classed term, a positive constant times one, or a real power of either;
// *evenPower when the power is even (and so positive). 0 for anything else.
int CasClassOfLimitFactor(const ExprNode* limit, bool* evenPower);

// --- Special functions, factorials and logarithms (limit_special.cpp) ---

ExprNode* CasLimitPiecewise(ExprNode* e, ExprNode* variable, ExprNode* point, ExprNode* direction, int depth, int retry);
ExprNode* CasLimitHeaviside(ExprNode* e, ExprNode* variable, ExprNode* point, ExprNode* direction, int depth, int retry);
ExprNode* CasLimitDelta(ExprNode* e, ExprNode* variable, ExprNode* point, ExprNode* direction, int depth, int retry);
ExprNode* CasLimitGamma(ExprNode* e, ExprNode* variable, ExprNode* point, ExprNode* direction, int depth, int retry);
// Rewritings of the whole expression (consumed, the rest borrowed).
ExprNode* CasResolveAbsSignum(ExprNode* e, const ExprNode* variable, const ExprNode* point, const ExprNode* direction,
                              int retry);
ExprNode* CasResolveIntFrac(ExprNode* e, const ExprNode* variable, const ExprNode* point, const ExprNode* direction);
// The two one-sided limits when they agree, or null (e borrowed).
ExprNode* CasLimitBothSides(const ExprNode* e, const ExprNode* variable, const ExprNode* point, int depth, int retry);
ExprNode* CasLimitAbs(ExprNode* e, ExprNode* variable, ExprNode* point, ExprNode* direction, int depth, int retry);
// The value of signum(u) and of ln(u)/log(u) near the point (e borrowed).
ExprNode* CasLimitSignumValue(const ExprNode* e, const ExprNode* variable, const ExprNode* point,
                              const ExprNode* direction, int depth, int retry);
ExprNode* CasLimitLogValue(const ExprNode* e, const ExprNode* variable, const ExprNode* point,
                           const ExprNode* direction, int depth, int retry);
ExprNode* CasStirlingFactorial(ExprNode* e, const ExprNode* variable);
ExprNode* CasFactorialQuotientAtInfinity(ExprNode* e, const ExprNode* variable);
// The finished answer, or null (nothing consumed).
ExprNode* CasLimitFactorialRoot(const ExprNode* e, const ExprNode* variable, const ExprNode* point,
                                const ExprNode* constantFactor, const ExprNode* constantTerm);
ExprNode* CasGroupLogTerms(ExprNode* sum, const ExprNode* variable, const ExprNode* point, const ExprNode* direction);
