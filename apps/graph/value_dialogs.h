// The small dialogs through which the graph-family applications ask for one or two numbers
// or a short text, the "Table Input" dialog of the graph table's range, the sequence graph's
// "Type" choice, and the entry field they share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "numtext/decimal.h"
#include "ui/dialog.h"
#include "ui/ui_controls.h"
#include "ui/ui_string_field.h"

// A one-line entry field that selects its whole text when it gains the focus and tells its
// parent (signal 10) when it loses the focus after a change.
class SelectAllField : public UiStringField {
 public:
  SelectAllField(const UiRect& rect, const char* text, uint16_t id, uint16_t style, int16_t maximum, bool byteMode);
  // Sets the text and keeps a copy of it (none for an empty text).
  uint16_t SetText(const char* text) override;
  int16_t Message(UiMessage& message) override;
  const std::string& KeptText() const { return kept_; }

 private:
  std::string kept_;
};

// The text's first bytes, at most maxBytes, never half of a two-byte character.
std::string TextCutToBytes(const char* text, int maxBytes);

// The one- and two-value dialogs and the one-text dialog. OK (1002) stores what the fields
// hold into the caller's values or text only when every field reads; Cancel (1003) stores
// nothing.
class ValueDialog : public Dialog {
 public:
  static constexpr uint16_t kOkId = 1002;
  static constexpr uint16_t kCancelId = 1003;
  static constexpr uint16_t kFirstId = 3000;
  static constexpr uint16_t kSecondId = 3001;
  static constexpr uint16_t kTextId = 3002;
  // The bytes the one-text dialog hands back, without the terminator.
  static constexpr int kTextBytes = 16;

  // Two values: with prefill the fields show the values, else the first holds the initial
  // character (0: none) and the second is empty; colons puts ":" before the fields.
  ValueDialog(const char* title, const char* label1, DecimalNumber* value1, const char* label2,
              DecimalNumber* value2, bool prefill, bool colons, uint16_t initial);
  // One value, the field holding the initial character (0: empty).
  ValueDialog(const char* title, const char* label, DecimalNumber* value, uint16_t initial);
  // One text into text (kTextBytes + 1 bytes), typed into a field of maximum bytes.
  ValueDialog(const char* title, const char* label, char* text, int maximum);

  int16_t Message(UiMessage& message) override;
  SelectAllField* Field(int index) const { return index < static_cast<int>(fields_.size()) ? fields_[index] : nullptr; }

 private:
  void Build(const std::vector<const char*>& labels, const std::vector<std::string>& texts, uint16_t firstId,
             bool colons, int maximum);
  bool Accept();
  void MoveFocus(SelectAllField* from, int step, bool exe);

  DecimalNumber* value1_ = nullptr;
  DecimalNumber* value2_ = nullptr;
  char* text_ = nullptr;
  bool initialPending_ = false;
  std::vector<SelectAllField*> fields_;  // in screen order
};

// "Table Input": the graph table's start, end and step (the system numbers FStart, FEnd and
// FStep), written back on OK as they read; no order between them is asked for.
class TableInputDialog : public Dialog {
 public:
  TableInputDialog();
  int16_t Message(UiMessage& message) override;
  SelectAllField* Field(int index) const { return fields_[index]; }
  const DecimalNumber& Value(int index) const { return values_[index]; }

 private:
  bool ReadField(int index);

  DecimalNumber values_[3] = {};
  SelectAllField* fields_[3] = {};
};

// "Type": whether the sequence graphs show the terms ("an", 1280) or their sums ("∑an",
// 1281). OK stores 0 for the terms and 1 otherwise into the caller's int; Cancel stores
// nothing.
class SequenceTypeDialog : public Dialog {
 public:
  static constexpr uint16_t kTermsId = 1280;
  static constexpr uint16_t kSumsId = 1281;

  explicit SequenceTypeDialog(int* sums);
  int16_t Message(UiMessage& message) override;
  UiRadioButton* Choice(int index) const { return choices_[index]; }

 private:
  int* sums_;
  UiRadioButton* choices_[2] = {};
};

// Reads an entry field into *value through the graph applications' number reader. A
// failure shows the reader's error box, gives the field the focus and answers false; the
// field keeps its text.
bool ReadNumberField(UiStringField* field, DecimalNumber* value);

// Runs a dialog modally and destroys it: the button it ended with.
int GraphRunDialog(Dialog* dialog);
