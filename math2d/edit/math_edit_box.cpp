// The frames, panels and boxes around a math edit control, and the arrows
// of a box.
#include "math2d/edit/math_edit_box.h"

#include <algorithm>
#include <cstdlib>

#include "ui/object_manager.h"
#include "ui/ui_screen.h"

namespace {

constexpr uint16_t kMsgResizeNote = 23;
constexpr uint16_t kMsgResized = 3848;
constexpr uint16_t kMsgCursorMoved = 3850;
constexpr uint16_t kMsgSelectionEnd = 3851;
constexpr uint16_t kMsgScrollStopped = 3915;
constexpr uint16_t kMsgScrollLeft = 3916;
constexpr uint16_t kMsgScrollRight = 3917;
constexpr uint16_t kMsgKeyPress = 12;
constexpr uint16_t kMsgKeyRelease = 13;
// Signal 8 of the arrows 401 and 402.
constexpr uint16_t kLeftArrowSignal = 128 + 401 * 16 + 8;
// The left arrow's value works out as 128 + 6416 + 8 = 6552 and this one as 6568.
// MathEditBox::Message uses both as case labels, so a changed id must not meet another message
// number there.
constexpr uint16_t kRightArrowSignal = 128 + 402 * 16 + 8;
constexpr int kArrowWidth = 4;
constexpr int kArrowGap = 2;
constexpr int kStatusFocusable = 0x40;
constexpr int kStatusTakesKeys = 0x04;

// The arrow icons, 4 x 7, one row per byte, the leftmost pixel in bit 3.
constexpr uint8_t kLeftArrowIcon[7] = {0x1, 0x3, 0x7, 0xF, 0x7, 0x3, 0x1};
constexpr uint8_t kRightArrowIcon[7] = {0x8, 0xC, 0xE, 0xF, 0xE, 0xC, 0x8};

// The edges are inclusive: a rectangle that touches the outer edge, or equals the outer one, still
// counts as inside.
bool Inside(const UiRect& inner, const UiRect& outer) {
  return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
         inner.bottom <= outer.bottom;
}

bool FocusHeldBy(const UiObject* object) {
  ObjectManager* manager = UiGetObjectManager();
  return manager && manager->CurrentInputTarget() == object;
}

}  // namespace

// --- MathEditFrame -------------------------------------------------------------------------------------

MathEditFrame::MathEditFrame(const UiRect& bounds, uint16_t style) : FocusControl(bounds, style) {
  type = kType;
  // Clears the kTopLevelBits that the FocusControl constructor has just set.
  status &= static_cast<uint16_t>(~0x8200);
}

// One less than the distance between the edges: left 10 and right 110 give 99.
int16_t MathEditFrame::VisibleWidth() const { return static_cast<int16_t>(clientRect.right - clientRect.left - 1); }

void MathEditFrame::Resize(const UiRect& rect) {
  FocusControl::Resize(rect);
  // The wrap width is taken from the client rectangle, so it has to follow the resize above; the
  // clip comes last because wrapping may change the control's size.
  if (control && control->IsMultiLine()) control->SetWrapWidth(VisibleWidth());
  ClipControl();
}

void MathEditFrame::CopyFrom(MathEditControl* other) {
  if (!control || !other || !control->HasContent() || !other->HasContent()) return;
  // The content travels as an undo snapshot of the other control. An invalid snapshot leaves the
  // old content, while the wrap width, rectangle and read-only state are taken over all the same.
  UndoSnapshot copy;
  other->SaveUndoState(copy);
  if (copy.IsValid() && copy.mode.Get()) control->RestoreState(copy, true, true);
  control->wrapWidth = other->IsMultiLine() ? other->wrapWidth : 0;
  control->ApplyDisplayMode();
  control->Resize(other->realRect);
  control->SetReadOnly(!other->IsEditable());
  // Replaces the wrap width taken from the other control by this frame's own, as the two may
  // differ in width.
  if (control->IsMultiLine()) control->SetWrapWidth(VisibleWidth());
}

void MathEditFrame::ClipControl() {
  if (!control) return;
  // The frame's own clip too: a frame scrolled partly out of its window shows only that part
  // of its control.
  control->clipRect = UiRect::Intersection(control->realRect, UiRect::Intersection(clientRect, clipRect));
}

