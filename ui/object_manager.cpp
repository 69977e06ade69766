// ObjectManager: focus, input owners, temporary input, modal stack, hit
// testing, dispatch and the toolkit clipboard.
#include "ui/object_manager.h"

#include <algorithm>

#include "math2d/edit/clip_item.h"
#include "ui/app_frame.h"
#include "ui/mb_string.h"
#include "ui/ui_screen.h"
#include "ui/ui_system.h"
#include "ui/ui_window.h"

namespace {

bool Inside(const UiObject* container, const UiObject* object) { return container && container->Contains(object); }

// The running modal windows keep their order: the innermost stays last.
void EraseModalWindow(UiWindow** windows, int* count, int i) {
  std::copy(windows + i + 1, windows + *count, windows + i);
  windows[--*count] = nullptr;
}

bool IsPen(uint16_t type) { return type >= kUiMsgPenMove && type <= 13; }

// Whether the object or one of its ancestors is a pop-up (a menu, a menu bar).
bool InPopup(const UiObject* o) {
  for (; o; o = o->parent)
    if (o->status & kUiPopup) return true;
  return false;
}

// The focus gains being delivered, innermost last, and a move to an object outside the
// innermost that one of its handlers asked for. An object's gain runs on after the handlers of
// its ancestors (the gain climbs the tree from inside the object's own handler), and those
// ancestors are not yet on the focus chain: a move made there would take the focus from an
// object that goes on gaining it and never hears that it lost it, leaving two controls that
// each show a caret. So such a move waits until the gain is delivered. A window handing its
// gain on to a control inside it moves at once. All of it lives only while GiveFocus runs.
struct FocusGains {
  static constexpr int kDepth = 16;
  UiObject* gaining[kDepth] = {};
  int depth = 0;
  UiObject* movesAfter = nullptr;

  // The innermost gain still under way (a forgotten object's ended early).
  UiObject* Innermost() const {
    for (int i = depth - 1; i >= 0; --i)
      if (gaining[i]) return gaining[i];
    return nullptr;
  }
};
FocusGains g_gains;

}  // namespace

ObjectManager::ObjectManager(const UiRect& screen) : UiObject(screen) {
  // The root is always shown and owns the viewports of what lies under no window.
  status |= kUiVisible | kUiTopLevel;
}

ObjectManager::~ObjectManager() {
  // The children go first, while the manager's state can still forget them.
  while (UiObject* child = firstChild) {
    Remove(child, false);
    delete child;
  }
  ClearClipboard();
}

ObjectManager* UiGetObjectManager() { return UiGlobals().manager; }

void ObjectManager::SetFocus(UiObject* object) {
  EndTemporaryInput();
  MoveFocus(object);
}

void UiSetFocus(UiObject* object) {
  if (ObjectManager* m = UiGetObjectManager()) m->SetFocus(object);
}

void ObjectManager::MoveFocus(UiObject* object) {
  if (!object || !(object->status & kUiVisible) || !(object->status & kUiCanFocus) || (object->status & kUiPopup))
    return;
  if (const UiObject* gaining = g_gains.Innermost(); gaining && !gaining->Contains(object)) {
    g_gains.movesAfter = object;
    return;
  }
  if (UiObject* old = inputTarget_; old && old != object) {
    UiMessage may;
    may.type = kUiMsgMayFocusMove;
    may.target = old;
    may.SetObject(object);
    if (old->Message(may) != 0) return;
    UiMessage here;
    here.type = kUiMsgFocusMovesHere;
    here.target = object;
    here.SetObject(old);
    if (object->Message(here) != 0) return;
    // The handlers may have moved the input target or cleared it (a box run from one gives
    // the focus back as it ends; a removed object is forgotten): the signal goes to what
    // holds the input now, never to an object the manager no longer knows.
    if (UiObject* losing = inputTarget_; losing && losing != object) losing->CheckSendSignal(2);
  }
  inputTarget_ = object;
  if (object == this) {
    ClearFocusChain(firstChild);
    return;
  }
  UiObject* chain = object;
  while (chain && chain != this && !(chain->status & kUiFocusChain)) chain = chain->parent;
  if (!chain) chain = this;
  ClearFocusChain(chain->firstChild);
  if (!(object->status & kUiVisible) || (object->status & kUiFocusChain)) return;
  for (UiObject* c = object; c && c != chain && c->parent; c = c->parent) {
    if (c->type < 150) continue;
    int overlapping = 0;
    UiObject* last = nullptr;
    for (UiObject* s = c->parent->firstChild; s && s != c; s = s->next)
      if (s->realRect.Overlaps(c->realRect)) ++overlapping, last = s;
    if (overlapping >= 2) {
      c->parent->Add(c, true);
    } else {
      c->parent->Add(c, false);
      if (overlapping == 1) {
        if (UiScreen* screen = UiGetScreen()) screen->Invalidate(UiRect::Intersection(last->realRect, c->realRect));
        c->Draw();
      }
    }
  }
  GiveFocus(object);
}

