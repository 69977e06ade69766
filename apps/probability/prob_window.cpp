// The probability window: its boxes, the setup dialog and loop, the commands and the
// document.
#include "apps/probability/prob_window.h"

#include <algorithm>
#include <memory>

#include "apps/main/varmgr/file_dialog.h"
#include "apps/main/window_classes.h"
#include "cas/applayer/text_math.h"
#include "cas/core/cas_error.h"
#include "cas/core/expr_handle.h"
#include "math2d/edit/math_edit_control.h"
#include "math2d/edit/math_entry_box.h"
#include "math2d/nodes/text_node.h"
#include "storage/messages.h"
#include "storage/sys_services.h"
#include "ui/app_frame.h"
#include "ui/app_view.h"
#include "ui/mb_string.h"
#include "ui/object_manager.h"
#include "ui/tool_bar.h"
#include "ui/tool_icons.h"
#include "ui/ui_controls.h"
#include "ui/ui_message.h"
#include "ui/ui_menu.h"
#include "ui/ui_message_window.h"
#include "ui/ui_screen.h"
#include "ui/ui_status_line.h"
#include "ui/ui_string_field.h"
#include "ui/var_stream.h"

namespace {

// The writer, the reader and the file dialog are all given this type, so documents saved here are
// the ones looked up and offered when opening.
constexpr uint8_t kDocumentType = 78;
// All boxes share this id, so a box is told apart by its view pointer or its index in boxes_, not
// by its id.
constexpr int16_t kBoxId = 2310;
constexpr uint16_t kStatusItem = 1;
constexpr uint16_t kKeyUp = 606;
constexpr uint16_t kKeyDown = 607;
constexpr uint16_t kMsgLayout = 23;
// A box telling its parent that it grew or shrank with its content.
constexpr uint16_t kMsgBoxResized = 3848;
// The error whose text fills a box when its control does not take the expression.
constexpr int kCodeMemory = 4;
constexpr int kFileDialogOpen = 1002;
constexpr int kFileDialogSave = 1006;
constexpr int kMsgErrorTitle = 340;

// Message numbers of the texts.
constexpr int kMsgTitle = 1547;
constexpr int kMsgContainer = 1553;
constexpr int kMsgTrials = 1554;
constexpr int kMsgFaces = 1555;
constexpr int kMsgReplace = 1556;
constexpr int kMsgYes = 1557;
constexpr int kMsgNo = 1558;
constexpr int kMsgFacesLine = 1561;
constexpr int kMsgTrialsLine = 1562;
constexpr int kMsgContainerTrials = 2205;
constexpr int kMsgContainerTrialsLine = 2206;
constexpr int kMsgOk = 93;
constexpr int kMsgCancel = 94;
// Indexed by ProbMode. The first three also name the dialog's buttons; the last two serve as run
// titles only, since the dialog has one button for both container modes.
constexpr int kModeTitles[5] = {1550, 1551, 1552, 1559, 1560};

constexpr uint16_t kRadio = kUiMenuEnabled | kUiMenuRadio;
// The third value of an entry is its command number, which Message matches through Command(). A
// row without text or message number closes the table.
const UiMenuLongItem kFileMenu[] = {
    {nullptr, 137, 1039, kUiMenuEnabled, nullptr},  // New
    {nullptr, 143, 1040, kUiMenuEnabled, nullptr},  // Open
    {nullptr, 1194, 1041, kUiMenuEnabled, nullptr},  // Save
    {nullptr, -1, 0, 0, nullptr},
};
const UiMenuLongItem kEditMenu[] = {
    {nullptr, 911, 3116, kUiMenuEnabled, nullptr},  // Run: the setup dialog for one more run
    {nullptr, 123, 1029, kUiMenuEnabled, nullptr},  // Delete
    {nullptr, 48, 1914, kUiMenuEnabled, nullptr},   // Clear All
    {nullptr, -1, 0, 0, nullptr},
};
// The selected mark given here agrees with ProbSetup's default of tableFirst; OnBarsBuilt later
// sets both marks from the actual setup.
const UiMenuLongItem kViewMenu[] = {
    {"Table First", -1, 2250, kRadio | kUiMenuSelected, nullptr},
    {"List First", -1, 2251, kRadio, nullptr},
    {nullptr, -1, 0, 0, nullptr},
};
const UiMenuLongItem kMenuBar[] = {
    {nullptr, 53, 0, kUiMenuEnabled, kFileMenu},
    {nullptr, 41, 0, kUiMenuEnabled, kEditMenu},
    {nullptr, 178, 0, kUiMenuEnabled, kViewMenu},  // View
    {nullptr, -1, 0, 0, nullptr},
};

constexpr uint16_t kSignalSelected = 11;
constexpr int kNumberFieldWidth = 40;
constexpr uint16_t kFieldStyle = 0x102;
constexpr uint16_t kLabelStyle = 0x41;
constexpr uint16_t kOptionStyle = 0x8041;
constexpr uint16_t kButtonStyle = 0x8080;

// A message number packs the command above four low bits that tell the signal: 1039 gives 1039 *
// 16 + 136 = 16760. Command numbers up to 4087 fit the 16 bits; a larger one would wrap in the
// cast.
constexpr uint16_t Command(uint16_t c) { return static_cast<uint16_t>(c * 16 + 136); }
// A radio entry of the menu chosen: its selection signal.
constexpr uint16_t Selected(uint16_t c) { return static_cast<uint16_t>(c * 16 + 139); }
uint16_t SignalOf(uint16_t id, uint16_t signal) { return static_cast<uint16_t>(kUiMsgSignalBase + 16 * id + signal); }

NodeRef TextContent(const std::string& text) { return NodeRef(new TextNode(MbString(text.c_str()))); }

// A null node gives an empty text, so callers can compare prefixes or search the result without a
// check of their own.
std::string LinearText(const NodeRef& node) {
  if (!node.Raw()) return std::string();
  const MbString text = node->ToLinearText(nullptr);
  return std::string(text.Text(), static_cast<size_t>(text.ByteLength()));
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The contents of a container as a math node: the kinds that hold balls with their counts.
NodeRef ContentsNode(const ProbSetup& setup) {
  // Both rows grow in step, so one test for the comma serves both. Counts {2, 0, 3, 0, 0, 0} give
  // [["A","C"][2,3]].
  std::string labels, counts;
  for (int k = 0; k < kProbKinds; ++k) {
    if (setup.balls[k] == 0) continue;
    if (!labels.empty()) {
      labels += ',';
      counts += ',';
    }
    labels += std::string("\"") + static_cast<char>('A' + k) + "\"";
    counts += std::to_string(setup.balls[k]);
  }
  return CasEvaluateToMathNodeNoCodes(MbString(("[[" + labels + "][" + counts + "]]").c_str()), false, false, false);
}

// A null text becomes an empty literal, which outlives the label that points to it. Without the
// focus flag a label cannot take the input from the fields.
UiTextButton* Label(int x, int y, const char* text) {
  auto* label = new UiTextButton(x, y, text ? text : "", 0, kLabelStyle);
  label->RemoveStatus(kUiCanFocus);
  return label;
}

UiStringField* Field(int x, int y, int width, const std::string& text, uint16_t id, int16_t maximum) {
  return new UiStringField(x, y, width, text.c_str(), id, kFieldStyle, maximum, false);
}

void Show(UiObject* object, bool on) {
  if (on)
    object->AddStatus(kUiVisible);
  else
    object->RemoveStatus(kUiVisible);
}

// Runs the dialog modally: the button it ended with; on OK the fields are read into *setup
// (while the dialog still lives) with their error in *readError.
int ShowSetupDialog(ProbSetup* setup, int* readError) {
  auto* dialog = new ProbSetupDialog(*setup);
  ModalHolder holder(dialog);
  const int answer = holder.Run();
  // Any other answer leaves *setup and *readError as they were, so a cancelled dialog changes
  // nothing for the caller.
  if (answer == ProbSetupDialog::kOkId) *readError = dialog->Read(setup);
  return answer;
}

}  // namespace

// ---------------------------------------------------------------------------
// ProbSetupDialog

ProbSetupDialog::ProbSetupDialog(const ProbSetup& start) : Dialog(2, 1, MsgGetText(kMsgTitle), nullptr, 2, 0) {
  const int left = clientRect.left + 4, top = clientRect.top + 3;
  const char* names[4] = {MsgGetText(kModeTitles[0]), MsgGetText(kModeTitles[1]), MsgGetText(kModeTitles[2]),
                          MsgGetText(kMsgContainer)};
  // The mode buttons stand one under another, each as tall as its picture and text.
  int step = 0;
  for (int k = 3; k >= 0; --k) {
    // The ids run on from kOneDieId in button order; Message counts on that to tell which button
    // sent its signal.
    modes_[k] = new UiRadioButton(left, top, names[k], static_cast<uint16_t>(kOneDieId + k), kOptionStyle);
    step = std::max(step, static_cast<int>(modes_[k]->realRect.Height()));
  }
  // A second pass is needed because the common step, the tallest button's height, is known only
  // once all four exist. Button k then stands step * k below the first.
  for (int k = 3; k >= 0; --k) {
    UiRect r = modes_[k]->realRect;
    r.Offset(0, step * k);
    modes_[k]->Resize(r);
    Add(modes_[k], false);
  }
  // The rows below are placed from here, so taller mode buttons push the fields down instead of
  // covering them.
  const int below = top + 4 * step + 4;
  // The fields of the trials and faces stand right of the widest of their labels, as far
  // as the dialog leaves them room.
  UiObject* dice[] = {Label(left, below, MsgGetText(kMsgTrials)), Label(left, below + 14, MsgGetText(kMsgFaces))};
  UiObject* containerTrialsLabel = Label(left, below + 30, MsgGetText(kMsgContainerTrials));
  // The fields start at least 40 right of the labels' left edge, and further right for a wide
  // label.
  int fieldLeft = left + 40;
  for (const UiObject* label : {dice[0], dice[1], containerTrialsLabel})
    fieldLeft = std::max(fieldLeft, label->realRect.right + 4);
  // The cap comes last and wins over the label widths: with a client right edge of 160 and a label
  // ending at 130, 134 becomes 160 - 4 - 40 = 116.
  fieldLeft = std::min(fieldLeft, clientRect.right - 4 - kNumberFieldWidth);
  trials_ = Field(fieldLeft, below, kNumberFieldWidth, start.trials, kTrialsId, 4);
  faces_ = Field(fieldLeft, below + 14, kNumberFieldWidth, start.faces, kFacesId, 4);
  diceControls_ = {dice[0], dice[1], trials_, faces_};
  // The container's: six counts, the trials, whether balls go back.
  for (int k = 0; k < kProbKinds; ++k) {
    // Three kinds to a row: kind 4, "E", falls in column 1 of row 1, at left + 44 and below + 14.
    const int x = left + (k % 3) * 44, y = below + (k / 3) * 14;
    // Labels keep the pointer they are given.
    static const char* const kLetters[kProbKinds] = {"A", "B", "C", "D", "E", "F"};
    containerControls_.push_back(Label(x, y, kLetters[k]));
    balls_[k] = Field(x + 10, y, 24, std::to_string(start.balls[k]), static_cast<uint16_t>(kFirstBallId + k), 2);
    containerControls_.push_back(balls_[k]);
  }
  containerControls_.push_back(containerTrialsLabel);
  // The container has a trials field of its own, filled from the same text as the dice's. What is
  // typed in one does not reach the other; Read takes the one that belongs to the chosen mode.
  containerTrials_ = Field(fieldLeft, below + 30, kNumberFieldWidth, start.trials, kContainerTrialsId, 4);
  containerControls_.push_back(containerTrials_);
  containerControls_.push_back(Label(left, below + 44, MsgGetText(kMsgReplace)));
  // A radio button clears its siblings: the Yes/No pair lives in a group of its own, apart
  // from the mode buttons.
  auto* replaceGroup = new UiObject(0, 0);
  replaceGroup->RemoveStatus(kUiCanFocus);
  replace_[0] = new UiRadioButton(left + 50, below + 44, MsgGetText(kMsgYes), kReplaceYesId, kOptionStyle);
  replace_[1] = new UiRadioButton(left + 90, below + 44, MsgGetText(kMsgNo), kReplaceNoId, kOptionStyle);
  replaceGroup->Resize(UiRect::Of(left + 50, below + 44, left + 130, replace_[0]->realRect.bottom));
  replaceGroup->Add(replace_[1], false);
  replaceGroup->Add(replace_[0], false);
  // The pair enters the list as its group alone, so ShowControls switches the group's flag and not
  // those of the two buttons.
  containerControls_.push_back(replaceGroup);
  for (UiObject* o : containerControls_) Add(o, false);
  for (UiObject* o : diceControls_) Add(o, false);

  const int bottom = clientRect.bottom;
  auto* ok = new UiPrompt(UiRect::Of(left + 26, bottom - 15, left + 65, bottom - 3), MsgGetText(kMsgOk), kOkId,
                          kButtonStyle);
  auto* cancel = new UiPrompt(UiRect::Of(left + 72, bottom - 15, left + 111, bottom - 3), MsgGetText(kMsgCancel),
                              kCancelId, kButtonStyle);
  ok->RemoveStatus(kUiCanFocus);
  cancel->RemoveStatus(kUiCanFocus);
  Add(ok, false);
  Add(cancel, false);

  // Modes 3 and 4 share the fourth button. Using the mode itself as index would run past modes_
  // for kProbContainerKeep, whose value is 4; the Yes/No pair carries that difference instead.
  const bool container = ProbIsContainer(start.mode);
  modes_[container ? 3 : start.mode]->SetSelected(true);
  replace_[start.mode == kProbContainerKeep ? 1 : 0]->SetSelected(true);
  // This has to follow the filling of both control lists, which it walks to leave one set of rows
  // visible.
  ShowControls(container);
}

// The two lists get opposite flags, so the dice rows and the container rows, which overlap on the
// dialog, are not shown together.
void ProbSetupDialog::ShowControls(bool container) {
  for (UiObject* o : diceControls_) Show(o, !container);
  for (UiObject* o : containerControls_) Show(o, container);
  // The rows shown take their areas on the screen, those hidden give theirs back.
  if (UiScreen* s = UiGetScreen(); s && (status & kUiVisible)) s->RebuildViewports(this);
  PostRedraw();
}

int16_t ProbSetupDialog::Message(UiMessage& m) {
  // The signal is acted on here and still goes on to Dialog::Message below.
  for (int k = 0; k < 4; ++k)
    if (m.type == SignalOf(static_cast<uint16_t>(kOneDieId + k), kSignalSelected)) ShowControls(k == 3);
  if (m.type == kUiMsgShow) {
    // Showing the dialog shows every child: the rows of the mode not chosen go again.
    const int16_t r = Dialog::Message(m);
    // This must come after the base class has handled the message, and it asks the button rather
    // than the starting mode, which may have been changed since.
    ShowControls(modes_[3]->IsSelected());
    return r;
  }
  return Dialog::Message(m);
}

// Fills *setup from the controls of the chosen mode and leaves the other mode's values alone: a
// container run keeps the old faces text, a dice run the old ball counts. Values are stored even
// when an error is returned, so the dialog can reopen with them.
int ProbSetupDialog::Read(ProbSetup* setup) const {
  // The search stops at 3 without testing that button: when none of the dice modes is selected,
  // the container is taken.
  int mode = 0;
  while (mode < 3 && !modes_[mode]->IsSelected()) ++mode;
  int error = 0;
  if (mode == 3) {
    setup->mode = replace_[1]->IsSelected() ? kProbContainerKeep : kProbContainerReplace;
    for (int k = 0; k < kProbKinds; ++k) {
      const std::string text = balls_[k]->TextString();
      // A fresh variable for each count, because ProbParseInt leaves the error alone on success
      // and an earlier code would otherwise seem to belong to this field.
      int fieldError = 0;
      setup->balls[k] = ProbParseInt(text.empty() ? "0" : text.c_str(), &fieldError);
      // The parser takes an empty text as 0 without error, but an emptied count is refused here
      // with code 43. A typed "0" is accepted.
      if (text.empty()) fieldError = kProbErrorNotInteger;
      // The first error found is the one reported; the remaining counts are still read.
      if (fieldError && !error) error = fieldError;
    }
    setup->trials = containerTrials_->TextString();
  } else {
    setup->mode = static_cast<uint8_t>(mode);
    // Trials and faces are handed over as typed. SetupLoop rejects empty ones, and the simulation
    // parses the rest.
    setup->trials = trials_->TextString();
    setup->faces = faces_->TextString();
  }
  return error;
}

// ---------------------------------------------------------------------------
// ProbWindow

ProbWindow::ProbWindow(const UiRect& rect, AppFrame* frame, const char* folder, const char* name)
    : AppWindow(rect, nullptr, nullptr, frame), folder_(folder ? folder : ""), name_(name ? name : "") {
  // The same number under which ProbInstall registers the window's maker.
  type = kNumber;
  SetScrollMode(1);
}

// From here on OnChildRemoving leaves boxes_ alone.
ProbWindow::~ProbWindow() { destroying_ = true; }

// Returns a window in any case. A document is loaded when loadText and name are both non-empty;
// loadText serves as a flag and its contents are not read. Without a document, or when loading
// fails, the setup dialog opens, and cancelling it leaves the window empty.
AppWindow* ProbAppRun(const UiRect& rect, AppFrame* frame, const char* folder, const char* name,
                      const char* loadText) {
  auto* window = new ProbWindow(rect, frame, folder, name);
  const bool loaded = loadText && *loadText && name && *name && window->LoadDocument(folder ? folder : "", name) == 0;
  if (!loaded) window->SetupLoop();
  window->Relayout();
  if (UiScreen* s = UiGetScreen()) s->Invalidate(window->realRect);
  return window;
}

namespace {

// A window made this way has no name, so the quit and save requests write no document for it.
AppWindow* ProbWindowMaker(const UiRect& rect, AppFrame* frame, int32_t, AppWindow*) {
  return ProbAppRun(rect, frame, nullptr, nullptr, nullptr);
}

}  // namespace

void ProbInstall() { AppRegisterWindowClass(ProbWindow::kNumber, ProbWindowMaker); }

// The type is checked before the cast, as the object is handed over as a plain UiObject.
void ProbWindow::SetupStatusLine(UiObject* statusLine) {
  if (statusLine && statusLine->type == UiStatusLine::kType)
    static_cast<UiStatusLine*>(statusLine)->AddItem(200, kStatusItem, statusText_.c_str());
}

void ProbWindow::UpdateStatus() {
  const int focused = FocusedBox();
  std::string title;
  if (focused >= 0) {
    // The title is held by the first box of the run, whichever of the run's boxes has the focus.
    const Box& first = boxes_[RunStart(static_cast<size_t>(focused))];
    const std::string text = LinearText(first.content);
    // A dice run keeps title, trials and faces in one text parted by "\r", and the part before the
    // first is the title. A text without "\r" is taken whole, since find then returns npos.
    title = text.substr(0, text.find('\r'));
  }
  // Kept as well as shown, so that a status line set up later starts with the current title.
  statusText_ = title;
  if (UiObject* line = StatusLine(); line && line->type == UiStatusLine::kType)
    static_cast<UiStatusLine*>(line)->SetItemText(kStatusItem, title.c_str());
}

// Repeats the dialog until a run succeeds (true) or the user leaves it (false). The dialog works
// on setup_ itself, so after an error it opens again with what was entered.
bool ProbWindow::SetupLoop() {
  for (;;) {
    int readError = 0;
    const int answer = ShowSetupDialog(&setup_, &readError);
    if (answer != ProbSetupDialog::kOkId) return false;
    if (readError) {
      CasShowErrorMessage(readError);
      continue;
    }
    const bool container = ProbIsContainer(setup_.mode);
    // Checked before the simulation because the parser would read an empty text as 0 and not as an
    // input error. Both texts go back to their defaults for the next round.
    if (setup_.trials.empty() || (!container && setup_.faces.empty())) {
      setup_.trials = "1";
      setup_.faces = "6";
      CasShowErrorMessage(kProbErrorNotInteger);
      continue;
    }
    // The run works on a copy. A container run gets a plain "6" for faces, so a bad text left from
    // a dice attempt cannot disturb it, while setup_ keeps what was typed.
    ProbSetup run = setup_;
    if (container) run.faces = "6";
    // ProbSimulate fills its first reference with whichever result comes first under tableFirst,
    // so the first is the shown one even when it holds the list.
    NodeRef shown, hidden;
    if (const int code = ProbSimulate(run, &shown, &hidden)) {
      CasShowErrorMessage(code);
      continue;
    }
    AppendRun(run, shown, hidden);
    return true;
  }
}

// Starts from default values but keeps the table or list order, which is a choice of the View menu
// and not of the dialog.
bool ProbWindow::NewRun() {
  const bool tableFirst = setup_.tableFirst;
  setup_ = ProbSetup{};
  setup_.tableFirst = tableFirst;
  statusText_.clear();
  return SetupLoop();
}

// Appends a box, with a view when it is shown and a null view otherwise. Layout and focus are left
// to the caller, so that several boxes can be added before one Relayout.
void ProbWindow::AddBox(uint8_t kind, uint8_t attribute, const NodeRef& content, bool shown) {
  Box box;
  box.kind = kind;
  box.attribute = attribute;
  // Content is never left null, because cloning and saving use it without a check.
  box.content = content.Raw() ? content : TextContent("");
  if (shown) {
    // The height of 14 is provisional; FitToControl sets the real one after the control has its
    // expression.
    auto* view = new MathResultBox(UiRect::Of(clientRect.left, clientRect.top, clientRect.right - 1, clientRect.top + 14),
                                   kBoxId, 0, kind == kTextBox);
    if (MathEditControl* control = view->GetControl()) {
      // The control gets a clone, so box.content stays the copy that is saved and swapped. If the
      // control refuses it, an error text is displayed while the box keeps its real content.
      if (!control->SetExpression(NodeRef(box.content->Clone()), true)) {
        char text[kCasErrorTextSize] = {};
        CasErrorText(text, sizeof text, kCodeMemory);
        control->SetExpression(TextContent(text), true);
      }
    }
    // Text boxes cannot take the focus, which is why MoveFocus passes over them.
    if (kind == kTextBox) view->RemoveStatus(kUiCanFocus);
    view->FitToControl();
    Add(view, false);
    box.view = view;
  }
  boxes_.push_back(std::move(box));
}

// The order of the boxes is what RunStart, RunLength and LoadDocument go by: text, shown, hidden
// for dice; title, contents, trials, shown, hidden for a container. Adding or moving a box here
// means changing those too.
void ProbWindow::AppendRun(const ProbSetup& setup, const NodeRef& shown, const NodeRef& hidden) {
  const std::string trialsLine = MsgGetText(ProbIsContainer(setup.mode) ? kMsgContainerTrialsLine : kMsgTrialsLine);
  std::string title = MsgGetText(kModeTitles[std::min<int>(setup.mode, 4)]);
  if (ProbIsContainer(setup.mode)) {
    AddBox(kTextBox, 0, TextContent(title), true);
    AddBox(kMathBox, kContentsAttribute, ContentsNode(setup), true);
    AddBox(kTextBox, 0, TextContent(trialsLine + setup.trials), true);
  } else {
    AddBox(kTextBox, 0,
           TextContent(title + "\r" + trialsLine + setup.trials + "\r" + MsgGetText(kMsgFacesLine) + setup.faces), true);
  }
  AddBox(kMathBox, 0, shown, true);
  AddBox(kMathBox, 0, hidden, false);
  ++runs_;
  if (runs_ > kMaxRuns && !boxes_.empty()) RemoveBoxes(0, RunLength(0));
  Relayout();
  // The last box is the hidden partner, so the shown result is the one before it: index 1 after a
  // first dice run of three boxes, index 3 after a first container run of five.
  FocusBox(static_cast<int>(boxes_.size()) - 2);
}

// Walks back from index to the first box of its run. There must be at least one box, or size() - 1
// wraps around.
size_t ProbWindow::RunStart(size_t index) const {
  // A run starts at a text box that does not follow the container's contents.
  for (size_t i = std::min(index, boxes_.size() - 1);; --i) {
    // In a container run, index 3 steps over the trials text at 2, which follows the contents, and
    // the contents at 1, and ends at the title at 0.
    const bool start = boxes_[i].kind == kTextBox && !(i > 0 && boxes_[i - 1].attribute == kContentsAttribute);
    // The test for 0 comes before the decrement, which would wrap the unsigned index.
    if (start || i == 0) return i;
  }
}

size_t ProbWindow::RunLength(size_t start) const {
  // Three boxes, or five when the third is a text box (a container's run).
  const size_t n = start + 2 < boxes_.size() && boxes_[start + 2].kind == kTextBox ? 5 : 3;
  // The cap keeps an incomplete run at the end from reaching past the boxes.
  return std::min(n, boxes_.size() - start);
}

// Clears the pointer of a view that is going away, so that no box keeps a dangling one.
void ProbWindow::OnChildRemoving(UiObject* child) {
  if (!destroying_)
    for (Box& box : boxes_)
      if (box.view == child) box.view = nullptr;
  AppWindow::OnChildRemoving(child);
}

// Destroys the views first, while the boxes still hold their pointers, then erases the boxes.
// first must not exceed the number of boxes. The run count is the caller's to adjust.
void ProbWindow::RemoveBoxes(size_t first, size_t count) {
  count = std::min(count, boxes_.size() - first);
  for (size_t i = first; i < first + count; ++i)
    if (MathResultBox* view = boxes_[i].view) DestroyChild(view, false);
  boxes_.erase(boxes_.begin() + static_cast<std::ptrdiff_t>(first),
               boxes_.begin() + static_cast<std::ptrdiff_t>(first + count));
}

// Leaves setup_ alone. With no boxes left, UpdateStatus finds none focused and empties the title.
void ProbWindow::ClearRuns() {
  RemoveBoxes(0, boxes_.size());
  runs_ = 0;
  UpdateStatus();
  Relayout();
}

void ProbWindow::DeleteRun() {
  const int focused = FocusedBox();
  if (focused < 0) return;
  const size_t start = RunStart(static_cast<size_t>(focused));
  RemoveBoxes(start, RunLength(start));
  if (runs_ > 0) --runs_;
  Relayout();
  // The focus goes to the last run's shown result. With no boxes left the index is -2, which
  // FocusBox ignores without touching the status; the UpdateStatus below then clears the title.
  FocusBox(static_cast<int>(boxes_.size()) - 2);
  UpdateStatus();
}

// Stacks the shown boxes from the top of the client area with gaps of 2. With a client top of 20
// and heights of 14 and 30, the boxes start at 21 and 37.
void ProbWindow::Relayout() {
  int top = clientRect.top + 1;
  for (Box& box : boxes_) {
    MathResultBox* view = box.view;
    if (!view) continue;
    const int height = view->realRect.bottom - view->realRect.top;
    const UiRect want = UiRect::Of(clientRect.left, top, clientRect.right - 1, top + height);
    // The height is not compared, as it was taken from the view itself; a box already in place is
    // not resized.
    if (want.left != view->realRect.left || want.top != view->realRect.top || want.right != view->realRect.right)
      view->Resize(want);
    // Read back from the view after Resize, so a height that changed with the new width moves the
    // next box too.
    top = view->realRect.bottom + 2;
  }
  CheckScrollBars();
  PostRedraw();
}

void ProbWindow::Resize(const UiRect& rect) {
  AppWindow::Resize(rect);
  Relayout();
}

// The index of a shown box, or -1 when there is none; a hidden partner is never the answer.
int ProbWindow::FocusedBox() const {
  ObjectManager* manager = UiGetObjectManager();
  const UiObject* focused = manager ? manager->CurrentInputTarget() : nullptr;
  // Without a focused box (a menu of the window took the focus for its choice) the last run
  // is meant, as it is for the commands by key.
  int last = -1, lastShown = -1;
  for (size_t i = 0; i < boxes_.size(); ++i) {
    const MathResultBox* view = boxes_[i].view;
    if (!view) continue;
    // The focus usually lies on the control inside the view, hence the test for an ancestor.
    if (focused && (view == focused || view->IsAncestorOf(focused))) return static_cast<int>(i);
    if (view->status & kUiCanFocus) last = static_cast<int>(i);
    lastShown = static_cast<int>(i);
  }
  // A box that can take the focus is preferred; the last shown one counts only when there is none.
  return last >= 0 ? last : lastShown;
}

// An index out of range or a hidden box is ignored, so callers may pass size - 2 without checking
// it.
void ProbWindow::FocusBox(int index) {
  if (index < 0 || index >= static_cast<int>(boxes_.size())) return;
  MathResultBox* view = boxes_[static_cast<size_t>(index)].view;
  if (!view) return;
  UiObject* target = view->GetControl() ? static_cast<UiObject*>(view->GetControl()) : view;
  SetFocusTarget(target);
  // A window that is not visible must not take the input from another one; it just has its own
  // focus target set.
  if (status & kUiVisible) {
    UiSetFocus(target);
    ScrollToShow(view->realRect);
  }
  UpdateStatus();
}

// Steps over hidden and text boxes and stops at either end without wrapping. From the result at
// index 3 of a container run, one step up lands on the contents at 1.
void ProbWindow::MoveFocus(int step) {
  int i = FocusedBox();
  for (i += step; i >= 0 && i < static_cast<int>(boxes_.size()); i += step) {
    const MathResultBox* view = boxes_[static_cast<size_t>(i)].view;
    if (view && (view->status & kUiCanFocus)) {
      FocusBox(i);
      return;
    }
  }
}

void ProbWindow::SetTableFirst(bool on) {
  // Stored first, because both calls below read it: one for the menu marks, the other to bring the
  // focused run into line.
  setup_.tableFirst = on;
  OnBarsBuilt();
  CheckSelectText();
}

const UiMenuLongItem* ProbWindow::MenuItems() const { return kMenuBar; }

ToolBar* ProbWindow::CreateToolBar() {
  if (!Frame()) return nullptr;
  auto* bar = new AppToolBar(Frame()->ToolAreaRect());
  // Command 1038 stands in none of the menus above; Message passes it to FileCommand as mode 2.
  for (uint16_t command : {1038, 1039, 3116, 1029})
    bar->AddToolButton(new UiIcon(ToolButtonRect(), UiToolIcon(command), command, kUiCtlEnabled, 12, true), false);
  return bar;
}

void ProbWindow::OnBarsBuilt() {
  SetMenuItemSelected(2250, setup_.tableFirst);
  SetMenuItemSelected(2251, !setup_.tableFirst);
}

// Makes one run, the focused or else the last, show the table or the list as setup_ asks. Other
// runs keep what they show.
void ProbWindow::CheckSelectText() {
  int shown = FocusedBox();
  if (shown < 0) return;
  // The focused box with its partner after it; a box without one stands for the last run.
  auto partnered = [this](int i) {
    // A shown result is a math box directly followed by a math box without a view. A container's
    // contents do not qualify, as the trials text follows them.
    return i >= 0 && i + 1 < static_cast<int>(boxes_.size()) && boxes_[static_cast<size_t>(i)].kind == kMathBox &&
           boxes_[static_cast<size_t>(i) + 1].kind == kMathBox && !boxes_[static_cast<size_t>(i) + 1].view;
  };
  if (!partnered(shown)) shown = static_cast<int>(boxes_.size()) - 2;
  if (!partnered(shown)) return;
  Box& box = boxes_[static_cast<size_t>(shown)];
  Box& partner = boxes_[static_cast<size_t>(shown) + 1];
  if (box.attribute == kContentsAttribute) return;
  const std::string text = LinearText(box.content);
  // Which of the two is shown is told from its text, since no flag records it: the table is a
  // matrix and starts with "[[", the list starts with "{".
  const bool table = StartsWith(text, "[[") || StartsWith(text, "select([[");
  if (table == setup_.tableFirst) return;
  // Only the contents trade places. The view stays with the first box, so it has to be given its
  // new expression below.
  std::swap(box.content, partner.content);
  box.attribute = 0;
  if (box.view && box.view->GetControl()) {
    box.view->GetControl()->SetExpression(NodeRef(box.content->Clone()), true);
    box.view->FitToControl();
  }
  // The table and the list can differ in height, so the boxes below have to move.
  Relayout();
}

// --- the document -----------------------------------------------------------------------------

namespace {

// Saving and loading use this one header, and its two names are also those of the file dialog's
// filter; they have to stay alike.
StreamHeader DocumentHeader() { return StreamHeader("Probability", "Prob", 1, 0); }

}  // namespace

// The layout is a format byte, then per box its kind, an attribute for math boxes only, and the
// node, with a 0 at the end. No kind may therefore be 0. ReadBoxes must follow any change made
// here.
void ProbWindow::WriteBoxes(DataStream& stream) const {
  stream.WriteByte(kFormat);
  for (const Box& box : boxes_) {
    stream.WriteByte(box.kind);
    if (box.kind == kMathBox) stream.WriteByte(box.attribute);
    box.content->SaveNode(&stream);
  }
  stream.WriteByte(0);
}

// True only when the closing 0 is reached. On false *boxes may hold the boxes read so far, which
// the caller must not use.
bool ProbWindow::ReadBoxes(DataStream& stream, std::vector<Box>* boxes) {
  boxes->clear();
  if (stream.ReadByte() != kFormat || stream.Failed()) return false;
  for (;;) {
    const uint8_t kind = stream.ReadByte();
    if (stream.Failed()) return false;
    if (kind == 0) return true;
    if (kind != kMathBox && kind != kTextBox) return false;
    Box box;
    box.kind = kind;
    if (kind == kMathBox) box.attribute = stream.ReadByte();
    if (stream.Failed()) return false;
    // An object has no length of its own to skip it by: one that does not read ends the
    // document, which is then refused whole.
    MathNode* node = MathNode::LoadNodeChecked(&stream);
    // A node can come back although the stream failed; the reference takes it over so that it is
    // released.
    if (!node || stream.Failed()) {
      const NodeRef dropped(node);
      return false;
    }
    box.content = NodeRef(node);
    // Text boxes are rebuilt as a plain text node, whatever kind of node the stream held.
    if (kind == kTextBox) box.content = TextContent(LinearText(box.content));
    boxes->push_back(std::move(box));
  }
}

int ProbWindow::SaveDocument(const std::string& folder, const std::string& name) {
  McsVarWriter out(name.c_str(), folder.c_str(), kDocumentType);
  // The document is written twice, before and after StartWritingPass. One function for both keeps
  // the passes identical.
  const auto write = [this](DataStream& s) {
    DocumentHeader().Save(s);
    WriteBoxes(s);
  };
  write(out);
  out.StartWritingPass();
  write(out);
  return out.Failed() ? out.ErrorCode() : 0;
}

int ProbWindow::LoadDocument(const std::string& folder, const std::string& name) {
  McsVarReader in(name.c_str(), folder.c_str(), kDocumentType);
  if (!in.Exists()) return kLoadMissing;
  StreamHeader header = DocumentHeader();
  header.Load(in);
  // Boxes are read into a separate list, and the window's runs are cleared only once the whole
  // document has been read. A missing or invalid file leaves them as they are.
  std::vector<Box> read;
  if (in.Failed() || !ReadBoxes(in, &read)) return kLoadInvalid;
  ClearRuns();
  // Whether a box was hidden is not stored but follows from the order. In a container run the
  // contents' attribute keeps them from counting as a result; the next math box is shown and the
  // one after it hidden.
  bool expectPartner = false;
  for (Box& box : read) {
    // The math box after a shown result is its hidden partner.
    const bool hidden = expectPartner && box.kind == kMathBox;
    AddBox(box.kind, box.attribute, box.content, !hidden);
    // The hidden partner is the one box that comes once in both kinds of run without doubt, so
    // runs are counted there.
    if (hidden) ++runs_;
    expectPartner = !hidden && box.kind == kMathBox && box.attribute != kContentsAttribute;
  }
  Relayout();
  FocusBox(static_cast<int>(boxes_.size()) - 2);
  return 0;
}

void ProbWindow::FileCommand(int mode) {
  MbString name, folder;
  const int answer = FileDialogRun(&name, &folder, mode, kDocumentType, MsgGetText(kMsgTitle),
                                   new DocKindFilter("Probability", "Prob"));
  // What happens follows the dialog's answer, not the mode it was opened with.
  if (answer == kFileDialogOpen) {
    if (name.IsEmpty() || runs_ == 0 || SysConfirmClearAll() != kSysBoxOk) return;
    // LoadDocument's failure codes double as the message numbers of the text to show.
    if (const int code = LoadDocument(folder.Text(), name.Text())) {
      SysMessageBox box;
      box.title = MsgGetText(kMsgErrorTitle);
      box.text = MsgGetText(code);
      SysShowMessageBox(box);
    }
  } else if (answer == kFileDialogSave && !name.IsEmpty()) {
    SaveDocument(folder.Text(), name.Text());
  }
}

// --- messages ---------------------------------------------------------------------------------

int16_t ProbWindow::Message(UiMessage& m) {
  switch (m.type) {
    case Command(1039):
    case Command(1914):
      // The question is asked only when there are runs to lose; declining it leaves them and the
      // setup untouched.
      if (runs_ > 0 && SysConfirmClearAll() != kSysBoxOk) return 0;
      ClearRuns();
      NewRun();
      return 0;
    // Unlike the two commands above, this keeps the existing runs and appends one more.
    case Command(3116): {
      const bool tableFirst = setup_.tableFirst;
      setup_ = ProbSetup{};
      setup_.tableFirst = tableFirst;
      SetupLoop();
      return 0;
    }
    case Command(1029):
      DeleteRun();
      return 0;
    case Command(1040):
    case Command(1041):
    case Command(1038):
      FileCommand(m.type == Command(1040) ? 0 : m.type == Command(1041) ? 1 : 2);
      return 0;
    case Command(2250):
    case Command(2251):
    // A View entry may arrive as a command or as the selection signal of a radio entry; both have
    // the same effect.
    case Selected(2250):
    case Selected(2251):
      SetTableFirst(m.type == Command(2250) || m.type == Selected(2250));
      return 0;
    case kUiMsgCommand:
      if (m.data == kKeyUp || m.data == kKeyDown) {
        MoveFocus(m.data == kKeyUp ? -1 : 1);
        return 0;
      }
      break;
    // The document is written before the base class handles the request, while the boxes still
    // exist.
    case kUiMsgQuitRequest:
    case kUiMsgSaveRequest:
      // Only a window that has a document writes one: an anonymous window leaves nothing in
      // the user's folders.
      if (!name_.empty()) SaveDocument(folder_, name_);
      break;
    case kMsgLayout:
    case kMsgBoxResized:
      // The boxes below one that changed height move with it, or they overlap it.
      Relayout();
      break;
    default:
      break;
  }
  return AppWindow::Message(m);
}
