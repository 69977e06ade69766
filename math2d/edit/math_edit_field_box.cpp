// The boxes and the window around a math edit field.
#include "math2d/edit/math_edit_field_box.h"

#include <algorithm>
#include <cstdlib>

#include "math2d/edit/screen_update.h"
#include "ui/object_manager.h"
#include "ui/ui_screen.h"

namespace {

constexpr uint16_t kMsgParentResized = 23;
constexpr uint16_t kMsgResized = 3848;
constexpr uint16_t kMsgCursorMoved = 3850;
constexpr uint16_t kMsgSelectionEnd = 3851;
// Signal 8 of the arrows 401 and 402.
constexpr uint16_t kLeftArrowSignal = 128 + 401 * 16 + 8;
constexpr uint16_t kRightArrowSignal = 128 + 402 * 16 + 8;
constexpr uint16_t kStatusFocusable = 0x40;
constexpr uint16_t kStatusPen = 0x04;

// Shared edges count as inside, so a caret that just touches the client's border causes no
// scrolling.
bool Inside(const UiRect& inner, const UiRect& outer) {
  return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
         inner.bottom <= outer.bottom;
}

// A rectangle of no width or height, so ShiftAxis can take a single point as its target.
UiRect PointRect(UiPoint p) { return UiRect::Of(p.x, p.y, p.x, p.y); }

// Asked after the base class has handled a focus message: the focus is handed on to the field only
// while the box or window itself is still the input target.
bool HoldsFocusItself(const UiObject* object) {
  ObjectManager* manager = UiGetObjectManager();
  return manager && manager->CurrentInputTarget() == object;
}

// The shift along one axis that brings [lo, hi] inside [kLo, kHi]: to the
// nearer edge when minimal, else to the middle; never so far that the
// field's near edge [fLo, fHi] comes inside the client's.
int ShiftAxis(int lo, int hi, int kLo, int kHi, int fLo, int fHi, bool minimal) {
  // A target as large as the client or larger can't be brought inside, so this axis stays where it
  // is.
  if (hi - lo >= kHi - kLo) return 0;
  const int centre = (kLo + kHi) / 2;
  if (lo < kLo) {
    const int d = minimal ? kLo - lo : centre - lo;
    // The limit is the part of the field hidden before kLo. If the field already starts at or
    // after kLo the limit is 0 and nothing moves.
    return std::min(d, std::max(0, kLo - fLo));
  }
  // With a client of 0 to 100, a target of 120 to 122 and a field ending at 130, the minimal shift
  // is -22. The centring shift would be 50 - 122 = -72, but the limit of 100 - 130 = -30 holds it
  // at -30, where the field's end meets the client's.
  if (hi > kHi) {
    const int d = minimal ? kHi - hi : centre - hi;
    return std::max(d, std::min(0, kHi - fHi));
  }
  return 0;
}

UiRect Offset(const UiRect& r, int dx, int dy) {
  UiRect moved = r;
  moved.OffsetClamped(dx, dy);
  return moved;
}

}  // namespace

// --- MathEditFieldBox -------------------------------------------------------------------------

MathEditFieldBox::MathEditFieldBox(const UiRect& bounds, uint16_t styleBits) : FocusControl(bounds, styleBits) {
  status &= static_cast<uint16_t>(~kTopLevelBits);
}

MathEditFieldBox::MathEditFieldBox(uint16_t styleBits) : FocusControl(styleBits) {
  status &= static_cast<uint16_t>(~kTopLevelBits);
}

// Cuts the field's drawing to what the box shows. It must run again after each change of the
// field's rectangle or of clientRect, or the field keeps a clip for its former place.
void MathEditFieldBox::ClipField() {
  MathEditField* f = GetField();
  if (!f) return;
  UiRect area = UiRect::Intersection(clientRect, clipRect);
  f->clipRect = UiRect::Intersection(f->realRect, area);
}

