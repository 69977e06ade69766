// UiMessageWindow and the one-call boxes, run modally by a pump that acts on
// the front window as a person would.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "screen_test_util.h"
#include "storage/messages.h"
#include "storage/sys_services.h"
#include "ui/object_manager.h"
#include "ui/ui_controls.h"
#include "ui/ui_message_window.h"
#include "ui/ui_system.h"
#include "ui/ui_text_view.h"
#include "ui/ui_title_bar.h"

namespace { inline namespace TLX_UNITY_ID {

// Each step but kLook posts input to the queue; kLook copies the front box's texts into the
// globals below and posts nothing.
enum class Act { kTap, kClose, kEnter, kEscape, kLook };
struct Step {
  // Read only for kTap, as the id of the button to press; the other acts leave it at 0.
  Act act;
  uint16_t id = 0;
};

// The script of the next modal run. BoxPump takes one step from the front per call, and an empty
// script makes it end the run.
std::deque<Step> g_steps;
// Kept after the box is gone, so it may dangle: compare it as an address, never follow it.
UiMessageWindow* g_seen = nullptr;  // the front message window at the last step
std::string g_title, g_message;
std::vector<std::pair<uint16_t, std::string>> g_buttons;
// Counts BoxPump calls since the last reset. It bounds a run that never answers: the 101st call
// asks the system to quit instead of hanging the test.
int g_idle = 0;

// Searches from firstChild and takes the first child of the message window type, or null when
// there is none. The match on type is what makes the static_cast valid.
UiMessageWindow* FrontBox() {
  for (UiObject* o = UiGetObjectManager()->firstChild; o; o = o->next)
    if (o->type == UiMessageWindow::kType) return static_cast<UiMessageWindow*>(o);
  return nullptr;
}

// Leaves the message on the queue; nothing is handled until the queue is next processed.
void Push(uint16_t type, UiObject* target, UiPoint p = {}) {
  UiMessage m;
  m.type = type;
  m.target = target;
  m.SetPoint(p);
  UiGetMessageQueue()->Push(m);
}

// Installed as the idle hook, so it runs while a modal loop waits. One step per call lets the loop
// handle the input of one step before the next is taken.
void BoxPump() {
  ++g_idle;
  UiMessageWindow* w = FrontBox();
  // Tested before g_seen is set, so g_seen keeps the last box that a step acted on when the run
  // ends here.
  if (g_steps.empty() || g_idle > 100 || !w) {
    UiSystemRequestQuit();
    return;
  }
  g_seen = w;
  // A copy, because pop_front destroys the element that front() refers to.
  const Step step = g_steps.front();
  g_steps.pop_front();
  switch (step.act) {
    case Act::kTap: {
      UiObject* b = w->Find(step.id, false);
      // A missing button uses up its step without input; the next call goes on, or quits when the
      // script is empty, so the answer shows the failure.
      if (!b) return;
      const UiPoint c = UiPoint::FromPacked(b->realRect.Center());
      // No target is given: the point alone has to lead the press to the button, as with a real
      // pen. Press and release are queued together.
      Push(kUiMsgPenDown, nullptr, c);
      Push(kUiMsgPenUp, nullptr, c);
      return;
    }
    case Act::kClose:
      Push(kUiMsgClose, w);
      return;
    case Act::kEnter:
    case Act::kEscape: {
      UiMessage key;
      key.type = kUiMsgCommand;
      // Keys carry no position, so the box itself is named as the target.
      key.target = w;
      key.SetCommand(step.act == Act::kEnter ? 13 : 27);
      UiGetMessageQueue()->Push(key);
      return;
    }
    case Act::kLook:
      // A box without a title or message records an empty string, since a null pointer can't be
      // assigned to std::string.
      g_title = w->Title() ? w->Title()->Text() : "";
      g_message = w->MessageText() ? w->MessageText() : "";
      g_buttons.clear();
      // Goes from the last child back, so g_buttons holds the buttons in reverse child order; type
      // 11 marks the children that can be cast to UiPrompt.
      for (UiObject* c = w->LastChild(); c; c = c->previous)
        if (c->type == 11) g_buttons.emplace_back(c->id, static_cast<UiPrompt*>(c)->Text());
      return;
  }
}

// Picks out messages that name the object as source or target. Only addresses are compared, so the
// object may already be deleted.
class AnyFrom : public UiMessageMatcher {
 public:
  explicit AnyFrom(const UiObject* o) : o_(o) {}
  bool Matches(const UiMessage& m) const override { return m.source == o_ || m.target == o_; }