void ObjectManager::FocusObject(UiObject* object) {
  if (object && object->DelegatesFocus()) {
    if (object->status & kUiFocusChain) return;
    if (UiObject* target = object->FocusTarget()) object = target;
  }
  MoveFocus(object);
}

void ObjectManager::RequestFocus(UiObject* object) {
  focusRequest_ = true;
  MessageQueue* q = UiGetMessageQueue();
  if (!q) return;
  UiMessage m;
  m.type = kUiMsgFocusRequest;
  m.target = this;
  m.SetObject(object);
  q->PushUnique(m);
}

void ObjectManager::AddTopLevel(UiObject* object, bool redraw) {
  if (!object) return;
  if (object->type >= 150) focusRequest_ = false;
  if ((object->status & kUiVisible) || !(object->status & kUiCanFocus)) {
    Add(object, redraw);
    return;
  }
  ClearFocusChain(firstChild);
  Add(object, redraw);
  if (!(object->status & kUiPopup)) inputTarget_ = object;
  GiveFocus(object);
}

void ObjectManager::GiveFocus(UiObject* object) {
  focusRequest_ = false;
  if (!object) return;
  {
    // Ended however the handlers leave (an error's jump included).
    struct Delivering {
      int level = g_gains.depth;
      explicit Delivering(UiObject* o) {
        if (level < FocusGains::kDepth) g_gains.gaining[g_gains.depth++] = o;
      }
      ~Delivering() {
        if (level >= FocusGains::kDepth) return;
        g_gains.gaining[level] = nullptr;
        g_gains.depth = level;
      }
    } delivering(object);
    UiMessage m;
    m.type = kUiMsgFocusGained;
    m.target = object;
    object->Message(m);
    object->CheckSendSignal(1);
  }
  // Asked again: it waits once more while a gain around this one does not hold it.
  if (UiObject* next = g_gains.movesAfter) {
    g_gains.movesAfter = nullptr;
    MoveFocus(next);
  }
}

int16_t ObjectManager::ClearFocusChain(UiObject* first) {
  for (UiObject* o = first; o; o = o->next)
    if (o->status & kUiFocusChain) return SendFocusLost(o);
  return 2;
}

void ObjectManager::PushInputOwner(UiObject* object) {
  if (!object || ownerCount_ >= kMaxOwners) return;
  if (ownerCount_ == 0) targetBeforeOwners_ = inputTarget_;
  inputTarget_ = object;
  owners_[ownerCount_++] = object;
  object->status |= kUiInputOwner;
}

void ObjectManager::PopInputOwner(UiObject* object) {
  if (!object || !(object->status & kUiInputOwner)) return;
  object->status &= static_cast<uint16_t>(~kUiInputOwner);
  if (ownerCount_ == 0) {
    inputTarget_ = targetBeforeOwners_;
    targetBeforeOwners_ = nullptr;
    return;
  }
  for (int i = ownerCount_ - 1; i >= 0; --i) {
    if (owners_[i] != object) continue;
    std::copy(owners_ + i + 1, owners_ + ownerCount_, owners_ + i);
    owners_[--ownerCount_] = nullptr;
    break;
  }
  if (ownerCount_ > 0) {
    inputTarget_ = owners_[ownerCount_ - 1];
    inputTarget_->status |= kUiInputOwner;
  } else {
    inputTarget_ = targetBeforeOwners_;
    targetBeforeOwners_ = nullptr;
  }
}

