// The graph canvas: its layers, their painting and shifting, its buttons and its messages.
#include "apps/graph/graph_canvas.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "apps/graph/graph_window.h"
#include "apps/graph/number_readout.h"
#include "storage/setup_flags.h"
#include "ui/app_frame.h"
#include "ui/object_manager.h"
#include "ui/ui_font.h"
#include "ui/ui_screen.h"

namespace {

constexpr int kArrowLong = 13;   // the up and down arrows are 13 x 8, left and right 8 x 13
constexpr int kArrowShort = 8;
constexpr int kPanOperation = 2;
constexpr int kGControllerFlag = 23;
constexpr int kLabelsFlag = 17;
constexpr int kAxisButtonFont = 6;
constexpr uint16_t kArrowKeys[4] = {606, 607, 608, 609};

// The four arrow pictures: filled triangles pointing up, down, left and right.
struct ArrowPictures {
  uint8_t up[kArrowShort][2] = {};
  uint8_t down[kArrowShort][2] = {};
  uint8_t left[kArrowLong][1] = {};
  uint8_t right[kArrowLong][1] = {};
  UiBitmap bitmaps[4];

  ArrowPictures() {
    // Row r of the up arrow holds the 2r + 1 middle columns of 13 (rows 0 to 6; row 7 empty).
    for (int r = 0; r < 7; ++r)
      for (int c = 6 - r; c <= 6 + r; ++c) {
        up[r][c / 8] |= static_cast<uint8_t>(0x80 >> (c % 8));
        down[6 - r][c / 8] |= static_cast<uint8_t>(0x80 >> (c % 8));
        left[c][0] |= static_cast<uint8_t>(0x80 >> r);
        right[c][0] |= static_cast<uint8_t>(0x80 >> (6 - r));
      }
    bitmaps[0].Borrow(&up[0][0], kArrowLong, kArrowShort);
    bitmaps[1].Borrow(&down[0][0], kArrowLong, kArrowShort);
    bitmaps[2].Borrow(&left[0][0], kArrowShort, kArrowLong);
    bitmaps[3].Borrow(&right[0][0], kArrowShort, kArrowLong);
  }
};

const UiBitmap* ArrowPicture(int k) {
  static const ArrowPictures pictures;
  return &pictures.bitmaps[k];
}

UiBitmap* NewLayer(int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  auto* layer = new (std::nothrow) UiBitmap;
  if (!layer) return nullptr;
  layer->width = static_cast<uint16_t>(width);
  layer->height = static_cast<uint16_t>(height);
  layer->transparent = 0xFF;
  layer->data = new (std::nothrow) uint8_t[static_cast<size_t>(layer->PixelBytes())]();
  if (!layer->data) {
    delete layer;
    return nullptr;
  }
  return layer;
}

void ClearLayer(UiBitmap* layer) {
  if (layer && layer->data) std::memset(layer->data, 0, static_cast<size_t>(layer->PixelBytes()));
}

}  // namespace

UiRect GraphArrowRect(int k, const PlotArea& a, UiPoint origin) {
  const int midColumn = (a.left + a.right) / 2;
  const int midRow = (a.top + a.bottom) / 2;
  int l, t, w, h;
  if (k < 2) {
    w = kArrowLong;
    h = kArrowShort;
    l = midColumn - w / 2;
    t = k == 0 ? a.top : a.bottom - h + 1;
  } else {
    w = kArrowShort;
    h = kArrowLong;
    t = midRow - h / 2;
    l = k == 2 ? a.left : a.right - w + 1;
  }
  return UiRect::Of(origin.x + l, origin.y + t, origin.x + l + w - 1, origin.y + t + h - 1);
}

bool GraphLayerPixel(const UiBitmap* layer, int x, int y) {
  if (!layer || !layer->data || x < 0 || y < 0 || x >= layer->width || y >= layer->height) return false;
  return (layer->data[y * layer->RowBytes() + x / 8] & (0x80 >> (x % 8))) != 0;
}

