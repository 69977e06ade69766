// UiObject: linking, clipping, resizing, destruction, signals and the
// default message handler; the deliver buffer.
#include "ui/ui_object.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "math2d/edit/clip_item.h"
#include "storage/mcs_image.h"
#include "storage/mcs_variable.h"
#include "ui/object_manager.h"
#include "ui/ui_caret.h"
#include "ui/ui_screen.h"
#include "ui/ui_system.h"

namespace {

// Implements the object tree behind the interface: a parent holds its children in a linked list
// whose first entry is frontmost, and this order governs drawing, clipping and covering. Adding or
// removing a child under a visible parent updates clip rectangles, viewports and invalid areas and
// sends show or hide messages, which spread down the subtree. Input that no object handles climbs
// through the parents in Message, while signals go through the queue. Deletion always clears
// queue, timers and manager of the object first. The last part passes text to a target by a
// temporary clipboard item or a stored variable.
constexpr char kDeliverFolder[] = "@APLWORK";
constexpr char kDeliverName[] = "Deliver";

// Ordinary children are confined to the parent's client rectangle; a non-client child, such as a
// tab label, may also use the border zone and is cut only by the parent's own clip.
UiRect ChildClip(const UiObject& parent, const UiObject& child) {
  UiRect clip = UiRect::Intersection(child.realRect, parent.clipRect);
  if (!(child.status & kUiNonClient)) clip.IntersectWith(parent.clientRect);
  return clip;
}

UiScreen* Screen() { return UiGetScreen(); }

void Invalidate(const UiRect& r) {
  if (UiScreen* s = Screen()) s->Invalidate(r);
}

void RebuildTop(UiObject* object) {
  if (UiScreen* s = Screen()) s->RebuildViewports(object);
}

}  // namespace

UiObject::UiObject(const UiRect& rect, uint16_t objectId, uint16_t styleBits)
    : realRect(rect), clientRect(rect), clipRect(rect), style(styleBits), id(objectId) {}

UiObject::UiObject(uint16_t objectId, uint16_t styleBits) : style(styleBits), id(objectId) {}

UiObject::~UiObject() {
  // Each child is unlinked before its delete, so the loop always reads a live firstChild. Unlink
  // is used in place of Remove: no hide messages or redraws run on a half-destroyed parent.
  while (UiObject* child = firstChild) {
    Unlink(child);
    delete child;
  }
  // Screen, queue and manager may each be gone already, so each is tested. Dropping queued
  // messages keeps the queue from delivering to freed memory.
  UiSystemGlobals& g = UiGlobals();
  if (g.screen) g.screen->FreeViewports(this);
  viewports = nullptr;  // without a screen the records went with it
  if (g.queue) {
    g.queue->KillTimer(this, 0);
    g.queue->PurgeTarget(this);
  }
  // The manager is itself an object and must not be called back from its own destruction.
  if (g.manager && g.manager != this) g.manager->ForgetObject(this);
}

UiObject* UiObject::TopLevelAncestor() {
  for (UiObject* o = this; o; o = o->parent)
    if (o->status & kUiTopLevel) return o;
  return nullptr;
}

// Puts the child ahead of before, or at the end when that is null. The child must be in no list,
// and before must be a child of this object. Only pointers change; visibility and clipping are the
// caller's work.
void UiObject::Link(UiObject* child, UiObject* before) {
  child->parent = this;
  child->next = before;
  child->previous = before ? before->previous : LastChild();
  if (child->previous) {
    child->previous->next = child;
  } else {
    firstChild = child;
  }
  if (before) before->previous = child;
}

// Expects a child of this object. The cleared parent pointer is what marks an object as free, and
// Remove and Destroy test it.
void UiObject::Unlink(UiObject* child) {
  if (child->previous) {
    child->previous->next = child->next;
  } else if (firstChild == child) {
    firstChild = child->next;
  }
  if (child->next) child->next->previous = child->previous;
  child->parent = child->next = child->previous = nullptr;
}

UiObject* UiObject::LastChild() const {
  UiObject* c = firstChild;
  while (c && c->next) c = c->next;
  return c;
}

