// The drawing tools: points, the two-tap figures, arcs, ellipses and conics,
// polygons and the special shapes. The rubber band is drawn in exclusive-or,
// hidden before and shown after every change of the points.
#include "apps/geometry/tools/geo_pen_tools.h"

#include <cmath>
#include <cstdlib>

#include "apps/geometry/document/geo_document.h"
#include "apps/geometry/figures/geo_figure.h"
#include "apps/geometry/figures/geo_line_figures.h"
#include "apps/geometry/figures/geo_point_figure.h"
#include "apps/geometry/plots/geo_view_transform.h"
#include "apps/geometry/tools/geo_shape_generators.h"
#include "apps/geometry/window/geo_canvas.h"
#include "apps/geometry/window/geo_window.h"
#include "numtext/decimal_value.h"
#include "ui/object_manager.h"
#include "ui/ui_screen.h"
#include "ui/ui_system.h"

namespace {

// Turns taps and drags on the canvas into document figures. Each drawing tool layers its work on
// the drag tracker: the common base adds hover and snap prompts, the two-tap tool counts steps and
// calls the virtual Complete, and the arc and three-tap tools return false from it to ask for one
// more tap. DrawShape reads the step and the stored points, so a shape must be hidden before these
// change and shown after. The two-tap family makes the canvas the input owner at the second tap
// and gives it up when the figure ends or is dropped.
PaneEvent PenEventAt(int32_t kind, uint32_t packed) { return PaneEvent{kind, 0, packed}; }

}  // namespace

// ---- GeoTool -------------------------------------------------------------------

GeoCanvas* GeoTool::Canvas() const { return dynamic_cast<GeoCanvas*>(Pane()); }

// The window is not copied here; each Clone passes it to the new tool's constructor.
void GeoTool::CopyBase(const GeoTool& other) {
  CopyTrack(other);
  SetPane(other.Pane());
}

void GeoTool::XorLine(UiPoint from, UiPoint to) const {
  if (ToolPane* pane = Pane()) pane->DrawLine(from, to, false);
}

// A small cross: at (10, 10) the strokes run from (8, 10) to (12, 10) and from (10, 8) to (10,
// 12).
void GeoTool::XorMarker(UiPoint p) const {
  XorLine(UiPoint{UiClamp16(p.x - 2), p.y}, UiPoint{UiClamp16(p.x + 2), p.y});
  XorLine(UiPoint{p.x, UiClamp16(p.y - 2)}, UiPoint{p.x, UiClamp16(p.y + 2)});
}

void GeoTool::XorCircle(UiPoint centre, int radius) const {
  if (ToolPane* pane = Pane()) pane->DrawCircle(centre, radius, false);
}

// The distance is rounded up, in double so the squares cannot overflow: an offset of (3, 4) gives
// 5 and (2, 2) gives 3. A squared distance of 3 or less, such as (1, 1), gives the minimum of 2.
int GeoTool::RubberRadius(UiPoint centre, UiPoint p) {
  const double dx = static_cast<double>(p.x) - centre.x, dy = static_cast<double>(p.y) - centre.y;
  const double d2 = dx * dx + dy * dy;
  return d2 > 3 ? static_cast<int>(std::ceil(std::sqrt(d2))) : 2;
}

// Tests the same conditions as PopInputOwner, so a missing manager or pane skips both halves of
// the pair.
void GeoTool::PushInputOwner() const {
  if (ObjectManager* om = UiGetObjectManager(); om && Pane()) om->PushInputOwner(Pane());
}

void GeoTool::PopInputOwner() const {
  if (ObjectManager* om = UiGetObjectManager(); om && Pane()) om->PopInputOwner(Pane());
}

void GeoTool::PenDown(const PaneEvent& e) {
  PaneDragTracker::PenDown(e);
  window_->ResetHover();
  window_->HoverAt(e.Point());
  window_->ShowSnapPrompt(e.Point());
}

