// UiWindow: scroll bars, scrolling, pen drags, modal runs, standard buttons
// and drawing.
#include "ui/ui_window.h"

#include <algorithm>

#include "storage/messages.h"
#include "ui/object_manager.h"
#include "ui/ui_caret.h"
#include "ui/ui_font.h"
#include "ui/ui_screen.h"
#include "ui/ui_system.h"

namespace {

constexpr int kBar = 10;

UiScreen* Screen() { return UiGetScreen(); }
MessageQueue* Queue() { return UiGetMessageQueue(); }
ObjectManager* Manager() { return UiGetObjectManager(); }

bool IsStandardButton(uint16_t id) { return id == 1000 || (id >= 1002 && id <= 1008) || (id >= 1020 && id <= 1025); }

// Sends a scroll message to the window itself: data the old position, payload the new one.
void SelfScroll(UiObject* w, uint16_t type, int old, int now) {
  UiMessage m;
  m.type = type;
  m.target = w;
  m.data = static_cast<uint16_t>(old);
  m.SetPoint(UiPoint{static_cast<int16_t>(now), 0});
  w->Message(m);
}

// True when one visible piece of the screen holds all of the object's area within its clip.
// A blit moves each piece within itself: where another window cuts the area into pieces (a
// drop-down list among a page's rows), the rows beside the cut would keep their old pixels.
bool ShownInOnePiece(UiObject* o, UiRect area) {
  area.IntersectWith(o->clipRect);
  if (area.IsEmpty()) return true;
  const UiObject* top = o->TopLevelAncestor();
  for (const UiViewport* v = top ? top->viewports : nullptr; v; v = v->next)
    if (v->rect.ContainsRect(area)) return true;
  return false;
}

void SendParentChanged(UiObject* o) {
  if (!o) return;
  UiMessage m;
  m.type = 23;
  m.target = o;
  o->Message(m);
}

class PositionMatcher : public UiMessageMatcher {
 public:
  explicit PositionMatcher(const UiMessage* last) : last_(last) {}
  bool Matches(const UiMessage& m) const override {
    if (!last_) return true;
    if (seen_) return true;
    if (&m == last_) seen_ = true;
    return false;
  }

 private:
  const UiMessage* last_;
  mutable bool seen_ = false;
};

class DestroyOf : public UiMessageMatcher {
 public:
  explicit DestroyOf(const UiObject* w) : w_(w) {}
  bool Matches(const UiMessage& m) const override { return m.type == kUiMsgDestroy && m.source == w_; }

 private:
  const UiObject* w_;
};

// A queued message for the window or an object inside it.
class AddressedInside : public UiMessageMatcher {
 public:
  explicit AddressedInside(const UiObject* w) : w_(w) {}
  bool Matches(const UiMessage& m) const override { return m.target && w_->IsAncestorOf(m.target); }

 private:
  const UiObject* w_;
};

}  // namespace

void ModalResultSlot::Finish() {
  if (!object) return;
  MessageQueue* q = Queue();
  const UiMessage* last = q ? q->LastMessage() : nullptr;
  object->Restore();
  if (q) q->PurgeMatching(PositionMatcher(last));
}

UiWindow::UiWindow(const UiRect& rect, uint16_t styleBits) : UiObject(rect, 0, styleBits) {
  type = 150;
  colours[0] = 0;
  status |= 0x8200;
  if (styleBits & 0x10) status |= 0x0018;
  InitClientRect();
}

UiWindow::UiWindow(uint16_t styleBits) : UiWindow(UiRect::Of(0, 0, 20, 20), styleBits) {}

void UiWindow::Add(UiObject* child, bool redraw) {
  if (!child || firstChild == child) return;
  const bool wasVisible = (child->status & kUiVisible) != 0;
  UiObject::Add(child, redraw);
  if (!wasVisible && (status & 0x0003) == 0x0003 && (child->status & kUiCanFocus) && !(child->status & kUiNonClient))
    if (ObjectManager* m = Manager()) m->SetFocus(child);
}

