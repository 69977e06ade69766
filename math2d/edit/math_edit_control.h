// MathEditControl (type 88): the control in which the applications show and
// edit one expression as a tree of math nodes: the root, a cursor, an
// optional selection, a one-step undo snapshot, content limits and an edit
// mode object that receives the input. It lays the tree out, draws it, keeps
// its size in step with the content when asked, and tells its parent about
// cursor, selection, size and focus changes. Every change passes through one
// transaction (ApplyEdit): undo snapshot, change, limits, relayout,
// notification, one redraw.
#pragma once

#include "ui/ui_window.h"

#include <cstdint>
#include <memory>

#include "math2d/edit/focus_control.h"
#include "math2d/math_services.h"
#include "math2d/nodes/math_node.h"
#include "ui/command_object.h"
#include "ui/input_control.h"

class MathEditControl;
class TemplateFactory;
class ClipItem;

// The edit modes: Typing, Selecting, PenSelecting and Inactive, told apart by
// Kind. Each keeps two bytes: tracking (the pen went down in this control and
// the mode follows it) and grabbed (the pen holds the selection, or, in
// Inactive, pen moves drag the cursor).
class EditMode : public CommandObject {
 public:
  static constexpr uint16_t kTyping = 0;
  static constexpr uint16_t kSelecting = 1;
  static constexpr uint16_t kPenSelecting = 2;
  static constexpr uint16_t kInactive = 3;

  EditMode(uint16_t kind, uint8_t tracking, uint8_t grabbed) : kind_(kind), tracking(tracking), grabbed(grabbed) {}
  EditMode(const EditMode& other) = default;
  // Stops a running auto-scroll and gives up the control's input capture
  // (Typing and Selecting only while nothing is grabbed).
  ~EditMode() override;

  uint16_t Kind() const override { return kind_; }
  MathEditControl* Control() const;

  void OnPenDown(const InputRecord& input);
  void OnPenUp(const InputRecord& input);
  void OnPenMove(const InputRecord& input);
  void OnPenEnter(const InputRecord& input);
  void OnPenLeave(const InputRecord& input);
  void OnDragRequest(void* request);
  int OnChar(const InputRecord& input);
  int OnKey(const InputRecord& input);
  // A copy of the same kind with the same bytes; a Selecting mode copies as
  // a Typing mode.
  CommandObject* Clone() const override;

  uint16_t kind_;
  uint8_t tracking = 0;
  uint8_t grabbed = 0;

 private:
  void ReturnToTyping(uint8_t tracking);
};

// The saved state of a control: a deep copy of its tree with the cursor,
// selection and mode carried over.
class UndoSnapshot {
 public:
  static constexpr uint8_t kCursorShown = 0x01;
  static constexpr uint8_t kSelectionShown = 0x02;
  static constexpr uint8_t kValid = 0x04;

  UndoSnapshot() = default;
  UndoSnapshot(const UndoSnapshot&) = delete;
  UndoSnapshot& operator=(const UndoSnapshot&) = delete;
  ~UndoSnapshot() { Clear(); }

  // Invalidates the mode's control, restores the state with its mode and
  // draws it, in one screen update.
  void Restore();
  // Lets the mode go (its target cleared) and holds mode, a private copy
  // when it is shared.
  void SetMode(CommandObject* mode);
  bool IsUsable() const { return root.Raw() && mode.Get(); }
  bool IsValid() const { return (flags & kValid) != 0; }
  void Clear();
  // Moves the other snapshot's contents here, leaving it empty.
  void TakeFrom(UndoSnapshot& other);

  CommandRef mode;
  NodeRef root;
  NodePosition cursor;
  NodeSelection selection;
  uint8_t flags = 0;
};

// A copy of a control's cursor, selection end and pending font, by the
// visiting numbers of the nodes, handed out for message 51.
class CursorMemento : public ModalResult {
 public:
  explicit CursorMemento(MathEditControl* control);
  // Puts the cursor and selection back (only while the control is visible).
  void Restore() override;
  CursorMemento* Clone() const { return new CursorMemento(*this); }