void GraphSetLayerPixel(UiBitmap* layer, int x, int y, bool on) {
  if (!layer || !layer->data || x < 0 || y < 0 || x >= layer->width || y >= layer->height) return;
  uint8_t& byte = layer->data[y * layer->RowBytes() + x / 8];
  const auto bit = static_cast<uint8_t>(0x80 >> (x % 8));
  byte = on ? static_cast<uint8_t>(byte | bit) : static_cast<uint8_t>(byte & ~bit);
}

// ---------------------------------------------------------------------------
// The arrow buttons

GraphArrowButton::GraphArrowButton(const UiRect& rect, const UiBitmap* bitmap, uint16_t key, GraphWindow* window)
    : UiIcon(rect, bitmap, key, kStyle, 12, false), window_(window) {
  AddStatus(kUiPopup);
  RemoveStatus(kUiCanFocus);
  signalMask |= 1u << 8;
}

int16_t GraphArrowButton::Message(UiMessage& m) {
  if (m.type == kUiMsgPenDown) {
    AppFrame* frame = window_ ? window_->Frame() : nullptr;
    if (window_ && frame && frame->Active() != window_) UiSetFocus(window_);
    if (style & kUiCtlClickOnPress) repeat_ = kRepeatCount;
  } else if (m.type == kUiMsgPenMove && (style & kUiCtlClickOnPress)) {
    if (repeat_ > 0) {
      --repeat_;
    } else if (style & kUiCtlPressed) {
      CheckSendSignal(8);
    }
  }
  return UiIcon::Message(m);
}

// ---------------------------------------------------------------------------
// The canvas

GraphCanvas::GraphCanvas(const UiRect& rect, GraphWindow* window, bool extraLayers)
    : UiWindow(rect, 0), extraLayers_(extraLayers), window_(window) {
  type = 1;
  CreateLayers();
  UpdateControls();
}

GraphCanvas::GraphCanvas(const UiRect& rect, UiObject* owner)
    : UiWindow(rect, 0), extraLayers_(false), window_(nullptr), owner_(owner) {
  type = 1;
  CreateLayers();
}

GraphCanvas::~GraphCanvas() { DeleteLayers(); }

bool GraphCanvas::CreateLayers() {
  const int w = GraphScreenWidth() - 4, h = GraphScreenHeight() - 63;
  curve_ = NewLayer(w, h);
  if (extraLayers_) {
    label_ = NewLayer(w, h);
    shade_ = NewLayer(w, h);
    tick_ = NewLayer(w, 1);
  }
  axisPosition = 0;
  const bool complete = curve_ && (!extraLayers_ || (label_ && shade_ && tick_));
  if (!complete) DeleteLayers();
  return complete;
}

void GraphCanvas::DeleteLayers() {
  for (UiBitmap** layer : {&curve_, &label_, &shade_, &tick_}) {
    delete *layer;
    *layer = nullptr;
  }
}

void GraphCanvas::RebuildLayers() {
  DeleteLayers();
  CreateLayers();
  if (MessageQueue* q = UiGetMessageQueue()) {
    UiMessage m;
    m.type = static_cast<uint16_t>(kRedrawCommand * 16 + 136);
    m.data = kRedrawCommand;
    m.target = this;
    q->Push(m);
  }
}

void GraphCanvas::ClearLayers() {
  for (UiBitmap* layer : {curve_, label_, shade_, tick_}) ClearLayer(layer);
  axisPosition = 0;
}

void GraphCanvas::ShiftLayers(int key) {
  ClearLayer(label_);
  for (UiBitmap* layer : {curve_, shade_}) {
    if (!layer || !layer->data) continue;
    const int d = layer->RowBytes();
    if (d < 2) {
      ClearLayer(layer);
      continue;
    }
    for (int y = 0; y < layer->height; ++y) {
      uint8_t* row = layer->data + static_cast<size_t>(y) * d;
      if (key == 609) {
        // The content moves left: the leftmost pixel column stays clear.
        for (int i = 0; i < d - 1; ++i) row[i] = row[i + 1];
        row[0] &= 0x7F;
        row[d - 2] &= 0xE0;
        row[d - 1] = 0;
      } else {
        for (int i = d - 1; i > 0; --i) row[i] = row[i - 1];
        row[1] &= 0x3F;
        row[0] = 0;
      }
    }
  }
}

