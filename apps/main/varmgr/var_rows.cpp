// The Variable Manager's rows and small dialogs.
#include "apps/main/varmgr/var_rows.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "apps/main/picture.h"
#include "math2d/edit/math_edit_control.h"
#include "math2d/edit/math_engine_services.h"
#include "storage/messages.h"
#include "storage/sys_services.h"
#include "ui/object_manager.h"
#include "ui/line_cut.h"
#include "ui/ui_bitmap.h"
#include "ui/ui_font.h"
#include "ui/ui_item_list.h"
#include "ui/ui_message.h"
#include "ui/ui_message_window.h"
#include "ui/ui_screen.h"
#include "ui/ui_string_field.h"
#include "ui/ui_system.h"
#include "ui/ui_text_view.h"

// Draws one folder or variable as a tappable row and builds the small modal dialogs used around
// it. A row keeps its tick, lock, found and selection state itself but only points at a record
// owned elsewhere, which can be swapped with Bind. A tap first changes the row's state and is then
// reported to the window as a signal. The type and rename dialogs answer through a pointer given
// to their constructor, so the caller's buffer must last until VarMgrRunDialog returns.
const uint8_t kVarMgrTickedBox[7] = {0xFD, 0x83, 0xA6, 0xBC, 0x9A, 0x82, 0xFE};
const uint8_t kVarMgrEmptyBox[7] = {0xFE, 0x82, 0x82, 0x82, 0x82, 0x82, 0xFE};

