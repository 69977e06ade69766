// The interpreter's services that the algebra engine calls, and their installer.
#pragma once

#include <cstdint>

// The interpreter's result code for a store error code (4 for a code it does not know).
int PrgMapMcsError(int storeCode);

// Splits text (length bytes) at its first backslash into a folder and a name
// of at most 8 bytes each (9-byte buffers, terminated; no folder gives an
// empty one); 0, or 2 when a part is too long or empty.
int PrgParseVarName(const char* text, int length, char* folder, char* name);

// Runs a user function or program named folder\name with the stored argument
// list in buffer, which receives the value (PrgCallUserProgram).
int PrgCallFunction(const char* folder, const char* name, uint8_t* argumentList);

// The graph and sequence applications' notification of their open editors
// (flag 0: data they show may have changed); installed by those applications.
using PrgAppNotifyEditorsHook = void (*)(int flag);
PrgAppNotifyEditorsHook PrgSetAppNotifyEditors(PrgAppNotifyEditorsHook hook);
// Clears the engine's editor-refresh flag and tells the open editors.
void PrgNotifyEditors();

// Installs the services into the engine's hooks: the three above, the
// statement run of command text (PrgEvaluateStatements), PrgNotifyEditors,
// the pixel and point tests (PrgPixelTest, PrgPointTest), and the set-up
// dialogs and Default Setup of the application views (PrgInstallSetupDialogs).
void PrgInstallEngineServices();
