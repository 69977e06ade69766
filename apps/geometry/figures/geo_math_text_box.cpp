// The math text box: its shared content node and the private undo copy, the
// drawing through the node's layout, the copies and the stored node.
#include <new>
#include <utility>

#include "apps/geometry/figures/geo_box_figures.h"
#include "apps/geometry/figures/geo_figure_list.h"
#include "apps/geometry/measure/geo_angle_mark.h"
#include "apps/geometry/plots/geo_view_transform.h"
#include "math2d/nodes/math_node.h"
#include "math2d/nodes/text_node.h"
#include "ui/data_stream.h"
#include "ui/ui_object.h"

namespace {

// A private copy of the node (the shared empty node for null), uncounted.
MathNode* PrivateCopy(const MathNode* node) {
  // Reading null as the empty node means a snapshot of a box without content still yields a node,
  // so null content comes back from an undo as an empty node.
  const MathNode* from = node ? node : NodeRef::EmptyNode();
  return from ? from->Clone() : nullptr;
}

}  // namespace

UiRect MathNodeBoundsRect(const MathNode* node) { return node ? node->bounds : UiRect{}; }

// The node is taken as passed, with no Clone call, so a box made by CloneInto refers to the same
// node as its source. The private copies are made only for the undo state.
GeoMathTextBox::GeoMathTextBox(const GeoPoint& anchor, MathNode* content) : GeoTextBox(anchor) {
  AssignNodeRaw(&content_, content);
}

// A null source leaves the box with its position and no content. The refresh must come before
// GetShownText, so that the text node holds the refreshed value. CopyDefinitionFrom runs first
// because for a math source it also assigns the content, which the text node then replaces.
GeoMathTextBox::GeoMathTextBox(const GeoPoint& anchor, GeoTextBox* source) : GeoTextBox(anchor) {
  if (!source) return;
  CopyDefinitionFrom(*source);
  source->RefreshValueText();
  AssignNodeRaw(&content_, new (std::nothrow) TextNode(source->GetShownText()));
}

GeoMathTextBox::~GeoMathTextBox() {
  ReleaseNodeRaw(savedContent_);
  savedContent_ = nullptr;
  ReleaseNodeRaw(content_);
  content_ = nullptr;
}

void GeoMathTextBox::Save(DataStream& stream) {
  GeoTextBox::Save(stream);
  // A node is written even when the box has none, because Load reads one after the base part every
  // time.
  MathNode* node = content_ ? content_ : NodeRef::EmptyNode();
  node->SaveNode(&stream);
}

void GeoMathTextBox::Load(DataStream& stream) {
  GeoTextBox::Load(stream);
  if (stream.Failed()) return;
  AssignNodeRaw(&content_, new (std::nothrow) TextNode(MbString()));
  MathNode* read = MathNode::LoadNodeChecked(&stream);
  if (!read || stream.Failed()) {
    // A damaged node leaves no content; it reads as the shared empty node.
    if (read) {
      // A node returned along with a failed stream becomes the content first, so the release below
      // disposes of it too.
      AssignNodeRaw(&content_, read);
    }
    ReleaseNodeRaw(content_);
    content_ = nullptr;
    return;
  }
  AssignNodeRaw(&content_, read);
}

GeoFigure* GeoMathTextBox::CloneInto(GeoFigureList& list) {
  if (CloneLink()) return CloneLink();
  auto* copy = new (std::nothrow) GeoMathTextBox(GetPosition(), content_);
  if (!copy) return nullptr;
  copy->SetLabel(GetLabel());
  return AdoptClone(copy, list);
}

void GeoMathTextBox::Draw(GeoViewTransform& canvas) {
  if (!IsDefined() || !IsVisible()) return;
  UiObject* target = canvas.Target();
  if (!target) return;
  if (IsScreenAnchored()) {
    // A screen-anchored box keeps its place in the view: its document position is worked out again
    // from the screen position at each draw, and the box is marked changed only when the two
    // differ.
    const GeoPoint anchor = canvas.PointFromScreen(ScreenPosition());
    if (!GeoPointEqual(anchor, GetPosition())) {
      SetPointValue(anchor.x, anchor.y);
      SetChanged(1);
    }
  }
  MathNode* node = content_ ? content_ : NodeRef::EmptyNode();
  if (!node) return;
  node->Measure(target);
  // The node may be shared with other boxes, so its place after measuring is remembered and
  // restored at the end.
  const UiPoint home{node->bounds.left, node->bounds.top};
  node->MoveTo(canvas.PointToScreen(GetPosition()));
  node->Draw(target, 0);
  // The box's bounds must be taken while the node still stands at its drawn place, before it moves
  // home.
  SetBounds(canvas.RectFromScreen(MathNodeBoundsRect(node)));
  node->MoveTo(home);
}

void GeoMathTextBox::Snapshot() {
  MathNode* copy = PrivateCopy(content_);
  AssignNodeRaw(&savedContent_, copy);
  GeoTextBox::Snapshot();
}

void GeoMathTextBox::SwapSnapshot() {
  // Both copies are made before either field is assigned, since the assignment may drop the node
  // that the other copy needs. Without an earlier snapshot the content becomes null.
  MathNode* toContent = savedContent_ ? PrivateCopy(savedContent_) : nullptr;
  MathNode* toSaved = PrivateCopy(content_);
  AssignNodeRaw(&content_, toContent);
  if (!toContent) {
    ReleaseNodeRaw(content_);
    content_ = nullptr;
  }
  AssignNodeRaw(&savedContent_, toSaved);
  GeoTextBox::SwapSnapshot();
}

void GeoMathTextBox::CopyDefinitionFrom(const GeoTextBox& other) {
  GeoTextBox::CopyDefinitionFrom(other);
  // Only another math text box hands over its node; with any other source the present content
  // stays.
  if (const auto* box = dynamic_cast<const GeoMathTextBox*>(&other)) AssignNodeRaw(&content_, box->content_);
}

NodeRef GeoMathTextBox::ContentRef() const { return NodeRef(content_); }

MbString GeoMathTextBox::ContentText() const {
  MathNode* node = content_ ? content_ : NodeRef::EmptyNode();
  return node ? node->ToLinearText(nullptr) : MbString();
}

void GeoMathTextBox::SetContent(MathNode* node) {
  AssignNodeRaw(&content_, node);
  SetChanged(1);
}

// ---- the other boxes copied as math text boxes -------------------------------------------

GeoFigure* GeoMeasureBox::CloneInto(GeoFigureList& list) {
  if (CloneLink()) return CloneLink();
  GeoBoxDecoration* d = Decoration();
  if (d && !d->CanMakeFigure(this)) return nullptr;
  GeoTextBox* source = this;
  // A decoration of kind 1 with a first link supplies the text from the linked box, while the copy
  // still stands at this box's position.
  if (d && d->Kind() == 1 && d->Link(0)) source = d->Link(0);
  return AdoptClone(new (std::nothrow) GeoMathTextBox(GetPosition(), source), list);
}

GeoFigure* GeoExpressionBox::CloneInto(GeoFigureList& list) {
  if (CloneLink()) return CloneLink();
  // The copy holds the refreshed text as a plain text node, not the expression itself.
  return AdoptClone(new (std::nothrow) GeoMathTextBox(GetPosition(), this), list);
}
