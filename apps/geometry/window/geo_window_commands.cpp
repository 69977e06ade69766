// The geometry window's menu and its commands: the menu table, the command
// switch, the shared steps the commands use (start a draw command, reselect,
// panel refresh, copy view, resync), the editing commands (delete, cut,
// copy, paste, clear all), the axes, the measurements, the constructions, the
// transformations and the animation.
#include <algorithm>
#include <memory>

#include "apps/geometry/document/geo_clip_data.h"
#include "apps/geometry/document/geo_document.h"
#include "apps/geometry/figures/geo_box_figures.h"
#include "apps/geometry/figures/geo_circle_figures.h"
#include "apps/geometry/figures/geo_figure.h"
#include "apps/geometry/figures/geo_graph_figure.h"
#include "apps/geometry/figures/geo_line_figures.h"
#include "apps/geometry/figures/geo_point_figure.h"
#include "apps/geometry/figures/geo_transform_figures.h"
#include "apps/geometry/figures/geo_valued_relations.h"
#include "apps/geometry/math/geo_construct.h"
#include "apps/geometry/math/geo_intersect.h"
#include "apps/geometry/measure/geo_measure.h"
#include "apps/geometry/plots/geo_viewport.h"
#include "apps/geometry/plots/geo_view_transform.h"
#include "apps/geometry/tools/geo_dialogs.h"
#include "apps/geometry/tools/geo_pen_tools.h"
#include "apps/geometry/animation/geo_animation_edit_window.h"
#include "apps/geometry/animation/geo_animation_table.h"
#include "apps/geometry/window/geo_canvas.h"
#include "apps/geometry/window/geo_window.h"
#include "apps/geometry/window/geo_window_hooks.h"
#include "cas/core/cas_settings.h"
#include "math2d/widgets/icon_drop_button.h"
#include "numtext/decimal_value.h"
#include "numtext/number_text.h"
#include "storage/messages.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "ui/object_manager.h"
#include "ui/tool_bar.h"
#include "ui/ui_controls.h"
#include "ui/ui_menu.h"
#include "ui/ui_message.h"
#include "ui/ui_screen.h"
#include "ui/ui_slider.h"
#include "ui/ui_system.h"

namespace {

// Message texts of the commands.
constexpr int kMsgError = 340;
constexpr int kMsgDomain = 349;
constexpr int kMsgInvalidFunction = 1667;
constexpr int kMsgNeedTwoLines = 1176;
constexpr int kMsgNeedSegment = 1177;
constexpr int kMsgNeedPointAndLine = 2213;
constexpr int kMsgNeedPointAndCurve = 1218;
constexpr int kMsgCannotAddAnimation = 1230;
constexpr int kMsgAnimationAdded = 2212;
constexpr int kMsgSelectAnItem = 2214;
constexpr int kMsgGeometry = 9;
constexpr int32_t kPointNames = 2;

// ---- the menu table (message numbers of the item texts) ------------------------------------

constexpr uint16_t kOn = kUiMenuEnabled;
constexpr uint16_t kSep = kUiMenuGroupBreak | kUiMenuSeparator;
// The initialisers share one field order: text pointer, message number, command id, flags,
// sub-table. An entry that opens a sub-table has id 0, so it sends no command of its own. END,
// with flags and id both 0, closes each table and has to stay last.
#define ITEM(message, id) {nullptr, message, id, kOn, nullptr}
#define CHECK(message, id) {nullptr, message, id, static_cast<uint16_t>(kOn | kUiMenuCheck), nullptr}
#define SUB(message, table) {nullptr, message, 0, kOn, table}
#define SEPARATOR {nullptr, -1, 0, kSep, nullptr}
#define END {nullptr, -1, 0, 0, nullptr}

const UiMenuLongItem kFile[] = {ITEM(137, 1039), ITEM(143, 1040), ITEM(1194, 1041), END};
// The eight ids fill 2098 to 2105, the range propertyEnabled_ has room for, though they are listed
// in another order. An item with an id outside that range would need kFirstPropertyId or
// kLastPropertyId moved as well.
const UiMenuLongItem kProperties[] = {ITEM(1223, 2105), ITEM(1224, 2098), ITEM(1225, 2099), ITEM(1226, 2102),
                                      ITEM(1227, 2103), ITEM(1664, 2101), ITEM(1665, 2104), ITEM(1663, 2100), END};
const UiMenuLongItem kAnimate[] = {ITEM(1211, 2009), ITEM(1212, 2013), ITEM(674, 2124),  SEPARATOR,
                                   ITEM(1213, 2041), SEPARATOR,        ITEM(1214, 2010), ITEM(1215, 2011),
                                   ITEM(1216, 2012), ITEM(147, 2014),  END};
const UiMenuLongItem kEdit[] = {ITEM(52, 3846),      SEPARATOR,         ITEM(1235, 2017), ITEM(1228, 2036),
                                ITEM(1207, 2123),    SUB(1217, kProperties), SEPARATOR,   SUB(1380, kAnimate),
                                SEPARATOR,           ITEM(44, 1026),    ITEM(45, 1027),   ITEM(46, 1028),
                                ITEM(47, 1030),      ITEM(123, 1029),   SEPARATOR,        ITEM(48, 1914),
                                END};
const UiMenuLongItem kView[] = {ITEM(1709, 2114), ITEM(1204, 902), ITEM(1710, 914),   ITEM(683, 900),
                                ITEM(684, 901),   ITEM(1206, 2134), SEPARATOR,        ITEM(1379, 2016),
                                CHECK(1208, 2116), SEPARATOR,       ITEM(1210, 2122), END};
const UiMenuLongItem kEllipse[] = {ITEM(1645, 2030), ITEM(1646, 2031), END};
const UiMenuLongItem kFunction[] = {ITEM(1647, 2137), ITEM(1648, 2136), ITEM(1649, 2135), END};
// These ids lie 137 above the views they make: 2194 stands for view 2057 and 2214 for 2077.
// IsMeasurementKind, UpdateMeasurementMenu and AddMeasurement rely on that distance, and the first
// two hold their own lists, so a new entry has to be added there too.
const UiMenuLongItem kMeasurement[] = {ITEM(1661, 2194), ITEM(1652, 2214), ITEM(1660, 2196), ITEM(1659, 2197),
                                       ITEM(1658, 2200), ITEM(1657, 2203), ITEM(1656, 2204), ITEM(1655, 2207),
                                       ITEM(1654, 2211), ITEM(1653, 2213), END};
const UiMenuLongItem kShapes[] = {ITEM(1202, 2132), ITEM(1172, 2131), ITEM(1168, 2130), SEPARATOR,
                                  ITEM(1233, 2111), ITEM(1173, 2106), ITEM(1182, 2107), ITEM(1188, 2108),
                                  ITEM(1191, 2109), ITEM(1682, 2110), SEPARATOR,        ITEM(1190, 2119),
                                  END};
const UiMenuLongItem kConstruct[] = {ITEM(1184, 2020), ITEM(1185, 2025), ITEM(1175, 2022), ITEM(1391, 2021),
                                     ITEM(1163, 2019), ITEM(1181, 2024), ITEM(1198, 2026), SEPARATOR,
                                     ITEM(1189, 2127), ITEM(1200, 2129), ITEM(1192, 2128), ITEM(1166, 2125),
                                     ITEM(1170, 2126), END};
const UiMenuLongItem kDraw[] = {ITEM(1186, 2048),      ITEM(1174, 2049), ITEM(1171, 2047),   ITEM(1666, 2051),
                                ITEM(1203, 2050),      ITEM(704, 2028),  ITEM(1234, 2027),   SUB(1167, kEllipse),
                                ITEM(1644, 2032),      ITEM(1643, 2033), SUB(904, kFunction), ITEM(1209, 2038),
                                SEPARATOR,             ITEM(1650, 2040), ITEM(1662, 2271),   SUB(1651, kMeasurement),
                                ITEM(1642, 2037),      SEPARATOR,        SUB(1197, kShapes), SEPARATOR,
                                SUB(1165, kConstruct), END};
const UiMenuLongItem kBar[] = {SUB(53, kFile), SUB(41, kEdit), {nullptr, 1022, 2085, kOn | 0x2000, kView},
                               SUB(845, kDraw), END};
#undef ITEM
#undef CHECK
#undef SUB
#undef SEPARATOR
#undef END

void ShowErrorBox(int text) {
  SysMessageBox box;
  box.title = MsgGetText(kMsgError);
  box.text = MsgGetText(text);
  box.style = kSysBoxStyleError;
  SysShowMessageBox(box);
}

// The codes are those CreateTwoPointFigure makes: 6 a free line, 10 a segment, 11 a ray, 13 a
// vector. Null gives false, so callers may pass a figure they have not checked.
bool IsLineLike(const GeoFigure* f) {
  if (!f) return false;
  const uint32_t code = f->TypeCode();
  return code == 6 || code == 10 || code == 11 || code == 13;
}

// A constant given as text keeps its decimal digits, which a detour through a binary double would
// round. The result of the parse is not looked at, so pass well-formed literals.
DecimalNumber Number(const char* text) {
  DecimalNumber x;
  BcdFromText(text, &x);
  return x;
}

// Both numberings are accepted: the first row holds the views themselves, the second the menu ids,
// 137 higher. AddMeasurement is told separately which of the two it was given.
bool IsMeasurementKind(uint16_t c) {
  switch (c) {
    case 2057: case 2059: case 2060: case 2063: case 2066: case 2067: case 2070: case 2074: case 2076: case 2077:
    case 2194: case 2196: case 2197: case 2200: case 2203: case 2204: case 2207: case 2211: case 2213: case 2214:
      return true;
    default: return false;
  }
}

}  // namespace

