// The concrete plots: the graph of a function y = f(x), a parametric curve,
// a polar curve, several plots with one current member, a polyline through
// two lists of data, and the figure view of the geometry window. A plot owns
// its function objects and data.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "apps/geometry/math/geo_number_array.h"
#include "apps/geometry/plots/geo_viewport.h"

class GeoFigureList;

class GeoFunctionPlot : public GeoViewport {
 public:
  explicit GeoFunctionPlot(GeoRealFunction* f) : f_(f) {}
  DecimalNumber EvalY(const DecimalNumber& t) const override { return f_->EvalY(t); }
  // x: the view's x range; y: the values over it, limited to +-100000.
  void GetExtent(GeoRange* x, GeoRange* y) override;
  void ExpandXRange(GeoRange*) override {}
  // Coarser steps than the base: the parameter is x, so a pixel tells.
  int32_t HitTest(const GeoRect& rect) override { return HitTestFunction(rect); }
  // Keeps the view ranges and the trace.
  GeoFunctionPlot* Clone() const override;
  // Straight up or down to the graph where it is finite there.
  void SnapTrace() override;
  const GeoRealFunction& Function() const { return *f_; }
  GeoRealFunction& Function() { return *f_; }

 private:
  std::unique_ptr<GeoRealFunction> f_;
};

class GeoParametricPlot : public GeoViewport {
 public:
  GeoParametricPlot(GeoRealFunction* xFunction, GeoRealFunction* yFunction);
  GeoParametricPlot(GeoRealFunction* xFunction, GeoRealFunction* yFunction, const DecimalNumber& tmin,
                    const DecimalNumber& tmax);
  DecimalNumber EvalX(const DecimalNumber& t) const override { return xFunction_->EvalY(t); }
  DecimalNumber EvalY(const DecimalNumber& t) const override { return yFunction_->EvalY(t); }
  GeoRange GetParamRange() const override { return tRange; }
  int32_t IsGraphOfX() const override { return 0; }
  void GetExtent(GeoRange* x, GeoRange* y) override;
  void SetParamRange(const DecimalNumber& min, const DecimalNumber& max) override { tRange.Set(min, max); }
  // The functions and tRange; the view state of a new plot.
  GeoParametricPlot* Clone() const override;

  const GeoRealFunction& XFunction() const { return *xFunction_; }
  const GeoRealFunction& YFunction() const { return *yFunction_; }

  GeoRange tRange;

 private:
  std::unique_ptr<GeoRealFunction> yFunction_;
  std::unique_ptr<GeoRealFunction> xFunction_;
};

// r = rFunction(theta in the evaluation angle unit); x = r cos theta and
// y = r sin theta with theta in radians.
class GeoPolarPlot : public GeoViewport {
 public:
  explicit GeoPolarPlot(GeoRealFunction* rFunction);
  GeoPolarPlot(GeoRealFunction* rFunction, const DecimalNumber& thetaMin, const DecimalNumber& thetaMax);
  DecimalNumber EvalX(const DecimalNumber& t) const override;
  DecimalNumber EvalY(const DecimalNumber& t) const override;
  GeoRange GetParamRange() const override { return thetaRange; }
  int32_t IsGraphOfX() const override { return 0; }
  void SetParamRange(const DecimalNumber& min, const DecimalNumber& max) override { thetaRange.Set(min, max); }
  GeoPolarPlot* Clone() const override;
  DecimalNumber Radius(const DecimalNumber& t) const;
  const GeoRealFunction& RadiusFunction() const { return *rFunction_; }

  GeoRange thetaRange;

 private:
  std::unique_ptr<GeoRealFunction> rFunction_;
};

class GeoMultiPlot : public GeoViewport {
 public:
  explicit GeoMultiPlot(std::vector<std::unique_ptr<GeoViewport>> members);
  int32_t FindExtremeY(int32_t sign, DecimalNumber* t) override;
  int32_t FindZeroY(DecimalNumber* t) override;
  // The union of the members' extents.
  void GetExtent(GeoRange* x, GeoRange* y) override;
  // Each member on this plot's ranges.
  void DrawCurve(GeoViewTransform& canvas) override;
  using GeoViewport::DrawCurve;
  void DrawTrace(GeoViewTransform& canvas, int32_t what) override;
  void MoveTrace(const DecimalNumber& t) override;
  void SetTraceParam(const DecimalNumber& t) override;
  GeoMultiPlot* Clone() const override;
  // The member whose snapped trace lies nearest in y becomes current.
  void SnapTrace() override;

  int32_t Count() const { return static_cast<int32_t>(members_.size()); }
  int32_t Current() const { return current_; }
  GeoViewport* Member(int32_t i) const { return members_[static_cast<size_t>(i)].get(); }

 private:
  GeoViewport* CurrentMember() const;

  std::vector<std::unique_ptr<GeoViewport>> members_;
  int32_t current_ = 0;
};

// The polyline through (xData[i], yData[i]); the parameter locates an index
// and a fraction in indexMap.
class GeoListPlot : public GeoViewport {
 public:
  GeoListPlot(GeoRangeValueList* indexMap, GeoArrayValueList* xData, GeoArrayValueList* yData);
  DecimalNumber EvalX(const DecimalNumber& t) const override;
  DecimalNumber EvalY(const DecimalNumber& t) const override;
  GeoRange GetParamRange() const override;
  int32_t IsGraphOfX() const override { return 0; }
  void DrawCurve(GeoViewTransform& canvas) override;
  using GeoViewport::DrawCurve;
  int32_t HitTest(const GeoRect& rect) override;
  GeoListPlot* Clone() const override;
  int32_t GetBounds(GeoRect* out) override;

  void ClearEntries();
  void AddEntry(const DecimalNumber& x, const DecimalNumber& y);
  // Entries with both a map index and data: the smallest of the three counts.
  int32_t EntryCount() const;
  const GeoArrayValueList& XData() const { return *xData_; }
  const GeoArrayValueList& YData() const { return *yData_; }
  const GeoRangeValueList& IndexMap() const { return *indexMap_; }

 private:
  bool EntryPoint(int32_t i, GeoPoint* p) const;
  DecimalNumber At(const GeoArrayValueList& data, const DecimalNumber& t) const;

  std::unique_ptr<GeoRangeValueList> indexMap_;
  std::unique_ptr<GeoArrayValueList> xData_;
  std::unique_ptr<GeoArrayValueList> yData_;
};

// The geometry window's view over a document's figures (not owned).
class GeoFigureViewport : public GeoViewport {
 public:
  explicit GeoFigureViewport(GeoFigureList* figures) : figures_(figures) {}
  void GetExtent(GeoRange* x, GeoRange* y) override;
  // The background, the figures' selection marks, then the marks of the owner (the hover).
  void Draw(GeoViewTransform& canvas) override;
  // Draws the marks the owner shows besides the selection; not copied by Clone, whose copy
  // may outlive the owner.
  void SetExtraMarks(std::function<void(GeoViewTransform&)> marks) { extraMarks_ = std::move(marks); }
  void DrawCurve(GeoViewTransform& canvas) override;
  using GeoViewport::DrawCurve;
  GeoFigureViewport* Clone() const override;
  GeoFigureList* Figures() const { return figures_; }

 private:
  GeoFigureList* figures_;
  std::function<void(GeoViewTransform&)> extraMarks_;
};