 private:
  const UiObject* o_;
};

class Recorder : public UiObject {
 public:
  using UiObject::UiObject;
  // Stores copies of the type 37 notes, so they can be examined after the queue has dropped the
  // originals, then lets the base class handle the message as usual.
  int16_t Message(UiMessage& m) override {
    if (m.type == 37) notes.push_back(m);
    return UiObject::Message(m);
  }
  std::vector<UiMessage> notes;
};

// Stands in for the pause of a press, so that scripted taps don't wait.
void NoPause() {}

class MessageWindowTest : public WindowSystemFixture {
 public:
  // The base fixture goes first, then the script state is cleared, so no step left by an earlier
  // test runs here.
  void SetUp() override {
    WindowSystemFixture::SetUp();
    g_steps.clear();
    g_seen = nullptr;
    g_idle = 0;
    UiSetIdlePumpHook(BoxPump);
    UiSetPressPauseHook(NoPause);
  }
  void TearDown() override {
    // Taken out before the base teardown, so the hook does not carry over to tests of other
    // fixtures.
    UiSetPressPauseHook(nullptr);
    WindowSystemFixture::TearDown();
  }
  // The box is gone and nothing in the queue refers to it.
  static void ExpectGone() {
    EXPECT_EQ(FrontBox(), nullptr);
    // A match would mean a message still holding the address of the deleted box.
    EXPECT_FALSE(UiGetMessageQueue()->PurgeMatching(AnyFrom(g_seen)));
  }
};

}}  // namespace

TEST_F(MessageWindowTest, PromptLayoutsFollowTheirTexts) {
  // With 0 as the last argument the caption is dropped although one is passed. The height follows
  // the text: 9 + 49 = 58, so the top is 130 - 58 = 72.
  UiMessageWindow noPicture("T", "caption", "short", 34, 0, nullptr, 0);
  EXPECT_EQ(noPicture.CaptionView(), nullptr);
  ASSERT_NE(noPicture.SecondView(), nullptr);
  EXPECT_EQ(noPicture.SecondView()->GetScrollMode(), 0);
  EXPECT_EQ(noPicture.realRect, UiRect::Of(5, 130 - (9 + 49), 154, 130));

  UiMessageWindow tall("T", nullptr, "1\n2\n3\n4\n5\n6\n7", 34, 0, nullptr, 0);
  ASSERT_NE(tall.SecondView(), nullptr);
  // Seven lines are more than the view shows, so it scrolls. b is 101, which puts the view from y
  // = 49 to y = 99.
  const int b = 52 + 49;
  EXPECT_EQ(tall.SecondView()->GetScrollMode(), kUiScrollVertical);
  EXPECT_EQ(tall.SecondView()->realRect, UiRect::Of(8, 150 - b, 150, 150 - b + 50));
  EXPECT_EQ(tall.SecondView()->LineCount(), 7);

  // With 1 as the last argument both views stand at fixed places, the second starting at y = 90
  // where the caption ends.
  UiMessageWindow fixed("T", "first", "second", 34, 0, nullptr, 1);
  ASSERT_NE(fixed.CaptionView(), nullptr);
  EXPECT_EQ(fixed.CaptionView()->realRect, UiRect::Of(10, 77, 147, 90));
  EXPECT_EQ(fixed.SecondView()->realRect, UiRect::Of(10, 90, 147, 111));
  EXPECT_EQ(fixed.realRect, UiRect::Of(5, 64, 154, 130));
}

TEST_F(MessageWindowTest, AButtonOfABoxWithoutALoopTellsTheParent) {
  auto* parent = new Recorder(UiRect::Of(0, 0, 159, 239));
  parent->status |= kUiTopLevel;
  UiGetObjectManager()->Add(parent, false);
  auto* box = new UiMessageWindow("Title", "Hello", 34, 0, nullptr, nullptr);
  parent->Add(box, false);
  UiObject* ok = box->Find(1002, false);
  ASSERT_NE(ok, nullptr);
  // The signal is only queued here; ProcessPending delivers it, and the box then notes it to its
  // parent and is destroyed.
  ok->SendSignal(8);
  UiGetMessageQueue()->ProcessPending();
  ASSERT_EQ(parent->notes.size(), 1u);
  // The box is already deleted, so this compares the address and nothing more.
  EXPECT_EQ(parent->notes[0].source, box);
  uint16_t id = 0, signal = 0;
  ASSERT_TRUE(UiSignalSplit(parent->notes[0].data, &id, &signal));
  EXPECT_EQ(id, 1002);
  EXPECT_EQ(signal, 8);
  EXPECT_EQ(parent->firstChild, nullptr);  // destroyed
}