const UiMenuLongItem* GeoWindow::MenuItems() const { return kBar; }

// ---- shared steps ------------------------------------------------------------------------

void GeoWindow::ClearSelectionDisplay() {
  // The figures are deselected before the measurement is refreshed, so that it is worked out from
  // the empty selection and not from the old one.
  GeoDocument* doc = Document();
  if (!doc) return;
  doc->Figures().SelectAll(false);
  doc->RefreshMeasurement();
  // While the animation controls are up, the panel and the readout stay as they are; the
  // deselection and the new measurement still take effect.
  if (!animationUiMode_) {
    SetPanel(nullptr);
    UpdateReadout(false);
  }
}

void GeoWindow::StartDrawCommand() {
  // Drawing commands call this before SetTool. The order matters, because the steps below look at
  // the tool that is still installed, and the selection must be gone before the window is redrawn
  // for the new figure.
  ClearStatus();
  StopAnimation();
  ClearSelectionDisplay();
  // The canvas still has its previous tool here. If that is the drop tool, its frame is taken away
  // now, before the redraw and before SetTool replaces the tool that knows about the frame.
  if (auto* drop = canvas_ ? dynamic_cast<GeoDropTool*>(canvas_->CurrentTool()) : nullptr) drop->HideFrame();
  // Invalidated and drawn at once, so the screen shows the cleared selection before the first pen
  // stroke. A window without a parent is marked but not drawn.
  InvalidateScreenRect(clientRect);
  if (parent) Draw();
  skipRefreshOnFocus = 1;
}

void GeoWindow::SetTool(PenTool* tool) {
  // A new tool is taken to be a passing one. For a command whose tool stays, HandleCommand writes
  // the id back after this call, so code that sets a tool directly leaves 0 here and a focus
  // change then returns to the selecting tool.
  toolInForce_ = 0;
  if (canvas_) canvas_->ReplaceTool(tool);
}

void GeoWindow::Reselect() { SelectToolById(toolButtonId_); }

namespace {

// The commands whose tool stays for figure after figure (or view move after view move) until
// another tool is chosen: a focus change must not take them away.
bool KeepsTool(uint16_t id) {
  // The shape commands (2106 to 2111, 2119, 2130 to 2132) and the transformation tools are not
  // listed, so they give way to the selecting tool when the focus comes back. A new command whose
  // tool should survive a focus change needs its id here, otherwise HandleCommand never notes it.
  switch (id) {
    case 902: case 914:
    case 2027: case 2028: case 2030: case 2031: case 2032: case 2033: case 2038:
    case 2047: case 2048: case 2049: case 2050: case 2051:
      return true;
    default:
      return false;
  }
}

}  // namespace

void GeoWindow::RestoreToolInForce(UiMessage& m) {
  // Copied first, because running the command again below can pass through SetTool, which zeroes
  // toolInForce_, while the id is still needed to mark the buttons. Id 0, meaning no lasting tool,
  // is not in KeepsTool and so leads to the selecting tool. Running a drawing command again
  // repeats all of it, including StartDrawCommand, so the selection and the status line are
  // cleared as well.
  const uint16_t id = toolInForce_;
  if (!KeepsTool(id)) return SelectToolById(toolButtonId_);
  // Still in force, unless a focus loss left the drop tool in its place.
  if (canvas_ && dynamic_cast<GeoDropTool*>(canvas_->CurrentTool())) HandleCommand(id, 8, m);
  MarkToolButtons(id);
}

void GeoWindow::PanelRefresh() {
  RefreshPanel();
  UpdateReadout(false);
}

void GeoWindow::CopyView() {
  // The canvas and the document each hold a view rectangle. Commands that change the canvas's view
  // (zoom, zoom to fit, the view window dialog) call this afterwards, so that the document has the
  // same one.
  if (GeoDocument* doc = Document(); doc && canvas_) doc->SetViewRect(canvas_->ViewRect());
}

void GeoWindow::Resync() {
  ClearSelectionDisplay();
  if (GeoDocument* doc = Document()) doc->Store().Update();
  Refresh();
  NotifyDocument();
}

void GeoWindow::MarkToolButtons(uint16_t id) {
  int holder = -1;
  for (int i = 0; i < 4 && holder < 0; ++i)
    if (toolButtons_[i] && toolButtons_[i]->IndexOfId(id) >= 0) holder = i;
  // A command no button holds (a menu's other entries) leaves the buttons as they are.
  if (holder < 0) return;
  SelectToolButton(holder, toolButtons_[holder]->IndexOfId(id));
}

bool GeoWindow::TextInputHasFocus() const {
  // Of the input targets only the measure box counts. Cut, copy and paste use the answer to decide
  // between its text and the figures.
  ObjectManager* om = UiGetObjectManager();
  return om && measureBox_ && om->CurrentInputTarget() == measureBox_;
}

// ---- editing ----------------------------------------------------------------------------------

void GeoWindow::DeleteSelection() {
  GeoDocument* doc = Document();
  if (!doc) return;
  // The figures go first and the panel and readout are rebuilt afterwards, since they may still
  // describe what was deleted. The change is closed before the window is redrawn and the attached
  // objects are told, so they see the finished state.
  doc->DeleteSelection();
  ClearSelectionDisplay();
  RefreshPanel();
  UpdateReadout(false);
  doc->EndEdit();
  Refresh();
  NotifyDocument();
  Activate();
  ClearStatus();
  StopAnimation();
}

