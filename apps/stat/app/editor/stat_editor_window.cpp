// The list editor's window: construction, menus, tool bar, status line, message routing, the
// refresh from the settings, the calculations and the drawing of the StatGraphs.
#include "apps/stat/app/editor/stat_editor_window.h"

#include <algorithm>
#include <cstring>

#include "apps/graph/app_open_window.h"
#include "apps/graph/stat_graph_plot.h"
#include "apps/graph/graph_editor.h"
#include "apps/main/window_classes.h"
#include "apps/stat/app/editor/stat_editor_pane.h"
#include "apps/stat/app/editor/stat_list_grid.h"
#include "apps/stat/app/set_calc_dialog.h"
#include "apps/stat/app/stat_calc_params.h"
#include "apps/stat/app/stat_graph_set_dialog.h"
#include "apps/stat/app/stat_list_sys.h"
#include "apps/stat/app/stat_lists.h"
#include "apps/stat/app/stat_result_page.h"
#include "apps/stat/app/stat_system_vars.h"
#include "cas/core/cas_settings.h"
#include "math2d/widgets/icon_drop_button.h"
#include "program/prg_stat_services.h"
#include "storage/mcs_variable.h"
#include "storage/messages.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "ui/app_frame.h"
#include "ui/object_manager.h"
#include "ui/soft_keyboard.h"
#include "ui/tool_bar.h"
#include "ui/tool_icons.h"
#include "ui/ui_controls.h"
#include "ui/ui_menu.h"
#include "ui/ui_message_window.h"
#include "ui/ui_screen.h"

