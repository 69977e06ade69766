// Verify driven through the applications' test driver: lines typed and executed, the
// judgements and their boxes, the correct-step sign on the virtual clock, the empty rows
// removed before a run, the documents stored and refused, and the window opened from
// Main's window button.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "apps/driver/driver_test.h"
#include "apps/main/app_manager.h"
#include "apps/main/verify/verify_window.h"
#include "cas/applayer/verify_eval.h"
#include "cas/core/cas_settings.h"
#include "math2d/edit/math_edit_control.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_round.h"
#include "storage/mcs_folder.h"
#include "storage/mcs_var_query.h"
#include "storage/mcs_variable.h"
#include "storage/stream_file.h"
#include "ui/app_frame.h"
#include "ui/mb_string.h"
#include "ui/object_manager.h"
#include "ui/soft_keyboard.h"
#include "ui/ui_message.h"
#include "ui/ui_system.h"
#include "ui/var_stream.h"

namespace { inline namespace TLX_UNITY_ID {

constexpr uint16_t VerifyCommand(uint16_t c) { return static_cast<uint16_t>(c * 16 + 136); }

// The virtual clock: 10 ms a reading; it notes the readings taken while the correct-step
// sign is on the screen.
struct SignClock {
  static inline uint32_t now = 0;
  static inline uint32_t firstShown = 0;
  static inline uint32_t lastShown = 0;
  static inline int readingsShown = 0;
  static bool SignShown() {
    ObjectManager* m = UiGetObjectManager();
    for (UiObject* o = m ? m->firstChild : nullptr; o; o = o->next)
      if (o->id == VerifyWindow::kCorrectSignId) return true;
    return false;
  }
  static uint32_t Read() {
    now += 10;
    if (SignShown()) {
      if (readingsShown++ == 0) firstShown = now;
      lastShown = now;
    }
    return now;
  }
  static void Reset() { now = firstShown = lastShown = 0, readingsShown = 0; }
};

// A row's text as the tests write it: the product sign as "*", a power's exponent without
// the parentheses that the two-dimensional form puts back.
std::string Plain(const std::string& shown) {
  std::string out;
  for (size_t i = 0; i < shown.size(); ++i) {
    if (static_cast<uint8_t>(shown[i]) == 0xEE && i + 1 < shown.size() && static_cast<uint8_t>(shown[i + 1]) == 0x92) {
      out += '*';
      ++i;
    } else if (shown[i] == '^' && i + 3 < shown.size() && shown[i + 1] == '(' && shown[i + 3] == ')') {
      out += '^';
      out += shown[i + 2];
      i += 3;
    } else {
      out += shown[i];
    }
  }
  return out;
}

class VerifyTest : public AppDriverTest {
 protected:
  void SetUp() override {
    AppDriverTest::SetUp();
    if (HasFatalFailure()) return;
    std::string failure;
    VerifyResetState();
    SignClock::Reset();
    previousClock = SysSetClockHook(SignClock::Read);
    ASSERT_TRUE(driver.Run("open", "open\t230\n", &failure)) << failure;
    window = dynamic_cast<VerifyWindow*>(driver.Frame()->FindWindowByNumber(VerifyWindow::kNumber));
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override {
    SysSetClockHook(previousClock);
    AppDriverTest::TearDown();
  }
  bool Run(const std::string& script) {
    std::string failure;
    const bool ok = driver.Run("verify", script, &failure);
    EXPECT_TRUE(ok) << failure;
    return ok;
  }
  // Puts text into row k (the rows are made as needed) and focuses it.
  void SetRow(size_t k, const char* text) {
    while (window->Rows().size() <= k) window->AddRow(VerifyWindow::kJudgedRow, NodeRef());
    MathEditControl* field = VerifyWindow::FieldOf(window->Rows()[k]);
    ASSERT_NE(field, nullptr);
    field->SetText(MbString(text), true);
    window->Relayout();
    window->SetCurrentRow(window->Rows()[k]);
    UiSetFocus(field);
  }
  // EXE in the focused row, as a key.
  void Execute() { Run("key\t13\n"); }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const VerifyRow* row : window->Rows()) out.push_back(Plain(VerifyWindow::RowText(row)));
    return out;
  }
  std::string Kinds() const {
    std::string out;
    for (const VerifyRow* row : window->Rows()) out += static_cast<char>(row->kind);
    return out;
  }
  VerifyWindow* window = nullptr;
  SysClockHook previousClock = nullptr;
};

TEST_F(VerifyTest, StartsWithAPlainRowAndAJudgedRowAndNoReference) {
  EXPECT_EQ(Kinds(), "R]");
  EXPECT_EQ(window->Mode(), 1);
  EXPECT_EQ(window->Option(), 0);
  EXPECT_EQ(window->StatusText(), "Math Expression");
  ASSERT_NE(window->Rows()[1]->sign, nullptr);
  EXPECT_EQ(window->Rows()[1]->sign->id, VerifyWindow::kSignId);
  EXPECT_EQ(window->Rows()[0]->sign, nullptr);
}

TEST_F(VerifyTest, AFactorisedLineIsJudgedEquivalentAndTheSignShowsForHalfASecond) {
  SetRow(0, "x^2-1");
  SetRow(1, "(x-1)*(x+1)");
  Execute();
  EXPECT_TRUE(Run("box\tnone\n"));
  EXPECT_EQ(Plain(window->Reference()), "x^2-1");
  EXPECT_EQ(Plain(window->StatusText()), "Eq:x^2-1");
  // The correct step appended an empty judged row for the next line.
  EXPECT_EQ(Kinds(), "R]]");
  EXPECT_EQ(Texts().back(), "");
  ASSERT_GT(SignClock::readingsShown, 0) << "the sign was never on the screen";
  EXPECT_GE(SignClock::lastShown - SignClock::firstShown + 10, VerifyWindow::kCorrectSignMs);
  EXPECT_LE(SignClock::lastShown - SignClock::firstShown, VerifyWindow::kCorrectSignMs + 20);
  EXPECT_FALSE(SignClock::SignShown()) << "the sign is gone after its time";
}

TEST_F(VerifyTest, ASquareOfTheWrongFactorIsNotEquivalentAndStopsTheRun) {
  SetRow(0, "x^2-1");
  SetRow(1, "(x-1)^2");
  SetRow(2, "x^2-1");
  window->SetCurrentRow(window->Rows()[1]);
  UiSetFocus(VerifyWindow::FieldOf(window->Rows()[1]));
  Execute();
  EXPECT_TRUE(Run("box\tERROR!|Sorry, not equivalent\n"));
  EXPECT_EQ(SignClock::readingsShown, 0);
  // The failing row keeps its text, and nothing after it was judged or appended.
  EXPECT_EQ(Texts(), (std::vector<std::string>{"x^2-1", "(x-1)^2", "x^2-1"}));
}

TEST_F(VerifyTest, AssignmentsAndEquationsAreInvalidDataTypes) {
  for (const char* line : {"a:=3", "\xEE\x0F", "x=1"}) {
    window->ClearAll();
    SetRow(0, line);
    Execute();
    EXPECT_TRUE(Run("box\tERROR!|Invalid Data Type\n")) << line;
    // The row keeps what was written, and no row was appended.
    EXPECT_EQ(Texts(), std::vector<std::string>{line}) << line;
  }
  // The arrow is found by characters: a two-byte character whose second byte is 0xEE
  // followed by 0x0F holds no arrow.
  int code = 0;
  EXPECT_FALSE(VerifyEvalCommand("1\xEE\x0F", &code, 0, 1, 0, nullptr));
  EXPECT_EQ(code, 32);
  EXPECT_FALSE(VerifyEvalCommand("\xE5\xEE\x0F", &code, 0, 1, 0, nullptr));
  EXPECT_NE(code, 32);
}

TEST_F(VerifyTest, AStoredValueOfANameDoesNotChangeTheJudgement) {
  // With a = 2 substituted the two lines would be equal.
  char folder[] = "main";
  char name[] = "a";
  DecimalNumber two{};
  ASSERT_EQ(BcdFromInt(2, &two), 0);
  ASSERT_EQ(McsStoreNumber(folder, name, &two), kMcsOk);
  SetRow(0, "2*x");
  SetRow(1, "a*x");
  Execute();
  EXPECT_TRUE(Run("box\tERROR!|Sorry, not equivalent\n"));
  EXPECT_EQ(McsFindVariable("main", "a", nullptr, nullptr, nullptr, nullptr), kMcsOk) << "the value stays";
  // And a line equal to the reference only by its symbols is judged so.
  SetRow(1, "x*2");
  Execute();
  EXPECT_TRUE(Run("box\tnone\n"));
}

TEST_F(VerifyTest, EmptyRowsBetweenJudgedRowsGoBeforeTheRun) {
  SetRow(0, "x^2-1");
  SetRow(1, "");
  SetRow(2, "(x-1)*(x+1)");
  SetRow(3, "");
  SetRow(4, "x*x-1");
  Execute();
  EXPECT_TRUE(Run("box\tnone\n"));
  EXPECT_EQ(Texts(), (std::vector<std::string>{"x^2-1", "(x-1)*(x+1)", "x*x-1", ""}));
  EXPECT_EQ(Kinds(), "R]]]");
}

TEST_F(VerifyTest, TheOptionStartsTheRunAtTheCurrentRow) {
  SetRow(0, "x^2-1");
  SetRow(1, "(x-1)*(x+1)");
  Execute();
  Run("box\tnone\n");
  window->SetOption(1);
  // The reference stays the first row; only the current row is judged.
  SetRow(2, "(x-1)^2");
  Execute();
  EXPECT_TRUE(Run("box\tERROR!|Sorry, not equivalent\n"));
  EXPECT_EQ(Plain(window->Reference()), "x^2-1");
}

TEST_F(VerifyTest, DeleteEmptiesTheFirstRowAndRemovesAnother) {
  SetRow(0, "x^2-1");
  SetRow(1, "(x-1)*(x+1)");
  Execute();
  window->SetCurrentRow(window->Rows()[1]);
  UiSetFocus(VerifyWindow::FieldOf(window->Rows()[1]));
  UiMessage m;
  m.type = VerifyCommand(1029);
  window->Message(m);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"x^2-1", ""}));
  window->SetCurrentRow(window->Rows()[0]);
  UiSetFocus(VerifyWindow::FieldOf(window->Rows()[0]));
  window->Message(m);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"", ""}));
  EXPECT_EQ(window->Reference(), "");
  EXPECT_EQ(window->StatusText(), "Math Expression");
}