void GeoWindow::Paste() {
  GeoDocument* doc = Document();
  AppFrame* frame = Frame();
  if (!doc || !frame || !canvas_) return;
  ClipItem* clip = frame->GetClipboard();
  // An empty clipboard, or an item that offers format 12, leaves the document and its selection
  // untouched.
  if (!clip || clip->HasFormat(12)) return;
  // The copy is shifted right and down so that it does not cover its source; y grows upwards in
  // the model, hence the negated second part. With the grid on the shift is one whole unit, so
  // points on the lattice stay on it. Otherwise it is ten pixels: at a pixel width of 0.05 the
  // offset is (0.5, -0.5).
  const DecimalNumber d = doc->GridOn() ? DecimalNumber(1) : DecimalNumber(10) * canvas_->Transform()->PixelWidth();
  GeoPoint offset;
  offset.SetXY(d, DecNegated(d));
  // The old selection is dropped before the paste, so that figures selected earlier do not stay
  // selected along with what arrives.
  doc->Figures().SelectAll(false);
  doc->PasteClip(clip, offset, canvas_->ViewRect());
  ShowPasted();
  Activate();
  UpdateMeasureText();
  // Value panels belong to the expression panel (2068). While that is shown they are made anew,
  // because the paste may have brought in further boxes; with another panel or none, the marks
  // left over are removed.
  if (panel_ && (panel_->status & kUiVisible) && panel_->id == 2068) {
    ShowValuePanels();
  } else {
    ClearTransientMarks();
  }
}

void GeoWindow::ClearAllCommand(bool alsoViewSettings) {
  StopAnimation();
  GeoDocument* doc = Document();
  const bool empty = !doc || doc->Figures().Count() == 0;
  // The question is put only when there are figures to lose; a missing document counts as empty.
  // Refusing it keeps everything, but the animation has already stopped and the selecting tool
  // still comes back below.
  if (empty || SysConfirmClearAll() == kSysBoxOk) {
    ClearAll();
    if (alsoViewSettings) ReloadViewSettings();
  }
  Reselect();
}

// ---- the axes -------------------------------------------------------------------------------------

void GeoWindow::ToggleAxes() {
  GeoDocument* doc = Document();
  if (!doc || !canvas_) return;
  GeoViewport* vp = canvas_->Viewport();
  canvas_->CycleAxesMode();
  int32_t mode = canvas_->AxesMode();
  doc->SetAxesMode(mode);
  // Modes 1 and 2 leave the lattice and its menu check as they were; just the new mode is written
  // to the options.
  if (mode == 1 || mode == 2) {
    doc->WriteOptions();
    return;
  }
  // Mode 3 goes together with the lattice. Reached with the grid off, it switches the grid on.
  // Reached with the grid already on, it would look like no change, so the canvas is cycled once
  // more and the grid goes off. In the modes left over the grid is off too.
  bool grid = false;
  if (mode == 3 && doc->GridOn()) {
    canvas_->CycleAxesMode();
    mode = canvas_->AxesMode();
    doc->SetAxesMode(mode);
  } else if (mode == 3) {
    grid = true;
  }
  doc->SetGridOn(grid);
  // The grid's state is held three times: in the document, in the viewport's lattice flag and in
  // the check of menu item 2116. They are set together here, so that drawing, snapping and the
  // menu do not disagree.
  if (vp) vp->flags = static_cast<uint16_t>(grid ? (vp->flags | kGeoViewLattice) : (vp->flags & ~kGeoViewLattice));
  SetMenuItemChecked(2116, grid);
  Refresh();
  doc->WriteOptions();
}

void GeoWindow::SetIntegerGrid(bool on) {
  GeoDocument* doc = Document();
  if (!doc || !canvas_) return;
  // The menu check is not set here as it is in ToggleAxes: this runs on the check item's own on
  // and off signals, so the item already shows the new state.
  doc->SetGridOn(on);
  if (GeoViewport* vp = canvas_->Viewport())
    vp->flags = static_cast<uint16_t>(on ? (vp->flags | kGeoViewLattice) : (vp->flags & ~kGeoViewLattice));
  Refresh();
}

// ---- measurements ---------------------------------------------------------------------------------

void GeoWindow::ChooseMeasurement(uint16_t c) {
  GeoDocument* doc = Document();
  if (!doc) return;
  GeoMeasure* m = doc->CurrentMeasure().Get();
  // Choosing the view that is already shown asks for a box of it on the canvas; choosing another
  // switches the measurement to it. Views missing from IsMeasurementKind, such as 2068, make no
  // box, so for them a second choice comes down to the readout and the focus.
  if (m && m->View() == c) {
    AddMeasurement(c, false);
  } else if (m) {
    m->SetValue(c);
  }
  UpdateReadout(true);
  // Fetched again, because AddMeasurement selects the new box and refreshes the measurement, after
  // which the earlier pointer may no longer be the current one.
  m = doc->CurrentMeasure().Get();
  if (measureBox_ && panel_ && (panel_->status & kUiVisible)) measureBox_->stayActive = panel_->id == 2068;
  if (m && (m->View() == 2068 || m->View() == 2073)) FocusMeasureBox();
}

// The measurement's selector lists the view (the menu enables only those):
// a box of any other view would show nothing and could not be read back.
bool GeoWindow::OffersView(uint16_t view) {
  GeoDocument* doc = Document();
  GeoMeasure* m = doc ? doc->CurrentMeasure().Get() : nullptr;
  if (!m || m->TypeCode() == 0) return false;
  // A selector is built just to ask which views it lists. It is not put on the screen and is
  // deleted on return, so the panel being shown is not disturbed.
  std::unique_ptr<IconDropButton> selector(m->CreateSelector());
  return selector && selector->IndexOfId(view) >= 0;
}

void GeoWindow::UpdateMeasurementMenu() {
  // The same ten ids as in kMeasurement; an item missing here would keep whatever enabled state it
  // had.
  static constexpr uint16_t kItems[] = {2194, 2214, 2196, 2197, 2200, 2203, 2204, 2207, 2211, 2213};
  // The items follow the panel the user sees, not the current measurement: with the panel
  // gone (animation mode, nothing measured) a box made from the menu could not be shown.
  auto* selector = dynamic_cast<IconDropButton*>(panel_);
  // The selector knows views, not menu ids: item 2204 is enabled when the panel lists 2067.
  // Without a panel, or with one that is no drop button, the test fails for the whole list and
  // every item is disabled.
  for (uint16_t id : kItems) EnableMenuItem(id, selector && selector->IndexOfId(static_cast<uint16_t>(id - 137)) >= 0);
}

GeoFigure* GeoWindow::AddMeasurement(uint16_t c, bool fromMenu, const GeoPoint* point) {
  GeoDocument* doc = Document();
  if (!doc) return nullptr;
  const GeoPoint at = point ? *point : FindLabelSpot();
  GeoFigure* made = nullptr;
  if (c == 2271) {
    made = CreateAttachedAngle(at);
  } else if (IsMeasurementKind(c)) {
    // From the menu, 2211 becomes view 2074; from the panel the id is the view already. The
    // caption is asked for with the id as it came. Passing fromMenu with a view number would
    // subtract 137 from a value that is already right, and OffersView would be asked about a view
    // far below the range.
    const auto view = static_cast<MeasureView>(fromMenu ? c - 137 : c);
    if (OffersView(view)) made = doc->CreateMeasureBox(at, 0, view, MeasureCaption(c), true);
  }
  if (!made) return nullptr;
  // The new box becomes the sole selection: the old one is cleared, then the box is marked, then
  // the measurement is refreshed from it. Marking it before the clearing would lose the mark, and
  // the panel would not be that of the new box.
  ClearSelectionDisplay();
  made->SetAttributeBits(kGeoAttrSelected, true);
  doc->RefreshMeasurement();
  RefreshPanel();
  UpdateReadout(false);
  FocusMeasureBox();
  Refresh();
  Activate();
  return made;
}

