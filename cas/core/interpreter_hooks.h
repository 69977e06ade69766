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

// Runs command text in run form at *position as statements (the position
// moves over what ran); the last statement's value stands in result (at
// least 35840 bytes) as a stored expression. 0, 106 when the text ended on a
// command, or the code that ended the run.
using CasEvaluateStatementsHook = int (*)(const char** position, uint8_t* result);
// Tells the open editors that data they show may have changed.
using CasNotifyEditorsHook = void (*)();

void CasSetStatementHooks(CasEvaluateStatementsHook evaluate, CasNotifyEditorsHook notify);

// Through the installed hooks. With no interpreter the text is evaluated as
// one expression of Main's command line; with no notifier the editor-refresh
// flag is only cleared.
int CasInterpreterEvaluateStatements(const char** position, uint8_t* result);
void CasInterpreterNotifyEditors();
