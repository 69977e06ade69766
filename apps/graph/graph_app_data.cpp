// The graph and sequence applications' part of the store's application-data reset.
#include "apps/graph/graph_app_data.h"

#include "apps/graph/graph_functions.h"
#include "apps/graph/sequence_store.h"
#include "storage/app_registry.h"

namespace {

class GraphHooks : public AppDataHooks {
 public:
  void GraphClearFunction(int number) override { GraphFuncDeleteSlot(number); }
  void SequenceClear(int sequence, int kind) override { SeqResetForm(sequence, kind, 0); }
};

}  // namespace

void GraphInstallAppDataHooks() {
  static GraphHooks hooks;
  AppDataAddHooks(&hooks);
}
