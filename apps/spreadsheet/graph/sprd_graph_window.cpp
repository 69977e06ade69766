/*
 * Runs the spreadsheet's graph pane: it turns a stored graph state into a chart on a canvas, and
 * menu, tool-bar and pen input into changes of that chart. Commands are decoded in
 * SprdGraphWindow::Message and carried out by HandleCommand; the undoable ones record a step,
 * alter the chart, store the result in the shared state and redraw. Pen input goes to the canvas's
 * current tool, which calls back into the window to pick, drag or accept a drop. The installer at
 * the end registers the window class and the hooks through which the rest of the program reaches
 * it.
 */
#include "apps/spreadsheet/graph/sprd_graph_window.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "apps/geometry/figures/geo_figure.h"
#include "apps/geometry/figures/geo_graph_figures.h"
#include "apps/geometry/math/geo_range.h"
#include "apps/geometry/plots/geo_view_transform.h"
#include "apps/geometry/figures/geo_shape_from_text.h"
#include "apps/geometry/tools/geo_dialogs.h"
#include "apps/geometry/window/geo_window_hooks.h"
#include "apps/geometry/window/geo_window_icons.h"
#include "math2d/widgets/icon_drop_button.h"
#include "apps/spreadsheet/ui/sprd_dialogs.h"
#include "apps/main/window_classes.h"
#include "apps/spreadsheet/cells/sprd_notify.h"
#include "apps/spreadsheet/cells/sprd_sheet.h"
#include "apps/spreadsheet/graph/sprd_chart.h"
#include "apps/spreadsheet/graph/sprd_chart_label.h"
#include "apps/spreadsheet/graph/sprd_charts.h"
#include "apps/spreadsheet/graph/sprd_graph_cells.h"
#include "apps/spreadsheet/graph/sprd_regression.h"
#include "apps/spreadsheet/ui/sprd_clip_undo.h"
#include "apps/spreadsheet/ui/sprd_window.h"
#include "math2d/edit/clip_item.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_value.h"
#include "storage/messages.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "ui/app_frame.h"
#include "ui/object_manager.h"
#include "ui/tool_bar.h"
#include "ui/tool_icons.h"
#include "ui/ui_menu.h"
#include "ui/ui_message.h"
#include "ui/ui_screen.h"
#include "ui/ui_font.h"
#include "ui/ui_status_line.h"
#include "ui/field_panel.h"
#include "ui/value_fields.h"
#include "numtext/decimal_arith.h"

namespace {

constexpr int kMsgInvalidView = 359;
constexpr int kMsgErrorTitle = 340;
constexpr int kMsgNeedSeries = 1494;
constexpr int kMsgCantLine = 1496;
constexpr int kMsgCantColumn = 1497;
constexpr int kMsgNoRegression = 1498;
constexpr int kMsgInsufficient = 1499;
constexpr int kMsgValuesIgnored = 1500;
constexpr int kMsgCannotModify = 1506;
constexpr int kMsgSpreadsheet = 1512;
constexpr int kMsgBinStart = 1637;
constexpr int kMsgBinWidth = 1635;
// A window type, compared with AppWindow::type, unlike the text numbers above it.
constexpr int kStatResultWindow = 241;

// Fractions are written as text so that no binary floating-point literal gets into the decimal
// arithmetic.
DecimalNumber Num(const char* text) {
  DecimalNumber d;
  d.AssignFromText(MbString(text));
  return d;
}

// A command message is 136 + 16 × command + variant. Type 33961 is therefore command 2114 with
// variant 1, since 33961 - 136 = 33825 = 2114 × 16 + 1. Types below 136 are plain messages and
// give command 0 and variant -1.
uint16_t CommandOf(uint16_t type) { return type >= 136 ? static_cast<uint16_t>((type - 136) / 16) : 0; }
int CommandVariant(uint16_t type) { return type >= 136 ? (type - 136) % 16 : -1; }

void ShowError(int text) {
  SysMessageBox box;
  box.title = MsgGetText(kMsgErrorTitle);
  box.text = MsgGetText(text);
  SysShowMessageBox(box);
}

// ---- the menus (each table bottom first, ended by an empty entry)

constexpr uint16_t kOn = kUiMenuEnabled;
constexpr uint16_t kCheck = kUiMenuEnabled | kUiMenuCheck;
constexpr uint16_t kRadio = kUiMenuEnabled | kUiMenuRadio;
#define SPRD_SEPARATOR {"", -1, 0, kUiMenuGroupBreak | kUiMenuSeparator, nullptr}
// Ordinary entries have a null text as well, and separators also carry -1; only the two together
// mark the end. Each table needs this as its last entry.
#define SPRD_END {nullptr, -1, 0, 0, nullptr}

// The menus in screen order: the bar left to right, each menu top to bottom.
const UiMenuLongItem kEdit[] = {
    {nullptr, 52, 3846, kOn, nullptr}, SPRD_SEPARATOR, {nullptr, 44, 1026, kOn, nullptr},
    {nullptr, 45, 1027, kOn, nullptr}, {nullptr, 46, 1028, kOn, nullptr}, {nullptr, 123, 1029, kOn, nullptr},
    SPRD_SEPARATOR, {nullptr, 48, 1914, kOn, nullptr}, SPRD_END,
};
const UiMenuLongItem kView[] = {
    {nullptr, 1493, 2114, kOn, nullptr}, {nullptr, 1204, 902, kOn, nullptr}, {nullptr, 1180, 914, kOn, nullptr},
    {nullptr, 683, 900, kOn, nullptr}, {nullptr, 684, 901, kOn, nullptr}, {nullptr, 1206, 2134, kOn, nullptr},
    SPRD_SEPARATOR, {nullptr, 1379, 2016, kOn, nullptr}, {nullptr, 1467, 2279, kCheck, nullptr},
    {nullptr, 1466, 2280, kCheck, nullptr}, SPRD_END,
};
// Entries with command 0 only open the submenu in their last field. 2291 and 2292 are a radio pair
// that UpdateMenuChecks sets from the state's orientation.
const UiMenuLongItem kType[] = {
    {nullptr, 1472, 0, kOn, kSprdLineKindMenu}, {nullptr, 1475, 0, kOn, kSprdColumnKindMenu},
    {nullptr, 1473, 0, kOn, kSprdBarKindMenu}, {nullptr, 1474, 2256, kOn, nullptr},
    {nullptr, 1471, 2255, kOn, nullptr}, {nullptr, 1633, 2267, kOn, nullptr}, {nullptr, 1632, 2266, kOn, nullptr},
    SPRD_SEPARATOR, {nullptr, 1491, 2291, kRadio, nullptr}, {nullptr, 1492, 2292, kRadio, nullptr}, SPRD_END,
};
const UiMenuLongItem kCalc[] = {
    {nullptr, 545, 2281, kOn, nullptr}, {nullptr, 546, 2303, kOn, nullptr}, {nullptr, 547, 2282, kOn, nullptr},
    {nullptr, 548, 2283, kOn, nullptr}, {nullptr, 549, 2284, kOn, nullptr}, {nullptr, 1479, 2285, kOn, nullptr},
    {nullptr, 550, 2288, kOn, nullptr}, {nullptr, 551, 2286, kOn, nullptr}, {nullptr, 552, 2304, kOn, nullptr},
    {nullptr, 553, 2287, kOn, nullptr}, {nullptr, 554, 2305, kOn, nullptr}, {nullptr, 555, 2306, kOn, nullptr},
    SPRD_SEPARATOR, {nullptr, 569, 2302, kCheck, nullptr}, SPRD_SEPARATOR, {nullptr, 1472, 2289, kOn, nullptr},
    {nullptr, 1475, 2290, kOn, nullptr}, {nullptr, 1635, 2293, kOn, nullptr}, {nullptr, 1634, 2294, kCheck, nullptr},
    SPRD_END,
};
const UiMenuLongItem kMenus[] = {
    {nullptr, 41, 0, kOn, kEdit}, {nullptr, 1022, 0, kOn, kView}, {nullptr, 1485, 0, kOn, kType},
    {nullptr, 116, 0, kOn, kCalc}, SPRD_END,
};

// ---- the tool groups
const uint16_t kViewGroup[] = {2114, 1905, 902, 914, 900, 901, 2134};
// The order matters: UpdateTypeButton and SelectToolIcon use a command's index here as the
// button's selection, and ChoicesOf builds the pictures in the same order.
const uint16_t kTypeGroup[] = {2257, 2258, 2259, 2260, 2261, 2262, 2263, 2264, 2265, 2256, 2255, 2267, 2266};
const uint16_t kRegressionGroup[] = {2281, 2303, 2282, 2283, 2284, 2285, 2286, 2288, 2304, 2287, 2305, 2306, 2290, 2289};

// The regression number of a Calc command; 0 for another command.
int RegressionOf(uint16_t command) {
  // HandleCommand takes 0 to mean that the command is no regression, so a regression numbered 0
  // could not be reached from here.
  switch (command) {
    case 2281: return kSprdRegLinear;
    case 2282: return kSprdRegQuadratic;
    case 2283: return kSprdRegCubic;
    case 2284: return kSprdRegQuartic;
    case 2285: return kSprdRegQuintic;
    case 2286: return kSprdRegExponential;
    case 2287: return kSprdRegPower;
    case 2288: return kSprdRegLogarithmic;
    case 2303: return kSprdRegMedMed;
    case 2304: return kSprdRegAbExponential;
    case 2305: return kSprdRegSinusoidal;
    case 2306: return kSprdRegLogistic;
    default: return 0;
  }
}

// The graph kind of a Type command; 0 for another command.
int32_t KindOf(uint16_t command) {
  // 2252, 2253 and 2254 lead to the same kinds as 2257, 2260 and 2263. As in RegressionOf, 0 tells
  // HandleCommand to look further.
  switch (command) {
    case 2252: case 2257: return kSprdGraphLine;
    case 2258: return kSprdGraphStackedLine;
    case 2259: return kSprdGraphPercentLine;
    case 2253: case 2260: return kSprdGraphColumn;
    case 2261: return kSprdGraphStackedColumn;
    case 2262: return kSprdGraphPercentColumn;
    case 2254: case 2263: return kSprdGraphBar;
    case 2264: return kSprdGraphStackedBar;
    case 2265: return kSprdGraphPercentBar;
    case 2255: return kSprdGraphScatter;
    case 2256: return kSprdGraphPie;
    case 2266: return kSprdGraphBoxWhisker;
    case 2267: return kSprdGraphHistogram;
    default: return 0;
  }
}

// The Type command that shows a stored graph kind; 0 for none.
uint16_t TypeCommandOf(int32_t kind) {
  // Indexed by the numeric value of the stored kind, so it must follow any renumbering of the
  // kinds: 5 gives 2260 and 14 gives 2267. Kinds 0 and 12 have no command, and UpdateTypeButton
  // then leaves the button as it is.
  static const uint16_t commands[] = {0, 2257, 2258, 2259, 2255, 2260, 2263, 2261, 2262, 2264, 2265, 2256, 0, 2266, 2267};
  return kind >= 0 && kind <= 14 ? commands[kind] : 0;
}

// When set, these are called in place of the built-in dialogs and must answer like them: kSysBoxOk
// with the values written, or another result for a cancel. Null brings the dialogs back.
SprdBinWidthRunner g_binRunner = nullptr;
SprdViewWindowRunner g_viewRunner = nullptr;

}  // namespace