TEST_F(VerifyTest, ClearAllAsksAndStartsAgainInModeOne) {
  SetRow(0, "x^2-1");
  window->SetMode(2);
  Run("answer\t1003\n");
  UiMessage m;
  m.type = VerifyCommand(1914);
  window->Message(m);
  EXPECT_EQ(Texts().front(), "x^2-1") << "Cancel keeps the rows";
  Run("answer\t1002\n");
  window->Message(m);
  EXPECT_TRUE(Run("box\tClear All|Are you sure?\n"));
  EXPECT_EQ(Texts(), std::vector<std::string>{""});
  EXPECT_EQ(window->Mode(), 1);
  EXPECT_TRUE(SoftKeyboardIsShown());
}

// Action > Command > Clear All Variables asks as Main's does; Cancel keeps the variables, OK
// clears them.
TEST_F(VerifyTest, ClearAllVariablesFromTheActionMenuAsksAndClears) {
  EXPECT_TRUE(Run("list\tmain\\kept\t1,2\nanswer\t1003\nmenu\tAction>Command>Clear All Variables\n"
                  "box\tClear All Variables|Are you sure you want to clear all variables?\n"
                  "var\tmain\\kept\ttype 10\n"));
  EXPECT_TRUE(Run("answer\t1002\nmenu\tAction>Command>Clear All Variables\n"
                  "box\tClear All Variables|Are you sure you want to clear all variables?\n"
                  "var\tmain\\kept\tabsent\n"));
}

