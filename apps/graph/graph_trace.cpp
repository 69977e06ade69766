// The trace cursor and the plotter's trace display: cursor, pointer and read-out fields.
#include "apps/graph/graph_trace.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "apps/graph/graph_canvas.h"
#include "apps/graph/graph_plotter.h"
#include "apps/graph/graph_window.h"
#include "apps/graph/number_readout.h"
#include "ui/ui_screen.h"

namespace {

constexpr uint16_t kFocusChain = 0x02;

// The read-out fields a read-out kind needs, as bits of fields 1 to 4, with the derivative
// read-outs on and off.
uint32_t ReadoutFieldsOf(int kind, bool derivatives) {
  switch (kind) {
    case 1:
    case 4: return derivatives ? 0xB : 0x3;
    case 2: return derivatives ? 0xF : 0x3;
    case 3:
    case 20: return derivatives ? 0xF : 0x7;
    case 18:
    case 19: return 0x1;
    default: return kind >= 5 && kind <= 17 ? 0x3 : 0;
  }
}

struct PointerPicture {
  uint8_t rows[7] = {0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xC0, 0x80};
  UiBitmap bitmap;
  PointerPicture() { bitmap.Borrow(rows, 7, 7); }
};

void DestroyFromCanvas(GraphCanvas* canvas, UiObject* object) {
  if (!object) return;
  if (canvas && object->parent == canvas) {
    canvas->DestroyChild(object, true);
  } else {
    if (object->parent) object->parent->Remove(object, true);
    delete object;
  }
}

}  // namespace

const UiBitmap* GraphPointerPicture() {
  static const PointerPicture picture;
  return &picture.bitmap;
}

// ---------------------------------------------------------------------------
// TraceCursor

TraceCursor::TraceCursor(int x, int y, int kind)
    : UiObject(UiRect::Of(x, y, x + (kind == 0 ? kSize : 5) - 1, y + (kind == 0 ? kSize : 5) - 1)), kind_(kind) {
  type = 12;
  AddStatus(kUiKeptInFront);
  RemoveStatus(kUiCanFocus);
  if (MessageQueue* q = UiGetMessageQueue()) q->SetTimer(this, kTimer, kTicks, kTicks);
}

TraceCursor::~TraceCursor() {
  if (MessageQueue* q = UiGetMessageQueue()) q->KillTimer(this, kTimer);
}

void TraceCursor::Place(const UiRect& rect) {
  Resize(rect);
  placed_ = true;
  hidden_ = false;
  RepaintParent();
}

void TraceCursor::Conceal() {
  if (hidden_) return;
  hidden_ = true;
  RepaintParent();
}

void TraceCursor::RepaintParent() {
  // The parent paints the place the cursor left and, with its children, the cursor at its new
  // place; a move left to a later redraw showed the old cursor and none at the new place. The
  // parent's layers are painted whole, so its children (the read-outs) are drawn whole too.
  UiScreen* s = UiGetScreen();
  if (!s || !parent || !(status & kUiVisible) || !(parent->status & kUiVisible)) return;
  s->BeginDraw(parent);
  s->Invalidate(parent->clipRect);
  parent->Draw();
  s->EndDraw();
}

void TraceCursor::DrawShape(uint8_t mode) {
  UiScreen* s = UiGetScreen();
  if (!s) return;
  const int l = realRect.left, t = realRect.top, r = realRect.right, b = realRect.bottom;
  const Brush ink{1, 1, 0};
  const Brush paper{0, 0, 0};
  if (kind_ == 0) {
    s->Line(this, l, t + 2, r, t + 2, ink, 3, mode);
    s->Line(this, l + 2, t, l + 2, b, ink, 3, mode);
    s->Line(this, l + 1, t + 3, r - 1, t + 3, paper, 1, mode);
    s->Line(this, l + 3, t + 1, l + 3, b - 1, paper, 1, mode);
  } else {
    s->Line(this, l + 1, t + 1, r - 1, t + 1, ink, 5, mode);
    s->Line(this, l + 3, t + 3, r - 3, t + 3, paper, 1, mode);
  }
}

