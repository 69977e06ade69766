// Term lists: a polynomial in one main variable as a list of {exponent,
// coefficient} pairs, with the accessors and plain arithmetic of both
// flavours (integer and expression coefficients).
#pragma once

#include <cstdint>

struct BigInt;
struct ExprCell;
struct ExprNode;

// A term list is a list node (op 7) of terms; each term is a list node of two
// arguments, the exponent (an integer leaf, never negative) and the
// coefficient. Exponents strictly decrease from the first (leading) term to
// the last; no coefficient is zero; the empty list is the zero polynomial.
// The main variable is not stored. Integer lists hold integer leaves as
// coefficients, expression lists any tree. An error node read as an
// expression list is the zero polynomial.
//
// Operands are consumed unless marked "not consumed"; accessors return copies.
// Every access by a 16-bit exponent reads the degree first and raises 4 when
// it is above 32767, before anything of the list changes.

constexpr int kCasMaxPolyDegree = 32767;

// --- Terms ---

// A new term {copy of e, c} (c consumed).
ExprNode* CasMakeTerm(const BigInt* e, ExprNode* c);
ExprNode* CasMakeTermAt(int e, ExprNode* c);
// The exponent leaf and the coefficient of a term (borrowed).
ExprNode* CasTermExponent(const ExprNode* term);
ExprNode* CasTermCoeff(const ExprNode* term);
// The coefficient put in place of the old one, which is freed.
void CasTermSetCoeff(ExprNode* term, ExprNode* c);

// Walk over the terms: First gives the leading term (null when empty), Next
// the term after the one last given (null at the end). The walk must not
// outlive a change of the list.
struct CasTermWalk {
  ExprCell* next = nullptr;
};
ExprNode* CasPolyFirstTerm(const ExprNode* list, CasTermWalk* walk);
ExprNode* CasPolyNextTerm(CasTermWalk* walk);
ExprNode* CasPolyExprFirstTerm(const ExprNode* list, CasTermWalk* walk);
ExprNode* CasPolyExprNextTerm(CasTermWalk* walk);

// --- Integer term lists ---

ExprNode* CasPolyOne();
// Degree as a 16-bit value (not consumed); 0 for the empty list; raises 4 above 32767.
int CasPolyDegree(const ExprNode* list);
// Copies; BigInt 0 when empty or absent. The scan stops at the first smaller exponent.
BigInt* CasPolyLeadCoeff(const ExprNode* list);
BigInt* CasPolyCoeff(const ExprNode* list, const BigInt* e);
BigInt* CasPolyCoeffAt(const ExprNode* list, int e);
// c consumed; on the empty list it is only freed.
void CasPolySetLeadCoeff(ExprNode* list, BigInt* c);
// A zero c removes the term of exponent e (if any) and inserts nothing;
// otherwise it replaces the coefficient of e or inserts a new term in order.
void CasPolySetCoeff(ExprNode* list, const BigInt* e, BigInt* c);
void CasPolySetCoeffAt(ExprNode* list, int e, BigInt* c);
// The coefficient at e plus c (c consumed; a zero c is only freed).
void CasPolyAddToCoeff(ExprNode* list, const BigInt* e, BigInt* c);
// B + A into B (A freed), returned; an empty A gives B, an empty B gives A.
ExprNode* CasPolyAddInto(ExprNode* a, ExprNode* b);
// A + B·C and A − B·C (B and C freed), returned.
ExprNode* CasPolyAddProduct(ExprNode* a, ExprNode* b, ExprNode* c);
ExprNode* CasPolySubProduct(ExprNode* a, ExprNode* b, ExprNode* c);
// A·B (both freed); an empty factor gives the empty list.
ExprNode* CasPolyMul(ExprNode* a, ExprNode* b);
// The product of the term lists of a list, the first times each next in order.
ExprNode* CasPolyProductOfList(ExprNode* lists);
// Every exponent minus k, times k, divided by k (the caller guarantees that
// the results are non-negative and, for division, exact). The scaling also
// maps over every term list of a list of term lists.
ExprNode* CasPolyShiftExponents(ExprNode* list, int k);
ExprNode* CasPolyScaleExponents(ExprNode* list, int k);
ExprNode* CasPolyDivideExponents(ExprNode* list, int k);
// The step of the substitution x^g → x that a list allows (not consumed):
// 1 below two terms; the gcd g of the exponents when it differs from the
// degree; for a binomial a·x^g + b, g over its smallest prime factor among
// 2 to 47 (1 when g ≤ 3 or none divides).
int CasPolyExponentGcd(const ExprNode* list);
// Every coefficient negated, in place.
void CasPolyNegateAll(ExprNode* list);
// The leading coefficient is a negative number.
bool CasPolyLeadNegative(const ExprNode* list);
// The coefficients as 16-bit values at the index of their exponent: entries
// 0 to degree are written (the ones without a term as 0), never one at or
// beyond count. Raises 4 above degree 32767 or when count ≤ degree, before
// anything is written. For coefficients reduced modulo a small prime.
void CasPolyToDense(const ExprNode* list, int16_t* dense, int count);

// --- Both flavours ---

// Every coefficient := expand(coefficient · e) / evaluate(coefficient / e); e freed.
ExprNode* CasPolyScaleCoeffs(ExprNode* list, ExprNode* e);
ExprNode* CasPolyDivideCoeffs(ExprNode* list, ExprNode* e);

// --- Expression term lists ---

// Degree (not consumed): 0 for the empty list or an error node; raises 4 above 32767.
int CasPolyExprDegree(const ExprNode* list);
// The degree against k: 0 equal, 1 greater, 2 less; the empty list answers 0.
int CasPolyExprCompareDegree(const ExprNode* list, int k);
// The leading exponent (borrowed), null when empty.
const BigInt* CasPolyExprLeadExponent(const ExprNode* list);
// Copies; the integer 0 when empty, absent or an error node.
ExprNode* CasPolyExprLeadCoeff(const ExprNode* list);
ExprNode* CasPolyExprCoeff(const ExprNode* list, const BigInt* e);
ExprNode* CasPolyExprCoeffAt(const ExprNode* list, int e);
// c consumed (freed on the empty list).
void CasPolyExprSetLeadCoeff(ExprNode* list, ExprNode* c);
// Insert, replace, or remove on a zero coefficient (c consumed).
void CasPolyExprSetCoeff(ExprNode* list, const BigInt* e, ExprNode* c);
void CasPolyExprSetCoeffAt(ExprNode* list, int e, ExprNode* c);
// The coefficient at e := CasAdd(c, old coefficient).
void CasPolyExprAddToCoeff(ExprNode* list, const BigInt* e, ExprNode* c);
// A − B (both consumed).
ExprNode* CasPolyExprSub(ExprNode* a, ExprNode* b);
// A·B, the coefficient products by CasMul, accumulated by CasAdd, not expanded.
ExprNode* CasPolyExprMul(ExprNode* a, ExprNode* b);
// Number of terms (0 for an error node).
int CasPolyTermCount(const ExprNode* list);
// Every exponent a non-negative integer leaf of at most kCasMaxPolyDegree: the list is a
// polynomial the dense and division arithmetic can index.
bool CasIsPolynomialList(const ExprNode* list);