void MathEditFieldBox::Repaint() {
  if (!(status & kUiVisible)) return;
  UiScreen* s = UiGetScreen();
  if (!s) return;
  s->BeginDraw(this);
  s->Invalidate(realRect);
  Draw();
  s->EndDraw();
}

// Copies by way of an undo snapshot, whose tree is a deep copy, so the two fields share no nodes.
// Both fields need a root and a mode, else nothing is copied.
void MathEditFieldBox::CopyFrom(MathEditField* other) {
  MathEditField* f = GetField();
  if (!f || !other || !f->HasContent() || !other->HasContent()) return;
  FieldUndoSnapshot copy;
  other->SaveUndoState(&copy);
  if (copy.root.Raw() && copy.mode) f->RestoreState(copy, true, true);
  f->ApplyDisplayMode(false);
  // The field takes the other's position as well as its size, so the clip is computed anew at the
  // end.
  f->Resize(other->realRect);
  f->SetReadOnly(!other->IsEditable());
  ClipField();
}

// Moves the field, not the box, and returns whether it moved. It doesn't repaint; that is left to
// the caller.
bool MathEditFieldBox::ScrollIntoView(const UiRect& r, bool minimal) {
  MathEditField* f = GetField();
  if (!f) return false;
  const UiRect& k = clientRect;
  const UiRect& fr = f->realRect;
  const int dx = ShiftAxis(r.left, r.right, k.left, k.right, fr.left, fr.right, minimal);
  const int dy = ShiftAxis(r.top, r.bottom, k.top, k.bottom, fr.top, fr.bottom, minimal);
  if (dx == 0 && dy == 0) return false;
  // The caret is hidden while the field is still at the place where it was shown.
  f->HideCaret();
  f->Resize(Offset(fr, dx, dy));
  ClipField();
  return true;
}

// True means that the caret was outside the client, even if ScrollIntoView could not shift the
// field, as with a caret taller than the client.
bool MathEditFieldBox::ScrollToCaret(bool minimal) {
  MathEditField* f = GetField();
  if (!f || !f->cursorShown) return false;
  const UiRect caret = f->CaretRect();
  if (Inside(caret, clientRect)) return false;
  ScrollIntoView(caret, minimal);
  return true;
}

int16_t MathEditFieldBox::Message(UiMessage& m) {
  MathEditField* f = GetField();
  switch (m.type) {
    // Moves and releases go to the field without a test of their point, so a drag can go on
    // outside the box.
    case kUiMsgPenMove:
    case kUiMsgPenUp: return f ? f->Message(m) : 0;
    case kUiMsgPenDown:
      if (!f) return 0;
      // The focus is set before the press is passed on, since a field without focus is in its
      // inactive mode and would not place the cursor.
      UiSetFocus(f);
      return f->Message(m);
    case kUiMsgFocusGained: {
      UiObject::Message(m);
      if (f && HoldsFocusItself(this)) UiSetFocus(f);
      if (ScrollToCaret(false)) Repaint();
      return 0;
    }
    case kMsgResized:
      if (parent && (parent->status & kUiVisible)) Repaint();
      return 0;
    // Nonzero data asks for the smallest shift, zero for centring. The message then goes on to
    // FocusControl, unlike the selection end's, which stops here.
    case kMsgCursorMoved:
      if (ScrollToCaret(m.data != 0)) Repaint();
      return FocusControl::Message(m);
    case kMsgSelectionEnd: {
      const UiPoint p = m.Point();
      if (!clientRect.ContainsPoint(p.x, p.y)) {
        ScrollIntoView(PointRect(p), m.data != 0);
        Repaint();
      }
      return 0;
    }
    default: return FocusControl::Message(m);
  }
}

// --- MathEditFieldScrollBox -----------------------------------------------------------------------

