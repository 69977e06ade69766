// System services over the store: busy state, clearing all variables, lists
// of function names and the presentation-file table.
#include "storage/sys_services.h"

#include <chrono>
#include <cstring>

#include "storage/mcs_element.h"
#include "storage/mcs_folder.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"

namespace {

// Keeps the state shared by the system services in one object and runs the folder-wide operations
// of the variable store. The hooks, the busy state and the break request are plain fields of that
// object, reached through small accessors or through SysState. Clearing and function listing both
// walk the folder names from ListedFolders. The presentation functions at the end read and write a
// file number, a table of entries and the marker variables of a folder.
SysGlobals g_sys;

// The busy indicator of the handheld's status bar; nothing shows it here.
void ShowBusyIndicator(int /*state*/) { StubReturnZero(); }

constexpr char kPresFolder[] = "Presystm";
constexpr int kStupFlagPresentation = 46;

// The folders the Variable Manager lists: the used ones of "main" and the user
// folders, then "library".
std::vector<std::string> ListedFolders() {
  // The names are copied out, so a caller can delete variables while it walks the list. "library"
  // is added without a lookup; a caller has to cope with its absence.
  std::vector<std::string> names;
  for (int index = kMcsFolderMain; index <= kMcsLastUserFolder; ++index) {
    McsFolderEntry* entry = nullptr;
    if (McsGetFolderEntryByIndex(index, &entry) != kMcsOk || entry->name[0] == 0) continue;
    // A name of full length has no terminator in the entry, hence the bounded length.
    names.emplace_back(entry->name, strnlen(entry->name, kMcsNameSize));
  }
  names.emplace_back("library");
  return names;
}

// Types outside this list survive a clearing, functions (72) among them.
bool IsClearedType(uint8_t type) {
  switch (type) {
    case 1: case 2: case 5: case 6: case 10: case 12: case 18:
      return true;
    default:
      return false;
  }
}

// The name of the variable in slot of the folder (9 bytes, terminated); false
// past the folder's end.
bool NameAt(const char* folder, int slot, char* name, uint8_t* type) {
  // Looked up afresh on each call, because a deletion between two calls changes the count and may
  // move the directory.
  McsFolderEntry* entry = nullptr;
  if (McsFindFolder(folder, &entry) != kMcsOk || slot >= entry->count) return false;
  const auto* var = reinterpret_cast<const McsVarEntry*>(McsAddrToPtr(entry->directory)) + slot;
  std::memset(name, 0, kMcsNameBufferSize);
  std::memcpy(name, var->name, kMcsNameSize);
  *type = var->type;
  return true;
}

}  // namespace

SysGlobals& SysState() { return g_sys; }
// Installed hooks go too, not just the flags and counters.
void SysResetState() { g_sys = SysGlobals{}; }

SysVariableStoredHook SysSetVariableStoredHook(SysVariableStoredHook hook) {
  const SysVariableStoredHook old = g_sys.variableStored;
  g_sys.variableStored = hook;
  return old;
}

void SysNotifyVariableStored(const char* folder, const char* name, uint32_t tag) {
  if (g_sys.variableStored) g_sys.variableStored(folder, name, tag);
}

uint8_t SysMultiStatementFunctionsAllowed() { return g_sys.multiStatementFunctions; }
void SysSetMultiStatementFunctionsAllowed(uint8_t allowed) { g_sys.multiStatementFunctions = allowed; }

int StubReturnZero() { return 0; }

// Busy is a flag, not a depth: a nested begin changes neither the count nor the start time, and
// the first SysEndBusy ends it for all. The result is the flag when already busy, otherwise the
// start minute.
uint8_t SysBeginBusy() {
  if (g_sys.busy) return g_sys.busy;
  g_sys.busy = 1;
  g_sys.busyStatus[0] = 0;
  ShowBusyIndicator(1);
  ++g_sys.busyCount;
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  // Minute within the hour: 3725 seconds give 62 % 60 = 2, and the second is 5.
  g_sys.startMinute = static_cast<uint8_t>((seconds / 60) % 60);
  g_sys.startSecond = static_cast<uint8_t>(seconds % 60);
  return g_sys.startMinute;
}

int SysEndBusy() {
  // A pending break request is dropped even when nothing was busy.
  g_sys.breakRequest = 0;
  if (!g_sys.busy) {
    ShowBusyIndicator(1);
    return 0;
  }
  g_sys.busy = 0;
  g_sys.busyStatus[0] = g_sys.busyStatus[1] = 0;
  ShowBusyIndicator(3);
  return 1;
}

void SysSetBreakRequest(uint8_t value) { g_sys.breakRequest = value; }

uint8_t SysExchangeBreakRequest(uint8_t value) {
  const uint8_t old = g_sys.breakRequest;
  g_sys.breakRequest = value;
  return old;
}

uint8_t SysGetBreakRequest() { return g_sys.breakRequest; }

uint16_t SysPendingInterrupt() { return g_sys.interruptSource ? g_sys.interruptSource() : 0; }

SysInterruptSource SysSetInterruptSource(SysInterruptSource source) {
  const SysInterruptSource old = g_sys.interruptSource;
  g_sys.interruptSource = source;
  return old;
}
uint32_t SysGetBusyCount() { return g_sys.busyCount; }
uint8_t SysBusyFlag() { return g_sys.busy; }
uint8_t SysGetDiagnosticMode() { return g_sys.diagnosticMode; }
void SysSetStatusValue(uint32_t value) { g_sys.statusValue = value; }
void SysSetSaveResult(int code) { g_sys.saveResult = code; }
int SysGetSaveResult() { return g_sys.saveResult; }

