// The program command table: one handler for every command token from
// 0xE829 to 0xE934, in token order. The token executor runs the internal
// control tokens, Return, Stop, Pause and Wait itself and this table the rest.
#pragma once

#include <cstdint>

// A command handler: the position is just after the token's two bytes; the
// handler reads its arguments, leaves the position at the statement end and
// returns 0 or a result code.
using PrgCommandHandler = int (*)(const char** position);

constexpr uint16_t kPrgFirstTableToken = 0xE829;
constexpr uint16_t kPrgLastTableToken = 0xE934;
constexpr int kPrgCommandCount = kPrgLastTableToken - kPrgFirstTableToken + 1;  // 268

// The whole table (kPrgCommandCount entries).
const PrgCommandHandler* PrgCommandTable();
// The handler of token, or null for a token outside the table.
PrgCommandHandler PrgCommandFor(uint16_t token);

// Skips the rest of the statement (scan mode 0, bounded by the running
// program's data) and returns 0: keyword tokens, Done, CheckNaturalNum and
// the codes without a command.
int PrgSkipStatement(const char** position);
// Skips the rest of the statement and returns 104: a command whose handler,
// or the application's hook behind it, is not installed (a test that installs
// none).
int PrgLeastCommand(const char** position);


// The variable and folder commands, in token order: DelFolder, DelVar,
// GetFolder, GetType, Lock, MoveVar, NewFolder, Rename, SetFolder, Unlock,
// CopyVar, LockFolder, UnlockFolder, Clear_a_z. Their handlers live above the
// interpreter and are installed here; a command without one behaves as an
// unbuilt command.
constexpr int kPrgVariableCommandCount = 14;
enum PrgVariableCommandIndex : int {
  kPrgDelFolder, kPrgDelVar, kPrgGetFolder, kPrgGetType, kPrgLock, kPrgMoveVar, kPrgNewFolder,
  kPrgRename, kPrgSetFolder, kPrgUnlock, kPrgCopyVar, kPrgLockFolder, kPrgUnlockFolder, kPrgClearAZ,
};
// Installs the fourteen handlers (null: none).
void PrgSetVariableCommands(const PrgCommandHandler (*handlers)[kPrgVariableCommandCount]);
// The installed handler of one of them (null: none, or an index outside the fourteen).
PrgCommandHandler PrgGetVariableCommand(int index);
