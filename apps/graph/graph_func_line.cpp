// GraphFuncLine, the function-text store it writes through, and its style and type dialogs.
#include "apps/graph/graph_func_line.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "apps/graph/editor_pictures.h"
#include "apps/graph/entry_text.h"
#include "apps/graph/graph_functions.h"
#include "math2d/edit/math_edit_control.h"
#include "numtext/prgtext.h"
#include "storage/mcs_variable.h"
#include "storage/messages.h"
#include "storage/sys_services.h"
#include "ui/dialog.h"
#include "ui/mb_string.h"
#include "ui/object_manager.h"
#include "ui/ui_controls.h"
#include "ui/ui_font.h"
#include "ui/ui_screen.h"

namespace {

// Runs one row of the graph editor: a function slot with its text field, or two fields when the
// slot is parametric, plus selection box, label and style sample. Field signals and pen taps enter
// through Message, which passes them to StoreField, MoveFocus, OnContentChanged or OnTap. Text is
// stored through FuncVarStoreText into "system", and the attribute bytes of type, style and
// selection are patched there separately. The row shares its type, flags and label texts between
// all steps, so Relabel has to run before Layout, which measures the labels. The two dialogs at
// the end answer a new style or type, or -1.
constexpr char kSystem[] = "system";
constexpr uint16_t kMsgResized = 3848;
constexpr uint16_t kMsgChanged = 3849;
constexpr uint16_t kMsgFocusLine = 3850;
constexpr uint16_t kKeyUp = 606;
constexpr uint16_t kKeyDown = 607;
constexpr int kFieldHeight = 13;
constexpr uint16_t kButtonStyle = 0x8080;
constexpr uint16_t kOptionStyle = 0x8041;
constexpr int kKeyboardKind = 3;

// The control signals start at 128 with sixteen per control id, so id 2 with signal 8 gives 128 +
// 32 + 8 = 168. It is constexpr because Message uses the results as case labels.
constexpr uint16_t Signal(int id, int n) { return static_cast<uint16_t>(128 + id * 16 + n); }

// The attribute word of a line as stored: type, style, selected.
uint32_t AttrWord(int type, int style, int selected) {
  // Built by bytes rather than shifts, so that the word has the record's own layout: bytes 0 and 1
  // hold the type, 2 the style, 3 the flag. WriteAttr callers patch by these same indexes, so both
  // must change together. Type 3123 (0x0C33), style 2, selected gives 0x01020C33 on a
  // little-endian machine.
  GraphFuncAttr attr{};
  const uint16_t t = static_cast<uint16_t>(type);
  std::memcpy(attr.bytes, &t, 2);
  attr.bytes[2] = static_cast<uint8_t>(style);
  attr.bytes[3] = static_cast<uint8_t>(selected ? 1 : 0);
  uint32_t word = 0;
  std::memcpy(&word, attr.bytes, 4);
  return word;
}

// The ytN name of a slot.
std::string YtName(int slot) {
  // The parametric name comes back as xtN, and replacing its first letter is enough: xt5 becomes
  // yt5.
  char name[kGraphFuncNameSize];
  GraphFuncName(name, kGraphTypeParametric, slot);
  name[0] = 'y';
  return name;
}

std::string MainName(int type, int slot) {
  char name[kGraphFuncNameSize];
  GraphFuncName(name, type, slot);
  return name;
}

// A byte of the attribute word of an intact function record of "system"; a missing or
// damaged record is left alone.
void WriteAttr(const std::string& name, int index, const void* bytes, int count) {
  // The lookup comes first so that a byte is written only into a record that was found. For a line
  // not stored yet the value therefore lives in the line object alone, until StoreField packs it
  // into the attribute word.
  if (name.empty() || !GraphFuncFindBody(name.c_str(), nullptr, nullptr)) return;
  McsWriteBytes(kSystem, name.c_str(), kFunctionRecordAttr + static_cast<uint32_t>(index),
                static_cast<uint32_t>(count), bytes);
}

// A small modal dialog of radio buttons with OK and Cancel; answers the id of the button on.
class ChoiceDialog : public Dialog {
 public:
  // The height follows the number of rows: 58 pixels for title and buttons plus one radio button
  // height per row.
  ChoiceDialog(int titleMessage, int rows)
      : Dialog(UiRect::Of(5, 30, 154, 30 + 40 + rows * UiRadioButton::Height() + 18), MsgGetText(titleMessage), nullptr,
               2, kKeyboardKind) {
    const int left = clientRect.left, bottom = clientRect.bottom;
    // The id 1002 is what both dialog runners compare the result with; any other result counts as
    // cancelled.
    auto* ok = new UiPrompt(UiRect::Of(left + 30, bottom - 15, left + 69, bottom - 3), MsgGetText(93), 1002,
                            kButtonStyle);
    auto* cancel = new UiPrompt(UiRect::Of(left + 76, bottom - 15, left + 115, bottom - 3), MsgGetText(94), 1003,
                                kButtonStyle);
    ok->RemoveStatus(kUiCanFocus);
    cancel->RemoveStatus(kUiCanFocus);
    Add(ok, false);
    Add(cancel, false);
  }
  void AddChoice(int row, int message, int id, bool on) {
    auto* button = new UiRadioButton(clientRect.left + 5, clientRect.top + 3 + row * UiRadioButton::Height(), MsgGetText(message),
                                     static_cast<uint16_t>(id), kOptionStyle);
    Add(button, false);
    if (on) button->SetSelected(true);
    buttons_.push_back(button);
  }
  // Answers -1 when no button is on, which happens when the value passed in matched none of the
  // rows.
  int Chosen() const {
    for (UiRadioButton* b : buttons_)
      if (b->IsSelected()) return b->id;
    return -1;
  }
  const std::vector<UiRadioButton*>& Buttons() const { return buttons_; }

