// Start-up and close of the exchange program.
#include "app/exchange/exchange_app.h"

#include <QApplication>
#include <cstdio>

#include "app/exchange/about_dialog.h"
#include "app/exchange/exchange_dialogs.h"
#include "app/exchange/host_pump.h"
#include "app/exchange/main_frame.h"
#include "app/exchange/single_instance.h"
#include "app/model/settings.h"
#include "app/startup/startup.h"
#include "link/computer_sources.h"
#include "link/link_hooks.h"
#include "storage/sys_services.h"

namespace {

// Carries one run of the program from the settings folders to the saved settings. RunExchangeApp
// sets the link's hooks before the frame exists and takes them out once the frame is gone, with
// the event loop running in between. PumpForLink, which the link gets as its pump hook, works off
// waiting Qt events and answers false once the application is closing down.
bool PumpForLink() {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  return !QCoreApplication::closingDown();
}

}  // namespace

int RunExchangeApp(QApplication& application) {
  application.setApplicationName(QString::fromLatin1(kApplicationTitle));
  BuildSettingsFolders("RX-TL4");
  SingleInstance instance(QString::fromStdString(GetSettingsFolder()));
  if (GetBaseFolder().empty()) {
    // The window still works; only what it would remember is lost.
    std::fprintf(stderr, "tlexchange: cannot make the settings folder in %s; settings will not be kept.\n",
                 GetSettingsFolder().c_str());
  } else if (!instance.Acquire()) {
    // Leaves before a hook is set or a frame made, so nothing has to be undone.
    return 0;
  }

  InstallHandheldSoftware();
  HostInstallPumps();
  // The applications report saved documents through the store; pending export requests hear of them.
  SysSetVariableStoredHook(&NotifyVariableStored);
  HostInstallLinkTimers();
  LinkSetPumpHook(&PumpForLink);

  int result = 0;
  {
    CMainFrame frame;
    QtExchangePrompts prompts(&frame, &frame.Document().RegularFont());
    ExchangeSetPrompts(&prompts);
    instance.onRaise = [&frame] { frame.BringForward(); };
    frame.show();
    frame.View()->StartDiscovery(HandheldDevices::FromEnvironment(GetSettingsFolder() + "/Settings.ini"));
    result = application.exec();
    // The handler holds the frame by reference and the instance outlives the frame, so it is
    // cleared within the frame's scope.
    instance.onRaise = nullptr;
    ExchangeSetPrompts(nullptr);
  }
  HostRemoveLinkTimers();
  LinkSetPumpHook(nullptr);
  FinishSettings();
  return result;
}
