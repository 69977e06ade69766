// Graph3DFunctionLine: storing on execute and in the sheet's store-all, the one selected line
// of a page, the type choice, content changes, taps and the cursor keys between fields.
#include "apps/graph/graph3d/graph3d_line.h"

#include <algorithm>
#include <cstring>

#include "apps/graph/editor_pictures.h"
#include "apps/graph/entry_text.h"
#include "apps/graph/graph3d/graph3d_store.h"
#include "apps/graph/graph_func_line.h"
#include "apps/graph/graph_functions.h"
#include "math2d/edit/math_edit_control.h"
#include "storage/mcs_variable.h"
#include "storage/sys_services.h"
#include "ui/mb_string.h"
#include "ui/object_manager.h"
#include "ui/ui_font.h"
#include "ui/ui_screen.h"

namespace {

// Turns what the user does in a line's fields into changes of one function slot in the store, and
// shows the stored record again as text. Signals from the fields enter through Message, which
// leads to StoreField on execute, OnContentChanged on an edit and MoveFocus on a cursor key. These
// share the type, the selection flag and the has_ flags. Relabel makes the label texts from has_
// and Layout places the fields by the label widths, so they run in that order. Where the height
// may have changed, Layout runs before Notify, which restacks the page.
constexpr char kSystem[] = "system";
constexpr uint16_t kMsgResized = 3848;
constexpr uint16_t kMsgChanged = 3849;
constexpr uint16_t kMsgFocusLine = 3850;
constexpr uint16_t kKeyUp = 606;
constexpr uint16_t kKeyDown = 607;
constexpr int kFieldHeight = 13;
constexpr char kLetters[3] = {'X', 'Y', 'Z'};

constexpr uint16_t Signal(int id, int n) { return static_cast<uint16_t>(128 + id * 16 + n); }

// Packs the type into bytes 0 and 1 and the selection into byte 3, the byte WriteSelectedByte
// later overwrites alone. Type 3123 (0x0C33) with the line selected gives 0x01000C33 on a
// little-endian machine.
uint32_t AttrWord(int type, int selected) {
  uint8_t bytes[4];
  const uint16_t t = static_cast<uint16_t>(type);
  std::memcpy(bytes, &t, 2);
  bytes[2] = 0;
  bytes[3] = static_cast<uint8_t>(selected ? 1 : 0);
  uint32_t word = 0;
  std::memcpy(&word, bytes, 4);
  return word;
}

// The new-line type of the sheet the line lies on, or 0 when it lies on none.
int SheetType(const UiObject* line) {
  // The sheet book is an ancestor, not necessarily the direct parent, so the whole chain is
  // searched for the type source. TakeSheetType reads the 0 of a line outside a sheet as "keep the
  // type".
  for (UiObject* o = line->parent; o; o = o->parent)
    if (auto* source = dynamic_cast<GraphSheetTypeSource*>(o)) return source->CurrentType();
  return 0;
}

}  // namespace

Graph3DFunctionLine::Graph3DFunctionLine(const UiRect& rect, const char* mainText, const char* secondText,
                                         const char* thirdText, int slot, int type)
    : EditorSheetLine(rect),
      type_(static_cast<uint16_t>(type == kGraph3DTypeParametric ? kGraph3DTypeParametric : kGraph3DTypeZ)),
      slot_(slot) {
  status = static_cast<uint16_t>((status | 0x0204) & ~0x0040);
  style |= 0x8000;
  const char* texts[3] = {mainText, secondText, thirdText};
  const int left = rect.left + kBoxWidth + 3;
  // All three fields are made whatever the type is, so SetType only has to add or remove children
  // and a Field pointer stays the same across a type change. The ids run on from kMainId, on which
  // the index arithmetic in Message depends.
  for (int i = 0; i < 3; ++i) {
    const UiRect r = UiRect::Of(left, rect.top, rect.right, rect.top + kFieldHeight - 1);
    fields_[i] = new MathEditControl(r, true, static_cast<int16_t>(kMainId + i), false, 0, kFieldLimit, kFieldLimit);
    fields_[i]->signalMask |= 0x100;
    if (texts[i] && *texts[i]) fields_[i]->SetText(MbString(texts[i]), true);
  }
  // The main flag follows whether a text was given at all; the others whether it has content.
  has_[0] = mainText ? 1 : 0;
  has_[1] = HasText(1) ? 1 : 0;
  has_[2] = HasText(2) ? 1 : 0;
  Add(fields_[0], false);
  if (Parametric()) {
    Add(fields_[1], false);
    Add(fields_[2], false);
  }
  Relabel();
  Layout();
}

