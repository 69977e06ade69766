// The graph window's menus, tool bar and message handler: the two menu definitions, the
// enabling of their entries from the graphs held, the twelve tool-bar buttons, the keys of
// the idle window, the notifications of the application windows and the drawing and view
// commands.
#include <cstring>
#include <memory>
#include <string>

#include "apps/graph/app_open_window.h"
#include "apps/graph/app_status_bar.h"
#include "apps/graph/graph_editor.h"
#include "apps/graph/graph_canvas.h"
#include "apps/graph/graph_function.h"
#include "apps/graph/function_dialogs.h"
#include "apps/graph/graph_plotter.h"
#include "apps/graph/graph_func_line.h"
#include "apps/graph/graph_functions.h"
#include "ui/ui_message_window.h"
#include "apps/graph/graph_program.h"
#include "apps/graph/store_data_dialog.h"
#include "apps/graph/entry_text.h"
#include "apps/main/shade_dialogs.h"
#include "apps/graph/graph_settings.h"
#include "apps/graph/graph_window.h"
#include "apps/graph/plot_decimal.h"
#include "apps/graph/value_dialogs.h"
#include "apps/graph/stat_graph_plot.h"
#include "apps/graph/graph_services.h"
#include "cas/core/cas_settings.h"
#include "storage/mcs_variable.h"
#include "storage/messages.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "storage/system_vars.h"
#include "ui/drag_edit_field.h"
#include "ui/tool_bar.h"
#include "ui/ui_controls.h"
#include "ui/ui_menu.h"
#include "ui/ui_message.h"