namespace {

// Hosts the list editor's pane in an application window and links it to menus, tool bar, status
// line and settings. Child and menu signals are unpacked into a command and a signal number in
// Message, which passes them to list operations, calculations, dialogs or other windows. The
// settings are the shared state: RefreshFromSettings copies them into the menu marks, the column
// selector and the grid, and is called again when the window becomes active or a relevant setting
// changes. An open edit is cancelled before steps that would disturb it, such as calculations or
// leaving the window. StatEditorInstall registers the window and the hooks through which programs
// reach it.
constexpr uint16_t kMsgFocusGained = 16;
constexpr uint16_t kMsgCopy = 34;
constexpr uint16_t kMsgSettings = 3841;
constexpr int kPageOffset = 5;

// The message type of a plain command: 136 is the base 128 plus signal 8, so command 1027 is 16432
// + 136 = 16568. The 16-bit result holds commands up to 4087.
constexpr uint16_t Cmd(int c) { return static_cast<uint16_t>(c * 16 + 136); }

// The command and signal of a child's or menu item's signal; -1 below 128.
int CommandOf(const UiMessage& m, int* signal) {
  // Reverses the packing: 16568 - 128 = 16440 gives signal 8 and command 1027. The signal is left
  // unset when the result is -1.
  if (m.type < 128) return -1;
  *signal = (m.type - 128) % 16;
  return (m.type - 128) / 16;
}

constexpr uint16_t kCommand = kUiMenuEnabled;
constexpr uint16_t kSeparator = kUiMenuGroupBreak | kUiMenuSeparator;
constexpr uint16_t kCheck = kUiMenuCheck | kUiMenuEnabled;
constexpr uint16_t kRadio = kUiMenuRadio | kUiMenuEnabled;

// Menu tables list their items in the order shown.
const UiMenuLongItem kDeleteItems[] = {
    {nullptr, 117, 1102, kCommand, nullptr},
    {nullptr, 566, 1101, kCommand, nullptr},
    {nullptr, 567, 1100, kCommand, nullptr},
    {nullptr, -1, 0, 0, nullptr},
};

// A row holds its own text or a message number, then the command id, flags and submenu; rows that
// open a submenu have id 0. Separators carry an empty text instead of null, which tells them from
// the row with null and -1 that ends the table.
const UiMenuLongItem kEditItems[] = {
    {nullptr, 657, 1104, kCommand, nullptr},
    {nullptr, 658, 1103, kCommand, nullptr},
    {"", -1, 0, kSeparator, nullptr},
    {nullptr, 133, 1114, kCommand, nullptr},
    {nullptr, 132, 1113, kCommand, nullptr},
    {nullptr, 541, 1112, kCommand, nullptr},
    {nullptr, 542, 1111, kCommand, nullptr},
    {nullptr, 123, 0, kCommand, kDeleteItems},
    {nullptr, 568, 1109, kCommand, nullptr},
    {"", -1, 0, kSeparator, nullptr},
    {nullptr, 44, 1026, kCommand, nullptr},
    {nullptr, 45, 1027, kCommand, nullptr},
    {nullptr, 46, 1028, kCommand, nullptr},
    {nullptr, 47, 1030, kCommand, nullptr},
    {"", -1, 0, kSeparator, nullptr},
    {nullptr, 48, 1105, kCommand, nullptr},
    {nullptr, -1, 0, 0, nullptr},
};

// The ids decide the handling in Message: 1301 to 1313 become calculation kinds in CalcKindOf,
// 1300 shows the stored results, and the 32xx ids are themselves the numbers of the windows to
// open.
const UiMenuLongItem kCalcItems[] = {
    {nullptr, 543, 1313, kCommand, nullptr},
    {nullptr, 544, 1312, kCommand, nullptr},
    {"", -1, 0, kSeparator, nullptr},
    {nullptr, 545, 1311, kCommand, nullptr},
    {nullptr, 546, 1310, kCommand, nullptr},
    {nullptr, 547, 1309, kCommand, nullptr},
    {nullptr, 548, 1308, kCommand, nullptr},
    {nullptr, 549, 1307, kCommand, nullptr},
    {nullptr, 550, 1306, kCommand, nullptr},
    {nullptr, 551, 1305, kCommand, nullptr},
    {nullptr, 552, 1304, kCommand, nullptr},
    {nullptr, 553, 1303, kCommand, nullptr},
    {nullptr, 554, 1302, kCommand, nullptr},
    {nullptr, 555, 1301, kCommand, nullptr},
    {"", -1, 0, kSeparator, nullptr},
    {nullptr, 1991, 3200, kCommand, nullptr},
    {nullptr, 1993, 3201, kCommand, nullptr},
    {nullptr, 1994, 3202, kCommand, nullptr},
    {nullptr, 2239, 3211, kCommand, nullptr},
    {nullptr, 569, 1300, kCommand, nullptr},
    {nullptr, -1, 0, 0, nullptr},
};

// Chosen by MenuItems in place of the full list; the ids are the same, so Message needs no
// separate handling.
const UiMenuLongItem kReducedCalcItems[] = {
    {nullptr, 543, 1313, kCommand, nullptr},
    {nullptr, 544, 1312, kCommand, nullptr},
    {"", -1, 0, kSeparator, nullptr},
    {nullptr, 545, 1311, kCommand, nullptr},
    {"", -1, 0, kSeparator, nullptr},
    {nullptr, 569, 1300, kCommand, nullptr},
    {nullptr, -1, 0, 0, nullptr},
};

// The mark set here is only a start; RefreshFromSettings selects the item that matches set-up flag
// 24.
const UiMenuLongItem kAutoItems[] = {
    {nullptr, 141, 1115, kRadio | kUiMenuSelected, nullptr},
    {nullptr, 140, 1116, kRadio, nullptr},
    {nullptr, -1, 0, 0, nullptr},
};

// Ids 1410 down to 1402 stand for graphs 1 to 9 (graph = 1411 - id) and 1400 for graph 0. The
// order matters, since SetGraphMenuCheck and Message both calculate with it.
const UiMenuLongItem kSetGraphItems[] = {
    {nullptr, 571, 1411, kCommand, nullptr},
    {"", -1, 0, kSeparator, nullptr},
    {nullptr, 556, 1410, kCheck | kUiMenuChecked, nullptr},
    {nullptr, 557, 1409, kCheck, nullptr},
    {nullptr, 558, 1408, kCheck, nullptr},
    {nullptr, 559, 1407, kCheck, nullptr},
    {nullptr, 560, 1406, kCheck, nullptr},
    {nullptr, 561, 1405, kCheck, nullptr},
    {nullptr, 562, 1404, kCheck, nullptr},
    {nullptr, 563, 1403, kCheck, nullptr},
    {nullptr, 564, 1402, kCheck, nullptr},
    {"", -1, 0, kSeparator, nullptr},
    {nullptr, 270, 1401, kCheck, nullptr},
    {"", -1, 0, kSeparator, nullptr},
    {nullptr, 565, 1400, kCheck, nullptr},
    {"", -1, 0, kSeparator, nullptr},
    {nullptr, 275, 0, kCommand, kAutoItems},
    {nullptr, -1, 0, 0, nullptr},
};

const UiMenuLongItem kMenus[] = {
    {nullptr, 41, 0, kCommand, kEditItems},
    {nullptr, 116, 0, kCommand, kCalcItems},
    {nullptr, 570, 0, kCommand, kSetGraphItems},
    {nullptr, -1, 0, 0, nullptr},
};

const UiMenuLongItem kReducedMenus[] = {
    {nullptr, 41, 0, kCommand, kEditItems},
    {nullptr, 116, 0, kCommand, kReducedCalcItems},
    {nullptr, 570, 0, kCommand, kSetGraphItems},
    {nullptr, -1, 0, 0, nullptr},
};

using W = StatEditorWindow;

const IconChoice* WidthChoices() {
  // Static, because the selector is given a pointer to the array. The order four, two, three
  // columns fixes the indexes 0, 1 and 2 that RefreshFromSettings selects, and an empty entry ends
  // the list.
  static IconChoice choices[4];
  choices[0] = {UiToolIcon(W::kFourColumnsCommand), W::kFourColumnsCommand};
  choices[1] = {UiToolIcon(W::kTwoColumnsCommand), W::kTwoColumnsCommand};
  choices[2] = {UiToolIcon(W::kThreeColumnsCommand), W::kThreeColumnsCommand};
  choices[3] = {nullptr, 0};
  return choices;
}

UiObject* ToolButton(uint16_t command) {
  return new UiIcon(ToolButtonRect(), UiToolIcon(command), command, kUiCtlEnabled, 12, true);
}

AppWindow* EditorMaker(const UiRect& rect, AppFrame* frame, int32_t, AppWindow*) {
  // Width mode 0 makes the pane read the column setting; the cursor starts at column 1, row 1.
  return new StatEditorWindow(rect, nullptr, frame, 0, 1, 1);
}

}  // namespace

