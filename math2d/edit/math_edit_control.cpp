// The math edit control: construction, messages, drawing, the cursor and
// the selection, size and notifications, and the edit modes.
#include "math2d/edit/math_edit_control.h"

#include <algorithm>
#include <cstdlib>

#include "math2d/edit/clip_item.h"
#include "math2d/nodes/number_node.h"
#include "math2d/nodes/text_node.h"
#include "storage/setup_flags.h"
#include "ui/object_manager.h"
#include "ui/ui_caret.h"
#include "ui/ui_message.h"
#include "ui/ui_screen.h"

namespace {

// Keeps a formula tree, its cursor and its selection in step with pen, keys and screen.
// DispatchInput first installs a pending EditMode, then the input handlers pass each record to the
// current mode, which calls back into the control to move, select or edit. Handlers normally queue
// the next mode rather than swap it while they run. The tree lives in client coordinates with its
// root at 0,0, and messages to the parent mostly carry screen points. The highlight is drawn by
// inversion, so it has to be erased before the selection it describes changes.
constexpr uint16_t kMsgResized = 3848;
constexpr uint16_t kMsgChanged = 3849;
constexpr uint16_t kMsgCursorMoved = 3850;
constexpr uint16_t kMsgSelectionEnd = 3851;
constexpr uint16_t kMsgPenLeft = 3853;
constexpr uint16_t kMsgDragRequest = 3854;
constexpr uint16_t kMsgFocusGainedNote = 3855;
constexpr uint16_t kMsgFocusLostNote = 3856;
constexpr uint16_t kMsgScrollStopped = 3915;
constexpr uint16_t kMsgScrollLeft = 3916;
constexpr uint16_t kMsgScrollRight = 3917;
constexpr uint16_t kMsgClear = 47;
constexpr uint16_t kMsgCut = 33;
constexpr uint16_t kMsgCopy = 34;
constexpr uint16_t kMsgPaste = 35;
constexpr uint16_t kMsgMemento = 51;
constexpr uint16_t kMsgCaretRect = 61;
constexpr uint16_t kMsgCaptureCancelled = 65;
// 16616 is 0x40E8, whose low hex digit is 8, so it would pass Message's test for template
// commands. That test therefore excludes it explicitly.
constexpr uint16_t kMsgSelectAll = 16616;
constexpr uint16_t kStopsFocusWalk = 0x80;

// The parent handles the message before this returns, so the control must already be in a
// consistent state. Without a parent nothing happens.
void SendToParent(UiObject* self, uint16_t type, uint16_t data = 0) {
  if (!self->parent) return;
  UiMessage m;
  m.type = type;
  m.data = data;
  m.target = self->parent;
  m.source = self;
  self->parent->Message(m);
}

// Queued, so the parent reacts after the current handler has finished. The point is sent just as
// given; the caller chooses its coordinates.
void PostToParent(UiObject* self, uint16_t type, uint16_t data, UiPoint point, bool unique) {
  MessageQueue* q = UiGetMessageQueue();
  if (!q || !self->parent) return;
  UiMessage m;
  m.type = type;
  m.data = data;
  m.target = self->parent;
  m.source = self;
  m.SetPoint(point);
  if (unique)
    q->PushUnique(m);
  else
    q->Push(m);
}

// The sum of the horizontal and vertical distances, enough for comparing which of two points is
// nearer: (3,4) to (0,0) gives 7.
int32_t Distance(UiPoint a, UiPoint b) { return std::abs(a.x - b.x) + std::abs(a.y - b.y); }

}  // namespace

// --- edit modes ----------------------------------------------------------------------

EditMode::~EditMode() {
  MathEditControl* c = Control();
  // SetModeNow and DispatchInput clear the target of a mode they replace, so such a mode ends here
  // without touching the control.
  if (!c) return;
  c->StopAutoScroll();
  // A grabbed typing or selecting mode leaves the input ownership in place for the pen-selecting
  // mode that follows it.
  const bool keepsOwner = (kind_ == kTyping || kind_ == kSelecting) && grabbed;
  if (!keepsOwner && (c->status & kUiInputOwner))
    if (ObjectManager* m = UiGetObjectManager()) m->PopInputOwner(c);
}

MathEditControl* EditMode::Control() const { return static_cast<MathEditControl*>(GetTarget()); }

// A copied selecting mode becomes a typing mode; its other fields are copied unchanged.
CommandObject* EditMode::Clone() const {
  auto* copy = new EditMode(*this);
  if (copy->kind_ == kSelecting) copy->kind_ = kTyping;
  return copy;
}

// Does nothing while a selection is shown, so callers may use it after any action. Pen-down passes
// 1 because its stroke goes on into the new mode; the other callers pass 0.
void EditMode::ReturnToTyping(uint8_t track) {
  MathEditControl* c = Control();
  if (c && !c->selectionShown) c->SetModePending(new EditMode(kTyping, track, 0));
}

namespace {

// The status bit guards against a second push, so repeated pen events do not stack up ownership
// that one PopOwner could not undo.
void PushOwner(MathEditControl* c) {
  if (c->status & kUiInputOwner) return;
  if (ObjectManager* m = UiGetObjectManager()) m->PushInputOwner(c);
}

void PopOwner(MathEditControl* c) {
  if (!(c->status & kUiInputOwner)) return;
  if (ObjectManager* m = UiGetObjectManager()) m->PopInputOwner(c);
}

}  // namespace

