// The installer of the conics application.
#include "apps/conics/conics_install.h"

#include "apps/conics/conics_editor.h"
#include "apps/conics/conics_graph_window.h"
#include "apps/main/window_classes.h"
#include "program/prg_graph_commands.h"
#include "program/prg_graph_services.h"

namespace {

// The conics graph window's number as the opening routine knows it (the graph window in
// mode 3001).
constexpr int kConicsGraphNumber = 222;

}  // namespace

void AppConicsInstall() {
  GraphSetModeWindowMaker(ConicsGraphWindow::kConicsMode, ConicsGraphWindowMaker);
  AppRegisterWindowClass(ConicsEditorWindow::kNumber, ConicsEditorWindowMaker);
  PrgGraphServices graph = PrgGetGraphServices();
  // DrawConics: the window builds and draws the conic of "ConicsEq" on its ReDraw command.
  graph.conicsDraw = [](const char* /*text*/) {
    return PrgOpenWindowAndSend(kConicsGraphNumber, ConicsGraphWindow::kReDrawCommand);
  };
  PrgSetGraphServices(graph);
}
