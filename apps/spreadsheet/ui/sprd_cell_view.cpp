// The math form of values and formulas, and the cell view window.
#include "apps/spreadsheet/ui/sprd_cell_view.h"

#include <algorithm>
#include <string>
#include <vector>

#include "apps/spreadsheet/cells/sprd_cell.h"
#include "apps/spreadsheet/cells/sprd_rewrite.h"
#include "apps/spreadsheet/cells/sprd_sheet.h"
#include "apps/spreadsheet/cells/sprd_value_text.h"
#include "apps/spreadsheet/ui/sprd_grid_view.h"
#include "cas/applayer/heap_services.h"
#include "cas/applayer/result_math.h"
#include "math2d/edit/math_edit_control.h"
#include "math2d/nodes/matrix_grid.h"
#include "math2d/nodes/text_node.h"
#include "storage/messages.h"
#include "ui/object_manager.h"
#include "ui/ui_controls.h"
#include "ui/ui_font.h"
#include "ui/ui_menu.h"
#include "ui/ui_screen.h"

namespace {

// Turns cell values and formulas into math nodes and shows those of the grid's cursor cell in a
// window. Refresh reads the cursor position and hands it with the sheet to the panel's ShowCell,
// which makes the four rows anew, fills the two fields, captions the boxes and lays the rows out.
// A click on a box takes the same path: the panel queues message 3850 and the window answers it
// with Refresh. A failed conversion comes back as an ordinary node in the error form, so callers
// can show it like a result.
NodeRef TextOrSpace(const MbString& text) {
  return NodeRef(new TextNode(text.Text()[0] ? text : MbString(" ")));
}

constexpr uint16_t kCheckBoxStyle = 0xA041;
constexpr int kFieldLimit = kSprdMathTextLimit;

}  // namespace

NodeRef SprdErrorNode(const char* text) {
  std::vector<NodeRef> rows;
  rows.emplace_back(new TextNode(MbString(MsgGetText(341))));
  // A null text still gives a second row, holding just the space.
  rows.emplace_back(new TextNode(MbString((" " + std::string(text ? text : "")).c_str())));
  return NodeRef(new MatrixGrid(std::move(rows), 2, 1));
}

NodeRef SprdResultToMathNode(const CasHeapTree* tree, bool formula) {
  if (!tree) return NodeRef(new TextNode(MbString()));
  if (IsCellError(tree)) {
    MbString text;
    SprdFormatResult(tree, &text, 0);
    return SprdErrorNode(text.Text());
  }
  // The printed length decides whether the math form is attempted at all.
  MbString printed;
  // A printed length of exactly 15360 bytes is already refused. When printing itself fails, the
  // conversion below is still tried and reports its own code.
  if (SprdFormatResult(tree, &printed, 0) == 0 &&
      static_cast<int>(std::string(printed.Text()).size()) >= kSprdMathTextLimit) {
    return SprdErrorNode(MsgGetText(353));
  }
  // Only a formula gets a converted tree, and it belongs to this function. It is released right
  // after the node is made, ahead of the error return, so both ways out free it. If the conversion
  // gives null, the original tree is shown.
  CasHeapTree* shown = formula ? SprdFormulaToText(tree) : nullptr;
  int code = 0;
  NodeRef node = CasResultToMathNode(shown ? shown : tree, &code);
  if (shown) CasFreeTreeWith(shown, CasHeapRelease);
  if (code != 0 || !node.IsSet()) {
    MbString text;
    // An unset node with code 0 is also a failure; code 4 stands in so that there is an error to
    // name.
    SprdErrorText(code ? code : 4, false, &text);
    return SprdErrorNode(text.Text());
  }
  return node;
}

// ---------------------------------------------------------------------------
// SprdCellViewPanel

SprdCellViewPanel::SprdCellViewPanel(const UiRect& rect) : UiWindow(rect, 1) { CreateRows(true, true); }

