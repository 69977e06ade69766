// The pen tools of the differential-equation graph canvas and their markers:
// Pan, the free cursor, the field cursor, Trace, Modify and Select. Each tool
// keeps the located point in graph coordinates and in screen pixels; the
// cursors show it with a small blinking marker, Modify and Select with a
// circle while the pen drags an initial condition.
#pragma once

#include <cstdint>

#include "apps/geometry/math/geo_point.h"
#include "ui/event_pane.h"
#include "ui/ui_object.h"
#include "ui/ui_screen.h"

class DiffEqCanvas;

// A 7 x 7 hollow plus centred on a point that blinks on timer 2500 while its
// canvas holds the focus; what lay under it is put back when it is erased.
class DiffEqMarker : public UiObject {
 public:
  static constexpr uint16_t kBlinkTimer = 2500;
  static constexpr int32_t kBlinkTicks = 9;

  explicit DiffEqMarker(UiPoint centre) : DiffEqMarker(centre, 3) {}
  ~DiffEqMarker() override;

  int16_t Message(UiMessage& message) override;
  void Draw() override;
  void Resize(const UiRect& rect) override;
  virtual void DrawShape();

  void Erase();
  void CentreOn(UiPoint centre);
  bool Shown() const { return visible_ != 0; }

 protected:
  DiffEqMarker(UiPoint centre, int half);
  int Half() const { return half_; }

 private:
  int half_;
  uint8_t visible_ = 0;  // its picture is on the screen
  // The blink's phase: while it is off a redraw of the canvas leaves the marker out, as the
  // screen shows it.
  uint8_t on_ = 1;
  UiSavedArea saved_;
};

// The 9 x 9 circle with a cross that follows a dragged initial condition; it
// does not blink.
class DiffEqCircleMarker : public DiffEqMarker {
 public:
  explicit DiffEqCircleMarker(UiPoint centre);
  void DrawShape() override;
};

class DiffEqTool : public PenTool {
 public:
  explicit DiffEqTool(DiffEqCanvas* canvas);

  // The cursor keys step (Step); what Step leaves, and every other key, goes
  // to the figure view. A nested call answers 0.
  int Key(const PaneEvent& event) override;
  virtual void HideMarker() {}
  // The marker placed again after the view changed.
  virtual void Relocate() {}
  // Scrolls the view by 20 pixels a step.
  virtual bool Step(int32_t dx, int32_t dy);

  DiffEqCanvas* Canvas() const { return canvas_; }
  UiPoint PixelPoint() const { return pixel_; }
  const GeoPoint& WorldPoint() const { return world_; }
  const GeoPoint& FieldVector() const { return vector_; }
  bool Tracking() const { return tracking_ != 0; }

 protected:
  void CopyFrom(const DiffEqTool& other);
  // The canvas as the pen's receiver, and back.
  void TakeInput();
  void ReleaseInput();
  // An event point (client coordinates) in screen pixels.
  UiPoint ScreenPoint(const PaneEvent& event) const;

  DiffEqCanvas* canvas_;
  GeoPoint vector_;
  GeoPoint world_;
  UiPoint pixel_;
  uint8_t tracking_ = 0;

 private:
  bool inKey_ = false;
};

// Drags the view: the screen under the canvas follows the pen and the view
// scrolls on pen up.
class DiffEqPanTool : public DiffEqTool {
 public:
  static constexpr uint16_t kKind = 914;

  explicit DiffEqPanTool(DiffEqCanvas* canvas) : DiffEqTool(canvas) {}
  ~DiffEqPanTool() override;
  uint16_t Kind() const override { return kKind; }
  void PenDown(const PaneEvent& event) override;
  void PenMove(const PaneEvent& event) override;
  void PenUp(const PaneEvent& event) override;
  PenTool* Clone() const override;

 private:
  UiSavedArea image_;
  uint8_t hasImage_ = 0;
};

// The free cursor, and the base of the field cursor, Trace, Modify and Select.
class DiffEqCursorTool : public DiffEqTool {
 public:
  static constexpr uint16_t kKind = 903;

  // At the canvas's centre, or at a screen pixel.
  DiffEqCursorTool(DiffEqCanvas* canvas, const UiPoint* at);
  ~DiffEqCursorTool() override;
  uint16_t Kind() const override { return kKind; }
  void PenDown(const PaneEvent& event) override;
  void PenMove(const PaneEvent& event) override;
  void PenUp(const PaneEvent& event) override;
  PenTool* Clone() const override;
  void HideMarker() override;
  void Relocate() override;
  bool Step(int32_t dx, int32_t dy) override;

  // By one pixel (up is positive dy).
  virtual void Move(int32_t dx, int32_t dy);
  // The world point of the pixel point.
  virtual void Locate();
  // "x,y:" and the point into the graph window's status bar; clear: empty.
  void ShowReadout(bool clear);
  DiffEqMarker* Marker() const { return marker_; }

 protected:
  void CentreMarker();
  void DestroyMarker();

  DiffEqMarker* marker_ = nullptr;
};

// Snaps to the centres of the field's cells.
class DiffEqFieldCursorTool : public DiffEqCursorTool {
 public:
  static constexpr uint16_t kKind = 1018;

  DiffEqFieldCursorTool(DiffEqCanvas* canvas, const UiPoint* at);
  uint16_t Kind() const override { return kKind; }
  PenTool* Clone() const override;
  void Move(int32_t dx, int32_t dy) override;
  void Locate() override;
};

// Follows the solution curves (and the function graphs under the pen).
class DiffEqTraceTool : public DiffEqCursorTool {
 public:
  static constexpr uint16_t kKind = 915;

  DiffEqTraceTool(DiffEqCanvas* canvas, const UiPoint* at);
  uint16_t Kind() const override { return kKind; }
  PenTool* Clone() const override;
  void Move(int32_t dx, int32_t dy) override;
  void Locate() override;
  int32_t CurveIndex() const { return curve_; }
  int32_t PointIndex() const { return point_; }

 private:
  int32_t curve_ = -1;
  int32_t point_ = -1;
};

// Modify adds or drags one initial condition and hands over to Select;
// Select drags existing ones.
class DiffEqModifyTool : public DiffEqCursorTool {
 public:
  static constexpr uint16_t kKind = 910;
  static constexpr uint16_t kSelectKind = 917;
  // A release this many pixels from the press is no move.
  static constexpr int32_t kSlack = 3;

  explicit DiffEqModifyTool(DiffEqCanvas* canvas) : DiffEqModifyTool(canvas, false) {}
  ~DiffEqModifyTool() override;
  uint16_t Kind() const override { return selectMode_ ? kSelectKind : kKind; }
  void PenDown(const PaneEvent& event) override;
  void PenMove(const PaneEvent& event) override;
  void PenUp(const PaneEvent& event) override;
  PenTool* Clone() const override;
  int32_t DraggedIndex() const { return index_; }

 protected:
  DiffEqModifyTool(DiffEqCanvas* canvas, bool select);

 private:
  int32_t index_ = -1;
  UiPoint grab_;
  uint8_t selectMode_ = 0;
  uint8_t moved_ = 0;
};

class DiffEqSelectTool : public DiffEqModifyTool {
 public:
  explicit DiffEqSelectTool(DiffEqCanvas* canvas) : DiffEqModifyTool(canvas, true) {}
};

// The DiffEqTool of a pen tool, or null.
DiffEqTool* DiffEqToolOf(PenTool* tool);
