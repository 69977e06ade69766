// AppViewWindow (type 34): the plain application view window, with the
// application view's handler that application windows and tool bars share:
// pen input to hooks in client coordinates, keys, scrolling a child into
// view, and the system commands (Variable Manager, View Window, Default
// Setup and the set-up dialogs). Also the layout of tool buttons in a row,
// and the hooks through which the higher subsystems supply the windows and
// dialogs of the system commands.
#pragma once

#include <cstdint>

#include "ui/ui_window.h"

// Commands of the frame's system menu that the application view carries out.
enum AppSystemCommand : uint16_t {
  kAppCmdVarManager = 1904,
  kAppCmdViewWindow = 1905,
  kAppCmdDefaultSetup = 1907,
  kAppCmdPresentation = 1908,
  kAppCmd3dFormat = 1909,
  kAppCmdGraphFormat = 1910,
  kAppCmdBasicFormat = 1911,
  kAppCmdCommunication = 1912,
  kAppCmdFinancialFormat = 1950,
  kAppCmdAdvancedFormat = 1952,
  kAppCmdGeometryFormat = 1953,
};

// The signal form of command c: signal 8 of id c.
constexpr uint16_t AppCommandSignal(uint16_t command) { return static_cast<uint16_t>(command * 16 + 136); }

class AppViewWindow : public UiWindow {
 public:
  static constexpr uint8_t kType = 34;

  AppViewWindow(const UiRect& rect, uint16_t style);
  // On the rect (0, 0, 20, 20).
  explicit AppViewWindow(uint16_t style);

  int16_t Message(UiMessage& message) override;

  // The application view's hooks. Points are in client coordinates.
  virtual void OnPenDown(UiPoint) {}
  virtual void OnPenUp(UiPoint) {}
  virtual void OnPenMove(UiPoint) {}
  virtual int16_t OnKey(UiMessage& message) { return UiWindow::Message(message); }
  // Places the button to the right of the children (its left edge on their
  // right edge), at their top, down to the window's bottom.
  virtual void AddToolButton(UiObject* button, bool redraw);
  // Every icon drop-down button among the children back to its first entry.
  virtual void RefreshButtons();

 protected:
  // The application view handler.
  int16_t ViewMessage(UiMessage& message);

 private:
  bool IsToolBarOrPage() const { return type == 35 || type == 34; }
  void AutoScroll();
  // Scrolls the rect source answers (message 61) into view: the rows by the window's scroll,
  // the columns by moving source sideways when it is a child of the window's own (a long
  // equation typed into it); edge as ScrollIntoView's.
  void EnsureVisible(UiObject* source, bool edge);
  void RunSystemCommand(uint16_t command);
};

// The tool button rect (0, 0, 21, 14): 22 by 15 pixels.
UiRect ToolButtonRect();
// The union of the children's real rects, starting from the container's top-left point.
UiRect ChildrenExtent(const UiObject* container);
// Moves child to the window's client origin and adds it.
void AddAtClientOrigin(UiWindow* window, UiObject* child, bool redraw);
// Depth first, the first descendant that is a vertical scroll bar (type 7), or null.
UiObject* FindVerticalBar(UiObject* window);

// The system commands' windows and dialogs come from the subsystems above the
// toolkit, which install them; with none installed the command does nothing.
// Each setter returns the hook it replaces.
using AppWindowFactoryHook = UiWindow* (*)();
using AppDialogFactoryHook = UiWindow* (*)(uint16_t command);
using AppCommandHook = int (*)();
// The Variable Manager window (run modally, destroyed after).
AppWindowFactoryHook AppSetVarManagerHook(AppWindowFactoryHook hook);
// The View Window dialog.
AppWindowFactoryHook AppSetViewWindowDialogHook(AppWindowFactoryHook hook);
// The set-up dialog of a command (1908-1912, 1950, 1952, 1953); null for a
// command it does not know.
AppDialogFactoryHook AppSetSetupFormatDialogHook(AppDialogFactoryHook hook);
// The Default Setup command: 1002 when the settings were reset.
AppCommandHook AppSetDefaultSetupHook(AppCommandHook hook);
// The algebra engine's memory reset, run when an application window goes.
using AppResetHook = void (*)();
AppResetHook AppSetCasMemoryResetHook(AppResetHook hook);
void AppRunCasMemoryReset();