// The places given here are provisional, since the boxes have no captions yet. Layout sets the
// final ones, and runs again once ShowCell has set the captions.
void SprdCellViewPanel::CreateRows(bool valueTicked, bool formulaTicked) {
  SetScrollMode(2);
  const UiRect r = clientRect;
  const int middle = (r.top + r.bottom) / 2;
  valueBox_ = new UiCheckBox(r.left, r.top, "", kValueBoxId, kCheckBoxStyle);
  valueBox_->RemoveStatus(kUiCanFocus);
  valueBox_->SetChecked(valueTicked);
  const int valueTop = valueBox_->realRect.bottom + 1;
  // In a low window the box can end below the middle. With valueTop 20 and middle 15 the bottom
  // becomes 20, so the rectangle never turns upside down.
  valueField_ = new MathEditControl(UiRect::Of(r.left, valueTop, r.right, std::max<int>(valueTop, middle)), false,
                                    kValueFieldId, false, 0, kFieldLimit, kFieldLimit);
  formulaBox_ = new UiCheckBox(r.left, middle, "", kFormulaBoxId, kCheckBoxStyle);
  formulaBox_->RemoveStatus(kUiCanFocus);
  formulaBox_->SetChecked(formulaTicked);
  const int formulaTop = formulaBox_->realRect.bottom + 1;
  formulaField_ = new MathEditControl(UiRect::Of(r.left, formulaTop, r.right, std::max<int>(formulaTop, r.bottom)),
                                      false, kFormulaFieldId, false, 0, kFieldLimit, kFieldLimit);
  AddToEnd(valueBox_, false);
  AddToEnd(valueField_, false);
  AddToEnd(formulaBox_, false);
  AddToEnd(formulaField_, false);
  Layout();
}

// The ticks are read before the children are destroyed, as they live only in the boxes. Pointers
// to the old boxes and fields are invalid afterwards, so callers must fetch them again through the
// accessors.
void SprdCellViewPanel::Rebuild() {
  const bool valueTicked = valueBox_ && valueBox_->IsChecked();
  const bool formulaTicked = formulaBox_ && formulaBox_->IsChecked();
  for (UiObject* child : {static_cast<UiObject*>(valueBox_), static_cast<UiObject*>(valueField_),
                          static_cast<UiObject*>(formulaBox_), static_cast<UiObject*>(formulaField_)}) {
    if (child) DestroyChild(child, false);
  }
  CreateRows(valueTicked, formulaTicked);
}

void SprdCellViewPanel::Layout() {
  // The scroll bar that comes or goes with the rows' height changes the client width: the
  // rows are laid out again to it, or the fields ran on under the bar.
  for (int pass = 0; pass < 2; ++pass) {
    // The width is noted before CheckScrollBars, which may change it. Two passes are the limit, so
    // a bar that appears in one pass and goes in the next cannot keep this looping.
    const int width = clientRect.Width();
    if (!LayoutRows() || !(status & kUiVisible)) return;
    if (UiScreen* s = UiGetScreen()) s->Invalidate(clipRect);
    CheckScrollBars();
    if (clientRect.Width() == width) return;
  }
}

bool SprdCellViewPanel::LayoutRows() {
  const UiRect r = clientRect;
  const UiFont* font = UiGetFont(7);
  bool moved = false;
  int y = r.top;
  UiObject* rows[4] = {valueBox_, valueField_, formulaBox_, formulaField_};
  for (UiObject* child : rows) {
    if (!child) continue;
    UiRect place = child->realRect;
    int height = place.Height();
    int width = r.Width();
    // A box is as wide as its caption plus 12 pixels; a field takes the full client width.
    if (child->type == 15) {
      auto* box = static_cast<UiCheckBox*>(child);
      width = UiMeasureText(box->Text(), font, -1) + 12;
      // The box was made before its caption: it grows to the height a box with a caption
      // has, or its letters would be cut to the empty box's four rows.
      if (box->Text() && *box->Text()) height = std::max(height, UiCheckBox(0, 0, box->Text(), 0, 0).realRect.Height());
    }
    // Edges are inclusive: a row 12 high at y 5 covers 5 to 16, and the next one starts at 17.
    place = UiRect::Of(r.left, y, r.left + width - 1, y + height - 1);
    const UiRect& now = child->realRect;
    // Rows already in place are left alone, so the result can tell Layout that nothing changed.
    // Formula rows shifted down by an earlier call are packed again here and shifted anew below,
    // which counts as a move.
    if (place.left != now.left || place.top != now.top || place.right != now.right || place.bottom != now.bottom) {
      child->Resize(place);
      moved = true;
    }
    y += height;
  }
  // Spare room goes above the formula row, which moves no lower than the middle.
  const int spare = r.bottom + 1 - y;
  if (spare > 0 && formulaBox_ && formulaField_) {
    // With a client area from 0 to 99, rows ending at 69 and the formula box at 35, the spare room
    // is 30 and the distance to the middle is 14, so both formula rows move down 14.
    const int shift = std::min(spare, std::max(0, (r.top + r.bottom) / 2 - formulaBox_->realRect.top));
    if (shift > 0) {
      formulaBox_->MoveBy(0, shift);
      formulaField_->MoveBy(0, shift);
      moved = true;
    }
  }
  return moved;
}

