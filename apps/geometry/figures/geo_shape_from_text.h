// GeoShapeSpec: what a typed expression or equation describes (a line, a
// conic, a graph, a point, points as the rows or columns of a matrix), as
// the engine's curve analysis classifies it, and the figures made from it.
#pragma once

#include <cstdint>

#include "cas/applayer/curve_analysis.h"
#include "ui/mb_string.h"

class GeoDocument;
class GeoFigure;

class GeoShapeSpec {
 public:
  // The text parsed and classified with the two flags (the analysis's option
  // and equation-only flags); an engine error or a text that is no
  // expression gives kind 0.
  GeoShapeSpec(const MbString& text, uint8_t option, uint8_t equationOnly);
  // Frees the record's trees.
  ~GeoShapeSpec();
  GeoShapeSpec(const GeoShapeSpec&) = delete;
  GeoShapeSpec& operator=(const GeoShapeSpec&) = delete;

  // A new figure for the kinds of one figure (line, conic, graphs, point),
  // held by nobody yet; null for any other kind or when the numbers are not
  // usable (finite and below 1e7 in magnitude) or the graph is refused.
  GeoFigure* MakeFigure() const;
  // The figures added to document: a polygon of points and segments for
  // points as matrix rows, one point list for points as matrix columns,
  // else MakeFigure's figure. False when nothing was added.
  bool AddFigures(GeoDocument* document) const;

  int32_t Kind() const { return record_.kind; }
  const CurveRecord& Record() const { return record_; }

 private:
  CurveRecord record_;
};
