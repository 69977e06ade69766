// The statistics calculation view (window 241) and the library's installer.
#include <string>

#include "apps/graph/stat_graph_plot.h"
#include "apps/main/command_dialog.h"
#include "apps/main/window_classes.h"
#include "apps/stat/app/stat_lists.h"
#include "apps/stat/app/stat_result_codes.h"
#include "apps/stat/app/stat_sheet_host.h"
#include "apps/stat/app/stat_system_vars.h"
#include "apps/stat/app/wizard/stat_wizard_pages.h"
#include "apps/stat/app/wizard/stat_wizard_result.h"
#include "apps/stat/app/wizard/stat_wizard_rows.h"
#include "apps/stat/app/wizard/stat_wizard_window.h"
#include "numtext/number_text.h"
#include "program/prg_stat_services.h"
#include "storage/messages.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "ui/object_manager.h"
#include "ui/tool_bar.h"
#include "ui/ui_controls.h"

namespace {

// A value of 1 selects kind 14 (y=a+b·x); any other value selects kind 3 (y=a·x+b).
constexpr int kStupFlagLinearForm = 51;
constexpr int kNothingChecked = 49;
constexpr uint16_t kButtonStyle = 0x8080;
constexpr uint16_t kResidualCode = 0xE463;

// Packs a control id and a signal number into one message type, 16 to an id, so n must stay below
// 16 or it runs into the next id. Being constexpr, it can serve as a case label in Message.
constexpr uint16_t Signal(int id, int n) { return static_cast<uint16_t>(kUiMsgSignalBase + id * 16 + n); }

UiRect Rect(int l, int t, int r, int b) {
  return UiRect::Of(static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r),
                    static_cast<int16_t>(b));
}

// Bit 8 of the mask goes with signal 8, which Message handles for the buttons. The position is
// only a placeholder until Resize aligns the button.
UiObject* MakeButton(int message, uint16_t id) {
  auto* b = new UiPrompt(0, 0, MsgGetText(message), id, kButtonStyle);
  b->signalMask |= 1 << 8;
  return b;
}

UiTextButton* Text(int x, int y, const char* text) {
  auto* t = new UiTextButton(x, y, text ? text : "", 0, 0x6041);
  t->RemoveStatus(kUiCanFocus);
  return t;
}

// The two linear forms, between which the results page offers a choice and Message switches.
bool IsRegressionForm(int kind) { return kind == 3 || kind == 14; }

}  // namespace

