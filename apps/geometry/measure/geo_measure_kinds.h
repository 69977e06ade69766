// The measurement kinds: one class per type code, with what each computes
// and shows (geo_measure_values.cpp) and how a typed value is held on its
// figures (geo_measure_hold.cpp). Kinds 11 and 20 do not exist.
#pragma once

#include <cstdint>

#include "apps/geometry/measure/geo_measure.h"

class GeoFigureList;
struct UiBitmap;

// The selector's views of a kind, ended by 0.
struct GeoMeasureViews {
  const MeasureView* views;
};

// Kind 0: an unsupported selection. Holds the figure list, uncounted.
class EmptyMeasure : public GeoMeasure {
 public:
  explicit EmptyMeasure(GeoFigureList* list) : list_(list) {}
  uint32_t TypeCode() const override { return 0; }
  bool Apply(GeoFigureStore& store, const MbString& text) override;
  GeoFigureList* List() const { return list_; }

 private:
  GeoFigureList* list_;
};

// Kind 21: the total area and perimeter of the shaded figures.
class TotalAreaMeasure : public GeoMeasure {
 public:
  explicit TotalAreaMeasure(GeoFigureList* list) : list_(list) {}
  uint32_t TypeCode() const override { return 21; }
  DecimalNumber Value(MeasureView view) override;
  MbString Text(MeasureView view) override;
  MbString Label(MeasureView view) override;
  void RememberView() override;
  MeasureView RememberedView() const override;
  bool IsNumeric() override;
  IconDropButton* CreateSelector() override;
  bool Apply(GeoFigureStore& store, const MbString& text) override;
  bool DependsOnMarked() const override { return false; }
  // The view only: the list is given again after loading.
  void Load(DataStream& stream) override;
  GeoFigureList* List() const { return list_; }
  void SetList(GeoFigureList* list) { list_ = list; }
  // Whether the figure is one the total sums.
  static bool Sums(const GeoFigure* figure);

 private:
  GeoFigureList* list_;
};

// The kinds over one figure share the remembered view by type code.
class GeoMeasureOneKind : public GeoMeasureOne {
 public:
  using GeoMeasureOne::GeoMeasureOne;
  void RememberView() override;
  MeasureView RememberedView() const override;
  IconDropButton* CreateSelector() override;
  bool Measures(const GeoFigure* figure, int slot) const override;
  // The views of the selector, ended by 0 (none: an empty list).
  virtual const MeasureView* Views() const;
};

class GeoMeasureTwoKind : public GeoMeasureTwo {
 public:
  using GeoMeasureTwo::GeoMeasureTwo;
  void RememberView() override;
  MeasureView RememberedView() const override;
  IconDropButton* CreateSelector() override;
  bool Measures(const GeoFigure* figure, int slot) const override;
  virtual const MeasureView* Views() const;
  // The system node of the two figures' equations.
  void BuildNode(NodeRef* out) override;
};

// Kind 1: a segment.
class SegmentMeasure : public GeoMeasureOneKind {
 public:
  using GeoMeasureOneKind::GeoMeasureOneKind;
  uint32_t TypeCode() const override { return 1; }
  DecimalNumber Value(MeasureView view) override;
  MbString Text(MeasureView view) override;
  MbString Label(MeasureView view) override;
  bool IsNumeric() override;
  void BuildNode(NodeRef* out) override;
  GeoFigure* CreateConstraint(const MbString* text) override;
  bool Apply(GeoFigureStore& store, const MbString& text) override;
  void Release(GeoFigureStore& store) override;
  bool IsApplied(GeoFigureStore& store) override;
};

// Kind 2: a vector.
class VectorMeasure : public SegmentMeasure {
 public:
  using SegmentMeasure::SegmentMeasure;
  uint32_t TypeCode() const override { return 2; }
  MbString Text(MeasureView view) override;
  GeoPoint PointValue() override;
  bool IsPointValued() override { return View() == kEquationView; }
  void BuildNode(NodeRef* out) override;
  GeoFigure* CreateConstraint(const MbString* text) override;
  bool Apply(GeoFigureStore& store, const MbString& text) override;
  void Release(GeoFigureStore& store) override;
  bool IsApplied(GeoFigureStore& store) override;
};