TEST_F(VerifyTest, TheSelectorsSetTheModeAndTheOption) {
  const struct {
    uint16_t command;
    int mode, option;
  } cases[] = {{500, 0, 0}, {502, 2, 0}, {501, 1, 0}, {504, 1, 1}, {503, 1, 0}};
  for (const auto& c : cases) {
    UiMessage m;
    m.type = VerifyCommand(c.command);
    window->Message(m);
    EXPECT_EQ(window->Mode(), c.mode) << c.command;
    EXPECT_EQ(window->Option(), c.option) << c.command;
  }
}

TEST_F(VerifyTest, ARunRestoresTheComplexFormat) {
  const int before = CasGetComplexFormat();
  window->SetMode(before == 2 ? 1 : 0);
  SetRow(0, "x^2-1");
  SetRow(1, "(x-1)*(x+1)");
  Execute();
  Run("box\tnone\n");
  EXPECT_EQ(CasGetComplexFormat(), before);
}

TEST_F(VerifyTest, ASavedDocumentLoadsBackWithItsRowsAndMode) {
  SetRow(0, "x^2-1");
  SetRow(1, "(x-1)*(x+1)");
  window->SetMode(2);
  ASSERT_EQ(window->VerifySave("main", "prov"), 1);
  ASSERT_EQ(window->VerifySave("main", "prov"), 1) << "a document is saved over itself";
  uint8_t type = 0;
  ASSERT_EQ(McsFindVariable("main", "prov", &type, nullptr, nullptr, nullptr), kMcsOk);
  EXPECT_EQ(type, 78);
  char application[13], dataType[9];
  ASSERT_EQ(McsReadMemoInfo("main", "prov", application, dataType), 0);
  EXPECT_STREQ(application, "Verify");

  window->ClearAll();
  ASSERT_EQ(window->VerifyLoad("main", "prov"), 0);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"x^2-1", "(x-1)*(x+1)"}));
  EXPECT_EQ(Kinds(), "R]");
  EXPECT_EQ(window->Mode(), 2);
  EXPECT_EQ(Plain(window->Reference()), "x^2-1");
  EXPECT_TRUE(window->Loaded());

  // A locked document is not written, and the rows stay as they are.
  ASSERT_EQ(McsLockVariable("main", "prov"), kMcsOk);
  uint8_t* data = nullptr;
  uint32_t size = 0;
  ASSERT_EQ(McsFindVariable("main", "prov", nullptr, nullptr, &data, &size), kMcsOk);
  const std::vector<uint8_t> locked(data, data + size);
  SetRow(1, "x+1");
  EXPECT_EQ(window->VerifySave("main", "prov"), 0);
  ASSERT_EQ(McsFindVariable("main", "prov", nullptr, nullptr, &data, &size), kMcsOk);
  EXPECT_EQ(std::vector<uint8_t>(data, data + size), locked);
  EXPECT_EQ(Texts()[1], "x+1");
  ASSERT_EQ(McsUnlockVariable("main", "prov"), kMcsOk);

  // A window built on the document's name starts from it.
  auto* second = new VerifyWindow(driver.Frame(), "main", "prov", window->realRect);
  EXPECT_EQ(second->Rows().size(), 2u);
  EXPECT_EQ(second->Mode(), 2);
  delete second;
}

