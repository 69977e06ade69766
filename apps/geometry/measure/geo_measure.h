// GeoMeasure: what the selection of a geometry document can show in the
// measurement box (its views, the value and text of each, the caption, how a
// typed value is held on the figures), with the bases of the kinds that
// measure one and two figures, the view codes and the counted holder
// MeasureRef. The spreadsheet graphs derive their own measurements from the
// root class. The kinds themselves live in geo_measure_kinds.h.
#pragma once

#include <cstdint>

#include "apps/geometry/math/geo_point.h"
#include "numtext/decimal.h"
#include "ui/dep_node.h"
#include "ui/mb_string.h"

class DataStream;
class GeoDocument;
class GeoFigure;
class GeoFigureList;
class GeoFigureStore;
class GeoMeasureHost;
struct GeoTransform;
class IconDropButton;
class NodeRef;

// The code of a view; the same code is the command its selector icon sends.
using MeasureView = uint16_t;
constexpr MeasureView kAngleView = 2057;
constexpr MeasureView kEditContentView = 2058;
constexpr MeasureView kAreaView = 2059;
constexpr MeasureView kPerimeterView = 2060;
constexpr MeasureView kEqualLengthView = 2062;
constexpr MeasureView kCoordinatesView = 2063;
constexpr MeasureView kEditCurveView = 2064;
constexpr MeasureView kScaleFactorView = 2065;
constexpr MeasureView kDirectionView = 2066;
constexpr MeasureView kEquationView = 2067;
constexpr MeasureView kExpressionView = 2068;
constexpr MeasureView kIncidenceView = 2069;
constexpr MeasureView kLengthView = 2070;
constexpr MeasureView kNameView = 2073;
constexpr MeasureView kRadiusView = 2074;
constexpr MeasureView kRotationAngleView = 2075;
constexpr MeasureView kSlopeView = 2076;
constexpr MeasureView kSupplementaryAngleView = 2077;
constexpr MeasureView kTangencyView = 2078;
constexpr MeasureView kEditTransformView = 2079;

// The root of the measurements. Every operation is virtual and every class
// has all of them; the root answers with nothing (zero, empty, false, null).
// A new object has a reference count of 0: its owner wraps it in a
// MeasureRef or deletes it after one use.
class GeoMeasure {
 public:
  GeoMeasure() = default;
  GeoMeasure(const GeoMeasure&) = delete;
  GeoMeasure& operator=(const GeoMeasure&) = delete;

  // ---- the virtual operations, in their order
  // The number a view shows; zero in the root.
  virtual DecimalNumber Value(MeasureView view);
  // Shows the view from now on and remembers it for the kind.
  virtual void SetValue(MeasureView view);
  // The text shown for a view; empty in the root.
  virtual MbString Text(MeasureView view);
  // A point's coordinates, a vector's components; the zero point in the root.
  virtual GeoPoint PointValue();
  // The caption in front of the value; empty in the root.
  virtual MbString Label(MeasureView view);
  // Stores view as the kind's remembered view; nothing in the root.
  virtual void RememberView() {}
  // The kind's remembered view; the shown view in the root.
  virtual MeasureView RememberedView() const { return view_; }
  // Whether the current view yields a number, a coordinate pair.
  virtual bool IsNumeric() { return false; }
  virtual bool IsPointValued() { return false; }
  // Text(0), the kind's primary description.
  virtual MbString DefaultText() { return Text(0); }
  // A new drop-down of the kind's view icons, or null (the root).
  virtual IconDropButton* CreateSelector() { return nullptr; }
  // A two-dimensional math node of the measurement into *out: in the root a
  // text node of DefaultText.
  virtual void BuildNode(NodeRef* out);
  virtual ~GeoMeasure();
  // A new constraint figure that holds the typed text (a null text: the
  // same constraint from default values, only to look for an equal one), or
  // null; null in the root.
  virtual GeoFigure* CreateConstraint(const MbString* /*text*/) { return nullptr; }
  // Holds the typed text on the figures; the constraint protocol in the root.
  virtual bool Apply(GeoFigureStore& store, const MbString& text);
  virtual void Release(GeoFigureStore& store);
  virtual bool IsApplied(GeoFigureStore& store);
  // The kind's type code; 0 in the root.
  virtual uint32_t TypeCode() const { return 0; }
  // The status-line text: a measured point's coordinates, else empty.
  virtual MbString PointText() { return MbString(); }
  // The i-th measured figure; null in the root.
  virtual GeoFigure* Figure(int /*i*/) const { return nullptr; }
  // A measured figure carries the delete mark.
  virtual bool DependsOnMarked() const { return false; }
  // Makes a measured point lie on the other figure; null in the root.
  virtual GeoFigure* AttachIncidence(GeoDocument& /*document*/) { return nullptr; }
  // Runs the editor of an action view: true when something changed; a
  // failure leaves a message. The root empties the message and answers false.
  virtual bool RunViewAction(GeoMeasureHost* host, MbString* message);
  // A finite value of magnitude below 1e7.
  virtual bool AcceptsValue(const DecimalNumber& x) const { return x.IsBelowLimit(); }
  // The stream form after the type code: the view, then the kind's data.
  virtual void Save(DataStream& stream);
  virtual void Load(DataStream& stream);
  // After a successful Apply: the common points of two figures made tangent.
  virtual void NoteTangency(GeoMeasureHost* /*host*/) {}