// ---------------------------------------------------------------------------
// StatStatusLine

StatStatusLine::StatStatusLine() {
  AddField(25, kAngleField, "");
  AddField(30, kAutoField, "");
  AddField(45, kDecimalField, "");
}

void StatStatusLine::Refresh() {
  const int unit = StupGetFlag(2);
  if (StatusField* f = Field(kAngleField)) f->SetText(MsgGetText(unit == 1 ? 68 : unit == 2 ? 1526 : 67));
  if (StatusField* f = Field(kAutoField)) f->SetText(StupGetFlag(24) == 0 ? MsgGetText(114) : "");
  if (StatusField* f = Field(kDecimalField)) f->SetText(MsgGetText(StupGetFlag(4) == 1 ? 70 : 69));
  // The fields take their new texts even while the line is hidden; painting at once is limited to
  // a visible line.
  if (UiScreen* s = UiGetScreen(); s && (status & kUiVisible)) {
    s->Invalidate(realRect);
    s->BeginDraw(this);
    Draw();
    s->EndDraw();
  }
}

int16_t StatStatusLine::HandleMessage(UiMessage& m) {
  if (m.type == StatusFieldTap(kAngleField)) {
    const int unit = StupGetFlag(2);
    // Deg, Gra, Rad and back to Deg.
    CasSetAngleUnit(unit == 0 ? 2 : unit == 2 ? 1 : 0);
    // Comes after the unit was set, so the angle variables are converted for the new unit.
    CasConvertAngleVariables();
  } else if (m.type == StatusFieldTap(kDecimalField)) {
    CasSetDecimalMode(StupGetFlag(4) == 1 ? 0 : 1);
  } else {
    return LabeledFieldPanel::HandleMessage(m);
  }
  // The notice about the changed modes goes out before this line rereads the flags and asks for a
  // redraw.
  StatusPostModesNotice();
  Refresh();
  StatusInvalidateAndPostRedraw(this);
  return 0;
}

// ---------------------------------------------------------------------------
// Construction

