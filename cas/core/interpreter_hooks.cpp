// The program interpreter's services, through the hooks it installs.
#include "cas/core/interpreter_hooks.h"

#include "cas/core/cas_error.h"
#include "cas/core/cas_globals.h"
#include "cas/core/app_text.h"
#include "cas/core/cas_settings.h"

#include <cstring>

// The pointers are stored as they come. A null one is allowed and puts its call back on the fixed
// fallback answer.
void CasSetInterpreterHooks(CasMapMcsErrorHook map, CasParseVarNameHook parse, CasCallFunctionHook call) {
  g_cas.hooks.mapMcsError = map;
  g_cas.hooks.parseVarName = parse;
  g_cas.hooks.callFunction = call;
}

int CasInterpreterMapMcsError(int storeCode) {
  // With no hook the store code is ignored, so all store failures read alike.
  return g_cas.hooks.mapMcsError ? g_cas.hooks.mapMcsError(storeCode) : kCasMemory;
}

int CasInterpreterParseVarName(const char* text, int length, char* folder, char* name) {
  return g_cas.hooks.parseVarName ? g_cas.hooks.parseVarName(text, length, folder, name) : kCasSyntax;
}

int CasInterpreterCallFunction(const char* folder, const char* name, uint8_t* argumentList) {
  return g_cas.hooks.callFunction ? g_cas.hooks.callFunction(folder, name, argumentList) : kCasWrongType;
}

void CasSetStatementHooks(CasEvaluateStatementsHook evaluate, CasNotifyEditorsHook notify) {
  g_cas.hooks.evaluateStatements = evaluate;
  g_cas.hooks.notifyEditors = notify;
}

int CasInterpreterEvaluateStatements(const char** position, uint8_t* result) {
  // An installed hook moves the position itself, so this path returns before the fallback's own
  // advance.
  if (g_cas.hooks.evaluateStatements) return g_cas.hooks.evaluateStatements(position, result);
  // The text must be evaluated before the position moves. The advance to the terminator then
  // happens even when code reports a failure, so the whole text counts as used.
  const int code = CasApiEvalTextMain(*position, result);
  *position += std::strlen(*position);
  return code;
}

void CasInterpreterNotifyEditors() {
  if (g_cas.hooks.notifyEditors)
    g_cas.hooks.notifyEditors();
  else
    CasSetEditorRefreshFlag(0);
}
