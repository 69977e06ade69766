// The variable and folder commands of programs (DelFolder, DelVar, GetFolder,
// GetType, Lock, MoveVar, NewFolder, Rename, SetFolder, Unlock, CopyVar,
// LockFolder, UnlockFolder, Clear_a_z), the mapping of store results to the
// interpreter's codes they share, and the writable system-variable check.
#pragma once

#include <cstdint>

// The interpreter's code for a store result: 0 stays 0, an unknown code
// gives 104.
int PrgMapVarCommandError(int storeCode);

// 0 when the system-variable token may be set by a program, else 47.
int PrgCheckSystemVariableToken(uint16_t token);

// The handlers: the position is just after the command's token; each returns
// 0 or an interpreter code.
int PrgDelFolder(const char** position);
int PrgDelVar(const char** position);
int PrgGetFolder(const char** position);
int PrgGetType(const char** position);
int PrgLock(const char** position);
int PrgMoveVar(const char** position);
int PrgNewFolder(const char** position);
int PrgRename(const char** position);
int PrgSetFolder(const char** position);
int PrgUnlock(const char** position);
int PrgCopyVar(const char** position);
int PrgLockFolder(const char** position);
int PrgUnlockFolder(const char** position);
int PrgClearAZ(const char** position);

// Puts the fourteen handlers into the interpreter's command table.
void AppVarMgrInstallCommands();
