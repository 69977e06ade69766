// Collect: the terms of an expanded expression grouped by the powers of one
// variable into a term list, the way back to an expression, contents, and the
// collect command (ops 57 and 58).
#pragma once

struct BigInt;
struct ExprNode;

// The term list of e (consumed) in v (borrowed). Exponents are whatever the
// terms show (integers, fractions, decimals, negatives; with the any-exponent
// switch on, any expression), highest first by CasCompareNumeric.
ExprNode* CasCollectByPower(ExprNode* e, const ExprNode* v);
// CasCollectByPower with the any-exponent switch off.
ExprNode* CasCollectByPowerNumeric(ExprNode* e, const ExprNode* v);
// An error node comes back as it is; otherwise e is evaluated, expanded and
// collected with the switch off (In variable) or on (Any power).
ExprNode* CasCollectInVariable(ExprNode* e, const ExprNode* v);
ExprNode* CasCollectAnyPower(ExprNode* e, const ExprNode* v);
// The leading coefficient of e (borrowed) in v, collected with the switch on.
ExprNode* CasLeadCoeffInVariable(const ExprNode* e, const ExprNode* v);
// CasCollectInVariable, then back to a sum.
ExprNode* CasCollectExpand(ExprNode* e, const ExprNode* v);
// The pair {exponent, coefficient} of one term (consumed): only the first
// factor that is a power of v counts.
ExprNode* CasSplitTermByPower(ExprNode* t, const ExprNode* v);
// The pair merged into the list (both consumed): placed before the first
// smaller exponent, added to an equal one (a zero sum removes the pair).
ExprNode* CasInsertTermPair(ExprNode* pair, ExprNode* list);
// Each pair {e, c} as c·v^e: a simplified sum, one term alone, the empty list
// 0 (the Plain form only makes the list a sum node); a tree that is not a list
// comes back unchanged (list and v consumed).
ExprNode* CasTermListToSum(ExprNode* list, ExprNode* v);
ExprNode* CasTermListToPlainSum(ExprNode* list, ExprNode* v);
// content · primitive sum, with a negative leading coefficient negated into
// the sum (list and v consumed); the empty list gives 0.
ExprNode* CasContentTimesPrimitive(ExprNode* list, ExprNode* v);
// The content of an integer term list, every coefficient divided by it in
// place: none gives 1, one term its coefficient (which becomes 1).
BigInt* CasIntContent(ExprNode* list);
// The handler of collect (ops 57 and 58).
ExprNode* CasCollect(ExprNode* node);
// The collection's own switches (any exponent 1, the whole command line 2), for the state
// the calculation memo keys its answers by.
int CasCollectFlags();
// Pseudo-division of a by b in k on the top level: quotient · divisor +
// remainder, built without simplification (a, b consumed; k borrowed).
ExprNode* CasCollectByDivisor(ExprNode* a, ExprNode* b, const ExprNode* k);
