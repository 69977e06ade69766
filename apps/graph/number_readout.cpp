// The labelled value field of the graph window's read-outs.
#include "apps/graph/number_readout.h"

#include "numtext/decimal_value.h"
#include "numtext/number_text.h"
#include "ui/ui_font.h"
#include "ui/ui_screen.h"

namespace {

constexpr int kLabelFont = 6;
constexpr size_t kLongestShownText = 39;

// The number's text: a finite value to digits significant digits, any other its full text
// while that is shorter than 39 characters, else "Error".
std::string NumberText(const DecimalNumber& value, int digits) {
  char out[kNumTextSize] = {};
  if (BcdClassify(&value) == kDecimalFinite) {
    const DecimalNumber rounded = DecRoundToDigits(value, digits);
    BcdToTextStandard(&rounded, out);
    return out;
  }
  BcdToTextStandard(&value, out);
  const std::string text = out;
  return text.size() < kLongestShownText ? text : "Error";
}

}  // namespace

NumberReadout::NumberReadout(const UiRect& rect, const char* text, uint16_t objectId, uint16_t styleBits)
    : UiTextButton(rect, text, objectId, styleBits), plain_(text ? text : "") {
  // A read-out lies over a canvas that the pen drags on (a sketch, a pan, a box): it takes no
  // pen, so the canvas gets a drag pressed on it whole. Taking the pen, it passed the press on
  // to the canvas but kept the moves and the release, and the canvas's drag stayed held.
  RemoveStatus(kUiCanFocus | kUiPenInput);
}

uint16_t NumberReadout::SetText(const char* text) {
  hasNumber_ = false;
  label_.clear();
  plain_ = text ? text : "";
  return Show(plain_);
}

void NumberReadout::SetLabel(const char* text) {
  label_ = text ? text : "";
  Compose();
}

void NumberReadout::SetNumber(const DecimalNumber& value, int digits) {
  hasNumber_ = true;
  number_ = value;
  digits_ = digits;
  Compose();
}

void NumberReadout::SetLabelAndNumber(const char* label, const DecimalNumber& value, int digits) {
  label_ = label ? label : "";
  SetNumber(value, digits);
}

int NumberReadout::ShownDigits() const {
  if (digits_ > 0) return digits_;
  // The wider the label, the less room the number has.
  const int width = UiTextWidthInFont(label_.c_str(), kLabelFont);
  return width < 19 ? 9 : width <= 36 ? 6 : 4;
}

std::string NumberReadout::GetText() const {
  if (label_.empty()) return plain_;
  if (!hasNumber_) return label_;
  // Fewer digits while the text is wider than the field: a sign, a point or an exponent
  // would push the last digits past its edge, where they would be cut.
  const int room = clientRect.Width() - 1;
  int digits = ShownDigits();
  std::string text = label_ + NumberText(number_, digits);
  while (digits > 1 && room > 0 && UiMeasureText(text.c_str(), GetFont(), -1) > room)
    text = label_ + NumberText(number_, --digits);
  return text;
}

void NumberReadout::Compose() {
  // The text item may keep the pointer: the shown text lives in the readout.
  shown_ = GetText();
  Show(shown_);
}

uint16_t NumberReadout::Show(const std::string& text) {
  const bool changed = text != (Text() ? Text() : "");
  const uint16_t n = UiTextButton::SetText(text.c_str());
  // Only the letters stand on paper: the old text's ink beside the new one goes when what lies
  // under the field (the canvas's layers, the cursor, the other fields) is painted again.
  UiScreen* s = UiGetScreen();
  if (!changed || !s || !parent || !(status & kUiVisible) || !(parent->status & kUiVisible)) return n;
  s->BeginDraw(parent);
  s->Invalidate(realRect);
  parent->Draw();
  s->EndDraw();
  return n;
}

UiRect NumberReadout::RowRect(int left, int right, int bottom, int row, int part) {
  const UiFont* font = UiGetDefaultFont();
  const int height = font ? font->height : 9;
  const int b = bottom - row * height, t = b - height + 1, middle = (left + right) / 2;
  if (part == 2) return UiRect::Of(left + 1, t, right, b);
  if (part == 0) return UiRect::Of(left + 1, t, middle, b);
  return UiRect::Of(middle + 7, t, right, b);
}
