// The symbolic integration core: the outer dispatcher (quick forms, change of
// variable, the rules, retries after trigonometric and exponential rewriting,
// a last substitution) and the rule dispatcher over the rule families. Every
// operation consumes its integrand, borrows the variable, returns the
// integrated part (the integer 0 when nothing) and writes what it did not
// integrate through *leftover (the integer 0 when nothing is left): the
// derivative of the result plus the leftover is the integrand.
#pragma once

struct ExprNode;

// The leftover holds nothing: null or the integer 0.
bool CasIntegrationLeftoverEmpty(const ExprNode* leftover);

// The outer dispatcher; level is the substitution level character ('0' to
// '8'). A null integrand gives null and leaves *leftover untouched.
ExprNode* CasIntegrateExpr(ExprNode* f, const ExprNode* x, char level, ExprNode** leftover);
// The rule dispatcher; at most four passes nest (a fifth gives 0 with the
// whole integrand over).
ExprNode* CasIntegrateByRules(ExprNode* f, const ExprNode* x, ExprNode** leftover);
// A sum whose every term integrates completely: 1 and *f its antiderivative;
// else 0 and *f unchanged.
int CasIntegrateSumTerms(ExprNode** f, const ExprNode* x, char level);
// A product that integrates completely once its constant factors are split
// off, or a product with one heaviside factor: 1 and *f its antiderivative;
// else 0 and *f unchanged.
int CasIntegrateConstFactors(ExprNode** f, const ExprNode* x, char level);
// a plus what the half-angle substitution integrates of *leftover (updated);
// r is the reference copy; mode is the substitution's mode.
ExprNode* CasIntegrateLastSubstitution(ExprNode** leftover, const ExprNode* r, const ExprNode* x, ExprNode* a,
                                       int mode);
// The arguments of the sum or product *holder that hold x move to a new node
// of the same op that replaces *holder; the others are returned in another.
ExprNode* CasSplitArgsByVar(ExprNode** holder, const ExprNode* x);
// One argument: that argument; none: 0 for a sum node, 1 otherwise; more:
// the node itself (consumed).
ExprNode* CasArgListToExpr(ExprNode* list);