void EditMode::OnPenDown(const InputRecord& in) {
  MathEditControl* c = Control();
  if (!c) return;
  switch (kind_) {
    case kTyping:
    case kSelecting: {
      // Ownership has to be taken before the pen moves, since AutoScrollCheck does nothing for a
      // control that does not own the input.
      PushOwner(c);
      c->StopAutoScroll();
      // A pen-down during a running drag ends that drag and keeps the selection made so far,
      // instead of starting a new one.
      if (tracking) {
        if (c->selectionShown) c->SetModePending(new EditMode(kSelecting, 0, 0));
        tracking = 0;
      } else if (c->selectionShown && c->selection.ContainsPoint(in.point)) {
        grabbed = 1;
        c->SetModePending(new EditMode(kPenSelecting, 0, 0));
        // The control is the object manager's pressed object while the pen
        // holds the selection: that is what routes a drag request to it.
        c->HideCursorGlyph();
        c->cursorShown = false;
      } else {
        c->SetCursorAtPointSelect(in.point);
        tracking = 1;
      }
      // Placing the cursor has removed the selection, so this switches to typing. Where a
      // selection is still shown it has no effect and the pending mode set above stands.
      if (kind_ == kSelecting) ReturnToTyping(1);
      return;
    }
    case kPenSelecting: {
      c->StopAutoScroll();
      // Ownership is given up here because the next mode's OnPenDown takes it again for itself.
      PopOwner(c);
      auto* next = new EditMode(kSelecting, 0, 0);
      c->SetModePending(next);
      // The new mode replaces itself while it handles the pen: held for
      // the call.
      CommandRef hold;
      hold.Attach(next);
      next->SetTarget(c);
      next->OnPenDown(in);
      return;
    }
    case kInactive: {
      // The touch asks the toolkit for the focus; gaining it makes the
      // control's mode Typing, which then takes this pen-down.
      if (!(c->status & kUiCanFocus) || (c->status & 0x20)) return;
      UiSetFocus(c);
      EditMode* now = c->CurrentMode();
      // If the focus did not arrive, the current mode is still this one or another inactive one.
      // Passing the pen-down on to that would recurse without end.
      if (now && now != this && now->Kind() != kInactive) now->OnPenDown(in);
      return;
    }
    default: return;
  }
}

void EditMode::OnPenMove(const InputRecord& in) {
  MathEditControl* c = Control();
  if (!c) return;
  switch (kind_) {
    case kTyping:
    case kSelecting:
      // True from AutoScrollCheck means the move has been dealt with, by scrolling or by giving up
      // the pen, so the selection must not follow the point as well.
      if (tracking && !c->AutoScrollCheck(in.point, true)) {
        c->SelectToPoint(in.point);
        if (c->selectionShown) c->NotifySelectionEnd(0);
      }
      if (kind_ == kSelecting) ReturnToTyping(0);
      return;
    case kPenSelecting:
      // The cursor follows the pen to show where the held selection would land.
      if (!c->AutoScrollCheck(in.point, false)) c->MoveCursorToPoint(in.point);
      return;
    case kInactive:
      if (grabbed && !c->AutoScrollCheck(in.point, false)) c->MoveCursorToPoint(in.point);
      return;
    default: return;
  }
}

void EditMode::OnPenUp(const InputRecord& in) {
  MathEditControl* c = Control();
  if (!c) return;
  switch (kind_) {
    case kTyping:
    case kSelecting:
      if (tracking) {
        // The last move may lie short of the release point, so the selection is brought up to it
        // before deciding which mode comes next.
        c->SelectToPoint(in.point);
        if (c->selectionShown) {
          c->NotifySelectionEnd(0);
          c->SetModePending(new EditMode(kSelecting, 0, 0));
        } else if (!c->IsEditable()) {
          c->SelectAll();
        }
      }
      tracking = 0;
      c->StopAutoScroll();
      PopOwner(c);
      if (kind_ == kSelecting) ReturnToTyping(0);
      return;
    case kPenSelecting:
      c->StopAutoScroll();
      PopOwner(c);
      // Letting go inside the selection counts as a tap: the selection is dropped and the cursor
      // placed. Letting go outside it moves on to DropAtPoint.
      if (c->selectionShown && c->selection.ContainsPoint(in.point)) {
        c->DrawSelection(false);
        c->selectionShown = false;
        c->selection.Clear();
        c->SetCursorAtPoint(in.point);
        c->SetModePending(new EditMode(kTyping, 0, 0));
      } else {
        c->DropAtPoint(in.point);
      }
      return;
    case kInactive:
      if (tracking) {
        c->StopAutoScroll();
        PopOwner(c);
        c->DropAtPoint(in.point);
      }
      return;
    default: return;
  }
}

void EditMode::OnPenEnter(const InputRecord&) {
  MathEditControl* c = Control();
  if (!c) return;
  const bool focused = (c->status & kUiFocusChain) != 0;
  switch (kind_) {
    case kTyping:
    case kSelecting:
      // Coming back during a drag takes the input again, but only with the focus.
      if (tracking && focused) PushOwner(c);
      return;
    case kPenSelecting:
      if (focused) PushOwner(c);
      return;
    case kInactive: {
      // A selection dragged in from another control: follow the pen to
      // drop it where it is let go.
      NodeRef dragged;
      if (c->DragReceive(&dragged)) {
        PushOwner(c);
        c->StopAutoScroll();
        // OnPenUp drops in the inactive mode only when this flag is set.
        tracking = 1;
      } else {
        tracking = 0;
      }
      return;
    }
    default: return;
  }
}

