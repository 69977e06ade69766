// The sheet: cells, rows, the pane, the commit and validation of a cell and
// the keyboard navigation between the rows' cells.
#include "apps/diffeq/diffeq_sheet.h"

#include "apps/graph/entry_text.h"
#include "cas/applayer/text_math.h"
#include "cas/core/expr_handle.h"
#include "math2d/edit/math_edit_box.h"
#include "math2d/edit/math_edit_control.h"
#include "math2d/math_services.h"
#include "math2d/nodes/math_node.h"
#include "storage/messages.h"
#include "storage/sys_services.h"
#include "ui/object_manager.h"
#include "ui/ui_controls.h"
#include "ui/ui_font.h"
#include "ui/ui_message.h"
#include "ui/ui_screen.h"

using namespace diffeq_sheet;

namespace {

// Builds an editable sheet out of nested windows: a pane holds rows, a row holds an optional check
// box and its cells, and a cell holds a label and a math edit field. Typing marks a cell as edited
// and reaches the row, which keeps its labels and tick in step; a commit evaluates the text, puts
// the result in the field and reports the outcome to the parent. A change of height climbs from
// cell to row to pane, and the pane then moves the rows below. The functions at the end move the
// focus by comparing screen positions one window level at a time.
constexpr int kLabelFont = 5;
constexpr int kTitleFont = 1;
constexpr int kTitleDrawFont = 6;
constexpr int kCheckWidth = 8;
constexpr int kCheckHeight = 7;
constexpr uint16_t kControlStyle = 0xA000;
constexpr uint16_t kTitleMessage = 1455;  // "Please enter a value"
// Free memory a commit asks for before it starts to evaluate.
constexpr uint32_t kCommitMemory = 51200;
// Size of the local arrays in which the pane gathers its rows; Rows() leaves out what does not
// fit.
constexpr int kMaxRows = 64;
constexpr uint16_t kFocusable = kUiCanFocus;

// Whether the rows from top to bottom lie wholly inside an object's clip: a text the pane's
// edge cuts through stays blank until it scrolls in whole, since half a name reads as another.
bool RowsInView(const UiObject* o, int top, int bottom) { return o->clipRect.top <= top && bottom <= o->clipRect.bottom; }

// A cell's label, drawn only while it is whole in view.
class SheetLabel : public UiTextButton {
 public:
  using UiTextButton::UiTextButton;
  void Draw() override {
    if (RowsInView(this, realRect.top, realRect.bottom)) UiTextButton::Draw();
  }
};

void Invalidate(const UiRect& rect) {
  if (UiScreen* s = UiGetScreen()) s->Invalidate(rect);
}

int16_t SendMessage(UiObject* to, UiObject* from, uint16_t type, uint16_t data) {
  // Without a target the answer is 0, which the validation reads as success. Delivery is direct:
  // the receiver has finished when this returns, unlike with a message pushed on the queue.
  if (!to) return 0;
  UiMessage m;
  m.type = type;
  m.data = data;
  m.source = from;
  m.target = to;
  return to->Message(m);
}

bool Focusable(const UiObject* o) {
  // Types 6 and 7 are the ones SheetEnsureVisible takes for a window's bars; they and hidden or
  // non-client objects are no stops for the keyboard.
  return o && (o->status & kFocusable) && !(o->status & kUiNonClient) && o->type != 7 && o->type != 6 &&
         (o->status & kUiVisible);
}

bool HoldsFocus(const UiObject* object) {
  ObjectManager* m = UiGetObjectManager();
  const UiObject* target = m ? m->GetInputTarget() : nullptr;
  // Climbs from the input target to the root, so an object counts as holding the focus when the
  // target is the object itself or anything inside it.
  for (const UiObject* o = target; o; o = o->parent)
    if (o == object) return true;
  return false;
}

// The child of object whose subtree holds the focus.
UiObject* FocusedChild(UiObject* object) {
  for (UiObject* c = object->firstChild; c; c = c->next)
    if (HoldsFocus(c)) return c;
  return nullptr;
}

}  // namespace

void DiffEqLetPendingRun() {
  // Queued messages are handled right here, so a caller must expect sizes, texts and the focus to
  // have changed afterwards.
  if (MessageQueue* q = UiGetMessageQueue()) q->ProcessPending();
}

// ---- the two helpers of the edit fields ---------------------------------------------

bool MathEditIsEmpty(const MathEditControl* control) {
  // A missing control counts as empty, which lets the callers pass on a field that was not
  // created.
  if (!control) return true;
  MbString text;
  MathEditControlGetText(const_cast<MathEditControl*>(control), &text);
  return text.ByteLength() == 0;
}

void MathEditScrollHome(MathEditWindow* window) {
  if (!window || !window->control) return;
  // Brings the control's top left corner back to that of the window's client area: a control at
  // -20 in a window starting at 4 moves by 24. The cursor then goes to the start as well.
  const int dx = window->clientRect.left - window->control->realRect.left;
  const int dy = window->clientRect.top - window->control->realRect.top;
  if (dx != 0 || dy != 0) window->control->MoveBy(dx, dy);
  window->control->CursorToStart();
}

// ---- DiffEqSheetCell ------------------------------------------------------------------

