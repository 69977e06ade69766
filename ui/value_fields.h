// The value fields of the applications' dialogs: a text, a number, an integer
// and an expression, each a drag-and-drop line that checks its text when its
// panel asks (message 53): 0 good, 134 a failure already shown, else an
// engine code for the panel to report.
#pragma once

#include <cstdint>

#include "numtext/decimal.h"
#include "ui/drag_edit_field.h"
#include "ui/field_services.h"

constexpr uint16_t kUiMsgValidate = 53;
constexpr int kFieldShownFailure = 134;

class ValueField : public UiDragEditField {
 public:
  static constexpr uint16_t kValueStyle = 0x8102;  // editable, framed
  static constexpr int16_t kValueMaximum = 3072;

  ValueField(int width, const char* text, uint16_t id, uint16_t style, int16_t maximum);
  // Message 53 aimed at this field runs Validate.
  int16_t Message(UiMessage& message) override;
  virtual int16_t Validate() = 0;

  void SetAcceptsEmpty(bool on) { acceptsEmpty_ = on; }
  bool AcceptsEmpty() const { return acceptsEmpty_; }

 protected:
  // The empty-text check every Validate starts with: 134 after its box.
  int16_t CheckEmpty();
  static void ShowFieldError(const char* text);

 private:
  bool acceptsEmpty_ = false;
};

class TextField : public ValueField {
 public:
  TextField(int width, const char* text, uint16_t id, uint16_t style, int16_t maximum);
  int16_t Validate() override;
};

class NumberField : public ValueField {
 public:
  NumberField(int width, const char* text, uint16_t id);
  NumberField(int width, const DecimalNumber& value, uint16_t id);
  int16_t Validate() override;

  int32_t GetInt() const;
  const DecimalNumber& Value() const { return value_; }
  const DecimalNumber& Minimum() const { return minimum_; }
  const DecimalNumber& Maximum() const { return maximum_; }
  bool RangeSet() const { return rangeSet_; }
  void SetValue(const DecimalNumber& value, bool redraw);
  void SetRange(const DecimalNumber& a, const DecimalNumber& b);
  void SetRangeInt(int32_t a, int32_t b);

 protected:
  DecimalNumber value_{};

 private:
  void ShowValue();
  DecimalNumber minimum_{};
  DecimalNumber maximum_{};
  bool rangeSet_ = false;
};

class IntegerField : public NumberField {
 public:
  IntegerField(int width, const char* text, uint16_t id) : NumberField(width, text, id) {}
  IntegerField(int width, int32_t value, uint16_t id);
  int16_t Validate() override;
};

class ExpressionField : public ValueField {
 public:
  // With show and *show non-zero the text is the expression printed.
  ExpressionField(int width, FieldExpr expression, uint16_t id, const int32_t* show);
  int16_t Validate() override;
  const FieldExpr& Expression() const { return expression_; }

 private:
  FieldExpr expression_;
};