void GeoWindow::MeasureBoxEntry() {
  GeoDocument* doc = Document();
  ClearStatus();
  if (!doc || !measureBox_) return;
  // The text is copied out of the box first, because the steps below release the measurement and
  // update the readout, which can rewrite what the box shows.
  const MbString text(measureBox_->Text());
  GeoMeasure* m = doc->CurrentMeasure().Get();
  // A value already held is released and the new one applied within a single change, opened here,
  // so one Undo takes back both. That is why ApplyMeasureText is told not to open a change of its
  // own; when nothing is held yet, it opens one itself.
  if (m && m->IsApplied(doc->Store())) {
    doc->BeginEdit();
    m->Release(doc->Store());
    if (measureKindButton_) measureKindButton_->SetOn(true);
    ApplyMeasureText(text, false);
  } else {
    if (measureKindButton_) measureKindButton_->SetOn(true);
    ApplyMeasureText(text, true);
  }
  UpdateReadout(false);
}

void GeoWindow::ApplyMeasureText(const MbString& text, bool openChange) {
  GeoDocument* doc = Document();
  GeoMeasure* m = doc ? doc->CurrentMeasure().Get() : nullptr;
  if (!m) {
    UpdateReadout(false);
    return;
  }
  // A counted hold on the measurement. Applying the value, deleting a figure and telling the
  // attached objects can make the document change its current measurement, while m is still used
  // between these steps.
  const MeasureRef keep(doc->CurrentMeasure());
  if (openChange) doc->BeginEdit();
  // A value that is not accepted skips the redraw and the notice; the readout below then replaces
  // the typed text by what the measurement really has.
  if (m->Apply(doc->Store(), text)) {
    doc->EndEdit();
    m->NoteTangency(this);
    Refresh();
    UpdateMeasureText();
    // Emptying view 2058 of a type 24 measurement removes its figure. The figure is marked
    // selected first because DeleteSelection works on the selection, and the selection is cleared
    // afterwards.
    if (m->TypeCode() == 24 && m->View() == 2058) {
      if (GeoIsBlankText(text) && m->Figure(0)) {
        m->Figure(0)->SetAttributeBits(kGeoAttrSelected, true);
        doc->DeleteSelection();
        doc->SelectAll(false);
        Refresh();
      }
    }
    NotifyDocument();
  }
  UpdateReadout(false);
  Activate();
}

void GeoWindow::KindButtonOff() {
  GeoDocument* doc = Document();
  GeoMeasure* m = doc ? doc->CurrentMeasure().Get() : nullptr;
  if (!m) return;
  doc->BeginEdit();
  m->Release(doc->Store());
  doc->EndEdit();
  Refresh();
  UpdateReadout(false);
  Activate();
}

// ---- boxes of text and expressions -------------------------------------------------------------------

void GeoWindow::AddExpression() {
  GeoDocument* doc = Document();
  if (!doc) return;
  GeoExpressionBox* box = doc->CreateExpressionBox(FindLabelSpot());
  if (!box) return;
  doc->EndEdit();
  ClearSelectionDisplay();
  // The box must be selected before the measurement is refreshed, so that the current measurement
  // is the one of this box. Only then does setting view 2068 make the measure box the editor of
  // the new expression.
  box->SetAttributeBits(kGeoAttrSelected, true);
  doc->RefreshMeasurement();
  if (GeoMeasure* m = doc->CurrentMeasure().Get()) m->SetValue(2068);
  RefreshPanel();
  UpdateReadout(false);
  FocusMeasureBox();
  Refresh();
  NotifyDocument();
  Activate();
}

bool GeoWindow::TextDialog(MbString* text) {
  if (!text) return false;
  SysMessageBox box;
  // The dialog edits a copy that starts with the caller's text, so a cancelled dialog leaves *text
  // as it was. modalStep is 1 exactly while the box is open.
  std::string entry(text->Text());
  box.title = MsgGetText(150);
  box.style = kSysBoxStyleConfirm;
  box.input = &entry;
  box.inputLimit = 512;
  modalStep = 1;
  const int answer = SysShowMessageBox(box);
  modalStep = 0;
  if (answer != kSysBoxOk) return false;
  *text = MbString(entry.c_str());
  return true;
}

void GeoWindow::AddText() {
  GeoDocument* doc = Document();
  MbString typed;
  if (!doc || !TextDialog(&typed)) return;
  // A blank text is dropped before a change is opened, so it leaves no empty box and nothing to
  // undo.
  if (GeoIsBlankText(typed)) return;
  doc->BeginEdit();
  auto* box = new GeoTextBox(FindLabelSpot());
  box->SetText(typed);
  doc->Store().AddFigure(box);
  doc->EndEdit();
  ClearSelectionDisplay();
  Refresh();
  NotifyDocument();
  Activate();
}

// ---- function figures and number formats -------------------------------------------------------------

void GeoWindow::AddFunctionFigure(int32_t kind) {
  GeoDocument* doc = Document();
  // Remembered even when the dialog is cancelled or the figure refused, so command 2034 offers the
  // same kind again.
  lastFunctionKind_ = kind;
  if (!doc) return;
  GeoFigure* figure = DiffEqFunctionNew(kind, false);
  if (!figure) return;
  // A counted hold for the length of the function. A figure refused below is let go when it ends,
  // while one added to the store is kept by the store.
  const ShortRef keep(figure);
  auto* graph = dynamic_cast<GeoGraphFigure*>(figure);
  if (!figure->IsDefined()) {
    ShowErrorBox(kMsgDomain);
  } else if (graph && !graph->IsDefinitionValid()) {
    ShowErrorBox(kMsgInvalidFunction);
  } else {
    doc->BeginEdit();
    doc->Store().AddFigure(figure);
    doc->EndEdit();
    NotifyDocument();
    Activate();
    Refresh();
  }
  // Read back from the figure that was made, in case it is of another kind than the one asked for;
  // command 2034 then goes on with that kind.
  lastFunctionKind_ = static_cast<int32_t>(figure->TypeCode());
}

void GeoWindow::NumberFormatCommand() {
  GeoDocument* doc = Document();
  ClearStatus();
  if (!doc) return;
  doc->BeginEdit();
  // Without a current measurement the format applies to the whole document, otherwise to the
  // selection.
  const bool all = doc->CurrentMeasure().Get() == nullptr;
  bool same = false;
  int32_t pair[2] = {-999, -999};
  const int32_t count = doc->QueryNumberFormat(all, &same, &pair[0], &pair[1]);
  // Nothing to format in a selection ends the command, but for the whole document the dialog still
  // opens. The pair -999, -999 tells the dialog that there is no single common format to start
  // from: it is used when nothing was found and when the values found differ.
  if (count < 1) {
    if (!all) return;
    pair[0] = pair[1] = -999;
  } else if (!same) {
    pair[0] = pair[1] = -999;
  }
  if (!NumberFormat(pair, 0)) return;
  doc->ApplyNumberFormat(all, pair[0], pair[1]);
  Refresh();
  Activate();
}

// A polygon is shaded as a figure of its own; an arc through the sector its
// centre and ends bound (the polygon of the three with the arc as a side);
// circles and conics by their filled bit.
void GeoWindow::ShadeCommand() {
  GeoDocument* doc = Document();
  GeoMeasure* m = doc ? doc->CurrentMeasure().Get() : nullptr;
  if (!m) return;
  doc->BeginEdit();
  const uint32_t kind = m->TypeCode();
  auto* arc = kind == 4 ? dynamic_cast<GeoArcFigure*>(m->Figure(0)) : nullptr;
  // An arc that lacks its centre or one of its ends has no sector; it falls through to the filled
  // bit, as a circle does.
  if (arc && arc->Centre() && arc->Start() && arc->End()) {
    // TogglePolygonShading works on the selection, so the three corners stand in for the arc while
    // it runs. The arc is selected again before the result is looked at, so a failed toggle also
    // leaves the selection as the user made it.
    doc->SelectAll(false);
    for (GeoFigure* corner : {static_cast<GeoFigure*>(arc->Centre()), static_cast<GeoFigure*>(arc->Start()),
                              static_cast<GeoFigure*>(arc->End())})
      corner->SetAttributeBits(kGeoAttrSelected, true);
    doc->RefreshMeasurement();
    const bool toggled = doc->TogglePolygonShading();
    doc->SelectAll(false);
    arc->SetAttributeBits(kGeoAttrSelected, true);
    // The arc is what stands selected: its measurement, not the sector's.
    doc->RefreshMeasurement();
    PanelRefresh();
    if (!toggled) return;
  } else if (kind == 6) {
    doc->TogglePolygonShading();
  } else if (kind == 4 || kind == 5) {
    doc->ToggleShading();
  }
  Refresh();
  Activate();
}

