// UiDecoratedWindow (type 156), which places a title, a menu bar, a tool bar
// and a status line on the edges of its client rect, and UiDialogWindow
// (type 151), which adds a title text, an owner to notify, Enter and Escape
// shortcuts and a remembered focus.
#pragma once

#include "ui/ui_dialog_keys.h"
#include "ui/ui_window.h"

class UiDecoratedWindow : public UiWindow {
 public:
  UiDecoratedWindow(const UiRect& rect, uint16_t style);
  explicit UiDecoratedWindow(uint16_t style);

  int16_t Message(UiMessage& message) override;
  // Title (type 2), menu (9, 32) and tool bar (28) take room at the top, the
  // status line (16) at the bottom; anything else is simply added.
  void Add(UiObject* child, bool redraw) override { AddDecoration(child, redraw); }
  UiObject* Remove(UiObject* child, bool redraw) override { return RemoveDecoration(child, redraw); }
  void InitClientRect() override { LayoutDecorations(); }

  void AddDecoration(UiObject* child, bool redraw);
  UiObject* RemoveDecoration(UiObject* child, bool redraw);
  void LayoutDecorations();

  UiObject* Title() const { return title_; }
  UiObject* Menu() const { return menu_; }

 private:
  UiObject* title_ = nullptr;
  UiObject* menu_ = nullptr;
  UiObject* statusLine_ = nullptr;
  UiObject* toolBar_ = nullptr;
};

class UiDialogWindow : public UiDecoratedWindow {
 public:
  // owner: where the object to notify is kept (may be null); a title makes a
  // compact title bar with a close button.
  UiDialogWindow(const UiRect& rect, const char* title, UiObject** owner, uint16_t style);

  int16_t Message(UiMessage& message) override;
  void Draw() override;
  bool DelegatesFocus() const override;
  UiObject* FocusTarget() override;
  void SetFocusTarget(UiObject* object) override { focusTarget_ = object; }
  int16_t RunModal(bool processPending, bool destroy) override;
  // Escape ends a modal dialog as its cancel button does, even while one of its text
  // fields has the focus (a field would take the key to restore its text); an open menu,
  // list or palette of the dialog still takes it first to close itself.
  int16_t ModalDispatch(UiMessage& message) override;

  UiDefaultKeys& Keys() { return keys_; }

 private:
  UiObject** owner_;
  UiDefaultKeys keys_;
  UiObject* focusTarget_ = nullptr;
};

// Tells a dialog's owner which button ended it: messageType with data, the
// dialog as source (38 with the button id for dialogs, 37 with the click
// signal for message windows). Nothing without an owner.
void UiNotifyOwner(UiObject* owner, UiObject* dialog, uint16_t messageType, uint16_t data);
// The standard buttons whose click ends a dialog.
bool UiEndsDialog(uint16_t id);
