// G-Solve: the analyses of the graph window's drawn graphs. A command makes a new trace state
// and chooses the graph; the first result is computed and shown with the cursor, the left and
// right keys step to the neighbouring results. Root, Max, Min, Intersect and x-Cal search the
// graph's values; fMax, fMin, Inflection and the integrals ask the algebra engine through
// command text.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "apps/graph/entry_text.h"
#include "apps/graph/graph_function.h"
#include "apps/graph/graph_plotter.h"
#include "apps/graph/graph_trace.h"
#include "apps/graph/graph_window.h"
#include "apps/graph/plot_decimal.h"
#include "apps/graph/summary_points.h"
#include "apps/graph/value_dialogs.h"
#include "cas/applayer/graph_support.h"
#include "cas/core/numeric_services.h"
#include "storage/messages.h"
#include "storage/sys_services.h"
#include "ui/ui_message.h"

namespace {

// Finds the points and areas the G-Solve commands report and puts them on screen. RunAnalysis is
// entered twice: with a command it builds the trace state and starts the choice of graph, with 0
// it works on the chosen graph. ComputeResult then picks a search by command, turns its answer
// into a point, and PlaceResult shows it; arrow keys come back through AnalysisHandleKey to the
// same ComputeResult. The trace state carries the search position, target and candidate list from
// one key to the next. The integrals instead go through a trace for their bounds and end in
// ShadeAndIntegrate.
constexpr int kBreak = 1;
// This and the next value tell the caller to end the analysis, while the searches return error
// numbers in the same int type. RunAnalysis and AnalysisHandleKey turn a search's code into one of
// these before they return.
constexpr int kLeave = 2;
constexpr int kLeaveDropped = 3;
constexpr int kDone = 5;
constexpr int kDomain = 16;
constexpr int kNoSolution = 18;
constexpr int kNotFound = 21;
constexpr int kCantSolve = 27;
// Negative, so it cannot coincide with an error number; callers use it to tell a dismissed dialog,
// which shows no error box, from a failed search.
constexpr int kCancelled = -1;
constexpr int kKeyEnter = 13;
constexpr int kKeyEsc = 27;
constexpr int kKeyRefresh = 602;
constexpr int kKeyLeft = 608;
constexpr int kKeyRight = 609;
constexpr int kRoot = 3060;
constexpr int kMax = 3061;
constexpr int kMin = 3062;
constexpr int kYIntercept = 3063;
constexpr int kIntersect = 3064;
constexpr int kYCal = 3066;
constexpr int kXCal = 3067;
constexpr int kIntegral = 3069;
constexpr int kInflection = 3072;
constexpr int kVolume = 3074;
constexpr int kFMax = 3205;
constexpr int kFMin = 3206;
constexpr int kMsgEnterValue = 86;
constexpr int kMsgXValue = 157;
constexpr int kMsgYValue = 158;
constexpr int kMsgIntegral = 667;
constexpr int kMsgVolume = 668;
constexpr int kMsgRValue = 775;
constexpr int kMsgThetaValue = 776;
constexpr int kMsgTValue = 777;
constexpr int kMsgLower = 866;
constexpr int kMsgUpper = 867;
constexpr int kBoundDigits = 6;
constexpr int kScreenMargin = 5;
constexpr int kAskLimit = 1000;
// The start moves past an answer by half columns, at most across the whole view.
constexpr int kStartSteps = 2000;

bool IsVolume(int command) { return command >= kVolume && command <= kVolume + 2; }

// Asks one value in "Enter Value" until it lies in [low, high] (error box 16 between tries):
// false on Cancel.
bool AskValue(int prompt, const DecimalNumber& low, const DecimalNumber& high, DecimalNumber* value) {
  for (int tries = 0; tries < kAskLimit; ++tries) {
    // The dialog edits a copy. A cancelled or rejected entry leaves the caller's value as it was,
    // and the next try starts from that value again.
    DecimalNumber v = *value;
    if (GraphRunDialog(new ValueDialog(MsgGetText(kMsgEnterValue), MsgGetText(prompt), &v, 0)) != ValueDialog::kOkId)
      return false;
    // Both ends are allowed: with the range [0, 5] the entries 0 and 5 pass, and 5.1 brings up the
    // error box.
    if (!PlotLess(v, low) && !PlotLess(high, v) && PlotFinite(v)) {
      *value = v;
      return true;
    }
    SysShowError(kDomain, 0);
  }
  // Running out of tries counts as a cancel, so the loop ends even if every entry is out of range.
  return false;
}

// The value of the engine's result text (a number, or an expression it approximates).
int ValueOfText(const std::string& text, DecimalNumber* out) {
  // Empty text is answered here and never reaches the evaluator; other failures keep the
  // evaluator's own code.
  if (text.empty()) return kNotFound;
  return EvalTextAtZeroCode(text.c_str(), out);
}

// The formula with the part before "|" wrapped: before + inner + ")" + the condition.
std::string WrapBeforeBar(const std::string& formula, const std::string& open, const std::string& close) {
  // The condition has to stay outside the wrapping, since it is not part of the value. With "-("
  // and ")", the formula x^2|x>0 becomes -(x^2)|x>0.
  const size_t bar = formula.find('|');
  if (bar == std::string::npos) return open + formula + close;
  return open + formula.substr(0, bar) + close + formula.substr(bar);
}

}  // namespace

