// The sequence graph and statistics graph modes of the graph window, and the entries through
// which programs and the statistics application draw statistics graphs into it.
#include "apps/graph/graph_mode_windows.h"

#include <cstdint>
#include <string>

#include "apps/graph/app_open_window.h"
#include "apps/graph/app_status_bar.h"
#include "apps/graph/graph_canvas.h"
#include "apps/graph/graph_editor.h"
#include "apps/graph/graph_plotter.h"
#include "apps/graph/graph_program.h"
#include "apps/graph/graph_services.h"
#include "apps/graph/graph_settings.h"
#include "apps/graph/stat_graph_plot.h"
#include "program/prg_stat_services.h"
#include "storage/mcs_element.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "ui/app_frame.h"
#include "ui/app_view.h"
#include "ui/soft_keyboard.h"
#include "ui/tool_bar.h"
#include "ui/tool_icons.h"
#include "ui/ui_icon_selector.h"
#include "ui/ui_menu.h"
#include "ui/ui_message.h"

namespace {

// Runs the graph window in its sequence and statistics modes, adding menus, tool bars and command
// handling to the base graph window. Statistics plots travel as arrays: an entry function prepares
// one, opens the window, hands the array over under a payload and sends a drawing command, then
// releases whatever the window did not take. The statistics window can keep such an array in
// items_ and redraw from copies of it; without one it prepares plots from the statistics settings.
// Commands arrive through Message, and what it does not finish itself goes on to the base class.
constexpr uint16_t kNotification = 3841;
constexpr uint16_t kClearAll = 1914;
constexpr uint16_t kOk = 1002;
constexpr int kNotFilled = 33;      // "Invalid Variable Reference"
constexpr int kNotPrepared = 134;
constexpr int kStatFlag = 24;       // set-up flag: the statistics graphs keep the view window
constexpr int kRegressionFlag = 51;
constexpr uint8_t kNumberElement = 1;
constexpr int16_t kScatter = 1;
constexpr int kSquareMark = 1;

constexpr uint16_t kSep = kUiMenuGroupBreak | kUiMenuSeparator;
constexpr uint16_t kOn = kUiMenuEnabled;

#define ITEM(text, id) {text, -1, id, kOn, nullptr}
// A null text ends a menu. Separators have an empty text instead, so they do not cut the list
// short.
#define END {nullptr, -1, 0, 0, nullptr}

// --- the sequence graphs' menus --------------------------------------------------------------
// Every menu of this file in screen order: the bar left to right, each menu top to bottom.

const UiMenuLongItem kSeqDiamond[] = {
    ITEM("Store Picture", 3087), ITEM("Recall Picture", 3088), {"", -1, 0, kSep, nullptr}, ITEM("ReDraw", 3014), END,
};
const UiMenuLongItem kSeqSketch[] = {
    ITEM("Cls", 3013), ITEM("Plot", 3015), ITEM("Line", 3019), ITEM("Text", 3021), ITEM("Circle", 3025),
    ITEM("Vertical", 3027), ITEM("Horizontal", 3028), END,
};
const UiMenuLongItem kSeqAnalysis[] = {
    ITEM("Trace", 3008), {"Sketch", -1, 0, kOn, kSeqSketch}, END,
};

// --- the statistics graphs' menus ------------------------------------------------------------

const UiMenuLongItem kStatDiamond[] = {
    ITEM("Store Picture", 3087), ITEM("Recall Picture", 3088), {"", -1, 0, kSep, nullptr},
    {"Graph Function", -1, StatGraphWindow::kGraphFunctionItem, 0x8200, nullptr}, {"", -1, 0, kSep, nullptr},
    ITEM("ReDraw", 3014), {"", -1, 0, kSep, nullptr}, ITEM("Clear All", 1914), END,
};
const UiMenuLongItem kStatCalc[] = {
    ITEM("One-Variable", 1313), ITEM("Two-Variable", 1312), {"", -1, 0, kSep, nullptr}, ITEM("Linear Reg", 1311),
    ITEM("MedMed Line", 1310), ITEM("Quadratic Reg", 1309), ITEM("Cubic Reg", 1308), ITEM("Quartic Reg", 1307),
    ITEM("Logarithmic Reg", 1306), ITEM("Exponential Reg", 1305), ITEM("abExponential Reg", 1304),
    ITEM("Power Reg", 1303), ITEM("Sinusoidal Reg", 1302), ITEM("Logistic Reg", 1301), {"", -1, 0, kSep, nullptr},
    ITEM("DispStat", 1300), END,
};

#undef ITEM
#undef END

// The bars (screen order) are built from the shared submenus once they exist.
const UiMenuLongItem* SeqMenuBar(bool symbolic) {
  // Static because the caller gets a pointer into it. There is one row for each value of symbolic,
  // so filling one bar leaves the other as it was.
  static UiMenuLongItem bars[2][5];
  UiMenuLongItem* b = bars[symbolic ? 1 : 0];
  b[0] = {"Edit", -1, 0, kOn, GraphEditMenu()};
  b[1] = {"Zoom", -1, 0, kOn, GraphZoomMenu(symbolic)};
  b[2] = {"Analysis", -1, 0, kOn, kSeqAnalysis};
  b[3] = {"\xEE\x83", -1, 0, kOn, kSeqDiamond};
  b[4] = {nullptr, -1, 0, 0, nullptr};
  return b;
}

const UiMenuLongItem* StatMenuBar(bool symbolic) {
  // The submenu must outlive the call just as the bar does, since the bar's "Analysis" entry
  // points to it.
  static UiMenuLongItem analysis[2][4];
  static UiMenuLongItem bars[2][5];
  UiMenuLongItem* a = analysis[symbolic ? 1 : 0];
  a[0] = {"Trace", -1, 3008, kOn, nullptr};
  a[1] = {"Sketch", -1, 0, kOn, GraphSketchMenu()};
  a[2] = {"Modify", -1, 3007, kOn, nullptr};
  a[3] = {nullptr, -1, 0, 0, nullptr};
  UiMenuLongItem* b = bars[symbolic ? 1 : 0];
  b[0] = {"Zoom", -1, 0, kOn, GraphZoomMenu(symbolic)};
  b[1] = {"Analysis", -1, 0, kOn, a};
  b[2] = {"Calc", -1, 0, kOn, kStatCalc};
  b[3] = {"\xEE\x83", -1, 0, kOn, kStatDiamond};
  b[4] = {nullptr, -1, 0, 0, nullptr};
  return b;
}

const uint16_t kStatTools[] = {212, 3204, 3092, 1905, 3008, 3094, 203, 3035, 3037, 3038, 3012};
const uint16_t kSeqTools[] = {210, 1905, 3006, 216};

const UiIconChoice* SequenceKindChoices() {
  static UiIconChoice choices[6];
  // Icons 3104 to 3108 stand for the values 0 to 4. The closing entry has no icon and carries the
  // command that the selector sends.
  for (int i = 0; i < 5; ++i) choices[i] = {UiChoiceIcon(UiChooser::kSequenceTable, 3104 + i), i};
  choices[5] = {nullptr, SequenceGraphWindow::kSelectorCommand};
  return choices;
}

// A command's message type is its number times 16 plus 136: 3092 gives 49608. Numbers above 4087
// would no longer fit in 16 bits.
uint16_t CommandType(uint16_t command) { return static_cast<uint16_t>(command * 16 + 136); }

bool IsCommand(const UiMessage& m, uint16_t command) { return m.type == CommandType(command) && m.data == command; }

// Sends a command with a payload to window and answers its handler's result.
int SendCommand(AppWindow* window, uint16_t command, intptr_t payload) {
  // The handler is called directly, not through the queue, so when this returns the window has
  // already had its chance to take the payload. The callers rely on that to release what is left.
  UiMessage m;
  m.type = CommandType(command);
  m.data = command;
  m.target = window;
  m.SetPointer(reinterpret_cast<void*>(payload));
  return window->Message(m);
}

// The scatter of an x and a y list of one folder, point n the n-th elements: what a
// statistics scatter graph draws, for lists that no setting of "STATSYS" names.
class ListScatterPlot : public StatGraphPointPlot {
 public:
  ListScatterPlot(const char* folder, const char* x, const char* y) : folder_(folder), x_(x), y_(y) {}
  int16_t GraphType() const override { return kScatter; }
  int MarkType() const override { return kSquareMark; }
  const char* NameText() const override { return nullptr; }
  const char* FormulaText() const override { return nullptr; }
  int32_t PointCount() const override {
    uint32_t n = 0;
    // A list that cannot be read, or is too long for the signed result, counts as having no
    // points.
    return McsGetListLength(folder_.c_str(), x_.c_str(), &n) == kMcsOk && n <= INT32_MAX ? static_cast<int32_t>(n) : 0;
  }
  bool XAt(int32_t n, DecimalNumber* out) const override { return Element(x_, n, out); }
  bool YAt(int32_t n, DecimalNumber* out) const override { return Element(y_, n, out); }
  // The implicit copy is enough, since the object holds nothing but its three strings.
  StatGraphPlot* Clone() const override { return new ListScatterPlot(*this); }