void UiWindow::InitClientRect() {
  UiObject::InitClientRect();
  // A horizontal bar costs its 10 pixels at the bottom whether or not the
  // window is shown, so a hidden window's client rect is the one it will show.
  if (vBar_) clientRect.right = static_cast<int16_t>(clientRect.right - kBar);
  if (hBar_) clientRect.bottom = static_cast<int16_t>(clientRect.bottom - kBar);
  if (status & kUiVisible) {
    SendParentChanged(vBar_);
    SendParentChanged(hBar_);
  }
}

void UiWindow::Resize(const UiRect& rect) {
  UiObject::Resize(rect);
  if (scrollMode_ & (kUiScrollVerticalAuto | kUiScrollHorizontalAuto)) {
    if (CheckScrollBars()) {
      ClipAgainstParents();
      if ((status & kUiVisible) && Screen()) {
        Screen()->RebuildViewports(this);
        Screen()->Invalidate(realRect);
      }
    }
  }
  for (UiObject* c = firstChild; c; c = c->next) SendParentChanged(c);
}

void UiWindow::GetInfo(bool vertical, UiScrollInfo* info) const {
  if (!info) return;
  int minimum = vertical ? clientRect.top : clientRect.left;
  int maximum = 0;
  bool any = false;
  for (UiObject* c = firstChild; c; c = c->next) {
    if (c->status & kUiNonClient) continue;
    minimum = std::min(minimum, vertical ? int(c->realRect.top) : int(c->realRect.left));
    maximum = std::max(any ? maximum : INT32_MIN, (vertical ? c->realRect.bottom : c->realRect.right) + 1);
    any = true;
  }
  const int extent = vertical ? clientRect.Height() : clientRect.Width();
  info->minimum = UiClamp16(minimum);
  info->maximum = UiClamp16(any ? maximum : 0);
  info->position = vertical ? clientRect.top : clientRect.left;
  info->step = UiClamp16(extent / 10);
  info->page = UiClamp16(extent);
}

void UiWindow::GetVScrollInfo(UiScrollInfo* info) { GetInfo(true, info); }
void UiWindow::GetHScrollInfo(UiScrollInfo* info) { GetInfo(false, info); }

void UiWindow::DropBar(bool vertical) {
  UiObject* bar = vertical ? static_cast<UiObject*>(vBar_) : static_cast<UiObject*>(hBar_);
  if (!bar) return;
  Remove(bar, true);
  if (MessageQueue* q = Queue()) q->PurgeTarget(bar);
  delete bar;
  if (vertical) {
    vBar_ = nullptr;
    clientRect.right = static_cast<int16_t>(clientRect.right + kBar);
  } else {
    hBar_ = nullptr;
    clientRect.bottom = static_cast<int16_t>(clientRect.bottom + kBar);
  }
}

void UiWindow::SetScrollMode(uint8_t mode) {
  scrollMode_ = mode;
  if (mode & kUiScrollLive) {
    status |= 0x0100;
  } else {
    status &= static_cast<uint16_t>(~0x0100);
  }
  if ((mode & (kUiScrollVerticalAuto | kUiScrollHorizontalAuto)) && (status & kUiVisible)) {
    CheckScrollBars();
    return;
  }
  if (!(mode & kUiScrollHorizontal)) DropBar(false);
  if (!(mode & kUiScrollVertical)) DropBar(true);
  if ((mode & kUiScrollVertical) && !vBar_) {
    vBar_ = new UiVScrollBar;
    clientRect.right = static_cast<int16_t>(clientRect.right - kBar);
    UiObject::Add(vBar_, false);
  }
  if ((mode & kUiScrollHorizontal) && !hBar_) {
    hBar_ = new UiHScrollBar;
    clientRect.bottom = static_cast<int16_t>(clientRect.bottom - kBar);
    UiObject::Add(hBar_, false);
  }
  if (!(status & kUiVisible) || !Screen()) return;
  // The bars place themselves along the client rect as it now stands.
  SendParentChanged(vBar_);
  SendParentChanged(hBar_);
  Screen()->Invalidate(realRect);
  if (vBar_ && hBar_) {
    Screen()->BeginDraw(this);
    DrawCorner();
    Screen()->EndDraw();
  } else {
    Draw();
  }
}

