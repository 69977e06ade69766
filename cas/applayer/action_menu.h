// The Action menu's commands: three static tables of entries (the full one
// and two reduced ones) whose chosen item inserts the command's name, with
// what it needs after it, into the focused math edit control.
#pragma once

#include <cstdint>

class UiObject;

struct ActionMenuEntry {
  static constexpr uint16_t kItem = 0x8000;
  static constexpr uint16_t kSeparator = 0x0100;

  const char* text;  // the command name; null for a submenu or a separator
  int32_t title;     // the message of a submenu's title, or -1
  uint16_t command;  // the entry's menu message is command * 16 + 136
  uint16_t flags;
  const ActionMenuEntry* submenu;
};

// The tables, each ended by an entry whose command and flags are 0.
const ActionMenuEntry* ActionMenuFullTable();
const ActionMenuEntry* ActionMenuBlockTable();    // symbolic block 2
const ActionMenuEntry* ActionMenuReducedTable();  // symbolic block 1

// 1 when the message is the Action menu's (an item's text inserted into a
// math edit control), else 0.
int CasActionMenuCommand(UiObject* control, uint16_t message);
// 1 when an entry of the table or its submenus has the message (its text
// then inserted), else 0.
int CasActionMenuInsert(UiObject* control, const ActionMenuEntry* table, uint16_t message);