// ---------------------------------------------------------------------------
// The command texts

std::string GraphExtremumCommandText(int command, const char* formula, const DecimalNumber& xmin,
                                     const DecimalNumber& xmax) {
  // Any command other than kFMax yields a minimum search. For a formula that reads x^2 and a view
  // from -3 to 3, kFMax gives approx(fmax(x^2,x,-3,3)).
  return std::string("approx(") + (command == kFMax ? "fmax(" : "fmin(") + GraphReadableFormula(formula) + ",x," +
         SummaryNumberText(xmin) + "," + SummaryNumberText(xmax) + "))";
}

std::string GraphIntegralCommandText(int command, const char* formula, const DecimalNumber& lower,
                                     const DecimalNumber& upper) {
  // The volume integrates the squared formula. Its head opens two parentheses: ")^2" closes the
  // inner one ahead of any condition, and the last ")" of the return line closes the outer one, as
  // it does for the plain integral.
  const std::string readable = GraphReadableFormula(formula);
  const std::string head = IsVolume(command) ? WrapBeforeBar(readable, "\xEE\x04*\xEE\x53((", ")^2")
                                             : "\xEE\x53(" + readable;
  return head + ",x," + SummaryNumberText(lower) + "," + SummaryNumberText(upper) + ",1/100000)";
}

// ---------------------------------------------------------------------------
// fMax and fMin

int GraphPlotter::FindExtremumByCommand(int command, int key, DecimalNumber* start, DecimalNumber* x) {
  const GraphFunction* f = trace ? Function(trace->analysisFunction) : nullptr;
  if (!f) return kNotFound;
  // Half a plot column is the search's grain. ComputeResult has recomputed the column width from
  // the current x range before it calls here.
  const DecimalNumber halfStep = PlotDiv(view.values[kVwXDot], PlotInt(2));
  // The start was left at or less than half a column beyond the last answer, so this moves it
  // strictly past. After a change of direction it also lands on the other side of that answer,
  // which is then not found again. The first search passes key 0 and starts at the edge itself.
  if (key == kKeyRight) *start = PlotAdd(*start, halfStep);
  if (key == kKeyLeft) *start = PlotSub(*start, halfStep);
  std::string result;
  CasHoldXY();
  const int code = SummaryEvaluate(GraphExtremumCommandText(command, f->text, view.values[kVwXMin],
                                                            view.values[kVwXMax]),
                                   &result);
  // Released before the code is looked at, so that no return below leaves the names held.
  CasReleaseNames();
  // Every failure, a break included, reads as nothing found.
  if (code != 0) return kNotFound;
  const std::vector<std::string> elements = SummaryListElements(result);
  std::vector<DecimalNumber> values;
  for (const std::string& e : elements) {
    // The engine lists the extreme value (MinValue= or MaxValue=) and then its positions x=.
    if (e.compare(0, 2, "x=") != 0) continue;
    const std::string second = e.substr(2);
    DecimalNumber v;
    // One position that is no finite number fails the whole search; a shortened list could make a
    // step skip an extremum without notice.
    if (ValueOfText(second, &v) != 0 || !PlotFinite(v)) return kNotFound;
    values.push_back(v);
  }
  if (values.empty()) return kNotFound;
  DecimalNumber answer = values.front();
  // A single position is the answer whatever the direction. With several, the scan relies on
  // ascending order: for -2, 0, 2 and a start of 0.05, the right key takes 2. If none lies that
  // way, the last one examined remains, so a step beyond the end repeats the outermost position.
  if (values.size() > 1) {
    if (key == kKeyLeft) {
      for (auto it = values.rbegin(); it != values.rend(); ++it) {
        answer = *it;
        if (!PlotLess(*start, answer)) break;
      }
    } else {
      for (const DecimalNumber& v : values) {
        answer = v;
        if (!PlotLess(answer, *start)) break;
      }
    }
  }
  // The next step searches beyond this answer, inside the view.
  const bool left = key == kKeyLeft;
  const DecimalNumber& bound = view.values[left ? kVwXMin : kVwXMax];
  const auto pastBound = [&]() { return left ? PlotLess(*start, bound) : PlotLess(bound, *start); };
  // The start advances in half columns until it reaches the answer. From -3 in steps of 0.05, an
  // answer of 0.02 leaves it at 0.05. The loop also ends past the view's edge, and the line after
  // it pulls the start back onto that edge.
  for (int k = 0; k < kStartSteps && !pastBound() && (left ? !PlotLess(*start, answer) : !PlotLess(answer, *start));
       ++k)
    *start = left ? PlotSub(*start, halfStep) : PlotAdd(*start, halfStep);
  if (pastBound()) *start = bound;
  *x = answer;
  return 0;
}

