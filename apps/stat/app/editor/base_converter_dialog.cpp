// The number-base converter of the list editor.
#include "apps/stat/app/editor/base_converter_dialog.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "apps/stat/app/editor/stat_editor_pane.h"
#include "cas/core/app_text.h"
#include "cas/core/cas_memory.h"
#include "numtext/decimal_arith.h"
#include "numtext/decimal_complex.h"
#include "numtext/decimal_func.h"
#include "numtext/decimal_round.h"
#include "numtext/number_text.h"
#include "numtext/prgtext.h"
#include "numtext/tokreader.h"
#include "storage/sys_services.h"
#include "ui/app_frame.h"
#include "ui/object_manager.h"
#include "ui/ui_controls.h"
#include "ui/ui_font.h"
#include "ui/ui_menu.h"
#include "ui/ui_message_window.h"
#include "ui/ui_screen.h"
#include "ui/soft_keyboard.h"

namespace {

constexpr uint16_t kRadio = kUiMenuRadio | kUiMenuEnabled;

// Menu tables list their items in the order shown.
const UiMenuLongItem kSpaceItems[] = {
    {"NoSpace", -1, 200, kRadio | kUiMenuSelected, nullptr}, {"2Space", -1, 201, kRadio, nullptr},
    {"3Space", -1, 202, kRadio, nullptr}, {"4Space", -1, 203, kRadio, nullptr},
    {"5Space", -1, 204, kRadio, nullptr}, {"6Space", -1, 205, kRadio, nullptr},
    {nullptr, -1, 0, 0, nullptr},
};

// Built on the first call and kept. The items point into texts, so both arrays must be static. The
// ids 301 to 313 stand for 1 to 13 digits, and Message checks for this range.
const UiMenuLongItem* FigureItems() {
  static UiMenuLongItem items[15];
  static char texts[13][16];
  static bool made = false;
  if (!made) {
    made = true;
    items[0] = {"Auto", -1, 300, kRadio | kUiMenuSelected, nullptr};
    for (int n = 1; n <= 13; ++n) {
      std::snprintf(texts[n - 1], sizeof texts[n - 1], "%dFig", n);
      items[n] = {texts[n - 1], -1, static_cast<uint16_t>(300 + n), kRadio, nullptr};
    }
    items[14] = {nullptr, -1, 0, 0, nullptr};
  }
  return items;
}

// Filled at run time because the second entry needs the table that FigureItems builds.
const UiMenuLongItem* BarItems() {
  static UiMenuLongItem bar[3];
  static bool made = false;
  if (!made) {
    made = true;
    bar[0] = {"Space ", -1, 0, kUiMenuEnabled, kSpaceItems};
    bar[1] = {"Figure", -1, 0, kUiMenuEnabled, FigureItems()};
    bar[2] = {nullptr, -1, 0, 0, nullptr};
  }
  return bar;
}

// Packs a control id and a signal number into one message type: id 1003 with signal 8 gives 16184.
// The signal must stay below 16, or it would run into the id.
constexpr uint16_t Signal(uint16_t id, int n) { return static_cast<uint16_t>(128 + 16 * id + n); }

void DrawNow(UiObject* object) {
  UiScreen* s = UiGetScreen();
  if (!s || !object || !(object->status & kUiVisible)) return;
  // Invalidation comes before the draw, since the screen takes no ink without it.
  s->Invalidate(object->realRect);
  s->BeginDraw(object);
  object->Draw();
  s->EndDraw();
}

// A label as wide as its text, at most width.
UiTextButton* Label(int x, int y, int width, const char* text) {
  auto* label = new UiTextButton(UiRect::Of(x, y, x + width - 1, y + 9), text, 0, 0x4041);
  label->RemoveStatus(kUiCanFocus);
  // The button is first made at full width to learn its font, then measured and shrunk. The shrunk
  // right edge is what the constructor uses to place the next control.
  const int wide = std::min(width, UiMeasureText(text, label->GetFont(), -1) + 2);
  label->Resize(UiRect::Of(x, y, x + wide - 1, y + 9));
  return label;
}

}  // namespace

