// UiIconSelector: a tool-bar button over a table of values, each shown by its icon. A press
// steps to the next value (after the last, the first) and sends the table's command with the
// value as data to the button's parent.
#pragma once

#include <cstdint>

#include "ui/ui_controls.h"

// One entry of the table: an icon and its value. The table ends with {null, command}.
struct UiIconChoice {
  const UiBitmap* icon;
  int32_t value;
};

class UiIconSelector : public UiIcon {
 public:
  static constexpr int kMaxChoices = 256;

  // A tool button (ToolButtonRect) over table, showing its first value; style as the
  // toolkit's controls (0x8000 enabled). The table must outlive the button.
  UiIconSelector(const UiIconChoice* table, uint16_t style);

  // The press: the next value shown, then message command * 16 + 136 with the value as data.
  void SendSignal(int n) override;
  int32_t Value() const;
  // Shows the entry with value (no message); false, and nothing changed, when the table has none.
  bool SetValue(int32_t value);
  uint16_t Command() const { return command_; }
  int Count() const { return count_; }

 private:
  void Show(int index);

  const UiIconChoice* table_;
  int count_ = 0;
  int index_ = 0;
  uint16_t command_ = 0;
};