// Expects the child to be linked already. Under a hidden parent nothing happens, since the
// parent's own show message will reach the child later.
void UiObject::ShowChild(UiObject* child, bool clipAll) {
  if (!(status & kUiVisible)) return;
  if (!(child->status & kUiVisible)) {
    // Makes the clip rectangle empty, with its right edge left of its left edge, until the real
    // clip is computed below, after the show handler has run.
    if (!clipAll) child->clipRect.right = static_cast<int16_t>(child->clipRect.left - 1);
    UiMessage show;
    show.type = kUiMsgShow;
    show.target = child;
    child->Message(show);
  }
  if (clipAll) {
    // Renews the clips of all children, not just the new one.
    ClipAgainstParents();
  } else {
    child->clipRect = ChildClip(*this, *child);
    if (child->firstChild) child->ClipAgainstParents();
  }
}

// Puts the child as far forward as its flags allow; a child already present is moved there. An
// object that still belongs to another parent has to be removed from it first, because only this
// object's own list is unlinked here.
void UiObject::Add(UiObject* child, bool redraw) {
  if (!child || child == this) return;
  if (child->parent == this) {
    if (firstChild == child) return;
    Unlink(child);
  }
  // Ordinary children go behind a leading run of kept-in-front or top-level ones: with top-level
  // T1 and T2 before A, adding B gives T1, T2, B, A.
  UiObject* before = firstChild;
  if (before && (before->status & kUiKeptInFront) && !(child->status & kUiKeptInFront)) {
    while (before && (before->status & kUiKeptInFront)) before = before->next;
  } else if (before && !(child->status & kUiTopLevel) && (before->status & kUiTopLevel)) {
    while (before && (before->status & kUiTopLevel)) before = before->next;
  }
  Link(child, before);
  if (!(status & kUiVisible)) return;
  ShowChild(child, false);
  // Only top-level children affect the viewports, and these are rebuilt after the child has its
  // clip and before it draws.
  if (child->status & kUiTopLevel) RebuildTop(this);
  if (redraw) {
    Invalidate(child->clipRect);
    child->Draw();
  }
}

// Adds behind the existing children, and unlike Add leaves a child that is already here where it
// is. A top-level child stops in front of the first ordinary one, so that top-level objects stay
// ahead.
void UiObject::AddToEnd(UiObject* child, bool redraw) {
  if (!child || child->parent == this || child == this) return;
  UiObject* before = nullptr;
  if (child->status & kUiTopLevel) {
    for (UiObject* c = firstChild; c; c = c->next)
      if (!(c->status & kUiTopLevel)) {
        before = c;
        break;
      }
  }
  Link(child, before);
  if (!(status & kUiVisible)) return;
  ShowChild(child, true);
  if (child->status & kUiTopLevel) RebuildTop(this);
  if (redraw) {
    Invalidate(child->clipRect);
    child->Draw();
  }
}

// Remove calls this after unlinking, so the child's parent pointer is already null when the
// ancestors hear of it.
void UiObject::OnChildRemoving(UiObject* child) {
  if (parent) parent->OnChildRemoving(child);
}

// Works from any object, since it forwards to the real parent. The child isn't deleted: the caller
// gets it back and owns it. Null means it had no parent. A child that was hidden is unlinked
// without messages or redraw.
UiObject* UiObject::Remove(UiObject* child, bool redraw) {
  if (!child || !child->parent) return nullptr;
  if (child->parent != this) return child->parent->Remove(child, redraw);
  const bool wasVisible = (child->status & kUiVisible) != 0;
  Unlink(child);
  if (wasVisible) {
    OnChildRemoving(child);
    // The manager drops its references while the child is still alive, before the hide message
    // runs.
    if (ObjectManager* m = UiGlobals().manager) m->ForgetObject(child);
    child->status &= static_cast<uint16_t>(~kUiVisible);
    if (child->status & kUiTopLevel) {
      if (UiScreen* s = Screen()) s->FreeViewports(child);
      RebuildTop(this);
    }
    UiMessage hide;
    hide.type = kUiMsgHide;
    hide.target = child;
    child->Message(hide);
    // The clip rectangle still holds the place the child occupied on screen, which is the part
    // that needs repainting.
    Invalidate(child->clipRect);
    if (redraw) Draw();
  }
  return child;
}

void UiObject::Center(UiObject* child) {
  if (!child) return;
  // With a client 100 wide and a child of 40 the offset is 30. A child wider than the client gets
  // a negative offset and sticks out on both sides.
  const int dx = (clientRect.Width() - child->realRect.Width()) / 2;
  const int dy = (clientRect.Height() - child->realRect.Height()) / 2;
  UiRect r = child->realRect;
  r.MoveTo(clientRect.left + dx, clientRect.top + dy);
  child->Resize(r);
}

