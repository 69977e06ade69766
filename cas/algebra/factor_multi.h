// Factoring over the integers in two or more variables: the other variables
// are set to small positive integers so that the image in the main variable
// keeps its degree and stays square-free; the image is factored in one
// variable; subsets of its factors are lifted variable by variable with
// Taylor-coefficient Hensel steps modulo a prime power, and a lift that
// multiplies back exactly is a true factor. A polynomial leading coefficient
// is first shared out over the image factors (Wang's method).
#pragma once

#include <cstdint>
#include <map>
#include <vector>

struct BigInt;
struct ExprNode;

// An engine big integer owned by value (copies copy, the destructor frees).
class CasBig {
 public:
  CasBig() = default;
  explicit CasBig(BigInt* taken) : p_(taken) {}
  static CasBig Of(int32_t v);
  CasBig(const CasBig& other);
  CasBig(CasBig&& other) noexcept : p_(other.p_) { other.p_ = nullptr; }
  CasBig& operator=(const CasBig& other);
  CasBig& operator=(CasBig&& other) noexcept;
  ~CasBig();

  const BigInt* Get() const { return p_; }
  BigInt* Dup() const;  // a new engine copy
  bool IsZero() const;
  bool IsOne() const;
  bool IsNegative() const;
  int Compare(const CasBig& other) const;  // 0 equal, 1 greater, 2 less

 private:
  BigInt* p_ = nullptr;
};

CasBig operator+(const CasBig& a, const CasBig& b);
CasBig operator-(const CasBig& a, const CasBig& b);
CasBig operator*(const CasBig& a, const CasBig& b);
CasBig operator-(const CasBig& a);

// A polynomial with integer coefficients in the variables 0 (the main
// variable x) to count − 1: exponent vector → nonzero coefficient.
struct CasMultiPoly {
  int count = 0;
  std::map<std::vector<int>, CasBig> terms;

  bool IsZero() const { return terms.empty(); }
};

// The evaluation point: values[j] for the variable j ≥ 1 (values[0] unused).
using CasPoint = std::vector<int16_t>;

// --- Conversions ---

// The expanded polynomial e (borrowed) in the variables vars (borrowed,
// vars[0] the main variable); false when a term is not an integer times
// powers of the variables with integer exponents up to 32767.
bool CasMultiPolyFromExpr(const ExprNode* e, const std::vector<const ExprNode*>& vars, CasMultiPoly* out);
// The sum of the terms, evaluated (a new tree).
ExprNode* CasMultiPolyToExpr(const CasMultiPoly& a, const std::vector<const ExprNode*>& vars);

// --- Arithmetic ---

CasMultiPoly CasMultiAdd(const CasMultiPoly& a, const CasMultiPoly& b);
CasMultiPoly CasMultiSub(const CasMultiPoly& a, const CasMultiPoly& b);
CasMultiPoly CasMultiMul(const CasMultiPoly& a, const CasMultiPoly& b);
// Every coefficient in the symmetric residues modulo m, zeros dropped.
CasMultiPoly CasMultiReduce(const CasMultiPoly& a, const CasBig& m);
int CasMultiDegree(const CasMultiPoly& a, int var);

// e with the variable var set to value.
CasMultiPoly CasSubstitutePoly(const CasMultiPoly& e, int var, const CasBig& value);
// e with the variables from..count−1 set to the point's values.
CasMultiPoly CasEvalAtPoint(const CasMultiPoly& e, const CasPoint& point, int from = 1);
// The coefficient of (y − a)^m in e, y the variable var: the m-th derivative
// in y divided by m!, at y = a.
CasMultiPoly CasTaylorCoeff(const CasMultiPoly& e, int var, const CasBig& a, int m);
// The leading coefficient of e in the variable var (a polynomial in the others).
CasMultiPoly CasLeadCoeffIn(const CasMultiPoly& e, int var);
// g with its leading coefficient in the main variable replaced by lc, reduced modulo m.
CasMultiPoly CasImposeLeadCoeff(const CasMultiPoly& g, const CasMultiPoly& lc, const CasBig& m);

// --- Evaluation points ---

