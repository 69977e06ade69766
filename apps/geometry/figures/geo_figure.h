// GeoFigure: the base of every object of a geometry document: its state,
// attribute and flags words, label, undo copies, dependents and the virtual
// operations every figure class overrides in part.
#pragma once

#include <cstdint>

#include "apps/geometry/math/geo_line.h"
#include "apps/geometry/math/geo_point.h"
#include "apps/geometry/math/geo_rect.h"
#include "apps/geometry/math/geo_transform.h"
#include "numtext/decimal.h"
#include "ui/dep_node.h"
#include "ui/mb_string.h"

class ConstraintRecord;
class DataStream;
class GeoCurveFigure;
class GeoDocument;
class GeoFigureList;
class GeoSortedFigureList;
class GeoViewTransform;

// State word.
constexpr uint16_t kGeoStateGeometrySet = 0x0001;   // bit 0
constexpr uint16_t kGeoStateVisited = 0x0002;       // bit 1
constexpr uint16_t kGeoStateWeightMask = 0x003C;    // bits 2-5
constexpr int kGeoStateWeightShift = 2;
constexpr uint16_t kGeoStateSolved = 0x0100;        // bit 8
constexpr uint16_t kGeoStateDeleteMark = 0x0400;    // bit 10
constexpr uint16_t kGeoStateDeleteRequest = 0x0800; // bit 11
constexpr uint16_t kGeoStateTransient = 0x1000;     // bit 12
constexpr uint16_t kGeoStateUndoMask = 0xE000;      // bits 13-15
constexpr int kGeoStateUndoShift = 13;

// Undo states (state bits 13-15).
constexpr int kGeoUndoNormal = 0;
constexpr int kGeoUndoDeleted = 1;
constexpr int kGeoUndoCreated = 2;

// Attribute word.
constexpr uint16_t kGeoAttrDefined = 0x0004;      // bit 2
constexpr uint16_t kGeoAttrHighlighted = 0x0008;  // bit 3
constexpr uint16_t kGeoAttrLabelShown = 0x0020;   // bit 5
constexpr uint16_t kGeoAttrConstrained = 0x0040;  // bit 6
constexpr uint16_t kGeoAttrNotStored = 0x0180;    // bits 7-8
constexpr uint16_t kGeoAttrSelected = 0x0400;     // bit 10
constexpr uint16_t kGeoAttrCopyMark = 0x0800;     // bit 11
constexpr uint16_t kGeoAttrWidthMask = 0x7000;    // bits 12-14
constexpr int kGeoAttrWidthShift = 12;
constexpr uint16_t kGeoAttrVisible = 0x8000;      // bit 15

// Flags word.
constexpr uint16_t kGeoFlagMeasured = 0x0001;  // bit 0
constexpr uint16_t kGeoFlagFree = 0x0002;      // bit 1
constexpr uint16_t kGeoFlagMovable = 0x0004;   // bit 2
constexpr uint16_t kGeoFlagShaded = 0x0008;    // bit 3
constexpr uint16_t kGeoFlagStored = 0x000F;    // bits 0-3

// Bytes of a label, without its terminating zero.
constexpr int kGeoLabelBytes = 14;

// The deepest chain of parents that the walks over parents follow; figures
// built from outside data may chain far deeper, and the walks recurse.
constexpr int kGeoMaxParentDepth = 256;

// Counts one level of a walk over parents for as long as it lives; Ok()
// turns false past kGeoMaxParentDepth levels. One thread: the depth is a
// plain global.
class GeoParentDepthGuard {
 public:
  GeoParentDepthGuard() { ++depth_; }
  ~GeoParentDepthGuard() { --depth_; }
  GeoParentDepthGuard(const GeoParentDepthGuard&) = delete;
  GeoParentDepthGuard& operator=(const GeoParentDepthGuard&) = delete;
  bool Ok() const { return depth_ <= kGeoMaxParentDepth; }

 private:
  static int depth_;
};

// The figures are counted objects (DepNode): a figure list or a dependents
// list holds a counted reference (ShortRef) to each figure; a dependent
// keeps plain pointers to its parents, and a parent that goes first tells
// its dependents (ForgetParent). Deletion never frees at once: it sets the
// undo state to deleted, which hides the figure from every list walk.
// DepNode's changed flag is the figure's "changed" flag (SetChanged), its
// settled bit the set-dirty bit that every change of a value sets
// (SetSettled). DepNode::TypeCode is the figure's type code, the class id
// under which the stream saves it.
class GeoFigure : public DepNode {
 public:
  // State 9 (geometry set, weight 2), attributes 0x8044 (defined, bit 6,
  // visible), flags bit 2; empty labels; no dependents.
  GeoFigure();
  // Destroys the dependents list (releasing the dependents), after telling
  // each dependent that this parent goes.
  ~GeoFigure() override;