void EditMode::OnPenLeave(const InputRecord& in) {
  MathEditControl* c = Control();
  if (!c) return;
  switch (kind_) {
    case kTyping:
    case kSelecting:
      // The parent is only told. Tracking stays set, so the drag can go on when the pen enters
      // again.
      if (tracking) PostToParent(c, kMsgPenLeft, 0, in.point, false);
      return;
    case kPenSelecting:
      c->cursorShown = false;
      c->HideCursorGlyph();
      return;
    case kInactive:
      // Takes back what OnPenEnter and the moves set up: the drop cursor, scrolling, ownership and
      // the tracking flag that allows a drop.
      c->cursorShown = false;
      c->HideCursorGlyph();
      c->StopAutoScroll();
      PopOwner(c);
      tracking = 0;
      return;
    default: return;
  }
}

void EditMode::OnDragRequest(void* request) {
  MathEditControl* c = Control();
  auto** slot = static_cast<ClipItem**>(request);
  if (!c || !slot || kind_ != kPenSelecting || !c->selectionShown) return;
  NodeRef copy = c->selection.Copy();
  copy.Replace();
  // The slot holds one item, so the earlier one is deleted before the new one takes its place. The
  // drag carries a copy and leaves the tree as it is.
  delete *slot;
  *slot = new ClipMathItem(copy);
}

int EditMode::OnChar(const InputRecord& in) {
  MathEditControl* c = Control();
  if (!c || kind_ == kPenSelecting || kind_ == kInactive) return 0;
  int used = 0;
  const int code = in.code;
  if (code == 13) {
    // A new control has signalMask 256, which is 0x100, so Enter sends signal 8 even in a
    // multi-line control. With that bit cleared, multi-line inserts a line break and single-line
    // swallows the key.
    if (!c->IsMultiLine() || (c->signalMask & 0x100)) {
      if (c->parent && (c->parent->status & kUiVisible) && c->id && (c->signalMask & 0x100)) c->SendSignal(8);
      used = 1;
    } else {
      c->InsertChar(13);
      used = 1;
    }
  } else if (code == 27) {
    // Escape during a drag is left unused. With a selection it puts the cursor at the moving end,
    // and with neither it also goes unused.
    if (tracking) {
      used = 0;
    } else if (c->selectionShown) {
      const NodePosition end = c->selectionEnd;
      c->SetCursor(end);
      c->NotifyCursorMoved(0);
      used = 1;
    }
  } else if (code > 31) {
    c->InsertChar(code);
    used = 1;
  }
  if (kind_ == kSelecting) ReturnToTyping(0);
  return used;
}

int EditMode::OnKey(const InputRecord& in) {
  MathEditControl* c = Control();
  if (!c || kind_ == kPenSelecting || kind_ == kInactive) return 0;
  const int code = in.code;
  if (kind_ == kSelecting) {
    if (code == 606 || code == 607) {
      // Up or Down that cannot extend the selection is offered to the parent. The key counts as
      // used either way.
      if (!c->ExtendSelection(code == 606 ? kMoveUp : kMoveDown)) c->KeyToParent(code, false);
      return 1;
    }
    if (code == 608 || code == 609) {
      // After SelectAll, Left and Right go to the start or end of the expression. Any other
      // selection is extended from its moving end.
      if (c->options & MathEditControl::kAllSelected) {
        if (code == 608)
          c->CursorToStart();
        else
          c->CursorToEnd();
        c->Redraw();
        c->SetModePending(new EditMode(kTyping, 0, 0));
      } else {
        c->ExtendSelection(code == 608 ? kMoveLeft : kMoveRight);
      }
      return 1;
    }
    if (MbIsTwoByteKey(code))
      c->InsertChar(code);
    else
      c->KeyAction(code);
    // Takes effect only if the key removed the selection; otherwise the selecting mode stays for
    // the next key.
    ReturnToTyping(0);
    return 1;
  }
  if (MbIsTwoByteKey(code)) {
    c->InsertChar(code);
    return 1;
  }
  return c->KeyAction(code);
}

// --- construction -----------------------------------------------------------------

MathEditControl::MathEditControl(const UiRect& bounds, bool autoSize, int16_t objectId, bool readOnly, int lineMode,
                                 int16_t nodeLimit, int16_t itemLimit)
    : InputControl(bounds, 1) {
  // kCreatedEditable is the opposite of readOnly only at this point. SetReadOnly later changes one
  // flag without the other, and TextDisplayMode tells the combinations apart.
  options = static_cast<uint8_t>((autoSize ? kAutoSize : 0) | (readOnly ? kReadOnly : kCreatedEditable));
  // Only line mode 1 gives several lines, and it also keeps text fonts outside templates. Every
  // other value leaves the state at 0.
  state = static_cast<uint8_t>(lineMode == 1 ? (kMultiLine | kKeepTextFonts) : 0);
  maxNodes = nodeLimit;
  maxItems = itemLimit;
  // An empty text node stands for an empty expression, so the layout calls below already have a
  // root to work on.
  root = NodeRef(new TextNode(MbString()));
  ApplyDisplayMode();
  mode.Attach(new EditMode(EditMode::kInactive, 1, 0));
  mode->SetTarget(this);
  Relayout();
  UpdateSize(false);
  id = static_cast<uint16_t>(objectId);
  signalMask = 256;
  type = kType;
  status |= kStopsFocusWalk;
  status &= static_cast<uint16_t>(~kTopLevelBits);
}

