// Normal probability plot data.
#include "apps/stat/engine/sta_normal_plot.h"

#include <array>

#include "apps/stat/engine/sta_checks.h"
#include "apps/stat/engine/sta_number.h"
#include "apps/stat/engine/sta_reg_common.h"
#include "apps/stat/engine/sta_sort.h"
#include "apps/stat/engine/sta_work.h"
#include "numtext/decimal_arith.h"
#include "storage/mcs_element.h"
#include "storage/mcs_variable.h"
#include "storage/sys_services.h"

using namespace sta_ops;

namespace {

// Builds the two lists behind a normal probability plot: a sorted copy of the data, and for each
// rank the normal quantile of its plotting position. The data list is checked before either output
// list is touched, then copied, sorted and scored in that order. The scores depend only on the
// element count and the rank, so entry k of one list pairs with entry k of the other. The quantile
// comes from a polynomial approximation, with fixed values at the extreme ends.
constexpr uint8_t kRealType = 1;

// Any list of that name is deleted first and the outcome ignored, so a missing one is no error.
uint16_t CreateRealList(const StatListRef& list, uint32_t n) {
  McsDeleteVariable(list.folder, list.name);
  return McsCreateList(list.folder, list.name, sizeof(DecimalNumber), n, kRealType) == kMcsOk
             ? 0
             : kStaInsufficientMemory;
}

}  // namespace

uint16_t StaNormalPlotData(const StatListRef& data, const StatListRef& sorted, const StatListRef& scores) {
  SysBeginBusy();
  uint8_t tags = 0;
  if (McsGetListElementTypes(data.folder, data.name, &tags) != kMcsOk) return kStaUndefinedVariable;
  if (tags & kStaTagComplex) return kStaDomain;
  // The sort below orders 12-byte reals: stored expressions reach it as numeric copies.
  if (tags == 0 || (tags & (kStaTagText | kStaTagText6 | kStaTagExpression))) return kStaIncorrectArgument;
  uint32_t n = 0;
  if (McsGetListLength(data.folder, data.name, &n) != kMcsOk) return kStaInsufficientMemory;
  if (n > kStaListLimit) return kStaInvalidDimension;
  // The old list is gone from here on, so sorted must not name the data list, and a later error or
  // break leaves the outputs incomplete.
  if (CreateRealList(sorted, n)) return kStaInsufficientMemory;
  {
    // The inner block ends both readers before the list is sorted.
    StaRealReader in(data, n), out(sorted, n);
    if (out.Block() == nullptr) return kStaInsufficientMemory;
    for (uint32_t k = 0; k < n; ++k) {
      if (in.Get(k, &out.Block()[k])) return kStaInsufficientMemory;
      if (uint16_t code = StaPollInterrupt()) return code;
    }
  }
  if (uint16_t code = StaSortList(n, sorted)) return code;
  if (CreateRealList(scores, n)) return kStaInsufficientMemory;
  DecimalNumber* out = StaRealArray(scores.folder, scores.name);
  if (out == nullptr) return kStaInsufficientMemory;
  // Ranks start at 1. Four elements get the positions 0.125, 0.375, 0.625 and 0.875, and equal
  // data still get different scores.
  for (uint32_t k = 1; k <= n; ++k) {
    DecimalNumber p, z;
    if (uint16_t code = StaPlotPosition(n, k, &p)) return code;
    if (uint16_t code = StaPlotQuantile(p, &z)) return code;
    out[k - 1] = z;
    if (uint16_t code = StaPollInterrupt()) return code;
  }
  return 0;
}

uint16_t StaPlotPosition(uint32_t n, uint32_t k, DecimalNumber* out) {
  *out = StaFromInt(static_cast<int32_t>(2 * k - 1)) / StaFromInt(static_cast<int32_t>(2 * n));
  if (uint16_t code = StaErrorCode(*out)) return code;
  return StaPollInterrupt();
}

uint16_t StaPlotQuantile(const DecimalNumber& p, DecimalNumber* z) {
  const DecimalNumber zero, one = StaDigit(1);
  if (Less(p, zero) || Greater(p, one)) {
    BcdSetError(kStaCalculation, z);
    return kStaCalculation;
  }
  const DecimalNumber q = one - p;
  // Tested before the logarithm is reached, since p = 1 would make its argument 0; the test for p
  // = 0 does the same at the other end.
  if (Less(q, StaConstant("5E-13"))) {
    *z = StaConstant("1E99");
    return 0;
  }
  if (Equal(p, zero)) {
    *z = StaConstant("-1E99");
    return 0;
  }
  if (uint16_t code = StaErrorCode(p)) return code;
  if (uint16_t code = StaPollInterrupt()) return code;
  return StaNormQuantileApprox(q, p, z);
}

uint16_t StaNormQuantileApprox(const DecimalNumber& q, const DecimalNumber& p, DecimalNumber* z) {
  static const char* const kCoefficients[] = {
      "6.936233982E-13", "3.657763036E-11", "-3.231081277E-9", "8.360937017E-8",
      "-1.04527497E-6",  "5.824238515E-6",  "6.841218299E-6",  "-2.250947176E-4",
      "-8.364353589E-4", "3.706987906E-2",  "1.570796288"};
  // Two doublings form 4pq, which is 1 at the median and smaller elsewhere, so u starts at 0 and
  // grows towards both tails.
  DecimalNumber u = p * q;
  u = u + u;
  u = u + u;
  u = -Ln(u);
  static const auto coefficients = [] {
    std::array<DecimalNumber, 11> c;
    for (int k = 0; k <= 10; ++k) c[k] = StaConstant(kCoefficients[k]);
    return c;
  }();
  DecimalNumber square = coefficients[0] * u;
  // Horner's scheme, highest power first. Multiplying by u after every addition leaves no constant
  // term, so z is 0 at the median. For p = 0.975, u is 2.3279, the sum 3.8415 and z 1.95996.
  for (int k = 1; k <= 10; ++k) square = (square + coefficients[k]) * u;
  *z = Sqrt(square);
  static const DecimalNumber kHalf = StaConstant("0.5");
  // The root has lost the side, and q restores it: at q of a half or more, z is negated. Swapping
  // the q and p arguments would flip the sign.
  if (!Less(q, kHalf)) *z = -*z;
  return 0;
}