 private:
  // Plain pointers to the added buttons in row order, kept for reading the choice and placing the
  // samples; this class does not delete them.
  std::vector<UiRadioButton*> buttons_;
};

// The style dialog shows each style's sample right of its button, as a picture of its own so
// that every redraw of the dialog draws it.
class StyleDialog : public ChoiceDialog {
 public:
  // Row i gets the id 1280 + i. Since 1280 is 0x500, the low byte of the id is the style itself,
  // which GraphStyleDialogRun relies on.
  explicit StyleDialog(int style) : ChoiceDialog(740, 6) {
    static const int kMessages[6] = {699, 732, 741, 742, 743, 744};
    for (int i = 0; i < 6; ++i) {
      AddChoice(i, kMessages[i], 1280 + i, i == style);
      const UiRadioButton* b = Buttons().back();
      const UiBitmap* sample = GraphStyleSample(i);
      // Without a sample the row keeps its button and can still be chosen; it just shows no
      // picture.
      if (!sample) continue;
      const int x = realRect.right - 31 - 2, y = (b->realRect.top + b->realRect.bottom) / 2 - 4;
      auto* picture = new UiIcon(UiRect::Of(x, y, x + sample->width - 1, y + sample->height - 1), sample, 0,
                                 kUiCtlBare, 12, false);
      picture->RemoveStatus(kUiCanFocus);
      Add(picture, false);
    }
  }
};

}  // namespace

// --- the function-text store -----------------------------------------------------------------

const char* FuncVarParamText(const char* name) {
  // The parameter list follows from the name alone, and an unknown or empty name gives an empty
  // list.
  if (!name || !*name) return "";
  // Accepts 1 to 100 without a leading zero: "12" passes, while "", "07", "1a" and "101" fail.
  // Leaving the loop as soon as the value passes 100 also keeps a long digit string from
  // overflowing the int.
  auto numbered = [](const char* digits) {
    if (!*digits || *digits == '0') return false;
    int value = 0;
    for (const char* p = digits; *p; ++p) {
      if (*p < '0' || *p > '9' || (value = value * 10 + (*p - '0')) > 100) return false;
    }
    return true;
  };
  // Has to come before the single-letter tests, or "yt1" would be taken for a y function and get
  // "x" instead of "t".
  if ((name[0] == 'x' || name[0] == 'y') && name[1] == 't') return "t";
  if (name[0] == 'y') return "x";
  if (name[0] == 'x') return "y";
  if (name[0] == 'r') return "\xED\x6E";
  if (name[0] == 'z' && numbered(name + 1)) return "x,y";
  if ((name[0] == 'X' || name[0] == 'Y' || name[0] == 'Z') && name[1] == 's' && name[2] == 't' && numbered(name + 3))
    return "s,t";
  return "";
}