void UiObject::Draw() {
  if (!(status & kUiVisible)) return;
  UiScreen* s = Screen();
  if (!s) return;
  s->BeginDraw(this);
  DrawChildren();
  s->EndDraw();
}

void UiObject::DrawChildren() {
  UiScreen* s = Screen();
  if (!s) return;
  // Goes from the last child to the first so that the front one is painted on top. The invalid
  // area is read anew for each child, and with nothing invalid no child is drawn; callers
  // therefore invalidate first.
  for (UiObject* c = LastChild(); c; c = c->previous)
    if (s->InvalidationCount() != 0 && c->clipRect.Overlaps(s->InvalidRect())) c->Draw();
}

// Moves and sizes in one step and invalidates both the old and new area, but doesn't draw.
// Children follow the origin and keep their sizes.
void UiObject::Resize(const UiRect& rect) {
  const bool visible = (status & kUiVisible) != 0;
  if (visible) Invalidate(clipRect);
  // Differences are taken before anything changes. Going from 10..109 to 20..139 gives dx 10 and
  // dw 20: the offset makes 20..119, the growth 20..139. The client rectangle gets the same
  // changes, so its inset from the frame is kept.
  const int dx = rect.left - realRect.left, dy = rect.top - realRect.top;
  const int dw = rect.Width() - realRect.Width(), dh = rect.Height() - realRect.Height();
  realRect.Offset(dx, dy);
  clientRect.Offset(dx, dy);
  realRect.right = static_cast<int16_t>(realRect.right + dw);
  realRect.bottom = static_cast<int16_t>(realRect.bottom + dh);
  clientRect.right = static_cast<int16_t>(clientRect.right + dw);
  clientRect.bottom = static_cast<int16_t>(clientRect.bottom + dh);
  if (dx != 0 || dy != 0)
    for (UiObject* c = firstChild; c; c = c->next) c->MoveBy(dx, dy);
  if (!visible) return;
  // The own clip must be right first, because the children's clips are cut from it.
  clipRect = parent ? ChildClip(*parent, *this) : realRect;
  if (firstChild) ClipAgainstParents();
  if ((status & kUiTopLevel) && parent) RebuildTop(parent);
  Invalidate(clipRect);
}

// Searches depth first and doesn't test this object itself. With duplicate ids, one deep inside an
// earlier child wins over a later direct child.
UiObject* UiObject::Find(uint16_t wanted, bool deep) {
  for (UiObject* c = firstChild; c; c = c->next) {
    if (c->id == wanted) return c;
    if (deep)
      if (UiObject* found = c->Find(wanted, true)) return found;
  }
  return nullptr;
}

void UiObject::InitClientRect() {
  clientRect = realRect;
  // The low five style bits choose the frame. Styles other than thin and wide leave the client
  // rectangle as large as the object.
  switch (style & 0x1F) {
    case kUiFrameThin: clientRect.Deflate(1); break;
    case kUiFrameWide: clientRect.Deflate(5); break;
    default: break;
  }
}

void UiObject::SendSignal(int n) {
  MessageQueue* q = UiGetMessageQueue();
  if (!q) return;
  UiMessage m;
  // Each id owns 16 consecutive codes: id 5 with signal 8 gives the base plus 88. A signal number
  // above 15 would run into the codes of the next id, so CheckSendSignal limits it.
  m.type = static_cast<uint16_t>(kUiMsgSignalBase + id * 16 + n);
  m.data = id;
  m.source = this;
  m.target = parent;
  q->Push(m);
}

// True only if the signal was queued. An id of 0 means the object is anonymous and sends nothing,
// and signalMask has one bit for each of the 16 signals.
bool UiObject::CheckSendSignal(int n) {
  if (!parent || id == 0 || n < 0 || n > 15 || !(signalMask & (1u << n)) || !(parent->status & kUiVisible))
    return false;
  SendSignal(n);
  return true;
}

// Shifts the subtree without invalidating or clipping anew; Resize does both around it.
void UiObject::MoveBy(int dx, int dy) {
  realRect.Offset(dx, dy);
  clientRect.Offset(dx, dy);
  clipRect.Offset(dx, dy);
  for (UiObject* c = firstChild; c; c = c->next) c->MoveBy(dx, dy);
}