MathEditControl::~MathEditControl() {
  StopAutoScroll();
  // The caret is shared between controls, so a dying owner has to hide it and give it up, or it
  // would go on naming a destroyed object.
  if (UiCaretExists() && UiCaretOwner() == this) {
    UiCaretAcquire()->Hide();
    UiCaretReleaseOwner(this);
  }
  PopOwner(this);
  // The modes let go of the control before it goes.
  if (mode.Get()) mode->SetTarget(nullptr);
  if (pendingMode.Get()) pendingMode->SetTarget(nullptr);
  mode.Release();
  pendingMode.Release();
  undoSnapshot.Clear();
  selection.Clear();
  selectionEnd.Clear();
  cursor.Clear();
  root.Release();
}

// Switches at once and discards a pending mode, which would otherwise replace this one at the next
// input. The old mode loses its target first, so its destructor leaves the control alone.
void MathEditControl::SetModeNow(EditMode* newMode) {
  if (mode.Get() && mode.Get() != newMode) mode->SetTarget(nullptr);
  mode.Release();
  mode.Attach(newMode);
  if (newMode) newMode->SetTarget(this);
  if (pendingMode.Get()) pendingMode->SetTarget(nullptr);
  pendingMode.Release();
}

// Stores the mode until the next DispatchInput, so a handler can choose its successor while it
// still runs. A later call replaces an earlier one; the same pointer again changes nothing.
void MathEditControl::SetModePending(EditMode* newMode) {
  if (pendingMode.Get() == newMode) return;
  if (pendingMode.Get()) pendingMode->SetTarget(nullptr);
  pendingMode.Release();
  pendingMode.Attach(newMode);
  if (newMode) newMode->SetTarget(this);
}

template <typename Fn>
auto MathEditControl::WithMode(Fn fn) {
  // A handler can replace the current mode, as a pen-down that gains the focus does. This
  // reference keeps the running mode alive until fn returns.
  CommandRef held;
  held.Attach(mode.Get());
  EditMode* m = static_cast<EditMode*>(held.Get());
  return fn(m);
}

// --- messages --------------------------------------------------------------------

int16_t MathEditControl::Message(UiMessage& m) {
  // Select All comes as the menu command itself (the window routes it to the field that takes
  // the keys): it is the control's own, not a template command.
  if (m.type > 127 && (m.type & 0xF) == 8 && m.type != kMsgSelectAll) {
    // A command the control has no template for is the parent's.
    const int16_t used = InputControl::Message(m);
    // An unused command climbs to the parent, but the climb stops below the object manager.
    if (used || !parent || parent == UiGetObjectManager()) return used;
    return parent->Message(m);
  }
  switch (m.type) {
    case kUiMsgFocusGained: {
      SetPendingFont(0);
      TakeCaret(this);
      if (selectionShown) {
        DrawSelection(false);
        selectionShown = false;
        selection.Clear();
      }
      HideCursorGlyph();
      // Typing mode must be set before BeginEditing: ShowCursorGlyph refuses to draw in an
      // inactive mode unless the control owns the input.
      SetModeNow(new EditMode(EditMode::kTyping, 0, 0));
      BeginEditing();
      SendToParent(this, kMsgFocusGainedNote);
      return InputControl::Message(m);
    }
    case kUiMsgFocusLost: {
      SetPendingFont(0);
      // Only the display flags are cleared. The cursor position survives, and BeginEditing returns
      // to it when the focus comes back.
      HideCursor();
      SetModeNow(new EditMode(EditMode::kInactive, 1, 0));
      SendToParent(this, kMsgFocusLostNote);
      if (UiCaretExists() && UiCaretOwner() == this) UiCaretAcquire()->Hide();
      return InputControl::Message(m);
    }
    case kUiMsgPenEnter:
    case kUiMsgPenLeave: {
      InputRecord r;
      r.kind = m.type == kUiMsgPenEnter ? kInputDragEnter : kInputDragLeave;
      r.point = ToClient(m);
      WithMode([&](EditMode* mode) {
        if (!mode) return 0;
        if (m.type == kUiMsgPenEnter)
          mode->OnPenEnter(r);
        else
          mode->OnPenLeave(r);
        return 0;
      });
      return 0;
    }
    case kUiMsgTimer:
      if (m.data == kAutoScrollTimer) {
        AutoScrollStep();
        return 0;
      }
      return InputControl::Message(m);
    case kMsgClear: ClearField(); return 0;
    case kMsgMemento:
      // The modal run's result slot: its restore puts the cursor back when
      // the box closes.
      if (auto* slot = static_cast<ModalResultSlot*>(m.Pointer())) {
        delete slot->object;
        slot->object = new CursorMemento(this);
      }
      return 0;
    case kMsgCaretRect:
      // Answers only for itself and only with a cursor to report; 1 tells the sender that the
      // rectangle has been filled in.
      if (m.target == this && cursorShown) {
        m.SetRect(CaretRect());
        return 1;
      }
      return 0;
    case kMsgCaptureCancelled:
      if (status & kUiInputOwner) {
        // The control may be in the owner stack more than once, so it pops until its status bit is
        // gone. The bound ends the loop even if the bit stays set.
        for (int i = 0; i < ObjectManager::kMaxOwners && (status & kUiInputOwner); ++i) PopOwner(this);
        StopAutoScroll();
        if (cursorShown) {
          cursorShown = false;
          HideCursorGlyph();
        }
      }
      return 0;
    case kMsgDragRequest:
      WithMode([&](EditMode* mode) {
        if (mode) mode->OnDragRequest(m.Pointer());
        return 0;
      });
      return 0;
    case kMsgSelectAll: SelectAll(); return 0;
    case kMsgCut: Cut(); return 0;
    case kMsgCopy: CopySelection(); return 0;
    case kMsgPaste:
      if (PasteClipItem()) return 1;
      return InputControl::Message(m);
    default: return InputControl::Message(m);
  }
}