UiRect MathEditFieldScrollBox::NormalizeRect(const UiRect& r) {
  UiRect n = r;
  // Gives an empty or reversed rectangle a side of 2: left 10 and right 5 become 10 and 12. The
  // sum is formed as int and capped, so left 32766 gives 32767 and doesn't wrap.
  if (n.right < n.left + 2) n.right = static_cast<int16_t>(std::min(n.left + 2, 32767));
  if (n.bottom < n.top + 2) n.bottom = static_cast<int16_t>(std::min(n.top + 2, 32767));
  return n;
}

MathEditFieldScrollBox::MathEditFieldScrollBox(const UiRect& bounds, int16_t id, bool readOnly, int16_t maxNodes,
                                               int16_t maxItems, uint16_t styleBits)
    : MathEditFieldBox(NormalizeRect(bounds), styleBits) {
  // The 100 by 100 size is only a start: the field is created with autoSize on.
  field = new MathEditField(UiRect::Of(clientRect.left, clientRect.top, clientRect.left + 100, clientRect.top + 100),
                            true, id, readOnly, maxNodes, maxItems);
  FocusControl::Add(field, false);
  ClipField();
  type = kType;
}

void MathEditFieldScrollBox::SetField(MathEditField* f) {
  // Without this test, setting the present field again would destroy it and then add it.
  if (f == field) return;
  if (!f) {
    // Null takes the field out of the box without destroying it, whereas replacing it by another
    // destroys the old one.
    if (field) Remove(field, false);
    field = nullptr;
    return;
  }
  if (field) {
    MathEditField* old = field;
    // The member is cleared first, so nothing that runs during the destruction finds the old field
    // through it.
    field = nullptr;
    Destroy(old);
  }
  field = f;
  FocusControl::Add(f, false);
  ClipField();
}

// --- MathEditFieldArrowBox -------------------------------------------------------------------------

MathEditFieldArrowBox::MathEditFieldArrowBox(UiPoint leftTop, UiPoint rightBottom, int alignment, int16_t id,
                                             bool readOnly, int16_t maxNodes, int16_t maxItems, uint16_t styleBits)
    : MathEditFieldScrollBox(UiRect::Of(leftTop.x, leftTop.y, rightBottom.x, rightBottom.y), id, readOnly, maxNodes,
                             maxItems, styleBits) {
  // The limits are the client's edges as they are without arrows. They are taken before an arrow
  // can narrow clientRect, and the arrow code below measures from them.
  leftLimit = clientRect.left;
  rightLimit = clientRect.right;
  dragX = leftLimit;
  boxFlags = static_cast<uint8_t>((alignment & 3) << kAlignShift);
  if (field) {
    rightEdge = field->realRect.right;
    FollowField();
    PlaceArrows();
    UpdateArrows();
  }
}

MathEditFieldArrowBox::~MathEditFieldArrowBox() {
  HideLeftArrow();
  HideRightArrow();
}

void MathEditFieldArrowBox::MoveField(int dx) {
  if (!field || dx == 0) return;
  // The client area is invalidated before the move, because the field's old picture there is out
  // of date afterwards.
  if (status & kUiVisible) InvalidateScreenRect(clientRect);
  field->HideCaret();
  field->Resize(Offset(field->realRect, dx, 0));
  ClipField();
}

void MathEditFieldArrowBox::FitClientToArrows() {
  // Each edge is computed from the arrow or the limit, not from its former value, so repeated
  // calls don't narrow the client further.
  clientRect.left = leftArrow ? static_cast<int16_t>(leftArrow->realRect.right + kArrowGap) : leftLimit;
  clientRect.right = rightArrow ? static_cast<int16_t>(rightArrow->realRect.left - kArrowGap) : rightLimit;
  ClipField();
}

void MathEditFieldArrowBox::ShowLeftArrow() {
  if (leftArrow) return;
  leftArrow = new ScrollArrowButton(UiRect::Of(leftLimit, clientRect.top, leftLimit + kArrowWidth, clientRect.bottom + 1),
                                    true, ScrollArrowButton::kLeftId);
  Add(leftArrow, false);
  // Runs once leftArrow is set, as the client's new left edge is read from the button's rectangle.
  FitClientToArrows();
  if (status & kUiVisible) InvalidateScreenRect(leftArrow->realRect);
}