  // ---- the stream object's operations
  // The common record: type code, two bit groups, label.
  void Save(DataStream& stream) override;
  void Load(DataStream& stream) override;
  uint32_t TypeCode() const override { return 0; }

  // ---- the figure's own virtual operations, in their order
  virtual uint32_t DisplayCode() const { return TypeCode(); }
  virtual bool IsDefined() const { return (attributes_ & kGeoAttrDefined) != 0; }
  virtual bool IsSelected() const { return (attributes_ & kGeoAttrSelected) != 0; }
  virtual int32_t KindCode() const { return 0; }
  virtual int32_t ConstraintCode() const { return KindCode(); }
  virtual int32_t HasValue() const { return 0; }
  // Figures with parents take the delete mark when a parent has it.
  virtual void PropagateDeleteMark() {}
  // Figures with parents take the copy mark when every parent is selected
  // or copy-marked.
  virtual void PropagateCopyMark() {}
  // When marked: sets the delete request of the parents (some classes).
  virtual void RequestParentsDelete() {}
  // Unless marked: clears the delete request of the parents.
  virtual void KeepParents() {}
  // Copies attributes, flags and label into the saved copies.
  virtual void Snapshot();
  virtual void SetValue(const DecimalNumber& /*value*/) {}
  // Exchanges attributes, flags and label with the saved copies.
  virtual void SwapSnapshot();
  // Figures with parents remove themselves from their parents' dependents.
  virtual void Unlink() {}
  virtual void RequestSelfDelete() {}
  virtual void RebuildHelpers(GeoDocument* /*document*/) {}
  virtual void ClearHelpersDeleteRequest() {}
  // A new figure that is this one mapped by t (the document's image lookup
  // makes images with it); null in the classes that have no image.
  virtual GeoFigure* CreateImage(const GeoTransform& /*t*/) const { return nullptr; }
  // The copy of this figure in list, made once per pass (clone link).
  virtual GeoFigure* CloneInto(GeoFigureList& /*list*/) { return nullptr; }
  // Attaching to a document (new figures), and the fix-up after loading.
  virtual void LinkToParents(GeoDocument* /*document*/) {}
  virtual void LinkToParents() {}
  // Whether a dragger would be built for the present constraint total; with
  // make set it is built into *out (null where none is built yet).
  virtual bool CreateDragger(ConstraintRecord** /*out*/, bool /*make*/) { return false; }
  // Clears state bits 1 and 8 and recounts the constraint total: the
  // weights of the dependents that are not deleted, plus 2 when flags bit 0
  // or bit 1 is set. Answers the new total.
  virtual int32_t RecountConstraints();
  virtual bool IsSameAs(const GeoFigure* /*other*/) const { return false; }
  virtual DecimalNumber GetNumber() const { return GetCurveRecord().radius; }
  virtual GeoPoint GetPosition() const { return GeoPoint{}; }
  virtual GeoPoint GetDirection() const;
  virtual GeoLine GetLine() const { return GeoLine{}; }
  // (x, y, third number); (0, 0, 1) in the base.
  virtual GeoCircle GetCurveRecord() const { return GeoCircle{}; }
  virtual DecimalNumber GetValue() const { return DecimalNumber{}; }
  virtual void Transform(const GeoTransform& /*t*/) {}
  // The image of this figure under the transformation figure t, made through
  // the document; flag is handed on as the caller gives it.
  virtual void CopyTransformed(GeoDocument* /*document*/, GeoFigure* /*t*/, int32_t /*flag*/) {}
  // Stores into target this figure's value mapped by t (or its inverse).
  virtual void TransformInto(GeoFigure* /*target*/, const GeoTransform& /*t*/, int32_t /*inverse*/,
                             int32_t /*mode*/) {}
  virtual bool GetBounds(GeoRect& /*rect*/, int32_t /*flag*/) const { return false; }
  virtual void Draw(GeoViewTransform& /*canvas*/) {}
  // When defined and visible, and selected or highlighted: DrawMark (1).
  virtual void DrawSelection(GeoViewTransform& canvas);
  // Non-zero when the figure meets the pick rectangle.
  virtual int32_t HitTest(const GeoRect& /*hitRect*/, int32_t /*flag*/) const { return 0; }
  virtual int32_t HitTestChecked(const GeoRect& hitRect, int32_t flag) const { return HitTest(hitRect, flag); }
  virtual int32_t IsRelation() const { return 0; }
  virtual void PropagateSelection() {}
  virtual bool IsSelectable() const { return true; }
  virtual void DrawMark(GeoViewTransform& /*canvas*/, int32_t /*mode*/) {}
  virtual void DrawUnmarked(GeoViewTransform& canvas) { DrawMark(canvas, 0); }
  virtual MbString NameText() const { return GetLabel(); }
  virtual MbString SnapText() const { return MbString(); }
  virtual bool IsSameGeometry(const GeoFigure* /*other*/) const { return false; }
  virtual void CopyGeometryFrom(const GeoFigure* /*other*/) {}
  // The other figure's KindCode is this one's and flags bit 0 is clear.
  virtual bool SameKindAs(const GeoFigure* other) const;
  virtual bool HasParent(const GeoFigure* /*figure*/) const { return false; }
  virtual GeoCurveFigure* AsCurve() { return nullptr; }
  virtual void ClearCloneLink() { cloneLink_ = nullptr; }
  virtual GeoPoint PointAt(const DecimalNumber& /*t*/) const { return GeoPoint{}; }
  // The figure's point nearest to p, its parameter in *t where the class
  // has one.
  virtual GeoPoint NearestPoint(const GeoPoint& /*p*/, DecimalNumber* /*t*/) const { return GetPosition(); }
  virtual bool IsMeasureFigure() const { return false; }
  virtual void GetNumberFormat(int32_t* /*kind*/, int32_t* /*digits*/, bool /*useDefault*/) const {}
  virtual bool SetNumberFormat(int32_t /*kind*/, int32_t /*digits*/) { return false; }
  virtual void ClearNumberFormat() {}
  virtual bool IsScreenAnchored() const { return false; }
  virtual void SetScreenAnchored(GeoViewTransform& /*canvas*/, bool /*anchored*/) {}
  virtual void MoveScreenAnchor(int32_t /*dx*/, int32_t /*dy*/) {}