namespace {

// Bounds the Draw Shade loop: after this many rejected answers the command ends without another
// dialog.
constexpr int kAskLimit = 1000;
constexpr int kErrorSyntax = 2;
// Slots on one page of the graph editor. StoreShade uses it both ways: page 2 starts at slot index
// 40, and slot index 45 lies on page 45 / 20 = 2.
constexpr int kSheetSlots = 20;

constexpr uint16_t kSep = kUiMenuGroupBreak | kUiMenuSeparator;
constexpr uint16_t kOn = kUiMenuEnabled;
// The look of the "and" and "or" entries. The table does not fix which of the two is selected:
// UpdateMenus sets both from set-up flag 33.
constexpr uint16_t kToggle = kUiMenuEnabled | kUiMenuRadio;
constexpr uint16_t kReadoutSignalText = 8;
constexpr uint16_t kEditLineExe = 13;
// xFactor and yFactor: the zoom factors the Factor dialog sets and Zoom In and Out apply.
constexpr const char* kZoomFactorNames[2] = {"\xE4\x24", "\xE4\x25"};
// The type of the application windows' notifications. Which change took place is told by the
// message's data, tested in Message.
constexpr uint16_t kNotification = 3841;

// A plain command entry. Entries that open a submenu are written out in full, with id 0 and the
// submenu's table in the last field.
#define ITEM(text, id) {text, -1, id, kOn, nullptr}
// Ends a table by its null text. Separators carry an empty string instead, so the two must not be
// exchanged.
#define END {nullptr, -1, 0, 0, nullptr}

// The menus in screen order: the bar left to right, each menu top to bottom.
const UiMenuLongItem kInequality[] = {
    {" and ", -1, 3190, kToggle, nullptr}, {" or ", -1, 3191, kToggle, nullptr}, END,
};
// The ids run without a gap from 3143 to 3153, because HandleCommand passes id - 3143 to
// BuiltInFunctionDialog as the number of the function. A new entry needs an id that fits the
// dialog's numbering.
const UiMenuLongItem kBuiltInFull[] = {
    ITEM("y=a\xEE\x92x+b", 3143), ITEM("y=a\xEE\x92x^2+b\xEE\x92x+c", 3144),
    ITEM("y=a\xEE\x92x^3+b\xEE\x92x^2+c\xEE\x92x+d", 3145), ITEM("y=a\xEE\x92sin(b\xEE\x92x+c)+d", 3146),
    ITEM("y=a\xEE\x92" "cos(b\xEE\x92x+c)+d", 3147), ITEM("y=a\xEE\x92tan(b\xEE\x92x+c)+d", 3148),
    ITEM("y=a\xEE\x92log(b\xEE\x92x+c)+d", 3149), ITEM("y=a\xEE\x92ln(b\xEE\x92x+c)+d", 3150),
    ITEM("y=a\xEE\x92\xEE\x02^(b\xEE\x92x+c)+d", 3151), ITEM("y=a^(b\xEE\x92x+c)+d", 3152),
    ITEM("y=a/(b\xEE\x92x+c)+d", 3153), END,
};
// Leaves out sin, cos and tan (3146 to 3148). The other entries keep their ids, so log is still
// 3149 - 3143 = 6 for the dialog.
const UiMenuLongItem kBuiltInShort[] = {
    ITEM("y=a\xEE\x92x+b", 3143), ITEM("y=a\xEE\x92x^2+b\xEE\x92x+c", 3144),
    ITEM("y=a\xEE\x92x^3+b\xEE\x92x^2+c\xEE\x92x+d", 3145), ITEM("y=a\xEE\x92log(b\xEE\x92x+c)+d", 3149),
    ITEM("y=a\xEE\x92ln(b\xEE\x92x+c)+d", 3150), ITEM("y=a\xEE\x92\xEE\x02^(b\xEE\x92x+c)+d", 3151),
    ITEM("y=a^(b\xEE\x92x+c)+d", 3152), ITEM("y=a/(b\xEE\x92x+c)+d", 3153), END,
};
const UiMenuLongItem kDiamondFull[] = {
    ITEM("Store Picture", 3087), ITEM("Recall Picture", 3088), {"", -1, 0, kSep, nullptr},
    ITEM("Dynamic Graph", 3089), ITEM("Draw Shade", 3197), {"Built-In", -1, 0, kOn, kBuiltInFull},
    {"Inequality Plot", -1, 0, kOn, kInequality}, {"", -1, 0, kSep, nullptr}, ITEM("ReDraw", 3014), END,
};
const UiMenuLongItem kDiamondShort[] = {
    ITEM("Store Picture", 3087), ITEM("Recall Picture", 3088), {"", -1, 0, kSep, nullptr},
    ITEM("Dynamic Graph", 3089), ITEM("Draw Shade", 3197), {"Built-In", -1, 0, kOn, kBuiltInShort},
    {"Inequality Plot", -1, 0, kOn, kInequality}, {"", -1, 0, kSep, nullptr}, ITEM("ReDraw", 3014), END,
};
const UiMenuLongItem kGSolveFull[] = {
    ITEM("Root", 3060), ITEM("Max", 3061), ITEM("Min", 3062), ITEM("fMax", 3205), ITEM("fMin", 3206),
    ITEM("y-Intercept", 3063), ITEM("Intersect", 3064), ITEM("y-Cal", 3066), ITEM("x-Cal", 3067),
    ITEM("\xEE\x53" "dx", 3069), ITEM("Inflection", 3072), ITEM("Distance", 3073),
    ITEM("\xEE\x04\xEE\x53" "f(x)\xED\xF2" "dx", 3074), END,
};
// Without the derivative (3069), Inflection (3072) and the integral (3074). GraphMenuStates
// reports states for those ids whichever definition is in use.
const UiMenuLongItem kGSolveShort[] = {
    ITEM("Root", 3060), ITEM("Max", 3061), ITEM("Min", 3062), ITEM("fMax", 3205), ITEM("fMin", 3206),
    ITEM("y-Intercept", 3063), ITEM("Intersect", 3064), ITEM("y-Cal", 3066), ITEM("x-Cal", 3067),
    ITEM("Distance", 3073), END,
};
const UiMenuLongItem kSketch[] = {
    ITEM("Cls", 3013), ITEM("Plot", 3015), ITEM("Line", 3019), ITEM("Text", 3021), ITEM("Tangent", 3022),
    ITEM("Normal", 3023), ITEM("Inverse", 3024), ITEM("Circle", 3025), ITEM("Vertical", 3027),
    ITEM("Horizontal", 3028), END,
};
const UiMenuLongItem kAnalysisFull[] = {
    ITEM("Trace", 3008), {"Sketch", -1, 0, kOn, kSketch}, {"G-Solve", -1, 0, kOn, kGSolveFull}, ITEM("Modify", 3007),
    END,
};
const UiMenuLongItem kAnalysisShort[] = {
    ITEM("Trace", 3008), {"Sketch", -1, 0, kOn, kSketch}, {"G-Solve", -1, 0, kOn, kGSolveShort}, ITEM("Modify", 3007),
    END,
};
// Three paths serve these ids: 3036 to 3038 have their own cases in HandleCommand, 3039 to 3051 go
// to the plotter's Zoom as a range, and Box (3035) goes on to HandleSketchCommand.
const UiMenuLongItem kZoomFull[] = {
    ITEM("Box", 3035), ITEM("Factor", 3036), ITEM("Zoom In", 3037), ITEM("Zoom Out", 3038), ITEM("Auto", 3039),
    ITEM("Original", 3040), ITEM("Square", 3041), ITEM("Round", 3042), ITEM("Integer", 3043), ITEM("Previous", 3044),
    ITEM("Quick Initialize", 3045), ITEM("Quick Trig", 3046), ITEM("Quick log(x)", 3047), ITEM("Quick e^x", 3048),
    ITEM("Quick x^2", 3049), ITEM("Quick -x^2", 3050), ITEM("Quick Standard", 3051), END,
};
const UiMenuLongItem kZoomShort[] = {
    ITEM("Box", 3035), ITEM("Factor", 3036), ITEM("Zoom In", 3037), ITEM("Zoom Out", 3038), ITEM("Auto", 3039),
    ITEM("Original", 3040), ITEM("Previous", 3044), END,
};
// Of these ids only Clear All (1914) has a case in HandleCommand; the editing commands run through
// it to HandleSketchCommand and, if that declines them with -1, to the base handler.
const UiMenuLongItem kEdit[] = {
    ITEM("Cut", 1026), ITEM("Copy", 1027), ITEM("Paste", 1028), ITEM("Select All", 1030), {"", -1, 0, kSep, nullptr},
    ITEM("Clear All", 1914), END,
};
const UiMenuLongItem kBarFull[] = {
    {"Edit", -1, 0, kOn, kEdit}, {"Zoom", -1, 0, kOn, kZoomFull}, {"Analysis", -1, 0, kOn, kAnalysisFull},
    {"\xEE\x83", -1, 0, kOn, kDiamondFull}, END,
};
const UiMenuLongItem kBarShort[] = {
    {"Edit", -1, 0, kOn, kEdit}, {"Zoom", -1, 0, kOn, kZoomShort}, {"Analysis", -1, 0, kOn, kAnalysisShort},
    {"\xEE\x83", -1, 0, kOn, kDiamondShort}, END,
};

#undef ITEM
#undef END

// The tool bar's buttons in order. They send the same ids as the menu entries, so a button and its
// entry share one path through HandleCommand.
const uint16_t kToolCommands[] = {208, 3102, 1905, 3005, 3035, 3012, 3039, 3008, 3060, 3061, 3062, 3103};

// An entry that qualifies by the graphs held: a graph with a bit of `any` and none of `none`.
struct FlagRule {
  uint16_t id;
  // One common bit is enough. With ~0u a graph of any non-zero flags passes, but one whose flags
  // are 0 does not.
  uint32_t any;
  uint32_t none;
  bool logDisables;  // disabled when an axis is logarithmic
  // Intersect (3064) is the only rule that asks for 2; the others need one graph.
  int needed;        // qualifying graphs needed
};
// Examples: flags 0x100 satisfy Root (3060), flags 0x900 do not because 0x800 excludes them. Flags
// 0x101 allow y-Cal (3066) but not x-Cal (3067), whose mask 0x801 also rejects bit 0. Flags 0x400
// alone allow those two and not Root.
const FlagRule kAnalysisRules[] = {
    {3060, 0x100, 0x800, false, 1},   {3061, 0x100, 0x800, false, 1},   {3062, 0x100, 0x800, false, 1},
    {3063, 0x100, 0x800, false, 1},   {3205, 0x100, 0x800, false, 1},   {3206, 0x100, 0x800, false, 1},
    {3064, 0x100, 0x800, false, 2},   {3066, 0x500, 0x800, false, 1},   {3067, 0x500, 0x801, false, 1},
    {3072, 0x100, 0x66800, false, 1}, {3069, 0x100, 0x22880, true, 1},  {3074, 0x100, 0x22880, true, 1},
    {3024, 0x300, 0x2880, false, 1},  {3022, ~0u, 0x10000, false, 1},   {3023, ~0u, 0x10000, false, 1},
    {3007, 0x100, 0x26880, false, 1},
};
// Zoom entries offered only while both axes are linear.
const uint16_t kQuickAndRounding[] = {3042, 3043, 3045, 3046, 3047, 3048, 3049, 3050, 3051};
// Sketches that work with logarithmic axes too. Line (3019) and Circle (3025) need linear axes and
// are added apart in GraphMenuStates; Tangent, Normal and Inverse depend on the graphs and stand
// in kAnalysisRules.
const uint16_t kSketchRest[] = {3013, 3015, 3021, 3027, 3028};

// Counts the graphs that satisfy one rule. A null plotter counts as holding none, so the entries
// that depend on graphs are disabled rather than the call failing.
int Qualifying(const GraphPlotter* p, uint32_t any, uint32_t none) {
  int n = 0;
  for (int i = 0; p && i < p->functionCount; ++i) {
    const uint32_t f = p->Function(i)->flags;
    if ((f & any) && !(f & none)) ++n;
  }
  return n;
}

// The pointer serves as a flag here: only the value 1 counts as set, and any other value, null or
// not, selects the full menus.
bool SymbolicBlock() { return reinterpret_cast<uintptr_t>(CasGetSymbolicBlock()) == 1; }

}  // namespace

