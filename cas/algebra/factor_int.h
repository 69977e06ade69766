// Univariate factorisation over the integers: a good prime, Berlekamp's
// factors modulo it, subsets of them recombined and lifted by Hensel steps
// until the modulus passes a coefficient bound.
#pragma once

#include <cstdint>
#include <vector>

#include "numtext/decimal.h"

struct BigInt;
struct ExprNode;

// Candidate factor degrees, increasing.
using CasDegreeSet = std::vector<int>;

// Most modular factors whose subsets are searched; a prime giving more says
// nothing about the factor degrees.
constexpr int kCasMaxModularFactors = 15;

// --- The search budget ---

// Work one factorisation may spend on its searches, in units of about one
// product of two polynomials of degree 8 with word-sized coefficients: the
// primes tried, the subsets of modular factors tried and every Hensel step,
// in one variable and in several (each point of a multivariate search draws
// on the same count). The subset search is exponential in the number of
// modular factors and each lift costs the square of the degree: without a
// bound a polynomial whose factors modulo every prime recombine in thousands
// of ways kept the engine busy for minutes. The tests' factorisations spend
// at most a sixth of it (random products of degree 20 or so), the whole of it
// is under a second in the sanitized build; the size is the same in every build.
constexpr uint32_t kCasFactorWorkBudget = 50000;

// Holds the budget for its life: the outermost scope starts it afresh, the
// ones nested in it (a factorisation within a factorisation) share it.
class CasFactorWorkScope {
 public:
  CasFactorWorkScope();
  ~CasFactorWorkScope();
  CasFactorWorkScope(const CasFactorWorkScope&) = delete;
  CasFactorWorkScope& operator=(const CasFactorWorkScope&) = delete;
};

// Charges units to the open budget (none open: nothing is counted). Once it
// is spent, under the factor and rFactor commands the calculation ends with
// 4 ("Insufficient Memory", the engine's answer to a task past its room), as
// the user asked for the whole factorisation; elsewhere (the integrator, the
// solver, the simplifier factoring on their own behalf) it returns false and
// the search gives up: no factor is found, the polynomial stays whole, and
// its caller goes on without the factors it hoped for. Every factor a search
// returned before that divides exactly, so a factorisation given up is
// incomplete, never wrong.
bool CasChargeFactorWork(uint32_t units);
// The units a product of polynomials of degree n and m costs, with
// coefficients of up to bytesA and bytesB bytes (a Hensel step costs more as
// its modulus grows).
uint32_t CasFactorWorkOfProduct(int n, int m, int bytesA = 8, int bytesB = 8);
// The units spent in the open budget (0 when none is open), for the tests.
uint32_t CasFactorWorkSpent();

// The irreducible factors of a primitive, square-free integer term list f
// (consumed) as a list (op 7) of term lists whose product is f: {{0, −1}}
// first when the leading coefficient was negative, {{1, 1}} for the factor x.
// With substitute, a polynomial in x^k is factored in x^k first. A binomial
// a·x^n + b whose a and |b| are m-th powers for some m dividing n splits into
// homogeneous cyclotomic factors without a search (x^n ± 1 completely). *changed
// (when not null) is set to 1 when f was split.
ExprNode* CasFactorIntPoly(ExprNode* f, bool substitute, int* changed);

// One factor of f (not consumed) of degree at least leastDegree, with its
// cofactor; returns its degree, 0 when none was found (f then counts as
// irreducible, also when its coefficient bound cannot be computed).
int CasFindOneFactor(const ExprNode* f, int leastDegree, ExprNode** factor, ExprNode** cofactor);

// Every irreducible factor of f (consumed), for the multivariate lift: the
// prime used goes to *prime and the least k with p^k ≥ 2·B·q to *liftExponent
// (both 0 when no prime was needed: a binomial that is irreducible or splits
// into cyclotomic factors through the exact roots of its coefficients).
// q (not consumed; null stands for 1) is an integer the prime must not
// divide. A bound that cannot be computed gives the error node 15.
ExprNode* CasFactorList(ExprNode* f, int* prime, int* liftExponent, const BigInt* q);

// The prime (0 when none qualified) whose modular factors (*factors, a list
// of term lists whose product is f modulo p) are fewest among up to six good
// primes, and *degrees, the degree sums of proper subsets that every prime
// tried allows. f and q not consumed (q null for 1).
int CasChoosePrime(const ExprNode* f, ExprNode** factors, CasDegreeSet* degrees, const BigInt* q);

// The coefficient bound of the factors of f (not consumed), from the
// Bombieri norm in decimal arithmetic; null with *error set to the engine
// code when a step fails.
BigInt* CasFactorBound(const ExprNode* f, int* error);
DecimalNumber CasBombieriNorm(const ExprNode* f, int* error);

// The least k ≥ 2 with p^k ≥ bound, at most 32000 (bound not consumed).
int CasLiftExponent(int p, const BigInt* bound);

// The first subset of the modular factors with degree sum d whose lift is an
// exact factor of f: 1 with *factor, *cofactor and the subset (a bit set)
// filled, 0 when none. Nothing consumed. Polls the break request.
int CasRecombine(const ExprNode* f, const ExprNode* factors, int d, const BigInt* bound, int p,
                 ExprNode** factor, ExprNode** cofactor, BigInt** subset);

// Lifts f ≡ g·h modulo p (all consumed) until the modulus passes 2·lc(f)·B:
// 1 with the primitive factor and its cofactor when the lift divides f
// exactly, else 0.
int CasHenselLift(ExprNode* f, ExprNode* g, ExprNode* h, const BigInt* bound, int p, ExprNode** factor,
                  ExprNode** cofactor);

// Subsets of a factor list (not consumed), bit i selecting its i-th member.
// The degree sums of all proper non-empty subsets, increasing; empty above
// kCasMaxModularFactors members.
CasDegreeSet CasDegreeSums(const ExprNode* factors);
int CasSubsetDegree(const ExprNode* factors, const BigInt* subset);
// The members outside the subset (factors consumed; the selected ones are freed).
ExprNode* CasSplitBySubset(ExprNode* factors, const BigInt* subset);
// The least degree of the members (0 for an empty list).
int CasMinDegree(const ExprNode* factors);
