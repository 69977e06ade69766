// The statistics application's part of the store's application-data reset.
#include "apps/stat/app/stat_app_data.h"

#include "apps/stat/app/stat_list_sys.h"
#include "apps/stat/app/stat_lists.h"
#include "apps/stat/engine/sta_sort.h"
#include "apps/stat/app/stat_system_vars.h"
#include "storage/app_registry.h"

namespace {

class StatHooks : public AppDataHooks {
 public:
  void StatWriteDefaultGraphSettings() override { StatSysReset(kStatSysRecords); }
  void StatListSysReset() override { ListSysReset(); }
  void StatResetCalcRecord() override { StatCalcReset(); }
};

}  // namespace

void StatInstallAppDataHooks() {
  static StatHooks hooks;
  AppDataAddHooks(&hooks);
}

void StatInstallEngineHooks() { StaSetListProtectedHook(StaListIsProtected); }
