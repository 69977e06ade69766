// Main's history window: the line model and the evaluation of its entries.
#include "apps/main/history_window.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "apps/main/app_manager.h"
#include "apps/main/interactive_menu.h"
#include "apps/main/main_globals.h"
#include "apps/main/status_panel.h"
#include "cas/applayer/action_menu.h"
#include "cas/applayer/basen.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_settings.h"
#include "cas/core/expr_handle.h"
#include "cas/core/variables.h"
#include "math2d/edit/clip_item.h"
#include "math2d/edit/math_edit_control.h"
#include "math2d/edit/math_engine_services.h"
#include "math2d/edit/math_entry_box.h"
#include "math2d/edit/math_entry_forms.h"
#include "math2d/nodes/text_node.h"
#include "storage/mcs_variable.h"
#include "storage/messages.h"
#include "storage/sys_services.h"
#include "ui/mb_string.h"
#include "ui/object_manager.h"
#include "ui/ui_message.h"
#include "ui/ui_screen.h"

namespace {

constexpr char kDefaultFolder[] = "@APLWORK";
constexpr char kDefaultName[] = "History";
constexpr uint8_t kFieldType = 88;
constexpr int kCodeMemory = 4;
constexpr uint16_t kMsgLayout = 23;
constexpr uint16_t kMsgResized = 3848;
constexpr uint16_t kMsgUnsaved = 3850;
constexpr uint16_t kMsgFocusMoved = 3855;
constexpr uint16_t kMsgNotice = 3841;
constexpr uint16_t kKeyUp = 606;
constexpr uint16_t kKeyDown = 607;
constexpr uint16_t kMsgDragRequest = 3854;
constexpr uint16_t kScrollLayout = 1;
constexpr uint8_t kScrollAsNeeded = 10;

// Turns a command number into the message type that Message switches on: 2201 becomes 2201 * 16 +
// 136 = 35352.
constexpr uint16_t Command(uint16_t c) { return static_cast<uint16_t>(c * 16 + 136); }

NodeRef ErrorTextNode(int code) {
  char buffer[kCasErrorTextSize] = {};
  CasErrorText(buffer, sizeof buffer, code);
  buffer[sizeof buffer - 1] = '\0';
  return NodeRef(new TextNode(MbString(buffer)));
}

// The number-base button's position of a marker: 4, 5, 6, 7 at 3, 1, 2, 4; others at 0.
int BasePosition(uint8_t marker) {
  switch (marker) {
    case 4: return 3;
    case 5: return 1;
    case 6: return 2;
    case 7: return 4;
    default: return 0;
  }
}

NodeRef EmptyTextNode() { return NodeRef(new TextNode(MbString(""))); }

// A node can exist and still show nothing, so its linear text is tested as well as the pointer.
bool IsEmptyNode(const NodeRef& node) {
  if (!node.Raw()) return true;
  return node->ToLinearText(nullptr).IsEmpty();
}

// The focused object, when it is an edit field.
UiObject* FocusedField() {
  ObjectManager* manager = UiGetObjectManager();
  UiObject* focused = manager ? manager->CurrentInputTarget() : nullptr;
  return focused && focused->type == kFieldType ? focused : nullptr;
}

// What the field that holds the focus offers to be dragged away (null when it is not dragging
// anything); the caller owns it.
std::unique_ptr<ClipItem> RequestDragItem(UiObject* source, UiObject* requester) {
  // The field writes its answer through the address carried in the message, so item must outlive
  // the call; it stays null if nothing is offered.
  ClipItem* item = nullptr;
  UiMessage request;
  request.type = kMsgDragRequest;
  request.target = source;
  request.source = requester;
  request.SetPointer(&item);
  source->Message(request);
  return std::unique_ptr<ClipItem>(item);
}

// A line passes the up key on to the line above it when its field takes no editing: there is
// nothing there to work on, and the entry above is what the user is after.
bool SkippedByKeyUp(const MathEntryBox* line) {
  const MathEditControl* field = HistoryWindow::FieldOf(line);
  return field && !field->IsEditable();
}

}  // namespace

int MainNumberBase() { return AppMainState().mainNumberBase; }
void MainSetNumberBase(int base) { AppMainState().mainNumberBase = base; }
// The saved mark and the number base live in the application's state, not in the window, so they
// outlast a window.
uint8_t HistorySaved() { return AppMainState().historySaved; }
void HistorySetSaved(uint8_t saved) { AppMainState().historySaved = saved; }

