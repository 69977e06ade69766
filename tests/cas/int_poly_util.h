// Helpers of the factorisation tests: integer term lists from coefficient
// lists and back to readable text, through GMP so that no engine printer is
// involved.
#pragma once

#include <gmp.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "bigint_gmp.h"
#include "cas/algebra/term_list.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"

namespace int_poly {

inline BigInt* Big(const std::string& decimal) {
  mpz_t v;
  mpz_init_set_str(v, decimal.c_str(), 10);
  BigInt* a = bigint_gmp::FromMpz(v);
  mpz_clear(v);
  return a;
}

inline std::string Decimal(const BigInt* a) {
  mpz_t v;
  mpz_init(v);
  bigint_gmp::ToMpz(v, a);
  char* text = mpz_get_str(nullptr, 10, v);
  std::string out = text;
  free(text);
  mpz_clear(v);
  return out;
}

// The term list of decimal coefficients, highest degree first (zeros skipped).
inline ExprNode* PolyOf(const std::vector<std::string>& coeffs) {
  ExprNode* list = CasNewNode(kOpList, 0);
  const int degree = static_cast<int>(coeffs.size()) - 1;
  for (int i = 0; i <= degree; ++i) {
    BigInt* c = Big(coeffs[static_cast<size_t>(i)]);
    if (c->length == 1 && c->Mag()[0] == 0) {
      BigIntFree(c);
      continue;
    }
    CasAppendArg(list, CasMakeTermAt(degree - i, CasIntegerFromBigInt(c)));
  }
  return list;
}

inline ExprNode* Poly(std::initializer_list<long long> coeffs) {
  std::vector<std::string> text;
  for (long long c : coeffs) text.push_back(std::to_string(c));
  return PolyOf(text);
}

// "x^2+4x-1" style text of an integer term list (not consumed); "0" when empty.
inline std::string Text(const ExprNode* list) {
  std::string out;
  CasTermWalk walk;
  for (ExprNode* t = CasPolyFirstTerm(list, &walk); t; t = CasPolyNextTerm(&walk)) {
    const int e = BigIntToInt(CasLeafBigInt(CasTermExponent(t)));
    std::string c = Decimal(CasLeafBigInt(CasTermCoeff(t)));
    const bool negative = c[0] == '-';
    if (negative) c.erase(0, 1);
    out += negative ? "-" : (out.empty() ? "" : "+");
    if (e == 0 || c != "1") out += c;
    if (e >= 1) out += "x";
    if (e >= 2) out += "^" + std::to_string(e);
  }
  return out.empty() ? "0" : out;
}

// The members of a list node (borrowed).
inline std::vector<ExprNode*> Members(const ExprNode* list) {
  std::vector<ExprNode*> out;
  if (list->argc <= 0) return out;
  out.push_back(CasFirst(list));
  for (ExprCell* cell = CasRest(list); cell; cell = CasCellNext(cell)) out.push_back(CasCellArg(cell));
  return out;
}

// The texts of the members of a list of term lists, sorted.
inline std::vector<std::string> Texts(const ExprNode* lists) {
  std::vector<std::string> out;
  for (const ExprNode* member : Members(lists)) out.push_back(Text(member));
  std::sort(out.begin(), out.end());
  return out;
}

inline std::vector<std::string> Sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// The product of the members of a list of term lists (not consumed).
inline ExprNode* ProductOfMembers(const ExprNode* lists) { return CasPolyProductOfList(CasCopyTree(lists)); }

}  // namespace int_poly