bool UiWindow::CheckScrollBars() {
  // Through the virtual queries: a window whose content is not its children
  // (a text view counts lines) measures it itself.
  auto query = [this](bool vertical, UiScrollInfo* out) {
    if (vertical) {
      GetVScrollInfo(out);
    } else {
      GetHScrollInfo(out);
    }
  };
  bool any = false;
  for (int pass = 0; pass < 2; ++pass) {
    bool changed = false;
    for (const bool vertical : {false, true}) {
      if (!(scrollMode_ & (vertical ? kUiScrollVerticalAuto : kUiScrollHorizontalAuto))) continue;
      UiScrollInfo info;
      query(vertical, &info);
      UiObject* other = vertical ? static_cast<UiObject*>(hBar_) : static_cast<UiObject*>(vBar_);
      if (other && (scrollMode_ & (vertical ? kUiScrollHorizontalAuto : kUiScrollVerticalAuto))) {
        UiScrollInfo cross;
        query(!vertical, &cross);
        if (cross.page + kBar >= cross.maximum - cross.minimum) info.page = static_cast<int16_t>(info.page + kBar);
      }
      const uint16_t scroll = vertical ? 24 : 25;
      UiScrollBar* bar = vertical ? static_cast<UiScrollBar*>(vBar_) : static_cast<UiScrollBar*>(hBar_);
      if (info.page >= info.maximum - info.minimum) {
        if (bar) {
          DropBar(vertical);
          SendParentChanged(other);
          SelfScroll(this, scroll, info.position, info.minimum);
          changed = true;
        }
      } else if (bar) {
        if (info.maximum < info.page + info.position) {
          SelfScroll(this, scroll, info.position, info.maximum - info.page);
          query(vertical, &info);
        }
        bar->SetInfo(info);
      } else {
        if (vertical) {
          vBar_ = new UiVScrollBar;
          clientRect.right = static_cast<int16_t>(clientRect.right - kBar);
          UiObject::Add(vBar_, false);
        } else {
          hBar_ = new UiHScrollBar;
          clientRect.bottom = static_cast<int16_t>(clientRect.bottom - kBar);
          UiObject::Add(hBar_, false);
        }
        SendParentChanged(other);
        changed = true;
      }
    }
    any |= changed;
    if (!changed) break;
  }
  if (any)
    for (UiObject* c = firstChild; c; c = c->next) SendParentChanged(c);
  return any;
}

namespace {

// Whether the caret's owner moves when the window's contents scroll: the window itself (its
// text) and what lies in its client children do, a non-client child (a line fixed below the
// contents) does not.
bool CaretMovesWithContents(const UiObject* window) {
  const UiObject* o = UiCaretOwner();
  if (o == window) return true;
  while (o && o->parent != window) o = o->parent;
  return o && !(o->status & kUiNonClient);
}

}  // namespace

void UiWindow::ScrollBy(int dx, int dy, bool redraw) {
  const bool suspended = redraw && UiCaretOwnerWithin(this) && CaretMovesWithContents(this);
  if (suspended) UiCaretSuspend();
  UiScreen* s = Screen();
  const bool visible = (status & kUiVisible) && s;
  for (UiObject* c = firstChild; c; c = c->next) {
    if (c->status & kUiNonClient) continue;
    UiRect r = c->realRect;
    r.Offset(dx, dy);
    c->Resize(r);
  }
  // Invalidated once the children stand at their new places: a child may draw as it moves (a
  // drop-down list that crosses an edge does), and that draw spends what was invalid before
  // it, so the redraw below would leave the children moved before it where they stood.
  if (visible) s->Invalidate(clientRect);
  if (redraw && visible) {
    if ((status & kUiFocusChain) && ShownInOnePiece(this, clientRect)) {
      s->BeginDraw(this);
      UiPoint to;
      to.SetClamped(clientRect.left + dx, clientRect.top + dy);
      s->MoveRect(this, clientRect, to);
      UiRect strip = clientRect;
      if (dx > 0) strip.right = UiClamp16(clientRect.left + dx - 1);
      if (dx < 0) strip.left = UiClamp16(clientRect.right + dx + 1);
      if (dx == 0 && dy > 0) strip.bottom = UiClamp16(clientRect.top + dy - 1);
      if (dx == 0 && dy < 0) strip.top = UiClamp16(clientRect.bottom + dy + 1);
      const UiRect savedClip = clipRect;
      clipRect.IntersectWith(strip);
      Draw();
      // A child the move left across an edge is drawn again: the moved pixels show the
      // letters the edge cuts, which its own drawing leaves out.
      for (UiObject* c = firstChild; c; c = c->next) {
        if ((c->status & kUiNonClient) || clientRect.ContainsRect(c->realRect) || !c->realRect.Overlaps(clientRect))
          continue;
        clipRect = savedClip;
        clipRect.IntersectWith(clientRect);
        clipRect.IntersectWith(c->realRect);
        if (!clipRect.IsEmpty()) Draw();
      }
      clipRect = savedClip;
      s->EndDraw();
    } else {
      Draw();
    }
  }
  if (suspended) {
    UiCaretMoveSuspended(dx, dy);
    // Shown again as its owner's own redraw shows it: the math editors let the bar stand
    // partly outside their area, the text fields do not.
    UiCaretResume(UiCaretPlaceFlag());
  }
}