// ---- constructions ------------------------------------------------------------------------------------

bool GeoWindow::SelectedPair(GeoFigure** a, GeoFigure** b, uint32_t* kind) {
  GeoDocument* doc = Document();
  *a = *b = nullptr;
  *kind = 0;
  // Success means just that there is a measurement. Either figure may still be null, for instance
  // *b when a single figure is selected, so callers check the kind and the pointers before use.
  GeoMeasure* m = doc ? doc->CurrentMeasure().Get() : nullptr;
  if (!m) return false;
  *kind = m->TypeCode();
  *a = m->Figure(0);
  *b = m->Figure(1);
  return true;
}

// Kind 1 (a segment) gives its end points, kind 18 the two points.
bool GeoWindow::SelectedEnds(GeoFigure** p, GeoFigure** q) {
  GeoFigure *a = nullptr, *b = nullptr;
  uint32_t kind = 0;
  if (!SelectedPair(&a, &b, &kind)) return false;
  if (kind == 1) {
    auto* s = dynamic_cast<GeoTwoPointFigure*>(a);
    if (!s) return false;
    *p = s->FirstPoint();
    *q = s->SecondPoint();
  } else if (kind == 18) {
    *p = a;
    *q = b;
  } else {
    return false;
  }
  return *p && *q;
}

// Figures first, then the relations that bind them, in one change.
bool GeoWindow::AddConstructed(std::initializer_list<GeoFigure*> made) {
  GeoDocument* doc = Document();
  bool any = false;
  // Null entries are allowed and skipped, so callers can pass the results of creating calls
  // without testing each. If all are null, false is returned and no change is opened.
  for (GeoFigure* f : made) any = any || f;
  if (!doc || !any) return false;
  doc->BeginEdit();
  for (GeoFigure* f : made)
    if (f && !f->IsRelation()) doc->Store().AddFigure(f);
  for (GeoFigure* f : made)
    if (f && f->IsRelation()) doc->Store().AddObject(f);
  doc->EndEdit();
  NotifyDocument();
  return true;
}

GeoFigure* GeoWindow::NewNamedPoint(const GeoPoint& p) {
  GeoDocument* doc = Document();
  // The point is made and labelled here but not added; callers hand it to AddConstructed together
  // with the relations that bind it.
  GeoFigure* point = doc ? doc->CreatePoint(p.x, p.y) : nullptr;
  if (point) point->SetLabel(doc->Labels().NextLabel(kPointNames));
  return point;
}

bool GeoWindow::PerpendicularBisector() {
  GeoFigure *p = nullptr, *q = nullptr;
  GeoDocument* doc = Document();
  if (!doc || !SelectedEnds(&p, &q)) {
    // This command and AngleBisector show their own hint for an unsuitable selection. Midpoint,
    // Intersection and ThroughPointLine just return false, and HandleCommand shows it for them.
    ShowStatus(MsgGetText(kMsgNeedSegment));
    return false;
  }
  const bool made = AddConstructed({doc->CreatePerpendicularBisector(p, q)});
  Reselect();
  return made;
}

bool GeoWindow::AngleBisector() {
  GeoFigure *a = nullptr, *b = nullptr;
  uint32_t kind = 0;
  GeoDocument* doc = Document();
  if (!doc || !SelectedPair(&a, &b, &kind) || (kind != 16 && kind != 17) || !a || !b) {
    ShowStatus(MsgGetText(kMsgNeedTwoLines));
    return false;
  }
  auto* sa = dynamic_cast<GeoTwoPointFigure*>(a);
  auto* sb = dynamic_cast<GeoTwoPointFigure*>(b);
  // Two crossing lines have two bisectors, at right angles to each other: the x and y axes give y
  // = x and y = -x. Two figures that share a defining point, such as the sides AB and AC of a
  // triangle, form one angle at A, so the bisector with sign 1 is enough.
  const bool shared = kind == 17 && sa && sb && sa->CommonPoint(sb);
  GeoFigure* first = doc->CreateAngleBisector(a, b, 1);
  GeoFigure* second = first && !shared ? doc->CreateAngleBisector(a, b, -1) : nullptr;
  const bool made = AddConstructed({first, second});
  Reselect();
  return made;
}

bool GeoWindow::Midpoint() {
  GeoFigure *p = nullptr, *q = nullptr;
  GeoDocument* doc = Document();
  if (!doc || !SelectedEnds(&p, &q)) return false;
  // The computed place is where the point starts; the relation added with it keeps it in the
  // middle when p or q moves.
  GeoFigure* point = NewNamedPoint(GeoPointMidpoint(p->GetPosition(), q->GetPosition()));
  if (!point) return false;
  const bool made = AddConstructed({point, doc->CreateMidpoint(p, q, point)});
  Reselect();
  return made;
}

// Each crossing becomes a new point bound to both figures. The two crossings
// of a circle are paired: the pairing makes each point, when its figures
// move, take the crossing opposite the other one, so the two never swap or
// fall onto the same crossing.
bool GeoWindow::Intersection() {
  GeoFigure *a = nullptr, *b = nullptr;
  uint32_t kind = 0;
  GeoDocument* doc = Document();
  // Kind 14 is a line with a circle, 15 two circles, 16 and 17 two lines. Other selections are
  // refused before anything is made.
  if (!doc || !canvas_ || !SelectedPair(&a, &b, &kind) || kind < 14 || kind > 17 || !a || !b) return false;
  std::vector<GeoPoint> crossings;
  int32_t flag = 0;
  if (kind == 16 || kind == 17) {
    const GeoPoint p = GeoIntersectLines(a->GetLine(), b->GetLine(), &flag, GeoPoint());
    if (flag == 0 || flag == -1) crossings.push_back(p);
  } else if (kind == 14) {
    // The measurement does not promise which of the two comes first, so the line is looked for and
    // the other figure is taken as the circle.
    GeoFigure* line = IsLineLike(a) ? a : b;
    GeoFigure* circle = line == a ? b : a;
    const GeoCircle c = circle->GetCurveRecord();
    // The sign picks one of the two possible crossings. Each is tried with a fresh flag, as a
    // value left from the first attempt must not decide about the second.
    for (int32_t sign : {-1, 1}) {
      flag = 0;
      const GeoPoint p = GeoIntersectLineCircle(c.centre, c.radius, line->GetLine(), sign, &flag);
      if (flag == 0) crossings.push_back(p);
    }
  } else {
    const GeoCircle c1 = a->GetCurveRecord(), c2 = b->GetCurveRecord();
    for (int32_t sign : {-1, 1}) {
      flag = 0;
      const GeoPoint p = GeoIntersectCircles(c1.centre, c1.radius, c2.centre, c2.radius, sign, &flag, c1.centre);
      if (flag == 0) crossings.push_back(p);
    }
  }
  // Figures that touch meet once: crossings within a pixel are one point.
  if (crossings.size() == 2 &&
      GeoPointDistance(crossings[0], crossings[1]) < canvas_->Transform()->PixelWidth())
    crossings.pop_back();
  GeoFigure* points[2] = {nullptr, nullptr};
  for (size_t i = 0; i < crossings.size() && i < 2; ++i) points[i] = NewNamedPoint(crossings[i]);
  // Gives null for a point that was not made, and AddConstructed skips it. With one crossing the
  // list holds a point and its two bindings, the other four entries being null.
  const auto on = [doc](GeoFigure* point, GeoFigure* figure) {
    return point ? doc->CreateIncidence(point, figure) : nullptr;
  };
  GeoFigure* pairing =
      points[0] && points[1] ? new (std::nothrow) GeoRelation50(points[0], points[1]) : nullptr;
  // The pairing only chooses between the crossings and takes no freedom:
  // with a weight each point would keep one unmet degree after its two
  // figures were placed, no crossing record would take it, and every later
  // update of the construction would fail.
  if (pairing) pairing->SetConstraintWeight(0);
  AddConstructed({points[0], on(points[0], a), on(points[0], b), points[1], on(points[1], a), on(points[1], b),
                  pairing});
  Reselect();
  // True also when the figures do not meet and nothing was added: false is kept for an unsuitable
  // selection, which the caller answers with a hint.
  return true;
}

