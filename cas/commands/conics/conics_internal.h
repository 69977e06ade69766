// Display builders and coefficient records that conicsForm, its graphing
// equations and its line-pair factorisation share.
#pragma once

struct ExprNode;

// The six coefficients of a·x² + b·x·y + c·y² + d·x + e·y + f, in that order.
struct ConicCoeffs {
  ExprNode* v[6] = {};
  ExprNode*& a() { return v[0]; }
  ExprNode*& b() { return v[1]; }
  ExprNode*& c() { return v[2]; }
  ExprNode*& d() { return v[3]; }
  ExprNode*& e() { return v[4]; }
  ExprNode*& f() { return v[5]; }
};

// s + t as written: a zero term dropped, a sum absorbing the other (consumed).
ExprNode* ConicsSumTerms(ExprNode* s, ExprNode* t);
// k·u for display: k over one denominator, n/m; 0, u, -u, n·u or (n·u)/m (consumed).
ExprNode* ConicsScaledTerm(ExprNode* k, ExprNode* u);
// (v + q/(2p))², or v² when that shift is 0 (v, p, q borrowed).
ExprNode* ConicsCompletedSquare(const ExprNode* v, const ExprNode* p, const ExprNode* q);
// (p² − 4·q·r)/(4·q·s) over one denominator (borrowed).
ExprNode* ConicsVertexOffset(const ExprNode* p, const ExprNode* q, const ExprNode* r, const ExprNode* s);
// (a·e² + c·d² − 4·a·c·f)/(4·a²·c), or /(4·a·c²) when first is false (borrowed).
ExprNode* ConicsSquaredSemiAxis(const ExprNode* a, const ExprNode* c, const ExprNode* d, const ExprNode* e,
                                const ExprNode* f, bool first);
// a·x² + b·x·y + c·y² + d·x + e·y + f = 0, its terms ordered (borrowed).
ExprNode* ConicsGeneralEquation(const ExprNode* x, const ExprNode* y, ConicCoeffs& k);
// The terms of lhs = 0 ordered x², x·y, y², x, y, constant; flagged keep-as-is (consumed).
ExprNode* ConicsOrderGeneralTerms(ExprNode* equation);
// The equation arranged for its form; an error node on a guard (consumed).
ExprNode* ConicsArrangeForm(ExprNode* equation, int form);

// Line pairs (forms 16 and 17). klass is 9 (crossing) or 10 (parallel); n
// the requested form. Answers the equation, null for no form, or error node 27;
// *form receives 16 or 17; crossing pairs may replace slots of k.
ExprNode* ConicsLinePair(ConicCoeffs& k, int klass, int n, int* form);
// A linear sum regrouped as (…)·x + (…)·y + rest (consumed).
ExprNode* ConicsGroupLinear(ExprNode* sum);
// ConicsGroupLinear on both factors of a product or the base of a power (consumed).
ExprNode* ConicsGroupFactors(ExprNode* t);

// The sign class of the engine: 0 zero, 1 positive, 2 negative, 3 undecidable.
int ConicsSign(const ExprNode* t);