// Works out the states without touching a menu; UpdateMenus applies them. It yields 35 entries: 2
// for Auto and Square, 9 from kQuickAndRounding, Trace, 5 from kSketchRest, Line and Circle, and
// 16 from kAnalysisRules. Ids not reported here keep the state they have.
int GraphMenuStates(const GraphPlotter* p, GraphMenuState* states) {
  int n = 0;
  // Entries beyond kGraphMenuStateCount (48) are dropped silently, so the constant must grow with
  // the tables or the last rules lose their effect.
  const auto add = [&](uint16_t id, bool on) {
    if (n < kGraphMenuStateCount) states[n++] = {id, on};
  };
  const bool logX = ViewWindowGetItem1() != 0, logY = ViewWindowGetItem2() != 0;
  const bool anyLog = logX || logY;
  // While view-window item 0 is non-zero, Trace, the sketches and every entry of kAnalysisRules
  // are disabled, whatever graphs are held. Clear All and a drawn built-in text set the item back
  // to 0.
  const bool summary = ViewWindowGetItem0() != 0;
  const bool graphs = p && p->functionCount > 0;
  add(3039, graphs);
  // Square needs both axes of the same kind: two linear or two logarithmic axes allow it, one of
  // each does not.
  add(3041, logX == logY);
  for (uint16_t id : kQuickAndRounding) add(id, !anyLog);
  add(3008, !summary && graphs);
  for (uint16_t id : kSketchRest) add(id, !summary);
  add(3019, !summary && !anyLog);
  add(3025, !summary && !anyLog);
  for (const FlagRule& r : kAnalysisRules)
    add(r.id, !summary && !(r.logDisables && anyLog) && Qualifying(p, r.any, r.none) >= r.needed);
  return n;
}

