// Decorated and dialog windows.
#include "ui/ui_dialog_window.h"

#include "ui/object_manager.h"
#include "ui/ui_screen.h"
#include "ui/ui_title_bar.h"

namespace {

// Types that take their height from the top of the client rect. Type 16 is left out because it
// takes room at the bottom, so both callers test it separately.
bool TopDecoration(uint8_t t) { return t == 2 || t == 9 || t == 32 || t == 28; }

}  // namespace

// The message lives on the stack and is delivered by a direct call, so the owner has dealt with it
// when this returns. Its result is dropped.
void UiNotifyOwner(UiObject* owner, UiObject* dialog, uint16_t messageType, uint16_t data) {
  if (!owner) return;
  UiMessage note;
  note.type = messageType;
  note.target = owner;
  note.data = data;
  note.source = dialog;
  owner->Message(note);
}

// 1001 and 1004 are not in the set. UiDialogWindow::Message treats 1004 on its own: the owner is
// told, but the dialog stays open.
bool UiEndsDialog(uint16_t id) {
  return id == 1000 || id == 1002 || id == 1003 || (id >= 1005 && id <= 1008) || (id >= 1020 && id <= 1024);
}

UiDecoratedWindow::UiDecoratedWindow(const UiRect& rect, uint16_t styleBits) : UiWindow(rect, styleBits) { type = 156; }

UiDecoratedWindow::UiDecoratedWindow(uint16_t styleBits) : UiWindow(styleBits) { type = 156; }

void UiDecoratedWindow::AddDecoration(UiObject* child, bool redraw) {
  if (!child) return;
  // Read before the base Add, because the parent tells whether the child has already been given
  // room. A new title of height 14 moves a client top of 20 to 34; a child that has a parent
  // leaves the rect alone.
  const bool fresh = child->parent == nullptr;
  const int h = child->realRect.Height();
  switch (child->type) {
    case 2: title_ = child; break;
    case 9:
    case 32: menu_ = child; break;
    case 28: toolBar_ = child; break;
    case 16: statusLine_ = child; break;
    default: break;
  }
  if (fresh && TopDecoration(child->type)) clientRect.top = UiClamp16(clientRect.top + h);
  if (fresh && child->type == 16) clientRect.bottom = UiClamp16(clientRect.bottom - h);
  UiWindow::Add(child, redraw);
}

UiObject* UiDecoratedWindow::RemoveDecoration(UiObject* child, bool redraw) {
  if (child && child->parent == this) {
    const int h = child->realRect.Height();
    // The slot is found by pointer and cleared before the base removes the child, so it does not
    // go on pointing at it.
    UiObject** slot = child == title_ ? &title_ : child == menu_ ? &menu_ : child == toolBar_ ? &toolBar_
                    : child == statusLine_ ? &statusLine_ : nullptr;
    if (slot) {
      *slot = nullptr;
      if (TopDecoration(child->type)) clientRect.top = UiClamp16(clientRect.top - h);
      if (child->type == 16) clientRect.bottom = UiClamp16(clientRect.bottom + h);
    }
  }
  return UiObject::Remove(child, redraw);
}

void UiDecoratedWindow::LayoutDecorations() {
  // Starts again from the base class's rect, so repeated calls do not subtract the same heights
  // twice.
  UiWindow::InitClientRect();
  for (UiObject* d : {title_, menu_, toolBar_})
    if (d) clientRect.top = UiClamp16(clientRect.top + d->realRect.Height());
  if (statusLine_) clientRect.bottom = UiClamp16(clientRect.bottom - statusLine_->realRect.Height());
}

int16_t UiDecoratedWindow::Message(UiMessage& m) {
  if (m.type == kUiMsgFocusGained || m.type == kUiMsgFocusLost) {
    const int16_t r = UiWindow::Message(m);
    // The title's rows drawn again with whatever shares them (a control on its bottom line),
    // in the order a whole redraw draws them.
    if (title_ && (title_->status & kUiVisible) && UiGetScreen()) {
      UiGetScreen()->Invalidate(title_->clipRect);
      Draw();
    }
    return r;
  }
  if (m.type == 32 && m.data == 650 && menu_) {
    // A copy, so that the caller's message keeps its own type and target.
    UiMessage key = m;
    key.type = kUiMsgCommand;
    key.target = menu_;
    return menu_->Message(key);
  }
  return UiWindow::Message(m);
}

