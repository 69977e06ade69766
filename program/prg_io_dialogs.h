// The dialogs of the input and output commands: the input dialog (Input,
// InputStr, Input into a numeric system variable, InputFunc), the message
// dialog (Message) and the natural-display dialog (PrintNatural).
#pragma once

#include <cstdint>
#include <string>

#include "ui/ui_dialog_window.h"

class UiStringField;

// Kinds of the input dialog.
enum PrgInputKind : int {
  kPrgInputValue = 1,
  kPrgInputString = 2,
  kPrgInputSystemNumber = 3,
  kPrgInputFunction = 4,
};

// What the input dialog stores into: the argument's text as the program gave
// it (folder, "\", name, indexes), or for InputFunc the function's folder,
// name and parameter text.
struct PrgInputTarget {
  std::string text;        // the store target's text
  std::string folder;      // InputFunc: the resolved write folder
  std::string name;        // InputFunc, and the numeric system variable's token
  std::string parameters;  // InputFunc
};

class PrgDialogBase : public UiDialogWindow {
 public:
  static constexpr uint16_t kOkId = 1002;
  static constexpr uint16_t kCancelId = 1;
  static constexpr int kTitleCharacters = 128;
  static constexpr int kPromptCharacters = 500;

  // The dialogs' frame: centred, 150 wide, from y 15 to 135.
  static UiRect DialogRect();

  PrgDialogBase(const char* title);
  int16_t Message(UiMessage& message) override;

 protected:
  // Called for OK: true ends the dialog, false keeps it open.
  virtual bool Accept() { return true; }
  // Adds the OK and Cancel buttons at the bottom.
  void AddButtons();
  // The area between the title and the buttons.
  UiRect BodyRect() const;

 private:
  std::string title_;
};

class PrgInputDialog : public PrgDialogBase {
 public:
  static constexpr uint16_t kFieldId = 1806;

  PrgInputDialog(const char* title, const char* prompt, int kind, const PrgInputTarget& target);
  UiStringField* Field() const { return field_; }
  // The store's or interpreter's code of the accepted entry.
  int StoreCode() const { return storeCode_; }

 protected:
  bool Accept() override;

 private:
  int StoreEntry(const std::string& entry);
  void Refuse(int code);

  UiStringField* field_ = nullptr;
  int kind_;
  PrgInputTarget target_;
  int storeCode_ = 0;
};

class PrgMessageDialog : public PrgDialogBase {
 public:
  PrgMessageDialog(const char* title, const char* text);
};

class PrgNaturalDialog : public PrgDialogBase {
 public:
  static constexpr int16_t kDisplayId = 1805;
  // text: the value's printed command text, converted by the engine.
  PrgNaturalDialog(const char* title, const char* text);
};

// Runs a dialog modally: 0 after OK, 1 after Cancel (a break), 134 when it
// closed otherwise (also when the window system does not run).
int PrgRunDialog(PrgDialogBase* dialog);

// Cuts text to at most count characters, never inside a two-byte character.
std::string PrgCutCharacters(const char* text, int count);

// Writes the function name(parameters) = body into folder\name: the body text
// tokenised and written as Define writes it. 0 or a result code.
int PrgDefineFunction(const char* folder, const char* name, const char* parameters, const char* body);
