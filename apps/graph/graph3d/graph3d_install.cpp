// The 3D graph's installer: its window classes.
#include "apps/graph/graph3d/graph3d_install.h"

#include "apps/graph/graph3d/graph3d_editor.h"
#include "apps/main/window_classes.h"

void Graph3DInstall() { AppRegisterWindowClass(Graph3DEditorWindow::kNumber, Graph3DEditorWindowMaker); }