// ---------------------------------------------------------------------------
// The angle option

SprdAngleOptionScope::SprdAngleOptionScope() : saved_(StupGetPackedOption(2)) {
  // Flag 0 gives option 2, flag 1 gives 1, flag 2 gives 3, and another value falls back to 1. The
  // old option is kept in saved_ and put back by the destructor, so scopes may nest: an inner one
  // restores what the outer one set.
  static const int kOverride[] = {2, 1, 3};
  const int unit = StupGetFlag(kStupFlagAngleUnit);
  StupSetPackedOption(2, unit >= 0 && unit <= 2 ? kOverride[unit] : 1);
}

SprdAngleOptionScope::~SprdAngleOptionScope() { StupSetPackedOption(2, saved_); }

// ---------------------------------------------------------------------------
// The canvas

SprdGraphCanvas::SprdGraphCanvas(const UiRect& rect) : GeoCanvas(rect, 0, 0) {}

int16_t SprdGraphCanvas::Message(UiMessage& message) {
  SprdAngleOptionScope angle;
  return GeoCanvas::Message(message);
}

int SprdGraphCanvas::Character(const PaneEvent& event) {
  if (event.code == '+' || event.code == '-') {
    if (event.code == '+') ZoomIn();
    else ZoomOut();
    return 1;
  }
  return GeoCanvas::Character(event);
}

// Only a negative direction zooms in; zero counts as zooming out.
void SprdGraphCanvas::Zoom(int32_t direction) {
  if (direction < 0) ZoomIn();
  else ZoomOut();
}

// The cast is unchecked, so the canvas's viewport must be a SprdChart or null. Install charts
// through SetChart.
SprdChart* SprdGraphCanvas::Chart() const { return static_cast<SprdChart*>(Viewport()); }

// SyncTransform makes the pixel mapping follow the new chart's ranges. No caller here touches the
// previous chart after this call; what is still needed from it, such as a clone for undo, is taken
// before.
void SprdGraphCanvas::SetChart(SprdChart* chart) {
  SetViewport(chart);
  SyncTransform();
}

UiRect SprdGraphCanvas::PixelRect() const { return clientRect; }

// Either applies the whole view or returns false with the chart untouched. Callers rely on that: a
// zoom past the limits simply does nothing, and EditViewWindow asks again.
bool SprdGraphCanvas::SetView(GeoRect rect) {
  SprdChart* chart = Chart();
  if (!chart) return false;
  {
    // The limits are checked with the handheld's own digits; the view is set and drawn as
    // every other draw of the chart is, or a whole redraw would place its ticks apart.
    BcdBackendScope handheld;
    const DecimalNumber w = rect.xmax - rect.xmin;
    const DecimalNumber h = rect.ymax - rect.ymin;
    // Both limits are strict: a width of 0.000001 or of 1000000 is refused. A pie is held to 0.01
    // through 100, with both ends allowed.
    const DecimalNumber smallest = Num("0.000001"), largest(1000000);
    if (!(w > smallest) || !(h > smallest)) return false;
    if (!(w < largest) || !(h < largest)) return false;
    if (chart->GetGraphKind() == kSprdGraphPie) {
      const DecimalNumber lo = Num("0.01"), hi(100);
      if (w < lo || w > hi || h < lo || h > hi) return false;
    }
  }
  chart->SetXRange(rect.xmin, rect.xmax);
  chart->SetYRange(rect.ymin, rect.ymax);
  // Passing false adapts the height, so the requested x range survives on a chart with equal
  // scales.
  KeepAspect(false);
  SyncTransform();
  Redraw();
  return true;
}

// Makes the view's width-to-height ratio v equal the canvas's ratio p. On a 160 × 80 canvas p is
// 2; a 10 × 10 view has v = 1 and becomes 20 × 10 when widenX is set, or 10 × 5 when it is not.
// Charts without the equal-scales flag are left alone.
void SprdGraphCanvas::KeepAspect(bool widenX) {
  SprdChart* chart = Chart();
  if (!chart || (chart->flags & kGeoViewEqualScales) == 0) return;
  const UiRect r = PixelRect();
  const DecimalNumber p = DecDivideSafe(DecimalNumber(r.Width()), DecimalNumber(r.Height()));
  const GeoRange x = chart->XRange(), y = chart->YRange();
  const DecimalNumber v = DecDivideSafe(x.max - x.min, y.max - y.min);
  if (widenX && v < p) {
    const GeoRange wider = x.ScaleAboutCenter(DecDivideSafe(p, v));
    chart->SetXRange(wider.min, wider.max);
  } else {
    const GeoRange taller = y.ScaleAboutCenter(DecDivideSafe(v, p));
    chart->yRange = taller;
    chart->Recompute();
  }
}

// The offset is in pixels. The canvas rectangle is shifted and read back through the transform,
// which still describes the old view because SyncTransform runs only after both ranges are set.
void SprdGraphCanvas::ScrollBy(UiPoint offset) {
  SprdChart* chart = Chart();
  if (!chart) return;
  UiRect moved = PixelRect();
  moved.OffsetClamped(offset.x, offset.y);
  const GeoRect r = Transform()->RectFromScreen(moved);
  chart->SetXRange(r.xmin, r.xmax);
  chart->Recompute();
  chart->SetYRange(r.ymin, r.ymax);
  chart->Recompute();
  KeepAspect(false);
  SyncTransform();
  Redraw();
}

namespace {

// The factor is the share of the span taken off or added at each side. Zooming in by 0.25 turns
// 0..20 into 5..15, and zooming out by 0.5 turns 5..15 back into 0..20, so the two steps used
// below cancel each other out.
GeoRect Zoomed(const GeoRect& r, const DecimalNumber& factor, bool in) {
  GeoPoint p1, p2;
  p1.SetXY(r.xmin, r.ymin);
  p2.SetXY(r.xmax, r.ymax);
  const DecimalNumber hx = (r.xmax - r.xmin) * factor, hy = (r.ymax - r.ymin) * factor;
  GeoPoint a, b;
  if (in) {
    a.SetXY(p1.x + hx, p1.y + hy);
    b.SetXY(p2.x - hx, p2.y - hy);
  } else {
    a.SetXY(p1.x - hx, p1.y - hy);
    b.SetXY(p2.x + hx, p2.y + hy);
  }
  GeoRect out;
  out.SetFromCorners(a, b);
  return out;
}

}  // namespace

void SprdGraphCanvas::ZoomIn() {
  if (!Chart()) return;
  SetView(Zoomed(ViewRect(), Num("0.25"), true));
}

void SprdGraphCanvas::ZoomOut() {
  if (!Chart()) return;
  SetView(Zoomed(ViewRect(), Num("0.5"), false));
}

// ---------------------------------------------------------------------------
// The window

SprdGraphWindow::SprdGraphWindow(const UiRect& rect, AppFrame* frame, DepNode* document)
    : AppWindow(rect, nullptr, document, frame) {
  type = kNumber;
  // The fields are the commands, their number, the index shown on the button and whether the group
  // is highlighted. SelectToolIcon keeps at most one group highlighted; the view group starts so.
  groups_[0] = {kViewGroup, static_cast<int>(std::size(kViewGroup)), 0, true};
  groups_[1] = {kTypeGroup, static_cast<int>(std::size(kTypeGroup)), 0, false};
  groups_[2] = {kRegressionGroup, static_cast<int>(std::size(kRegressionGroup)), 0, false};
  UiRect inner = clientRect;
  inner.Deflate1();
  canvas_ = new SprdGraphCanvas(inner);
  Add(canvas_, false);
  // The idle tool edits nothing and only takes drops. Messages 16 and 50 replace it with the
  // select tool through ResetTool.
  canvas_->SetTool(new SprdGraphIdleTool(this, 0));
  if (frame) {
    AppWindow* third = frame->BaseWindow();
    // The statistics switch starts from the sheet's StatRepeat when the frame's base window is a
    // spreadsheet; without one it starts on.
    SprdWindow* sheet = third && third->type == SprdWindow::kNumber ? dynamic_cast<SprdWindow*>(third) : nullptr;
    showStatistics_ = sheet ? static_cast<uint8_t>(sheet->StatRepeat() != 0) : 1;
  }
}

// The flag comes first so that a document change arriving meanwhile makes OnDocumentChanged return
// at once. The frame must drop its pointer to this window as undo target, and the chart leaves the
// canvas before the figure list it was built on is emptied.
SprdGraphWindow::~SprdGraphWindow() {
  destroying_ = true;
  if (AppFrame* frame = CurrentAppFrame()) frame->ReleaseFocusObject(this);
  delete chartSnapshot_;
  chartSnapshot_ = nullptr;
  undoState_.Release();
  state_.Release();
  marked_.Release();
  if (canvas_) canvas_->SetChart(nullptr);
  figures_.DeleteAll();
}

const UiMenuLongItem* SprdGraphWindow::MenuItems() const { return kMenus; }