// Kind 3: a line or a ray.
class LineMeasure : public GeoMeasureOneKind {
 public:
  using GeoMeasureOneKind::GeoMeasureOneKind;
  uint32_t TypeCode() const override { return 3; }
  DecimalNumber Value(MeasureView view) override;
  MbString Text(MeasureView view) override;
  MbString Label(MeasureView view) override;
  bool IsNumeric() override;
  GeoFigure* CreateConstraint(const MbString* text) override;
  bool Apply(GeoFigureStore& store, const MbString& text) override;
  void Release(GeoFigureStore& store) override;
  bool IsApplied(GeoFigureStore& store) override;
};

// Kind 4: a circle or an arc.
class CircleMeasure : public GeoMeasureOneKind {
 public:
  using GeoMeasureOneKind::GeoMeasureOneKind;
  uint32_t TypeCode() const override { return 4; }
  DecimalNumber Value(MeasureView view) override;
  MbString Text(MeasureView view) override;
  MbString Label(MeasureView view) override;
  bool IsNumeric() override;
  void BuildNode(NodeRef* out) override;
  GeoFigure* CreateConstraint(const MbString* text) override;
  bool Apply(GeoFigureStore& store, const MbString& text) override;
  void Release(GeoFigureStore& store) override;
  bool IsApplied(GeoFigureStore& store) override;
};

// Kind 5: a conic.
class ConicMeasure : public GeoMeasureOneKind {
 public:
  using GeoMeasureOneKind::GeoMeasureOneKind;
  uint32_t TypeCode() const override { return 5; }
  DecimalNumber Value(MeasureView view) override;
  MbString Text(MeasureView view) override;
  MbString Label(MeasureView view) override;
  bool IsNumeric() override;
  const MeasureView* Views() const override;
  bool Apply(GeoFigureStore& store, const MbString& text) override;
  void Release(GeoFigureStore& store) override;
  bool IsApplied(GeoFigureStore& store) override;
};

// Kind 6: a polygon, a figure of the document (shaded 1) or one formed from
// the selection (shaded 0), which this measurement then holds alone.
class PolygonMeasure : public GeoMeasureOneKind {
 public:
  PolygonMeasure(GeoFigure* polygon, bool shaded) : GeoMeasureOneKind(polygon), shaded_(shaded ? 1 : 0) {}
  uint32_t TypeCode() const override { return 6; }
  DecimalNumber Value(MeasureView view) override;
  MbString Text(MeasureView view) override;
  MbString Label(MeasureView view) override;
  bool IsNumeric() override;
  void BuildNode(NodeRef* out) override;
  bool DependsOnMarked() const override;
  bool Apply(GeoFigureStore& store, const MbString& text) override;
  // The first polygon of the store whose edges are the measured polygon's.
  GeoFigure* FindInDocument(GeoFigureStore& store) const;
  bool Shaded() const { return shaded_ != 0; }
  void SetShaded(bool on) { shaded_ = on ? 1 : 0; }

 private:
  uint8_t shaded_;
};

// Kind 7: a point.
class PointMeasure : public GeoMeasureOneKind {
 public:
  using GeoMeasureOneKind::GeoMeasureOneKind;
  uint32_t TypeCode() const override { return 7; }
  MbString Text(MeasureView view) override;
  GeoPoint PointValue() override;
  bool IsPointValued() override { return View() != kNameView; }
  MbString PointText() override { return DefaultText(); }
  void BuildNode(NodeRef* out) override;
  bool Apply(GeoFigureStore& store, const MbString& text) override;
  void Release(GeoFigureStore& store) override;
  bool IsApplied(GeoFigureStore& store) override;
};

// Kinds 8 and 9: a y=f(x) curve and a polar curve (one remembered view).
class FunctionCurveMeasure : public GeoMeasureOneKind {
 public:
  using GeoMeasureOneKind::GeoMeasureOneKind;
  uint32_t TypeCode() const override { return 8; }
  MbString Text(MeasureView view) override;
  void BuildNode(NodeRef* out) override;
  bool Apply(GeoFigureStore& store, const MbString& text) override;
  bool RunViewAction(GeoMeasureHost* host, MbString* message) override;
};

class PolarCurveMeasure : public FunctionCurveMeasure {
 public:
  using FunctionCurveMeasure::FunctionCurveMeasure;
  uint32_t TypeCode() const override { return 9; }
};

// Kind 10: a parametric curve.
class ParametricCurveMeasure : public GeoMeasureOneKind {
 public:
  using GeoMeasureOneKind::GeoMeasureOneKind;
  uint32_t TypeCode() const override { return 10; }
  MbString Text(MeasureView view) override;
  void BuildNode(NodeRef* out) override;
  bool Apply(GeoFigureStore& store, const MbString& text) override;
  bool RunViewAction(GeoMeasureHost* host, MbString* message) override;
};

