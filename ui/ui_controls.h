// The simple controls: the control base with its pressed look, auto-repeat
// and click signal, the prompt, the bitmap control and its button, the radio
// button, the check box and the focusable text item.
#pragma once

#include <cstdint>

#include "ui/mb_string.h"
#include "ui/ui_bitmap.h"
#include "ui/ui_object.h"
#include "ui/ui_text_holder.h"

// Style bits of the controls.
enum UiControlStyle : uint16_t {
  kUiCtlFilled = 0x0001,      // background filled without a frame
  kUiCtlAutoRepeat = 0x0002,  // the click repeats on timer 1 while pressed
  kUiCtlPressed = 0x0004,     // pressed look; selected or checked
  kUiCtlClickOnPress = 0x0008,
  kUiCtlRight = 0x0020,
  kUiCtlLeft = 0x0040,
  kUiCtlFramed = 0x0100,
  kUiCtlCopyText = 0x2000,
  kUiCtlBare = 0x4000,  // no background or frame
  kUiCtlEnabled = 0x8000,
};

// Base of the simple controls (type 5): the pressed look follows the pen
// while it is held; the click (signal 8) comes on release, or on press with
// kUiCtlClickOnPress; an auto-repeat control repeats it on timer 1.
class UiControl : public UiObject {
 public:
  static constexpr uint16_t kRepeatTimer = 1;

  UiControl(const UiRect& rect, uint16_t id, uint16_t style);
  UiControl(uint16_t id, uint16_t style);

  int16_t Message(UiMessage& message) override;
  void Draw() override;
  void SetStyle(uint16_t value) override;
  void Enable();
  void Disable();
  bool IsEnabled() const { return (style & kUiCtlEnabled) != 0; }

 protected:
  bool Pressed() const { return (style & kUiCtlPressed) != 0; }
  // Sets or clears the pressed bit and redraws.
  void SetPressedLook(bool on);
  // Invalidates the clip rect and draws, when visible.
  void Redraw();
  // The background and frame of the control; sets the client rect inside it.
  void DrawControlFrame();

 private:
  void InitStatus();
};

// A static or framed text (type 11, font 3); also the push button of message windows.
class UiPrompt : public UiControl, public UiTextHolder {
 public:
  UiPrompt(const UiRect& rect, const char* text, uint16_t id, uint16_t style);
  // Sized to the text: width text + 5 (6 for none measurable, at most 147),
  // height text + 3; without a text the 4 x 4 rect at (x, y).
  UiPrompt(int x, int y, const char* text, uint16_t id, uint16_t style);
  // The width given, limited to 6..147.
  UiPrompt(int x, int y, int width, const char* text, uint16_t id, uint16_t style);

  void Draw() override;
  uint16_t SetText(const char* text) override;
};

// A control that shows a bitmap (type 12, or the type given); it does not own it.
class UiIcon : public UiControl {
 public:
  UiIcon(const UiRect& rect, const UiBitmap* bitmap, uint16_t id, uint16_t style, uint8_t objectType, bool invert);
  UiIcon(int x, int y, const UiBitmap* bitmap, uint16_t id, uint16_t style, bool invert);

  void Draw() override;
  virtual void SetBitmap(const UiBitmap* bitmap) { bitmap_ = bitmap; }
  void SetPressed(bool on);
  void SetLatched(bool on);
  bool Latched() const { return (flags_ & kLatched) != 0; }
  const UiBitmap* Bitmap() const { return bitmap_; }

 private:
  // A tool button (type 30) drawn with the raised border: a shadow two pixels deep.
  bool RaisedToolButton() const { return type == 30 && !(style & kUiCtlFilled); }

  static constexpr uint32_t kInvert = 1;
  static constexpr uint32_t kLatched = 2;
  const UiBitmap* bitmap_;
  uint32_t flags_;
};

// A bitmap button: signals its click on pen down.
class UiIconButton : public UiIcon {
 public:
  UiIconButton(const UiRect& rect, const UiBitmap* bitmap, uint16_t id);
  int16_t Message(UiMessage& message) override;
};

// A radio button (type 14, font 4): selecting one deselects its type-14 siblings.
class UiRadioButton : public UiControl, public UiTextHolder {
 public:
  UiRadioButton(const UiRect& rect, const char* text, uint16_t id, uint16_t style);
  UiRadioButton(int x, int y, const char* text, uint16_t id, uint16_t style);
  // The height the constructor above gives every button: the step of a column of them.
  static int Height();

  int16_t Message(UiMessage& message) override;
  void Draw() override;
  // On: deselects the siblings (signal 12 each), then signal 11; off: signal
  // 12. Signals and redraws only when visible.
  virtual void SetSelected(bool on);
  virtual bool IsSelected() const { return Pressed(); }
};

// A check box (type 15, font 5): signals 9 when checked, 10 when cleared.
class UiCheckBox : public UiControl, public UiTextHolder {
 public:
  UiCheckBox(const UiRect& rect, const char* text, uint16_t id, uint16_t style);
  UiCheckBox(int x, int y, const char* text, uint16_t id, uint16_t style);

  int16_t Message(UiMessage& message) override;
  void Draw() override;
  virtual void SetChecked(bool on);
  virtual bool IsChecked() const { return Pressed(); }
};

// A focusable text item (type 17, font 6 or the one given) that shows
// inverted while it has the focus.
class UiTextButton : public UiObject, public UiTextHolder {
 public:
  UiTextButton(const UiRect& rect, const char* text, uint16_t id, uint16_t style);
  UiTextButton(int x, int y, int width, const char* text, uint16_t id, uint16_t style, int fontId = 6);
  UiTextButton(int x, int y, const char* text, uint16_t id, uint16_t style, int fontId = 6);
  // The width the constructor above gives a text: the text and its margins, all of which a
  // filled button paints, so a control beside it starts this far right of its x.
  static int FittedWidth(const char* text, int fontId = 6);

  int16_t Message(UiMessage& message) override;
  void Draw() override;
  uint16_t SetText(const char* text) override;
  void SetFont(const UiFont* font) override;

  // On: a text wider than the button is drawn as its longest prefix of whole characters
  // that fits with the overflow mark after it; the stored text stays whole for the code
  // that reads it. Off (the default): the text is drawn whole and the button's edge clips it.
  void SetFitText(bool on);
  bool FitsText() const { return fitText_; }
  // The text as drawn: the stored text, or its fitted form when fitting is on.
  MbString ShownText() const;

 private:
  void InitButton();
  bool fitText_ = false;
};

// The indicator images: checked/selected and enabled bits choose among four.
const UiBitmap* UiCheckBoxImage(bool checked, bool enabled);
const UiBitmap* UiRadioImage(bool selected, bool enabled);