DiffEqSheetCell::DiffEqSheetCell(const UiRect& rect, int32_t row, const char* text0, const char* text)
    : UiWindow(rect, 0), label(text0 ? text0 : "") {
  type = kType;
  // Row 0 shares id 1 with the first row; the row object keeps a separate mark to tell them apart.
  id = static_cast<uint16_t>(row == 0 ? 1 : row);
  flags &= 0xF0;
  labelButton_ = new SheetLabel(rect.left + 2, rect.top, label.Text(), kLabelId, kControlStyle, kLabelFont);
  // The label is a button but must not be a stop for the keyboard, so it loses the focus bit.
  labelButton_->status &= static_cast<uint16_t>(~kFocusable);
  Add(labelButton_, false);
  // The height is a first value for one line; the layout later follows the height of the control.
  edit_ = new MathEditWindow(UiRect::Of(rect.left, rect.top, rect.right - 1, rect.top + 13), 0, kEditId, false, 0);
  if (edit_->control) {
    edit_->control->signalMask |= 0x100;
    if (text && *text) edit_->control->SetText(MbString(text), true);
  }
  Add(edit_, false);
  // Comes last because it measures both children and depends on whether the field has text.
  RefreshLabel();
}

MathEditControl* DiffEqSheetCell::EditField() const { return edit_ ? edit_->control : nullptr; }

MbString DiffEqSheetCell::Text() const {
  MbString text;
  MathEditControlGetText(EditField(), &text);
  return text;
}

void DiffEqSheetCell::SetSuffix(const char* text) {
  suffix = MbString(text ? text : "");
  RefreshLabel();
}

MbString DiffEqSheetCell::LabelText() const {
  // Puts together label, row number, suffix and a closing sign that shows whether the field is
  // filled. Label "y" with suffix "'" reads "y':" while empty and "y'=" once filled; with the
  // number of row 2 it reads "y2'=".
  MbString text = label;
  if (!(flags & kNoNumber)) text.Append(MbString::FromInt(RowNumber()));
  text.Append(suffix);
  text.Append(MbString(MathEditIsEmpty(EditField()) ? ":" : "="));
  return text;
}

void DiffEqSheetCell::RefreshLabel() {
  if (labelButton_) labelButton_->SetText(LabelText().Text());
  // The new text may be wider or narrower, so the field beside it has to be placed again.
  Remeasure();
}

void DiffEqSheetCell::Layout() {
  if (!labelButton_ || !edit_) return;
  const int labelWidth = UiTextWidthInFont(labelButton_->Text(), kLabelFont) + 1;
  const int labelHeight = LabelTextHeight();
  MathEditControl* control = EditField();
  const int editHeight = control ? control->realRect.Height() : 13;
  // Rects are inclusive: what is h rows tall ends h - 1 below its top (one more would grow
  // the label, and with it the cell and its row, on every layout).
  UiRect l = UiRect::Of(realRect.left + 2, realRect.top, realRect.left + 2 + labelWidth, realRect.top + labelHeight - 1);
  // The field begins in the label's last column and takes the rest of the cell.
  UiRect e = UiRect::Of(l.right, realRect.top, realRect.right - 1, realRect.top + editHeight - 1);
  // In a very narrow cell the label may reach past the right edge; the field then keeps one column
  // instead of turning inside out.
  if (e.right < e.left) e.right = e.left;
  // The label stands on the value's baseline (a fraction's label is level with its bar's
  // line of text, not with its middle); without an expression it is centred.
  const MathNode* value = control ? control->GetExpression().Get() : nullptr;
  if (value && value->bounds.bottom > value->bounds.top) {
    // Row of the expression's baseline, counted from the top of the control. With a client area 1
    // row down, a bottom of 10 and a descent of 2 it is 1 + 10 - 2 = 9; a label 8 rows tall moves
    // down by 9 - 7 = 2 and ends on that row.
    const int baseline = control->clientRect.top - control->realRect.top + value->bounds.bottom - value->Descent();
    l.Offset(0, baseline - (labelHeight - 1));
  } else {
    // With a field of 13 rows and a label of 8 the label moves down by 5 / 2 + 1 = 3.
    l.Offset(0, (editHeight - labelHeight) / 2 + 1);
  }
  const UiRect oldLabel = labelButton_->realRect, oldEdit = edit_->realRect;
  labelButton_->Resize(l);
  edit_->Resize(e);
  // The control may be left at another height than its window, so it is moved vertically to the
  // same top.
  if (control && control->realRect.top != e.top) control->MoveBy(0, e.top - control->realRect.top);
  // A label that grew or shrank (":" became "=" as the field filled) moves the field beside it:
  // what both showed where they stood is stale, and an invalidation alone is drawn by no one.
  if ((status & kUiVisible) && !(oldLabel == labelButton_->realRect && oldEdit == edit_->realRect)) PostRedraw();
}

int DiffEqSheetCell::LabelTextHeight() const {
  const UiFont* font = UiGetFont(kLabelFont);
  UiScreen* s = UiGetScreen();
  // Asks the screen for the height if there is one, then the font, and falls back to 8 so that the
  // layout works without either.
  return s && font ? s->TextHeight("A", font) : (font ? font->height : 8);
}

