// The math edit control's one-step undo: the snapshot taken before every
// change, restoring it, and the one usable snapshot per frame.
#include "math2d/edit/math_edit_control.h"
#include "math2d/nodes/text_node.h"
#include "ui/app_frame.h"
#include "ui/object_manager.h"
#include "ui/ui_screen.h"

// Drops the mode's target before letting go of it, so a mode object that lives on elsewhere no
// longer points at a control through this snapshot. With flags at 0 the snapshot holds no kValid
// bit until SaveUndoState fills it again.
void UndoSnapshot::Clear() {
  if (mode.Get()) mode->SetTarget(nullptr);
  mode.Release();
  root.Release();
  cursor.Clear();
  selection.Clear();
  flags = 0;
}

// Passing the mode already held keeps its target; a different one has the old target dropped
// first. A null m leaves the snapshot without a mode, and Restore then does nothing.
void UndoSnapshot::SetMode(CommandObject* m) {
  if (mode.Get() && mode.Get() != m) mode->SetTarget(nullptr);
  mode.Release();
  if (!m) return;
  mode.Attach(m);
  if (m->Count() > 1) mode.MakeUnique();
}

// Moves the contents over field by field. Calling other.Clear() instead would null the target of
// the mode object that has just been taken over, and Restore finds its control through that
// target.
void UndoSnapshot::TakeFrom(UndoSnapshot& other) {
  Clear();
  if (other.mode.Get()) {
    mode.Attach(other.mode.Get());
    other.mode.Release();
  }
  root = other.root;
  cursor = other.cursor;
  selection = other.selection;
  flags = other.flags;
  other.root.Release();
  other.cursor.Clear();
  other.selection.Clear();
  other.flags = 0;
}

void UndoSnapshot::Restore() {
  auto* c = mode.Get() ? static_cast<MathEditControl*>(mode->GetTarget()) : nullptr;
  if (!c) return;
  UiScreen* s = (c->status & kUiVisible) ? UiGetScreen() : nullptr;
  if (s) s->BeginDraw(c);
  // The old tree's area has to be invalidated before RestoreState replaces root; RestoreState
  // itself invalidates the area of the new tree.
  c->Invalidate(c->root->bounds);
  c->RestoreState(*this, true, false);
  c->Redraw();
  if (s) s->EndDraw();
}

void MathEditControl::SaveUndoState(UndoSnapshot& s) {
  s.Clear();
  NodeRef copy = root;
  copy.Replace();
  s.root = copy;
  bool selectionCarried = false;
  if (selectionShown) {
    s.selection = root->MapSelection(copy.Get(), selection);
    selectionCarried = s.selection.node.Raw() != nullptr;
  }
  bool cursorCarried = false;
  // The cursor is carried over even when just the selection is shown, because RestoreState
  // compares it with the selection's start to find selectionEnd.
  if (cursorShown || selectionShown) {
    s.cursor = root->MapPosition(copy.Get(), cursor);
    cursorCarried = s.cursor.node.Raw() != nullptr;
    // A cursor that could not be mapped, but names the same node as the selection, borrows the
    // selection's mapped node and keeps its own index.
    if (!cursorCarried && selectionCarried && cursor.Names(selection.node.Get())) {
      s.cursor = NodePosition(s.selection.node, cursor.index);
      cursorCarried = true;
    }
  }
  s.flags = static_cast<uint8_t>((cursorShown ? UndoSnapshot::kCursorShown : 0) |
                                 (selectionShown && selectionCarried ? UndoSnapshot::kSelectionShown : 0) |
                                 UndoSnapshot::kValid);
  if (!selectionCarried) s.selection.Clear();
  if (cursorShown && !cursorCarried) s.cursor = NodePosition(copy, 0);
  s.SetMode(mode.Get());
}

void MathEditControl::SaveUndoStateAndRegister() {
  AppFrame* frame = CurrentAppFrame();
  const bool visible = (status & kUiVisible) != 0;
  if (frame && visible) frame->SetFocusObject(nullptr);
  SaveUndoState(undoSnapshot);
  if (frame && visible) RegisterWithFrame();
}