TEST_F(MessageWindowTest, ConfirmBoxAnswersItsButtonAndLeavesNothing) {
  struct Case {
    std::vector<Step> steps;
    int answer;
  } cases[] = {
      {{{Act::kTap, 1002}}, 1002},
      {{{Act::kTap, 1003}}, 1003},
      {{{Act::kClose}}, 1000},
      {{{Act::kEnter}}, 1002},
      {{{Act::kEscape}}, 1003},
  };
  // Enter answers as button 1002 and Escape as 1003, while closing the window gives 1000, which
  // belongs to neither button.
  for (const Case& c : cases) {
    g_steps.assign(c.steps.begin(), c.steps.end());
    g_idle = 0;
    EXPECT_EQ(ShowConfirmBox("Clear All", "Are you sure?"), c.answer);
    ExpectGone();
  }
  g_steps = {{Act::kTap, 1002}};
  EXPECT_EQ(ShowMessageBox("Note", "Done", false), 1002);
  ExpectGone();
  g_steps = {{Act::kTap, 1002}};
  EXPECT_EQ(ShowMessageBox("Note", "a long text that goes on", true), 1002);
  ExpectGone();
}

TEST_F(MessageWindowTest, StoreErrorBoxShowsTitleMessageAndGoto) {
  // The look has to come first, since the tap ends the run and the texts can be read only while
  // the box stands.
  g_steps = {{Act::kLook}, {Act::kTap, 1024}};
  EXPECT_EQ(SysShowError(38, 1), 1024);
  EXPECT_EQ(g_title, MsgGetText(340));
  EXPECT_EQ(g_message, MsgGetText(SysErrorMessageId(38)));
  EXPECT_EQ(g_buttons, (std::vector<std::pair<uint16_t, std::string>>{{1002, MsgGetText(93)}, {1024, MsgGetText(101)}}));
  ExpectGone();
  // A box with a first line shows it as the caption of the fixed layout.
  g_steps = {{Act::kTap, 1002}};
  EXPECT_EQ(SysShowExceptionError(0x12), 1002);
  ExpectGone();
  // A run the system's quitting ends answers "closed", never a button.
  g_steps.clear();
  // With no steps, the first BoxPump call requests the quit.
  EXPECT_EQ(SysConfirmClearAll(), kSysBoxClosed);
}

TEST_F(MessageWindowTest, WithoutTheWindowSystemNothingIsShown) {
  UiSystemStop();
  // 1005 differs from the 1000 of a closed box, so a caller can tell that no box was run.
  EXPECT_EQ(ShowMessageBox("T", "x", false), 1005);
  EXPECT_EQ(ShowConfirmBox("T", "x"), 1005);
  UiWindow w(UiRect::Of(0, 0, 10, 10), 0);
  EXPECT_EQ(ModalHolder(&w).Run(), 1005);
  EXPECT_EQ(ModalHolder(nullptr).Run(), 1005);
  // The store's own default is back: boxes answer "closed".
  EXPECT_EQ(SysShowError(38, 0), kSysBoxClosed);
}

TEST_F(MessageWindowTest, MessageBoxDrawsShadowBandAndCentredLine) {
  auto* box = new UiMessageWindow("Title", "Hi", 34, 0, nullptr, nullptr);
  UiGetObjectManager()->Add(box, false);
  UiScreen& s = *UiGetScreen();
  DrawWhole(box);
  const UiRect r = box->realRect;
  EXPECT_EQ(r.left, 5);
  EXPECT_EQ(r.right, 155);
  EXPECT_EQ(r.bottom, 130);
  // The shadow fills the right column and the bottom row but starts one pixel in, which is why the
  // corner at the top right stays blank.
  for (int y = r.top + 1; y <= r.bottom; ++y) EXPECT_EQ(s.GetPixel(r.right, y), 1) << y;
  for (int x = r.left + 1; x <= r.right; ++x) EXPECT_EQ(s.GetPixel(x, r.bottom), 1) << x;
  EXPECT_EQ(s.GetPixel(r.right, r.top), 0);
  // The band's outline: its left column from top + 1 to top + 12.
  for (int y = r.top + 1; y <= r.top + 12; ++y) EXPECT_EQ(s.GetPixel(r.left + 1, y), 1) << y;
  // "Hi" has ink around the client's centre column, on its line.
  const UiRect& c = box->clientRect;
  // Columns are scanned from left to right, so first keeps the leftmost inked column and last ends
  // on the rightmost; -1 means no ink was found.
  int first = -1, last = -1;
  for (int x = c.left; x <= c.right; ++x)
    for (int y = c.top + 8; y < c.top + 8 + UiFontHeight(14); ++y)
      if (s.GetPixel(x, y)) {
        if (first < 0) first = x;
        last = x;
      }
  ASSERT_GE(first, 0);
  EXPECT_NEAR((first + last) / 2.0, (c.left + c.right) / 2.0, 3);
  EXPECT_LT(c.right, r.right - 1);  // inside the frame
}