// The new line goes through the point at the line's direction turned by the
// angle; the point is bound to it and the line keeps the angle to the old one.
bool GeoWindow::ThroughPointLine(bool perpendicular) {
  GeoFigure *a = nullptr, *b = nullptr;
  uint32_t kind = 0;
  GeoDocument* doc = Document();
  if (!doc || !SelectedPair(&a, &b, &kind) || kind != 13) return false;
  // The point (type 7) may be either figure of the pair; the other one is taken as the line and
  // has to pass IsLineLike.
  GeoFigure* point = a && a->TypeCode() == 7 ? a : b;
  GeoFigure* line = point == a ? b : a;
  if (!point || !IsLineLike(line)) return false;
  // A quarter turn in radians for the perpendicular, no turn for the parallel. The same angle goes
  // into the relation below, so the new line follows when the old one is turned.
  const DecimalNumber angle = perpendicular ? Number("1.570796326794896619") : DecimalNumber(0);
  const GeoLine l = GeoLineThroughPointRotated(line->GetLine(), angle, point->GetPosition());
  GeoFigure* made = doc->CreateLine(l.n.x, l.n.y, l.c);
  if (!made) return false;
  GeoFigure* direction = new (std::nothrow) GeoRelation33(line, made, angle);
  const bool added = AddConstructed({made, doc->CreateIncidence(point, made), direction});
  Reselect();
  return added;
}

// ---- view window and transformations -----------------------------------------------------------------

void GeoWindow::ViewWindowCommand() {
  if (!canvas_) return;
  const GeoRect r = canvas_->ViewRect();
  DecimalNumber xmin = r.xmin, xmax = r.xmax;
  DecimalNumber ymid = r.MiddleY();
  modalStep = 1;
  const int answer = ViewWindowDialogRun(MsgGetText(kMsgGeometry), &xmin, &xmax, &ymid, nullptr);
  modalStep = 0;
  if (answer != 1002) return;
  // Limits typed the wrong way round are exchanged, so the rectangle does not come out with a
  // negative width.
  if (xmin > xmax) std::swap(xmin, xmax);
  const DecimalNumber oldWidth = r.xmax - r.xmin, oldHeight = r.ymax - r.ymin;
  // The height follows from the new width at the old proportions, so circles stay round. From a
  // view 20 wide and 10 high, x from 0 to 10 with middle 2 gives half = 10 * 10 / 20 * 0.5 = 2.5,
  // so y runs from -0.5 to 4.5.
  const DecimalNumber half = DecDivideSafe(oldHeight * (xmax - xmin), oldWidth) * Number("0.5");
  GeoRect next;
  next.Set(xmin, ymid - half, xmax, ymid + half);
  canvas_->SetViewRect(next);
}

void GeoWindow::GeneralTransform() {
  // Scaling by 1 is the identity, so the dialog starts from a transformation that moves nothing.
  GeoTransform t = GeoTransformScaleUniform(DecimalNumber(1));
  const int answer = TransformDialog(&t, false);
  if (answer != 1002) return;
  ApplyTransformRecord(t);
}

void GeoWindow::Translate() {
  GeoTransform t = GeoTransformScaleUniform(DecimalNumber(1));
  const int answer = TransformDialog(&t, true);
  if (answer == 1002) {
    ApplyTransformRecord(t);
    Reselect();
  } else if (answer == 1006) {
    // The vector is to be picked on the canvas, so this branch must not call Reselect, which would
    // replace the tool just installed. For the same reason command 2129 leaves the reselecting to
    // this method.
    SetTool(new GeoVectorPickTool(this));
    modalStep = 1;
  } else {
    Reselect();
  }
}

void GeoWindow::ApplyTransformRecord(const GeoTransform& t) {
  GeoDocument* doc = Document();
  if (!doc) return;
  auto* figure = new GeoTransformFigure(t);
  figure->SetStateBits(1, true);
  figure->SetAttributeBits(4, true);
  doc->BeginEdit();
  doc->Store().AddFigure(figure);
  doc->BeginEdit();
  NotifyDocument();
  Activate();
  Refresh();
}

// ---- animation ----------------------------------------------------------------------------------------

// The item that drives the selected point along the selected curve: its
// parameter runs over the whole of a circle, an arc or a segment, and over
// the visible part of any other curve.
GeoFigure* GeoWindow::BuildAnimationItem() {
  GeoDocument* doc = Document();
  GeoMeasure* m = doc ? doc->CurrentMeasure().Get() : nullptr;
  if (!m || !canvas_) return nullptr;
  GeoFigure* point = m->Figure(0);
  GeoFigure* curve = m->Figure(1);
  // The selection may name the curve first, so the two are exchanged when the second is the point.
  // Two points fail the test that follows, as the curve would then be a point as well.
  if (curve && curve->TypeCode() == 7) std::swap(point, curve);
  if (!point || !curve || point->TypeCode() != 7 || curve->TypeCode() == 7) return nullptr;
  // A curve built on the point cannot carry it: moving the point would move the curve it is meant
  // to run along.
  if (curve->HasParent(point)) return nullptr;
  const uint32_t code = curve->TypeCode();
  if (code >= 21 && code != 61) return nullptr;
  DecimalNumber placed, t0(0), t1(1);
  curve->NearestPoint(point->GetPosition(), &placed);
  // Types 1, 4, 5 and 10 keep the parameter range 0 to 1. For other curves the range runs from the
  // parameter nearest the view's lower left corner to the one nearest its upper right corner. When
  // both corners give the same parameter there is no stretch to run over, and no item is made.
  if (code != 1 && code != 4 && code != 5 && code != 10) {
    const GeoRect view = canvas_->ViewRect();
    GeoPoint low, high;
    low.SetXY(view.xmin, view.ymin);
    high.SetXY(view.xmax, view.ymax);
    curve->NearestPoint(low, &t0);
    curve->NearestPoint(high, &t1);
    if (t0 == t1) return nullptr;
  }
  // The item is not yet in the store or the animation. The caller has to hold it, as AddAnimation
  // does with its counted reference.
  return new (std::nothrow) GeoRelation53(point, curve, placed, t0, t1);
}