void GeoTool::PenUp(const PaneEvent& e) {
  PaneDragTracker::PenUp(e);
  window_->HoverAt(e.Point());
  window_->ClearStatus();
}

void GeoTool::PenMove(const PaneEvent& e) {
  PaneDragTracker::PenMove(e);
  window_->HoverAt(e.Point());
  window_->ShowSnapPrompt(e.Point());
}

// The qualified call goes straight to the tracker, past the tools' own PenUp, so the drag ends
// without creating a figure.
void GeoTool::PenEnter(uint32_t point) { PaneDragTracker::PenUp(PenEventAt(kPanePenUp, point)); }

void GeoTool::PenLeave(uint32_t point) { PaneDragTracker::PenUp(PenEventAt(kPanePenUp, point)); }

// ---- two taps ---------------------------------------------------------------------

void GeoTwoPointTool::CopyTwoPoint(const GeoTwoPointTool& other) {
  CopyBase(other);
  step_ = other.step_;
  kind_ = other.kind_;
  first_ = other.first_;
}

void GeoTwoPointTool::EndFigure() {
  step_ = -1;
  PopInputOwner();
}

void GeoTwoPointTool::PenDown(const PaneEvent& e) {
  // A pen-down inside a running drag must not advance the step.
  if (Active()) return;
  if (step_ == 0) {
    // Erases the marker left by the first tap. This has to come before step_ becomes 1, since
    // DrawShape would then draw a line or circle instead of the marker.
    Hide();
    step_ = 1;
    PushInputOwner();
  } else {
    step_ = 0;
  }
  GeoTool::PenDown(e);
}

void GeoTwoPointTool::PenUp(const PaneEvent& e) {
  if (!Active()) return;
  GeoTool::PenUp(e);
  Window()->ClearStatus();
  if (step_ == 0) {
    // The marker is drawn again after the drag and stays until the second tap hides it.
    Show();
    Window()->ResetHover();
    first_ = Current();
  } else if (step_ == 1) {
    // False means that the figure needs another tap: step_ stays 1, the canvas remains the input
    // owner and the part built so far is shown.
    if (Complete(first_, e.Point())) {
      EndFigure();
    } else {
      Show();
    }
  }
}

// The figure is abandoned; whatever of it is on the screen goes, and the
// canvas stops holding the pen (it would otherwise keep every later tap).
void GeoTwoPointTool::PenLeave(uint32_t point) {
  if (Active()) {
    PaneDragTracker::PenUp(PenEventAt(kPanePenUp, point));
  } else if (step_ >= 0) {
    Hide();
  }
  // Only the second tap pushed the owner, so only step 1 pops it; the test must come before step_
  // is reset.
  if (step_ == 1) PopInputOwner();
  step_ = -1;
}

int GeoTwoPointTool::Character(const PaneEvent&) { return step_ == 0 || step_ == 1 ? 1 : 0; }

int GeoTwoPointTool::Key(const PaneEvent&) { return step_ == 0 || step_ == 1 ? 1 : 0; }

bool GeoTwoPointTool::Complete(UiPoint, UiPoint) { return true; }

// ---- point ----------------------------------------------------------------------------

void GeoPointTool::PenUp(const PaneEvent& e) {
  if (!Active()) return;
  GeoTool::PenUp(e);
  Window()->CreatePointAt(e.Point(), true);
}

void GeoPointTool::DrawShape() { XorMarker(Current()); }

PenTool* GeoPointTool::Clone() const {
  auto* copy = new GeoPointTool(Window());
  copy->CopyBase(*this);
  return copy;
}

// ---- segment, line, ray, vector -----------------------------------------------------

void GeoLineTool::PenDown(const PaneEvent& e) {
  if (!Active()) Window()->BeginEdit();
  GeoTwoPointTool::PenDown(e);
}

void GeoLineTool::DrawShape() {
  if (step_ == 0) XorMarker(Current());
  if (step_ == 1) XorLine(FirstPoint(), Current());
}

