// MathEditField (type 80): the one-line edit control for two-dimensional
// math. It shares the math edit control's vocabulary (a root, a cursor, a
// selection, a one-step undo snapshot, content limits, the template keys and
// the clipboard) but keeps one line only, scrolls sideways by auto-scroll
// while the pen drags past its parent's edge, and lets the pen drag a
// selection out of one field and drop it into another. Its input goes to an
// exchangeable mode object: FieldTyping, FieldSelecting, FieldPenSelecting or
// FieldInactive.
#pragma once

#include <cstdint>
#include <vector>

#include "math2d/edit/focus_control.h"
#include "math2d/math_services.h"
#include "math2d/nodes/math_node.h"
#include "ui/input_control.h"
#include "ui/ui_window.h"

class MathEditField;
class TemplateFactory;
class ClipItem;

// What the four modes share: the field they serve, and the retirement that
// stops a running auto-scroll and gives up the field's input capture.
class FieldMode : public InputMode {
 public:
  MathEditField* Field() const;
  // The destructor's work, done once: auto-scroll stopped, the field popped
  // from the input owners, the target forgotten.
  void Detach();
};

// Kind 0: characters and keys edit; the pen sets the cursor, selects by
// dragging, or starts dragging the selection.
class FieldTyping : public FieldMode {
 public:
  explicit FieldTyping(bool penSelecting = false) : penSelecting(penSelecting) {}
  ~FieldTyping() override { Detach(); }
  int16_t Kind() const override { return 0; }
  void OnPenDown(const InputRecord& in) override;
  void OnPenUp(const InputRecord& in) override;
  void OnPenMove(const InputRecord& in) override;
  void OnDragEnter(const InputRecord& in) override;
  void OnDragLeave(const InputRecord& in) override;
  int OnChar(const InputRecord& in) override;
  int OnKey(const InputRecord& in) override;
  InputMode* Clone() const override { return new FieldTyping(penSelecting); }

  bool penSelecting = false;
};

// Kind 1: a key arrived while a selection was shown: left and right extend
// it; anything else acts as in FieldTyping and returns to it.
class FieldSelecting : public FieldMode {
 public:
  explicit FieldSelecting(bool penSelecting = false) : penSelecting(penSelecting) {}
  ~FieldSelecting() override { Detach(); }
  int16_t Kind() const override { return 1; }
  void OnPenDown(const InputRecord& in) override;
  void OnPenUp(const InputRecord& in) override;
  void OnPenMove(const InputRecord& in) override;
  int OnChar(const InputRecord& in) override;
  int OnKey(const InputRecord& in) override;
  // A selecting mode is saved as a typing one.
  InputMode* Clone() const override { return new FieldTyping(penSelecting); }

  bool penSelecting = false;

 private:
  template <typename Fn>
  int AsTyping(Fn fn);
  void BackToTyping(bool afterPenDown);
};

// Kind 2: the pen went down inside the selection; the field is the drag
// source and the pen's release drops the selection where it is.
class FieldPenSelecting : public FieldMode {
 public:
  int16_t Kind() const override { return 2; }
  void OnPenUp(const InputRecord& in) override;
  void OnPenMove(const InputRecord& in) override;
  void OnDragLeave(const InputRecord& in) override;
  void OnDragRequest(void* request) override;
  InputMode* Clone() const override { return new FieldPenSelecting(); }
};

// Kind 3: no focus: characters and keys are ignored; a selection dragged in
// from another field can be dropped.
class FieldInactive : public FieldMode {
 public:
  FieldInactive(bool firstFlag = true, bool dropping = false) : firstFlag(firstFlag), dropping(dropping) {}
  ~FieldInactive() override { Detach(); }
  int16_t Kind() const override { return 3; }
  // A tap asks for the focus; the typing mode that comes with it takes the tap.
  void OnPenDown(const InputRecord& in) override;
  void OnPenUp(const InputRecord& in) override;
  void OnPenMove(const InputRecord& in) override;
  void OnDragEnter(const InputRecord& in) override;
  void OnDragLeave(const InputRecord& in) override;
  InputMode* Clone() const override { return new FieldInactive(firstFlag, dropping); }

  bool firstFlag = true;
  bool dropping = false;
};

// The state Undo swaps in: a deep copy of the tree with the cursor, the
// selection and a clone of the mode carried over.
class FieldUndoSnapshot {
 public:
  static constexpr uint8_t kCursorShown = 0x01;
  static constexpr uint8_t kSelectionShown = 0x02;
  static constexpr uint8_t kValid = 0x04;

  FieldUndoSnapshot() = default;
  FieldUndoSnapshot(const FieldUndoSnapshot& other) { *this = other; }
  FieldUndoSnapshot& operator=(const FieldUndoSnapshot& other);
  virtual ~FieldUndoSnapshot() { Clear(); }
  // Applies the snapshot to field, with its mode, in one screen update.
  virtual void Restore(MathEditField* field);
  virtual FieldUndoSnapshot* Clone() const { return new FieldUndoSnapshot(*this); }

