// The math edit field: construction, messages, drawing, the cursor and the
// selection, size and notifications, and the four input modes.
#include "math2d/edit/math_edit_field.h"

#include <algorithm>

#include "math2d/edit/clip_item.h"
#include "math2d/edit/screen_update.h"
#include "math2d/nodes/text_node.h"
#include "ui/object_manager.h"
#include "ui/ui_caret.h"
#include "ui/ui_message.h"
#include "ui/ui_screen.h"

namespace {

constexpr uint16_t kMsgResized = 3848;
constexpr uint16_t kMsgChanged = 3849;
constexpr uint16_t kMsgCursorMoved = 3850;
constexpr uint16_t kMsgSelectionEnd = 3851;
constexpr uint16_t kMsgPenLeft = 3853;
constexpr uint16_t kMsgDragRequest = 3854;
constexpr uint16_t kMsgFocusGainedNote = 3855;
constexpr uint16_t kMsgFocusLostNote = 3856;
constexpr uint16_t kMsgClear = 47;
constexpr uint16_t kMsgCursorState = 51;
constexpr uint16_t kMsgCaretRect = 61;
constexpr uint16_t kMsgCutCommand = 16552;
constexpr uint16_t kMsgCopyCommand = 16568;
constexpr uint16_t kMsgPasteCommand = 16584;
constexpr uint16_t kMsgSelectAll = 16616;
constexpr uint16_t kStopsFocusWalk = 0x80;

// Delivers the message synchronously: the parent's handler has run by the time this returns. The
// queued notifications further down reach the parent later instead.
void SendToParent(UiObject* self, uint16_t type, uint16_t data = 0) {
  if (!self->parent) return;
  UiMessage m;
  m.type = type;
  m.data = data;
  m.target = self->parent;
  m.source = self;
  self->parent->Message(m);
}

// Coordinates are 16 bits wide, so sums are made in 32 bits and saturated here: 32760 + 20 becomes
// 32767 rather than wrapping to a negative position.
int16_t Clamp16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767)); }

}  // namespace

// --- modes ------------------------------------------------------------------------------

MathEditField* FieldMode::Field() const { return static_cast<MathEditField*>(Target()); }

// Runs when a mode is replaced, so that its successor starts without a running auto-scroll and
// without input ownership. The target is cleared last because Field() reads it.
void FieldMode::Detach() {
  MathEditField* f = Field();
  if (!f) return;
  f->StopAutoScroll();
  f->LeaveInputOwners();
  SetTarget(nullptr);
}

// A press either starts a drag of the shown selection or places the cursor and opens a selecting
// stroke. The field becomes input owner first, so the stroke belongs to it until OnPenUp or Detach
// gives ownership back.
void FieldTyping::OnPenDown(const InputRecord& in) {
  MathEditField* f = Field();
  if (!f) return;
  f->BecomeInputOwner();
  f->StopAutoScroll();
  if (penSelecting) {
    penSelecting = false;
    if (f->selectionShown) f->SetModePending(new FieldSelecting(false));
  }
  // A press inside the selection must leave it standing, so this returns before SetCursorAtPoint,
  // which would remove it. FieldPenSelecting then decides at pen up whether this was a tap or a
  // drag.
  if (f->selectionShown && f->selectionBox.ContainsPoint(in.point.x, in.point.y)) {
    f->SetModePending(new FieldPenSelecting());
    UiSetPenTarget(f);
    f->HideCaret();
    f->cursorShown = false;
    return;
  }
  f->SetCursorAtPoint(in.point);
  penSelecting = true;
}

void FieldTyping::OnPenUp(const InputRecord& in) {
  MathEditField* f = Field();
  if (!f) return;
  // The release point is applied before the result is judged. A stroke that selected something
  // moves on to FieldSelecting; one that selected nothing selects everything if the field is not
  // editable, and otherwise just leaves the cursor where it is.
  if (penSelecting) {
    f->ExtendSelectionToPoint(in.point);
    if (f->selectionShown)
      f->SetModePending(new FieldSelecting(false));
    else if (!f->IsEditable())
      f->SelectAll();
    penSelecting = false;
  }
  f->StopAutoScroll();
  f->LeaveInputOwners();
}

void FieldTyping::OnPenMove(const InputRecord& in) {
  MathEditField* f = Field();
  if (!f || !penSelecting) return;
  // The auto-scroll check comes first: once scrolling runs, the pen position no longer extends the
  // selection from here.
  f->CheckAutoScroll(in.point, true);
  if (!f->AutoScrolling()) f->ExtendSelectionToPoint(in.point);
}

void FieldTyping::OnDragEnter(const InputRecord&) {
  MathEditField* f = Field();
  // Takes input back when the pen returns in the middle of a stroke, but only while the field is
  // still in the focus chain.
  if (f && penSelecting && (f->status & kUiFocusChain)) f->BecomeInputOwner();
}