// The owner argument is the address of the caller's pointer and is read again at each closing
// click, so that variable must outlive the dialog.
UiDialogWindow::UiDialogWindow(const UiRect& rect, const char* title, UiObject** owner, uint16_t styleBits)
    : UiDecoratedWindow(rect, styleBits), owner_(owner) {
  type = 151;
  colours[0] = 0;
  if (title) {
    AddDecoration(new UiTitleBar(title, 0x2880), false);
    // Gives up one column and one row to the lines that Draw puts along the right and bottom
    // edges.
    clientRect.right = UiClamp16(clientRect.right - 1);
    clientRect.bottom = UiClamp16(clientRect.bottom - 1);
  }
}

int16_t UiDialogWindow::Message(UiMessage& m) {
  if (keys_.HandleKey(m)) return 0;
  switch (m.type) {
    case kUiMsgShow: {
      const int16_t r = UiDecoratedWindow::Message(m);
      keys_.Find(this);
      // Only an empty owner variable is filled in; an owner set by the caller is kept.
      if (owner_ && !*owner_) *owner_ = parent;
      return r;
    }
    case kUiMsgFocusMovesHere:
      keys_.Clear();
      break;
    default:
      break;
  }
  uint16_t child = 0, signal = 0;
  // Signal 8 from a closing button. A modal dialog passes it on to the base class; otherwise the
  // owner is told first, while the dialog still exists to be named as the source.
  if (UiSignalSplit(m.type, &child, &signal) && signal == 8 && (UiEndsDialog(child) || child == 1004)) {
    UiObject* owner = owner_ ? *owner_ : nullptr;
    if (child == 1004) {
      if (!Modal()) UiNotifyOwner(owner, this, 38, child);
      return 0;
    }
    if (!Modal()) {
      UiNotifyOwner(owner, this, 38, child);
      // Nothing of the dialog may be used after this; the result comes from a local.
      Destroy(this);
      return static_cast<int16_t>(child);
    }
  }
  return UiDecoratedWindow::Message(m);
}

void UiDialogWindow::Draw() {
  UiScreen* s = UiGetScreen();
  if (!s || !(status & kUiVisible)) return;
  s->BeginDraw(this);
  const UiRect whole = realRect;
  // The base draws its frame one pixel short, so with a right edge of 200 the frame ends at 199
  // and the line below takes 200. The full rect must be back before the lines and children are
  // drawn.
  realRect.right = UiClamp16(realRect.right - 1);
  realRect.bottom = UiClamp16(realRect.bottom - 1);
  UiWindow::Draw();
  realRect = whole;
  const Brush ink{1, 1, Brush::kFill};
  s->Line(this, whole.left + 1, whole.bottom, whole.right, whole.bottom, ink, 1, kUiReplace);
  s->Line(this, whole.right, whole.top + 1, whole.right, whole.bottom, ink, 1, kUiReplace);
  s->Rectangle(this, UiRect::Of(whole.left + 1, whole.top + 1, whole.right - 1, whole.top + 12), ink, 0, kUiReplace);
  DrawChildren();
  s->EndDraw();
}

bool UiDialogWindow::DelegatesFocus() const {
  const UiObject* target = focusTarget_;
  // Without a remembered focus the manager's current input target decides. The answer is false
  // only for a target inside this dialog whose parent has type 164.
  if (!target)
    if (ObjectManager* m = UiGetObjectManager()) target = m->CurrentInputTarget();
  return !(target && Contains(target) && target->parent && target->parent->HasTypeUp(164));
}

UiObject* UiDialogWindow::FocusTarget() {
  // The remembered object counts only while it is still inside the dialog; otherwise it is
  // forgotten and the base class chooses.
  if (focusTarget_ && focusTarget_ != this && Contains(focusTarget_)) return focusTarget_;
  focusTarget_ = nullptr;
  return UiWindow::FocusTarget();
}

int16_t UiDialogWindow::RunModal(bool processPending, bool destroy) {
  keys_.Clear();
  return UiWindow::RunModal(processPending, destroy);
}

int16_t UiDialogWindow::ModalDispatch(UiMessage& m) {
  if (m.type == kUiMsgCommand && m.CommandCode() == 27 && !(m.CommandFlags() & 0x07)) {
    ObjectManager* manager = UiGetObjectManager();
    // An open menu or list of the dialog holds the input for the moment: Escape closes that
    // alone (asking for the input target would end its hold and close the dialog instead).
    const bool popupOpen = manager && ((manager->TopInputOwner() && manager->TopInputOwner() != this) ||
                                       manager->HoldsInputTemporarily());
    UiObject* target = manager && !popupOpen ? manager->GetInputTarget() : nullptr;
    if (!popupOpen && target && (target == this || IsAncestorOf(target))) {
      // The shortcuts are looked up again right before use, since RunModal and focus moves clear
      // them. If none takes the key, it goes the base class's way.
      keys_.Find(this);
      if (keys_.HandleKey(m)) return 0;
    }
  }
  return UiWindow::ModalDispatch(m);
}