void DiffEqSheetCell::Remeasure() {
  MathEditControl* control = EditField();
  const int editHeight = control ? control->realRect.Height() : 13;
  const int labelHeight = labelButton_ ? LabelTextHeight() : 0;
  // The cell is as tall as the field, but at least one row taller than the label.
  const int height = editHeight > labelHeight + 1 ? editHeight : labelHeight + 1;
  // With the height unchanged the children are placed again and nothing is reported, so a mere
  // change of label does not make the row and the pane lay out everything anew.
  if (height == realRect.Height()) {
    Layout();
    return;
  }
  const UiRect old = realRect;
  UiRect r = realRect;
  // Both edges belong to the rectangle: 13 rows from top 20 end at 32.
  r.bottom = static_cast<int16_t>(r.top + height - 1);
  UiWindow::Resize(r);
  Layout();
  // Sent after the cell has its new size, because the row adds up the heights of its cells when it
  // hears this.
  SendToRow(kResized);
  if (UiScreen* s = UiGetScreen(); s && (status & kUiVisible)) {
    // Both areas are marked, since a cell that shrank would otherwise leave its old lower part on
    // the screen.
    s->Invalidate(old);
    s->Invalidate(realRect);
  }
}

void DiffEqSheetCell::Resize(const UiRect& rect) {
  UiWindow::Resize(rect);
  Layout();
}

void DiffEqSheetCell::Clear() {
  if (MathEditControl* control = EditField()) control->SetText(MbString(""), true);
  // The mark is dropped after the text is replaced, so a change signalled by SetText does not
  // leave the cell looking edited.
  flags &= static_cast<uint8_t>(~kEdited);
  RefreshLabel();
}

void DiffEqSheetCell::SendUp(uint16_t type, uint16_t data) { SendMessage(parent, this, type, data); }

void DiffEqSheetCell::SendToRow(uint16_t type) { SendMessage(parent, this, type, 0); }

bool DiffEqSheetCell::Commit(bool entered) {
  MathEditControl* control = EditField();
  const bool empty = MathEditIsEmpty(control);
  // A hidden cell is not evaluated and reports nothing: with an unfinished edit the answer is
  // false, otherwise it says whether the field has text.
  if (!(status & kUiVisible)) return (flags & kEdited) ? false : !empty;
  // Text that was not touched is not evaluated again. The parent still hears that the cell was
  // left, unless the field is empty.
  if (!(flags & kEdited)) {
    if (empty) return false;
    DiffEqLetPendingRun();
    SendUp(kCommittedUnchanged, 0);
    return true;
  }
  const MbString text = Text();
  // An emptied field is a result of its own: the parent gets a separate message and can erase the
  // stored value.
  if (text.ByteLength() == 0) {
    SendUp(kCommittedEmpty, 0);
    flags &= static_cast<uint8_t>(~kEdited);
    return false;
  }
  // Too little memory ends the commit with the edited mark still set, so a later commit evaluates
  // the same text.
  if (!MemHasFree(kCommitMemory)) return false;
  // No path returns between here and SysEndBusy, which keeps the two calls balanced.
  SysBeginBusy();
  NodeRef result;
  NodeRef errorNode;
  bool failed = false;
  if (flags & kNumeric) {
    DecimalNumber value;
    // A numeric cell replaces what was typed by the printed number, so an entered quotient shows
    // as its value.
    const int code = EvalTextToNumber(text.Text(), &value, 0);
    if (code == 0) {
      if (control) control->SetText(MbString::FromNumber(value), true);
    } else {
      failed = true;
      // The message box appears after Enter. A commit caused by the focus moving away fails
      // quietly, so the user is not stopped on the way to another cell.
      if (entered) CasShowErrorMessage(code);
    }
  } else {
    // The engine's box comes from here, only for Enter: shown by the conversion it would
    // replace the typed text by an empty node.
    int32_t info = 0, code = 0;
    NodeRef node = CasEvaluateToMathNode(text, true, false, true, &info, &code);
    if (code != 0) {
      failed = true;
      // The evaluation may return a node together with an error; it is kept aside and shown in the
      // field instead of a result.
      errorNode = node;
      if (entered) CasShowErrorMessage(code);
    } else {
      result = node;
    }
  }
  SysEndBusy();
  DiffEqLetPendingRun();
  if (failed) {
    if (errorNode.IsSet() && control) control->SetExpression(errorNode, true);
    flags &= static_cast<uint8_t>(~kEdited);
    RefreshLabel();
    // Failure and success use the same message; the data word tells them apart, 0 here and 1
    // below.
    SendUp(kCommitted, 0);
    return false;
  }
  if (result.IsSet() && control) control->SetExpression(result, true);
  // The result can be wider than the typed text and leave the field scrolled, so its beginning is
  // brought back into view.
  MathEditScrollHome(edit_);
  Invalidate(realRect);
  // Cleared after the field was rewritten, because a change signalled by the field itself would
  // set the mark again.
  flags &= static_cast<uint8_t>(~kEdited);
  RefreshLabel();
  SendUp(kCommitted, 1);
  DiffEqLetPendingRun();
  return true;
}

