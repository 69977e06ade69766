// The typing side of the spreadsheet: the edit line below the grid with its entry field,
// the tool line and the reference keypad it shows while a reference is typed.
#pragma once

#include <cstdint>

#include "ui/mb_string.h"
#include "ui/tool_bar.h"
#include "ui/ui_string_field.h"
#include "ui/ui_window.h"

class IconDropButton;
class KeyButton;
class ToolBar;
class UiIconButton;
struct UiBitmap;

// The "=" rule: a text longer than one character that does not begin with "=" and ends
// with "(" gets an "=" in front; true when it did.
bool SprdAutoFormula(MbString* text);

// The entry field (id 101): Escape acts as the cancel button, cursor up and down become
// the toolkit's line start and end.
class SprdEntryField : public UiStringField {
 public:
  static constexpr uint16_t kId = 101;

  explicit SprdEntryField(const UiRect& rect);
  ~SprdEntryField() override;
  int16_t Message(UiMessage& message) override;

  // Typed or keypad text at the cursor: replaces a whole selected text, otherwise the
  // result goes through the "=" rule.
  void InsertText(const char* text);
  // True when the text begins with "=", or ends with "(" (it then gets its "=" and the
  // cursor goes to the end); false for an empty or wholly selected text.
  bool CheckFormulaStart();
  // The text as an MbString.
  MbString Text() const { return MbString(TextString().c_str()); }

 private:
  UiObject* popup_ = nullptr;
};

// The edit line: the cancel (1003) and enter (1002) buttons at the right end and the entry
// field filling the rest. The enter button commits like Enter; focus coming and going
// tells the window (2801, 2802) so that it shows or hides the reference keypad.
class SprdEditLine : public UiWindow {
 public:
  static constexpr uint16_t kCancelId = 1003;
  static constexpr uint16_t kEnterId = 1002;
  static constexpr uint16_t kCancelSignal = kUiMsgSignalBase + kCancelId * 16 + 8;  // 16184
  static constexpr uint16_t kEnterSignal = kUiMsgSignalBase + kEnterId * 16 + 8;    // 16168
  static constexpr uint16_t kMsgFocusIn = 2801;
  static constexpr uint16_t kMsgFocusOut = 2802;

  explicit SprdEditLine(const UiRect& rect);
  int16_t Message(UiMessage& message) override;
  SprdEntryField* Field() const { return field_; }

 private:
  SprdEntryField* field_ = nullptr;
  UiIconButton* cancel_ = nullptr;
  UiIconButton* enter_ = nullptr;
};

// The text the frame's clipboard offers; false when it offers none.
bool SprdGetClipboardText(MbString* out);

// A key of the tool line (the keypad's keys, the page switch): a framed character whose tap
// signals 8 to its parent and leaves the focus where it is.
KeyButton* SprdNewLineKey(const UiRect& rect, const char* text, uint16_t id);

// The reference keypad: a previous-page and a next-page button and a row of character
// keys. Page 0: ":", "$", the double quote and A to I; page 1: J to R; page 2: S to Z,
// "=" and a blank. A key tapped types its character into the input target, which keeps the
// focus. A keypad too narrow for a whole page shows as many keys as fit; its page buttons
// then step through each page in parts before turning it.
class SprdRefKeypad : public UiObject {
 public:
  static constexpr int kPageCount = 3;
  static constexpr int kKeysPerPage = 12;
  static constexpr uint16_t kPrevId = 1;
  static constexpr uint16_t kNextId = 2;
  static constexpr uint16_t kFirstKeyId = 10;

  explicit SprdRefKeypad(const UiRect& rect);
  int16_t Message(UiMessage& message) override;
  void Draw() override;
  void SetPage(int page);
  int Page() const { return page_; }
  // The key texts of a page.
  static const char* const* PageKeys(int page);
  KeyButton* KeyAt(int index) const;
  // The keys shown, and the character key index types now ("" for none).
  int KeysShown() const { return shown_; }
  const char* KeyText(int index) const;

 private:
  void ShowKeys();
  void Step(int direction);
  int page_ = 0;
  int first_ = 0;
  int shown_ = kKeysPerPage;
};

