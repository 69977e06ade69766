// The "Set StatGraphs" dialog: the nine statistics graph settings (records 1 to 9 of "STATSYS")
// on nine notebook tabs, one StatGraphPage moved from tab to tab; "Set" stores all nine,
// "Cancel" none. Also the removal of the nine graphs' result lists.
#pragma once

#include <cstdint>

#include "apps/stat/app/stat_system_vars.h"
#include "ui/dialog.h"

class StatListSelector;
class UiCheckBox;
class UiDropDownList;
class UiNotebook;
class UiRadioButton;
class UiTextButton;

// One setting's page: Draw On/Off, the graph type, the XList and the rows the type has.
class StatGraphPage : public UiWindow {
 public:
  static constexpr uint16_t kOnId = 1000;
  static constexpr uint16_t kOffId = 1001;
  static constexpr uint16_t kTypeId = 100;
  static constexpr uint16_t kXListId = 101;
  static constexpr uint16_t kYListId = 102;
  static constexpr uint16_t kFreqId = 103;
  static constexpr uint16_t kMarkId = 104;
  static constexpr uint16_t kOutliersId = 105;

  StatGraphPage(const UiRect& rect, StatGraphSetting* setting);
  int16_t Message(UiMessage& message) override;
  // Shows another setting (the page edits it in place).
  void SetSetting(StatGraphSetting* setting);
  // The optional rows of a graph type (1 to 19; other types change nothing).
  void LayoutRows(int graphType);
  // Each removes its controls and, for row 4, 5 or 6, makes them on that row.
  void SetYListRow(int row);
  void SetFreqRow(int row);
  void SetMarkRow(int row);
  void SetOutliersRow(int row);

  StatGraphSetting* Setting() const { return setting_; }
  UiRadioButton* OnButton() const { return on_; }
  UiRadioButton* OffButton() const { return off_; }
  UiDropDownList* TypeSelector() const { return type_; }
  StatListSelector* XList() const { return xList_; }
  StatListSelector* YList() const { return yList_; }
  StatListSelector* Freq() const { return freq_; }
  StatListSelector* Mark() const { return mark_; }
  UiCheckBox* Outliers() const { return outliers_; }
  // The row (4 to 6) a control stands on, 0 when absent.
  int RowOf(const UiObject* control) const;

 private:
  struct Row {
    UiTextButton* label = nullptr;
    UiObject* control = nullptr;
  };
  void ClearRow(Row* row);
  UiRect LabelRect(int row) const;
  UiRect ControlRect(int row) const;
  void SelectType();
  void MakeXList();
  void TakeList(StatListSelector* selector, char* folder, char* name);

  StatGraphSetting* setting_;
  UiRadioButton* on_ = nullptr;
  UiRadioButton* off_ = nullptr;
  UiDropDownList* type_ = nullptr;
  UiTextButton* xLabel_ = nullptr;
  StatListSelector* xList_ = nullptr;
  Row yRow_, freqRow_, markRow_, outliersRow_;
  StatListSelector* yList_ = nullptr;
  StatListSelector* freq_ = nullptr;
  StatListSelector* mark_ = nullptr;
  UiCheckBox* outliers_ = nullptr;
};

class StatGraphSetDialog : public Dialog {
 public:
  static constexpr uint16_t kNotebookId = 100;
  static constexpr uint16_t kSetId = 1002;
  static constexpr uint16_t kCancelId = 1003;
  static constexpr int kGraphs = 9;

  StatGraphSetDialog();
  ~StatGraphSetDialog() override;
  int16_t Message(UiMessage& message) override;

  UiNotebook* Notebook() const { return notebook_; }
  StatGraphPage* Page() const { return page_; }
  int SelectedPage() const { return selected_; }
  const StatGraphSetting& Setting(int i) const { return settings_[i]; }

 private:
  StatGraphSetting settings_[kGraphs];
  UiNotebook* notebook_ = nullptr;
  StatGraphPage* page_ = nullptr;
  uint8_t selected_ = 0;
};

// Deletes the result lists Sres11 to Sres92 of "system" (tokens 0xE464 to 0xE475); missing ones
// are skipped.
void StatDeleteGraphResults();
// Runs the dialog modally: its closing button.
int StatRunGraphSetDialog();
