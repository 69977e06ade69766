// The installer of the conics application.
#include "apps/conics/conics_install.h"

#include "apps/conics/conics_graph_window.h"

void AppConicsInstall() { GraphSetModeWindowMaker(ConicsGraphWindow::kConicsMode, ConicsGraphWindowMaker); }
