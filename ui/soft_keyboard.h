// The soft keyboard's free functions, as the frame and the dialogs call them.
// The keyboard itself (its controller, factory and panel) is not part of the
// toolkit yet: until it is, there is no panel, the keyboard is never shown and
// the operations do nothing.
#pragma once

class UiNotebook;

// The keyboard's panel (a notebook of key pages), or null.
UiNotebook* SoftKeyboardPanel();
// 1 while the keyboard is shown.
int SoftKeyboardIsShown();
void SoftKeyboardShow();
void SoftKeyboardHide();
void SoftKeyboardToggle();
void SoftKeyboardToggleSlot();
// Show or hide, then with a panel: n > 0 keeps it in front, n < 0 stops that.
void SoftKeyboardShowEx(int n);
void SoftKeyboardHideEx(int n);
void SoftKeyboardOnPanelDestroyed();