bool DiffEqSheetCell::Validate() {
  // A hidden cell fails the check without any message.
  if (!(status & kUiVisible)) return false;
  const MbString text = Text();
  if (text.ByteLength() == 0) {
    SysMessageBox box;
    box.title = MsgGetText(340);
    box.text = MsgGetText(kTitleMessage);
    SysShowMessageBox(box);
    return false;
  }
  int32_t info = 0, code = 0;
  // The evaluation serves as a test: on success its result is dropped and the field keeps the
  // typed text. On failure a returned node replaces the text and the error is shown.
  NodeRef node = CasEvaluateToMathNode(text, true, false, true, &info, &code);
  if (code != 0 || !node.IsSet()) {
    if (node.IsSet() && EditField()) EditField()->SetExpression(node, true);
    if (code != 0) CasShowErrorMessage(code);
    return false;
  }
  return true;
}

int16_t DiffEqSheetCell::Message(UiMessage& m) {
  switch (m.type) {
    case kParentResized: {
      // The base class adjusts the window first; the label and the field are then fitted to the
      // new rectangle.
      const int16_t used = UiWindow::Message(m);
      Layout();
      return used;
    }
    case kKey:
      if (SheetHandleKey(this, m)) return 0;
      break;
    case kFocusLeaves:
      // A quiet commit, after which the base class still gets the message.
      Commit(false);
      break;
    case kUiMsgFocusGained: {
      const int16_t used = UiWindow::Message(m);
      ObjectManager* om = UiGetObjectManager();
      // The cell has nothing to type into itself, so it passes the focus to its field, but only
      // while it is still the input target.
      if (om && om->GetInputTarget() == this && EditField()) UiSetFocus(EditField());
      return used;
    }
    case kResized: Remeasure(); return 0;
    case kChanged:
      // Signals from other sources go to the base class and do not mark the cell as edited.
      if (m.source == EditField()) {
        flags |= kEdited;
        RefreshLabel();
        if (!MathEditIsEmpty(EditField())) {
          Invalidate(realRect);
        } else {
          // Emptying any cell of a row unticks the row, not just emptying the first.
          SendToRow(kClearCheck);
          PostRedraw();
        }
        // The row hears of its first cell's changes too.
        if (parent) parent->Message(m);
        return 0;
      }
      break;
    case kCommitNow: Commit(true); return 0;
    case kEnter:
      // Marks the cell as edited even if nothing was typed, so that Enter evaluates the text
      // again.
      flags |= kEdited;
      // The row is ticked and the focus moves on after a successful commit alone; after an error
      // the user stays in the cell. The key goes to the row, which searches for the next field.
      if (Commit(true) && parent) {
        SendToRow(kSetCheck);
        UiMessage key;
        key.type = kKey;
        key.data = kKeyNext;
        key.source = this;
        key.target = parent;
        parent->Message(key);
      }
      return 0;
    default: break;
  }
  return UiWindow::Message(m);
}

// ---- DiffEqSheetRow ------------------------------------------------------------------

DiffEqSheetRow::DiffEqSheetRow(const UiRect& parentRect, const char*, int32_t row, int32_t)
    : UiWindow(UiRect::Of(parentRect.left, parentRect.top, parentRect.right, parentRect.top + kCheckHeight + 6), 0) {
  type = kType;
  id = static_cast<uint16_t>(row == 0 ? 1 : row);
  // The id of row 0 is stored as 1, so this mark is what keeps row 0 and row 1 distinct.
  zeroRow_ = row == 0 ? 1 : 0;
  checkBox_ = new UiCheckBox(UiRect::Of(realRect.left + 2, realRect.top + 1, realRect.left + 2 + kCheckWidth + 3,
                                        realRect.top + 1 + kCheckHeight + 3),
                             "", kCheckId, kControlStyle);
  Add(checkBox_, false);
}

DiffEqSheetRow::~DiffEqSheetRow() = default;

DiffEqSheetCell* DiffEqSheetRow::Cell(int32_t i) const {
  // Null stands for an index out of range as well as for a gap in the list; the loops below skip
  // both.
  return i >= 0 && i < cells_.Count() ? static_cast<DiffEqSheetCell*>(cells_.At(i)) : nullptr;
}

DiffEqSheetCell* DiffEqSheetRow::FirstCell() const {
  // The first cell present need not have index 0. It decides whether the row may be ticked.
  for (int32_t i = 0; i < cells_.Count(); ++i)
    if (DiffEqSheetCell* c = Cell(i)) return c;
  return nullptr;
}

UiObject* DiffEqSheetRow::FocusTarget() {
  DiffEqSheetCell* first = FirstCell();
  UiObject* field = first ? first->EditField() : nullptr;
  if (!field || !(field->status & kUiCanFocus)) return UiWindow::FocusTarget();
  // Null when the field is already in the focus chain, so the row does not hand out the same
  // target again.
  return (field->status & kUiFocusChain) ? nullptr : field;
}

int32_t DiffEqSheetRow::IndexOfCell(const DiffEqSheetCell* cell) const {
  for (int32_t i = 0; i < cells_.Count(); ++i)
    if (Cell(i) == cell) return i;
  return -1;
}

UiRect DiffEqSheetRow::CellRect(int32_t i) const {
  // For an index without a cell the row's client area serves as the starting rectangle; the layout
  // narrows it down later.
  if (DiffEqSheetCell* c = Cell(i)) return c->realRect;
  return clientRect;
}

