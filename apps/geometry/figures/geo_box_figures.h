// The construction, destruction and small answers of the figures that tie
// segments of equal length together and of the boxes that show a text in
// the view (a caption, a measurement, an expression, mathematics). What they
// draw, store and compute comes with the window that uses them.
#pragma once

#include <cstdint>

#include "apps/geometry/figures/geo_curve_figure.h"
#include "apps/geometry/measure/geo_measure.h"
#include "ui/ui_rect.h"

class ConstraintRecord;
class GeoDocument;
class GeoFigureList;
class GeoViewTransform;

// Two segments of equal length that share an endpoint (the vertex). Three
// incidence constraints tie the vertex (type 27) and the two far ends (type
// 29) to this figure, whose own record is the shape the dragged end is
// placed on: the perpendicular bisector of the far ends for the vertex, a
// point at the vertex for a far end.
class GeoEqualSidesAtVertex : public GeoCurveFigure {
 public:
  GeoEqualSidesAtVertex() = default;
  // The two segments and the endpoint they share.
  GeoEqualSidesAtVertex(GeoFigure* first, GeoFigure* second, GeoFigure* vertex);
  // The counted references go from the last to the first.
  ~GeoEqualSidesAtVertex() override;
  uint32_t TypeCode() const override { return 31; }
  int32_t KindCode() const override { return 1; }
  // The record, then both segments and the three constraints. Load refuses
  // with error 25 a segment slot without a segment, a constraint slot
  // without a relation, and segments that share no endpoint.
  void Save(DataStream& stream) override;
  void Load(DataStream& stream) override;
  // Both segments drawable, and this figure's own bit.
  bool IsDefined() const override;
  void PropagateDeleteMark() override;
  void PropagateSelection() override;
  // The constraints go with the mark.
  void RequestParentsDelete() override;
  void Unlink() override;
  GeoFigure* CloneInto(GeoFigureList& list) override;
  // Makes the three constraints and adds them to the document.
  void LinkToParents(GeoDocument* document) override;
  using GeoCurveFigure::LinkToParents;
  // With exactly 2 received: the record of the dragged end.
  bool CreateDragger(ConstraintRecord** out, bool make) override;
  void Draw(GeoViewTransform& canvas) override;
  void OnConstraintBound(GeoFigure* constraint) override;
  GeoFigure* ParentAt(int32_t index) const override { return MarkedSegment(index); }

  // The marked segments, 0 and 1 (null beyond).
  GeoFigure* MarkedSegment(int index) const;
  GeoFigure* FirstSegment() const { return MarkedSegment(0); }
  GeoFigure* SecondSegment() const { return MarkedSegment(1); }
  // The first segment's group number.
  int32_t TickCount() const;
  // The record that places the dragged end; null when it cannot be made.
  ConstraintRecord* CreateHandleRelation();
  // The vertex and the far ends from the segments' endpoints: the vertex is
  // the shared one (null when they share none).
  void SetVertex(GeoFigure* vertex);
  GeoFigure* Vertex() const { return vertex_; }

 private:
  ShortRef first_;
  ShortRef second_;
  // Set from the references when the figure is built or loaded.
  GeoFigure* vertex_ = nullptr;
  GeoFigure* firstEnd_ = nullptr;
  GeoFigure* secondEnd_ = nullptr;
  ShortRef constraints_[3];
};

// Two segments of equal length without a common endpoint: four incidence
// constraints (type 29) tie their endpoints to this figure, whose record is
// a point at the other end of the dragged end's segment.
class GeoEqualSegments : public GeoCurveFigure {
 public:
  GeoEqualSegments() = default;
  GeoEqualSegments(GeoFigure* first, GeoFigure* second);
  ~GeoEqualSegments() override;
  uint32_t TypeCode() const override { return 32; }
  int32_t KindCode() const override { return 1; }
  void Save(DataStream& stream) override;
  void Load(DataStream& stream) override;
  bool IsDefined() const override;
  void PropagateDeleteMark() override;
  void PropagateSelection() override;
  void RequestParentsDelete() override;
  void Unlink() override;
  GeoFigure* CloneInto(GeoFigureList& list) override;
  void LinkToParents(GeoDocument* document) override;
  using GeoCurveFigure::LinkToParents;
  // With exactly 3 received: the record of the dragged end.
  bool CreateDragger(ConstraintRecord** out, bool make) override;
  void Draw(GeoViewTransform& canvas) override;
  void OnConstraintBound(GeoFigure* constraint) override;
  GeoFigure* ParentAt(int32_t index) const override { return MarkedSegment(index); }

  // The marked segments, 0 and 1 (null beyond).
  GeoFigure* MarkedSegment(int index) const;
  GeoFigure* FirstSegment() const { return MarkedSegment(0); }
  GeoFigure* SecondSegment() const { return MarkedSegment(1); }
  int32_t TickCount() const;
  ConstraintRecord* CreateHandleRelation();

 private:
  // The segments, then the constraints of the first segment's two ends and
  // the second's.
  ShortRef refs_[6];
};

// The n tick strokes across the middle of a segment: 6 pixels long, 2
// pixels apart, at every zoom.
void GeoDrawTicks(GeoViewTransform& canvas, const GeoFigure* segment, int32_t n);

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

  // Whether the decoration asks to be picked before other figures; false
  // without one.
  bool DecorationPreferred() const { return false; }
  // The value with 12 digits (the animation table, the measurement dialogs).
  MbString ValueText12() const;
  GeoMeasure* Measurement() const { return measurement_.Get(); }
  void SetMeasurement(GeoMeasure* measure) { measurement_ = measure; }

 private:
  MeasureRef measurement_;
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
