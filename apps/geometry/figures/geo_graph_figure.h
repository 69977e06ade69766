// GeoGraphFigure: the base of the figures that show a graph (a function, a
// locus of recorded points, a polar and a parametric curve). It owns the
// plot that defines the graph, keeps the plot of the last snapshot for undo
// and caches the screen points of its last drawing.
#pragma once

#include <cstdint>

#include "apps/geometry/figures/geo_figure.h"
#include "apps/geometry/plots/geo_polyline_cache.h"
#include "apps/geometry/plots/geo_viewport.h"

class GeoGraphFigure : public GeoFigure {
 public:
  GeoGraphFigure() = default;
  // The saved plot when it is not the current one, then the current plot;
  // a plot shared by both pointers goes once.
  ~GeoGraphFigure() override;
  GeoGraphFigure(const GeoGraphFigure&) = delete;
  GeoGraphFigure& operator=(const GeoGraphFigure&) = delete;

  uint32_t TypeCode() const override { return 16; }
  int32_t KindCode() const override { return 13; }
  // The plot of the previous snapshot goes (unless it is the current one);
  // the current plot becomes the saved one too.
  void Snapshot() override;
  // Exchanges the current and the saved plot and the figure's words and
  // label with their saved copies; the cached points are dropped.
  void SwapSnapshot() override;

  // ---- the graph figure's own operations
  // The definition's point nearest to (x, y); the definition keeps its
  // parameter (TraceParam).
  virtual GeoPoint NearestPoint(const DecimalNumber& x, const DecimalNumber& y);
  // The snap: p itself when it lies on the curve at *t (within 1e-10 in
  // each coordinate), else the nearest curve point with its parameter.
  GeoPoint NearestPoint(const GeoPoint& p, DecimalNumber* t) const override { return SnapToGraph(p, t); }
  GeoPoint PointAt(const DecimalNumber& t) const override;
  // The unit tangent at the point of the curve at or nearest to p, t
  // updated as the snap does, and the third number of the derivative.
  virtual GeoPoint TangentAt(const GeoPoint& p, DecimalNumber* t, DecimalNumber* w);
  // Moves the graph; nothing in the base.
  virtual void Translate(const DecimalNumber& /*dx*/, const DecimalNumber& /*dy*/) {}
  // A new blank figure of the same class.
  virtual GeoGraphFigure* CreateEmpty() const { return new (std::nothrow) GeoGraphFigure(); }
  // Whether the definition can be graphed at all; true in the base.
  virtual bool IsDefinitionValid() const { return true; }

  // Empties the cache (its chunks kept).
  void ResetCache() { cache_.Reset(); }
  // Makes plot (owned from now on) the current one; the old current plot goes
  // unless it is the saved one. The cache is reset.
  void InstallDefinition(GeoViewport* plot);

  GeoViewport* Plot() const { return plot_; }
  GeoViewport* SavedPlot() const { return savedPlot_; }
  const GeoPolylineCache& Cache() const { return cache_; }
  // Set while the figure changes from frame to frame: the cache is never
  // replayed meanwhile.
  void SetRecording(bool on) { cacheStale_ = on ? 1 : 0; }
  bool IsRecording() const { return cacheStale_ != 0; }

 protected:
  // The cache can be replayed on canvas; the canvas's scales and origin
  // become the key either way.
  bool IsCacheValid(const GeoViewTransform& canvas);
  void DrawCached(GeoViewTransform& canvas);
  // Squares at five parameters spread over range; false when none was drawn.
  bool DrawParameterSquares(GeoViewTransform& canvas, const GeoRange& range, int32_t mode);
  // The shared operations of the concrete classes.
  void DrawGraph(GeoViewTransform& canvas);
  void DrawGraphMark(GeoViewTransform& canvas, int32_t mode);
  int32_t HitTestGraph(const GeoRect& hitRect, int32_t flag) const;
  GeoPoint SnapToGraph(const GeoPoint& p, DecimalNumber* t) const;
  // A copy of this figure's class holding a clone of the plot, words copied.
  GeoGraphFigure* CloneGraphInto(GeoFigureList& list);
  // The figure's line width for drawing: attribute bits 12-14, 0 read as 1.
  int32_t DrawWidth() const { return Width() == 0 ? 1 : Width(); }

 private:
  GeoViewport* savedPlot_ = nullptr;
  mutable GeoPolylineCache cache_;
  uint8_t cacheStale_ = 0;
  DecimalNumber cacheScaleX_;
  DecimalNumber cacheScaleY_;
  GeoPoint cacheOrigin_;
  GeoViewport* plot_ = nullptr;
};