bool ObjectManager::LiesUnder(const UiObject* object, const UiObject* window) const {
  if (!object || Inside(window, object)) return false;
  if (!Contains(window)) return true;
  const UiObject* top = object;
  while (top->parent && top->parent != this) top = top->parent;
  // Front to back: what the window's own top-level object holds outside it lies under it too.
  for (const UiObject* c = firstChild; c; c = c->next) {
    if (c->Contains(window)) return true;
    if (c == top) return false;
  }
  return true;
}

void ObjectManager::EndPenHoldsUnder(const UiObject* window) {
  UiObject* owner = TopInputOwner();
  if (penHeld_ && (owner ? LiesUnder(owner, window) : LiesUnder(pressed_, window))) {
    UiMessage up;
    up.type = kUiMsgPenUp;
    up.SetPoint(penPoint_);
    Dispatch(up);
  }
  if (LiesUnder(pressed_, window)) pressed_ = nullptr;
  for (int i = ownerCount_ - 1; i >= 0; --i) {
    if (i >= ownerCount_ || !LiesUnder(owners_[i], window)) continue;
    PopInputOwner(owners_[i]);
  }
}

void ObjectManager::TakeInputTemporarily(UiObject* object) {
  UiObject* o = object;
  while (o && o != this && (o->status & kUiPopup) && !(o->status & kUiCanFocus)) o = o->parent;
  if (!o || o == this) return;
  if (!(o->status & kUiPopup) || !(o->status & kUiCanFocus) || o == inputTarget_) return;
  EndTemporaryInput();
  savedTarget_ = inputTarget_ ? inputTarget_ : FirstNonPopupChild();
  inputTarget_ = o;
}

bool ObjectManager::EndTemporaryInput() {
  if (!savedTarget_) return false;
  UiObject* saved = savedTarget_;
  savedTarget_ = nullptr;
  if (UiObject* former = inputTarget_) {
    pressed_ = nullptr;
    inputTarget_ = nullptr;
    SendFocusLost(former);
  }
  inputTarget_ = saved;
  return true;
}

UiObject* ObjectManager::GetInputTarget() {
  EndTemporaryInput();
  return inputTarget_;
}

UiObject* ObjectManager::FirstNonPopupChild() const {
  for (UiObject* c = firstChild; c; c = c->next)
    if (!(c->status & kUiPopup)) return c;
  return nullptr;
}

void ObjectManager::PushModal(UiObject* window) {
  if (modalDepth_ < kMaxModal) modal_[modalDepth_] = window;
  ++modalDepth_;
}

UiObject* ObjectManager::PopModal() {
  if (modalDepth_ == 0) return nullptr;
  --modalDepth_;
  return modalDepth_ < kMaxModal ? modal_[modalDepth_] : nullptr;
}

void ObjectManager::PushModalWindow(UiWindow* window) {
  if (modalWindowCount_ < kMaxModal) modalWindows_[modalWindowCount_++] = window;
}

void ObjectManager::PopModalWindow(UiWindow* window) {
  for (int i = modalWindowCount_ - 1; i >= 0; --i) {
    if (modalWindows_[i] != window) continue;
    EraseModalWindow(modalWindows_, &modalWindowCount_, i);
    return;
  }
}