// ---------------------------------------------------------------------------
// Inflection

int GraphPlotter::FindInflection(int key, DecimalNumber* x, int first) {
  GraphTraceState* t = trace;
  const GraphFunction* f = t ? Function(t->analysisFunction) : nullptr;
  if (!f) return kNotFound;
  const std::string formula = GraphReadableFormula(f->text);
  // The engine work is done only for the first result. It leaves the candidate roots and the
  // second derivative in the trace state, and later keys only walk that list.
  if (first) {
    std::string second, solved, kept, count;
    CasHoldXY();
    int code = SummaryEvaluate("simplify(diff(" + formula + ",x,2))", &second);
    CasReleaseNames();
    if (code == kBreak) return kBreak;
    // A result still starting with "dif" is a derivative the engine returned unevaluated, which
    // cannot be solved.
    if (code != 0 || second.compare(0, 3, "dif") == 0) return kCantSolve;
    // Without x the second derivative is constant and has no sign change: x^2 gives 2, so there is
    // no inflection to look for.
    if (second.find('x') == std::string::npos) return kNotFound;
    // A plain calculation, so that the engine may fall back to the numeric root finders and
    // the flag tells that it did: as an application's call it would leave the equation
    // unsolved beside the exact roots, and inflections would be missed without a word.
    NumSolveClearUsedFlag();
    CasHoldXY();
    code = SummaryEvaluate("solve(" + second + ",x)", &solved, false);
    CasReleaseNames();
    if (code == kBreak) return kBreak;
    if (code == kNoSolution) return kNotFound;
    // The flag was cleared just before the solve, so a set flag belongs to this equation.
    // Numerically found roots may be incomplete, so they are refused and not shown as the full
    // set.
    if (code != 0 || NumSolveUsedFlag() != 0 || solved.compare(0, 3, "{x=") != 0) return kCantSolve;
    // Roots outside the view are dropped here, so the steps cannot lead to a point beyond the x
    // range.
    code = SummaryEvaluate("rangeAppoint(" + solved + "," + SummaryNumberText(view.values[kVwXMin]) + "," +
                               SummaryNumberText(view.values[kVwXMax]) + ")",
                           &kept);
    if (code == kBreak) return kBreak;
    if (code == kNoSolution || (code == 0 && kept.compare(0, 3, "{x=") != 0)) return kNotFound;
    if (code != 0) return code;
    code = SummaryEvaluate("dim(" + kept + ")", &count);
    if (code == kBreak) return kBreak;
    DecimalNumber n;
    int32_t total = 0;
    if (code != 0 || ValueOfText(count, &n) != 0 || BcdToInt(&n, &total) != 0) return kCantSolve;
    std::vector<std::string> values;
    for (int32_t i = 1; i <= total; ++i) {
      std::string one;
      const std::string index = std::to_string(i);
      code = SummaryEvaluate("subList(" + kept + "," + index + "," + index + ")", &one);
      if (code == kBreak) return kBreak;
      // The shortest usable piece is "{x=2}", five characters. The cut below drops "{x=" and the
      // closing brace, leaving "2". Pieces that fail or whose value itself begins with x are left
      // out, so the stored count can be smaller than total.
      if (code != 0 || one.size() < 5 || one.compare(0, 3, "{x=") != 0 || one[3] == 'x') continue;
      values.push_back(one.substr(3, one.size() - 4));
    }
    t->candidates = "{";
    for (size_t k = 0; k < values.size(); ++k) t->candidates += (k ? "," : "") + values[k];
    t->candidates += "}";
    t->candidateCount = static_cast<int32_t>(values.size());
    // One before the first entry, so that the first step to the right lands on index 0.
    t->candidateIndex = -1;
    t->secondDerivative = second;
  }
  const std::vector<std::string> candidates = SummaryListElements(t->candidates);
  const int count = static_cast<int>(candidates.size());
  const bool left = key == kKeyLeft;
  int index = t->candidateIndex;
  for (int guard = 0; guard <= count; ++guard) {
    if (SysPendingInterrupt() != 0) return kBreak;
    if (left) {
      // At either end the stored index is untouched, as it is written only on success. The point
      // on screen and the list position therefore stay in step.
      if (index <= 0) return kNotFound;
      --index;
    } else {
      if (index + 1 >= count) return kNotFound;
      ++index;
    }
    DecimalNumber v, fv;
    // A candidate without a finite value, or where the function itself has none, is passed over
    // and the walk goes on in the same direction.
    if (ValueOfText(candidates[index], &v) != 0 || !PlotFinite(v)) continue;
    int code = EvalTextAtZeroCode((formula + "|x=" + SummaryNumberText(v)).c_str(), &fv);
    if (code == kBreak) return kBreak;
    if (code != 0 || !PlotFinite(fv)) continue;
    // The second derivative changes its sign across v.
    DecimalNumber h, below, above;
    if (DerivativeStep(v, &h) != 0) continue;
    code = EvalTextAtXCode(t->secondDerivative.c_str(), PlotSub(v, h), &below);
    if (code == 0) code = EvalTextAtXCode(t->secondDerivative.c_str(), PlotAdd(v, h), &above);
    if (code == kBreak) return kBreak;
    if (code != 0) return kCantSolve;
    // A zero of the second derivative is not enough. For x^4 it is 12x^2, positive on both sides
    // of 0, so 0 is skipped; for x^3 it is 6x, which goes from negative to positive, so 0 is
    // accepted.
    if ((PlotNegative(below) && PlotPositive(above)) || (PlotPositive(below) && PlotNegative(above))) {
      t->candidateIndex = index;
      *x = v;
      return 0;
    }
  }
  return kNotFound;
}

