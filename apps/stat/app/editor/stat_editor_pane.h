// The statistics list editor's pane: the grid above the entry line (a prompt that names the
// current cell and the field that takes what the user types), the routing of their messages
// and the commit of a typed list name, value or formula to main memory.
#pragma once

#include <cstdint>

#include "ui/dialog.h"
#include "ui/ui_string_field.h"
#include "ui/ui_window.h"

class StatListGrid;
class UiTextButton;

// The entry field (id 101): a one-line text field that reports gaining and losing the focus
// (signals 1 and 2) and remembers whether its text changed since the last commit.
class StatEntryField : public UiStringField {
 public:
  static constexpr uint16_t kId = 101;
  static constexpr uint16_t kStyle = 0x8102;

  StatEntryField(const UiRect& rect, uint16_t id);

  int16_t Message(UiMessage& message) override;
  // Saves the text for ESC once per edit.
  void SaveUndo();
  // Drops the saved text; the edit is over.
  void EndEdit();
  // -1 selects the whole text; otherwise the cursor to the character at that byte offset.
  void SetCursorAtByte(int position);
  bool Modified() const { return modified_; }
  void SetModified(bool on) { modified_ = on; }
  // Whether the field holds the input focus (an edit is open).
  bool Editing() const { return (status & kUiFocusChain) != 0; }

 private:
  bool undoSaved_ = false;
  bool modified_ = false;
};

// "Delete": asks whether a variable of another type may be deleted and made a list.
class StatRedefineListDialog : public Dialog {
 public:
  StatRedefineListDialog();
};

class StatEditorPane : public UiWindow {
 public:
  static constexpr uint16_t kPromptId = 102;
  // Outcomes of ParseListName.
  enum NameOutcome { kNameList = 0, kNameNew = 1, kNameError = 2, kNameNotList = 3, kNameCancelled = 4 };

  // widthMode 0 takes set-up flag 6.
  StatEditorPane(const UiRect& rect, UiObject* owner, int widthMode, int column, int row);

  int16_t Message(UiMessage& message) override;
  void Resize(const UiRect& rect) override;

  void RefreshEntryLine();
  // Commits the entry field's text to the current cell: 0 or the error code, with the byte
  // offset of the error in the text (-1 for none).
  int CommitEntry(int* errorPosition);
  int ParseListName(const char* text, char* folder, char* name, int* error);
  void CancelEdit();
  bool CancelEditIfEditing(bool force);
  static bool IsEntryKey(const UiMessage& message);
  bool Editing() const;

  StatListGrid* Grid() const { return grid_; }
  StatEntryField* Entry() const { return entry_; }
  UiTextButton* Prompt() const { return prompt_; }
  const char* PromptText() const { return promptText_; }
  bool FocusCheckEnabled() const { return focusCheck_; }
  // The owner given at construction (kept for whoever built the editor).
  UiObject* Owner() const { return owner_; }

 private:
  // The commit after Up, Down or EXE in the field, or before a move of the grid.
  void Commit(uint16_t type);
  int CommitName(const char* text, int* errorPosition);
  int CommitValue(const char* text, int* errorPosition);
  int CommitFormula(const char* text, int* errorPosition);
  void FocusEntry();

  UiTextButton* prompt_ = nullptr;
  char promptText_[16] = {};
  UiObject* owner_ = nullptr;
  StatListGrid* grid_ = nullptr;
  StatEntryField* entry_ = nullptr;
  bool focusCheck_ = true;
};

// Runs a dialog the editor builds (the redefinition question, the converter) and disposes of it:
// the button that closed it. By default the toolkit's modal run; tests and fuzz targets, which
// give no input, install a runner that answers at once. Returns the previous runner.
using StatDialogRunner = int (*)(UiWindow* dialog);
StatDialogRunner StatEditorSetDialogRunner(StatDialogRunner runner);
int StatEditorRunDialog(UiWindow* dialog);

// The access code that opens the number-base converter from the formula row.
inline constexpr char kStatConverterCode[] = "NORVA7";