// Inverse of HistoryBaseOfMarker: base 16 gives marker 7, and 7 gives 16 again. An unknown value
// becomes 0, no base, in both directions.
uint8_t HistoryMarkerOfBase(int base) {
  switch (base) {
    case 2: return 5;
    case 8: return 6;
    case 10: return 4;
    case 16: return 7;
    default: return 0;
  }
}

int HistoryBaseOfMarker(uint8_t marker) {
  switch (marker) {
    case 4: return 10;
    case 5: return 2;
    case 6: return 8;
    case 7: return 16;
    default: return 0;
  }
}

// --- construction ----------------------------------------------------------------------------

HistoryWindow::HistoryWindow(const UiRect& rect, AppFrame* frame, const char* folder, const char* name)
    : AppWindow(rect, nullptr, nullptr, frame),
      folder_(folder && *folder ? folder : kDefaultFolder),
      name_(name && *name ? name : kDefaultName) {
  type = kNumber;
  const char* first = UiGetFirstString();
  const char* second = UiGetSecondString();
  // A waiting pair of strings overrides the folder and name. It is cleared at once so that the
  // next window does not take it too.
  if (first && second) {
    folder_ = first;
    name_ = second;
    UiSetStringPair(nullptr, nullptr);
  }
  SetScrollMode(kScrollLayout);
  // The window must not start without a line: an absent or empty history gets one empty entry.
  // Lines left by a load that broke off are kept and are laid out by the Resize below.
  if (LoadHistory() && lineCount_ > 0)
    Relayout();
  else if (lineCount_ == 0)
    AddLine(EmptyTextNode(), kExpressionLine, 0);
  HistoryWindow::Resize(realRect);
  if (UiScreen* s = UiGetScreen()) s->Invalidate(realRect);
  // A new window starts as unsaved, so that closing it stores the lines.
  HistorySetSaved(0);
}

HistoryWindow::~HistoryWindow() {
  // The store has to come first, as it reads the lines that are dropped below. The list holds
  // plain pointers, so clearing it destroys no box.
  StoreIfUnsaved();
  destroying_ = true;
  lines_.clear();
  lineCount_ = 0;
}

AppWindow* HistoryWindowMaker(const UiRect& rect, AppFrame* frame, int32_t, AppWindow*) {
  return new HistoryWindow(rect, frame);
}

// SaveHistory sets the mark after a successful store, so a failed one is tried again at the next
// request.
void HistoryWindow::StoreIfUnsaved() {
  if (!HistorySaved()) SaveHistory(false);
}

// --- lines -----------------------------------------------------------------------------------

int HistoryWindow::LineKind(const MathEntryBox* line) { return line ? line->Alignment() : kExpressionLine; }

MathEditControl* HistoryWindow::FieldOf(const MathEntryBox* line) { return line ? line->GetControl() : nullptr; }

std::string HistoryWindow::LineText(const MathEntryBox* line) {
  MbString text;
  MathEditControlGetText(FieldOf(line), &text);
  const MbString stripped = StripSelectWrappers(text);
  return std::string(stripped.Text(), static_cast<size_t>(stripped.ByteLength()));
}

// Places a new line one pixel below the lowest one: with the lowest bottom at 40 it runs from 41
// to 55. Without lines it starts at the client top. The height is provisional; AddLine fits the
// box later.
UiRect HistoryWindow::NewLineRect() const {
  int bottom = clientRect.top - 1;
  for (const MathEntryBox* line : lines_) bottom = std::max<int>(bottom, line->realRect.bottom);
  UiRect r = clientRect;
  r.top = static_cast<int16_t>(bottom + 1);
  r.bottom = static_cast<int16_t>(r.top + 14);
  r.right = static_cast<int16_t>(clientRect.right - 1);
  return r;
}

void HistoryWindow::PutExpression(MathEntryBox* line, const NodeRef& expression) {
  MathEditControl* field = FieldOf(line);
  if (!field) return;
  // A copy is handed over because the expression may still belong to another field, as when an
  // empty entry repeats an earlier one.
  NodeRef shown = expression.Raw() ? NodeRef(expression->Clone()) : EmptyTextNode();
  if (!field->SetExpression(shown, false)) {
    // When the field refuses the expression, the error's text takes its place, so the line is not
    // left with stale contents. The message is shown just for a visible window, which keeps
    // loading quiet.
    if (status & kUiVisible) CasShowErrorMessage(kCodeMemory);
    field->SetExpression(ErrorTextNode(kCodeMemory), true);
  }
}