// ---------------------------------------------------------------------------
// The integrals

int GraphPlotter::EvaluateIntegral(const DecimalNumber& lower, const DecimalNumber& upper, const char* formula,
                                   DecimalNumber* value) {
  // The trace's command decides between area and volume; with no trace it is the plain integral.
  // The bounds go to the engine in the order given, so swapped bounds reverse the sign.
  const int command = trace ? trace->command : kIntegral;
  std::string result;
  CasHoldXY();
  int code = SummaryEvaluate(GraphIntegralCommandText(command, formula, lower, upper), &result);
  CasReleaseNames();
  if (code != 0) return code;
  code = ValueOfText(result, value);
  if (code == 0 && !PlotFinite(*value)) code = kNotFound;
  return code;
}

int GraphPlotter::ShadeAndIntegrate(int functionIndex, int strand) {
  GraphTraceState* t = trace;
  const GraphFunction* f = Function(functionIndex);
  if (!t || !f) return kLeaveDropped;
  static_cast<void>(strand);
  // The bounds are copied and sorted for the drawn region only. The integral and the readouts
  // below keep the order in which they were chosen.
  const DecimalNumber first = t->lowerBound, second = t->upperBound;
  const bool swapped = PlotLess(second, first);
  const DecimalNumber& low = swapped ? second : first;
  const DecimalNumber& high = swapped ? first : second;
  // Shared way out for errors: it reports the code, clears the functions and tells the caller so
  // by kLeaveDropped. Since f may be gone afterwards, each use returns at once.
  const auto fail = [&](int code) {
    SysShowError(code, 0);
    ClearFunctions();
    return kLeaveDropped;
  };
  // The region: the graph again, bounded and shaded (for the volume its mirror too).
  std::vector<std::string> texts{f->text ? f->text : ""};
  // The volume adds the graph's negative as a second region. The readable text has to be turned
  // back into tokens, the form in which a function's text is stored.
  if (IsVolume(t->command)) {
    MbString tokens;
    int error = 0;
    TokenTextString(&tokens, MbString(WrapBeforeBar(GraphReadableFormula(f->text), "-(", ")").c_str()), &error);
    if (error) return fail(error);
    texts.emplace_back(tokens.Text());
  }
  // Marks where the regions start, so that the drawing covers just those and the cleanup removes
  // temporary functions down to this count.
  const int before = functionCount;
  for (const std::string& text : texts) {
    auto* region = new GraphFunction(kFnOfX | kFnBounded | kFnOrEqual | kFnOwnsTexts, text.c_str(), 0, 0);
    region->lowerBound = low;
    region->upperBound = high;
    region->temporary = true;
    if (!PushFunction(region)) return fail(kNotFound);
  }
  if (format & kFormatFunction) ShowGraphFunctionText(functionCount - 1, 1);
  // Only the regions are drawn, over the whole height.
  int code = LoadViewWindow(nullptr, 1);
  for (int k = before; k < functionCount && code == 0; ++k) code = DrawFunctionOfX(k, 0);
  // Runs even when drawing failed, because the first load set the plotter to the full height and
  // later work needs the normal rows. The drawing's own error takes precedence over one from this
  // reload.
  const int reload = LoadViewWindow(nullptr, 0);
  if (code == 0) code = reload;
  if (owner) owner->SetEditText("");
  if (owner) GraphRedrawObject(owner);
  while (functionCount > before && Function(functionCount - 1)->temporary) PopFunction();
  if (code != 0) return fail(code);
  DecimalNumber value;
  if ((code = EvaluateIntegral(first, second, f->text, &value)) != 0) return fail(code);
  if (format & kFormatCoordinates) {
    GraphSetReadout(owner, 0, MsgGetText(kMsgLower), first, kBoundDigits);
    GraphSetReadout(owner, 1, MsgGetText(kMsgUpper), second, kBoundDigits);
    const std::string text =
        std::string(MsgGetText(IsVolume(t->command) ? kMsgVolume : kMsgIntegral)) + "=" + SummaryNumberText(value);
    if (owner) {
      owner->SetEditText(text.c_str());
      GraphRedrawObject(owner);
    }
  }
  t->result = value;
  return kDone;
}