// Leaving in mid-stroke does not end the stroke. The parent gets a queued message with the pen
// position in screen coordinates, and penSelecting stays set.
void FieldTyping::OnDragLeave(const InputRecord& in) {
  MathEditField* f = Field();
  if (!f || !penSelecting || !f->parent) return;
  if (MessageQueue* q = UiGetMessageQueue()) {
    UiMessage m;
    m.type = kMsgPenLeft;
    m.target = f->parent;
    m.source = f;
    m.SetPoint(f->ToScreen(in.point));
    q->Push(m);
  }
}

int FieldTyping::OnChar(const InputRecord& in) {
  MathEditField* f = Field();
  if (!f) return 0;
  // Enter is consumed whether or not a signal goes out. The signal needs a parent that is visible,
  // a nonzero id and bit 0x100 of signalMask, which the constructor sets (256). Other codes below
  // 32 are reported as unused.
  if (in.code == 13) {
    if (f->parent && f->id && (f->signalMask & 0x100) && (f->parent->status & kUiVisible)) f->SendSignal(8);
    return 1;
  }
  if (in.code < 32) return 0;
  f->InsertChar(in.code);
  return 1;
}

int FieldTyping::OnKey(const InputRecord& in) {
  MathEditField* f = Field();
  if (!f) return 0;
  // Two-byte characters arrive as key records, so they are sorted out here and inserted as text;
  // the remaining codes are editing keys for the field.
  if (MbIsTwoByteKey(in.code))
    f->InsertChar(in.code);
  else
    f->OnKey(in.code);
  return 1;
}

// Leaves selecting mode only once the selection is gone. The argument becomes the new mode's
// penSelecting flag, so a stroke in progress can carry on in FieldTyping.
void FieldSelecting::BackToTyping(bool afterPenDown) {
  MathEditField* f = Field();
  if (f && !f->selectionShown) f->SetModePending(new FieldTyping(afterPenDown));
}

// The typing handlers run on this mode's own flag; the borrowed typing mode
// forgets its target before it goes, so that it retires nothing.
template <typename Fn>
int FieldSelecting::AsTyping(Fn fn) {
  FieldTyping t(penSelecting);
  t.SetTarget(Target());
  const int result = fn(t);
  // The handler may have started or ended a stroke on the temporary mode, so its flag is copied
  // back before the temporary goes.
  penSelecting = t.penSelecting;
  t.SetTarget(nullptr);
  return result;
}

void FieldSelecting::OnPenDown(const InputRecord& in) {
  MathEditField* f = Field();
  if (!f) return;
  AsTyping([&](FieldTyping& t) { t.OnPenDown(in); return 0; });
  // If the press fell outside the selection, SetCursor has removed it and typing takes over with
  // the stroke open. If it fell inside, the selection is still shown, so this does nothing and the
  // pending FieldPenSelecting stands.
  BackToTyping(true);
}

void FieldSelecting::OnPenUp(const InputRecord& in) {
  MathEditField* f = Field();
  if (!f) return;
  AsTyping([&](FieldTyping& t) { t.OnPenUp(in); return 0; });
  BackToTyping(false);
}

void FieldSelecting::OnPenMove(const InputRecord& in) {
  MathEditField* f = Field();
  if (!f) return;
  AsTyping([&](FieldTyping& t) { t.OnPenMove(in); return 0; });
  BackToTyping(penSelecting);
}

int FieldSelecting::OnChar(const InputRecord& in) {
  MathEditField* f = Field();
  if (!f) return 0;
  const int used = AsTyping([&](FieldTyping& t) { return t.OnChar(in); });
  BackToTyping(false);
  return used;
}

int FieldSelecting::OnKey(const InputRecord& in) {
  MathEditField* f = Field();
  if (!f) return 0;
  if (in.code == 608 || in.code == 609) {
    // 608 and 609 are the left and right arrows. Normally they move the free end of the selection;
    // after a select-all they drop the selection and put the cursor at the start or the end of the
    // content.
    if (!(f->options & MathEditField::kAllSelected)) {
      f->ExtendSelection(in.code == 608 ? kMoveLeft : kMoveRight);
      return 1;
    }
    if (in.code == 608)
      f->CursorToStart(true);
    else
      f->CursorToEnd(true);
    f->Redraw();
    f->SetModePending(new FieldTyping(false));
    return 1;
  }
  if (MbIsTwoByteKey(in.code))
    f->InsertChar(in.code);
  else
    f->OnKey(in.code);
  BackToTyping(false);
  return 1;
}

// Releasing outside the selection completes a drag and drops at that point. Releasing inside it
// means the press was only a tap, so the selection is dropped and the cursor goes there.
void FieldPenSelecting::OnPenUp(const InputRecord& in) {
  MathEditField* f = Field();
  if (!f) return;
  if (!f->selectionShown || !f->selectionBox.ContainsPoint(in.point.x, in.point.y)) {
    f->DropAtPoint(in.point);
    return;
  }
  f->UnshowSelection();
  // Cleared before Redraw, because Draw would otherwise invert the selection again.
  f->selectionShown = false;
  f->Redraw();
  f->SetCursorAtPoint(in.point);
  f->SetModePending(new FieldTyping(false));
}