// Moves the control and marks the client area as invalid but draws nothing; callers follow with
// RedrawFrame. The clip is worked out from the control's rectangle and so has to be renewed after
// the move.
void MathEditFrame::MoveControl(int dx) {
  if (!control || dx == 0) return;
  InvalidateScreenRect(clientRect);
  control->MoveBy(dx, 0);
  ClipControl();
}

void MathEditFrame::RedrawFrame() {
  if (!(status & kUiVisible)) return;
  InvalidateScreenRect(clientRect);
  Draw();
}

// Scrolls sideways only and tells whether the control was moved. Flag 0 centres the rectangle, any
// other flag brings it just to the nearer edge. With a client of 0 to 100 and a rectangle of 120
// to 130, flag 0 gives 50 - 125 = -75 and flag 1 gives 100 - 130 = -30.
bool MathEditFrame::ScrollRectIntoView(const UiRect& rect, int flag) {
  if (!control) return false;
  if (rect.left >= clientRect.left && rect.right <= clientRect.right) return false;
  int dx;
  if (flag == 0) {
    dx = (clientRect.left + clientRect.right) / 2 - (rect.left + rect.right) / 2;
  } else if (rect.right > clientRect.right) {
    // A rectangle that sticks out on both sides comes here too, so its right edge is the one lined
    // up.
    dx = clientRect.right - rect.right;
  } else {
    dx = clientRect.left - rect.left;
  }
  MoveControl(dx);
  return dx != 0;
}

bool MathEditFrame::ScrollCursorIntoView(int flag) {
  if (!control || !control->cursorShown) return false;
  const UiRect caret = control->CaretRect();
  // This test looks at all four edges, but the scroll at the horizontal ones alone: a caret that
  // is out only above or below ends with false and no move.
  if (Inside(caret, clientRect)) return false;
  return ScrollRectIntoView(caret, flag);
}

bool MathEditFrame::ScrollPointIntoView(UiPoint point, int flag) {
  return ScrollRectIntoView(UiRect::Of(point.x, point.y, point.x, point.y), flag);
}

int16_t MathEditFrame::Message(UiMessage& m) {
  switch (m.type) {
    case kUiMsgPenDown:
      if (!control) return 0;
      UiSetFocus(control);
      return control->Message(m);
    case kUiMsgPenMove:
    case kUiMsgPenUp:
    case kUiMsgPenEnter:
    case kUiMsgPenLeave: return control ? control->Message(m) : 0;
    case kUiMsgFocusGained: {
      const int16_t used = FocusControl::Message(m);
      // The base handler may already have given the focus to a child; it is passed to the control
      // only while the frame itself still holds it.
      if (control && FocusHeldBy(this)) UiSetFocus(control);
      if (ScrollCursorIntoView(0)) RedrawFrame();
      return used;
    }
    case kMsgResized:
      if (parent && (parent->status & kUiVisible)) RedrawFrame();
      return 0;
    case kMsgCursorMoved:
      // The message's data serves as the scroll flag, so the sender decides between centring the
      // caret and the shortest move.
      if (ScrollCursorIntoView(m.data)) RedrawFrame();
      return FocusControl::Message(m);
    case kMsgSelectionEnd: {
      const UiPoint p = m.Point();
      // With data of at least 1 the flag is never 0 here, so the point is brought to the nearer
      // edge and not to the middle.
      if (m.data >= 1 && !clientRect.ContainsPoint(p.x, p.y) && ScrollPointIntoView(p, m.data)) RedrawFrame();
      return 0;
    }
    default: return FocusControl::Message(m);
  }
}

// --- MathEditPanel --------------------------------------------------------------------------------------

namespace {

// Forces width and height into 2 to 32766. Left 10 and right 10 become 10 and 12; a right edge
// lying before the left one gives a negative width and is mended in the same way.
UiRect PanelBounds(const UiRect& r) {
  UiRect b = r;
  if (b.right - b.left < 2 || b.right - b.left > 32766) b.right = static_cast<int16_t>(b.left + 2);
  if (b.bottom - b.top < 2 || b.bottom - b.top > 32766) b.bottom = static_cast<int16_t>(b.top + 2);
  return b;
}

}  // namespace

