// Fuzz target of the conics graph's outside input: random bytes become "ConicsEq" (type 5, of
// any size, its terminator anywhere or nowhere) or a text dropped onto the conics graph window,
// then the conic's build (or the drop's classification) and one conic G-Solve command run.
// Nothing is read past the variable (the sanitizer sees the copy's end), the graph window holds
// no function after any failure, and the engine's decimal mode and catch levels are as before.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "apps/conics/conics_install.h"
#include "apps/graph/graph_app_data.h"
#include "apps/graph/graph_install.h"
#include "apps/main/main_install.h"
#include "apps/main/numeric/numeric_install.h"
#include "apps/main/numeric/numeric_solve_data.h"
#include "cas/core/expr_handle.h"
#include "cas/core/stored_expr.h"
#include "program/prg_engine_services.h"
#include "program/prg_install.h"
#include "storage/numtext_services.h"
#include "apps/conics/conics_analysis.h"
#include "apps/conics/conics_graph_window.h"
#include "apps/graph/graph_conic.h"
#include "apps/graph/graph_plotter.h"
#include "apps/graph/graph_settings.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_settings.h"
#include "storage/app_registry.h"
#include "storage/mcs_check.h"
#include "storage/mcs_image.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "ui/app_frame.h"
#include "ui/object_manager.h"
#include "ui/ui_message.h"
#include "ui/ui_system.h"

#include "engine_fuzz_options.h"
#include "fuzz_step_budget.h"

namespace {

constexpr size_t kLargest = 2048;
constexpr char kConicsEq[] = "\xE4\x5C";
// The G-Solve commands that need no value dialog.
constexpr int kCommands[] = {3063, 3077, 3078, 3079, 3080, 3081, 3082, 3083, 3084, 3085, 3086};

ConicsGraphWindow* g_window = nullptr;

int NoBox(const SysMessageBox&) { return kSysBoxClosed; }

bool Setup() {
  if (McsFormat() != kMcsOk) std::abort();
  StupResetFlags();
  // The installers the conics graph needs, in the start-up's order: the target links the
  // graph applications and what lies below them, nothing above.
  McsInstallNumtextServices();
  CasInstallStoredExprConverter();
  CasInstallHandleServices();
  PrgInstallEngineServices();
  GraphInstallAppDataHooks();
  NumericInstallAppDataHooks();
  NumericInstallEngineServices();
  PrgInstallTextServices();
  AppMainInstall();
  AppGraphInstall();
  AppConicsInstall();
  AppDataRegisterAll();
  AppDataResetAll();
  if (!UiSystemStart(nullptr)) std::abort();
  SysSetMessageBoxHook(NoBox);
  FuzzInstallStepBudget();
  FuzzInstallStoreStepBudget();
  auto* frame = new AppFrame(UiRect::Of(0, 0, 159, 239), 80);
  UiGetObjectManager()->Add(frame, false);
  g_window = new ConicsGraphWindow(UiRect::Of(0, 20, 159, 199), frame);
  frame->SetPaneWindow(nullptr, g_window, true);
  UiGetMessageQueue()->ProcessPending();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  (void)ready;
  if (size < 2 || size > 2 + kLargest) return 0;
  const uint8_t options = data[0];
  const int command = kCommands[data[1] % std::size(kCommands)];
  const std::string bytes(reinterpret_cast<const char*>(data + 2), size - 2);
  ConicsGraphWindow* w = g_window;
  GraphPlotter* p = w->Plotter();
  w->EndOperation(0);
  p->ClearFunctions();
  const int decimal = (options >> 1) & 1;
  StupSetFlag(4, static_cast<uint8_t>(decimal));
  StupSetFlag(2, static_cast<uint8_t>((options >> 2) % 3));
  const int depth = CasTryDepth();
  FuzzRestartStepBudget();
  int failed = 0;
  if (options & 1) {
    // The store keeps whole words: the bytes as far as they fill them, none at all for a
    // missing equation.
    McsDeleteVariable("system", kConicsEq);
    const size_t words = bytes.size() & ~size_t{3};
    if (words > 0 && McsWriteVariable("system", kConicsEq, 5, static_cast<uint32_t>(words), bytes.data()) != kMcsOk)
      return 0;
    failed = ConicsGraphBuild(p);
  } else {
    const std::string text = bytes.substr(0, bytes.find('\0'));
    failed = ConicFormDetect(text.c_str(), p);
    if (failed) p->ClearFunctions();
  }
  if (failed && p->functionCount != 0) std::abort();
  if (CasGetDecimalMode() != decimal || CasTryDepth() != depth) std::abort();
  if (!failed && p->functionCount > 0) {
    FuzzRestartStepBudget();
    w->operationState = GraphWindow::kConicAnalysis;
    const int result = ConicsAnalyse(p, command, nullptr);
    if (result < 0 || result > 2) std::abort();
    UiMessage key;
    key.type = kUiMsgCommand;
    key.SetCommand(static_cast<uint16_t>(options & 0x80 ? 609 : 608));
    if (result == 0) ConicsAnalyse(p, 0, &key);
    w->EndOperation(0);
  }
  if (CasGetDecimalMode() != decimal || CasTryDepth() != depth) std::abort();
  UiGetMessageQueue()->ProcessPending();
  if (McsCheckMemory() != kMcsOk) std::abort();
  return 0;
}