// The document's bytes as the writer makes them, for the damaged variants below.
std::vector<uint8_t> DocumentBytes(const VerifyDocument& document) {
  auto file = std::make_unique<MemoryStreamFile>();
  MemoryStreamFile* raw = file.get();
  McsVarWriter out(std::move(file));
  VerifyWriteDocument(out, document);
  out.StartWritingPass();
  VerifyWriteDocument(out, document);
  return raw->Content();
}

TEST_F(VerifyTest, DamagedDocumentsAreRefusedAndTheRowsStay) {
  SetRow(0, "x^2-1");
  SetRow(1, "(x-1)*(x+1)");
  ASSERT_EQ(window->VerifySave("main", "good"), 1);
  const VerifyDocument good = window->Document();
  const std::vector<uint8_t> bytes = DocumentBytes(good);
  ASSERT_GT(bytes.size(), 30u);
  constexpr size_t kVersion = 26, kMode = 27, kFirstKind = 28;
  ASSERT_EQ(bytes[kVersion], 3);
  ASSERT_EQ(bytes[kFirstKind], 'R');
  auto variant = [&](size_t at, uint8_t value) {
    std::vector<uint8_t> v = bytes;
    v[at] = value;
    return v;
  };
  const struct {
    const char* what;
    std::vector<uint8_t> data;
    int expected;
  } cases[] = {
      {"version 4", variant(kVersion, 4), 366},
      {"mode 3", variant(kMode, 3), 366},
      {"row kind 'X'", variant(kFirstKind, 'X'), 366},
      {"cut short", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 31), 366},
      {"no header", std::vector<uint8_t>(bytes.begin() + 26, bytes.end()), 366},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> stored = c.data;
    stored.resize((stored.size() + 3) / 4 * 4, 0);
    if (std::string(c.what) == "cut short") stored.resize(32, 0xFF);
    McsDeleteVariable("main", "bad");
    ASSERT_EQ(McsWriteVariable("main", "bad", 78, static_cast<uint32_t>(stored.size()), stored.data()), kMcsOk);
    EXPECT_EQ(window->VerifyLoad("main", "bad"), c.expected) << c.what;
    EXPECT_EQ(Texts(), (std::vector<std::string>{"x^2-1", "(x-1)*(x+1)"})) << c.what << ": the rows stay";
    uint8_t* data = nullptr;
    uint32_t size = 0;
    ASSERT_EQ(McsFindVariable("main", "bad", nullptr, nullptr, &data, &size), kMcsOk);
    EXPECT_EQ(std::vector<uint8_t>(data, data + size), stored) << c.what << ": nothing rewritten";
  }
  EXPECT_EQ(window->VerifyLoad("main", "none"), 370);
}