namespace {

constexpr uint16_t kOkId = 1002;
constexpr uint16_t kCancelId = 1003;
constexpr uint16_t kTextId = 1000;
constexpr uint16_t kMsgOk = 93;
constexpr uint16_t kMsgCancel = 94;
constexpr uint16_t kMsgTo = 151;
constexpr uint16_t kMsgVariableType = 179;
constexpr int kRowFont = 4;
// Tested in the record's own flags byte when a row is drawn, in addition to the row's locked_
// state.
constexpr uint8_t kFlagLocked = 0x01;
constexpr char kLockSymbol[] = "\xEE\x7B";
constexpr int kFolderNameX = 24;
constexpr int kVariableNameX = 18;
constexpr int kTypeX = 82;
// A name may fill all 8 bytes with no terminator, so names are read with strnlen and this bound.
constexpr int kNameBytes = 8;
constexpr uint16_t kSignalChosen = 13;

// Each control id owns 16 consecutive message codes above the base, so n must stay within 0 to 15
// or the code would belong to the next id.
uint16_t SignalOf(uint16_t id, int n) { return static_cast<uint16_t>(kUiMsgSignalBase + 16 * id + n); }

// The OK and Cancel buttons at the bottom of a dialog's client area.
void AddButtons(Dialog* dialog, bool withCancel) {
  const UiRect& c = dialog->clientRect;
  // A lone OK button is centred. For a client area from 0 to 159 its left is 159 / 2 - 20 = 59 and
  // its right edge 98.
  const int left = withCancel ? c.left + 30 : (c.left + c.right) / 2 - 20;
  dialog->Add(new UiPrompt(UiRect::Of(left, c.bottom - 15, left + 39, c.bottom - 3), MsgGetText(kMsgOk), kOkId,
                           0x8080),
              false);
  if (withCancel)
    dialog->Add(new UiPrompt(UiRect::Of(c.left + 76, c.bottom - 15, c.left + 115, c.bottom - 3),
                             MsgGetText(kMsgCancel), kCancelId, 0x8080),
                false);
}

// The area above the buttons.
UiRect BodyRect(const Dialog* dialog) {
  const UiRect& c = dialog->clientRect;
  // The buttons start 15 rows above the bottom, so ending the body at 19 leaves three free rows
  // between them.
  return UiRect::Of(c.left + 2, c.top + 2, c.right - 2, c.bottom - 19);
}

// Copies text into out (size bytes), cut on a character, always terminated.
void CopyBounded(char* out, size_t size, const std::string& text) {
  if (!out || size == 0) return;
  size_t n = 0;
  while (n < text.size()) {
    const auto b = static_cast<uint8_t>(text[n]);
    // A byte of 0x80 or more, other than 0xFF, takes the next byte with it. With size 9, seven
    // plain letters and a two-byte character stop at n = 7, since 7 + 2 exceeds 8, and the
    // character is dropped whole.
    const size_t step = b >= 0x80 && b != 0xFF && n + 1 < text.size() ? 2 : 1;
    if (n + step > size - 1) break;
    n += step;
  }
  std::memcpy(out, text.data(), n);
  out[n] = 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Rows

VarMgrRow::VarMgrRow(const UiRect& rect, VarMgrFolderRecord* folder, uint16_t id)
    : UiControl(rect, id, kStyle), UiTextHolder(folder ? folder->name : " ", false, kRowFont), kind_(0),
      folder_(folder) {
  // SetSelected relies on this tag to recognise sibling rows before it casts them to VarMgrRow.
  type = kType;
  status |= kUiCanFocus;
}

// The constructor fixes kind_ for the life of the row. Bind replaces the record but never the
// kind, so a variable row ignores a bound folder record.
VarMgrRow::VarMgrRow(const UiRect& rect, VarMgrVarRecord* variable, uint16_t id)
    : UiControl(rect, id, kStyle), UiTextHolder(" ", false, kRowFont), kind_(1), variable_(variable) {
  type = kType;
  status |= kUiCanFocus;
}

// Reads the record that matches kind_. A missing record and an empty name both give an empty
// string, which the row treats as having nothing to tap or draw.
std::string VarMgrRow::Name() const {
  const char* name = kind_ == 0 ? (folder_ ? folder_->name : nullptr) : (variable_ ? variable_->name : nullptr);
  return name ? std::string(name, strnlen(name, kNameBytes)) : std::string();
}

bool VarMgrRow::IsSelected() const { return selected_; }

// Keeps at most one row selected under a parent. Selecting a row that is already selected changes
// nothing and is reported as an open request instead, which is how a second tap opens an item.
void VarMgrRow::SetSelected(bool selected, bool notify) {
  if (selected) {
    if (IsSelected()) {
      if (notify) SendSignal(kSignalOpen);
      return;
    }
    // The siblings are told to notify even when this call is silent, so the window can get a
    // deselected signal from a row it did not touch. Deselecting never visits siblings, so the
    // recursion ends after one level.
    if (parent)
      for (UiObject* sibling = parent->firstChild; sibling; sibling = sibling->next)
        if (sibling != this && sibling->type == kType)
          static_cast<VarMgrRow*>(sibling)->SetSelected(false, true);
    selected_ = true;
    if (notify) SendSignal(kSignalSelected);
  } else {
    if (!IsSelected()) return;
    selected_ = false;
    if (notify) SendSignal(kSignalDeselected);
  }
  Redraw();
}

// The three setters only store the state. The caller repaints once all marks are in place.
void VarMgrRow::SetTicked(bool ticked) { ticked_ = ticked; }
void VarMgrRow::SetLocked(bool locked) { locked_ = locked; }
void VarMgrRow::SetFound(bool found) { found_ = found; }

int16_t VarMgrRow::Message(UiMessage& m) {
  ObjectManager* manager = UiGetObjectManager();
  switch (m.type) {
    case kUiMsgPenDown:
      // Owning the input lets the row receive the pen-up even when the pen has left it. The pop at
      // pen-up is done on every path to match this push.
      if ((status & kUiCanFocus) && manager) manager->PushInputOwner(this);
      return 0;
    case kUiMsgPenUp: {
      const UiPoint p = m.Point();
      if (realRect.ContainsPoint(p.Packed()) && !Name().empty()) {
        // With the row's left edge at 1, x from 1 to 10 toggles the tick and x from 11 on selects
        // the row.
        if (p.x < realRect.left + kCheckZone) {
          ticked_ = !ticked_;
          // The state is toggled before the signal goes out, so a handler that asks IsTicked sees
          // the new value.
          SendSignal(ticked_ ? kSignalTicked : kSignalCleared);
          Redraw();
        } else {
          SetSelected(true, true);
        }
      }
      if (manager) manager->PopInputOwner(this);
      return 0;
    }
    default:
      return UiControl::Message(m);
  }
}

void VarMgrRow::Draw() {
  UiScreen* s = UiGetScreen();
  if (!(status & kUiVisible) || !s) return;
  s->BeginDraw(this);
  const bool inverse = IsSelected();
  const UiRect area = UiRect::Of(0, 0, realRect.Width() - 1, realRect.Height() - 1);
  // The whole row is filled first, so an empty row also wipes whatever it showed before.
  FillRectAt(area, Brush{static_cast<uint8_t>(inverse ? 1 : 0), static_cast<uint8_t>(inverse ? 1 : 0), Brush::kFill},
             0, kUiReplace);
  const std::string name = Name();
  const UiTextColours colours{static_cast<uint8_t>(inverse ? 0 : 1), static_cast<uint8_t>(inverse ? 1 : 0), 0};
  const UiFont* font = GetFont();
  // The height of "A" centres every text of the row on the same line, and the maximum keeps it
  // from starting above the row when the font is taller.
  const int textTop = std::max(0, (realRect.Height() - s->TextHeight("A", font)) / 2);
  if (!name.empty()) {
    UiBitmap box;
    box.Borrow(ticked_ ? kVarMgrTickedBox : kVarMgrEmptyBox, 8, 7, 1, 0);
    const int top = (realRect.Height() - 7) / 2;
    s->DrawBitmap(this, UiPoint{static_cast<int16_t>(realRect.left + 2), static_cast<int16_t>(realRect.top + top)},
                  &box, false, inverse ? kUiReplaceInverted : kUiReplace);
    // A non-empty name proves that the record for this kind exists, so it can be dereferenced from
    // here on.
    const uint8_t flags = kind_ == 0 ? folder_->flags : variable_->flags;
    int x = 2 + 8 + 3;
    UiRect ink;
    if ((locked_ || (flags & kFlagLocked)) && UiTextInkBox(kLockSymbol, font, &ink)) {
      // The symbol's ink, not its cell, is placed: 3 blank columns after the box's ink (the
      // image's last column is blank) and on the box's rows. Placed by its cell it touched a
      // variable's name, which starts 5 columns further, and its top stood on the row's edge.
      const int lockLeft = 2 + 7 + 3, lockTop = top + (7 - ink.Height()) / 2;
      UiDrawTextAt(this, UiPoint{static_cast<int16_t>(lockLeft - ink.left), static_cast<int16_t>(lockTop - ink.top)},
                   kLockSymbol, colours, font, -1);
    }
    if (kind_ == 0 && found_)
      UiDrawTextAt(this, UiPoint{static_cast<int16_t>(x + 6), static_cast<int16_t>(textTop)}, "!", colours, font, -1);
    // A folder name starts further right because the found mark stands before it, at 13 + 6 = 19.
    x = kind_ == 0 ? kFolderNameX : kVariableNameX;
    UiDrawTextAt(this, UiPoint{static_cast<int16_t>(x), static_cast<int16_t>(textTop)}, name.c_str(), colours, font,
                 -1);
    const char* right = kind_ == 0 ? folder_->count : variable_->size;
    // The count and size fields may be full without a terminator, so the read is bounded by the
    // size of the field.
    const size_t rightBytes = kind_ == 0 ? sizeof folder_->count : sizeof variable_->size;
    const std::string count(right, strnlen(right, rightBytes));
    if (kind_ == 1) {
      const std::string typeName(variable_->type, strnlen(variable_->type, sizeof variable_->type));
      UiDrawTextAt(this, UiPoint{kTypeX, static_cast<int16_t>(textTop)}, typeName.c_str(), colours, font, -1);
    }
    const int width = s->TextWidth(count.c_str(), font, -1);
    // Right-aligned: in a row 150 wide, a text of 20 columns starts at 150 - 1 - 20 = 129.
    UiDrawTextAt(this, UiPoint{static_cast<int16_t>(realRect.Width() - 1 - width), static_cast<int16_t>(textTop)},
                 count.c_str(), colours, font, -1);
  }
  s->EndDraw();
}

// ---------------------------------------------------------------------------
// Dialogs

VarMgrTypeDialog::VarMgrTypeDialog(uint8_t* result)
    : Dialog(1, 1, MsgGetText(kMsgVariableType), nullptr, 2, 0), result_(result) {
  // Preset so that the caller has a valid filter even if no item is ever chosen.
  if (result_) *result_ = kVarFilterAll;
  AddButtons(this, true);
  const UiRect body = BodyRect(this);
  list_ = new UiItemList(UiRect::Of(body.left + 20, body.top + 4, body.right - 20, body.bottom - 2), kListId, 2);
  // 0x2000 is 1 << 13, the bit with the same number as the signal that Message waits for.
  list_->signalMask |= 0x2000;
  list_->SetScrollMode(2);
  Add(list_, false);
  // Item ids run from 1, so an id is directly the filter code and 0 can mean that nothing is
  // current.
  for (int i = 0; i < kVarTypeFilterCount; ++i)
    list_->AddToEnd(new UiTextButton(0, 0, kVarTypeFilterNames[i], static_cast<uint16_t>(i + 1), 0xA041), false);
  list_->SelectIndex(0);
}

int16_t VarMgrTypeDialog::Message(UiMessage& m) {
  if (m.type == SignalOf(kListId, kSignalChosen)) {
    const uint16_t chosen = list_ ? list_->CurrentId() : 0;
    // The result changes as soon as an item is chosen, not at OK, so the caller must look at the
    // button id before using it.
    if (result_ && chosen >= 1 && chosen <= kVarTypeFilterCount) *result_ = static_cast<uint8_t>(chosen);
    return 0;
  }
  return Dialog::Message(m);
}

VarMgrRenameDialog::VarMgrRenameDialog(const char* title, const char* oldName, char* result, size_t bufferSize)
    : Dialog(1, 1, title, nullptr, 2, 0), result_(result), bufferSize_(bufferSize) {
  AddButtons(this, true);
  const UiRect body = BodyRect(this);
  char shown[kNameBytes + 1] = {};
  // The array is one byte longer than a name and starts zeroed, so a full 8-byte name is still
  // terminated.
  if (oldName) std::memcpy(shown, oldName, strnlen(oldName, kNameBytes));
  auto* old = new UiTextButton(body.left + 8, body.top + 6, 100, shown, 0, 65 | kUiCtlCopyText, 6);
  old->RemoveStatus(kUiCanFocus);
  Add(old, false);
  auto* to = new UiTextButton(body.left + 8, body.top + 24, MsgGetText(kMsgTo), 0, 65);
  to->RemoveStatus(kUiCanFocus);
  Add(to, false);
  // The field begins after the real width of the "To:" label, which depends on the message text.
  field_ = new UiStringField(UiRect::Of(to->realRect.right + 4, body.top + 22, body.right - 8, body.top + 35), "",
                             kFieldId, 258, kNameBytes, false);
  Add(field_, false);
  SetFocusTarget(field_);
}

int16_t VarMgrRenameDialog::Message(UiMessage& m) {
  if (m.type == SignalOf(kOkId, 8)) {
    // OK does nothing on an empty field.
    if (!field_ || field_->Length() == 0) return 0;
    const std::string text = field_->TextString();
    // A text that is too long is refused, not cut. With a 9-byte buffer, five two-byte characters
    // need 10 + 1 bytes and keep the dialog open.
    if (text.size() + 1 > bufferSize_) {
      std::vector<char> name(text.begin(), text.end());
      name.resize(std::max<size_t>(name.size() + 1, 9), 0);
      SysCheckNameWithMessage(name.data());
      return 0;
    }
    // The length was checked above, so nothing is cut here. Control then falls through to the base
    // class, which handles the button itself.
    CopyBounded(result_, bufferSize_, text);
  } else if (m.type == SignalOf(kFieldId, kSignalChosen)) {
    if (field_ && field_->Length() > 0) SetFocusTarget(nullptr);
    return 0;
  }
  return Dialog::Message(m);
}

VarMgrTextViewer::VarMgrTextViewer(const char* title, const char* text) : Dialog(2, 1, title, nullptr, 2, 0) {
  AddButtons(this, false);
  auto* view = new UiTextView(BodyRect(this), kTextId, UiTextView::kCharacterBreak | kUiFrameThin, text ? text : "",
                              UiTextView::kMaximumLength);
  view->SetScrollMode(1);
  Add(view, false);
}

// The dialog shows its own duplicate of the bitmap and deletes it in the destructor, so the
// caller's picture may go away first.
VarMgrPictureViewer::VarMgrPictureViewer(const char* title, const Picture& picture)
    : Dialog(2, 1, title, nullptr, 2, 0), bitmap_(picture.Duplicate()) {
  AddButtons(this, false);
  const UiRect body = BodyRect(this);
  if (bitmap_) {
    // A picture larger than the body gets an icon of the body's size at the top left corner.
    const int w = std::min<int>(bitmap_->width, body.Width()), h = std::min<int>(bitmap_->height, body.Height());
    Add(new UiIcon(UiRect::Of(body.left, body.top, body.left + w - 1, body.top + h - 1), bitmap_, kTextId, 0, 12,
                   false),
        false);
  }
}

// The icon only refers to the bitmap and is not drawn while the dialog goes.
VarMgrPictureViewer::~VarMgrPictureViewer() { delete bitmap_; }

int16_t VarMgrPictureViewer::Message(UiMessage& m) {
  if (m.type == 46 || m.type == 872) return 0;
  return Dialog::Message(m);
}

VarMgrMathViewer::VarMgrMathViewer(const char* title, const char* text) : Dialog(2, 1, title, nullptr, 2, 0) {
  AddButtons(this, false);
  auto* display = new MathEditControl(BodyRect(this), false, kTextId, true, 1, 15360, 15360);
  Add(display, false);
  const MbString source(text ? text : "");
  NodeRef tree = MathEngine().CasEvaluateToMathNode(source, true, false, true, nullptr, nullptr);
  // When the engine gives no tree, the display stays empty but the dialog still opens.
  if (tree.Raw()) display->SetExpression(tree, true);
}

// Callers pass a newly made dialog and must not touch the pointer afterwards. A null dialog gives
// 0, which matches no button id.
int VarMgrRunDialog(Dialog* dialog) {
  if (!dialog) return 0;
  ModalHolder holder(dialog);
  return holder.Run();
}