void FieldPenSelecting::OnPenMove(const InputRecord& in) {
  if (MathEditField* f = Field()) f->MoveCaretToPoint(in.point);
}

void FieldPenSelecting::OnDragLeave(const InputRecord&) {
  MathEditField* f = Field();
  if (!f) return;
  f->HideCaret();
  f->cursorShown = false;
}

// The request is the address of a ClipItem pointer, carried by the drag request message, through
// which the dragged content is handed over.
void FieldPenSelecting::OnDragRequest(void* request) {
  if (MathEditField* f = Field()) f->CopySelectionToItem(static_cast<ClipItem**>(request));
}

void FieldInactive::OnPenDown(const InputRecord& in) {
  MathEditField* f = Field();
  if (!f || !(f->status & kUiCanFocus) || (f->status & kUiFocusChain)) return;
  UiSetFocus(f);
  // Gaining focus makes Message install FieldTyping at once, so the same press is passed on to it
  // and the first tap both focuses the field and places the cursor. This object then waits in
  // retired_ until DispatchInput unwinds. The Kind test stops the press from going round again if
  // the field is still inactive.
  InputMode* now = f->Mode();
  if (now && now != this && now->Kind() != Kind()) now->OnPenDown(in);
}

void FieldInactive::OnDragEnter(const InputRecord&) {
  MathEditField* f = Field();
  if (!f) return;
  NodeRef offered;
  // Only a drag that offers something acceptable makes an unfocused field take input. The dropping
  // flag records that answer, and OnPenMove and OnPenUp do nothing without it.
  if (f->DragReceive(&offered)) {
    f->BecomeInputOwner();
    f->StopAutoScroll();
    dropping = true;
  } else {
    dropping = false;
  }
}

void FieldInactive::OnPenMove(const InputRecord& in) {
  MathEditField* f = Field();
  if (!f || !dropping) return;
  f->CheckAutoScroll(in.point, false);
  if (!f->AutoScrolling()) f->MoveCaretToPoint(in.point);
}

void FieldInactive::OnPenUp(const InputRecord& in) {
  MathEditField* f = Field();
  if (!f || !dropping) return;
  // The drag state is wound down completely before DropAtPoint changes the content.
  f->StopAutoScroll();
  f->LeaveInputOwners();
  dropping = false;
  f->DropAtPoint(in.point);
}

void FieldInactive::OnDragLeave(const InputRecord&) {
  MathEditField* f = Field();
  if (!f) return;
  f->HideCaret();
  f->cursorShown = false;
  f->StopAutoScroll();
  f->LeaveInputOwners();
  dropping = false;
}

// --- construction -----------------------------------------------------------------------

MathEditField::MathEditField(const UiRect& bounds, bool autoSize, int16_t objectId, bool readOnly, int16_t nodeLimit,
                             int16_t itemLimit)
    : ModeInputControl(bounds, 1) {
  // A read-only field does not get kCreatedEditable, and TextDisplayMode later tells the cases
  // apart by these two bits.
  options = static_cast<uint8_t>((readOnly ? kReadOnly : kCreatedEditable) | (autoSize ? kAutoSize : 0));
  maxNodes = nodeLimit;
  maxItems = itemLimit;
  // The order matters: Relayout measures the root, so it must exist, and UpdateSize reads the
  // bounds that the measuring produced.
  CreateEmptyRoot();
  SetMode(new FieldInactive(true, false));
  Relayout();
  UpdateSize(false);
  id = static_cast<uint16_t>(objectId);
  signalMask = 256;
  type = kType;
  status |= kStopsFocusWalk;
  status &= static_cast<uint16_t>(~kTopLevelBits);
}

// The caret is hidden and released first, and only if this field owns it, since another field may
// hold it by now.
MathEditField::~MathEditField() {
  if (UiCaretExists() && UiCaretOwner() == this) {
    UiCaretAcquire()->Hide();
    UiCaretReleaseOwner(this);
  }
  StopAutoScroll();
  LeaveInputOwners();
  // The modes let go of the field before it goes; the base deletes them.
  if (Mode()) Mode()->SetTarget(nullptr);
  if (PendingMode()) PendingMode()->SetTarget(nullptr);
  // Modes replaced during a dispatch may still be parked here; the base does not know of them, so
  // the field deletes them itself.
  for (InputMode* m : retired_) delete m;
  retired_.clear();
  undoSnapshot.Clear();
  selection.Clear();
  selectionEnd.Clear();
  cursor.Clear();
  root.Release();
}

void MathEditField::CreateEmptyRoot() {
  root = NodeRef(new TextNode(MbString()));
  // Without a root the field stays usable as an object but is marked read-only and kNoRoot. Draw,
  // Relayout and UpdateSize test for the missing root themselves.
  if (!root.Raw()) {
    options |= kReadOnly | kNoRoot;
    return;
  }
  ApplyDisplayMode(false);
}

// --- modes ----------------------------------------------------------------------------------

