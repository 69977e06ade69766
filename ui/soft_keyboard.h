// The soft keyboard: a notebook panel of key pages over the lower half of
// the screen, kept by one controller that shows it by adding it to the object
// manager and hides it by removing it. The controller and its factory are
// made on first use by the free functions, which are all that applications,
// dialogs and the frame call. When memory for the controller cannot be had,
// the functions do nothing and answer "not shown".
#pragma once

#include <cstdint>

#include "ui/ui_notebook.h"
#include "ui/ui_rect.h"

class KeyButton;
class UiObject;

// The panel: four key pages behind tabs, and the cut, copy and paste keys
// (ids 1026, 1027, 1028) in the tab row, whose clicks go to the input target.
class KeyboardNotebook : public UiNotebook {
 public:
  static constexpr uint16_t kCutId = 1026;
  static constexpr uint16_t kCopyId = 1027;
  static constexpr uint16_t kPasteId = 1028;

  explicit KeyboardNotebook(const UiRect& rect);
  // Tells the controller that its panel is gone.
  ~KeyboardNotebook() override;

  KeyButton* EditKey(int i) const { return editKeys_[i]; }

 private:
  KeyButton* editKeys_[3] = {};
};

// The controller: owns the panel.
class SoftKeyboard {
 public:
  explicit SoftKeyboard(KeyboardNotebook* panel) : panel_(panel) {}
  // Removes a shown panel from the object manager, then deletes it.
  virtual ~SoftKeyboard();
  SoftKeyboard(const SoftKeyboard&) = delete;
  SoftKeyboard& operator=(const SoftKeyboard&) = delete;

  // 1 while the panel is a child of the object manager.
  virtual int IsShown() const;
  // The IsShown value when already shown (nothing else happens), else 0
  // after adding the panel to the object manager.
  virtual int Show();
  virtual void Hide();
  virtual void Toggle();

  KeyboardNotebook* Panel() const { return panel_; }
  // Forgets the panel without touching it (it is being destroyed).
  void ForgetPanel() { panel_ = nullptr; }

 private:
  KeyboardNotebook* panel_;
};

// The controller of the default factory: showing and hiding also re-lay the
// application frame's panes around the keyboard.
class FrameSoftKeyboard : public SoftKeyboard {
 public:
  using SoftKeyboard::SoftKeyboard;
  int Show() override;
  void Hide() override;
};

// Makes the controller; made once and never replaced.
class SoftKeyboardFactory {
 public:
  virtual ~SoftKeyboardFactory() = default;
  // A new controller with a new panel on PanelRect; null without memory.
  virtual SoftKeyboard* CreateKeyboard();
  // The lower application area grown by one pixel: (0, 131, 159, 228).
  virtual UiRect PanelRect() const;
  // The area above the keyboard: (1, 33, 158, 128).
  virtual UiRect UpperRect() const;
};

// The keyboard's panel window, or null.
KeyboardNotebook* SoftKeyboardPanel();
// 1 while the keyboard is shown.
int SoftKeyboardIsShown();
int SoftKeyboardShow();
void SoftKeyboardHide();
void SoftKeyboardToggle();
void SoftKeyboardToggleSlot();
// Show or hide, then with a panel: n > 0 keeps it in front, n < 0 stops that.
void SoftKeyboardShowEx(int n);
void SoftKeyboardHideEx(int n);
void SoftKeyboardOnPanelDestroyed();
UiRect SoftKeyboardFactoryRect1();
UiRect SoftKeyboardFactoryRect2();
// Deletes the controller and its panel (the window system stops).
void SoftKeyboardDiscard();