BaseConverterDialog::BaseConverterDialog() : Dialog(2, 1, "Hex san", nullptr, 2, 0) {
  auto* menu = new UiMenuBar(BarItems(), 32);
  menu->SetTarget(this);
  AddDecoration(menu, false);
  LayoutDecorations();
  // Noted before the keyboard is shown below, as the state would be lost afterwards.
  // RunBaseConverter puts it back.
  keyboardWasShown_ = SoftKeyboardIsShown();
  if (CurrentAppFrame()) {
    SoftKeyboardShow();
    // The letter page: hexadecimal input needs A to F.
    if (KeyboardNotebook* keys = SoftKeyboardPanel()) keys->SelectPage(1);
  }

  // Each text on a place of its own: the input's heading with the two bases beside it on the
  // first line, then each output's name on a line above its field.
  const int L = clientRect.left, T = clientRect.top, R = clientRect.right;
  UiTextButton* input = Label(L, T + 3, 150, "<Input>");
  Add(input, false);
  decOption_ = new UiRadioButton(input->realRect.right + 4, T + 1, "Dec", kDecId, 0x8000);
  hexOption_ = new UiRadioButton(input->realRect.right + 4, T + 1, "Hex", kHexId, 0);
  const UiRect hexAt = hexOption_->realRect;
  // Hex was created at the same place as Dec, only to learn its width, and now moves to 4 pixels
  // right of Dec's actual edge.
  hexOption_->Resize(UiRect::Of(decOption_->realRect.right + 4, hexAt.top,
                                decOption_->realRect.right + 4 + hexAt.Width() - 1, hexAt.bottom));
  Add(decOption_, false);
  Add(hexOption_, false);
  // Decimal input goes with the indicator h created below. The two must start out matching,
  // because Message changes the indicator only when a base is picked.
  decOption_->SetSelected(true);
  indicator_ = new UiTextButton(UiRect::Of(R - 35, T + 2, R - 5, T + 14), "h", kIndicatorId, 0x2041);
  // 0x100 is bit 8, and signal 8 of this control is the one Message waits for.
  indicator_->signalMask |= 0x100;
  indicator_->RemoveStatus(kUiCanFocus);
  Add(indicator_, false);
  Add(Label(L, T + 40, 150, "<Output>"), false);
  Add(Label(L + 2, T + 50, 50, "Decimal"), false);
  // The outputs share kFieldId with the input field, so Message cannot tell from the id which
  // field a signal came from and always converts the input.
  decimal_ = new StatEntryField(UiRect::Of(L + 2, T + 60, R - 2, T + 73), kFieldId);
  Add(decimal_, false);
  Add(Label(L + 2, T + 76, 100, "Hexadecimal"), false);
  hex_ = new StatEntryField(UiRect::Of(L + 2, T + 86, R - 2, T + 99), kFieldId);
  Add(hex_, false);
  input_ = new StatEntryField(UiRect::Of(L + 2, T + 23, R - 2, T + 36), kFieldId);
  Add(input_, false);
}

BaseConverterDialog::~BaseConverterDialog() = default;

namespace {

// Showing or hiding the keyboard lays the frame out, which may process pending messages: done
// after the dialog's modal run, never while its closing is under way.
void RestoreKeyboard(int wasShown) {
  // The constructor shows the keyboard only when there is a frame, so without one there is nothing
  // to put back.
  if (!CurrentAppFrame()) return;
  if (wasShown)
    SoftKeyboardShow();
  else
    SoftKeyboardHide();
}

}  // namespace

void BaseConverterDialog::Draw() {
  UiScreen* s = UiGetScreen();
  if (!s || !(status & kUiVisible)) return;
  // The dividing line belongs to the same draw as the rest: once the outermost draw ends, the
  // screen takes no more ink until the next invalidation, and the line would be lost.
  s->BeginDraw(this);
  Dialog::Draw();
  const Brush ink{1, 1, 0};
  // Row 38 lies between the input field, which ends at 36, and the Output heading, which starts at
  // 40.
  LineAt(0, 38, clientRect.right - clientRect.left, 38, ink, 1, kUiReplace);
  s->EndDraw();
}

void BaseConverterDialog::SetIndicator(const char* text) {
  indicator_->SetText(text);
  DrawNow(indicator_);
}