StatEditorWindow::StatEditorWindow(const UiRect& rect, UiObject* owner, AppFrame* frame, int widthMode, int column,
                                   int row)
    : AppWindow(rect, nullptr, nullptr, frame), owner_(owner) {
  type = kNumber;
  // No frame: the grid takes the pane's whole width, so that three 37-pixel columns fit the
  // 160-pixel screen as the width setting promises.
  SetStyle(static_cast<uint16_t>(style & ~0x1F));
  // Run again after the style change, because the pane below is built to fit clientRect.
  InitClientRect();
  // list1 to list6 are the editor's own columns: a memory that has never been reset lacks them,
  // and without them no value could be typed.
  for (int n = 1; n <= 6; ++n)
    if (McsFindVariable("system", StatSystemListName(n)) == 0x30) StaListCreateEmpty("system", StatSystemListName(n));
  pane_ = new StatEditorPane(clientRect, owner, widthMode, column, row);
  Add(pane_, false);
  SetFocusTarget(Grid()->Cell(0, 0));
}

StatEditorWindow::~StatEditorWindow() = default;

// Null until the constructor has made the pane.
StatListGrid* StatEditorWindow::Grid() const { return pane_ ? pane_->Grid() : nullptr; }

// Null when there is no status line or it is of another class, so callers test the result.
StatStatusLine* StatEditorWindow::Status() const { return dynamic_cast<StatStatusLine*>(StatusLine()); }

void StatEditorWindow::Resize(const UiRect& rect) {
  // Remembered before the base class changes it, to tell a real change of size from a repeated
  // one.
  const UiRect before = realRect;
  AppWindow::Resize(rect);
  if (pane_) pane_->Resize(clientRect);
  // The grid, its bar and the entry line moved with the new size (the keyboard coming up
  // under a dialog, say): the window draws itself again, or the old rows stay on the screen.
  if (realRect != before && (status & kUiVisible)) UiPostRedraw(this);
}

ToolBar* StatEditorWindow::CreateToolBar() {
  // The bar takes its place from the frame, so without a frame there is none.
  if (!Frame()) return nullptr;
  auto* bar = new AppToolBar(Frame()->ToolAreaRect());
  for (uint16_t command : {kDrawCommand, kGraphEditorCommand, kMainCommand, kToNumbersCommand, kSetGraphsCommand,
                           kViewWindowCommand})
    bar->AddToolButton(ToolButton(command), false);
  UiRect r = ToolButtonRect();
  // The pointer is kept so that RefreshFromSettings can show the current choice; DropBars clears
  // it again.
  widthSelector_ = new IconDropButton(r, WidthChoices(), 3, IconDropButton::kColumnsFixed, kUiCtlEnabled);
  bar->AddToolButton(widthSelector_, false);
  for (uint16_t command : {kDeleteCellCommand, kDeleteColumnCommand, kInsertCellCommand, kSortAscendingCommand,
                           kSortDescendingCommand})
    bar->AddToolButton(ToolButton(command), false);
  return bar;
}

UiObject* StatEditorWindow::CreateStatusLine() { return new StatStatusLine; }

void StatEditorWindow::OnBarsBuilt() {
  // The menu table marks graph 1 alone, so the marks are set from the stored records as soon as
  // the bars exist.
  for (int n = 0; n < kStatSysRecords; ++n) {
    StatGraphSetting setting;
    setting.Load(n);
    SetGraphMenuCheck(n, setting.on);
  }
}

void StatEditorWindow::BuildBars() {
  // The base class has to create the bars first; the refresh then finds the selector, the menu and
  // the status line.
  AppWindow::BuildBars();
  RefreshFromSettings();
}

void StatEditorWindow::DropBars() {
  // Cleared before the base class drops the bars, so a later RefreshFromSettings does not reach
  // for a button that is gone.
  widthSelector_ = nullptr;
  AppWindow::DropBars();
}

const UiMenuLongItem* StatEditorWindow::MenuItems() const {
  // The block's address serves as a marker here: it is compared with 1 and not read through.
  return reinterpret_cast<uintptr_t>(CasGetSymbolicBlock()) == 1 ? kReducedMenus : kMenus;
}

// ---------------------------------------------------------------------------
// Settings

void StatEditorWindow::SetGraphMenuCheck(int n, bool on) {
  if (n < 0 || n > 9) return;
  // Graph 1 has item 1410 and graph 9 has 1402; graph 0 stands apart at 1400. Numbers outside 0 to
  // 9 are ignored.
  SetMenuItemChecked(static_cast<uint16_t>(n == 0 ? 1400 : 1411 - n), on);
}

