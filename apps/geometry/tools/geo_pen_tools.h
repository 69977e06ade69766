// The geometry window's pen tools: what a sequence of taps and drags on the
// canvas means. The drawing tools follow the pen with an exclusive-or rubber
// band (drawn twice it is gone) and snap the way the hover shows; the
// selecting tools pick, toggle and drag the selection; the pick tools take
// one figure of a class and act on it; the drop tool takes what another
// window drops. Every tool is a pane tool of the canvas; the window is not
// counted by its tools (it outlives them: the canvas is its child).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "apps/geometry/math/geo_point.h"
#include "ui/dep_node.h"
#include "ui/event_pane.h"

class GeoCanvas;
class GeoFigure;
class GeoRegularPolygonGenerator;
class GeoShapeGenerator;
class GeoWindow;

// The base of the drawing tools: a pen drag that shows the hover and the
// snap prompt at every pen event.
class GeoTool : public PaneDragTracker {
 public:
  explicit GeoTool(GeoWindow* window) : window_(window) {}

  void PenDown(const PaneEvent& event) override;
  void PenUp(const PaneEvent& event) override;
  void PenMove(const PaneEvent& event) override;
  // Both end the drag without a result.
  void PenEnter(uint32_t point) override;
  void PenLeave(uint32_t point) override;

  GeoWindow* Window() const { return window_; }

 protected:
  GeoCanvas* Canvas() const;
  // The drag state and the pane of other.
  void CopyBase(const GeoTool& other);
  // Exclusive-or drawing on the canvas in its client coordinates.
  void XorLine(UiPoint from, UiPoint to) const;
  void XorMarker(UiPoint p) const;
  void XorCircle(UiPoint centre, int radius) const;
  // The radius of the rubber-band circle from centre to p (at least 2).
  static int RubberRadius(UiPoint centre, UiPoint p);
  void PushInputOwner() const;
  void PopInputOwner() const;

 private:
  GeoWindow* window_;
};

// Two taps: the first point, then the figure. Step -1 idle, 0 the first tap,
// 1 the second.
class GeoTwoPointTool : public GeoTool {
 public:
  GeoTwoPointTool(GeoWindow* window, uint32_t kind) : GeoTool(window), kind_(kind) {}

  void PenDown(const PaneEvent& event) override;
  void PenUp(const PaneEvent& event) override;
  void PenLeave(uint32_t point) override;
  // Keys are the tool's while a figure is half built.
  int Character(const PaneEvent& event) override;
  int Key(const PaneEvent& event) override;
  // True when the figure is finished.
  virtual bool Complete(UiPoint first, UiPoint second);

  int32_t Step() const { return step_; }
  uint32_t FigureKind() const { return kind_; }
  UiPoint FirstPoint() const { return first_; }

 protected:
  void CopyTwoPoint(const GeoTwoPointTool& other);
  // Ends the figure: idle, the canvas no longer the input owner.
  void EndFigure();
  int32_t step_ = -1;

 private:
  uint32_t kind_;
  UiPoint first_;
};

class GeoPointTool : public GeoTool {
 public:
  explicit GeoPointTool(GeoWindow* window) : GeoTool(window) {}
  void PenUp(const PaneEvent& event) override;
  void DrawShape() override;
  PenTool* Clone() const override;
};

// Kind 10 segment, 6 infinite line, 11 ray, 13 vector.
class GeoLineTool : public GeoTwoPointTool {
 public:
  GeoLineTool(GeoWindow* window, uint32_t kind) : GeoTwoPointTool(window, kind) {}
  void PenDown(const PaneEvent& event) override;
  void DrawShape() override;
  bool Complete(UiPoint first, UiPoint second) override;
  PenTool* Clone() const override;
};

class GeoCircleTool : public GeoTwoPointTool {
 public:
  explicit GeoCircleTool(GeoWindow* window) : GeoTwoPointTool(window, 0) {}
  void PenDown(const PaneEvent& event) override;
  void DrawShape() override;
  bool Complete(UiPoint first, UiPoint second) override;
  PenTool* Clone() const override;
};

