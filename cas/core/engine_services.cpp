// The lower-layer services of the engine core: decimal backend number, message
// texts and break polls, each kept behind one function so it changes in one place.
#include "cas/core/engine_services.h"

#include "cas/core/cas_globals.h"

namespace {

struct MessageRow {
  int number;
  const char* text;
};

// English texts of the messages the engine shows. Replaced by the store's
// message lookup (MsgGetText) once its tables are in.
constexpr MessageRow kMessages[] = {
    {341, "ERROR:"},
    {342, "Overflow"},
    {343, "Division by 0"},
    {344, "No Solution"},
    {345, "Invalid Syntax"},
    {346, "Incorrect Number of Arguments"},
    {347, "Wrong Argument Type"},
    {348, "Incorrect Argument"},
    {349, "Domain"},
    {350, "Dependent Value"},
    {351, "Invalid Dimension"},
    {352, "Non-Real in Calc"},
    {353, "Insufficient Memory"},
    {370, "Not Found"},
    {376, "Break"},
    {387, "Undefined Variable"},
    {415, "Exception Error Occurred."},
    {454, "Can't Solve!"},
    {457, "Timed out.\rThe end condition was not satisfied."},
};

}  // namespace

int CasDecimalBackend() { return g_cas.decimalBackend; }

int CasSelectDecimalBackend(int backend) {
  const int previous = g_cas.decimalBackend;
  g_cas.decimalBackend = backend;
  return previous;
}

const char* CasMessageText(int message) {
  for (const MessageRow& row : kMessages)
    if (row.number == message) return row.text;
  return "";
}

void CasSetBreakPolls(CasBreakPoll pending, CasBreakPoll second) {
  g_cas.hooks.pendingBreak = pending;
  g_cas.hooks.secondBreak = second;
}

int CasPollPendingBreak() { return g_cas.hooks.pendingBreak ? g_cas.hooks.pendingBreak() : 0; }
int CasPollSecondBreak() { return g_cas.hooks.secondBreak ? g_cas.hooks.secondBreak() : 0; }