UiPoint GraphCanvas::LayerOrigin() const {
  UiPoint at = Origin();
  if (window_ ? !window_->FullHeight() : half_) at.SetYClamped(at.y - GraphHalfShift());
  return at;
}

PlotArea GraphCanvas::VisibleArea() const {
  // From the window's height, never the plotter's area: a drawing pass sets that to the
  // full-height rows while it runs, and what it shows meanwhile keeps to the rows on screen.
  return GraphPlotter::AreaOfLayout(window_ && window_->FullHeight());
}

void GraphCanvas::PaintLayers(UiPoint at) {
  UiScreen* s = UiGetScreen();
  if (!s || !curve_) return;
  s->DrawBitmap(this, at, curve_, true, kUiReplace);
  if (!extraLayers_) return;
  s->DrawBitmap(this, at, shade_, true, kUiOr);
  // The y minimum's number stands on the lowest read-out row: while a field of that row is
  // shown the number gives way to it, so that no part of it shows beside the field's letters.
  UiRect numbers = clipRect;
  if (window_)
    for (int k = 0; k < 2; ++k)
      if (const NumberReadout* f = window_->readouts[k]; f && (f->status & kUiVisible))
        numbers.bottom = static_cast<int16_t>(std::min<int>(numbers.bottom, f->realRect.top - 1));
  const UiRect savedClip = clipRect;
  clipRect = numbers;
  if (!clipRect.IsEmpty()) s->DrawBitmap(this, at, label_, true, kUiOr);
  clipRect = savedClip;
  const bool panning = window_ && window_->operationState == kPanOperation;
  if (window_ && !window_->FullHeight() && axisPosition != 0 && !panning) {
    const PlotArea a = VisibleArea();
    const int row = axisPosition == -1 ? a.top + 1 : axisPosition == 1 ? a.top : a.bottom;
    UiPoint tickAt = Origin();
    tickAt.SetYClamped(tickAt.y + row);
    s->DrawBitmap(this, tickAt, tick_, true, kUiOr);
  }
}

void GraphCanvas::Draw() {
  UiScreen* s = UiGetScreen();
  if (!s || !(status & kUiVisible)) return;
  s->BeginDraw(this);
  UiPoint at = LayerOrigin();
  if (window_ && window_->operationState == kPanOperation) {
    // Dragging the view: the layers follow the pen over a clear canvas.
    s->Rectangle(this, realRect, Brush{0, 0, Brush::kFill}, 0, kUiReplace);
    at.OffsetClamped(window_->secondPoint.x - window_->firstPoint.x, window_->secondPoint.y - window_->firstPoint.y);
  }
  if (curve_) {
    PaintLayers(at);
  } else {
    s->Rectangle(this, realRect, Brush{0, 0, Brush::kFill}, 0, kUiReplace);
  }
  ForgetPaintedMarker();
  DrawChildren();
  s->EndDraw();
}

void GraphCanvas::Repaint() {
  UiScreen* s = UiGetScreen();
  if (!s || !(status & kUiVisible)) return;
  s->Invalidate(realRect);
  s->BeginDraw(this);
  PaintLayers(LayerOrigin());
  ForgetPaintedMarker();
  DrawChildren();
  s->EndDraw();
}

void GraphCanvas::ForgetPaintedMarker() {
  UiScreen* s = UiGetScreen();
  if (!s || !window_ || !window_->markerShown || !window_->savedMarkerArea || s->InvalidationCount() == 0) return;
  // The pixels saved under the pen marker are what the canvas showed before this paint; once
  // the paint has covered the marker they may be an older picture (a redraw queued by the
  // activation runs between the pen's press and its release), and putting them back would
  // bring that picture back.
  const UiRect marker = UiRect::Intersection(window_->savedMarkerArea->rect, clipRect);
  if (s->InvalidRect().ContainsRect(marker)) window_->markerShown = 0;
}

void GraphCanvas::DrawDot(int x, int y, uint8_t colour) {
  UiScreen* s = UiGetScreen();
  const int ax = clientRect.left + x, ay = clientRect.top + y;
  if (!s || !realRect.ContainsPoint(ax, ay)) return;
  const UiRect pixel = UiRect::Of(ax, ay, ax, ay);
  s->Invalidate(pixel);
  s->BeginDraw(this);
  s->Rectangle(this, pixel, Brush{colour, colour, Brush::kFill}, 0, kUiReplace);
  s->EndDraw();
}