 private:
  bool Element(const std::string& name, int32_t n, DecimalNumber* out) const {
    DecimalNumber value;
    uint8_t type = 0;
    // Points count from 1 and list elements from 0. The test for n < 1 comes first because n - 1
    // would otherwise wrap to a huge index. An element that is not a number is refused, and out is
    // written only on success.
    if (n < 1 || McsReadListElement(folder_.c_str(), name.c_str(), sizeof value, static_cast<uint32_t>(n - 1), &type,
                                    &value) != kMcsOk ||
        type != kNumberElement)
      return false;
    *out = value;
    return true;
  }
  // Own copies of the names, so the plot and its clones do not depend on how long the caller's
  // text lives.
  std::string folder_, x_, y_;
};

}  // namespace

// --- SequenceGraphWindow -------------------------------------------------------------------------

SequenceGraphWindow::SequenceGraphWindow(const UiRect& rect, AppFrame* frame) : GraphWindow(rect, frame, kMode) {}

void SequenceGraphWindow::ShowSequenceKind() {
  if (selector_) selector_->SetValue(SequenceGetItem4());
}

void SequenceGraphWindow::SetActive() {
  GraphWindow::SetActive();
  ShowSequenceKind();
}

void SequenceGraphWindow::DropBars() {
  // Forgotten before the base class takes the bars down, so that ShowSequenceKind finds null from
  // here on until CreateToolBar makes a new selector.
  selector_ = nullptr;
  GraphWindow::DropBars();
}