void TraceCursor::Draw() {
  UiScreen* s = UiGetScreen();
  if (!s || !Shown()) return;
  s->BeginDraw(this);
  DrawShape(kUiReplace);
  if (inverted_) DrawShape(kUiInvert);
  s->EndDraw();
}

int16_t TraceCursor::Message(UiMessage& m) {
  if (m.type == kUiMsgTimer && m.data == kTimer) {
    UiScreen* s = UiGetScreen();
    if (s && Shown() && parent && (parent->status & kFocusChain)) {
      // Drawn again inverted, the cursor blinks.
      s->Invalidate(realRect);
      s->BeginDraw(this);
      DrawShape(kUiInvert);
      s->EndDraw();
      inverted_ = !inverted_;
    }
    return 0;
  }
  return UiObject::Message(m);
}

// ---------------------------------------------------------------------------
// The plotter's trace display

void GraphPlotter::PlaceTraceCursor(int kind) {
  GraphCanvas* c = Canvas();
  if (!owner || !c || !trace) return;
  if (!owner->traceCursor) {
    owner->traceCursor = new TraceCursor(0, 0, kind);
    c->Add(owner->traceCursor, false);
  }
  const UiPoint o = c->Origin();
  const int half = TraceCursor::kSize / 2;
  if (trace->cursorHidden) {
    // The point lies off the canvas (or has no place): no cursor stands for it anywhere.
    owner->traceCursor->Conceal();
  } else {
    const int x = o.x + trace->cursorColumn, y = o.y + trace->cursorRow;
    owner->traceCursor->Place(UiRect::Of(x - half, y - half, x + half, y + half));
  }
}

void GraphPlotter::PlacePointer() {
  GraphCanvas* c = Canvas();
  if (!owner || !c || !trace) return;
  const int half = TraceCursor::kSize / 2;
  const UiPoint o = c->Origin();
  const int x = o.x + trace->pointerColumn, y = o.y + trace->pointerRow;
  const UiRect rect = UiRect::Of(x - half, y - half, x + half, y + half);
  if (!owner->pointerIcon) {
    owner->pointerIcon = new UiIcon(rect, GraphPointerPicture(), 0, kUiCtlBare | kUiCtlEnabled, 12, false);
    owner->pointerIcon->AddStatus(kUiCanFocus);
    c->Add(owner->pointerIcon, false);
  } else {
    owner->pointerIcon->Resize(rect);
  }
}

void GraphPlotter::RemoveReadouts() {
  if (!owner) return;
  for (NumberReadout*& field : owner->readouts) {
    DestroyFromCanvas(Canvas(), field);
    field = nullptr;
  }
  owner->titleLine = 0;
}

void GraphPlotter::CreateReadoutFields(const GraphTraceState& record) {
  GraphCanvas* c = Canvas();
  if (!owner || !c) return;
  const uint32_t wanted = ReadoutFieldsOf(record.readoutKind, record.derivativesOn != 0);
  for (int k = 0; k < 4; ++k) {
    if (!(wanted & (1u << k)) || owner->readouts[k]) continue;
    owner->readouts[k] =
        new NumberReadout(owner->ReadoutRect(k), "", GraphWindow::kReadoutId, GraphWindow::kReadoutStyle);
    c->Add(owner->readouts[k], false);
  }
  owner->PlaceReadouts();
}

void GraphPlotter::EndTraceDisplay() {
  if (!owner) return;
  GraphCanvas* c = Canvas();
  DestroyFromCanvas(c, owner->traceCursor);
  owner->traceCursor = nullptr;
  DestroyFromCanvas(c, owner->pointerIcon);
  owner->pointerIcon = nullptr;
  // The lowest read-out row hid the y minimum's number: without it the number shows again.
  const bool hidNumbers = owner->readouts[0] || owner->readouts[1];
  RemoveReadouts();
  // The numbers are written again for the view of now; when that changes the layer, the canvas
  // shows it at once, as the operation that follows may end without a redraw.
  const UiBitmap* labels = c ? c->LabelLayer() : nullptr;
  std::vector<uint8_t> before;
  if (labels && labels->data) before.assign(labels->data, labels->data + labels->PixelBytes());
  DrawAxisNumbers();
  if (!before.empty() && (hidNumbers || !std::equal(before.begin(), before.end(), labels->data))) c->Repaint();
}
