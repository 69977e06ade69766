// The interpreter's services to the algebra engine.
#include "program/prg_engine_services.h"

#include <cstring>

#include "cas/core/cas_settings.h"
#include "cas/core/interpreter_hooks.h"
#include "cas/core/graph_tests.h"
#include "program/prg_graph_commands.h"
#include "program/prg_run.h"
#include "program/prg_setup_dialogs.h"
#include "ui/prg_store.h"

namespace {

// Gives the algebra engine its way back into the interpreter. Store error codes are turned into
// result codes through a table, and variable texts are split into folder and name.
// PrgInstallEngineServices hands these functions, the statement runner and the graph tests to the
// engine as hooks. The one piece of mutable state is the editors' notification hook, which
// PrgNotifyEditors calls after clearing the refresh flag.
struct ErrorRow {
  uint8_t store;
  uint8_t result;
};

// The row for 0 lets callers wrap a store call directly, since success then stays 0 instead of
// becoming 4.
constexpr ErrorRow kStoreErrors[] = {
    {0x00, 0},  {0x30, 65}, {0x32, 47}, {0x33, 32},  {0x34, 47}, {0x35, 47}, {0x3F, 35},
    {0x40, 111}, {0x41, 38}, {0x43, 91}, {0x44, 104}, {0x45, 59}, {0x46, 35}, {0x47, 47},
    {0x48, 67}, {0x49, 47}, {0x4F, 35}, {0x60, 32},  {0x62, 8},  {0x63, 16}, {0x70, 6},
};

constexpr int kUnknownStoreError = 4;
constexpr int kBadName = 2;
constexpr int kNameBytes = 8;

bool CopyPart(const char* from, int length, char* to) {
  // Buffers hold nine bytes, so eight characters and the terminator just fit.
  if (length > kNameBytes) return false;
  std::memcpy(to, from, static_cast<size_t>(length));
  to[length] = 0;
  return true;
}

}  // namespace

int PrgMapMcsError(int storeCode) {
  for (const ErrorRow& row : kStoreErrors)
    if (row.store == storeCode) return row.result;
  return kUnknownStoreError;
}

int PrgParseVarName(const char* text, int length, char* folder, char* name) {
  folder[0] = 0;
  name[0] = 0;
  if (!text || length <= 0) return kBadName;
  const void* slash = std::memchr(text, '\\', static_cast<size_t>(length));
  const int split = slash ? static_cast<int>(static_cast<const char*>(slash) - text) : -1;
  const char* nameStart = split < 0 ? text : text + split + 1;
  const int nameLength = split < 0 ? length : length - split - 1;
  // A second backslash is refused: "a\b\c" splits after "a" and leaves "b\c", which still holds
  // one.
  if (nameLength <= 0 || std::memchr(nameStart, '\\', static_cast<size_t>(nameLength))) return kBadName;
  if (split >= 0 && (split == 0 || !CopyPart(text, split, folder))) return kBadName;
  if (!CopyPart(nameStart, nameLength, name)) return kBadName;
  return 0;
}

int PrgCallFunction(const char* folder, const char* name, uint8_t* argumentList) {
  return PrgCallUserProgram(folder, name, argumentList);
}

namespace {
PrgAppNotifyEditorsHook gNotifyEditors = nullptr;
}  // namespace

PrgAppNotifyEditorsHook PrgSetAppNotifyEditors(PrgAppNotifyEditorsHook hook) {
  // The old hook goes back to the caller, who can restore it later.
  const PrgAppNotifyEditorsHook previous = gNotifyEditors;
  gNotifyEditors = hook;
  return previous;
}

void PrgNotifyEditors() {
  // Cleared first, and also when no hook is installed.
  CasSetEditorRefreshFlag(0);
  if (gNotifyEditors) gNotifyEditors(0);
}

void PrgInstallEngineServices() {
  CasSetInterpreterHooks(PrgMapMcsError, PrgParseVarName, PrgCallFunction);
  CasSetStatementHooks(PrgEvaluateStatements, PrgNotifyEditors);
  PrgSetMcsErrorMapper(PrgMapMcsError);
  // The engine's plotTest and pxlTest ask the graph window through the interpreter's table.
  CasSetPlotTestHook(PrgPointTest);
  CasSetPxlTestHook(PrgPixelTest);
  // The Setup menu of every application view opens the set-up dialogs.
  PrgInstallSetupDialogs();
}