void UiWindow::ScrollToShow(const UiRect& rect) {
  if (!(status & kUiVisible)) return;
  UiScrollInfo info;
  GetVScrollInfo(&info);
  int now = info.position;
  if (rect.top < info.position) {
    now = rect.top;
  } else if (rect.bottom > info.position + info.page - 1) {
    now = rect.bottom - info.page;
  }
  if (now == info.position) return;
  now = std::max<int>(info.minimum, std::min<int>(now, info.maximum - info.page));
  const int old = info.position;
  SelfScroll(this, 24, old, now);
  info.position = static_cast<int16_t>(now);
  if (vBar_) vBar_->SetInfo(info);
  if (Screen()) Screen()->Invalidate(realRect);
  PostRedraw();
}

uint8_t UiWindow::HitTestEdges(uint32_t packed) const {
  if (!(status & 0x0008)) return 0;
  const UiPoint p = UiPoint::FromPacked(packed);
  uint8_t mode = 0;
  if (p.x >= realRect.left && p.x <= realRect.left + 5) {
    mode |= 4;
  } else if (p.x >= realRect.right - 5 && p.x <= realRect.right) {
    mode |= 8;
  }
  if (p.y >= realRect.top && p.y <= realRect.top + 5) {
    mode |= 1;
  } else if (p.y >= realRect.bottom - 5 && p.y <= realRect.bottom) {
    mode |= 2;
  }
  return mode;
}

UiObject* UiWindow::FocusTarget() {
  UiObject* candidate = nullptr;
  for (UiObject* o = firstChild; o;) {
    if ((o->status & kUiCanFocus) && !(o->status & kUiNonClient)) {
      candidate = o;
      if (o->status & 0x0080) break;
      o = o->firstChild;
    } else {
      o = o->next;
    }
  }
  return candidate && !(candidate->status & kUiFocusChain) ? candidate : nullptr;
}

void UiWindow::FocusDefault() {
  UiObject* target = FocusTarget();
  if (target && !(target->status & kUiFocusChain))
    if (ObjectManager* m = Manager()) m->SetFocus(target);
}

void UiWindow::PostRedraw() { UiPostRedraw(this); }

void UiWindow::ContentExtent(UiRect* out) const {
  if (!out) return;
  UiRect r = UiRect::Of(realRect.left, realRect.top, realRect.left, realRect.top);
  for (UiObject* c = firstChild; c; c = c->next) r.UnionWith(c->realRect);
  *out = r;
}