void StatEditorWindow::SetGraphOn(int n, bool on) {
  StatGraphSetting setting;
  // The record is loaded first, so that storing it changes the on switch and keeps the graph's
  // other settings.
  setting.Load(n);
  setting.on = on;
  setting.Store(n);
}

void StatEditorWindow::SetWidthMode(int mode) {
  StatListGrid* grid = Grid();
  // Changes the grid alone. Set-up flag 6 is written by the column commands in Message, so calling
  // this from the refresh does not write the setting back.
  grid->SetWidthMode(mode);
  grid->UpdateVisibleColumns();
  grid->Arrange(false);
}

void StatEditorWindow::RefreshFromSettings() {
  StatListGrid* grid = Grid();
  const int flag = StupGetFlag(6);
  // Flag 6 maps to a selector index and a column count: 0 gives index 1 and two columns, 2 gives
  // index 0 and four, other values give index 2 and three. The indexes follow the order in
  // WidthChoices.
  const int item = flag == 0 ? 1 : flag == 2 ? 0 : 2;
  const int mode = flag == 0 ? 2 : flag == 2 ? 4 : 3;
  if (widthSelector_) widthSelector_->SetSelection(item);
  // The grid is rearranged only when the count really differs, since this method runs on many
  // occasions.
  if (grid->WidthMode() != mode) SetWidthMode(mode);
  SetMenuItemChecked(1401, StatSysGetFlag());
  for (int n = 0; n < kStatSysRecords; ++n) {
    StatGraphSetting setting;
    setting.Load(n);
    SetGraphMenuCheck(n, setting.on);
  }
  const bool off = StupGetFlag(24) != 0;
  SetMenuItemSelected(1116, off);
  SetMenuItemSelected(1115, !off);
  // A list may have been deleted elsewhere, so columns are checked on each refresh, before the
  // grid is laid out by the callers.
  grid->DropMissingLists();
  if (StatStatusLine* line = Status()) line->Refresh();
}

void StatEditorWindow::SetActive() {
  AppWindow::SetActive();
  RefreshFromSettings();
  StatListGrid* grid = Grid();
  // Lists may have grown while another window was active; the row range is widened before the
  // layout uses it.
  if (grid->GrowRowRange()) grid->RenumberRows(true);
  grid->Layout();
  grid->Redraw();
  pane_->RefreshEntryLine();
}

void StatEditorWindow::SetInactive() {
  AppWindow::SetInactive();
  // Leaving the window discards an open edit; the typed text is not committed.
  if (pane_->Editing()) {
    pane_->CancelEdit();
    Grid()->FocusCurrentCell(true);
  }
  Grid()->FormatAll();
  pane_->RefreshEntryLine();
}

void StatEditorWindow::CancelEdit() { pane_->CancelEditIfEditing(false); }

void StatEditorWindow::AfterEdit() {
  StatListGrid* grid = Grid();
  grid->FocusCurrentCell(false);
  pane_->RefreshEntryLine();
  grid->Layout();
  grid->Redraw();
}

void StatEditorWindow::FocusGained() {
  StatListGrid* grid = Grid();
  editDropped_ = false;
  // Runs once, at the first focus: the current cell takes the focus and the stored settings are
  // applied to the finished window.
  if (firstFocus_) {
    firstFocus_ = false;
    grid->FocusCurrentCell(false);
    grid->CheckCurrentList(true);
    RefreshFromSettings();
  }
  // Creating plots and running the pane's own dialogs can move the focus. Without this return, the
  // check below could cancel an edit in the middle of its commit.
  if (preparingGraphs_ || !pane_->FocusCheckEnabled()) return;
  // If the list behind the current column no longer passes the check, the edit is dropped. The
  // flag lets a following settings message 1904 reset the entry line once more.
  if (!grid->ValidateCurrentList()) {
    pane_->RefreshEntryLine();
    CancelEdit();
    editDropped_ = true;
  }
  // A cell out of view cannot hold the focus, so the grid itself becomes the target.
  if (!grid->CurrentInView()) {
    grid->ClearCellFocus();
    SetFocusTarget(grid);
  } else if (!pane_->Editing()) {
    grid->FocusCurrentCell(true);
  }
  SetFocusTarget(FocusTarget());
}

