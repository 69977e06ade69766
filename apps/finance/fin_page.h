// The financial calculation pages: one page of labelled value fields per calculation kind,
// which shows the current history page's values, takes what the user types, solves for a
// solvable field and keeps the tool-bar buttons and the Format tab in step with the page's
// settings; the solvable number fields; the start page.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "apps/finance/fin_catalog.h"
#include "apps/finance/fin_history.h"
#include "numtext/decimal.h"
#include "ui/ui_window.h"
#include "ui/value_fields.h"

class FinCalcPage;
class FinSettingsPanel;

// What a page needs of the window that shows it (the financial window).
class FinPageHost {
 public:
  virtual ~FinPageHost() = default;
  // The Help tab shows the message's text; with show the Help tab is selected and expanded.
  virtual void ShowHelpText(int32_t message, bool show) = 0;
  // The text of a tool-bar text button (2200 Solve, 2201 to 2203 the settings).
  virtual void SetToolText(uint16_t id, const char* text) = 0;
  // True while the financial window is the frame's active window.
  virtual bool IsActiveWindow() const = 0;
  // Where the page and its Format tab post 0x4000 and 0x4001.
  virtual UiObject* HostWindow() = 0;
};

constexpr uint16_t kFinControlBase = 3100;
constexpr uint16_t kFinSolveLabelBase = 3200;
constexpr uint16_t kFinSolveButton = 2200;
constexpr uint16_t kFinKeyEquals = 61;
constexpr int32_t kFinMsgRequired = 1886;
constexpr int32_t kFinMsgInvalidEntry = 1885;
constexpr int32_t kFinMsgCalculationError = 2174;
// The window number of the financial window.
constexpr int kFinWindowNumber = 236;
// The Cash Flow page's entry count (a prompt tapped to choose a list) and its texts.
constexpr uint16_t kFinCashCountId = 3410;
constexpr int32_t kFinMsgCashEmpty = 2137;
constexpr int32_t kFinMsgCashEntries = 2138;

// The error record of one Solve.
struct FinSolveError {
  int32_t active = 1;
  FinCalcPage* page = nullptr;
  uint16_t message = kFinMsgRequired;
  // Set once an input's text was refused: no further input is taken.
  bool captureFailed = false;
};

// The page's fields: the toolkit's number fields that tell their parent when they get the
// focus (signal 1); the solvable ones turn the "=" key into a tap on their solve label.
class FinInputNumberField : public NumberField {
 public:
  FinInputNumberField(int width, uint16_t id);
  int16_t Message(UiMessage& message) override;
};
class FinInputIntegerField : public IntegerField {
 public:
  FinInputIntegerField(int width, uint16_t id);
  int16_t Message(UiMessage& message) override;
};
class FinNumberField : public FinInputNumberField {
 public:
  FinNumberField(int width, uint16_t id) : FinInputNumberField(width, id) {}
  int16_t Message(UiMessage& message) override;
};
class FinIntegerField : public FinInputIntegerField {
 public:
  FinIntegerField(int width, uint16_t id) : FinInputIntegerField(width, id) {}
  int16_t Message(UiMessage& message) override;
};

class FinCalcPage : public UiWindow {
 public:
  FinCalcPage(const UiRect& rect, int32_t kind, FinHistory* history, FinPageHost* host);
  ~FinCalcPage() override;

  int16_t Message(UiMessage& message) override;
  void Resize(const UiRect& rect) override;
  UiObject* FocusTarget() override;
  // A row the scrolled area's edge cuts through is hidden first (see HideCutRows).
  void Draw() override;

  // The page's own operations.
  // 1 when *result holds the solved value (or the page wrote its results itself).
  virtual int32_t SolveField(FinSolveError& error, int32_t id, DecimalNumber* result);
  virtual void ClearDisplay();
  virtual void ClearFields();
  virtual void ShowValues();
  virtual const FinFieldEntry* FieldTable() const { return FinFieldTable(kind_); }
  virtual const FinSettingEntry* SettingTable() const { return FinSettingTable(kind_); }