// Every message the table holds, shown in a box, is drawn whole inside it: no line wider than
// the box's text room, every word kept in order, the box on the screen; a long error text
// leaves no ink at the box's inner edges where a cut line would run into them.
TEST_F(MessageWindowTest, MessagesBreakIntoLinesThatFitTheBox) {
  UiScreen* s = UiGetScreen();
  ASSERT_NE(s, nullptr);
  // Splits at spaces, carriage returns and newlines; runs of them yield no empty words.
  auto words = [](const std::string& text) {
    std::vector<std::string> out;
    std::string word;
    for (char c : text) {
      if (c == ' ' || c == '\x0D' || c == '\n') {
        if (!word.empty()) out.push_back(word);
        word.clear();
      } else {
        word += c;
      }
    }
    if (!word.empty()) out.push_back(word);
    return out;
  };
  // Numbers without a text are skipped; the trace names the message in any failure below.
  for (int n = 0; n <= 2279; ++n) {
    const char* text = MsgGetText(n);
    if (!text || !*text) continue;
    SCOPED_TRACE("message " + std::to_string(n));
    UiMessageWindow box("Error", text, 34, 0, nullptr, nullptr);
    const std::vector<std::string>& lines = box.MessageLines();
    ASSERT_FALSE(lines.empty());
    std::string joined;
    for (const std::string& line : lines) {
      EXPECT_LE(s->TextWidth(line.c_str(), UiGetFont(14), -1), UiMessageWindow::kMessageLineWidth) << line;
      joined += line + " ";
    }
    EXPECT_LE(box.clientRect.left + UiMessageWindow::kMessageLineWidth, box.clientRect.right);
    EXPECT_GE(box.realRect.top, 0);
    EXPECT_LT(box.realRect.bottom, s->Height());
    // A box that uses all its lines is left out of the comparison, as its text may go on past the
    // last one.
    if (lines.size() < static_cast<size_t>(UiMessageWindow::kMessageMaxLines)) {
      // A word broken between characters counts as two; nothing else may differ.
      std::vector<std::string> shown = words(joined), kept = words(text);
      // Joined without spaces, a word broken as "argu" and "ment" equals the whole "argument",
      // while a lost or moved character still shows.
      std::string a, b;
      for (const std::string& w : shown) a += w;
      for (const std::string& w : kept) b += w;
      EXPECT_EQ(a, b);
    }
  }
  // Drawn: the text stays clear of the inner edges.
  const std::string longText = "The value entered lies outside the range the calculation accepts for this argument";
  auto* box = new UiMessageWindow("Error", longText.c_str(), 34, 0, nullptr, nullptr);
  UiGetObjectManager()->Add(box, false);
  // The box is not run modally here, so it is made visible by hand before drawing.
  box->status |= kUiVisible;
  s->Invalidate(s->ScreenRect());
  box->Draw();
  const int top = box->clientRect.top + 8;
  // One past the last text row: the lines start 8 pixels below the client's top, each one font
  // height tall.
  const int bottom = top + static_cast<int>(box->MessageLines().size()) * UiFontHeight(14);
  int edgeInk = 0;
  for (int y = top; y < bottom; ++y)
    for (int x : {box->clientRect.left + 0, box->clientRect.left + 1, box->clientRect.right - 1, box->clientRect.right + 0})
      edgeInk += s->GetPixel(x, y) ? 1 : 0;
  EXPECT_EQ(edgeInk, 0);
  // Makes sure the text really wrapped; a single short line would keep off the edges without
  // proving anything.
  EXPECT_GT(box->MessageLines().size(), 1u);
  UiGetObjectManager()->Destroy(box);
}
