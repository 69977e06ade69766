// What a with-condition lets the engine decide: signs of subexpressions
// implied by a relation on a name, and the rewrites of abs, signum, arg, the
// complex parts, powers and logarithms that those signs allow.
#pragma once

struct ExprNode;

// At most this many rounds of the rewrites run under one condition.
constexpr int kCasWithMaxPasses = 10;

// True when c (borrowed), a relation on a name, implies x op 0 (op one of
// <, >, <=, >=); false unless the sign of x is decidable under c.
bool CasConditionImplies(const ExprNode* x, const ExprNode* c, int op);
// Whether the sign of x can be decided under c (both borrowed).
bool CasSignDecidable(const ExprNode* x, const ExprNode* c);
// Two relations equal as they stand or as difference op 0 (borrowed).
bool CasSameCondition(const ExprNode* a, const ExprNode* b);
// a < b, a <= b as b - a > 0, b - a >= 0; a > b, a >= b as a - b > 0,
// a - b >= 0; other relations as a - b op 0 (a new evaluated tree).
ExprNode* CasRelationToZeroForm(const ExprNode* relation);

// The rewrite rounds of one condition c (borrowed) over e (consumed): the
// sign functions, the complex parts (Complex mode), split powers, zero
// powers, powers of powers (Complex mode), logarithms of powers; at most
// kCasWithMaxPasses rounds, ending at the first that changes nothing; then in
// Real mode error 17 when e is non-real under c. *changed is set when any
// round changed e.
ExprNode* CasWithRewrite(ExprNode* e, const ExprNode* c, bool* changed);

// One rewrite round each (e consumed, c borrowed); each sets *changed when it
// changed something. sign_op is 15 (signum), 16 (abs) or 17 (arg); part_op
// 171 (re), 172 (im) or 106 (conjg).
ExprNode* CasWithSignFunction(ExprNode* e, const ExprNode* c, int sign_op, bool* changed);
ExprNode* CasWithComplexPart(ExprNode* e, const ExprNode* c, int part_op, bool* changed);
ExprNode* CasWithSplitPower(ExprNode* e, const ExprNode* c, bool* changed);
ExprNode* CasWithZeroPower(ExprNode* e, const ExprNode* c, bool* changed);
ExprNode* CasWithPowerOfPower(ExprNode* e, const ExprNode* c, bool first_pass, bool* changed);
ExprNode* CasWithLogOfPower(ExprNode* e, const ExprNode* c, bool* changed);
ExprNode* CasWithLogOfIntegerPower(ExprNode* e, const ExprNode* c, bool* changed);

// True when e (borrowed) is non-real under c: a complex number, a negative
// base under a fractional exponent with an even denominator, the logarithm of
// a negative argument, arcsin, arccos or arctanh beyond ±1, arccosh below 1.
bool CasBecomesNonReal(const ExprNode* e, const ExprNode* c);
// e, or error 17 when it becomes non-real under c (e consumed).
ExprNode* CasWithRefuseNonReal(ExprNode* e, const ExprNode* c);

// signum(x) under c (both borrowed): 1 or -1 when c forces the sign of x,
// null otherwise. Works in Real mode whatever the setting.
ExprNode* CasWithSignum(const ExprNode* e, const ExprNode* c);
// int or intg of e under an and of two bounds on one name (both borrowed):
// the value when it is the same at both ends, null otherwise.
ExprNode* CasWithIntegerPart(const ExprNode* e, const ExprNode* c);
// The bound of the relation (borrowed) on name v moved 1/10 into its
// interval when it is an integer bound of a strict inequality; a copy as it
// stands otherwise.
ExprNode* CasNudgeBound(const ExprNode* relation, const ExprNode* v);

// A general solution (an equation or a list of them holding constn) under an
// and of two bounds on its variable: its members between the bounds through
// rangeAppoint; e unchanged (and still owned) otherwise.
ExprNode* CasWithSolutionRange(ExprNode* e, const ExprNode* c);