namespace {

// A drop-down's list: each command's picture from the one table, the chart types and
// regressions as big as tool buttons, the view tools the figure views' small ones; the end
// entry's id 0 makes the button signal with the chosen command, which reaches the window as
// that command.
const IconChoice* ChoicesOf(const SprdToolGroup& group, std::vector<IconChoice>* table) {
  // The table is filled on the first call and not changed afterwards, so the returned pointer
  // stays valid. CreateToolBar keeps the tables static, and all graph windows share them.
  if (table->empty()) {
    for (int i = 0; i < group.count; ++i) {
      const uint16_t command = group.commands[i];
      const UiBitmap* picture = UiChartIcon(command);
      table->push_back({picture ? picture : GeoCommandIcon(command), command});
    }
    table->push_back({nullptr, 0});
  }
  return table->data();
}

}  // namespace

ToolBar* SprdGraphWindow::CreateToolBar() {
  ToolBar* bar = AppWindow::CreateToolBar();
  if (!bar) return bar;
  static std::vector<IconChoice> tables[3];
  // Three buttons 28 wide with gaps of 2 start at left, left + 30 and left + 60; the axes button
  // follows at left + 90.
  int left = bar->clientRect.left;
  const int top = bar->clientRect.top;
  for (int i = 0; i < 3; ++i) {
    UiRect r = UiRect::Of(left, top, left + 28, top + 14);
    groupButtons_[i] = new IconDropButton(r, ChoicesOf(groups_[i], &tables[i]), 2, IconDropButton::kColumnsFixed,
                                          kUiCtlEnabled);
    // The shown index lives in the group, not in the button, so a bar built again after DropBars
    // comes up with the last choice.
    groupButtons_[i]->SetSelection(groups_[i].shown);
    bar->Add(groupButtons_[i], false);
    left = r.right + 2;
  }
  axesButton_ = new UiIconButton(UiRect::Of(left, top, left + 20, top + 14), GeoCommandIcon(2016), 2016);
  axesButton_->SetStyle(kUiCtlEnabled);
  bar->Add(axesButton_, false);
  return bar;
}

void SprdGraphWindow::DropBars() {
  // The buttons go with their bar; the window forgets them first.
  for (IconDropButton*& b : groupButtons_) b = nullptr;
  axesButton_ = nullptr;
  AppWindow::DropBars();
}

SprdChart* SprdGraphWindow::Chart() const { return canvas_ ? canvas_->Chart() : nullptr; }

// Makes this window the frame's undo target, which is what IsUndoStep tests. A dragged value is
// the exception: MoveMarked registers a step of the sheet instead.
void SprdGraphWindow::Register() {
  AppFrame* frame = Frame();
  if (!frame) return;
  frame->SetFocusObject(this);
  frame->SetFocusOwner(this);
}

// No input target at all counts as owning the input. If some other object has it, such as a text
// field, the edit commands are left to that object.
bool SprdGraphWindow::OwnsInput() const {
  ObjectManager* manager = UiGetObjectManager();
  const UiObject* target = manager ? manager->CurrentInputTarget() : nullptr;
  return !target || target == this || target == canvas_;
}

bool SprdGraphWindow::IsUndoStep() const {
  // The cast takes the address of the FrameRunTarget base, so that the same base is compared on
  // both sides; with several bases the window's own address may differ.
  return Frame() && Frame()->FocusAction() == static_cast<const FrameRunTarget*>(this);
}

// status_ keeps the whole text, and StatusText returns it even when the line shows a shortened one
// or does not exist. Null counts as empty.
void SprdGraphWindow::SetStatusText(const char* text) {
  status_ = MbString(text ? text : "");
  auto* line = dynamic_cast<UiStatusLine*>(StatusLine());
  if (!line) return;
  // The line ends where the frame's own buttons begin: a longer text (a regression's formula,
  // "No regression available") ends in the overflow mark, beside a pixel of paper each side.
  const UiTextButton* item = line->FindItem(1);
  const int room = item ? item->realRect.Width() - 2 : 0;
  // If the item is missing or has no room, the text goes out uncut.
  line->SetItemText(1, room > 0 ? UiFitText(status_.Text(), item->GetFont(), room).Text() : status_.Text());
}

MbString SprdGraphWindow::StatusText() const { return status_; }

// ---- the graph

SprdChart* SprdGraphWindow::MakeChart(SprdGraphData* cells, int32_t kind) { return ::MakeChart(cells, kind, &figures_); }

void SprdGraphWindow::ShowGraph(const SprdGraphStateRef& given, bool isNew, bool keepOptions) {
  figures_.DeleteAll();
  // given may be state_ itself, as when Undo or SetOrientation calls, so a reference of its own is
  // held before state_ is assigned.
  SprdGraphStateRef state = given;
  state_ = state;
  if (!state_ || !canvas_) return;
  SprdGraphState* s = state_.Get();
  SprdChart* chart = MakeChart(new SprdGraphScaledData(s->source), s->graphKind);
  if (!chart) return;
  // Stored marker and line switches are used for a stored graph, or for a new one that is to keep
  // its look after a change of orientation. Otherwise the chart keeps its own defaults, except
  // that a new scatter starts without lines.
  if (!isNew || keepOptions) {
    chart->SetMarkersShown((s->optionBits & kSprdChartMarkers) != 0);
    chart->SetLinesShown((s->optionBits & kSprdChartLines) != 0);
  } else if (s->graphKind == kSprdGraphScatter) {
    chart->SetLinesShown(false);
  }
  canvas_->SetChart(chart);
  chart->SetOutliersShown((s->optionBits & kSprdChartOutliers) != 0);
  // A new graph has no view worth restoring, so the fit is left to the next Draw. A pie gets axes
  // mode 0, the other kinds mode 2.
  if (isNew) {
    canvas_->SetAxesMode(s->graphKind == kSprdGraphPie ? 0 : 2);
    canvas_->ApplyAxesMode();
    fitPending_ = 1;
  } else {
    // The stored bins apply only while bit 0x0004 is clear. Bins, table and regressions are
    // brought up to date in the same order as in BinWidthCommand, and the stored curves are
    // rebuilt last.
    if ((s->optionBits & 0x0004) == 0) chart->SetBins(s->binStart, s->binWidth);
    if (chart->Table()) chart->Table()->Recompute();
    chart->RecomputeRegressions(true);
    chart->RebuildRegressions(*s);
    if (auto* mixed = dynamic_cast<SprdLineColumnChart*>(chart)) {
      if (s->graphKind == kSprdGraphLine || s->graphKind == kSprdGraphColumn || s->graphKind == kSprdGraphLineColumn) {
        // Every series is first made a line, then the stored ones are made columns: with series 1
        // stored out of three, only that one is a column. A plain line or column graph without a
        // stored list keeps what MakeChart gave it.
        if (s->ColumnCount() > 0 || s->graphKind == kSprdGraphLineColumn) {
          mixed->AllLines();
          for (int i = 0; i < s->ColumnCount(); ++i) mixed->SetColumnKind(s->GetColumn(i), true);
          mixed->Recount();
        }
      }
    }
    canvas_->SetAxesMode(static_cast<int32_t>(s->axesMode));
    canvas_->ApplyAxesMode();
    GeoRect view;
    view.Set(s->xmin, s->ymin, s->xmax, s->ymax);
    // A stored view that SetView refuses, for instance one with no width, is replaced by a fit at
    // the next Draw.
    if (!canvas_->SetView(view)) fitPending_ = 1;
  }
  UpdateMenuChecks();
  UpdateTypeButton();
}

// The counterpart of ShowGraph: what is written here is what a later ShowGraph with isNew false
// restores. It does nothing without a chart, so it can also be called while the window is closing.
void SprdGraphWindow::StoreView(SprdGraphState* state) {
  SprdChart* chart = Chart();
  if (!state || !chart || !canvas_) return;
  chart->StoreState(state);
  const GeoRect view = canvas_->ViewRect();
  state->xmin = view.xmin;
  state->xmax = view.xmax;
  state->ymin = view.ymin;
  state->ymax = view.ymax;
  state->axesMode = static_cast<uint32_t>(canvas_->AxesMode());
}

void SprdGraphWindow::StoreView() { StoreView(state_.Get()); }

void SprdGraphWindow::SaveUndoCopy() {
  if (!state_) return;
  // If the allocation fails, undoState_ ends up null and SwapUndoCopy leaves the state as it is.
  undoState_ = new (std::nothrow) SprdGraphState(*state_.Get());
}

// The old copy is held in kept while SaveUndoCopy overwrites undoState_ with the present state, so
// that a second undo restores what the first one took away. The content is assigned into the same
// object, so other holders of the state see it too.
void SprdGraphWindow::SwapUndoCopy() {
  if (!state_ || !undoState_) return;
  const SprdGraphStateRef kept = undoState_;
  SaveUndoCopy();
  state_->Assign(*kept.Get());
}

// Closes the previous step and opens a new one, and so must run before the change it is meant to
// undo. Figures deleted earlier are purged, the rest committed and the old chart clone dropped;
// then the chart's snapshot, view and axes mode are taken.
void SprdGraphWindow::BeginUndoStep(uint32_t kind) {
  SysBeginBusy();
  undoKind_ = kind;
  figures_.PurgeDeleted(nullptr);
  figures_.CommitAll();
  if (SprdChart* chart = Chart()) {
    chart->TakeSnapshot();
    chart->view = canvas_->ViewRect();
    chart->view.valid = 1;
    chart->viewAxesMode = canvas_->AxesMode();
  }
  delete chartSnapshot_;
  chartSnapshot_ = nullptr;
  SysEndBusy();
}

// BeginUndoStep plus the extra copy the kind needs: a clone of the chart, or a copy of the state.
// Code that calls BeginUndoStep directly for these kinds has to make that copy itself, as
// ChangeChart and SetOrientation do.
void SprdGraphWindow::SetUndoKind(uint32_t kind) {
  BeginUndoStep(kind);
  if (kind == kSprdUndoChart) {
    if (SprdChart* chart = Chart()) chartSnapshot_ = chart->Clone();
  } else if (kind == kSprdUndoOrientation || kind == kSprdUndoBins) {
    StoreView();
    SaveUndoCopy();
  }
}

