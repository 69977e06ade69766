// The statistics list editor (window 212), the statistics application's main window: the pane
// with the grid and the entry line, the menus "Edit", "Calc" and "SetGraph", the tool bar, the
// status line, the routing of commands, the refresh from the settings, the drawing of the
// StatGraphs and the list commands of the Edit menu and the tool bar.
#pragma once

#include <cstdint>

#include "apps/main/status_panel.h"
#include "ui/app_window.h"
#include "ui/dialog.h"

class IconDropButton;
class StatEditorPane;
class StatGraphPlot;
class StatListGrid;
class StatListSelector;
class UiDropDownList;

// The status line: angle unit (field 2), "Stat Window Auto" (3) and Standard or Decimal (4).
class StatStatusLine : public LabeledFieldPanel {
 public:
  static constexpr uint16_t kAngleField = 2;
  static constexpr uint16_t kAutoField = 3;
  static constexpr uint16_t kDecimalField = 4;

  StatStatusLine();
  int16_t HandleMessage(UiMessage& message) override;
  void Refresh();
};

class StatEditorWindow : public AppWindow {
 public:
  static constexpr uint8_t kNumber = 212;
  // The tool bar's commands. Each is a command number of its own across the program, so that
  // the one table of pictures (ui/tool_icons) draws it: the buttons that do what a menu item
  // does send the item's command, those that do what other windows' buttons do send theirs
  // (Main 203, the graph editor 3204, Draw 3092, Set StatGraphs 3094, View Window 1905).
  static constexpr uint16_t kDrawCommand = 3092;
  static constexpr uint16_t kGraphEditorCommand = 3204;
  static constexpr uint16_t kMainCommand = 203;
  static constexpr uint16_t kToNumbersCommand = 1106;
  static constexpr uint16_t kSetGraphsCommand = 3094;
  static constexpr uint16_t kViewWindowCommand = 1905;
  static constexpr uint16_t kDeleteColumnCommand = 1101;
  static constexpr uint16_t kDeleteCellCommand = 1102;
  static constexpr uint16_t kInsertCellCommand = 1109;
  static constexpr uint16_t kSortDescendingCommand = 1111;
  static constexpr uint16_t kSortAscendingCommand = 1112;
  // The column-width chooser: two, three or four columns on the screen.
  static constexpr uint16_t kTwoColumnsCommand = 1117;
  static constexpr uint16_t kThreeColumnsCommand = 1118;
  static constexpr uint16_t kFourColumnsCommand = 1119;

  // widthMode 0 takes set-up flag 6; the current cell (column 1 to 99, row 0 to 10000).
  StatEditorWindow(const UiRect& rect, UiObject* owner, AppFrame* frame, int widthMode, int column, int row);
  ~StatEditorWindow() override;

  int16_t Message(UiMessage& message) override;
  void Resize(const UiRect& rect) override;
  void SetActive() override;
  void SetInactive() override;
  ToolBar* CreateToolBar() override;
  UiObject* CreateStatusLine() override;
  void SetupStatusLine(UiObject*) override {}
  void OnBarsBuilt() override;
  void BuildBars() override;
  void DropBars() override;
  const UiMenuLongItem* MenuItems() const override;

  void RefreshFromSettings();
  void DrawStatGraphs();
  void SetGraphMenuCheck(int n, bool on);
  static void SetGraphOn(int n, bool on);

  // The list commands (Edit menu and tool bar).
  void DeleteListVariable();
  void DeleteColumn();
  void DeleteCell();
  void InsertCell();
  void CloseList();
  void OpenList();
  void ClearAll();
  void JumpToBottom();
  void JumpToTop();
  void ConvertToNumbers();
  void Sort(bool ascending);
  // The Calc menu's calculation of command 1301 to 1313, and DispStat (1300).
  void RunCalculation(int command);
  void DispStat();
  // The refresh after the interpreter's commands changed lists or graph settings.
  void RefreshAfterProgram();

  StatEditorPane* Pane() const { return pane_; }
  StatListGrid* Grid() const;
  StatStatusLine* Status() const;
  IconDropButton* WidthSelector() const { return widthSelector_; }
  bool EditDroppedOnFocus() const { return editDropped_; }

  // The calculation kind of a Calc command (1301 to 1313), 0 for another.
  static int CalcKindOf(int command);

 private:
  void CancelEdit();
  void FocusGained();
  void SettingsChanged(uint16_t value);
  void SetWidthMode(int mode);
  void AfterEdit();

  IconDropButton* widthSelector_ = nullptr;
  UiObject* owner_ = nullptr;
  bool preparingGraphs_ = false;
  bool firstFocus_ = true;
  bool editDropped_ = false;
  StatEditorPane* pane_ = nullptr;
};

// "Sort(Ascending)" / "Sort(Descending)": how many lists, then each list in turn, then the
// engine's multi-list sort.
class StatSortDialog : public Dialog {
 public:
  StatSortDialog(bool ascending, int titleMessage);
  int16_t Message(UiMessage& message) override;
  UiDropDownList* CountSelector() const { return count_; }
  // The code of the last sort or selection (0 none or success).
  int Result() const { return result_; }

 private:
  int Run(int count);

  UiDropDownList* count_ = nullptr;
  int titleMessage_;
  bool ascending_;
  int result_ = 0;
};

// One list chosen for the sort: the list selector without the lists chosen before.
class StatListSelectDialog : public Dialog {
 public:
  StatListSelectDialog(int titleMessage, int count, int index, const uint16_t* chosen, char* folder, char* name,
                       uint16_t* item);
  int16_t Message(UiMessage& message) override;
  StatListSelector* Selector() const { return selector_; }

 private:
  StatListSelector* selector_ = nullptr;
  char* folder_;
  char* name_;
  uint16_t* item_;
};

// True when the frame's active window is the list editor.
bool StatEditorIsActive();
// The list editor shown in either pane of the frame, or null.
StatEditorWindow* StatEditorFind();

// The statistics graphs prepared for the graph window and not taken yet (held where the graph
// application holds the arrays handed to its window): the window that receives the opener's
// 3091 or 3093 takes them (to free with StatPlotArrayRelease); null when value is not the
// pending array.
StatGraphPlot** StatEditorTakePreparedPlots(intptr_t value);
void StatEditorFreePreparedPlots();

// Registers window 212 with the window opener and fills the interpreter's list editor entries
// (after StatInstallProgramServices, whose table it completes).
void StatEditorInstall();