  bool IsValid() const { return (flags & kValid) != 0; }
  void Clear();
  // Holds mode (owned); the old one is deleted.
  void SetMode(InputMode* m);
  // Moves the other snapshot's contents here, leaving it empty.
  void TakeFrom(FieldUndoSnapshot& other);

  InputMode* mode = nullptr;
  NodeRef root;
  NodePosition cursor;
  NodeSelection selection;
  uint8_t flags = 0;
};

// The field's cursor and selection end, by the visiting numbers of their
// nodes, handed out for message 51 and put back when a modal run ends.
class FieldCursorState : public ModalResult {
 public:
  explicit FieldCursorState(MathEditField* field);
  void Restore() override { Apply(); }
  void Apply();
  FieldCursorState* Clone() const { return new FieldCursorState(*this); }

  MathEditField* field = nullptr;
  int32_t cursorOrdinal = -1;
  int16_t cursorIndex = 0;
  int32_t endOrdinal = -1;
  int16_t endIndex = 0;
  bool hadSelection = false;
};

// One change of the tree, run by MathEditField::Perform.
class FieldEditOperation {
 public:
  explicit FieldEditOperation(MathEditField* field) : field_(field) {}
  virtual ~FieldEditOperation() = default;
  // Deletes a shown selection, then runs the step (only with a cursor when
  // there was no selection); true when the step ran.
  virtual bool Apply();
  virtual void Step(NodeRef& root) = 0;

 protected:
  MathEditField* field_;
};

class FieldInsertTextOp : public FieldEditOperation {
 public:
  FieldInsertTextOp(MathEditField* field, const MbString& text) : FieldEditOperation(field), text_(text) {}
  void Step(NodeRef& root) override;

 private:
  MbString text_;
};

class FieldInsertNodeOp : public FieldEditOperation {
 public:
  FieldInsertNodeOp(MathEditField* field, const NodeRef& node) : FieldEditOperation(field), node_(node) {}
  void Step(NodeRef& root) override;

 private:
  NodeRef node_;
};

// Puts one text before and one after the shown selection; the cursor stays.
class FieldWrapSelectionOp : public FieldEditOperation {
 public:
  FieldWrapSelectionOp(MathEditField* field, const MbString& before, const MbString& after)
      : FieldEditOperation(field), before_(before), after_(after) {}
  bool Apply() override;
  void Step(NodeRef&) override {}

 private:
  MbString before_;
  MbString after_;
};

class MathEditField : public ModeInputControl, public FrameRunTarget {
 public:
  static constexpr uint8_t kType = 80;
  // options
  static constexpr uint8_t kAutoSize = 0x01;
  static constexpr uint8_t kReadOnly = 0x02;
  static constexpr uint8_t kCreatedEditable = 0x04;
  static constexpr uint8_t kScrollLeft = 0x08;
  static constexpr uint8_t kScrollRight = 0x10;
  static constexpr uint8_t kScrollSelects = 0x20;
  static constexpr uint8_t kNoRoot = 0x40;
  static constexpr uint8_t kAllSelected = 0x80;
  static constexpr uint16_t kAutoScrollTimer = 2;
  // The largest drawable width or height of an expression, in pixels.
  static constexpr int32_t kDrawableLimit = 32757;

  MathEditField(const UiRect& bounds, bool autoSize, int16_t id, bool readOnly, int16_t maxNodes, int16_t maxItems);
  ~MathEditField() override;

  // --- toolkit -------------------------------------------------------------
  int16_t Message(UiMessage& message) override;
  void Draw() override;
  int16_t OnKeyMessage(UiMessage& message) override;
  virtual int KeyToInput(const UiMessage& message);
  int DispatchInput(const InputRecord& input) override;
  // The template keys: 1 for a known code (the template inserted), else 0.
  virtual int OnCommand(const InputRecord& input);
  virtual void EndEditing();
  virtual void BeginEditing();
  virtual void DropAtPoint(const UiPoint& point);
  virtual bool ConvertDropItem(const ClipItem* item, NodeRef* out);
  virtual void NotifyChanged();

  // --- the frame's undo client ----------------------------------------------
  void Run() override { Undo(); }
  bool IsInUse() const override { return true; }
  void Released() override { ForgetUndo(); }
  void ForgetUndo() { undoSnapshot.Clear(); }
  void RegisterWithFrame() { Register(); }

  // --- modes ------------------------------------------------------------------
  // Makes m the current mode at once; a mode that is running its handler is
  // retired and deleted when the handler has returned.
  void SetModeNow(InputMode* m);
  void SetModePending(InputMode* m) { SetPendingMode(m); }
  void CommitPending();
  int16_t ModeKind() const { return Mode() ? Mode()->Kind() : -1; }