int16_t BaseConverterDialog::Message(UiMessage& m) {
  // Outside a modal run the close message falls through to Dialog at the end.
  if (m.type == kUiMsgClose && Modal()) {
    // The title's close button: the run ends as with Cancel, so that the modal loop (not the
    // close's own destruction) disposes of the dialog.
    if (MessageQueue* q = UiGetMessageQueue()) {
      UiMessage cancel;
      cancel.type = Signal(1003, 8);
      cancel.data = 1003;
      cancel.target = this;
      cancel.source = this;
      q->Push(cancel);
    }
    return 0;
  }
  if (m.type == Signal(kFieldId, 13)) {
    // An empty input is ignored. After a successful conversion the input is selected, while after
    // an error the cursor stays where Convert put it.
    if (input_->Length() > 0 && Convert()) {
      input_->SelectAll();
      DrawNow(input_);
    }
    UiSetFocus(input_);
    return 0;
  }
  // The indicator names the base not chosen: h while Dec is on, d while Hex is on.
  if (m.type == Signal(kDecId, 11)) {
    SetIndicator("h");
    return 0;
  }
  if (m.type == Signal(kHexId, 11)) {
    SetIndicator("d");
    return 0;
  }
  if (m.type == Signal(kIndicatorId, 8)) {
    UiMessage key;
    key.type = kUiMsgCommand;
    // Tapping the indicator types its letter into the input, so a single number can be entered in
    // the other base without changing the radio buttons.
    key.SetCommand(decOption_->IsSelected() ? 'h' : 'd');
    key.target = input_;
    UiSetFocus(input_);
    input_->Message(key);
    return 0;
  }
  uint16_t id = 0, signal = 0;
  if (UiSignalSplit(m.type, &id, &signal) && signal == 11) {
    // The ids come from the Space and Figure menus. Either choice only formats the digits already
    // found again, and the input is not evaluated anew.
    if (id >= 200 && id <= 205) {
      grouping_ = id;
      FormatHex();
      return 0;
    }
    if (id >= 300 && id <= 313) {
      digits_ = id;
      FormatHex();
      return 0;
    }
  }
  return Dialog::Message(m);
}

// Evaluates the input text and fills both outputs. False means that an error was shown and the
// outputs were cleared.
bool BaseConverterDialog::Convert() {
  const std::string text = input_->TextString();
  int code = 0, position = -1;
  std::vector<char> tokens(kTokBufferSize, 0);
  int length = 0;
  // Text that would not fit the token buffer is refused before it is tokenised.
  if (text.size() >= static_cast<size_t>(kTokBufferSize)) {
    code = 4;
  } else if (const int c = TextToTokens(text.c_str(), tokens.data(), &length, &position)) {
    code = c;
  } else {
    // Only a tokenising error has a place in the text, so later errors pass -1 to the cursor call
    // below.
    position = -1;
    ComplexDecimal z = {};
    uint8_t* tree = nullptr;
    int16_t engineCode = 0;
    const int outcome = CasApiEvalText(tokens.data(), &z, &tree, &engineCode, true);
    // Only the number is wanted, so a tree that comes back is freed whatever the outcome.
    if (tree) CasFree(tree);
    if (outcome == kCasTextNumber) {
      if (BcdComplexIsReal(&z) == 2) {
        code = 17;
      } else if (BcdClassify(&z.re) == kDecimalError) {
        code = engineCode ? engineCode : BcdGetError(&z.re);
        // A failure without a code has nothing to report. The function returns true and the old
        // outputs stay.
        if (code == 0) return true;
      } else {
        DecimalNumber x = z.re;
        // The fraction is dropped before either output is written, so 18.75 shows as 18 and as
        // hexadecimal 12.
        BcdIntPart(&x);
        char buffer[kNumTextSize] = {};
        BcdToTextStandard(&x, buffer);
        decimalText_ = buffer;
        decimal_->SetText(buffer);
        DrawNow(decimal_);
        return ToHex(x);
      }
    } else if (outcome == kCasTextError) {
      code = engineCode;
      if (code == 0) return true;
    } else {
      code = 32;
    }
  }
  SysShowError(code, 0);
  input_->SetCursorAtByte(position);
  decimal_->SetText("");
  // Cleared together with the digits, so that a later menu choice cannot bring the old number back
  // through FormatHex.
  hasDigits_ = false;
  hex_->SetText("");
  hexDigits_.clear();
  DrawNow(decimal_);
  DrawNow(hex_);
  return false;
}

