// The View Window dialog: the 2D view window (x, y and t-theta ranges with their scales and
// dots, the log axes, the automatic mode) and, on its second page, the 3D view window. It
// edits a copy and writes main memory only when OK (or a page switch) applies it.
#pragma once

#include <cstdint>
#include <vector>

#include "apps/graph/graph_settings.h"
#include "ui/dialog.h"

class SelectAllField;
class UiCheckBox;
class UiMenuBar;
class UiTextButton;

// The value-range check of a 2D row before it is taken into record: 84 (the record as it
// was) for a value whose exponent is 998 or more; else the values that follow from it (a dot
// from a min or max, a max from a dot, the t-theta step's sign) are set, and 0. The row
// itself is not stored. plotHeight: 176 for a tall graph window, else 76 (the plot width is
// 154 on the 160 x 240 screen).
int ViewWindowCheckValue(ViewWindowRecord* record, const DecimalNumber& value, int row, int plotHeight);
// The plot's width and height in pixels from the screen size.
int ViewWindowPlotWidth();
int ViewWindowPlotHeight(bool tall);
// xdot and ydot of the stored 2D view window from its ranges and the graph area's size (tall
// when the graph window is), as a program's ViewWindow or store into a range leaves them.
void ViewWindowRecomputeDots();

class ViewWindowDialog : public Dialog {
 public:
  static constexpr uint16_t kOkId = 1002;
  static constexpr uint16_t kCancelId = 1003;
  static constexpr uint16_t kXLogId = 2500;
  static constexpr uint16_t kYLogId = 2501;
  static constexpr uint16_t kDefaultId = 3045;
  // Menu commands.
  static constexpr uint16_t kPage2D = 1501;
  static constexpr uint16_t kPage3D = 1502;
  static constexpr uint16_t kAuto = 1780;
  static constexpr uint16_t kStore = 1781;
  static constexpr uint16_t kRecall = 1782;
  static constexpr uint16_t kInitial = 3045;
  static constexpr uint16_t kTrigonometric = 3046;
  static constexpr uint16_t kStandard = 3051;

  explicit ViewWindowDialog(int is3D);
  int16_t Message(UiMessage& message) override;

  bool Is3D() const { return is3D_ != 0; }
  bool Tall() const { return tall_; }
  bool AutoMode() const { return autoMode_ != 0; }
  const ViewWindowRecord& Record2D() const { return record2D_; }
  const ViewWindow3DRecord& Record3D() const { return record3D_; }
  int Rows() const { return static_cast<int>(fields_.size()); }
  SelectAllField* Field(int row) const { return fields_[row]; }
  bool Editable(int row) const;
  UiCheckBox* XLog() const { return xlog_; }
  UiCheckBox* YLog() const { return ylog_; }

  // Apply: 0 when the page's values were written, else the dialog stays (its box shown).
  int Apply();
  // A menu command as the menu bar sends it.
  void Command(uint16_t command);

 private:
  void BuildPage();
  void ClearPage();
  void ShowValues();
  void SetRowAuto(int row, bool on);
  bool RowIsAuto(int row) const;
  uint16_t RowKind(int row) const;
  DecimalNumber* RowValue(int row);
  // Reads row's field and takes it through the checks into the record: 0 or the code shown.
  int TakeRow(int row);
  void Refuse(int row, int code);
  void FocusRow(int from, int step, bool exe);
  void ToggleAuto();
  void SetLog(UiCheckBox* box, uint16_t kind, bool on);
  void Preset(uint16_t command);
  void StoreList();
  void RecallList();
  void SwitchPage(int to3D);

  int is3D_;
  bool tall_ = false;
  int autoMode_ = 0;
  ViewWindowRecord record2D_{};
  ViewWindow3DRecord record3D_{};
  std::vector<SelectAllField*> fields_;
  std::vector<UiTextButton*> labels_;
  std::vector<UiObject*> pageObjects_;
  UiCheckBox* xlog_ = nullptr;
  UiCheckBox* ylog_ = nullptr;
  UiMenuBar* menu_ = nullptr;
};

// The dialog of the frame's "View Window" command (its 2D page), for the toolkit's hook.
UiWindow* ViewWindowDialogMake();