Graph3DFunctionLine::~Graph3DFunctionLine() {
  // The second and third fields are ours also while they are no children.
  for (int i = 1; i < 3; ++i)
    if (fields_[i] && fields_[i]->parent != this) delete fields_[i];
}

bool Graph3DFunctionLine::Parametric() const { return type_ == kGraph3DTypeParametric; }

// A field counts only while it is a child of this line: for the detached second or third field of
// a z line the result is -1, and Message then does nothing with its signals.
int Graph3DFunctionLine::IndexOf(const UiObject* object) const {
  for (int i = 0; i < 3; ++i)
    if (object && object == fields_[i] && fields_[i]->parent == this) return i;
  return -1;
}

bool Graph3DFunctionLine::HasText(int index) const { return EditorFieldText(fields_[index]).ByteLength() > 0; }

int Graph3DFunctionLine::Fields(MathEditControl** out) const {
  out[0] = fields_[0];
  if (!Parametric()) return 1;
  out[1] = fields_[2];
  return 2;
}

// The names of a parametric slot differ in their first letter alone, so the slot's name is built
// once and that letter replaced. The result is the key under which StoreField saves the field.
void Graph3DFunctionLine::VariableName(int index, char* out) const {
  Graph3DFunctionName(slot_, out, type_);
  if (Parametric()) out[0] = kLetters[index];
}

void Graph3DFunctionLine::Relabel() {
  char text[kGraph3DNameSize + 2];
  for (int i = 0; i < 3; ++i) {
    // Labels 1 and 2 take the parametric form even on a z line, so they are ready before the
    // fields appear. The buffer is longer than a name because the '=' or ':' is appended to it.
    Graph3DFunctionName(slot_, text, i == 0 ? static_cast<int>(type_) : static_cast<int>(kGraph3DTypeParametric));
    if (i > 0) text[0] = kLetters[i];
    std::strcat(text, has_[i] ? "=" : ":");
    labels_[i].SetText(text);
  }
}

void Graph3DFunctionLine::Layout() {
  auto place = [](MathEditControl* f, int left, int top) {
    UiRect r = f->realRect;
    r.Offset(left - r.left, top - r.top);
    f->Resize(r);
  };
  // Fields move without changing size, each two pixels below the bottom of the one before. With
  // the line's top at 0 and fields 13 high they cover 0 to 12, 14 to 26 and 28 to 40, and the
  // line's bottom becomes 43; Draw puts its separators into the gaps at 13 and 27. The smallest
  // left edge is what FieldsPlaced receives.
  const int base = realRect.left + kBoxWidth;
  int left = base + EditorLabelWidth(labels_[0].Text()) + 3 + (has_[0] ? 0 : 1);
  place(fields_[0], left, realRect.top);
  int bottom = fields_[0]->realRect.bottom;
  if (Parametric()) {
    for (int i = 1; i < 3; ++i) {
      const int x = base + EditorLabelWidth(labels_[i].Text()) + 3 + (has_[i] ? 0 : 1);
      place(fields_[i], x, bottom + 2);
      left = std::min(left, x);
      bottom = fields_[i]->realRect.bottom;
    }
    bottom += 3;
  }
  if (bottom != realRect.bottom) {
    UiRect r = realRect;
    r.bottom = static_cast<int16_t>(bottom);
    UiWindow::Resize(r);
  }
  FieldsPlaced(left);
}

UiRect Graph3DFunctionLine::BoxRect() const {
  return UiRect::Of(realRect.left, realRect.top, realRect.left + kBoxWidth + 2, realRect.bottom);
}

