// The program editor window: read-only cases, storing an edited text, the
// question before a modified text is lost, and opening it beside or in place
// of another editor.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "numtext/prgtext.h"
#include "screen_test_util.h"
#include "storage/mcs_variable.h"
#include "ui/app_frame.h"
#include "ui/app_window.h"
#include "ui/object_manager.h"
#include "ui/prg_store.h"
#include "ui/program_editor_window.h"
#include "ui/soft_keyboard.h"
#include "ui/ui_edit_box.h"
#include "ui/ui_message_window.h"

namespace { inline namespace TLX_UNITY_ID {

std::deque<int> g_answers;  // button ids to tap, or 0 to close the box
int g_boxes = 0;

// Idle hook that plays the user. It handles the first message window it finds, takes one answer
// from the queue and posts the messages for it, which the pump then delivers. For {1006} it taps
// the centre of button 1006; with no answers left it closes the box, so an unexpected question
// can't hold up a test.
void AnswerBox() {
  for (UiObject* o = UiGetObjectManager()->firstChild; o; o = o->next) {
    if (o->type != UiMessageWindow::kType) continue;
    ++g_boxes;
    UiMessage m;
    const int answer = g_answers.empty() ? 0 : g_answers.front();
    if (!g_answers.empty()) g_answers.pop_front();
    if (answer == 0) {
      m.type = kUiMsgClose;
      m.target = o;
      UiGetMessageQueue()->Push(m);
      return;
    }
    UiObject* button = o->Find(static_cast<uint16_t>(answer), false);
    // A box without the wanted button gets no messages, although the answer is already used up.
    if (!button) return;
    const UiPoint c = UiPoint::FromPacked(button->realRect.Center());
    m.SetPoint(c);
    m.type = kUiMsgPenDown;
    UiGetMessageQueue()->Push(m);
    m.type = kUiMsgPenUp;
    UiGetMessageQueue()->Push(m);
    return;
  }
  // No box is open, so nothing more will be posted; the quit request ends the waiting.
  UiSystemRequestQuit();
}

// A window whose type differs from the editor's, so that opening a program has to leave it in
// place.
class PlainWindow : public AppWindow {
 public:
  PlainWindow() : AppWindow(UiRect::Of(0, 0, 50, 50), nullptr, nullptr, nullptr) { type = 203; }
};

class ProgramEditorTest : public WindowSystemFixture {
 public:
  void SetUp() override {
    WindowSystemFixture::SetUp();
    g_answers.clear();
    g_boxes = 0;
    UiSetIdlePumpHook(AnswerBox);
    frame = new AppFrame(UiRect::Of(0, 0, 159, 239), 80);
    UiGetObjectManager()->Add(frame, false);
  }
  void TearDown() override {
    // The hook goes first, before the base class resets the system whose objects AnswerBox walks
    // through.
    UiSetIdlePumpHook(nullptr);
    WindowSystemFixture::TearDown();
  }
  ProgramEditorWindow* Open(const char* name) {
    auto* w = new ProgramEditorWindow(UiRect::Of(1, 33, 158, 226), frame, "main", name, false);
    frame->SetPaneWindow(nullptr, w, true);
    return w;
  }
  // Reads the stored variable back, not the editor, and returns the part that starts at end. Any
  // failure gives "?", which differs from the texts the tests expect.
  static std::string Body(const char* name) {
    const char* text = nullptr;
    const char* end = nullptr;
    int kind = -1;
    uint8_t type = 0;
    uint8_t* data = nullptr;
    uint32_t size = 0;
    if (McsFindVariable("main", name, &type, nullptr, &data, &size) != kMcsOk) return "?";
    if (PrgGetText(data, size, type, &text, &end, &kind) != 0) return "?";
    return end;
  }
  // Asks the window whether it may be left: 0 lets it go, 1 keeps it. g_answers must be filled
  // beforehand, because the box is answered while this call is still running.
  static int16_t Ask(ProgramEditorWindow* w) {
    UiMessage m;
    m.type = 3881;
    m.target = w;
    return w->Message(m);
  }
  // Sends each character straight to the edit box as a command, then lets the queue deliver what
  // the box posted, so Modified() is up to date on return. The cast to uint8_t keeps characters
  // above 127 from turning into large codes by sign extension.
  static void Type(ProgramEditorWindow* w, const char* text) {
    UiSetFocus(w->Editor());
    for (const char* p = text; *p; ++p) {
      UiMessage key;
      key.type = kUiMsgCommand;
      key.target = w->Editor();
      key.SetCommand(static_cast<uint8_t>(*p));
      w->Editor()->Message(key);
    }
    UiGetMessageQueue()->ProcessPending();
  }
  AppFrame* frame = nullptr;
};

}}  // namespace

