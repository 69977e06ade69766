// DiffEqGraphObject: the model and drawing engine of the differential-equation
// graph. It holds the equation sets of the three kinds, the initial conditions
// with their curves, the field settings and buffers, the view ranges and the
// function figures drawn with the graph, and draws all of them into a view.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "apps/diffeq/diffeq_equations.h"
#include "apps/diffeq/diffeq_initial.h"
#include "apps/geometry/figures/geo_figure_list.h"
#include "apps/geometry/math/geo_point.h"
#include "apps/geometry/math/geo_rect.h"
#include "apps/geometry/plots/geo_plots.h"
#include "numtext/decimal.h"
#include "ui/mb_string.h"
#include "ui/ui_rect.h"

class DataStream;
class GeoFigure;
class GeoViewTransform;
class UiObject;
class DiffEqGraphObject;

// The settings the View Window dialog edits, taken from a graph object and
// given back to it.
struct DiffEqSettingsRecord {
  int32_t horizontal = 0;   // effective horizontal variable
  int32_t vertical = 0;     // effective vertical variable
  int32_t kind = 1;
  DecimalNumber xMin, xMax, yMin, yMax;
  DecimalNumber t0, rangeStart, rangeEnd;  // the effective solve range
  int32_t arrows = 1;
  int32_t unitVectors = 0;
  int32_t fieldShown = 1;
  int32_t grid = 12;  // columns and rows alike
  int32_t direction = 0;
  int32_t independent = 1;

  // Ranges brought to 7 significant digits.
  void Fill(DiffEqGraphObject& object);
  void Apply(DiffEqGraphObject& object) const;
};

class DiffEqGraphObject : public GeoFigureViewport {
 public:
  static constexpr int32_t kMaxEquations = 10;
  static constexpr int32_t kMaxGrid = 40;
  static constexpr int32_t kVersion = 13;
  // The window whose status bar takes ShowStatus's texts.
  static constexpr uint8_t kGraphWindowNumber = 239;

  DiffEqGraphObject();
  ~DiffEqGraphObject() override;
  DiffEqGraphObject(const DiffEqGraphObject&) = delete;
  DiffEqGraphObject& operator=(const DiffEqGraphObject&) = delete;

  // Settings, sets, ranges and the function figures of other; no buffers, no
  // initial conditions.
  void CopyFrom(const DiffEqGraphObject& other);
  DiffEqGraphObject* Clone() const override;
  // Empties everything but the kind, the solve range and t0 of the
  // first-order set.
  void Reset();

  // ---- base operations
  // Not a graph of x.
  int32_t IsGraphOfX() const override { return 0; }
  void Draw(GeoViewTransform& view) override;
  void Redraw(GeoViewTransform& view) override { Refresh(view); }
  // The ranges onto the view, then Draw.
  void Refresh(GeoViewTransform& view);
  // The text into the status bar of the active window when it is the graph
  // window.
  static void ShowStatus(const char* text);

  // ---- the view the windows attach (not owned)
  void SetView(GeoViewTransform* view) { view_ = view; }
  GeoViewTransform* View() const { return view_; }

  // ---- kind and equations
  void SetKind(int32_t kind);
  int32_t Kind() const { return current_ ? current_->Kind() : -1; }
  DiffEqEquationSet* CurrentSet() const { return current_; }
  DiffEqFirstOrderSet& FirstOrderSet() { return *firstOrder_; }
  DiffEqPlaneSystemSet& PlaneSystemSet() { return *planeSystem_; }
  DiffEqEquationSet& GeneralSet() { return *general_; }
  DiffEqEquation* Equation(int32_t i) { return current_->Equation(i); }
  bool SetEquationExpression(int32_t i, const ExprHandle& expression);
  bool SetEquationSelected(int32_t i, bool on);
  void ClearEquation(int32_t i);
  bool AppendEquation(const ExprHandle& expression);
  void UnselectAll();
  void SetHorizontal(int32_t v);
  void SetVertical(int32_t v);
  void SetIndependent(int32_t v);
  void SetDirection(int32_t d);
  void SetRange(const DecimalNumber& t0, const DecimalNumber& a, const DecimalNumber& b);
  // False for values outside 1 to 40.
  bool SetFieldColumns(int32_t n);
  bool SetFieldRows(int32_t n);
  DecimalNumber EffectiveRangeStart() const;
  DecimalNumber EffectiveRangeEnd() const;
  // Every equation its own copy, field and curves freed, redraw flagged.
  void Invalidate(bool content);
  bool CanDrawField() const;
  bool HasPlaneSystem() const;