int MathEditControl::DispatchInput(const InputRecord& input) {
  if (pendingMode.Get()) {
    CommandObject* next = pendingMode.Get();
    // Releasing pendingMode could drop the last reference to the new mode. This one keeps it alive
    // until mode has taken it.
    CommandRef keep;
    keep.Attach(next);
    pendingMode.Release();
    if (mode.Get() != next) {
      if (mode.Get()) mode->SetTarget(nullptr);
      mode.Release();
      mode.Attach(next);
    }
    next->SetTarget(this);
  }
  return InputControl::DispatchInput(input);
}

void MathEditControl::OnInputPenDown(const InputRecord& in) {
  WithMode([&](EditMode* m) {
    if (m) m->OnPenDown(in);
    return 0;
  });
}

void MathEditControl::OnInputPenUp(const InputRecord& in) {
  WithMode([&](EditMode* m) {
    if (m) m->OnPenUp(in);
    return 0;
  });
}

void MathEditControl::OnInputPenMove(const InputRecord& in) {
  WithMode([&](EditMode* m) {
    if (m) m->OnPenMove(in);
    return 0;
  });
}

int MathEditControl::OnChar(const InputRecord& in) {
  return WithMode([&](EditMode* m) { return m ? m->OnChar(in) : 0; });
}

int MathEditControl::OnKey(const InputRecord& in) {
  return WithMode([&](EditMode* m) { return m ? m->OnKey(in) : 0; });
}

int MathEditControl::KeyToInput(const UiMessage& m) {
  InputRecord r = InputKeyRecord(m);
  if (r.Shifted()) {
    // Shift turns 606 into 602 and 607 into 603, so these keys miss the selecting mode's
    // line-by-line cases and reach KeyAction.
    if (r.code == 606) r.code = 602;
    if (r.code == 607) r.code = 603;
    // Shift with Left or Right at a bare cursor starts from an empty selection there.
    // DispatchInput then installs the selecting mode, whose OnKey extends it by this same key.
    if (!selectionShown && cursorShown && (r.code == 608 || r.code == 609)) {
      SetModePending(new EditMode(EditMode::kSelecting, 0, 0));
      NodePosition a = cursor, b = cursor;
      NodeSelection empty;
      if (root->SelectionBetween(&a, &b, &empty) == 3) selection = empty;
      UpdateSelectionDisplay();
      selectionEnd = cursor;
      options &= static_cast<uint8_t>(~kAllSelected);
      return DispatchInput(r);
    }
  }
  if (selectionShown) {
    // The fixed end is the end of the selection away from its moving end.
    const UiPoint moving = selectionEnd.CursorPoint();
    const NodePosition start = selection.StartPosition(), end = selection.EndPosition();
    // The farther end is taken as fixed: with the moving end at x 40, the start at 10 and the end
    // at 42 on one line, 30 beats 2 and the cursor goes to the start. Exact matches below override
    // this, since distances can mislead across lines.
    cursor = Distance(moving, start.CursorPoint()) >= Distance(moving, end.CursorPoint()) ? start : end;
    if (selectionEnd == start) cursor = end;
    if (selectionEnd == end) cursor = start;
    caretLine = cursor.CursorBox();
    cursorShown = true;
    SetModeNow(new EditMode(EditMode::kSelecting, 0, 0));
    return DispatchInput(r);
  }
  if ((state & kEchoAnswer) && IsEditable() && cursorShown && root->itemCount == 0 && CurrentMode() &&
      CurrentMode()->Kind() == EditMode::kTyping) {
    const int c = r.code;
    const uint16_t second = static_cast<uint16_t>(r.modifiers >> 16);
    bool echoes = c == '*' || c == '+' || c == '/' || c == '^' || c == '|' || c == 0xEE10 || c == 0xEE15 ||
                  c == 0xEE92;
    if (c == '-')
      echoes = r.Shifted() ? (r.modifiers != 0 && second != 0x2D) : (r.modifiers == 0 || second == 0x2D);
    // An operator typed into an empty field continues from the last answer: '+' inserts "ans+" in
    // one step and is not dispatched again.
    if (echoes && StupGetEchoAnswer() != 0) {
      MbString text("ans");
      text.Append(MbString::FromChar(static_cast<uint16_t>(c)));
      InsertText(text);
      return 1;
    }
  }
  return DispatchInput(r);
}

// --- drawing -----------------------------------------------------------------------

void MathEditControl::Draw() {
  if (!(status & kUiVisible)) return;
  // Ancestors are checked up to the top-level one. If the control lies wholly outside one of their
  // clip areas, nothing of it can show.
  for (UiObject* a = parent; a && !(a->status & kUiTopLevel); a = a->parent)
    if (!realRect.Overlaps(a->clipRect)) return;
  UiScreen* s = UiGetScreen();
  if (!s) return;
  s->BeginDraw(this);
  // The caret is hidden before the picture under it is repainted; ShowCursorGlyph brings it back
  // at the end.
  if (UiCaretExists() && UiCaretOwner() == this) UiCaretAcquire()->Hide();
  DrawFrame(true);
  root->Draw(this, 0);
  if (selectionShown)
    DrawSelection(true);
  else if (cursorShown)
    ShowCursorGlyph();
  s->EndDraw();
}

