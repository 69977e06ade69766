// The 3D graph's installer: its window classes and the interpreter's reset of the 3D view values.
#include "apps/graph/graph3d/graph3d_install.h"

#include "apps/graph/graph3d/graph3d_editor.h"
#include "apps/graph/graph3d/graph3d_window.h"
#include "apps/main/window_classes.h"
#include "program/prg_graph_services.h"

void Graph3DInstall() {
  AppRegisterWindowClass(Graph3DEditorWindow::kNumber, Graph3DEditorWindowMaker);
  AppRegisterWindowClass(Graph3DWindow::kNumber, Graph3DWindowMaker);
  PrgGraphServices graph = PrgGetGraphServices();
  graph.graph3DViewWindowDefaults = Graph3DViewWindowDefaults;
  PrgSetGraphServices(graph);
}