bool GeoLineTool::Complete(UiPoint first, UiPoint second) {
  Window()->CreateTwoPointFigure(first, second, FigureKind());
  return true;
}

PenTool* GeoLineTool::Clone() const {
  // The kind goes through the constructor as well; CopyTwoPoint then carries over a half-built
  // figure, so the clone goes on from the same step.
  auto* copy = new GeoLineTool(Window(), FigureKind());
  copy->CopyTwoPoint(*this);
  return copy;
}

// ---- circle ----------------------------------------------------------------------------

void GeoCircleTool::PenDown(const PaneEvent& e) {
  if (!Active()) Window()->BeginEdit();
  GeoTwoPointTool::PenDown(e);
}

void GeoCircleTool::DrawShape() {
  if (step_ == 0) XorMarker(Current());
  if (step_ != 1) return;
  XorCircle(FirstPoint(), RubberRadius(FirstPoint(), Current()));
  // Keeps the centre visible while the circle follows the pen.
  XorMarker(FirstPoint());
}

bool GeoCircleTool::Complete(UiPoint first, UiPoint second) {
  Window()->CreateCircle(first, second);
  return true;
}

PenTool* GeoCircleTool::Clone() const {
  auto* copy = new GeoCircleTool(Window());
  copy->CopyTwoPoint(*this);
  return copy;
}

// ---- arc ----------------------------------------------------------------------------------

void GeoArcTool::PenDown(const PaneEvent& e) {
  if (Active()) return;
  Window()->BeginEdit();
  if (!secondSet_) {
    GeoTwoPointTool::PenDown(e);
    return;
  }
  // The third tap bypasses the two-point PenDown, which would take step_ from 1 back to 0.
  Show();
  PaneDragTracker::PenDown(e);
  Window()->ShowSnapPrompt(e.Point());
}

void GeoArcTool::PenMove(const PaneEvent& e) {
  if (!secondSet_) {
    GeoTool::PenMove(e);
    return;
  }
  PaneDragTracker::PenMove(e);
  Window()->ShowSnapPrompt(e.Point());
}

void GeoArcTool::PenUp(const PaneEvent& e) {
  if (!secondSet_) {
    GeoTwoPointTool::PenUp(e);
    return;
  }
  if (!Active()) return;
  PaneDragTracker::PenUp(e);
  // FirstPoint() is still the centre. The result can be ignored, because with secondSet_ set
  // Complete creates the arc and returns true.
  Complete(FirstPoint(), e.Point());
  EndFigure();
  Window()->ClearStatus();
}

void GeoArcTool::PenLeave(uint32_t point) {
  // The base goes first: its Hide calls for the shape on the screen, and DrawShape needs
  // secondSet_ to draw that same shape again.
  GeoTwoPointTool::PenLeave(point);
  secondSet_ = 0;
}

void GeoArcTool::DrawShape() {
  if (!secondSet_) {
    if (step_ == 0) XorMarker(Current());
    if (step_ == 1) {
      XorCircle(FirstPoint(), RubberRadius(FirstPoint(), Current()));
      XorMarker(FirstPoint());
    }
    return;
  }
  // The radius is fixed by the second tap; only the line to the current point still follows the
  // pen.
  XorCircle(FirstPoint(), RubberRadius(FirstPoint(), second_));
  XorLine(FirstPoint(), second_);
  XorLine(FirstPoint(), Current());
}

bool GeoArcTool::Complete(UiPoint first, UiPoint second) {
  // Called twice per arc. The first call stores the start point and returns false to keep the
  // figure open; the second creates the arc from centre, start and end and clears the flag for the
  // next one.
  if (!secondSet_) {
    second_ = second;
    secondSet_ = 1;
    return false;
  }
  Window()->CreateArc(first, second_, second);
  secondSet_ = 0;
  return true;
}

PenTool* GeoArcTool::Clone() const {
  auto* copy = new GeoArcTool(Window());
  copy->CopyTwoPoint(*this);
  copy->secondSet_ = secondSet_;
  copy->second_ = second_;
  return copy;
}

