// The argument dialogs of Main's Interactive commands: CommandDialog (rows of a label and a
// text field, OK and Cancel, the fields joined into the command's argument text), the kinds
// whose options show and hide rows, the scaling choice of the transforms, the financial
// dialogs, and the one-expression dialog.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/dialog.h"

class UiStringField;
class UiTextButton;
class UiPrompt;
class UiRadioButton;
class UiDropDownList;
class UiTextView;

// The size of a field's text buffer: selections this long or longer open no dialog.
inline constexpr int kCommandFieldBytes = 3072;

// Where a row's field text comes from.
struct CommandRowSpec {
  int32_t label;         // message number of the label
  uint16_t id;           // 810, 800 .. 807
  const char* initial;   // null: empty; kSelectionText: the selected text; else the text
};
extern const char kSelectionText[];

class CommandDialog : public Dialog {
 public:
  static constexpr uint16_t kFirstFieldId = 810;
  static constexpr uint16_t kOkId = 1002;
  static constexpr uint16_t kCancelId = 1003;

  // command: 501-574 lay out their own rows, any other number none (the kinds add theirs);
  // selection: the selected text of the input line (at most kCommandFieldBytes - 1 bytes
  // are used).
  CommandDialog(uint16_t command, const char* title, const std::string& selection);
  ~CommandDialog() override;

  int16_t Message(UiMessage& message) override;

  // The fields' texts joined: "ans" for an empty first, empties after it left out, ","
  // between them (or the infix word between blanks), ")" at the end without an infix word.
  virtual std::string BuildArgumentText(const char* infix);
  // "Define" f(x)=expression from the three fields.
  virtual std::string BuildDefineText(const char* name);

  UiStringField* Field(uint16_t id) const;
  // The fields that are children, in child-list (row) order.
  std::vector<UiStringField*> ShownFields() const;
  uint16_t Command() const { return command_; }
  int FieldCount() const { return fieldCount_; }

 protected:
  // Row geometry in client coordinates.
  UiStringField* MakeField(int x0, int y, int x1, int height, uint16_t id, const std::string& text);
  UiTextButton* MakeLabel(int x, int y, const char* text);
  // Adds the fields from the last to the first so that the child list holds them in row order.
  void AddFieldsInOrder(const std::vector<UiStringField*>& fields);
  void SetFieldCount(int count) { fieldCount_ = count; }
  // The focus moves of the shown fields (up, down, EXE); true when the message was a move.
  bool MoveFocus(UiMessage& message);
  int ClientLeft() const;
  int ClientTop() const;

  std::vector<UiStringField*> fields_;   // every field made, shown or not
  std::vector<UiTextButton*> labels_;    // every label made, shown or not
  UiPrompt* ok_ = nullptr;
  UiPrompt* cancel_ = nullptr;

 private:
  void AddButtons();
  uint16_t command_;
  int fieldCount_ = 0;
};

// An option kind: option buttons (3000-3002) at the top, rows below that each option shows
// or hides; hidden rows are kept, not destroyed, so typed texts survive a switch.
class OptionCommandDialog : public CommandDialog {
 public:
  struct Row {
    int32_t label;
    uint16_t id;
    const char* initial;
    uint8_t shownFor;  // bit k: shown while option 3000 + k is chosen
  };
  struct Option {
    int32_t label;
    uint16_t id;
  };

  OptionCommandDialog(uint16_t command, const char* title, const std::string& selection,
                      const std::vector<Option>& options, const std::vector<Row>& rows, int initialOption);
  ~OptionCommandDialog() override;

  int16_t Message(UiMessage& message) override;
  // Shows the rows of option 3000 + k.
  virtual void ChooseOption(int k);
  int ChosenOption() const { return chosen_; }
  UiRadioButton* OptionButton(uint16_t id) const;

 protected:
  std::vector<Row> rows_;
  std::vector<UiRadioButton*> options_;
  int chosen_ = -1;
};