// Both fields are set each time, with a single space when the box is cleared or there is no cell,
// so nothing of the previous cell remains. The final Layout has to follow the captions, because
// the boxes' sizes depend on them.
void SprdCellViewPanel::ShowCell(SprdSheet* sheet, SprdCellRef position) {
  Rebuild();
  const SprdCell* cell = sheet ? sheet->CellObjectAt(position.row, position.column) : nullptr;
  NodeRef formula;
  if (formulaBox_->IsChecked() && cell) {
    // A cell with an error entry, or with no entry tree, shows its edit text instead of math.
    const CasHeapTree* entry = cell->ErrorEntry() ? nullptr : cell->Entry();
    if (entry) {
      formula = SprdResultToMathNode(entry, true);
    } else {
      MbString text;
      cell->EditText(&text);
      formula = TextOrSpace(text);
    }
  } else {
    formula = NodeRef(new TextNode(MbString(" ")));
  }
  formulaField_->SetExpression(formula, true);
  NodeRef value;
  if (valueBox_->IsChecked() && cell) {
    const CasHeapTree* tree = cell->Value();
    // Only numeric values become math; the others appear as the cell's display text.
    if (tree && cell->IsNumeric()) {
      value = SprdResultToMathNode(tree, false);
    } else {
      MbString text;
      cell->DisplayText(&text);
      value = TextOrSpace(text);
    }
  } else {
    value = NodeRef(new TextNode(MbString(" ")));
  }
  valueField_->SetExpression(value, true);
  const std::string name = position.ToText().Text();
  valueBox_->SetText((name + " " + MsgGetText(1445)).c_str());
  formulaBox_->SetText((name + " " + MsgGetText(1446)).c_str());
  Layout();
  if (status & kUiVisible) {
    if (UiScreen* s = UiGetScreen()) s->Invalidate(clipRect);
    Draw();
  }
}

void SprdCellViewPanel::MoveFocus(MathEditControl* from, MathEditControl* to) {
  if (!from || !to) return;
  // The cursor keeps its horizontal place on the screen.
  const UiRect caret = from->CaretRect();
  // The caret is relative to its field's client area. A caret at 30 in a field starting at 5
  // becomes 27 in a field starting at 8. The height comes from the target's own caret, not from
  // the field being left.
  const int x = caret.left + from->clientRect.left - to->clientRect.left;
  UiSetFocus(to);
  UiPoint at;
  at.SetClamped(std::max(0, x), std::max<int>(0, to->CaretRect().top));
  to->SetCursorAtPoint(at);
  // The panel scrolls, rows and all: moving the field alone laid it over the rows above.
  ScrollToShow(to->realRect);
}