void MathEditField::SetModeNow(InputMode* m) {
  // Swaps the mode immediately, unlike SetModePending, whose mode waits for CommitPending. Focus
  // changes need this, because the next step already relies on the new mode.
  InputMode* old = TakeMode();
  if (old && old != m) {
    if (auto* fm = dynamic_cast<FieldMode*>(old))
      fm->Detach();
    else
      old->SetTarget(nullptr);
    // During a dispatch a handler of the old mode may still be on the call stack, so it is parked
    // in retired_. Deleting it here would leave that handler running on a freed object.
    if (dispatchDepth_ > 0)
      retired_.push_back(old);
    else
      delete old;
  }
  SetMode(m);
}

// Installs the mode a handler asked for with SetModePending. It runs at the start of the next
// input, so the handler that made the request finishes while its mode is still the current one.
void MathEditField::CommitPending() {
  if (!PendingMode()) return;
  InputMode* next = PendingMode();
  InputMode* old = TakeMode();
  if (old) {
    if (auto* fm = dynamic_cast<FieldMode*>(old))
      fm->Detach();
    else
      old->SetTarget(nullptr);
    if (dispatchDepth_ > 0)
      retired_.push_back(old);
    else
      delete old;
  }
  SetMode(next);
}

int MathEditField::DispatchInput(const InputRecord& in) {
  CommitPending();
  InputMode* m = Mode();
  if (!m) return 0;
  // Handlers can lead back into the field through focus changes and messages, so dispatches may
  // nest. The depth count tells the mode setters whether an old mode can be deleted yet.
  ++dispatchDepth_;
  int result = 0;
  switch (in.kind) {
    case kInputSignal: result = OnCommand(in); break;
    case kInputPenDown: m->OnPenDown(in); break;
    case kInputPenUp: m->OnPenUp(in); break;
    case kInputPenMove: m->OnPenMove(in); break;
    case kInputDragEnter: m->OnDragEnter(in); break;
    case kInputDragLeave: m->OnDragLeave(in); break;
    case kInputChar: result = m->OnChar(in); break;
    case kInputKey: result = m->OnKey(in); break;
    default: result = m->Default(in); break;
  }
  // Only the outermost dispatch frees retired modes. They are swapped into a local list first, so
  // retired_ is already empty and consistent while the deletions run.
  if (--dispatchDepth_ == 0) {
    std::vector<InputMode*> gone;
    gone.swap(retired_);
    for (InputMode* old : gone) delete old;
  }
  return result;
}

void MathEditField::BecomeInputOwner() {
  if (status & kUiInputOwner) return;
  if (ObjectManager* m = UiGetObjectManager()) m->PushInputOwner(this);
}

// Pops until the status bit shows that the field is no longer an owner. The kMaxOwners limit ends
// the loop even if the bit stays set.
void MathEditField::LeaveInputOwners() {
  ObjectManager* m = UiGetObjectManager();
  for (int i = 0; m && i < ObjectManager::kMaxOwners && (status & kUiInputOwner); ++i) m->PopInputOwner(this);
}

// --- messages --------------------------------------------------------------------------------

int16_t MathEditField::OnKeyMessage(UiMessage& m) { return static_cast<int16_t>(KeyToInput(m)); }

int MathEditField::KeyToInput(const UiMessage& m) {
  // An inactive field ignores keys: a key sent to it must not start editing
  // a field that has no focus.
  if (selectionShown && ModeKind() != 3) {
    // The cursor serves as the fixed end of the selection, so it is set to the end opposite
    // selectionEnd. With a selection from 2 to 5 and selectionEnd at 2, the cursor goes to 5 and
    // the arrows move the end at 2.
    const NodePosition start = selection.StartPosition(), end = selection.EndPosition();
    cursor = selectionEnd == start ? end : start;
    caretLine = cursor.CursorBox();
    cursorShown = true;
    SetModeNow(new FieldSelecting(false));
  }
  return DispatchInput(InputKeyRecord(m));
}

