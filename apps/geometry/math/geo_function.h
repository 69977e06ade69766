// Real functions of one variable as objects: the base every numeric method of
// the geometry kernels takes (plots answer the same two evaluations), the
// difference quotient, the numerical derivative and limit, and the function
// through a table of points with its polynomial interpolant.
#pragma once

#include <cstdint>
#include <memory>

#include "numtext/decimal.h"

// The kinds the searches tell apart. A value is "invalid" when it is neither
// finite nor infinite: undefined, an error value, TRUE or FALSE.
inline bool GeoIsFiniteValue(const DecimalNumber& x) { return BcdClassify(&x) == kDecimalFinite; }
inline bool GeoIsInfiniteValue(const DecimalNumber& x) {
  const DecimalKind kind = BcdClassify(&x);
  return kind == kDecimalPlusInfinity || kind == kDecimalMinusInfinity;
}
inline bool GeoIsInvalidValue(const DecimalNumber& x) { return !GeoIsFiniteValue(x) && !GeoIsInfiniteValue(x); }
DecimalNumber GeoUndefinedValue();

// A function answers any value for any parameter, infinities, undefined and
// error values included; nothing that takes one may assume it finite.
class GeoRealFunction {
 public:
  GeoRealFunction() = default;
  GeoRealFunction(const GeoRealFunction&) = default;
  GeoRealFunction& operator=(const GeoRealFunction&) = default;
  virtual ~GeoRealFunction() = default;

  // The base is the identity in both.
  virtual DecimalNumber EvalX(const DecimalNumber& t) const { return t; }
  virtual DecimalNumber EvalY(const DecimalNumber& t) const { return t; }
  // A new copy that the caller owns.
  virtual GeoRealFunction* Clone() const = 0;
};

// (f(t) - f(x0)) / (t - x0) through the safe quotient: not finite at t = x0.
// f is not owned and must outlive the quotient.
class GeoDiffQuotient : public GeoRealFunction {
 public:
  GeoDiffQuotient(const GeoRealFunction* f, const DecimalNumber& x0);
  DecimalNumber EvalY(const DecimalNumber& t) const override;
  GeoRealFunction* Clone() const override;

 private:
  const GeoRealFunction* f_;
  DecimalNumber x0_;
  DecimalNumber fx0_;
};

// The derivative of order 1 to kGeoMaxDerivativeOrder of f (not owned). Each
// order costs about twenty times the one below it, so higher orders, which
// nothing asks for, read as undefined, as does an order below 1.
inline constexpr int32_t kGeoMaxDerivativeOrder = 4;
class GeoDerivative : public GeoRealFunction {
 public:
  GeoDerivative(const GeoRealFunction* f, int32_t order);
  DecimalNumber EvalY(const DecimalNumber& x) const override;
  // Of order 1 whatever this one's order: higher orders live on the stack only.
  GeoRealFunction* Clone() const override;
  int32_t Order() const { return order_; }

 private:
  DecimalNumber First(const DecimalNumber& x) const;
  DecimalNumber Higher(const DecimalNumber& x) const;

  const GeoRealFunction* f_;
  int32_t order_;
};

// The limit of g at x0 by step halving and extrapolation to step zero.
// Status 2: found; 1: not (the result is then the last sample or undefined).
struct GeoLimitProbe {
  const GeoRealFunction* g = nullptr;
  DecimalNumber x0;
  int32_t side = 0;  // 0 both sides, -1 from the left, +1 from the right

  // From the side of direction (-1 or +1): at most ten samples.
  DecimalNumber OneSidedLimit(int32_t direction, int32_t* status) const;
  // g(x0) itself when finite; otherwise the limit from side, or from both
  // sides when side is 0.
  DecimalNumber Limit(int32_t* status) const;
};

// Points (x[i], y[i]) copied from the caller; evaluates as the identity.
class GeoTableFunction : public GeoRealFunction {
 public:
  GeoTableFunction(const DecimalNumber* xs, const DecimalNumber* ys, int32_t count);
  int32_t Count() const { return count_; }
  const DecimalNumber* Xs() const { return xs_.get(); }
  const DecimalNumber* Ys() const { return ys_.get(); }

 protected:
  std::unique_ptr<DecimalNumber[]> xs_;
  std::unique_ptr<DecimalNumber[]> ys_;
  int32_t count_ = 0;
};

// The polynomial through the table's points, evaluated by Neville's scheme
// started at the point nearest to t; the last correction it added is kept
// as the error estimate.
class GeoPolyInterpFunction : public GeoTableFunction {
 public:
  GeoPolyInterpFunction(const DecimalNumber* xs, const DecimalNumber* ys, int32_t count);
  DecimalNumber EvalY(const DecimalNumber& t) const override;
  GeoRealFunction* Clone() const override;
  const DecimalNumber& ErrorEstimate() const { return error_; }

  // c[i] = d[i] = y[i] for every point.
  virtual void InitTableau(DecimalNumber* c, DecimalNumber* d) const;
  // One update of column m at row i.
  virtual void NevilleStep(DecimalNumber* c, DecimalNumber* d, const DecimalNumber& t, int32_t i, int32_t m) const;

 private:
  mutable DecimalNumber error_;
};
