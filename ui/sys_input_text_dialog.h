// SysInputTextDialog: the store's text-input box: a prompt, a one-line field
// and "OK" / "Cancel", shown modally for SysInputText.
#pragma once

#include <cstdint>
#include <string>

#include "ui/ui_dialog_window.h"

class UiStringField;

class SysInputTextDialog : public UiDialogWindow {
 public:
  static constexpr uint16_t kFieldId = 3002;

  // result holds the initial text and takes the typed one on "OK"; limit is
  // the field's maximum in bytes.
  SysInputTextDialog(const UiRect& rect, const char* prompt, std::string* result, int limit);
  // The titled form: a title bar above the prompt; limit counts characters
  // when asked.
  SysInputTextDialog(const UiRect& rect, const char* title, const char* prompt, std::string* result, int limit,
                     bool limitInCharacters);

  // "OK" (and EXE in the field) with an empty field do nothing; with a text
  // they copy it into the result and end the dialog with 1002.
  int16_t Message(UiMessage& message) override;
  UiStringField* Field() const { return field_; }

 private:
  UiStringField* field_ = nullptr;
  std::string* result_;
};

// The dialog of a store's text-input box run modally: the button's id (1002
// with the text copied into *text, 1003, 1000 when closed), 1005 when the
// window system is not running.
int SysRunInputTextDialog(const char* prompt, std::string* text, int limit);
// The same with a title bar when title is not empty.
int SysRunInputTextDialog(const char* title, const char* prompt, std::string* text, int limit,
                          bool limitInCharacters);
