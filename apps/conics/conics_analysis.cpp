// ConicsAnalyse: the conic G-Solve's start, keys and compute steps; the intercepts and the Cal
// values are solved by the engine from command text, every other feature comes from the
// closed formulas of conic_features.cpp.
#include "apps/conics/conics_analysis.h"

#include <string>

#include "apps/conics/conic_features.h"
#include "apps/graph/entry_text.h"
#include "apps/graph/graph_conic.h"
#include "apps/graph/graph_function.h"
#include "apps/graph/graph_plotter.h"
#include "apps/graph/graph_trace.h"
#include "apps/graph/graph_window.h"
#include "apps/graph/value_dialogs.h"
#include "cas/applayer/graph_support.h"
#include "cas/core/cas_settings.h"
#include "cas/core/expr_handle.h"
#include "storage/messages.h"
#include "storage/sys_services.h"
#include "ui/mb_string.h"
#include "ui/ui_message.h"
#include "storage/sys_busy_scope.h"

namespace {

constexpr int kShown = 0;
constexpr int kFailed = 1;
constexpr int kLeave = 2;
// Stays inside this file: SolvePoint returns it, Compute passes it to SysShowError as the message
// number, and ConicsAnalyse then reports kLeave.
constexpr int kNotFound = 21;

constexpr int kKeyEsc = 27;
constexpr int kKeyRefresh = 602;
constexpr int kKeyLeft = 608;
constexpr int kKeyRight = 609;

constexpr int kYIntercept = 3063;
constexpr int kYCal = 3066;
constexpr int kXCal = 3067;
constexpr int kXIntercept = 3077;

constexpr uint32_t kLineOfX = 0x108;
constexpr uint32_t kLineOfY = 0x208;

// x and y held symbolic for the time of a scope, the names released after.
class HeldXY {
 public:
  // Holding and releasing are tied to construction and destruction, so each early return inside a
  // scope still releases the names. Copying is deleted because a copy would release them a second
  // time.
  HeldXY() { CasHoldXY(); }
  ~HeldXY() { CasReleaseNames(); }
  HeldXY(const HeldXY&) = delete;
  HeldXY& operator=(const HeldXY&) = delete;
};

// The engine prints the number itself, so the text can be put straight back into a command for the
// same engine.
std::string NumberText(const DecimalNumber& value) {
  const MbString text = ExprHandle(value).ToText();
  return text.Text() ? text.Text() : "";
}

// The pixel of the record's result and its off-screen bits.
void PlaceResult(GraphPlotter* p, GraphTraceState* t) {
  // The bitwise | runs both conversions. With || an off-screen column would skip YToRow and leave
  // the row of an earlier result in cursorRow.
  const PixelStatus status = p->XToColumn(&t->cursorColumn, t->x) | p->YToRow(&t->cursorRow, t->y);
  t->cursorHidden = status != 0 ? 1 : 0;
}

// The intercepts and Cal values: the solved point into out, or 21 (nothing found) or 2 (a
// cancelled value entry).
int SolvePoint(GraphPlotter* p, GraphTraceState* t, const GraphFunction& f, bool fresh, ConicFeatureResult* out) {
  const int command = t->command;
  DecimalNumber value{};
  if (command == kYCal || command == kXCal) {
    // The value is asked for once, when the command starts, and kept in t->target. The left and
    // right keys come back with fresh false and reuse it, so stepping between two points does not
    // open the dialog again.
    if (fresh) {
      auto* dialog = new ValueDialog(MsgGetText(86), MsgGetText(command == kYCal ? 157 : 158), &value, 0);
      if (GraphRunDialog(dialog) != ValueDialog::kOkId) return kLeave;
      t->target = value;
    } else {
      value = t->target;
    }
  }
  const std::string equation = f.name ? f.name : "";
  const bool forY = command == kYIntercept || command == kYCal;
  // The known coordinate becomes the condition and the other one the unknown. For x^2+y^2=4 the
  // y-intercept command sends approx(solve(x^2+y^2=4|x=0,y)), and an x Cal value of 1 sends
  // approx(solve(x^2+y^2=4|y=1,x)).
  std::string text = "approx(solve(" + equation + "|";
  text += forY ? "x=" : "y=";
  text += command == kYIntercept || command == kXIntercept ? std::string("0") : NumberText(value);
  text += forY ? ",y))" : ",x))";
  std::string solutions;
  {
    // The block bounds how long x and y stay held. The answer is copied into solutions before the
    // block ends, and an error at either step leaves solutions empty, which ends as kNotFound
    // below.
    CasSetAppCall(1);
    HeldXY held;
    int code = 0;
    const ExprHandle h(MbString(text.c_str()), &code, 1, 0, 0);
    if (code == 0) {
      const MbString shown = h.ToText(&code);
      if (code == 0 && shown.Text()) solutions = shown.Text();
    }
    CasSetAppCall(0);
  }
  const std::string first = ConicListElement(solutions, 0);
  const std::string second = ConicListElement(solutions, 1);
  // Elements have the form y=2, so the first two characters are cut off and only 2 is evaluated.
  // An element of two characters or fewer has no value after the sign.
  const auto valueOf = [](const std::string& element) {
    int code = 0;
    return ExprHandle(MbString(element.size() > 2 ? element.substr(2).c_str() : ""), &code, 1, 0, 0);
  };
  // Only the first two elements are looked at, which is enough because a proper conic meets a
  // horizontal or vertical line in at most two points.
  t->candidateCount = second.empty() ? 1 : 2;
  if (first.size() <= 2) return kNotFound;
  // When there are two solutions, the first must evaluate to a finite number before either is
  // offered; otherwise the command ends as not found.
  if (t->candidateCount == 2) {
    const DecimalNumber v = valueOf(first).GetNumber();
    if (BcdClassify(&v) != kDecimalFinite) return kNotFound;
  }
  // Every step solves again, so the index is brought back into the range of the count just found
  // before it selects an element.
  if (t->candidateIndex >= t->candidateCount) t->candidateIndex = 0;
  const std::string& chosen = t->candidateIndex == 0 ? first : second;
  out->count = t->candidateCount;
  const ExprHandle solved = valueOf(chosen);
  // An intercept gets an exact 0 as its given coordinate, while a Cal command gets the entered
  // number. The two lines below then put given and solved on the axes that forY selects.
  const ExprHandle given = command == kYIntercept || command == kXIntercept ? ExprHandle(0) : ExprHandle(value);
  out->x = forY ? given : solved;
  out->y = forY ? solved : given;
  static_cast<void>(p);
  return 0;
}

// The lines of a result drawn over the graph, and the hyperbola's central rectangle.
void DrawLines(GraphPlotter* p, const ConicFeatureResult& r) {
  for (const ConicLine& line : r.lines) {
    MbString tokens;
    int error = 0;
    TokenTextString(&tokens, MbString(line.right.c_str()), &error);
    // A right-hand side that cannot be turned into tokens is skipped, and the remaining lines are
    // still drawn.
    if (error != 0 || tokens.IsEmpty()) continue;
    p->DrawFunctionCommand(tokens.Text(), line.ofY ? kLineOfY : kLineOfX, 1);
  }
  if (r.sides.empty()) return;
  // Paired with the LoadViewWindow call at the end. The pixel conversions and the side drawing
  // both belong between the two calls, so an early return added here would have to make the second
  // call too.
  p->LoadViewWindow(nullptr, 1);
  struct Pixels {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    PixelStatus status = 0;
  };
  Pixels pixels[4];
  // Two passes are needed: with allOrNone the first side may be drawn only once the corners of all
  // sides have been converted. If one of four sides has an end off screen, none is drawn; without
  // allOrNone the other three still are.
  PixelStatus any = 0;
  for (size_t i = 0; i < r.sides.size() && i < 4; ++i) {
    const ConicSide& s = r.sides[i];
    Pixels& px = pixels[i];
    px.status = p->XToColumn(&px.x1, s.x1) | p->YToRow(&px.y1, s.y1) | p->XToColumn(&px.x2, s.x2) |
                p->YToRow(&px.y2, s.y2);
    any |= px.status;
  }
  for (size_t i = 0; i < r.sides.size() && i < 4; ++i) {
    if (r.allOrNone ? any != 0 : pixels[i].status != 0) continue;
    p->DrawLine(pixels[i].x1, pixels[i].y1, pixels[i].x2, pixels[i].y2, r.sides[i].style);
  }
  p->LoadViewWindow(nullptr, 0);
}

// Steps 1 to 7 for the record's command and current result.
int Compute(GraphPlotter* p, bool fresh) {
  // Runs for a new command and again for each left or right key. Nothing is cached between runs
  // except the entered value and the candidate index in the trace record.
  GraphTraceState* t = p->trace;
  const GraphFunction* f = p->Function(t->functionIndex);
  if (!f) return kLeave;
  const SysBusyScope busy;
  ConicFeatureResult result;
  const int command = t->command;
  if (command == kYIntercept || command == kYCal || command == kXCal || command == kXIntercept) {
    const int code = SolvePoint(p, t, *f, fresh, &result);
    if (code == kLeave) return kLeave;
    if (code != 0) {
      SysShowError(code, 0);
      return kLeave;
    }
  } else {
    ConicTerms terms;
    {
      // The hold covers both calls, since the features are built from the terms. It ends before
      // any drawing, while result lives on outside the block.
      const HeldXY held;
      const int code = ConicTermsOf(f->name, f->conicKind, &terms);
      if (code != 0) {
        SysShowError(code, 0);
        return kFailed;
      }
      // The formulas of a kind that has none for the command leave no result (the menu never
      // offers it).
      if (ConicFeature(terms, command, t->candidateIndex, &result) != 0) return kLeave;
    }
  }
  t->functionFlags = f->flags;
  t->readoutKind = f->readoutKind;
  t->derivativesOn = 0;
  // A count of 0 marks a value or a set of lines: the y coordinate, the trace variables and the
  // cursor are skipped here, and the arrow and refresh keys do nothing afterwards.
  t->candidateCount = result.count;
  t->x = result.x.IsEmpty() ? DecimalNumber{} : result.x.GetNumber();
  if (result.count != 0) {
    t->y = result.y.GetNumber();
    PlaceResult(p, t);
    GraphWriteTraceVariable(kTraceVarX, t->x);
    GraphWriteTraceVariable(kTraceVarY, t->y);
  }
  DrawLines(p, result);
  // The readout fields are created on the first run only; later runs reuse them. The trace record
  // must be filled in before this point, because the fields and the result display are given it.
  if (fresh) p->CreateReadoutFields(*t);
  p->ShowAnalysisResult(*t, result.text.empty() ? nullptr : result.text.c_str());
  if (result.count != 0) p->PlaceTraceCursor(0);
  return kShown;
}

}  // namespace

