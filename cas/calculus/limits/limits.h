// The limit engine: the limit of an expression as one variable approaches a
// point (finite, +∞, −∞ or unsigned ∞) from the right (direction 1), the left
// (-1) or both sides (0), and the lim command built on it.
//
// Every operation that takes the four trees (expression, variable, point,
// direction) consumes them and returns a new tree: a value, an error node, or
// the undetermined marker (op 88, no arguments, freed like a leaf) when no
// method decides. The marker never reaches the user: lim is then left as it
// stands. `depth` is 0 at the outermost call; `retry` is 0 on the first pass
// and 1 on the second that CasLimitAt starts.
#pragma once

#include <cstdint>

struct ExprNode;

// --- Engine values ---

// The budget of L'Hopital rounds and of the depth up to which the structural
// rules run: lim sets 12 (which also turns on the repeated-quotient check of
// L'Hopital's rule), CasLimitInMode7 sets 7; neither puts the old value back.
int32_t CasLimitMode();
void CasSetLimitMode(int32_t mode);

// The heaviside side switch the definite integrals set around their limits:
// 1 exchanges the one-sided values of heaviside at its jump, 0 or 2 leaves
// them. The session reset clears it.
int32_t CasHeavisideSideHint();
void CasSetHeavisideSideHint(int32_t hint);

// --- The undetermined marker and oscillation terms ---

ExprNode* CasLimitUndetermined();
bool CasIsLimitUndetermined(const ExprNode* t);

// An oscillation term is sin or cos of an infinity kept unevaluated inside
// intermediate limits; its sign class (0 unknown, 1 positive, 2 negative)
// lives in the high nibble of its flags.
bool CasIsOscillationTerm(const ExprNode* t);
int CasOscillationClass(const ExprNode* t);
void CasSetOscillationClass(ExprNode* t, int signClass);
// sin(+∞) with the given class.
ExprNode* CasMakeOscillationTerm(int signClass);
bool CasContainsOscillation(const ExprNode* t);
// The tree evaluated, unless an oscillation term stands in it.
ExprNode* CasEvalUnlessOscillating(ExprNode* t);
// A limit times a constant factor split off earlier (both consumed): the
// factor is dropped on the marker, an error or 1; a known negative factor
// exchanges the class of a classed term instead of multiplying it.
ExprNode* CasMulConstFactor(ExprNode* constant, ExprNode* limit);
// -limit, exchanging the classes 1 and 2 of a classed term (alone or as the
// base of a power with exponent -1) instead of multiplying.
ExprNode* CasNegateOscillation(ExprNode* limit);

// --- The engine ---

// In Real mode an approach that leaves the real numbers gives Undefined;
// otherwise CasLimitAt.
ExprNode* CasLimitChecked(ExprNode* expression, ExprNode* variable, ExprNode* point, ExprNode* direction, int depth);
// Two-sided handling (both one-sided limits, Undefined when they differ) and
// the second pass; internal failures come back as the marker.
ExprNode* CasLimitAt(ExprNode* expression, ExprNode* variable, ExprNode* point, ExprNode* direction, int depth);
// The methods in order: no variable, special functions, abs/signum and
// int/intg/frac resolution, substitution where continuous, the series, the
// structural rules.
ExprNode* CasLimitCore(ExprNode* expression, ExprNode* variable, ExprNode* point, ExprNode* direction, int depth,
                       int retry);
// The limit from the leading term of a series expansion.
ExprNode* CasLimitBySeries(ExprNode* expression, ExprNode* variable, ExprNode* point, ExprNode* direction);
// The structural rules by the op of the expression.
ExprNode* CasLimitByForm(ExprNode* expression, ExprNode* variable, ExprNode* point, ExprNode* direction, int depth,
                         int retry);

// True when, in Real mode, the expression leaves the real numbers as the
// variable approaches the point from the direction (0 both sides, 1 right,
// -1 left); nothing is consumed.
bool CasLeavesRealDomain(const ExprNode* expression, const ExprNode* variable, const ExprNode* point, int direction);
// Whether the argument's value at the point lies outside [lower, upper]
// (null for an infinite end) or reaches an end from outside.
bool CasApproachOutside(const ExprNode* argument, const ExprNode* variable, const ExprNode* point, int direction,
                        const ExprNode* lower, const ExprNode* upper);
// Whether the argument moves towards `side` (+1 up, -1 down) as the variable
// approaches the point from the direction, told by its derivative there.
bool CasApproachSideSign(const ExprNode* argument, const ExprNode* variable, const ExprNode* point, int direction,
                         int side);
// Sums, products, sin, cos, sinh, cosh and powers with a positive base or a
// non-negative integer exponent of continuous parts.
bool CasIsContinuousAt(const ExprNode* expression, const ExprNode* variable, const ExprNode* point);

// --- The command ---

// lim(expression, variable[, point[, direction]]) (op 36).
ExprNode* CasLim(ExprNode* node);
// The limit for other commands: a lim node (consumed) with an optional
// direction 1 or -1; a node of op 36 back means no limit was found.
ExprNode* CasLimitInMode7(ExprNode* node);
// The worker of both: checks, list mapping, preparation, the engine, the
// finishing of the result; the node itself comes back when nothing is found.
ExprNode* CasLimitEval(ExprNode* node);
