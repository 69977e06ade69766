// The search shared by the inverses of the continuous distributions.
#include "apps/stat/engine/sta_search.h"

#include "apps/stat/engine/sta_checks.h"
#include "apps/stat/engine/sta_number.h"

using namespace sta_ops;

namespace {

constexpr int kHalvingLimit = 100;  // the counter may pass it once: 101 halvings

uint16_t Bisect(const StaUpperTail& tail, const DecimalNumber& area, DecimalNumber lo, DecimalNumber hi,
                DecimalNumber* out) {
  const DecimalNumber two = StaDigit(2);
  for (int counter = 0;; ++counter) {
    if (uint16_t code = StaPollInterrupt()) return code;
    const DecimalNumber mid = (lo + hi) / two;
    DecimalNumber p;
    if (uint16_t code = tail(mid, &p)) return code;
    DecimalNumber& replaced = Greater(p, area) ? lo : hi;
    const bool settled = Equal(replaced, mid);
    replaced = mid;
    if (counter > kHalvingLimit) return kStaCalculation;
    if (settled) {
      *out = mid;
      return 0;
    }
  }
}

}  // namespace

uint16_t StaSearchUpperTail(const StaUpperTail& tail, const DecimalNumber& area, bool halveWhenZero,
                            DecimalNumber* out, bool* ranOut) {
  *ranOut = false;
  static const DecimalNumber kEnd = StaConstant("1E30");
  const DecimalNumber ten = StaDigit(10);
  DecimalNumber lo = {};
  DecimalNumber x = ten;
  while (Less(x, kEnd)) {
    DecimalNumber p;
    if (uint16_t code = tail(x, &p)) return code;
    if (halveWhenZero && IsZero(p)) {
      x = x / StaDigit(2);
      if (uint16_t code = tail(x, &p)) return code;
    }
    if (Equal(p, area)) {
      *out = x;
      return 0;
    }
    if (Less(p, area)) return Bisect(tail, area, lo, x, out);
    lo = x;
    x = x * ten;
  }
  *ranOut = true;
  return 0;
}
