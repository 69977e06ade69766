// The conics graph window: menus, tool bar, the conic G-Solve commands, the drop of an
// equation and the build of the conic kept in "ConicsEq".
#include "apps/conics/conics_graph_window.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "apps/conics/conics_analysis.h"
#include "apps/graph/app_open_window.h"
#include "apps/graph/app_status_bar.h"
#include "apps/graph/graph_conic.h"
#include "apps/graph/graph_function.h"
#include "apps/graph/graph_plotter.h"
#include "apps/graph/graph_services.h"
#include "apps/graph/graph_settings.h"
#include "cas/core/cas_settings.h"
#include "numtext/mbtext.h"
#include "numtext/prgtext.h"
#include "numtext/tokreader.h"
#include "storage/mcs_variable.h"
#include "storage/sys_services.h"
#include "ui/mb_string.h"
#include "ui/object_manager.h"
#include "ui/tool_bar.h"
#include "ui/ui_menu.h"
#include "ui/ui_message.h"

namespace {

constexpr int kErrorSyntax = 2;
constexpr int kErrorNoItem = 49;
constexpr char kSystem[] = "system";
constexpr char kConicsEq[] = "\xE4\x5C";

constexpr uint16_t kOn = kUiMenuEnabled;
constexpr uint16_t kSep = kUiMenuGroupBreak | kUiMenuSeparator;

#define MSG(message, id) {nullptr, message, id, kOn, nullptr}
#define SUB(message, items) {nullptr, message, 0, kOn, items}
#define END {nullptr, -1, 0, 0, nullptr}

// The menus in screen order: the bar left to right, each menu top to bottom.
const UiMenuLongItem kApplication[] = {
    MSG(673, 3087), MSG(669, 3088), {"", -1, 0, kSep, nullptr}, MSG(670, 3098), END,
};
const UiMenuLongItem kGSolve[] = {
    MSG(836, 3086), MSG(837, 3085), MSG(838, 3084), MSG(839, 3083), MSG(846, 3082), MSG(840, 3081), MSG(841, 3080),
    MSG(842, 3079), MSG(843, 3078), MSG(844, 3077), MSG(714, 3063), MSG(712, 3067), MSG(713, 3066), END,
};
const UiMenuLongItem kSketch[] = {
    MSG(694, 3013), MSG(700, 3015), MSG(698, 3019), MSG(150, 3021), MSG(704, 3025), MSG(703, 3027), MSG(695, 3028),
    END,
};
const UiMenuLongItem kAnalysis[] = {MSG(674, 3008), SUB(701, kSketch), SUB(706, kGSolve), END};
const UiMenuLongItem kZoomFull[] = {
    MSG(115, 3035), MSG(675, 3036), MSG(683, 3037), MSG(684, 3038), MSG(114, 3039), MSG(678, 3040), MSG(681, 3041),
    MSG(680, 3042), MSG(677, 3043), MSG(679, 3044), MSG(685, 3045), MSG(686, 3046), MSG(687, 3047), MSG(688, 3048),
    MSG(689, 3049), MSG(690, 3050), MSG(691, 3051), END,
};
const UiMenuLongItem kZoomShort[] = {
    MSG(115, 3035), MSG(675, 3036), MSG(683, 3037), MSG(684, 3038), MSG(114, 3039), MSG(678, 3040), MSG(679, 3044),
    END,
};
const UiMenuLongItem kEdit[] = {MSG(48, 1914), END};
const UiMenuLongItem kBarFull[] = {
    SUB(41, kEdit), SUB(682, kZoomFull), SUB(759, kAnalysis), SUB(110, kApplication), END,
};
const UiMenuLongItem kBarShort[] = {
    SUB(41, kEdit), SUB(682, kZoomShort), SUB(759, kAnalysis), SUB(110, kApplication), END,
};

#undef MSG
#undef SUB
#undef END

const uint16_t kToolCommands[] = {ConicsGraphWindow::kEditorCommand, ConicsGraphWindow::kReDrawCommand, 1905, 3008,
                                  3035, 3012, 3039};

// The G-Solve entries by mask bit: Focus, Vertex, Directrix, Symmetry, Latus Rectum Length,
// Center, Radius, Asymptotes, Eccentricity, x-Intercept, y-Intercept, x-Cal, y-Cal.
const uint16_t kAnalysisEntries[13] = {3086, 3085, 3084, 3083, 3082, 3081, 3080, 3079, 3078, 3077, 3063, 3067, 3066};

bool SymbolicBlock() { return reinterpret_cast<uintptr_t>(CasGetSymbolicBlock()) == 1; }

// The readable text of "ConicsEq": 0 with *text, 49 without the variable, 2 when it does not
// detokenise. A text without its terminator is read only as far as the variable goes.
int ReadConicsEquation(std::string* text) {
  uint8_t* data = nullptr;
  uint32_t size = 0;
  if (McsFindVariable(kSystem, kConicsEq, nullptr, nullptr, &data, &size) != kMcsOk || !data) return kErrorNoItem;
  std::vector<char> tokens(data, data + size);
  // Two terminators, so that a lead byte at the end never pairs with a byte beyond.
  tokens.push_back('\0');
  tokens.push_back('\0');
  std::vector<char> out(kTokBufferSize, '\0');
  int length = 0;
  if (PrgDetokenize(tokens.data(), out.data(), &length) != 0 || length <= 0) return kErrorSyntax;
  text->assign(out.data(), static_cast<size_t>(length));
  return 0;
}

}  // namespace

