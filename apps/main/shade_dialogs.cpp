// The Draw Shade and dynamic graph step dialogs.
#include "apps/main/shade_dialogs.h"

#include <algorithm>

#include "numtext/decimal_arith.h"
#include "numtext/number_text.h"
#include "storage/messages.h"
#include "storage/sys_services.h"
#include "storage/system_vars.h"
#include "ui/field_services.h"
#include "ui/object_manager.h"
#include "ui/ui_bitmap.h"
#include "ui/ui_controls.h"
#include "ui/ui_font.h"
#include "ui/ui_item_list.h"
#include "ui/ui_screen.h"
#include "ui/ui_string_field.h"

namespace {

constexpr uint16_t kFieldStyle = 258;
constexpr uint16_t kLabelStyle = 0x41;
constexpr uint16_t kButtonStyle = 0x8080;
constexpr int16_t kFieldBytes = 255;
constexpr uint16_t kSignalPress = 8;
constexpr uint16_t kSignalUp = 11;
constexpr uint16_t kSignalDown = 12;
constexpr uint16_t kSignalExe = 13;
constexpr char kStepName[] = "\xE4\x28";
// A row of 31 pixels takes 4 bytes with one bit left over, so a pattern fills 9 * 4 = 36 bytes and
// pattern k starts at byte 36 * k.
constexpr int kPatternWidth = 31;
constexpr int kPatternHeight = 9;
constexpr int kPatternRowBytes = 4;

// The six fill patterns, each framed by a one-pixel border, rows most significant bit first.
constexpr uint8_t kPatternPixels[DrawShadeDialog::kPatterns * kPatternHeight * kPatternRowBytes] = {
    // 0: solid
    0xFF, 0xFF, 0xFF, 0xFE,
    0xFF, 0xFF, 0xFF, 0xFE,
    0xFF, 0xFF, 0xFF, 0xFE,
    0xFF, 0xFF, 0xFF, 0xFE,
    0xFF, 0xFF, 0xFF, 0xFE,
    0xFF, 0xFF, 0xFF, 0xFE,
    0xFF, 0xFF, 0xFF, 0xFE,
    0xFF, 0xFF, 0xFF, 0xFE,
    0xFF, 0xFF, 0xFF, 0xFE,
    // 1: dots
    0xFF, 0xFF, 0xFF, 0xFE,
    0xD5, 0x55, 0x55, 0x56,
    0xAA, 0xAA, 0xAA, 0xAA,
    0xD5, 0x55, 0x55, 0x56,
    0xAA, 0xAA, 0xAA, 0xAA,
    0xD5, 0x55, 0x55, 0x56,
    0xAA, 0xAA, 0xAA, 0xAA,
    0xD5, 0x55, 0x55, 0x56,
    0xFF, 0xFF, 0xFF, 0xFE,
    // 2: horizontal lines
    0xFF, 0xFF, 0xFF, 0xFE,
    0x80, 0x00, 0x00, 0x02,
    0xFF, 0xFF, 0xFF, 0xFE,
    0x80, 0x00, 0x00, 0x02,
    0xFF, 0xFF, 0xFF, 0xFE,
    0x80, 0x00, 0x00, 0x02,
    0xFF, 0xFF, 0xFF, 0xFE,
    0x80, 0x00, 0x00, 0x02,
    0xFF, 0xFF, 0xFF, 0xFE,
    // 3: vertical lines
    0xFF, 0xFF, 0xFF, 0xFE,
    0xAA, 0xAA, 0xAA, 0xAA,
    0xAA, 0xAA, 0xAA, 0xAA,
    0xAA, 0xAA, 0xAA, 0xAA,
    0xAA, 0xAA, 0xAA, 0xAA,
    0xAA, 0xAA, 0xAA, 0xAA,
    0xAA, 0xAA, 0xAA, 0xAA,
    0xAA, 0xAA, 0xAA, 0xAA,
    0xFF, 0xFF, 0xFF, 0xFE,
    // 4: rising diagonals
    0xFF, 0xFF, 0xFF, 0xFE,
    0xA4, 0x92, 0x49, 0x26,
    0xC9, 0x24, 0x92, 0x4A,
    0x92, 0x49, 0x24, 0x92,
    0xA4, 0x92, 0x49, 0x26,
    0xC9, 0x24, 0x92, 0x4A,
    0x92, 0x49, 0x24, 0x92,
    0xA4, 0x92, 0x49, 0x26,
    0xFF, 0xFF, 0xFF, 0xFE,
    // 5: falling diagonals
    0xFF, 0xFF, 0xFF, 0xFE,
    0xC9, 0x24, 0x92, 0x4A,
    0xA4, 0x92, 0x49, 0x26,
    0x92, 0x49, 0x24, 0x92,
    0xC9, 0x24, 0x92, 0x4A,
    0xA4, 0x92, 0x49, 0x26,
    0x92, 0x49, 0x24, 0x92,
    0xC9, 0x24, 0x92, 0x4A,
    0xFF, 0xFF, 0xFF, 0xFE,
};

// The field ids put their signals above the toolkit's signal range: split here.
bool SplitSignal(uint16_t type, uint16_t* id, uint16_t* signal) {
  // A signal's type is the base plus 16 times the id plus the signal: 12813 above the base is id
  // 800, signal 13. The low four bits are taken from the type itself, which relies on the base
  // being a multiple of 16. For a type below the base the outputs stay untouched.
  if (type < kUiMsgSignalBase) return false;
  *id = static_cast<uint16_t>((type - kUiMsgSignalBase) >> 4);
  *signal = type & 15;
  return true;
}

// The reverse of SplitSignal for a press: id 1002 gives the base plus 16040.
uint16_t ClickOf(uint16_t id) { return static_cast<uint16_t>(kUiMsgSignalBase + 16 * id + kSignalPress); }

void Focus(UiObject* object) {
  if (ObjectManager* manager = UiGetObjectManager(); manager && object) manager->SetFocus(object);
}

// A missing message text becomes an empty label. Labels give up the focus so that it stays with
// the controls that take input.
UiTextButton* Label(int x, int y, const char* text) {
  auto* label = new UiTextButton(x, y, text ? text : "", 0, kLabelStyle);
  label->RemoveStatus(kUiCanFocus);
  return label;
}

// Half of what a screen wider than the handheld's has more, so that the dialog stands in the
// middle of it.
int ExtraLeft() {
  // A screen 320 wide gives 80, so a dialog at columns 5 to 154 moves to 85 to 234. Without a
  // screen, or at 160 and below, nothing is added.
  const UiScreen* s = UiGetScreen();
  const int width = s ? s->Width() : 160;
  return width > 160 ? (width - 160) / 2 : 0;
}
int ExtraTop() {
  const UiScreen* s = UiGetScreen();
  const int height = s ? s->Height() : 240;
  return height > 240 ? (height - 240) / 2 : 0;
}

std::string StandardText(const DecimalNumber& value) {
  // Zero-filled, so the result is a terminated string even if the conversion writes nothing.
  char out[kNumTextSize] = {};
  BcdToTextStandard(&value, out);
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// DrawShadeDialog

const UiBitmap* DrawShadeDialog::PatternBitmap(int k) {
  // Each bitmap is set up on its first request and then shared by later callers. It points into
  // the constant table instead of holding a copy, so callers must neither free nor change it. An
  // index outside 0 to 5 gives null.
  static UiBitmap bitmaps[kPatterns];
  if (k < 0 || k >= kPatterns) return nullptr;
  if (!bitmaps[k].data)
    bitmaps[k].Borrow(&kPatternPixels[k * kPatternHeight * kPatternRowBytes], kPatternWidth, kPatternHeight);
  return &bitmaps[k];
}

DrawShadeDialog::DrawShadeDialog(const char* lower, const char* upper, const char* xMin, const char* xMax)
    : Dialog(UiRect::Of(5 + ExtraLeft(), 54 + ExtraTop(), 154 + ExtraLeft(), 184 + ExtraTop()), MsgGetText(1534),
             nullptr, 2, 0) {
  // Left and top come from the outer rectangle but the bottom from the client area, so the rows
  // count from the frame and the buttons from the inner lower edge.
  const int L = realRect.left, T = realRect.top, B = clientRect.bottom;
  const char* const texts[4] = {lower, upper, xMin, xMax};
  static constexpr int kLabels[4] = {1536, 1537, 1538, 1539};
  auto* ok = new UiPrompt(UiRect::Of(L + 30, B - 15, L + 69, B - 3), MsgGetText(93), kOkId, kButtonStyle);
  auto* cancel = new UiPrompt(UiRect::Of(L + 76, B - 15, L + 115, B - 3), MsgGetText(94), kCancelId, kButtonStyle);
  ok->RemoveStatus(kUiCanFocus);
  cancel->RemoveStatus(kUiCanFocus);
  Add(ok, false);
  Add(cancel, false);
  // The fields start right of the widest label: a label paints its whole width, and one
  // reaching a field's frame would wipe that column on every whole redraw.
  int column = L + 67;
  // The labels start at L + 4, so a width of 70 moves the column from L + 67 to L + 74. The
  // fields' right edge stays at L + 145, so wider labels make narrower fields.
  for (int message : {1535, 1536, 1537, 1538, 1539})
    column = std::max(column, L + 4 + UiTextButton::FittedWidth(MsgGetText(message)));
  // Children go in front of each other: the pattern row, then the fields from the last.
  const int patternRow = T + 20 + 4 * 15;
  patterns_ = new UiDropDownList(UiRect::Of(column, patternRow, column + 45, patternRow + 60), kPatternListId, 2);
  // Message picks up the chosen pattern from these two signals, so the list's mask has to include
  // them.
  patterns_->signalMask |= 1 << kSignalPress | 1 << kSignalExe;
  // Added from the last to the first, so pattern 0 ends up in front and SelectIndex(0) agrees with
  // the initial pattern_ of 0.
  for (int k = kPatterns - 1; k >= 0; --k)
    patterns_->Add(new UiIcon(0, 0, PatternBitmap(k), static_cast<uint16_t>(kFirstPatternId + k), 0, false), false);
  patterns_->SelectIndex(0);
  patterns_->Fold();
  Add(patterns_, false);
  Add(Label(L + 4, patternRow, MsgGetText(1535)), false);
  for (int k = 3; k >= 0; --k) {
    // Each field covers y - 2 to y + 11, 14 rows of the 15, which leaves one free row between
    // neighbours.
    const int y = T + 20 + k * 15;
    fields_[k] = new UiStringField(UiRect::Of(column, y - 2, L + 67 + 78, y + 11), texts[k] ? texts[k] : "",
                                   static_cast<uint16_t>(kLowerId + k), kFieldStyle, kFieldBytes, true);
    Add(fields_[k], false);
    Add(Label(L + 4, y, MsgGetText(kLabels[k])), false);
  }
  SetFocusTarget(fields_[0]);
}

int16_t DrawShadeDialog::Message(UiMessage& m) {
  uint16_t id = 0, signal = 0;
  if (!SplitSignal(m.type, &id, &signal)) return Dialog::Message(m);
  if (id == kPatternListId && (signal == kSignalPress || signal == kSignalExe)) {
    // The range check keeps pattern_ within 0 to 5: item 503 gives 3, and any other id leaves the
    // earlier choice. The message still goes on to Dialog.
    const uint16_t item = patterns_->CurrentId();
    if (item >= kFirstPatternId && item < kFirstPatternId + kPatterns) pattern_ = item - kFirstPatternId;
    return Dialog::Message(m);
  }
  // Only up, down and EXE from the four text fields are handled below; they end here with 0 and do
  // not reach Dialog.
  if (id < kLowerId || id > kXMaxId || (signal != kSignalUp && signal != kSignalDown && signal != kSignalExe))
    return Dialog::Message(m);
  const int k = id - kLowerId;
  if (signal == kSignalUp) {
    // Adding 3 steps back by one without going negative: from field 0 to field 3, from 2 to 1.
    // Down wraps the other way, from 3 to 0.
    Focus(fields_[(k + 3) % 4]);
  } else if (signal == kSignalExe && k == 3) {
    // The next EXE presses OK.
    Focus(this);
  } else {
    Focus(fields_[(k + 1) % 4]);
  }
  return 0;
}

// Builds the region from left to right: X, X+2, 1 and 5 give {X,X+2}|1<x<5. An output is written
// only when its field adds to the region, so callers should preset theirs; x max is ignored while
// x min is empty.
std::string DrawShadeDialog::GetShade(int* pattern, std::string* lower, std::string* upper, std::string* xMin,
                                      std::string* xMax) const {
  std::string texts[4];
  for (int k = 0; k < 4; ++k) texts[k] = fields_[k]->TextString();
  std::string region = "{";
  if (!texts[0].empty()) {
    region += texts[0] + ",";
    if (lower) *lower = texts[0];
  }
  if (!texts[1].empty()) {
    region += texts[1] + "}";
    if (upper) *upper = texts[1];
  }
  if (!texts[2].empty()) {
    region += "|" + texts[2] + "<x";
    if (xMin) *xMin = texts[2];
    if (!texts[3].empty()) {
      region += "<" + texts[3];
      if (xMax) *xMax = texts[3];
    }
  }
  // With nothing filled only the opening brace is left; clearing it lets the caller test for an
  // empty text.
  if (region == "{") region.clear();
  if (pattern) *pattern = pattern_;
  return region;
}

// ---------------------------------------------------------------------------
// DynamicGraphStepDialog

DynamicGraphStepDialog::DynamicGraphStepDialog()
    : Dialog(UiRect::Of(5 + ExtraLeft(), 0, 154 + ExtraLeft(), 66), MsgGetText(749), nullptr, 2, 0) {
  // Read before the field is created, because the field's starting text is made from step_.
  McsGetSystemNumber(kStepName, &step_);
  const int L = clientRect.left, T = clientRect.top, B = clientRect.bottom;
  auto* ok = new UiPrompt(UiRect::Of(L + 50, B - 15, L + 89, B - 3), MsgGetText(93), kOkId, kButtonStyle);
  ok->RemoveStatus(kUiCanFocus);
  Add(ok, false);
  // The field starts right of its label, at least 30 pixels along: a text 40 wide puts it at L +
  // 54, one 20 wide at L + 38.
  const int left = L + 8 + std::max(30, UiTextWidthInFont(MsgGetText(802), 6) + 6);
  field_ = new UiStringField(UiRect::Of(left, T + 16, clientRect.right - 6, T + 29), StandardText(step_).c_str(),
                             kStepId, kFieldStyle, kFieldBytes, true);
  Add(field_, false);
  Add(Label(L + 8, T + 18, MsgGetText(802)), false);
  Add(Label(L + 4, T + 3, MsgGetText(753)), false);
  SetFocusTarget(field_);
}

bool DynamicGraphStepDialog::ReadStep() {
  const std::string text = field_->TextString();
  // Evaluated into a local number first, so a bad text leaves step_ at its earlier value.
  DecimalNumber read{};
  // The bad-input rule of every number field: an empty text is a syntax error.
  const int code = text.empty() ? 2 : FieldEvalTextToNumber(text.c_str(), &read, 1);
  if (code != 0) {
    SysShowError(code, 0);
    Focus(field_);
    return false;
  }
  step_ = read;
  return true;
}

int16_t DynamicGraphStepDialog::Message(UiMessage& m) {
  if (m.type == ClickOf(kOkId)) {
    // A failed read ends here: Dialog does not see the click, nothing is stored, and the user can
    // correct the field.
    if (!ReadStep()) return 0;
    // The graph steps by the size of the step.
    if (BcdSign(&step_) == 2) BcdNegate(&step_);
    // Stored after the sign is dropped, so step_ and the system number agree: -0.5 is kept as 0.5
    // in both.
    McsSetSystemNumber(kStepName, &step_);
    return Dialog::Message(m);
  }
  if (m.type == static_cast<uint16_t>(kUiMsgSignalBase + 16 * kStepId + kSignalExe)) {
    if (!ReadStep()) return 0;
    // EXE replaces the typed text with the number it evaluated to. Nothing is stored yet and a
    // minus sign stays visible; both wait for OK. The focus then leaves the field for the dialog.
    field_->SetText(StandardText(step_).c_str());
    RepaintNow();
    Focus(this);
    return 0;
  }
  return Dialog::Message(m);
}