// Another object is deleted at once, but this one may be in the middle of its own handler, so its
// delete is put off through the queue.
void UiObject::Destroy(UiObject* object) {
  if (!object) return;
  if (object->parent) Remove(object, true);
  if (MessageQueue* q = UiGetMessageQueue()) {
    q->KillTimer(object, 0);
    q->PurgeTarget(object);
  }
  if (object != this) {
    delete object;
    return;
  }
  MessageQueue* q = UiGetMessageQueue();
  ObjectManager* m = UiGlobals().manager;
  if (!q || !m) {
    delete this;  // no queue to defer through: nothing can still be running it later
    return;
  }
  UiMessage destroy;
  // The message is aimed at the manager and names this object as source, so it isn't among those
  // purged above. The manager's handler for it does the delete.
  destroy.type = kUiMsgDestroy;
  destroy.target = m;
  destroy.source = this;
  q->Push(destroy);
}

// Deletes immediately, so the child must not be running a handler when this is called. Destroy is
// the one that can defer.
void UiObject::DestroyChild(UiObject* child, bool redraw) {
  if (!child) return;
  if (child->parent) Remove(child, redraw);
  if (MessageQueue* q = UiGetMessageQueue()) {
    q->KillTimer(child, 0);
    q->PurgeTarget(child);
  }
  delete child;
}

// The object stays alive and belongs to the caller afterwards; timers and queued messages are
// gone, so it can be deleted or linked elsewhere.
void UiObject::RemoveAndPurge(UiObject* child) {
  if (!child) return;
  if (child->parent) Remove(child, false);
  if (MessageQueue* q = UiGetMessageQueue()) {
    q->KillTimer(child, 0);
    q->PurgeTarget(child);
  }
}

// Works from the top down: this object's clip and client rectangles must be current, since each
// level is cut from the one above.
void UiObject::ClipAgainstParents() {
  for (UiObject* c = firstChild; c; c = c->next) {
    c->clipRect = ChildClip(*this, *c);
    if (c->firstChild) c->ClipAgainstParents();
  }
}

// Gives back the last child's result, or 0 without children. The saved next child has to survive
// the call, so a handler must not delete its following sibling.
int16_t UiObject::BroadcastMessage(UiMessage& message) {
  int16_t result = 0;
  for (UiObject* c = firstChild; c;) {
    UiObject* next = c->next;  // a handler may unlink itself
    result = c->Message(message);
    c = next;
  }
  return result;
}

int16_t UiObject::SendFocusLost(UiObject* object) {
  if (!object) return 0;
  UiMessage m;
  m.type = kUiMsgFocusLost;
  m.target = object;
  return object->Message(m);
}

void UiObject::SendResizeMessage(UiObject* object, const UiRect& rect) {
  if (!object) return;
  UiMessage m;
  m.type = kUiMsgResize;
  m.target = object;
  m.SetRect(rect);
  object->Message(m);
}

// An index outside 0..3 changes no colour, though the object is still invalidated.
void UiObject::SetColour(int index, uint8_t value) {
  if (index >= 0 && index < 4) colours[index] = value;
  Invalidate(realRect);
}

// The wide frame has no branch here and draws nothing, although InitClientRect reserves five
// pixels for it.
void UiObject::DrawFrame(uint8_t fillColour) {
  UiScreen* s = Screen();
  if (!s) return;
  const uint16_t frame = style & 0x1F;
  if (frame == kUiFrameFilled) s->Rectangle(this, realRect, Brush{fillColour, fillColour, Brush::kFill}, 0, kUiReplace);
  if (frame == kUiFrameThin) s->Rectangle(this, realRect, Brush{1, fillColour, Brush::kFill}, 1, kUiReplace);
}

void UiObject::EraseClient() {
  if (UiScreen* s = Screen()) s->Rectangle(this, clientRect, Brush{colours[0], colours[0], Brush::kFill}, 1, kUiReplace);
}

UiPoint UiObject::ToClient(const UiMessage& message) const {
  const UiPoint p = message.Point();
  return UiPoint::Difference(p, UiPoint{clientRect.left, clientRect.top});
}

void UiObject::RepaintNow() {
  UiScreen* s = Screen();
  if (!s || !(status & kUiVisible)) return;
  // Without this, DrawChildren would skip children that lie outside the current invalid area.
  s->Invalidate(realRect);
  s->BeginDraw(this);
  Draw();
  s->EndDraw();
}