void StatEditorWindow::SettingsChanged(uint16_t value) {
  StatListGrid* grid = Grid();
  if (StatStatusLine* line = Status()) line->Refresh();
  const bool active = StatEditorIsActive();
  // Value 1904 also widens the row range and finishes an edit that FocusGained dropped; the other
  // values need just the refresh and a new layout.
  if (value == 1904) {
    if (editDropped_) {
      pane_->CancelEdit();
      editDropped_ = false;
    }
    // The full refresh is left out while another window is active; SetActive does it when the
    // editor comes back.
    if (active) RefreshFromSettings();
    if (grid->GrowRowRange()) grid->RenumberRows(true);
    grid->Layout();
    grid->Redraw();
  } else {
    if (active) RefreshFromSettings();
    grid->Layout();
    grid->Redraw();
    if (active) grid->FocusCurrentCell(false);
  }
  grid->FormatAll();
  // Restores the focus or the edit mark after the layout: with no edit open the current cell gets
  // the focus if it is in view, while an open edit keeps its mark.
  if (!pane_->Editing()) {
    if (!grid->CurrentInView())
      grid->ClearCellFocus();
    else
      grid->FocusCurrentCell(false);
  } else if (grid->CurrentInView()) {
    grid->MarkEditedCell();
  }
}

// ---------------------------------------------------------------------------
// Graphs and calculations

void StatEditorWindow::DrawStatGraphs() {
  // Set while the plots are built, so that FocusGained does not check or cancel anything in
  // between.
  preparingGraphs_ = true;
  StatGraphPlot** plots = nullptr;
  const bool ready = StaPlotArrayCreate(&plots, 0, nullptr, 1) && plots;
  preparingGraphs_ = false;
  if (ready) {
    // The graph window takes the plots over; until then they are held for it, and with no
    // window to open nobody will take them.
    if (!AppOpenWindow(StatSysGetFlag() ? 3093 : 3091, GraphHandOverStatPlots(plots), 1)) GraphFreePreparedStatPlots();
    return;
  }
  // On failure the array is released here, and the editor is brought back in line with the
  // settings and drawn again.
  StatPlotArrayRelease(plots);
  RefreshFromSettings();
  Grid()->Layout();
  Grid()->Redraw();
}

int StatEditorWindow::CalcKindOf(int command) {
  // Kinds follow 1314 - command, so 1313 is 1 and 1301 is 13. The exception is 1311, which is kind
  // 14 instead of 3 when set-up flag 51 is 1. Zero means that the command is no calculation.
  switch (command) {
    case 1313: return 1;
    case 1312: return 2;
    case 1311: return StupGetFlag(51) == 1 ? 14 : 3;
    case 1310: return 4;
    case 1309: return 5;
    case 1308: return 6;
    case 1307: return 7;
    case 1306: return 8;
    case 1305: return 9;
    case 1304: return 10;
    case 1303: return 11;
    case 1302: return 12;
    case 1301: return 13;
    default: return 0;
  }
}

void StatEditorWindow::RunCalculation(int command) {
  const int kind = CalcKindOf(command);
  if (kind == 0) return;
  // The toggle is called only while the keyboard is shown, so it can only hide it. The same test
  // follows the dialog, in case the keyboard came up there.
  if (SoftKeyboardIsShown()) SoftKeyboardToggle();
  CancelEdit();
  SetCalcParams params;
  params.kind = static_cast<int16_t>(kind);
  int result = 18;
  {
    auto* dialog = new SetCalcDialog(&params);
    ModalHolder holder(dialog);
    holder.Run();
    // Copied inside the block, while the holder still keeps the dialog; the code after the block
    // must not use the pointer.
    result = dialog->ResultCode();
  }
  StatGraphSetting previous;
  // Record 0 is read again after the dialog, so that its menu mark matches what is stored by then.
  previous.Load(0);
  SetGraphMenuCheck(0, previous.on);
  if (SoftKeyboardIsShown()) SoftKeyboardToggle();
  Grid()->Layout();
  Grid()->Redraw();
  pane_->RefreshEntryLine();
  // Graphs follow from kind 3 on, and only when the dialog ended with 0; kinds 1 and 2 never draw.
  if (kind >= 3 && result == 0) DrawStatGraphs();
}