// The next tuple of positive values after point (values 1 to count − 1):
// the tuples of one coordinate sum in turn, then the sum raised by one.
void CasNextPoint(CasPoint& point);
// The image of f at the point has degree n in the main variable and no
// repeated factor (x, borrowed, names the main variable for the test).
bool CasAcceptPoint(const CasMultiPoly& f, int n, const CasPoint& point, const ExprNode* x);
// f (borrowed) in two or more kernels provably has no repeated factor that
// involves x (borrowed): an image at one of the first points keeps its degree
// in x and has no repeated factor modulo a large prime. False says nothing.
bool CasSquareFreeByImage(const ExprNode* f, const ExprNode* x);
// Points are tried while their coordinate sum stays below this multiple of
// the number of variables; after that the polynomial counts as irreducible.
constexpr int kCasPointSumFactor = 6;

// A coefficient bound of the factors of f: the other variables replaced by
// powers of the main one so that no two terms meet, then the one-variable
// bound. Null when it cannot be computed.
BigInt* CasMultiBound(const CasMultiPoly& f);

// --- Lifting ---

// s·a + t·b ≡ 1 modulo p^k for univariate a, b coprime modulo p: false when
// they are not.
bool CasExtGcdLifted(const CasMultiPoly& a, const CasMultiPoly& b, int p, int k, CasMultiPoly* s,
                     CasMultiPoly* t);

// What one lift needs: the point, the modulus p^k and the solution of the
// univariate equation s·B + t·A ≡ 1 for the images A, B of the two factors.
struct CasLiftContext {
  CasPoint point;
  int p = 0;
  int k = 0;
  CasBig modulus;
  int degreeBound = 0;  // the greatest degree of f in any other variable
  CasMultiPoly s, t;
};

// σ·b + τ·a ≡ c for a right-hand side c in one variable, with
// s·b + t·a ≡ 1 from the context: σ is the remainder of c·s by a.
void CasUniDiophantineTerm(const CasMultiPoly& a, const CasMultiPoly& b, const CasMultiPoly& c,
                           const CasLiftContext& ctx, CasMultiPoly* sigma, CasMultiPoly* tau);
// σ·b + τ·a ≡ c modulo p^k and modulo (y_i − a_i)^(d+1) for the variables
// 1 to prefix, solved variable by variable.
void CasMultiDiophantine(const CasMultiPoly& a, const CasMultiPoly& b, const CasMultiPoly& c, int prefix,
                         const CasLiftContext& ctx, CasMultiPoly* sigma, CasMultiPoly* tau);
// Lifts f ≡ g·h at the point (g, h univariate, their leading coefficients
// lg and lh imposed at every stage): true with *factor and *cofactor when
// f = factor·cofactor exactly.
bool CasMultiHenselLift(const CasMultiPoly& f, CasLiftContext& ctx, const CasMultiPoly& g, const CasMultiPoly& h,
                        const CasMultiPoly& lg, const CasMultiPoly& lh, CasMultiPoly* factor,
                        CasMultiPoly* cofactor);

// An image factor with the leading coefficient its true factor must have.
struct CasFactorPair {
  CasMultiPoly factor;  // univariate in the main variable
  CasMultiPoly lead;    // in the other variables
};

// The first subset of the pairs whose image degrees add up to target and
// whose lift is exact: true with the factor, the cofactor and the pairs left.
bool CasMultiRecombine(const CasMultiPoly& f, std::vector<CasFactorPair>& pairs, int target, CasLiftContext& ctx,
                       CasMultiPoly* factor, CasMultiPoly* cofactor);
// The irreducible factors of f from the pairs, smallest degrees first.
std::vector<CasMultiPoly> CasMultiFactorList(CasMultiPoly f, std::vector<CasFactorPair> pairs, CasLiftContext& ctx);

// Wang's condition: every value v_i (i ≥ 1) has a prime factor that divides
// no other v_j and not v_0; primes[i] and exponents[i] get it and its power in v_i.
bool CasWangCondition(const std::vector<CasBig>& values, std::vector<CasBig>* primes, std::vector<int>* exponents);

// --- Entries ---

// f (consumed; primitive, square-free, expanded) over the variables
// (borrowed list of kernels): the product of its irreducible factors, or f
// when nothing splits.
ExprNode* CasFactorMultivariate(ExprNode* f, const ExprNode* variables);
ExprNode* CasFactorMultiIntLead(ExprNode* f, const std::vector<const ExprNode*>& vars);
ExprNode* CasFactorMultiPolyLead(ExprNode* f, const std::vector<const ExprNode*>& vars);
// The bases of the factors of a product (a list, e borrowed); any other
// expression is its own one base.
ExprNode* CasFactorBases(const ExprNode* e);
