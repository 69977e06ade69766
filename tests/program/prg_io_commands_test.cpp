// The input and output commands run in programs with the window system up:
// the output window and "PrgWinWk", the dialogs driven by a pump that acts as
// a person, and GetKey, GetPen and Wait on a virtual clock with scripted keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "cas/core/app_store.h"
#include "numtext/decimal_backend.h"
#include "math2d/edit/math_edit_box.h"
#include "math2d/edit/math_edit_control.h"
#include "numtext/prgtext.h"
#include "program/prg_io_dialogs.h"
#include "program/prg_output_window.h"
#include "program/prg_run.h"
#include "program/prg_run_state.h"
#include "program_store_fixture.h"
#include "storage/key_state.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "ui/app_frame.h"
#include "ui/object_manager.h"
#include "ui/ui_message.h"
#include "ui/ui_string_field.h"
#include "ui/ui_system.h"
#include "ui/ui_text_view.h"

namespace { inline namespace TLX_UNITY_ID {

// --- The virtual clock and the scripted pending pump ---
constexpr uint32_t kPumpStepMs = 10;
// Virtual time in milliseconds. It moves when the clock is read or the pump runs, so tests of long
// waits take almost no real time.
uint32_t gNow = 0;
int gPumps = 0;
// A negative value turns the scripted break off; otherwise it is the pump call from which a break
// is requested.
int gBreakAfterPumps = -1;
// One turn of the pump. The value -1 means no input, so {} is an idle turn, {12} presses key 12
// and {-1, 33, 44} taps at 33, 44.
struct Event {
  int key = -1;  // a key index to press
  int penX = -1, penY = -1;
};
std::deque<Event> gEvents;

// Every reading moves the clock on a little too, so that a busy wait on it ends.
uint32_t VirtualClock() { return ++gNow; }

// Called while a command waits. Each call advances the clock by 10 ms and feeds at most one event,
// so an event's position in the queue decides when it arrives.
void ScriptPump() {
  ++gPumps;
  gNow += kPumpStepMs;
  // The comparison is >=, so the request is repeated on later pumps even if something has cleared
  // it.
  if (gBreakAfterPumps >= 0 && gPumps >= gBreakAfterPumps) SysSetBreakRequest(1);
  if (gEvents.empty()) return;
  const Event e = gEvents.front();
  gEvents.pop_front();
  // Key index 0 is valid, hence the test against zero and not for a nonzero key.
  if (e.key >= 0) KeyFeedPressed(e.key);
  if (e.penX >= 0) PenFeed(1, e.penX, e.penY);
}

// --- The person at the dialogs (the idle pump of modal runs) ---
using DialogStep = std::function<void(PrgDialogBase*)>;
// Each idle call of a modal run takes one step from the front. A script has to end with a step
// that closes the dialog, or the pump quits the system.
std::deque<DialogStep> gDialogSteps;
// Counts over the whole test, not per dialog, so all the dialogs of one test share the limit of
// 200 steps.
int gIdle = 0;
std::vector<std::string> gShownTexts;  // the text views of the dialogs, as seen
std::vector<int> gErrors;              // codes of the error boxes

// Returns the first dialog among the manager's direct children, or null when none is open.
PrgDialogBase* FrontDialog() {
  for (UiObject* o = UiGetObjectManager()->firstChild; o; o = o->next)
    if (auto* d = dynamic_cast<PrgDialogBase*>(o)) return d;
  return nullptr;
}

void DialogPump() {
  PrgDialogBase* d = FrontDialog();
  // A run that never ends its dialog fails instead of waiting forever.
  if (!d || gDialogSteps.empty() || ++gIdle > 200) {
    UiSystemRequestQuit();
    return;
  }
  // The step is copied and removed before it runs: the copy stays valid after the pop, and a pump
  // call made during the step would get the next one.
  const DialogStep step = gDialogSteps.front();
  gDialogSteps.pop_front();
  step(d);
}

// Queues a button press, event 8, for the dialog to handle after the step has returned. This is
// why the effect of an OK is checked in a later step.
void Click(PrgDialogBase* d, uint16_t id) {
  UiMessage m;
  m.type = static_cast<uint16_t>(kUiMsgSignalBase + id * 16 + 8);
  m.target = d;
  m.source = d->Find(id, false);
  UiGetMessageQueue()->Push(m);
}
// The text is captured by value because the step runs long after Type has returned. It replaces
// the whole field and does not press OK.
DialogStep Type(const std::string& text) {
  return [text](PrgDialogBase* d) {
    auto* input = dynamic_cast<PrgInputDialog*>(d);
    ASSERT_NE(input, nullptr);
    input->Field()->SetText(text.c_str());
  };
}
DialogStep Ok() { return [](PrgDialogBase* d) { Click(d, PrgDialogBase::kOkId); }; }
DialogStep Cancel() { return [](PrgDialogBase* d) { Click(d, PrgDialogBase::kCancelId); }; }
// Collects the text views that are direct children of the dialog, in child order; a view without
// text is recorded as an empty string.
DialogStep Look() {
  return [](PrgDialogBase* d) {
    for (UiObject* o = d->firstChild; o; o = o->next)
      if (auto* view = dynamic_cast<UiTextView*>(o)) gShownTexts.emplace_back(view->Text() ? view->Text() : "");
  };
}
// A copy of the rectangle, since the test checks it after the run, when the dialog has ended.
UiRect gDialogRect;
DialogStep Frame() {
  return [](PrgDialogBase* d) { gDialogRect = d->realRect; };
}
// Placed after a refused OK, it shows that the dialog is still open and that its field has been
// cleared.
DialogStep FieldIsEmpty() {
  return [](PrgDialogBase* d) { EXPECT_EQ(dynamic_cast<PrgInputDialog*>(d)->Field()->TextString(), ""); };
}

// The natural display's text, then a tap on it and typing, queued as the pen and keys come.
std::string gDisplayBefore;
// The display may be the edit control itself or a frame around one, so both are tried. If neither
// is found, the result is empty.
std::string DisplayText(PrgDialogBase* d) {
  UiObject* shown = d->Find(PrgNaturalDialog::kDisplayId, true);
  auto* control = dynamic_cast<MathEditControl*>(shown);
  if (auto* box = dynamic_cast<MathEditFrame*>(shown)) control = box->GetControl();
  MbString text;
  if (control) MathEditControlGetText(control, &text);
  return text.Text() ? text.Text() : "";
}
// Remembers the text, then queues a tap and some typing. DisplayUnchanged has to be a separate
// step, because the queued messages are handled only after this one returns.
DialogStep TapAndTypeOnTheDisplay() {
  return [](PrgDialogBase* d) {
    gDisplayBefore = DisplayText(d);
    const UiObject* box = d->Find(PrgNaturalDialog::kDisplayId, true);
    ASSERT_NE(box, nullptr);
    // The middle of the display's real rectangle, in integer arithmetic: edges at 5 and 154 would
    // give 79.
    const UiPoint centre{static_cast<int16_t>((box->realRect.left + box->realRect.right) / 2),
                         static_cast<int16_t>((box->realRect.top + box->realRect.bottom) / 2)};
    // The press must come before the release to count as a tap, and both before the keys, so that
    // the typing follows the tap.
    for (uint16_t type : {uint16_t{kUiMsgPenDown}, uint16_t{kUiMsgPenUp}}) {
      UiMessage pen;
      pen.type = type;
      pen.SetPoint(centre);
      UiGetMessageQueue()->Push(pen);
    }
    for (uint16_t code : {uint16_t{609}, uint16_t{'a'}, uint16_t{'b'}}) {
      UiMessage key;
      key.type = kUiMsgCommand;
      key.SetCommand(code);
      UiGetMessageQueue()->Push(key);
    }
  };
}
DialogStep DisplayUnchanged() {
  return [](PrgDialogBase* d) { EXPECT_EQ(DisplayText(d), gDisplayBefore); };
}

// Answers OK at once, so an error box does not hold up the run. The stored number is the length of
// the box's text; the tests look at how many entries there are.
int RecordBox(const SysMessageBox& box) {
  gErrors.push_back(static_cast<int>(box.text.size()));
  return kSysBoxOk;
}

int gStatements = 0;
// Runs for each statement and requests a break after 2000 of them in one test, so a program caught
// in a loop still ends.
void Budget() {
  if (++gStatements > 2000) SysSetBreakRequest(1);
}

const std::string kArrow = "\xEE\x0F";

class PrgIoTest : public ProgramStoreTest {
 protected:
  void SetUp() override {
    ProgramStoreTest::SetUp();
    PrgResetRunState();
    ASSERT_TRUE(UiSystemStart(nullptr));
    frame_ = new AppFrame(UiRect::Of(0, 0, 159, 239), 80);
    UiGetObjectManager()->Add(frame_, false);
    // These globals outlive a test, so they are all reset before the hooks that use them are
    // installed.
    gNow = 1000;
    gPumps = 0;
    gBreakAfterPumps = -1;
    gEvents.clear();
    gDialogSteps.clear();
    gIdle = 0;
    gShownTexts.clear();
    gErrors.clear();
    gStatements = 0;
    KeyResetState();
    SysSetClockHook(VirtualClock);
    UiSetPendingPumpHook(ScriptPump);
    UiSetIdlePumpHook(DialogPump);
    SysSetMessageBoxHook(RecordBox);
    PrgSetStatementHook(Budget);
    result_.assign(kPrgResultBufferSize, 0);
  }
  void TearDown() override {
    PrgSetStatementHook(nullptr);
    SysSetMessageBoxHook(nullptr);
    UiSetIdlePumpHook(nullptr);
    UiSetPendingPumpHook(nullptr);
    SysSetClockHook(nullptr);
    // A break request left over from this test would stop the first program of the next one.
    SysSetBreakRequest(0);
    KeyResetState();
    UiResetSystem();
    StupResetState();
    ProgramStoreTest::TearDown();
  }
  // Writes program "p" of "main" from a sketch ("->" the store arrow) and runs it.
  int Run(std::string body) {
    // The loop ends because the arrow's two bytes do not themselves contain "->".
    for (size_t i; (i = body.find("->")) != std::string::npos;) body.replace(i, 2, kArrow);
    WriteSource("main", "p", body);
    int unchanged = 0;
    // The conversion checks argument counts: its code stands for the run's.
    if (int c = PrgTokenizeVariable("main", "p", &unchanged)) return 1000 + c;
    // The tests expect 106 from a run that reaches its end and 1 from one ended by a break. Codes
    // of 1000 and more come from the conversion.
    int line = 0;
    const int code = PrgRunProgram("main", "p", result_.data(), &line);
    EXPECT_EQ(Work(), "") << body;  // no bookkeeping variable is left behind
    return code;
  }
  static std::string Value(const char* name) {
    const char* text = CasApiVarToText("main", name);
    return text ? text : "<none>";
  }
  // The interpreter's temporaries that stand in "@APLWORK".
  static std::string Work() {
    std::string left;
    for (const char* name : {"prg_kADR", "prg_kCTR", "prg_k1", "prg_k2", "prg_k3", "prg_k4", "stmp"})
      if (McsFindVariable("@APLWORK", name) == kMcsOk) left += std::string(name) + " ";
    return left;
  }
  // Null when the frame has no output window. The lookup is repeated on each call, because the
  // window can be replaced between runs.
  PrgOutputWindow* Output() const {
    AppWindow* w = frame_->FindWindowByNumber(PrgOutputWindow::kNumber);
    return static_cast<PrgOutputWindow*>(w);
  }
  AppFrame* frame_ = nullptr;
  std::vector<uint8_t> result_;
};

// Builds the bytes of a "PrgWinWk" variable: a header of two words, of which the first is the line
// position, then the records, an optional zero word as the end mark, and padding to a multiple of
// four.
std::vector<uint8_t> WinWk(int32_t lineY, const std::vector<std::vector<uint8_t>>& records, bool terminated) {
  std::vector<uint8_t> out;
  auto word = [&out](uint32_t v) {
    // Writes the lowest byte first, whatever the byte order of the host.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  word(static_cast<uint32_t>(lineY));
  word(100);
  for (const auto& r : records) out.insert(out.end(), r.begin(), r.end());
  if (terminated) word(0);
  while (out.size() % 4) out.push_back(0);
  return out;
}
// Builds one record: a head word, x, y and the padded text. A nonzero lengthDelta makes the stored
// length disagree with the bytes that follow, which is how the damaged cases are made.
std::vector<uint8_t> Record(uint32_t kind, uint32_t x, uint32_t y, const std::string& text, int lengthDelta = 0) {
  std::vector<uint8_t> out;
  // Rounds the text and its zero up to four bytes: "one" needs 4 and stores 4, while "abcd" needs
  // 5 and stores 8.
  const uint32_t padded = static_cast<uint32_t>((text.size() + 1 + 3) & ~size_t{3});
  auto word = [&out](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  // The kind is in the top four bits and the length in the low part. Kind 1 with "one" gives
  // 0x10040004; "abcd" with a delta of -4 states 4 bytes and so leaves its zero outside.
  word(kind << 28 | 4u << 16 | static_cast<uint32_t>(static_cast<int>(padded) + lengthDelta));
  word(x);
  word(y);
  for (char c : text) out.push_back(static_cast<uint8_t>(c));
  out.resize(out.size() + (padded - text.size()), 0);
  return out;
}

}}  // namespace

TEST_F(PrgIoTest, PrintedLinesAndLocatedTextsOutliveTheWindow) {
  EXPECT_EQ(Run("ClrText:Print 1+2:Print \"ab\":Locate 20,30,\"here\"\r"), 106);
  ASSERT_NE(Output(), nullptr);
  EXPECT_EQ(Output()->Texts(PrgOutputWindow::kLineItem), (std::vector<std::string>{"3", "ab"}));
  EXPECT_EQ(Output()->Texts(PrgOutputWindow::kLocatedItem), (std::vector<std::string>{"here"}));
  // The position is that of the last line: the first line is at 1 and each further one 10 lower,
  // so two lines give 11.
  EXPECT_EQ(Output()->LineY(), 11);
  // Closing the window keeps its items in "PrgWinWk"; a new window shows them again.
  PrgOutputWindow* old = Output();
  // Puts an ordinary window in the output window's place. The queue has to be drained before the
  // old window is looked for.
  frame_->ReplaceWindow(old, new AppWindow(old->realRect, nullptr, nullptr, frame_), false, true);
  UiGetMessageQueue()->ProcessPending();
  EXPECT_EQ(Output(), nullptr);
  EXPECT_EQ(McsFindVariable("@APLWORK", "PrgWinWk"), kMcsOk);
  EXPECT_EQ(Run("DispText\r"), 106);
  ASSERT_NE(Output(), nullptr);
  EXPECT_EQ(Output()->Texts(PrgOutputWindow::kLineItem), (std::vector<std::string>{"3", "ab"}));
  EXPECT_EQ(Output()->Texts(PrgOutputWindow::kLocatedItem), (std::vector<std::string>{"here"}));
  EXPECT_EQ(Output()->LineY(), 11);
  int x = 0, y = 0;
  const UiObject* located = nullptr;
  // Located texts and printed lines are children of the same window, so the type tells them apart.
  for (const UiObject* o = Output()->firstChild; o; o = o->next)
    if (o->type == PrgOutputWindow::kLocatedItem) located = o;
  ASSERT_NE(located, nullptr);
  Output()->ItemOffset(located, &x, &y);
  EXPECT_EQ(x, 20);
  EXPECT_EQ(y, 30);
  // A second text at the same place replaces the first; ClrText empties all.
  EXPECT_EQ(Run("Locate 20,30,\"there\"\r"), 106);
  EXPECT_EQ(Output()->Texts(PrgOutputWindow::kLocatedItem), (std::vector<std::string>{"there"}));
  EXPECT_EQ(Run("ClrText\r"), 106);
  EXPECT_TRUE(Output()->Texts(PrgOutputWindow::kLineItem).empty());
  EXPECT_TRUE(Output()->Texts(PrgOutputWindow::kLocatedItem).empty());
  EXPECT_EQ(Output()->LineY(), PrgOutputWindow::kEmptyLineY);
}

TEST_F(PrgIoTest, TheThirtyFirstLineScrollsTheFirstOut) {
  EXPECT_EQ(Run("For 1->i To 31\rPrint i\rNext\r"), 106);
  const std::vector<std::string> lines = Output()->Texts(PrgOutputWindow::kLineItem);
  ASSERT_EQ(lines.size(), 30u);
  EXPECT_EQ(lines.front(), "2");
  EXPECT_EQ(lines.back(), "31");
  // Thirty lines, 10 apart from 1, end at 1 + 29 * 10 = 291. The scroll keeps that position and
  // moves "2" up to 1.
  EXPECT_EQ(Output()->LineY(), 291);
  const UiObject* first = Output()->firstChild;
  while (first && first->type != PrgOutputWindow::kLineItem) first = first->next;
  ASSERT_NE(first, nullptr);
  int x = 0, y = 0;
  Output()->ItemOffset(first, &x, &y);
  EXPECT_EQ(y, 1);
}

TEST_F(PrgIoTest, ArgumentsOfTheOutputCommands) {
  // The rows mark the limits: Locate takes 290 but refuses 291, 0, -1 and 1.5 with 8. An argument
  // of the wrong type gives 32, and a negative Wait gives 16.
  struct Row {
    const char* body;
    int code;
  };
  // Argument counts the conversion already refuses (45) give 1045.
  const Row rows[] = {
      {"Locate 291,1,\"a\"\r", 8},     {"Locate 1,291,\"a\"\r", 8},   {"Locate 0,1,\"a\"\r", 8},
      {"Locate 1.5,1,\"a\"\r", 8},     {"Locate 1,1\r", 1045},        {"Locate 1,1,2,3\r", 1045},
      {"Locate 290,290,\"a\"\r", 106}, {"Print\r", 1045},             {"Print 1,2\r", 1045},
      {"Message 5\r", 32},             {"Message \"a\",5\r", 32},     {"Message\r", 1045},
      {"Input a,5\r", 32},             {"Input\r", 1045},             {"Wait -1\r", 16},
      {"Wait \"a\"\r", 32},            {"Wait 1,2\r", 1045},          {"GetKey\r", 1045},
      {"ClrText 1\r", 1045},           {"Locate -1,1,\"a\"\r", 8},    {"Print 1:Print 2\r", 106},
  };
  for (const Row& row : rows) {
    SysSetBreakRequest(0);
    EXPECT_EQ(Run(row.body), row.code) << row.body;
  }
}

TEST_F(PrgIoTest, LocateCutsToNinetyEightBytesWithoutSplittingACharacter) {
  // 97 letters and a two-byte character: the character does not fit whole.
  const std::string text = std::string(97, 'a') + "\xED\x6E" + "b";
  EXPECT_EQ(Run("Locate 1,1,\"" + text + "\"\r"), 106);
  EXPECT_EQ(Output()->Texts(PrgOutputWindow::kLocatedItem), (std::vector<std::string>{std::string(97, 'a')}));
  // A string that ends in a lead byte (a broken character, as a file may bring) loses it.
  const uint8_t* broken = CasApiTextToString("ab\xED");
  ASSERT_NE(broken, nullptr);
  ASSERT_EQ(CasApiStoreStringVar("main", "s", broken), 0);
  EXPECT_EQ(Run("ClrText:Print s\r"), 106);
  EXPECT_EQ(Output()->Texts(PrgOutputWindow::kLineItem), (std::vector<std::string>{"ab"}));
}

TEST_F(PrgIoTest, InputShowsItsDefaultPromptAndStoresTheValue) {
  // Look and Frame come before OK, since they need the open dialog.
  gDialogSteps = {Look(), Frame(), Type("3+4"), Ok()};
  EXPECT_EQ(Run("Input a\r"), 106);
  // Centred on the 160-pixel screen, 150 wide, from y 15 to 135.
  EXPECT_EQ(gDialogRect, UiRect::Of(5, 15, 154, 135));
  ASSERT_EQ(gShownTexts.size(), 1u);
  EXPECT_EQ(gShownTexts[0], "a?");
  EXPECT_EQ(Value("a"), "7");
  // A prompt and a title of its own; a syntax error is shown and the dialog stays.
  gShownTexts.clear();
  // The first OK fails on "3+", which empties the field. The same dialog then takes "5", so one
  // run needs two OKs.
  gDialogSteps = {Type("3+"), Ok(), FieldIsEmpty(), Type("5"), Look(), Ok()};
  EXPECT_EQ(Run("Input b,\"Value\",\"Title\"\r"), 106);
  EXPECT_EQ(gErrors.size(), 1u);
  EXPECT_EQ(gShownTexts, (std::vector<std::string>{"Value"}));
  EXPECT_EQ(Value("b"), "5");
}

TEST_F(PrgIoTest, CancelEndsTheCommandWithABreak) {
  gDialogSteps = {Type("1"), Cancel()};
  // The second statement would store c. That c does not exist shows that the program stopped at
  // the cancelled command.
  EXPECT_EQ(Run("Input a\r1->c\r"), 1);
  EXPECT_EQ(Value("a"), "<none>");
  EXPECT_EQ(Value("c"), "<none>");
}

TEST_F(PrgIoTest, InputStrStoresTheEntryAsAString) {
  gDialogSteps = {Type("1+2"), Ok()};
  EXPECT_EQ(Run("InputStr s\r"), 106);
  // InputStr does not evaluate: "1+2" stays text, where Input would have stored 3.
  EXPECT_EQ(Value("s"), "\"1+2\"");
}

TEST_F(PrgIoTest, AnInputIntoANumericSystemVariableRefusesAComplexEntry) {
  StupSetFlag(3, 2);  // complex results
  // The square root of -1 is complex, so the first OK is refused and the dialog asks again.
  gDialogSteps = {Type("(-1)^0.5"), Ok(), FieldIsEmpty(), Type("5"), Ok()};
  EXPECT_EQ(Run("Input xmin\r"), 106);
  EXPECT_EQ(gErrors.size(), 1u);
  uint8_t* data = nullptr;
  uint32_t size = 0;
  // The store keeps xmin under this two-byte name, so it is looked up directly and not through
  // Value.
  ASSERT_EQ(McsFindVariable("system", "\xE4\x1A", nullptr, nullptr, &data, &size), kMcsOk);
  EXPECT_EQ(size, 12u);
  // Into an ordinary variable the complex value is stored as it is.
  gErrors.clear();
  gDialogSteps = {Type("(-1)^0.5"), Ok()};
  EXPECT_EQ(Run("Input z\r"), 106);
  EXPECT_TRUE(gErrors.empty());
  EXPECT_NE(Value("z"), "<none>");
}

TEST_F(PrgIoTest, InputFuncWritesTheFunctionFromTheEnteredBody) {
  gDialogSteps = {Look(), Type("x^2+1"), Ok()};
  // The function must exist once the command ends, because the next statement calls it: 3^2 + 1 =
  // 10.
  EXPECT_EQ(Run("InputFunc f(x)\rf(3)->r\r"), 106);
  EXPECT_EQ(gShownTexts, (std::vector<std::string>{"main\\f?"}));
  EXPECT_EQ(Value("r"), "10");
}

TEST_F(PrgIoTest, MessageAndPrintNaturalEndAfterOk) {
  gDialogSteps = {Look(), Ok()};
  EXPECT_EQ(Run("Message \"hello\",\"T\"\r"), 106);
  EXPECT_EQ(gShownTexts, (std::vector<std::string>{"hello"}));
  // The value is shown, not asked for: typing on it changes nothing.
  gDialogSteps = {TapAndTypeOnTheDisplay(), DisplayUnchanged(), Ok()};
  EXPECT_EQ(Run("PrintNatural 1/2\r"), 106);
  // Without this check, two failed readings of the display would compare equal and the step would
  // prove nothing.
  EXPECT_FALSE(gDisplayBefore.empty());
  gDialogSteps = {Cancel()};
  EXPECT_EQ(Run("PrintNatural 1/2,\"T\"\r"), 1);
}

TEST_F(PrgIoTest, DialogTextsAreCutOnWholeCharacters) {
  // A prompt of 600 characters, two-byte ones among them, shows 500 characters.
  std::string prompt;
  // Each round adds two characters in three bytes: 600 characters in 900 bytes. The first 500 are
  // 250 rounds, or 750 bytes.
  for (int i = 0; i < 300; ++i) prompt += "a\xED\x6E";
  gDialogSteps = {Look(), Ok()};
  EXPECT_EQ(Run("Message \"" + prompt + "\"\r"), 106);
  ASSERT_EQ(gShownTexts.size(), 1u);
  EXPECT_EQ(gShownTexts[0].size(), 250u * 3 + 0u);
  EXPECT_EQ(PrgCutCharacters("ab\xEC", 5), "ab");  // a lead byte before the terminator
  // The limit counts characters, not bytes: two characters take three bytes here.
  EXPECT_EQ(PrgCutCharacters("a\xED\x6Ez", 2), "a\xED\x6E");
}

TEST_F(PrgIoTest, GetKeyStoresZeroAfterHalfASecondOrThePressedKey) {
  const uint32_t start = gNow;
  EXPECT_EQ(Run("GetKey k\r"), 106);
  EXPECT_EQ(Value("k"), "0");
  // The upper bound leaves two pump steps, 20 ms, for the last pump and the clock readings.
  EXPECT_GE(gNow - start, 500u);
  EXPECT_LT(gNow - start, 500u + 2 * kPumpStepMs);
  // Two idle turns, then key 12, well before the half second is over.
  gEvents = {{}, {}, {12}};
  EXPECT_EQ(Run("GetKey k\r"), 106);
  EXPECT_EQ(Value("k"), "12");
  // GetKey has used up the key press, so a following command does not see it again.
  EXPECT_EQ(KeyState().keys[12], 0);
}

TEST_F(PrgIoTest, GetPenStoresTheTapOrZeros) {
  gEvents = {{-1, 33, 44}};
  EXPECT_EQ(Run("GetPen x,y\r"), 106);
  EXPECT_EQ(Value("x"), "33");
  EXPECT_EQ(Value("y"), "44");
  // The pen state is cleared as well, so the second GetPen finds no tap and stores zeros.
  EXPECT_EQ(PenDown(), 0u);
  EXPECT_EQ(Run("GetPen x,y\r"), 106);
  EXPECT_EQ(Value("x"), "0");
  EXPECT_EQ(Value("y"), "0");
}

TEST_F(PrgIoTest, WaitEndsAtItsTimeOrAtAKey) {
  uint32_t start = gNow;
  EXPECT_EQ(Run("Wait 0.5\r"), 106);
  EXPECT_GE(gNow - start, 500u);
  EXPECT_LT(gNow - start, 600u);
  // The key arrives on the fourth pump, about 40 ms into a wait of 5 seconds.
  gEvents = {{}, {}, {}, {20}};
  start = gNow;
  EXPECT_EQ(Run("Wait 5\r"), 106);
  EXPECT_LT(gNow - start, 100u);
  EXPECT_EQ(AnyKeyPressed(), 0);
  // Without an argument the longest wait of the time base: 360 seconds.
  start = gNow;
  EXPECT_EQ(Run("Wait\r"), 106);
  EXPECT_GE(gNow - start, 360000u);
  start = gNow;
  EXPECT_EQ(Run("Wait 100000\r"), 106);
  // A longer argument is cut to the same 360 seconds, so 100000 does not wait any longer.
  EXPECT_LT(gNow - start, 360000u + 2 * kPumpStepMs);
}

TEST_F(PrgIoTest, WaitGetKeyAndGetPenEndAtABreakRequest) {
  for (const char* body : {"Wait 300\r1->c\r", "GetKey k\r1->c\r", "GetPen x,y\r1->c\r"}) {
    // The request from the round before must be cleared and the pump count restarted, or the next
    // program would be stopped before its command waits.
    SysSetBreakRequest(0);
    gPumps = 0;
    // The third pump comes after about 30 ms, far below what any of the three commands would wait,
    // so the bound of 100 ms shows that the break ended it.
    gBreakAfterPumps = 3;
    const uint32_t start = gNow;
    EXPECT_EQ(Run(body), 1) << body;
    EXPECT_LT(gNow - start, 100u) << body;
    EXPECT_EQ(Value("c"), "<none>") << body;
  }
}

TEST_F(PrgIoTest, TheRestoreStopsAtABadRecordAndKeepsWhatCameBefore) {
  // One stored variable and the lines that must survive it. In the damaged cases the first record
  // is good, so "one" is expected even where "two" is lost.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"intact", WinWk(1, {Record(1, 0, 1, "one"), Record(1, 0, 11, "two")}, true), {"one", "two"}},
      {"no terminator", WinWk(1, {Record(1, 0, 1, "one"), Record(1, 0, 11, "two")}, false), {"one", "two"}},
      {"length past the end", WinWk(1, {Record(1, 0, 1, "one"), Record(1, 0, 11, "two", 400)}, true), {"one"}},
      {"text without zero", WinWk(1, {Record(1, 0, 1, "one"), Record(1, 0, 11, "abcd", -4)}, true), {"one"}},
      {"unknown kind", WinWk(1, {Record(1, 0, 1, "one"), Record(7, 0, 11, "two")}, true), {"one"}},
      {"header only", WinWk(1, {}, false), {}},
  };
  for (const Case& c : cases) {
    // Removes what the case before left, so that each window restores from its own bytes alone.
    McsDeleteVariable("@APLWORK", "PrgWinWk");
    ASSERT_EQ(McsWriteVariable("@APLWORK", "PrgWinWk", 5, static_cast<uint32_t>(c.bytes.size()), c.bytes.data()),
              kMcsOk);
    // The constructor does the restore. This window is not put into the frame, so the test deletes
    // it itself.
    auto* window = new PrgOutputWindow(frame_->OtherPaneRect(nullptr), frame_);
    std::vector<std::string> lines = window->Texts(PrgOutputWindow::kLineItem);
    // The restore adds each record in front: the file's order is reversed.
    std::reverse(lines.begin(), lines.end());
    EXPECT_EQ(lines, c.lines) << c.what;
    delete window;
  }
  // A variable shorter than its header restores nothing.
  const uint8_t tiny[4] = {1, 0, 0, 0};
  McsDeleteVariable("@APLWORK", "PrgWinWk");
  ASSERT_EQ(McsWriteVariable("@APLWORK", "PrgWinWk", 5, 4, tiny), kMcsOk);
  auto* window = new PrgOutputWindow(frame_->OtherPaneRect(nullptr), frame_);
  EXPECT_TRUE(window->Texts(PrgOutputWindow::kLineItem).empty());
  EXPECT_EQ(window->LineY(), PrgOutputWindow::kEmptyLineY);
  delete window;
}