// Answers 0 or the error code. The position is meaningful for a tokeniser error only; when the
// later compile step fails it stays 0, and the caller then puts the cursor at the start of the
// text.
int FuncVarStoreText(const char* folder, const char* name, const char* text, uint32_t attr, int* errorPosition) {
  if (errorPosition) *errorPosition = 0;
  // The tokeniser's run first: it alone reports where a syntax error lies.
  std::vector<char> tokens(15360 + 16);
  // The tokens themselves are thrown away. PrgTextToGraphFunc is given the source text again,
  // together with the parameter list derived from the name.
  int length = 0, position = 0;
  if (const int code = TextToTokens(text ? text : "", tokens.data(), &length, &position)) {
    if (errorPosition) *errorPosition = position;
    return code;
  }
  int size = 0;
  return PrgTextToGraphFunc(folder, name, text ? text : "", FuncVarParamText(name), attr, &size);
}

// --- GraphFuncLine -----------------------------------------------------------------------------

GraphFuncLine::GraphFuncLine(const UiRect& rect, const char* mainText, const char* secondText, int slot, int type)
    : EditorSheetLine(rect),
      label_(true, kEditorLabelFont),
      type_(static_cast<uint16_t>(type)),
      slot_(slot),
      secondLabel_(true, kEditorLabelFont) {
  // Both fields start from the same provisional rectangle; Layout moves them once the label widths
  // are known.
  const UiRect fieldRect = UiRect::Of(rect.left + 20, rect.top + 1, rect.right - kStyleWidth - 1, rect.top + kFieldHeight);
  main_ = new MathEditControl(fieldRect, true, kMainId, false, 0, kFieldLimit, kFieldLimit);
  second_ = new MathEditControl(fieldRect, true, kSecondId, false, 0, kFieldLimit, kFieldLimit);
  for (MathEditControl* f : {main_, second_}) f->signalMask |= 0x100;
  if (mainText && *mainText) main_->SetText(MbString(mainText), true);
  if (secondText && *secondText) second_->SetText(MbString(secondText), true);
  // Set before Relabel and Layout, because FieldLeft reads these flags. Later OnContentChanged
  // compares them with the real content to notice when a field becomes empty or filled.
  mainHas_ = HasText(main_) ? 1 : 0;
  secondHas_ = HasText(second_) ? 1 : 0;
  Add(main_, false);
  // The second field exists for every type but is a child only while the line is parametric, so a
  // change of type does not have to create it.
  if (Parametric()) Add(second_, false);
  Relabel();
  Layout();
}

GraphFuncLine::~GraphFuncLine() {
  // The second field is ours also while it is no child.
  if (second_ && second_->parent != this) delete second_;
}

bool GraphFuncLine::Parametric() const { return type_ == kGraphTypeParametric; }

bool GraphFuncLine::HasText(MathEditControl* field) const { return field && EditorFieldText(field).ByteLength() > 0; }

// The caller's array must have room for two entries. The count tells how many were filled, with
// the main field first.
int GraphFuncLine::Fields(MathEditControl** out) const {
  out[0] = main_;
  if (!Parametric()) return 1;
  out[1] = second_;
  return 2;
}

// Rebuilds both labels from the type, the slot and whether the fields hold text: a filled field
// shows the type's relation, an empty one a colon. The label widths change with this, so Layout
// should follow.
void GraphFuncLine::Relabel() {
  char text[32];
  GraphFuncName(text, type_, slot_);
  if (HasText(main_))
    GraphFuncAppendRelation(text, type_);
  else
    std::strcat(text, ":");
  label_.SetText(text);
  std::string second = YtName(slot_);
  std::strcpy(text, second.c_str());
  if (HasText(second_))
    GraphFuncAppendRelation(text, kGraphTypeParametric);
  else
    std::strcat(text, ":");
  secondLabel_.SetText(text);
}

// The label is drawn 11 pixels from the left edge and the field starts where it ends, one pixel
// further while empty. With the line at 10 and a label 20 wide, that is 41 with text and 42
// without.
int GraphFuncLine::FieldLeft(bool second) const {
  return realRect.left + 8 + EditorLabelWidth(second ? secondLabel_.Text() : label_.Text()) + 3 +
         ((second ? secondHas_ : mainHas_) ? 0 : 1);
}

