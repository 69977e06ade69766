// The graph window's sequence graph mode (3000) and statistics graph mode (3002): the graph
// window with its own tool bar, menus and a few messages of its own.
#pragma once

#include <cstdint>

#include "apps/graph/graph_window.h"

class StatGraphPlot;
class ToggleButton;
class UiIconSelector;

// Mode 3000: the sequence graphs, with a tool-bar selector over element 4 of "Sequence".
class SequenceGraphWindow : public GraphWindow {
 public:
  static constexpr int32_t kMode = 3000;
  // The selector's command; its values 0 to 4 stand for the commands 3104 to 3108.
  static constexpr uint16_t kSelectorCommand = 3104;

  SequenceGraphWindow(const UiRect& rect, AppFrame* frame);

  // The graph window's activation, then the selector set from element 4 of "Sequence".
  void SetActive() override;
  void DropBars() override;
  ToolBar* CreateToolBar() override;
  const UiMenuLongItem* MenuItems() const override;
  int16_t Message(UiMessage& message) override;

  UiIconSelector* Selector() const { return selector_; }

 private:
  void ShowSequenceKind();

  UiIconSelector* selector_ = nullptr;
};

// Mode 3002: the statistics graphs of "STATSYS" or of prepared items, the statistics
// calculations of the "Calc" menu, and a tool-bar control over set-up flag 24.
class StatGraphWindow : public GraphWindow {
 public:
  static constexpr int32_t kMode = kStatMode;
  // The flag-24 control: signal 9 when switched on, 10 when off.
  static constexpr uint16_t kFlagControlId = 3096;
  static constexpr uint16_t kGraphFunctionItem = 1401;

  StatGraphWindow(const UiRect& rect, AppFrame* frame);
  // Frees the item array, then the graph window.
  ~StatGraphWindow() override;

  void BuildBars() override;
  void DropBars() override;
  ToolBar* CreateToolBar() override;
  const UiMenuLongItem* MenuItems() const override;
  // The graph window's, then "Zoom" "Auto" disabled and the "Graph Function" check mark from
  // the "STATSYS" switch.
  void UpdateMenus() override;
  // The status bar, and the control showing flag 24.
  void RefreshStatusBar() override;
  int16_t Message(UiMessage& message) override;

  // The statistics calculation kind (1 to 14) of a "Calc" command 1301 to 1313; 0 for others.
  static int CalcKindOf(uint16_t command);
  // The items the window keeps (null or kStatPlotCount entries) and the flag-24 control.
  StatGraphPlot** Items() const { return items_; }
  ToggleButton* FlagControl() const { return flagControl_; }

 protected:
  // 3207, 3209 and (from Cls) 3092 from the kept items or from "STATSYS"; 3095 and 3096 set
  // flag 24.
  int DrawStatistics(uint16_t command, intptr_t payload) override;

 private:
  void FreeItems();
  void ShowFlag24();

  StatGraphPlot** items_ = nullptr;
  ToggleButton* flagControl_ = nullptr;
};

// The makers of the two modes (window number 204).
AppWindow* SequenceGraphWindowMaker(const UiRect& rect, AppFrame* frame, int32_t mode, AppWindow* active);
AppWindow* StatGraphWindowMaker(const UiRect& rect, AppFrame* frame, int32_t mode, AppWindow* active);
