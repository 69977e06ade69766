// Fuzz target: arbitrary bytes become the applications' variables (statistics records, function
// records, sequence formulas, settings and sheet lists, a graph memory) in a fresh image; every
// reader and the graph memory recall run over them and the image must stay consistent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "apps/graph/graph3d/graph3d_store.h"
#include "apps/graph/graph_functions.h"
#include "apps/graph/graph_memory.h"
#include "apps/graph/graph_settings.h"
#include "apps/graph/sequence_store.h"
#include "apps/stat/app/stat_cell_value.h"
#include "apps/stat/app/stat_list_sys.h"
#include "apps/stat/app/stat_lists.h"
#include "apps/stat/app/stat_system_vars.h"
#include "storage/mcs_check.h"
#include "storage/mcs_image.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"

namespace {

struct Target {
  const char* folder;
  const char* name;
  uint8_t type;
};

// The variables the input fills, in order: each takes a 16-bit length and that many bytes.
constexpr Target kTargets[] = {
    {"system", "STATSYS", 78},   {"system", "LISTSYS", 78},  {"system", "STATCALC", 78},
    {"system", "LISTCAL", 10},   {"system", "y1", 72},       {"system", "xt2", 72},
    {"system", "yt2", 72},       {"system", "z3", 72},       {"system", "Xst4", 72},
    {"system", "\xE4\x37", 5},   {"main", "GM", 80},         {"system", "Sheet", 10},
    {"system", "Sequence", 10},  {"system", "STATANS", 1},   {"system", "\xE4\x91", 10},
};

void ReadEverything() {
  for (int slot = 1; slot <= 4; ++slot) {
    const char* body = nullptr;
    const char* ytBody = nullptr;
    GraphFuncAttr attr = {};
    GraphFuncLookup(slot, &body, &ytBody, &attr);
    const char* bodies[3] = {};
    Graph3DReadFunction(slot, &bodies[0], &bodies[1], &bodies[2], &attr);
  }
  for (int form = kSeqNextFromZero; form <= kSeqExplicit; ++form) {
    const char* formula = nullptr;
    uint8_t selected = 0;
    if (SeqVarLookup(1, &formula, &selected, form)) {
      SeqFormulaToEvalText(formula);
      SeqInsertTimesAfterN(formula);
    }
  }
  for (int k = 0; k < 5; ++k) {
    GraphSettingGet(kSequenceList, k);
    GraphSettingGet(kGraph2DList, k);
  }
  ViewWindowRecord view;
  ViewWindowRead(&view);
  int flags[3];
  ViewWindowListLoad("system", "Sheet", &view, &flags[0], &flags[1], &flags[2]);
  GraphSheetNamesRelabel(MbString("Sheet"));

  StatGraphSetting setting;
  for (int r = -1; r <= 11; ++r) setting.Load(r);
  StatSysGetFlag();
  StatCalcReadKind();
  StatCalcReadSecond();
  DecimalNumber x;
  StatAnsReadValue(&x);
  StaReadResultVar(0xE491, &x);
  StaResultListReadReal(0xE491, 1, &x);
  ListSysGetCount();
  for (int n = 1; n <= 10; ++n) {
    ListCalGetFormula(n);
    StatCellValue cell;
    StaListReadCell("system", "LISTCAL", n, &cell);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 200000 || McsFormat() != kMcsOk) return 0;
  StupResetState();
  size_t position = 0;
  for (const Target& target : kTargets) {
    if (position + 2 > size) break;
    const size_t length = data[position] | (data[position + 1] << 8);
    position += 2;
    const size_t taken = std::min(length, size - position);
    if (taken == 0) continue;
    std::vector<uint8_t> bytes((taken + 3) & ~size_t{3}, 0);
    std::memcpy(bytes.data(), data + position, taken);
    position += taken;
    McsWriteVariable(target.folder, target.name, target.type, static_cast<uint32_t>(bytes.size()), bytes.data());
  }
  if (McsCheckMemory() != kMcsOk) std::abort();  // the writes themselves keep the image sound

  ReadEverything();
  // The writers that repair or rebuild what they find, then the recall and a store.
  char folder[9];
  char name[9];
  for (int n = 0; n <= 100; ++n) ListSysGetColumn(n, folder, name);
  StatCalcWrite(1, 2);
  StatSysCreate(kStatSysRecords);
  GraphMemRecall("main", "GM");
  GraphMemStore("main", "GM2");
  ReadEverything();
  if (McsCheckMemory() != kMcsOk) std::abort();
  SysResetState();
  return 0;
}
