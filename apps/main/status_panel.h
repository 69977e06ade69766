// The status bars of the application windows: the panel they are built on (a status line
// holding a row of tappable text fields), the tappable field, and the bars of Main and of
// the sequence windows, which show the calculation modes and change one when its word is
// tapped.
#pragma once

#include <cstdint>

#include "ui/ui_controls.h"
#include "ui/ui_status_line.h"

// A text field of a status bar that the pen can tap: pressed while the pen held on its text
// stays inside it; released inside, it sends signal 8 (message 128 + id * 16 + 8) to the
// bar. Style 0x2041 (copied text, left-aligned, filled).
class StatusField : public UiTextButton {
 public:
  static constexpr uint16_t kStyle = 0x2041;
  static constexpr uint16_t kPressed = 0x0004;

  StatusField(const UiRect& rect, const char* text, uint16_t id);

  int16_t Message(UiMessage& message) override;
  void Draw() override;
  bool IsPressed() const { return (style & kPressed) != 0; }
  // The rectangle of the text as drawn (aligned, one line high); empty without a text.
  UiRect TextRect() const;

 private:
  void SetPressed(bool on);
};

// The panel of a status bar: a status line in the small font whose children are
// StatusFields. Its message handler is HandleMessage, which the bars replace.
class LabeledFieldPanel : public UiStatusLine {
 public:
  LabeledFieldPanel();

  int16_t Message(UiMessage& message) final { return HandleMessage(message); }
  // Forwards to the status line (which lays the bar out again on messages 8 and 23).
  virtual int16_t HandleMessage(UiMessage& message) { return UiStatusLine::Message(message); }

  // A field width pixels wide, 3 pixels right of the rightmost child (at the panel's left
  // when there is none), from one pixel below the panel's top to its bottom, in the panel's
  // font; appended and remembered as the panel's last field.
  StatusField* AddField(int width, uint16_t id, const char* text);
  // Destroys every field (children of type 17).
  void DestroyFields();
  StatusField* Field(uint16_t id) const;
};

// The bar of Main: algebra or assistant mode (field 2, 33 pixels, only while the engine's
// symbolic block is off), number display (3, 48), complex results (4, 24) and angle unit
// (5, 22). The window that owns it calls Refresh.
class MainStatusBar : public LabeledFieldPanel {
 public:
  MainStatusBar();

  int16_t HandleMessage(UiMessage& message) override;
  // The field texts from the engine's mode settings.
  virtual void Refresh();
  // While non-zero the mode field (2) ignores taps.
  void SetLock(uint16_t lock) { lock_ = lock; }
  uint16_t Lock() const { return lock_; }

 private:
  void AfterChange();
  uint16_t lock_ = 0;
};

// The bar of the sequence windows: fields 3, 4 and 5 of Main's bar.
class SeqStatusBar : public LabeledFieldPanel {
 public:
  SeqStatusBar();

  int16_t HandleMessage(UiMessage& message) override;
  // Fields 5, 4 and 3 from the engine's mode settings, then the bar redrawn.
  virtual void Refresh();
  // The lock word the bar shares with Main's; it has no mode field for it to guard.
  void SetLock(uint16_t lock) { lock_ = lock; }
  uint16_t Lock() const { return lock_; }

 private:
  uint16_t lock_ = 0;
};

// Field ids and the signal types of their taps.
inline constexpr uint16_t kStatusFieldMode = 2;
inline constexpr uint16_t kStatusFieldDisplay = 3;
inline constexpr uint16_t kStatusFieldComplex = 4;
inline constexpr uint16_t kStatusFieldAngle = 5;
constexpr uint16_t StatusFieldTap(uint16_t id) { return static_cast<uint16_t>(128 + id * 16 + 8); }
// The notice by which the windows learn that the angle unit or the complex mode changed.
inline constexpr uint16_t kNoticeModesChanged = 1911;

// The next angle unit of the bars' cycle Rad, Deg, Gra, Rad (0 degrees, 1 radians, 2
// grads); any other value stays.
int StatusNextAngleUnit(int unit);
// Real (1) and complex (2) swapped; any other value stays.
int StatusNextComplexFormat(int format);
// Posts the modes notice (the set-up notice of the frame, message 3841 with code 1911).
void StatusPostModesNotice();
// Adds the bar's rectangle to the screen's invalid area and posts its redraw.
void StatusInvalidateAndPostRedraw(UiObject* bar);
