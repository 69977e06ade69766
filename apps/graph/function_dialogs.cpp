// The dynamic graph set-up and the built-in function dialogs.
#include "apps/graph/function_dialogs.h"

#include <algorithm>
#include <cstring>

#include "apps/graph/graph_settings.h"
#include "apps/graph/value_dialogs.h"
#include "cas/applayer/graph_support.h"
#include "cas/core/expr_handle.h"
#include "numtext/decimal_arith.h"
#include "numtext/number_text.h"
#include "storage/mcs_element.h"
#include "storage/messages.h"
#include "storage/sys_services.h"
#include "storage/system_vars.h"
#include "ui/mb_string.h"
#include "ui/object_manager.h"
#include "ui/ui_controls.h"
#include "ui/ui_font.h"

namespace {

constexpr uint16_t kFieldStyle = 0x102;
constexpr uint16_t kLabelStyle = 0x41;
constexpr uint16_t kButtonStyle = 0x8080;
constexpr int16_t kNumberFieldBytes = 64;
constexpr int kNameBytes = 8;
// A name fills at most 8 of these 12 zeroed bytes, so a stored element has at least four zero
// bytes after its name.
constexpr int kModifyElementBytes = 12;
constexpr uint8_t kStringElement = 5;
constexpr int kRowStep = 15;
constexpr uint16_t kSignalPress = 8;
constexpr uint16_t kSignalUp = 11;
constexpr uint16_t kSignalDown = 12;
constexpr uint16_t kSignalExe = 13;
constexpr int kErrInvalidName = 38;

constexpr char kSystem[] = "system";
constexpr char kModify[] = "Modify";
// Start, end and step of the first and the second coefficient.
const char* const kRangeNames[2][3] = {{"\xE4\x26", "\xE4\x27", "\xE4\x28"}, {"\xE4\x29", "\xE4\x2A", "\xE4\x2B"}};

// The templates; the multiplication sign is 0xEE 0x92, e is 0xEE 0x02.
#define TLX_TIMES "\xEE\x92"
const char* const kTemplateTexts[BuiltInFunctionDialog::kTemplates] = {
    "y=a" TLX_TIMES "x+b",
    "y=a" TLX_TIMES "x^2+b" TLX_TIMES "x+c",
    "y=a" TLX_TIMES "x^3+b" TLX_TIMES "x^2+c" TLX_TIMES "x+d",
    "y=a" TLX_TIMES "sin(b" TLX_TIMES "x+c)+d",
    "y=a" TLX_TIMES "cos(b" TLX_TIMES "x+c)+d",
    "y=a" TLX_TIMES "tan(b" TLX_TIMES "x+c)+d",
    "y=a" TLX_TIMES "log(b" TLX_TIMES "x+c)+d",
    "y=a" TLX_TIMES "ln(b" TLX_TIMES "x+c)+d",
    "y=a" TLX_TIMES "\xEE\x02^(b" TLX_TIMES "x+c)+d",
    "y=a^(b" TLX_TIMES "x+c)+d",
    "y=a/(b" TLX_TIMES "x+c)+d",
};
#undef TLX_TIMES
// The number of coefficients in the template at the same index of kTemplateTexts: "y=ax+b" has 2,
// a and b. The two tables must stay in step, as this count decides how many fields are made, read
// and substituted.
constexpr int kTemplateRows[BuiltInFunctionDialog::kTemplates] = {2, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4};

// The field ids put their signals above the toolkit's signal range: split here.
bool SplitSignal(uint16_t type, uint16_t* id, uint16_t* signal) {
  // The id sits above the low four bits and the signal in them: id 3010 with signal 12 arrives as
  // the base plus 48160 plus 12. Taking the signal straight from type needs kUiMsgSignalBase to be
  // a multiple of 16.
  if (type < kUiMsgSignalBase) return false;
  *id = static_cast<uint16_t>((type - kUiMsgSignalBase) >> 4);
  *signal = type & 15;
  return true;
}

// The reverse of SplitSignal for a press. The result must fit 16 bits, which holds for the ids
// used here, all below 4000.
uint16_t ClickOf(uint16_t id) { return static_cast<uint16_t>(kUiMsgSignalBase + 16 * id + kSignalPress); }

std::string StandardText(const DecimalNumber& value) {
  char out[kNumTextSize] = {};
  BcdToTextStandard(&value, out);
  return out;
}

void Focus(UiObject* object) {
  if (ObjectManager* manager = UiGetObjectManager(); manager && object) manager->SetFocus(object);
}

UiTextButton* Label(int x, int y, const char* text) {
  auto* label = new UiTextButton(x, y, text ? text : "", 0, kLabelStyle);
  label->RemoveStatus(kUiCanFocus);
  return label;
}

void AddButtons(Dialog* d, uint16_t okId) {
  const int left = d->clientRect.left + 30, bottom = d->clientRect.bottom;
  auto* ok = new UiPrompt(UiRect::Of(left, bottom - 15, left + 39, bottom - 3), MsgGetText(93), okId, kButtonStyle);
  auto* cancel =
      new UiPrompt(UiRect::Of(left + 46, bottom - 15, left + 85, bottom - 3), MsgGetText(94), 1003, kButtonStyle);
  ok->RemoveStatus(kUiCanFocus);
  cancel->RemoveStatus(kUiCanFocus);
  d->Add(ok, false);
  d->Add(cancel, false);
}

// The name check on a copy: the name is kept as typed.
bool NameAccepted(const std::string& name) {
  char checked[32] = {};
  // At most 31 bytes are copied into the zeroed buffer, so the checked copy is terminated however
  // long the name is.
  std::memcpy(checked, name.data(), std::min(name.size(), sizeof checked - 1));
  return !name.empty() && SysCheckNameWithMessage(checked) == 0;
}

}  // namespace