  // ---- settings
  int32_t Direction() const { return initial_.direction; }
  int32_t FieldColumns() const { return initial_.fieldColumns; }
  int32_t FieldRows() const { return initial_.fieldRows; }
  int32_t AxesMode() const { return initial_.axesMode; }
  void SetAxesMode(int32_t mode) { initial_.axesMode = mode; }
  uint8_t FieldShown() const { return initial_.fieldShown; }
  void SetFieldShown(uint8_t on);
  uint8_t UnitVectors() const { return initial_.unitVectors; }
  void SetUnitVectors(uint8_t on);
  uint8_t Arrows() const { return initial_.arrows; }
  void SetArrows(uint8_t arrows);
  const DecimalNumber& CachedScaleX() const { return cachedScaleX_; }
  const DecimalNumber& CachedScaleY() const { return cachedScaleY_; }
  const GeoPoint& CachedOrigin() const { return cachedOrigin_; }
  void SetCachedView(const DecimalNumber& sx, const DecimalNumber& sy, const GeoPoint& origin);

  // ---- figures (types 17, 19 and 20)
  GeoFigureList& Figures() { return figures_; }
  GeoFigure* Figure(int32_t i);
  static bool FigureUsable(const GeoFigure* figure);
  bool AnyFigureUsable();
  bool AddFigure(GeoFigure* figure);
  GeoFigure* NearestFigure(const GeoPoint& point, GeoPoint* nearest);

  // ---- choice lists of the View Window dialog (owned by the caller)
  UiObject* VariableChoice(int32_t selected, int32_t n);
  UiObject* IndependentChoice(int32_t selected);

  // ---- slope and direction field
  void DrawField(GeoViewTransform& view);
  // The screen boxes of the axes' tick labels (the outermost tick of each half axis), as the
  // axes view places them; at most four.
  std::vector<UiRect> AxisLabelBoxes(GeoViewTransform& view) const;
  void FieldVector(const DecimalNumber& x, const DecimalNumber& y, DecimalNumber* a, DecimalNumber* b);
  // The nearest cell centre into *point and the field vector there; false
  // (nothing moved) when the buffers do not match the grid.
  bool SnapToField(GeoPoint* point, DecimalNumber* a, DecimalNumber* b);
  DecimalNumber FieldStepX() const;
  DecimalNumber FieldStepY() const;
  void AllocateField(int32_t n);
  bool FieldCacheValid(const GeoViewTransform& view);
  void FreeField();
  void DrawSegment(GeoViewTransform& view, const DecimalNumber& x1, const DecimalNumber& y1,
                   const DecimalNumber& x2, const DecimalNumber& y2);
  int32_t FieldCellCount() const { return initial_.fieldCellCount; }
  const DecimalNumber& FieldVectorMaximum() const { return initial_.fieldVectorMaximum; }
  // Component c (0 or 1) of cell i; undefined outside the buffers.
  DecimalNumber FieldValue(int32_t c, int32_t i) const;

