// GeoViewport: the coordinate system of a plot and the base of every plot
// class. It keeps the x and y ranges of the view with their tick steps, a
// trace cursor, the parameter step and pixel width used for sampling and a
// word of display flags; a plot maps a parameter t to (EvalX(t), EvalY(t)),
// so every plot is also a function object for the numeric searches.
#pragma once

#include <cstdint>

#include "apps/geometry/math/geo_function.h"
#include "apps/geometry/math/geo_point.h"
#include "apps/geometry/math/geo_range.h"
#include "apps/geometry/math/geo_rect.h"
#include "ui/mb_string.h"
#include "ui/ui_rect.h"

class GeoViewTransform;
class GeoPlotStepper;
class GeoPolylineCache;

// The display flags word.
enum GeoViewportFlag : uint16_t {
  kGeoViewAxes = 0x0001,         // axes with their ticks
  kGeoViewGrid = 0x0002,         // grid lines
  kGeoViewLattice = 0x0004,      // integer lattice points
  kGeoViewTickLabels = 0x0008,   // labels at the outermost ticks and along the grid
  kGeoViewEqualScales = 0x0010,  // the canvas keeps both axes at one scale
  kGeoViewTraceShown = 0x0020,
  kGeoViewTraceValid = 0x0040,
  kGeoViewTraceLabelMode = 0x0180,  // 0 "(x,y)", 1 the tangent's equation, 2 and 3 nothing
};
inline constexpr int kGeoViewTraceLabelShift = 7;

// The tick step of a range: 1, 2 or 5 times a power of ten, dividing the
// range into 2.5 to 10 intervals; not a finite number for a range whose max
// is not above its min.
DecimalNumber GeoTickStep(const GeoRange& range);
// A range limited to -100000 .. 100000 (an upper end below the lower one
// raised to it).
void GeoLimitExtent(GeoRange* r);

class GeoViewport : public GeoRealFunction {
 public:
  // Ranges -10..10, axes on, the other flags clear, the tick steps and
  // paramStep from the ranges, pixelWidth 0.
  GeoViewport();
  GeoViewport(const GeoViewport&) = delete;
  GeoViewport& operator=(const GeoViewport&) = delete;
  ~GeoViewport() override = default;

  // ---- the virtual operations (EvalX and EvalY, t in the base, come first)
  virtual GeoRange GetYRange() const { return yRange; }
  virtual GeoRange GetXRange() const { return xRange; }
  virtual GeoRange GetParamRange() const { return GetXRange(); }
  // 1 when the parameter is the x coordinate.
  virtual int32_t IsGraphOfX() const { return 1; }
  // 2 with the parameter where sign * EvalY is largest over the parameter range.
  virtual int32_t FindExtremeY(int32_t sign, DecimalNumber* t);
  // 2 with a parameter where EvalY is zero.
  virtual int32_t FindZeroY(DecimalNumber* t);
  // The ranges of EvalX and EvalY over the parameter range, limited to
  // +-100000 and at least 2e-4 wide.
  virtual void GetExtent(GeoRange* x, GeoRange* y);
  virtual void ExpandXRange(GeoRange* range) { ExpandYRange(range); }
  // 1.3 times as wide about its centre.
  virtual void ExpandYRange(GeoRange* range);
  // The background: grid, axes, lattice.
  virtual void Draw(GeoViewTransform& canvas);
  // The plot sampled adaptively, without a point cache.
  virtual void DrawCurve(GeoViewTransform& canvas) { DrawCurve(canvas, nullptr); }
  virtual void Redraw(GeoViewTransform& canvas);
  // what: bit 1 the cursor symbol, bit 2 its label.
  virtual void DrawTrace(GeoViewTransform& canvas, int32_t what);
  virtual void SetParamRange(const DecimalNumber& min, const DecimalNumber& max);
  virtual void MoveTrace(const DecimalNumber& t);
  // 1 when a sampled piece of the plot crosses rect.
  virtual int32_t HitTest(const GeoRect& rect);
  virtual void SetTraceParam(const DecimalNumber& t) { traceParam = t; }
  virtual void DrawYTickLabel(GeoViewTransform& canvas, const DecimalNumber& x, const DecimalNumber& y);
  virtual void DrawXTickLabel(GeoViewTransform& canvas, const DecimalNumber& x, const DecimalNumber& y);
  GeoViewport* Clone() const override = 0;
  // The trace cursor to the point of the plot nearest to tracePoint.
  virtual void SnapTrace();
  // The sampled bounding rectangle, limited to the viewport's height; 0 when
  // the plot does not start at a finite point or breaks.
  virtual int32_t GetBounds(GeoRect* out);

  // ---- ranges and steps
  void Recompute();
  void SetXRange(const DecimalNumber& min, const DecimalNumber& max);
  void SetYRange(const DecimalNumber& min, const DecimalNumber& max);
  GeoRange XRange() const { return xRange; }
  GeoRange YRange() const { return yRange; }
  // The ranges onto the canvas (equal scales with flag 0x0010), then the
  // canvas's view back into the ranges, without Recompute.
  void ApplyToCanvas(GeoViewTransform& canvas);
  // The ranges around the extent, when it is usable.
  void FitToExtent();
  // Ranges, paramStep, flags, steps and trace; pixelWidth stays.
  void Assign(const GeoViewport& other);
  GeoRect ViewRect() const;

  // ---- sampling (the sampler)
  // Draws the plot, handing every drawn piece to cache when there is one.
  void DrawCurve(GeoViewTransform& canvas, GeoPolylineCache* cache);
  // Extends *rect by the sampled points; *valid set once a point was taken.
  void PlotBounds(GeoRect* rect, int32_t* valid);
  // The part of the parameter range where the plot is defined.
  GeoRange ValidParamRange();

  // ---- drawing
  void DrawAxes(GeoViewTransform& canvas);
  void DrawGrid(GeoViewTransform& canvas);
  void DrawLattice(GeoViewTransform& canvas);
  MbString TraceText() const;
  static MbString TangentText(const DecimalNumber& a, const DecimalNumber& b, const DecimalNumber& c);
  // The tangent at t as a x + b y + c = 0 with (a, b) a unit normal.
  void TangentLine(const DecimalNumber& t, DecimalNumber* a, DecimalNumber* b, DecimalNumber* c) const;
  // The screen box of the trace label; empty when none is shown.
  UiRect TraceLabelBox(GeoViewTransform& canvas) const;
  // The plot by fixed steps of paramStep.
  void DrawFixedStep(GeoViewTransform& canvas);

  int32_t TraceLabelMode() const { return (flags & kGeoViewTraceLabelMode) >> kGeoViewTraceLabelShift; }

  GeoRange xRange;
  GeoRange yRange;
  uint16_t flags = 0;
  DecimalNumber xScale;
  DecimalNumber yScale;
  GeoPoint tracePoint;
  DecimalNumber traceParam;
  DecimalNumber paramStep;
  DecimalNumber pixelWidth;

 protected:
  // The hit test of graphs of x: coarser steps, a pixel as tolerance.
  int32_t HitTestFunction(const GeoRect& rect);
  int32_t HitTestWith(const GeoRect& rect, const DecimalNumber& stepFactor, const DecimalNumber& tolerance);
};
