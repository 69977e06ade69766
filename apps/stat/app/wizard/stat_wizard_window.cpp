// The statistics calculation wizard's window.
#include "apps/stat/app/wizard/stat_wizard_window.h"

#include "apps/main/window_classes.h"
#include "apps/stat/app/stat_sheet_host.h"
#include "apps/stat/app/wizard/stat_wizard_pages.h"
#include "apps/stat/app/wizard/stat_wizard_result.h"
#include "apps/stat/app/wizard/stat_wizard_rows.h"
#include "program/prg_stat_table.h"
#include "storage/messages.h"
#include "storage/sys_services.h"
#include "ui/app_view.h"
#include "ui/object_manager.h"
#include "ui/soft_keyboard.h"
#include "ui/tool_bar.h"
#include "ui/tool_icons.h"
#include "ui/ui_controls.h"
#include "ui/ui_screen.h"
#include "ui/ui_status_line.h"
#include "ui/ui_text_view.h"

namespace {

constexpr uint8_t kEditorWindow = 212;
constexpr uint8_t kSheetWindow = 228;
constexpr int kBand = 25;
// With the help open the band grows from 25 to 88. Layout puts the help text from 3 to 63 below
// the page, which leaves 88 - 63 = 25 underneath, the same strip the buttons have when the help is
// closed.
constexpr int kHelpBand = 88;
constexpr uint16_t kButtonStyle = 0x8080;

// Gives each control id a block of 16 message numbers, so n must stay within 0 to 15 or it runs
// into the next id. Next (502) with signal 8 is the base + 8040. It is constexpr because Message
// uses it in case labels.
constexpr uint16_t Signal(int id, int n) { return static_cast<uint16_t>(kUiMsgSignalBase + id * 16 + n); }

UiRect Rect(int l, int t, int r, int b) {
  return UiRect::Of(static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r),
                    static_cast<int16_t>(b));
}

UiObject* MakeButton(const char* text, uint16_t id) {
  auto* b = new UiPrompt(0, 0, text ? text : "", id, kButtonStyle);
  // Bit 8 matches signal 8, the one Message handles for each of these buttons.
  b->signalMask |= 1 << 8;
  return b;
}

void PostFrameClose(AppFrame* frame) {
  if (!frame) return;
  // The close is queued rather than delivered here, so the Message call that asked for it can
  // return first. Without a message queue nothing is posted.
  UiMessage close;
  close.type = AppWindow::kFrameCloseCommand;
  close.target = frame;
  if (MessageQueue* q = UiGetMessageQueue()) q->Push(close);
}

// The sheet window's folder and name, kept for the spreadsheet icon.
void CopySheetName(std::string* folder, std::string* name) {
  // With no sheet open both strings keep their last values, so a sheet closed later can be
  // reopened under the same name.
  if (StatSheetHost* sheet = StatWizSheet()) {
    *folder = sheet->SheetFolder();
    *name = sheet->SheetName();
  }
}

