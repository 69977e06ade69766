// The installer of the conics application.
#include "apps/conics/conics_install.h"

#include "apps/conics/conics_editor.h"
#include "apps/conics/conics_graph_window.h"
#include "apps/main/window_classes.h"

void AppConicsInstall() {
  GraphSetModeWindowMaker(ConicsGraphWindow::kConicsMode, ConicsGraphWindowMaker);
  AppRegisterWindowClass(ConicsEditorWindow::kNumber, ConicsEditorWindowMaker);
}
