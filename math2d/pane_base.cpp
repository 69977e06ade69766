/*
 * Routes pen and command messages to the overridable hooks, with pen points turned into client
 * coordinates first, and passes other messages to UiObject. Drawing does nothing without a screen
 * or while the pane is hidden.
 */
#include "math2d/pane_base.h"

#include "ui/object_manager.h"
#include "ui/ui_screen.h"

PaneBase::PaneBase(const UiRect& rect, uint16_t styleBits) : UiObject(rect, 0, styleBits) {
  type = kType;
  status |= 0x8200;
  InitClientRect();
}

PaneBase::PaneBase(uint16_t styleBits) : PaneBase(UiRect::Of(0, 0, 20, 20), styleBits) {}

int16_t PaneBase::Message(UiMessage& m) {
  switch (m.type) {
    case kUiMsgPenDown: OnPenDown(ToClient(m)); return 0;
    case kUiMsgPenUp: OnPenUp(ToClient(m)); return 0;
    case kUiMsgPenMove: OnPenMove(ToClient(m)); return 0;
    case kUiMsgCommand: OnKey(m); return 0;
    default: return UiObject::Message(m);
  }
}

void PaneBase::PaintFrame() {
  UiScreen* s = UiGetScreen();
  if (!s) return;
  const int frame = style & 0x1F;
  // Other frame styles get width 0, but the rectangle is still filled with the background.
  const int width = frame == kUiFrameThin ? 1 : frame == kUiFrameWide ? 5 : 0;
  s->Rectangle(this, realRect, Brush{1, colours[0], Brush::kFill}, width, kUiReplace);
}

void PaneBase::Draw() {
  UiScreen* s = UiGetScreen();
  if (!s || !(status & kUiVisible)) return;
  s->BeginDraw(this);
  PaintFrame();
  DrawChildren();
  s->EndDraw();
}

void PaneBase::Add(UiObject* child, bool redraw) {
  if (!child) return;
  UiObject::Add(child, redraw);
  if ((status & (kUiVisible | kUiFocusChain)) == (kUiVisible | kUiFocusChain) && (child->status & kUiCanFocus))
    if (ObjectManager* m = UiGetObjectManager()) m->SetFocus(child);
}

void PaneBase::SendParentResized() {
  // The next pointer is read after the child has handled the message, so a child must stay linked
  // until it returns.
  for (UiObject* c = firstChild; c; c = c->next) {
    UiMessage m;
    m.type = 23;
    m.target = c;
    m.source = this;
    c->Message(m);
  }
}

void PaneBase::Resize(const UiRect& rect) {
  // Resized first, so that children told of it find the pane's new size.
  UiObject::Resize(rect);
  SendParentResized();
}
