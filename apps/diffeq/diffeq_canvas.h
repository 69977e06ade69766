// DiffEqCanvas: the drawing area of the differential-equation graph window. A
// geometry figure view whose view object is the document's graph object (lent,
// never owned): the graph object draws field, curves and function graphs
// through the canvas's view transform, and the canvas adds the "Zoom" menu's
// view commands, the snapshots behind "Previous" and "Original", the point
// conversions and hit tests of the tools, and dropped and pasted expressions.
#pragma once

#include <cstdint>
#include <memory>

#include "apps/diffeq/diffeq_graph_object.h"
#include "apps/geometry/math/geo_point.h"
#include "apps/geometry/math/geo_rect.h"
#include "apps/geometry/window/geo_canvas.h"

class ClipItem;
class DiffEqTool;

class DiffEqCanvas : public GeoCanvas {
 public:
  static constexpr int32_t kHitRadius = 6;
  // Commands the canvas and its tools post to the window.
  static constexpr uint16_t kRefreshCommand = 2603;
  static constexpr uint16_t kRefreshEditorCommand = 2604;
  // The notice of a changed view that every window answers by refreshing.
  static constexpr uint16_t kViewNotice = 1905;
  // The command the canvas answers by drawing itself.
  static constexpr uint16_t kDrawCommand = 2000;

  explicit DiffEqCanvas(const UiRect& rect);
  ~DiffEqCanvas() override;

  int16_t Message(UiMessage& message) override;
  void Draw() override;
  void Resize(const UiRect& rect) override;
  // '+', '-', '=' and 'x'; the rest goes to the figure view.
  int Character(const PaneEvent& event) override;
  // The special keys go to the current tool first.
  int Key(const PaneEvent& event) override;
  // The figure view's zoom goes through ZoomBy.
  void Zoom(int32_t direction) override { ZoomBy(direction); }
  // Releases the graph object's caches first.
  void SetViewRect(const GeoRect& rect) override;

  // ---- the graph object (lent by the window)
  void Bind(DiffEqGraphObject* graph);
  DiffEqGraphObject* Graph() const { return graph_; }

  // ---- tools
  void SetTool(DiffEqTool* tool);
  void StopTool();
  DiffEqTool* Tool() const;
  // select: Select unless it is current; else a cursor that has nothing to
  // follow becomes a free cursor at its pixel.
  void FallbackTool(bool select);

  // ---- redraws
  void MarkDirty();
  void MarkViewChanged();

  // ---- snapshots
  void SaveStartView();
  void SavePrevious();
  void RestorePrevious();
  void RestoreStartView();
  bool HasPrevious() const { return previous_ != nullptr; }

  // ---- view commands
  // -1 zooms in, +1 out, by 2 about the centre; widths or heights outside
  // 1e-4 .. 2e5 are refused.
  void ZoomBy(int32_t direction);
  void QuickInitialize();
  void Square();
  // Moves the view (once) so that point lies 20 pixels inside; false when it
  // was visible already.
  bool ScrollIntoView(const GeoPoint& point);
  void AdjustToSize(const UiRect& parentClient);

  // ---- point conversions and hit tests (screen pixels)
  GeoPoint WorldOf(UiPoint pixel) const;
  UiPoint PixelOf(const GeoPoint& point) const;
  GeoRect PixelToWorld(UiPoint pixel) const;
  int32_t HitInitial(UiPoint pixel);
  // The graph object drops its selection of initial conditions; the start points show it.
  void DropSelection();
  // The content is drawn again once the input at hand is through.
  void RedrawLater();
  GeoPoint InitialPoint(int32_t index);
  void AddInitial(UiPoint pixel, bool select);
  void MoveInitial(int32_t index, const GeoPoint& point);
  bool LocateFree(UiPoint* pixel, GeoPoint* point, GeoPoint* vector);
  // The point moved by whole cells and snapped to a cell centre.
  bool StepOnField(GeoPoint* point, int32_t dx, int32_t dy);
  bool LocateOnCurve(UiPoint* pixel, GeoPoint* point, int32_t* curve, int32_t* index);
  bool CurvePoint(UiPoint* pixel, GeoPoint* point, int32_t curve, int32_t index);
  bool StepOnCurve(int32_t* curve, int32_t* index, int32_t curveStep, int32_t pointStep);

  // ---- expressions
  // The text of a dragged or pasted item made into equations, a function
  // graph or initial conditions; false (nothing changed) for anything else.
  bool DropExpression(ClipItem* source);
  bool DropText(const MbString& text);
  // The active object's clipboard content (message 3854) dropped.
  bool Paste();

  // The whole client area marked for drawing.
  void InvalidateView();

  // Posts a command to the window (the canvas's parent), replacing an equal
  // pending one.
  void PostToWindow(uint16_t command);

 private:
  std::unique_ptr<DiffEqSettingsRecord> Snapshot() const;
  // Posts the draw command to the canvas itself, replacing an equal pending one.
  void PostDraw();

  DiffEqGraphObject* graph_ = nullptr;
  std::unique_ptr<DiffEqSettingsRecord> previous_;
  std::unique_ptr<DiffEqSettingsRecord> start_;
  uint8_t drawing_ = 0;
};

// Posts command 2603 (refresh) to window, replacing an equal pending one.
void DiffEqPostRefresh(UiObject* window);
