// The construction, destruction and small answers of the figures that tie
// segments of equal length together and of the boxes that show a text in
// the view (a caption, a measurement, an expression, mathematics). What they
// draw, store and compute comes with the window that uses them.
#pragma once

#include <cstdint>
#include <vector>

#include "apps/geometry/figures/geo_curve_figure.h"
#include "apps/geometry/measure/geo_measure.h"
#include "apps/geometry/math/geo_rect.h"
#include "ui/ui_rect.h"

class ConstraintRecord;
class GeoBoxDecoration;
class GeoDocument;
class GeoFigureList;
class GeoViewTransform;
class MathNode;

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

// A text shown in the view, anchored to a point of the plane or fixed at a
// screen position: its caption, its own number format (-999 for none: the
// set-up's geometry format), its placement and the bounds its last drawing
// gave it.
class GeoTextBox : public GeoCurveFigure {
 public:
  static constexpr int32_t kNoFormat = -999;

  // What loading makes: fixed on screen.
  GeoTextBox();
  // A new box (or a copy) at the anchor: not fixed, no format, changed.
  explicit GeoTextBox(const GeoPoint& anchor);
  uint32_t TypeCode() const override { return 58; }
  int32_t KindCode() const override { return 16; }
  // The figure record and the anchor, the caption, format and digits, the
  // fixed flag and the screen position (each coordinate in 32 bits).
  void Save(DataStream& stream) override;
  void Load(DataStream& stream) override;
  // A plain text box with this one's words, name, caption, format as shown,
  // placement; once per copy.
  GeoFigure* CloneInto(GeoFigureList& list) override;
  // Boxes are always free.
  bool CreateDragger(ConstraintRecord** out, bool make) override;
  // flag 0: the empty rectangle at the anchor, true while the box follows
  // it; otherwise the bounds of the last drawing.
  bool GetBounds(GeoRect& rect, int32_t flag) const override;
  void Draw(GeoViewTransform& canvas) override;
  // The bounds and the rectangle overlap (each side widened by 1e-10).
  int32_t HitTest(const GeoRect& hitRect, int32_t flag) const override;
  // The highlight: the bounds inverted on the screen, then the marker.
  void DrawMark(GeoViewTransform& canvas, int32_t mode) override;
  void Snapshot() override;
  void SwapSnapshot() override;
  // The box's own pair when format is 0..2 and digits not negative; else,
  // with useDefault, the set-up's geometry format; else -999 twice.
  void GetNumberFormat(int32_t* kind, int32_t* digits, bool useDefault) const override;
  // 0..2 with digits >= 0 stored; (-999, -999) or format 3 resets; anything
  // else refused.
  bool SetNumberFormat(int32_t kind, int32_t digits) override;
  void ClearNumberFormat() override;
  bool IsScreenAnchored() const override { return anchored_ != 0; }
  void SetScreenAnchored(GeoViewTransform& canvas, bool anchored) override;
  void MoveScreenAnchor(int32_t dx, int32_t dy) override;

  // ---- the box family's own operations
  virtual MbString GetText() const { return text_; }
  virtual void SetText(const MbString& text) { text_ = text; }
  // Makes the shown text again from what the box shows; nothing here.
  virtual void RefreshValueText() {}
  // The small marker that ties the box to its anchor.
  virtual void DrawMarker(GeoViewTransform& canvas);
  // What is drawn: the caption here.
  virtual MbString GetShownText() const { return GetText(); }
  // The bounds hold the centre of the tap rectangle.
  virtual bool TapTest(const GeoRect& tapRect) const;
  // The other box's caption, format as shown and placement after the
  // figure base's copy.
  virtual void CopyDefinitionFrom(const GeoTextBox& other);

  const GeoRect& Bounds() const { return bounds_; }
  void SetBounds(const GeoRect& rect) { bounds_ = rect; }
  UiPoint ScreenPosition() const { return screenPosition_; }
  void SetScreenPosition(UiPoint p) { screenPosition_ = p; }

 protected:
  void DrawTextAt(GeoViewTransform& canvas, const MbString& text);

 private:
  MbString text_;
  MbString savedText_;
  GeoRect bounds_;
  uint8_t anchored_ = 1;
  uint8_t savedAnchored_ = 0;
  UiPoint screenPosition_;
  UiPoint savedScreenPosition_;
  int32_t format_ = kNoFormat;
  int32_t digits_ = kNoFormat;
  int32_t savedFormat_ = kNoFormat;
  int32_t savedDigits_ = kNoFormat;
};