uint16_t ConicsAnalysisEntry(int i) { return i >= 0 && i < 13 ? kAnalysisEntries[i] : 0; }

bool ConicsIsAnalysisCommand(int command) {
  return std::find(std::begin(kAnalysisEntries), std::end(kAnalysisEntries), command) != std::end(kAnalysisEntries);
}

uint16_t ConicsAnalysisMask(int kind) {
  if (kind >= 2 && kind <= 6) return 0x1F1F;
  if (kind == 7 || kind == 8) return 0x1E60;
  if (kind == 9 || kind == 10) return 0x1F23;
  if (kind >= 11 && kind <= 13) return 0x1FA3;
  if (kind >= 14 && kind <= 17) return 0x1E00;
  return 0;
}

const UiMenuLongItem* ConicsMenuDefinition(bool symbolicBlock) { return symbolicBlock ? kBarShort : kBarFull; }

UiObject* ConicsWindowCreateStatusBar() { return new AppStatusBar(0); }

int ConicsGraphBuild(GraphPlotter* plotter) {
  if (!plotter) return 1;
  plotter->ClearFunctions();
  std::string text;
  int code = ReadConicsEquation(&text);
  if (code == 0) code = ConicBuildFunctions(text.c_str(), plotter, true);
  if (code != 0) {
    plotter->ClearFunctions();
    SysShowError(code, 0);
    return 1;
  }
  return plotter->Redraw(1);
}

AppWindow* ConicsGraphWindowMaker(const UiRect& rect, AppFrame* frame, int32_t mode, AppWindow*) {
  if (mode != ConicsGraphWindow::kConicsMode) return nullptr;
  return new ConicsGraphWindow(rect, frame);
}

// ---------------------------------------------------------------------------
// The window

ConicsGraphWindow::ConicsGraphWindow(const UiRect& rect, AppFrame* frame) : GraphWindow(rect, frame, kConicsMode) {}

ConicsGraphWindow::~ConicsGraphWindow() = default;

UiObject* ConicsGraphWindow::CreateStatusLine() { return ConicsWindowCreateStatusBar(); }

const UiMenuLongItem* ConicsGraphWindow::MenuItems() const { return ConicsMenuDefinition(SymbolicBlock()); }

ToolBar* ConicsGraphWindow::CreateToolBar() {
  if (!Frame()) return nullptr;
  auto* bar = new AppToolBar(Frame()->ToolAreaRect());
  GraphAddToolButtons(bar, kToolCommands);
  return bar;
}

void ConicsGraphWindow::UpdateMenus() {
  GraphWindow::UpdateMenus();
  UpdateAnalysisMenu();
}

void ConicsGraphWindow::UpdateAnalysisMenu() {
  const int index = GraphFirstConicIndex(Plotter());
  const uint16_t mask = ConicsAnalysisMask(index >= 0 ? Plotter()->Function(index)->conicKind : 0);
  for (int i = 0; i < 13; ++i) EnableMenuItem(kAnalysisEntries[i], ((mask >> i) & 1) != 0);
}

int ConicsGraphWindow::BuildConic() { return ConicsGraphBuild(Plotter()); }

int ConicsGraphWindow::ConicAnalysisKey(UiMessage& message) { return ConicsAnalyse(Plotter(), 0, &message); }

bool ConicsGraphWindow::HandleDrop() {
  if (!Plotter()) return false;
  MbString dropped;
  const int taken = TakeDrop(&dropped);
  if (taken != 0) return taken > 0;
  std::string text = dropped.Text();
  int at = 0;
  if (!MbStrFindChar(text.c_str(), '=', &at)) text += "=0";
  if (DropExpression(text.c_str()) != 0) {
    currentCommand = 0;
    Plotter()->RefreshView();
  } else {
    ViewWindowSetItem0(0);
  }
  return true;
}

int16_t ConicsGraphWindow::Message(UiMessage& m) {
  const bool command = m.type >= 136 && (m.type - 136) % 16 == 0 && m.data == (m.type - 136) / 16;
  if (command && ConicsIsAnalysisCommand(m.data)) {
    EndOperation(0);
    if (Plotter() && Plotter()->functionCount > 0) {
      // The state first, so that ending the operation frees the analysis's record.
      operationState = kConicAnalysis;
      // The arrow keys step between the solutions: they come to the window, also when the
      // edit line held the focus before the command was chosen.
      UiSetFocus(this);
      if (ConicsAnalyse(Plotter(), m.data, nullptr) == 2) EndOperation(0);
    }
    GraphRedrawObject(this);
    UpdateMenus();
    return 0;
  }
  if (command && m.data == kEditorCommand) {
    AppOpenWindow(m.data, 0, 1);
    return 0;
  }
  return GraphWindow::Message(m);
}