void DiffEqSheetRow::SetCell(int32_t index, DiffEqSheetCell* cell) {
  if (index < 0) return;
  if (DiffEqSheetCell* old = Cell(index)) {
    // The slot is emptied before the old cell is destroyed, so the list does not point at a dying
    // object if a message arrives meanwhile.
    cells_.SetAt(index, nullptr);
    Destroy(old);
  }
  cells_.SetAtGrow(index, cell);
}

DiffEqSheetCell* DiffEqSheetRow::AddCell(int32_t index, const char* label, const char* suffix, const char* text,
                                         bool noNumber, bool numeric) {
  auto* cell = new DiffEqSheetCell(CellRect(index), Number(), label, text);
  // The flags go in before SetSuffix, because that call rebuilds the label and needs to know
  // whether to add the number.
  if (noNumber) cell->flags |= DiffEqSheetCell::kNoNumber;
  if (numeric) cell->flags |= DiffEqSheetCell::kNumeric;
  cell->SetSuffix(suffix);
  SetCell(index, cell);
  Add(cell, false);
  Layout();
  return cell;
}

bool DiffEqSheetRow::Checked() const { return checkBox_ && checkBox_->IsChecked(); }

void DiffEqSheetRow::SetCheck(bool on) {
  if (!checkBox_) return;
  // A row whose first cell is empty cannot be ticked; taking the tick away works in any case.
  if (on && MathEditIsEmpty(FirstCell() ? FirstCell()->EditField() : nullptr)) return;
  checkBox_->SetChecked(on);
}

void DiffEqSheetRow::RemoveCheckBox() {
  if (!checkBox_) return;
  UiCheckBox* box = checkBox_;
  // The member is cleared before the box is destroyed, so code reached from there already sees a
  // row without a box. The layout then moves the cells into the freed space.
  checkBox_ = nullptr;
  Destroy(box);
  Layout();
}

void DiffEqSheetRow::SetNumber(int32_t n) {
  zeroRow_ = n == 0 ? 1 : 0;
  id = static_cast<uint16_t>(n == 0 ? 1 : n);
  // The cells get the new id but keep their old label text until RefreshLabels runs.
  for (int32_t i = 0; i < cells_.Count(); ++i)
    if (DiffEqSheetCell* c = Cell(i)) c->id = id;
}

void DiffEqSheetRow::RefreshLabels() {
  for (int32_t i = 0; i < cells_.Count(); ++i)
    if (DiffEqSheetCell* c = Cell(i)) c->RefreshLabel();
}

void DiffEqSheetRow::ClearCells() {
  for (int32_t i = 0; i < cells_.Count(); ++i)
    if (DiffEqSheetCell* c = Cell(i)) c->Clear();
  if (checkBox_) checkBox_->SetChecked(false);
}

bool DiffEqSheetRow::ValidateCells() {
  // Stops at the first cell that fails, so the user gets one error message at a time.
  for (int32_t i = 0; i < cells_.Count(); ++i)
    if (DiffEqSheetCell* c = Cell(i); c && !c->Validate()) return false;
  return true;
}

int32_t DiffEqSheetRow::TitleHeight() const {
  if (title.ByteLength() == 0) return 0;
  const UiFont* font = UiGetFont(kTitleFont);
  return font ? font->height : 8;
}

int32_t DiffEqSheetRow::Bounds() const {
  int32_t height = 0;
  for (int32_t i = 0; i < cells_.Count(); ++i)
    if (DiffEqSheetCell* c = Cell(i)) height += c->realRect.Height();
  // A row without cells, or with very low ones, keeps room for the check box.
  if (height < kCheckHeight + 4) height = kCheckHeight + 4;
  // Two cells of 13 rows under a title of 8 give 26 + 2 + 8 = 36.
  return height + 2 + TitleHeight();
}

void DiffEqSheetRow::Layout() {
  const int32_t titleHeight = TitleHeight();
  int left = realRect.left + 2;
  if (checkBox_) {
    const int w = kCheckWidth + 3, h = kCheckHeight + 3;
    // Centres the box on the cells rather than on the row: with a height of 36, a title of 8 and a
    // box of 10 it starts 13 + 4 = 17 rows below the top.
    const int top = realRect.top + (realRect.Height() - h) / 2 + titleHeight / 2;
    checkBox_->Resize(UiRect::Of(realRect.left + 2, top, realRect.left + 2 + w, top + h));
    left = checkBox_->realRect.right + 2;
  }
  int y = realRect.top + titleHeight + 1;
  for (int32_t i = 0; i < cells_.Count(); ++i) {
    DiffEqSheetCell* c = Cell(i);
    if (!c) continue;
    const int h = c->realRect.Height();
    // The cells keep their own heights and are stacked without a gap; the row sets their position
    // and width.
    c->Resize(UiRect::Of(left, y, realRect.right - 1, y + h - 1));
    y += h;
  }
}

void DiffEqSheetRow::Remeasure() {
  const int32_t height = Bounds();
  if (height != realRect.Height()) {
    UiRect r = realRect;
    r.bottom = static_cast<int16_t>(r.top + height - 1);
    UiWindow::Resize(r);
    Layout();
    // The pane hears of a changed height alone, and after the row has laid itself out, since it
    // places the rows below from this one's bottom.
    SendMessage(parent, this, kResized, 0);
  } else {
    // Needed even at the same height, because one cell may have grown by what another lost.
    Layout();
  }
}

