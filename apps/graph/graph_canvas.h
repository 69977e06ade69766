// GraphCanvas: the plot sub-window of the graph window. It owns the one-bit layers the plotter
// draws into (the curve, label and shade layers and the one-row tick record), paints them onto
// the screen, shifts them by whole bytes when the view scrolls, turns the cursor commands of its
// arrow buttons into keys of the graph window, and keeps the arrow and axis buttons that the
// set-up asks for.
#pragma once

#include <cstdint>

#include "apps/graph/graph_plotter.h"
#include "ui/ui_bitmap.h"
#include "ui/ui_controls.h"
#include "ui/ui_window.h"

class GraphWindow;

// A pan arrow of the canvas: a bitmap button (type 12) that sends its id (606 up, 607 down,
// 608 left, 609 right) as its click; a press focuses the graph window when it is not the
// frame's active one.
class GraphArrowButton : public UiIcon {
 public:
  static constexpr uint16_t kStyle = 0x8003;
  static constexpr int kRepeatCount = 20;

  GraphArrowButton(const UiRect& rect, const UiBitmap* bitmap, uint16_t key, GraphWindow* window);
  int16_t Message(UiMessage& message) override;
  int RepeatCount() const { return repeat_; }

 private:
  GraphWindow* window_;
  int repeat_ = 0;
};

class GraphCanvas : public UiWindow {
 public:
  static constexpr uint16_t kRedrawCommand = 3014;
  static constexpr uint16_t kFirstArrow = 606;  // up; 607 down, 608 left, 609 right

  // A canvas over rect for window; with extraLayers also the label and shade layers and the
  // tick row. Creates the layers and the buttons the set-up asks for.
  GraphCanvas(const UiRect& rect, GraphWindow* window, bool extraLayers);
  // A canvas of one layer and no buttons for a window other than the graph window: its pen
  // messages and commands go to owner, and it paints its layer by the layout owner sets.
  GraphCanvas(const UiRect& rect, UiObject* owner);
  ~GraphCanvas() override;

  int16_t Message(UiMessage& message) override;
  void Draw() override;
  void Resize(const UiRect& rect) override;

  // Layers of (screen width - 4) x (screen height - 63) pixels; false when memory failed (the
  // canvas then draws nothing).
  bool CreateLayers();
  void DeleteLayers();
  // Deletes and creates the layers, then posts command 3014 to the canvas so that the graph
  // window redraws.
  void RebuildLayers();
  // Clears every layer and the tick row; the axis position code becomes 0.
  void ClearLayers();
  // Clears the label layer and shifts the curve and shade layers by one byte: key 609 moves the
  // content 8 columns left, any other key 8 columns right.
  void ShiftLayers(int key);
  // Paints the layers without the pan offset, after invalidating the canvas.
  void Repaint();
  // Shows canvas pixel (x, y) (canvas coordinates) in colour; nothing outside the canvas.
  void DrawDot(int x, int y, uint8_t colour);
  // The arrow buttons (set-up flag 23 = 1) and, with a menu bar and set-up flag 17 = 1, the
  // "x" and "y" buttons: added when missing, removed when not asked for.
  void UpdateControls();

  // The plot area as the canvas shows it, in canvas coordinates.
  PlotArea VisibleArea() const;
  // The screen point of canvas pixel (0, 0).
  UiPoint Origin() const { return UiPoint{clientRect.left, clientRect.top}; }
  // Where the layers are painted: the origin, moved up by the half-height shift on a
  // half-height window.
  UiPoint LayerOrigin() const;

  UiBitmap* CurveLayer() const { return curve_; }
  UiBitmap* LabelLayer() const { return label_; }
  UiBitmap* ShadeLayer() const { return shade_; }
  UiBitmap* TickRow() const { return tick_; }
  bool HasExtraLayers() const { return extraLayers_; }
  int32_t axisPosition = 0;  // -1, 1, 2 or 0: the row the tick row is painted on
  GraphArrowButton* Arrow(int k) const { return arrows_[k]; }
  UiObject* AxisButton(int k) const { return axisButtons_[k]; }
  GraphWindow* Window() const { return window_; }
  // For an owner's canvas: the half-height layout paints the layer moved up by the shift.
  void SetHalfLayout(bool half) { half_ = half; }

 private:
  // The curve layer, the shade and label layers over it and the tick row: what the user sees
  // of the canvas, the same whether the whole screen or the canvas alone is drawn again.
  void PaintLayers(UiPoint at);
  // The graph window's pen marker is gone when a paint has covered it.
  void ForgetPaintedMarker();
  void PlaceControls();

  UiBitmap* curve_ = nullptr;
  UiBitmap* label_ = nullptr;
  UiBitmap* shade_ = nullptr;
  UiBitmap* tick_ = nullptr;
  bool extraLayers_;
  GraphWindow* window_;
  UiObject* owner_ = nullptr;
  bool half_ = false;
  GraphArrowButton* arrows_[4] = {};
  UiObject* axisButtons_[2] = {};
};

// The rect of G-Controller arrow k (0 up, 1 down, 2 left, 3 right): 13 x 8 (8 x 13) pixels
// centred on the middle column (row) of area at its top and bottom (left and right) edge, in
// area's coordinates moved by origin.
UiRect GraphArrowRect(int k, const PlotArea& area, UiPoint origin);
// The layer pixel (x, y): true when set; false outside the layer or without one.
bool GraphLayerPixel(const UiBitmap* layer, int x, int y);
// Sets (on) or clears the layer pixel (x, y); nothing outside the layer.
void GraphSetLayerPixel(UiBitmap* layer, int x, int y, bool on);