// Takes a rectangle relative to the client's corner, whereas InvalidateScreenRect expects screen
// coordinates.
void UiObject::InvalidateClientRect(const UiRect& rect) {
  UiRect r = rect;
  r.Offset(clientRect.left, clientRect.top);
  Invalidate(r);
}

void UiObject::InvalidateScreenRect(const UiRect& rect) { Invalidate(rect); }

void UiObject::FillRectAt(const UiRect& rect, const Brush& brush, int frameWidth, uint8_t mode) {
  UiRect r = rect;
  r.Offset(clientRect.left, clientRect.top);
  if (UiScreen* s = Screen()) s->Rectangle(this, r, brush, frameWidth, mode);
}

void UiObject::LineAt(int x0, int y0, int x1, int y1, const Brush& brush, int width, uint8_t mode) {
  const int ox = clientRect.left, oy = clientRect.top;
  if (UiScreen* s = Screen()) s->Line(this, x0 + ox, y0 + oy, x1 + ox, y1 + oy, brush, width, mode);
}

void UiObject::DrawCircleAt(int cx, int cy, int r, const Brush& brush, int width, uint8_t mode) {
  if (UiScreen* s = Screen()) s->DrawCircle(this, cx + clientRect.left, cy + clientRect.top, r, brush, width, mode);
}

void UiDrawTextAt(UiObject* object, UiPoint point, const char* text, const UiTextColours& colours,
                  const UiFont* font, int count) {
  UiScreen* s = UiGetScreen();
  if (!s || !object) return;
  const UiPoint at = UiPoint::Sum(point, UiPoint{object->clientRect.left, object->clientRect.top});
  s->DrawText(object, at, text, colours, font, count);
}

void UiDrawWholeGlyphsAt(UiObject* object, UiPoint point, const char* text, const UiTextColours& colours,
                         const UiFont* font, int count) {
  UiScreen* s = UiGetScreen();
  if (!s || !object) return;
  s->DrawWholeGlyphs(object, UiPoint::Sum(point, UiPoint{object->clientRect.left, object->clientRect.top}), text,
                     colours, font, count);
}

// Both results are zero when there is no screen or no text, so callers can use them without a
// test.
void UiObject::TextExtent(const char* text, int* width, int* height) const {
  *width = *height = 0;
  UiScreen* s = Screen();
  if (!s || !text) return;
  const UiFont* font = UiGetDefaultFont();
  *width = s->TextWidth(text, font, -1);
  *height = s->TextHeight(text, font);
}

void UiObject::TextOutAt(UiPoint point, const char* text) {
  if (UiScreen* s = Screen()) s->DrawText(this, point, text, UiTextColours{}, UiGetDefaultFont(), -1);
}

void UiObject::PolygonAt(const uint32_t* points, int count) {
  if (UiScreen* s = Screen()) s->Polygon(this, points, count, *UiGetSystemColours(), pen);
}

// The point is in screen coordinates, with no client offset added. A nonzero mode draws inside a
// drawing the caller has already begun; mode 0 invalidates the square and opens and closes its
// own.
void UiObject::DrawSquareAt(UiPoint point, int n, int mode) {
  UiScreen* s = Screen();
  if (!s || n < 0) return;
  UiRect square;
  square.SetNormalizedClamped(point.x - n, point.y - n, point.x + n, point.y + n);
  const Brush ink{1, 1, Brush::kFill};
  if (mode != 0) {
    s->Rectangle(this, square, ink, 0, kUiInvert);
    return;
  }
  s->Invalidate(square);
  s->BeginDraw(this);
  s->Rectangle(this, square, ink, 0, kUiInvert);
  s->EndDraw();
}

// Tells whether the child moved. The area is in screen coordinates like the child's rectangle, and
// the shift is applied to the whole child.
bool UiObject::ScrollIntoView(UiObject* child, const UiRect& area, bool edge) {
  const UiPoint d = ScrollIntoViewShift(child, area, edge);
  if (d.x == 0 && d.y == 0) return false;
  UiRect moved = child->realRect;
  moved.Offset(d.x, d.y);
  child->Resize(moved);
  return true;
}