// Takes client coordinates: with the client area starting at x 20, a rectangle from 5 to 15 marks
// 25 to 35 on the screen.
void MathEditControl::Invalidate(const UiRect& clientArea) {
  UiScreen* s = UiGetScreen();
  if (!s || !(status & kUiVisible)) return;
  UiRect r = clientArea;
  r.Offset(clientRect.left, clientRect.top);
  s->Invalidate(r);
}

void MathEditControl::Redraw() {
  UiScreen* s = UiGetScreen();
  if (!s || !(status & kUiVisible)) return;
  s->BeginDraw(this);
  s->Invalidate(realRect);
  Draw();
  s->EndDraw();
}

UiPoint MathEditControl::ToScreen(const UiPoint& p) const {
  return UiPoint{static_cast<int16_t>(p.x + clientRect.left), static_cast<int16_t>(p.y + clientRect.top)};
}

// Inverts the boxes, so the same call both shows and erases the highlight. It must run exactly
// once per change, and an erasing call needs the selection still as it was drawn.
void MathEditControl::DrawSelection(bool inUpdate) {
  if (selection.IsCollapsed() || !(status & kUiVisible)) return;
  // RectAt supplies one box per step and reports the last. The cap of 256 ends the loop should
  // that report fail to come.
  for (int16_t n = 0; n < 256; ++n) {
    bool last = true;
    const UiRect box = selection.RectAt(n, &last);
    if (box.right >= box.left && box.bottom >= box.top) InvertBox(box, inUpdate);
    if (last) break;
  }
}

// --- cursor and selection ------------------------------------------------------------

void MathEditControl::ShowCursorGlyph() {
  if (!IsEditable() || !(status & kUiVisible) || !UiCaretExists()) return;
  // The one caret is the focused control's (or, while a drag holds the pen over it, the drop
  // target's): a control without the focus whose cursor is set keeps the place, and takes the
  // caret from no other.
  if ((!CurrentMode() || CurrentMode()->Kind() == EditMode::kInactive) && !(status & kUiInputOwner)) return;
  if (UiCaretOwner() != this) TakeCaret(this);
  UiCaret* caret = UiCaretAcquire();
  const UiPoint top = ToScreen(caretLine.top);
  // For a line from y 10 to 22 the height is 12. The caret gets y 9 and height 13, so it covers
  // rows 10 to 21.
  const int height = caretLine.bottom.y - caretLine.top.y;
  // The caret's bar starts a pixel left of and a pixel below the point it is
  // given, and covers one row less than the height it is given. Its two
  // columns are the two left of the next letter's first (a text starts a
  // pixel right of its node's edge): the trailing blank columns of the letter
  // before, never the ink of the one after.
  caret->Place(UiPoint{top.x, static_cast<int16_t>(top.y - 1)}, 1, height + 1);
}

void MathEditControl::HideCursorGlyph() {
  if (UiCaretExists() && UiCaretOwner() == this) UiCaretAcquire()->Hide();
}

// The old highlight or glyph is removed while the old values still describe it. cursorShown
// becomes true even when ShowCursorGlyph draws nothing, so the place is remembered. No message is
// sent from here.
void MathEditControl::SetCursor(const NodePosition& pos) {
  if (selectionShown) {
    DrawSelection(false);
    selectionShown = false;
    selection.Clear();
  } else if (cursorShown) {
    HideCursorGlyph();
  }
  cursor = pos;
  caretLine = cursor.CursorBox();
  ShowCursorGlyph();
  cursorShown = true;
}

void MathEditControl::SetCursorAndNotify(const NodePosition& pos) {
  SetCursor(pos);
  NotifyCursorMoved(0);
}

void MathEditControl::SetCursorAtPoint(const UiPoint& point) {
  SetCursor(root->PositionAtPoint(point));
  NotifyCursorMoved(0);
}

// Differs from SetCursorAtPoint only in the 1 its message carries, for a pen-down that may become
// a drag.
void MathEditControl::SetCursorAtPointSelect(const UiPoint& point) {
  SetCursor(root->PositionAtPoint(point));
  NotifyCursorMoved(1);
}

void MathEditControl::HideCursor() {
  if (selectionShown)
    DrawSelection(false);
  else
    HideCursorGlyph();
  cursorShown = false;
  selectionShown = false;
}

// The cursor is the fixed end and the argument the moving one. An earlier highlight is not erased
// here, so the caller has to do that first, as SelectAll does through HideCursor.
void MathEditControl::SelectTo(const NodePosition& end) {
  NodePosition a = cursor, b = end;
  NodeSelection s;
  // Any result but 3 falls back to an empty selection at the root, which is then treated as
  // collapsed.
  if (root->SelectionBetween(&a, &b, &s) != 3) s = NodeSelection(root, 0, 0);
  selection = s;
  selectionEnd = end;
  if (selection.IsCollapsed()) {
    ShowCursorGlyph();
    selectionShown = false;
  } else {
    HideCursorGlyph();
    DrawSelection(false);
    selectionShown = true;
  }
  options &= static_cast<uint8_t>(~kAllSelected);
}