// Kind 12: a trace locus.
class TraceCurveMeasure : public GeoMeasureOneKind {
 public:
  using GeoMeasureOneKind::GeoMeasureOneKind;
  uint32_t TypeCode() const override { return 12; }
  MbString Text(MeasureView view) override;
  void BuildNode(NodeRef* out) override;
};

// Kind 13: a point (first) and a straight or round figure.
class PointFigureMeasure : public GeoMeasureTwoKind {
 public:
  using GeoMeasureTwoKind::GeoMeasureTwoKind;
  uint32_t TypeCode() const override { return 13; }
  DecimalNumber Value(MeasureView view) override;
  MbString Text(MeasureView view) override;
  MbString Label(MeasureView view) override;
  bool IsNumeric() override { return View() == kLengthView; }
  void BuildNode(NodeRef* out) override { GeoMeasure::BuildNode(out); }
  GeoFigure* CreateConstraint(const MbString* text) override;
  void Release(GeoFigureStore& store) override;
  GeoFigure* AttachIncidence(GeoDocument& document) override;
};

// Kind 14: a line-like figure (first) and a circle.
class CircleLineMeasure : public GeoMeasureTwoKind {
 public:
  using GeoMeasureTwoKind::GeoMeasureTwoKind;
  uint32_t TypeCode() const override { return 14; }
  DecimalNumber Value(MeasureView view) override;
  MbString Text(MeasureView view) override;
  MbString Label(MeasureView view) override;
  bool IsNumeric() override { return View() == kLengthView; }
  GeoFigure* CreateConstraint(const MbString* text) override;
  void NoteTangency(GeoMeasureHost* host) override;
};

// Kind 15: two circles.
class CirclePairMeasure : public GeoMeasureTwoKind {
 public:
  using GeoMeasureTwoKind::GeoMeasureTwoKind;
  uint32_t TypeCode() const override { return 15; }
  DecimalNumber Value(MeasureView view) override;
  MbString Text(MeasureView view) override;
  MbString Label(MeasureView view) override;
  bool IsNumeric() override { return View() == kLengthView; }
  GeoFigure* CreateConstraint(const MbString* text) override;
  void NoteTangency(GeoMeasureHost* host) override;
  void Save(DataStream& stream) override;
  void Load(DataStream& stream) override;
  bool BothCircles() const { return bothCircles_ != 0; }

 private:
  uint8_t bothCircles_ = 0;
};

// Kind 16: two line-like figures.
class LinePairMeasure : public GeoMeasureTwoKind {
 public:
  using GeoMeasureTwoKind::GeoMeasureTwoKind;
  uint32_t TypeCode() const override { return 16; }
  DecimalNumber Value(MeasureView view) override;
  MbString Text(MeasureView view) override;
  MbString Label(MeasureView view) override;
  bool IsNumeric() override;
  GeoFigure* CreateConstraint(const MbString* text) override;
  void Save(DataStream& stream) override;
  void Load(DataStream& stream) override;
  bool AcuteMode() const { return acuteMode_ != 0; }
  void SetAcuteMode(bool on) { acuteMode_ = on ? 1 : 0; }
  bool Flipped() const { return flipped_ != 0; }

 protected:
  // The angle of the two line records in radians, folded as the view shows.
  DecimalNumber LineAngle(MeasureView view);
  // A typed angle (in the display unit) made the stored angle of constraint
  // 33; false when refused.
  bool TypedAngle(const MbString& text, bool supplementary, DecimalNumber* out);

 private:
  uint8_t acuteMode_ = 1;
  uint8_t flipped_ = 0;
};

// Kind 17: two of segment and vector, or a ray and a vector.
class SegmentPairMeasure : public LinePairMeasure {
 public:
  using LinePairMeasure::LinePairMeasure;
  uint32_t TypeCode() const override { return 17; }
  DecimalNumber Value(MeasureView view) override;
  MbString Text(MeasureView view) override;
  bool Apply(GeoFigureStore& store, const MbString& text) override;
  void Release(GeoFigureStore& store) override;
  bool IsApplied(GeoFigureStore& store) override;
};