void SprdGraphWindow::Undo() {
  SprdChart* chart = Chart();
  if (!chart || !canvas_) return;
  // These two kinds are undone through the state: its content is swapped with the copy and the
  // chart built anew. The figures go with the old chart, and ShowGraph rebuilds the regressions
  // from the state.
  if (undoKind_ == kSprdUndoOrientation || undoKind_ == kSprdUndoBins) {
    ClearMark();
    SetStatusText("");
    SwapUndoCopy();
    ShowGraph(state_, false, false);
    Refresh();
    return;
  }
  if (undoKind_ == kSprdUndoOutliers) {
    // Toggling is its own inverse, so a second undo brings the first setting back without a stored
    // copy.
    chart->ToggleOutliersShown();
    UpdateMenuChecks();
    ClearMark();
    SetStatusText("");
    Refresh();
    Register();
    return;
  }
  // The present view and axes mode are noted before the swaps, so that undoing again finds them.
  chart->view = canvas_->ViewRect();
  chart->view.valid = 1;
  chart->viewAxesMode = canvas_->AxesMode();
  figures_.SwapDeletedStates();
  chart->SwapWithSnapshot();
  if (chartSnapshot_) {
    // The chart on screen is cloned before SetChart puts the snapshot in its place, and the clone
    // becomes the new snapshot, ready for a second undo. The member is cleared in between so that
    // it never names the chart on the canvas.
    SprdChart* clone = chart->Clone();
    SprdChart* shown = chartSnapshot_;
    chartSnapshot_ = nullptr;
    canvas_->SetChart(shown);
    shown->ConfigureScales();
    if (shown->Table()) {
      SprdGraphDataRef cells;
      shown->Table()->GetCellSource(&cells);
      // The clone may be older than the cells, so the values are read again before the table is
      // recomputed.
      if (cells.IsSet()) cells->Reload();
      shown->Table()->Recompute();
    }
    chartSnapshot_ = clone;
    canvas_->SetAxesMode(shown->viewAxesMode);
    canvas_->ApplyAxesMode();
    if (shown->view.valid) canvas_->SetView(shown->view);
    UpdateTypeButton();
  }
  ClearMark();
  UpdateMenuChecks();
  SetStatusText("");
  if (Frame() && Model()) Frame()->NotifyPartner(this);
  StoreView();
  Refresh();
  Register();
}

// Common ending of a change of chart kind. The fit is only requested: StoreView here still writes
// the unfitted view, and the ZoomToFit in the next Draw stores the fitted one.
void SprdGraphWindow::AfterChartChange(bool deleteFigures, int32_t axesMode) {
  SprdChart* chart = Chart();
  if (!chart) return;
  canvas_->SetAxesMode(axesMode);
  canvas_->ApplyAxesMode();
  SprdGraphDataRef cells;
  if (chart->Table()) chart->Table()->GetCellSource(&cells);
  if (cells.IsSet()) cells->Reload();
  if (deleteFigures) chart->DeleteAllFigures();
  fitPending_ = 1;
  ClearMark();
  Register();
  ResetTool();
  UpdateMenuChecks();
  StoreView();
  Refresh();
}

// Variant 1 stacks, 2 stacks to 100 percent, and another value only turns row scaling off. A null
// result of the conversion keeps the present chart.
void SprdGraphWindow::ApplyVariant(int variant) {
  SprdChart* chart = Chart();
  if (!chart || !chart->Table()) return;
  chart->Table()->SetRowScaled(false);
  SprdChart* replaced = variant == 1 ? chart->ToStacked() : variant == 2 ? chart->To100Stacked() : nullptr;
  if (replaced) canvas_->SetChart(replaced);
}

void SprdGraphWindow::Refresh() {
  SysBeginBusy();
  if (canvas_) canvas_->RequestRedraw();
  InvalidateScreenRect(clientRect);
  // A window that has no parent is only invalidated, not drawn at once.
  if (parent) DrawWindow();
  // The marked value's name follows a change here, never in Draw: a repaint only shows
  // what is, so the status line a user cleared stays clear when the screen is drawn again.
  ShowStatus();
  SysEndBusy();
}

void SprdGraphWindow::DrawWindow() {
  if (UiScreen* s = UiGetScreen()) {
    s->BeginDraw(this);
    Draw();
    s->EndDraw();
  }
}

void SprdGraphWindow::OnDocumentChanged() {
  SprdChart* chart = Chart();
  if (!chart || !chart->Table() || destroying_) return;
  SprdGraphDataRef cells;
  chart->Table()->GetCellSource(&cells);
  // The view is fitted again only when Reload returns true; otherwise the user's zoom survives an
  // edit of the sheet.
  if (cells.IsSet() && cells->Reload()) fitPending_ = 1;
  chart->Table()->Recompute();
  chart->RecomputeRegressions(true);
  // Clears an old message first; Refresh ends in ShowStatus, which writes the marked item's name
  // back if there is one.
  if (parent) SetStatusText("");
  Refresh();
}

void SprdGraphWindow::Draw() {
  SprdAngleOptionScope angle;
  // The fit waits until here so that it happens once, however many changes asked for it. The flag
  // is cleared first, so a draw set off by the fit does not fit again.
  if (fitPending_) {
    fitPending_ = 0;
    ZoomToFit();
  }
  AppWindow::Draw();
}

void SprdGraphWindow::Resize(const UiRect& rect) {
  AppWindow::Resize(rect);
  if (canvas_) {
    // The same one-pixel margin as in the constructor; keep the two equal. The transform is
    // synchronised because the pixel size of the view has changed.
    UiRect inner = clientRect;
    inner.Deflate1();
    canvas_->Resize(inner);
    canvas_->SyncTransform();
  }
  Refresh();
}

// ---- messages

int16_t SprdGraphWindow::Message(UiMessage& m) {
  SprdAngleOptionScope angle;
  // Runs for any message while the window is visible. A type that decodes to a command in none of
  // the groups, such as 0, changes nothing.
  if (status & kUiVisible) SelectToolIcon(CommandOf(m.type));
  switch (m.type) {
    case kUiMsgClose:
    case kUiMsgQuitRequest:
    // The state must hold the latest view before the base class closes or saves.
    case kUiMsgSaveRequest: StoreView(); return AppWindow::Message(m);
    case kUiMsgHide:
      StoreView();
      ClearMark();
      return AppWindow::Message(m);
    case 16:
    case 50:
      UpdateMenuChecks();
      UpdateTypeButton();
      ResetTool();
      return AppWindow::Message(m);
    case 17:
      // The reverse of 16 and 50: the view is stored, the mark dropped and the idle tool put in,
      // so that the pen no longer edits the graph but can still drop something on it.
      StoreView();
      ClearMark();
      if (canvas_) canvas_->SetTool(new SprdGraphIdleTool(this, 0));
      return AppWindow::Message(m);
    case 31:
      if (m.CommandCode() == 8) {
        DeleteSelection();
        return 0;
      }
      return AppWindow::Message(m);
    case 33:
    case 34:
    case 35:
      if (!OwnsInput()) return AppWindow::Message(m);
      if (m.type == 33) CutSelection();
      else if (m.type == 34) CopySelection();
      else PasteClipboard();
      return 0;
    case 47: DeleteSelection(); return 0;
    case 3841:
      if (m.data == 1907) ZoomToFit();
      return 0;
    case 3849: return 0;
    case 3885: Register(); return 0;
    default: break;
  }
  const uint16_t command = CommandOf(m.type);
  // Plain types from 136 up decode to a number as well: 3854 gives (3854 - 136) / 16 = 232. The
  // lower bound keeps them away from HandleCommand.
  if (command >= 900 && HandleCommand(command, m.type)) return 0;
  return AppWindow::Message(m);
}

// Returns true when the command is used up, even if it changed nothing; false passes it on to the
// base class. Without a chart everything is passed on.
bool SprdGraphWindow::HandleCommand(uint16_t command, uint16_t type) {
  SprdChart* chart = Chart();
  const int variant = CommandVariant(type);
  // Check items send variant 1 when ticked and 2 when unticked: type 36601 is 136 + 16 × 2279 + 1,
  // so 2279 ticked. With another variant the check commands below do nothing but still count as
  // handled.
  const bool ticked = variant == 1, unticked = variant == 2;
  if (!chart) return false;
  if (const int32_t kind = KindOf(command)) {
    // The line and column commands reach a line-and-column chart, which decides.
    if (chart->GetGraphKind() != kind) ChangeChart(kind);
    return true;
  }
  if (const int regression = RegressionOf(command)) {
    RunRegression(regression);
    return true;
  }
  switch (command) {
    case 1026:
    case 1027:
    case 1028:
      // A text field that has the input takes the edit commands itself.
      if (!OwnsInput()) return false;
      if (command == 1026) CutSelection();
      else if (command == 1027) CopySelection();
      else PasteClipboard();
      return true;
    case 1029: DeleteSelection(); return true;
    case 900:
      canvas_->ZoomIn();
      StoreView();
      ResetTool();
      return true;
    case 901:
      canvas_->ZoomOut();
      StoreView();
      ResetTool();
      return true;
    case 902: canvas_->SetDefaultTool(); return true;
    case 914: canvas_->SetPanTool(); return true;
    case 1905:
      SetStatusText("");
      EditViewWindow();
      return true;
    case 1914:
      ClearAll();
      ZoomToFit();
      return true;
    case 2016:
      canvas_->CycleAxesMode();
      // A second step passes over mode 3, which this command does not offer.
      if (canvas_->AxesMode() == 3) canvas_->CycleAxesMode();
      StoreView();
      return true;
    case 2114:
      canvas_->SetTool(new SprdGraphSelectTool(this));
      SetStatusText("");
      return true;
    case 2134:
      ZoomToFit();
      ResetTool();
      return true;
    case 2276:
    case 2277:
    case 2278: {
      SprdChart* replaced = command == 2276 ? chart->ToClustered() : command == 2277 ? chart->ToStacked() : chart->To100Stacked();
      // A null result means that the conversion gives no chart; the present one stays, and only
      // the tool, checks and picture are renewed.
      if (replaced) {
        canvas_->SetChart(replaced);
        replaced->FitToExtent();
      }
      ResetTool();
      UpdateMenuChecks();
      Refresh();
      return true;
    }
    case 2279:
      if (ticked || unticked) SetMarkers(ticked, false);
      return true;
    case 2280:
      if (ticked || unticked) SetMarkers(ticked, true);
      return true;
    case 2289: MakeSeries(false); return true;
    case 2290: MakeSeries(true); return true;
    case 2291: SetOrientation(1); return true;
    case 2292: SetOrientation(0); return true;
    case 2293:
      BeginUndoStep(kSprdUndoBins);
      // The state is copied before the dialog because BinWidthCommand writes the new bins and view
      // into state_ when it ends.
      StoreView();
      SaveUndoCopy();
      BinWidthCommand();
      return true;
    case 2294:
      if (ticked || unticked) {
        // If the chart already agrees with the tick, no undo step is spent; only the menu is
        // brought into line.
        if (ticked == chart->IsOutliersShown()) {
          UpdateMenuChecks();
        } else {
          BeginUndoStep(kSprdUndoOutliers);
          SetOutliersShown(ticked);
          Register();
          Refresh();
        }
      }
      return true;
    case 2302:
      if (ticked || unticked) SetShowStatistics(ticked);
      return true;
    default: return false;
  }
}