// What the file dialog is given while it runs: keys, and taps on its buttons by id.
struct DialogSteps {
  struct Step {
    bool tap;
    uint16_t value;
  };
  static inline std::vector<Step> steps;
  static inline size_t next = 0;
  static inline int idle = 0;
  static void Pump() {
    UiObject* dialog = nullptr;
    for (UiObject* o = UiGetObjectManager()->firstChild; o; o = o->next)
      if (o->type == 151) dialog = o;
    if (!dialog) return;
    // A dialog the steps do not close would wait for ever: after a while of idle turns
    // (a closing dialog takes a few before it goes) the loop is ended instead.
    if (next >= steps.size()) {
      if (++idle > 100) UiSystemRequestQuit();
      return;
    }
    const Step step = steps[next++];
    UiMessage m;
    if (step.tap) {
      UiObject* button = dialog->Find(step.value, false);
      if (!button) return;
      m.SetPoint(UiPoint::FromPacked(button->realRect.Center()));
      m.type = kUiMsgPenDown;
      UiGetMessageQueue()->Push(m);
      m.type = kUiMsgPenUp;
    } else {
      m.type = kUiMsgCommand;
      m.SetCommand(step.value);
    }
    UiGetMessageQueue()->Push(m);
  }
  // Enter puts the keys into the name field; then the name and a button.
  static void Set(const char* name, uint16_t button) {
    steps.clear();
    next = 0;
    idle = 0;
    if (name) {
      steps.push_back({false, 13});
      for (const char* c = name; *c; ++c) steps.push_back({false, static_cast<uint16_t>(*c)});
    }
    steps.push_back({true, button});
  }
};

TEST_F(VerifyTest, TheFileCommandsSaveAndOpenThroughTheFileDialog) {
  UiSetIdlePumpHook(DialogSteps::Pump);
  SetRow(0, "x^2-1");
  SetRow(1, "(x-1)*(x+1)");
  window->SetMode(0);
  DialogSteps::Set("prov", 1006);
  EXPECT_TRUE(Run("menu\tFile>Save\n"));
  uint8_t type = 0;
  ASSERT_EQ(McsFindVariable("main", "prov", &type, nullptr, nullptr, nullptr), kMcsOk);
  EXPECT_EQ(type, 78);
  EXPECT_EQ(window->Name(), "prov");
  EXPECT_EQ(window->Folder(), "main");

  // Open: the Clear All question answered OK. The rows were emptied first, from the menu as a
  // user does it, so the screen shows empty rows until the document fills them again.
  EXPECT_TRUE(Run("answer\t1002\nmenu\tEdit>Clear All\nbox\tClear All|Are you sure?\nanswer\t1002\n"));
  EXPECT_EQ(Texts(), std::vector<std::string>{""});
  // Clear All brought the soft keyboard up, over the buttons of a dialog that fills the
  // application area: the user puts it away with its key (F2 in the viewer).
  SoftKeyboardHide();
  DialogSteps::Set("prov", 1002);
  EXPECT_TRUE(Run("menu\tFile>Open\nbox\tClear All|Are you sure?\n"));
  EXPECT_EQ(Texts(), (std::vector<std::string>{"x^2-1", "(x-1)*(x+1)"}));
  EXPECT_EQ(window->Mode(), 0);

  // A document of a later version under the same name: the box, and the rows stay.
  std::vector<uint8_t> bytes = DocumentBytes(window->Document());
  bytes[26] = 4;
  bytes.resize((bytes.size() + 3) / 4 * 4, 0);
  ASSERT_EQ(McsDeleteVariable("main", "prov"), kMcsOk);
  ASSERT_EQ(McsWriteVariable("main", "prov", 78, static_cast<uint32_t>(bytes.size()), bytes.data()), kMcsOk);
  window->SetMode(1);
  DialogSteps::Set("prov", 1002);
  EXPECT_TRUE(Run("answer\t1002\nmenu\tFile>Open\nbox\tERROR!|Invalid Data Type\n"));
  EXPECT_EQ(Texts(), (std::vector<std::string>{"x^2-1", "(x-1)*(x+1)"}));
  EXPECT_EQ(window->Mode(), 1);

  // Cancel changes nothing.
  DialogSteps::Set(nullptr, 1003);
  EXPECT_TRUE(Run("tool\t1\nbox\tnone\n"));
  EXPECT_EQ(Texts(), (std::vector<std::string>{"x^2-1", "(x-1)*(x+1)"}));

  // When the system asks the windows to close, the named document takes the rows.
  SetRow(1, "x+2");
  UiMessage m;
  m.type = kUiMsgQuitRequest;
  window->Message(m);
  VerifyDocument stored;
  {
    McsVarReader in("prov", "main", 78);
    ASSERT_EQ(VerifyReadDocument(in, &stored), 0);
  }
  ASSERT_EQ(stored.rows.size(), 2u);
  EXPECT_EQ(Plain(std::string(stored.rows[1].second->ToLinearText(nullptr).Text())), "x+2");
}