bool UiObject::ScrollChildSideways(UiObject* child, const UiRect& area, bool edge) {
  if (!child) return false;
  const UiRect& c = clientRect;
  const UiRect& r = child->realRect;
  // One row at the client's top: only the columns count.
  int dx = ScrollIntoViewShift(child, UiRect::Of(area.left, c.top, area.right, c.top), edge).x;
  // Closes a gap on the right when the child lies too far left. For a client 0..99 and a child
  // -50..69 the smaller of 50 and 30 is used, giving -20..99: the right edges meet and the left
  // doesn't pass the client's.
  if (dx == 0 && r.left < c.left && r.right < c.right) dx = std::min(c.left - r.left, c.right - r.right);
  if (dx == 0) return false;
  // The caret is hidden before its owner moves, while it still stands at its old place.
  if (UiCaretOwnerWithin(child)) UiCaretAcquire()->Hide();
  UiRect moved = r;
  moved.Offset(dx, 0);
  child->Resize(moved);
  return true;
}

UiPoint UiObject::ScrollIntoViewShift(const UiObject* child, const UiRect& area, bool edge) const {
  if (!child) return UiPoint{};
  const UiRect& c = clientRect;
  const UiRect& r = child->realRect;
  // Works on one axis. With edge set, the area is brought just inside the client, otherwise to its
  // middle, but never so far that the child's own edge comes inside. For client 0..99, area
  // 120..125 and child 0..199, the shift is -26 with edge and 49 - 125 = -76 without; a child
  // ending at 109 would limit both to -10.
  auto shift = [edge](int cLow, int cHigh, int aLow, int aHigh, int rLow, int rHigh) {
    // An area as large as the client or larger can't be brought in whole, so it causes no
    // movement.
    if (aHigh - aLow >= cHigh - cLow) return 0;
    const int middle = (cLow + cHigh) / 2;
    // An area reaching past the child's own edge (a caret bar standing after its last column)
    // never moves the child the wrong way.
    if (aLow < cLow) return std::max(0, std::min(edge ? cLow - aLow : middle - aLow, cLow - rLow));
    if (aHigh > cHigh) return std::min(0, std::max(edge ? cHigh - aHigh : middle - aHigh, cHigh - rHigh));
    return 0;
  };
  return UiPoint{UiClamp16(shift(c.left, c.right, area.left, area.right, r.left, r.right)),
                 UiClamp16(shift(c.top, c.bottom, area.top, area.bottom, r.top, r.bottom))};
}

void UiObject::MoveCentredOn(UiPoint point, int axes, bool keepInside) {
  UiRect r = realRect;
  // Centring uses both axes whatever the caller passed; the axes argument only selects where
  // keepInside applies, 2 for left and right, 4 for top and bottom.
  r.CenterOn(point.Packed(), 2 | 4);
  if (keepInside && parent) {
    const UiRect& p = parent->realRect;
    if (axes & 2) {
      // The right edge is corrected before the left, so the left wins if the object is wider than
      // the parent: in a parent 0..99, a child at -10..109 goes to -20..99 and then to 0..119.
      if (r.right > p.right) r.Offset(p.right - r.right, 0);
      if (r.left < p.left) r.Offset(p.left - r.left, 0);
    }
    if (axes & 4) {
      if (r.bottom > p.bottom) r.Offset(0, p.bottom - r.bottom);
      if (r.top < p.top) r.Offset(0, p.top - r.top);
    }
  }
  Resize(r);
}

void UiObject::CentreOnRect(const UiRect& rect, int axes, bool keepInside) {
  MoveCentredOn(UiPoint::FromPacked(rect.Center()), axes, keepInside);
}

// Tests this object first and then its direct children only; grandchildren are not searched.
UiObject* UiObject::FindChildByType(uint8_t wanted) {
  if (type == wanted) return this;
  for (UiObject* c = firstChild; c; c = c->next)
    if (c->type == wanted) return c;
  return nullptr;
}

// The predicate gets a null best until a first candidate is accepted. Only focusable client
// children are offered, and as the callers compare strictly, the earlier child wins a tie.
template <typename Better>
UiObject* UiObject::NearestChild(Better better) {
  UiObject* best = nullptr;
  for (UiObject* c = firstChild; c; c = c->next) {
    if (!(c->status & kUiCanFocus) || (c->status & kUiNonClient)) continue;
    if (better(c, best)) best = c;
  }
  return best;
}

