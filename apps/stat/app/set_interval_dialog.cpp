// The Set Interval dialog.
#include "apps/stat/app/set_interval_dialog.h"

#include <memory>

#include "apps/graph/graph_plotter.h"
#include "apps/stat/app/stat_cell_value.h"
#include "apps/stat/app/stat_lists.h"
#include "cas/core/app_text.h"
#include "cas/core/cas_memory.h"
#include "numtext/decimal_arith.h"
#include "numtext/decimal_complex.h"
#include "numtext/number_text.h"
#include "numtext/prgtext.h"
#include "numtext/tokreader.h"
#include "storage/messages.h"
#include "storage/sys_services.h"
#include "ui/object_manager.h"
#include "ui/ui_controls.h"
#include "ui/ui_message.h"
#include "ui/ui_string_field.h"

namespace {

// Edits the two stored values HStart and HStep through text fields that accept expressions. The
// constructor fills the fields from the stored values or from defaults. Check turns a field's text
// into tokens, evaluates them and tests the resulting number without storing it. Validate checks
// and stores one field, while OK checks both before it stores either. Refusals go through Refuse,
// which shows the error and returns the focus to the field concerned.
constexpr uint16_t kLabelStyle = 0x4041;
constexpr uint16_t kButtonStyle = 0x8080;
constexpr uint16_t kFieldStyle = 8450;
constexpr int16_t kFieldLength = 64;
constexpr uint16_t kXMin = 0xE41A;
constexpr uint16_t kMsgClose = 6;
constexpr uint16_t kMsgFirstShow = 16;
constexpr int16_t kClosedResult = 1167;
constexpr int kErrSyntax = 2;
constexpr int kErrNonReal = 17;
constexpr int kErrDataType = 32;
constexpr int kErrStatGraph = 51;
constexpr int kErrMemory = 4;

uint16_t Signal(uint16_t id, uint16_t signal) { return static_cast<uint16_t>(kUiMsgSignalBase + 16 * id + signal); }

UiRect Rect(int l, int t, int r, int b) {
  return UiRect::Of(static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r), static_cast<int16_t>(b));
}

// Shared by all dialogs of this class, so a replacement also affects those already open.
SetIntervalEvaluator g_evaluator = CasApiEvalText;

// A number as the entry line shows it.
void NumberText(const DecimalNumber& x, char* out) {
  StatCellValue cell;
  cell.SetReal(x);
  BcdToTextStandard(&cell.Real(), out);
}

}  // namespace

// Returns the evaluator in use until now so that the caller can put it back; null selects
// CasApiEvalText again.
SetIntervalEvaluator SetIntervalSetEvaluator(SetIntervalEvaluator evaluator) {
  const SetIntervalEvaluator previous = g_evaluator;
  g_evaluator = evaluator ? evaluator : CasApiEvalText;
  return previous;
}

SetIntervalDialog::SetIntervalDialog(bool closeDestroys)
    : Dialog(0, 1, MsgGetText(653), nullptr, 2, 0), closeDestroys_(closeDestroys) {
  DecimalNumber start, step;
  // The start falls back from HStart to the kXMin variable and then to 0; the step below falls
  // back straight to 1.
  if (!StaReadResultVar(kHStart, &start) && !StaReadResultVar(kXMin, &start)) BcdFromDigit(&start, 0);
  if (!StaReadResultVar(kHStep, &step)) BcdFromDigit(&step, 1);
  char startText[kNumTextSize] = {}, stepText[kNumTextSize] = {};
  NumberText(start, startText);
  NumberText(step, stepText);

  const int x = clientRect.left, y = clientRect.top, B = clientRect.bottom;
  auto label = [&](int top, int message) {
    auto* l = new UiTextButton(Rect(x + 2, top, x + 50, top + 9), MsgGetText(message), 0, kLabelStyle);
    l->RemoveStatus(kUiCanFocus);
    Add(l, false);
  };
  label(y + 5, 654);
  label(y + 20, 655);
  Add(new UiPrompt(Rect(x + 30, B - 15, x + 69, B - 3), MsgGetText(93), kOkId, kButtonStyle), false);
  Add(new UiPrompt(Rect(x + 76, B - 15, x + 115, B - 3), MsgGetText(94), kCancelId, kButtonStyle), false);
  step_ = new UiStringField(Rect(x + 50, y + 17, x + 145, y + 30), stepText, kStepId, kFieldStyle, kFieldLength, false);
  Add(step_, false);
  start_ = new UiStringField(Rect(x + 50, y + 2, x + 145, y + 15), startText, kStartId, kFieldStyle, kFieldLength,
                             false);
  Add(start_, false);
  SetFocusTarget(start_);
}

