// The plot sampler's parts: the curve functions that turn a plot into
// function objects of its parameter, and the plot stepper, which classifies
// a window of three samples by its bend in world units.
#pragma once

#include <cstdint>
#include <memory>

#include "apps/geometry/math/geo_function.h"
#include "apps/geometry/math/geo_stepper.h"
#include "apps/geometry/plots/geo_viewport.h"

// EvalY(t) = the plot's EvalX(t). The plot is not owned.
class GeoCurveXFunction : public GeoRealFunction {
 public:
  explicit GeoCurveXFunction(const GeoViewport* plot) : plot_(plot) {}
  DecimalNumber EvalY(const DecimalNumber& t) const override { return plot_->EvalX(t); }
  GeoRealFunction* Clone() const override { return new GeoCurveXFunction(plot_); }

 private:
  const GeoViewport* plot_;
};

// EvalY(t) = the plot's EvalY(t).
class GeoCurveYFunction : public GeoRealFunction {
 public:
  explicit GeoCurveYFunction(const GeoViewport* plot) : plot_(plot) {}
  DecimalNumber EvalY(const DecimalNumber& t) const override { return plot_->EvalY(t); }
  GeoRealFunction* Clone() const override { return new GeoCurveYFunction(plot_); }

 private:
  const GeoViewport* plot_;
};

// The distance from point to the plot's point at t.
class GeoCurveDistanceFunction : public GeoRealFunction {
 public:
  GeoCurveDistanceFunction(const GeoViewport* plot, const GeoPoint& point) : plot_(plot), point_(point) {}
  DecimalNumber EvalY(const DecimalNumber& t) const override;
  GeoRealFunction* Clone() const override { return new GeoCurveDistanceFunction(plot_, point_); }

 private:
  const GeoViewport* plot_;
  GeoPoint point_;
};

class GeoPlotStepper : public GeoStepper {
 public:
  // On a canvas: smooth below half a pixel height of bend, rough above 2.5.
  GeoPlotStepper(const GeoViewport* plot, const GeoRange& range, const DecimalNumber& step,
                 const DecimalNumber& delta, const GeoViewTransform& canvas);
  // Explicit: smooth below tolerance, rough above 5 times it.
  GeoPlotStepper(const GeoViewport* plot, const GeoRange& range, const DecimalNumber& step,
                 const DecimalNumber& delta, const GeoRect& view, const DecimalNumber& tolerance);

  int32_t Classify() override;
  void CopySlot(int32_t from, int32_t to) override;
  void SetSlot(int32_t i, const DecimalNumber& t) override;
  void SaveState() override;
  void RestoreState() override;
  // A piece of the window meets the view; nothing calls it.
  virtual bool IsWindowVisible() const;

  // Slots with both coordinates finite.
  int32_t CountFiniteSlots() const;
  bool SlotFinite(int32_t i) const;
  // 1 with the parameter of a break (a pole or a domain edge) in the window.
  int32_t FindBreak(DecimalNumber* tb) const;

  const DecimalNumber& X(int32_t i) const { return x_[i]; }
  const DecimalNumber& Y(int32_t i) const { return y_[i]; }
  GeoPoint Point(int32_t i) const;
  const DecimalNumber& Delta() const { return delta_; }
  const GeoRect& View() const { return view_; }
  const GeoViewport* Plot() const { return plot_; }
  const GeoRealFunction& XFunction() const { return *xFunction_; }
  const GeoRealFunction& YFunction() const { return *yFunction_; }

 private:
  void Start(const GeoViewport* plot, const DecimalNumber& delta);
  int32_t FindBreakOfX(DecimalNumber* tb) const;
  int32_t FindBreakParametric(DecimalNumber* tb) const;

  const GeoViewport* plot_ = nullptr;
  std::unique_ptr<GeoCurveXFunction> xFunction_;
  std::unique_ptr<GeoCurveYFunction> yFunction_;
  int32_t parametric_ = 0;
  DecimalNumber breakTolerance_;
  DecimalNumber delta_;
  GeoRect view_;
  DecimalNumber lowTolerance_;
  DecimalNumber highTolerance_;
  DecimalNumber x_[3];
  DecimalNumber y_[3];
  DecimalNumber savedX_[3];
  DecimalNumber savedY_[3];
};