// Appends at the end of the list, wherever the focus is, and makes the new line current. The
// caller redisplays.
MathEntryBox* HistoryWindow::AddLine(const NodeRef& expression, int kind, uint8_t marker) {
  auto* line = new MathEntryBox(NewLineRect(), kind == kResultLine ? kResultLine : kExpressionLine, kLineId, 0,
                                false, kLineLimit, kLineLimit);
  line->id = static_cast<uint16_t>(kLineId);
  if (MathEditControl* field = FieldOf(line)) {
    field->id = static_cast<uint16_t>(kLineId);
    // EXE in a line reaches the window as signal 8 of the field: command 2201.
    field->signalMask |= 0x100;
    // A result takes no editing; this is what makes the up key pass over it.
    if (kind == kResultLine) field->SetEditableDisplay(false);
  }
  line->evalMode = marker;
  PutExpression(line, expression);
  // Fitted after the expression is in, since NewLineRect places the next line by this one's
  // bottom.
  line->FitControl();
  Add(line, false);
  lines_.push_back(line);
  ++lineCount_;
  // Must follow the push into lines_, or the current position is not updated.
  SetCurrentLine(line);
  return line;
}

// Keeps the list and the count in step with the children. RemoveLine leaves the bookkeeping to
// this method, and DestroyAllLines needs it to reach an empty list.
void HistoryWindow::OnChildRemoving(UiObject* child) {
  auto it = std::find(lines_.begin(), lines_.end(), child);
  if (it != lines_.end()) {
    lines_.erase(it);
    --lineCount_;
  }
  AppWindow::OnChildRemoving(child);
}

void HistoryWindow::RemoveLine(MathEntryBox* line) {
  if (!line) return;
  // OnChildRemoving takes it out of the list and the count.
  DestroyChild(line, false);
}

void HistoryWindow::DestroyAllLines() {
  while (!lines_.empty()) RemoveLine(lines_.back());
  lineCount_ = 0;
}

// Accepts the line itself, its field or an object inside the line. A null field gives null.
MathEntryBox* HistoryWindow::FindLineOfField(const UiObject* field) const {
  for (MathEntryBox* line : lines_)
    if (field && (line == field || FieldOf(line) == field || line->IsAncestorOf(field))) return line;
  return nullptr;
}

// Prefers the field that holds the focus and falls back on the window's own focus child. It also
// sets currentIndex_, counted from 1 and 0 for no line; some callers use it just for that.
MathEntryBox* HistoryWindow::CurrentLine() {
  MathEntryBox* line = FindLineOfField(FocusedField());
  if (!line) line = FindLineOfField(FocusChild());
  currentIndex_ = 0;
  for (size_t i = 0; i < lines_.size(); ++i)
    if (lines_[i] == line) currentIndex_ = static_cast<int32_t>(i + 1);
  return line;
}

// A hidden window merely notes the field as its focus target; the real focus and the scrolling
// wait for it to be visible.
void HistoryWindow::SetCurrentLine(MathEntryBox* line) {
  if (!line) return;
  if (MathEditControl* field = FieldOf(line)) {
    SetFocusTarget(field);
    if (status & kUiVisible) UiSetFocus(field);
  }
  for (size_t i = 0; i < lines_.size(); ++i)
    if (lines_[i] == line) currentIndex_ = static_cast<int32_t>(i + 1);
  if (status & kUiVisible) ScrollToShow(line->realRect);
}

// Null for the first line, for null and for a line no longer in the list, so calls can be chained.
MathEntryBox* HistoryWindow::PreviousLine(MathEntryBox* line) const {
  auto it = std::find(lines_.begin(), lines_.end(), line);
  if (it == lines_.end() || it == lines_.begin()) return nullptr;
  return *(it - 1);
}

MathEntryBox* HistoryWindow::NextLine(MathEntryBox* line) const {
  auto it = std::find(lines_.begin(), lines_.end(), line);
  if (it == lines_.end() || it + 1 == lines_.end()) return nullptr;
  return *(it + 1);
}

// Finds the last line that starts at or above the point. With tops at 0, 20 and 40, y = 35 gives
// the second line and y = 200 the third; a point above the first line gives null.
MathEntryBox* HistoryWindow::LineAtPoint(UiPoint point) const {
  MathEntryBox* found = nullptr;
  for (MathEntryBox* line : lines_)
    if (line->realRect.top <= point.y) found = line;
  return found;
}

