// GeoDocument: one geometry construction: the figure store with its figures,
// constraints and update pass, the label manager, the animation, the current
// measurement, the view rectangle and the display options of the window; its
// stored layout; the factory of figures that tools use; the selection
// commands.
#pragma once

#include <cstdint>
#include <vector>

#include "apps/geometry/document/geo_animation.h"
#include "apps/geometry/document/geo_figure_store.h"
#include "apps/geometry/figures/geo_figure_list.h"
#include "apps/geometry/figures/geo_label_manager.h"
#include "apps/geometry/math/geo_rect.h"
#include "apps/geometry/measure/geo_figure_filter.h"
#include "apps/geometry/measure/geo_measure.h"
#include "math2d/widgets/app_document.h"
#include "numtext/decimal.h"
#include "ui/mb_string.h"

class ClipItem;
class DataStream;
class GeoClipData;
class GeoExpressionBox;
class GeoFigure;
class GeoMathTextBox;
class GeoMeasureBox;
class GeoPointFigure;
class NodeRef;

class GeoDocument : public AppDocument {
 public:
  static constexpr int kWindowNumber = 206;
  static constexpr int16_t kVersion = 5;
  static constexpr int kOptions = 5;

  // Grid step 1, options 1, 2 and 0 at 2, 1 and 5, the view -5..5 both
  // ways, attached objects saved, pick mask 0x1FF; then the options are
  // read from the set-up flags.
  GeoDocument();
  ~GeoDocument() override;
  GeoDocument(const GeoDocument&) = delete;
  GeoDocument& operator=(const GeoDocument&) = delete;

  // ---- the operations of the application document
  // The header (class code 206, version 5, the attached objects), then a
  // compressed section with the options, the view, the labels, the store and
  // the animation.
  void Save(DataStream& stream) override;
  // Reads what Save wrote after the class code; a version above 5 sets
  // error 1511 and nothing more is read; a failed stream leaves the store
  // empty.
  void Load(DataStream& stream) override;
  int ClassNumber() const override { return kWindowNumber; }
  int16_t Version() const override { return kVersion; }

  // ---- the document's own virtual operations, in their order
  virtual void BeginChange() { BeginEdit(); }
  // Registers the makers of the stored figure classes on the stream.
  virtual void CreateLoadFactory(DataStream& stream);
  virtual GeoFigure* CreatePoint(const DecimalNumber& x, const DecimalNumber& y);
  virtual GeoFigure* CreateLine(const DecimalNumber& a, const DecimalNumber& b, const DecimalNumber& c);
  virtual GeoFigure* CreateSegment(GeoFigure* first, GeoFigure* second);
  // Start, end, centre.
  virtual GeoFigure* CreateArc(GeoFigure* first, GeoFigure* second, GeoFigure* third);
  // Centre and a point on the rim.
  virtual GeoFigure* CreateCircle(GeoFigure* first, GeoFigure* second);
  virtual GeoFigure* CreateVector(GeoFigure* first, GeoFigure* second);
  virtual GeoFigure* CreateRay(GeoFigure* first, GeoFigure* second);
  // The figures a typed text describes, built into the store; true when
  // something was built.
  virtual bool CreateFromText(const MbString& text);
  virtual GeoFigure* CreateIncidence(GeoFigure* point, GeoFigure* figure);
  virtual GeoFigure* CreateTangency(GeoFigure* first, GeoFigure* second);
  virtual GeoFigure* CreateCurveTangency(GeoFigure* curve, GeoFigure* point, GeoFigure* line);
  virtual GeoFigure* CreatePointOnCurve(GeoFigure* point, GeoFigure* curve);
  virtual GeoFigure* CreateMidpoint(GeoFigure* first, GeoFigure* second, GeoFigure* third);
  virtual GeoFigure* CreatePerpendicularBisector(GeoFigure* first, GeoFigure* second);
  virtual GeoFigure* CreateAngleBisector(GeoFigure* first, GeoFigure* second, int32_t value);
  // A reflection in the figure's line added as a figure, with its binding
  // constraint (type code 41) added as an object; the reflection.
  virtual GeoFigure* CreateReflection(GeoFigure* figure);
  virtual GeoFigure* CreateConicThroughThree(GeoFigure* first, GeoFigure* second, GeoFigure* third);
  virtual GeoFigure* CreatePointAtParameter(GeoFigure* point, GeoFigure* curve);
  virtual GeoFigure* CreateConicWithMode(GeoFigure* first, GeoFigure* second, GeoFigure* third, int32_t mode);
  virtual GeoFigure* CreateConicOnTwo(GeoFigure* first, GeoFigure* second);