int16_t MathEditField::Message(UiMessage& m) {
  // Types above 127 whose low four bits are 8 go straight to the base class. The four edit
  // commands have that same form (16552 is 0x40A8), so they must be excepted by name to reach the
  // switch.
  if (m.type > 127 && (m.type & 0xF) == 8 && m.type != kMsgCutCommand && m.type != kMsgCopyCommand &&
      m.type != kMsgPasteCommand && m.type != kMsgSelectAll)
    return ModeInputControl::Message(m);
  switch (m.type) {
    case kUiMsgFocusGained: {
      TakeCaret(this);
      // HideCursor clears cursorShown, but BeginEditing reads it to decide whether the old cursor
      // position can be kept, so the flag is saved across the call.
      const bool shown = cursorShown;
      HideCursor();
      cursorShown = shown;
      SetModeNow(new FieldTyping(false));
      BeginEditing();
      SendToParent(this, kMsgFocusGainedNote);
      return ModeInputControl::Message(m);
    }
    case kUiMsgFocusLost:
      HideCursor();
      SetModeNow(new FieldInactive(true, false));
      SendToParent(this, kMsgFocusLostNote);
      HideCaret();
      return ModeInputControl::Message(m);
    case kUiMsgPenEnter:
    case kUiMsgPenLeave: {
      CommitPending();
      InputRecord r;
      r.kind = m.type == kUiMsgPenEnter ? kInputDragEnter : kInputDragLeave;
      r.point = ToClient(m);
      DispatchInput(r);
      return 0;
    }
    case kUiMsgTimer:
      if (m.data == kAutoScrollTimer) {
        AutoScrollStep();
        return 0;
      }
      return ModeInputControl::Message(m);
    case kUiMsgCut:
    case kMsgCutCommand: Cut(); return 0;
    case kUiMsgCopy:
    case kMsgCopyCommand: Copy(); return 0;
    case kUiMsgPaste:
    case kMsgPasteCommand:
      // A paste that does nothing leaves the message to the base class.
      if (Paste()) return 1;
      return ModeInputControl::Message(m);
    case kMsgClear: Clear(); return 0;
    case kMsgCursorState:
      // The slot owns its object: the previous one is deleted, and the new cursor state belongs to
      // whoever holds the slot.
      if (auto* slot = static_cast<ModalResultSlot*>(m.Pointer())) {
        delete slot->object;
        slot->object = new FieldCursorState(this);
      }
      return 0;
    case kMsgCaretRect:
      if (m.target == this && cursorShown) {
        m.SetRect(CaretRect());
        return 1;
      }
      return 0;
    case kMsgDragRequest:
      // Only the field that is the pen target answers. The call bypasses DispatchInput, so it
      // keeps the depth count itself to hold the mode alive while it runs.
      if (UiIsPenTarget(this)) {
        CommitPending();
        if (InputMode* mode = Mode()) {
          ++dispatchDepth_;
          mode->OnDragRequest(m.Pointer());
          if (--dispatchDepth_ == 0) {
            for (InputMode* old : retired_) delete old;
            retired_.clear();
          }
        }
      }
      return 0;
    case kMsgSelectAll: SelectAll(); return 0;
    default: return ModeInputControl::Message(m);
  }
}

// --- drawing ---------------------------------------------------------------------------------

void MathEditField::Draw() {
  if (!(status & kUiVisible) || !root.Raw()) return;
  // Walks up to the nearest top-level ancestor and draws nothing if the field lies wholly outside
  // one of the clip rectangles on the way.
  for (UiObject* a = parent; a; a = a->parent) {
    if (!realRect.Overlaps(a->clipRect)) return;
    if (a->status & kUiTopLevel) break;
  }
  UiScreen* s = UiGetScreen();
  if (!s) return;
  s->BeginDraw(this);
  if (cursorShown) HideCaret();
  DrawFrame(true);
  root->Draw(this, 0);
  // Painting the content has wiped any inversion from the screen, so the flag is reset before the
  // selection is inverted afresh. A stale flag would make UnshowSelection invert a box that is not
  // inverted.
  selectionInverted_ = false;
  if (selectionShown && !selection.IsCollapsed()) {
    InvertBox(selectionBox, true);
    selectionInverted_ = true;
    invertedBox_ = selectionBox;
  } else if (cursorShown) {
    ShowCaret();
  }
  s->EndDraw();
}

// Inverting the same box twice restores it, so each call toggles the highlight. Pass inUpdate as
// true only between BeginDraw and EndDraw; otherwise the method opens its own update. The box is
// in client coordinates.
void MathEditField::InvertBox(const UiRect& box, bool inUpdate) {
  UiScreen* s = UiGetScreen();
  if (!s || !(status & kUiVisible)) return;
  if (!inUpdate) {
    UiRect area = box;
    area.Offset(clientRect.left, clientRect.top);
    s->BeginDraw(this);
    s->Invalidate(area);
  }
  FillRectAt(box, Brush{1, 1, Brush::kFill}, 0, kUiInvert);
  if (!inUpdate) s->EndDraw();
}

void MathEditField::Invalidate(const UiRect& clientArea) {
  UiScreen* s = UiGetScreen();
  if (!s || !(status & kUiVisible)) return;
  UiRect r = clientArea;
  r.Offset(clientRect.left, clientRect.top);
  s->Invalidate(r);
}

void MathEditField::Redraw() {
  UiScreen* s = UiGetScreen();
  if (!s || !(status & kUiVisible)) return;
  s->BeginDraw(this);
  s->Invalidate(realRect);
  Draw();
  s->EndDraw();
}

UiPoint MathEditField::ToScreen(const UiPoint& p) const {
  return UiPoint{Clamp16(p.x + clientRect.left), Clamp16(p.y + clientRect.top)};
}

