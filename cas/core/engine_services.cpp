// The lower-layer services of the engine core: decimal backend number, message
// texts and break polls, each kept behind one function so it changes in one place.
#include "cas/core/engine_services.h"

namespace {

// The decimal layer has no backend selection yet; 1 is its own routines.
int g_backend = 1;

int PollNone() { return 0; }
CasBreakPoll g_pendingPoll = PollNone;
CasBreakPoll g_secondPoll = PollNone;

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

int CasDecimalBackend() { return g_backend; }

int CasSelectDecimalBackend(int backend) {
  const int previous = g_backend;
  g_backend = backend;
  return previous;
}

const char* CasMessageText(int message) {
  for (const MessageRow& row : kMessages)
    if (row.number == message) return row.text;
  return "";
}

void CasSetBreakPolls(CasBreakPoll pending, CasBreakPoll second) {
  g_pendingPoll = pending ? pending : PollNone;
  g_secondPoll = second ? second : PollNone;
}

int CasPollPendingBreak() { return g_pendingPoll(); }
int CasPollSecondBreak() { return g_secondPoll(); }