// Stacks the lines one pixel apart at the client width. A change of the scroll bars can alter that
// width and so the heights, hence the repetition; three rounds at most keep it from going on
// without end.
void HistoryWindow::Relayout() {
  for (int round = 0; round < 3; ++round) {
    bool moved = false;
    int top = clientRect.top + 1;
    // A scrolled window has its first line above the client area, and that offset is kept: with
    // client top 0, a first line at -30 stays there, while one at 12 moves up to 1.
    if (!lines_.empty()) top = std::min<int>(lines_.front()->realRect.top, top);
    for (MathEntryBox* line : lines_) {
      UiRect r = line->realRect;
      const int height = r.bottom - r.top;
      UiRect want = r;
      want.left = clientRect.left;
      want.top = static_cast<int16_t>(top);
      want.bottom = static_cast<int16_t>(top + height);
      want.right = static_cast<int16_t>(clientRect.right - 1);
      if (want.left != r.left || want.top != r.top || want.right != r.right || want.bottom != r.bottom) {
        if (UiScreen* s = UiGetScreen()) s->Invalidate(r);
        line->Resize(want);
        moved = true;
      }
      // Read back from the line after Resize, not from the wanted rectangle, so a line that
      // settles on another height still pushes the next one correctly.
      top = line->realRect.bottom + 1;
    }
    if (!moved) break;
    // Without a change of the scroll bars the positions are final, so a redraw is queued and the
    // rounds end.
    if (!CheckScrollBars()) {
      if (MessageQueue* q = UiGetMessageQueue()) {
        UiMessage m;
        m.type = kUiMsgRedraw;
        m.target = this;
        q->PushUnique(m);
      }
      break;
    }
  }
  MathEntryBox* current = CurrentLine();
  if (current && (status & kUiVisible)) ScrollToShow(current->realRect);
}

void HistoryWindow::Resize(const UiRect& rect) {
  // The as-needed mode holds just for the base class's resize; the layout mode is back before the
  // lines are placed.
  SetScrollMode(kScrollAsNeeded);
  UiWindow::Resize(rect);
  SetScrollMode(kScrollLayout);
  Relayout();
  if (UiObject* bar = VBar()) {
    UiMessage m;
    m.type = kMsgLayout;
    m.target = bar;
    bar->Message(m);
  }
}

void HistoryWindow::Redisplay() {
  Relayout();
  if (UiScreen* s = UiGetScreen()) s->Invalidate(realRect);
  UiPostRedraw(this);
}

void HistoryWindow::TrimOldest() {
  if (lines_.size() < 2) return;
  // Both pointers are taken first, because removing the first line shifts the list. The pair is
  // normally an entry and its result, so the list goes on starting with an entry.
  MathEntryBox* first = lines_[0];
  MathEntryBox* second = lines_[1];
  RemoveLine(first);
  RemoveLine(second);
}

// --- evaluation ------------------------------------------------------------------------------

bool HistoryWindow::EvaluateLine(MathEntryBox* line) {
  if (!line) return false;
  MathEditControl* field = FieldOf(line);
  if (!field) return false;
  // Taken before anything is stored, since storing can append and trim lines.
  MathEntryBox* after = NextLine(line);
  MathEntryBox* afterThat = after ? NextLine(after) : nullptr;

  // A result is not evaluated again: its text becomes Ans and the focus moves on. This carries Ans
  // from one entry to the next during ReexecuteFrom.
  if (LineKind(line) == kResultLine) {
    const std::string text = LineText(line);
    if (CasStoreAnswerText(text.c_str()) != 0) {
      SysShowError(kCodeMemory, 0);
      return false;
    }
    SetCurrentLine(after ? after : line);
    return true;
  }

  std::string text = LineText(line);
  if (text.empty()) {
    // Once something has been evaluated, an empty entry with fewer than two lines below it is just
    // made current. So the walk of ReexecuteFrom stops at the blank entry it has appended instead
    // of repeating the last command there.
    if (evaluated_ && !afterThat) {
      SetCurrentLine(after ? after : line);
      return true;
    }
    // Otherwise an empty entry repeats the entry two lines up: in entry, result, empty, the first
    // is copied into the third. Without a non-empty entry there, nothing happens.
    MathEntryBox* previousResult = PreviousLine(line);
    MathEntryBox* previousEntry = previousResult ? PreviousLine(previousResult) : nullptr;
    if (!previousEntry || LineText(previousEntry).empty()) return false;
    PutExpression(line, FieldOf(previousEntry)->GetExpression());
    text = LineText(line);
  }

  // Select wrappers left by an Interactive command are not part of the command.
  MbString raw;
  MathEditControlGetText(field, &raw);
  // The field is rewritten just when stripping changed its text.
  if (std::string(raw.Text(), static_cast<size_t>(raw.ByteLength())) != text)
    field->SetExpressionFromText(text.c_str(), true, 0);
  field->CursorToStart();
  field->HideCursor();

  NodeRef result;
  std::string resultText;
  uint8_t marker = 0;
  // Base 0 is the ordinary evaluation. Another base goes to the base calculation, and both entry
  // and result get its marker.
  const int base = UsesNumberBases() ? MainNumberBase() : 0;
  if (base == 0) {
    MbString out;
    if (!EvaluateStep(line, &out)) return false;
    resultText.assign(out.Text(), static_cast<size_t>(out.ByteLength()));
    if (!resultText.empty())
      result = MathEngine().CasEvaluateToMathNode(out, false, true, false, nullptr, nullptr);
  } else {
    marker = HistoryMarkerOfBase(base);
    line->evalMode = marker;
    char converted[kCasBaseNResultSize] = {};
    const int code = CasBaseNCalculate(text.c_str(), base, converted);
    if (code != 0) {
      SysShowError(code, 0);
      return false;
    }
    converted[sizeof converted - 1] = '\0';
    resultText = converted;
    result = NodeRef(new TextNode(MbString(converted)));
  }
  // An evaluation without a visible result ends here with the lines below untouched.
  if (resultText.empty() || IsEmptyNode(result)) return false;

  // Checked before storing, so a refusal leaves the old result and the number of lines as they
  // were.
  if (!CheckHistorySpace(static_cast<int>(text.size()), static_cast<int>(resultText.size()), after, result))
    return false;
  evaluated_ = true;
  // True means that StoreResult has already placed the focus; otherwise it goes to the line below
  // the entry.
  if (StoreResult(after, result, marker)) return true;
  if (MathEntryBox* r = NextLine(line)) SetCurrentLine(r);
  return true;
}