MathEditPanel::MathEditPanel(const UiRect& bounds, int16_t id, uint16_t style, bool readOnly, int lineMode,
                             int16_t maxNodes, int16_t maxItems)
    : MathEditFrame(PanelBounds(bounds), style) {
  // The first rectangle of 100 by 100 does not depend on the panel's size; ClipControl below cuts
  // what shows down to the client.
  auto* c = new MathEditControl(UiRect::Of(clientRect.left, clientRect.top, clientRect.left + 100, clientRect.top + 100),
                                true, id, readOnly, lineMode, maxNodes, maxItems);
  control = c;
  Add(c, false);
  ClipControl();
}

// Null takes the old control out through Remove without destroying it, whereas a new control has
// the old one destroyed. The same control again changes nothing.
void MathEditPanel::SetControl(MathEditControl* c) {
  if (c == control) return;
  if (!c) {
    if (control) Remove(control, false);
    control = nullptr;
    return;
  }
  if (control) {
    MathEditControl* old = control;
    // Cleared before Destroy, so that code running during the destruction does not find the old
    // control through this member.
    control = nullptr;
    Destroy(old);
  }
  control = c;
  Add(c, false);
  ClipControl();
}

// --- ScrollArrowButton ------------------------------------------------------------------------------------

ScrollArrowButton::ScrollArrowButton(const UiRect& bounds, bool left, int16_t buttonId)
    : UiObject(bounds, static_cast<uint16_t>(buttonId), 0xA000), pointsLeft(left) {
  status &= static_cast<uint16_t>(~kStatusFocusable);
  status |= 0x1020;
  // Signal 8 reaches the box.
  signalMask |= 0x100;
}

ScrollArrowButton::~ScrollArrowButton() {
  // A repeat timer still running would go on naming an object that no longer exists.
  if (MessageQueue* q = UiGetMessageQueue()) q->KillTimer(this, kRepeatTimer);
}

void ScrollArrowButton::Repaint() {
  UiScreen* s = UiGetScreen();
  if (!s || !(status & kUiVisible)) return;
  // The invalidation and the drawing share one screen update; the BeginDraw and EndDraw pair
  // inside Draw nests within this one.
  s->BeginDraw(this);
  s->Invalidate(clipRect);
  Draw();
  s->EndDraw();
}

// The caller chooses the first delay: 18 for a press, 9 when the pen moves on an arrow that is not
// pressed. The pressed flag is set before the repaint so that the arrow can already show its new
// state.
void ScrollArrowButton::Press(int32_t firstDelay) {
  pressed = true;
  Repaint();
  if (MessageQueue* q = UiGetMessageQueue()) q->SetTimer(this, kRepeatTimer, firstDelay, 9);
}

void ScrollArrowButton::Release() {
  pressed = false;
  Repaint();
  if (MessageQueue* q = UiGetMessageQueue()) q->KillTimer(this, kRepeatTimer);
}

int16_t ScrollArrowButton::Message(UiMessage& m) {
  switch (m.type) {
    case kUiMsgPenDown:
    case kMsgKeyPress:
      Press(18);
      // The first step goes out at once; the later ones come from the timer for as long as pressed
      // stays set.
      CheckSendSignal(8);
      return 1;
    case kUiMsgPenMove:
      // Lets a pen that left the arrow and came back start the repeat again. No signal is sent
      // here, so the first step waits for the timer.
      if (!pressed) Press(9);
      return 1;
    case kUiMsgTimer:
      // The test drops a timer message that arrives after Release.
      if (pressed) CheckSendSignal(8);
      return 1;
    case kUiMsgPenUp:
    case kMsgKeyRelease:
    case kUiMsgPenLeave: Release(); return 1;
    case kUiMsgHide:
      if (MessageQueue* q = UiGetMessageQueue()) q->KillTimer(this, kRepeatTimer);
      return UiObject::Message(m);
    default: return UiObject::Message(m);
  }
}

void ScrollArrowButton::SetHighlight(bool on) {
  // A pressed arrow ignores the request entirely, so highlighted keeps its earlier value.
  if (highlighted == on || pressed) return;
  highlighted = on;
  Repaint();
}