// Builds both pages at once but attaches only the results page; the output page waits without a
// parent until ShowResultsPage swaps them. Any nonzero output mode counts as 1 and adds the band
// of buttons, Back and Link.
StatCalcView::StatCalcView(const UiRect& rect, AppFrame* frame, int outputMode)
    : AppWindow(rect, nullptr, nullptr, frame), outputMode_(outputMode ? 1 : 0),
      kind_(StupGetFlag(kStupFlagLinearForm) == 1 ? 14 : 3) {
  type = kNumber;
  resultsPage_ = new UiWindow(clientRect, outputMode_ ? 2 : 1);
  resultsPage_->SetScrollMode(kUiScrollVerticalAuto);
  AddToEnd(resultsPage_, false);
  outputPage_ = new UiWindow(clientRect, 2);
  const int L = outputPage_->clientRect.left, T = outputPage_->clientRect.top;
  outputPage_->AddToEnd(Text(L + 5, T + 5, MsgGetText(2247)), false);
  // Shared by the addRow calls: each search for a free column goes on after the one found before,
  // so the rows are offered different columns although nothing has been pasted yet.
  int start = 0;
  int y = T + 14;
  auto addRow = [&](uint16_t id, int message, bool on, UiCheckBox** box) {
    // The box has no text of its own (the row's label says what it is): as wide as its
    // picture, not the toolkit's four pixels of an empty text, which cut the picture to a tick.
    const UiBitmap* picture = UiCheckBoxImage(false, true);
    auto* check = new UiCheckBox(Rect(L + 5, y, L + 5 + picture->width - 1, y + picture->height + 3), "", id,
                                 static_cast<uint16_t>(0x8000 | (on ? kUiCtlPressed : 0)));
    // Bits 9 and 10 go with the signals for checked and unchecked that Message turns into
    // labelsOn_, resultsOn_ and residualsOn_.
    check->signalMask |= (1 << 9) | (1 << 10);
    outputPage_->AddToEnd(check, false);
    if (box) *box = check;
    // Without output mode the target fields start empty.
    const std::string target = outputMode_ ? StatSprdNextFreeColumn(&start) : "";
    auto* row = new StatEntryRow(L + 82, y, 68, MsgGetText(message), target.c_str(),
                                 static_cast<uint16_t>(id + 10), false, false, L + 15);
    row->AttachTo(outputPage_);
    y = row->ControlRect().bottom + 1 + 3;
    return row;
  };
  // The pressed state given here has to agree with the starting values of labelsOn_, resultsOn_
  // and residualsOn_, because Message changes those only when a box signals.
  labelsRow_ = addRow(kLabelsId, 227, true, nullptr);
  resultsRow_ = addRow(kResultsId, 2245, true, nullptr);
  residualsRow_ = addRow(kResidualsId, 2246, false, &residualsBox_);
  outputPage_->AddToEnd(MakeButton(46, kPasteId), false);
  outputPage_->AddToEnd(MakeButton(105, kCloseId), false);
  if (outputMode_) {
    // Output>>, Close and Link lie in the band below the results page, which is shorter by
    // it: children of the page there would be clipped away. They go with the page.
    outputButton_ = MakeButton(2248, kOutputId);
    resultsClose_ = MakeButton(105, kCloseId);
    AddToEnd(outputButton_, false);
    AddToEnd(resultsClose_, false);
    back_ = MakeButton(1990, kBackId);
    outputPage_->AddToEnd(back_, false);
    link_ = new UiCheckBox(0, 0, MsgGetText(2249), kLinkId, 0x8000);
    link_->signalMask |= (1 << 9) | (1 << 10);
    // Compared with 1 and not tested for nonzero, since StatSprdGetLink answers 2 when there is no
    // sheet.
    linkOn_ = StatSprdGetLink() == 1 ? 1 : 0;
    if (linkOn_) link_->style |= kUiCtlPressed;
    AddToEnd(link_, false);
  }
  if (StatWizSheet()) {
    StatSheetHost* sheet = StatWizSheet();
    sheetFolder_ = sheet->SheetFolder();
    sheetName_ = sheet->SheetName();
  }
  page_ = new StatResultPage();
  page_->SetHost(this);
  // Comes last because Resize aligns the controls made above and sets line_, where the first
  // result line goes.
  Resize(rect);
}

StatCalcView::~StatCalcView() {
  // The controls a test result or the output page took away are nobody's children any more.
  for (UiObject* loose : {static_cast<UiObject*>(link_), static_cast<UiObject*>(residualsBox_), outputButton_,
                          resultsClose_})
    if (loose && !loose->parent) delete loose;
  // Each page is taken from its parent before it is deleted below, so the parent doesn't keep a
  // pointer to a deleted child.
  if (outputPage_ && outputPage_->parent) outputPage_->parent->Remove(outputPage_, false);
  if (resultsPage_ && resultsPage_->parent) resultsPage_->parent->Remove(resultsPage_, false);
  // The rows go before outputPage_, to which they were attached.
  delete labelsRow_;
  delete resultsRow_;
  delete residualsRow_;
  delete outputPage_;
  delete resultsPage_;
  delete page_;
}

// Looks through the direct children of both pages and of the view, so a control on the page now
// hidden counts as well, while one removed from its parent doesn't.
bool StatCalcView::Shows(uint16_t id) const {
  for (const UiObject* w : {static_cast<const UiObject*>(resultsPage_), static_cast<const UiObject*>(outputPage_),
                            static_cast<const UiObject*>(this)})
    for (UiObject* c = w->firstChild; c; c = c->next)
      if (c->id == id) return true;
  return false;
}

