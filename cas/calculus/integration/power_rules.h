// The integrator's power rules and its refusal test: integrands with no
// elementary antiderivative are recognised at once; u^c with a linear base,
// polynomials term by term, and the table entries of power nodes.
#pragma once

struct ExprNode;

// 1 when f has no elementary antiderivative in x by the forms the integrator
// knows (sin(x)/x, x·tan(x), ln(sin(x)), sin(e^x) and their kin), else 0.
int CasIsNonElementaryForm(const ExprNode* f, const ExprNode* x);
// *holder = u^c with c free of x: 1 and *holder replaced by its
// antiderivative, or 0 and *holder unchanged.
int CasIntegratePowerRule(ExprNode** holder, const ExprNode* x);
// The antiderivative of the terms c·x^k of p (consumed) whose power and
// coefficient are free of x; the other terms as a list of {power,
// coefficient} pairs through *rest.
ExprNode* CasIntegratePowerTerms(ExprNode* p, const ExprNode* x, ExprNode** rest);
// The pair {k, a} changed in place to the pair of the antiderivative of a·x^k.
void CasIntegrateCollectedTerm(ExprNode* term, const ExprNode* x);
// The table entries of power nodes (node consumed): the antiderivative with
// *leftover 0, or the integer 0 with the node as *leftover.
ExprNode* CasIntegratePowerForm(ExprNode* node, const ExprNode* x, ExprNode** leftover);
// sin(v)^-2 and cos(v)^-2 with v linear in x (node consumed).
ExprNode* CasIntegrateTrigSquareRecip(ExprNode* node, const ExprNode* x, ExprNode** leftover);