const UiMenuLongItem* GraphMenuDefinition(bool symbolicBlock) { return symbolicBlock ? kBarShort : kBarFull; }

const UiMenuLongItem* GraphZoomMenu(bool symbolicBlock) { return symbolicBlock ? kZoomShort : kZoomFull; }

const UiMenuLongItem* GraphEditMenu() { return kEdit; }

const UiMenuLongItem* GraphSketchMenu() { return kSketch; }

bool GraphSymbolicBlock() { return SymbolicBlock(); }

const UiMenuLongItem* GraphWindow::MenuItems() const { return GraphMenuDefinition(SymbolicBlock()); }

// The bar is laid out in the frame's tool area, so a window without a frame gets none.
ToolBar* GraphWindow::CreateToolBar() {
  if (!Frame()) return nullptr;
  auto* bar = new AppToolBar(Frame()->ToolAreaRect());
  FillToolBar(bar);
  return bar;
}

void GraphWindow::FillToolBar(ToolBar* bar) {
  GraphAddToolButtons(bar, kToolCommands);
}

// Must run after anything that changes the graphs held, the axes or flag 33; Message calls it
// after each command that HandleCommand takes.
void GraphWindow::UpdateMenus() {
  GraphMenuState states[kGraphMenuStateCount];
  const int n = GraphMenuStates(plotter, states);
  for (int k = 0; k < n; ++k) EnableMenuItem(states[k].id, states[k].enabled);
  if (UiObject* bar = MenuBar()) {
    // Flag 33 equal to 1 selects "or" (3191), any other value "and" (3190). Setting both entries
    // from one test keeps exactly one of them selected.
    const bool united = StupGetFlag(33) == 1;
    UiMenuSetSelectedQuietly(bar, 3191, united);
    UiMenuSetSelectedQuietly(bar, 3190, !united);
  }
}

// Takes over the plots: they are released here when there is no plotter, otherwise handed on to
// DrawStatGraphs. The caller must not use or release them after the call.
int GraphWindow::DrawStatItems(uint16_t command, StatGraphPlot** plots) {
  if (!plotter) {
    StatPlotArrayRelease(plots);
    return 1;
  }
  EndOperation(0);
  if (plotter->DrawStatGraphs(command, plots) == 0) {
    // Records 3092 and not the 3091 or 3093 just drawn. The array is used up by now, so a later
    // Cls has to go through DrawStatistics, which prepares new plots.
    currentCommand = 3092;
    return 0;
  }
  FailedCommand();
  return 1;
}

// Prepares fresh plots and leaves the drawing to DrawStatItems. The payload is ignored; among the
// commands that lead here only 3207 changes the preparation, by the last argument of
// StaPlotArrayCreate.
int GraphWindow::DrawStatistics(uint16_t command, intptr_t) {
  if (AppStatusBar* bar = StatusBar()) bar->LeaveTextMode();
  EndOperation(0);
  StatResidualsClear();
  StatGraphPlot** plots = nullptr;
  if (!StaPlotArrayCreate(&plots, 0, nullptr, command == 3207 ? 1 : 0) || !plots) {
    // Preparation may fail with part of the array made or with none, so whatever came back is
    // released before the old graphs are cleared.
    StatPlotArrayRelease(plots);
    plotter->ClearFunctions();
    FailedCommand();
    return 1;
  }
  return DrawStatItems(StatGraphSysGetFlag() ? 3093 : 3091, plots);
}

// With currentCommand at 0 the next Cls does a plain ReDraw instead of repeating the command that
// failed.
void GraphWindow::FailedCommand() {
  currentCommand = 0;
  if (plotter) plotter->RefreshView();
}