  // ---- initial conditions (each first sets the list's kind)
  DiffEqInitialList& InitialList() { return initial_; }
  int32_t Count();
  DiffEqInitialCondition* InitialCondition(int32_t i);
  int32_t CurvePointCount(int32_t i);
  bool CurvePoint(int32_t i, int32_t k, GeoPoint* point);
  // The state, -1 out of range.
  int32_t GetValue(int32_t i, int32_t v, DecimalNumber* value);
  int32_t GetStartPoint(int32_t i, GeoPoint* point);
  int32_t SetValue(int32_t i, int32_t v, const DecimalNumber& value);
  int32_t SetStartPoint(int32_t i, const DecimalNumber& x, const DecimalNumber& y);
  void SetState(int32_t i, bool on);
  int32_t Style(int32_t i);
  void SetStyle(int32_t i, uint8_t style);
  void Remove(int32_t i);
  void RemoveAll();
  DiffEqInitialCondition* AddInitialCondition(const DecimalNumber& x, const DecimalNumber& y, bool draw);
  // Takes ownership of condition.
  DiffEqInitialCondition* AddObject(std::unique_ptr<DiffEqInitialCondition> condition, bool draw);
  int32_t HitStart(const GeoRect& rect);
  int32_t HitCurveAny(const GeoRect& rect);
  // *changed (when given) tells whether any condition's selection changed.
  int32_t HitTestAll(const GeoRect& rect, bool* changed = nullptr);
  // True when a condition was selected.
  bool Deselect();
  // The curve point nearest to point (screen pixels with pixel set), only on
  // condition *index when from is set; false when there is none.
  bool NearestCurvePoint(const GeoPoint& point, bool from, bool pixel, int32_t* index, int32_t* pointIndex,
                         GeoPoint* found);
  bool HasContent();
  using GeoFigureViewport::DrawCurve;
  void DrawCurve(GeoViewTransform& view, DiffEqInitialCondition& condition);
  void ComputeCurve(GeoViewTransform& view, DiffEqInitialCondition& condition);
  void DrawStartPoints(GeoViewTransform& view);

  // ---- stored record
  void Save(DataStream& stream);
  // By the stream's current version, 1 to 13.
  void Load(DataStream& stream);

  // ---- state read by the windows
  int32_t ErrorCode() const { return errorCode_; }
  bool ReportErrors() const { return reportErrors_ != 0; }
  bool RedrawPending() const { return redrawPending_ != 0; }
  bool ContentChanged() const { return contentChanged_ != 0; }
  void ClearFlags() { redrawPending_ = contentChanged_ = 0; }

 private:
  // The screen form of each cell's segment, made by the draw that computed
  // the buffers and valid as long as they are: a redraw only paints.
  struct ScreenSegment {
    UiPoint a, b;
    int8_t sector = -1;  // of the arrowhead; -1 none
    bool shown = false;
  };

  void MakeSets(const DecimalNumber& t0, const DecimalNumber& a, const DecimalNumber& b);
  void MakeAxesView();
  // The solver positions of the current set into the list, made different.
  void CopyPositions();
  void FlagChange();
  void SyncListKind();
  void FreeCurves();
  void LoadLegacyItems(DataStream& stream);
  // A field segment's screen ends and arrowhead sector, and its painting.
  ScreenSegment ToScreen(const GeoViewTransform& view, const DecimalNumber& x1, const DecimalNumber& y1,
                         const DecimalNumber& x2, const DecimalNumber& y2) const;
  // invalidate: each piece's rectangle first (the redraw of the cached
  // field has invalidated the whole view already).
  void Paint(GeoViewTransform& view, const ScreenSegment& segment, bool invalidate);

  GeoViewTransform* view_ = nullptr;
  GeoFigureList figures_;
  std::unique_ptr<GeoFigureViewport> axesView_;
  std::unique_ptr<DiffEqFirstOrderSet> firstOrder_;
  std::unique_ptr<DiffEqPlaneSystemSet> planeSystem_;
  std::unique_ptr<DiffEqEquationSet> general_;
  DiffEqEquationSet* current_ = nullptr;
  DiffEqInitialList initial_;
  std::unique_ptr<DecimalNumber[]> firstBuffer_;
  std::unique_ptr<DecimalNumber[]> secondBuffer_;
  std::unique_ptr<ScreenSegment[]> segments_;
  bool segmentsValid_ = false;
  DecimalNumber cachedScaleX_;
  DecimalNumber cachedScaleY_;
  GeoPoint cachedOrigin_;
  int32_t errorCode_ = 0;
  uint8_t reportErrors_ = 1;
  uint8_t redrawPending_ = 1;
  uint8_t contentChanged_ = 1;
};