// Positions the fields from the current labels, then fits the line's height to them. It does not
// move the neighbouring lines; callers use Notify or a restack for that.
void GraphFuncLine::Layout() {
  const int x = FieldLeft(false);
  const int x2 = FieldLeft(true);
  // A field reaches to the style sample whatever its content, so a tap anywhere on the row
  // beside a short (or empty) expression lands in that row's field; a longer expression keeps
  // the width it sized itself to.
  const int reach = realRect.right - kStyleWidth - 1;
  auto place = [reach](MathEditControl* f, int left, int top) {
    UiRect r = f->realRect;
    r.Offset(left - r.left, top - r.top);
    // The frame is the border width of both sides together, needed because the expression's bounds
    // are measured inside the client area. With left 40, frame 4 and bounds.right 60 the content
    // ends at 105, so a reach of 130 wins and the field ends at 130.
    const int frame = (f->clientRect.left - f->realRect.left) + (f->realRect.right - f->clientRect.right);
    const int content = r.left + frame + f->GetExpression()->bounds.right + 1;
    r.right = static_cast<int16_t>(std::max(content, reach));
    f->Resize(r);
  };
  place(main_, x, realRect.top + 1);
  int bottom = main_->realRect.bottom;
  if (Parametric()) {
    place(second_, x2, main_->realRect.bottom + 2);
    bottom = second_->realRect.bottom;
  }
  // Keeps a line from becoming lower than a plain field row, however small the expression is.
  if (bottom < realRect.top + kFieldHeight) bottom = realRect.top + kFieldHeight;
  // Resizes only on a real change of height. The line ends one pixel below its last field.
  if (bottom + 1 != realRect.bottom) {
    UiRect r = realRect;
    r.bottom = static_cast<int16_t>(bottom + 1);
    UiWindow::Resize(r);
  }
  FieldsPlaced(Parametric() ? std::min(x, x2) : x);
}

// Goes straight to UiWindow and does not lay out the fields; the height is decided in Layout.
void GraphFuncLine::Resize(const UiRect& rect) { UiWindow::Resize(rect); }

// OnTap tests the same box, style and label zones with its own arithmetic, so a changed zone has
// to be changed in both places.
UiRect GraphFuncLine::BoxRect() const {
  return UiRect::Of(realRect.left, realRect.top, realRect.left + 10, realRect.bottom);
}
UiRect GraphFuncLine::StyleRect() const {
  return UiRect::Of(realRect.right - 27, realRect.top, realRect.right, realRect.bottom);
}
UiRect GraphFuncLine::LabelRect() const {
  return UiRect::Of(FieldLeft(false) - 10, realRect.top, FieldLeft(false) - 3, realRect.bottom);
}

// Fills the background first and draws the children last, so that the fields lie on top. The
// selection box and the style sample are centred on the whole line, whereas in a parametric line
// each label is centred on its own field.
void GraphFuncLine::Draw() {
  UiScreen* s = UiGetScreen();
  if (!s || !(status & kUiVisible)) return;
  s->BeginDraw(this);
  s->Rectangle(this, realRect, Brush{0, 0, Brush::kFill}, 0, kUiReplace);
  const int mid = (realRect.top + realRect.bottom) / 2;
  s->DrawBitmap(this, UiPoint{UiClamp16(realRect.left + 2), UiClamp16(mid - 3)}, GraphSelectionBox(selected_ != 0),
                false, kUiReplace);
  const auto label = [&](int y, const char* text) { EditorDrawLabel(this, realRect.left + 8 + 3, y, text); };
  const int mainMid = Parametric() ? (main_->realRect.top + main_->realRect.bottom) / 2 : mid;
  label(mainMid - 4, label_.Text());
  if (Parametric()) {
    // The rule between the two fields.
    const int rule = main_->realRect.bottom + 1;
    s->Line(this, FieldLeft(false), rule, realRect.right - kStyleWidth - 1, rule, Brush{1, 1, 0}, 1, kUiReplace);
    const int secondMid = (second_->realRect.top + second_->realRect.bottom) / 2;
    label(secondMid - 4, secondLabel_.Text());
  }
  // The sample appears only when a shown field has text, the same condition under which OnTap
  // opens the style dialog.
  if (mainHas_ || (Parametric() && secondHas_))
    s->DrawBitmap(this, UiPoint{UiClamp16(realRect.right - kStyleWidth + 1), UiClamp16(mid - 4)},
                  GraphStyleSample(style_), false, kUiReplace);
  DrawChildren();
  s->EndDraw();
}