// Runs one command: 0 when done or cancelled, 1 when a drawing failed, -1 when Message should pass
// it to the base handler. Without a plotter every command counts as handled. Most cases first end
// the operation in progress, and those whose picture can be made again record themselves in
// currentCommand, which Cls repeats.
int GraphWindow::HandleCommand(uint16_t command, UiMessage& m) {
  if (!plotter) return 0;
  switch (command) {
    case 208:
    case 3005:
    case 3102:
    case 3103:
      AppOpenWindow(command, 0, 1);
      return 0;
    case 1914:
      // The operation ends before the question is asked, so it is gone even when the user then
      // declines to clear.
      EndOperation(0);
      if (SysConfirmClearAll() != kSysBoxOk) return 0;
      plotter->ClearFunctions();
      // Items 1 and 2 are the logarithmic axes. They are cleared here and the plotter's own format
      // bits below, since CheckUpToDate compares the two sides and would send another Cls if they
      // differed.
      ViewWindowSetItem0(0);
      ViewWindowSetItem1(0);
      ViewWindowSetItem2(0);
      plotter->InitializeView();
      plotter->format = static_cast<uint16_t>(plotter->format & ~(kFormatLogX | kFormatLogY));
      plotter->RefreshView();
      currentCommand = 0;
      UpdateMenus();
      return 0;
    case kClsCommand:
      if (AppStatusBar* bar = StatusBar()) bar->LeaveTextMode();
      // Cls repeats the last recorded drawing. 3189 is left out, as its case also posts Trace, and
      // gets a plain ReDraw. currentCommand must never hold 3013 itself, or this call would not
      // end.
      if (currentCommand != 0 && currentCommand != 3189) return HandleCommand(currentCommand, m);
      // A direct call while nothing is current is a ReDraw like the other branch.
      return HandleCommand(3014, m);
    case 3014:
      EndOperation(0);
      // State 37 stands while the plotter draws, so a key handled meanwhile does not meet the
      // idle-window shortcuts in Message, which require state 0.
      operationState = 37;
      if (plotter->Redraw(1) == 0) {
        operationState = 0;
        return 0;
      }
      FailedCommand();
      return 1;
    case 3036: {
      EndOperation(0);
      DecimalNumber f[2];
      // A factor that cannot be read starts as 2; Zoom In and Zoom Out use the same default.
      for (int k = 0; k < 2; ++k)
        if (McsGetSystemNumber(kZoomFactorNames[k], &f[k]) != kMcsOk) f[k] = PlotInt(2);
      auto* d = new ValueDialog(MsgGetText(675), MsgGetText(692), &f[0], MsgGetText(693), &f[1], true, true, 0);
      // The dialog writes its answers into f, so the stored factors change only after OK.
      if (GraphRunDialog(d) != ValueDialog::kOkId) return 0;
      for (int k = 0; k < 2; ++k) McsStoreSystemNumber(kZoomFactorNames[k], &f[k]);
      return 0;
    }
    case 3037:
    case 3038: {
      EndOperation(0);
      DecimalNumber f[2];
      for (int k = 0; k < 2; ++k) {
        if (McsGetSystemNumber(kZoomFactorNames[k], &f[k]) != kMcsOk) f[k] = PlotInt(2);
        // Zoom In divides by the factor, Zoom Out multiplies; a negative factor turns that round.
        const bool negative = PlotNegative(f[k]);
        // With factor 4, Zoom In gives 1/4 and Zoom Out gives 4. With -4, Zoom In has negative
        // true, so divide is false and the result is 4, while Zoom Out gives 1/4. Each axis is
        // worked out by itself.
        const bool divide = (command == 3037) != negative;
        const DecimalNumber a = PlotAbs(f[k]);
        f[k] = divide ? PlotDiv(PlotInt(1), a) : a;
      }
      if (plotter->ZoomByFactors(f[0], f[1]) != 0) FailedCommand();
      return 0;
    }
    case 3090: {
      EndOperation(0);
      // The editor keeps the text until a window takes it: a value that is not its pending
      // buffer is nobody's to free.
      const std::unique_ptr<char[]> text(GraphTakeBuiltInText(reinterpret_cast<intptr_t>(m.Pointer())));
      // When the memory has changed, the graphs are drawn afresh before the new function goes on
      // top; if that fails, the text is not drawn. The test also clears the bit, so the change is
      // not handled twice.
      if (McsTestAndClearAppChangeBit(kNumber) && plotter->Redraw(1) != 0) {
        FailedCommand();
      } else if (text && plotter->DrawFunctionCommand(text.get(), kFnOfX) != 0) {
        plotter->RefreshView();
      } else {
        ViewWindowSetItem0(0);
      }
      // The text is freed at the end of this case and could not be drawn again, so Cls must not
      // try to repeat the command.
      currentCommand = 0;
      return 0;
    }
    case 3091:
    case 3093:
      // Only the array handed over for the window is taken from the payload.
      return DrawStatItems(command, GraphTakePreparedStatPlots(reinterpret_cast<intptr_t>(m.Pointer())));
    case 3092:
    case 3095:
    case 3096:
    case 3207:
    case 3209:
      return DrawStatistics(command, reinterpret_cast<intptr_t>(m.Pointer()));
    case 3097:
      EndOperation(0);
      operationState = 37;
      if (plotter->DrawGraphs() == 0) {
        currentCommand = 3097;
        operationState = 0;
        return 0;
      }
      FailedCommand();
      return 1;
    case 3098:
      EndOperation(0);
      if (BuildConic() == 0) {
        currentCommand = 3098;
        return 0;
      }
      FailedCommand();
      return 1;
    case 3109:
    case 3110:
      EndOperation(0);
      // The two commands differ only in this argument: true for 3109, false for 3110. Both can be
      // repeated by Cls as they are.
      if (plotter->DrawTableGraphs(command == 3109) == 0) {
        currentCommand = command;
        return 0;
      }
      FailedCommand();
      return 1;
    case 3111:
    case 3112:
    case 3135:
    case 3183:
    case 3184:
    case 3185:
    case 3189: {
      EndOperation(0);
      int connect = (StupGetFlag(7) == 1 || command == 3184 || command == 3185) ? 2 : 1;
      const int item4 = SequenceGetItem4();
      if (item4 == 1 || item4 == 2 || item4 == 4) connect += 1;
      if (item4 == 3) connect += 2;
      // 3184 and 3185 carry the choice of sums in the command itself. 3111 and 3112 start without
      // it and may ask below.
      int sums = command == 3184 || command == 3185 ? 1 : 0;
      if (StupGetFlag(7) == 1 && (command == 3111 || command == 3112)) {
        // The user picks between the terms and their sums; Cancel leaves nothing drawn.
        if (GraphRunDialog(new SequenceTypeDialog(&sums)) != ValueDialog::kOkId) {
          currentCommand = 0;
          plotter->RefreshView();
          return 0;
        }
      }
      // This argument separates the two families: 1 for 3111, 3135, 3184 and 3189, 0 for 3112,
      // 3183 and 3185.
      const int third = command == 3111 || command == 3135 || command == 3184 || command == 3189 ? 1 : 0;
      const int web = command == 3189 ? 1 : 0;
      // The first argument, the columns each sequence takes in the results, is read back from
      // the set-up by the data-point reader.
      static_cast<void>(connect);
      if (plotter->DrawSequenceGraphs(third, 0, sums, web) != 0) {
        FailedCommand();
        return 1;
      }
      // The user's answer is folded into the recorded command so that Cls repeats the picture
      // without asking again: 3111 becomes 3135 for terms or 3184 for sums, 3112 becomes 3183 or
      // 3185.
      if (command == 3112) currentCommand = sums ? 3185 : 3183;
      else if (command == 3111) currentCommand = sums ? 3184 : 3135;
      else currentCommand = command;
      // Trace is posted, not called, so it starts only after this command has returned.
      if (command == 3189) PostSelf(3008);
      return 0;
    }
    case 3187:
      EndOperation(0);
      return 0;
    case 3087:
    case 3088: {
      EndOperation(0);
      // The dialog fills these buffers, each with room for kNameBytes and a terminating zero. 77
      // is the type of a picture variable.
      char folder[StoreDataDialog::kNameBytes + 1] = {}, name[StoreDataDialog::kNameBytes + 1] = {};
      const bool recall = command == 3088;
      auto* d = new StoreDataDialog(MsgGetText(recall ? 87 : 89), folder, name, 77, recall);
      if (GraphRunDialog(d) != StoreDataDialog::kOkId) return 0;
      const int code = recall ? GraphRecallPicture(folder, name, this) : GraphStorePicture(folder, name, this);
      if (code) SysShowError(code, 0);
      return 0;
    }
    case 3197:
      EndOperation(0);
      DrawShadeCommand();
      return 0;
    // The state is set before StartModify because EndOperation goes by it: after a failure the
    // call below sees kModifyState, puts the saved curve picture back and deletes its variable.
    case 3007: {
      EndOperation(1);
      operationState = kModifyState;
      // The step goes to its system variable; the dialog's answer changes nothing else.
      GraphRunDialog(new DynamicGraphStepDialog());
      const int result = plotter->StartModify();
      if (result == 0) {
        ShowTitle(MsgGetText(751));
        GraphRedrawObject(this);
      } else {
        // Only result 3 also forgets the current command and refreshes the view; any other failure
        // just ends the operation.
        if (result == 3) FailedCommand();
        EndOperation(1);
      }
      return 0;
    }
    case 3089: {
      EndOperation(1);
      // Unlike Modify, Cancel stops the command here, before the state is set, so there is nothing
      // more to undo.
      if (GraphRunDialog(new DynamicGraphSetupDialog()) != DynamicGraphSetupDialog::kOkId) return 0;
      operationState = kControllerState;
      const int result = plotter->StartGraphController();
      if (result == 0) {
        ShowTitle(MsgGetText(751));
        // The two values' read-outs were only given their texts: nothing has drawn them yet.
        GraphRedrawObject(this);
      } else {
        if (result == 3) FailedCommand();
        EndOperation(1);
      }
      return 0;
    }
    case 3060:
    case 3061:
    case 3062:
    case 3063:
    case 3064:
    case 3066:
    case 3067:
    case 3069:
    case 3072:
    case 3074:
    case 3205:
    // Results 1 and 2 end the operation and 5 starts the analysis at once. With any other result
    // the window stays in kAnalysisChoosing and waits for the user to choose a graph.
    case 3206: {
      EndOperation(1);
      operationState = kAnalysisChoosing;
      const int result = plotter->RunAnalysis(command);
      if (result == 1 || result == 2) EndOperation(1);
      else if (result == 5) StartAnalysis();
      // Needed only while an operation goes on: EndOperation(1) has already redrawn the window in
      // the other case.
      if (operationState != 0) GraphRedrawObject(this);
      return 0;
    }
    default:
      break;
  }
  if (command >= 3143 && command <= 3153) {
    EndOperation(0);
    MbString result;
    if (GraphRunDialog(new BuiltInFunctionDialog(command - 3143, &result)) != BuiltInFunctionDialog::kOkId) return 0;
    // The dialog leaves "y=" and the function; the graph is drawn from the function.
    std::string text = result.Text();
    if (text.compare(0, 2, "y=") == 0) text.erase(0, 2);
    MbString tokens;
    int error = 0;
    TokenTextString(&tokens, MbString(text.c_str()), &error);
    // Text that yields no tokens but no error either is reported as error 2, so an empty function
    // never reaches the plotter.
    if (error || tokens.IsEmpty()) {
      SysShowError(error ? error : 2, 0);
      return 0;
    }
    if (plotter->DrawFunctionCommand(tokens.Text(), kFnOfX) != 0) plotter->RefreshView();
    return 0;
  }
  // The whole range goes to the plotter, which tells the zooms apart by id. An id added between
  // 3039 and 3051 would be taken for a zoom unless it had a case above.
  if (command >= 3039 && command <= 3051) {
    EndOperation(0);
    if (plotter->Zoom(command) != 0) FailedCommand();
    return 0;
  }
  // What is left belongs to the sketches, trace and value dialogs; their -1 becomes this
  // function's answer for a command nobody here knows.
  return HandleSketchCommand(command, m);
}