bool HistoryWindow::EvaluateStep(MathEntryBox* line, MbString* out) { return line->EvaluateAssisted(out, false); }

// The box may change its height here, but the lines below are not moved; the caller has to lay
// them out.
void HistoryWindow::ReplaceLineExpression(MathEntryBox* line, const NodeRef& expression, uint8_t marker) {
  if (MathEditControl* field = FieldOf(line)) field->CursorToStart();
  PutExpression(line, expression);
  line->evalMode = marker;
  line->FitControl();
}

// Overwrites a result that follows the entry, or else appends a result and a fresh entry. Returns
// true when the focus has been put on the result, false when that is left to the caller.
bool HistoryWindow::StoreResult(MathEntryBox* after, const NodeRef& expression, uint8_t marker) {
  if (after && LineKind(after) == kResultLine) {
    ReplaceLineExpression(after, expression, marker);
    // Called to bring currentIndex_ up to date. Of 5 lines, positions 4 and 5 pass the test below;
    // from 1 to 3 the user is further up in the history.
    CurrentLine();
    if (currentIndex_ >= lineCount_ - 1) {
      SetCurrentLine(after);
      Redisplay();
      return true;
    }
    return false;
  }
  AddLine(expression, kResultLine, marker);
  // Trimmed between the two additions: two lines go for two that come, so a full history keeps its
  // length and the blank entry is not at risk.
  if (lineCount_ > kMaxLines) TrimOldest();
  // The blank entry inherits the marker, so the next calculation stays in the same number base.
  AddLine(EmptyTextNode(), kExpressionLine, marker);
  Redisplay();
  return false;
}

// Evaluates the entry through its own engine call, without EvaluateLine, and marks the result with
// kMarkerDirect. On a result line it merely moves on to the next line.
void HistoryWindow::EvaluateDirect() {
  MathEntryBox* line = CurrentLine();
  if (!line) return;
  line->ResetMode();
  MathEntryBox* follower = NextLine(line);
  if (LineKind(line) == kExpressionLine) {
    const std::string text = LineText(line);
    if (!text.empty()) {
      if (MathEditControl* field = FieldOf(line)) field->CursorToStart();
      CasSetNumericModeFlag(0);
      NodeRef result = MathEngine().CasEvaluateToMathNode(MbString(text.c_str()), false, false, true, nullptr,
                                                           nullptr);
      // If the engine gives no expression, the entry's own text stands as the result.
      if (!result.Raw()) result = NodeRef(new TextNode(MbString(text.c_str())));
      MathEntryBox* after = NextLine(line);
      if (CheckHistorySpace(static_cast<int>(text.size()), static_cast<int>(text.size()), after, result)) {
        if (after && LineKind(after) == kResultLine) {
          ReplaceLineExpression(after, result, kMarkerDirect);
          CurrentLine();
          // Further up in the history the focus goes past the replaced result to the next entry;
          // near the end it stays on the result.
          if (currentIndex_ < lineCount_ - 1) follower = NextLine(after);
        } else {
          AddLine(result, kResultLine, kMarkerDirect);
          if (lineCount_ > kMaxLines) TrimOldest();
          AddLine(EmptyTextNode(), kExpressionLine, 0);
        }
      }
    }
  }
  // Trimming may have destroyed the follower, so it is looked up by address before use. It is null
  // when the entry was last, and then the focus stays on the new blank entry.
  if (follower && std::find(lines_.begin(), lines_.end(), follower) != lines_.end()) SetCurrentLine(follower);
  Redisplay();
}

