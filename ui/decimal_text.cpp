// The value layer's members of toolkit types: text forms of a DecimalNumber,
// its evaluation from text, and its stream form.
#include "numtext/decimal_bytes.h"
#include "numtext/decimal_value.h"
#include "numtext/number_text.h"
#include "ui/data_stream.h"
#include "ui/mb_string.h"

namespace {

const char kInfinity[] = "\xEE\x05";

bool NearZero(const DecimalNumber& a) { return DecIsNearZero(a); }

}  // namespace

// Evaluates into a local value, so a failed evaluation leaves nothing half-written in this number.
// A missing evaluator counts as a failure too, and either way the number becomes kind 5.
DecimalNumber& DecimalNumber::AssignFromText(const MbString& text) {
  const DecTextEvaluator evaluate = DecGetTextEvaluator();
  DecimalNumber value;
  if (evaluate && evaluate(text.Text(), &value)) {
    *this = value;
  } else {
    SetKind(5);
  }
  return *this;
}

void DecimalNumber::ReadFrom(DataStream& stream) { stream.ReadNumber(this); }
void DecimalNumber::WriteTo(DataStream& stream) const { stream.WriteNumber(*this); }

MbString DecimalNumber::ToText() const {
  // Infinity is picked out first; of the values left, one without the finite tag reads
  // "indeterminate", and a near-zero one reads a plain "0".
  if (IsInfinite()) return MbString(IsNegative() ? "-\xEE\x05" : kInfinity);
  if (bcd_bytes::Tag(this) != bcd_bytes::kTagFinite) return MbString("indeterminate");
  if (NearZero(*this)) return MbString("0");
  return MbString::FromNumber(*this);
}

// Splits off the sign: -3.5 gives 1 in *negative and the text of 3.5.
MbString DecimalNumber::ToTextAbs(int* negative) const {
  *negative = IsNegative() ? 1 : 0;
  return *negative ? UnaryMinus().ToText() : ToText();
}

MbString DecimalNumber::ToDisplayText() const {
  if (NearZero(*this)) return MbString("0");
  char text[kNumTextBySetupSize];
  BcdToTextBySetup(this, text);
  return MbString(text);
}

MbString DecimalNumber::ToFormattedText() const {
  // The formatter is handed finite values only; ToText has the words for the others.
  if (bcd_bytes::Tag(this) != bcd_bytes::kTagFinite) return ToText();
  char text[kNumTextDigitsSize];
  DecGetDisplayFormatter()(this, 8, 2, 1, text);
  return MbString(text);
}

MbString DecimalNumber::ToRoundedText(int digits) const { return DecRoundToDigits(*this, digits).ToText(); }

MbString DecimalNumber::ToRoundedTextAbs(int* negative, int digits) const {
  // Rounding comes first, so the sign reported is that of the rounded value.
  return DecRoundToDigits(*this, digits).ToTextAbs(negative);
}