void SprdGraphWindow::ChangeChart(int32_t kind) {
  SprdChart* chart = Chart();
  if (!chart || !chart->Table()) return;
  // A line-and-column chart is already the clustered line (all lines) or column (all columns).
  if (auto* mixed = dynamic_cast<SprdLineColumnChart*>(chart)) {
    if (kind == kSprdGraphLine && mixed->columnSeriesCount == 0) return;
    if (kind == kSprdGraphColumn && mixed->columnSeriesCount == mixed->SeriesCount()) return;
  }
  BeginUndoStep(kSprdUndoChart);
  // The clone has to be taken while the old chart is still on the canvas; Undo puts it back.
  chartSnapshot_ = chart->Clone();
  SprdGraphDataRef cells;
  chart->Table()->GetCellSource(&cells);
  if (!cells.IsSet()) return;
  // The new chart works on the same cell table, so scaling left on by the old kind must be
  // switched off first. The local reference keeps that table alive while SetChart replaces the old
  // chart.
  cells->SetRowScaled(false);
  cells->SetFirstColumnScaled(false);
  SprdChart* made = MakeChart(cells.Get(), kind);
  if (!made) return;
  if (kind == kSprdGraphScatter) made->SetLinesShown(false);
  canvas_->SetChart(made);
  // Figures of the old chart, regressions included, are dropped with the change of kind, and the
  // view is fitted at the next draw.
  AfterChartChange(true, kind == kSprdGraphPie ? 0 : 2);
}

void SprdGraphWindow::SetMarkers(bool on, bool lines) {
  SprdChart* chart = Chart();
  const bool markers = (chart->options & kSprdChartMarkers) != 0, drawn = (chart->options & kSprdChartLines) != 0;
  // lines selects which of the two switches is meant. With markers on and lines off, turning
  // markers off is refused, as the series would vanish; the menu check is then set back from the
  // chart.
  const bool current = lines ? drawn : markers, other = lines ? markers : drawn;
  // One of the two stays on.
  if (on == current || (!on && !other)) {
    UpdateMenuChecks();
    return;
  }
  SetUndoKind(kSprdUndoChart);
  if (lines) chart->SetLinesShown(on);
  else chart->SetMarkersShown(on);
  Register();
  StoreView();
  UpdateMenuChecks();
  Refresh();
}

void SprdGraphWindow::SetOrientation(int orientation) {
  if (!state_ || state_->source.orientation == orientation) {
    UpdateMenuChecks();
    return;
  }
  BeginUndoStep(kSprdUndoOrientation);
  StoreView();
  SaveUndoCopy();
  delete chartSnapshot_;
  chartSnapshot_ = nullptr;
  // The orientation is changed in the state and the chart built from it. The regression and column
  // lists number the series of the old orientation, so they are emptied first.
  state_->source.orientation = static_cast<uint16_t>(orientation);
  state_->SetRegressionCount(0);
  state_->SetColumnCount(0);
  if (SprdChart* chart = Chart()) chart->DeleteAllFigures();
  ClearMark();
  // Treated as new, so axes and view start afresh, but the marker and line switches are kept.
  ShowGraph(state_, true, true);
  Register();
  Refresh();
}

void SprdGraphWindow::SetOutliersShown(bool on) {
  ClearMark();
  SprdChart* chart = Chart();
  if (chart && chart->GetGraphKind() == kSprdGraphBoxWhisker) chart->SetOutliersShown(on);
  UpdateMenuChecks();
}

void SprdGraphWindow::SetShowStatistics(bool on) {
  showStatistics_ = on ? 1 : 0;
  // The sheet's StatRepeat mirrors the switch: the constructor reads it for the next graph window,
  // and StatisticsShownBeside requires it.
  if (SprdWindow* sheet = SprdFindSheetWindow(Frame())) sheet->SetStatRepeat(on ? 1 : 0);
}

void SprdGraphWindow::MakeSeries(bool column) {
  SprdChart* chart = Chart();
  auto* mixed = dynamic_cast<SprdLineColumnChart*>(chart);
  // The class alone does not decide, since ShowGraph may find plain line and column graphs in it
  // as well; only the mixed kind lets a single series change.
  if (!mixed || chart->GetGraphKind() != kSprdGraphLineColumn) {
    SetStatusText(MsgGetText(column ? kMsgCantColumn : kMsgCantLine));
    return;
  }
  int series = 0;
  if (!chart->MarkedColumn(&series)) {
    SetStatusText(MsgGetText(kMsgNeedSeries));
    return;
  }
  SetUndoKind(kSprdUndoChart);
  mixed->SetColumnKind(series, column);
  // The counts by kind must follow the change, because ChangeChart compares columnSeriesCount with
  // the number of series.
  mixed->Recount();
  Register();
  StoreView();
  UpdateMenuChecks();
  UpdateTypeButton();
  Refresh();
}

// An empty text means that there is nothing to report; AddRegressionCurve then shows the marked
// item's name instead.
MbString SprdGraphWindow::RegressionStatus() {
  SprdChart* chart = Chart();
  const int code = chart ? chart->RegressionStatus() : 0;
  if (code == kSprdFitTooFew) return MbString(MsgGetText(kMsgInsufficient));
  if (code == kSprdFitExcluded) return MbString(MsgGetText(kMsgValuesIgnored));
  return MbString();
}

void SprdGraphWindow::RunRegression(int kind) {
  SprdChart* chart = Chart();
  BeginUndoStep(kSprdUndoFigures);
  const int32_t graph = chart->GetGraphKind();
  int series = 0;
  // The bar kinds, the pie and the box plot take no curve. The remaining kinds need a marked
  // series, which tells what to fit.
  if (graph == kSprdGraphBar || graph == kSprdGraphStackedBar || graph == kSprdGraphPercentBar ||
      graph == kSprdGraphPie || graph == kSprdGraphBoxWhisker) {
    SetStatusText(MsgGetText(kMsgNoRegression));
  } else if (!chart->MarkedColumn(&series)) {
    SetStatusText(MsgGetText(kMsgNeedSeries));
  } else {
    // A marked curve of the kind makes way for a new fit; otherwise the series keeps its one
    // curve of the kind.
    if (chart->HasRegression(kind)) DeleteSelection();
    // Asked a second time because DeleteSelection may just have removed the curve.
    if (!chart->HasRegression(kind)) {
      AddRegressionCurve(kind);
    } else if (SprdRegressionCurve* curve = showStatistics_ ? chart->FindRegression(kind) : nullptr) {
      // The series keeps its curve; asked for again, its statistics are shown again (they may
      // have been closed since), where nothing at all happened.
      curve->Update(true);
    }
  }
  ResetTool();
  UpdateMenuChecks();
}

// There are three outcomes: a visible curve is stored and shown; a curve that has a result but
// cannot be seen brings up an error, after a window has been opened through the hook if the
// statistics results are beside; no result at all reports too little data.
void SprdGraphWindow::AddRegressionCurve(int kind) {
  SprdRegressionCurve* curve = Chart()->AddRegression(kind, showStatistics_ != 0);
  const bool hasResult = curve && curve->IsDefined();
  if (hasResult && curve->IsVisible()) {
    StoreView();
    Register();
    Refresh();
    // Must come after Refresh, which ends in ShowStatus and would overwrite the note about the
    // fit.
    const MbString text = RegressionStatus();
    if (!text.IsEmpty()) SetStatusText(text.Text());
    else ShowStatus();
  } else if (hasResult) {
    AppWindow* other = Frame() ? Frame()->OtherPane(this) : nullptr;
    if (other && other->type == kStatResultWindow) AppOpenWindowThroughHook(3210, 0, 0);
    SysShowError(53, 0);
  } else {
    ShowError(kMsgInsufficient);
  }
}

// ---- edit commands

void SprdGraphWindow::CopySelection() {
  SprdChart* chart = Chart();
  if (!chart || !Frame()) return;
  // With nothing to copy the clipboard keeps its content.
  if (SprdChartClipItem* item = chart->MakeClipItem()) Frame()->SetClipboard(item);
}

void SprdGraphWindow::CutSelection() {
  CopySelection();
  DeleteSelection();
}

void SprdGraphWindow::DeleteSelection() {
  SprdChart* chart = Chart();
  if (!chart) return;
  BeginUndoStep(kSprdUndoFigures);
  // The figure to delete is found through the mark, so the mark is cleared only afterwards.
  chart->DeleteMarkedFigure();
  ClearMark();
  StoreView();
  Register();
  Refresh();
}

void SprdGraphWindow::ClearAll() {
  SprdChart* chart = Chart();
  // The question is put only when there are figures; a refusal still leads to a redraw.
  if (chart && figures_.Count() > 0 && SysConfirmClearAll() == kSysBoxOk) {
    chart->DeleteAllFigures();
    ClearMark();
    BeginUndoStep(kSprdUndoFigures);
    StoreView();
  }
  Refresh();
}

void SprdGraphWindow::PasteClipboard() {
  SprdChart* chart = Chart();
  // A function y = f(x) can be laid over the chart only where the values run along the y axis;
  // AcceptsDrop applies the same test.
  if (!chart || !Frame() || !chart->ValuesOnYAxis()) return;
  if (ClipItem* item = Frame()->GetClipboard()) PasteObject(item);
}