ToolBar* SequenceGraphWindow::CreateToolBar() {
  if (!Frame()) return nullptr;
  auto* bar = new AppToolBar(Frame()->ToolAreaRect());
  selector_ = new UiIconSelector(SequenceKindChoices(), kUiCtlEnabled);
  ShowSequenceKind();
  bar->AddToolButton(selector_, false);
  GraphAddToolButtons(bar, kSeqTools);
  return bar;
}

const UiMenuLongItem* SequenceGraphWindow::MenuItems() const { return SeqMenuBar(GraphSymbolicBlock()); }

int16_t SequenceGraphWindow::Message(UiMessage& m) {
  // The selector sends its command with the chosen kind as data.
  if (m.type == CommandType(kSelectorCommand) && m.data <= 4) {
    // The chosen value is an offset from the selector's command: value 2 opens the window for
    // kSelectorCommand + 2.
    AppOpenWindow(kSelectorCommand + m.data, 0, 1);
    return 0;
  }
  for (uint16_t command : {210, 216, 3006, 3104, 3105, 3106, 3107, 3108}) {
    if (IsCommand(m, command)) {
      AppOpenWindow(command, 0, 1);
      return 0;
    }
  }
  // Clear All can arrive as a command or as a notification. Both refresh the selector and still go
  // on to the base class.
  if (IsCommand(m, kClearAll) || (m.type == kNotification && m.data == kClearAll)) ShowSequenceKind();
  return GraphWindow::Message(m);
}

// --- StatGraphWindow -----------------------------------------------------------------------------

StatGraphWindow::StatGraphWindow(const UiRect& rect, AppFrame* frame) : GraphWindow(rect, frame, kMode) {}

StatGraphWindow::~StatGraphWindow() { FreeItems(); }

void StatGraphWindow::FreeItems() {
  StatPlotArrayRelease(items_);
  // Null tells DrawStatistics that nothing is kept, so its next drawing prepares the plots afresh;
  // it also keeps the destructor from releasing the array twice.
  items_ = nullptr;
}

