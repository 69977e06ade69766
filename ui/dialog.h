// Dialog: the base of the applications' dialogs: fixed sizes and positions,
// the cooperation with the soft keyboard (asked for, moved above, put back as
// found) and a modal run that keeps pen input outside the dialog from the
// windows below. Nested dialogs are counted; the keyboard state is kept for
// the depths 0 to 4.
#pragma once

#include <cstdint>

#include "ui/ui_dialog_window.h"

class Dialog : public UiDialogWindow {
 public:
  static constexpr int kMaxRecordedDepth = 4;

  Dialog(const UiRect& rect, const char* title, UiObject** owner, uint16_t style, int keyboardMode);
  // Size class 1 in the middle of the screen.
  Dialog(const char* title, UiObject** owner, uint16_t style, int keyboardMode);
  // Size class 0 to 3 (rows 65, 129, 179, 225 high) at position 0 (top), 1
  // (the class's own top) or 2 (bottom 11 rows above the screen's end).
  Dialog(int sizeClass, int position, const char* title, UiObject** owner, uint16_t style, int keyboardMode);
  // Puts the keyboard back without asking for a later destroy, and drops any
  // destroy request still queued for the dialog.
  ~Dialog() override;

  int16_t Message(UiMessage& message) override;
  int16_t ModalDispatch(UiMessage& message) override;
  // Inside the dialog, while an input owner is pushed, or on the shown keyboard.
  bool AcceptsPoint(UiPoint point) const override;
  void RemoveCloseButton();

  void AdjustKeyboard();
  void RestoreKeyboard() { RestoreKeyboard(false); }

  int KeyboardMode() const { return keyboardMode_; }
  bool ShowedKeyboard() const { return showedKeyboard_ != 0; }

  // The dialog rect of a size class and position.
  static UiRect Geometry(int sizeClass, int position, uint16_t style);

 private:
  void RestoreKeyboard(bool fromDestructor);
  uint32_t& State();

  uint8_t savedPage_ = 0;
  uint8_t showedKeyboard_ = 0;
  int keyboardMode_ = 0;
};

// The number of dialogs alive.
int DialogOpenCount();
// The keyboard state word of a nesting depth (0 beyond depth 4).
uint32_t DialogKeyboardState(int depth);
// Back to no dialog and cleared state words. For tests.
void DialogResetState();
