// The 3D graph's installer: its window classes, the interpreter's reset of the 3D view values
// and its Draw3D.
#include "apps/graph/graph3d/graph3d_install.h"

#include "apps/graph/graph3d/graph3d_editor.h"
#include "apps/graph/graph3d/graph3d_window.h"
#include "apps/main/window_classes.h"
#include "program/prg_graph_commands.h"
#include "program/prg_graph_services.h"

void Graph3DInstall() {
  AppRegisterWindowClass(Graph3DEditorWindow::kNumber, Graph3DEditorWindowMaker);
  AppRegisterWindowClass(Graph3DWindow::kNumber, Graph3DWindowMaker);
  PrgGraphServices graph = PrgGetGraphServices();
  graph.graph3DViewWindowDefaults = Graph3DViewWindowDefaults;
  // Draw3D: the window's Draw command finds the first selected function of the sheet, titles
  // the window with its slot and definition and draws it.
  graph.graph3DDraw = [](const char* /*title*/) { return PrgOpenWindowAndSend(Graph3DWindow::kNumber, 3101); };
  PrgSetGraphServices(graph);
}
