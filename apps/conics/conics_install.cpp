// The installer of the conics application.
#include "apps/conics/conics_install.h"

#include "apps/conics/conics_editor.h"
#include "apps/conics/conics_graph_window.h"
#include "apps/graph/app_open_window.h"
#include "apps/main/window_classes.h"
#include "program/prg_graph_commands.h"
#include "program/prg_graph_services.h"

namespace {

// The conics graph window's number as the opening routine knows it (the graph window in
// mode 3001).
constexpr int kConicsGraphNumber = 222;

// DrawConics: the conics graph window builds and draws the conic of "ConicsEq" on its own
// ReDraw command. It is sent, not posted: the drawing is done when the statement ends, and
// a window that is already active would be handed back by the opening without a command.
int DrawFromProgram(const char* /*text*/) {
  AppWindow* window = AppOpenWindow(kConicsGraphNumber, 0, 1);
  if (!window) return kPrgWindowRefused;
  PrgSendWindowCommand(window, ConicsGraphWindow::kReDrawCommand);
  return 0;
}

}  // namespace

void AppConicsInstall() {
  GraphSetModeWindowMaker(ConicsGraphWindow::kConicsMode, ConicsGraphWindowMaker);
  AppRegisterWindowClass(ConicsEditorWindow::kNumber, ConicsEditorWindowMaker);
  PrgGraphServices graph = PrgGetGraphServices();
  graph.conicsDraw = DrawFromProgram;
  PrgSetGraphServices(graph);
}