void UiWindow::AddStandardButtons(uint16_t flags, uint16_t flags2) {
  struct Button {
    bool second;
    uint16_t bit, message, id;
  };
  static constexpr Button kOrder[] = {
      {true, 0x01, 100, 1023},  {true, 0x02, 97, 1022},   {true, 0x04, 102, 1025},  {false, 0x0040, 98, 1006},
      {true, 0x08, 95, 1020},   {false, 0x0020, 93, 1002}, {false, 0x0200, 104, 1008}, {true, 0x10, 101, 1024},
      {false, 0x0080, 99, 1007}, {true, 0x20, 96, 1021},   {false, 0x0400, 94, 1003}, {false, 0x0100, 103, 1005},
  };
  const Button* chosen[3];
  int n = 0;
  for (const Button& b : kOrder)
    if (n < 3 && ((b.second ? flags2 : flags) & b.bit)) chosen[n++] = &b;
  if (n == 0) return;
  const int row = n * 39 + (n - 1) * 8;
  const int left = clientRect.left + (clientRect.Width() - row) / 2 - 1;
  const int top = clientRect.bottom - UiFontHeight(3) - 8;
  for (int i = 0; i < n; ++i) {
    const int x = left + i * (39 + 8);
    auto* button = new UiPrompt(UiRect::Of(x, top, x + 38, clientRect.bottom - 5), MsgGetText(chosen[i]->message),
                                chosen[i]->id, 0x8080);
    UiObject::Add(button, true);
  }
}

UiRect UiWindow::DragOutline() const {
  UiPoint p = dragPoint_;
  if (parent) {
    const UiRect& c = parent->clientRect;
    p.x = std::clamp(p.x, c.left, c.right);
    p.y = std::clamp(p.y, c.top, c.bottom);
  }
  const int dx = p.x - dragStart_.x, dy = p.y - dragStart_.y;
  UiRect r = realRect;
  if (dragMode_ == kDragMove) {
    r.Offset(dx, dy);
    return r;
  }
  if (dragMode_ & 1) r.top = UiClamp16(r.top + dy);
  if (dragMode_ & 2) r.bottom = UiClamp16(r.bottom + dy);
  if (dragMode_ & 4) r.left = UiClamp16(r.left + dx);
  if (dragMode_ & 8) r.right = UiClamp16(r.right + dx);
  // A resize may not shrink the window past its limits.
  const int maxShrinkW = type == 150 ? clientRect.Width() - 1 - 3 : (realRect.right - realRect.left) - 49;
  const int maxShrinkH = clientRect.Height();
  const int shrinkW = realRect.Width() - r.Width(), shrinkH = realRect.Height() - r.Height();
  if (shrinkW > maxShrinkW) {
    const int width = realRect.Width() - std::max(maxShrinkW, 0);
    if (dragMode_ == 4 || dragMode_ == 5 || dragMode_ == 6) {
      r.left = UiClamp16(r.right - width + 1);
    } else {
      r.right = UiClamp16(r.left + width - 1);
    }
  }
  if (shrinkH > maxShrinkH) {
    const int height = realRect.Height() - std::max(maxShrinkH, 0);
    if (dragMode_ == 1 || dragMode_ == 5 || dragMode_ == 9) {
      r.top = UiClamp16(r.bottom - height + 1);
    } else {
      r.bottom = UiClamp16(r.top + height - 1);
    }
  }
  return r;
}

void UiWindow::ToggleOutline() {
  UiScreen* s = Screen();
  if (!s || !parent) return;
  const UiRect outline = DragOutline();
  // Drawn through the parent: its clip rect cut by its client rect.
  const UiRect savedClip = parent->clipRect;
  parent->clipRect.IntersectWith(parent->clientRect);
  s->BeginDraw(parent);
  s->Invalidate(outline);
  s->DottedFrame(parent, outline);
  s->EndDraw();
  parent->clipRect = savedClip;
  outlineShown_ = !outlineShown_;
}