namespace {

// The graph editor's book in either pane of the window's frame, or null.
GraphSheetBook* EditorBook(AppFrame* frame) {
  if (!frame) return nullptr;
  // The active pane is searched first, so its editor wins if both panes show one. The window
  // number is tested before its children are searched for the book.
  for (AppWindow* w : {frame->Active(), frame->OtherPane(frame->Active())}) {
    if (!w || w->type != GraphEditorWindow::kNumber) continue;
    for (UiObject* c = w->firstChild; c; c = c->next)
      if (auto* book = dynamic_cast<GraphSheetBook*>(c)) return book;
  }
  return nullptr;
}

// The region's text stored in the first empty slot from the editor's page as "y" + its
// number with the shade type (nothing when every slot below 100 is taken); an open editor
// turns to the page that holds it.
void StoreShade(AppFrame* frame, const std::string& region) {
  GraphSheetBook* book = EditorBook(frame);
  // The search starts at the page on show and does not turn back to earlier pages; without an open
  // editor it starts at slot 0.
  const int first = book ? kSheetSlots * book->Sheet() : 0;
  for (int slot = first; slot < kGraphSlotCount; ++slot) {
    const char* body = nullptr;
    const char* second = nullptr;
    GraphFuncAttr attr{};
    // A found function means the slot is taken. Slots count from 0 but functions from 1, so slot
    // 40 is looked up as 41 and stored as "y41".
    if (GraphFuncLookup(slot + 1, &body, &second, &attr)) continue;
    const std::string name = "y" + std::to_string(slot + 1);
    const uint32_t word = static_cast<uint32_t>(kGraphTypeShade) | (1u << 24);
    int position = 0;
    FuncVarStoreText("system", name.c_str(), region.c_str(), word, &position);
    if (book) book->ShowSheet(slot / kSheetSlots);
    return;
  }
}

}  // namespace

