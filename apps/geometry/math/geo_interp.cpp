// The table of points and the polynomial through it by Neville's scheme.
#include <new>

#include "apps/geometry/math/geo_arith.h"
#include "apps/geometry/math/geo_function.h"

namespace {

// An array of n numbers, null when it cannot be had.
std::unique_ptr<DecimalNumber[]> NewNumbers(int32_t n) {
  if (n <= 0) return nullptr;
  return std::unique_ptr<DecimalNumber[]>(new (std::nothrow) DecimalNumber[static_cast<size_t>(n)]);
}

}  // namespace

GeoTableFunction::GeoTableFunction(const DecimalNumber* xs, const DecimalNumber* ys, int32_t count)
    : xs_(NewNumbers(count)), ys_(NewNumbers(count)) {
  // A table that cannot be copied holds no points.
  if (!xs_ || !ys_) {
    xs_.reset();
    ys_.reset();
    return;
  }
  // Set only once both arrays exist, so a positive count guarantees that both can be read.
  count_ = count;
  for (int32_t i = 0; i < count; ++i) {
    xs_[i] = xs[i];
    ys_[i] = ys[i];
  }
}

GeoPolyInterpFunction::GeoPolyInterpFunction(const DecimalNumber* xs, const DecimalNumber* ys, int32_t count)
    : GeoTableFunction(xs, ys, count) {}

GeoRealFunction* GeoPolyInterpFunction::Clone() const {
  return new GeoPolyInterpFunction(xs_.get(), ys_.get(), count_);
}

void GeoPolyInterpFunction::InitTableau(DecimalNumber* c, DecimalNumber* d) const {
  for (int32_t i = 0; i < count_; ++i) c[i] = d[i] = ys_[i];
}

void GeoPolyInterpFunction::NevilleStep(DecimalNumber* c, DecimalNumber* d, const DecimalNumber& t, int32_t i,
                                        int32_t m) const {
  const DecimalNumber ho = xs_[i] - t;
  const DecimalNumber hp = xs_[i + m] - t;
  // c[i + 1] must still hold the previous column, so the rows have to be updated in rising order
  // of i.
  const DecimalNumber w = c[i + 1] - d[i];
  // The divisor equals xs_[i] - xs_[i + m], so the abscissae must be distinct. For points (1, 2)
  // and (3, 6) at t = 0, q is -2 and c[0] becomes -2, which takes the starting value 2 to 0.
  const DecimalNumber q = geo::Div(w, ho - hp);
  d[i] = geo::Mul(hp, q);
  c[i] = geo::Mul(ho, q);
}

DecimalNumber GeoPolyInterpFunction::EvalY(const DecimalNumber& t) const {
  const int32_t n = count_;
  auto c = NewNumbers(n);
  auto d = NewNumbers(n);
  // An empty table also ends here, before ys_[k] is read.
  if (!c || !d) return GeoUndefinedValue();
  InitTableau(c.get(), d.get());
  int32_t k = 0;
  if (n >= 2) {
    DecimalNumber best = geo::Abs(t - xs_[0]);
    for (int32_t i = 1; i < n; ++i) {
      const DecimalNumber gap = geo::Abs(t - xs_[i]);
      if (gap < best) {
        best = gap;
        k = i;
      }
    }
  }
  DecimalNumber y = ys_[k];
  for (int32_t m = 1; m < n; ++m) {
    for (int32_t i = 0; i < n - m; ++i) NevilleStep(c.get(), d.get(), t, i, m);
    DecimalNumber dy;
    // The path through the tableau stays near its middle. In the other branch 2k is at least n -
    // m, hence k is at least 1 and d[k - 1] exists.
    if (2 * k < n - m) {
      dy = c[k];
    } else {
      dy = d[k - 1];
      --k;
    }
    // Overwritten for each column, so the last correction remains as the estimate.
    error_ = dy;
    y = y + dy;
  }
  return y;
}