int ConicsAnalyse(GraphPlotter* plotter, int command, const UiMessage* message) {
  if (!plotter) return kLeave;
  if (command != 0) {
    const int index = GraphFirstConicIndex(plotter);
    // The new command replaces the whole record, so no target, index or coordinates carry over
    // from an earlier analysis.
    delete plotter->trace;
    plotter->trace = new GraphTraceState;
    GraphTraceState* t = plotter->trace;
    t->command = command;
    t->candidateCount = 1;
    t->candidateIndex = 0;
    t->functionIndex = t->analysisFunction = index < 0 ? 0 : index;
    // Without a conic there is nothing to analyse; the menu offers no entry then.
    if (index < 0) return kLeave;
    return Compute(plotter, true);
  }
  GraphTraceState* t = plotter->trace;
  if (!t || !message) return kLeave;
  switch (message->data) {
    case kKeyEsc:
      if (plotter->owner) plotter->owner->SetEditText("");
      return kLeave;
    case kKeyRefresh:
      // Recomputes the pixel from the stored coordinates without solving again, so the cursor
      // follows the current window settings.
      if (t->candidateCount != 0) {
        PlaceResult(plotter, t);
        plotter->PlaceTraceCursor(0);
      }
      return kShown;
    case kKeyLeft:
    case kKeyRight:
      // Without this return a left key at index 0 would store -1, as the wrap below uses
      // candidateCount - 1.
      if (t->candidateCount == 0) return kShown;
      // The index wraps at both ends: with two points, left from 0 gives 1 and right from 1 gives
      // 0.
      if (message->data == kKeyLeft) t->candidateIndex = t->candidateIndex == 0 ? t->candidateCount - 1 : t->candidateIndex - 1;
      else t->candidateIndex = t->candidateIndex + 1 >= t->candidateCount ? 0 : t->candidateIndex + 1;
      return Compute(plotter, false);
    default:
      return kShown;
  }
}