// Draws the object's text as a function over the chart. The object is only read and remains the
// caller's: PasteDroppedObject deletes it afterwards, and the clipboard keeps its own.
void SprdGraphWindow::PasteObject(ClipItem* object) {
  SprdChart* chart = Chart();
  if (!chart || !object || !object->HasFormat(0)) return;
  MbString text;
  object->GetText(&text);
  std::string plain = text.Text();
  // One leading equals sign, as in a cell formula, is taken off: "=x^2" becomes "x^2". A text that
  // is then empty, or does not describe a function, is ignored without a message.
  if (!plain.empty() && plain[0] == '=') plain.erase(0, 1);
  if (plain.empty()) return;
  const GeoShapeSpec spec(MbString(plain.c_str()), 0, 0);
  if (spec.Kind() != kCurveFunction) return;
  GeoFigure* figure = spec.MakeFigure();
  if (!figure) return;
  BeginUndoStep(kSprdUndoFigures);
  // Marked as created only after BeginUndoStep, which commits all figures present; the new one
  // must stay outside that commit for undo to take it away.
  figure->SetUndoState(kGeoUndoCreated);
  chart->AddFigure(figure);
  Refresh();
  Register();
}

// The slot owns its item: the former one is deleted, but only once a new one has been made. With
// nothing to copy the slot is left alone.
void SprdGraphWindow::CopyMarkedToClipboard(ClipItem** slot) {
  SprdChart* chart = Chart();
  if (!chart || !slot) return;
  SprdChartClipItem* item = chart->MakeClipItem();
  if (!item) return;
  delete *slot;
  *slot = item;
}

namespace {

// The object the current input owner offers for a drop (message 3854); the caller owns it.
ClipItem* RequestDropObject(UiObject* asking) {
  ObjectManager* manager = UiGetObjectManager();
  UiObject* owner = manager ? manager->GetInputTarget() : nullptr;
  // Asking oneself is ruled out, so an object cannot be dropped back on the canvas it came from.
  if (!owner || owner == asking) return nullptr;
  void* reply = nullptr;
  UiMessage ask;
  ask.type = 3854;
  ask.target = owner;
  ask.source = asking;
  // The receiver writes its answer through this pointer. Since it is read back as a ClipItem
  // pointer without a check, the answer must be stored as exactly that; without an answer it stays
  // null.
  ask.SetPointer(&reply);
  owner->Message(ask);
  return static_cast<ClipItem*>(reply);
}

}  // namespace

bool SprdGraphWindow::AcceptsDrop() {
  SprdChart* chart = Chart();
  if (!chart || !chart->ValuesOnYAxis()) return false;
  // The only way to learn whether something can be dropped is to ask for it; the object made for
  // the question is deleted again.
  ClipItem* item = RequestDropObject(canvas_);
  const bool found = item != nullptr;
  delete item;
  return found;
}

void SprdGraphWindow::PasteDroppedObject() {
  SprdChart* chart = Chart();
  if (!chart || !chart->ValuesOnYAxis()) return;
  ClipItem* item = RequestDropObject(canvas_);
  if (!item) return;
  PasteObject(item);
  delete item;
}

// Sets the checks and enabled items from the chart and state. It is also called when a command is
// refused, to take back a check that no longer matches. Without a state the orientation counts as
// 0.
void SprdGraphWindow::UpdateMenuChecks() {
  SprdChart* chart = Chart();
  if (!chart) return;
  const bool lineOptions = chart->HasLineOptions();
  SetMenuItemChecked(2279, (chart->options & kSprdChartMarkers) != 0);
  SetMenuItemChecked(2280, (chart->options & kSprdChartLines) != 0);
  EnableMenuItem(2279, lineOptions);
  EnableMenuItem(2280, lineOptions);
  EnableMenuItem(2294, chart->GetGraphKind() == kSprdGraphBoxWhisker);
  SetMenuItemChecked(2294, chart->IsOutliersShown());
  const int orientation = state_ ? state_->source.orientation : 0;
  SetMenuItemSelected(2292, orientation == 0);
  SetMenuItemSelected(2291, orientation == 1);
  EnableMenuItem(2293, chart->GetGraphKind() == kSprdGraphHistogram);
  SetMenuItemChecked(2302, showStatistics_ != 0);
}

void SprdGraphWindow::UpdateTypeButton() {
  SprdChart* chart = Chart();
  if (!chart) return;
  // The index is noted in the group even when there is no tool bar, so CreateToolBar can use it
  // later.
  if (const uint16_t command = TypeCommandOf(chart->GetStoredKind())) {
    SprdToolGroup& g = groups_[1];
    for (int i = 0; i < g.count; ++i)
      if (g.commands[i] == command) g.shown = i;
    if (groupButtons_[1]) groupButtons_[1]->SetSelection(g.shown);
  }
}

// Shows the command on its group's button and moves the highlight there. No command is in two
// groups, so the search ends at the first hit.
void SprdGraphWindow::SelectToolIcon(uint16_t command) {
  for (int k = 0; k < 3; ++k) {
    SprdToolGroup& g = groups_[k];
    for (int i = 0; i < g.count; ++i) {
      if (g.commands[i] != command) continue;
      for (SprdToolGroup& other : groups_) other.highlighted = false;
      g.highlighted = true;
      g.shown = i;
      if (groupButtons_[k]) groupButtons_[k]->SetSelection(i);
      return;
    }
  }
}

// ---- the view

void SprdGraphWindow::ZoomToFit() {
  if (!canvas_ || !Chart()) return;
  // The canvas chooses the view; storing it afterwards makes a reopened graph show the same fit.
  canvas_->ZoomToFit();
  canvas_->SyncTransform();
  StoreView();
}

bool SprdGraphWindow::AskViewWindow(DecimalNumber* xmin, DecimalNumber* xmax, DecimalNumber* ymin,
                                    DecimalNumber* ymax) {
  SprdChart* chart = Chart();
  if (!chart) return false;
  // Works on copies, so a cancelled dialog leaves the caller's values as they were. The user sees
  // and types display values, which are converted back after OK.
  DecimalNumber a = *xmin, b = *xmax, c = *ymin, d = *ymax;
  chart->ViewToDisplay(&a, &b, &c, &d);
  const SprdViewWindowRunner run = g_viewRunner ? g_viewRunner : ViewWindowDialogRun;
  if (run(MsgGetText(kMsgSpreadsheet), &a, &b, &c, &d) != kSysBoxOk) return false;
  chart->ViewFromDisplay(&a, &b, &c, &d);
  *xmin = a;
  *xmax = b;
  *ymin = c;
  *ymax = d;
  return true;
}

void SprdGraphWindow::EditViewWindow() {
  if (!canvas_ || !Chart()) return;
  const GeoRect view = canvas_->ViewRect();
  // Kept outside the loop so that after a refusal the dialog opens with what the user last
  // entered.
  DecimalNumber xmin = view.xmin, xmax = view.xmax, ymin = view.ymin, ymax = view.ymax;
  // Until the view is valid or the dialog is cancelled; each refusal is told first.
  for (int round = 0; round < 1000; ++round) {
    if (!AskViewWindow(&xmin, &xmax, &ymin, &ymax)) return;
    GeoRect r;
    r.Set(xmin, ymin, xmax, ymax);
    if (canvas_->SetView(r)) {
      StoreView();
      return;
    }
    ShowError(kMsgInvalidView);
  }
}

// ---- picking and dragging

GeoRect SprdGraphWindow::ToleranceRect(UiPoint pixel) const {
  // The tolerance is in pixels and is turned into graph units. At 8 pixels a unit, a tolerance of
  // 3 gives 3 × 0.125 = 0.375 to each side. ValueStepY carries a sign, so the absolute value is
  // taken for the height.
  const GeoPoint p = canvas_->Transform()->PointFromScreen(pixel);
  const DecimalNumber dx = ValueStepX() * DecimalNumber(pickTolerance_);
  DecimalNumber dy = ValueStepY() * DecimalNumber(pickTolerance_);
  BcdAbs(&dy);
  GeoPoint a, b;
  a.SetXY(p.x - dx, p.y - dy);
  b.SetXY(p.x + dx, p.y + dy);
  GeoRect r;
  r.SetFromCorners(a, b);
  return r;
}

bool SprdGraphWindow::PickPoint(UiPoint pixel, bool* same) {
  *same = false;
  SprdChart* chart = Chart();
  if (!chart || !canvas_) return false;
  const GeoRect tap = ToleranceRect(pixel);
  UiRect box = UiRect::Of(pixel.x - pickTolerance_, pixel.y - pickTolerance_, pixel.x + pickTolerance_,
                          pixel.y + pickTolerance_);
  const GeoRect pixels = canvas_->Transform()->RectFromScreen(box);
  GeoMeasure* label = chart->Pick(tap, pixels, same);
  // Picking the marked item again keeps it and skips the redraw; same is whatever Pick reported.
  if (label && label == marked_.Get()) {
    chart->SetMarked(label);
    return true;
  }
  // A null label is taken over too: tapping an empty place removes the mark, and the result is
  // false.
  MeasureRef keep(label);
  marked_ = keep;
  chart->SetMarked(label);
  // The mark is drawn now: a redraw only requested waited for a paint that a tap does not
  // bring, and the screen went on without the new mark.
  canvas_->Redraw();
  return label != nullptr;
}

void SprdGraphWindow::ClearMark() {
  // Returns at once if neither the window nor the chart holds a mark, which saves a redraw. The
  // two are cleared together, as PickPoint sets them together.
  if (!marked_.Get() && !(Chart() && Chart()->Marked())) return;
  marked_.Release();
  if (SprdChart* chart = Chart()) chart->SetMarked(nullptr);
  if (canvas_) canvas_->RequestRedraw();
}

bool SprdGraphWindow::MarkedScreenRect(UiRect* out) {
  SprdChart* chart = Chart();
  GeoRect bounds;
  if (chart && chart->GetMarkedBounds(&bounds)) {
    UiRect r = canvas_->Transform()->RectToScreen(bounds);
    // A mark without extent gets three pixels on both sides, so left = right = 50 becomes 47..53;
    // otherwise the frame would be a mere line.
    if (r.Width() <= 0) r = UiRect::Of(r.left - 3, r.top, r.right + 3, r.bottom);
    if (r.Height() <= 0) r = UiRect::Of(r.left, r.top - 3, r.right, r.bottom + 3);
    *out = r;
    return true;
  }
  *out = canvas_->PixelRect();
  return false;
}