// Swaps the pages and takes the band along. Call it only for a change of page, since the page
// coming in is added without a check that it is already a child.
void StatCalcView::ShowResultsPage(bool results) {
  UiObject* const band[] = {outputButton_, resultsClose_, link_};
  if (results) {
    if (outputPage_->parent == this) Remove(outputPage_, false);
    AddToEnd(resultsPage_, false);
    // Link stays away once a test result removed it.
    for (UiObject* c : band)
      if (c && !c->parent && (c != link_ || linkKept_)) AddToEnd(c, false);
  } else {
    if (resultsPage_->parent == this) Remove(resultsPage_, false);
    // Removed but not deleted: the members still point to these controls, and the destructor frees
    // those left without a parent.
    for (UiObject* c : band)
      if (c && c->parent == this) Remove(c, false);
    AddToEnd(outputPage_, false);
  }
}

void StatCalcView::Resize(const UiRect& rect) {
  AppWindow::Resize(rect);
  UiRect inner = clientRect;
  inner.right = static_cast<int16_t>(inner.right - 1);
  if (outputMode_) {
    outputPage_->Resize(inner);
    // Paste and Close of this page have no members of their own, so the buttons are found by id.
    for (UiObject* c = outputPage_->firstChild; c; c = c->next) {
      if (c->id == kPasteId) StatUiAlign(c, outputPage_->clientRect, 14, 3, 2);
      if (c->id == kCloseId) StatUiAlign(c, outputPage_->clientRect, 15, 3, 2);
      if (c->id == kBackId) StatUiAlign(c, outputPage_->clientRect, 13, 3, 2);
    }
  } else {
    outputPage_->Resize(inner);
  }
  UiRect results = inner;
  if (outputMode_) {
    // Leaves 17 pixels below the results page for the band.
    results.bottom = static_cast<int16_t>(results.bottom - 17);
    UiRect band = inner;
    StatUiAlign(outputButton_, band, 13, 3, 2);
    StatUiAlign(resultsClose_, band, 15, 3, 2);
    StatUiAlign(link_, band, 14, 3, 2);
    if (link_ && outputButton_) {
      // Pushes Link right when it would touch the Output button. With the button's right edge at
      // 60 and Link's left at 55 the offset is 7, so Link starts at 62; a gap already wide enough
      // gives no move.
      const int offset = outputButton_->realRect.right - link_->realRect.left + 2;
      if (offset > 0) link_->MoveBy(offset, 0);
    }
  }
  resultsPage_->Resize(results);
  line_ = resultsPage_->clientRect.top + 5;
}

ToolBar* StatCalcView::CreateToolBar() {
  if (!Frame()) return nullptr;
  return new AppToolBar(Frame()->ToolAreaRect());
}

// line_ is the top of the next free line; each line added moves it down by its own height and a
// gap of 3.
void StatCalcView::AddTextLine(const char* text) {
  UiTextButton* t = Text(resultsPage_->clientRect.left + 3, line_, text);
  resultsPage_->AddToEnd(t, false);
  line_ += t->realRect.Height() + 3;
}

// For the two linear forms a drop-down list takes the place of the subtitle, so the user can
// change the form from the results.
void StatCalcView::ResultFrame(int, int, const char* title, const char* subtitle) {
  AddTextLine(title);
  if (IsRegressionForm(kind_)) {
    const int L = resultsPage_->clientRect.left;
    auto* form = new UiDropDownList(Rect(L + 3, line_, L + 63, line_ + 30), kFormId, 2);
    // 0x2000 is bit 13, matching the signal 13 that Message handles for kFormId.
    form->signalMask |= 0x2000;
    // A hex escape takes in as many hex digits as follow it; here the x after \x92 ends it. A
    // letter from a to f or a digit in that place would be swallowed.
    form->AddToEnd(new UiTextButton(0, 0, "y=a\xEE\x92x+b", 1, 0xA041), false);
    form->AddToEnd(new UiTextButton(0, 0, "y=a+b\xEE\x92x", 2, 0xA041), false);
    // Item 1 goes with kind 14 and item 0 with kind 3, the pairing Message relies on to tell
    // whether the choice changed.
    form->SelectIndex(StupGetFlag(kStupFlagLinearForm) == 1 ? 1 : 0);
    StatFoldList(form, 30);
    resultsPage_->AddToEnd(form, false);
    // The list is folded, so the next line is placed 14 pixels down and not below its full height
    // of 30.
    line_ += 11 + 3;
  } else {
    AddTextLine(subtitle);
  }
}