// ---- ellipse and conics -------------------------------------------------------------------

void GeoThreeTapTool::CopyThreeTap(const GeoThreeTapTool& other) {
  CopyTwoPoint(other);
  stage_ = other.stage_;
  p1_ = other.p1_;
  p2_ = other.p2_;
  p3_ = other.p3_;
  m1_ = other.m1_;
  m2_ = other.m2_;
}

// Keeps both taps twice: in canvas pixels for the rubber band and in model coordinates for the
// figure. Stage 1 then routes the next pen events to the third-point code, while false leaves the
// base at step 1 with the input owner held.
bool GeoThreeTapTool::Complete(UiPoint first, UiPoint second) {
  p1_ = first;
  p2_ = second;
  m1_ = Window()->CanvasToModel(first);
  m2_ = Window()->CanvasToModel(second);
  stage_ = 1;
  return false;
}

void GeoThreeTapTool::PenDown(const PaneEvent& e) {
  if (stage_ == 0) {
    if (!Active()) Window()->BeginEdit();
    GeoTwoPointTool::PenDown(e);
    return;
  }
  if (stage_ != 1) return;
  // Erases the stage 1 segment; once stage_ is 2 DrawShape would draw DrawStage's shape instead.
  Hide();
  p3_ = ThirdPoint(e.Point());
  stage_ = 2;
  Show();
  Window()->ShowSnapPrompt(e.Point());
}

void GeoThreeTapTool::PenMove(const PaneEvent& e) {
  if (stage_ == 0) {
    GeoTool::PenMove(e);
    return;
  }
  if (stage_ != 2) return;
  const UiPoint q = ThirdPoint(e.Point());
  // Redraws only when the third point lands on another pixel. For the ellipse many pen positions
  // project to the same one.
  if (q.x != p3_.x || q.y != p3_.y) {
    Hide();
    p3_ = q;
    Show();
  }
  Window()->ShowSnapPrompt(e.Point());
}

void GeoThreeTapTool::PenUp(const PaneEvent& e) {
  if (stage_ == 0) {
    GeoTwoPointTool::PenUp(e);
    return;
  }
  if (stage_ != 2) return;
  // Must run while stage_ is still 2, so that the shape erased is the one DrawStage drew.
  Hide();
  stage_ = 0;
  Create();
  // The third tap starts no tracker drag, so this normally returns at once and EndFigure does the
  // closing: step -1 and the one pop that matches the second tap's push.
  GeoTwoPointTool::PenUp(e);
  EndFigure();
  Window()->ClearStatus();
}

void GeoThreeTapTool::PenLeave(uint32_t point) {
  // From the second tap on, the shape on the screen depends on stage_, so it is hidden before the
  // reset. Stage 0 is left to the two-point code.
  if (stage_ != 0) {
    Hide();
    stage_ = 0;
    if (step_ == 1) PopInputOwner();
    step_ = -1;
    return;
  }
  GeoTwoPointTool::PenLeave(point);
}

void GeoThreeTapTool::DrawShape() {
  if (stage_ == 2) {
    DrawStage();
    return;
  }
  if (stage_ == 1) {
    XorLine(p1_, p2_);
    return;
  }
  if (step_ == 0) XorMarker(Current());
  if (step_ == 1) XorLine(FirstPoint(), Current());
}

bool GeoEllipseTool::Complete(UiPoint first, UiPoint second) {
  // The base call comes first because it fills m1_ and m2_, which the axis is taken from.
  GeoThreeTapTool::Complete(first, second);
  const GeoPoint axis = GeoPointSubtract(m2_, m1_);
  GeoPoint turned;
  // A quarter turn of the first axis: (3, 4) becomes (-4, 3), and its unit vector is (-0.8, 0.6).
  turned.SetXY(DecNegated(axis.y), axis.x);
  if (turned.x == DecimalNumber(0) && turned.y == DecimalNumber(0)) {
    // Two taps on the same place give a zero vector, which has no direction, so the x direction
    // stands in.
    unit_.SetXY(DecimalNumber(1), DecimalNumber(0));
  } else {
    unit_ = turned.Unit();
  }
  return false;
}