void MathEditFieldArrowBox::ShowRightArrow() {
  if (rightArrow) return;
  rightArrow = new ScrollArrowButton(
      UiRect::Of(rightLimit - kArrowWidth, clientRect.top, rightLimit, clientRect.bottom + 1), false,
      ScrollArrowButton::kRightId);
  Add(rightArrow, false);
  FitClientToArrows();
  if (status & kUiVisible) InvalidateScreenRect(rightArrow->realRect);
}

void MathEditFieldArrowBox::HideLeftArrow() {
  if (!leftArrow) return;
  ScrollArrowButton* gone = leftArrow;
  // The pointer is cleared before the button is destroyed, and FitClientToArrows then sees no
  // arrow and widens the client to the limit. The rectangle is saved because it is still needed
  // for the invalidation.
  leftArrow = nullptr;
  const UiRect strip = gone->realRect;
  Destroy(gone);
  FitClientToArrows();
  if (status & kUiVisible) InvalidateScreenRect(strip);
}

void MathEditFieldArrowBox::HideRightArrow() {
  if (!rightArrow) return;
  ScrollArrowButton* gone = rightArrow;
  rightArrow = nullptr;
  const UiRect strip = gone->realRect;
  Destroy(gone);
  FitClientToArrows();
  if (status & kUiVisible) InvalidateScreenRect(strip);
}

bool MathEditFieldArrowBox::UpdateArrows() {
  if (!field) return false;
  // The field is compared with the limits, not with clientRect. Otherwise an arrow's own width
  // could make the other arrow seem necessary. With limits 0 and 100, a field of 0 to 100 needs no
  // arrow and one of 0 to 101 needs the right one.
  const bool needLeft = field->realRect.left < leftLimit;
  const bool needRight = field->realRect.right > rightLimit;
  bool changed = false;
  if (needLeft != (leftArrow != nullptr)) {
    if (needLeft)
      ShowLeftArrow();
    else
      HideLeftArrow();
    changed = true;
  }
  if (needRight != (rightArrow != nullptr)) {
    if (needRight)
      ShowRightArrow();
    else
      HideRightArrow();
    changed = true;
  }
  if (changed) {
    PlaceArrows();
    // ArrangeField calls UpdateArrows again, since a changed client may move the field and so
    // change the arrows. The depth count ends this mutual recursion after four nested calls.
    if (arranging_ < 4) ArrangeField();
    Repaint();
  }
  return changed;
}

void MathEditFieldArrowBox::PlaceArrows() {
  if (leftArrow)
    leftArrow->Resize(UiRect::Of(leftLimit, clientRect.top, leftLimit + kArrowWidth, clientRect.bottom + 1));
  if (rightArrow)
    rightArrow->Resize(UiRect::Of(rightLimit - kArrowWidth, clientRect.top, rightLimit, clientRect.bottom + 1));
  FitClientToArrows();
}

// For alignment 1, lets a field narrower than the client grow to the left: with rightEdge 200, a
// field that now ends at 212 is moved by -12.
void MathEditFieldArrowBox::KeepRightEdge() {
  if (!field || Alignment() != 1) return;
  const UiRect& f = field->realRect;
  if (f.right - f.left >= clientRect.right - clientRect.left || f.right == rightEdge) return;
  // The field ends at the edge it keeps.
  MoveField(rightEdge - f.right);
}

