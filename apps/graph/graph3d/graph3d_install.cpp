// The 3D graph's installer: its window classes, the interpreter's reset of the 3D view values
// and its Draw3D.
#include "apps/graph/graph3d/graph3d_install.h"

#include "apps/graph/app_open_window.h"
#include "apps/graph/graph3d/graph3d_editor.h"
#include "apps/graph/graph3d/graph3d_window.h"
#include "apps/main/window_classes.h"
#include "program/prg_graph_commands.h"
#include "program/prg_graph_services.h"

namespace {

// Draw3D: the window's own Draw command (3101) finds the first selected function of the
// sheet, titles the window with its slot and definition and draws it, as the program asks.
// It is sent, not posted: the drawing is done when the statement ends, and a window that
// is already active would be handed back by the opening without the command.
int DrawFromProgram(const char* /*title*/) {
  AppWindow* window = AppOpenWindow(Graph3DWindow::kNumber, 0, 1);
  if (!window) return kPrgWindowRefused;
  PrgSendWindowCommand(window, 3101);
  return 0;
}

}  // namespace

void Graph3DInstall() {
  AppRegisterWindowClass(Graph3DEditorWindow::kNumber, Graph3DEditorWindowMaker);
  AppRegisterWindowClass(Graph3DWindow::kNumber, Graph3DWindowMaker);
  PrgGraphServices graph = PrgGetGraphServices();
  graph.graph3DViewWindowDefaults = Graph3DViewWindowDefaults;
  graph.graph3DDraw = DrawFromProgram;
  PrgSetGraphServices(graph);
}