void StatCalcView::ResultLine(const char* label, const char* text, bool, int relation) {
  const int L = resultsPage_->clientRect.left;
  static const char* const kSigns[] = {"=", "\xEE\x11", ">", "<", ""};
  // A relation outside 0 to 4 falls back to the empty sign.
  const char* sign = kSigns[relation >= 0 && relation <= 4 ? relation : 4];
  UiTextButton* s = Text(L, line_, sign);
  // A text's width is known only once it is made, so the sign is created at the left and then
  // moved to end at L + 65. The label is moved next, to end just left of the sign, and the value
  // starts at L + 65.
  s->MoveBy(L + 65 - s->realRect.right, 0);
  UiTextButton* l = Text(L, line_, label);
  l->MoveBy(s->realRect.left - 1 - l->realRect.right, 0);
  UiTextButton* v = Text(L + 65, line_, text);
  // Every line is made anew with the page (Rebuild), which is drawn whole: no blanks under a
  // value to clear an older one, which reached under the page's scroll bar.
  for (UiTextButton* t : {s, l, v}) resultsPage_->AddToEnd(t, false);
  line_ += v->realRect.Height() + 3;
  if (!values_.empty()) values_ += ",";
  // Writing Undefined for a missing value keeps values_ at one entry for each line, parallel to
  // labels_, and makes sure it isn't empty when the next line decides on its comma.
  values_ += text && *text ? text : "Undefined";
  if (!labels_.empty()) labels_ += ",";
  labels_ += std::string("\"") + (label ? label : "") + "\"";
}

void StatCalcView::Rebuild(const StatCalcParams& params) {
  for (UiObject* c = resultsPage_->firstChild; c;) {
    // Taken before the child is destroyed, as its link can't be read afterwards.
    UiObject* next = c->next;
    const bool keep = c == resultsPage_->VBar() || c == resultsPage_->HBar();
    if (!keep) resultsPage_->DestroyChild(c, false);
    c = next;
  }
  // ResultLine appends to both texts, so old entries left here would be pasted again ahead of the
  // new ones.
  values_.clear();
  labels_.clear();
  line_ = resultsPage_->clientRect.top + 5;
  delete page_;
  page_ = new StatResultPage();
  page_->SetHost(this);
  page_->ShowParams(0, 0, params, false);
  // An empty line after the last result extends the content, so the scroll range worked out next
  // includes the space below it.
  auto* low = Text(resultsPage_->clientRect.left, line_, "");
  resultsPage_->AddToEnd(low, false);
  resultsPage_->CheckScrollBars();
  PostRedraw();
}

void StatCalcView::SetCalcKind(const StatCalcParams& params, int argument) {
  // Set before Rebuild, because ResultFrame reads kind_ to choose between the form list and the
  // subtitle. The copy is what Message refills the page from when the form is switched.
  kind_ = params.kind;
  copy_ = params;
  if (kind_ >= 100 && outputMode_ && link_) {
    // Keeps ShowResultsPage from adding Link again. The box itself stays allocated for the
    // destructor.
    linkKept_ = false;
    if (link_->parent) link_->parent->Remove(link_, false);
  }
  // These kinds lose the residuals row, and nothing here puts it back for a later kind.
  if (kind_ >= 100 || kind_ == 1 || kind_ == 2) {
    if (residualsBox_ && residualsBox_->parent) residualsBox_->parent->Remove(residualsBox_, false);
    if (residualsRow_) residualsRow_->DetachFrom(outputPage_);
  }
  (void)argument;
  Rebuild(params);
}