  // ---- options
  void ReadOptions();
  void ReloadRawOptions(bool force);
  void RestoreRawOptions();
  void WriteOptions();
  void WriteAxesMode();
  // The display format and digits that option 0 stands for; code 0 reads
  // set-up flags 0 and 1.
  void NumberFormat(int32_t* format, int32_t* digits) const;

  // ---- editing
  // Purges the animation's traces and commits the store.
  void BeginEdit();
  // The store's update: 0 success.
  int32_t EndEdit();
  // Clear All: links released, store cleared, names started afresh.
  void Clear();
  void Undo();
  // Records a change: the store is solved again at the next update and the
  // document counts a modification.
  void RecordChange(GeoFigure* figure);

  // ---- the selection
  bool SelectionBounds(GeoRect* rect, int32_t flag);
  // The images of the selected figures under the transformation figure t,
  // defined by the figure defining (which makes no image of itself); with
  // no current measurement every figure but defining is taken.
  void TransformSelection(GeoFigure* t, GeoFigure* defining);
  void SelectAll(bool on);
  void ShowNames(bool show, bool all);
  void HideSelection();
  void ShowAll();
  // +1 thicker, -1 thinner; of the selected figures or of all.
  void ChangeThickness(int32_t step, bool all);
  // How many selected (or all) figures carry a number, and whether all
  // their (format, digits) pairs agree; the first pair into the outs.
  int32_t QueryNumberFormat(bool all, bool* same, int32_t* format, int32_t* digits);
  bool ApplyNumberFormat(bool all, int32_t format, int32_t digits);
  // Freedom bit 3 of every selected figure; the count toggled.
  int32_t ToggleShading();
  // A polygon is shaded by standing in the store as a figure: when the
  // current measurement is a polygon, the stored polygon of its vertices is
  // deleted, or else the measured polygon is added, and the measurement's
  // shaded flag follows. False (nothing done) for any other measurement.
  bool TogglePolygonShading();
  void DeleteSelection();
  // Copies of the selected figures, of the figures that move with them and
  // of every constraint whose figures are all copied, in clip data that owns
  // them (Copy, Cut and duplicate); null when memory runs out.
  GeoClipData* CopySelection();
  // Clear Constraints.
  void ClearConstraints();
  // Replaces each relation by an incidence relation between its parents
  // (GeoRelation::CreateIncidenceRelation), then deletes the old ones; what
  // is no relation is skipped.
  void ReplaceRelations(const std::vector<GeoFigure*>& relations);

