// Wires the handheld software's layers together at start-up.
#include "app/startup/startup.h"

#include "cas/core/stored_expr.h"
#include "program/prg_install.h"
#include "storage/numtext_services.h"

void InstallHandheldSoftware() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    McsInstallNumtextServices();
    CasInstallStoredExprConverter();
    PrgInstallTextServices();
}