// A parametric function is two records, xtN and ytN, and both must carry the same style and
// selection.
void GraphFuncLine::WriteAttrByte(int index, uint8_t value) {
  WriteAttr(MainName(type_, slot_), index, &value, 1);
  if (Parametric()) WriteAttr(YtName(slot_), index, &value, 1);
}

// Switching on is refused, with the old flag kept, when the text gives no tokens; a parametric
// line falls back on its second field if the first is empty. Switching off needs no text.
void GraphFuncLine::SetSelected(int flag) {
  if (flag) {
    MbString text = EditorFieldText(main_);
    if (Parametric() && text.ByteLength() == 0) text = EditorFieldText(second_);
    MbString tokens;
    int error = 0;
    TokenTextString(&tokens, text, &error);
    if (tokens.ByteLength() == 0) return;
  }
  selected_ = flag ? 1 : 0;
  WriteAttrByte(3, static_cast<uint8_t>(selected_));
}

void GraphFuncLine::SetLineStyle(int style) {
  style_ = static_cast<uint8_t>(style);
  WriteAttrByte(2, style_);
  // The sample beside the text shows the new style at once.
  if ((status & kUiVisible) && UiGetScreen()) {
    InvalidateScreenRect(realRect);
    RepaintNow();
  }
}

void GraphFuncLine::SetType(int type) {
  const uint16_t t = static_cast<uint16_t>(type);
  // The record is looked up under the name of the old type, so this must happen before type_
  // changes. Only the main record is written; OnTap does not offer this for parametric lines.
  WriteAttr(MainName(type_, slot_), 0, &t, 2);
  type_ = t;
}

void GraphFuncLine::ShowSecond(bool on) {
  if (on && second_->parent != this) {
    Add(second_, false);
  } else if (!on && second_->parent == this) {
    // The focus leaves the second field before it is taken out, otherwise the input target would
    // be a control without a parent. The removed field stays alive for later use and is deleted by
    // the destructor.
    if (ObjectManager* m = UiGetObjectManager(); m && m->GetInputTarget() == second_) FocusField(main_);
    Remove(second_, false);
  }
}

// Lines with text keep their type; a parametric line counts as empty only when both fields are.
void GraphFuncLine::SetTypeIfEmpty(int type) {
  if (type == type_ || HasText(main_)) return;
  if (Parametric() && HasText(second_)) return;
  // The second field is detached under the old type and attached under the new one, so that it is
  // a child exactly when Layout and Draw expect it.
  ShowSecond(false);
  type_ = static_cast<uint16_t>(type);
  Relabel();
  if (Parametric()) ShowSecond(true);
  Layout();
}

// Answers 1 on failure and 0 on success or for an empty field. With execute the line is also
// selected, laid out again and the focus moves on; report alone shows errors and normalised text
// but leaves selection and focus as they are on success. With neither, a failure is told by the
// result only.
int GraphFuncLine::StoreField(MathEditControl* field, bool execute, bool report) {
  const MbString text = EditorFieldText(field);
  if (text.ByteLength() == 0) {
    if (execute) MoveFocus(kKeyDown, field);
    return 0;
  }
  // The word carries the line's present selection, so storing a page does not select lines that
  // were off.
  const uint32_t attr = AttrWord(type_, style_, selected_);
  std::string name;
  if (field == main_) {
    name = MainName(type_, slot_);
    GraphFuncDeleteForMain(slot_);
  } else {
    name = YtName(slot_);
    GraphFuncDeleteForYt(slot_);
  }
  int position = 0;
  const int code = FuncVarStoreText(kSystem, name.c_str(), text.Text(), attr, &position);
  if (code != 0) {
    if (execute || report) {
      SysShowError(code, 0);
      // Clears only the flag in the line; the offending field gets the focus before the cursor is
      // set to the error position.
      selected_ = 0;
      FocusField(field);
      field->SetCursorAtTextOffset(position, true);
      // The box beside the line shows the flag just cleared.
      InvalidateScreenRect(realRect);
      RepaintNow();
    }
    return 1;
  }
  // Comes after the store because the selection byte can only be written into an existing record.
  if (execute) SetSelected(1);
  if (execute || report) {
    // The field shows the stored, normalised text.
    const char* body = nullptr;
    MbString shown;
    if (GraphFuncFindBody(name.c_str(), &body, nullptr)) DetokenTextString(&shown, body);
    // A record that cannot be read back, or text the field refuses, also answers 1, before any
    // focus moves.
    if (shown.ByteLength() == 0 || !field->SetText(shown, true)) return 1;
  }
  if (execute) {
    Relabel();
    Layout();
    InvalidateScreenRect(realRect);
    Notify();
    GraphWindowRedrawIfDynamic();
    // After xtN the entry goes on in ytN of the same line; after any other field it goes to the
    // next line.
    if (field == main_ && Parametric())
      FocusField(second_);
    else
      MoveFocus(kKeyDown, field);
  }
  return 0;
}

