// The value entry dialogs, the table-range dialog and their entry field.
#include "apps/graph/value_dialogs.h"

#include <algorithm>
#include <cstring>

#include "apps/graph/entry_text.h"
#include "numtext/mbtext.h"
#include "numtext/number_text.h"
#include "storage/messages.h"
#include "storage/sys_services.h"
#include "storage/system_vars.h"
#include "ui/object_manager.h"
#include "ui/ui_controls.h"
#include "ui/ui_font.h"
#include "ui/ui_message.h"
#include "ui/ui_message_window.h"

namespace {

constexpr uint16_t kFieldStyle = 0x102;
constexpr uint16_t kLabelStyle = 0x41;
constexpr uint16_t kButtonStyle = 0x8080;
constexpr int16_t kNumberFieldBytes = 64;
constexpr int kFieldHeight = 12;
constexpr int kLabelFont = 6;

constexpr uint16_t kMsgFocusGained = 16;
constexpr uint16_t kMsgFocusLost = 17;
constexpr uint16_t kMsgKey = 31;
constexpr uint16_t kKeyEndOfText = 603;

constexpr uint16_t kSignalPress = 8;
constexpr uint16_t kSignalChanged = 10;
constexpr uint16_t kSignalUp = 11;
constexpr uint16_t kSignalDown = 12;
constexpr uint16_t kSignalExe = 13;

constexpr int kMsgOk = 93;
constexpr int kMsgCancel = 94;
constexpr int kMsgTableInput = 302;
constexpr int kMsgStart = 717;
constexpr int kMsgEnd = 715;
constexpr int kMsgStep = 802;
constexpr int kMsgType = 719;
constexpr uint16_t kOptionStyle = 0x8041;

// The table range's system numbers: FStart, FEnd, FStep.
const char* const kTableNames[3] = {"\xE4\x2C", "\xE4\x2D", "\xE4\x2E"};

// The field ids put their signals above the toolkit's signal range: split here.
bool SplitSignal(uint16_t type, uint16_t* id, uint16_t* signal) {
  // Above the base a type is 16 times the id plus a signal below 16. An offset of 48013 splits
  // into id 3000 and signal 13.
  if (type < kUiMsgSignalBase) return false;
  *id = static_cast<uint16_t>((type - kUiMsgSignalBase) >> 4);
  *signal = type & 15;
  return true;
}

// The reverse of SplitSignal for a button press. Base plus 16 times the id has to fit 16 bits,
// which limits how large an id may be.
uint16_t ClickOf(uint16_t id) { return static_cast<uint16_t>(kUiMsgSignalBase + 16 * id + kSignalPress); }

std::string StandardText(const DecimalNumber& value) {
  char out[kNumTextSize] = {};
  BcdToTextStandard(&value, out);
  return out;
}

std::string CharacterText(uint16_t code) {
  // Code 0 means no character. A code above 0xFF becomes two bytes, high byte first, so 0xE42C
  // gives E4 2C; others stay one byte.
  if (code == 0) return "";
  if (code > 0xFF) return std::string{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
  return std::string(1, static_cast<char>(code));
}

void Focus(UiObject* object) {
  if (ObjectManager* manager = UiGetObjectManager(); manager && object) manager->SetFocus(object);
}

UiTextButton* Label(int x, int y, const char* text) {
  auto* label = new UiTextButton(x, y, text ? text : "", 0, kLabelStyle);
  // Without the focus status a label is skipped when the focus moves.
  label->RemoveStatus(kUiCanFocus);
  return label;
}

// OK and Cancel side by side at the bottom; neither takes the focus, which moves only among
// the fields and the dialog.
void AddButtons(Dialog* d) {
  // Both buttons are 39 wide with a gap of 7. All dialogs here share these two ids, which is why
  // the others test ValueDialog::kOkId too.
  const int left = d->clientRect.left + 30, bottom = d->clientRect.bottom;
  auto* ok = new UiPrompt(UiRect::Of(left, bottom - 15, left + 39, bottom - 3), MsgGetText(kMsgOk), ValueDialog::kOkId,
                          kButtonStyle);
  auto* cancel = new UiPrompt(UiRect::Of(left + 46, bottom - 15, left + 85, bottom - 3), MsgGetText(kMsgCancel),
                              ValueDialog::kCancelId, kButtonStyle);
  ok->RemoveStatus(kUiCanFocus);
  cancel->RemoveStatus(kUiCanFocus);
  d->Add(ok, false);
  d->Add(cancel, false);
}

}  // namespace

std::string TextCutToBytes(const char* text, int maxBytes) {
  if (!text) return "";
  const char* p = text;
  while (*p) {
    const char* next = p;
    // Steps by whole characters, so a two-byte character is kept or dropped as one. Of a one-byte
    // character followed by two double ones, a limit of 3 keeps 3 bytes and a limit of 2 keeps
    // only 1.
    MbNextChar(&next);
    // A lead byte without its second byte is half a character too.
    if (next - text > maxBytes || (MbIsLeadByte(p) && next - p < 2)) break;
    p = next;
  }
  return std::string(text, static_cast<size_t>(p - text));
}

bool ReadNumberField(UiStringField* field, DecimalNumber* value) {
  const std::string text = field ? field->TextString() : std::string();
  DecimalNumber read{};
  // An empty or missing field counts as a syntax error, not as zero. The caller's value changes
  // only on success.
  const int code = text.empty() ? kEntrySyntax : EvalTextToNumber(text.c_str(), &read, 1);
  if (code == 0) {
    *value = read;
    return true;
  }
  SysShowError(code, 0);
  // After the error box the focus goes to the field that failed, so the entry can be corrected at
  // once.
  Focus(field);
  return false;
}

int GraphRunDialog(Dialog* dialog) {
  ModalHolder holder(dialog);
  return holder.Run();
}

// ---------------------------------------------------------------------------
// SelectAllField

SelectAllField::SelectAllField(const UiRect& rect, const char* text, uint16_t objectId, uint16_t styleBits,
                               int16_t maximum, bool byteMode)
    : UiStringField(rect, text, objectId, styleBits, maximum, byteMode), kept_(text ? text : "") {}

uint16_t SelectAllField::SetText(const char* text) {
  // The kept copy follows every text set from code, with null taken as empty.
  kept_ = text ? text : "";
  return UiStringField::SetText(text);
}

int16_t SelectAllField::Message(UiMessage& m) {
  if (m.type == kMsgFocusGained) {
    // The base class handles the focus first and the selection is made afterwards, so nothing it
    // does to the cursor can undo it. An empty field has nothing to select.
    const int16_t r = UiStringField::Message(m);
    if (Length() > 0) SetSelection(0, Length());
    return r;
  }
  if (m.type == kMsgFocusLost) {
    // The flag is read before the base class sees the message, since handling the loss of focus
    // may change it.
    const bool changed = (EditFlags() & kUsed) != 0;
    const int16_t r = UiStringField::Message(m);
    if (changed && parent) {
      UiMessage signal;
      signal.type = static_cast<uint16_t>(kUiMsgSignalBase + 16 * id + kSignalChanged);
      signal.data = id;
      signal.source = this;
      signal.target = parent;
      // The parent is called directly rather than through the queue, so it has dealt with the
      // change before this method returns.
      parent->Message(signal);
    }
    return r;
  }
  return UiStringField::Message(m);
}

// ---------------------------------------------------------------------------
// ValueDialog

ValueDialog::ValueDialog(const char* title, const char* label1, DecimalNumber* value1, const char* label2,
                         DecimalNumber* value2, bool prefill, bool colons, uint16_t initial)
    : Dialog(0, 1, title, nullptr, 2, 0), value1_(value1), value2_(value2) {
  std::vector<std::string> texts = {CharacterText(initial), ""};
  // Prefilling replaces the initial character, and a null value pointer gives an empty field.
  if (prefill) texts = {value1 ? StandardText(*value1) : "", value2 ? StandardText(*value2) : ""};
  initialPending_ = !prefill && initial != 0;
  Build({label1, label2}, texts, kFirstId, colons, kNumberFieldBytes);
}

ValueDialog::ValueDialog(const char* title, const char* label, DecimalNumber* value, uint16_t initial)
    : Dialog(0, 1, title, nullptr, 2, 0), value1_(value) {
  initialPending_ = initial != 0;
  Build({label}, {CharacterText(initial)}, kFirstId, false, kNumberFieldBytes);
}

ValueDialog::ValueDialog(const char* title, const char* label, char* text, int maximum)
    : Dialog(0, 1, title, nullptr, 2, 0), text_(text) {
  // The text form has one field, and its id is what tells Message to skip the number check.
  Build({label}, {""}, kTextId, false, std::clamp(maximum, 1, 255));
}

void ValueDialog::Build(const std::vector<const char*>& labels, const std::vector<std::string>& texts,
                        uint16_t firstId, bool colons, int maximum) {
  const int L = clientRect.left, T = clientRect.top, R = clientRect.right;
  int widest = 0;
  for (const char* l : labels) widest = std::max(widest, UiTextWidthInFont(l ? l : "", kLabelFont));
  // All fields start at the same column, set by the widest label: a width of 30 puts them at L +
  // 37, plus the colon's width if there are colons.
  int left = L + 4 + widest + 3;
  if (colons) left += UiTextButton::FittedWidth(":", kLabelFont);
  // Children are added in front of each other: the last row first.
  for (int row = static_cast<int>(labels.size()) - 1; row >= 0; --row) {
    const int y = T + 7 + 14 * row;
    auto* field = new SelectAllField(UiRect::Of(left, y - 2, R - 4, y - 2 + kFieldHeight), texts[row].c_str(),
                                     static_cast<uint16_t>(firstId + row), kFieldStyle,
                                     static_cast<int16_t>(maximum), true);
    Add(field, false);
    // Rows are built from last to first, so each field goes to the front and fields_ ends up in
    // row order. Accept and MoveFocus depend on that order.
    fields_.insert(fields_.begin(), field);
    if (colons) Add(Label(left - UiTextButton::FittedWidth(":", kLabelFont), y, ":"), false);
    Add(Label(L + 4, y, labels[row]), false);
  }
  AddButtons(this);
  SetFocusTarget(fields_.front());
}

void ValueDialog::MoveFocus(SelectAllField* from, int step, bool exe) {
  const auto it = std::find(fields_.begin(), fields_.end(), from);
  if (it == fields_.end()) return;
  // Signed, so that a step up from the first field gives -1 and is refused instead of turning into
  // a huge index. The focus does not wrap.
  const long at = (it - fields_.begin()) + step;
  if (at >= 0 && at < static_cast<long>(fields_.size())) {
    Focus(fields_[static_cast<size_t>(at)]);
  } else if (step > 0 && exe) {
    // The next EXE presses OK.
    Focus(this);
  }
}

bool ValueDialog::Accept() {
  if (text_) {
    // The caller's buffer must hold kTextBytes plus the closing zero, whatever maximum the field
    // was given.
    const std::string text = TextCutToBytes(fields_.front()->TextString().c_str(), kTextBytes);
    std::memcpy(text_, text.c_str(), text.size() + 1);
    return true;
  }
  // Every field must read before any value changes.
  std::vector<DecimalNumber> read(fields_.size());
  // Goes from the last field to the first and stops at the first failure, so with two bad entries
  // the lower one is reported and takes the focus.
  for (size_t k = fields_.size(); k-- > 0;)
    if (!ReadNumberField(fields_[k], &read[k])) return false;
  if (value1_) *value1_ = read[0];
  if (value2_ && read.size() > 1) *value2_ = read[1];
  return true;
}

int16_t ValueDialog::Message(UiMessage& m) {
  if (m.type == kMsgFocusGained && initialPending_) {
    // The initial character stands selected: the key moves the cursor behind it.
    initialPending_ = false;
    // The key is queued rather than handled here, so it arrives after the base class has dealt
    // with the focus. The flag is already cleared, which makes this happen only once.
    if (MessageQueue* q = UiGetMessageQueue()) {
      UiMessage key;
      key.type = kMsgKey;
      key.data = kKeyEndOfText;
      key.target = fields_.front();
      q->Push(key);
    }
    return Dialog::Message(m);
  }
  if (m.type == ClickOf(kOkId)) {
    // A refused OK ends here and never reaches the base class, so bad input cannot complete the
    // dialog.
    if (!Accept()) return 0;
    return Dialog::Message(m);
  }
  uint16_t fieldId = 0, signal = 0;
  if (SplitSignal(m.type, &fieldId, &signal) && fieldId >= kFirstId && fieldId <= kTextId) {
    SelectAllField* field = nullptr;
    for (SelectAllField* f : fields_)
      if (f->id == fieldId) field = f;
    // The id range is wider than the fields this dialog has, so ids without a field are left to
    // the base class.
    if (!field) return Dialog::Message(m);
    switch (signal) {
      case kSignalUp:
        MoveFocus(field, -1, false);
        return 0;
      case kSignalDown:
        MoveFocus(field, 1, false);
        return 0;
      case kSignalExe:
        if (fieldId == kTextId) {
          // An empty text keeps the focus where it is; only a filled one lets EXE move on.
          if (field->Length() > 0) MoveFocus(field, 1, true);
          return 0;
        }
        {
          DecimalNumber v{};
          // A bad number keeps the focus in the field. A good one is shown again in standard form,
          // but the caller's variable changes only in Accept.
          if (!ReadNumberField(field, &v)) return 0;
          field->SetText(StandardText(v).c_str());
          field->RepaintNow();
        }
        MoveFocus(field, 1, true);
        return 0;
      default: break;
    }
  }
  return Dialog::Message(m);
}

// ---------------------------------------------------------------------------
// TableInputDialog

TableInputDialog::TableInputDialog() : Dialog(1, 1, MsgGetText(kMsgTableInput), nullptr, 2, 0) {
  // The fields start from the stored table range, and values_ holds the same three numbers in the
  // order start, end, step.
  for (int k = 0; k < 3; ++k) McsGetSystemNumber(kTableNames[k], &values_[k]);
  const int L = clientRect.left, T = clientRect.top, R = clientRect.right;
  const int labels[3] = {kMsgStart, kMsgEnd, kMsgStep};
  int widest = 0;
  for (int l : labels) widest = std::max(widest, UiTextWidthInFont(MsgGetText(l), kLabelFont));
  const int colon = L + 4 + widest + 3, left = colon + UiTextButton::FittedWidth(":", kLabelFont);
  for (int row = 2; row >= 0; --row) {
    const int y = T + 7 + 15 * row;
    fields_[row] = new SelectAllField(UiRect::Of(left, y - 2, R - 4, y - 2 + kFieldHeight),
                                      StandardText(values_[row]).c_str(), static_cast<uint16_t>(3000 + row),
                                      kFieldStyle, kNumberFieldBytes, true);
    Add(fields_[row], false);
    Add(Label(colon, y, ":"), false);
    Add(Label(L + 4, y, MsgGetText(labels[row])), false);
  }
  AddButtons(this);
  SetFocusTarget(fields_[0]);
}

// Changes only this dialog's copy; the system numbers are written on OK alone.
bool TableInputDialog::ReadField(int index) { return ReadNumberField(fields_[index], &values_[index]); }

int16_t TableInputDialog::Message(UiMessage& m) {
  if (m.type == ClickOf(ValueDialog::kOkId)) {
    // All three fields must read before any system number is stored, so a bad step cannot leave a
    // new start beside an old end. The check runs from the first field down.
    DecimalNumber read[3] = {};
    for (int k = 0; k < 3; ++k)
      if (!ReadNumberField(fields_[k], &read[k])) return 0;
    for (int k = 0; k < 3; ++k) {
      values_[k] = read[k];
      McsSetSystemNumber(kTableNames[k], &values_[k]);
    }
    return Dialog::Message(m);
  }
  uint16_t fieldId = 0, signal = 0;
  if (SplitSignal(m.type, &fieldId, &signal) && fieldId >= 3000 && fieldId <= 3002) {
    const int k = fieldId - 3000;
    switch (signal) {
      case kSignalUp:
        if (k > 0) Focus(fields_[k - 1]);
        return 0;
      case kSignalDown:
        if (k < 2) Focus(fields_[k + 1]);
        return 0;
      case kSignalExe:
        if (!ReadField(k)) return 0;
        fields_[k]->SetText(StandardText(values_[k]).c_str());
        fields_[k]->RepaintNow();
        // After the step field the focus goes to the dialog itself, as in MoveFocus. The cast is
        // needed because the two branches have different pointer types.
        Focus(k < 2 ? static_cast<UiObject*>(fields_[k + 1]) : this);
        return 0;
      default: break;
    }
  }
  return Dialog::Message(m);
}

// ---------------------------------------------------------------------------
// SequenceTypeDialog

SequenceTypeDialog::SequenceTypeDialog(int* sums)
    : Dialog(0, 1, MsgGetText(kMsgType), nullptr, 2, 0), sums_(sums) {
  // The names as the sequence editor writes them: a with a subscript n, the sum sign before it.
  static const char* const kNames[2] = {"a\xEC\xFE", "\xEE\x51" "a\xEC\xFE"};
  const int left = clientRect.left + 5, top = clientRect.top + 5;
  // Built from last to first, as the fields are in the other dialogs, with the rows 12 apart.
  for (int k = 1; k >= 0; --k) {
    choices_[k] = new UiRadioButton(left, top + 12 * k, kNames[k], static_cast<uint16_t>(kTermsId + k), kOptionStyle);
    Add(choices_[k], false);
  }
  choices_[0]->SetSelected(true);
  AddButtons(this);
}

int16_t SequenceTypeDialog::Message(UiMessage& m) {
  // Stores 0 for the plain term and 1 for the sum before the base class handles the press. Any
  // other way out leaves the caller's value alone, and a null pointer is allowed.
  if (m.type == ClickOf(ValueDialog::kOkId) && sums_) *sums_ = choices_[0]->IsSelected() ? 0 : 1;
  return Dialog::Message(m);
}
