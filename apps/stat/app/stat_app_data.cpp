// The statistics application's installers.
#include "apps/stat/app/stat_app_data.h"

#include "apps/graph/stat_graph_plot.h"
#include "apps/stat/app/stat_calc_params.h"
#include "apps/stat/app/stat_graph_preparer.h"
#include "apps/stat/app/stat_list_sys.h"
#include "apps/stat/app/stat_lists.h"
#include "apps/stat/app/stat_system_vars.h"
#include "apps/stat/engine/sta_sort.h"
#include "storage/app_registry.h"
#include "storage/mcs_image.h"

namespace {

// Connects the statistics application to the store and the graph window by handing each a set of
// callbacks, and gives the engine its list protection test. The hook object maps the store's
// resets to this application's own, while the graph services forward flag and record requests to
// the statistics routines.
class StatHooks : public AppDataHooks {
 public:
  void StatWriteDefaultGraphSettings() override { StatSysReset(kStatSysRecords); }
  void StatListSysReset() override { ListSysReset(); }
  void StatResetCalcRecord() override { StatCalcReset(); }
};

}  // namespace

void StatInstallAppDataHooks() {
  // Static because the registry is given its address, so the object must outlive this call.
  static StatHooks hooks;
  AppDataAddHooks(&hooks);
}

void StatInstallEngineHooks() { StaSetListProtectedHook(StaListIsProtected); }

void StatInstallGraphServices() {
  // Setting an empty table hands back the previous one, so entries installed elsewhere survive;
  // the services stay empty until the filled table is set below.
  StatGraphServices services = StatSetGraphServices(StatGraphServices{});
  services.sysGetFlag = StatSysGetFlag;
  services.sysSetFlag = StatSysSetFlag;
  services.graphSettingLoad = [](StatGraphSetting* setting, int record) {
    return setting != nullptr ? setting->Load(record) : static_cast<int>(kMcsErrVarNotFound);
  };
  services.graphSettingStore = [](const StatGraphSetting* setting, int record) {
    return setting != nullptr ? setting->Store(record) : static_cast<int>(kMcsErrVarNotFound);
  };
  services.calcParamsLoad = [](StatCalcParams* params) {
    return params != nullptr ? static_cast<int>(params->Load()) : static_cast<int>(kStatErrorInvalidReference);
  };
  StatSetGraphServices(services);
  StatInstallPlotServices();
}