void DiffEqSheetRow::Resize(const UiRect& rect) {
  UiWindow::Resize(rect);
  Layout();
}

void DiffEqSheetRow::Draw() {
  UiScreen* s = UiGetScreen();
  if (!s || !(status & kUiVisible)) return;
  s->BeginDraw(this);
  // Clears the row's whole area before the title and the children are drawn over it.
  s->Rectangle(this, realRect, Brush{0, 0, Brush::kFill}, 0, kUiReplace);
  if (title.ByteLength() > 0) {
    MbString text = title;
    if (numberFlag) {
      text.Append(MbString(" "));
      text.Append(MbString::FromInt(Number()));
    }
    const UiFont* font = UiGetFont(kTitleDrawFont);
    const int width = UiTextWidthInFont(text.Text(), kTitleDrawFont);
    const int height = TitleHeight();
    const UiRect box = UiRect::Of(realRect.left, realRect.top, realRect.left + width + 2, realRect.top + height);
    s->Rectangle(this, box, Brush{1, 1, Brush::kFill}, 0, kUiReplace);
    // The bar behind the title is drawn even when cut, but the text waits until its full height is
    // in view.
    if (RowsInView(this, box.top, box.top + (font ? font->height : height) - 1))
      s->DrawText(this, UiPoint{static_cast<int16_t>(box.left + 1), box.top}, text.Text(), UiTextColours{0, 1, 0},
                  font, -1);
  }
  DrawChildren();
  s->EndDraw();
}

void DiffEqSheetRow::SendUp(uint16_t type, uint16_t data) { SendMessage(parent, this, type, data); }

int16_t DiffEqSheetRow::Message(UiMessage& m) {
  switch (m.type) {
    case kUiMsgFocusGained: {
      if (parent) {
        // Queued instead of sent, so the pane learns of the focused row after the focus change in
        // progress has finished.
        UiMessage post;
        post.type = kRowFocused;
        post.source = this;
        post.target = parent;
        post.data = static_cast<uint16_t>(Number());
        if (MessageQueue* q = UiGetMessageQueue()) q->Push(post);
      }
      const int16_t used = UiWindow::Message(m);
      // The row itself types nothing: its first cell's field takes the focus.
      ObjectManager* om = UiGetObjectManager();
      if (om && om->GetInputTarget() == this && FirstCell() && FirstCell()->EditField())
        UiSetFocus(FirstCell()->EditField());
      return used;
    }
    case kParentResized:
      // The row follows the pane's left and right edges and keeps its height; that comes from its
      // cells.
      if (parent && (parent->clientRect.left != realRect.left || parent->clientRect.right != realRect.right)) {
        UiRect r = realRect;
        r.left = parent->clientRect.left;
        r.right = parent->clientRect.right;
        UiWindow::Resize(r);
      }
      Layout();
      return 0;
    case kKey:
      if (SheetHandleKey(this, m)) return 0;
      break;
    // Any answer other than 0 makes the pane stop its own round of validation.
    case kValidate: return ValidateCells() ? 0 : 134;
    case kResized:
      Remeasure();
      return 0;
    case kChanged: {
      DiffEqSheetCell* first = FirstCell();
      // Only the first cell's field matters here, because the row's tick depends on that cell.
      if (!first || m.source != first->EditField()) return 0;
      RefreshLabels();
      if (!MathEditIsEmpty(first->EditField())) {
        Invalidate(realRect);
      } else {
        if (checkBox_) checkBox_->SetChecked(false);
        PostRedraw();
      }
      return 0;
    }
    // The first of these comes from the box itself, the second from a cell after Enter. Both end
    // in a report to the parent, unless the first cell is empty; then the tick is taken back and
    // nothing is reported.
    case kBoxSet:
    case kSetCheck: {
      DiffEqSheetCell* first = FirstCell();
      if (!first || MathEditIsEmpty(first->EditField())) {
        if (checkBox_) checkBox_->SetChecked(false);
      } else {
        // The box's look only, drawn at once (an invalidation alone is drawn by no one); its
        // own SetChecked would signal the row again.
        if (checkBox_ && !checkBox_->IsChecked()) {
          checkBox_->style |= kUiCtlPressed;
          checkBox_->RepaintNow();
        }
        // Ticking the box while a cell is being edited commits that cell first, so the parent
        // finds the new value when it hears of the tick. After Enter this is not needed, as the
        // commit has just been done.
        if (m.type == kBoxSet && HoldsFocus(this)) {
          ObjectManager* om = UiGetObjectManager();
          for (UiObject* o = om ? om->GetInputTarget() : nullptr; o && o != this; o = o->parent)
            if (o->type == DiffEqSheetCell::kType && dynamic_cast<DiffEqSheetCell*>(o)) {
              SendMessage(o, this, kCommitNow, 0);
              break;
            }
        }
        SendUp(kRowChecked, static_cast<uint16_t>(Number()));
      }
      return 0;
    }
    case kBoxCleared:
    case kClearCheck:
      if (checkBox_ && checkBox_->IsChecked()) {
        checkBox_->style &= static_cast<uint16_t>(~kUiCtlPressed);
        checkBox_->RepaintNow();
      }
      // Reported even if the box was already clear or the row has none.
      SendUp(kRowUnchecked, static_cast<uint16_t>(Number()));
      return 0;
    default: break;
  }
  return UiWindow::Message(m);
}

