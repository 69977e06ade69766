// The graph editor (window 208): the 100 graph function slots as five sheets of 20 lines in
// a notebook, the type, sheet, graph-memory, built-in-function and inequality commands, and
// every line stored before the editor hands over to another window; its variant with the
// statistics drawing command (menu command 3204).
#pragma once

#include <cstdint>

#include "apps/graph/graph_func_line.h"
#include "ui/app_window.h"
#include "ui/ui_notebook.h"

class IconDropButton;
class StatGraphPlot;

class GraphSheetBook : public UiNotebook, public GraphSheetTypeSource {
 public:
  static constexpr uint16_t kId = 2550;
  static constexpr int kSheets = 5;
  static constexpr int kLinesPerSheet = 20;

  explicit GraphSheetBook(const UiRect& rect);

  int16_t Message(UiMessage& message) override;
  void Resize(const UiRect& rect) override;
  UiObject* FocusTarget() override;
  int CurrentType() const override { return type_; }
  void SetCurrentType(int type) { type_ = type; }

  void BuildLines();
  // Stores every line of the page: report 0 quietly under a progress box, 1 with the error
  // box and a pending-interrupt test before each line. 1 when a line failed (or an
  // interrupt was pending), else 0.
  int StoreAll(int report);
  // The index of the tab under point, counting tabs of equal width from the first visible
  // one; -1 at or below the tab row's bottom or right of the last tab.
  int TabAt(UiPoint point) const;
  int Sheet() const { return sheet_; }
  // The page of sheet (0 to 4) shown, its lines read again from the slots and redrawn.
  void ShowSheet(int sheet);
  UiWindow* Client() const { return client_; }
  bool RenameArmed() const { return armed_; }
  // The sheet's name: "Sheet" element sheet of "system", or its default name.
  static std::string SheetName(int sheet);
  static std::string DefaultSheetName(int sheet);

 private:
  void OnTabPress(UiPoint point);
  void SetSheetName(const std::string& name);
  void RelayoutAfterResize();
  void Redraw();

  UiWindow* client_;
  int32_t sheet_ = 0;
  int32_t type_ = 3123;
  bool armed_ = false;
};

class GraphEditorWindow : public AppWindow {
 public:
  static constexpr uint8_t kNumber = 208;

  GraphEditorWindow(const UiRect& rect, AppFrame* frame);

  int16_t Message(UiMessage& message) override;
  void Resize(const UiRect& rect) override;
  void SetActive() override;
  void SetInactive() override;
  UiObject* CreateStatusLine() override;
  void SetupStatusLine(UiObject* statusLine) override;
  ToolBar* CreateToolBar() override;
  void DropBars() override;
  const UiMenuLongItem* MenuItems() const override;

  // The window's GraphSheetBook (its child of type 158), or null.
  GraphSheetBook* FindSheetBook() const;

 protected:
  void ReplaceBook();
  void RefreshStatusBar();
  IconDropButton* typeSelector_ = nullptr;

 private:
  void SetTypeSelector(int index);
};

// The graph editor of menu command 3204: its draw command (3091) prepares the statistics
// graphs and opens the graph window in its statistics mode when there is something to draw.
class GraphEditorWindowAlt : public GraphEditorWindow {
 public:
  GraphEditorWindowAlt(const UiRect& rect, AppFrame* frame);
  int16_t Message(UiMessage& message) override;
  ToolBar* CreateToolBar() override;
};

// Hands the function text of a built-in function (its part after "y=") to the graph window
// as an owned buffer through AppOpenWindow (3090). The library keeps the buffer until the
// graph window takes it (GraphTakeBuiltInText); when no window was opened it is freed at once,
// and a buffer nobody took is freed by the next hand-over or the library's reset.
void GraphHandOverBuiltInText(const char* resultText);
// The graph window's side: the buffer of value (the message's payload) becomes the caller's
// (to free with delete[]); null when value is not the pending buffer.
char* GraphTakeBuiltInText(intptr_t value);
// The buffer handed over and not taken yet, or null.
const char* GraphPendingBuiltInText();
void GraphFreePendingBuiltInText();

// The editor's menu records: the full ones, or those without the sin, cos and tan templates
// of "Built-In" (the engine's symbolic block 1).
const struct EditorMenuRecord* GraphEditorMenus(bool reduced);

// Prepared statistics graphs handed to the graph window in a command's payload (3091, 3093,
// 3209), kept the same way: GraphHandOverStatPlots keeps plots (an array of kStatPlotCount,
// releasing one handed over before and not taken) and answers the payload to send (0 for
// null, which leaves the pending array as it is); the graph
// window takes them (to release with StatPlotArrayRelease); null when value is not the
// pending array.
intptr_t GraphHandOverStatPlots(StatGraphPlot** plots);
StatGraphPlot** GraphTakePreparedStatPlots(intptr_t value);
void GraphFreePreparedStatPlots();

// The maker of window 208: mode 3204 builds the statistics drawing variant.
AppWindow* GraphEditorWindowMaker(const UiRect& rect, AppFrame* frame, int32_t mode, AppWindow* active);