void StatEditorWindow::DispStat() {
  StatCalcParams params;
  // Without loadable results there is nothing to show, so an error appears instead of an empty
  // page.
  if (params.Load() != 0) {
    SysShowError(33, 0);
    return;
  }
  auto* page = new StatResultPage(kPageOffset, 0, params, true);
  page->RunModal();
}

void StatEditorWindow::RefreshAfterProgram() {
  // The edit goes first, since a program may have changed the list it refers to.
  CancelEdit();
  RefreshFromSettings();
  if (Grid()->GrowRowRange()) Grid()->RenumberRows(false);
  Grid()->Layout();
  Grid()->Redraw();
  pane_->RefreshEntryLine();
}

// ---------------------------------------------------------------------------
// Messages

int16_t StatEditorWindow::Message(UiMessage& m) {
  // Messages can arrive before the constructor has made the pane; the base class takes those.
  if (!pane_) return AppWindow::Message(m);
  StatListGrid* grid = Grid();
  if (m.type == kMsgFocusGained) {
    FocusGained();
    return AppWindow::Message(m);
  }
  if (m.type == kMsgCopy || m.type == Cmd(1027)) {
    // During an edit the menu command is turned into a copy message, so the field handles it like
    // a direct one. Otherwise the whole text of the entry line goes to the clipboard.
    if (pane_->Editing()) {
      UiMessage copy = m;
      copy.type = kMsgCopy;
      copy.target = pane_->Entry();
      pane_->Entry()->Message(copy);
    } else if (ObjectManager* manager = UiGetObjectManager()) {
      manager->SetClipboardText(pane_->Entry()->TextString().c_str());
    }
    return 0;
  }
  if (m.type == Cmd(1030)) {
    if (pane_->Editing())
      pane_->Entry()->SelectAll();
    else
      UiSetFocus(pane_->Entry());
    return 0;
  }
  if (m.type == kMsgSettings) {
    const uint16_t v = m.data;
    // These are the settings that affect the editor. The base class receives the message in any
    // case.
    if (v == 1904 || v == 1905 || (v >= 1907 && v <= 1912) || v == 1950) SettingsChanged(v);
    return AppWindow::Message(m);
  }
  int signal = 0;
  const int command = CommandOf(m, &signal);
  if (command < 0) return AppWindow::Message(m);
  // Check items send signal 9 when switched on and 10 when switched off. Ids 1402 to 1410 become
  // graphs 9 to 1, so 1405 is graph 6.
  if (signal == 9 || signal == 10) {
    const bool on = signal == 9;
    if (command == 1400) {
      SetGraphOn(0, on);
      return 0;
    }
    if (command == 1401) {
      StatSysSetFlag(on);
      return 0;
    }
    if (command >= 1402 && command <= 1410) {
      SetGraphOn(1411 - command, on);
      return 0;
    }
    return AppWindow::Message(m);
  }
  // Radio items report a selection with signal 11; 1116 stores 1 in flag 24 and 1115 stores 0.
  if (signal == 11) {
    if (command == 1115 || command == 1116) {
      StupSetFlag(24, command == 1116 ? 1 : 0);
      if (StatStatusLine* line = Status()) line->Refresh();
      return 0;
    }
    return AppWindow::Message(m);
  }
  // From here on only signal 8, a plain command, is handled.
  if (signal != 8) return AppWindow::Message(m);
  switch (command) {
    case 1100: DeleteListVariable(); return 0;
    case kDeleteColumnCommand: DeleteColumn(); return 0;
    case kDeleteCellCommand: DeleteCell(); return 0;
    case 1103: CloseList(); return 0;
    case 1104: OpenList(); return 0;
    case 1105: ClearAll(); return 0;
    case kInsertCellCommand: InsertCell(); return 0;
    case kSortDescendingCommand: Sort(false); return 0;
    case kSortAscendingCommand: Sort(true); return 0;
    case 1113: JumpToBottom(); return 0;
    case 1114: JumpToTop(); return 0;
    case 1300: DispStat(); return 0;
    case 1411: case kSetGraphsCommand: {
      CancelEdit();
      StatRunGraphSetDialog();
      // The dialog may have changed the switches of graphs 1 to 9, so their menu marks are read
      // again; graph 0 is left as it is.
      for (int n = 1; n <= 9; ++n) {
        StatGraphSetting setting;
        setting.Load(n);
        SetGraphMenuCheck(n, setting.on);
      }
      return 0;
    }
    case kMainCommand: AppOpenWindow(203, 0, 1); return 0;
    case kGraphEditorCommand: AppOpenWindow(3204, 0, 1); return 0;
    case kDrawCommand: case 204: DrawStatGraphs(); return 0;
    case kToNumbersCommand: ConvertToNumbers(); return 0;
    case kTwoColumnsCommand: case kThreeColumnsCommand: case kFourColumnsCommand: {
      const int mode = command == kTwoColumnsCommand ? 2 : command == kThreeColumnsCommand ? 3 : 4;
      // The flag holds the column count less two, so 2, 3 and 4 columns are stored as 0, 1 and 2,
      // the form RefreshFromSettings reads.
      StupSetFlag(6, static_cast<uint8_t>(mode - 2));
      SetWidthMode(mode);
      grid->FormatAll();
      // The new width may push the current cell out of view. An edited cell in view is marked
      // again; without an edit the cell gets the focus, or the focus is cleared when it is not
      // visible.
      if (pane_->Editing() && grid->CurrentInView()) {
        grid->MarkEditedCell();
      } else if (!grid->CurrentInView()) {
        grid->ClearCellFocus();
      } else {
        grid->FocusCurrentCell(false);
      }
      grid->Redraw();
      return 0;
    }
    case 3200: case 3201: case 3202: case 3211: AppOpenWindow(command, 0, 1); return 0;
    case 1905: case 1907: case 1908: case 1909: case 1910: case 1911: case 1912: case 1950:
      // The base class carries these commands out, but an open edit must not stay behind them.
      CancelEdit();
      return AppWindow::Message(m);
    default:
      // Commands 1301 to 1313 arrive here because they have no case of their own above.
      if (command >= 1301 && command <= 1313) {
        RunCalculation(command);
        return 0;
      }
      return AppWindow::Message(m);
  }
}

