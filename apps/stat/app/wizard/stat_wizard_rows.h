// The rows of the statistics calculation wizard's pages: a prompt label on the left and one
// input control on the right (a drop-down choice, a list-name choice, an option group, a
// read-only math box, a one-line text field). A row is no window: it owns its two objects
// until a page adopts them, and the page moves, fills and reads it through its operations.
// Also the wizard's label table and the argument texts of the distribution dialogs.
#pragma once

#include <cstdint>
#include <string>

#include "apps/stat/app/stat_list_selector.h"
#include "ui/ui_item_list.h"

class MathEntryBox;
class UiStringField;
class UiTextButton;
class UiWindow;

// The page is told (message 4100, the control as source, its rectangle as payload) before a
// choice's list opens or closes, so that it can scroll the list into view.
inline constexpr uint16_t kStatChoiceOpening = 4100;

class StatChoiceList : public UiDropDownList {
 public:
  StatChoiceList(const UiRect& rect, uint16_t id);
  int16_t Message(UiMessage& message) override;
};

class StatListChoice : public StatListSelector {
 public:
  // frontItems 1: the item "Off" (id 5000) before the list names.
  StatListChoice(const UiRect& rect, uint16_t id, bool withOne, int preselect, int frontItems);
  int16_t Message(UiMessage& message) override;
};

class StatListChoiceOff : public StatListChoice {
 public:
  StatListChoiceOff(const UiRect& rect, uint16_t id, int preselect) : StatListChoice(rect, id, false, preselect, 1) {}
};

class StatWizardRow {
 public:
  // The label-only row: the page calls CreateLabel.
  StatWizardRow() = default;
  // A row over a control that the caller made (the row owns it until adopted).
  explicit StatWizardRow(UiObject* control) : control_(control) {}
  virtual ~StatWizardRow();
  StatWizardRow(const StatWizardRow&) = delete;
  StatWizardRow& operator=(const StatWizardRow&) = delete;

  // The text a row gives its page: a choice's selected item (empty when none), a field's text.
  virtual std::string GetText() const { return ""; }
  // The selected item's index, -1 when the row has no choice or nothing is selected.
  virtual int GetIndex() const { return -1; }
  virtual void SetText(const char*) {}
  virtual void MoveToY(int y);
  virtual void FitBelow(const UiRect&) {}
  // The chosen list's folder and name: 1 when the name is "1" (or for a text row); 0 otherwise.
  virtual int GetListSource(std::string*, std::string*) const { return 0; }

  void AttachTo(UiWindow* page);
  void DetachFrom(UiWindow* page);
  void SetControlStyle(uint16_t style);
  // Empties the choice and adds one item per label-table entry (id entry + 500).
  void FillChoices(const int* entries, int count);
  void SelectFirst() { Select(0); }
  void Select(int index);
  void SelectOption(uint16_t id);
  // The height to which the row's drop-down list may open.
  void SetListHeight(int height);
  UiRect ControlRect() const;
  std::string LabelText() const;
  void SetLabelText(const char* text);
  void FocusControl();
  void FitDropDown(int dy);
  // The label from x to the control's left edge minus one, y to y + 11.
  void CreateLabel(int x, int y, const char* text, uint16_t id, bool wide);

  bool Adopted() const { return adopted_ != 0; }
  UiTextButton* Label() const { return label_; }
  UiObject* Control() const { return control_; }
  UiDropDownList* Choice() const { return dynamic_cast<UiDropDownList*>(control_); }

 protected:
  UiTextButton* label_ = nullptr;
  UiObject* control_ = nullptr;
  int adopted_ = 0;
};

// A drop-down choice of label-table entries, of texts or of records' texts.
class StatChoiceRow : public StatWizardRow {
 public:
  // Label-table entries (ids entry + 500).
  StatChoiceRow(const UiRect& rect, uint16_t id, const char* label, const int* entries, int count);
  // Texts (ids 1, 2, ...); itemStyle 0xA041 for the records' form.
  StatChoiceRow(const UiRect& rect, uint16_t id, const char* label, const char* const* texts, int count,
                uint16_t itemStyle = 0xA041);
  std::string GetText() const override;
  int GetIndex() const override;
  void FitBelow(const UiRect& area) override;

 protected:
  // Over a choice control made by the derived row.
  StatChoiceRow(UiDropDownList* control, const char* label);
};

// A list-name choice, with or without "Off" in front.
class StatListRow : public StatChoiceRow {
 public:
  StatListRow(const UiRect& rect, uint16_t id, const char* label, int listIndex, bool frequency, bool withOff);
  int GetListSource(std::string* folder, std::string* name) const override;
};

// Option buttons side by side, 3 pixels apart (ids entry + 500).
class StatOptionGroupRow : public StatWizardRow {
 public:
  StatOptionGroupRow(int x, int y, const char* label, const int* entries, int count);
};

// A read-only two-dimensional math box under its label.
class StatMathRow : public StatWizardRow {
 public:
  StatMathRow(const UiRect& rect, const char* label, const char* text, uint16_t id);
  void SetText(const char* text) override;
  void MoveToY(int y) override;
  void FitBelow(const UiRect& area) override;
  MathEntryBox* Box() const;
};

// A one-line text field width pixels wide and 12 high at (x, y).
class StatEntryRow : public StatWizardRow {
 public:
  StatEntryRow(int x, int y, int width, const char* label, const char* text, uint16_t id, bool wideLabel,
               bool readOnly, int labelLeft);
  std::string GetText() const override;
  void SetText(const char* text) override;
  int GetListSource(std::string*, std::string*) const override { return 1; }
  UiStringField* Field() const;
};

// Entry index of the wizard's label table as message text ("" for none).
const char* StatCalcLabelText(int index);
// The label-table entry of a command index (command + 4).
inline int StatLabelEntryOfCommand(int command) { return command + 4; }

// The n-th argument (counting the entries whose group is 0 or 2) of a distribution command
// id (637 to 657, 673 to 677): its help text with help, else its label; null when none.
const char* StatParamEntryText(int command, int n, bool help);
