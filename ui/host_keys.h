// The keys a host gives a user who has no handheld in hand: the viewer's keyboard and the
// applications' test driver press them through here, so that each takes the way the handheld
// software itself takes for it, and a key tried in a test is the key the user presses.
#pragma once

#include <cstdint>

class UiObject;

// The menu key's message and its code: highlight the first item of a window's menu bar.
constexpr uint16_t kUiMenuKeyMessage = 32;
constexpr uint16_t kUiMenuKeyCode = 650;

// A key of the handheld's own (a character, EXE 13, ESC 27, BS 8, the editing and cursor keys
// 600 to 609): a key message to whatever holds the input.
void UiPressKey(uint16_t code);

// The key that shows or hides the soft keyboard. With an application frame it is the frame's
// "Keyboard" command, posted as its menu entry posts it, so that the frame lends the lower pane
// to the keyboard, gives it back and draws itself as that entry has it; with no frame (the
// toolkit demonstration) the keyboard is shown or hidden alone. While a dialog runs modally,
// where that entry cannot be reached, nothing.
void UiPressKeyboardKey();

// The menu key: its message to the front-most window that carries a menu bar. While a modal
// window runs, none is chosen: the key then goes to the input like any other key.
void UiPressMenuKey();
UiObject* UiMenuKeyTarget();