int16_t UiWindow::Message(UiMessage& m) {
  ObjectManager* manager = Manager();
  switch (m.type) {
    case kUiMsgClose:
      Destroy(this);
      return kUiResultClosed;
    case kUiMsgShow:
      UiObject::Message(m);
      if (scrollMode_ & (kUiScrollVerticalAuto | kUiScrollHorizontalAuto)) CheckScrollBars();
      return 0;
    case kUiMsgPenMove: {
      const UiPoint p = m.Point();
      if (dragMode_ && !(p == dragPoint_)) {
        if (outlineShown_) ToggleOutline();
        dragPoint_ = p;
        ToggleOutline();
      }
      return 0;
    }
    case kUiMsgPenDown:
      return 0;
    case kUiMsgPenUp: {
      if (!dragMode_) return 0;
      if (outlineShown_) ToggleOutline();
      if (manager) manager->PopInputOwner(this);
      const UiRect old = realRect;
      if (!(dragPoint_ == dragStart_)) {
        SendResizeMessage(this, DragOutline());
        if (status & kUiVisible) {
          if (realRect.ContainsRect(old) || !parent) {
            Draw();
          } else {
            if (Screen()) Screen()->Invalidate(old);
            parent->Draw();
          }
        }
      }
      dragMode_ = 0;
      return 0;
    }
    case kUiMsgFocusGained:
      UiObject::Message(m);
      if (manager && manager->CurrentInputTarget() == this && !(status & 0x0080)) FocusDefault();
      return 0;
    case kUiMsgPenLeave:
      UiObject::Message(m);
      return 0;
    case 22:
      if (!dragMode_ && (status & 0x0010)) {
        dragMode_ = static_cast<uint8_t>(m.data);
        outlineShown_ = false;
        if (manager) manager->PushInputOwner(this);
        dragStart_ = dragPoint_ = m.Point();
      }
      return 0;
    case 24:
      ScrollBy(0, static_cast<int16_t>(m.data) - m.Point().x, true);
      return 0;
    case 25:
      ScrollBy(static_cast<int16_t>(m.data) - m.Point().x, 0, true);
      return 0;
    case kUiMsgCommand:
      if (m.CommandCode() == 653 && (m.CommandFlags() & 0x04) && parent && parent == manager) {
        UiMessage close;
        close.type = kUiMsgClose;
        close.target = this;
        if (MessageQueue* q = Queue()) q->Push(close);
        return 0;
      }
      break;
    default:
      break;
  }
  uint16_t child = 0, signal = 0;
  if (UiSignalSplit(m.type, &child, &signal) && signal == 8 && IsStandardButton(child)) {
    Destroy(this);
    if (modal_ && !endResult_) endResult_ = static_cast<int16_t>(child);
    return static_cast<int16_t>(child);
  }
  return UiObject::Message(m);
}

int16_t UiWindow::ModalDispatch(UiMessage& m) {
  ObjectManager* manager = Manager();
  if (!manager) return kUiMsgQuit;
  if (m.type >= kUiMsgPenMove && m.type <= 13) {
    const UiPoint p = m.Point();
    // The input owner that takes the pen outside the window is one of the run's own: nothing
    // under the window gets the pen while it runs.
    manager->EndPenHoldsUnder(this);
    if (realRect.ContainsPoint(p.x, p.y) || manager->TopInputOwner()) manager->Dispatch(m);
    return 0;
  }
  switch (m.type) {
    case 20: {
      UiMessage again;
      again.type = 20;
      again.target = manager;
      Queue()->Push(again);
      Queue()->Push(again);
      return 20;
    }
    case kUiMsgQuit:
      // The system is quitting: nothing else will ever arrive.
      return kUiMsgQuit;
    case 41:
      if (type == 151 || type == 155) return 0;
      break;
    case kUiMsgCommand:
      if (m.CommandCode() == 9 && (m.CommandFlags() & 0x04)) return 0;
      break;
    default:
      break;
  }
  return manager->Dispatch(m);
}

