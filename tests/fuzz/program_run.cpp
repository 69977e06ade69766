// Fuzz target: arbitrary bytes as the run form of a program variable, with a
// valid header or one taken from the input, run statement by statement under
// a statement budget that sets the break request. Afterwards the store is
// sound, no local level or engine catch level is open, no bookkeeping
// variable is left and nothing is marked unwritable. The clock is virtual (each
// reading is 50 ms on), so Wait and GetKey never wait in real time, and the
// graph table's window entries and the statistics windows' entries are
// doubles that answer at once. Dictionary:
// program_run.dict (command tokens, their keyword arguments, the statistics
// commands' condition and tail texts, run-form bytes).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/startup/startup.h"
#include "cas/core/cas_error.h"
#include "numtext/decimal_backend.h"
#include "program/prg_graph_services.h"
#include "program/prg_run.h"
#include "program/prg_run_state.h"
#include "program/prg_stat_services.h"
#include "storage/mcs_check.h"
#include "storage/mcs_image.h"
#include "storage/mcs_state.h"
#include "storage/mcs_variable.h"
#include "storage/sys_services.h"

namespace {

constexpr int kStatementBudget = 400;
int statements = 0;

void Budget() {
  if (++statements >= kStatementBudget) SysSetBreakRequest(1);
}

void Put(std::vector<uint8_t>& v, size_t at, uint32_t w) {
  for (int i = 0; i < 4; ++i) v[at + static_cast<size_t>(i)] = static_cast<uint8_t>(w >> (8 * i));
}

uint32_t clockMs = 0;
uint32_t VirtualClock() { return clockMs += 50; }

AppWindow* NoWindow(int, intptr_t, int) { return nullptr; }
int Drawn(const PrgGraphRequest& request) { return request.token & 1; }
int Shown(const char*) { return 0; }
int Table(int) { return 0; }
void Nothing() {}

bool Setup() {
  InstallHandheldSoftware();
  PrgSetStatementHook(Budget);
  SysSetClockHook(VirtualClock);
  PrgGraphServices graph = PrgGetGraphServices();
  graph.appOpenWindow = NoWindow;
  graph.graphDraw = Drawn;
  graph.graphWindowShowAndDraw = Shown;
  graph.graph3DDraw = Shown;
  graph.conicsDraw = Shown;
  graph.tableWindow = Table;
  graph.viewWindowDotSize = Nothing;
  graph.graph3DViewWindowDefaults = Nothing;
  graph.statGraphDraw = [] { return 0; };
  PrgSetGraphServices(graph);
  // The statistics result window and list editor, which have not landed.
  PrgStatHooks stat = PrgGetStatHooks();
  stat.windowSetCalcKind = [](int) {};
  stat.listEditorOpen = [] { return 0; };
  stat.listEditorShown = [] { return true; };
  stat.listEditorResetColumns = Nothing;
  PrgSetStatHooks(stat);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  (void)ready;
  if (size < 1) return 0;
  McsResetStore();
  if (McsFormat() != kMcsOk) std::abort();
  PrgResetRunState();
  statements = 0;
  SysSetBreakRequest(0);
  // Byte 0: bit 0 takes the 12 header bytes from the input.
  const bool rawHeader = (data[0] & 1) && size >= 13;
  const uint8_t* body = data + (rawHeader ? 13 : 1);
  const size_t bodySize = size - (rawHeader ? 13 : 1);
  std::vector<uint8_t> v(12 + 1 + bodySize + 1, 0);
  std::memcpy(&v[13], body, bodySize);
  if (rawHeader) {
    std::memcpy(v.data(), data + 1, 12);
  } else {
    Put(v, 0, 0);
    Put(v, 4, static_cast<uint32_t>(bodySize + 2));
    Put(v, 8, 1);
  }
  while (v.size() % 4) v.push_back(0x11);
  if (McsWriteVariable("main", "prog", 71, static_cast<uint32_t>(v.size()), v.data()) != kMcsOk) return 0;
  std::vector<uint8_t> result(kPrgResultBufferSize);
  int line = 0;
  int code = PrgRunProgram("main", "prog", result.data(), &line);
  // A paused run is resumed until it ends; the statement budget ends it too.
  for (int resumes = 0; code == 105 && resumes < 50; ++resumes) code = PrgResumeProgram(result.data(), &line);
  if (code == 105) {
    SysSetBreakRequest(1);
    code = PrgResumeProgram(result.data(), &line);
    if (code == 105) std::abort();
  }
  SysSetBreakRequest(0);
  if (McsCheckMemory() != kMcsOk) std::abort();
  if (McsGetHeader()->localLevel != 0) std::abort();
  if (CasTryDepth() != 0) std::abort();
  for (const char* name :
       {"prg_kADR", "prg_kCTR", "prg_k1", "prg_k2", "prg_k3", "prg_k4", "stmp", "staHCALX", "staHCALY", "staHCALF"})
    if (McsFindVariable("@APLWORK", name) == kMcsOk) std::abort();
  uint8_t flags = 0;
  if (McsGetVariableFlags("main", "prog", &flags) == kMcsOk && McsDeleteVariable("main", "prog") != kMcsOk)
    std::abort();  // a no-write flag left behind
  return 0;
}