// ---------------------------------------------------------------------------
// The first result and the steps

int GraphPlotter::RunAnalysis(int command) {
  if (command != 0) {
    delete trace;
    trace = new GraphTraceState;
    trace->command = command;
    trace->cursorHidden = 1;
    format = GraphReadFormat();
    return SelectAnalysisGraphs();
  }
  GraphTraceState* t = trace;
  if (!t) return kLeave;
  // The trace runs under the next number, 3070 or 3075. The latter is still inside IsVolume's
  // range, so the later integral remains a volume.
  if (t->command == kIntegral || t->command == kVolume) {
    // The bounds are chosen by the trace of the chosen graph.
    const int graph = t->analysisFunction, strand = t->analysisStrand;
    // Graph and strand are copied beforehand and written back through trace, not t, because
    // starting a trace may replace the state.
    if (StartTrace(t->command + 1, graph) != 0) return kLeave;
    trace->analysisFunction = graph;
    trace->analysisStrand = strand;
    return 0;
  }
  // The first result is searched rightwards, beginning at the left end of the range.
  const int code = ComputeResult(kKeyRight, 1);
  if (code == kCancelled) return kLeave;
  if (code != 0) {
    SysShowError(code, 0);
    return kLeave;
  }
  return 0;
}

// Computes the first or the neighbouring result and shows it. Returns 0, kCancelled or an error
// number. The narrower column width set for the searches is temporary: each path after it puts the
// saved view back.
int GraphPlotter::ComputeResult(int key, int first) {
  GraphTraceState* t = trace;
  const GraphFunction* f = t ? Function(t->analysisFunction) : nullptr;
  if (!f) return kNotFound;
  const int command = t->command;
  const bool polar = (f->flags & kFnPolar) && (f->flags & kFnCurve);
  const bool curve = (f->flags & kFnCurve) != 0;
  const ViewWindowRecord saved = view;
  if (command != kYCal) {
    // The searches step by one plot column of the view as the variables hold it.
    if (int code = LoadViewWindow(nullptr, 0)) return code;
    const int columns = GraphEvenDown(GraphScreenWidth() - kScreenMargin);
    if (columns > 0)
      view.values[kVwXDot] = PlotDiv(PlotSub(view.values[kVwXMax], view.values[kVwXMin]), PlotInt(columns));
  }
  const DecimalNumber* v = view.values;
  int code = 0;
  DecimalNumber x = t->result;
  // A fresh analysis forgets the old result and starts from the lower end of the parameter for a
  // polar graph, from the x minimum for others. The target of 0 serves Root and Intersect.
  if (first) {
    BcdSetUndefined(&t->result);
    t->target = PlotInt(0);
    t->searchFrom = polar ? v[kVwTMin] : v[kVwXMin];
  }
  switch (command) {
    case kRoot:
    case kIntersect:
    case kXCal:
      // The value is asked once and kept in the state, so the arrow keys look for further places
      // with the same target.
      if (first && command == kXCal) {
        DecimalNumber target = PlotInt(0);
        auto* d = new ValueDialog(MsgGetText(kMsgEnterValue), MsgGetText(polar ? kMsgRValue : kMsgYValue), &target, 0);
        if (GraphRunDialog(d) != ValueDialog::kOkId) {
          view = saved;
          return kCancelled;
        }
        t->target = target;
      }
      code = FindZero(key, t->target, &t->searchFrom, &t->result, command);
      x = t->result;
      break;
    case kMax:
    case kMin:
      code = FindMaxMin(command, key, &t->searchFrom, &t->result);
      x = t->result;
      break;
    case kFMax:
    case kFMin:
      code = FindExtremumByCommand(command, first ? 0 : key, &t->searchFrom, &x);
      if (code == 0) t->result = x;
      break;
    case kYIntercept:
      // There is one y-intercept and one y-Cal value, so the arrow keys change nothing. The first
      // result needs x = 0 to lie within the view.
      if (!first) break;
      x = PlotInt(0);
      if (PlotLess(x, v[kVwXMin]) || PlotLess(v[kVwXMax], x)) code = kNotFound;
      t->result = x;
      break;
    case kYCal:
      if (!first) break;
      x = v[curve ? kVwTMin : kVwXMin];
      if (!AskValue(curve ? (polar ? kMsgThetaValue : kMsgTValue) : kMsgXValue, v[curve ? kVwTMin : kVwXMin],
                    v[curve ? kVwTMax : kVwXMax], &x)) {
        view = saved;
        return kCancelled;
      }
      t->result = x;
      break;
    case kInflection:
      code = FindInflection(key, &x, first);
      if (code == 0) t->result = x;
      break;
    default:
      code = kNotFound;
      break;
  }
  // Restored before the point is worked out, since PlaceResult converts it to pixels and must use
  // the view the graph was drawn with.
  view = saved;
  if (code != 0) return code;
  if (!first && (command == kYIntercept || command == kYCal)) return 0;
  // The point of the result.
  DecimalNumber y;
  // For a curve, x holds the parameter found by the search, not a coordinate; the evaluation
  // supplies the actual x and y.
  if (curve) {
    DecimalNumber px, py, r;
    if ((code = f->EvalAtParameter(&px, &py, &r, x, t->analysisStrand))) return code;
    t->t = x;
    t->r = r;
    if (command == kXCal) GraphWriteTraceVariable(kTraceVarTheta, x);
    t->x = px, t->y = py;
  } else {
    // Root and x-Cal know their y beforehand. Taking 0 or the target avoids showing the small
    // remainder that evaluating at an approximate x would give.
    if (command == kRoot) {
      y = PlotInt(0);
    } else if (command == kXCal) {
      y = t->target;
    } else if ((code = f->EvalAt(&y, x, t->analysisStrand, 0))) {
      return code;
    }
    // For a graph such as 1/x there is no value at 0, which counts as no intercept.
    if (command == kYIntercept && !PlotFinite(y)) return kNotFound;
    t->x = x, t->y = y;
  }
  GraphWriteTraceVariable(kTraceVarX, t->x);
  GraphWriteTraceVariable(kTraceVarY, t->y);
  return PlaceResult();
}