void GeoWindow::AddAnimation(bool replace) {
  GeoDocument* doc = Document();
  StopAnimation();
  if (!doc) return;
  doc->BeginEdit();
  GeoFigure* item = BuildAnimationItem();
  if (!item) {
    ShowStatus(MsgGetText(kMsgNeedPointAndCurve));
    LayoutMeasureArea();
    return;
  }
  const ShortRef keep(item);
  if (replace) {
    doc->Animation().RemoveAllItems(doc);
    NotifyDocument();
  }
  // The item binds the point to the curve from now on: a binding already
  // there (the point placed on the curve) gives way to it.
  GeoFigure* point = item->ParentAt(0);
  GeoFigure* curve = item->ParentAt(1);
  // The bindings are collected first and deleted after the walk, because First and Next step
  // through the list itself and removing an object in between would disturb the walk.
  std::vector<GeoFigure*> bindings;
  GeoFigureList& objects = doc->Store().Objects();
  for (GeoFigure* o = objects.First(); o; o = objects.Next()) {
    const uint32_t code = o->TypeCode();
    if ((code == 27 || code == 49) && o->ParentAt(0) == point && o->ParentAt(1) == curve) bindings.push_back(o);
  }
  for (GeoFigure* o : bindings) doc->Store().DeleteOne(o);
  doc->Store().AddObject(item);
  // The construction must be solvable with the item in it before the animation learns of it. A
  // result other than 0 means it is not, and the item is then never listed among the animated
  // ones.
  if (doc->Store().Update() == 0) {
    doc->Animation().AddItem(item);
    doc->Store().Update();
    RefreshPanel();
    UpdateReadout(false);
    NotifyDocument();
    ShowStatus(MsgGetText(kMsgAnimationAdded));
    Refresh();
  } else {
    // The change is taken back whole: the item goes, the bindings return.
    doc->Undo();
    doc->Store().Update();
    ShowStatus(MsgGetText(kMsgCannotAddAnimation));
  }
  LayoutMeasureArea();
}

void GeoWindow::OpenAnimationEditor() {
  AppFrame* frame = Frame();
  GeoDocument* doc = Document();
  if (!frame || !doc) return;
  auto* editor = new GeoAnimationEditWindow(frame->OtherPaneRect(this), this, doc, frame);
  // The owner and the dependent mark are set before the frame takes the window into the other
  // pane, so it is already known as one opened from here; CloseOpenedWindow is meant for windows
  // marked like this.
  editor->SetOwner(this);
  editor->SetDependent(true);
  frame->SetPaneWindow(this, editor, true);
}

void GeoWindow::AnimationTable() {
  GeoDocument* doc = Document();
  // Without animated items the command does nothing and leaves even the running state alone; with
  // them the animation is stopped before the current measurement is looked for.
  if (!doc || doc->Animation().ItemCount() == 0) return;
  StopAnimation();
  if (!doc->CurrentMeasure().Get()) return;
  GeoAnimationTableCommand(Frame(), this, doc);
}

void GeoWindow::SliderMoved() {
  GeoDocument* doc = Document();
  if (!doc || !stepSlider_) return;
  GeoAnimation& anim = doc->Animation();
  int32_t position = stepSlider_->Position();
  // When the animation runs backwards the slider counts from the other end: with 20 steps, slider
  // position 5 is frame 15.
  if (anim.Direction() < 0) position = anim.Steps() - position;
  anim.SetFrame(position);
  doc->EndEdit();
  NotifyDocument();
  Refresh();
}

// ---- the switch ------------------------------------------------------------------------------------------