// Finds the smallest top that is greater than y: with tops at 10, 30 and 50 and y at 20, the child
// at 30. An edge exactly at y doesn't count.
UiObject* UiObject::NearestTopBelow(int y) {
  return NearestChild([y](UiObject* c, UiObject* best) {
    return c->realRect.top > y && (!best || c->realRect.top < best->realRect.top);
  });
}

UiObject* UiObject::NearestBottomBelow(int y) {
  return NearestChild([y](UiObject* c, UiObject* best) {
    return c->realRect.bottom > y && (!best || c->realRect.bottom < best->realRect.bottom);
  });
}

UiObject* UiObject::NearestTopAbove(int y) {
  return NearestChild([y](UiObject* c, UiObject* best) {
    return c->realRect.top < y && (!best || c->realRect.top > best->realRect.top);
  });
}

void UiObject::SetUserValue(uint32_t value, bool recursive) {
  userValue = value;
  if (recursive)
    for (UiObject* c = firstChild; c; c = c->next) c->SetUserValue(value, true);
}

// An object counts as its own ancestor. The walk ends at the manager, after the manager itself has
// been compared.
bool UiObject::IsAncestorOf(const UiObject* object) const {
  const ObjectManager* m = UiGlobals().manager;
  for (const UiObject* o = object; o; o = o->parent) {
    if (o == this) return true;
    if (o == m) break;
  }
  return false;
}

bool UiObject::Contains(const UiObject* object) const {
  for (const UiObject* o = object; o; o = o->parent)
    if (o == this) return true;
  return false;
}

bool UiObject::HasTypeUp(uint8_t wanted) const {
  for (const UiObject* o = this; o; o = o->parent)
    if (o->type == wanted) return true;
  return false;
}

// Siblings earlier in the list lie in front, so at each level only those before the current
// ancestor are checked. One overlapping rectangle is enough; the object need not be fully hidden,
// and visibility flags aren't consulted.
bool UiObject::IsCovered() const {
  for (const UiObject* cur = this; cur->parent; cur = cur->parent)
    for (const UiObject* s = cur->parent->firstChild; s && s != cur; s = s->next)
      if (s->realRect.Overlaps(realRect)) return true;
  return false;
}

void UiObject::DeliverText(UiObject* target, const char* text) {
  if (!target || !text || !*text) return;
  ObjectManager* m = UiGlobals().manager;
  // A registered text receiver takes over the delivery and becomes the paste's source. The
  // comparison with this ends the forwarding once the receiver itself runs the method.
  if (m && m->TextReceiver() && m->TextReceiver() != this) {
    m->TextReceiver()->DeliverText(target, text);
    return;
  }
  UiPasteText(this, target, text);
}

// Lends the text to the clipboard for the length of one paste message. The message is a direct
// call, not a queued one, because the previous item is put back right after it; the target has to
// read the text inside its handler.
void UiPasteText(UiObject* source, UiObject* target, const char* text) {
  if (!target || !text) return;
  ObjectManager* m = UiGlobals().manager;
  ClipItem* previous = nullptr;
  if (m) m->SwapClipboardText(text, &previous);
  UiMessage paste;
  paste.type = kUiMsgPaste;
  paste.target = target;
  paste.source = source;
  target->Message(paste);
  if (m) {
    ClipItem* temporary = previous;
    m->RestoreClipboardItem(&temporary);  // puts the previous item back, hands out the temporary one
    delete temporary;
  }
}