void MathEditControl::SelectAll() {
  HideCursor();
  cursor = NodePosition(root, 0);
  caretLine = cursor.CursorBox();
  cursorShown = true;
  SelectTo(NodePosition(root, root->itemCount));
  // Set after SelectTo, which clears this flag. An empty expression gives a collapsed selection
  // and so does not get it.
  if (IsEditable() && selectionShown) options |= kAllSelected;
}

void MathEditControl::UpdateSelectionDisplay() {
  if (selection.IsCollapsed()) {
    ShowCursorGlyph();
    selectionShown = false;
  } else {
    HideCursorGlyph();
    DrawSelection(false);
    selectionShown = true;
  }
}

// Judged by the range and not by kAllSelected, so a drag over the whole expression counts too.
bool MathEditControl::IsAllSelected() const {
  return selectionShown && selection.Names(root.Get()) && selection.start == 0 && selection.end == root->itemCount;
}

// With a selection, this is the place of its moving end. The right edge is one past the line: x 30
// gives 30 to 31, before the shift to screen coordinates.
UiRect MathEditControl::CaretRect() const {
  const UiLine line = (selectionShown ? selectionEnd : cursor).CursorBox();
  UiRect r = UiRect::Of(line.top.x, line.top.y, line.bottom.x + 1, line.bottom.y);
  r.Offset(clientRect.left, clientRect.top);
  return r;
}

void MathEditControl::EndEditing() {
  if (selectionShown) {
    DrawSelection(false);
    selectionShown = false;
    selection.Clear();
  } else {
    HideCursorGlyph();
    cursorShown = false;
  }
}

void MathEditControl::BeginEditing() {
  // A cursor that still names a node of the tree shows where it was; a
  // control that never had one starts under its parent's top-left corner.
  if (cursor.node.Raw() && root->IsInTree(cursor.node.Get())) {
    SetCursor(cursor);
    return;
  }
  UiPoint p{0, 0};
  if (parent) {
    // If the parent's client area starts at 10 and the scrolled control's at -30, the point is x
    // 40 in the control, which is the first visible column.
    p = UiPoint{static_cast<int16_t>(parent->clientRect.left - clientRect.left),
                static_cast<int16_t>(parent->clientRect.top - clientRect.top)};
  }
  SetCursor(root->PositionAtPoint(p));
}


// --- layout, size and notifications ---------------------------------------------------

int MathEditControl::TextDisplayMode() const {
  if (options & kReadOnly) return 2;
  return (options & kCreatedEditable) ? 0 : 1;
}

void MathEditControl::ApplyDisplayMode() { ApplyTextDisplayMode(root, TextDisplayMode(), true); }

// Returns the earlier setting so that a caller can put it back.
bool MathEditControl::SetReadOnly(bool on) {
  const bool previous = (options & kReadOnly) != 0;
  options = static_cast<uint8_t>(on ? options | kReadOnly : options & ~kReadOnly);
  ApplyDisplayMode();
  return previous;
}

bool MathEditControl::SetEditableDisplay(bool on) {
  const bool previous = (options & kCreatedEditable) != 0;
  options = static_cast<uint8_t>(on ? options | kCreatedEditable : options & ~kCreatedEditable);
  ApplyDisplayMode();
  return previous;
}

void MathEditControl::SetWrapWidth(int16_t width) {
  if (width == wrapWidth) return;
  wrapWidth = width;
  // The width is stored for single-line controls too, but only multi-line ones with a positive
  // width are wrapped. Layout follows before UpdateSize reads the new bounds.
  if (IsMultiLine() && wrapWidth > 0) Wrap();
  Relayout();
  Invalidate(root->bounds);
  UpdateSize(true);
}

// Measuring comes before placing. The stored caret line is computed from node positions, so it has
// to be renewed after each layout.
void MathEditControl::Relayout() {
  root->Measure(this);
  root->MoveTo(UiPoint{0, 0});
  if (cursorShown) caretLine = cursor.CursorBox();
}

void MathEditControl::UpdateSize(bool redraw) {
  if (!(options & kCreatedEditable)) ApplyDisplayMode();
  if (!(options & kAutoSize)) return;
  UiRect bounds = realRect;
  // The frame's margin is added to the content: client left 12, root right 50 and a margin of 2
  // give 12 + 50 + 1 + 2 = 65. The sum is clamped before it is narrowed to 16 bits, where it could
  // wrap.
  bounds.right = static_cast<int16_t>(
      std::clamp<int32_t>(clientRect.left + root->bounds.right + 1 + (realRect.right - clientRect.right), -32768, 32767));
  bounds.bottom = static_cast<int16_t>(
      std::clamp<int32_t>(clientRect.top + root->bounds.bottom + (realRect.bottom - clientRect.bottom), -32768, 32767));
  // An unchanged size ends here, without a repaint or a message to the parent.
  if (bounds == realRect) return;
  const UiRect old = realRect;
  Resize(bounds);
  if (redraw && (status & kUiVisible)) {
    // What the old bounds covered and the new ones do not is the parent's.
    if (UiScreen* s = UiGetScreen()) s->Invalidate(old);
    if (parent) parent->RepaintNow();
  }
  SendToParent(this, kMsgResized);
}

// Nothing is queued while the parent is hidden, so a parent that appears later cannot count on
// having heard of earlier changes.
void MathEditControl::NotifyChanged() {
  if (!parent || !(parent->status & kUiVisible)) return;
  MessageQueue* q = UiGetMessageQueue();
  if (!q) return;
  UiMessage m;
  m.type = kMsgChanged;
  m.target = parent;
  m.source = this;
  m.SetObject(this);
  q->Push(m);
}

