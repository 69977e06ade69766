// The program interpreter's services that the engine calls. The interpreter
// sits above the engine, so it installs them at start-up; with nothing
// installed each call gives the answer of an interpreter that is not there.
#pragma once

#include <cstdint>

using CasMapMcsErrorHook = int (*)(int storeCode);
// Splits a variable reference of length bytes into folder and name (each 9
// bytes, terminated); 0 or an error code.
using CasParseVarNameHook = int (*)(const char* text, int length, char* folder, char* name);
// Runs a user function or program with a stored argument list, leaving the
// result in the buffer; 0 or an error code.
using CasCallFunctionHook = int (*)(const char* folder, const char* name, uint8_t* argumentList);

void CasSetInterpreterHooks(CasMapMcsErrorHook map, CasParseVarNameHook parse, CasCallFunctionHook call);

// Through the installed hooks; with none: 4, 2 and 43.
int CasInterpreterMapMcsError(int storeCode);
int CasInterpreterParseVarName(const char* text, int length, char* folder, char* name);
int CasInterpreterCallFunction(const char* folder, const char* name, uint8_t* argumentList);