class DiffDialog : public OptionCommandDialog {
 public:
  DiffDialog(const char* title, const std::string& selection);
};
class IntegralDialog : public OptionCommandDialog {
 public:
  IntegralDialog(const char* title, const std::string& selection);
};
class ExtremumDialog : public OptionCommandDialog {
 public:
  ExtremumDialog(uint16_t command, const char* title, const std::string& selection);
  void ChooseOption(int k) override;
};
class SecondFieldOptionDialog : public OptionCommandDialog {
 public:
  SecondFieldOptionDialog(uint16_t command, const char* title, const std::string& selection);
};
class TwoListOptionDialog : public OptionCommandDialog {
 public:
  TwoListOptionDialog(uint16_t command, const char* title, const std::string& selection);
};
class SolveDialog : public OptionCommandDialog {
 public:
  SolveDialog(const char* title, const std::string& selection);
  void ChooseOption(int k) override;
};
class DSolveDialog : public OptionCommandDialog {
 public:
  DSolveDialog(const char* title, const std::string& selection);
};
class LaplaceDialog : public OptionCommandDialog {
 public:
  LaplaceDialog(const char* title, const std::string& selection);
  void ChooseOption(int k) override;
};

// FFT and IFFT (fft true), fourier and invFourier: a scaling convention from a list.
class TransformScaleDialog : public CommandDialog {
 public:
  TransformScaleDialog(const char* title, const std::string& selection, bool fft);
  // The argument text with ",<index>)" in place of its ")"; unchanged when no entry is chosen.
  std::string AppendScale(const std::string& arguments) const;
  UiDropDownList* List() const { return list_; }

 private:
  UiDropDownList* list_ = nullptr;
  bool fft_;
};

// The labels and help texts of the distribution commands' arguments belong to the statistics
// application, which lies above this library and installs its answer here: the index-th shown
// argument's help text (help true) or label; null for another command, past the last argument,
// and while nothing is installed.
using StaDistArgTextHook = const char* (*)(uint16_t command, int index, bool help);
StaDistArgTextHook SetStaDistArgTextHook(StaDistArgTextHook hook);
const char* StaDistArgText(uint16_t command, int index, bool help);

// The distribution commands (637-657, 673-675): one row per argument the statistics table
// shows, a help line for the field that has the focus, and for invNormCDf the tail list.
class DistributionDialog : public CommandDialog {
 public:
  static constexpr uint16_t kTailListId = 820;
  static constexpr uint16_t kInvNormCommand = 639;

  DistributionDialog(const char* title, const std::string& selection, uint16_t command);

  int16_t Message(UiMessage& message) override;
  // The initial text of the j-th text field.
  static std::string DefaultText(uint16_t command, int j, const std::string& selection);
  // The tail letter quoted and a comma in front of the arguments. With no entry chosen the
  // arguments stay as they are: dropping them would leave a command without its arguments.
  std::string TailPrefix(const std::string& arguments) const;
  // Points the help line at the argument of the control that takes the focus.
  void ShowHelpFor(const UiObject* control);

  uint16_t DistributionCommand() const { return distCommand_; }
  UiDropDownList* TailList() const { return tailList_; }
  UiTextView* HelpBox() const { return help_; }
  // The help line's text ("" when empty).
  std::string HelpText() const;

 private:
  uint16_t distCommand_;
  int tail_;
  UiDropDownList* tailList_ = nullptr;
  UiTextView* help_ = nullptr;
};

class FinancialDialog : public CommandDialog {
 public:
  FinancialDialog(const char* title, const std::string& selection, uint16_t command);
};

// One field with an optional label; its text is the texts of its non-empty fields.
class ExpressionDialog : public Dialog {
 public:
  ExpressionDialog(const char* title, int32_t labelMessage);
  int16_t Message(UiMessage& message) override;
  std::string Text() const;
  UiStringField* Field() const { return field_; }

 private:
  UiStringField* field_ = nullptr;
};

// The dialogs' offset for a screen width: half of what it has beyond 160 (negative as it is).
int CommandDialogOffset(int screenWidth);
// The offset for the current screen.
int CommandDialogOffset();
// A command dialog's rectangle on a screen of that width.
UiRect CommandDialogRect(int screenWidth, int bottom);