// Three taps: centre, start, end.
class GeoArcTool : public GeoTwoPointTool {
 public:
  explicit GeoArcTool(GeoWindow* window) : GeoTwoPointTool(window, 0) {}
  void PenDown(const PaneEvent& event) override;
  void PenUp(const PaneEvent& event) override;
  void PenMove(const PaneEvent& event) override;
  void PenLeave(uint32_t point) override;
  void DrawShape() override;
  bool Complete(UiPoint first, UiPoint second) override;
  PenTool* Clone() const override;

 private:
  uint8_t secondSet_ = 0;
  UiPoint second_;
};

// The ellipse and conic tools: two taps as a segment, then a third point
// that follows the pen (stage 2) until the pen goes up.
class GeoThreeTapTool : public GeoTwoPointTool {
 public:
  explicit GeoThreeTapTool(GeoWindow* window) : GeoTwoPointTool(window, 0) {}
  void PenDown(const PaneEvent& event) override;
  void PenUp(const PaneEvent& event) override;
  void PenMove(const PaneEvent& event) override;
  void PenLeave(uint32_t point) override;
  void DrawShape() override;
  bool Complete(UiPoint first, UiPoint second) override;

 protected:
  void CopyThreeTap(const GeoThreeTapTool& other);
  // The third point for the pen at p.
  virtual UiPoint ThirdPoint(UiPoint p) const = 0;
  virtual void DrawStage() = 0;
  virtual void Create() = 0;
  // 0 two-point protocol, 1 the second tap done, 2 the third point shown.
  uint8_t stage_ = 0;
  UiPoint p1_, p2_, p3_;
  GeoPoint m1_, m2_;
};

// "Axes": centre, end of the first axis, then the second axis at right angles.
class GeoEllipseTool : public GeoThreeTapTool {
 public:
  explicit GeoEllipseTool(GeoWindow* window) : GeoThreeTapTool(window) {}
  bool Complete(UiPoint first, UiPoint second) override;
  PenTool* Clone() const override;

 protected:
  UiPoint ThirdPoint(UiPoint p) const override;
  void DrawStage() override;
  void Create() override;

 private:
  GeoPoint unit_;
};

// Variant 0 ellipse by foci, 1 hyperbola (two foci and a point), 2 parabola
// (two points of the directrix and the focus).
class GeoConicTool : public GeoThreeTapTool {
 public:
  GeoConicTool(GeoWindow* window, int32_t variant) : GeoThreeTapTool(window), variant_(variant) {}
  PenTool* Clone() const override;
  int32_t Variant() const { return variant_; }

 protected:
  UiPoint ThirdPoint(UiPoint p) const override { return p; }
  void DrawStage() override;
  void Create() override;

 private:
  int32_t variant_;
};

// One tap per vertex; a tap on the first vertex closes the polygon.
class GeoPolygonTool : public GeoTool {
 public:
  explicit GeoPolygonTool(GeoWindow* window) : GeoTool(window) {}
  void PenDown(const PaneEvent& event) override;
  void PenUp(const PaneEvent& event) override;
  void PenLeave(uint32_t point) override;
  void DrawShape() override;
  PenTool* Clone() const override;

  int32_t Step() const { return step_; }
  const std::vector<GeoFigure*>& Edges() const { return edges_; }
  GeoFigure* FirstVertex() const { return firstVertex_; }

 private:
  UiPoint previous_;
  int32_t step_ = -1;
  // The document's figures, never dereferenced: compared only.
  GeoFigure* firstVertex_ = nullptr;
  std::vector<GeoFigure*> edges_;
};