  MathEditControl* control = nullptr;
  int32_t cursorNode = -1;
  int16_t cursorIndex = 0;
  bool hadSelection = false;
  int32_t endNode = -1;
  int16_t endIndex = 0;
  uint8_t pendingFont = 0;
};

// One change of the tree, run by ApplyEdit.
class EditOperation {
 public:
  virtual ~EditOperation() = default;
  // Prepares the change (the common begin deletes a shown selection) and
  // applies it; false when nothing changed.
  virtual bool Begin(MathEditControl& control);
  virtual bool Apply(NodeRef& root) = 0;

 protected:
  MathEditControl* control_ = nullptr;
};

class MathEditControl : public InputControl, public FrameRunTarget {
 public:
  static constexpr uint8_t kType = 88;
  // options
  static constexpr uint8_t kAutoSize = 0x01;
  static constexpr uint8_t kReadOnly = 0x02;
  static constexpr uint8_t kCreatedEditable = 0x04;
  static constexpr uint8_t kScrollLeft = 0x08;
  static constexpr uint8_t kScrollRight = 0x10;
  static constexpr uint8_t kScrollSelects = 0x20;
  static constexpr uint8_t kAllSelected = 0x80;
  // state
  static constexpr uint8_t kMultiLine = 0x01;
  static constexpr uint8_t kKeepTextFonts = 0x02;
  static constexpr uint8_t kEchoAnswer = 0x04;
  static constexpr uint8_t kPendingFontMask = 0x18;
  static constexpr int kPendingFontShift = 3;
  // The largest drawable size of an expression, in pixels.
  static constexpr int32_t kDrawableLimit = 32757;
  static constexpr uint16_t kAutoScrollTimer = 2;

  MathEditControl(const UiRect& bounds, bool autoSize, int16_t id, bool readOnly, int lineMode, int16_t maxNodes,
                  int16_t maxItems);
  ~MathEditControl() override;

  // --- toolkit ------------------------------------------------------------
  int16_t Message(UiMessage& message) override;
  void Draw() override;
  int KeyToInput(const UiMessage& message) override;
  int DispatchInput(const InputRecord& input) override;
  void OnInputPenDown(const InputRecord& input) override;
  void OnInputPenUp(const InputRecord& input) override;
  void OnInputPenMove(const InputRecord& input) override;
  int OnChar(const InputRecord& input) override;
  int OnKey(const InputRecord& input) override;
  virtual void EndEditing();
  virtual void BeginEditing();
  // Drops are the transfer of expressions between controls; a control
  // without them keeps its state.
  virtual void DropAtPoint(const UiPoint& point);
  virtual void NotifyChanged();

  // --- the frame's undo client ----------------------------------------------
  void Run() override { Undo(); }
  bool IsInUse() const override { return true; }
  void Released() override { ForgetUndo(); }
  void ForgetUndo();

  // --- state ------------------------------------------------------------------
  NodeRef GetExpression() const { return root; }
  void SetCursor(const NodePosition& pos);
  void SetCursorAndNotify(const NodePosition& pos);
  void SetCursorAtPoint(const UiPoint& point);
  void SetCursorAtPointSelect(const UiPoint& point);
  void HideCursor();
  void ShowCursorGlyph();
  void HideCursorGlyph();
  void SelectTo(const NodePosition& end);
  void SelectAll();
  bool HasContent() const { return root.Raw() && mode.Get(); }
  bool SetReadOnly(bool on);
  bool SetEditableDisplay(bool on);
  void SetWrapWidth(int16_t width);
  void Relayout();
  void UpdateSize(bool redraw);
  void RefreshNumbers(bool redraw);
  bool IsAllSelected() const;
  int TextDisplayMode() const;
  void ApplyDisplayMode();
  void NotifyCursorMoved(int flag);
  void NotifySelectionEnd(int flag);
  void StartAutoScroll(int key, bool selecting);
  void StopAutoScroll();
  // The caret rectangle (client coordinates) of the selection end or cursor.
  UiRect CaretRect() const;
  bool IsEditable() const { return !(options & kReadOnly); }
  // Whether the user's edits reach the tree. A result display (editing display off) is a
  // display like a read-only control: the pen and the arrow keys move and select in it and
  // its selection can be copied or dragged out, but typing, deleting, templates, pasting,
  // dropping and font changes leave it as it is. The owner's own setters still fill it.
  bool AcceptsEdits() const { return (options & (kReadOnly | kCreatedEditable)) == kCreatedEditable; }
  bool IsMultiLine() const { return (state & kMultiLine) != 0; }
  uint8_t PendingFont() const { return (state & kPendingFontMask) >> kPendingFontShift; }
  void SetPendingFont(uint8_t font);
  EditMode* CurrentMode() const { return static_cast<EditMode*>(mode.Get()); }
  // Makes a new mode current at once, or pending for the next input.
  void SetModeNow(EditMode* newMode);
  void SetModePending(EditMode* newMode);
  // Invalidates and draws the control when it is visible.
  void Redraw();
  void Invalidate(const UiRect& clientArea);
  // Point in client coordinates to screen coordinates.
  UiPoint ToScreen(const UiPoint& p) const;