void ScrollArrowButton::Draw() {
  UiScreen* s = UiGetScreen();
  if (!s || !(status & kUiVisible)) return;
  const bool inverted = IsActive();
  const uint8_t paper = inverted ? 1 : 0, ink = inverted ? 0 : 1;
  // Through the window system's clip: an arrow of a line scrolled out of its window stays
  // inside that window instead of drawing over the bars round it.
  s->BeginDraw(this);
  s->Rectangle(this, realRect, Brush{paper, paper, Brush::kFill}, 0, kUiReplace);
  const uint8_t* icon = pointsLeft ? kLeftArrowIcon : kRightArrowIcon;
  // The icon is seven rows high, so it begins three rows above the middle: edges 0 and 20 give the
  // middle 10 and rows 7 to 13.
  const int top = (realRect.top + realRect.bottom) / 2 - 3;
  for (int row = 0; row < 7; ++row) {
    for (int col = 0; col < kArrowWidth; ++col) {
      // Column 0 tests bit 3 and column 3 tests bit 0. Pixels whose bit is clear keep the paper
      // colour filled in above.
      if (icon[row] & (0x8 >> col)) s->PutObjectPixel(this, realRect.left + col, top + row, ink, kUiReplace);
    }
  }
  s->EndDraw();
}

// --- MathEditBox --------------------------------------------------------------------------------------------

MathEditBox::MathEditBox(const UiRect& bounds, int alignment, int16_t id, uint16_t style, bool readOnly, int lineMode,
                         int16_t maxNodes, int16_t maxItems)
    : MathEditPanel(bounds, id, style, readOnly, lineMode, maxNodes, maxItems) {
  boxFlags = static_cast<uint8_t>((alignment & 3) << kAlignShift);
  // The limits remember the client's edges at full width. Showing an arrow narrows clientRect but
  // not these, and HideArrow restores the client from them.
  dragX = leftLimit = clientRect.left;
  rightLimit = clientRect.right;
  if (control) {
    // Has to be set before FitControl, whose ClampScroll lines up a short control with it under
    // alignment 1.
    pinnedRight = control->realRect.right;
    FitControl();
    PlaceArrows();
    UpdateArrows();
  }
}

MathEditBox::~MathEditBox() {
  HideArrow(leftArrow, true);
  HideArrow(rightArrow, false);
}

// While the pen scrolls, the box takes the focus and the control loses its focus and key bits, so
// that a drag moves the content and does not reach the control. Switching off gives the bits back
// but leaves the focus where it is.
void MathEditBox::SetPenScrolls(bool on) {
  if (on) {
    boxFlags |= kPenScrolls;
    if (control) control->status &= static_cast<uint16_t>(~(kStatusFocusable | kStatusTakesKeys));
    UiSetFocus(this);
  } else {
    boxFlags &= static_cast<uint8_t>(~kPenScrolls);
    if (control) control->status |= kStatusFocusable | kStatusTakesKeys;
  }
}

void MathEditBox::ScrollBy(int16_t dx) {
  MoveControl(dx);
  dragX = static_cast<int16_t>(dragX + dx);
  FitControl();
  UpdateArrows();
  RedrawFrame();
}

void MathEditBox::DragScroll(int x) {
  const int d = x - dragX;
  // The return leaves dragX unchanged, so small pen moves add up until together they reach
  // kDeadZone.
  if (std::abs(d) < kDeadZone) return;
  MoveControl(d);
  FitControl();
  dragX = static_cast<int16_t>(x);
  RedrawFrame();
}

void MathEditBox::StepLeft() {
  // A point just beyond the limit lies outside the client, and flag 0 brings it to the middle, so
  // one step is about half the client's width. With limits 0 and 100 and only the left arrow
  // shown, the client is 5 to 100 and the point -1 moves the control by 52 + 1 = 53.
  ScrollPointIntoView(UiPoint{static_cast<int16_t>(leftLimit - 1), 0}, 0);
  // A step may carry the content past its start. The left arrow then goes away, and the
  // ClampScroll that UpdateArrows runs after a change takes back the excess under alignment 0.
  UpdateArrows();
  RedrawFrame();
}

void MathEditBox::StepRight() {
  // The mirror of StepLeft: with limits 0 and 100 and both arrows shown, the client is 5 to 95 and
  // the point 101 moves the control by 50 - 101 = -51.
  ScrollPointIntoView(UiPoint{static_cast<int16_t>(rightLimit + 1), 0}, 0);
  UpdateArrows();
  RedrawFrame();
}