int16_t SprdCellViewPanel::Message(UiMessage& m) {
  // Each box id spans 16 signal codes, so the two boxes cannot collide: the offsets from the base
  // are 40041 and 40042 for the value box, 40057 and 40058 for the formula box.
  constexpr uint16_t kValueTicked = kUiMsgSignalBase + kValueBoxId * 16 + 9;
  constexpr uint16_t kValueCleared = kValueTicked + 1;
  constexpr uint16_t kFormulaTicked = kUiMsgSignalBase + kFormulaBoxId * 16 + 9;
  constexpr uint16_t kFormulaCleared = kFormulaTicked + 1;
  switch (m.type) {
    case kUiMsgCommand: {
      const uint16_t code = m.CommandCode();
      ObjectManager* manager = UiGetObjectManager();
      UiObject* focus = manager ? manager->GetInputTarget() : nullptr;
      // 607 moves from the value to the formula and 606 back. When the focus is not in the field
      // being left, the command goes on to the base class.
      if (code == 607 && focus && valueField_ && valueField_->Contains(focus)) {
        MoveFocus(valueField_, formulaField_);
        return 0;
      }
      if (code == 606 && focus && formulaField_ && formulaField_->Contains(focus)) {
        MoveFocus(formulaField_, valueField_);
        return 0;
      }
      break;
    }
    case 3848:
      Layout();
      if (status & kUiVisible) Draw();
      return 0;
    case kValueTicked:
    case kValueCleared:
    case kFormulaTicked:
    case kFormulaCleared:
      if (auto* window = dynamic_cast<SprdCellViewWindow*>(parent)) {
        // The boxes go with the rebuild: the refresh comes after this call.
        UiMessage later;
        later.type = 3850;
        later.target = window;
        later.source = this;
        // PushUnique is used because one refresh reads both ticks and so serves several clicks.
        if (MessageQueue* q = UiGetMessageQueue()) q->PushUnique(later);
      }
      return 0;
    default: break;
  }
  return UiWindow::Message(m);
}

// ---------------------------------------------------------------------------
// SprdCellViewWindow

namespace {

// The menu in screen order: the bar left to right, the menu top to bottom.
const UiMenuLongItem kCellViewEditMenu[] = {
    {"Copy", 45, 1027, kUiMenuEnabled, nullptr},
    {"Select All", 47, 1030, kUiMenuEnabled, nullptr},
    {nullptr, -1, 0, 0, nullptr},
};
const UiMenuLongItem kCellViewMenu[] = {
    {"Edit", 41, 0, kUiMenuEnabled, kCellViewEditMenu},
    {nullptr, -1, 0, 0, nullptr},
};

}  // namespace

SprdCellViewWindow::SprdCellViewWindow(const UiRect& rect, SprdGridView* grid, AppFrame* frame)
    : AppWindow(rect, nullptr, nullptr, frame), grid_(grid) {
  type = kWindowNumber;
  panel_ = new SprdCellViewPanel(clientRect);
  Add(panel_, false);
  Refresh();
}

const UiMenuLongItem* SprdCellViewWindow::MenuItems() const { return kCellViewMenu; }

// The sheet is asked for on every refresh and not stored, so a replaced document is picked up. The
// grid is held as a plain pointer and must still exist whenever this runs.
void SprdCellViewWindow::Refresh() {
  if (grid_) position_ = grid_->CursorCell();
  if (panel_) panel_->ShowCell(grid_ ? grid_->Sheet() : nullptr, position_);
}

void SprdCellViewWindow::Resize(const UiRect& rect) {
  // The base class goes first, because the panel is then fitted to the new clientRect.
  AppWindow::Resize(rect);
  if (!panel_) return;
  panel_->Resize(clientRect);
  // The scroll bar comes or goes with the new height: the rows follow the client width.
  panel_->Layout();
}

int16_t SprdCellViewWindow::Message(UiMessage& m) {
  switch (m.type) {
    case 3850:
      // A refresh request from a source of type 88 is accepted but does nothing.
      if (!m.source || m.source->type != 88) Refresh();
      return 0;
    case 30616:
      if (AppFrame* frame = CurrentAppFrame()) {
        // The other pane's answer is passed back as this window's own.
        if (UiObject* other = frame->OtherPane(this)) return other->Message(m);
      }
      return 0;
    case 42216: {
      UiMessage close;
      close.type = 3845;
      close.target = this;
      // The close is queued, so this handler has returned before the window deals with it.
      if (MessageQueue* q = UiGetMessageQueue()) q->Push(close);
      return 0;
    }
    default: return AppWindow::Message(m);
  }
}