UiRect MathEditField::CaretRect() const {
  // With a selection shown, the caret rectangle follows the moving end rather than the anchor.
  const UiLine line = (selectionShown ? selectionEnd : cursor).CursorBox();
  int width = 1;
  if (UiCaretExists()) width = std::max(1, UiCaretAcquire()->Width());
  // The right edge is inclusive, hence the minus one: a caret of width 1 at x = 20 spans 20 to 20.
  UiRect r = UiRect::Of(line.top.x, line.top.y, line.top.x + width - 1, line.bottom.y);
  r.Offset(clientRect.left, clientRect.top);
  return r;
}

// --- cursor, caret and selection -------------------------------------------------------------

void MathEditField::ShowCaret() {
  // A field that is not editable never shows a caret, yet cursorShown can still be true for it:
  // that flag records the logical cursor, which selecting also needs.
  if (!IsEditable() || !(status & kUiVisible) || !UiCaretExists()) return;
  if (UiCaretOwner() != this) TakeCaret(this);
  const UiPoint top = ToScreen(caretLine.top);
  const int height = caretLine.bottom.y - caretLine.top.y;
  UiCaretAcquire()->Place(UiPoint{Clamp16(top.x + 1), top.y}, 1, height);
}

void MathEditField::HideCaret() {
  if (UiCaretExists() && UiCaretOwner() == this) UiCaretAcquire()->Hide();
}

void MathEditField::UnshowSelection() {
  // Uses the box that was actually inverted, not selectionBox, because Relayout may have
  // recomputed selectionBox since. Clearing the flag afterwards makes a second call harmless.
  if (selectionInverted_ && (status & kUiVisible)) InvertBox(invertedBox_, false);
  selectionInverted_ = false;
}

void MathEditField::SetCursor(const NodePosition& pos) {
  // Either a selection or a caret is on screen, so the matching one is removed before the position
  // changes.
  if (selectionShown) {
    UnshowSelection();
    selectionShown = false;
  } else {
    HideCaret();
  }
  cursor = pos;
  caretLine = cursor.CursorBox();
  ShowCaret();
  cursorShown = true;
}

void MathEditField::SetCursorAndNotify(const NodePosition& pos) {
  SetCursor(pos);
  NotifyCursorMoved(0);
}

void MathEditField::SetCursorAtPoint(const UiPoint& p) {
  SetCursor(root->PositionAtPoint(p));
  NotifyCursorMoved(0);
}

// Takes a screen point and subtracts the client origin, the reverse of ToScreen.
void MathEditField::SetCursorAtClientPoint(const UiPoint& screenPoint) {
  SetCursorAtPoint(UiPoint{Clamp16(screenPoint.x - clientRect.left), Clamp16(screenPoint.y - clientRect.top)});
}

void MathEditField::SetCursorAtTextOffset(int16_t offset, bool countBytes) {
  SetCursor(root->PositionAtTextOffset(std::max<int16_t>(offset, 0), countBytes));
  NotifyCursorMoved(0);
}

void MathEditField::HideCursor() {
  if (selectionShown)
    UnshowSelection();
  else
    HideCaret();
  selectionShown = false;
  cursorShown = false;
}

void MathEditField::EndEditing() {
  // Unlike HideCursor, this leaves cursorShown alone when a selection was shown, so a later
  // BeginEditing can return to the same cursor.
  if (selectionShown) {
    UnshowSelection();
    selectionShown = false;
  } else if (cursorShown) {
    HideCaret();
    cursorShown = false;
  }
}

void MathEditField::BeginEditing() {
  // The old cursor is kept only if its node is still part of the tree, since edits can remove
  // nodes. Otherwise the position nearest the parent's top left corner is used, or the start of
  // the root when there is no parent.
  if (cursorShown && cursor.node.Raw() && root->IsInTree(cursor.node.Get())) {
    SetCursor(cursor);
    return;
  }
  if (parent) {
    SetCursorAtClientPoint(UiPoint{parent->clientRect.left, parent->clientRect.top});
    return;
  }
  SetCursor(NodePosition(root, 0));
}

// The cursor stays put as the anchor and selectionEnd becomes the moving end. SelectionBetween
// gets the two ends ordered by their x position; any result but 3 falls back to an empty selection
// at the start of the root.
void MathEditField::SelectTo(const NodePosition& end) {
  const bool endFirst = end.CursorPoint().x < cursor.CursorPoint().x;
  NodePosition a = endFirst ? end : cursor, b = endFirst ? cursor : end;
  NodeSelection s;
  if (root->SelectionBetween(&a, &b, &s) != 3) s = NodeSelection(root, 0, 0);
  selection = s;
  UpdateSelectionBox();
  selectionEnd = end;
  options &= static_cast<uint8_t>(~kAllSelected);
}

void MathEditField::UpdateSelectionBox() {
  // A collapsed selection turns back into a caret. This branch does not remove an earlier
  // highlight, so callers must run UnshowSelection or HideCursor beforehand.
  if (selection.IsCollapsed()) {
    ShowCaret();
    selectionShown = false;
    return;
  }
  HideCaret();
  UnshowSelection();
  selectionBox = selection.Box();
  if (status & kUiVisible) {
    InvertBox(selectionBox, false);
    selectionInverted_ = true;
    invertedBox_ = selectionBox;
  }
  selectionShown = true;
}