int16_t UiObject::Message(UiMessage& message) {
  ObjectManager* manager = UiGlobals().manager;
  // Stops below the manager, so an unhandled message doesn't arrive there by climbing the tree.
  auto toParent = [&]() -> int16_t {
    return parent && parent != manager ? parent->Message(message) : 0;
  };
  switch (message.type) {
    case kUiMsgAdd:
      if (message.target == this && message.source) Add(message.source, true);
      return 0;
    case kUiMsgRemove:
      if (message.target == this && message.source) Remove(message.source, true);
      return 0;
    case kUiMsgDestroy:
      if (message.source) {
        // Messages may have been queued for the object after Destroy purged it, so it is purged
        // once more right before the delete.
        if (MessageQueue* q = UiGetMessageQueue()) q->PurgeTarget(message.source);
        delete message.source;
      }
      return 0;
    case kUiMsgResize:
      Resize(message.Rect());
      CheckSendSignal(0);
      return 0;
    case kUiMsgHide:
      // Tested before the flags are cleared in the next statement, since afterwards the focus flag
      // could no longer tell whether the manager has to be informed.
      if ((status & kUiFocusChain) && manager) manager->ForgetObject(this);
      status &= static_cast<uint16_t>(~(kUiVisible | kUiFocusChain));
      BroadcastMessage(message);
      return 0;
    case kUiMsgShow:
      status |= kUiVisible;
      BroadcastMessage(message);
      return 0;
    case kUiMsgPenMove:
    case kUiMsgPenEnter:
    case kUiMsgPenLeave:
    case 23:
    case 61:
      return 0;
    case kUiMsgPenDown:
      // The nearest object up the tree that has signal 8 enabled consumes the tap; others hand it
      // to their parent.
      if (CheckSendSignal(8)) return 0;
      return parent ? parent->Message(message) : 0;
    // Repaints the whole object by invalidating it first. The draw message below has no such step
    // and works with whatever is already invalid.
    case kUiMsgRedraw:
      if (UiScreen* s = Screen()) {
        s->Invalidate(realRect);
        s->BeginDraw(this);
        Draw();
        s->EndDraw();
      }
      return 0;
    case kUiMsgDraw:
      if (UiScreen* s = Screen()) {
        s->BeginDraw(this);
        Draw();
        s->EndDraw();
      }
      return 0;
    case kUiMsgFocusGained:
      if (status & kUiFocusChain) return 0;
      // Set before going up, and the climb ends at the first ancestor already marked, so an
      // unbroken chain of flags leads from the focused object upward.
      status |= kUiFocusChain;
      if (parent && !(parent->status & kUiFocusChain)) parent->Message(message);
      return 0;
    case kUiMsgFocusLost:
      if (!(status & kUiFocusChain)) return 0;
      status &= static_cast<uint16_t>(~kUiFocusChain);
      // Follows the chain downward and stops at the first marked child, as the focus path runs
      // through one child per level.
      for (UiObject* c = firstChild; c; c = c->next)
        if (c->status & kUiFocusChain) return c->Message(message);
      return 0;
    default:
      break;
  }
  if (const uint16_t mapped = UiMapInputKey(message.type)) {
    UiObject* target = manager ? manager->CurrentInputTarget() : nullptr;
    if (!parent || parent == manager || !target) return 0;
    // The mapped type goes into a copy, so the caller's message keeps its original key. Without an
    // input target, or for an object directly under the manager, the key is dropped.
    UiMessage copy = message;
    copy.type = mapped;
    return target->Message(copy);
  }
  return toParent();
}

// Gives 0 on success, 4 when the text is too long or memory is full, and 104 for empty text or
// another write error. The old variable is deleted first, so a failed store leaves no earlier text
// to be taken.
int UiDeliverBufferStore(const char* text) {
  McsDeleteVariable(kDeliverFolder, kDeliverName);
  if (!text || !*text) return 104;
  const size_t length = std::strlen(text) + 1;
  if (length > 0xFFFF0) return 4;
  // The size counts the ending zero and is rounded up to a multiple of 4, with zeros as filler: a
  // text of 4 characters needs 5 bytes and takes 8.
  std::vector<uint8_t> data((length + 3) & ~size_t{3}, 0);
  std::memcpy(data.data(), text, length);
  const McsError e = McsWriteVariable(kDeliverFolder, kDeliverName, 5, static_cast<uint32_t>(data.size()), data.data());
  if (e == kMcsOk) return 0;
  return e == kMcsErrMemoryFull ? 4 : 104;
}

// Each stored text can be taken once: the variable is deleted even if its type is wrong or there
// is no target. The text is copied out before that, because data points at the variable's
// contents. True means that a text was passed on to DeliverText.
bool UiObject::UiDeliverBufferTake(UiObject* target) {
  uint8_t varType = 0;
  uint8_t* data = nullptr;
  uint32_t size = 0;
  std::string text;
  if (McsFindVariable(kDeliverFolder, kDeliverName, &varType, nullptr, &data, &size) == kMcsOk && varType == 5 && data) {
    // The text ends at its zero, or at the variable's end when it has none.
    text.assign(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
  }
  McsDeleteVariable(kDeliverFolder, kDeliverName);
  if (text.empty() || !target) return false;
  DeliverText(target, text.c_str());
  return true;
}