void MathEditBox::FitControl() {
  if (!control) return;
  const UiRect& c = control->realRect;
  // The box follows the control's height by the same differences. With a client of 10 to 30 in a
  // box of 8 to 32, a control of 10 to 45 adds 15 to the bottom, which gives a box of 8 to 47.
  if (c.top != clientRect.top || c.bottom != clientRect.bottom) {
    UiRect b = realRect;
    b.top = static_cast<int16_t>(b.top + (c.top - clientRect.top));
    b.bottom = static_cast<int16_t>(b.bottom + (c.bottom - clientRect.bottom));
    if (b.bottom >= b.top) {
      if (status & kUiVisible) InvalidateScreenRect(clientRect);
      Resize(b);
      // The parent hears of the new height through the queue and not by a direct call, so this
      // method can first finish its own clamping.
      if (MessageQueue* q = UiGetMessageQueue(); q && parent) {
        UiMessage m;
        m.type = kMsgResized;
        m.target = parent;
        m.source = control;
        q->PushUnique(m);
      }
    }
  }
  if (ClampScroll(true)) RedrawFrame();
}

bool MathEditBox::ClampScroll(bool updateArrows) {
  if (!control) return false;
  const UiRect before = control->realRect;
  auto moveTo = [&](int dx) { MoveControl(dx); };
  // Both names refer to the live rectangles, so each rule below sees the moves made by the rules
  // before it; changing their order changes the result.
  const UiRect& c = control->realRect;
  const UiRect& k = clientRect;
  const int align = Alignment();
  // Under alignment 1, content narrower than the client is put back with its right edge at
  // pinnedRight.
  if (align == 1 && c.right - c.left < k.right - k.left) moveTo(pinnedRight - c.right);
  // Content cut off at the left while space is free at the right moves right by the smaller of the
  // two amounts. With a client of 0 to 100 and a control of -30 to 80 that is min(20, 30) = 20,
  // which gives -10 to 100.
  if (c.right < k.right && c.left < k.left) moveTo(std::min(k.right - c.right, k.left - c.left));
  if (align == 0 && c.left > leftLimit) moveTo(leftLimit - c.left);
  if (align == 1) {
    // A control pinned while short grows to the right when its content widens: past the
    // client's right edge it would start beyond the line, blank but for the arrow. It comes
    // left until it ends at the edge or, wider than the client, starts at its left edge.
    if (c.left > k.left && c.right > k.right) moveTo(-std::min(c.right - k.right, c.left - k.left));
    if (c.left < k.left && c.right < k.right) moveTo(std::min(k.right - c.right, k.left - c.left));
    if (c.right < rightLimit) moveTo(rightLimit - c.right);
    // Kept for the next time the content is narrower than the client. After the rule above, the
    // right edge is at rightLimit or beyond it.
    pinnedRight = c.right;
  }
  if (updateArrows) UpdateArrows();
  // Compared with the copy made at the start, so moves that cancel each other out count as no
  // change and ask for no redraw.
  return !(control->realRect == before);
}

void MathEditBox::ShowLeftArrow() {
  leftArrow = new ScrollArrowButton(
      UiRect::Of(leftLimit, clientRect.top, leftLimit + kArrowWidth - 1, clientRect.bottom), true,
      ScrollArrowButton::kLeftId);
  Add(leftArrow, false);
  // The client gives up the arrow's strip and a gap: with leftLimit 0 the arrow covers 0 to 3 and
  // the client starts at 5.
  clientRect.left = static_cast<int16_t>(leftArrow->realRect.right + kArrowGap);
}

void MathEditBox::ShowRightArrow() {
  rightArrow = new ScrollArrowButton(
      UiRect::Of(rightLimit - kArrowWidth + 1, clientRect.top, rightLimit, clientRect.bottom), false,
      ScrollArrowButton::kRightId);
  Add(rightArrow, false);
  clientRect.right = static_cast<int16_t>(rightArrow->realRect.left - kArrowGap);
}

void MathEditBox::HideArrow(ScrollArrowButton*& arrow, bool left) {
  if (!arrow) return;
  ScrollArrowButton* gone = arrow;
  // The parameter refers to the member itself, so this clears leftArrow or rightArrow before the
  // object is destroyed.
  arrow = nullptr;
  Destroy(gone);
  if (left)
    clientRect.left = leftLimit;
  else
    clientRect.right = rightLimit;
  ClipControl();
}