void Graph3DFunctionLine::Draw() {
  UiScreen* s = UiGetScreen();
  if (!s || !(status & kUiVisible)) return;
  s->BeginDraw(this);
  // The background fill has to come first, since it covers the whole line and would wipe out the
  // box, the labels and the fields.
  s->Rectangle(this, realRect, Brush{0, 0, Brush::kFill}, 0, kUiReplace);
  const int mid = (realRect.top + realRect.bottom) / 2;
  s->DrawBitmap(this, UiPoint{UiClamp16(realRect.left + 2), UiClamp16(mid - 3)}, GraphSelectionBox(selected_ != 0),
                false, kUiReplace);
  const int count = Parametric() ? 3 : 1;
  for (int i = 0; i < count; ++i) {
    const int centre = (fields_[i]->realRect.top + fields_[i]->realRect.bottom) / 2;
    EditorDrawLabel(this, realRect.left + kBoxWidth + 3, centre - 4, labels_[i].Text());
  }
  DrawChildren();
  if (Parametric()) {
    // The separators under the first and second fields.
    for (int i = 0; i < 2; ++i) {
      const UiRect& f = fields_[i]->realRect;
      s->Line(this, f.left, f.bottom + 1, f.right, f.bottom + 1, Brush{1, 1, 0}, 1, kUiReplace);
    }
  }
  s->EndDraw();
}

void Graph3DFunctionLine::WriteSelectedByte(uint8_t value) {
  char name[kGraph3DNameSize];
  Graph3DFunctionName(slot_, name, type_);
  // A missing or damaged record is no error: nothing is written.
  if (!GraphFuncFindBody(name, nullptr, nullptr)) return;
  // One byte is changed in place in the record of the main variable, so switching a line on or off
  // needs no new parse of its text.
  McsWriteBytes(kSystem, name, kFunctionRecordAttr + 3, 1, &value);
}

void Graph3DFunctionLine::UnselectAll(Graph3DFunctionLine* line) {
  if (!line) return;
  if (!line->parent) {
    line->SetSelected(0);
    return;
  }
  // The array has room for more than the 20 lines of a sheet. Lines of another class on the same
  // page are passed over by the cast.
  EditorSheetLine* lines[64];
  const int n = EditorSheetLines(line->parent, lines, 64);
  for (int i = 0; i < n; ++i)
    if (auto* other = dynamic_cast<Graph3DFunctionLine*>(lines[i])) other->SetSelected(0);
}

void Graph3DFunctionLine::SetSelected(int flag) {
  if (flag && !selected_) {
    if (!has_[0]) return;
    MbString tokens;
    int error = 0;
    // The text has to turn into at least one token, or the line stays off and the line selected
    // before keeps its selection.
    TokenTextString(&tokens, EditorFieldText(fields_[0]), &error);
    if (tokens.ByteLength() == 0) return;
    // This runs before selected_ is set: the loop also reaches this line, and with the flag still
    // 0 its SetSelected(0) does nothing. The other order would switch the line off again.
    UnselectAll(this);
    selected_ = 1;
    WriteSelectedByte(static_cast<uint8_t>(flag & 0xFF));
    InvalidateScreenRect(realRect);
  } else if (!flag && selected_) {
    selected_ = 0;
    WriteSelectedByte(0);
    InvalidateScreenRect(realRect);
    RepaintNow();
  }
}

void Graph3DFunctionLine::SetType(int type) {
  if (type != kGraph3DTypeZ && type != kGraph3DTypeParametric) return;
  if (type == type_) return;
  // A line with text in a field refuses the change, because its text was written for the old
  // type's variables. Callers need no test of their own.
  if (Parametric() && (HasText(0) || HasText(1) || HasText(2))) return;
  if (!Parametric() && HasText(0)) return;
  ObjectManager* m = UiGetObjectManager();
  if (Parametric()) {
    for (int i = 1; i < 3; ++i) {
      // The focus has to leave a field before it is removed, or the input target would be a
      // control that is no longer on the page.
      if (m && m->GetInputTarget() == fields_[i]) FocusField(fields_[0]);
      if (fields_[i]->parent == this) Remove(fields_[i], false);
    }
  }
  // Parametric() reads type_, so the old fields are removed before this assignment and the new
  // ones added after it.
  type_ = static_cast<uint16_t>(type);
  has_[0] = 0;
  Relabel();
  if (Parametric()) {
    Add(fields_[1], false);
    Add(fields_[2], false);
  }
  Layout();
  InvalidateScreenRect(realRect);
}