// ---------------------------------------------------------------------------
// Lookups, the pending plots and the installer

bool StatEditorIsActive() {
  AppFrame* frame = CurrentAppFrame();
  AppWindow* active = frame ? frame->Active() : nullptr;
  return active && active->type == StatEditorWindow::kNumber;
}

StatEditorWindow* StatEditorFind() {
  AppFrame* frame = CurrentAppFrame();
  if (!frame) return nullptr;
  // Null without a frame, when the editor is not open, or when the window of that number is of
  // another class.
  return dynamic_cast<StatEditorWindow*>(frame->FindWindowByNumber(StatEditorWindow::kNumber));
}

StatGraphPlot** StatEditorTakePreparedPlots(intptr_t value) { return GraphTakePreparedStatPlots(value); }

void StatEditorFreePreparedPlots() { GraphFreePreparedStatPlots(); }

void StatEditorInstall() {
  AppRegisterWindowClass(StatEditorWindow::kNumber, EditorMaker);
  // The present hooks are read first and written back with the four editor entries replaced, so
  // those set by others are kept.
  PrgStatHooks hooks = PrgGetStatHooks();
  hooks.listEditorRefresh = [] {
    // The editor is looked up at each call and no pointer is held, so the hook still works after
    // the window was closed or opened anew.
    if (StatEditorWindow* editor = StatEditorFind()) editor->RefreshAfterProgram();
  };
  hooks.listEditorShown = [] { return StatEditorFind() != nullptr; };
  hooks.listEditorResetColumns = [] {
    StatEditorWindow* editor = StatEditorFind();
    if (!editor) return;
    StatListGrid* grid = editor->Grid();
    // An open edit belongs to the old cell, so it is cancelled before the cursor goes to column 1,
    // row 1.
    editor->Pane()->CancelEditIfEditing(false);
    grid->SetCurrent(1, 1);
    grid->EnsureVisible(false);
    grid->FocusCurrentCell(false);
    editor->Pane()->RefreshEntryLine();
  };
  // Answers 0 when the window opened and the error code 104 when it did not.
  hooks.listEditorOpen = [] { return AppOpenWindow(StatEditorWindow::kNumber, 0, 1) ? 0 : 104; };
  PrgSetStatHooks(hooks);
}
