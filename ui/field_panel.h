// FieldPanel: the rows of label and value field of the applications' setting
// dialogs; EXE and the cursor keys move between fields, and every field is
// checked (FieldValidator) before OK, Yes, EXE or Set may close the dialog.
// FieldDialog is the dialog whose client area is one such panel.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/dialog.h"
#include "ui/ui_item_list.h"
#include "ui/ui_window.h"

// Validation of a window's fields; hook is asked first.
class FieldValidator {
 public:
  explicit FieldValidator(UiObject* window) : hook(this), window(window) {}
  virtual ~FieldValidator() = default;
  virtual int16_t ValidateField(UiObject* field);
  // Sends the field message 53 (data = id); 0 for a null field or id 0.
  virtual int16_t AskField(uint16_t id, UiObject* field);
  // The code of the first child that fails, else 0.
  virtual int16_t ValidateAll();

  FieldValidator* hook;
  UiObject* window;
};

int16_t AskField(uint16_t id, UiObject* field);
// Asks the field; a failure gets the focus and, unless already shown (134), the engine's box.
int16_t ValidateOne(UiObject* field);

// How a panel places its rows. The default stacks rows from the top and
// cells from the left, 4 pixels apart; the applications' layout replaces it.
class FieldRowLayout {
 public:
  static constexpr int kCellFlag = 0x10;
  virtual ~FieldRowLayout() = default;
  // label or field may be null; flags bit 0 marks the label cell, bit 1 the field cell.
  virtual void AddRow(UiObject* label, UiObject* field, int flags);
  virtual void Layout(const UiRect& frame);
  virtual void Clear() { rows_.clear(); }
  int RowCount() const { return static_cast<int>(rows_.size()); }

 protected:
  struct Cell {
    UiObject* object = nullptr;
    int flags = 0;
  };
  std::vector<std::vector<Cell>> rows_;
};
using FieldRowLayoutFactory = FieldRowLayout* (*)();
// The layout new panels get; null restores the default. Returns the previous one.
FieldRowLayoutFactory FieldSetRowLayoutFactory(FieldRowLayoutFactory factory);

class FieldPanel : public UiWindow {
 public:
  static constexpr uint8_t kType = 36;

  FieldPanel(const UiRect& rect, uint16_t style);
  ~FieldPanel() override;
  int16_t Message(UiMessage& message) override;

  void AddRow(const char* label, UiObject* field, int flags);
  void AddRowById(int labelMessage, UiObject* field, int flags);
  void AddOkCancel();
  void AddOkCancelDefault();
  UiRect FieldExtent(const UiObject* field) const;
  UiRect ContentExtent() const;
  void FitToContent(bool roomForButtons);
  void KeepInArea(const UiRect& area);
  void Layout();
  void LayoutWithButtons();
  void LayoutFitWithButtons();
  void FitToUpperPane();

  FieldValidator& Validator() { return validator_; }
  FieldRowLayout& Rows() { return *rows_; }

 private:
  void FocusOrPanel(UiObject* object);
  void AddButton(int left, int width, int message, uint16_t buttonId);

  FieldValidator validator_;
  std::unique_ptr<FieldRowLayout> rows_;
  uint16_t nextId_ = 0;
};

class FieldDialog : public Dialog {
 public:
  FieldDialog(const UiRect& rect, const char* title, int keyboardMode);
  FieldDialog(const char* title, int keyboardMode);
  FieldDialog(int sizeClass, int position, const char* title, int keyboardMode);

  void CreatePanel();
  void Add(UiObject* child, bool redraw) override;
  void AddToEnd(UiObject* child, bool redraw) override;
  FieldPanel* Panel() const { return panel_; }
  FieldValidator& Validator() { return validator_; }

 private:
  FieldValidator validator_{nullptr};
  FieldPanel* panel_ = nullptr;
};

// The number-format selector's index of a kind and digit count, and back
// (true when the index is invalid).
int NumFormatToIndex(int kind, int digits);
bool NumFormatFromIndex(int index, int* kind, int* digits);

// A drop-down list made on (0, 0, width, height).
class SizedDropDownList : public UiDropDownList {
 public:
  SizedDropDownList(int width, int height, uint16_t id, uint16_t style)
      : UiDropDownList(UiRect::Of(0, 0, width, height), id, style) {}
};