// The spreadsheet icon of both windows: the open sheet activated, or one opened beside.
void OpenSheetBeside(AppWindow* window, const std::string& folder, const std::string& name) {
  // A sheet already in the frame, the upper pane included, is activated instead of opening a
  // second one.
  if (StatFindSprdWindow(true)) {
    AppOpenWindowThroughHook(kSheetWindow, 0, 1);
    return;
  }
  AppFrame* frame = window->Frame();
  const UiRect r = frame ? frame->OtherPaneRect(window) : window->realRect;
  AppWindow* sheet = nullptr;
  if (StatSheetOpenHook open = StatSheetOpener())
    sheet = open(folder.empty() ? "system" : folder.c_str(), name.empty() ? "SSSave" : name.c_str(), r);
  // A new sheet goes into the pane opposite the wizard and becomes active. If no opener is
  // registered or it returns null, the window hook is the fallback.
  if (sheet && frame) {
    frame->SetPaneWindow(window, sheet, true);
    frame->SetActiveWindow(sheet);
  } else if (!sheet) {
    AppOpenWindowThroughHook(kSheetWindow, 0, 1);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Shared routines

void StatUiAlign(UiObject* control, const UiRect& rect, int code, int dx, int dy) {
  if (!control) return;
  const UiRect r = control->realRect;
  const int w = r.Width(), h = r.Height();
  int x, y;
  switch (code & 3) {
    case 1: x = rect.left + dx; break;
    // Measured from the right edge: with rect.right 100, a control width of 20 and dx 5, x is 100
    // - 20 - 5 = 75. The centred case ignores dx.
    case 3: x = rect.right - w - dx; break;
    default: x = rect.left + rect.Width() / 2 - w / 2; break;
  }
  switch ((code >> 2) & 3) {
    case 1: y = rect.top + dy; break;
    case 3: y = rect.bottom - h - dy; break;
    default: y = rect.top + rect.Height() / 2 - h / 2; break;
  }
  // MoveBy takes an offset, so the present position is subtracted from the target.
  control->MoveBy(x - r.left, y - r.top);
}

bool StatWizHasGraph(int command) {
  switch (command) {
    case 11: case 12: case 13: case 14: case 15: case 16:  // the intervals
    case 33: case 32: case 34: case 35: case 36: case 37:  // the inverses but InvNormCD
    case kStatCmdTwoWayAnova:
    case 55: return false;
    // Unlisted commands count as having a graph, so a new command without one has to be added
    // above. Calculate and Back both rely on this answer for the graph icon.
    default: return true;
  }
}

int StatWizNoLabels(int command) {
  const bool test = (command >= 0 && command <= 10) || command == kStatCmdChiGofTest;
  const bool interval = command >= 11 && command <= 16;
  // The sense is inverted: 0 means the command does have a Labels row. Commands 5 and 16 both give
  // 0.
  return test || interval ? 0 : 1;
}

AppWindow* StatFindSprdWindow(bool includeUpper) {
  AppFrame* frame = CurrentAppFrame();
  if (!frame) return nullptr;
  AppWindow* active = frame->Active();
  // The order decides which sheet wins when several panes hold one. Null entries are skipped by
  // the loop, and OtherPane is not asked without an active window.
  AppWindow* candidates[] = {active ? frame->OtherPane(active) : nullptr, active,
                             includeUpper ? frame->Upper() : nullptr};
  for (AppWindow* w : candidates)
    if (w && w->type == kSheetWindow) return w;
  return nullptr;
}

bool StatSprdPresent() { return StatFindSprdWindow(true) != nullptr; }

// ---------------------------------------------------------------------------
// StatWizardWindow

StatWizardWindow::StatWizardWindow(const UiRect& rect, AppFrame* frame, int startType)
    : AppWindow(rect, nullptr, nullptr, frame) {
  type = kNumber;
  AppWindow* active = frame ? frame->Active() : nullptr;
  // Decided once, at construction, and handed to the pages. StatSprdPresent is asked afresh at
  // later steps, so the two can disagree once a sheet is opened or closed.
  sheetMode_ = StatSprdPresent() && !(active && active->type == kEditorWindow);
  pageRect_ = clientRect;
  pageRect_.bottom = static_cast<int16_t>(pageRect_.bottom - band_);
  typePage_ = new StatWizardTypePage(pageRect_, startType, sheetMode_);
  ShowPage(typePage_);
  // The buttons live as long as the window, but just Next and the help box are attached at first.
  // The state changes attach and detach the others.
  back_ = MakeButton(StatCalcLabelText(3), kBackId);
  next_ = MakeButton(StatCalcLabelText(2), kNextId);
  output_ = MakeButton(MsgGetText(2248), kOutputId);
  paste_ = MakeButton(MsgGetText(46), kPasteId);
  close_ = MakeButton(MsgGetText(105), kCloseId);
  help_ = new UiCheckBox(0, 0, StatCalcLabelText(46), kHelpId, 0x8000);
  // Bits 9 and 10 match the signals on which Message shows and hides the help.
  help_->signalMask |= (1 << 9) | (1 << 10);
  AddButton(next_);
  AddButton(help_);
  helpText_ = new UiTextView(Rect(0, 0, 10, 10), kHelpTextId, 2 | UiTextView::kWordBreak, "", 1000);
  helpText_->SetScrollMode(kUiScrollVerticalAuto);
  // Must come last: Layout dereferences the buttons and the help text, so they have to exist by
  // now.
  Resize(rect);
}

StatWizardWindow::~StatWizardWindow() {
  // Hidden pages and buttons have no parent, so the list names them explicitly instead of relying
  // on the child chain. Each is detached before deletion so that no parent keeps a pointer to it.
  for (UiObject* o : {static_cast<UiObject*>(typePage_), static_cast<UiObject*>(inputPage_),
                      static_cast<UiObject*>(resultPage_), static_cast<UiObject*>(outputPage_), back_, next_,
                      output_, paste_, close_, static_cast<UiObject*>(help_), static_cast<UiObject*>(helpText_)}) {
    if (!o) continue;
    if (o->parent) o->parent->Remove(o, false);
    delete o;
  }
}

bool StatWizardWindow::HasButton(uint16_t id) const {
  for (UiObject* c = firstChild; c; c = c->next)
    if (c->id == id) return true;
  return false;
}

bool StatWizardWindow::HasToolIcon(uint16_t id) const {
  // The sheet icon also needs sheetMode_, so SetToolBar(false, true) shows no icon in a wizard
  // started without a sheet.
  return (id == kGraphIconId && toolGraph_) || (id == kSheetIconId && toolSheet_ && sheetMode_);
}

void StatWizardWindow::AddButton(UiObject* button) {
  // The parent test makes repeated calls harmless, so a state change can ask for the buttons it
  // needs without knowing which are shown. RemoveButton works the same way.
  if (button && button->parent != this) Add(button, false);
}

void StatWizardWindow::RemoveButton(UiObject* button) {
  if (button && button->parent == this) Remove(button, false);
}

void StatWizardWindow::ShowPage(StatWizardPage* page) {
  // Compares pointers, and the next line reads the old page. Code that deletes the current page
  // must therefore set current_ to null first.
  if (current_ == page) return;
  if (current_ && current_->parent == this) Remove(current_, false);
  current_ = page;
  if (page) {
    page->Resize(pageRect_);
    AddToEnd(page, false);
  }
  PostRedraw();
}

void StatWizardWindow::Layout() {
  pageRect_ = clientRect;
  pageRect_.bottom = static_cast<int16_t>(pageRect_.bottom - band_);
  // Hidden pages are resized too, so they already fit when Back returns to them.
  for (StatWizardPage* p : {static_cast<StatWizardPage*>(typePage_), static_cast<StatWizardPage*>(inputPage_),
                            static_cast<StatWizardPage*>(resultPage_), static_cast<StatWizardPage*>(outputPage_)})
    if (p) p->Resize(pageRect_);
  // Code 13 is binary 1101, left and bottom; 15 is right and bottom; 14 is centred and bottom.
  // Next, Output and Close share the right corner, and help and Paste share the middle, because
  // the state changes swap them.
  StatUiAlign(back_, clientRect, 13, 5, 5);
  StatUiAlign(next_, clientRect, 15, 5, 5);
  StatUiAlign(output_, clientRect, 15, 5, 5);
  StatUiAlign(close_, clientRect, 15, 5, 5);
  StatUiAlign(help_, clientRect, 14, 5, 5);
  StatUiAlign(paste_, clientRect, 14, 5, 5);
  // The middle buttons give way to any of the right-hand ones that a page shows ("Output>>"
  // is wider than "Next>>").
  for (UiObject* middle : {static_cast<UiObject*>(help_), static_cast<UiObject*>(paste_)})
    for (UiObject* right : {next_, output_, close_})
      if (middle && right && middle->realRect.right >= right->realRect.left)
        middle->MoveBy(right->realRect.left - 2 - middle->realRect.right, 0);
  // The loop above leaves 2 between neighbours: Paste ending at 120 against Close starting at 110
  // moves by 110 - 2 - 120 = -12. If that pushes it against Back, it is centred between Back and
  // Close instead; code 10 centres both ways.
  if (paste_->realRect.left - back_->realRect.right < 2) {
    const UiRect between = Rect(back_->realRect.right, paste_->realRect.top, close_->realRect.left,
                                paste_->realRect.bottom);
    StatUiAlign(paste_, between, 10, 0, 0);
  }
  helpText_->Resize(Rect(pageRect_.left + 3, pageRect_.bottom + 3, pageRect_.right - 1, pageRect_.bottom + 63));
  // A move keeps a control's clip: one clipped away while the window was resized under it
  // (the soft keyboard lending the lower half) would stay unseen where it now lies.
  ClipAgainstParents();
  PostRedraw();
}

void StatWizardWindow::Resize(const UiRect& rect) {
  AppWindow::Resize(rect);
  // At a height of 98 the help band of 88 would leave no more than 10 for the page, so the help
  // closes.
  if (rect.Height() <= 98) HideHelp();
  // Skipped until the type page exists, since Layout needs the controls the constructor makes.
  if (typePage_) Layout();
}

ToolBar* StatWizardWindow::CreateToolBar() {
  if (!Frame()) return nullptr;
  auto* bar = new AppToolBar(Frame()->ToolAreaRect());
  for (uint16_t command : {kGraphIconId, kSheetIconId})
    if (HasToolIcon(command))
      bar->AddToolButton(new UiIcon(ToolButtonRect(), UiToolIcon(command), command, kUiCtlEnabled, 12, true), false);
  return bar;
}

void StatWizardWindow::SetToolBar(bool graph, bool sheet) {
  toolGraph_ = graph;
  toolSheet_ = sheet;
  // An inactive window just records the flags, which CreateToolBar reads later through
  // HasToolIcon.
  if (IsActive()) RebuildBars();
}

void StatWizardWindow::SetCellEntry(bool on) {
  if (StatSheetHost* sheet = StatWizSheet()) sheet->SetCellEntryLayout(on);
}

void StatWizardWindow::RenewHelp() {
  if (!helpShown_ || !current_) return;
  if (SoftKeyboardIsShown()) SoftKeyboardHide();
  helpText_->SetText(current_->HelpText().c_str());
  // Item 1 is where GoInput writes the command name. Message calls RenewHelp after GoInput, so
  // with the help open the name is blanked again.
  if (auto* status = dynamic_cast<UiStatusLine*>(StatusLine())) status->SetItemText(1, "");
  helpText_->PostRedraw();
}

void StatWizardWindow::ShowHelp(bool first) {
  // The help takes the place the soft keyboard would cover.
  if (SoftKeyboardIsShown()) SoftKeyboardHide();
  // Delivered directly rather than queued, so the frame has dealt with it before the band and
  // layout change below.
  if (first && Frame()) {
    UiMessage whole;
    whole.type = 3842;
    whole.target = Frame();
    Frame()->Message(whole);
  }
  helpShown_ = 1;
  band_ = kHelpBand;
  helpText_->SetText(current_ ? current_->HelpText().c_str() : "");
  if (auto* status = dynamic_cast<UiStatusLine*>(StatusLine())) status->SetItemText(1, "");
  if (helpText_->parent != this) {
    AddToEnd(helpText_, false);
    // Set here so that the box agrees with the panel however ShowHelp was called; HideHelp clears
    // it for the same reason, as resizing and GoOutput also close the help.
    help_->style |= kUiCtlPressed;
  }
  Layout();
}

void StatWizardWindow::HideHelp() {
  if (!helpShown_) return;
  band_ = kBand;
  if (helpText_->parent == this) Remove(helpText_, false);
  help_->style &= static_cast<uint16_t>(~kUiCtlPressed);
  helpShown_ = 0;
  Layout();
}

void StatWizardWindow::GoInput() {
  SetToolBar(false, true);
  command_ = typePage_->Command();
  inputMode_ = typePage_->InputMode();
  const StatCommandEntry* entry = StatWizCommand(command_);
  if (auto* status = dynamic_cast<UiStatusLine*>(StatusLine()))
    status->SetItemText(1, entry && entry->name ? entry->name : "");
  const bool sheet = StatSprdPresent();
  if (sheet) {
    SetCellEntry(true);
    CopySheetName(&sheetFolder_, &sheetName_);
  }
  // Going back and choosing the same command and input mode reuses the existing page; a change in
  // either builds a new one.
  if (!inputPage_ || inputPage_->Command() != command_ || inputPage_->InputMode() != inputMode_) {
    if (inputPage_) {
      // Without this ShowPage would later touch the deleted page.
      if (current_ == inputPage_) current_ = nullptr;
      if (inputPage_->parent) inputPage_->parent->Remove(inputPage_, false);
      delete inputPage_;
    }
    switch (command_) {
      case kStatCmdOneWayAnova: inputPage_ = new StatWizardOneWayAnovaPage(pageRect_, sheetMode_); break;
      case kStatCmdTwoWayAnova: inputPage_ = new StatWizardTwoWayAnovaPage(pageRect_, sheetMode_); break;
      case kStatCmdChiTest: inputPage_ = new StatWizardChiTestPage(pageRect_, sheetMode_); break;
      default: inputPage_ = new StatWizardInputPage(pageRect_, command_, inputMode_, sheetMode_); break;
    }
  }
  if (sheet && command_ != kStatCmdTwoWayAnova) inputPage_->FillFromSelection();
  ShowPage(inputPage_);
  AddButton(back_);
  // States: 1 type page, 2 input page, 3 second stage of the two-way input, 4 results, 5 output.
  state_ = 2;
  // The cast is valid only while no page but the two-way one answers true to HasSecondStage.
  if (inputPage_->HasSecondStage() && static_cast<StatWizardTwoWayAnovaPage*>(inputPage_)->Stage() == 1) state_ = 3;
  inputPage_->FocusFirst();
}

void StatWizardWindow::Calculate() {
  if (!inputPage_) return;
  std::vector<StatCalcParams> records;
  const int code = inputPage_->Calculate(&records);
  // On an error the input page stays up, and the state and any earlier result are untouched.
  if (code) {
    SysShowError(code, 0);
    return;
  }
  if (resultPage_) {
    if (current_ == resultPage_) current_ = nullptr;
    if (resultPage_->parent) resultPage_->parent->Remove(resultPage_, false);
    delete resultPage_;
    resultPage_ = nullptr;
  }
  // Must precede the records.front() calls below. The earlier result is already gone here, and the
  // wizard stays on the input page.
  if (records.empty()) return;
  int group3;
  if (command_ == kStatCmdTwoWayAnova)
    group3 = records.front().kind == 111 ? 1 : 0;
  else if (command_ == kStatCmdInvNormCD)
    group3 = records.front().block[0] == 0 ? 1 : 0;
  else
    group3 = inputPage_->Pooled();
  const int count = command_ == kStatCmdLinRegTTest || command_ == kStatCmdChiGofTest
                        ? 1
                        : inputPage_->CalculationCount();
  resultPage_ = StatWizCreateResultPage(pageRect_, command_, inputMode_, records, count, group3,
                                        inputPage_->CommandText(0), inputPage_->ChoiceIndex(), inputPage_);
  SetToolBar(StatWizHasGraph(command_), true);
  const bool sheet = StatSprdPresent();
  // Output needs a sheet to go to, so its button appears just when one is open.
  if (sheet) {
    SetCellEntry(false);
    AddButton(output_);
  }
  RemoveButton(next_);
  ShowPage(resultPage_);
  AddButton(back_);
  state_ = 4;
}

void StatWizardWindow::Back() {
  const bool sheet = StatSprdPresent();
  switch (state_) {
    case 2:
      if (auto* status = dynamic_cast<UiStatusLine*>(StatusLine())) status->SetItemText(1, "");
      SetToolBar(false, false);
      SetCellEntry(false);
      RemoveButton(output_);
      RemoveButton(back_);
      ShowPage(typePage_);
      state_ = 1;
      break;
    case 3:
      // Both stages belong to one page object, so no page is swapped.
      inputPage_->PreviousStage();
      state_ = 2;
      break;
    case 4:
      SetToolBar(false, true);
      AddButton(next_);
      RemoveButton(output_);
      if (sheet) SetCellEntry(true);
      ShowPage(inputPage_);
      // A two-way analysis calculated from its second stage returns to state 3, so the next Back
      // leads to the first stage rather than to the type page.
      state_ = inputPage_ && inputPage_->HasSecondStage() &&
                       static_cast<StatWizardTwoWayAnovaPage*>(inputPage_)->Stage() == 1
                   ? 3
                   : 2;
      break;
    case 5:
      SetToolBar(StatWizHasGraph(command_), true);
      SetCellEntry(false);
      RemoveButton(close_);
      RemoveButton(paste_);
      // Undoes GoOutput's button changes. The help box returns, but the panel stays closed until
      // it is ticked again.
      AddButton(help_);
      if (sheet) AddButton(output_);
      ShowPage(resultPage_);
      state_ = 4;
      break;
    default: break;
  }
}

void StatWizardWindow::GoOutput() {
  SetToolBar(false, false);
  if (StatSprdPresent()) SetCellEntry(true);
  RemoveButton(output_);
  RemoveButton(next_);
  // Comes before the output page is built: closing the help runs Layout, which gives pageRect_
  // back its full height.
  HideHelp();
  RemoveButton(help_);
  AddButton(close_);
  AddButton(paste_);
  // Rebuilt on each visit, because the page is tied to the result page it was given.
  if (outputPage_) {
    if (current_ == outputPage_) current_ = nullptr;
    if (outputPage_->parent) outputPage_->parent->Remove(outputPage_, false);
    delete outputPage_;
  }
  outputPage_ = new StatWizardOutputPage(pageRect_, inputPage_, resultPage_, StatWizNoLabels(command_));
  ShowPage(outputPage_);
  AddButton(back_);
  state_ = 5;
  Layout();
}

void StatWizardWindow::SheetIcon() {
  OpenSheetBeside(this, sheetFolder_, sheetName_);
  // The result page may have been reached without a sheet and so without Output; the icon has just
  // asked for one.
  if (state_ == 4 && resultPage_) AddButton(output_);
}

int16_t StatWizardWindow::Message(UiMessage& m) {
  switch (m.type) {
    case Signal(kNextId, 8):
      if (state_ == 1) {
        GoInput();
      } else if (state_ == 2 && inputPage_ && inputPage_->HasSecondStage()) {
        // A two-stage page never calculates from state 2: the first Next moves to the second stage
        // and the following one calculates.
        inputPage_->NextStage();
        state_ = 3;
      } else if (state_ == 2 || state_ == 3) {
        Calculate();
      }
      RenewHelp();
      return 0;
    case Signal(kBackId, 8):
      Back();
      RenewHelp();
      return 0;
    case Signal(kOutputId, 8): GoOutput(); return 0;
    case Signal(kPasteId, 8):
      if (outputPage_) outputPage_->Paste();
      return 0;
    case Signal(kCloseId, 8): PostFrameClose(Frame()); return 0;
    case Signal(kHelpId, 9): ShowHelp(true); return 0;
    case Signal(kHelpId, 10): HideHelp(); return 0;
    case Signal(StatWizardTypePage::kTypeRowId, 13):
      // A signal from the type list puts the wizard back at its first step, where Next is offered
      // and Output is not.
      state_ = 1;
      RenewHelp();
      AddButton(next_);
      RemoveButton(output_);
      return 0;
    case Signal(kGraphIconId, 8):
      HideHelp();
      if (resultPage_) resultPage_->OpenGraph();
      // Asked again after the graph opens, since the sheet may no longer be in the frame.
      if (!StatSprdPresent()) RemoveButton(output_);
      return 0;
    case Signal(kSheetIconId, 8): SheetIcon(); return 0;
    case kStatPageHelpChanged:
      // A page that is not showing must not replace the visible help; its message goes on to the
      // base class.
      if (m.source && m.source == current_) {
        RenewHelp();
        return 0;
      }
      break;
    case kUiMsgFocusGained: {
      const int16_t r = AppWindow::Message(m);
      // The sheet may have come or gone while another window had the focus. States 2, 3 and 5 are
      // those in which GoInput, Back and GoOutput turn cell entry on.
      if (StatSprdPresent()) {
        if (state_ == 2 || state_ == 3 || state_ == 5) SetCellEntry(true);
      } else {
        SetCellEntry(false);
        if (state_ == 4) RemoveButton(output_);
      }
      return r;
    }
    case 23:
      // Fits the window to its parent again; through Resize this can also close the help.
      if (parent) Resize(parent->clientRect);
      return 0;
    default: break;
  }
  return AppWindow::Message(m);
}