// Takes screen coordinates and inverts pixels, so a frame is removed by a second call with the
// same rectangle. The calls must come in pairs, with no redraw of those pixels between them.
void SprdGraphWindow::InvertFrame(const UiRect& frame) {
  if (!canvas_ || !(canvas_->status & kUiVisible)) return;
  const int ox = canvas_->clientRect.left, oy = canvas_->clientRect.top;
  const int l = frame.left - ox, t = frame.top - oy, r = frame.right - ox, b = frame.bottom - oy;
  auto at = [](int x, int y) { return UiPoint{UiClamp16(x), UiClamp16(y)}; };
  // The corners once each, so that a second drawing takes the whole frame away.
  canvas_->DrawLine(at(l, t), at(r, t), false);
  if (b != t) canvas_->DrawLine(at(l, b), at(r, b), false);
  // The sides leave out the rows already drawn: from t = 10 to b = 14 they cover 11 to 13. With b
  // = t + 1 no row is left between.
  if (b - t > 1) {
    canvas_->DrawLine(at(l, t + 1), at(l, b - 1), false);
    if (r != l) canvas_->DrawLine(at(r, t + 1), at(r, b - 1), false);
  }
}

// A set of bits: 1 allows a move along x, 2 along y, and 0 none.
int SprdGraphWindow::DragAxes() {
  SprdChart* chart = Chart();
  return chart ? chart->EditableParts() : 0;
}

void SprdGraphWindow::ToggleDropFrame() {
  // The canvas inverted as one drawing: the second call gives the graph back.
  if (canvas_ && (canvas_->status & kUiVisible)) canvas_->InvertRect(canvas_, false);
}

DecimalNumber SprdGraphWindow::ValueStepX() const {
  return canvas_->Transform()->ScaleX().SafeReciprocal();
}

// Graph units per pixel, negated because screen rows count downwards: moving the pen down lowers
// the value.
DecimalNumber SprdGraphWindow::ValueStepY() const {
  return canvas_->Transform()->ScaleY().SafeReciprocal().UnaryMinus();
}

namespace {

// The shortest decimal within one step of the candidate.
DecimalNumber RoundWithin(const DecimalNumber& candidate, const DecimalNumber& step) {
  // The step is the size of a pixel, so rounding stays within what the pen can resolve. For 3.1416
  // with a step of 0.05 the range is 3.0916 to 3.1916, and 3.1 is the shortest value in it. The y
  // step is negative, hence the absolute value.
  DecimalNumber s = step;
  BcdAbs(&s);
  GeoRange r;
  r.min = candidate - s;
  r.max = candidate + s;
  return GeoPickRoundValue(r);
}

}  // namespace

DecimalNumber SprdGraphWindow::NewValueX(const DecimalNumber& value) const { return RoundWithin(value, ValueStepX()); }

DecimalNumber SprdGraphWindow::NewValueY(const DecimalNumber& value) const { return RoundWithin(value, ValueStepY()); }

bool SprdGraphWindow::MoveMarked(UiPoint from, UiPoint to) {
  SprdChart* chart = Chart();
  DecimalNumber x0, y0;
  if (!chart || !chart->MarkedPoint(&x0, &y0)) return false;
  const int axes = DragAxes();
  DecimalNumber dx, dy;
  // The move is measured from the rounded new value back to the old one, so the cell receives the
  // round number and not the raw pen position. An axis that may not be edited gets no offset.
  if (axes & 2) {
    const DecimalNumber y = NewValueY(y0 + ValueStepY() * DecimalNumber(to.y - from.y));
    dy = y - y0;
  }
  if (axes & 1) {
    const DecimalNumber x = NewValueX(x0 + ValueStepX() * DecimalNumber(to.x - from.x));
    dx = x - x0;
  }
  // An empty ValueText means that the value is not possible there; for a pie this is tested before
  // anything is written.
  if (chart->GetGraphKind() == kSprdGraphPie &&
      chart->ValueText(x0 + dx, y0 + dy, ValueStepX()).IsEmpty())
    return false;
  if ((axes & 3) == 0) return false;
  SprdWindow* sheetWindow = SprdFindSheetWindow(Frame());
  SprdSheet* sheet = sheetWindow ? sheetWindow->Sheet() : nullptr;
  if (!sheet || !SprdMemoryOk()) return false;
  // The copy must be made before DragMarked writes into the sheet. Without it the move is given
  // up, as it could not be undone.
  auto* step = new SprdSheetUndo(sheet);
  if (!step->HasCopy()) {
    delete step;
    return false;
  }
  if (Frame()) {
    // The drag changes cells, not the graph, so the step belongs to the sheet window and replaces
    // this window as undo target. Without a frame nobody can take the step, and it is deleted.
    Frame()->SetFocusObject(step);
    Frame()->SetFocusOwner(sheetWindow);
  } else {
    delete step;
  }
  chart->DragMarked(dx, dy, ValueStepX());
  Refresh();
  SheetChanged();
  return true;
}

// Tells the windows on screen about a changed cell. The base window is told as well unless it is
// one of the two panes or of the same type as one of them. Without a frame only this window is
// updated.
void SprdGraphWindow::SheetChanged() {
  AppFrame* frame = Frame();
  if (!frame) {
    OnDocumentChanged();
    return;
  }
  AppWindow* active = frame->Active();
  AppWindow* other = active ? frame->OtherPane(active) : nullptr;
  AppWindow* third = frame->BaseWindow();
  for (AppWindow* w : {active, other})
    if (w && w->Model()) w->OnModelChanged();
  if (third && third != active && third != other && third->Model() && (!active || third->type != active->type) &&
      (!other || third->type != other->type))
    third->OnModelChanged();
}

bool SprdGraphWindow::DragValue(UiPoint from, UiPoint to) {
  SprdChart* chart = Chart();
  DecimalNumber x0, y0;
  if (!chart || !chart->MarkedPoint(&x0, &y0)) return false;
  const DecimalNumber x = NewValueX(x0 + ValueStepX() * DecimalNumber(to.x - from.x));
  const DecimalNumber y = NewValueY(y0 + ValueStepY() * DecimalNumber(to.y - from.y));
  // Only shows what a release at this point would give; nothing is changed. An empty text means
  // that the value cannot be edited, and the status line says so.
  MbString text = chart->ValueText(x, y, ValueStepX());
  const bool editable = !text.IsEmpty();
  if (!editable) text = MbString(MsgGetText(kMsgCannotModify));
  SetStatusText(text.Text());
  return editable;
}

void SprdGraphWindow::ShowStatus() {
  SprdChart* chart = Chart();
  // Without a mark the line is left alone, so a message set before stays readable.
  if (!chart || !chart->Marked()) return;
  SetStatusText(chart->MarkedName().Text());
}

void SprdGraphWindow::ResetTool() {
  SelectToolIcon(2114);
  if (!canvas_) return;
  canvas_->SetTool(new SprdGraphSelectTool(this));
  // Drops a tool still waiting to be put in, so it cannot replace the select tool just set. A tool
  // that calls ResetTool is itself replaced by it and should do so last.
  canvas_->SetPendingTool(nullptr);
}

// ---- the bins

DecimalNumber SprdBinDialogStart(const DecimalNumber& start, const DecimalNumber& width, const DecimalNumber& smallest) {
  // Moves the start down by whole bins until it is no higher than the smallest value, leaving the
  // bin borders where they are. For start 10, width 3 and smallest 2, k is the ceiling of 8 / 3 =
  // 3, and the result is 1. A start already low enough, or a width of practically zero, returns
  // start unchanged.
  DecimalNumber tiny(1);
  SprdScale10(&tiny, -10);
  if (!(smallest < start - tiny) || !(width > tiny)) return start;
  const DecimalNumber k = DecCeil(DecDivideSafe(start - smallest, width));
  return start - k * width;
}

void SprdSetBinWidthRunner(SprdBinWidthRunner runner) { g_binRunner = runner; }
void SprdSetViewWindowRunner(SprdViewWindowRunner runner) { g_viewRunner = runner; }

SprdBinWidthDialog::SprdBinWidthDialog(const DecimalNumber& start, const DecimalNumber& width)
    : FieldDialog(0, 1, MsgGetText(kMsgBinWidth), 0) {
  FieldPanel* panel = Panel();
  start_ = new NumberField(60, start, 0);
  panel->AddRow(MsgGetText(kMsgBinStart), start_, 0);
  width_ = new NumberField(60, width, 0);
  panel->AddRow(MsgGetText(kMsgBinWidth), width_, 0);
  panel->Layout();
  panel->AddOkCancel();
}

DecimalNumber SprdBinWidthDialog::Start() const { return start_->Value(); }
DecimalNumber SprdBinWidthDialog::Width() const { return width_->Value(); }

namespace {

int RunBinDialog(DecimalNumber* start, DecimalNumber* width) {
  if (g_binRunner) return g_binRunner(start, width);
  auto* dialog = new SprdBinWidthDialog(*start, *width);
  const int result = dialog->RunModal(true, false);
  if (result == kSysBoxOk) {
    *start = dialog->Start();
    *width = dialog->Width();
  }
  // The fields belong to the dialog, so their values are read before it is destroyed.
  dialog->Destroy(dialog);
  return result;
}

}  // namespace

bool SprdGraphWindow::RunBinWidthDialog(DecimalNumber* start, DecimalNumber* width) {
  // The runner gets copies; on a cancel the caller's values stay as they were and the area the
  // dialog covered is invalidated.
  DecimalNumber s = *start, w = *width;
  if (RunBinDialog(&s, &w) != kSysBoxOk) {
    if (Frame()) Frame()->InvalidateApplicationArea();
    return false;
  }
  *start = s;
  *width = w;
  return true;
}

void SprdGraphWindow::BinWidthCommand() {
  SprdChart* chart = Chart();
  auto* histogram = dynamic_cast<SprdHistogramChart*>(chart);
  if (!histogram || !chart->Table()) return;
  DecimalNumber smallest, largest, start, width;
  histogram->DataRange(&smallest, &largest);
  chart->GetBins(&start, &width);
  SprdGraphData* table = chart->Table();
  // The table holds scaled values, whereas the dialog shows those of the sheet. They are scaled
  // down before it opens and the answers scaled up again before SetBins.
  table->ScaleDown(&smallest);
  table->ScaleDown(&largest);
  table->ScaleDown(&start);
  table->ScaleDown(&width);
  start = SprdBinDialogStart(start, width, smallest);
  // A cancelled dialog leaves the bins, their automatic choice and the undo step alone.
  if (!RunBinWidthDialog(&start, &width)) return;
  table->ScaleUp(&start);
  table->ScaleUp(&width);
  chart->SetBins(start, width);
  table->Recompute();
  chart->RecomputeRegressions(true);
  ZoomToFit();
  StoreView();
  Register();
}