// Stops at the first failure, so that with a report the focus and cursor stay at that error. Empty
// fields are skipped.
int GraphFuncLine::Store(int report) {
  // A parametric line stores ytN first: storing xtN deletes nothing of it.
  if (Parametric() && HasText(second_) && StoreField(second_, false, report != 0)) return 1;
  if (HasText(main_) && StoreField(main_, false, report != 0)) return 1;
  return 0;
}

// The line's height may have changed, so the sheet is restacked first and scrolled afterwards,
// from the new positions. A line that has no parent has nobody to tell.
void GraphFuncLine::Notify() {
  if (!parent) return;
  EditorSheetRestack(parent, this);
  EditorSheetScrollToFocus(parent, 0);
}

void GraphFuncLine::FocusField(MathEditControl* field) {
  // Refuses a field that is not a child at the moment, such as the second field of a line that is
  // not parametric.
  if (!field || field->parent != this) return;
  if (ObjectManager* m = UiGetObjectManager()) m->SetFocus(field);
}

// Moves between the two fields of a parametric line first: up from ytN goes to xtN, down from xtN
// to ytN. Other moves ask the sheet for a field in a neighbouring line, and without one the focus
// stays where it is.
void GraphFuncLine::MoveFocus(int key, MathEditControl* from) {
  MathEditControl* target = nullptr;
  if (key == kKeyUp && from == second_ && Parametric()) {
    target = main_;
  } else if (key == kKeyDown && from == main_ && Parametric()) {
    target = second_;
  } else if (key == kKeyUp || key == kKeyDown) {
    target = EditorSheetFieldNear(parent, this, key == kKeyUp);
  }
  if (!target || !target->parent) return;
  if (ObjectManager* m = UiGetObjectManager()) m->SetFocus(target);
  target->CursorToStart();
  if (UiObject* page = EditorSheetPageOf(target)) EditorSheetScrollToFocus(page, 0);
}

void GraphFuncLine::OnTap(UiPoint p) {
  const bool content = mainHas_ || (Parametric() && secondHas_);
  if (p.x >= realRect.left && p.x <= realRect.left + 10) {
    SetSelected(selected_ ? 0 : 1);
    InvalidateScreenRect(realRect);
    RepaintNow();
  } else if (p.x >= realRect.right - 27 && p.x <= realRect.right && content) {
    // Style 0 is a valid choice, so cancelling is told by a negative answer; the type dialog below
    // is tested for a positive one.
    const int style = GraphStyleDialogRun(style_);
    if (style >= 0) {
      SetLineStyle(style);
      Layout();
      InvalidateScreenRect(realRect);
    }
  } else if (p.x >= FieldLeft(false) - 10 && p.x <= FieldLeft(false) - 3 && mainHas_ &&
             type_ != kGraphTypePolar && type_ != kGraphTypeParametric) {
    const int type = GraphTypeDialogRun(type_);
    if (type > 0) {
      SetType(type);
      Relabel();
      Layout();
      InvalidateScreenRect(realRect);
      RepaintNow();
      Notify();
    }
  }
}