// Changes only the flag and the box's look; the sheet isn't told, unlike when the user clicks the
// box.
void StatCalcView::SetLinkShown(int on) {
  linkOn_ = on ? 1 : 0;
  if (!link_) return;
  if (on)
    link_->style |= kUiCtlPressed;
  else
    link_->style &= static_cast<uint16_t>(~kUiCtlPressed);
}

// Pastes labels, results and residuals in that order and stops at the first failure, so what was
// pasted before stays in the sheet. Returns 0 when done, 1 for a failed paste and 49 when nothing
// is checked.
int StatCalcView::Paste() {
  if (!labelsOn_ && !resultsOn_ && !residualsOn_) {
    SysShowError(kNothingChecked, 0);
    return kNothingChecked;
  }
  if (labelsOn_ && StatSprdPaste("{" + labels_ + "}", labelsRow_->GetText())) return 1;
  if (resultsOn_ && StatSprdPaste("{" + values_ + "}", resultsRow_->GetText())) return 1;
  if (residualsOn_) {
    const int n = StaListLength("system", "\xE4\x63");
    (void)kResidualCode;
    if (n <= 0) return 0;
    std::string text = "{";
    for (int m = 1; m <= n; ++m) {
      DecimalNumber x{};
      // List elements count from 1. A failed read ends the text before its comma is added, so the
      // shorter list is still well formed.
      if (StaListReadReal("system", "\xE4\x63", m, &x) != 0) break;
      char buffer[kNumTextDigitsSize] = {};
      BcdToTextStandard(&x, buffer);
      if (m > 1) text += ",";
      text += buffer;
    }
    text += "}";
    return StatSprdPaste(text, residualsRow_->GetText());
  }
  return 0;
}

int16_t StatCalcView::Message(UiMessage& m) {
  switch (m.type) {
    case Signal(kPasteId, 8): Paste(); return 0;
    case Signal(kOutputId, 8):
      ShowResultsPage(false);
      if (StatSheetHost* sheet = StatWizSheet()) sheet->SetCellEntryLayout(true);
      PostRedraw();
      return 0;
    case Signal(kBackId, 8):
      ShowResultsPage(true);
      if (StatSheetHost* sheet = StatWizSheet()) sheet->SetCellEntryLayout(false);
      PostRedraw();
      return 0;
    // Only code 27 with none of the three low flag bits set closes the view; other commands go on
    // to the base window.
    case kUiMsgCommand:
      // Escape leaves the results as their Close button does.
      if (m.CommandCode() != 27 || (m.CommandFlags() & 0x07)) break;
      [[fallthrough]];
    case Signal(kCloseId, 8):
      if (Frame()) {
        UiMessage close;
        close.type = kFrameCloseCommand;
        close.target = Frame();
        // The close is queued for the frame instead of done here, so the view isn't destroyed
        // while it is still handling this message.
        if (MessageQueue* q = UiGetMessageQueue()) q->Push(close);
      }
      return 0;
    case Signal(kLabelsId, 9): labelsOn_ = 1; return 0;
    case Signal(kLabelsId, 10): labelsOn_ = 0; return 0;
    case Signal(kResultsId, 9): resultsOn_ = 1; return 0;
    case Signal(kResultsId, 10): resultsOn_ = 0; return 0;
    case Signal(kResidualsId, 9): residualsOn_ = 1; return 0;
    case Signal(kResidualsId, 10): residualsOn_ = 0; return 0;
    case Signal(kLinkId, 9):
    case Signal(kLinkId, 10):
      linkOn_ = m.type == Signal(kLinkId, 9) ? 1 : 0;
      StatSprdSetLink(linkOn_);
      return 0;
    case Signal(kFormId, 13): {
      auto* form = dynamic_cast<UiDropDownList*>(resultsPage_->Find(kFormId, false));
      const int item = form ? form->CurrentIndex() : 0;
      // Acts only when the chosen item differs from the form shown, so picking the current one
      // again changes nothing.
      if ((kind_ == 3 && item == 1) || (kind_ == 14 && item == 0)) {
        const int to = kind_ == 3 ? 14 : 3;
        StatCalcWrite(static_cast<uint32_t>(to), 0);
        // Set before SetCalcKind, because the new page's list selects its item from this flag.
        StupSetFlag(kStupFlagLinearForm, to == 14 ? 1 : 0);
        // Refilled from the copy of the values shown: the coefficients' variables hold them
        // under the names of the form left, so loaded again as the new form they gave its a
        // the old a (y=a+b·x with the slope as a), and the page stored them back so.
        StatCalcParams params = copy_;
        params.kind = static_cast<int16_t>(to);
        // Rebuild destroys the list that sent this signal, so form must not be used after this
        // call.
        SetCalcKind(params, 0);
      }
      return 0;
    }
    case Signal(StatWizardWindow::kSheetIconId, 8):
      if (!StatSprdPresent()) SetLinkShown(0);
      AppOpenWindowThroughHook(228, 0, 1);
      return 0;
    case Signal(kToolIconId, 8):
      if (StatSheetHost* sheet = StatWizSheet()) sheet->PostToolSignal();
      // Breaks rather than returns, so the base window gets the message too.
      break;
    case kStatPageHelpChanged:
      if (outputMode_) SetLinkShown(StatSprdGetLink() == 1);
      break;
    default: break;
  }
  return AppWindow::Message(m);
}