// A box that shows a measurement of the document: its value text (after the
// caption) and the kind of angle decoration it will carry.
class GeoMeasureBox : public GeoTextBox {
 public:
  GeoMeasureBox() = default;
  // A new box of the measurement (shared) at the anchor, named "0".
  GeoMeasureBox(GeoMeasure* measure, int32_t decorationKind, const GeoPoint& anchor);
  // The value text first, then the measurement's reference.
  ~GeoMeasureBox() override;
  uint32_t TypeCode() const override { return 57; }
  int32_t KindCode() const override { return 15; }
  bool IsMeasureFigure() const override { return true; }
  // The text box's layout, then the measurement, the decoration kind and,
  // for kinds 1 and 2, the decoration's data. A measurement of no kind, or
  // one whose figures are not of its classes, fails the load with error 25.
  void Save(DataStream& stream) override;
  void Load(DataStream& stream) override;
  // Marked when the measurement depends on a marked figure.
  void PropagateDeleteMark() override;
  // A math text box at the anchor showing the box's text (for an angle
  // mark, its label's); none when the decoration says no.
  GeoFigure* CloneInto(GeoFigureList& list) override;
  // The decoration draws first; the box when it declines.
  void Draw(GeoViewTransform& canvas) override;
  void ClearCloneLink() override;
  GeoFigure* ParentAt(int32_t index) const override;
  // The value text from the measurement in the box's number format, or the
  // decoration's text.
  void RefreshValueText() override;
  void DrawMarker(GeoViewTransform& canvas) override;
  MbString GetShownText() const override { return expressionText_; }
  virtual void SetShownText(const MbString& text) { expressionText_ = text; }
  // The base copy, then the other's measurement and decoration kind.
  void CopyDefinitionFrom(const GeoTextBox& other) override;
  // With a decoration: its anchor-only answer, its bounds for the hit and
  // tap tests (empty bounds are never hit), its selection drawing, its
  // snapshot, and its caption.
  bool GetBounds(GeoRect& rect, int32_t flag) const override;
  int32_t HitTest(const GeoRect& hitRect, int32_t flag) const override;
  bool TapTest(const GeoRect& tapRect) const override;
  void DrawMark(GeoViewTransform& canvas, int32_t mode) override;
  void Snapshot() override;
  void SwapSnapshot() override;
  MbString GetText() const override;
  void SetText(const MbString& text) override;

  // The decoration of the kind, made (and attached) on first use; null for
  // kind 0.
  GeoBoxDecoration* Decoration() const;
  // Whether the decoration asks to be picked before other figures; false
  // without one.
  bool DecorationPreferred() const;
  // Whether the box is given a name: the decoration's answer, yes without.
  bool ShowsName() const;
  // The value with 12 digits (the animation table, the measurement dialogs).
  MbString ValueText12() const;
  GeoMeasure* Measurement() const { return measurement_.Get(); }
  void SetMeasurement(GeoMeasure* measure) { measurement_ = measure; }
  int32_t DecorationKind() const { return decorationKind_; }
  // The move of a drag: the decoration's when it takes it, else the anchor
  // to the end position.
  void MoveByDrag(const GeoPoint& end);
  // A total without its figure list gets the list (after loading).
  void AttachList(GeoFigureList* list);

 private:
  void DropDecoration();
  // Every decoration drops its links to the box.
  static void ForgetPartner(const GeoMeasureBox* gone);
  MeasureRef measurement_;
  MbString expressionText_;
  int32_t decorationKind_ = 0;
  mutable GeoBoxDecoration* decoration_ = nullptr;
};

// After a figure list is read: the measurement boxes of a total get the list,
// and a decoration's link to a box outside the list is dropped.
void GeoAttachTotalAreaLists(GeoFigureList& figures);

// One piece of an expression: literal text, or "@" and a box's name (with
// an "X" or "Y" for a coordinate) and the box it refers to.
struct GeoExprToken {
  MbString text;
  ShortRef reference;
  bool IsReference() const { return text.CharAt(0) == '@'; }
  // 'X', 'Y' or 0.
  uint16_t Coordinate() const;
  // The text without "@" and without the coordinate letter.
  MbString ReferenceName() const;
  GeoFigure* Referenced() const { return static_cast<GeoFigure*>(reference.Get()); }
};