TEST_F(VerifyTest, MainsWindowButtonOpensVerifyOnTheKeyboardWithTheFirstLineFocused) {
  std::string failure;
  driver.Stop();
  ASSERT_TRUE(driver.Start(&failure)) << failure;
  previousClock = SysSetClockHook(SignClock::Read);
  ASSERT_TRUE(driver.Run("open", "open\t203\n", &failure)) << failure;
  AppWindow* main = driver.Frame()->FindWindowByNumber(203);
  ASSERT_NE(main, nullptr);
  UiMessage m;
  m.type = VerifyCommand(2301);
  m.data = 230;
  main->Message(m);
  Run("box\tnone\n");
  auto* verify = dynamic_cast<VerifyWindow*>(driver.Frame()->FindWindowByNumber(VerifyWindow::kNumber));
  ASSERT_NE(verify, nullptr);
  EXPECT_TRUE(SoftKeyboardIsShown());
  EXPECT_EQ(UiGetObjectManager()->CurrentInputTarget(), VerifyWindow::FieldOf(verify->Rows().front()));
  // A second press activates the window there is.
  main->Message(m);
  EXPECT_EQ(driver.Frame()->FindWindowByNumber(VerifyWindow::kNumber), verify);
}

TEST(VerifyEngineEntry, JudgesByTheResultsOp) {
  AppDriver driver;
  std::string failure;
  ASSERT_TRUE(driver.Start(&failure)) << failure;
  const struct {
    const char* text;
    int judge, mode, flag;
    int code;
    const char* result;
    bool skip;
  } cases[] = {
      {"x^2-1", 0, 0, 0, 0, "", false},
      {"{1,2}", 0, 0, 0, 0, "", true},
      {"{x=1,2}", 0, 0, 0, 32, "", true},
      {"[[1,2][3,4]]", 0, 0, 0, 0, "", true},
      {"\"abc\"", 0, 0, 0, 32, "", false},
      {"x<1", 0, 0, 0, 32, "", false},
      {"x+1|x>0", 0, 0, 0, 0, "", true},
      {"judge(x^2-1=(x-1)*(x+1))", 1, 1, 0, 0, "0", false},
      {"simplify(expand(x^2-1)-expand((x-1)*(x+1)))", 1, 1, 1, 0, "0", false},
      {"{0,0}", 1, 1, 0, 0, "0", false},
      {"{0,0}", 2, 1, 0, 0, "{0,0}", false},
      {"simplify(x^2-1)/simplify(x^2-1)", 2, 1, 1, 0, "1", false},
      {"1+", 0, 0, 0, 2, "", false},
      {"judge(x^(2)-1=(x-1)\xEE\x92(x+1))", 1, 1, 0, 0, "0", false},
      {"(x-1)\xEE\x92(x+1)", 0, 0, 0, 0, "", false},
      {"simplify(expand(x^(2)-1)-expand((x-1)\xEE\x92(x+1)))", 1, 1, 1, 0, "0", false},
  };
  for (const auto& c : cases) {
    CasVerifyAnswer answer;
    EXPECT_EQ(CasVerifyEvaluate(c.text, c.judge, c.mode, c.flag, &answer), c.code) << c.text;
    EXPECT_EQ(answer.text, c.result) << c.text;
    EXPECT_EQ(answer.skipJudge, c.skip) << c.text;
  }
  driver.Stop();
}

}}  // namespace