// Special Shape: a dragged rectangle (a tap: the view inset by 10 pixels)
// gets one shape, then the selecting tool returns.
class GeoShapeTool : public PaneDragTracker {
 public:
  // The generator of a Special Shape command (2106 to 2111, 2130 to 2132).
  GeoShapeTool(GeoWindow* window, uint16_t command);
  // A regular polygon of n sides.
  GeoShapeTool(GeoWindow* window, int32_t sides, bool);
  ~GeoShapeTool() override;

  void PenUp(const PaneEvent& event) override;
  void DrawShape() override;
  PenTool* Clone() const override;
  bool HasGenerator() const { return generator_ || polygon_; }

 private:
  GeoWindow* window_;
  uint16_t command_ = 0;
  int32_t sides_ = 0;
  std::unique_ptr<GeoShapeGenerator> generator_;
  std::unique_ptr<GeoRegularPolygonGenerator> polygon_;
};

// The base of the picking and selecting tools.
class GeoCommandTool : public PenTool {
 public:
  explicit GeoCommandTool(GeoWindow* window) : window_(window) {}
  GeoWindow* Window() const { return window_; }
  // A rectangle in screen coordinates framed in exclusive-or (twice erases
  // it) on the pane; and one in the pane's client coordinates, one pixel wide.
  static void XorRect(ToolPane* pane, const UiRect& onScreen, int width);
  static void XorClientRect(ToolPane* pane, const UiRect& rect);

 protected:
  GeoCanvas* Canvas() const;
  // A rectangle in the pane's client coordinates, framed one pixel wide.
  void XorFrame(const UiRect& rect) const;

 private:
  GeoWindow* window_;
};

class GeoDragTool;

// "Select": mode 0 drags the selection under its constraints, mode 1 moves it.
class GeoSelectTool : public GeoCommandTool {
 public:
  GeoSelectTool(GeoWindow* window, uint8_t mode) : GeoCommandTool(window), mode_(mode) {}

  void PenDown(const PaneEvent& event) override;
  void PenUp(const PaneEvent& event) override;
  void PenMove(const PaneEvent& event) override;
  void PenEnter(uint32_t point) override;
  void PenLeave(uint32_t point) override;
  void QueryDragData(ClipItem** slot) override;
  PenTool* Clone() const override;

  uint8_t Mode() const { return mode_; }
  int32_t StepValue() const { return step_; }
  void SetStep(int32_t step) { step_ = step; }

 protected:
  // A move of at most one pixel both ways from the last position.
  bool SmallMove(UiPoint p) const;
  // A drag tool of the mode over the selection's box, drawn at once or at
  // its first pen-down.
  GeoDragTool* MakeDragTool(bool drawNow);
  void CopySelect(const GeoSelectTool& other);
  UiRect bounds_;
  uint8_t boundsShown_ = 0;
  int32_t step_ = 0;
  uint8_t mode_;
  UiPoint last_;
};

// Command 2112: one figure in or out of the selection.
class GeoToggleSelectTool : public GeoSelectTool {
 public:
  explicit GeoToggleSelectTool(GeoWindow* window) : GeoSelectTool(window, 0) {}
  void PenDown(const PaneEvent& event) override;
  void PenUp(const PaneEvent& event) override;
  void PenMove(const PaneEvent& event) override;
  void PenEnter(uint32_t point) override;
  void PenLeave(uint32_t point) override;
  PenTool* Clone() const override;

 private:
  void Consider(GeoFigure* figure, bool selected);
  void EndOffCanvas(uint32_t point);
  ShortRef deselect_;
  ShortRef select_;
};

// A drag of the selection (mode 0): on pen up the document moves the dragged
// figures, keeping their constraints.
class GeoDragTool : public GeoCommandTool {
 public:
  GeoDragTool(GeoWindow* window, const UiRect& bounds, bool shown)
      : GeoCommandTool(window), bounds_(bounds), shown_(shown ? 1 : 0) {}

  void PenDown(const PaneEvent& event) override;
  void PenUp(const PaneEvent& event) override;
  void PenMove(const PaneEvent& event) override;
  void PenEnter(uint32_t) override {}
  void PenLeave(uint32_t point) override;
  void QueryDragData(ClipItem** slot) override;
  PenTool* Clone() const override;
  virtual void Finish();
  // The selection's box drawn (once).
  void ShowBounds();