bool MathEditFieldArrowBox::ArrangeField() {
  if (!field) return false;
  ++arranging_;
  const UiRect before = field->realRect;
  KeepRightEdge();
  const UiRect& f = field->realRect;
  const UiRect& k = clientRect;
  // Closes a gap after the field. In a client of 0 to 100, a field of -50 to 80 moves by min(20,
  // 50) = 20 and ends at 100, while a short one of -50 to -10 moves by min(110, 50) = 50 and
  // starts at 0. As f and k are references, the next steps see the moved field.
  if (f.right < k.right && f.left < k.left) MoveField(std::min(k.right - f.right, k.left - f.left));
  if (Alignment() == 0 && f.left > leftLimit) MoveField(leftLimit - f.left);
  if (Alignment() == 1) {
    // The mirror case: a field of 30 to 150 in a client of 0 to 100 moves by -min(50, 30) = -30
    // and then starts at 0.
    if (f.left > k.left && f.right > k.right) MoveField(-std::min(f.right - k.right, f.left - k.left));
    if (f.right < rightLimit) MoveField(rightLimit - f.right);
    // Remembered as the edge that KeepRightEdge restores when the field's width changes next.
    rightEdge = f.right;
  }
  UpdateArrows();
  const bool moved = !(field->realRect == before);
  if (moved && (status & kUiVisible)) InvalidateScreenRect(realRect);
  --arranging_;
  return moved;
}

void MathEditFieldArrowBox::FollowField() {
  if (!field) return;
  const UiRect& f = field->realRect;
  if (f.top != clientRect.top || f.bottom != clientRect.bottom) {
    UiRect b = realRect;
    // The box changes by the difference between field and client, which keeps its frame: with a
    // client of 20 to 40, a box of 18 to 42 and a field of 20 to 50, the box's bottom becomes 52.
    b.top = static_cast<int16_t>(b.top + (f.top - clientRect.top));
    b.bottom = static_cast<int16_t>(b.bottom + (f.bottom - clientRect.bottom));
    if (b.bottom >= b.top) {
      if (status & kUiVisible) InvalidateScreenRect(realRect);
      Resize(b);
      // The parent is told through the queue, not by a direct call, and PushUnique is used for the
      // post.
      if (MessageQueue* q = UiGetMessageQueue(); q && parent) {
        UiMessage m;
        m.type = kMsgResized;
        m.target = parent;
        m.source = field;
        q->PushUnique(m);
      }
    }
  }
  ArrangeField();
  Repaint();
}

void MathEditFieldArrowBox::DragScroll(int x) {
  const int d = x - dragX;
  // dragX stays as it is for a small movement, so slow steps add up until they reach kDeadZone.
  if (std::abs(d) < kDeadZone) return;
  MoveField(d);
  // Brings the field back if the drag took it past what its alignment allows, and updates the
  // arrows.
  FollowField();
  dragX = static_cast<int16_t>(x);
  Repaint();
}

void MathEditFieldArrowBox::ScrollBy(int dx) {
  {
    // The update is confined to this block, so it has ended before Repaint draws.
    ScreenUpdate update(this);
    MoveField(dx);
    dragX = static_cast<int16_t>(dragX + dx);
    FollowField();
    UpdateArrows();
  }
  Repaint();
}

void MathEditFieldArrowBox::ScrollLeftStep() {
  // A point just outside the limit with centring asked for scrolls by about half the client. With
  // a client of 12 to 100 and limit 0, the shift is 56 + 1 = 57, but a field starting at -30 moves
  // only 42, until its start meets the client's.
  ScrollIntoView(PointRect(UiPoint{static_cast<int16_t>(leftLimit - 1), clientRect.top}), false);
  UpdateArrows();
  Repaint();
}

void MathEditFieldArrowBox::ScrollRightStep() {
  ScrollIntoView(PointRect(UiPoint{static_cast<int16_t>(rightLimit + 1), clientRect.top}), false);
  UpdateArrows();
  Repaint();
}

void MathEditFieldArrowBox::SetPenDragging(bool on) {
  if (on) {
    boxFlags |= kPenDragging;
    // The bits move from the field to the box, so that the box can take the focus and the pen
    // itself.
    if (field) field->status &= static_cast<uint16_t>(~(kStatusFocusable | kStatusPen));
    status |= kStatusFocusable | kStatusPen;
    UiSetFocus(this);
  } else {
    boxFlags &= static_cast<uint8_t>(~kPenDragging);
    if (field) field->status |= kStatusFocusable | kStatusPen;
  }
}