// Asks until a region is drawn or the dialog is cancelled. The four texts live outside the loop,
// so after an error the dialog opens again with what the user had entered.
void GraphWindow::DrawShadeCommand() {
  std::string lower, upper, xMin, xMax;
  for (int tries = 0; tries < kAskLimit; ++tries) {
    auto* d = new DrawShadeDialog(lower.c_str(), upper.c_str(), xMin.c_str(), xMax.c_str());
    ModalHolder holder(d);
    if (holder.Run() != DrawShadeDialog::kOkId) return;
    int pattern = 0;
    // The answers have to be fetched while the holder still has the dialog; d is not used after
    // Release.
    const std::string region = d->GetShade(&pattern, &lower, &upper, &xMin, &xMax);
    holder.Release();
    if (lower.empty()) {
      SysShowError(kErrorSyntax, 0);
      continue;
    }
    StoreShade(Frame(), region);
    // A missing upper function repeats the lower one, so the text always holds a pair: "x^2" alone
    // gives "{x^2,x^2}", with "4" as upper "{x^2,4}".
    const std::string pair = "{" + lower + "," + (upper.empty() ? lower : upper) + "}";
    MbString tokens;
    int error = 0;
    TokenTextString(&tokens, MbString(pair.c_str()), &error);
    DecimalNumber low, high;
    const bool hasLow = !xMin.empty(), hasHigh = !xMax.empty();
    // Limits left empty are not evaluated and reach GraphDrawShadeText as null. The first error
    // skips the remaining steps, so the box shows the earliest one.
    if (!error && hasLow) error = EvalTextToNumber(xMin.c_str(), &low, 1);
    if (!error && hasHigh) error = EvalTextToNumber(xMax.c_str(), &high, 1);
    if (error) {
      SysShowError(error, 0);
      continue;
    }
    const int code = GraphDrawShadeText(tokens.Text(), hasLow ? &low : nullptr, hasHigh ? &high : nullptr, pattern, this);
    if (code) {
      SysShowError(code, 0);
      continue;
    }
    // The region is now a function of the sheet, so Cls repeats 3097, which draws the sheet's
    // graphs, rather than opening this dialog again.
    currentCommand = 3097;
    EndOperation(0);
    return;
  }
}

// Packs the command into the type as command * 16 + 136, which Message undoes: 3014 travels as
// 48360. The type has 16 bits, so ids above 4087 would wrap. Without a queue the command is
// dropped.
void GraphWindow::PostSelf(uint16_t command) {
  MessageQueue* q = UiGetMessageQueue();
  if (!q) return;
  UiMessage m;
  m.type = static_cast<uint16_t>(command * 16 + 136);
  m.data = command;
  m.target = this;
  q->Push(m);
}

