// The choice of the graph an analysis command works on: the qualifying graphs that show a
// point on the canvas, a unique one taken at once, otherwise the user steps between them with
// up and down and chooses with Enter (two of them for Intersect).
#include "apps/graph/graph_function.h"
#include "apps/graph/graph_plotter.h"
#include "apps/graph/graph_trace.h"
#include "apps/graph/graph_window.h"
#include "storage/sys_services.h"
#include "ui/ui_message.h"

namespace {

constexpr int kKeyEnter = 13;
constexpr int kKeyEsc = 27;
constexpr int kKeyRefresh = 602;
constexpr int kKeyUp = 606;
constexpr int kKeyDown = 607;
constexpr int kIntersect = 3064;
constexpr int kIntersectSecond = 3065;

// Every strand of every function: the bound of one round through the list.
int StrandCount(const GraphPlotter* p) {
  int n = 0;
  for (int i = 0; i < p->functionCount; ++i) n += p->Function(i)->Strands();
  return n;
}

// From the traced position, steps (key) to the next eligible strand with a point on the
// canvas and puts the cursor there: 0 found, 1 none in a whole round, 2 after an error box.
int NextVisible(GraphPlotter* p, int key, bool includeCurrent) {
  GraphTraceState* t = p->trace;
  const int round = StrandCount(p) + 1;
  for (int k = 0; k < round; ++k) {
    if (k > 0 || !includeCurrent) p->StepEligibleFunction(key);
    if (!p->IsEligible(t->functionIndex)) continue;
    PixelStatus status = 0;
    const int found = p->FindFirstVisiblePoint(&t->cursorColumn, &t->cursorRow, &status, t->functionIndex, t->strand);
    if (found < 0) return 2;
    if (found == 0 && status == 0) {
      t->cursorHidden = 0;
      GraphWriteTraceVariable(kTraceVarX, t->x);
      GraphWriteTraceVariable(kTraceVarY, t->y);
      return 0;
    }
  }
  return 1;
}

bool SamePosition(const GraphTraceState* t, int index, int strand) {
  return t->functionIndex == index && t->strand == strand;
}

void ShowChoice(GraphPlotter* p) {
  GraphTraceState* t = p->trace;
  if (p->format & kFormatFunction) p->ShowFormula(t->functionIndex);
  if (t->command == kIntersectSecond) {
    p->PlacePointer();
  }
  p->PlaceTraceCursor(0);
}

}  // namespace

int GraphPlotter::SelectAnalysisGraphs() {
  if (!trace) return 1;
  int first = 0, found = 0;
  if (FirstEligibleFunction(&first, &found) != 0) return 1;
  trace->functionIndex = first;
  trace->strand = 1;
  int code = NextVisible(this, kKeyDown, true);
  if (code != 0) return code;
  const int chosen = trace->functionIndex, chosenStrand = trace->strand;
  trace->analysisFunction = chosen;
  trace->analysisStrand = chosenStrand;
  const DecimalNumber x = trace->x, y = trace->y;
  const int32_t column = trace->cursorColumn, row = trace->cursorRow;
  if (trace->command == kIntersect) {
    if ((code = NextVisible(this, kKeyDown, false)) != 0) return code;
    if (SamePosition(trace, chosen, chosenStrand)) return 1;
    trace->secondFunction = trace->functionIndex;
    trace->secondStrand = trace->strand;
  }
  if ((code = NextVisible(this, kKeyDown, false)) != 0) return code;
  if (SamePosition(trace, chosen, chosenStrand)) return 5;
  // More than one: the cursor goes back to the first and the user chooses.
  trace->functionIndex = chosen;
  trace->strand = chosenStrand;
  trace->x = x;
  trace->y = y;
  trace->cursorColumn = column;
  trace->cursorRow = row;
  GraphWriteTraceVariable(kTraceVarX, x);
  GraphWriteTraceVariable(kTraceVarY, y);
  ShowCommandTitle(trace->command);
  ShowChoice(this);
  return 0;
}

int GraphPlotter::SelectionHandleKey(const UiMessage& m) {
  if (!trace) return 2;
  GraphTraceState* t = trace;
  switch (m.data) {
    case kKeyUp:
    case kKeyDown: {
      const int code = NextVisible(this, m.data, false);
      if (code == 2) return 2;
      ShowChoice(this);
      return 0;
    }
    case kKeyEnter:
      if (t->command == kIntersect) {
        t->analysisFunction = t->functionIndex;
        t->analysisStrand = t->strand;
        t->command = kIntersectSecond;
        t->pointerColumn = t->cursorColumn;
        t->pointerRow = t->cursorRow;
        if (NextVisible(this, kKeyDown, false) == 2) return 2;
        ShowChoice(this);
        return 0;
      }
      if (t->command == kIntersectSecond) {
        if (SamePosition(t, t->analysisFunction, t->analysisStrand)) {
          if (NextVisible(this, kKeyDown, false) == 2) return 2;
          ShowChoice(this);
          return 0;
        }
        t->secondFunction = t->functionIndex;
        t->secondStrand = t->strand;
        t->command = kIntersect;
        RemoveReadouts();
        return 5;
      }
      t->analysisFunction = t->functionIndex;
      t->analysisStrand = t->strand;
      RemoveReadouts();
      return 5;
    case kKeyEsc:
      if (owner) owner->SetEditText("");
      return 2;
    case kKeyRefresh:
      ShowChoice(this);
      return 0;
    default:
      return 0;
  }
}