// A box that shows the value of an expression over measurements and other
// expression boxes, evaluated by the algebra engine at each refresh.
class GeoExpressionBox : public GeoTextBox {
 public:
  GeoExpressionBox() = default;
  explicit GeoExpressionBox(const GeoPoint& anchor) : GeoTextBox(anchor) {}
  ~GeoExpressionBox() override;
  uint32_t TypeCode() const override { return 15; }
  int32_t KindCode() const override { return 16; }
  bool IsMeasureFigure() const override { return true; }
  // The text box's layout, then the tokens: a count, and per token its
  // text, a flag and the referenced box. A reference that is not a
  // measurement or expression box fails the load with error 25, and so does
  // one that closes a cycle (to a box whose own tokens are still being
  // read): the counted references of a cycle would never be let go.
  void Save(DataStream& stream) override;
  void Load(DataStream& stream) override;
  // Marked when a referenced box is.
  void PropagateDeleteMark() override;
  void Snapshot() override;
  void SwapSnapshot() override;
  void RefreshValueText() override { Evaluate(); }
  // A math text box at the anchor showing the box's text.
  GeoFigure* CloneInto(GeoFigureList& list) override;
  MbString GetShownText() const override { return result_; }
  void CopyDefinitionFrom(const GeoTextBox& other) override;

  // Parses, resolves and checks the text against the store's figures: -1 on
  // success (and for a text of spaces only, which changes nothing), else
  // the character position of the fault with *error set; the old
  // expression then stays.
  int32_t SetExpressionText(const MbString& text, GeoFigureStore* store, MbString* error);
  MbString ExpressionText() const;
  // The command pieces of the tokens, without the "approx(" frame.
  MbString CommandPieces() const;
  // "approx(" pieces ")", empty without pieces.
  MbString CommandText() const;
  // This box's name is the name, or an expression box it refers to (at any
  // depth) references it.
  bool ReferencesName(const MbString& name) const;
  // Evaluates the command text into the shown text (caption and result).
  void Evaluate();
  const std::vector<GeoExprToken>& Tokens() const { return tokens_[current_]; }

 private:
  // A chain of references deeper than the depth budget, or a walk longer
  // than the step budget, counts as a cycle: a stored file need not be
  // free of them, and shared references would otherwise multiply the work.
  MbString CommandPieces(int32_t depth, int32_t* steps) const;
  bool ReferencesName(const MbString& name, int32_t depth, int32_t* steps) const;
  bool Resolve(GeoExprToken& token, GeoFigureStore* store, MbString* error) const;
  MbString result_;
  // Set while the box's tokens are read.
  uint8_t loading_ = 0;
  int32_t current_ = 0;
  std::vector<GeoExprToken> tokens_[2];
  std::vector<GeoExprToken> saved_;
};

// "@" and the figure's name; empty without a figure.
MbString GeoExprReferenceText(const GeoFigure* figure);

// A box whose content is two-dimensional mathematics: a counted math node,
// shared with whoever set it, and a private copy of it taken at the last
// commit for undo.
class GeoMathTextBox : public GeoTextBox {
 public:
  // What loading makes: no content (the shared empty node).
  GeoMathTextBox() = default;
  // The box at the anchor showing the node (counted; null allowed).
  GeoMathTextBox(const GeoPoint& anchor, MathNode* content);
  // The box at the anchor with the source's text box part and a text node
  // of the source's shown text; without a source, no content.
  GeoMathTextBox(const GeoPoint& anchor, GeoTextBox* source);
  // The saved content, then the content.
  ~GeoMathTextBox() override;
  uint32_t TypeCode() const override { return 59; }
  int32_t KindCode() const override { return 16; }
  // The text box's layout, then the content node. A node that cannot be
  // read leaves the content null with the stream's error.
  void Save(DataStream& stream) override;
  void Load(DataStream& stream) override;
  // A box at the same anchor sharing the content, with this box's words
  // and name; once per copy.
  GeoFigure* CloneInto(GeoFigureList& list) override;
  // The node laid out with its top-left corner at the anchor; its extent
  // becomes the bounds.
  void Draw(GeoViewTransform& canvas) override;
  void Snapshot() override;
  void SwapSnapshot() override;
  // The text box's copy, then the other's content shared.
  void CopyDefinitionFrom(const GeoTextBox& other) override;

  // A new reference to the content.
  NodeRef ContentRef() const;
  // The content's linear text.
  MbString ContentText() const;
  // The content refers to the node (counted) from now on.
  void SetContent(MathNode* node);
  // The stored pointer (null reads as the shared empty node).
  MathNode* Content() const { return content_; }

 private:
  MathNode* content_ = nullptr;
  MathNode* savedContent_ = nullptr;
};

// The rectangle of the node's two stored corners; empty without a node.
UiRect MathNodeBoundsRect(const MathNode* node);
