// Main's Interactive menu: the full and the reduced trees of commands (stored last entry
// first, as the toolkit's menus show them in reverse), the name lookup, the wrapping of a
// selection in a command, and the dispatcher that asks for a command's arguments in its
// dialog and puts the command into the history's input line.
#pragma once

#include <cstdint>
#include <string>

class MathEditControl;
class UiObject;
class CommandDialog;

struct InteractiveMenuEntry {
  static constexpr uint16_t kItem = 0x8000;
  static constexpr uint16_t kSeparator = 0x0100;

  const char* name;     // the command's name; null for a submenu; "" for a separator and the end
  int32_t message;      // a submenu's title message, else -1
  uint16_t command;     // 501-703 for a command, else 0
  uint16_t flags;       // kItem, kSeparator, or 0 at the end
  const InteractiveMenuEntry* submenu;
};

const InteractiveMenuEntry* InteractiveMenuFullTree();
const InteractiveMenuEntry* InteractiveMenuReducedTree();
// The tree the dispatcher searches: the reduced one while the symbolic block is 2.
const InteractiveMenuEntry* InteractiveMenuTree();

// The name of the entry whose command message is type (submenus searched first, depth
// first), its number in *command; null when none has it.
const char* InteractiveMenuFindName(const InteractiveMenuEntry* list, uint16_t type, uint16_t* command);
// Surrounds the line's selection with name( and ); 1 when the type was found.
int InteractiveMenuWrapSelection(MathEditControl* line, const InteractiveMenuEntry* list, uint16_t type);
// The selected part of a line text marked with "select(": empty without one; a part whose
// parentheses do not close is closed with the missing ")".
std::string SelectedTextFromLine(const std::string& text);

// 1 when the message was handled. Clears the too-long flag, which it sets when a selection
// of kCommandFieldBytes or more leaves the dialog unopened.
int InteractiveCommandDispatch(UiObject* focused, uint16_t type);
bool InteractiveTextTooLongGet();

// The label message of the one-expression dialog of a command (577-631), or -1.
int32_t InteractiveExpressionLabel(uint16_t command);
// The argument dialog of a command (501-575, 636-704); null for a command that no dialog
// handles (the unlisted numbers).
CommandDialog* InteractiveMakeDialog(uint16_t command, const char* name, const std::string& selection);

// What runs a dialog modally; tests put their own in its place. Returns the previous one.
using InteractiveDialogRunner = int (*)(UiObject* dialog);
InteractiveDialogRunner InteractiveSetDialogRunner(InteractiveDialogRunner runner);