  // ---- editing from the pen (each step begins an edit; positions and
  // tolerances in model units)
  // With the grid on and t below the grid step: the nearest grid point;
  // otherwise each coordinate the short number within t of it.
  GeoPoint Snap(const GeoPoint& p, const DecimalNumber& t) const;
  // The point under the pen square of half size h around p, or a new point
  // at the snapped tap (named when label is set, size bits from size) bound
  // to the figure or the crossing under the pen. *created tells which.
  GeoFigure* PlacePoint(const GeoPoint& p, const DecimalNumber& h, const DecimalNumber& snapTolerance,
                        const DecimalNumber& hitTolerance, bool* created, bool label, int32_t size);
  GeoFigure* PlacePoint(const GeoPoint& p, const DecimalNumber& h, const DecimalNumber& snapTolerance,
                        const DecimalNumber& hitTolerance, bool label, int32_t size);
  // The Point tool's tap: one edit, a named point of size 1, the update.
  GeoFigure* PlacePointEdit(const GeoPoint& p, const DecimalNumber& h, const DecimalNumber& snapTolerance,
                            const DecimalNumber& hitTolerance);
  // Two taps: a segment (10), ray (11), vector (13) or circle (5) on the two
  // placed points; nothing when they are one point. The figure, else the
  // first point.
  GeoFigure* CreateFromTwoTaps(uint32_t type, const GeoPoint& a, const GeoPoint& b, const DecimalNumber& h,
                               const DecimalNumber& snapTolerance, const DecimalNumber& hitTolerance);
  // Two taps: a free line through both, each point bound to it.
  GeoFigure* CreateFreeLine(const GeoPoint& a, const GeoPoint& b, const DecimalNumber& h,
                            const DecimalNumber& snapTolerance, const DecimalNumber& hitTolerance);
  // Three taps: the arc on (second, third, first); an arc the update cannot
  // solve is built once more on a fresh third point. Null when an equal arc
  // exists.
  GeoFigure* CreateArcFromTaps(const GeoPoint& a, const GeoPoint& b, const GeoPoint& c, const DecimalNumber& h,
                               const DecimalNumber& snapTolerance, const DecimalNumber& hitTolerance);
  // Three taps: the centre conic through the first two placed points and a
  // fresh point at the third tap.
  GeoFigure* CreateConicFromTaps(const GeoPoint& a, const GeoPoint& b, const GeoPoint& c, const DecimalNumber& h,
                                 const DecimalNumber& snapTolerance, const DecimalNumber& hitTolerance);
  // Three taps and a mode: the focus conic (61).
  GeoFigure* CreateFocusConicFromTaps(const GeoPoint& a, const GeoPoint& b, const GeoPoint& c, int32_t mode,
                                      const DecimalNumber& h, const DecimalNumber& snapTolerance,
                                      const DecimalNumber& hitTolerance);
  // The free line of the first two taps, then the conic on it and the third.
  GeoFigure* CreateConicOnLineFromTaps(const GeoPoint& a, const GeoPoint& b, const GeoPoint& c,
                                       const DecimalNumber& h, const DecimalNumber& snapTolerance,
                                       const DecimalNumber& hitTolerance);
  // The tangent line of a curve at a new point bound to it near p.
  GeoFigure* CreateCurveTangentAt(GeoFigure* curve, const GeoPoint& p, const DecimalNumber& tolerance);
  // The tangent line of a circle-like figure at its point p.
  GeoFigure* CreateTangentLineAt(GeoFigure* figure, GeoFigure* point);
  // A labelled point exactly at p, then its tangent line on figure.
  GeoFigure* CreatePointAndTangent(GeoFigure* figure, const GeoPoint& p);
  // The selection moved from start to end (the end snapped); a move the
  // update cannot solve is undone. True when something moved.
  bool MoveSelection(const GeoPoint& start, const GeoPoint& end, const DecimalNumber& tolerance);
  // The selection moved by v as it is (no snap); a failed update undone.
  bool MoveSelectionBy(const GeoPoint& v);
  // One point dragged by v (snapped): a point held fast by its constraints
  // takes the whole construction with it unless something is pinned.
  void DragPoint(GeoFigure* point, const GeoPoint& v, const DecimalNumber& tolerance);
  // Copies of figures added to the store, translated by offset when they
  // came from this document; names handed out afresh.
  void PasteFigures(GeoFigureList& figures, bool sameDocument, const GeoPoint& offset);
  // The clipboard's content pasted (nothing without an item or when it
  // offers format 12), by the first format it offers: figures (4) as
  // PasteFigures; an expression (1) or a text (0) as the figures it
  // describes, else as a math text box at the view's top-left corner plus
  // offset. The box made, or null.
  GeoFigure* PasteClip(const ClipItem* clip, const GeoPoint& offset, const GeoRect& view);
  // PasteClip with a view of four zeros: a box lands at offset itself.
  GeoFigure* PasteClipAt(const ClipItem* clip, const GeoPoint& offset);
  // Copies of the selection pasted, translated by the snapped tap.
  void DuplicateAt(const GeoPoint& tap, const DecimalNumber& tolerance);