// Turns a "Calc" menu command into the kind for StatCalcDialog, or 0 when it is no such command.
// The numbers run downwards: 1310 gives 4 and 1301 gives 13. The linear regression, 1311, is kind
// 3, or 14 when set-up flag 51 is 1.
int StatGraphWindow::CalcKindOf(uint16_t command) {
  if (command == 1311) return StupGetFlag(kRegressionFlag) == 1 ? 14 : 3;
  if (command >= 1301 && command <= 1310) return 1314 - command;
  if (command == 1312) return 2;
  if (command == 1313) return 1;
  return 0;
}

void StatGraphWindow::ShowFlag24() {
  if (flagControl_) flagControl_->SetOn(StupGetFlag(kStatFlag) == 1);
}

void StatGraphWindow::BuildBars() {
  GraphWindow::BuildBars();
  // Comes after the base class has built the bars, because the toggle button exists only once
  // CreateToolBar has run.
  ShowFlag24();
}

void StatGraphWindow::DropBars() {
  flagControl_ = nullptr;
  GraphWindow::DropBars();
}

ToolBar* StatGraphWindow::CreateToolBar() {
  if (!Frame()) return nullptr;
  auto* bar = new AppToolBar(Frame()->ToolAreaRect());
  GraphAddToolButtons(bar, kStatTools);
  flagControl_ = new ToggleButton(ToolButtonRect(), UiToolIcon(kFlagControlId), kFlagControlId, kUiCtlEnabled);
  bar->AddToolButton(flagControl_, false);
  return bar;
}

const UiMenuLongItem* StatGraphWindow::MenuItems() const { return StatMenuBar(GraphSymbolicBlock()); }

void StatGraphWindow::UpdateMenus() {
  // The base class goes first so that the two settings below have the last word.
  GraphWindow::UpdateMenus();
  EnableMenuItem(3039, false);
  SetMenuItemChecked(kGraphFunctionItem, StatGraphSysGetFlag());
}

void StatGraphWindow::RefreshStatusBar() {
  GraphWindow::RefreshStatusBar();
  ShowFlag24();
}

// Handles the flag commands 3095 and 3096, the redraw 3207, the handed-over array 3209, and 3092
// while items are kept; the base class gets the rest. A result other than 0 means that nothing was
// drawn, which the entry functions report as a refused window.
int StatGraphWindow::DrawStatistics(uint16_t command, intptr_t payload) {
  if (command == 3095 || command == 3096) {
    // 3095 stores 0 and 3096 stores 1.
    StupSetFlag(kStatFlag, static_cast<uint8_t>(command - 3095));
    ShowFlag24();
    RefreshStatusBar();
    return 0;
  }
  // Cls draws the current 3092 again: from the kept items while there are any (the command
  // itself, as a message, frees them first).
  if (command != 3207 && command != 3209 && !(command == 3092 && items_))
    return GraphWindow::DrawStatistics(command, payload);
  if (command == 3209) {
    // Only the array handed over for the window is taken; it replaces the one kept.
    StatGraphPlot** given = GraphTakePreparedStatPlots(payload);
    // The old array is released before the pointer is overwritten. If the payload yields no array,
    // items_ becomes null and the plots are prepared from the settings below.
    FreeItems();
    items_ = given;
  }
  AppStatusBar* bar = StatusBar();
  if (bar) bar->LeaveTextMode();
  EndOperation(0);
  StatGraphPlot** plots = nullptr;
  uint16_t draw = 3091;
  if (items_) {
    ViewWindowSetItem0(0);
    // A copy is drawn, so that items_ remains for the next redraw.
    GraphStatItemsCopy(items_, &plots);
  } else {
    StatResidualsClear();
    if (!StaPlotArrayCreate(&plots, 0, nullptr, command == 3207 ? 1 : 0) || !plots) {
      // Preparation may fail with or without an array, so whatever came back is released before
      // the window is cleared and the failure reported.
      StatPlotArrayRelease(plots);
      Plotter()->ClearFunctions();
      FailedCommand();
      return 1;
    }
    draw = StatGraphSysGetFlag() ? 3093 : 3091;
  }
  if (bar) bar->EnterTextMode();
  return DrawStatItems(draw, plots);
}