  bool Finished() const { return finished_ != 0; }
  bool BoundsShown() const { return shown_ != 0; }
  // Made by a tap that selected: the next press drags the selection, but a press that does
  // not move is a tap of its own, handed to the selecting tool that follows.
  void ArmByTap() { armed_ = 1; }

 protected:
  void CopyDrag(const GeoDragTool& other);
  void HideBounds();
  int32_t down_ = 0;
  UiPoint start_, current_, end_;
  UiRect bounds_;
  uint8_t shown_ = 0;
  uint8_t finished_ = 0;
  uint8_t armed_ = 0;
};

// A plain translation of the selection (mode 1).
class GeoMoveTool : public GeoDragTool {
 public:
  using GeoDragTool::GeoDragTool;
  void PenLeave(uint32_t point) override;
  void Finish() override;
  PenTool* Clone() const override;
};

// Picks one figure of the class mask, then acts once.
class GeoPickTool : public GeoCommandTool {
 public:
  GeoPickTool(GeoWindow* window, int32_t mask) : GeoCommandTool(window), mask_(mask) {}
  void PenDown(const PaneEvent& event) override;
  void PenUp(const PaneEvent& event) override;
  void PenMove(const PaneEvent& event) override;
  virtual void Picked(UiPoint p, GeoFigure* figure, bool wasSelected) = 0;
  int32_t Mask() const { return mask_; }

 protected:
  bool MaskedPick(UiPoint p, GeoFigure** out);
  int32_t pick_ = 0;

 private:
  int32_t mask_;
};

class GeoDilationTool : public GeoPickTool {
 public:
  explicit GeoDilationTool(GeoWindow* window);
  void Picked(UiPoint p, GeoFigure* figure, bool wasSelected) override;
  PenTool* Clone() const override;
};

class GeoRotationTool : public GeoPickTool {
 public:
  explicit GeoRotationTool(GeoWindow* window);
  void Picked(UiPoint p, GeoFigure* figure, bool wasSelected) override;
  PenTool* Clone() const override;
};

class GeoVectorPickTool : public GeoPickTool {
 public:
  explicit GeoVectorPickTool(GeoWindow* window);
  void Picked(UiPoint p, GeoFigure* figure, bool wasSelected) override;
  PenTool* Clone() const override;
};

class GeoReflectionTool : public GeoPickTool {
 public:
  explicit GeoReflectionTool(GeoWindow* window);
  void Picked(UiPoint p, GeoFigure* figure, bool wasSelected) override;
  PenTool* Clone() const override;
};

class GeoTangentTool : public GeoPickTool {
 public:
  explicit GeoTangentTool(GeoWindow* window);
  void Picked(UiPoint p, GeoFigure* figure, bool wasSelected) override;
  PenTool* Clone() const override;
};

// While the window does not have the focus: a stroke that began in another
// window and ends here is a drop.
class GeoDropTool : public GeoCommandTool {
 public:
  explicit GeoDropTool(GeoWindow* window) : GeoCommandTool(window) {}
  // A frame still shown is erased, unless the pane is going away.
  ~GeoDropTool() override;
  void PenDown(const PaneEvent& event) override;
  void PenUp(const PaneEvent& event) override;
  void PenMove(const PaneEvent&) override {}
  void PenEnter(uint32_t point) override;
  void PenLeave(uint32_t point) override;
  PenTool* Clone() const override;

  bool FrameShown() const { return frameShown_ != 0; }
  // Erases a shown frame: before a repaint covers it, or the frame drawn in
  // exclusive-or would come back when the tool erases it later.
  void HideFrame();
  // The frame along the pane's edge, two pixels wide.
  static void XorFrameOn(ToolPane* pane);

 private:
  int32_t down_ = 0;
  uint8_t frameShown_ = 0;
};