  // ---- expression figures (one edit begun; the store is not updated)
  // A math text box at the position showing a copy of the node, or of a
  // text node of the text.
  GeoMathTextBox* CreateExpressionFigure(const NodeRef& node, const GeoPoint& at);
  GeoMathTextBox* CreateExpressionFigure(const MbString& text, const GeoPoint& at);
  // A math text box at the position showing the printed value of a
  // main-memory variable, named after it; null when a figure of the
  // document already bears that name or the engine prints no value.
  GeoMathTextBox* CreateVariableFigure(const MbString& folder, const MbString& name, const GeoPoint& at);
  // An expression box at the position, named (category 8), captioned
  // "EXPR=".
  GeoExpressionBox* CreateExpressionBox(const GeoPoint& at);

  // ---- measurement boxes
  // A box of the current measurement at the position (none without one):
  // an edit begun when asked, the view shown when it is not 0, a name of
  // category 8 for a numeric or point-valued measurement whose box shows
  // names, the caption, then the box added and the store updated.
  GeoMeasureBox* CreateMeasureBox(const GeoPoint& position, int32_t decorationKind, MeasureView view,
                                  const MbString& caption, bool beginEdit);
  // The angle-mark pair of the current measurement when it measures two
  // lines or two segments: the mark box (one edit with the label box), then
  // the label box, each linked to the other. The mark box; null when the
  // measurement is of another kind or either box cannot be made (then
  // neither stays).
  GeoMeasureBox* CreateAttachedAngle(const GeoPoint& position);

  // ---- filters and the current measurement
  // A filter over the figure list with the pick mask as its class mask.
  GeoFilterHandle CreatePicker();
  // The current measurement chosen anew from the selection (none possible).
  void RefreshMeasurement();
  // The filter queries, each through a filter made for the call.
  int32_t CountSelected(GeoFigure** first, GeoFigure** second);
  int32_t PickPair(const GeoRect& penArea, int32_t tolerance, GeoFigure** first, GeoFigure** second);
  GeoFigure* PickAt(const GeoRect& penArea, int32_t tolerance);
  void SetPickMask(int32_t mask) { pickMask_ = mask; }

  // ---- parts
  GeoFigureStore& Store() { return store_; }
  GeoFigureList& Figures() { return store_.Figures(); }
  GeoLabelManager& Labels() { return labels_; }
  GeoAnimation& Animation() { return animation_; }
  MeasureRef& CurrentMeasure() { return measurement_; }
  const GeoRect& ViewRect() const { return view_; }
  void SetViewRect(const GeoRect& r) { view_ = r; }
  const DecimalNumber& GridStep() const { return gridStep_; }
  int32_t GridOn() const { return gridOn_; }
  void SetGridOn(bool on) { gridOn_ = on ? 1 : 0; }
  int32_t AxesMode() const { return axesMode_; }
  void SetAxesMode(int32_t mode) { axesMode_ = mode == 1 || mode == 2 ? mode : 0; }
  int32_t Option1() const { return option1_; }
  int32_t Option2() const { return option2_; }
  int32_t NumberFormatCode() const { return numberFormat_; }
  bool OptionsLoaded() const { return optionsLoaded_ != 0; }
  uint8_t RawOption(int index) const { return index >= 0 && index < kOptions ? rawOptions_[index] : 0; }
  bool SaveAttached() const { return saveAttached_ != 0; }
  void SetSaveAttached(bool on) { saveAttached_ = on ? 1 : 0; }
  int32_t PickMask() const { return pickMask_; }

 private:
  GeoFigureStore store_;
  GeoLabelManager labels_;
  GeoAnimation animation_;
  MeasureRef measurement_;
  DecimalNumber gridStep_;
  int32_t gridOn_ = 0;
  int32_t axesMode_ = 0;
  int32_t option1_ = 2;
  int32_t option2_ = 1;
  int32_t numberFormat_ = 5;
  uint8_t optionsLoaded_ = 0;
  uint8_t rawOptions_[kOptions] = {};
  GeoRect view_;
  uint8_t saveAttached_ = 1;
  int32_t pickMask_ = 0x1FF;

  bool MoveSelected(const GeoPoint& v);
};