// Negative numbers are written in complement form. The result is true even when the field shows an
// error text or Overflow, so Convert still counts as successful.
bool BaseConverterDialog::ToHex(const DecimalNumber& number) {
  hasDigits_ = true;
  DecimalNumber x = number;
  if (BcdClassify(&x) != kDecimalFinite) {
    hex_->SetText("NonNumerical ERROR");
    hasDigits_ = false;
  } else {
    negative_ = BcdSign(&x) == 2;
    BcdAbs(&x);
    // The complement of a negative number is found by taking 1 from its magnitude and turning each
    // digit d into 15 - d. For -18 that is 17, digits 1 and 1, written EE.
    if (negative_) {
      DecimalNumber one;
      BcdFromDigit(&one, 1);
      BcdSubtract(&x, &one);
    }
    std::vector<int> digits;  // least significant first
    if (BcdIsZero(&x) == 1) {
      // Zero needs a digit of its own, as the loop below would give none and digits.back() needs
      // one. -1 also arrives here as 0 and is written F.
      digits.push_back(0);
    } else if (BcdGetExponent(&x) <= 12) {
      DecimalNumber sixteen;
      BcdFromInt(16, &sixteen);
      // Thirteen decimal digits need at most eleven hexadecimal ones, so the guard of 16 does not
      // cut a number short.
      for (int guard = 0; guard < 16 && BcdSign(&x) == 4; ++guard) {
        DecimalNumber d = x;
        BcdMod(&d, &sixteen);
        int32_t value = 0;
        BcdToInt(&d, &value);
        digits.push_back(static_cast<int>(value & 15));
        // Taking the remainder off first makes the division by 16 exact.
        BcdSubtract(&x, &d);
        BcdDivide(&x, &sixteen);
      }
    } else {
      hex_->SetText("Overflow");
      hasDigits_ = false;
    }
    if (hasDigits_) {
      std::string text;
      // A leading digit keeps the sign readable: 200 is C8 and becomes 0C8, while -200 gives 199,
      // or C7, and becomes F38.
      if (digits.back() >= 8) text += negative_ ? 'F' : '0';
      for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        const int d = negative_ ? 15 - *it : *it;
        text += static_cast<char>(d < 10 ? '0' + d : 'A' + d - 10);
      }
      hexDigits_ = text;
      hex_->SetText(text.c_str());
    }
  }
  if (!hasDigits_) hexDigits_.clear();
  DrawNow(hex_);
  FormatHex();
  return true;
}

void BaseConverterDialog::FormatHex() {
  if (!hasDigits_ || hexDigits_.empty()) return;
  // Starts from the plain digits each time, so changing the options repeatedly does not build on
  // an earlier cut or grouping.
  std::string text = hexDigits_;
  if (digits_ > kAutoDigits && digits_ <= kAutoDigits + 13) {
    // Keeps the lowest n digits or pads on the left with the sign's digit: F38 becomes 38 with
    // 2Fig and FFF38 with 5Fig.
    const size_t n = digits_ - kAutoDigits;
    if (text.size() > n)
      text = text.substr(text.size() - n);
    else
      text = std::string(n - text.size(), negative_ ? 'F' : '0') + text;
  }
  if (grouping_ > kNoGrouping && grouping_ <= kNoGrouping + 5) {
    // The first choice after NoSpace means groups of two, hence the added 1.
    const size_t g = grouping_ - kNoGrouping + 1;
    std::string grouped;
    size_t count = 0;
    // Counts from the right, so a short group ends up on the left: FFF38 in twos becomes F FF 38.
    // The test i > 0 avoids a leading space.
    for (size_t i = text.size(); i-- > 0;) {
      grouped.insert(grouped.begin(), text[i]);
      if (++count % g == 0 && i > 0) grouped.insert(grouped.begin(), ' ');
    }
    text = grouped;
  }
  output_ = text;
  hex_->SetText(output_.c_str());
  DrawNow(hex_);
}

void RunBaseConverter() {
  int wasShown = 0;
  auto* dialog = new BaseConverterDialog;
  // Read before the run, because the modal loop disposes of the dialog and the pointer must not be
  // used afterwards.
  wasShown = dialog->KeyboardWasShown();
  StatEditorRunDialog(dialog);
  RestoreKeyboard(wasShown);
}
