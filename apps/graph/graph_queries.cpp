// The graph window's full-height flag, and list elements read from list text.
#include "apps/graph/graph_queries.h"

#include <cstring>
#include <string>

#include "apps/main/break_request_scope.h"
#include "cas/applayer/graph_support.h"
#include "cas/core/app_text.h"
#include "cas/core/cas_memory.h"
#include "numtext/decimal_round.h"
#include "numtext/mbtext.h"
#include "storage/sys_init.h"
#include "ui/app_frame.h"
#include "ui/app_window.h"
#include "ui/ui_screen.h"

namespace {

constexpr int kGraph = 204;
constexpr char kTheta[] = "\xED\x6E";

// The list's dimension through the engine; -1 when it does not evaluate to one.
int32_t Dimension(const char* listText) {
  std::string command = "dim(";
  command += listText;
  command += ")";
  BreakRequestScope breakRequest;
  CasHoldXY();
  CasHoldNames("t", kTheta);
  ComplexDecimal z{};
  uint8_t* tree = nullptr;
  int16_t code = 0;
  const int kind = CasApiEvalText(command.c_str(), &z, &tree, &code, false);
  // The names are released before the result is examined, so the early return for an unusable
  // result cannot leave them held.
  CasReleaseNames2();
  if (kind == kCasTextTree) CasFree(tree);
  int32_t n = -1;
  // ListExtractByDim takes -1, like a dimension of 0, as a reason to return an empty text.
  if (kind != kCasTextNumber || BcdToInt(&z.re, &n) != 0) return -1;
  return n;
}

}  // namespace

int GraphWindowTallFlag() {
  AppFrame* frame = CurrentAppFrame();
  if (!frame) return 0;
  AppWindow* active = frame->Active();
  // The active window wins; the other pane is asked only when the active one is missing or of
  // another type.
  AppWindow* graph = active && active->type == kGraph ? active : nullptr;
  if (!graph) {
    AppWindow* other = frame->OtherPane(active);
    if (other && other->type == kGraph) graph = other;
  }
  if (!graph) return 0;
  UiScreen* s = UiGetScreen();
  const int screenHeight = s ? s->Height() : kSysScreenHeight;
  return graph->realRect.Height() >= (screenHeight - 50) / 2 + 33 ? 1 : 0;
}

MbString ListExtractByDim(const char* listText, int n) {
  if (!listText || n < 0 || !*listText) return MbString();
  const int32_t dimension = Dimension(listText);
  if (dimension <= 0 || n >= dimension) return MbString();
  // From the character after the opening brace, one element per separator.
  const char* p = listText;
  MbNextChar(&p);
  std::string element;
  // For "{3,5,7}" and n = 1, round 0 gathers "3" and steps over its comma, then round 1 clears
  // that and stops at the next comma with "5".
  for (int k = 0; k <= n; ++k) {
    element.clear();
    for (;;) {
      // A text that ends without a closing brace still yields the element being read if it is the
      // wanted one: "{3,5" with n = 1 gives "5".
      if (*p == 0) return k == n ? MbString(element.c_str()) : MbString();
      if (*p == ',' || *p == '}') break;
      // Whole characters are copied, so a later byte of a multibyte character is not compared with
      // the separators.
      const char* start = p;
      MbNextChar(&p);
      element.append(start, static_cast<size_t>(p - start));
    }
    ++p;
  }
  return MbString(element.c_str());
}
