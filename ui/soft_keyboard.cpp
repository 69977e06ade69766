#include "ui/soft_keyboard.h"

UiNotebook* SoftKeyboardPanel() { return nullptr; }

int SoftKeyboardIsShown() { return 0; }

void SoftKeyboardShow() {}

void SoftKeyboardHide() {}

void SoftKeyboardToggle() {
  if (SoftKeyboardIsShown()) {
    SoftKeyboardHide();
  } else {
    SoftKeyboardShow();
  }
}

void SoftKeyboardToggleSlot() { SoftKeyboardToggle(); }

void SoftKeyboardShowEx(int) { SoftKeyboardShow(); }

void SoftKeyboardHideEx(int) { SoftKeyboardHide(); }

void SoftKeyboardOnPanelDestroyed() {}