// Sets Ans to the nearest result above the field's line and returns that line. With no result
// above, or no such line, Ans becomes 0 and the first line is returned and focused, so callers
// must go on with the returned line.
MathEntryBox* HistoryWindow::SetAnswerFromPrevious(const UiObject* field) {
  currentIndex_ = 1;
  MathEntryBox* found = FindLineOfField(field);
  if (found && !lines_.empty() && found != lines_.front()) {
    MathEntryBox* lastResult = nullptr;
    int index = 1;
    // For entry, result, entry with the field in the third line, index ends at 3 and lastResult is
    // the second.
    for (MathEntryBox* line : lines_) {
      if (line == found) break;
      ++index;
      if (LineKind(line) == kResultLine) lastResult = line;
    }
    if (lastResult) {
      currentIndex_ = index;
      CasStoreAnswerText(LineText(lastResult).c_str());
      return found;
    }
  }
  CasStoreAnswerText("0");
  currentIndex_ = 1;
  if (lines_.empty()) return nullptr;
  if (MathEditControl* first = FieldOf(lines_.front())) {
    SetFocusTarget(first);
    if (status & kUiVisible) UiSetFocus(first);
  }
  return lines_.front();
}

// Evaluates from the field's line down to the end, so later entries see the changed Ans. The first
// failure stops the walk, and the results below it stay as they were.
void HistoryWindow::ReexecuteFrom(const UiObject* field) {
  // Cleared so that EXE on an empty entry repeats the previous command; the first success sets it
  // again.
  evaluated_ = false;
  MathEntryBox* line = SetAnswerFromPrevious(field);
  // Evaluating may add and trim lines: walk by position, bounded by the lines there are.
  for (int step = 0; line && step <= 2 * kMaxLines + 4; ++step) {
    line->ResetMode();
    if (!EvaluateLine(line)) break;
    line = NextLine(line);
  }
  Redisplay();
  evaluated_ = true;
}

void HistoryWindow::DeleteEntry() {
  MathEntryBox* line = CurrentLine();
  if (!line) return;
  MathEntryBox* next = nullptr;
  // Entry and result go together, whichever of them is current. The neighbours are looked up
  // before a removal, since a removed line can no longer be used to find them.
  if (LineKind(line) == kResultLine) {
    next = NextLine(line);
    RemoveLine(PreviousLine(line));
    RemoveLine(line);
  } else if (MathEntryBox* result = NextLine(line); result && LineKind(result) == kResultLine) {
    next = NextLine(result);
    RemoveLine(line);
    RemoveLine(result);
  } else if (!NextLine(line)) {
    // A last entry without a result is replaced by an empty one, which also clears a half-typed
    // command.
    RemoveLine(line);
    next = AddLine(EmptyTextNode(), kExpressionLine, 0);
  } else {
    // An entry followed directly by another entry is left alone.
    return;
  }
  // Deleting the sole pair would leave no line to type in.
  if (lines_.empty()) next = AddLine(EmptyTextNode(), kExpressionLine, 0);
  if (next) SetCurrentLine(next);
  Redisplay();
  // Ans follows what remains: the last result still in the history, or 0 when there is none.
  MathEntryBox* lastResult = nullptr;
  for (MathEntryBox* l : lines_)
    if (LineKind(l) == kResultLine) lastResult = l;
  CasStoreAnswerText(lastResult ? LineText(lastResult).c_str() : "0");
}

void HistoryWindow::ClearAll() {
  DestroyAllLines();
  // The stored copy goes as well, or it could be loaded again.
  McsDeleteVariable(folder_.c_str(), name_.c_str());
  CasStoreAnswerText("0");
  lineCount_ = 0;
  AddLine(EmptyTextNode(), kExpressionLine, 0);
  Redisplay();
  if (!lines_.empty()) SetCurrentLine(lines_.front());
  windowIconPosition_ = 0;
  ShowBasePosition(0);
  // Must precede the status bar's update, which reads the base.
  MainSetNumberBase(0);
  UpdateStatusBar();
}

