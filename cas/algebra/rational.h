// Rational expressions: combine, numerator and denominator, the common
// denominator of sums with cancellation, polynomial division and the
// extended gcd of expressions, and small services of the calculus code.
#pragma once

struct ExprNode;

// The handlers of combine (op 60), numerator (op 44) and denominator (op 45).
ExprNode* CasCombine(ExprNode* node);
ExprNode* CasNumerator(ExprNode* node);
ExprNode* CasDenominator(ExprNode* node);

// One fraction num·den^(−1), bottom-up (consumed); the step on one node.
// Expressions above 100 nodes with more than 30 kernels are left alone.
ExprNode* CasCombineTree(ExprNode* e);
ExprNode* CasCombineNode(ExprNode* e);
// Combined, then split into *num and *den.
void CasCombineSplit(ExprNode* e, ExprNode** num, ExprNode** den);
// The same worked out once per calculation: the factoring and square-free candidates of
// simplify and rFactor combine the same tree, copies differing only in flags the
// combination clears.
void CasCombineSplitOnce(ExprNode* e, ExprNode** num, ExprNode** den);
// A fraction leaf by its parts, unsigned infinity into two Undefined error
// nodes, other nodes above op 4 through CasSplitNumDen, leaves over 1.
void CasSplitFraction(ExprNode* e, ExprNode** num, ExprNode** den);
// The sum (consumed) over the least common multiple of its terms'
// denominators, built from pairwise gcds; with CasCombineFlag on the running
// numerator and denominator are cancelled after every term.
void CasCommonDenominator(ExprNode* sum, ExprNode** num, ExprNode** den);
ExprNode* CasCombineSum(ExprNode* sum);
// Division of polynomial expressions in x: the quotient, with
// multiplier·a = quotient·b + remainder (a, b consumed; x borrowed).
ExprNode* CasPseudoDivideExpr(ExprNode* a, ExprNode* b, const ExprNode* x, ExprNode** remainder,
                              ExprNode** multiplier);
// The extended gcd of term lists: G with S·A + T·B = M·G (A, B consumed).
ExprNode* CasPolyExtendedGcd(ExprNode* a, ExprNode* b, ExprNode** s, ExprNode** t, ExprNode** m);
// The same on polynomial expressions in x: the gcd g with U·a + V·b = W·g.
ExprNode* CasExtendedGcdExpr(ExprNode* a, ExprNode* b, const ExprNode* x, ExprNode** u, ExprNode** v,
                             ExprNode** w);

// --- Services of the calculus code ---

using CasFactorPredicate = bool (*)(const ExprNode* factor, const ExprNode* x);
// True when the factor contains x.
bool CasFactorDependsOn(const ExprNode* factor, const ExprNode* x);
// e (consumed) split by factors: those the predicate holds for go to *second,
// the others to *first, the denominator's parts dividing the numerator's.
void CasSplitFactorsBy(ExprNode* e, const ExprNode* x, ExprNode** first, ExprNode** second,
                       CasFactorPredicate predicate);
// A power whose exponent is an even integer or a fraction with an even numerator.
bool CasIsEvenPower(const ExprNode* e);
// Every |u| becomes (u^2)^(1/2), built without simplification (consumed).
ExprNode* CasAbsToRoot(ExprNode* e);
// e holds a power with a non-integer exponent that, at x = v, becomes 0, a
// negative real number, an infinity with a zero or negative part, or an
// error node (when v holds no infinity).
bool CasHasSingularPower(const ExprNode* e, const ExprNode* x, const ExprNode* v);
// For an ln or log node holding x: its argument at the caller's limit comes
// out known positive, plus infinity, or zero with a known positive third
// value. *op remembers the first op seen and is then required.
using CasLimitEvalFn = ExprNode* (*)(ExprNode* arg, void* context);
bool CasLogArgPositive(const ExprNode* node, const ExprNode* x, int* op, CasLimitEvalFn eval, void* context,
                       const ExprNode* third);
// A calculus step of an expression (consumed) in a variable.
using CasLimitStepFn = ExprNode* (*)(ExprNode* e, const ExprNode* variable);
// step(e, variable) with complex results switched off when e holds an
// absolute value, on otherwise; the switch restored afterwards, errors
// included.
ExprNode* CasWithComplexByAbs(ExprNode* e, const ExprNode* variable, CasLimitStepFn step);
