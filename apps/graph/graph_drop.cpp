// Expressions dropped onto the graph window and the classification of an equation as a conic
// into the graph functions that draw it (shared with the conics graph's build).
#include <cstdlib>
#include <cstring>
#include <string>

#include "apps/graph/entry_text.h"
#include "apps/graph/graph_conic.h"
#include "apps/graph/graph_function.h"
#include "apps/graph/graph_plotter.h"
#include "apps/graph/graph_queries.h"
#include "apps/graph/graph_services.h"
#include "apps/graph/graph_settings.h"
#include "apps/graph/graph_window.h"
#include "apps/graph/stat_graph_plot.h"
#include "cas/applayer/graph_support.h"
#include "cas/core/cas_settings.h"
#include "cas/core/expr_handle.h"
#include "numtext/mbtext.h"
#include "storage/mcs_image.h"
#include "storage/sys_services.h"
#include "ui/mb_string.h"
#include "ui/object_manager.h"
#include "ui/ui_message.h"

namespace {

constexpr int kErrorSyntax = 2;
constexpr int kErrorMemory = 4;
// A drop leaves at most this many graphs in the list (its drawing stays on the canvas).
constexpr int kDropKeep = 30;
constexpr int kDrawingFormOffset = 17;

// The engine's Standard mode for the classification: a Decimal mode would turn the exact
// coefficients into decimals. Put back on every exit; the set-up write it makes marks the
// memory changed, which the conics graph's build does not want reported.
class StandardModeScope {
 public:
  explicit StandardModeScope(bool clearChangeBits) : was_(CasGetDecimalMode()), clear_(clearChangeBits) {
    if (was_ == 1) CasSetDecimalMode(0);
  }
  ~StandardModeScope() {
    if (was_ != 1) return;
    CasSetDecimalMode(1);
    if (clear_) McsClearChangeBits();
  }
  StandardModeScope(const StandardModeScope&) = delete;
  StandardModeScope& operator=(const StandardModeScope&) = delete;

