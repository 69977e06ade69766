// The interpreter-wide state.
#include "program/prg_run_state.h"

#include <cstring>

namespace {

// Keeps the interpreter's one shared state, which callers read and change in place by reference.
PrgInterpreterState gState;
uint16_t gSysVarsChanged = 0;

void CopyName(char* to, const char* from) {
  // strncpy adds no terminator when from has 8 or more characters, so byte 8 is set separately;
  // null gives an empty name.
  std::strncpy(to, from ? from : "", 8);
  to[8] = 0;
}

}  // namespace

PrgInterpreterState& PrgRunState() { return gState; }

void PrgResetRunState() {
  gState = PrgInterpreterState();
  // Held outside gState, so the assignment above does not clear it.
  gSysVarsChanged = 0;
}

uint16_t& PrgSysVarsChanged() { return gSysVarsChanged; }

// Changes the names only; dataStart and dataEnd keep their values until set separately.
void PrgSetRunningProgram(const char* folder, const char* name) {
  CopyName(gState.programFolder, folder);
  CopyName(gState.programName, name);
}

// Each destination needs 9 bytes, even for a short name, because the copy pads with zeros.
void PrgGetRunningProgram(char* folder, char* name) {
  CopyName(folder, gState.programFolder);
  CopyName(name, gState.programName);
}

int PrgResultLimit() {
  return gState.entryKind == kPrgEntryProgram ? kPrgProgramResultLimit : kPrgDirectResultLimit;
}
