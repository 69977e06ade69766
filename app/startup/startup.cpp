// Wires the handheld software's layers together at start-up.
#include "app/startup/startup.h"

#include "apps/conics/conics_install.h"
#include "apps/diffeq/diffeq_graph_window.h"
#include "apps/finance/fin_install.h"
#include "apps/finance/fin_window.h"
#include "apps/geometry/document/geo_services.h"
#include "apps/graph/graph3d/graph3d_install.h"
#include "apps/graph/graph_app_data.h"
#include "apps/graph/graph_install.h"
#include "apps/main/main_install.h"
#include "apps/main/numeric/numeric_install.h"
#include "apps/main/numeric/numeric_solve_data.h"
#include "apps/main/varmgr/var_commands.h"
#include "apps/main/verify/verify_install.h"
#include "apps/main/varmgr/var_listing.h"
#include "apps/main/varmgr/var_windows.h"
#include "apps/probability/prob_window.h"
#include "apps/spreadsheet/cells/sprd_install.h"
#include "apps/spreadsheet/graph/sprd_graph_window.h"
#include "apps/spreadsheet/ui/sprd_window.h"
#include "apps/stat/app/editor/stat_editor_window.h"
#include "apps/stat/app/wizard/stat_wizard_window.h"
#include "apps/stat/app/stat_app_data.h"
#include "apps/stat/app/stat_program_services.h"
#include "apps/stat/engine/sta_install.h"
#include "cas/core/expr_handle.h"
#include "cas/core/stored_expr.h"
#include "program/prg_engine_services.h"
#include "program/prg_install.h"
#include "storage/numtext_services.h"

// Every installer is idempotent, so a second call changes nothing and puts back hooks a
// test removed.
void InstallHandheldSoftware() {
  McsInstallNumtextServices();
  CasInstallStoredExprConverter();
  CasInstallHandleServices();
  PrgInstallEngineServices();
  GraphInstallAppDataHooks();
  StatInstallAppDataHooks();
  GeoInstallServices();
  StatInstallEngineHooks();
  StatInstallProgramServices();
  StatInstallGraphServices();
  StaInstallEngineServices();
  NumericInstallAppDataHooks();
  NumericInstallEngineServices();
  PrgInstallTextServices();
  FinInstallEngineServices();
  // BcdFormatDisplay behind DecimalNumber::ToFormattedText, and the spreadsheet's string
  // leaves behind the expression handle's.
  SprdInstallHooks();
  AppMainInstall();
  AppVarMgrInstall();
  AppVerifyInstall();
  // After CasInstallHandleServices: both fill the field services' number reader, and the
  // graph applications' EvalTextToNumber is the one the fields keep.
  AppGraphInstall();
  Graph3DInstall();
  // After AppGraphInstall: the graph window's mode 3001 is offered to the graph window's maker.
  AppConicsInstall();
  ProbInstall();
  FinInstallWindow();
  SprdInstallWindow();
  SprdInstallGraphWindow();
  DiffEqInstall();
  // After StatInstallProgramServices: the list editor completes the interpreter's statistics
  // table that it filled.
  StatEditorInstall();
  // After StatInstallProgramServices and StatInstallGraphServices, whose tables it completes,
  // and after AppMainInstall, whose distribution dialogs read its argument texts.
  StatWizardInstall();
}