  // ---- our own additions (see apps/geometry/README.md)
  // The figures this one is built on (plain parents and counted ones), for
  // the checks of a loaded list: index 0, 1, ... until null.
  virtual GeoFigure* ParentAt(int32_t /*index*/) const { return nullptr; }
  // Told by a parent that is being destroyed: drop every plain pointer to it.
  virtual void ForgetParent(const GeoFigure* /*parent*/) {}
  // A transformation figure's current transformation into *out; false for
  // every other figure.
  virtual bool TransformRecord(GeoTransform* /*out*/) const { return false; }
  // Told by a construction record's Bind that the record uses constraint, a
  // constraint of this figure; nothing in the base.
  virtual void OnConstraintBound(GeoFigure* /*constraint*/) {}

  // ---- label and style
  MbString GetLabel() const { return MbString(label_); }
  // Keeps the whole characters that fit in 14 bytes.
  void SetLabel(const MbString& text);
  void SetLabel(const char* text);
  // Attribute bits 5 (label shown), 12-14 (width) and 15 (visible) from other.
  void CopyStyleFrom(const GeoFigure& other);

  // ---- dependents (a list sorted by KindCode, made on first use)
  void AddDependent(GeoFigure* figure);
  void RemoveDependent(GeoFigure* figure);
  // Walks of the dependents on the list's own cursor: not deleted, and for
  // the active ones not visited (state bit 1) either. No nesting on one list.
  GeoFigure* FirstDependent() const;
  GeoFigure* NextDependent() const;
  GeoFigure* FirstActiveDependent() const;
  GeoFigure* NextActiveDependent() const;
  GeoSortedFigureList* Dependents() const { return dependents_; }
  // The (x, y) of GetCurveRecord.
  GeoPoint GetCurveCentre() const { return GetCurveRecord().centre; }
  GeoFigure* FindDependentByKind(int32_t kind) const;
  // The first dependent relation of this type code whose other parent is
  // figure.
  GeoFigure* FindRelation(const GeoFigure* figure, uint32_t type) const;
  // The figure that joins this one to q: an arc or a straight figure tied
  // to both by relations of type 27; through a midpoint constraint (type
  // 44) whose third figure is this one or q the search starts again with
  // its first two figures, at most budget times, then answers null.
  GeoFigure* FindJoin(const GeoFigure* q, int32_t budget = kGeoMaxParentDepth) const;
  // A dependent relation of type 46 leads to a constraint of type 51 whose
  // second figure is f.
  bool HasOwningConstraintOn(const GeoFigure* f) const;
  // The type-40 lookup: among the dependents, the paired relation whose
  // partner's second parent is figure; that partner's first parent.
  GeoFigure* FindPairedFigure(const GeoFigure* figure) const;
  // The same over the active dependents, of any type.
  bool IsRelatedTo(const GeoFigure* figure) const;