// Projects the pen onto the line through the centre at right angles to the first axis. With the
// centre at (0, 0) and unit_ (-0.8, 0.6), a pen at (0, 5) has dot product 3 and gives (-2.4, 1.8).
UiPoint GeoEllipseTool::ThirdPoint(UiPoint p) const {
  const GeoPoint d = GeoPointSubtract(Window()->CanvasToModel(p), m1_);
  const GeoPoint q = GeoPointAdd(m1_, GeoPointScale(unit_, GeoPointDot(d, unit_)));
  return Window()->ModelToCanvas(q);
}

void GeoEllipseTool::DrawStage() {
  XorLine(p1_, p2_);
  XorLine(p1_, p3_);
}

void GeoEllipseTool::Create() {
  Window()->CreateEllipse(m1_, m2_, Window()->CanvasToModel(p3_));
}

PenTool* GeoEllipseTool::Clone() const {
  auto* copy = new GeoEllipseTool(Window());
  copy->CopyThreeTap(*this);
  // Only Complete computes unit_, so a clone made after the second tap could not place the third
  // point without it.
  copy->unit_ = unit_;
  return copy;
}

void GeoConicTool::DrawStage() {
  // In variant 2 the first two points are the directrix, drawn as a segment with a marker for the
  // focus. The other variants join each focus to the moving point.
  if (variant_ == 2) {
    XorLine(p1_, p2_);
    XorMarker(p3_);
    return;
  }
  XorLine(p1_, p3_);
  XorLine(p2_, p3_);
}

void GeoConicTool::Create() { Window()->CreateConic(m1_, m2_, Window()->CanvasToModel(p3_), variant_); }

PenTool* GeoConicTool::Clone() const {
  auto* copy = new GeoConicTool(Window(), variant_);
  copy->CopyThreeTap(*this);
  return copy;
}

// ---- polygon ----------------------------------------------------------------------------------

void GeoPolygonTool::PenDown(const PaneEvent& e) {
  if (Active()) return;
  // The first tap opens the edit and forgets the vertex of the last polygon, the second erases the
  // first marker and starts a side, and each later tap adds one more side.
  if (step_ == -1) {
    Window()->BeginEdit();
    step_ = 0;
    firstVertex_ = nullptr;
  } else if (step_ == 0) {
    Hide();
    step_ = 1;
    PushInputOwner();
  } else {
    PushInputOwner();
    ++step_;
  }
  GeoTool::PenDown(e);
}

void GeoPolygonTool::PenUp(const PaneEvent& e) {
  if (!Active()) return;
  PopInputOwner();
  GeoTool::PenUp(e);
  Window()->ClearStatus();
  if (step_ == 0) {
    Show();
    Window()->ResetHover();
    // The first tap creates nothing; its position is kept as the start of the first side.
    previous_ = Current();
    return;
  }
  if (step_ < 1) return;
  GeoFigure* made = Window()->CreateTwoPointFigure(previous_, e.Point(), 10);
  if (auto* side = dynamic_cast<GeoTwoPointFigure*>(made)) {
    edges_.push_back(side);
    GeoFigure* end = side->SecondPoint();
    // The next side starts where this one's end point really lies, which may differ from the pen's
    // position after a snap.
    if (end) previous_ = Window()->ModelToCanvas(end->GetPosition());
    if (!firstVertex_) firstVertex_ = side->FirstPoint();
    // The polygon closes when a side ends in the very same point figure, not merely at equal
    // coordinates. For a triangle the sides AB, BC and CA are made, and CA ends in A, so the next
    // tap starts a new polygon.
    if (end && end == firstVertex_) {
      step_ = -1;
      edges_.clear();
    }
  } else if (made && !firstVertex_) {
    firstVertex_ = made;
  }
}