void MathEditFieldArrowBox::Resize(const UiRect& rect) {
  const bool wider = rect.left != realRect.left || rect.right != realRect.right;
  const bool taller = rect.top != realRect.top || rect.bottom != realRect.bottom;
  // The frame widths are measured from the limits before the resize, because clientRect may be
  // narrowed by arrows.
  const int frameLeft = leftLimit - realRect.left, frameRight = realRect.right - rightLimit;
  UiObject::Resize(rect);
  leftLimit = static_cast<int16_t>(realRect.left + frameLeft);
  rightLimit = static_cast<int16_t>(realRect.right - frameRight);
  // True for a sideways move too, not only for a new width. A change in height alone needs the
  // arrows placed again but no arranging of the field.
  if (wider) {
    PlaceArrows();
    ArrangeField();
  } else if (taller) {
    PlaceArrows();
  }
  FitClientToArrows();
}

void MathEditFieldArrowBox::CopyFrom(MathEditField* other) {
  MathEditFieldScrollBox::CopyFrom(other);
  // The base class has given the field another rectangle, so different arrows may be needed.
  UpdateArrows();
}

int16_t MathEditFieldArrowBox::Message(UiMessage& m) {
  const UiPoint p = m.Point();
  switch (m.type) {
    case kUiMsgPenDown:
      if (!(boxFlags & kPenDragging)) return MathEditFieldScrollBox::Message(m);
      // A second press during a drag leaves the origin of the drag unchanged.
      if (!(boxFlags & kDragging)) {
        boxFlags |= kDragging;
        dragX = p.x;
      }
      return 0;
    case kUiMsgPenMove:
      if (boxFlags & kDragging) {
        DragScroll(p.x);
        return 0;
      }
      return MathEditFieldScrollBox::Message(m);
    case kUiMsgPenUp:
      if (boxFlags & kDragging) {
        // The release point is applied before the flag is cleared, so the last stretch of the drag
        // counts.
        DragScroll(p.x);
        boxFlags &= static_cast<uint8_t>(~kDragging);
        return 0;
      }
      return MathEditFieldScrollBox::Message(m);
    case kUiMsgFocusGained: {
      // The caret scrolled into view may leave the field past an edge.
      const int16_t used = MathEditFieldScrollBox::Message(m);
      UpdateArrows();
      return used;
    }
    case kMsgParentResized: return 0;
    case kMsgResized: FollowField(); return 0;
    case kMsgCursorMoved:
      if (field && field->cursorShown) {
        const UiRect caret = field->CaretRect();
        if (!Inside(caret, clientRect)) {
          ScrollIntoView(caret, m.data != 0);
          UpdateArrows();
          Repaint();
        }
      }
      // Goes straight to FocusControl, because the scroll box's handler would do the caret
      // scrolling a second time.
      return FocusControl::Message(m);
    case kMsgSelectionEnd:
      if (!clientRect.ContainsPoint(p.x, p.y)) {
        ScrollIntoView(PointRect(p), m.data != 0);
        UpdateArrows();
        Repaint();
      }
      return 0;
    case kLeftArrowSignal: ScrollLeftStep(); return 0;
    case kRightArrowSignal: ScrollRightStep(); return 0;
    default: return MathEditFieldScrollBox::Message(m);
  }
}

// --- MathEditFieldWindow ------------------------------------------------------------------------------

MathEditFieldWindow::MathEditFieldWindow(const UiRect& rect, int16_t id, bool readOnly, uint16_t styleBits)
    : UiWindow(rect, styleBits) {
  auto* f = new MathEditField(clientRect, true, id, readOnly, 3072, 3072);
  SetClientObject(f);
  Add(f, true);
  type = kType;
}