void ObjectManager::ForgetObject(UiObject* object) {
  if (!object) return;
  for (int i = modalWindowCount_ - 1; i >= 0; --i)
    if (Inside(object, modalWindows_[i])) EraseModalWindow(modalWindows_, &modalWindowCount_, i);
  for (UiObject*& m : modal_)
    if (Inside(object, m)) m = nullptr;
  if (Inside(object, pressed_)) pressed_ = nullptr;
  if (Inside(object, targetBeforeOwners_)) targetBeforeOwners_ = nullptr;
  if (textReceiver_ == object) textReceiver_ = nullptr;
  if (Inside(object, g_gains.movesAfter)) g_gains.movesAfter = nullptr;
  for (int i = 0; i < g_gains.depth; ++i)
    if (Inside(object, g_gains.gaining[i])) g_gains.gaining[i] = nullptr;
  // Beyond what must be cleared for the input target, nothing may keep a
  // reference to an object that is about to go away.
  if (Inside(object, savedTarget_)) savedTarget_ = nullptr;
  if (Inside(object, penTarget_)) penTarget_ = nullptr;
  if (Inside(object, inputTarget_)) {
    if (inputTarget_->status & kUiInputOwner) PopInputOwner(inputTarget_);
    inputTarget_ = nullptr;
  }
  for (int i = ownerCount_ - 1; i >= 0; --i) {
    if (!Inside(object, owners_[i])) continue;
    owners_[i]->status &= static_cast<uint16_t>(~kUiInputOwner);
    std::copy(owners_ + i + 1, owners_ + ownerCount_, owners_ + i);
    owners_[--ownerCount_] = nullptr;
  }
}

UiObject* ObjectManager::HitTest(UiObject* root, UiPoint point) {
  if (!root) return nullptr;
  UiObject* found = root;
  for (UiObject* c = root->firstChild; c;) {
    if ((c->status & kUiVisible) && (c->status & kUiPenInput) && c->clipRect.ContainsPoint(point.x, point.y)) {
      found = c;
      c = c->firstChild;
    } else {
      c = c->next;
    }
  }
  return found;
}

int16_t ObjectManager::Message(UiMessage& message) {
  if (message.type == kUiMsgFocusRequest) {
    FocusObject(message.Object());
    return 0;
  }
  // A window whose modal loop still runs below this dispatch is destroyed when its loop ends.
  if (message.type == kUiMsgDestroy)
    if (auto* window = dynamic_cast<UiWindow*>(message.source); window && window->DeferDestroy()) return 0;
  return UiObject::Message(message);
}

void ObjectManager::Draw() {
  UiScreen* s = UiGetScreen();
  if (!s || !(status & kUiVisible)) return;
  s->BeginDraw(this);
  // What a removed window leaves behind is background until a child covers
  // it; the busy indicator in the corner belongs to the background too.
  const bool indicator = s->InvalidationCount() != 0 && s->InvalidRect().Overlaps(UiScreen::BusyIndicatorRect());
  if (s->InvalidationCount() != 0)
    s->Rectangle(this, s->InvalidRect(), Brush{colours[0], colours[0], Brush::kFill}, 0, kUiReplace);
  DrawChildren();
  s->EndDraw();
  if (indicator) s->DrawBusyIndicator();
}

int16_t ObjectManager::Dispatch(UiMessage& message) {
  if (message.type == kUiMsgPenDown || message.type == kUiMsgPenMove || message.type == kUiMsgPenUp) {
    penPoint_ = message.Point();
    if (message.type != kUiMsgPenMove) penHeld_ = message.type == kUiMsgPenDown;
  }
  if (message.target) return message.target->Message(message);
  if (IsPen(message.type)) {
    if (UiObject* owner = TopInputOwner()) return owner->Message(message);
    const UiPoint p = message.Point();
    if (message.type == kUiMsgPenDown) {
      UiObject* hit = HitTest(this, p);
      // A press outside every pop-up dismisses the one that holds the input
      // for the moment (an open menu) before it reaches what lies under it.
      if (savedTarget_ && !InPopup(hit)) {
        EndTemporaryInput();
        hit = HitTest(this, p);
      }
      // A running modal window stays in front of the work: a press under it, where it takes no
      // pen, neither activates another pane nor acts on a control there. Its own pop-ups pass
      // on a press that folds them (a drop-down list open in a dialog, tapped beside).
      if (UiWindow* modal = modalWindowCount_ ? modalWindows_[modalWindowCount_ - 1] : nullptr;
          modal && LiesUnder(hit, modal) && !modal->AcceptsPoint(p)) {
        pressed_ = nullptr;
        return 0;
      }
      // A press on the application pane that is not active moves the work there first: the
      // pane becomes the active one (its menus in the bar), and the press then acts where it
      // landed, on a control or on the window itself. The activation gives a control the
      // focus, which may lay the pane out again (a box's scroll arrows come or go): what lay
      // under the pen may be gone, so the press goes to what lies there now.
      for (UiObject* o = hit; o && o != this; o = o->parent)
        if (o->type == AppFrame::kWindowNumber) {
          if (static_cast<AppFrame*>(o)->ActivatePaneOf(hit)) hit = HitTest(this, p);
          break;
        }
      pressed_ = hit;
      return pressed_->Message(message);
    }
    UiObject* pressed = pressed_;
    if (!pressed) return 0;
    if (message.type == kUiMsgPenMove && !pressed->clipRect.ContainsPoint(p.x, p.y)) {
      pressed_ = nullptr;
      UiMessage leave;
      leave.type = kUiMsgPenLeave;
      leave.target = pressed;
      return pressed->Message(leave);
    }
    if (message.type == kUiMsgPenUp) pressed_ = nullptr;
    return pressed->Message(message);
  }
  // Keys reach a pop-up that holds the input for the moment: it is how an
  // open menu is walked with the arrows and closed with Escape.
  UiObject* target = inputTarget_;
  return (target ? target : this)->Message(message);
}