void GeoPolygonTool::PenLeave(uint32_t point) {
  if (Active()) {
    // Pops only inside a drag, since PenUp has already popped for a finished one. Sides already
    // created stay in the document; only the tool's list is emptied.
    PopInputOwner();
    PaneDragTracker::PenUp(PenEventAt(kPanePenUp, point));
  } else if (step_ == 0) {
    Hide();
  }
  step_ = -1;
  edges_.clear();
}

void GeoPolygonTool::DrawShape() {
  if (step_ == 0) XorMarker(Current());
  if (step_ > 0) XorLine(previous_, Current());
}

PenTool* GeoPolygonTool::Clone() const {
  auto* copy = new GeoPolygonTool(Window());
  copy->CopyBase(*this);
  copy->previous_ = previous_;
  copy->step_ = step_;
  copy->firstVertex_ = firstVertex_;
  copy->edges_ = edges_;
  return copy;
}

// ---- special shapes ---------------------------------------------------------------------------

GeoShapeTool::GeoShapeTool(GeoWindow* window, uint16_t command)
    : window_(window), command_(command), generator_(GeoShapeGenerator::Create(command)) {}

// The unnamed bool only tells this constructor apart from the command one, which also takes a
// window and an integer.
GeoShapeTool::GeoShapeTool(GeoWindow* window, int32_t sides, bool)
    : window_(window), sides_(sides), polygon_(std::make_unique<GeoRegularPolygonGenerator>(sides)) {}

// Defined here because the header only declares the generator classes, and the unique_ptr members
// need the complete types to delete them.
GeoShapeTool::~GeoShapeTool() = default;

void GeoShapeTool::DrawShape() {
  UiRect box;
  box.SetNormalizedClamped(Start().x, Start().y, Current().x, Current().y);
  GeoCommandTool::XorClientRect(Pane(), box);
}

void GeoShapeTool::PenUp(const PaneEvent& e) {
  if (!Active()) {
    PaneDragTracker::PenUp(e);
    return;
  }
  // Read before the tracker's PenUp ends the drag.
  const UiPoint start = Start();
  PaneDragTracker::PenUp(e);
  auto* canvas = dynamic_cast<GeoCanvas*>(Pane());
  GeoDocument* doc = window_->Document();
  if (!canvas || !doc) return;
  const UiPoint end = e.Point();
  const UiRect& c = canvas->clientRect;
  UiRect box;
  // Less than 5 pixels in either direction counts as a tap, so a drag of 40 by 3 also fills the
  // view less 10 pixels on each side.
  if (std::abs(end.x - start.x) < 5 || std::abs(end.y - start.y) < 5) {
    box = UiRect::Of(c.left + 10, c.top + 10, c.right - 10, c.bottom - 10);
  } else {
    // Pen positions are relative to the client area, so its left and top are added to match
    // clientRect. The normalising lets the drag run in any direction.
    box.SetNormalizedClamped(start.x + c.left, start.y + c.top, end.x + c.left, end.y + c.top);
  }
  const GeoRect model = canvas->Transform()->RectFromScreen(box);
  // Brackets the generator's work, so all figures of the shape fall within one edit.
  doc->BeginEdit();
  if (generator_) generator_->Create(doc, model);
  if (polygon_) polygon_->Create(doc, model);
  doc->EndEdit();
  window_->Refresh();
  window_->NotifyDocument();
  window_->Activate();
  // Goes back to the tool of the window's button, so one drag makes one shape.
  window_->SelectToolById(window_->ToolButtonId());
}

PenTool* GeoShapeTool::Clone() const {
  // The generators are held by unique_ptr and cannot be shared, so the clone builds its own from
  // the side count or the command.
  auto* copy = polygon_ ? new GeoShapeTool(window_, sides_, true) : new GeoShapeTool(window_, command_);
  copy->CopyTrack(*this);
  copy->SetPane(Pane());
  return copy;
}