// ---------------------------------------------------------------------------
// The installer

namespace {

AppWindow* WizardMaker(const UiRect& rect, AppFrame* frame, int32_t mode, AppWindow*) {
  // A mode outside 0 to 3 opens the wizard in mode 0.
  return new StatWizardWindow(rect, frame, mode >= 0 && mode <= 3 ? mode : 0);
}

AppWindow* ViewMaker(const UiRect& rect, AppFrame* frame, int32_t mode, AppWindow* active) {
  auto* view = new StatCalcView(rect, frame, mode == 1 ? 1 : 0);
  // The results take the pane beside the window that asked for them. The window they push out
  // (the sheet beside its chart) waits as their owner and takes the pane back when they close:
  // released there, the sheet would be gone, and its chart cut off from its cells.
  if (AppWindow* beside = frame ? frame->OtherPane(active) : nullptr) view->SetOwner(beside);
  return view;
}

const char* ArgText(uint16_t command, int index, bool help) { return StatParamEntryText(command, index, help); }

}  // namespace

// Reuses the open view if there is one and otherwise opens it. With null params the window is
// still opened but not refilled.
void StatWindowSetCalcKindOpen(StatCalcParams* params, int argument) {
  AppFrame* frame = CurrentAppFrame();
  auto* view = frame ? dynamic_cast<StatCalcView*>(frame->FindWindowByNumber(StatCalcView::kNumber)) : nullptr;
  if (!view) view = dynamic_cast<StatCalcView*>(AppOpenWindowThroughHook(3208, 0, 1));
  if (view && params) view->SetCalcKind(*params, argument);
}

void StatWizardInstall() {
  AppRegisterWindowClass(StatWizardWindow::kNumber, WizardMaker);
  AppRegisterWindowClass(StatCalcView::kNumber, ViewMaker);
  SetStaDistArgTextHook(ArgText);
  // The current hooks are fetched, one member is replaced and the set is written back, so hooks
  // installed by others survive.
  PrgStatHooks hooks = PrgGetStatHooks();
  hooks.windowSetCalcKind = [](int command) {
    StatCalcParams params;
    // This hook gets no values from its caller, so it loads them itself, unlike
    // StatWindowSetCalcKindOpen.
    params.Load();
    AppFrame* frame = CurrentAppFrame();
    auto* view = frame ? dynamic_cast<StatCalcView*>(frame->FindWindowByNumber(StatCalcView::kNumber)) : nullptr;
    if (!view) view = dynamic_cast<StatCalcView*>(AppOpenWindowThroughHook(command, 0, 1));
    if (view) view->SetCalcKind(params, 0);
  };
  PrgSetStatHooks(hooks);
  // The set handed back by this call is extended and installed again below; in between, the empty
  // one is in place.
  StatGraphServices services = StatSetGraphServices(StatGraphServices{});
  services.windowSetCalcKind = StatWindowSetCalcKindOpen;
  StatSetGraphServices(services);
}