  // --- content ------------------------------------------------------------------
  void CreateEmptyRoot();
  NodeRef GetExpression() const { return root; }
  void GetText(MbString* out, bool selectionOnly);
  void GetResultText(MbString* out, bool selectionOnly);
  bool SetExpression(const NodeRef& tree);
  bool SetText(const MbString& text);
  bool HasContent() const { return root.Raw() && Mode(); }
  bool CheckLimits(const NodeRef& tree, bool raise);
  bool CheckLimitsAndRevert();
  void SetReadOnly(bool on);
  void SetEditableDisplay(bool on);
  bool IsEditable() const { return !(options & kReadOnly); }
  int TextDisplayMode() const;
  void ApplyDisplayMode(bool deep);

  // --- layout and notification ---------------------------------------------------
  void Relayout();
  int UpdateSize(bool redraw);
  void AfterChange();
  void NotifyCursorMoved(int flag);
  void NotifySelectionEnd(int flag);
  void NotifyEdge(int key);
  UiPoint ToScreen(const UiPoint& p) const;
  // The caret rectangle in screen coordinates: the selection end's when a
  // selection is shown, else the cursor's, as wide as the caret.
  UiRect CaretRect() const;
  void Invalidate(const UiRect& clientArea);
  void Redraw();
  // Inverts a box (client coordinates) on the screen, inside a screen
  // update of its own unless the caller is inside one.
  void InvertBox(const UiRect& box, bool inUpdate);

  // --- cursor, caret and selection ------------------------------------------------
  void SetCursor(const NodePosition& pos);
  void SetCursorAndNotify(const NodePosition& pos);
  void SetCursorAtPoint(const UiPoint& clientPoint);
  void SetCursorAtClientPoint(const UiPoint& screenPoint);
  void SetCursorAtTextOffset(int16_t offset, bool countBytes);
  void ShowCaret();
  void HideCaret();
  void HideCursor();
  void SelectTo(const NodePosition& end);
  void UpdateSelectionBox();
  // Removes the selection's inversion from the screen (the flags kept).
  void UnshowSelection();
  void SelectAll();
  bool ExtendSelection(int direction);
  void ExtendSelectionToPoint(const UiPoint& p);
  void CollapseSelection(int key);
  void CursorToStart(bool notify);
  void CursorToEnd(bool notify);
  void MoveCaretToPoint(const UiPoint& p);

  // --- editing ---------------------------------------------------------------------
  void RememberForUndo();
  void Perform(FieldEditOperation& op);
  void InsertText(const MbString& text);
  void InsertChar(int code);
  void InsertNode(const NodeRef& node);
  void WrapSelection(const MbString& before, const MbString& after);
  void InsertTemplate(TemplateFactory& factory);
  void DeleteSelection();
  void Backspace();
  void DeleteForward();
  void DeleteStep(const NodePosition& from, const NodePosition& to, int direction);
  void Cut();
  void Copy();
  bool Paste();
  void Clear();
  void InsertNodeAtCursor(const NodeRef& node);
  void PasteIntoGrid(MathNode* target, MathNode* source, int32_t row, int32_t column);
  void CopySelectionToItem(ClipItem** slot);
  bool DragReceive(NodeRef* out);
  NodeRef TakeTail();
  bool UsesLargeFont();
  void ToggleTextFont();

  // --- keys ------------------------------------------------------------------------
  int OnKey(int key);
  void MoveLeft();
  void MoveRight();
  void MoveUp();
  void MoveDown();

  // --- undo ------------------------------------------------------------------------
  void SaveUndoState(FieldUndoSnapshot* s);
  void RestoreState(FieldUndoSnapshot& s, bool withMode, bool notify);
  void Undo();

  // --- auto-scroll -------------------------------------------------------------------
  bool CheckAutoScroll(const UiPoint& clientPoint, bool selecting);
  void StartAutoScroll(int key, bool selecting);
  void StopAutoScroll();
  void AutoScrollStep();
  bool AutoScrolling() const { return (options & (kScrollLeft | kScrollRight)) != 0; }

  // --- input owners ------------------------------------------------------------------
  void BecomeInputOwner();
  void LeaveInputOwners();

  FieldUndoSnapshot undoSnapshot;
  uint8_t options = 0;
  bool cursorShown = false;
  bool selectionShown = false;
  NodeRef root;
  NodePosition cursor;
  NodePosition selectionEnd;
  NodeSelection selection;
  UiLine caretLine;
  UiRect selectionBox;
  int16_t maxNodes = -1;
  int16_t maxItems = -1;
  CaretUse caretUse;

 private:
  int dispatchDepth_ = 0;
  std::vector<InputMode*> retired_;
  bool selectionInverted_ = false;
  UiRect invertedBox_;
};