void MathEditBox::UpdateArrows() {
  if (!control) return;
  // Measured against the limits and not against the client, which an arrow narrows. With limits 0
  // and 100, a control ending at 98 needs no right arrow; against a client already cut to 95, a
  // shown arrow would keep itself in place.
  const bool needLeft = control->realRect.left < leftLimit;
  const bool needRight = control->realRect.right > rightLimit;
  bool changed = false;
  if (needLeft && !leftArrow) {
    ShowLeftArrow();
    changed = true;
  } else if (!needLeft && leftArrow) {
    HideArrow(leftArrow, true);
    changed = true;
  }
  if (needRight && !rightArrow) {
    ShowRightArrow();
    changed = true;
  } else if (!needRight && rightArrow) {
    HideArrow(rightArrow, false);
    changed = true;
  }
  if (control->IsMultiLine()) control->SetWrapWidth(VisibleWidth());
  ClipControl();
  if (changed) {
    // Passing false keeps ClampScroll from calling back into this method.
    ClampScroll(false);
    // The frame's redraw invalidates only the client: the arrows' strips and the gaps beside
    // them, where the content's letters stood until an arrow came, are asked for here, just
    // before it, since an arrow going away draws (and so ends the invalid area) on its own.
    if (status & kUiVisible)
      InvalidateScreenRect(UiRect::Of(leftLimit, clientRect.top, rightLimit, clientRect.bottom));
    RedrawFrame();
  }
}

// Expects the limits to be up to date and the client at full width; an edge without an arrow stays
// as it is.
void MathEditBox::PlaceArrows() {
  if (leftArrow) {
    leftArrow->Resize(UiRect::Of(leftLimit, clientRect.top, leftLimit + kArrowWidth - 1, clientRect.bottom));
    clientRect.left = static_cast<int16_t>(leftArrow->realRect.right + kArrowGap);
  }
  if (rightArrow) {
    rightArrow->Resize(UiRect::Of(rightLimit - kArrowWidth + 1, clientRect.top, rightLimit, clientRect.bottom));
    clientRect.right = static_cast<int16_t>(rightArrow->realRect.left - kArrowGap);
  }
  ClipControl();
}

void MathEditBox::Resize(const UiRect& rect) {
  // Both tests must run before the base resize overwrites realRect. The first also holds when the
  // box gets narrower or only moves sideways.
  const bool wider = rect.right - rect.left != realRect.right - realRect.left || rect.left != realRect.left;
  const bool taller = rect.bottom - rect.top != realRect.bottom - realRect.top;
  // The window system moves the client with the box, arrows' strips taken off included: taken
  // as the new limits they would narrow the box by an arrow at every move until the arrows overlap.
  if (leftArrow) clientRect.left = leftLimit;
  if (rightArrow) clientRect.right = rightLimit;
  // Calls FocusControl and not MathEditFrame, since wrap width and clip have to wait until the
  // arrows have taken their strips from the client.
  FocusControl::Resize(rect);
  // Read while the client still has its full width, before PlaceArrows narrows it again.
  leftLimit = clientRect.left;
  rightLimit = clientRect.right;
  PlaceArrows();
  if (control && control->IsMultiLine()) control->SetWrapWidth(VisibleWidth());
  if (wider) {
    ClampScroll(true);
  } else if (taller) {
    PlaceArrows();
  }
}

void MathEditBox::CopyFrom(MathEditControl* other) {
  MathEditFrame::CopyFrom(other);
  // The control now has the other control's rectangle, which may overflow on different sides than
  // before.
  UpdateArrows();
}