  // ---- fields
  MeasureView View() const { return view_; }
  bool Applied() const { return applied_ != 0; }
  uint16_t RefCount() const { return refCount_; }

 protected:
  void SetApplied(bool on) { applied_ = on ? 1 : 0; }

 private:
  friend class MeasureRef;
  MeasureView view_ = 0;
  uint8_t applied_ = 0;
  uint16_t refCount_ = 0;
};

// One measured figure, held by a counted reference.
class GeoMeasureOne : public GeoMeasure {
 public:
  explicit GeoMeasureOne(GeoFigure* figure);
  ~GeoMeasureOne() override;
  GeoFigure* Figure(int i) const override;
  // The figure's delete mark (state bit 10).
  bool DependsOnMarked() const override;
  // The figure as an object reference after the view.
  void Save(DataStream& stream) override;
  // A figure reference that is not of the kind's classes sets error 25.
  void Load(DataStream& stream) override;
  // Nothing is held for the name view.
  bool IsApplied(GeoFigureStore& store) override;

  // Whether the kind measures this figure (by type code); any figure here.
  virtual bool Measures(const GeoFigure* /*figure*/, int /*slot*/) const { return true; }

 protected:
  GeoFigure* First() const;
  ShortRef figure_;
};

// Two measured figures.
class GeoMeasureTwo : public GeoMeasureOne {
 public:
  GeoMeasureTwo(GeoFigure* first, GeoFigure* second);
  ~GeoMeasureTwo() override;
  GeoFigure* Figure(int i) const override;
  bool DependsOnMarked() const override;
  void Save(DataStream& stream) override;
  void Load(DataStream& stream) override;
  bool IsApplied(GeoFigureStore& store) override { return GeoMeasure::IsApplied(store); }

 protected:
  GeoFigure* Second() const;
  ShortRef figure2_;
};

// A counted holder of one measurement (null allowed). Copying adds one to the
// count; assigning adds one to the new object before the old one is given up;
// releasing deletes the object when its count is 1 or less.
class MeasureRef {
 public:
  MeasureRef() = default;
  explicit MeasureRef(GeoMeasure* measure) : measure_(measure) { Retain(); }
  MeasureRef(const MeasureRef& other) : measure_(other.measure_) { Retain(); }
  ~MeasureRef() { Release(); }
  MeasureRef& operator=(GeoMeasure* measure);
  MeasureRef& operator=(const MeasureRef& other) { return *this = other.measure_; }

  void Release();
  GeoMeasure* Get() const { return measure_; }
  GeoMeasure* operator->() const { return measure_; }
  explicit operator bool() const { return measure_ != nullptr; }

 private:
  void Retain() {
    if (measure_) ++measure_->refCount_;
  }
  GeoMeasure* measure_ = nullptr;
};

// What the measurements ask of the window: the editors of the action views,
// the error box and the intersection construction. The window implements it;
// tests install a double.
class GeoMeasureHost {
 public:
  virtual ~GeoMeasureHost() = default;
  // The error box titled "ERROR!" with the text.
  virtual void ShowError(const MbString& text) = 0;
  // The window's intersection construction of two figures.
  virtual void ConstructIntersection(GeoFigure* first, GeoFigure* second) = 0;
  // The curve definition editor on a function, polar or parametric curve:
  // true when the user confirmed a definition that the curve took (message
  // "Domain" or "Invalid Function" when it was refused).
  virtual bool EditCurveDefinition(GeoFigure* curve, MbString* message) = 0;
  // The two-dimensional input dialog on a math text box's content.
  virtual bool EditMathText(GeoFigure* box) = 0;
  // The transformation dialog on a transformation figure: true when the
  // user confirmed a new matrix and vector, given in *out.
  virtual bool EditTransform(GeoFigure* transform, GeoTransform* out) = 0;
  // The document the window shows (for the commits of the actions).
  virtual GeoDocument* Document() = 0;
};

// The host that the typed-value operations report their errors to; null
// until the window installs one (errors are then dropped).
void GeoSetMeasureHost(GeoMeasureHost* host);
GeoMeasureHost* GeoCurrentMeasureHost();

// Reads a measurement from the stream: a kind of the type code, made with no
// figures, loaded, stored in the holder and counted. A type code without a
// kind leaves the holder unchanged; then the stream is failed with error 25
// as well, since the rest of the record cannot be skipped.
void GeoMeasureCreate(MeasureRef* holder, DataStream& stream);
// The type code, the view and the kind's data; the holder is not empty.
void GeoMeasureSaveRef(const MeasureRef& holder, DataStream& stream);
// Every kind's remembered view back to its first one.
void GeoMeasureResetViews();