int16_t GeoWindow::HandleCommand(uint16_t id, uint16_t signal, UiMessage& m) {
  // Commands handled here return 0; ids that match nothing go on to AppWindow with the original
  // message. The signal matters to 2018, 2097, 2116 and 2121, while the other commands run
  // whatever signal arrives, which lets RestoreToolInForce repeat a command with signal 8.
  GeoDocument* doc = Document();
  // Noted once the command has installed its tool (which, as any new tool, clears the note).
  struct NoteToolInForce {
    GeoWindow* window;
    uint16_t id;
    // Being a destructor, this runs on every return out of the switch, after the command's SetTool
    // has cleared toolInForce_. An assignment before the switch would be wiped out again. For a
    // command whose tool does not stay, id is 0 and the field is left alone.
    ~NoteToolInForce() {
      if (id) window->toolInForce_ = id;
    }
  } note{this, KeepsTool(id) ? id : uint16_t{0}};
  switch (id) {
    case 900:
    case 901:
      // The zoom changes the canvas alone, so CopyView has to follow before anything reads the
      // view from the document.
      if (canvas_) canvas_->Zoom(id == 900 ? -1 : 1);
      CopyView();
      Reselect();
      return 0;
    case 902:
      StopAnimation();
      if (canvas_) canvas_->SetDefaultTool();
      return 0;
    case 914:
      if (canvas_) canvas_->SetPanTool();
      return 0;
    case 1026:
      // With the input in the measure box, cut, copy and paste concern its text and go to the base
      // class; otherwise they work on the figures.
      if (TextInputHasFocus()) return AppWindow::Message(m);
      Copy();
      DeleteSelection();
      return 0;
    case 1027:
      if (TextInputHasFocus()) return AppWindow::Message(m);
      Copy();
      return 0;
    case 1028:
      if (TextInputHasFocus()) return AppWindow::Message(m);
      Paste();
      return 0;
    case 1029: DeleteSelection(); return 0;
    case 1030:
      TakeFocusBack();
      ClearStatus();
      if (doc) {
        doc->SelectAll(true);
        doc->RefreshMeasurement();
      }
      PanelRefresh();
      Refresh();
      return 0;
    case 1039: ClearAllCommand(true); return 0;
    case 1040:
      StopAnimation();
      OpenFromVariable();
      PanelRefresh();
      return 0;
    case 1041:
      StopAnimation();
      SaveToVariable();
      return 0;
    case 1905: {
      ClearStatus();
      const GeoDialogAngleUnit unit(StupGetEffectiveAngleUnitB());
      ViewWindowCommand();
      CopyView();
      return 0;
    }
    case 1914: ClearAllCommand(false); return 0;
    case 2009:
    case 2013:
      ClearStatus();
      AddAnimation(id == 2013);
      return 0;
    case 2010:
    case 2011:
    case 2012:
      ClearStatus();
      // The menu ids map onto the modes by subtraction: 2010 gives 0 (once), 2011 gives 1
      // (repeat), 2012 gives 2 (to and fro). The three ids must stay consecutive.
      RunAnimation(id - 2010);
      return 0;
    case 2014:
      ClearStatus();
      StopAnimation();
      Reselect();
      return 0;
    case 2015:
      ClearStatus();
      SliderMoved();
      return 0;
    case 2016: ToggleAxes(); return 0;
    case 2017:
      if (doc) doc->ClearConstraints();
      RefreshPanel();
      UpdateReadout(false);
      Refresh();
      NotifyDocument();
      ClearStatus();
      Reselect();
      return 0;
    case 2018:
      if (signal == 13) MeasureBoxEntry();
      return 0;
    case 2019:
    case 2020:
      StopAnimation();
      ClearStatus();
      if (id == 2019 ? AngleBisector() : PerpendicularBisector()) Refresh();
      return 0;
    case 2021:
      StopAnimation();
      ClearStatus();
      if (Intersection()) {
        Refresh();
      } else {
        ShowStatus(MsgGetText(kMsgNeedTwoLines));
      }
      return 0;
    case 2022:
      StopAnimation();
      ClearStatus();
      if (Midpoint()) {
        Refresh();
      } else {
        ShowStatus(MsgGetText(kMsgNeedSegment));
      }
      return 0;
    case 2024:
    case 2025:
      StopAnimation();
      ClearStatus();
      if (ThroughPointLine(id == 2025)) {
        Refresh();
      } else {
        ShowStatus(MsgGetText(kMsgNeedPointAndLine));
      }
      return 0;
    case 2026:
      StopAnimation();
      ClearStatus();
      TakeFocusBack();
      SetTool(new GeoTangentTool(this));
      return 0;
    case 2027: StartDrawCommand(); SetTool(new GeoArcTool(this)); return 0;
    case 2028: StartDrawCommand(); SetTool(new GeoCircleTool(this)); return 0;
    case 2030: StartDrawCommand(); SetTool(new GeoEllipseTool(this)); return 0;
    case 2031:
    case 2032:
    case 2033:
      StartDrawCommand();
      // The difference gives 0, 1 or 2, in the order of CreateConic's variants: ellipse by foci,
      // hyperbola, parabola. The first has its menu entry under the ellipses, but its id belongs
      // to this row.
      SetTool(new GeoConicTool(this, id - 2031));
      return 0;
    case 2034:
      StartDrawCommand();
      AddFunctionFigure(lastFunctionKind_);
      return 0;
    case 2036:
      ClearStatus();
      if (doc) doc->ShowAll();
      Refresh();
      Activate();
      return 0;
    case 2037:
      StopAnimation();
      AddExpression();
      Reselect();
      return 0;
    case 2038: StartDrawCommand(); SetTool(new GeoPolygonTool(this)); return 0;
    case 2040:
      StopAnimation();
      AddText();
      Reselect();
      return 0;
    case 2041:
      ClearStatus();
      OpenAnimationEditor();
      return 0;
    case 2047: StartDrawCommand(); SetTool(new GeoLineTool(this, 6)); return 0;
    case 2048: StartDrawCommand(); SetTool(new GeoPointTool(this)); return 0;
    case 2049: StartDrawCommand(); SetTool(new GeoLineTool(this, 10)); return 0;
    case 2050: StartDrawCommand(); SetTool(new GeoLineTool(this, 13)); return 0;
    case 2051: StartDrawCommand(); SetTool(new GeoLineTool(this, 11)); return 0;
    case 2052:
      ClearStatus();
      AnimationTable();
      return 0;
    case 2068:
      // Taken out of the range 2057 to 2081 below because the outcome differs: for the expression
      // view the box stays active and the value panels are kept, while the range switches the one
      // off and clears the other.
      ChooseMeasurement(id);
      if (measureBox_) measureBox_->stayActive = true;
      return 0;
    case 2086: return 0;
    case 2097:
      // Switching the button on holds the value that stands in the measure box as a change of its
      // own; switching it off releases the measurement again.
      if (signal == 9) {
        ApplyMeasureText(MbString(measureBox_ ? measureBox_->Text() : ""), true);
      } else if (signal == 10) {
        KindButtonOff();
      }
      return 0;
    case 2098:
    case 2099:
      ClearStatus();
      if (doc) {
        GeoMeasure* current = doc->CurrentMeasure().Get();
        doc->ShowNames(id == 2098, !current || current->TypeCode() == 21);
      }
      Refresh();
      Activate();
      return 0;
    case 2100: NumberFormatCommand(); return 0;
    case 2101:
    case 2104:
      // With nothing measured the second argument is true and the command covers all figures
      // instead of the selection; the thickness commands below decide in the same way.
      SetPinned(id == 2101, !doc || !doc->CurrentMeasure().Get());
      Refresh();
      Activate();
      return 0;
    case 2102:
    case 2103:
      if (doc) doc->ChangeThickness(id == 2102 ? 1 : -1, !doc->CurrentMeasure().Get());
      Refresh();
      Activate();
      return 0;
    case 2105:
      ClearStatus();
      if (doc) {
        doc->HideSelection();
        doc->RefreshMeasurement();
      }
      PanelRefresh();
      Refresh();
      Activate();
      return 0;
    case 2106: case 2107: case 2108: case 2109: case 2110: case 2111: case 2130: case 2131: case 2132:
      StartDrawCommand();
      SetTool(new GeoShapeTool(this, id));
      return 0;
    case 2112:
      SetTool(new GeoToggleSelectTool(this));
      // Set after the tool, so that Reselect, which goes by this id, comes back to the toggling
      // tool and not to the one used before.
      toolButtonId_ = 2112;
      ClearStatus();
      return 0;
    case 2113:
    case 2114:
      SetTool(new GeoSelectTool(this, id == 2113 ? 1 : 0));
      toolButtonId_ = id;
      ClearStatus();
      return 0;
    case 2116:
      if (signal == 9 || signal == 10) SetIntegerGrid(signal == 9);
      return 0;
    case 2119: {
      StartDrawCommand();
      const int sides = AskPolygonSides();
      // A cancelled dialog answers -1, which this test catches too. The drawing command has
      // already cleared the selection by then, so the selecting tool is put back.
      if (sides < 3) {
        Reselect();
      } else {
        // The last argument marks the first as a number of sides; the plain shape commands pass
        // their command id in the same place.
        SetTool(new GeoShapeTool(this, std::min(sides, 20), true));
      }
      return 0;
    }
    case 2121:
      if (signal == 9) {
        // The tool comes first: restoring a drawing tool can clear the selection, so the panel has
        // to be refreshed after it. The hint to select an item comes last, because restoring a
        // tool can also clear the status line.
        RestoreToolInForce(m);
        PanelRefresh();
        if (panel_ && (panel_->status & kUiVisible) && panel_->id == 2068) {
          if (measureBox_) measureBox_->stayActive = true;
          ShowValuePanels();
        } else {
          if (measureBox_) measureBox_->stayActive = false;
          ClearTransientMarks();
        }
        FocusMeasureBox();
        if (!doc || !doc->CurrentMeasure().Get()) ShowStatus(MsgGetText(kMsgSelectAnItem));
      } else if (signal == 10) {
        if (measureBox_) measureBox_->stayActive = false;
        ClearTransientMarks();
      }
      return 0;
    case 2122:
      ClearStatus();
      animationUiMode_ ? LeaveAnimationUi() : EnterAnimationUi();
      return 0;
    case 2123: ShadeCommand(); return 0;
    case 2124: ClearStatus(); TraceSelectedPoints(); return 0;
    case 2125:
    case 2127:
    case 2128:
      TakeFocusBack();
      StopAnimation();
      ClearStatus();
      // In an empty document there is nothing to transform, so the current tool stays; the
      // animation and the status line have been dealt with already.
      if (doc && doc->Figures().Count() > 0) {
        TakeFocusBack();
        if (id == 2125) SetTool(new GeoDilationTool(this));
        if (id == 2127) SetTool(new GeoReflectionTool(this));
        if (id == 2128) SetTool(new GeoRotationTool(this));
      }
      return 0;
    case 2126:
      StopAnimation();
      ClearStatus();
      if (doc && doc->Figures().Count() > 0) GeneralTransform();
      Reselect();
      return 0;
    case 2129:
      TakeFocusBack();
      StopAnimation();
      ClearStatus();
      if (doc && doc->Figures().Count() > 0) Translate();
      return 0;
    case 2133: CheckViewChange(); return 0;
    case 2134:
      if (canvas_) canvas_->ZoomToFit();
      CopyView();
      Reselect();
      return 0;
    case 2135: StartDrawCommand(); AddFunctionFigure(20); return 0;
    case 2136: StartDrawCommand(); AddFunctionFigure(19); return 0;
    case 2137: StartDrawCommand(); AddFunctionFigure(17); return 0;
    case 2271:
      StopAnimation();
      AddMeasurement(id, true);
      return 0;
    default: break;
  }
  // The range has gaps (2195, for example, is no measurement), so the list is asked as well; ids
  // in the gaps fall through to the base class.
  if (id >= 2194 && id <= 2214 && IsMeasurementKind(id)) {
    StopAnimation();
    AddMeasurement(id, true);
    return 0;
  }
  if (id >= 2057 && id <= 2081) {
    ChooseMeasurement(id);
    if (measureBox_) measureBox_->stayActive = false;
    ClearTransientMarks();
    return 0;
  }
  return AppWindow::Message(m);
}