int16_t StatGraphWindow::Message(UiMessage& m) {
  if (m.type == kNotification) {
    const uint16_t code = m.data;
    if ((code == 1907 || code == 1909 || code == 1910) && Canvas()) Canvas()->UpdateControls();
    if (code == 1907 || code == 1909 || code == 1910 || code == 1911) RefreshStatusBar();
    if (code == 1907 || code == 1909 || code == 1910 || code == 1911 || code == 1904 || code == 1905) {
      UpdateMenus();
      AppFrame* frame = Frame();
      MessageQueue* q = UiGetMessageQueue();
      // Only the active window redraws, and only when no other message is waiting, so a run of
      // notifications does not pile up redraws. The redraw is posted, so it happens after this
      // notification has been dealt with.
      if (frame && frame->Active() == this && (!q || q->PendingCount() == 0)) PostSelf(3207);
    }
    if (code == kClearAll) {
      // The notification only empties the window. The statistics data itself is erased by the
      // command of the same number, further down.
      EndOperation(0);
      SetEditText("");
      currentCommand = 0;
      Plotter()->ClearFunctions();
      Plotter()->RefreshView();
    }
    // The other windows hear of the change through the base handler.
    return AppModeWindow::Message(m);
  }
  // Signal 9 switches on, 10 off.
  const auto signal = [&m](uint16_t id) { return m.type - kUiMsgSignalBase - id * 16; };
  // Each id owns 16 consecutive signal numbers, so another control's signal gives a value below 0
  // or above 15 here and cannot match.
  if (signal(kGraphFunctionItem) == 9 || signal(kGraphFunctionItem) == 10) {
    StatGraphSysSetFlag(signal(kGraphFunctionItem) == 9);
    return 0;
  }
  if (signal(kFlagControlId) == 9 || signal(kFlagControlId) == 10) {
    DrawStatistics(signal(kFlagControlId) == 9 ? 3096 : 3095, 0);
    return 0;
  }
  // Undoes CommandType: type 49592 less 136, divided by 16, is 3091, and data must agree. Anything
  // that is not a well-formed command goes to the base class.
  if (m.type < 136 || (m.type - 136) % 16 != 0 || m.data != (m.type - 136) / 16) return GraphWindow::Message(m);
  const uint16_t command = m.data;
  switch (command) {
    case 203:
    case 212:
    case 3204:
      AppOpenWindow(command, 0, 1);
      return 0;
    case 1300: {
      // The loaded calculation goes to the statistics result window.
      const PrgStatHooks& hooks = PrgGetStatHooks();
      // Either hook may be absent. That, or a calculation that fails to load, ends in the error
      // message instead of opening the result window.
      if (!hooks.calcParamsLoad || hooks.calcParamsLoad() != 0 || !hooks.windowSetCalcKind) {
        SysShowError(kNotFilled, 0);
        return 0;
      }
      hooks.windowSetCalcKind(3208);
      return 0;
    }
    case kClearAll:
      StatClearAllData();
      break;
    case 3091:
    case 3092:
    case 3093:
      // An explicit drawing command replaces the kept items. They must go before the base class
      // acts on it, or DrawStatistics would answer 3092 from them again.
      FreeItems();
      break;
    case 3094:
      // Posted, not sent, so the redraw starts after this handler has returned.
      if (StatGraphSettingsDialog() == kOk) PostSelf(kClsCommand);
      return 0;
    default:
      if (const int kind = CalcKindOf(command)) {
        // The keyboard is put away before the dialog and once more after it, since it may have
        // been brought up while the dialog was open.
        if (SoftKeyboardIsShown()) SoftKeyboardHide();
        StatCalcDialog(kind);
        if (SoftKeyboardIsShown()) SoftKeyboardHide();
        // Sends 3091 or 3093 to the statistics graph window before returning, so Message can be
        // entered again from here. That inner call releases the kept items.
        GraphStatDrawCommand();
        return 0;
      }
      break;
  }
  return GraphWindow::Message(m);
}

// --- makers and entries --------------------------------------------------------------------------

AppWindow* SequenceGraphWindowMaker(const UiRect& rect, AppFrame* frame, int32_t, AppWindow*) {
  return new SequenceGraphWindow(rect, frame);
}

AppWindow* StatGraphWindowMaker(const UiRect& rect, AppFrame* frame, int32_t, AppWindow*) {
  return new StatGraphWindow(rect, frame);
}