int Graph3DFunctionLine::StoreField(int index, bool execute, bool report) {
  MathEditControl* field = fields_[index];
  const MbString text = EditorFieldText(field);
  // An empty field counts as success and leaves the store alone. Deleting the record of an emptied
  // field is the work of OnContentChanged.
  if (text.ByteLength() == 0) return 0;
  char name[kGraph3DNameSize];
  VariableName(index, name);
  McsDeleteVariable(kSystem, name);
  int position = 0;
  const int code = FuncVarStoreText(kSystem, name, text.Text(), AttrWord(type_, selected_), &position);
  if (code != 0) {
    if (report) {
      SysShowError(code, 0);
      SetSelected(0);
      FocusField(field);
      field->SetCursorAtTextOffset(position, true);
      InvalidateScreenRect(realRect);
      Notify();
    }
    return 1;
  }
  // The attribute word above was built with the selection as it was before. If the line was off,
  // SetSelected now writes the flag into the record just stored; if it was on, the word already
  // carried it and nothing happens here.
  if (execute) SetSelected(1);
  // The field shows the stored, normalised text.
  const char* body = nullptr;
  MbString shown;
  if (GraphFuncFindBody(name, &body, nullptr)) DetokenTextString(&shown, body);
  if (shown.ByteLength() == 0 || !field->SetText(shown, true)) return 1;
  field->CursorToStart();
  InvalidateScreenRect(realRect);
  if (execute) {
    // Executing X leads to Y and Y to Z; after Z, or after the one field of a z line, MoveFocus
    // goes on to the next line.
    if (Parametric() && index < 2)
      FocusField(fields_[index + 1]);
    else
      MoveFocus(kKeyDown, index);
  }
  return 0;
}

int Graph3DFunctionLine::Store(int report) {
  // The parametric fields from the last: the main variable carries the selection.
  for (int i = Parametric() ? 2 : 0; i >= 0; --i)
    if (HasText(i) && StoreField(i, false, report != 0)) return 1;
  return 0;
}

void Graph3DFunctionLine::Notify() {
  if (!parent) return;
  // Restacking comes first because the scrolling needs the field's final position.
  EditorSheetRestack(parent, this);
  EditorSheetScrollToFocus(parent, 0);
}

void Graph3DFunctionLine::FocusField(MathEditControl* field) {
  if (!field || field->parent != this) return;
  if (ObjectManager* m = UiGetObjectManager()) m->SetFocus(field);
}

void Graph3DFunctionLine::MoveFocus(int key, int from) {
  MathEditControl* target = nullptr;
  int align = key == kKeyUp ? 1 : 0;
  if (Parametric() && key == kKeyUp && from > 0) {
    target = fields_[from - 1];
  } else if (Parametric() && key == kKeyDown && from < 2) {
    target = fields_[from + 1];
  } else if (key == kKeyUp || key == kKeyDown) {
    // Up from the first field or down from the last leaves the line. The neighbour is looked for
    // through the lines' Fields, which is why that lists a parametric line's last field as well as
    // its first.
    target = EditorSheetFieldNear(parent, this, key == kKeyUp);
  }
  if (!target || !target->parent) return;
  if (ObjectManager* m = UiGetObjectManager()) m->SetFocus(target);
  if (UiWindow* page = EditorSheetPageOf(target)) {
    // A field taller than the page, or starting above it, is aligned by its top.
    const UiRect& f = target->realRect;
    if (align == 0 && (f.bottom - f.top > page->clientRect.bottom - page->clientRect.top || f.top < page->clientRect.top))
      align = 1;
    EditorSheetScrollToFocus(page, align);
  }
}