TEST_F(ProgramEditorTest, MissingOtherOrTextlessVariablesAreReadOnly) {
  const uint8_t number[12] = {};
  ASSERT_EQ(McsWriteVariable("main", "num", 1, 12, number), kMcsOk);
  const uint8_t stripped[16] = {0, 0, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0, 0x11, 0x11, 0x11, 0x11};  // P = 0, field 1
  ASSERT_EQ(McsWriteVariable("main", "run", 71, 16, stripped), kMcsOk);
  for (const char* name : {"none", "num", "run"}) {
    // These windows know the frame but are never put into a pane, so they can live on the stack
    // and end with each round of the loop.
    ProgramEditorWindow w(UiRect::Of(1, 33, 158, 226), frame, "main", name, false);
    EXPECT_TRUE(w.ReadOnly()) << name;
    EXPECT_NE(w.View(), nullptr) << name;
    EXPECT_EQ(w.Editor(), nullptr) << name;
  }
  ASSERT_EQ(PrgStoreProgramText("main", "txt", kPrgStoreText, "Hello\rWorld", ""), 0);
  ProgramEditorWindow w(UiRect::Of(1, 33, 158, 226), frame, "main", "txt", false);
  EXPECT_FALSE(w.ReadOnly());
  ASSERT_NE(w.Editor(), nullptr);
  EXPECT_EQ(w.Editor()->TextString(), "Hello\rWorld");
  EXPECT_EQ(w.Editor()->id, ProgramEditorWindow::kEditorId);
  EXPECT_EQ(w.Title(), "txt");
  EXPECT_EQ(w.type, ProgramEditorWindow::kNumber);
}

TEST_F(ProgramEditorTest, AnEditedTextIsStoredAndTheFlagCleared) {
  ASSERT_EQ(PrgStoreProgramText("main", "txt", kPrgStoreText, "ab", ""), 0);
  ProgramEditorWindow* w = Open("txt");
  // The typed text lands behind the stored "ab", which is why the variable must hold "abcd" after
  // storing.
  Type(w, "cd");
  EXPECT_TRUE(w->Modified());
  UiMessage store;
  store.type = ProgramEditorWindow::kMsgStore;
  store.target = w;
  w->Message(store);
  EXPECT_FALSE(w->Modified());
  EXPECT_EQ(Body("txt"), "abcd");
}

TEST_F(ProgramEditorTest, LeavingAModifiedEditorAsksFirst) {
  ASSERT_EQ(PrgStoreProgramText("main", "txt", kPrgStoreText, "ab", ""), 0);
  ProgramEditorWindow* w = Open("txt");
  // An unmodified editor answers at once; g_boxes staying at 0 proves that no box was opened.
  EXPECT_EQ(Ask(w), 0) << "nothing to lose, nothing asked";
  EXPECT_EQ(g_boxes, 0);
  Type(w, "x");
  g_answers = {0};  // the box closed: the window stays
  EXPECT_EQ(Ask(w), 1);
  EXPECT_TRUE(w->Modified());
  g_answers = {1006};  // Yes: stored
  EXPECT_EQ(Ask(w), 0);
  EXPECT_FALSE(w->Modified());
  EXPECT_EQ(Body("txt"), "abx");
  Type(w, "y");
  g_answers = {1007};  // No: the change is given up
  EXPECT_EQ(Ask(w), 0);
  // Giving up the change clears the flag too, though the variable keeps "abx" without the "y"; a
  // further request would find nothing to ask about.
  EXPECT_FALSE(w->Modified());
  EXPECT_EQ(Body("txt"), "abx");
  // One box for each of the three requests made with a modified text, and none for the first.
  EXPECT_EQ(g_boxes, 3);
}

TEST_F(ProgramEditorTest, OpeningReplacesAnActiveEditorElseUsesTheOtherPane) {
  ASSERT_EQ(PrgStoreProgramText("main", "one", kPrgStoreText, "1", ""), 0);
  ASSERT_EQ(PrgStoreProgramText("main", "two", kPrgStoreText, "2", ""), 0);
  auto* plain = new PlainWindow;
  // The plain window is the active one here, so the first editor has no editor to replace and must
  // take the other pane.
  frame->SetPaneWindow(nullptr, plain, true);
  // Shown on purpose, so that the check after opening proves that the editor hides it.
  SoftKeyboardShow();
  EXPECT_EQ(PrgOpenEditor("main", "one"), 0);
  EXPECT_FALSE(SoftKeyboardIsShown());
  AppWindow* first = frame->Active();
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(first->type, ProgramEditorWindow::kNumber);
  EXPECT_NE(first, plain);
  EXPECT_TRUE(frame->Upper() == plain || frame->Lower() == plain) << "the other window stays in its pane";
  EXPECT_TRUE(first->Contains(UiGetObjectManager()->CurrentInputTarget()));
  // Copied by value, because first is replaced by the next opening and must not be used after it.
  const UiRect pane = first->realRect;

  EXPECT_EQ(PrgOpenEditor("main", "two"), 0);
  auto* second = static_cast<ProgramEditorWindow*>(frame->Active());
  ASSERT_EQ(second->type, ProgramEditorWindow::kNumber);
  EXPECT_STREQ(second->Name(), "two");
  // The same rectangle as before shows that the second editor took over the first one's pane,
  // while the plain window kept its own.
  EXPECT_EQ(second->realRect, pane);
  EXPECT_TRUE(frame->Upper() == plain || frame->Lower() == plain);
}
