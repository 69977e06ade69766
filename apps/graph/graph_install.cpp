// The installer of the graph and sequence applications' windows and entry services.
#include "apps/graph/graph_install.h"

#include "apps/graph/app_open_window.h"
#include "apps/graph/editor_notify.h"
#include "apps/graph/entry_text.h"
#include "apps/graph/graph_window.h"
#include "apps/main/window_classes.h"
#include "program/prg_engine_services.h"
#include "ui/field_services.h"

void AppGraphInstall() {
  AppSetOpenWindowHook(AppOpenWindow);
  // Only the number reader is this library's; the engine's other services stay.
  FieldEngineServices services = FieldSetEngineServices(FieldEngineServices{});
  services.evalTextToNumber = EvalTextToNumber;
  FieldSetEngineServices(services);
  PrgSetAppNotifyEditors(AppNotifyEditors);
  AppRegisterWindowClass(GraphWindow::kNumber, GraphWindowMaker);
}