void MathEditField::SelectAll() {
  HideCursor();
  cursor = NodePosition(root, 0);
  caretLine = cursor.CursorBox();
  cursorShown = true;
  {
    ScreenUpdate update(this);
    SelectTo(NodePosition(root, root->itemCount));
  }
  // Set after SelectTo, which clears the flag. It lasts until the next SelectTo and makes the
  // arrow keys collapse the selection instead of extending it.
  if (IsEditable() && selectionShown) options |= kAllSelected;
}

bool MathEditField::ExtendSelection(int direction) {
  // Works on a copy, so a move that cannot be made leaves selection and screen untouched. Without
  // a selectionEnd, the extension starts from the cursor.
  NodePosition moved = selectionEnd.node.Raw() ? selectionEnd : cursor;
  if (root->MoveCursor(&moved, direction, false) != kNodeDone) return false;
  if (selectionShown)
    UnshowSelection();
  else
    HideCaret();
  SelectTo(moved);
  NotifySelectionEnd(0);
  return true;
}

void MathEditField::ExtendSelectionToPoint(const UiPoint& p) {
  if (!cursorShown) return;
  const NodePosition pos = root->PositionAtPoint(p);
  if (selectionShown) {
    NodePosition a = cursor, b = pos;
    NodeSelection s;
    // Pen moves often resolve to the same selection; returning here avoids inverting the box off
    // and on again.
    if (root->SelectionBetween(&a, &b, &s) != 3 || s == selection) return;
    ScreenUpdate update(this);
    UnshowSelection();
    selection = s;
    selectionEnd = pos;
    UpdateSelectionBox();
    return;
  }
  if (pos == cursor) return;
  HideCaret();
  SelectTo(pos);
}

void MathEditField::CollapseSelection(int key) {
  if (!(status & kUiFocusChain)) return;
  // The position is read before the selection is cleared: the left arrow (608) gives its start,
  // any other key its end.
  const NodePosition at = key == 608 ? selection.StartPosition() : selection.EndPosition();
  SetCursor(at);
  selection.Clear();
  SetModeNow(new FieldTyping(false));
  NotifyCursorMoved(0);
  Redraw();
}

void MathEditField::CursorToStart(bool notify) {
  SetCursor(NodePosition(root, 0));
  if (notify) NotifyCursorMoved(0);
}

void MathEditField::CursorToEnd(bool notify) {
  SetCursor(NodePosition(root, root->itemCount));
  if (notify) NotifyCursorMoved(0);
}

void MathEditField::MoveCaretToPoint(const UiPoint& p) {
  const NodePosition pos = root->PositionAtPoint(p);
  if (cursorShown && pos == cursor) return;
  HideCaret();
  cursor = pos;
  const UiPoint at = cursor.CursorPoint();
  // Unlike SetCursor, this keeps the selection, because it tracks the drop position during a drag.
  // Over the selection itself no caret is shown, though the cursor is still updated.
  if (selectionShown && selectionBox.ContainsPoint(at.x, at.y)) {
    cursorShown = false;
    return;
  }
  caretLine = cursor.CursorBox();
  cursorShown = true;
  ShowCaret();
  NotifyCursorMoved(0);
}

// --- layout, size and notifications ----------------------------------------------------------

int MathEditField::TextDisplayMode() const {
  // Read-only wins and gives 2; otherwise a field created editable gives 0, and one with neither
  // bit gives 1.
  if (options & kReadOnly) return 2;
  return (options & kCreatedEditable) ? 0 : 1;
}

void MathEditField::ApplyDisplayMode(bool deep) { ApplyTextDisplayMode(root, TextDisplayMode(), deep); }

void MathEditField::SetReadOnly(bool on) {
  if (((options & kReadOnly) != 0) == on) return;
  options = static_cast<uint8_t>(on ? options | kReadOnly : options & ~kReadOnly);
  ApplyDisplayMode(false);
}

void MathEditField::SetEditableDisplay(bool on) {
  if (((options & kCreatedEditable) != 0) == on) return;
  options = static_cast<uint8_t>(on ? options | kCreatedEditable : options & ~kCreatedEditable);
  ApplyDisplayMode(false);
}

void MathEditField::Relayout() {
  if (!root.Raw()) return;
  root->Measure(this);
  root->MoveTo(UiPoint{0, 0});
  // The caret line and selection box are cached geometry, so they are recomputed after each
  // measuring. invertedBox_ is left alone because it describes what is still on screen.
  if (cursorShown && cursor.node.Raw()) caretLine = cursor.CursorBox();
  if (selectionShown && selection.node.Raw()) selectionBox = selection.Box();
}