void Graph3DFunctionLine::OnTap(UiPoint p) {
  // Taps switch a line on, never off.
  if (p.x >= realRect.left && p.x <= realRect.left + kBoxWidth + 2 && !selected_) {
    SetSelected(1);
    RepaintNow();
  }
}

void Graph3DFunctionLine::TakeSheetType() {
  const int type = SheetType(this);
  if (type == 0 || type == type_) return;
  // The focus goes to the main field first because the type change may remove the field that holds
  // it.
  if (ObjectManager* m = UiGetObjectManager()) m->SetFocus(fields_[0]);
  SetType(type);
  if (parent) EditorSheetRestack(parent, nullptr);
}

void Graph3DFunctionLine::OnContentChanged(int index) {
  // The has_ flag still holds the state before the edit, so comparing the two finds the moment a
  // field becomes empty or gets its first text. Edits that leave it filled only lay the line out
  // again.
  const bool has = HasText(index);
  if (has_[index] && !has) {
    has_[index] = 0;
    if (index == 0) {
      char name[kGraph3DNameSize];
      VariableName(0, name);
      McsDeleteVariable(kSystem, name);
      Graph3DDeleteFunction(slot_);
      if (!Parametric()) {
        SetSelected(0);
        TakeSheetType();
      } else {
        // One empty field among the other two is enough to unselect the line. The type changes
        // only when all three are empty, as SetType refuses otherwise, and once it has changed the
        // loop must stop.
        for (int other = 1; other < 3; ++other) {
          if (HasText(other)) continue;
          SetSelected(0);
          TakeSheetType();
          if (!Parametric()) break;
        }
      }
    } else {
      Graph3DDeleteFunction(slot_);
      if (!HasText(0)) {
        SetSelected(0);
        TakeSheetType();
      }
    }
  } else if (!has_[index] && has) {
    has_[index] = 1;
  }
  Relabel();
  Layout();
  InvalidateScreenRect(realRect);
  Notify();
}

int16_t Graph3DFunctionLine::Message(UiMessage& m) {
  switch (m.type) {
    case Signal(kMainId, 8):
    case Signal(kSecondId, 8):
    case Signal(kThirdId, 8): {
      const int index = IndexOf(m.source);
      // The signal numbers of neighbouring fields lie 16 apart: 40152, 40168 and 40184. For 40168
      // the quotient is 1, which has to match the field that sent it.
      if (index >= 0 && index == (m.type - Signal(kMainId, 8)) / 16) StoreField(index, true, true);
      return 0;
    }
    case kMsgChanged:
      if (const int index = IndexOf(m.source); index >= 0) OnContentChanged(index);
      return 0;
    case kMsgResized:
      if (IndexOf(m.source) >= 0) {
        Layout();
        Notify();
      }
      return 0;
    case kUiMsgCommand:
      if ((m.data == kKeyUp || m.data == kKeyDown) && IndexOf(m.source) >= 0) {
        MoveFocus(m.data, IndexOf(m.source));
        return 0;
      }
      break;
    case kUiMsgPenDown:
      pressed_ = realRect.ContainsPoint(m.Point().x, m.Point().y);
      if (pressed_)
        if (ObjectManager* om = UiGetObjectManager()) om->PushInputOwner(this);
      return 0;
    case kUiMsgPenUp: {
      // A tap needs both pen down and pen up inside the line. It is worked out before pressed_ is
      // cleared and acted on after the input ownership is given back.
      const bool tap = pressed_ && realRect.ContainsPoint(m.Point().x, m.Point().y);
      if (pressed_)
        if (ObjectManager* om = UiGetObjectManager()) om->PopInputOwner(this);
      pressed_ = false;
      if (tap) OnTap(m.Point());
      return 0;
    }
    case kUiMsgPenLeave:
      pressed_ = false;
      break;
    case kUiMsgFocusLost:
    case kMsgFocusLine:
      if (Parametric()) InvalidateScreenRect(realRect);
      break;
    default:
      break;
  }
  return EditorSheetLine::Message(m);
}
