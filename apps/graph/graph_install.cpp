// The installer of the graph and sequence applications' windows and entry services.
#include "apps/graph/graph_install.h"

#include "apps/graph/app_open_window.h"
#include "apps/graph/editor_notify.h"
#include "apps/graph/entry_text.h"
#include "apps/graph/graph_editor.h"
#include "apps/graph/graph_memory.h"
#include "apps/graph/graph_plotter.h"
#include "apps/graph/graph_program.h"
#include "apps/graph/graph_services.h"
#include "apps/graph/graph_settings.h"
#include "apps/graph/graph_trace.h"
#include "apps/graph/graph_window.h"
#include "apps/graph/sequence_editor.h"
#include "apps/graph/sequence_run.h"
#include "apps/graph/summary_table_window.h"
#include "apps/graph/table_window.h"
#include "apps/graph/view_window_dialog.h"
#include "apps/main/window_classes.h"
#include "program/prg_engine_services.h"
#include "program/prg_graph_services.h"
#include "program/prg_scan.h"
#include "storage/sys_services.h"
#include "ui/app_view.h"
#include "ui/field_services.h"
#include "ui/ui_message.h"

namespace {

constexpr int kWindowRefused = kPrgWindowRefused;
constexpr int kZoomAutoCommand = 3039;

// The interpreter's Cls and ZAuto are commands to the graph window itself, which it handles
// at once whether or not it was showing; the other numbers and commands go to AppOpenWindow.
AppWindow* OpenWindow(int number, intptr_t value, int focus) {
  if (number == GraphWindow::kClsCommand || number == kZoomAutoCommand) {
    GraphWindow* window = GraphWindowOpen();
    if (!window) return nullptr;
    UiMessage m;
    m.type = static_cast<uint16_t>(number * 16 + 136);
    m.data = static_cast<uint16_t>(number);
    m.target = window;
    window->Message(m);
    return window;
  }
  return AppOpenWindow(number, value, focus);
}

// The table window in the form of the command, which is posted to it.
int OpenTableWindow(int command) { return AppOpenWindow(command, 0, 1) ? 0 : kWindowRefused; }

// The x that a summary table window posted with its cursor link.
bool SummaryLinkValue(const UiObject* source, DecimalNumber* x) {
  const auto* summary = dynamic_cast<const SummaryTableWindow*>(source);
  if (!summary) return false;
  *x = summary->graphPointValue;
  return true;
}

// DrawStat. The statistics errors share numbers with the interpreter's signals ("No Stat
// Graphs Selected" is 50, its Return): such an error is shown here and the program ends as
// after a refused window, where it would otherwise return as if nothing had failed.
int StatGraphDraw() {
  const int code = GraphStatDrawCommand();
  if (!PrgIsSignal(code)) return code;
  SysShowError(code, 0);
  return kWindowRefused;
}

}  // namespace

void AppGraphInstall() {
  // The interpreter's graph table: the entries this library provides; the 3D and conics
  // windows and the 3D view-window defaults come with their windows.
  PrgGraphServices graph = PrgGetGraphServices();
  graph.appOpenWindow = OpenWindow;
  graph.tableWindow = OpenTableWindow;
  graph.graphMemory = GraphProgramMemory;
  graph.graphWindowShowAndDraw = GraphWindowShowAndDraw;
  graph.graphDraw = GraphProgramDraw;
  graph.settingGet = GraphSettingGet;
  graph.settingSet = GraphSettingSet;
  graph.viewWindowCheck = ViewWindowCheckExponent;
  graph.viewWindowInitialize = ViewWindowInitialize;
  graph.viewWindowDotSize = ViewWindowRecomputeDots;
  graph.pixelTest = GraphPixelTest;
  graph.pointTest = GraphPointTest;
  graph.statGraphDraw = StatGraphDraw;
  PrgSetGraphServices(graph);

  AppSetOpenWindowHook(AppOpenWindow);
  // Only the number reader is this library's; the engine's other services stay.
  FieldEngineServices services = FieldSetEngineServices(FieldEngineServices{});
  services.evalTextToNumber = EvalTextToNumber;
  FieldSetEngineServices(services);
  PrgSetAppNotifyEditors(AppNotifyEditors);
  AppRegisterWindowClass(GraphWindow::kNumber, GraphWindowMaker);
  AppRegisterWindowClass(GraphEditorWindow::kNumber, GraphEditorWindowMaker);
  AppRegisterWindowClass(SequenceEditorWindow::kNumber, SequenceEditorWindowMaker);
  AppRegisterWindowClass(SequenceRunWindow::kNumber, SequenceRunWindowMaker);
  // The function and sequence tables (205 in its two modes) and the summary table.
  AppRegisterWindowClass(TableWindow::kNumber, TableWindowMaker);
  AppRegisterWindowClass(SummaryTableWindow::kNumber, TableWindowMaker);
  GraphSetLinkValueSource(SummaryLinkValue);
  // The frame's "View Window" command.
  AppSetViewWindowDialogHook(ViewWindowDialogMake);
}