std::string ModifyListName(int k) {
  uint32_t size = 0;
  uint8_t* data = nullptr;
  uint8_t type = 0;
  if (McsGetListElement(kSystem, kModify, static_cast<uint32_t>(k), &size, &data, &type) != kMcsOk || !data) return "";
  const auto* text = reinterpret_cast<const char*>(data);
  // The element need not end in a zero byte: the scan stops at the element's size or at 8 bytes,
  // whichever is smaller.
  return std::string(text, strnlen(text, std::min<uint32_t>(size, kNameBytes)));
}

// ---------------------------------------------------------------------------
// DynamicGraphSetupDialog

DynamicGraphSetupDialog::DynamicGraphSetupDialog() : Dialog(2, 1, MsgGetText(749), nullptr, 2, 0) {
  const int L = clientRect.left, T = clientRect.top, R = clientRect.right;
  const int indent = L + 12;
  int widest = 0;
  // The widest of the four row labels sets the colon's column, so that colons and fields line up
  // in all rows whatever the language of the messages.
  for (int message : {752, 717, 715, 802}) widest = std::max(widest, UiTextWidthInFont(MsgGetText(message), 6));
  const int colon = indent + widest + 2, left = colon + UiTextButton::FittedWidth(":");
  const int firstRow = T + 30;
  static constexpr int kRowMessages[4] = {752, 717, 715, 802};
  // Children go in front of each other: the last row first.
  for (int k = 1; k >= 0; --k) {
    for (int row = 3; row >= 0; --row) {
      // The two coefficients share one column of eight rows: the end value of the second (k 1, row
      // 2) is row 6, 90 pixels below the first.
      const int y = firstRow + (4 * k + row) * kRowStep;
      std::string text;
      if (row == 0) {
        text = ModifyListName(k);
      } else {
        // Row 0 is the name, so rows 1 to 3 map to indexes 0 to 2 of numbers_ and kRangeNames.
        McsGetSystemNumber(kRangeNames[k][row - 1], &numbers_[k][row - 1]);
        text = StandardText(numbers_[k][row - 1]);
      }
      auto* field = new SelectAllField(UiRect::Of(left, y - 2, R - 4, y + 10), text.c_str(), FieldId(k, row),
                                       kFieldStyle, row == 0 ? kNameBytes : kNumberFieldBytes, true);
      fields_[k][row] = field;
      Add(field, false);
      Add(Label(colon, y, ":"), false);
      Add(Label(row == 0 ? L + 4 : indent, y, MsgGetText(kRowMessages[row])), false);
    }
  }
  auto* manual = new UiRadioButton(L + 70, T + 15, MsgGetText(134), kManualId, kUiCtlEnabled);
  // Just this button is kept as a member: Accept reads the mode from it alone and takes "not
  // selected" as manual.
  auto_ = new UiRadioButton(L + 10, T + 15, MsgGetText(114), kAutoId, kUiCtlEnabled);
  Add(manual, false);
  Add(auto_, false);
  (Graph2DGetItem1() != 0 ? auto_ : manual)->SetSelected(true);
  Add(Label(L + 4, T + 3, MsgGetText(751)), false);
  AddButtons(this, kOkId);
  SetFocusTarget(fields_[0][0]);
}