// --- the shell ----------------------------------------------------------------------------------

UiObject* HistoryWindow::CreateStatusLine() { return new MainStatusBar; }

void HistoryWindow::SetupStatusLine(UiObject*) { UpdateStatusBar(); }

void HistoryWindow::UpdateStatusBar() {
  auto* bar = dynamic_cast<MainStatusBar*>(StatusLine());
  if (!bar) return;
  // Refresh comes first, as the base texts below replace some of the fields.
  bar->Refresh();
  const int base = MainNumberBase();
  bar->SetLock(static_cast<uint16_t>(base));
  int message = 0;
  switch (base) {
    case 2: message = 1563; break;
    case 8: message = 1564; break;
    case 10: message = 1565; break;
    case 16: message = 1566; break;
    default: break;
  }
  const bool blocked = CasGetSymbolicBlock() != nullptr;
  auto setField = [bar](uint16_t id, const char* text) {
    if (StatusField* f = bar->Field(id)) f->SetText(text);
  };
  // With a symbolic block the base is named in the display field, otherwise in the mode field.
  // Base 16 without a block puts message 1566 in the mode field and empties the display, complex
  // and angle fields.
  if (message) setField(blocked ? kStatusFieldDisplay : kStatusFieldMode, MsgGetText(message));
  if (base != 0) {
    if (!blocked) setField(kStatusFieldDisplay, "");
    setField(kStatusFieldComplex, "");
    setField(kStatusFieldAngle, "");
  }
  UiPostRedraw(bar);
}

// Runs after the dispatcher has handled a command: sets Ans from the result above, evaluates the
// line and moves to the entry below its result. A text that was too long is reported and not
// evaluated.
void HistoryWindow::AfterInteractiveCommand() {
  if (InteractiveTextTooLongGet()) {
    SysShowError(kCodeMemory, 0);
    return;
  }
  MathEntryBox* line = SetAnswerFromPrevious(FocusedField());
  if (!line) return;
  line->ResetMode();
  if (EvaluateLine(line)) {
    MathEntryBox* result = NextLine(line);
    if (MathEntryBox* next = result ? NextLine(result) : nullptr) SetCurrentLine(next);
  }
  Redisplay();
}

void HistoryWindow::SelectWhole(MathEntryBox* line) {
  MathEditControl* field = FieldOf(line);
  if (!field) return;
  field->CursorToStart();
  field->SelectAll();
}

// Works on the entry even when its result is current, so the toggle can be repeated from either
// line. It changes the entry's mode first and then evaluates it again.
void HistoryWindow::AfterEntryCommand(MathEntryBox* line, bool toggle) {
  if (!line) return;
  if (LineKind(line) == kResultLine) line = PreviousLine(line);
  if (!line) return;
  // Called for its effect on Ans, which must be the result above this entry before the evaluation;
  // line stays the same entry.
  line = SetAnswerFromPrevious(FieldOf(line)) == line ? line : line;
  if (toggle) {
    line->ToggleMode();
    EvaluateLine(line);
    UpdateStatusBar();
  } else {
    line->ResetMode();
    EvaluateLine(line);
  }
  Relayout();
  MathEntryBox* result = NextLine(line);
  // Moves on to the entry after the result; without one the focus stays where the evaluation put
  // it.
  if (MathEntryBox* next = result ? NextLine(result) : nullptr) SetCurrentLine(next);
  Redisplay();
}