// Returns 0 and sets *value only when every test passes; on an error *value is left untouched. A
// which of 1 means the start, other values the step.
int SetIntervalDialog::Check(int which, DecimalNumber* value) const {
  const UiStringField* field = which == 1 ? start_ : step_;
  const char* text = field ? field->Text() : nullptr;
  if (!text || !*text) return kErrSyntax;
  // The token buffer lives on the heap and is released on each of the returns below.
  auto tokens = std::make_unique<char[]>(kTokBufferSize);
  int length = 0;
  if (const int code = TextToTokens(text, tokens.get(), &length); code != 0) return code;
  ComplexDecimal z{};
  uint8_t* tree = nullptr;
  int16_t engineCode = 0;
  switch (g_evaluator(tokens.get(), &z, &tree, &engineCode, true)) {
    case kCasTextNumber: break;
    case kCasTextTree:
      // The evaluator hands over the tree, so it must be freed here even though a result that is
      // not a number is refused.
      CasFree(tree);
      return kErrDataType;
    // An error without a code of its own is reported as a syntax error, since returning 0 would
    // mean success.
    case kCasTextError: return engineCode ? engineCode : kErrSyntax;
    default: return kErrDataType;
  }
  DecimalNumber imaginary = z.im;
  // 3+2i is refused, 3+0i passes. An error value in the imaginary part is not treated as non-real;
  // the real part is tested next.
  if (BcdClassify(&imaginary) != kDecimalError && BcdIsZero(&imaginary) != 1) return kErrNonReal;
  // A result that is an error value is refused: storing nothing while OK closes the dialog
  // would pretend that the entry was taken.
  if (BcdClassify(&z.re) == kDecimalError) {
    const int code = BcdGetError(&z.re);
    return code ? code : kSetIntervalErrorValue;
  }
  if (ViewWindowCheckExponent(z.re) != 0) return kErrStatGraph;
  DecimalNumber real = z.re;
  // A step must be greater than zero, so 0 and -1 are refused, while a start of -5 is accepted.
  if (which == 2 && (BcdIsZero(&real) == 1 || z.re.IsNegative())) return kErrStatGraph;
  *value = z.re;
  return 0;
}

void SetIntervalDialog::FocusField(UiStringField* field) {
  if (!field) return;
  if (ObjectManager* manager = UiGetObjectManager()) manager->SetFocus(field);
  field->SelectAll();
}

// The field is focused with its text selected after the error is shown, so typing replaces the
// refused entry. The code is returned for Validate to pass on.
int SetIntervalDialog::Refuse(int which, int code) {
  SysShowError(code, 0);
  FocusField(which == 1 ? start_ : step_);
  return code;
}

// Stores its field at once, which is why OK calls Check directly instead.
int SetIntervalDialog::Validate(int which) {
  DecimalNumber value;
  if (const int code = Check(which, &value); code != 0) return Refuse(which, code);
  if (!StaWriteResultVar(which == 1 ? kHStart : kHStep, value)) return Refuse(which, kErrMemory);
  return 0;
}

int16_t SetIntervalDialog::Message(UiMessage& m) {
  if (m.type == kMsgClose && closeDestroys_) {
    // The dialog may be gone after this call, so no member is touched before the return.
    Destroy(this);
    return kClosedResult;
  }
  if (m.type == kMsgFirstShow && firstShow_) {
    // Cleared so that later messages of this type do not select the text again.
    firstShow_ = false;
    if (start_) start_->SelectAll();
    return Dialog::Message(m);
  }
  // These signals only move the focus: from the start to the step, and from the step back to the
  // start or, for signal 13, to the dialog itself. Nothing is checked or stored on the way.
  if (m.type == Signal(kStartId, 11) || m.type == Signal(kStartId, 12) || m.type == Signal(kStartId, 13)) {
    FocusField(step_);
    return 0;
  }
  if (m.type == Signal(kStepId, 11) || m.type == Signal(kStepId, 12)) {
    FocusField(start_);
    return 0;
  }
  if (m.type == Signal(kStepId, 13)) {
    if (ObjectManager* manager = UiGetObjectManager()) manager->SetFocus(this);
    return 0;
  }
  if (m.type == Signal(kOkId, 8)) {
    // Both entries are checked before either is stored, so that a refused step leaves HStart
    // as it was.
    DecimalNumber start, step;
    // Multiplying by 0 keeps the effects of Refuse but returns 0. The early return also keeps the
    // OK press from the base class, which receives it only after both values are stored.
    if (const int code = Check(1, &start); code != 0) return static_cast<int16_t>(Refuse(1, code) * 0);
    if (const int code = Check(2, &step); code != 0) return static_cast<int16_t>(Refuse(2, code) * 0);
    if (!StaWriteResultVar(kHStart, start)) return static_cast<int16_t>(Refuse(1, kErrMemory) * 0);
    if (!StaWriteResultVar(kHStep, step)) return static_cast<int16_t>(Refuse(2, kErrMemory) * 0);
  }
  return Dialog::Message(m);
}