// Used both when EXE leaves a field and for all fields on OK. A number that reads goes straight
// into numbers_, so a caller that may still back out has to save the old values first.
bool DynamicGraphSetupDialog::CheckField(int k, int row) {
  SelectAllField* field = fields_[k][row];
  if (row == 0) {
    if (NameAccepted(field->TextString())) return true;
    Focus(field);
    return false;
  }
  // An empty number field keeps its value.
  if (field->Length() == 0) return true;
  return ReadNumberField(field, &numbers_[k][row - 1]);
}

bool DynamicGraphSetupDialog::Accept() {
  // Nothing is written until every field reads.
  DecimalNumber saved[2][3];
  // CheckField overwrites numbers_ field by field. Without this copy, a failure at a later field
  // would leave the values read before it in place of the earlier ones.
  std::memcpy(saved, numbers_, sizeof saved);
  for (int k = 1; k >= 0; --k) {
    // The check runs from the last row to the first and stops at the first failure, so with
    // several bad fields the lowest one is reported.
    for (int row = 3; row >= 0; --row) {
      if (CheckField(k, row)) continue;
      std::memcpy(numbers_, saved, sizeof saved);
      return false;
    }
  }
  const std::string first = fields_[0][0]->TextString(), second = fields_[1][0]->TextString();
  // Both names passed the name check, but the two coefficients need different ones. The comparison
  // is byte for byte on the text as typed.
  if (first == second) {
    std::memcpy(numbers_, saved, sizeof saved);
    SysShowError(kErrInvalidName, 0);
    Focus(fields_[1][0]);
    return false;
  }
  Graph2DSetItem1(auto_->IsSelected() ? 1 : 0);
  for (int k = 0; k < 2; ++k) {
    // A step counts by its size: the graph steps from start towards end.
    if (BcdSign(&numbers_[k][2]) == 2) BcdNegate(&numbers_[k][2]);
    for (int n = 0; n < 3; ++n) McsStoreSystemNumber(kRangeNames[k][n], &numbers_[k][n]);
    char element[kModifyElementBytes] = {};
    const std::string& name = k == 0 ? first : second;
    // The zeroed buffer supplies the padding; ModifyListName relies on it to find the end of a
    // name shorter than 8 bytes.
    std::memcpy(element, name.data(), std::min<size_t>(name.size(), kNameBytes));
    McsSetListElement(kSystem, kModify, kModifyElementBytes, static_cast<uint32_t>(k), kStringElement, element);
  }
  return true;
}

int16_t DynamicGraphSetupDialog::Message(UiMessage& m) {
  if (m.type == ClickOf(kOkId) || m.type == ClickOf(1023)) {
    // A refused OK ends here with 0. Dialog::Message sees the press only after everything has been
    // stored.
    if (!Accept()) return 0;
    return Dialog::Message(m);
  }
  uint16_t fieldId = 0, signal = 0;
  if (SplitSignal(m.type, &fieldId, &signal)) {
    for (int k = 0; k < 2; ++k) {
      for (int row = 0; row < 4; ++row) {
        if (fields_[k][row]->id != fieldId) continue;
        // Position in the single run of eight fields. From the second name (k 1, row 0) this is 4,
        // so a step of -1 gives 3, the step field of the first coefficient.
        const int at = 4 * k + row;
        auto next = [&](int step) -> UiObject* {
          const int to = at + step;
          return to >= 0 && to < 8 ? fields_[to / 4][to % 4] : nullptr;
        };
        switch (signal) {
          case kSignalUp:
            // At either end next gives null and Focus ignores it, so the cursor stays where it is
            // instead of wrapping round.
            Focus(next(-1));
            return 0;
          case kSignalDown:
            Focus(next(1));
            return 0;
          case kSignalExe:
            if (!CheckField(k, row)) return 0;
            // A number is shown again in its standard form once it has been read. Names stay as
            // typed, and an empty number field stays empty, although numbers_ still holds its
            // value.
            if (row > 0 && fields_[k][row]->Length() > 0) {
              fields_[k][row]->SetText(StandardText(numbers_[k][row - 1]).c_str());
              fields_[k][row]->RepaintNow();
            }
            // After the last field the focus goes to the dialog itself, as no field is left to
            // take it.
            Focus(next(1) ? next(1) : static_cast<UiObject*>(this));
            return 0;
          default: return Dialog::Message(m);
        }
      }
    }
  }
  return Dialog::Message(m);
}

// ---------------------------------------------------------------------------
// BuiltInFunctionDialog