// Kind 18: two points.
class PointPairMeasure : public GeoMeasureTwoKind {
 public:
  using GeoMeasureTwoKind::GeoMeasureTwoKind;
  uint32_t TypeCode() const override { return 18; }
  DecimalNumber Value(MeasureView view) override;
  MbString Text(MeasureView view) override;
  MbString Label(MeasureView view) override;
  bool IsNumeric() override { return View() == kLengthView; }
  const MeasureView* Views() const override;
  void BuildNode(NodeRef* out) override;
  GeoFigure* CreateConstraint(const MbString* text) override;
  bool Apply(GeoFigureStore& store, const MbString& text) override;
  bool RunViewAction(GeoMeasureHost* host, MbString* message) override;
  // The transformation that maps the first point to the second, or null.
  GeoFigure* Transformation() const;
};

// Kind 19: a point and a conic or curve.
class PointCurveMeasure : public GeoMeasureTwoKind {
 public:
  using GeoMeasureTwoKind::GeoMeasureTwoKind;
  uint32_t TypeCode() const override { return 19; }
  MbString Text(MeasureView view) override;
  void BuildNode(NodeRef* out) override { GeoMeasure::BuildNode(out); }
  GeoFigure* CreateConstraint(const MbString* text) override;
  void Release(GeoFigureStore& store) override;
  GeoFigure* AttachIncidence(GeoDocument& document) override;
};

// Kind 22: a measurement box or a text box.
class BoxFigureMeasure : public GeoMeasureOneKind {
 public:
  using GeoMeasureOneKind::GeoMeasureOneKind;
  uint32_t TypeCode() const override { return 22; }
  MbString Text(MeasureView view) override;
  bool Apply(GeoFigureStore& store, const MbString& text) override;
};

// Kind 23: an expression box.
class ExpressionFigureMeasure : public GeoMeasureOneKind {
 public:
  using GeoMeasureOneKind::GeoMeasureOneKind;
  uint32_t TypeCode() const override { return 23; }
  MbString Text(MeasureView view) override;
  bool Apply(GeoFigureStore& store, const MbString& text) override;
};

// Kind 24: a math text box.
class MathTextMeasure : public GeoMeasureOneKind {
 public:
  using GeoMeasureOneKind::GeoMeasureOneKind;
  uint32_t TypeCode() const override { return 24; }
  MbString Text(MeasureView view) override;
  // The box's content node itself.
  void BuildNode(NodeRef* out) override;
  bool Apply(GeoFigureStore& store, const MbString& text) override;
  bool RunViewAction(GeoMeasureHost* host, MbString* message) override;
};

// Kind 25: a conic and a line-like figure.
class ConicLineMeasure : public GeoMeasureTwoKind {
 public:
  using GeoMeasureTwoKind::GeoMeasureTwoKind;
  uint32_t TypeCode() const override { return 25; }
  MbString Text(MeasureView view) override;
  GeoFigure* CreateConstraint(const MbString* text) override;
};

// Kind 26: a circle and a conic.
class CircleConicMeasure : public GeoMeasureTwoKind {
 public:
  using GeoMeasureTwoKind::GeoMeasureTwoKind;
  uint32_t TypeCode() const override { return 26; }
  bool Apply(GeoFigureStore& store, const MbString& text) override;
};

// A new kind of the type code with no figures (null for codes without a
// kind, and for 0 and 26, which are never stored).
GeoMeasure* GeoMeasureMakeEmpty(uint32_t typeCode);

// Number texts of the measurements: the value rounded to digits significant
// digits by the value layer, then written as text (a near-zero value as 0).
MbString GeoMeasureNumberText(const DecimalNumber& value, int digits);
// "[x,y]" or "(x,y)" with digits significant digits each.
MbString GeoMeasurePairText(const GeoPoint& p, int digits, bool square);

// Typed texts. A number: evaluated under the evaluation angle unit; false
// when it is not finite or not below 1e7 in magnitude. An angle: the same,
// then from the display unit to radians.
bool GeoParseTypedNumber(const MbString& text, DecimalNumber* out);
bool GeoParseTypedAngle(const MbString& text, DecimalNumber* out);
// Splits "[a,b]" (or "(a,b)" when there is no "[") into its two parts.
bool GeoSplitPairText(const MbString& text, MbString* first, MbString* second);
// Both parts of a pair evaluated as numbers.
bool GeoParsePairText(const MbString& text, GeoPoint* out);

// The two ends of a segment, ray or vector (the first defining point
// first); (0, 0) for what is missing, and a point's position twice for any
// other figure.
GeoPointPair GeoSegmentEnds(const GeoFigure* figure);