  // --- editing (math_edit_input.cpp) -----------------------------------------
  int KeyAction(int code);
  void MoveCursorKey(int direction, int code);
  bool ExtendSelection(int direction);
  void InsertChar(int code);
  void InsertText(const MbString& text);
  void InsertNode(const NodeRef& node);
  void InsertNodeKeepCursor(const NodeRef& node);
  void InsertNodeAtEdge(const NodeRef& node, bool atStart);
  void InsertTextAtEdge(const MbString& text, bool atStart);
  void WrapSelection(const MbString& prefix, const MbString& suffix);
  NodeRef PrepareNode(const NodeRef& node);
  void DeleteSelection(int how);
  void DeleteSelectionOnly() { DeleteSelection(0); }
  void ResetModeAfterDelete();
  void ClearField();
  void SelectToPoint(const UiPoint& point);
  void MoveCursorToPoint(const UiPoint& point);
  void UpdateSelectionDisplay();
  void DrawSelection(bool inUpdate);
  const UiFont* FontAtCursor();
  bool IsAlternateFont();
  void CollapseSelection(int key);
  void ApplyFontToSelection(const UiFont* font);
  void ToggleFont();
  void SetSelectionFont(const UiFont* font);
  void ApplyEdit(EditOperation& op);
  // True when the tree breaks the content limits (the change is refused).
  bool CheckLimits();
  // True when the tree cannot be drawn (the change is refused).
  bool CheckDrawable();
  void AfterEdit();
  void Wrap();
  void Unwrap();
  void Backspace();
  void DeleteForward();
  void DeleteBetween(const NodePosition& from, const NodePosition& to, int direction);
  // Backspace and Delete with a selection shown: the selection goes, the cursor at its place.
  void DeleteShownSelection();
  void CursorToStart();
  void CursorToEnd();
  // Sends a key the control does not use to its parent (message 31).
  void KeyToParent(int code, bool withCaret);
  // The auto-scroll check of pen moves while the control holds the input.
  bool AutoScrollCheck(const UiPoint& clientPoint, bool selecting);
  void AutoScrollStep();

  // --- template commands (math_edit_commands.cpp) ----------------------------
  // The template keys: builds the template of a known code around the
  // selection (or an empty slot) and answers 1; any other code answers 0
  // and goes on to the parent.
  int OnCommand(const InputRecord& input) override;
  // One template insertion: undo state, the factory's content from the
  // selection, the node at the cursor, limits, message 59 to the parent.
  void InsertTemplate(TemplateFactory& factory);
  // Texts at row level take their font from the control; texts inside a
  // template are always in the plain text font.
  void NormaliseFonts(MathNode* tree) const;