// Acts on the change between empty and filled, not on every edit: emptying a field deletes its
// stored function at once, while new text is not stored until StoreField runs.
void GraphFuncLine::OnContentChanged(MathEditControl* field) {
  if (field == main_) {
    const bool has = HasText(main_);
    if (mainHas_ && !has) {
      mainHas_ = 0;
      if (Parametric()) {
        GraphFuncDeleteForMain(slot_);
        // The line stays selected while the other half of the pair still has text.
        if (!secondHas_) selected_ = 0;
      } else {
        selected_ = 0;
        GraphFuncDeleteSlot(slot_);
      }
    } else if (!mainHas_ && has) {
      mainHas_ = 1;
    }
  } else if (field == second_) {
    const bool has = HasText(second_);
    if (secondHas_ && !has) {
      secondHas_ = 0;
      GraphFuncDeleteForYt(slot_);
      if (!mainHas_) {
        selected_ = 0;
        style_ = 0;
        // A parametric line with both fields empty takes on the type now set for the sheet. That
        // type is found by walking up the parents to the first GraphSheetTypeSource, so the line
        // needs no direct knowledge of the notebook.
        for (UiObject* o = parent; o; o = o->parent)
          if (auto* source = dynamic_cast<GraphSheetTypeSource*>(o)) {
            if (source->CurrentType() != type_) {
              SetTypeIfEmpty(source->CurrentType());
              EditorSheetRestack(parent, nullptr);
            }
            break;
          }
      }
    } else if (!secondHas_ && has) {
      secondHas_ = 1;
    }
  }
  Relabel();
  Layout();
  InvalidateScreenRect(realRect);
  Notify();
}

// The source is compared with the line's own fields before a signal is acted on. Signals and
// handled keys end here with 0; the cases that break go on to the base class.
int16_t GraphFuncLine::Message(UiMessage& m) {
  switch (m.type) {
    case Signal(kMainId, 8):
      if (m.source == main_) StoreField(main_, true, true);
      return 0;
    case Signal(kSecondId, 8):
      if (m.source == second_) StoreField(second_, true, true);
      return 0;
    case kMsgChanged:
      if (m.source == main_ || m.source == second_) OnContentChanged(static_cast<MathEditControl*>(m.source));
      return 0;
    case kMsgResized:
      if (m.source == main_ || m.source == second_) {
        Layout();
        Notify();
      }
      return 0;
    case kUiMsgCommand:
      if ((m.data == kKeyUp || m.data == kKeyDown) && (m.source == main_ || m.source == second_)) {
        MoveFocus(m.data, static_cast<MathEditControl*>(m.source));
        return 0;
      }
      break;
    case kUiMsgPenDown:
      pressed_ = realRect.ContainsPoint(m.Point().x, m.Point().y);
      return 0;
    case kUiMsgPenUp: {
      // A tap counts only when the pen went down and came up inside the line; leaving the line in
      // between cancels it.
      const bool tap = pressed_ && realRect.ContainsPoint(m.Point().x, m.Point().y);
      pressed_ = false;
      if (tap) OnTap(m.Point());
      return 0;
    }
    case kUiMsgPenLeave:
      pressed_ = false;
      break;
    case kUiMsgFocusLost:
    case kMsgFocusLine:
      // The two-field line is redrawn as a whole here, and the message still reaches the base
      // class.
      if (Parametric()) InvalidateScreenRect(realRect);
      break;
    default:
      break;
  }
  return EditorSheetLine::Message(m);
}

// --- the dialogs -------------------------------------------------------------------------------

int GraphStyleDialogRun(int style) {
  std::unique_ptr<StyleDialog> dialog(new StyleDialog(style));
  if (EditorRunDialog(dialog.get()) != 1002) return -1;
  const int id = dialog->Chosen();
  // The low byte of the id of the button that is on.
  return id >= 1280 && id <= 1285 ? (id & 0xFF) : -1;
}

// The types form two groups and the dialog offers only the group of the present type, so a line
// cannot cross over: 3127 gets the six rows of kFirst, 3128 the five of kSecond. A type in neither
// list gets the second group with no button on, and OK without a choice then answers -1, like
// cancelling.
int GraphTypeDialogRun(int type) {
  static const int kFirst[][2] = {{720, 3123}, {724, 3127}, {725, 3129}, {726, 3131}, {727, 3133}, {1540, 3199}};
  static const int kSecond[][2] = {{723, 3126}, {728, 3128}, {729, 3130}, {730, 3132}, {731, 3134}};
  const bool first = type == 3123 || type == 3127 || type == 3129 || type == 3131 || type == 3133 || type == 3199;
  std::unique_ptr<ChoiceDialog> dialog(new ChoiceDialog(719, first ? 6 : 5));
  if (first)
    for (int i = 0; i < 6; ++i) dialog->AddChoice(i, kFirst[i][0], kFirst[i][1], kFirst[i][1] == type);
  else
    for (int i = 0; i < 5; ++i) dialog->AddChoice(i, kSecond[i][0], kSecond[i][1], kSecond[i][1] == type);
  if (EditorRunDialog(dialog.get()) != 1002) return -1;
  return dialog->Chosen();
}