// The cell-entry layout of another window's tool bar (a statistics window's while a sheet is
// open beside it): the reference keypad over the bar's buttons (on) or taken away again.
void SprdSetBarKeypad(ToolBar* bar, bool on);
// The keypad a bar shows in its cell-entry layout; null when it shows none.
SprdRefKeypad* SprdBarKeypad(const ToolBar* bar);

// The tool line: its controls, and the reference keypad shown in their place on request.
// A button's press reaches the target window as the button's command (command x 16 + 136,
// the data what the command carries); a drop-down's choice as the command it signals, the
// chosen entry carried as the data.
class SprdToolLine : public UiObject {
 public:
  // The controls in their order: decimal mode, bold and expression input (two-state
  // buttons), the alignment drop-down (2617 automatic, 2618 left, 2619 centred, 2620
  // right; sends 2616), the cell viewer, the graph-type drop-down (the kinds of
  // kGraphKinds; sends 2633), delete rows, delete columns, insert rows, insert columns, the
  // search drop-down (2621, 2622) and the sort drop-down (2628, 2629).
  static constexpr int kButtonCount = 12;
  static const uint16_t kButtonIds[kButtonCount];
  static constexpr int kGraphKindCount = 13;
  static const uint8_t kGraphKinds[kGraphKindCount];
  // The Type command that draws each of kGraphKinds.
  static const uint16_t kGraphCommands[kGraphKindCount];

  explicit SprdToolLine(const UiRect& rect);
  // The keypad and the button group are its children only while shown.
  ~SprdToolLine() override;
  void Resize(const UiRect& rect) override;
  void Draw() override;
  int16_t Message(UiMessage& message) override;
  void ShowKeypad(bool on);
  bool KeypadShown() const { return keypadShown_; }
  SprdRefKeypad* Keypad() const { return keypad_; }

  // The window the controls' commands go to (null: none).
  void SetTarget(UiObject* target) { target_ = target; }
  // The command a button sends now, and what it carries (a drop-down: the command of its
  // shown entry and the entry).
  void SetButtonCommand(uint16_t id, uint16_t command, uint16_t data);
  uint16_t ButtonCommand(uint16_t id) const;
  uint16_t ButtonData(uint16_t id) const;
  // A two-state button shown latched down for its second state.
  void SetButtonLatched(uint16_t id, bool on);
  void EnableButton(uint16_t id, bool on);
  UiObject* Button(uint16_t id) const;
  // A drop-down by its id (2616, 2633, 2621, 2628); null for a button.
  IconDropButton* Choice(uint16_t id) const;
  // Shows the drop-down's entry with the entry's id (a command, or a graph kind); false,
  // the display unchanged, when the drop-down has none.
  bool SelectChoice(uint16_t id, uint16_t entry);
  // The 12-pixel pictures from the one table: of a command, of a graph kind (null: none).
  static const UiBitmap* Picture(uint16_t command);
  static const UiBitmap* GraphPicture(int kind);
  // The controls come in pages of as many as fit the line; the bar's page switch turns them
  // (SprdToolBar).
  void ShowPage(int page);
  int Page() const { return page_; }
  int PageCount() const;

 private:
  int PageOf(int index) const;
  SprdRefKeypad* keypad_ = nullptr;
  UiObject* group_ = nullptr;
  UiObject* buttons_[kButtonCount] = {};
  int page_ = 0;
  UiObject* target_ = nullptr;
  uint16_t commands_[kButtonCount] = {};
  uint16_t data_[kButtonCount] = {};
  bool keypadShown_ = false;
};

// The spreadsheet's tool bar: its one page holds the tool line, and its page switch turns the
// line's pages, so that the line needs no switch of its own. The switch is off while the
// line has one page or shows the reference keypad.
class SprdToolBar : public AppToolBar {
 public:
  explicit SprdToolBar(const UiRect& rect) : AppToolBar(rect) {}
  int16_t Message(UiMessage& message) override;
  void SetLine(SprdToolLine* line);
  // Shows the switch as the line's page and keypad want it.
  void ShowLineSwitch(bool repaint = true);

 private:
  SprdToolLine* line_ = nullptr;
};