// ---- DiffEqSheetPane -----------------------------------------------------------------

DiffEqSheetPane::DiffEqSheetPane(const UiRect& rect, uint16_t style) : AppViewWindow(rect, style) {
  // The pane is no stop for the keyboard itself; the fields in its rows are.
  status &= static_cast<uint16_t>(~kFocusable);
  SetScrollMode(kUiScrollVertical);
}

int32_t DiffEqSheetPane::Rows(DiffEqSheetRow** out, int32_t capacity) const {
  int32_t n = 0;
  for (UiObject* c = firstChild; c; c = c->next)
    if (auto* row = dynamic_cast<DiffEqSheetRow*>(c); row && n < capacity) out[n++] = row;
  // Sorts by screen position, because the order of the child list need not match the order from
  // top to bottom.
  for (int32_t i = 1; i < n; ++i)
    for (int32_t j = i; j > 0 && out[j]->realRect.top < out[j - 1]->realRect.top; --j) std::swap(out[j], out[j - 1]);
  return n;
}

void DiffEqSheetPane::ShiftRowsBelow(int32_t top, int32_t dy) {
  if (dy == 0) return;
  DiffEqSheetRow* rows[kMaxRows];
  const int32_t n = Rows(rows, kMaxRows);
  for (int32_t i = 0; i < n; ++i)
    if (rows[i]->realRect.top > top) rows[i]->MoveBy(0, dy);
  // A move carries a row's clip along and leaves its screen areas where it stood: a row that
  // came up from under the pane's bottom edge kept the cut clip (its labels left blank) and
  // drew only where it had been. The pane's resize clips the rows again and rebuilds their areas.
  Resize(realRect);
}

void DiffEqSheetPane::KeepFocusVisible() {
  ObjectManager* om = UiGetObjectManager();
  UiObject* focus = om ? om->GetInputTarget() : nullptr;
  // Type 88 is the edit field that SheetFocusInto accepts as well. Focus elsewhere, or outside the
  // pane, leaves the scroll position alone.
  if (!focus || focus->type != 88 || !IsAncestorOf(focus)) return;
  const UiRect& r = focus->realRect;
  if (r.top >= clientRect.top && r.bottom <= clientRect.bottom) return;
  UiObject* row = focus;
  while (row && row->parent != this) row = row->parent;
  if (!row) return;
  int dy;
  // A row taller than the pane is aligned at its bottom. Otherwise the whole row is brought in at
  // the edge it has crossed: in a pane from 0 to 49 a row ending at 62 moves by 49 - 62 = -13.
  if (row->realRect.Height() > clientRect.Height())
    dy = clientRect.bottom - row->realRect.bottom;
  else if (r.top < clientRect.top)
    dy = clientRect.top - row->realRect.top;
  else
    dy = clientRect.bottom - row->realRect.bottom;
  ScrollBy(0, dy, false);
}

void DiffEqSheetPane::UpdateScrollBars() {
  CheckScrollBars();
  if (status & kUiVisible) PostRedraw();
}

void DiffEqSheetPane::Resize(const UiRect& rect) {
  UiWindow::Resize(rect);
  CheckScrollBars();
}

int16_t DiffEqSheetPane::Message(UiMessage& m) {
  switch (m.type) {
    case kKey:
      // The pane is the last stop for keys: they are taken as handled whether or not the focus
      // could move.
      if (SheetHandleKey(this, m)) return 0;
      return 0;
    case kValidate:
      for (UiObject* c = firstChild; c; c = c->next) {
        if (!dynamic_cast<DiffEqSheetRow*>(c)) continue;
        // The first row that refuses ends the round, and its answer is returned unchanged.
        if (const int16_t answer = SendMessage(c, this, kValidate, m.data); answer != 0) return answer;
      }
      return 0;
    case kResized:
      if (auto* row = dynamic_cast<DiffEqSheetRow*>(m.source); row && row->parent == this) {
        // The rows below follow the row's new bottom.
        DiffEqSheetRow* rows[kMaxRows];
        const int32_t n = Rows(rows, kMaxRows);
        // Stays at -1 until the resized row is reached, so the rows above it keep their places.
        // From there on a row's top is set to the bottom of the one before: if the resized row
        // ends at 45, the next one starts at 45.
        int32_t y = -1;
        for (int32_t i = 0; i < n; ++i) {
          if (y >= 0 && rows[i]->realRect.top != y) rows[i]->MoveBy(0, y - rows[i]->realRect.top);
          if (rows[i] == row || y >= 0) y = rows[i]->realRect.bottom;
        }
        // The resize clips the moved rows anew first; only then can the focused field be scrolled
        // into view and the bars be brought up to date.
        Resize(realRect);
        KeepFocusVisible();
        UpdateScrollBars();
        return 0;
      }
      break;
    default: break;
  }
  return AppViewWindow::Message(m);
}

DiffEqFunctionPane::DiffEqFunctionPane(const UiRect& rect, uint16_t style)
    : DiffEqSheetPane(rect, style), validator_(nullptr) {}

// ---- keyboard navigation ----------------------------------------------------------------