  // ---- the words
  uint16_t State() const { return state_; }
  void SetState(uint16_t state) { state_ = state; }
  uint16_t Attributes() const { return attributes_; }
  void SetAttributes(uint16_t attributes) { attributes_ = attributes; }
  uint16_t Flags() const { return flags_; }
  void SetFlags(uint16_t flags) { flags_ = flags; }
  uint16_t SavedAttributes() const { return savedAttributes_; }
  uint16_t SavedFlags() const { return savedFlags_; }
  MbString SavedLabel() const { return MbString(savedLabel_); }
  void SetStateBits(uint16_t bits, bool on) { state_ = on ? (state_ | bits) : (state_ & ~bits); }
  void SetAttributeBits(uint16_t bits, bool on) { attributes_ = on ? (attributes_ | bits) : (attributes_ & ~bits); }
  void SetFlagBits(uint16_t bits, bool on) { flags_ = on ? (flags_ | bits) : (flags_ & ~bits); }
  int UndoState() const { return (state_ & kGeoStateUndoMask) >> kGeoStateUndoShift; }
  void SetUndoState(int undo) {
    state_ = static_cast<uint16_t>((state_ & ~kGeoStateUndoMask) | ((undo << kGeoStateUndoShift) & kGeoStateUndoMask));
  }
  bool IsDeleted() const { return UndoState() == kGeoUndoDeleted; }
  bool HasDeleteMark() const { return (state_ & kGeoStateDeleteMark) != 0; }
  bool HasDeleteRequest() const { return (state_ & kGeoStateDeleteRequest) != 0; }
  int ConstraintWeight() const { return (state_ & kGeoStateWeightMask) >> kGeoStateWeightShift; }
  void SetConstraintWeight(int weight) {
    state_ = static_cast<uint16_t>((state_ & ~kGeoStateWeightMask) |
                                   ((weight << kGeoStateWeightShift) & kGeoStateWeightMask));
  }
  // Attribute bits 12-14; 0 reads as 1 where it is drawn.
  int Width() const { return (attributes_ & kGeoAttrWidthMask) >> kGeoAttrWidthShift; }
  void SetWidth(int width) {
    attributes_ = static_cast<uint16_t>((attributes_ & ~kGeoAttrWidthMask) |
                                        ((width << kGeoAttrWidthShift) & kGeoAttrWidthMask));
  }
  bool IsVisible() const { return (attributes_ & kGeoAttrVisible) != 0; }
  bool LabelShown() const { return (attributes_ & kGeoAttrLabelShown) != 0; }
  // Attribute bit 2 and state bit 0 together: the figure has valid geometry.
  void SetValid(bool valid) {
    SetAttributeBits(kGeoAttrDefined, valid);
    SetStateBits(kGeoStateGeometrySet, valid);
  }
  int32_t ConstraintTotal() const { return constraintTotal_; }
  void SetConstraintTotal(int32_t total) { constraintTotal_ = total; }
  GeoFigure* CloneLink() const { return cloneLink_; }
  void SetCloneLink(GeoFigure* clone) { cloneLink_ = clone; }
  // State, attribute and flags words of other (what a clone receives).
  void CopyWordsFrom(const GeoFigure& other);
  // The last step of cloning: copy (null when it could not be made) receives this figure's
  // words, goes into list and is remembered as this figure's clone; null when it could not be
  // added (then it is freed).
  GeoFigure* AdoptClone(GeoFigure* copy, GeoFigureList& list);
  // The set-dirty bit: the figure must be recomputed and drawn again.
  void MarkDirty() { SetSettled(true); }

 private:
  int32_t constraintTotal_ = 0;
  GeoSortedFigureList* dependents_ = nullptr;
  uint16_t state_ = 0x0009;
  uint16_t attributes_ = 0x8044;
  uint16_t flags_ = kGeoFlagMovable;
  uint16_t savedAttributes_ = 0;
  uint16_t savedFlags_ = 0;
  char label_[kGeoLabelBytes + 1] = {};
  char savedLabel_[kGeoLabelBytes + 1] = {};
  GeoFigure* cloneLink_ = nullptr;
};
