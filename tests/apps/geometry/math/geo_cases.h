// Helpers of the geometry kernel tests: numbers and records from plain text,
// readable number texts, and one runner for tables of cases whose rows are a
// call and its expected numbers (exact unless the row gives a tolerance).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "apps/geometry/math/geo_line.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_value.h"
#include "numtext/number_text.h"

// The handheld multiplication dot of the equation texts.
#define GEO_DOT "\xEE\x92"

namespace geotest {

// A number from plain text such as "-1.5" or "2e-10".
inline DecimalNumber N(const std::string& text) {
  if (text == "inf") return DecimalNumber().SetKind(2);
  if (text == "-inf") return DecimalNumber().SetKind(3);
  std::string token;
  for (char ch : text) {
    if (ch == 'e' || ch == 'E') token += "\xE4\x04";
    else token += ch;
  }
  DecimalNumber x;
  BcdFromText(token.c_str(), &x);
  return x;
}

inline GeoPoint P(const std::string& x, const std::string& y) {
  GeoPoint p;
  p.SetXY(N(x), N(y));
  return p;
}

// The line a*x + b*y + c = 0 as given (not normalised).
inline GeoLine L(const std::string& a, const std::string& b, const std::string& c) {
  GeoLine line;
  line.Set(P(a, b), N(c));
  return line;
}

inline DecimalNumber Undefined() { return DecimalNumber().SetKind(5); }

// The 15-digit standard text, with the exponent mark, signs and infinity in ASCII.
inline std::string Show(const DecimalNumber& x) {
  char buffer[kNumTextStandardSize];
  BcdToTextStandard(&x, buffer);
  std::string out;
  for (const char* p = buffer; *p; ++p) {
    const uint8_t lead = static_cast<uint8_t>(p[0]);
    if (lead >= 0xEC && lead <= 0xEE && p[1]) {
      const int code = lead << 8 | static_cast<uint8_t>(p[1]);
      out += code == 0xEE03 ? "e" : code == 0xECEB ? "-" : code == 0xECEA ? "+" : code == 0xEE05 ? "inf" : "?";
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

inline std::string Show(const GeoPoint& p) { return "(" + Show(p.x) + ", " + Show(p.y) + ")"; }

// Exactly the same value: finite numbers by value, special ones by kind (and
// an error value by its code).
inline bool Same(const DecimalNumber& a, const DecimalNumber& b) {
  const DecimalKind kind = BcdClassify(&a);
  if (kind != BcdClassify(&b)) return false;
  if (kind == kDecimalFinite) return a == b;
  return kind != kDecimalError || BcdGetError(&a) == BcdGetError(&b);
}

// One row of a table: what it calls, the numbers it gives, the numbers
// expected as text, and the tolerance (0: exact).
struct Case {
  std::string label;
  std::function<std::vector<DecimalNumber>()> run;
  std::vector<std::string> want;
  std::string tolerance = "0";
};

// Numbers of a call's results: points, lines and flags flattened in order.
inline void Put(std::vector<DecimalNumber>* out, const DecimalNumber& x) { out->push_back(x); }
inline void Put(std::vector<DecimalNumber>* out, int x) { out->push_back(DecimalNumber(x)); }
inline void Put(std::vector<DecimalNumber>* out, const GeoPoint& p) {
  out->push_back(p.x);
  out->push_back(p.y);
}
inline void Put(std::vector<DecimalNumber>* out, const GeoLine& l) {
  Put(out, l.n);
  out->push_back(l.c);
}
template <typename... Ts>
std::vector<DecimalNumber> Out(const Ts&... values) {
  std::vector<DecimalNumber> out;
  (Put(&out, values), ...);
  return out;
}

inline void RunCasesOnce(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::vector<DecimalNumber> got = c.run();
    ASSERT_EQ(got.size(), c.want.size());
    const DecimalNumber tolerance = N(c.tolerance);
    for (size_t i = 0; i < got.size(); ++i) {
      const DecimalNumber want = c.want[i] == "undef" ? Undefined() : N(c.want[i]);
      const bool ok = tolerance == DecimalNumber() ? Same(got[i], want) : DecAbs(got[i] - want) <= tolerance;
      EXPECT_TRUE(ok) << "result " << i << ": " << Show(got[i]) << ", expected " << c.want[i];
    }
  }
}

// Runs every row on the built-in backend the software starts on, then on the
// handheld's own decimal routines.
inline void RunCases(const std::vector<Case>& cases) {
  for (int handheld = 0; handheld < 2; ++handheld) {
    SCOPED_TRACE(handheld ? "handheld routines" : "built-in backend");
    std::unique_ptr<BcdBackendScope> scope;
    if (handheld) scope = std::make_unique<BcdBackendScope>();
    RunCasesOnce(cases);
  }
}

}  // namespace geotest
