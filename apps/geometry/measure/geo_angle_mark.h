// GeoBoxDecoration: what a measurement box hands over of its drawing, tests,
// placement and text to a decoration, and its two kinds, the arc between two
// lines (GeoAngleMark, kind 1) and the angle's value beside it (GeoAngleLabel,
// kind 2), which work as a pair of boxes linked to each other.
#pragma once

#include <cstdint>

#include "apps/geometry/math/geo_rect.h"
#include "numtext/decimal.h"
#include "ui/mb_string.h"

class DataStream;
class GeoMeasureBox;
class GeoViewTransform;

// Each operation answers false (or does nothing) where the box keeps its
// own behaviour.
class GeoBoxDecoration {
 public:
  GeoBoxDecoration() = default;
  GeoBoxDecoration(const GeoBoxDecoration&) = delete;
  GeoBoxDecoration& operator=(const GeoBoxDecoration&) = delete;
  virtual ~GeoBoxDecoration() = default;

  virtual void Snapshot() {}
  virtual void SwapSnapshot() {}
  virtual bool Caption(GeoMeasureBox* /*box*/, MbString* /*out*/) { return false; }
  virtual bool SetCaption(GeoMeasureBox* /*box*/, const MbString& /*text*/) { return false; }
  virtual bool AdjustText(GeoMeasureBox* /*box*/, MbString* /*text*/) { return false; }
  virtual bool CanMakeFigure(GeoMeasureBox* /*box*/) { return true; }
  virtual bool Draw(GeoMeasureBox* /*box*/, GeoViewTransform& /*canvas*/) { return false; }
  virtual bool DrawSelection(GeoMeasureBox* /*box*/, GeoViewTransform& /*canvas*/, int32_t /*flag*/) {
    return false;
  }
  virtual void Attach(GeoMeasureBox* /*box*/) {}
  virtual bool Drag(GeoMeasureBox* /*box*/, const GeoPoint& /*position*/) { return false; }
  virtual bool Bounds(GeoRect* /*out*/) { return false; }
  virtual bool AnchorOnly() { return false; }
  virtual bool Query() { return false; }
  // Both linked boxes get the moves-with-selection attribute (bit 11).
  virtual void MarkLinkedMoving();
  virtual bool ValueText(GeoMeasureBox* /*box*/, int32_t /*digits*/, MbString* /*out*/) { return false; }
  virtual bool ShowsName() { return true; }
  // The two links as object references; a link that is not a measurement box
  // fails the stream with error 25.
  virtual void Save(DataStream& stream);
  virtual void Load(DataStream& stream);

  virtual int32_t Kind() const = 0;
  GeoMeasureBox* Link(int i) const { return i == 0 ? first_ : i == 1 ? second_ : nullptr; }
  void SetLink(int i, GeoMeasureBox* box);
  // The box is going away: a link to it is dropped.
  void Forget(const GeoMeasureBox* box);

 private:
  // Not counted: the pair deletes together, and a box that goes alone
  // clears its partner's link to it.
  GeoMeasureBox* first_ = nullptr;
  GeoMeasureBox* second_ = nullptr;
};

// Where the arc of a mark lies, in plane units.
struct GeoAngleMarkGeometry {
  GeoPoint vertex;
  GeoPoint start;
  GeoPoint middle;
  GeoPoint end;
  DecimalNumber radius;
  DecimalNumber startAngle;
  DecimalNumber middleAngle;
  DecimalNumber endAngle;
};

// The arc of a measured angle between two lines or segments.
class GeoAngleMark : public GeoBoxDecoration {
 public:
  int32_t Kind() const override { return 1; }
  void Snapshot() override { savedQuadrant_ = quadrant_; }
  void SwapSnapshot() override;
  bool Caption(GeoMeasureBox* box, MbString* out) override;
  bool SetCaption(GeoMeasureBox* box, const MbString& text) override;
  bool AdjustText(GeoMeasureBox* box, MbString* text) override;
  bool Draw(GeoMeasureBox* box, GeoViewTransform& canvas) override;
  bool DrawSelection(GeoMeasureBox* box, GeoViewTransform& canvas, int32_t flag) override;
  // The quadrant that puts the mark between two segments sharing an end.
  void Attach(GeoMeasureBox* box) override;
  bool Drag(GeoMeasureBox* box, const GeoPoint& position) override;
  bool Bounds(GeoRect* out) override;
  bool Query() override { return true; }
  bool ValueText(GeoMeasureBox* box, int32_t digits, MbString* out) override;
  bool ShowsName() override { return false; }
  void Save(DataStream& stream) override;
  void Load(DataStream& stream) override;

  int32_t Quadrant() const { return quadrant_; }
  void SetQuadrant(int32_t q) { quadrant_ = q & 3; }
  // The arc for the box's measurement; the radius 20 pixels of the canvas
  // (1 without one). False when there is none: a figure missing, lines
  // parallel or of no length.
  bool Geometry(GeoMeasureBox* box, GeoViewTransform* canvas, GeoAngleMarkGeometry* out) const;

 private:
  int32_t quadrant_ = 0;
  GeoRect bounds_;
  bool hasGeometry_ = false;
  int32_t savedQuadrant_ = 0;
};

// The value of the angle next to its arc.
class GeoAngleLabel : public GeoBoxDecoration {
 public:
  GeoAngleLabel();
  int32_t Kind() const override { return 2; }
  void Snapshot() override;
  void SwapSnapshot() override;
  bool AdjustText(GeoMeasureBox* box, MbString* text) override;
  bool CanMakeFigure(GeoMeasureBox* box) override;
  bool Draw(GeoMeasureBox* box, GeoViewTransform& canvas) override;
  bool DrawSelection(GeoMeasureBox* box, GeoViewTransform& canvas, int32_t flag) override;
  bool Drag(GeoMeasureBox* box, const GeoPoint& position) override;
  bool Bounds(GeoRect* out) override;
  bool ValueText(GeoMeasureBox* box, int32_t digits, MbString* out) override;
  void Save(DataStream& stream) override;
  void Load(DataStream& stream) override;

  const DecimalNumber& Turn() const { return turn_; }
  const DecimalNumber& Distance() const { return distance_; }

 private:
  bool MarkGeometry(GeoViewTransform* canvas, GeoAngleMarkGeometry* out) const;
  DecimalNumber turn_;
  DecimalNumber distance_;
  DecimalNumber scale_;
  DecimalNumber savedTurn_;
  DecimalNumber savedDistance_;
  // The pixel size of the last drawing, for drags between drawings.
  DecimalNumber pixel_;
};

// A new decoration of the kind (1 or 2), null for any other.
GeoBoxDecoration* GeoCreateBoxDecoration(int32_t kind);
// The angle of the arc in the set-up's angle unit; the text of that value in
// the box's number format after the box's caption.
DecimalNumber GeoAngleMarkValue(const GeoAngleMarkGeometry& g);
MbString GeoAngleMarkText(GeoMeasureBox* box, const GeoAngleMarkGeometry& g);
