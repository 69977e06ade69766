// GeoCanvas: the figure view of the geometry window and the base of the
// differential-equation graph's and the spreadsheet graphs' views. A tool pane
// that draws whatever its viewport holds through its own view transform,
// hands every pen and key input to the current pen tool, and offers zoom,
// pan, the zoom box, zoom to fit and the axes modes. The drawn client area is
// kept as an image, so that a canvas that only moved copies it back instead
// of drawing every figure again.
#pragma once

#include <cstdint>

#include "apps/geometry/math/geo_range.h"
#include "apps/geometry/math/geo_rect.h"
#include "ui/event_pane.h"
#include "ui/ui_screen.h"

class GeoViewport;
class GeoViewTransform;

class GeoCanvas : public ToolPane {
 public:
  // What the canvas posts to its parent: the view changed (pan, zoom box),
  // and a drawing ended (command 2133 of the parent).
  static constexpr uint16_t kViewChanged = 3849;
  static constexpr uint16_t kRedrawDone = 2133 * 16 + 136;
  static constexpr uint16_t kZoomBoxKind = 902;
  static constexpr uint16_t kPanKind = 914;
  // The parent hears of keys the canvas passes on as this message.
  static constexpr uint16_t kKeyToParent = 31;

  // The model rectangle -10..10 both ways over rect, fitted with equal
  // scales when transformMode is not 0; the zoom box is the current tool.
  GeoCanvas(const UiRect& rect, int32_t transformMode, int32_t userValue);
  ~GeoCanvas() override;

  int16_t Message(UiMessage& message) override;
  void Draw() override;
  // Resizes and drops the cached image.
  void Resize(const UiRect& rect) override;
  // The keys the tool leaves: escape, the zoom keys and 'x' (axes).
  int Character(const PaneEvent& event) override;
  // The keys the tool leaves: delete to the parent, the cursor keys scroll.
  int Key(const PaneEvent& event) override;

  // Negative: zoom in by 2, else out by 2; never narrower than 1e-4 in y nor
  // wider than -1e5..1e5.
  virtual void Zoom(int32_t direction);
  // Ignored unless both sides lie between 5e-5 and 1e6 (exclusive).
  virtual void SetViewRect(const GeoRect& rect);
  // The ranges corrected to the pixel proportion: normal mode scales y, fit
  // mode widens whichever range keeps all the content visible.
  virtual void FixAspect(bool fit);
  // The visible rectangle moved by a pixel offset.
  virtual void Scroll(UiPoint offset);

  // Installs a new tool (ToolPane::SetTool). A drawing tool put aside between taps (the
  // first point's cross of a segment) takes its shape off the screen first: the next tool
  // knows nothing of it, and no redraw draws it again.
  void ReplaceTool(PenTool* tool);
  void SetDefaultTool();
  void SetPanTool();
  // Owned from now on; the old one is deleted.
  void SetViewport(GeoViewport* viewport);
  // Hands the viewport back to the caller (not deleted), for views that lend
  // the canvas a viewport they own elsewhere.
  GeoViewport* ReleaseViewport();
  void RequestRedraw();
  void Redraw();
  void ApplyAxesMode();
  void CycleAxesMode();
  void ZoomToFit();
  void NotifyViewChanged();
  // The drawn area into the cache; false while a later sibling of the canvas
  // or of an ancestor overlaps it, or the canvas is hidden.
  bool CacheImage();
  // The cached image back at the canvas's present place; false when there
  // is none or the size changed.
  bool RestoreImage();

  GeoViewport* Viewport() const { return viewport_; }
  GeoViewTransform* Transform() const { return transform_; }
  int32_t AxesMode() const { return axesMode_; }
  void SetAxesMode(int32_t mode) { axesMode_ = mode; }
  int32_t UserValue() const { return userValue_; }
  bool RedrawNeeded() const { return redrawNeeded_ != 0; }
  bool HasCachedImage() const { return cacheValid_ != 0; }
  // The visible model rectangle of the transform.
  GeoRect ViewRect() const;
  // The transform fitted to the viewport's ranges (nothing without one).
  void SyncTransform();

 private:
  void PostToParent(uint16_t type);
  void SendKeyToParent(uint16_t key);

  GeoViewport* viewport_ = nullptr;
  GeoViewTransform* transform_ = nullptr;
  int32_t axesMode_ = 0;
  GeoRange valueRange_;
  int32_t userValue_ = 0;
  uint8_t redrawNeeded_ = 1;
  UiSavedArea cache_;
  int32_t cacheValid_ = 0;
  UiRect cachedCorners_;
};

// The canvas's rubber-band zoom box (kind 902). It ends as the graph window's Box does
// (view_drag.h): at a release held inside the canvas, at the last point inside when the pen
// leaves it, and a press finding a box still held drops that box.
class GeoZoomBoxTool : public PaneDragTracker {
 public:
  uint16_t Kind() const override { return GeoCanvas::kZoomBoxKind; }
  void PenDown(const PaneEvent& event) override;
  void PenUp(const PaneEvent& event) override;
  void PenLeave(uint32_t point) override;
  // '+', '-', '=' and 'x' only end the rubber band, and are taken.
  int Character(const PaneEvent& event) override;
  void DrawShape() override;
  PenTool* Clone() const override;

 private:
  // Ends a held box at a release (null: the pen left the canvas) and zooms to it.
  void EndBox(const UiPoint* release);
  // Takes a held box off the screen and ends it with no zoom.
  void DropBox();
};

// The canvas's pan tool (kind 914): a move of more than one pixel scrolls.
class GeoPanTool : public PenTool {
 public:
  uint16_t Kind() const override { return GeoCanvas::kPanKind; }
  void PenDown(const PaneEvent& event) override;
  void PenUp(const PaneEvent& event) override;
  void PenMove(const PaneEvent& event) override;
  PenTool* Clone() const override;

 private:
  UiPoint last_;
  bool down_ = false;
};