bool MathEditFieldWindow::ScrollIntoView(const UiRect& r, bool minimal) {
  MathEditField* f = clientObject;
  if (!f) return false;
  const UiRect& k = clientRect;
  const UiRect& fr = f->realRect;
  const int dx = ShiftAxis(r.left, r.right, k.left, k.right, fr.left, fr.right, minimal);
  const int dy = ShiftAxis(r.top, r.bottom, k.top, k.bottom, fr.top, fr.bottom, minimal);
  if (dx != 0 || dy != 0) {
    f->HideCaret();
    f->Resize(Offset(fr, dx, dy));
    f->clipRect = UiRect::Intersection(f->realRect, clientRect);
  }
  // Runs even when the field has not moved, because its size may have changed since the bars were
  // last set. The return value tells only of the movement.
  UpdateScrollBars();
  return dx != 0 || dy != 0;
}

bool MathEditFieldWindow::UpdateScrollBars() {
  MathEditField* f = clientObject;
  if (!f) return false;
  const UiRect& k = clientRect;
  const int width = k.right - k.left, height = k.bottom - k.top;
  UiScrollInfo h;
  // The bars work in screen coordinates: for a client of 0 to 100 and a field of -40 to 260, the
  // range is -40 to 260, the position 0, the step 10 and the page 100. The hidden part at the left
  // is position minus minimum, here 40.
  h.minimum = f->realRect.left;
  h.maximum = f->realRect.right;
  h.position = k.left;
  h.step = static_cast<int16_t>(std::max(1, width / 10));
  h.page = static_cast<int16_t>(width);
  UiScrollInfo v;
  v.minimum = f->realRect.top;
  v.maximum = f->realRect.bottom;
  v.position = k.top;
  v.step = static_cast<int16_t>(std::max(1, height / 10));
  v.page = static_cast<int16_t>(height);
  bool changed = false;
  // A bar whose values are unchanged is not set or repainted.
  if (UiHScrollBar* bar = HBar(); bar && !UiScrollInfo::Equals(bar->Info(), h)) {
    bar->SetInfo(h);
    bar->RepaintNow();
    changed = true;
  }
  if (UiVScrollBar* bar = VBar(); bar && !UiScrollInfo::Equals(bar->Info(), v)) {
    bar->SetInfo(v);
    bar->RepaintNow();
    changed = true;
  }
  // Called in a statement of its own, so that it runs even when changed is already true.
  const bool checked = CheckScrollBars();
  return changed || checked;
}

int16_t MathEditFieldWindow::Message(UiMessage& m) {
  MathEditField* f = clientObject;
  const UiPoint p = m.Point();
  switch (m.type) {
    case kUiMsgPenMove:
    case kUiMsgPenUp: return f ? f->Message(m) : 0;
    case kUiMsgPenDown:
      if (!f) return 0;
      UiSetFocus(f);
      return f->Message(m);
    case kUiMsgFocusGained:
      UiObject::Message(m);
      if (f && HoldsFocusItself(this)) UiSetFocus(f);
      return 0;
    case kMsgResized:
      if (parent) {
        // Unlike the arrow box, the window doesn't follow the field's size: it passes Resize the
        // rectangle it already has.
        Resize(realRect);
        if (parent->status & kUiVisible) RepaintNow();
      }
      break;
    case kMsgCursorMoved:
      if (f && f->cursorShown) {
        const UiRect caret = f->CaretRect();
        // ScrollIntoView stands before the visibility test, so a hidden window still scrolls to
        // the caret and only the repaint is left out.
        if (!Inside(caret, clientRect) && ScrollIntoView(caret, m.data != 0) && (status & kUiVisible)) RepaintNow();
      }
      break;
    case kMsgSelectionEnd:
      if (!clientRect.ContainsPoint(p.x, p.y) && ScrollIntoView(PointRect(p), m.data != 0) && (status & kUiVisible))
        RepaintNow();
      return 0;
    default: break;
  }
  return UiWindow::Message(m);
}
