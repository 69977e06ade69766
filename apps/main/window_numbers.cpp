// The window-number table as data.
#include "apps/main/window_numbers.h"

#include "storage/messages.h"

namespace {

// Short names for the opener bits, which keep each table row on one line; a row may combine them,
// as kA | kC does.
constexpr uint8_t kA = kAppOpenedByOpenWindow;
constexpr uint8_t kC = kAppOpenedByMainButton;
constexpr uint8_t kOwn = kAppOpenedByOwner;
constexpr uint8_t kNone = kAppOpenedByNone;

// The number is the key, since class names repeat: GeoWindow stands at 206 and 219, SprdWindow at
// 228 and 237. Rows with an empty class name still count as named numbers and are found by the
// search.
constexpr AppWindowNumberInfo kNumbers[] = {
    {201, 0, "", kNone},
    {203, 1, "HistoryWindow", kA},
    {204, 19, "GraphWindow", kA | kC},
    {205, 21, "TableWindow", kA | kC},
    {206, 9, "GeoWindow", kA | kC},
    {207, 20, "Graph3DWindow", kA | kC},
    {208, 22, "GraphEditorWindow", kA | kC},
    {209, 23, "Graph3DEditorWindow", kA | kC},
    {210, 24, "SequenceEditorWindow", kA | kC},
    {211, 25, "ConicsEditorWindow", kA | kC},
    {212, 26, "StatEditorWindow", kA | kC},
    {213, 27, "", kNone},
    {214, 28, "", kNone},
    {215, 29, "ProgramOutputWindow", kOwn},
    {216, 30, "SequenceRunWindow", kA},
    {217, 7, "NumSolveWindow", kA | kC},
    {218, 262, "SummaryTableWindow", kA},
    {219, -1, "GeoWindow", kOwn},
    {220, 10, "", kNone},
    {221, 31, "", kNone},
    // A conics graph is a GraphWindow in mode 3001 and carries 204: 222 is only an argument.
    {222, 33, "ConicsGraphWindow", kA | kC},
    {225, 1362, "", kNone},
    {226, 34, "TextFileWindow", kOwn},
    {227, 1513, "SprdGraphWindow", kOwn},
    {228, 1416, "SprdWindow", kA | kC},
    {229, 1514, "SprdCellViewWindow", kOwn},
    {230, 1409, "VerifyWindow", kA | kC},
    {231, -1, "ProbWindow", kA | kC},
    // Accepted by AppOpenWindow, never constructed.
    {232, -1, "", kA},
    {235, -1, "DiffEqEditorWindow", kA | kC},
    {236, -1, "FinWindow", kA | kC},
    {237, -1, "SprdWindow", kOwn},
    {239, -1, "DiffEqGraphWindow", kA | kC},
    {241, -1, "StatCalcView", kA},
    {242, -1, "StatWizardWindow", kA},
};

}  // namespace

const AppWindowNumberInfo* AppWindowNumbers(int* count) {
  if (count) *count = static_cast<int>(sizeof kNumbers / sizeof kNumbers[0]);
  return kNumbers;
}

// Numbers in the gaps, such as 202 or 223, match no row and give null, even though they lie
// between the first and last window numbers.
const AppWindowNumberInfo* AppWindowNumberFind(int number) {
  for (const AppWindowNumberInfo& row : kNumbers)
    if (row.number == number) return &row;
  return nullptr;
}

const char* AppWindowName(int number) {
  const AppWindowNumberInfo* row = AppWindowNumberFind(number);
  // The sign is tested before the lookup so that -1 is never used as a message number: 231 has a
  // row but gives "". A null text also becomes "", so the caller always gets a string.
  if (!row || row->nameMessage < 0) return "";
  const char* text = MsgGetText(row->nameMessage);
  return text ? text : "";
}

int AppWindowChangeBit(int number) {
  // The mask does the modulo: 201 gives 256 and so bit 0, 242 gives 297 and so bit 41, while 200
  // gives 255 and is refused. The window range itself is not checked, so 10 would give 65.
  const int bit = (number + 55) & 0xFF;
  return bit >= 128 ? -1 : bit;
}