// ---------------------------------------------------------------------------
// The tools

UiPoint SprdGraphTool::ScreenOf(UiPoint client) const {
  // Events come in canvas coordinates, but the window's pick and drag methods expect screen ones.
  // With the canvas at left 1, client x 20 is screen x 21.
  const SprdGraphCanvas* canvas = window_->Canvas();
  if (!canvas) return client;
  return UiPoint{static_cast<int16_t>(client.x + canvas->clientRect.left),
                 static_cast<int16_t>(client.y + canvas->clientRect.top)};
}

void SprdGraphSelectTool::QueryDragData(ClipItem** slot) {
  // Offers data only while the tool is active, so a pen that merely passes over takes nothing
  // along.
  if (active_) window_->CopyMarkedToClipboard(slot);
}

void SprdGraphSelectTool::PenDown(const PaneEvent& event) {
  if (active_) return;
  SprdGraphWindow* w = window_;
  w->SetStatusText("");
  active_ = true;
  pressed_ = true;
  last_ = event.Point();
  bool same = false;
  if (!w->PickPoint(ScreenOf(last_), &same)) return;
  UiRect frame;
  w->MarkedScreenRect(&frame);
  const int axes = w->DragAxes();
  // The frame drawn here is taken away by the drag tool, which receives the same rectangle and
  // inverts it again in PenUp or PenLeave.
  w->InvertFrame(frame);
  ToolPane* pane = Pane();
  if (!pane) return;
  // The drag tool takes this pen-down and what follows.
  auto* drag = new SprdGraphDragTool(w, frame, axes);
  pane->SetTool(drag);
  drag->PenDown(event);
}

void SprdGraphSelectTool::PenMove(const PaneEvent& event) {
  if (!pressed_) return;
  const UiPoint p = event.Point();
  // Jitter of a pixel does not pick again.
  if (std::abs(p.x - last_.x) > 1 || std::abs(p.y - last_.y) >= 2) {
    last_ = p;
    bool same = false;
    window_->PickPoint(ScreenOf(p), &same);
  }
}

// The pick at the release point decides, whatever was marked on the way; its name then goes to the
// status line.
void SprdGraphSelectTool::PenUp(const PaneEvent& event) {
  pressed_ = false;
  active_ = false;
  bool same = false;
  window_->PickPoint(ScreenOf(event.Point()), &same);
  window_->ShowStatus();
}

// Leaving the canvas ends the tap as a release at the point where the pen went out.
void SprdGraphSelectTool::PenLeave(uint32_t point) {
  if (!pressed_) return;
  PaneEvent up;
  up.detail = point;
  PenUp(up);
}

void SprdGraphDragTool::PenDown(const PaneEvent& event) {
  dragging_ = true;
  start_ = last_ = event.Point();
  // Start and end are the same, so the present value is shown before the pen has moved.
  window_->DragValue(ScreenOf(start_), ScreenOf(start_));
}

void SprdGraphDragTool::PenMove(const PaneEvent& event) {
  if (!dragging_) return;
  const UiPoint current = event.Point();
  const int dx = (axes_ & 1) ? current.x - last_.x : 0;
  const int dy = (axes_ & 2) ? current.y - last_.y : 0;
  if (dx != 0 || dy != 0) {
    // The old frame is inverted away before the rectangle moves; in another order a trace would
    // remain on the chart.
    window_->InvertFrame(frame_);
    frame_.Offset(dx, dy);
    window_->InvertFrame(frame_);
    last_ = current;
  }
  // The value follows the whole pen offset; the frame only the axes it may move along.
  window_->DragValue(ScreenOf(start_), ScreenOf(current));
}

void SprdGraphDragTool::PenUp(const PaneEvent& event) {
  if (!dragging_) return;
  dragging_ = false;
  SprdGraphWindow* w = window_;
  // The frame goes before anything is redrawn, since inverting it on a fresh picture would draw it
  // instead of removing it.
  w->InvertFrame(frame_);
  const UiPoint at = event.Point();
  // A release on the very pixel of the pen-down is a tap and picks again; any other point applies
  // the move.
  if (at.x == start_.x && at.y == start_.y) {
    bool same = false;
    w->PickPoint(ScreenOf(at), &same);
  } else {
    w->MoveMarked(ScreenOf(start_), ScreenOf(at));
  }
  w->ShowStatus();
  // Comes last because it puts another tool in the place of this one.
  w->ResetTool();
}

void SprdGraphDragTool::PenLeave(uint32_t) {
  if (!dragging_ || done_) return;
  // Leaving gives up the drag without changing a value. The window is held in a local because
  // SetTool replaces this tool, after which its members are not used any more. done_ keeps a
  // second call from inverting the frame again.
  SprdGraphWindow* w = window_;
  w->InvertFrame(frame_);
  done_ = true;
  dragging_ = false;
  if (SprdGraphCanvas* canvas = w->Canvas()) canvas->SetTool(new SprdGraphSelectTool(w, true));
  w->ShowStatus();
}

void SprdGraphIdleTool::PenDown(const PaneEvent&) { value_ = 1; }

void SprdGraphIdleTool::PenUp(const PaneEvent&) {
  // A pen-up that follows a pen-down on this canvas is a tap and does nothing. One without it ends
  // a drag that began elsewhere, and the object is pasted.
  if (value_ != 0) {
    value_ = 0;
    return;
  }
  if (frameShown_) {
    window_->ToggleDropFrame();
    frameShown_ = false;
  }
  window_->PasteDroppedObject();
}

void SprdGraphIdleTool::PenEnter(uint32_t) {
  // frameShown_ keeps the inversions in pairs: the canvas is inverted once on entering and given
  // back once, by PenUp or PenLeave.
  if (frameShown_ || !window_->AcceptsDrop()) return;
  window_->ToggleDropFrame();
  frameShown_ = true;
}

void SprdGraphIdleTool::PenLeave(uint32_t) {
  if (frameShown_) {
    window_->ToggleDropFrame();
    frameShown_ = false;
  }
  value_ = 0;
}

// ---------------------------------------------------------------------------
// The installer

namespace {

AppWindow* GraphWindowMaker(const UiRect& rect, AppFrame* frame, int32_t, AppWindow* owner) {
  // A given owner decides alone: if it is no spreadsheet window, the graph is made without a
  // document. Only a missing owner leads to a search in the frame.
  SprdWindow* sheet = owner ? dynamic_cast<SprdWindow*>(owner) : SprdFindSheetWindow(frame);
  return new SprdGraphWindow(rect, frame, sheet ? static_cast<DepNode*>(sheet->Sheet()) : nullptr);
}

// The spreadsheet window's graph, opened in the other pane.
void OpenGraph(SprdWindow* sheetWindow, bool isNew) {
  AppFrame* frame = sheetWindow ? sheetWindow->Frame() : nullptr;
  SprdSheet* sheet = sheetWindow ? sheetWindow->Sheet() : nullptr;
  if (!frame || !sheet || !SprdMemoryOk()) return;
  // The state is the sheet's own object, so what the graph window stores in it later is kept with
  // the sheet.
  SprdGraphStateRef state(sheet->GraphState());
  if (!state) return;
  auto* graph = new SprdGraphWindow(frame->OtherPaneRect(sheetWindow), frame, sheet);
  graph->ShowGraph(state, isNew, false);
  AppWindow* other = frame->OtherPane(sheetWindow);
  // A graph window already in that pane is closed before the new one takes the place.
  if (other && other->type == SprdGraphWindow::kNumber) frame->CloseWindow(other);
  frame->SetPaneWindow(sheetWindow, graph, true);
  frame->SetActiveWindow(graph);
  frame->InvalidateApplicationArea();
  frame->RedrawApplicationArea();
}

// The geometry's Number Format: value holds the format and the digits; -999 is the default.
int GeometryNumberFormat(int32_t* value, int32_t) {
  // value must point to two numbers, the format and the digits. { -999, -999 } opens the dialog
  // with mode 3 and 0 digits, and choosing mode 3 gives { -999, -999 } back. Mode 1 with 4 digits
  // returns { 1, 4 }, and a cancel leaves both untouched.
  if (!value) return kSysBoxCancel;
  constexpr int32_t kDefault = -999;
  constexpr int kSetupMode = 3;
  int mode = value[0] == kDefault ? kSetupMode : value[0];
  int digits = value[1] == kDefault ? 0 : value[1];
  if (!SprdNumberFormatDialog(&mode, &digits, true)) return kSysBoxCancel;
  value[0] = mode == kSetupMode ? kDefault : mode;
  value[1] = mode == kSetupMode ? kDefault : digits;
  return kSysBoxOk;
}

// The recomputed regressions show the last one's statistics while the graph window is active
// with its DispStat on, the statistics results beside it and the sheet repeating them.
bool StatisticsShownBeside() {
  AppFrame* frame = CurrentAppFrame();
  AppWindow* active = frame ? frame->Active() : nullptr;
  auto* graph = active && active->type == SprdGraphWindow::kNumber ? dynamic_cast<SprdGraphWindow*>(active) : nullptr;
  if (!graph || !graph->ShowStatistics()) return false;
  AppWindow* other = frame->OtherPane(active);
  if (!other || other->type != kStatResultWindow) return false;
  SprdWindow* sheet = SprdFindSheetWindow(frame);
  return sheet && sheet->StatRepeat() == 1;
}

}  // namespace

// Connects the graph window with the rest of the program. It has to run before a graph can be
// opened through the window class or the sheet's opener.
void SprdInstallGraphWindow() {
  g_sprdRegressionStatisticsShown = StatisticsShownBeside;
  AppRegisterWindowClass(SprdGraphWindow::kNumber, GraphWindowMaker);
  SprdSetGraphOpener(OpenGraph);
  GeoSetNumberFormatDialog(GeometryNumberFormat);
}