// Shows the point already stored in the trace state without any search, which is why the refresh
// key can call it directly.
int GraphPlotter::PlaceResult() {
  GraphTraceState* t = trace;
  const GraphFunction* f = Function(t->analysisFunction);
  t->functionIndex = t->analysisFunction;
  t->strand = t->analysisStrand;
  t->functionFlags = f ? f->flags : 0;
  t->readoutKind = f ? f->readoutKind : 1;
  t->derivativesOn = 0;
  // The single | makes both conversions run, so column and row are both attempted even if one is
  // off screen. Either failing hides the cursor while the readouts still appear.
  const PixelStatus status = XToColumn(&t->cursorColumn, t->x) | YToRow(&t->cursorRow, t->y);
  t->cursorHidden = status != 0;
  ShowAnalysisResult(*t, nullptr);
  PlaceTraceCursor(0);
  return 0;
}

void GraphPlotter::ShowAnalysisResult(const GraphTraceState& record, const char* text) {
  const int command = record.command;
  if (format & kFormatFunction) {
    if (command == kIntersect) {
      const int a = std::min(record.analysisFunction, record.secondFunction);
      const int b = std::max(record.analysisFunction, record.secondFunction);
      // Both graph indices are packed into one number, the smaller in the low two digits: 3 and 1
      // give 301, in whichever order they were chosen.
      ShowGraphFunctionText(a + 100 * b, 0);
    } else {
      ShowGraphFunctionText(record.analysisFunction, 0);
    }
  }
  if (format & kFormatCoordinates) {
    static const int kCoordinates[] = {3060, 3061, 3062, 3063, 3064, 3066, 3067, 3072, 3077, 3081, 3085, 3086, 3205, 3206};
    // The integrals are absent from this list because ShadeAndIntegrate writes their bounds and
    // value itself.
    if (std::find(std::begin(kCoordinates), std::end(kCoordinates), command) != std::end(kCoordinates)) {
      CreateReadoutFields(record);
      ShowReadouts(record);
    } else if (command == 3078 || command == 3080 || command == 3082) {
      const char* label = command == 3078 ? "e=" : command == 3080 ? "r=" : "L=";
      GraphSetReadout(owner, 0, label, record.x, 9);
    }
    if ((command == 3079 || command == 3083 || command == 3084) && text && owner) owner->SetEditText(text);
  }
  ShowCommandTitle(command);
}

int GraphPlotter::AnalysisHandleKey(const UiMessage& m) {
  GraphTraceState* t = trace;
  if (!t) return kLeave;
  switch (m.data) {
    case kKeyLeft:
    case kKeyRight: {
      // A step that finds nothing returns 0, which keeps the analysis open. Other errors, a break
      // included, are shown and end it.
      const int code = ComputeResult(m.data, 0);
      if (code == 0 || code == kCancelled) return 0;
      // Nothing more that way: the shown result stays.
      if (code == kNotFound) return 0;
      SysShowError(code, 0);
      return kLeave;
    }
    case kKeyEnter: {
      const GraphFunction* f = Function(t->analysisFunction);
      PostTraceValue(t->x, f ? static_cast<int>(f->flags) : 0);
      return 0;
    }
    case kKeyEsc:
      if (owner) owner->SetEditText("");
      return kLeave;
    case kKeyRefresh:
      PlaceResult();
      return 0;
    default:
      return 0;
  }
}