int16_t HistoryWindow::Message(UiMessage& m) {
  // The types of commands 300 to 478: 300 * 16 + 136 = 4936 and 478 * 16 + 136 = 7784. They go to
  // the Action menu's handler before the Interactive dispatcher is asked.
  if (m.type >= 4936 && m.type <= 7784) {
    CasActionMenuCommand(FocusedField(), m.type);
    return 0;
  }
  if (InteractiveCommandDispatch(FocusedField(), m.type)) {
    AfterInteractiveCommand();
    return 0;
  }
  switch (m.type) {
    case kUiMsgPenDown: {
      // The line is made current before the base class handles the pen; a tap below the last line
      // selects that last line.
      if (MathEntryBox* line = LineAtPoint(m.Point())) SetCurrentLine(line);
      break;
    }
    case kUiMsgPenUp: {
      MathEntryBox* line = LineAtPoint(m.Point());
      MathEditControl* field = FieldOf(line);
      UiObject* source = FocusedField();
      if (field && source && source != field) {
        // A selection dragged out of another line lands where the pen is lifted.
        const std::unique_ptr<ClipItem> item = RequestDragItem(source, this);
        if (item && (item->HasFormat(kClipMath) || item->HasFormat(kClipText))) field->DropAtPoint(field->ToClient(m));
      }
      const int16_t answer = AppWindow::Message(m);
      // The base class's handling may have removed the line, so it is looked up again before use.
      if (line && std::find(lines_.begin(), lines_.end(), line) != lines_.end()) SetCurrentLine(line);
      return answer;
    }
    case kMsgLayout:
      Relayout();
      return UiObject::Message(m);
    case kUiMsgCommand:
      if (m.data == kKeyUp || m.data == kKeyDown) {
        MathEntryBox* current = CurrentLine();
        MathEntryBox* target = m.data == kKeyUp ? PreviousLine(current) : NextLine(current);
        // At either end of the list the key is swallowed.
        if (!target) return 0;
        // In entry, result, entry, the up key on the third line lands on the first. Down does not
        // skip, so it stops at the result.
        if (m.data == kKeyUp && SkippedByKeyUp(target))
          if (MathEntryBox* above = PreviousLine(target)) target = above;
        SetCurrentLine(target);
        if (m.data == kKeyUp || !LineText(target).empty()) SelectWhole(target);
        Redisplay();
        return 0;
      }
      break;
    case kUiMsgQuitRequest:
    case kUiMsgSaveRequest:
      // The request still goes on to the base class after the store.
      StoreIfUnsaved();
      break;
    case kMsgResized:
      Relayout();
      UiPostRedraw(this);
      break;
    case kMsgUnsaved:
      HistorySetSaved(0);
      break;
    case kMsgNotice:
      if (m.data == 1907 || m.data == 1911) {
        // The focused entry's result shows numbers in the new modes.
        MathEntryBox* line = CurrentLine();
        MathEntryBox* result = line && LineKind(line) == kExpressionLine ? NextLine(line) : line;
        if (result && LineKind(result) == kResultLine) {
          if (MathEditControl* field = FieldOf(result)) field->RefreshNumbers(true);
          result->FitControl();
          UiPostRedraw(this);
        }
        UpdateStatusBar();
      }
      break;
    case kUiMsgFocusGained: {
      const int16_t answer = AppWindow::Message(m);
      if (MathEntryBox* line = CurrentLine(); line && (status & kUiVisible)) ScrollToShow(line->realRect);
      return answer;
    }
    case kMsgFocusMoved: {
      if (MathEntryBox* line = FindLineOfField(m.source)) {
        const uint8_t marker = line->evalMode;
        // Each line brings back the base it was evaluated in: marker 7 sets base 16 and button
        // position 4. Markers above 7 name no base and leave the setting alone.
        if (marker <= 7) {
          MainSetNumberBase(HistoryBaseOfMarker(marker));
          ShowBasePosition(BasePosition(marker));
        }
      }
      UpdateStatusBar();
      break;
    }
    case Command(1029):
      DeleteEntry();
      return 0;
    case Command(1030):
      SelectWhole(CurrentLine());
      return 0;
    case Command(1914):
      if (SysConfirmClearAll() == 1002) ClearAll();
      return 0;
    case Command(2201):
      // The message's source stands in when no edit field has the focus.
      ReexecuteFrom(FocusedField() ? FocusedField() : m.source);
      return 0;
    case Command(2301):
      windowIconPosition_ = AppManager::MainWindowIconIndex(m.data);
      AppManager::CreateMainWindow(m.data);
      return 0;
    case Command(2302): {
      // The button sends a marker, not a base: 5 stands for base 2. The marker is also put on the
      // line, so that the base returns with the focus.
      const int base = HistoryBaseOfMarker(static_cast<uint8_t>(m.data));
      MainSetNumberBase(base);
      ShowBasePosition(BasePosition(HistoryMarkerOfBase(base)));
      if (MathEntryBox* line = FindLineOfField(FocusedField() ? FocusedField() : FocusChild()))
        line->evalMode = HistoryMarkerOfBase(base);
      UpdateStatusBar();
      return 0;
    }
    case Command(2401):
      SysConfirmClearAllVariables();
      return 0;
    case Command(2404):
      EvaluateDirect();
      return 0;
    case Command(2413):
    case Command(2415): {
      MathEntryBox* line = FindLineOfField(FocusedField() ? FocusedField() : FocusChild());
      // 2413 toggles the entry's mode, 2415 resets it; both evaluate it again.
      AfterEntryCommand(line, m.type == Command(2413));
      return 0;
    }
    default:
      break;
  }
  return AppWindow::Message(m);
}
