/*
 * Turns the text of a dialog line into a checked value when validation is asked for. A number
 * field keeps its text and value_ in step: setting a value rewrites the text, while Validate goes
 * from text to value_, tests the range and writes the text back. The integer field then tests for
 * a fraction, and the expression field parses its text into a tree instead.
 */
#include "ui/value_fields.h"

#include "numtext/decimal_arith.h"
#include "numtext/decimal_round.h"
#include "numtext/number_text.h"
#include "storage/messages.h"
#include "ui/mb_string.h"
#include "ui/ui_message_window.h"
#include "ui/ui_screen.h"
#include "ui/ui_system.h"

namespace {

constexpr int kMsgErrorTitle = 340;
constexpr int kMsgEnterValue = 1455;
constexpr int kMsgBetween = 1462;
constexpr int kMsgInteger = 1435;
// Results of BcdCompare, to be matched as codes and not tested as signs.
constexpr uint16_t kLess = 2;
constexpr uint16_t kGreater = 4;

bool Finite(const DecimalNumber& x) { return BcdClassify(&x) == kDecimalFinite; }

DecimalNumber Zero() {
  DecimalNumber z{};
  BcdFromInt(0, &z);
  return z;
}

}  // namespace

ValueField::ValueField(int width, const char* text, uint16_t idValue, uint16_t styleBits, int16_t maximum)
    : UiDragEditField(0, 0, width, text, idValue, styleBits, maximum) {}

int16_t ValueField::Message(UiMessage& m) {
  if (m.type == kUiMsgValidate && m.target == this) return Validate();
  return UiDragEditField::Message(m);
}

void ValueField::ShowFieldError(const char* text) { ShowMessageBox(MsgGetText(kMsgErrorTitle), text, false); }

int16_t ValueField::CheckEmpty() {
  // Returns 0 both for text present and for permitted emptiness, so a caller that goes on to
  // evaluate must tell the two apart itself.
  if (acceptsEmpty_ || Length() > 0) return 0;
  ShowFieldError(MsgGetText(kMsgEnterValue));
  return kFieldShownFailure;
}

TextField::TextField(int width, const char* text, uint16_t idValue, uint16_t styleBits, int16_t maximum)
    : ValueField(width, text, idValue, styleBits, maximum) {}

int16_t TextField::Validate() { return CheckEmpty(); }

NumberField::NumberField(int width, const char* text, uint16_t idValue)
    : ValueField(width, text, idValue, kValueStyle, kValueMaximum) {
  // Text that can't be evaluated stays in the line as given, with zero as the value behind it.
  if (FieldEvalTextToNumber(TextString().c_str(), &value_, 0) != 0) value_ = Zero();
}

NumberField::NumberField(int width, const DecimalNumber& value, uint16_t idValue)
    : ValueField(width, "", idValue, kValueStyle, kValueMaximum) {
  value_ = Finite(value) ? value : Zero();
  ShowValue();
}

void NumberField::ShowValue() {
  char text[kNumTextSize] = {};
  BcdToTextStandard(&value_, text);
  // The cursor stays where it was in the text, and the caret goes with it: the x the old text
  // gave it stood anywhere in the new one (through a glyph, past the end).
  ReplaceText(text);
  SetCursor(Cursor());
}

int32_t NumberField::GetInt() const {
  int32_t n = 0;
  BcdToInt(&value_, &n);
  return n;
}

void NumberField::SetValue(const DecimalNumber& value, bool redraw) {
  value_ = Finite(value) ? value : Zero();
  ShowValue();
  if (redraw) {
    if (UiScreen* s = UiGetScreen(); s && (status & kUiVisible) && parent) {
      s->Invalidate(clientRect);
      Draw();
    }
  }
}

void NumberField::SetRange(const DecimalNumber& a, const DecimalNumber& b) {
  // The limits may come in either order: 10 and 1 are stored as minimum 1 and maximum 10.
  if (BcdCompare(&a, &b) == kGreater) {
    minimum_ = b;
    maximum_ = a;
  } else {
    minimum_ = a;
    maximum_ = b;
  }
  // A value outside the new limits moves to the nearer one, so 12 becomes 10 in the range 1 to 10;
  // an empty line stays blank.
  if (Length() > 0 && Finite(value_)) {
    if (BcdCompare(&value_, &minimum_) == kLess) {
      value_ = minimum_;
      ShowValue();
    } else if (BcdCompare(&value_, &maximum_) == kGreater) {
      value_ = maximum_;
      ShowValue();
    }
  }
  rangeSet_ = true;
}

void NumberField::SetRangeInt(int32_t a, int32_t b) {
  DecimalNumber x{}, y{};
  BcdFromInt(a, &x);
  BcdFromInt(b, &y);
  SetRange(x, y);
}

int16_t NumberField::Validate() {
  if (const int16_t empty = CheckEmpty()) return empty;
  // A permitted empty line passes before evaluation, and value_ keeps what it held.
  if (AcceptsEmpty() && Length() == 0) return 0;
  if (const int code = FieldEvalTextToNumber(TextString().c_str(), &value_, 0)) return static_cast<int16_t>(code);
  // An infinity or an undefined value compares as neither less nor greater,
  // yet lies outside every range of finite limits.
  if (rangeSet_ && (value_.IsSpecial() || BcdCompare(&value_, &minimum_) == kLess ||
                    BcdCompare(&value_, &maximum_) == kGreater)) {
    MbString text;
    text.Format(MsgGetText(kMsgBetween), minimum_, maximum_);
    ShowFieldError(text.Text());
    return kFieldShownFailure;
  }
  SetValue(value_, true);
  return 0;
}

IntegerField::IntegerField(int width, int32_t value, uint16_t idValue) : NumberField(width, "", idValue) {
  DecimalNumber x{};
  BcdFromInt(value, &x);
  SetValue(x, false);
}

int16_t IntegerField::Validate() {
  if (const int16_t empty = CheckEmpty()) return empty;
  // The base runs first because it refreshes value_ from the text; the fraction test would
  // otherwise judge the previous number.
  if (const int16_t code = NumberField::Validate()) return code;
  if (AcceptsEmpty() && Length() == 0) return 0;
  // BcdFracPart overwrites its argument, hence the copy: 2.5 leaves 0.5 and is refused, 3 leaves 0
  // and passes.
  DecimalNumber fraction = value_;
  BcdFracPart(&fraction);
  if (BcdIsZero(&fraction) != 1) {
    ShowFieldError(MsgGetText(kMsgInteger));
    return kFieldShownFailure;
  }
  return 0;
}

ExpressionField::ExpressionField(int width, FieldExpr expression, uint16_t idValue, const int32_t* show)
    : ValueField(width, "", idValue, kValueStyle, kValueMaximum) {
  expression_ = expression;
  // A null show, or a zero behind it, leaves the line blank although expression_ is set.
  if (show && *show) {
    MbString text;
    expression_.ToText(&text);
    ReplaceText(text.Text());
  }
}

int16_t ExpressionField::Validate() {
  if (const int16_t empty = CheckEmpty()) return empty;
  expression_.SetTree(nullptr);
  int code = 0;
  ExprTree* tree = CasParseTextToExpr(TextString().c_str(), &code);
  // The parser's result is stored even when code reports an error, so a failed check does not
  // bring the earlier expression back.
  expression_.SetTree(tree);
  return static_cast<int16_t>(code);
}
