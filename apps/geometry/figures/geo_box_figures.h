// The construction, destruction and small answers of the figures that tie
// segments of equal length together and of the boxes that show a text in
// the view (a caption, a measurement, an expression, mathematics). What they
// draw, store and compute comes with the window that uses them.
#pragma once

#include <cstdint>

#include "apps/geometry/figures/geo_curve_figure.h"
#include "ui/ui_rect.h"

// Two segments of equal length that share an endpoint (the vertex).
class GeoEqualSidesAtVertex : public GeoCurveFigure {
 public:
  GeoEqualSidesAtVertex() = default;
  // The two segments and the endpoint they share.
  GeoEqualSidesAtVertex(GeoFigure* first, GeoFigure* second, GeoFigure* vertex);
  // The counted references go from the last to the first.
  ~GeoEqualSidesAtVertex() override;
  uint32_t TypeCode() const override { return 31; }
  int32_t KindCode() const override { return 1; }
  // The marked segments, 0 and 1 (null beyond).
  GeoFigure* MarkedSegment(int index) const;

 private:
  ShortRef first_;
  ShortRef second_;
  // Set from the references when the figure is built or loaded.
  GeoFigure* vertex_ = nullptr;
  GeoFigure* firstEnd_ = nullptr;
  GeoFigure* secondEnd_ = nullptr;
  ShortRef constraints_[3];
};

// Two segments of equal length without a common endpoint.
class GeoEqualSegments : public GeoCurveFigure {
 public:
  GeoEqualSegments() = default;
  GeoEqualSegments(GeoFigure* first, GeoFigure* second);
  ~GeoEqualSegments() override;
  uint32_t TypeCode() const override { return 32; }
  int32_t KindCode() const override { return 1; }
  // The marked segments, 0 and 1 (null beyond).
  GeoFigure* MarkedSegment(int index) const;

 private:
  ShortRef refs_[6];
};

// A text shown in the view, anchored to a point or fixed on the screen
// (fixed after the default construction, which loading uses).
class GeoTextBox : public GeoCurveFigure {
 public:
  GeoTextBox() = default;
  uint32_t TypeCode() const override { return 58; }
  int32_t KindCode() const override { return 16; }
  bool IsScreenAnchored() const override { return anchored_ != 0; }

  virtual MbString GetText() const { return text_; }
  virtual void SetText(const MbString& text) { text_ = text; }
  // Makes the shown text again from what the box shows; nothing here.
  virtual void RefreshValueText() {}
  // The small marker that ties the box to its anchor; drawn by the window.
  virtual void DrawMarker(GeoViewTransform& /*canvas*/) {}
  virtual MbString GetShownText() const { return GetText(); }

 private:
  MbString text_;
  MbString savedText_;
  DecimalNumber bounds_[4];
  int32_t reserved_ = 0;
  uint8_t anchored_ = 1;
  uint8_t savedAnchored_ = 0;
  UiPoint screenPosition_;
  UiPoint savedScreenPosition_;
  int32_t format_ = 0;
  int32_t digits_ = 0;
  int32_t savedFormat_ = 0;
  int32_t savedDigits_ = 0;
};

// A box that shows a measurement of the document.
class GeoMeasureBox : public GeoTextBox {
 public:
  GeoMeasureBox() = default;
  // The expression text first, then the measurement's reference.
  ~GeoMeasureBox() override;
  uint32_t TypeCode() const override { return 57; }
  int32_t KindCode() const override { return 15; }
  bool IsMeasureFigure() const override { return true; }
  MbString GetShownText() const override { return expressionText_; }
  virtual void SetShownText(const MbString& text) { expressionText_ = text; }

 private:
  ShortRef measurement_;
  MbString expressionText_;
};

// A box that shows the value of an expression over measurements.
class GeoExpressionBox : public GeoTextBox {
 public:
  GeoExpressionBox() = default;
  uint32_t TypeCode() const override { return 15; }
  int32_t KindCode() const override { return 16; }
  bool IsMeasureFigure() const override { return true; }

 private:
  MbString expression_;
  GeoFigure** lists_[2] = {nullptr, nullptr};
  GeoFigure** third_ = nullptr;
};

// A box whose content is two-dimensional mathematics.
class GeoMathTextBox : public GeoTextBox {
 public:
  GeoMathTextBox() = default;
  uint32_t TypeCode() const override { return 59; }
  int32_t KindCode() const override { return 16; }

 private:
  void* content_ = nullptr;
  void* savedContent_ = nullptr;
};
