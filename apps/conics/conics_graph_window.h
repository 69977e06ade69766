// The conics graph: the graph window in mode 3001 (window number 204, requested as 222, 3001
// or by command 3098), which draws the one conic kept in "ConicsEq", graphs a dropped
// equation as a conic and offers the conic G-Solve commands in place of the function ones.
#pragma once

#include <cstdint>

#include "apps/graph/graph_window.h"

class GraphPlotter;

class ConicsGraphWindow : public GraphWindow {
 public:
  static constexpr int32_t kConicsMode = 3001;
  // The command that opens the conics editor and the one that builds and draws the conic.
  static constexpr uint16_t kEditorCommand = 211;
  static constexpr uint16_t kReDrawCommand = 3098;

  // A GraphWindow of mode 3001 over rect in frame.
  ConicsGraphWindow(const UiRect& rect, AppFrame* frame);
  ~ConicsGraphWindow() override;

  // The conic G-Solve commands (into the conic analysis, operation state 8), command 211
  // (the conics editor) and the drop; everything else is the GraphWindow's.
  int16_t Message(UiMessage& message) override;
  // ConicsWindowCreateStatusBar.
  UiObject* CreateStatusLine() override;
  // The full menu definition, the short one while the engine's symbolic block is set.
  const UiMenuLongItem* MenuItems() const override;
  // The seven 21 x 15 buttons: 211, 3098, 1905, 3008, 3035, 3012, 3039.
  ToolBar* CreateToolBar() override;
  // The GraphWindow's menus, then UpdateAnalysisMenu.
  void UpdateMenus() override;
  // The thirteen G-Solve entries enabled by the kind of the first conic held (none without).
  void UpdateAnalysisMenu();

  // ConicsGraphBuild on the window's plotter.
  int BuildConic() override;
  // ConicsAnalyse with the key.
  int ConicAnalysisKey(UiMessage& message) override;
  // A dropped text becomes the conic: "=0" appended to a text without "=", then
  // GraphWindow::DropExpression.
  bool HandleDrop() override;
};

// The standard application status bar of the conics windows (the graph and the editor).
UiObject* ConicsWindowCreateStatusBar();
// The conics graph's menu bar definition (the short one with the symbolic block).
const UiMenuLongItem* ConicsMenuDefinition(bool symbolicBlock);
// The 13-bit mask of the G-Solve entries for a conic kind (0 for none); bit i enables the
// entry of ConicsAnalysisEntry(i).
uint16_t ConicsAnalysisMask(int kind);
// The command of G-Solve entry i (0 to 12): Focus, Vertex, Directrix, Symmetry, Latus Rectum
// Length, Center, Radius, Asymptotes, Eccentricity, x-Intercept, y-Intercept, x-Cal, y-Cal.
uint16_t ConicsAnalysisEntry(int i);
// Whether command is one of the thirteen conic G-Solve commands.
bool ConicsIsAnalysisCommand(int command);

// ConicsGraphBuild: every function of plotter deleted, "ConicsEq" of "system" read,
// detokenised, classified and drawn: 0, or 1 after one error box (49 without an equation, 2
// for text that is no conic or does not detokenise, else the engine's or the drawing's code);
// after a failure plotter holds no function.
int ConicsGraphBuild(GraphPlotter* plotter);

// The maker of graph window mode 3001 (offered to apps/graph by AppConicsInstall).
AppWindow* ConicsGraphWindowMaker(const UiRect& rect, AppFrame* frame, int32_t mode, AppWindow* active);