  // --- expressions and text in and out, clipboard, drops (math_edit_transfer.cpp)
  // Replaces the whole expression; false, the control unchanged, for a null
  // tree, one over the limits (unless raiseLimits lifts them to its counts)
  // or one too large to draw.
  bool SetExpression(const NodeRef& expr, bool raiseLimits);
  bool CheckLimitsFor(const NodeRef& expr, bool raiseLimits);
  // The whole text as one unparsed text node.
  bool SetText(const MbString& text, bool raiseLimits);
  // The text read by the engine into a tree; false when none results.
  bool SetExpressionFromText(const char* text, bool raiseLimits, int flag);
  // The command text; the shown selection wrapped in select( ) when asked.
  void GetText(MbString* out, bool markSelection);
  // The command text as the engine prints it back.
  void GetResultText(MbString* out, bool markSelection);
  void SetCursorAtTextOffset(int offset, bool countBytes);
  // Copies of the root's items before, in and after the shown selection of
  // the root or else the cursor's line; false without one.
  bool SplitAtSelection(NodeRef* before, NodeRef* middle, NodeRef* after, bool fromRight);
  void CopySelection();
  void Cut();
  NodeRef CutToEnd();
  bool PasteClipItem();
  bool PasteNode(const NodeRef& node);
  void PasteTree(NodeRef node);
  // Cell-wise copy of source into target from (startRow, startColumn); with
  // no target a bracketed copy of the source goes in as a tree.
  void PasteCells(MathNode* target, MathNode* source, int32_t startRow, int32_t startColumn);
  bool DragReceive(NodeRef* out);
  bool ConvertDropItem(const ClipItem* item, NodeRef* out);
  bool ConvertDropItemPlain(const ClipItem* item, int format, NodeRef* out);
  // A tree holding a matrix goes inside a matrix only as cells.
  bool CanDropHere(const NodeRef& tree);

  // --- undo (math_edit_undo.cpp) -------------------------------------------------
  void SaveUndoState(UndoSnapshot& s);
  void SaveUndoStateAndRegister();
  void RestoreState(UndoSnapshot& s, bool restoreMode, bool notify);
  void Undo();
  void RegisterWithFrame() { Register(); }

  CommandRef mode;
  CommandRef pendingMode;
  UndoSnapshot undoSnapshot;
  uint8_t options = 0;
  uint8_t state = 0;
  bool cursorShown = false;
  bool selectionShown = false;
  int16_t maxNodes = -1;
  int16_t maxItems = -1;
  int16_t wrapWidth = 0;
  NodeRef root;
  NodePosition cursor;
  NodePosition selectionEnd;
  NodeSelection selection;
  UiLine caretLine;
  CaretUse caretUse;

 private:
  void PositionsFollowRoot(MathNode* oldRoot);
  // Calls the current mode's handler with the mode held for the call.
  template <typename Fn>
  auto WithMode(Fn fn);
};

// The template keys of both edit controls (the codes 3862 to 3880 and 3890
// to 3899): the factory of a code's template, null for any other code.
std::unique_ptr<TemplateFactory> TemplateFactoryForCode(int code);

// GetText of a control given by pointer (empty for none).
void MathEditControlGetText(MathEditControl* control, MbString* out);

// The records an edit can be: typed text, a node, and both at a position.
class InsertTextOp : public EditOperation {
 public:
  InsertTextOp(const MbString& text, bool joinLines) : text_(text), joinLines_(joinLines) {}
  bool Apply(NodeRef& root) override;

 private:
  MbString text_;
  bool joinLines_;
};

class InsertNodeOp : public EditOperation {
 public:
  InsertNodeOp(const NodeRef& node, bool keepCursor) : node_(node), keepCursor_(keepCursor) {}
  bool Apply(NodeRef& root) override;

 private:
  NodeRef node_;
  bool keepCursor_;
};

class InsertNodeAtOp : public EditOperation {
 public:
  InsertNodeAtOp(const NodeRef& node, const NodePosition& position) : node_(node), position_(position) {}
  bool Begin(MathEditControl& control) override;
  bool Apply(NodeRef& root) override;

 private:
  NodeRef node_;
  NodePosition position_;
};

class InsertTextAtOp : public EditOperation {
 public:
  InsertTextAtOp(const MbString& text, const NodePosition& position) : text_(text), position_(position) {}
  bool Apply(NodeRef& root) override;

 private:
  MbString text_;
  NodePosition position_;
};

class WrapSelectionOp : public EditOperation {
 public:
  WrapSelectionOp(const MbString& prefix, const MbString& suffix) : prefix_(prefix), suffix_(suffix) {}
  bool Begin(MathEditControl& control) override;
  bool Apply(NodeRef&) override { return true; }

 private:
  MbString prefix_;
  MbString suffix_;
};