int16_t UiWindow::RunModal(bool processPending, bool destroy) {
  MessageQueue* q = Queue();
  ObjectManager* manager = Manager();
  if (!q || !manager) return 0;
  modal_ = true;
  if (processPending) q->ProcessPending();
  // A press held under the window (its release still to come, or an owner that keeps the pen
  // between presses) ends before the run: the pen then reaches nothing under the window, and
  // the focus goes back afterwards to what had it before that press.
  manager->EndPenHoldsUnder(this);
  UiObject* target = manager->GetInputTarget();
  if (target && target == manager->TopInputOwner() && !(target->status & kUiCanFocus)) target = nullptr;
  ModalResultSlot slot;
  if (target) {
    manager->PushModal(target);
    UiMessage start;
    start.type = 51;
    start.target = target;
    start.source = this;
    start.SetPointer(&slot);
    target->Message(start);
    start.type = 57;
    target->Message(start);
  }
  if (!(status & kUiVisible)) manager->AddTopLevel(this, true);
  manager->PushModalWindow(this);
  endResult_ = 0;
  destroyDeferred_ = false;
  int16_t result = 0;
  while (result == 0) {
    // Ended while another dispatcher had the messages (a key that presses a button processes
    // the pending ones itself): no further message is waited for, and what the press left
    // queued for the window (the button's release) must not press it a second time.
    if (endResult_) {
      result = endResult_;
      q->PurgeMatching(AddressedInside(this));
      // The pressed button holds the pen until its release, which was just dropped.
      for (UiObject* owner = manager->TopInputOwner(); owner && IsAncestorOf(owner); owner = manager->TopInputOwner())
        manager->PopInputOwner(owner);
      break;
    }
    UiMessage m;
    q->Pop(&m);
    result = ModalDispatch(m);
  }
  manager->PopModalWindow(this);
  modal_ = false;
  endResult_ = 0;
  bool destroyAsked = q->PurgeMatching(DestroyOf(this)) || destroyDeferred_;
  destroyDeferred_ = false;
  if (!destroyAsked && q->QuitFlag()) {
    Destroy(this);
    destroyAsked = q->PurgeMatching(DestroyOf(this));
  }
  if (target) {
    if (UiObject* back = manager->PopModal()) {
      q->PurgeType(kUiMsgFocusRequest);
      manager->SetFocus(back);
      slot.Finish();
      if (result == 1022) UiDeliverBufferTake(back);
    }
  }
  if (destroy && destroyAsked) {
    UiMessage again;
    again.type = kUiMsgDestroy;
    again.target = manager;
    again.source = this;
    q->Push(again);
  }
  delete slot.object;
  return result;
}

bool UiWindow::DeferDestroy() {
  if (!modal_) return false;
  destroyDeferred_ = true;
  // A window destroyed while its loop runs ends the loop as its close does.
  if (!endResult_) endResult_ = 1000;
  return true;
}

void UiWindow::DrawCorner() {
  if (!vBar_ || !hBar_ || !Screen()) return;
  const UiRect corner = UiRect::Of(hBar_->realRect.right + 1, vBar_->realRect.bottom + 1, vBar_->realRect.right - 1,
                                   hBar_->realRect.bottom - 1);
  Screen()->Rectangle(this, corner, Brush{0, 0, Brush::kFill}, 0, kUiReplace);
}

void UiWindow::DrawFrame(bool fill) {
  UiScreen* s = Screen();
  if (!s) return;
  const int frame = style & 0x1F;
  const uint8_t paper = colours[0];
  if (fill) {
    const int width = frame == kUiFrameThin ? 1 : frame == kUiFrameWide ? 5 : 0;
    s->Rectangle(this, realRect, Brush{1, paper, Brush::kFill}, width, kUiReplace);
  }
  if (frame != kUiFrameWide) return;
  const UiRect& r = realRect;
  const Brush white{0, 0, 0}, black{1, 1, 0};
  auto line = [&](int x0, int y0, int x1, int y1, const Brush& b) { s->Line(this, x0, y0, x1, y1, b, 1, kUiReplace); };
  line(r.left + 1, r.top + 1, r.left + 1, r.bottom, white);
  line(r.left + 2, r.top + 1, r.right - 1, r.top + 1, white);
  line(r.right - 1, r.top + 1, r.right - 1, r.bottom - 1, black);
  line(r.left + 1, r.bottom - 1, r.right - 1, r.bottom - 1, black);
  line(r.right, r.top, r.right, r.bottom, black);
  line(r.left, r.bottom, r.right, r.bottom, black);
  line(r.right - 3, r.top + 4, r.right - 3, r.bottom - 3, white);
  line(r.left + 4, r.bottom - 3, r.right - 3, r.bottom - 3, white);
  line(r.left + 4, clientRect.top - 1, r.right - 5, clientRect.top - 1, black);
  line(clientRect.left - 1, clientRect.top, clientRect.left - 1, r.bottom - 4, black);
}

void UiWindow::Draw() {
  UiScreen* s = Screen();
  if (!s || !(status & kUiVisible)) return;
  s->BeginDraw(this);
  DrawFrame(true);
  DrawChildren();
  DrawCorner();
  s->EndDraw();
}