// An invalid snapshot leaves tree, mode and positions as they are; the layout and the
// notifications still run on the current state.
void MathEditControl::RestoreState(UndoSnapshot& s, bool restoreMode, bool notify) {
  if (s.IsValid()) {
    if (restoreMode && s.mode.Get()) {
      // A clone goes to the control, so the snapshot keeps its own mode object.
      auto* restored = static_cast<EditMode*>(s.mode->Clone());
      SetModeNow(restored);
    }
    root = s.root.Raw() ? s.root : NodeRef(new TextNode(MbString()));
    cursor = s.cursor.node.Raw() ? s.cursor : NodePosition(root, 0);
    selection = s.selection;
    cursorShown = (s.flags & UndoSnapshot::kCursorShown) != 0;
    selectionShown = (s.flags & UndoSnapshot::kSelectionShown) != 0 && selection.node.Raw();
    {
      // The restored tree is the control's own from here on: the snapshot
      // keeps a copy of its own.
      NodeRef keep = root;
      root = PrepareNode(root);
      // PrepareNode may hand back another root. Positions that named the old one move to the new
      // root with their indexes unchanged.
      if (cursor.Names(keep.Get()) && !cursor.Names(root.Get())) cursor = NodePosition(root, cursor.index);
      if (selection.Names(keep.Get()) && !selection.Names(root.Get()))
        selection = NodeSelection::Unsorted(root.Get(), selection.start, selection.end);
    }
    if (!IsMultiLine()) {
      const NodeRef old = root;
      NodePosition at = cursor;
      root = root->ConvertText(&at, 0);
      cursor = at;
      if (root.Get() != old.Get()) PositionsFollowRoot(old.Get());
    }
    if (selectionShown) {
      const NodePosition start = selection.StartPosition(), end = selection.EndPosition();
      // selectionEnd is the end away from the cursor: for a selection from 3 to 7 it is 7 with the
      // cursor at 3, and 3 with the cursor at 7.
      selectionEnd = cursor == start ? end : start;
    }
  }
  ApplyDisplayMode();
  if (IsMultiLine() && wrapWidth > 0) Wrap();
  Relayout();
  Invalidate(root->bounds);
  if (notify) {
    SetPendingFont(0);
    UpdateSize(true);
    NotifyChanged();
  }
  if (selectionShown) NotifySelectionEnd(0);
  if (cursorShown) NotifyCursorMoved(0);
}

// Swaps the present state with the snapshot, so a second Undo brings back what the first one
// replaced. The present state is saved into a local first, since writing it straight into
// undoSnapshot would destroy the state about to be restored.
void MathEditControl::Undo() {
  if (!undoSnapshot.IsValid()) return;
  UiScreen* s = (status & kUiVisible) ? UiGetScreen() : nullptr;
  if (s) s->BeginDraw(this);
  if (!(status & kUiFocusChain)) UiSetFocus(this);
  // The state as it is goes into the snapshot; the highlight or caret on the
  // screen goes away first.
  const bool shownCursor = cursorShown, shownSelection = selectionShown;
  HideCursor();
  // SaveUndoState reads both flags to decide what to carry over, so they must hold their values
  // from before HideCursor.
  cursorShown = shownCursor;
  selectionShown = shownSelection;
  UndoSnapshot current;
  SaveUndoState(current);
  RestoreState(undoSnapshot, true, true);
  undoSnapshot.TakeFrom(current);
  // The mode that came back with the snapshot is checked here: an inactive one gives way to typing
  // with the caret taken, and a pen selection to selecting or typing, depending on whether a
  // selection is shown.
  if (EditMode* m = CurrentMode()) {
    if (m->Kind() == EditMode::kInactive) {
      TakeCaret(this);
      SetModeNow(new EditMode(EditMode::kTyping, 0, 0));
      BeginEditing();
    } else if (m->Kind() == EditMode::kPenSelecting) {
      SetModeNow(new EditMode(selectionShown ? EditMode::kSelecting : EditMode::kTyping, 0, 0));
    }
  }
  Invalidate(root->bounds);
  Redraw();
  if (s) s->EndDraw();
}
