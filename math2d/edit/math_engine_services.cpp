// The engine table of the two-dimensional mathematics and its stand-ins.
#include "math2d/edit/math_engine_services.h"

#include "ui/mb_string.h"

namespace {

// Callers test the returned reference; ReparsePiecewise, for example, keeps its original node when
// it gets this null one.
NodeRef NoTree(const MbString&, bool, bool, bool, int32_t* errorInfo, int32_t* code) {
  if (errorInfo) *errorInfo = 0;
  if (code) *code = 2;
  return NodeRef();
}
int Unchanged(MbString*) { return 0; }
int Zero() { return 0; }
void Ignore(int) {}
void Nothing() {}
// The 0 makes MathEntryBox::Evaluate skip its work text message.
int NoText(char* buffer) {
  if (buffer) buffer[0] = '\0';
  return 0;
}
void NoErrorText(char* buffer, int capacity, int) {
  if (buffer && capacity > 0) buffer[0] = '\0';
}
int NotStored(const char*) { return 2; }
UiObject* NoControl(const UiRect&, int16_t) { return nullptr; }

// Every missing entry filled with its stand-in.
MathEngineServices Complete(MathEngineServices s) {
  if (!s.CasEvaluateToMathNode) s.CasEvaluateToMathNode = NoTree;
  if (!s.CasReformatStringInPlace) s.CasReformatStringInPlace = Unchanged;
  if (!s.CasGetDecimalMode) s.CasGetDecimalMode = Zero;
  if (!s.CasSetDecimalMode) s.CasSetDecimalMode = Ignore;
  if (!s.CasAssistSwitchOn) s.CasAssistSwitchOn = Nothing;
  if (!s.CasAssistSwitchOff) s.CasAssistSwitchOff = Nothing;
  if (!s.CasSetWorkVar) s.CasSetWorkVar = Ignore;
  if (!s.CasTakeWorkText) s.CasTakeWorkText = NoText;
  if (!s.CasErrorText) s.CasErrorText = NoErrorText;
  if (!s.CasStoreAnswerText) s.CasStoreAnswerText = NotStored;
  if (!s.CasMoreSolutionsFlag) s.CasMoreSolutionsFlag = Zero;
  if (!s.CasSetMoreSolutionsFlag) s.CasSetMoreSolutionsFlag = Ignore;
  if (!s.MakeMathResultControl) s.MakeMathResultControl = NoControl;
  return s;
}

// g_installed keeps the table exactly as given, null entries included, so that the value
// MathSetEngineServices returns can be installed again unchanged. g_effective is the filled-in
// copy that callers use.
MathEngineServices g_installed;
MathEngineServices g_effective = Complete({});

}  // namespace

MathEngineServices MathSetEngineServices(const MathEngineServices& services) {
  const MathEngineServices previous = g_installed;
  g_installed = services;
  g_effective = Complete(services);
  return previous;
}

// The reference stays bound to one object, and a later MathSetEngineServices changes the entries
// behind it. Code that holds it across an installation sees the new table.
const MathEngineServices& MathEngine() { return g_effective; }