void ObjectManager::SetClipboardItem(ClipItem* item, bool offerToHost) {
  ClearClipboard();
  UiGlobals().clipboard = item;
  if (offerToHost && item) HostOfferClipboard(item);
}

void ObjectManager::SetClipboardText(const char* text) {
  SetClipboardItem(text ? new ClipTextItem(text) : nullptr, true);
}

void ObjectManager::ImportHostText() {
  if (!hasPendingHostText_) return;
  ClipItem* item = new ClipTextItem(pendingHostText_.c_str());
  delete UiGlobals().clipboard;
  UiGlobals().clipboard = item;
  pendingHostText_.clear();
  hasPendingHostText_ = false;
}

void ObjectManager::SetPendingHostText(const char* text) {
  hasPendingHostText_ = text != nullptr;
  pendingHostText_ = text ? text : "";
}

ClipItem* ObjectManager::GetClipboardItem() {
  ImportHostText();
  return UiGlobals().clipboard;
}

void ObjectManager::GetClipboardText(MbString* out) {
  if (!out) return;
  ImportHostText();
  ClipItem* item = UiGlobals().clipboard;
  if (item && item->HasFormat(kClipText)) {
    item->GetText(out);
  } else {
    *out = "";
  }
}

void ObjectManager::SwapInClipboardItem(ClipItem* item, ClipItem** old) {
  ImportHostText();
  if (old) {
    *old = UiGlobals().clipboard;
  } else {
    delete UiGlobals().clipboard;
  }
  UiGlobals().clipboard = item;
}

void ObjectManager::SwapClipboardText(const char* text, ClipItem** old) {
  SwapInClipboardItem(text ? new ClipTextItem(text) : nullptr, old);
}

void ObjectManager::RestoreClipboardItem(ClipItem** holder) {
  if (holder) std::swap(*holder, UiGlobals().clipboard);
}

void ObjectManager::ClearClipboard() {
  delete UiGlobals().clipboard;
  UiGlobals().clipboard = nullptr;
  pendingHostText_.clear();
  hasPendingHostText_ = false;
}

void UiSetPenTarget(UiObject* object) {
  if (ObjectManager* m = UiGetObjectManager()) m->SetPenTarget(object);
}

bool UiIsPenTarget(const UiObject* object) {
  ObjectManager* m = UiGetObjectManager();
  return m && object && m->PenTarget() == object;
}

const Brush* UiGetSystemColours() {
  static const Brush kDefault{1, 1, 0};
  return &kDefault;
}

void UiSetStringPair(const char* first, const char* second) {
  UiSystemGlobals& g = UiGlobals();
  g.firstString = first ? std::optional<std::string>(first) : std::nullopt;
  g.secondString = second ? std::optional<std::string>(second) : std::nullopt;
}

const char* UiGetFirstString() { return UiGlobals().firstString ? UiGlobals().firstString->c_str() : nullptr; }
const char* UiGetSecondString() { return UiGlobals().secondString ? UiGlobals().secondString->c_str() : nullptr; }

int HostOfferClipboard(ClipItem*) { return 0; }