int MathEditField::UpdateSize(bool redraw) {
  if (!(options & kCreatedEditable)) ApplyDisplayMode(false);
  if (!(options & kAutoSize) || !root.Raw()) return 0;
  UiRect bounds = realRect;
  // Only the right and bottom edges move. With the client left at 10, a root right of 50 and a
  // border of 2, the new right edge is 10 + 50 + 1 + 2 = 63.
  bounds.right = Clamp16(clientRect.left + root->bounds.right + 1 + (realRect.right - clientRect.right));
  bounds.bottom = Clamp16(clientRect.top + root->bounds.bottom + (realRect.bottom - clientRect.bottom));
  if (bounds == realRect) return 0;
  const UiRect old = realRect;
  Resize(bounds);
  if (redraw && (status & kUiVisible)) {
    // What the old rectangle covered and the new one does not is the parent's.
    if (UiScreen* s = UiGetScreen()) s->Invalidate(old);
    if (parent) parent->RepaintNow();
  }
  if (!parent) return 0;
  // The parent is told directly and its answer is the return value; 0 also covers no change, no
  // auto-size and no parent.
  UiMessage m;
  m.type = kMsgResized;
  m.target = parent;
  m.source = this;
  return parent->Message(m);
}

void MathEditField::AfterChange() {
  // Layout comes first, since both the invalidated area and the new size are taken from the root's
  // fresh bounds.
  Relayout();
  Invalidate(root->bounds);
  UpdateSize(true);
  NotifyChanged();
}

void MathEditField::NotifyChanged() {
  if (!parent || !(parent->status & kUiVisible)) return;
  MessageQueue* q = UiGetMessageQueue();
  if (!q) return;
  UiMessage m;
  m.type = kMsgChanged;
  m.target = parent;
  m.source = this;
  m.SetObject(this);
  // Queued rather than sent, so the parent reacts after the edit has finished and not in the
  // middle of it.
  q->Push(m);
}

void MathEditField::NotifyCursorMoved(int flag) {
  MessageQueue* q = UiGetMessageQueue();
  if (!q || !parent || !cursor.node.Raw()) return;
  UiMessage m;
  m.type = kMsgCursorMoved;
  m.data = static_cast<uint16_t>(flag);
  m.target = parent;
  m.source = this;
  m.SetPoint(ToScreen(cursor.CursorPoint()));
  q->PushUnique(m);
}

void MathEditField::NotifySelectionEnd(int flag) {
  MessageQueue* q = UiGetMessageQueue();
  if (!q || !parent || !(parent->status & kUiVisible) || !selectionEnd.node.Raw()) return;
  UiMessage m;
  m.type = kMsgSelectionEnd;
  m.data = static_cast<uint16_t>(flag);
  m.target = parent;
  m.source = this;
  m.SetPoint(ToScreen(selectionEnd.CursorPoint()));
  q->PushUnique(m);
}

void MathEditField::NotifyEdge(int key) {
  if (!parent) return;
  UiMessage m;
  m.type = kUiMsgCommand;
  m.SetCommand(static_cast<uint16_t>(key));
  // The parent receives the caret line in screen coordinates along with the key, so it can tell
  // where the cursor stood at the edge.
  const UiPoint a = ToScreen(caretLine.top), b = ToScreen(caretLine.bottom);
  m.SetRect(UiRect::Of(a.x, a.y, b.x, b.y));
  m.data = static_cast<uint16_t>(key);
  m.target = parent;
  m.source = this;
  parent->Message(m);
}

// --- the cursor state of message 51 -----------------------------------------------------------

FieldCursorState::FieldCursorState(MathEditField* f) {
  // Without focus or a root nothing is recorded and field is not set, which makes Apply return at
  // once.
  if (!f || !(f->status & kUiFocusChain) || !f->root.Raw()) return;
  field = f;
  // Nodes are stored by their ordinal in the tree rather than by reference, so the position can be
  // found again even if the nodes themselves have been replaced.
  cursorOrdinal = f->root->NodeOrdinal(f->cursor.node.Raw() ? f->cursor.node.Get() : nullptr);
  cursorIndex = f->cursor.index;
  endOrdinal = f->root->NodeOrdinal(f->selectionEnd.node.Raw() ? f->selectionEnd.node.Get() : nullptr);
  endIndex = f->selectionEnd.index;
  hadSelection = f->selectionShown;
}

void FieldCursorState::Apply() {
  MathEditField* f = field;
  if (!f || !f->root.Raw()) return;
  // A node that no longer exists is replaced by the root, and the index is limited to the node's
  // items: index 7 in a node with 4 items becomes 4.
  auto rebuild = [&](int32_t ordinal, int16_t index) {
    MathNode* n = ordinal >= 0 ? f->root->NodeAtOrdinal(ordinal) : nullptr;
    if (!n) n = f->root.Get();
    return NodePosition(n, std::clamp<int16_t>(index, 0, n->itemCount));
  };
  // The cursor must be restored first, because SelectTo uses it as the anchor and SetCursor would
  // remove a selection made earlier.
  f->SetCursor(rebuild(cursorOrdinal, cursorIndex));
  f->NotifyCursorMoved(0);
  if (hadSelection) {
    const NodePosition end = rebuild(endOrdinal, endIndex);
    if (!(end == f->cursor)) f->SelectTo(end);
  }
  f->Redraw();
}