  // Shows the current history page: its values, its Format tab rows in container, its
  // tool-bar labels, the focus in its first field and its settings in FinaForm.
  void Activate(UiWindow* formatContainer);
  // The text of a value by the set-up's number display.
  static std::string FormatValue(const DecimalNumber& value);
  void SetFieldValue(int32_t id, NumberField* control, const DecimalNumber& value, bool focus);
  // Takes the field's text into the page data; 0 when the text is not a valid entry.
  int32_t CaptureField(int32_t id);
  void CaptureAllFields();
  void FocusField(int32_t id);
  void Solve(int32_t id);
  void ToggleSetting(int32_t position, const FinSettingEntry* entry);
  void UpdateSettingButton(int32_t position, const FinSettingEntry* entry);
  void UpdateSettingButtons();

  int32_t Kind() const { return kind_; }
  FinPageData* Data() const { return data_; }
  FinHistory* History() const { return history_; }
  FinPageHost* Host() const { return host_; }
  NumberField* Control(int32_t id) const;
  FinSettingsPanel* Panel() const { return panel_; }

 protected:
  // Lays the page out from its tables (the constructor's work).
  void Build();
  // The field's text was left: stores it, or keeps the focus on an invalid text. True when
  // the text was taken.
  bool LeaveField(int32_t id, NumberField* control);
  void MoveFocusFrom(int32_t id, bool forward);
  const FinFieldEntry* FieldOfControl(const UiObject* object) const;
  // The first field that has a control; kFinTableEnd when none.
  int32_t FirstControlField() const;

  // For the solve operations: takes the input unless an earlier one failed.
  void Take(FinSolveError& error, int32_t id);
  const DecimalNumber* Value(int32_t id) const;
  // Date parts as integers.
  int32_t IntValue(int32_t id) const;
  int32_t Setting(int32_t index) const;
  // A refusal with message: returns 0 with the record active.
  static int32_t Refuse(FinSolveError& error, int32_t message);
  static int32_t Done(FinSolveError& error);

  // The date pages: the Date Format their date parts are laid out for.
  void LayoutDates(int32_t dateFormat);
  int32_t datesLaidOutFor_ = -1;
  // The field that took the focus back after a message in the Help tab: its focus does not
  // replace the message by its help text. kFinTableEnd when none.
  int32_t helpHeldBy_ = kFinTableEnd;

 private:
  // A row (prompt or field) the area's edge cuts through is hidden until it scrolls in
  // whole: half a letter reads as another one, and a field half shown takes no taps the user
  // can aim. Only the rows it hid itself are shown again.
  void HideCutRows();
  std::vector<UiObject*> cutRows_;
  int32_t kind_;
  FinHistory* history_;
  FinPageHost* host_;
  FinPageData* data_ = nullptr;
  FinSettingsPanel* panel_ = nullptr;
  UiWindow* container_ = nullptr;
  int row_ = 0;
};

// The page of the fifteen calculations' names (kind 15): nothing to solve.
class FinStartPage : public FinCalcPage {
 public:
  // The names' prompts: ids 2900 + kind, focusable.
  static constexpr uint16_t kStartNameBase = 2900;
  static constexpr uint16_t kStartNameStyle = 0x8041;

  FinStartPage(const UiRect& rect, FinHistory* history, FinPageHost* host);
  int16_t Message(UiMessage& message) override;
  void Resize(const UiRect& rect) override;
  int32_t SolveField(FinSolveError& error, int32_t id, DecimalNumber* result) override;

 private:
  // Each name reaches to 10 pixels before the page's right edge.
  void StretchNames();
};

// The page object of a kind 0 to 15; null for other kinds.
FinCalcPage* FinCreatePage(int32_t kind, const UiRect& rect, FinHistory* history, FinPageHost* host);