// Sorts messages by fixed type first, then by the two child signals, then by the packed command
// form. Most branches do the window's part and still call the base handler; a plain 0 means that
// nobody else gets the message.
int16_t GraphWindow::Message(UiMessage& m) {
  switch (m.type) {
    case kUiMsgShow:
      // Only the first show refreshes the view; later ones go straight to the base handler.
      if (redrawOnShow && plotter) {
        plotter->RefreshView();
        redrawOnShow = 0;
      }
      return AppModeWindow::Message(m);
    case kUiMsgFocusGained:
    case kUiMsgFocusLost:
      // Drops are accepted only while the window lacks the focus, since a drag from elsewhere ends
      // here with another window focused. With the focus, a pen release is plain pointer input.
      dropAccepted = m.type == kUiMsgFocusGained ? 0 : 1;
      return AppModeWindow::Message(m);
    case kUiMsgCommand: {
      const uint16_t key = m.CommandCode();
      // These shortcuts hold for the idle window only; during an operation the same keys belong to
      // HandleKey.
      if (operationState == 0) {
        if (key == '=') return PostSelf(3039), 0;
        if (key == '+') return PostSelf(3037), 0;
        if (key == '-') return PostSelf(3038), 0;
        if ((key == 'x' || key == 0xEDB8) && plotter) {
          const int axes = StupGetFlag(16);
          // The axes setting runs 0, 2, 1, 0, and the grid flag 15 flips on each step to 2. From
          // axes 0 without grid, six presses pass through 2, 1 and 0 with the grid, then 2, 1 and
          // 0 without it.
          const int next = axes == 0 ? 2 : axes == 2 ? 1 : 0;
          StupSetFlag(16, static_cast<uint8_t>(next));
          if (next == 2) StupSetFlag(15, StupGetFlag(15) == 1 ? 0 : 1);
          if (plotter->Redraw(1) != 0) FailedCommand();
        }
      }
      // The x key comes here too, after its redraw. A negative answer means the operation does not
      // take the key, and the base handler gets it.
      if (HandleKey(m) >= 0) return 0;
      return AppModeWindow::Message(m);
    }
    case kUiMsgPenUp:
      // A release over the window while another window has the focus may be a drop.
      if (dropAccepted != 0 && HandleDrop()) {
        UpdateMenus();
        return 0;
      }
      // Reached when no drop was accepted or nothing was dropped: the release then completes the
      // pointer action.
      HandlePointer(m);
      return AppModeWindow::Message(m);
    case kUiMsgPenMove:
    case kUiMsgPenDown:
    case kUiMsgPenLeave:
      HandlePointer(m);
      return AppModeWindow::Message(m);
    case kNotification: {
      const uint16_t code = m.data;
      if (code == 1907 || code == 1909 || code == 1910) {
        if (canvas) canvas->UpdateControls();
      }
      if (code == 1907 || code == 1909 || code == 1910 || code == 1911) RefreshStatusBar();
      if (code == 1907 || code == 1909 || code == 1910 || code == 1911 || code == 1904 || code == 1905) {
        UpdateMenus();
        MessageQueue* q = UiGetMessageQueue();
        // Posting only into an empty queue keeps a burst of notifications from queuing a redraw
        // each: while the first one waits, the later ones add none.
        if (!q || q->PendingCount() == 0) PostSelf(3014);
      }
      // Pictures made from a table or a sequence. 3111 and 3112 need no test, as HandleCommand
      // records them as 3135 or 3183 to 3185.
      const bool tableDrawing = currentCommand == 3109 || currentCommand == 3110 || currentCommand == 3135 ||
                                (currentCommand >= 3183 && currentCommand <= 3185);
      // Such a picture is dropped, with its graphs and edit line, when one of these notices
      // arrives; 1905 is the exception and leaves it in place.
      if (code != 1905 && tableDrawing && (code == 1914 || (code >= 1904 && code <= 1911))) {
        EndOperation(0);
        SetEditText("");
        currentCommand = 0;
        if (plotter) {
          plotter->ClearFunctions();
          plotter->RefreshView();
        }
      }
      // The other windows hear of the change through the base handler.
      return AppModeWindow::Message(m);
    }
    case kUiMsgAskLeave:
      EndOperation(0);
      return AppModeWindow::Message(m);
    default:
      break;
  }
  // A read-out field's signal: its text is copied to the edit line, provided the sender is of type
  // 17 and really holds text.
  if (m.type == kReadoutId * 16 + kUiMsgSignalBase + kReadoutSignalText) {
    if (m.source && m.source->type == 17) {
      if (auto* holder = dynamic_cast<UiTextHolder*>(m.source)) SetEditText(holder->Text());
    }
    return 0;
  }
  // EXE in the edit line comes back as key 13 through the queue, so HandleKey treats it like a key
  // pressed in the window, by the current operation state.
  if (m.type == kEditLineId * 16 + kUiMsgSignalBase + kEditLineExe) {
    MessageQueue* q = UiGetMessageQueue();
    if (q) {
      UiMessage key;
      key.type = kUiMsgCommand;
      key.SetCommand(13);
      key.target = this;
      q->Push(key);
    }
    return 0;
  }
  // A command is recognised only if type and data agree: type 48360 needs data 3014. Other
  // messages, even with a type that fits the pattern, go to the base handler.
  if (m.type >= 136 && (m.type - 136) % 16 == 0 && m.data == (m.type - 136) / 16) {
    const int result = HandleCommand(m.data, m);
    if (result >= 0) {
      // The command may have changed the graphs held or the axes, on which the entries depend, so
      // the menus follow even when it failed.
      UpdateMenus();
      // 1 tells a direct caller (the up-to-date check) that the drawing failed.
      return static_cast<int16_t>(result);
    }
  }
  return AppModeWindow::Message(m);
}