 private:
  int was_;
  bool clear_;
};

// Command text evaluated through an expression handle: 0 with the result's text, or the
// engine's code.
int EvaluateToText(const std::string& text, std::string* out) {
  int code = 0;
  const ExprHandle h(MbString(text.c_str()), &code, 1, 0, 0);
  if (code != 0) return code;
  const MbString shown = h.ToText(&code);
  if (code != 0) return code;
  *out = shown.Text() ? shown.Text() : "";
  return 0;
}

// A whole number written as text (an optional minus and digits only).
bool WholeNumber(const std::string& text, long* value) {
  if (text.empty() || text.size() > 9) return false;
  char* end = nullptr;
  *value = std::strtol(text.c_str(), &end, 10);
  return end && *end == '\0';
}

// One equation of the drawing list ("y=", "x=" and the right-hand side) in token form: 0 with
// *right, or 2.
int DrawingRight(const std::string& equation, MbString* right) {
  if (equation.size() < 3 || equation[1] != '=') return kErrorSyntax;
  int error = 0;
  TokenTextString(right, MbString(equation.substr(2).c_str()), &error);
  return error != 0 || right->IsEmpty() ? kErrorSyntax : 0;
}

char* HeapCopy(const std::string& text) {
  char* copy = new char[text.size() + 1];
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// A conic's graph function: the kind byte, read-out kind, kind and equation added to the
// function the flags make.
GraphFunction* ConicFunction(GraphFunction* f, int kind, const std::string& equation) {
  f->kind = kConicFunctionKind;
  f->readoutKind = (f->flags & kFnParametric) ? kConicReadoutParametric : kConicReadoutExplicit;
  f->conicKind = kind;
  f->name = HeapCopy(equation);
  return f;
}

// The explicit curve of one equation of the drawing list, appended: 0 or the code.
int PushExplicit(GraphPlotter* plotter, const std::string& equation, int kind, const std::string& form) {
  MbString right;
  if (const int code = DrawingRight(equation, &right)) return code;
  const uint32_t flags = kFnConic | (equation[0] == 'x' ? kFnOfY : kFnOfX) | kFnOwnsTexts;
  GraphFunction* f = ConicFunction(new GraphFunction(flags, right.Text(), 0, 0), kind, form);
  return plotter->PushFunction(f) ? 0 : kErrorMemory;
}

}  // namespace

std::string ConicListElement(const std::string& list, int n) {
  std::string plain;
  for (const char* p = list.c_str(); *p != '\0';) {
    const char* start = p;
    MbNextChar(&p);
    if (p - start == 2 && static_cast<uint8_t>(start[0]) == 0xEE && static_cast<uint8_t>(start[1]) == 0x92) plain += '*';
    else plain.append(start, static_cast<size_t>(p - start));
  }
  const MbString element = ListExtractByDim(plain.c_str(), n);
  return element.Text() ? element.Text() : "";
}

bool ConicIsParametric(int kind) { return kind >= kConicParabolaRotated && kind <= kConicHyperbolaRotated; }

int ConicBuildFunctions(const char* text, GraphPlotter* plotter, bool clearChangeBits) {
  if (!text || !plotter) return kErrorSyntax;
  std::string classified;
  {
    const StandardModeScope standard(clearChangeBits);
    if (const int code = EvaluateToText(std::string("conicsForm(") + text + ",0)", &classified)) return code;
  }
  long kind = 0;
  if (!WholeNumber(ConicListElement(classified, 6), &kind) || kind < kConicParabolaX ||
      kind > kConicLinePair)
    return kErrorSyntax;
  const std::string form = ConicListElement(classified, 7);
  std::string coefficients;
  CasHoldXY();
  int code = EvaluateToText("subList(" + classified + ",1,6)", &coefficients);
  CasReleaseNames();
  if (code != 0) return code;
  std::string ignored;
  EvaluateToText("1+2", &ignored);
  std::string drawing;
  CasHoldNames("t", nullptr);
  code = EvaluateToText("conicsForm(" + coefficients + "," + std::to_string(kind + kDrawingFormOffset) + ")", &drawing);
  CasReleaseNames2();
  if (code != 0) return code;
  const std::string first = ConicListElement(drawing, 0);
  const std::string second = ConicListElement(drawing, 1);
  const int k = static_cast<int>(kind);
  if (ConicIsParametric(k)) {
    MbString xt, yt;
    if ((code = DrawingRight(first, &xt)) != 0 || (code = DrawingRight(second, &yt)) != 0) return code;
    auto* f = new GraphFunction(GraphFunction::Parametric{}, kFnConic | kFnCurve | kFnOwnsTexts | kFnParametric,
                                xt.Text(), yt.Text(), 0, 0);
    return plotter->PushFunction(ConicFunction(f, k, form)) ? 0 : kErrorMemory;
  }
  if (first.empty() || (first[0] != 'x' && first[0] != 'y')) return kErrorSyntax;
  if ((code = PushExplicit(plotter, first, k, form)) != 0) return code;
  if (k != kConicLinePair) return 0;
  if (second.empty() || (second[0] != 'x' && second[0] != 'y')) code = kErrorSyntax;
  else code = PushExplicit(plotter, second, k, form);
  // Both curves or neither.
  if (code != 0) plotter->PopFunction();
  return code;
}

int ConicFormDetect(const char* text, GraphPlotter* plotter) {
  const int code = ConicBuildFunctions(text, plotter, false);
  if (code == 0) return 0;
  SysShowError(code, 0);
  return 1;
}

int GraphFirstConicIndex(const GraphPlotter* plotter) {
  for (int i = 0; plotter && i < plotter->functionCount; ++i)
    if (plotter->Function(i)->flags & kFnConic) return i;
  return -1;
}

// ---------------------------------------------------------------------------
// The graph window's side

int GraphWindow::BuildConic() { return 1; }

int GraphWindow::ConicAnalysisKey(UiMessage&) { return 2; }

int GraphWindow::TakeDrop(MbString* text) {
  if (!GraphTakeDroppedText(this, text)) return -1;
  const bool changed = McsTestAndClearAppChangeBit(kNumber) == 1;
  UiSetFocus(this);
  if (MessageQueue* q = UiGetMessageQueue()) q->PurgeTarget(this);
  EndOperation(0);
  if (changed) {
    UiMessage m;
    m.type = static_cast<uint16_t>(kClsCommand * 16 + 136);
    m.data = kClsCommand;
    m.target = this;
    if (Message(m) != 0) return 1;
  }
  return 0;
}

bool GraphWindow::HandleDrop() {
  if (!plotter) return false;
  MbString dropped;
  const int taken = TakeDrop(&dropped);
  if (taken != 0) return taken > 0;
  std::string text = dropped.Text();
  int at = 0;
  if (MbStrFindChar(text.c_str(), '=', &at)) {
    const char* graph = CasSolveForDependentText(text.c_str(), false);
    if (!graph) {
      if (DropExpression(text.c_str()) == 0) {
        ViewWindowSetItem0(0);
      } else {
        currentCommand = 0;
        plotter->RefreshView();
      }
      return true;
    }
    text = graph;
  }
  MbString tokens;
  int error = 0;
  TokenTextString(&tokens, MbString(text.c_str()), &error);
  if (error == 0 && !tokens.IsEmpty() && plotter->DrawFunctionCommand(tokens.Text(), kFnOfX) == 0) {
    ViewWindowSetItem0(0);
    return true;
  }
  if (error != 0 || tokens.IsEmpty()) SysShowError(error != 0 ? error : kErrorSyntax, 0);
  currentCommand = 0;
  plotter->RefreshView();
  EndOperation(0);
  return true;
}

int GraphWindow::DropExpression(const char* text) {
  if (!plotter) return 1;
  const int before = plotter->functionCount;
  if (ConicFormDetect(text, plotter) != 0) {
    plotter->ClearFunctions();
    StatResidualsClear();
    return 1;
  }
  // Only the new graphs are drawn, over what the canvas shows.
  const int added = plotter->functionCount - before;
  const int shown = plotter->Function(plotter->functionCount - 1)->conicKind == kConicLinePair && added > 1 ? 2 : 1;
  GraphFunction** all = plotter->functions;
  const int total = plotter->functionCount;
  plotter->functions = all + (total - shown);
  plotter->functionCount = shown;
  const int result = plotter->Redraw(0);
  const int left = plotter->functionCount;  // 0 when the redraw failed and dropped them
  plotter->functions = all;
  plotter->functionCount = total - shown + left;
  if (result != 0) {
    plotter->ClearFunctions();
    return result;
  }
  while (plotter->functionCount > kDropKeep) plotter->PopFunction();
  return 0;
}