void GraphCanvas::UpdateControls() {
  if (owner_) return;
  if (StupGetFlag(kGControllerFlag) == 1) {
    for (int k = 0; k < 4; ++k) {
      if (arrows_[k]) continue;
      arrows_[k] = new GraphArrowButton(UiRect::Of(0, 0, 0, 0), ArrowPicture(k), kArrowKeys[k], window_);
      Add(arrows_[k], false);
    }
  } else {
    for (GraphArrowButton*& arrow : arrows_) {
      if (!arrow) continue;
      DestroyChild(arrow, true);
      arrow = nullptr;
    }
  }
  const bool axisButtons = window_ && window_->MenuBar() && StupGetFlag(kLabelsFlag) == 1;
  static const char* const kAxisLetters[2] = {"x", "y"};
  for (int k = 0; k < 2; ++k) {
    if (axisButtons && !axisButtons_[k]) {
      axisButtons_[k] = new UiTextButton(0, 0, kAxisLetters[k], 0, 0, kAxisButtonFont);
      axisButtons_[k]->RemoveStatus(kUiCanFocus);
      Add(axisButtons_[k], false);
    } else if (!axisButtons && axisButtons_[k]) {
      DestroyChild(axisButtons_[k], true);
      axisButtons_[k] = nullptr;
    }
  }
  PlaceControls();
}

void GraphCanvas::PlaceControls() {
  const PlotArea a = VisibleArea();
  const UiPoint origin = Origin();
  for (int k = 0; k < 4; ++k)
    if (arrows_[k]) arrows_[k]->Resize(GraphArrowRect(k, a, origin));
  // "x" at the right end of the horizontal centre line, "y" at the top of the vertical one;
  // with the controller's arrows on those ends, above the right arrow and beside the top one.
  const int midColumn = origin.x + (a.left + a.right) / 2;
  const int midRow = origin.y + (a.top + a.bottom) / 2;
  if (UiObject* x = axisButtons_[0]) {
    const int w = x->realRect.Width(), h = x->realRect.Height();
    const int right = origin.x + a.right;
    const int bottom = arrows_[3] ? std::min(midRow - 1, arrows_[3]->realRect.top - 1) : midRow - 1;
    x->Resize(UiRect::Of(right - w + 1, bottom - h + 1, right, bottom));
  }
  if (UiObject* y = axisButtons_[1]) {
    const int w = y->realRect.Width(), h = y->realRect.Height();
    const int top = origin.y + a.top;
    const int left = arrows_[0] ? std::max(midColumn + 2, arrows_[0]->realRect.right + 1) : midColumn + 2;
    y->Resize(UiRect::Of(left, top, left + w - 1, top + h - 1));
  }
}

void GraphCanvas::Resize(const UiRect& rect) {
  UiWindow::Resize(rect);
  PlaceControls();
}

int16_t GraphCanvas::Message(UiMessage& m) {
  switch (m.type) {
    case kUiMsgPenMove:
    case kUiMsgPenDown:
    case kUiMsgPenUp:
    case kUiMsgCommand:
      if (owner_) return owner_->Message(m);
      return window_ ? window_->Message(m) : UiWindow::Message(m);
    case kUiMsgPenEnter:
    case kUiMsgPenLeave:
      if (!extraLayers_ || !window_) return 0;
      // The pen leaving takes the pen marker away, and ends a box or pan dragged over the
      // canvas (no release comes after it); the window's pointer handling tells them apart.
      if (m.type == kUiMsgPenLeave) return window_->Message(m);
      if (window_->operationState != 0) return 0;
      return UiWindow::Message(m);
    default: break;
  }
  for (uint16_t key : kArrowKeys) {
    if (m.type != key * 16 + 136) continue;
    if (!window_ || window_->dropAccepted != 0) break;
    UiMessage k;
    k.type = kUiMsgCommand;
    k.data = key;
    k.SetCommand(key);
    k.target = window_;
    k.source = this;
    return window_->Message(k);
  }
  return UiWindow::Message(m);
}