int16_t MathEditBox::Message(UiMessage& m) {
  const UiPoint p = m.Point();
  switch (m.type) {
    case kUiMsgPenMove:
      if ((boxFlags & kPenScrolls) && (boxFlags & kDragging)) {
        DragScroll(p.x);
        return 0;
      }
      // With pen scrolling on, a move outside a drag ends here and never reaches the control.
      if (boxFlags & kPenScrolls) return 0;
      return MathEditFrame::Message(m);
    case kUiMsgPenDown:
      if (!(boxFlags & kPenScrolls)) return MathEditFrame::Message(m);
      if (!(boxFlags & kDragging)) {
        boxFlags |= kDragging;
        dragX = p.x;
      }
      return 0;
    case kUiMsgPenUp:
      if ((boxFlags & kPenScrolls) && (boxFlags & kDragging)) {
        // Applies the last stretch of the drag, still subject to the dead zone, before the
        // dragging flag is cleared.
        DragScroll(p.x);
        boxFlags &= static_cast<uint8_t>(~kDragging);
        return 0;
      }
      return MathEditFrame::Message(m);
    case kUiMsgFocusGained: {
      // Goes past MathEditFrame, whose handler would give the control the focus even while the pen
      // scrolls.
      const int16_t used = FocusControl::Message(m);
      if (control && FocusHeldBy(this) && !(boxFlags & kPenScrolls)) UiSetFocus(control);
      if (ScrollCursorIntoView(0)) {
        UpdateArrows();
        RedrawFrame();
      }
      return used;
    }
    case kMsgResizeNote: return 0;
    // Refits the box to the control, where the plain frame would only redraw.
    case kMsgResized: FitControl(); return 0;
    case kMsgCursorMoved:
      if (ScrollCursorIntoView(m.data)) {
        UpdateArrows();
        RedrawFrame();
      }
      return 0;
    case kMsgSelectionEnd:
      if (m.data >= 1 && !clientRect.ContainsPoint(p.x, p.y) && ScrollPointIntoView(p, m.data)) {
        UpdateArrows();
        RedrawFrame();
      }
      return 0;
    case kMsgScrollStopped:
    case kMsgScrollLeft:
    case kMsgScrollRight:
      // The stop message matches neither comparison and so clears both highlights; a left or right
      // message sets one and clears the other.
      if (leftArrow) leftArrow->SetHighlight(m.type == kMsgScrollLeft);
      if (rightArrow) rightArrow->SetHighlight(m.type == kMsgScrollRight);
      return 0;
    case kLeftArrowSignal: StepLeft(); return 1;
    case kRightArrowSignal: StepRight(); return 1;
    default: return MathEditFrame::Message(m);
  }
}

// --- MathEditWindow ------------------------------------------------------------------------------------------

MathEditWindow::MathEditWindow(const UiRect& bounds, uint16_t windowStyle, int16_t controlId, bool readOnly,
                               int lineMode)
    : UiWindow(bounds, windowStyle) {
  type = kType;
  control = new MathEditControl(clientRect, true, controlId, readOnly, lineMode, 15360, 15360);
  Add(control, true);
}

bool MathEditWindow::ScrollRectIntoView(const UiRect& rect, int flag) {
  // Centred, the first or last column would stand in the middle of the window with blank
  // space beside it: the control stops where its own edge meets the window's.
  const UiPoint d = ScrollIntoViewShift(control, rect, flag != 0);
  if (d.x == 0 && d.y == 0) return false;
  ScrollBy(d.x, d.y, false);
  return true;
}

void MathEditWindow::UpdateScrollBars() {
  // CheckScrollBars stands first so that it also runs for a hidden window; a visible one is
  // redrawn whatever it answers.
  if (CheckScrollBars() || (status & kUiVisible)) PostRedraw();
}

int16_t MathEditWindow::Message(UiMessage& m) {
  const UiPoint p = m.Point();
  switch (m.type) {
    case kUiMsgPenMove:
    case kUiMsgPenUp: return control ? control->Message(m) : 0;
    case kUiMsgPenDown:
      if (!control) return 0;
      UiSetFocus(control);
      return control->Message(m);
    case kUiMsgFocusGained: {
      const int16_t used = UiWindow::Message(m);
      if (control && FocusHeldBy(this)) UiSetFocus(control);
      return used;
    }
    case kMsgResized:
      if (parent) {
        Resize(realRect);
        UpdateScrollBars();
      }
      // The break, unlike the returns above, lets the message go on to UiWindow::Message as well.
      break;
    case kMsgCursorMoved:
      if (control && control->cursorShown) {
        const UiRect caret = control->CaretRect();
        if (!Inside(caret, clientRect) && ScrollRectIntoView(caret, m.data)) UpdateScrollBars();
      }
      break;
    case kMsgSelectionEnd:
      if (m.data >= 1 && !clientRect.ContainsPoint(p.x, p.y) &&
          ScrollRectIntoView(UiRect::Of(p.x, p.y, p.x, p.y), m.data))
        UpdateScrollBars();
      break;
    default: break;
  }
  return UiWindow::Message(m);
}
