// The program interpreter's services, through the hooks it installs.
#include "cas/core/interpreter_hooks.h"

#include "cas/core/cas_error.h"
#include "cas/core/cas_globals.h"

void CasSetInterpreterHooks(CasMapMcsErrorHook map, CasParseVarNameHook parse, CasCallFunctionHook call) {
  g_cas.hooks.mapMcsError = map;
  g_cas.hooks.parseVarName = parse;
  g_cas.hooks.callFunction = call;
}

int CasInterpreterMapMcsError(int storeCode) {
  return g_cas.hooks.mapMcsError ? g_cas.hooks.mapMcsError(storeCode) : kCasMemory;
}

int CasInterpreterParseVarName(const char* text, int length, char* folder, char* name) {
  return g_cas.hooks.parseVarName ? g_cas.hooks.parseVarName(text, length, folder, name) : kCasSyntax;
}

int CasInterpreterCallFunction(const char* folder, const char* name, uint8_t* argumentList) {
  return g_cas.hooks.callFunction ? g_cas.hooks.callFunction(folder, name, argumentList) : kCasWrongType;
}