UiObject* SheetFocusBelow(UiObject* object, UiObject* from) {
  UiObject* best = nullptr;
  // Without a starting child the edge lies just above the object, so the topmost child qualifies.
  const int edge = from ? from->realRect.bottom : object->realRect.top - 1;
  for (UiObject* c = object->firstChild; c; c = c->next) {
    if (c == from || !Focusable(c) || c->realRect.bottom <= edge) continue;
    // Of the children ending below the edge the nearest wins: with bottoms at 20, 33 and 46 and a
    // start at 20, the answer is the one at 33.
    if (!best || c->realRect.bottom < best->realRect.bottom) best = c;
  }
  return best;
}

UiObject* SheetFocusAbove(UiObject* object, UiObject* from) {
  UiObject* best = nullptr;
  // The mirror image of SheetFocusBelow: tops are compared, and without a starting child the
  // lowest child is found.
  const int edge = from ? from->realRect.top : object->realRect.bottom + 1;
  for (UiObject* c = object->firstChild; c; c = c->next) {
    if (c == from || !Focusable(c) || c->realRect.top >= edge) continue;
    if (!best || c->realRect.top > best->realRect.top) best = c;
  }
  return best;
}

UiObject* SheetFocusInto(UiObject* object, int key) {
  if (!object) return nullptr;
  // A cell (or an edit window) takes the focus itself; a row hands it to its first or last cell.
  if (object->type == DiffEqSheetCell::kType || object->type == 88) {
    SheetFocus(object);
    return object;
  }
  // Moving up enters a row at its last cell and moving down at its first, so the focus runs
  // through the cells in one sequence.
  UiObject* inner = key == kKeyUp ? SheetFocusAbove(object, nullptr) : SheetFocusBelow(object, nullptr);
  if (inner && inner->type != 15) return SheetFocusInto(inner, key);
  // Past the check box to the cells.
  for (UiObject* c = object->firstChild; c; c = c->next)
    if (c->type == DiffEqSheetCell::kType && Focusable(c)) {
      // Upwards the lowest child is taken if it is a cell; if not, the first usable cell in the
      // list serves.
      UiObject* pick = key == kKeyUp ? SheetFocusAbove(object, nullptr) : c;
      if (pick && pick->type == DiffEqSheetCell::kType) return SheetFocusInto(pick, key);
      return SheetFocusInto(c, key);
    }
  // With no cell inside, the object itself receives the focus.
  SheetFocus(object);
  return object;
}

UiObject* SheetNextFocus(UiObject* object, int key) {
  // Climbs until some level has a neighbour for the child that holds the focus. From a row's last
  // cell, Down finds nothing inside the cell or the row, and the pane then supplies the next row.
  for (UiObject* level = object; level; level = level->parent) {
    if (level == UiGetObjectManager()) return nullptr;
    UiObject* from = FocusedChild(level);
    if (!from) continue;
    UiObject* next = key == kKeyUp ? SheetFocusAbove(level, from) : SheetFocusBelow(level, from);
    // The check box of a row is no field of the sheet.
    while (next && next->type == 15)
      next = key == kKeyUp ? SheetFocusAbove(level, next) : SheetFocusBelow(level, next);
    if (next) return SheetFocusInto(next, key);
    // The search ends at the pane, so the arrow keys do not carry the focus out of the sheet.
    if (dynamic_cast<DiffEqSheetPane*>(level)) return nullptr;
  }
  return nullptr;
}

bool SheetHandleKey(UiObject* object, UiMessage& m) {
  const int key = m.data;
  if (key != kKeyNext && key != kKeyUp && key != kKeyDown) return false;
  // False also when there is nowhere to go, which lets the caller treat the key in its own way.
  return SheetNextFocus(object, key) != nullptr;
}

void SheetEnsureVisible(UiObject* object) {
  for (UiObject* a = object ? object->parent : nullptr; a; a = a->parent) {
    bool bars = false;
    for (UiObject* c = a->firstChild; c; c = c->next)
      if (c->type == 6 || c->type == 7) bars = true;
    // Goes up to the nearest ancestor that is a sheet pane or has bars among its children, and
    // asks that one alone to scroll.
    if (!bars && !dynamic_cast<DiffEqSheetPane*>(a)) continue;
    UiMessage m;
    m.type = kScrollToRect;
    m.source = object;
    m.target = a;
    m.SetRect(object->realRect);
    a->Message(m);
    return;
  }
}

void SheetFocus(UiObject* object) {
  if (!object) return;
  // Pending messages may still resize or move rows, so they run before the object's position is
  // used for scrolling.
  DiffEqLetPendingRun();
  SheetEnsureVisible(object);
  UiObject* target = object;
  // A cell or an edit window is a mere frame; the focus goes to the control inside, and nothing
  // happens if that is missing.
  if (auto* cell = dynamic_cast<DiffEqSheetCell*>(object)) target = cell->EditField();
  else if (auto* window = dynamic_cast<MathEditWindow*>(object)) target = window->control;
  if (!target) return;
  UiSetFocus(target);
  if (auto* control = dynamic_cast<MathEditControl*>(target)) control->CursorToEnd();
  // Repeated because the focus change can make the cell left behind commit and alter the height of
  // its row, which moves the target.
  SheetEnsureVisible(object);
}