const char* BuiltInFunctionDialog::Template(int index) {
  return index >= 0 && index < kTemplates ? kTemplateTexts[index] : nullptr;
}

// An index outside the table is clamped, not refused: 12 becomes 10, the template "y=a/(bx+c)+d"
// with four rows. The count is clamped from the same argument, so index_ and rows_ agree.
BuiltInFunctionDialog::BuiltInFunctionDialog(int index, MbString* result)
    : Dialog(1, 1, MsgGetText(762), nullptr, 2, 0),
      index_(std::clamp(index, 0, kTemplates - 1)),
      rows_(kTemplateRows[std::clamp(index, 0, kTemplates - 1)]),
      result_(result) {
  const int L = clientRect.left, T = clientRect.top, R = clientRect.right;
  static const char* const kLetters[4] = {"a:", "b:", "c:", "d:"};
  const int left = L + 8 + UiTextWidthInFont("d:", 6) + 4;
  for (int row = rows_ - 1; row >= 0; --row) {
    const int y = T + 20 + row * kRowStep;
    // The ids run from 3000 in row order; Message gets the row back by subtracting 3000.
    fields_[row] = new SelectAllField(UiRect::Of(left, y - 2, R - 4, y + 10), "", static_cast<uint16_t>(3000 + row),
                                      kFieldStyle, kNumberFieldBytes, true);
    Add(fields_[row], false);
    Add(Label(L + 8, y, kLetters[row]), false);
  }
  Add(Label(L + 4, T + 4, kTemplateTexts[index_]), false);
  AddButtons(this, kOkId);
  SetFocusTarget(fields_[0]);
}

bool BuiltInFunctionDialog::Accept() {
  // The fields are read into a local array first, so a field that fails leaves values_ as it was.
  // There is no exception for an empty field as in CheckField: what one means is up to
  // ReadNumberField.
  DecimalNumber read[4] = {};
  for (int row = 0; row < rows_; ++row)
    if (!ReadNumberField(fields_[row], &read[row])) return false;
  std::copy(read, read + rows_, values_);
  // The coefficients and the graph's variables stay names while the template is read; each
  // coefficient is then replaced by its value and the whole evaluated.
  CasHoldXY();
  // All four letters are held even for a template with two coefficients, which lets one release
  // call below serve every template.
  CasHoldNames("a", "b");
  CasHoldNames("c", "d");
  ExprHandle function(kTemplateTexts[index_], 0);
  for (int row = 0; row < rows_; ++row) {
    // The letter follows from the row: row 1 gives "b", which is replaced by values_[1].
    const char letter[2] = {static_cast<char>('a' + row), 0};
    function.Substitute(ExprHandle(letter, 0), ExprHandle(values_[row]));
  }
  function.Evaluate();
  int code = 0;
  // The text is made while the names are still held. The release comes before the error check, so
  // that a failed evaluation does not leave them held.
  const MbString shown = function.ToText(&code);
  CasReleaseNames2();
  if (code != 0 || !function.IsValid()) {
    // An invalid expression without a code of its own is reported as error 2.
    SysShowError(code ? code : 2, 0);
    return false;
  }
  if (result_) *result_ = shown;
  return true;
}

int16_t BuiltInFunctionDialog::Message(UiMessage& m) {
  if (m.type == ClickOf(kOkId)) {
    if (!Accept()) return 0;
    return Dialog::Message(m);
  }
  uint16_t fieldId = 0, signal = 0;
  // Just the rows that exist count: with two coefficients the ids 3000 and 3001 pass, and any
  // other goes on to Dialog::Message.
  if (SplitSignal(m.type, &fieldId, &signal) && fieldId >= 3000 && fieldId < 3000 + rows_) {
    const int row = fieldId - 3000;
    switch (signal) {
      case kSignalUp:
        if (row > 0) Focus(fields_[row - 1]);
        return 0;
      case kSignalDown:
        if (row + 1 < rows_) Focus(fields_[row + 1]);
        return 0;
      case kSignalExe:
        // EXE writes directly to values_, and OK reads all fields afresh, so a later edit of the
        // field is not lost.
        if (!ReadNumberField(fields_[row], &values_[row])) return 0;
        fields_[row]->SetText(StandardText(values_[row]).c_str());
        fields_[row]->RepaintNow();
        // The last row hands the focus to the dialog, like the set-up dialog above.
        Focus(row + 1 < rows_ ? static_cast<UiObject*>(fields_[row + 1]) : this);
        return 0;
      default: break;
    }
  }
  return Dialog::Message(m);
}