// A cursor move also cancels the font chosen for the next character. The point goes out in screen
// coordinates.
void MathEditControl::NotifyCursorMoved(int flag) {
  SetPendingFont(0);
  PostToParent(this, kMsgCursorMoved, static_cast<uint16_t>(flag), ToScreen(cursor.CursorPoint()), true);
}

void MathEditControl::NotifySelectionEnd(int flag) {
  SetPendingFont(0);
  PostToParent(this, kMsgSelectionEnd, static_cast<uint16_t>(flag), ToScreen(selectionEnd.CursorPoint()), true);
}

// Only the two font bits change, and a larger value is cut to them: 5 becomes 1.
void MathEditControl::SetPendingFont(uint8_t font) {
  state = static_cast<uint8_t>((state & ~kPendingFontMask) | ((font & 3) << kPendingFontShift));
}

void MathEditControl::RefreshNumbers(bool redraw) {
  struct Refresh : NodeVisitor {
    int32_t Test(MathNode* node) override {
      if (node->Kind() == kNodeKindNumber && static_cast<NumberNode*>(node)->Reformat()) changed = 1;
      return 0;
    }
    int changed = 0;
  } walk;
  walk.Visit(root.Get());
  // Without redraw the numbers are reformatted but not laid out again, so the caller has to do
  // that.
  if (walk.changed && redraw) AfterEdit();
}

void MathEditControl::StartAutoScroll(int key, bool selecting) {
  // The timer and the message belong to the start from rest. While scrolling is on, further calls
  // only renew the direction and the selecting flag, so a pen held at the edge does not restart
  // the timer.
  if (!(options & (kScrollLeft | kScrollRight))) {
    if (MessageQueue* q = UiGetMessageQueue()) q->SetTimer(this, kAutoScrollTimer, 9, 9);
    PostToParent(this, key == 608 ? kMsgScrollLeft : kMsgScrollRight, 0, UiPoint{}, false);
  }
  options = static_cast<uint8_t>((options & ~(kScrollLeft | kScrollRight | kScrollSelects)) |
                                 (key == 608 ? kScrollLeft : kScrollRight) | (selecting ? kScrollSelects : 0));
}

// Does nothing at rest, so the mode handlers can call it without checking first.
void MathEditControl::StopAutoScroll() {
  if (options & (kScrollLeft | kScrollRight)) {
    if (MessageQueue* q = UiGetMessageQueue()) q->KillTimer(this, kAutoScrollTimer);
    PostToParent(this, kMsgScrollStopped, 0, UiPoint{}, false);
  }
  options &= static_cast<uint8_t>(~(kScrollLeft | kScrollRight));
}

void MathEditControl::AutoScrollStep() {
  if (!(options & (kScrollLeft | kScrollRight)) || !parent) return;
  const bool left = (options & kScrollLeft) != 0;
  // Aims 40 pixels beyond the parent's edge to draw the cursor past it. With the parent's right
  // edge at 200 and the control's client area starting at -50, the target is 240 on the screen and
  // 290 in the control.
  const int32_t x = left ? parent->clientRect.left - 40 : parent->clientRect.right + 40;
  const int32_t y = (parent->clientRect.top + parent->clientRect.bottom) / 2;
  const UiPoint p{static_cast<int16_t>(std::clamp<int32_t>(x - clientRect.left, -32768, 32767)),
                  static_cast<int16_t>(std::clamp<int32_t>(y - clientRect.top, -32768, 32767))};
  if (options & kScrollSelects) {
    SelectToPoint(p);
    NotifySelectionEnd(1);
  } else {
    MoveCursorToPoint(p);
    NotifyCursorMoved(1);
  }
}

bool MathEditControl::AutoScrollCheck(const UiPoint& clientPoint, bool selecting) {
  if (!parent || !(status & kUiInputOwner)) return false;
  const UiPoint p = ToScreen(clientPoint);
  int32_t top = parent->clientRect.top, bottom = parent->clientRect.bottom;
  // Selecting allows the pen 5 pixels above and below the parent. Otherwise only the band inside
  // the control's clip area counts.
  if (selecting) {
    top -= 5;
    bottom += 5;
  } else {
    UiRect band = parent->clientRect;
    band.IntersectWith(clipRect);
    top = band.top;
    bottom = band.bottom;
  }
  if (p.y < top || p.y > bottom) {
    // Ownership is given up before the move is queued again in screen coordinates, so the move is
    // no longer bound to this control.
    PopOwner(this);
    if (MessageQueue* q = UiGetMessageQueue()) {
      UiMessage m;
      m.type = kUiMsgPenMove;
      m.SetPoint(p);
      q->Push(m);
    }
    return true;
  }
  if (parent->clientRect.Width() >= realRect.Width()) return false;
  // Both the pen and the control must reach past the edge. With the parent at 0 to 200 and the
  // control at -50 to 180, x -3 scrolls left, but x 205 does not scroll, as nothing is hidden on
  // the right.
  if (p.x < parent->clientRect.left && realRect.left < parent->clientRect.left) {
    StartAutoScroll(608, selecting);
    return true;
  }
  if (p.x > parent->clientRect.right && realRect.right > parent->clientRect.right) {
    StartAutoScroll(609, selecting);
    return true;
  }
  StopAutoScroll();
  return false;
}

// Leaves no state to go back to until an edit saves the next one.
void MathEditControl::ForgetUndo() { undoSnapshot.Clear(); }