// ---------------------------------------------------------------------------

McsError SysClearAllVariables() {
  McsError result = kMcsOk;
  for (const std::string& folder : ListedFolders()) {
    if (folder == kPresFolder) continue;
    McsFolderEntry* entry = nullptr;
    if (McsFindFolder(folder.c_str(), &entry) != kMcsOk) continue;
    // A deletion pulls the next variable into the same slot; a variable that
    // stays is stepped over, so one locked variable does not shield the rest.
    int slot = 0;
    char name[kMcsNameBufferSize];
    uint8_t type = 0;
    // Each pass either shortens the folder or advances the slot, so the loop ends. With A, locked
    // B and C: A goes, B moves to slot 0 and stays, C goes from slot 1, and slot 1 is then past
    // the end.
    while (NameAt(folder.c_str(), slot, name, &type)) {
      // These two mark a presentation folder for PresIsPresentationFolder. "FilNumbr" is expected
      // there as type 5, which is a cleared type, so it has to be spared by name.
      if (!IsClearedType(type) || std::strcmp(name, "FilKanri") == 0 || std::strcmp(name, "FilNumbr") == 0) {
        ++slot;
        continue;
      }
      const McsError e = McsDeleteVariable(folder.c_str(), name);
      if (e != kMcsOk) {
        // The first failure is reported, but the clearing carries on.
        if (result == kMcsOk) result = e;
        ++slot;
      }
    }
  }
  return result;
}

// The caller's buffer must hold kSysListSlot bytes for each variable found.
int SysListVariablesOfType(const char* folder, uint8_t type, char* buffer) {
  if (folder == nullptr || buffer == nullptr) return 0;
  std::vector<char> names(static_cast<size_t>(kMcsListLimit) * kMcsNameBufferSize, 0);
  const int count = McsListVariablesOfType(folder, type, names.data());
  char current[kMcsNameBufferSize] = {};
  McsGetCurrentFolder(current);
  char folder8[kMcsNameBufferSize] = {};
  // The last byte stays zero, so a longer folder name is cut but still terminated.
  std::strncpy(folder8, folder, kMcsNameSize);
  const bool inCurrent = std::strcmp(folder8, current) == 0;
  for (int i = 0; i < count; ++i) {
    char* slot = buffer + static_cast<size_t>(i) * kSysListSlot;
    const char* name = names.data() + static_cast<size_t>(i) * kMcsNameBufferSize;
    std::memset(slot, 0, kSysListSlot);
    // Variables of the current folder are listed bare, others with their folder: "abc" in "main"
    // becomes main\abc.
    if (inCurrent) {
      std::memcpy(slot, name, std::strlen(name));
    } else {
      const size_t f = std::strlen(folder8);
      std::memcpy(slot, folder8, f);
      slot[f] = '\\';
      std::memcpy(slot + f + 1, name, std::strlen(name));
    }
  }
  return count;
}

std::vector<char> SysListFunctionNames() {
  constexpr uint8_t kFunctionType = 72;
  const std::vector<std::string> folders = ListedFolders();
  size_t total = 0;
  for (const std::string& folder : folders) {
    total += static_cast<size_t>(McsCountVariablesOfType(folder.c_str(), kFunctionType));
  }
  // One slot more than counted stays zero and ends the list. Two functions in "main" and one in
  // "library" give four slots, with "library" filled from slot 2.
  std::vector<char> buffer((total + 1) * kSysListSlot, 0);
  size_t filled = 0;
  for (const std::string& folder : folders) {
    // A folder's count bounds its listing, so the buffer holds every slot.
    filled += static_cast<size_t>(
        SysListVariablesOfType(folder.c_str(), kFunctionType, buffer.data() + filled * kSysListSlot));
  }
  return buffer;
}

// ---------------------------------------------------------------------------

int PresGetFileNumber(uint8_t* number) {
  return McsReadBytes(kPresFolder, "PreFilNo", 0, 1, number) == kMcsOk ? 1 : 0;
}

int PresSetFileNumber(uint8_t number) {
  McsChangeBitsGuard unseen;
  // 255 turns the flag off and any other number, 0 included, turns it on; 255 itself is stored as
  // well. The result tells only about the write below.
  StupSetFlag(kStupFlagPresentation, number != 255 ? 1 : 0);
  return McsWriteBytes(kPresFolder, "PreFilNo", 0, 1, &number) == kMcsOk ? 1 : 0;
}

int PresReadFileEntry(int index, char* out) {
  // A negative index would turn into a huge unsigned one in the cast below.
  if (index < 0) return 0;
  uint8_t type = 0;
  if (McsReadListElement(kPresFolder, "PreFiles", 8, static_cast<uint32_t>(index), &type,
                         reinterpret_cast<uint8_t*>(out)) != kMcsOk) {
    return 0;
  }
  // out needs 9 bytes: the 8 of the element and this terminator.
  out[8] = 0;
  return 1;
}

int PresIsPresentationFolder(const char* folder) {
  uint8_t table = 0;
  uint8_t number = 0;
  if (McsFindFolder(folder) != kMcsOk) return 0;
  if (McsFindVariable(folder, "FilKanri", &table) != kMcsOk || table != kMcsTypeList) return 0;
  if (McsFindVariable(folder, "FilNumbr", &number) != kMcsOk || number != 5) return 0;
  return 1;
}

int PresFolderIsLocked(const char* folder) {
  // A lock on either variable is enough.
  return McsIsVariableLocked(folder, "FilKanri") || McsIsVariableLocked(folder, "FilNumbr") ? 1 : 0;
}