// Copies an array slot by slot, keeping empty slots empty so that each plot stays at its index.
// The caller owns the copy. Without an array the result is false and out is null.
bool GraphStatItemsCopy(StatGraphPlot* const* items, StatGraphPlot*** out) {
  *out = nullptr;
  if (!items) return false;
  auto** copy = new StatGraphPlot*[kStatPlotCount];
  for (int i = 0; i < kStatPlotCount; ++i) copy[i] = items[i] ? items[i]->Clone() : nullptr;
  *out = copy;
  return true;
}

// Takes over items on every path: they are released if the window does not open, and otherwise
// handed to it. The caller must not use or release them afterwards.
int GraphOpenStatItems(StatGraphPlot** items) {
  auto* window = dynamic_cast<GraphWindow*>(AppOpenWindow(StatGraphWindow::kMode, 0, 1));
  if (!window) {
    StatPlotArrayRelease(items);
    return kGraphWindowRefused;
  }
  // The window's own opening command is not wanted once it draws the items.
  if (MessageQueue* q = UiGetMessageQueue()) q->PurgeTarget(window);
  const intptr_t payload = GraphHandOverStatPlots(items);
  // Command 3209 reaches StatGraphWindow::DrawStatistics, which takes the array under this payload
  // and keeps it for later redraws.
  const int result = SendCommand(window, 3209, payload);
  // A window that did not take them leaves them to nobody.
  StatPlotArrayRelease(GraphTakePreparedStatPlots(payload));
  return result != 0 ? kGraphWindowRefused : 0;
}

// Draws two lists of "system" as a scatter graph, with statistics setting 1 switched on and set-up
// flag 24 set for the duration. Both can be put back at the end because the drawing is finished
// when GraphOpenStatItems returns.
int GraphDrawStatLists(const char* xList, const char* yList) {
  const PrgStatHooks& hooks = PrgGetStatHooks();
  PrgStatGraphRecord saved;
  // True only if the setting was really loaded, so that an unfilled record is never written back.
  const bool haveSetting = hooks.graphSettingLoad && hooks.graphSettingStore && hooks.graphSettingLoad(1, &saved) == 0;
  if (haveSetting) {
    PrgStatGraphRecord on = saved;
    on.on = true;
    hooks.graphSettingStore(1, on);
  }
  const int flag24 = StupGetFlag(kStatFlag);
  StupSetFlag(kStatFlag, 1);
  // The parentheses set all slots to null, which the copying and releasing of the array depend on;
  // only slot 1 gets a plot.
  auto** items = new StatGraphPlot*[kStatPlotCount]();
  items[1] = new ListScatterPlot("system", xList ? xList : "", yList ? yList : "");
  const int result = GraphOpenStatItems(items);
  // Restored whatever the result, so a refused window does not leave the flag changed.
  StupSetFlag(kStatFlag, static_cast<uint8_t>(flag24));
  if (haveSetting) hooks.graphSettingStore(1, saved);
  return result;
}

// Prepares the plots before opening the window, so a preparation error returns without a window
// change. Returns that error's code, 134 when preparation fails without one, kGraphWindowRefused
// when the window refuses, or 0.
int GraphStatDrawCommand() {
  StatGraphPlot** plots = nullptr;
  int code = 0;
  if (!StaPlotArrayCreate(&plots, 1, &code, 0) || !plots || code != 0) {
    StatPlotArrayRelease(plots);
    return code != 0 ? code : kNotPrepared;
  }
  auto* window = dynamic_cast<GraphWindow*>(AppOpenWindow(StatGraphWindow::kMode, 0, 1));
  if (!window) {
    StatPlotArrayRelease(plots);
    return kGraphWindowRefused;
  }
  if (MessageQueue* q = UiGetMessageQueue()) q->PurgeTarget(window);
  // With flag 24 on, the graphs keep the present view window, so the window must first pass its
  // own check. The plots have not been handed over yet and are released here.
  if (StupGetFlag(kStatFlag) == 1 && window->CheckUpToDate(1) != 0) {
    StatPlotArrayRelease(plots);
    return kGraphWindowRefused;
  }
  const intptr_t payload = GraphHandOverStatPlots(plots);
  const int result = SendCommand(window, StatGraphSysGetFlag() ? 3093 : 3091, payload);
  // After a successful hand-over there is nothing left to take; otherwise this frees the array
  // that the window ignored.
  StatPlotArrayRelease(GraphTakePreparedStatPlots(payload));
  return result != 0 ? kGraphWindowRefused : 0;
}
