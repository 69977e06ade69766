// The window-system core: the object tree, the message queue and timers, the
// object manager, the caret, the text holder and the deliver buffer.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "math2d/edit/clip_item.h"
#include "screen_test_util.h"
#include "ui/object_manager.h"
#include "ui/picture_export.h"
#include "ui/ui_caret.h"
#include "ui/ui_system.h"
#include "ui/ui_text_holder.h"

namespace { inline namespace TLX_UNITY_ID {

// An object that records the messages it gets and answers by a rule.
class Recorder : public UiObject {
 public:
  explicit Recorder(const UiRect& r, uint16_t objectId = 0, uint16_t objectStyle = 0)
      : UiObject(r, objectId, objectStyle) {}
  // Reports the deletion through the test's flag, which must therefore outlive the object.
  ~Recorder() override {
    if (deleted) *deleted = true;
  }
  // The type is recorded before the handler runs, so messages the handler causes come later in the
  // list. An answer of zero or more ends the handling here; a negative one goes on to UiObject.
  int16_t Message(UiMessage& m) override {
    seen.push_back(m.type);
    if (onMessage) {
      const int16_t r = onMessage(m);
      if (r >= 0) return r;
    }
    return UiObject::Message(m);
  }
  // Counts since construction or the last seen.clear(), so messages caused by adding the window
  // are included.
  int Count(uint16_t type) const { return static_cast<int>(std::count(seen.begin(), seen.end(), type)); }

  std::vector<uint16_t> seen;
  std::function<int16_t(UiMessage&)> onMessage;  // a negative answer falls through
  bool* deleted = nullptr;
};

// The manager, recording what reaches it.
class RecordingManager : public ObjectManager {
 public:
  using ObjectManager::ObjectManager;
  int16_t Message(UiMessage& m) override {
    seen.push_back(m.type);
    return ObjectManager::Message(m);
  }
  std::vector<uint16_t> seen;
};

// Shared by the pump and the tests, since the hook is a plain function that can carry no state;
// SetUp resets both for each test.
int g_idleCalls = 0;
int g_idleBudget = 0;

// The tests' idle pump: never waits; after its budget it asks the queue to
// quit, so a Pop can never hang a test.
void TestIdlePump() {
  ++g_idleCalls;
  // The call is counted first, so a budget of 3 asks for the quit on the third call.
  if (g_idleCalls >= g_idleBudget) UiSystemRequestQuit();
}

class WindowSystemTest : public WindowSystemFixture {
 public:
  void SetUp() override {
    WindowSystemFixture::SetUp();
    g_idleCalls = 0;
    g_idleBudget = 3;
    UiSetIdlePumpHook(TestIdlePump);
  }

  // The accessors look the globals up on each call, so they follow a manager that a test puts in
  // place of the first.
  static ObjectManager& Manager() { return *UiGetObjectManager(); }
  static MessageQueue& Queue() { return *UiGetMessageQueue(); }
  static UiScreen& Screen() { return *UiGetScreen(); }

  // A visible top-level window on the manager.
  static Recorder* Window(const UiRect& r, uint16_t objectId = 0) {
    // The window stays linked to the manager after the test body ends. A test that removes it has
    // to delete it too.
    auto* w = new Recorder(r, objectId);
    w->type = 150;
    // Set before Add, because linking chooses the place among the siblings from such status bits.
    w->status |= kUiTopLevel;
    Manager().Add(w, false);
    return w;
  }

  // Without a target the message is routed by Dispatch, by its point for the pen and to the input
  // target for commands.
  static UiMessage Msg(uint16_t type, UiObject* target = nullptr) {
    UiMessage m;
    m.type = type;
    m.target = target;
    return m;
  }
};

// Lists the ids from the first child on, which is front to back: Add puts a new child ahead of its
// equals.
std::vector<uint16_t> Children(const UiObject& parent) {
  std::vector<uint16_t> ids;
  for (UiObject* c = parent.firstChild; c; c = c->next) ids.push_back(c->id);
  return ids;
}


// --- the tree --------------------------------------------------------------

TEST_F(WindowSystemTest, AddingTheFirstChildAgainChangesAndDrawsNothing) {
  Recorder* w = Window(UiRect::Of(10, 10, 60, 60), 1);
  EXPECT_TRUE(w->status & kUiVisible);
  // Being added shows the window exactly once; the second Add below must not show it again.
  EXPECT_EQ(w->Count(kUiMsgShow), 1);
  const int count = Screen().InvalidationCount();
  const size_t seen = w->seen.size();
  // The window is already the first child, so even with true passed there may be no message and no
  // invalidation.
  Manager().Add(w, true);
  EXPECT_EQ(Screen().InvalidationCount(), count);
  EXPECT_EQ(w->seen.size(), seen);
}

TEST_F(WindowSystemTest, LinkingOrderKeepsRunsInFront) {
  Recorder parent(UiRect::Of(0, 0, 100, 100));
  auto make = [&](uint16_t objectId, uint16_t bits) {
    auto* c = new UiObject(UiRect::Of(0, 0, 5, 5), objectId);
    c->status |= bits;
    return c;
  };
  // Top-level children form a run at the front. AddToEnd puts 4 at the end of that run, behind 1
  // but ahead of 2 and 3, which gives 1, 4, 2, 3.
  parent.AddToEnd(make(1, kUiTopLevel), false);
  parent.AddToEnd(make(2, 0), false);
  parent.AddToEnd(make(3, 0), false);
  parent.AddToEnd(make(4, kUiTopLevel), false);
  EXPECT_EQ(Children(parent), (std::vector<uint16_t>{1, 4, 2, 3}));
  Recorder kept(UiRect::Of(0, 0, 100, 100));
  // Add puts a child at the front of its own run: 2 goes ahead of 1, while 3, without the bit,
  // goes behind both.
  kept.Add(make(1, kUiKeptInFront), false);
  kept.Add(make(2, kUiKeptInFront), false);
  kept.Add(make(3, 0), false);
  EXPECT_EQ(Children(kept), (std::vector<uint16_t>{2, 1, 3}));
  UiObject* three = kept.Find(3, false);
  // Remove only unlinks and hands the object back, so the caller deletes it. Removing something
  // that is no longer a child answers null.
  EXPECT_EQ(kept.Remove(three, false), three);
  EXPECT_EQ(kept.Remove(three, false), nullptr);
  delete three;
  EXPECT_EQ(parent.Find(9, true), nullptr);
}

TEST_F(WindowSystemTest, ResizeKeepsTheFrameMargins) {
  UiObject o(UiRect::Of(10, 10, 49, 39), 0, kUiFrameWide);
  o.InitClientRect();
  // The wide frame takes 5 pixels on each side: 10 + 5 = 15, 49 - 5 = 44 and 39 - 5 = 34.
  EXPECT_EQ(o.clientRect, UiRect::Of(15, 15, 44, 34));
  auto* child = new UiObject(UiRect::Of(20, 20, 25, 25));
  o.AddToEnd(child, false);
  o.Resize(UiRect::Of(0, 5, 79, 64));
  EXPECT_EQ(o.clientRect, UiRect::Of(5, 10, 74, 59));
  // The corner went from (10, 10) to (0, 5), so the child shifts by -10 and -5 and keeps its size.
  EXPECT_EQ(child->realRect, UiRect::Of(10, 15, 15, 20));  // moved, not resized
}

// A child wider than its parent's client area (10..109) moved sideways to show a caret: it
// never moves past its own edges, nor the wrong way for a bar standing after its last column,
// and once it ends short of the right edge while scrolled it comes back.
TEST_F(WindowSystemTest, ScrollChildSidewaysStopsAtTheChildsOwnEdges) {
  struct Case {
    const char* what;
    int childLeft, childRight;
    int areaLeft, areaRight;
    // True brings the area just inside the nearer edge; false aims to centre it. In both cases the
    // child's own edges limit the move.
    bool edge;
    int wantLeft;
  };
  // First case: the child's end at 200 must come to 109, a shift of -91, so its left goes from 10
  // to -81. Second: the area's end at 151 comes to 109, a shift of -42, giving -32. Ended short:
  // 80 lies 29 before 109, so the left goes from -20 to 9; with a gap of 49 but only 15 scrolled,
  // it stops at 10.
  const Case cases[] = {
      {"end beyond the right edge, centred: its end meets the edge", 10, 200, 199, 200, false, -81},
      {"end beyond the right edge, at the edge", 10, 200, 150, 151, true, -32},
      {"start left of the client, centred: back to the left edge, no gap", -90, 100, -90, -89, false, 10},
      {"start left of the client, at the edge", -90, 100, -40, -39, true, -40},
      {"a bar after the last column: never moved right", 10, 105, 111, 112, false, 10},
      {"ended short of the right edge while scrolled: back until its end meets it", -20, 80, 50, 51, false, 9},
      {"ended short, scrolled less than the gap: to the left edge only", -5, 60, 50, 51, true, 10},
      {"already in view: stays", 10, 200, 60, 61, false, 10},
  };
  for (const Case& c : cases) {
    UiObject parent(UiRect::Of(10, 0, 109, 50));
    auto* child = new UiObject(UiRect::Of(c.childLeft, 5, c.childRight, 15));
    parent.AddToEnd(child, false);
    const bool moved = parent.ScrollChildSideways(child, UiRect::Of(c.areaLeft, 5, c.areaRight, 15), c.edge);
    EXPECT_EQ(child->realRect.left, c.wantLeft) << c.what;
    EXPECT_EQ(child->realRect.Width(), c.childRight - c.childLeft + 1) << c.what;
    EXPECT_EQ(child->realRect.top, 5) << c.what << ": the rows never move";
    // The return value tells whether the child really moved, so a call that changes nothing
    // answers false.
    EXPECT_EQ(moved, c.wantLeft != c.childLeft) << c.what;
  }
}

TEST_F(WindowSystemTest, PenDownClimbsToTheManagerOtherMessagesStopBelowIt) {
  auto* manager = new RecordingManager(UiRect::Of(0, 0, 159, 239));
  // The old manager is deleted before the new one takes its place, and windows are made only after
  // that, so they hang under the recording one.
  delete UiGlobals().manager;
  UiGlobals().manager = manager;
  Recorder* w = Window(UiRect::Of(0, 0, 100, 100));
  auto* child = new Recorder(UiRect::Of(10, 10, 20, 20), 7);
  w->Add(child, false);
  UiMessage pen = Msg(kUiMsgPenDown, child);
  // Given straight to the child, with no dispatch: the message reaches the window only because
  // each object passes on what it does not handle.
  child->Message(pen);
  EXPECT_EQ(w->Count(kUiMsgPenDown), 1);
  EXPECT_EQ(std::count(manager->seen.begin(), manager->seen.end(), kUiMsgPenDown), 1);
  UiMessage other = Msg(500, child);
  child->Message(other);
  EXPECT_EQ(w->Count(500), 1);
  EXPECT_EQ(std::count(manager->seen.begin(), manager->seen.end(), 500), 0);
  // With signal 8 in its mask the child signals its click instead.
  child->signalMask = 1 << 8;
  child->Message(pen);
  // Still 1: a pen-down turned into a signal is no longer passed to the parent.
  EXPECT_EQ(w->Count(kUiMsgPenDown), 1);
  ASSERT_NE(Queue().LastMessage(), nullptr);
  // A signal's type is 128 plus 16 for each id plus the signal number: 128 + 112 + 8 = 248.
  EXPECT_EQ(Queue().LastMessage()->type, 128 + 7 * 16 + 8);
}

TEST_F(WindowSystemTest, AnObjectDestroyingItselfLivesUntilMessage3) {
  Recorder* w = Window(UiRect::Of(0, 0, 50, 50));
  bool deleted = false;
  w->deleted = &deleted;
  w->onMessage = [w](UiMessage& m) -> int16_t {
    if (m.type != 500) return -1;
    // The handler destroys the object whose code is still running, so the deletion has to wait
    // until the queue is processed. Deleting at once would pull the handler away from under
    // itself.
    w->Destroy(w);
    return 0;
  };
  UiMessage m = Msg(500, w);
  w->Message(m);
  EXPECT_FALSE(deleted);
  EXPECT_EQ(Manager().firstChild, nullptr);  // unlinked at once
  Queue().ProcessPending();
  EXPECT_TRUE(deleted);
}

TEST_F(WindowSystemTest, DestroyedObjectsGetNoMessagesFromHandlersOrTimers) {
  Recorder* a = Window(UiRect::Of(0, 0, 50, 50), 1);
  Recorder* b = Window(UiRect::Of(60, 0, 100, 50), 2);
  bool bDeleted = false;
  b->deleted = &bDeleted;
  // Both timers are due on the first tick, so a message for b can be waiting in the queue when a's
  // handler destroys b.
  Queue().SetTimer(b, 3, 1, 1);
  a->onMessage = [a, b](UiMessage& m) -> int16_t {
    if (m.type == kUiMsgTimer) a->Destroy(b);
    // Falls through, so a's timer message still gets its usual handling after the destroy.
    return -1;
  };
  Queue().SetTimer(a, 1, 1, 1);
  UiMessage later = Msg(500, b);
  Queue().Push(later);
  Queue().Tick();  // a's tick is posted before b's: a destroys b first
  Queue().ProcessPending();
  EXPECT_TRUE(bDeleted);
  // Destroying b has to take its timers and queued messages with it; a leftover entry would point
  // to a deleted object.
  EXPECT_EQ(Queue().FindTimer(b, 3), nullptr);
  EXPECT_EQ(Queue().PendingCount(), 0);
}

// --- the deliver buffer ------------------------------------------------------

TEST_F(WindowSystemTest, DeliverBufferInTheStore) {
  ASSERT_EQ(UiDeliverBufferStore("abc"), 0);
  uint8_t type = 0;
  uint8_t* data = nullptr;
  uint32_t size = 0;
  ASSERT_EQ(McsFindVariable("@APLWORK", "Deliver", &type, nullptr, &data, &size), kMcsOk);
  EXPECT_EQ(type, 5);
  // The text is stored with its ending zero, so "abc" takes four bytes.
  EXPECT_EQ(std::vector<uint8_t>(data, data + size), (std::vector<uint8_t>{0x61, 0x62, 0x63, 0x00}));
  // An empty text answers 104 and also removes what was stored before, so old text cannot be
  // delivered later.
  EXPECT_EQ(UiDeliverBufferStore(""), 104);
  EXPECT_EQ(McsFindVariable("@APLWORK", "Deliver"), kMcsErrVarNotFound);

  Recorder* target = Window(UiRect::Of(0, 0, 50, 50));
  MbString pasted;
  target->onMessage = [&](UiMessage& m) -> int16_t {
    // The clipboard is read while the paste message is being handled, as the delivered text stands
    // there only for that time.
    if (m.type == kUiMsgPaste) Manager().GetClipboardText(&pasted);
    return -1;
  };
  Manager().SetClipboardText("kept");
  ASSERT_EQ(UiDeliverBufferStore("x+1"), 0);
  // Taking puts the text on the clipboard, has the target paste it, then puts the previous item
  // back and deletes the variable.
  EXPECT_TRUE(Manager().UiDeliverBufferTake(target));
  EXPECT_STREQ(pasted.Text(), "x+1");
  EXPECT_EQ(McsFindVariable("@APLWORK", "Deliver"), kMcsErrVarNotFound);
  MbString clip;
  Manager().GetClipboardText(&clip);
  EXPECT_STREQ(clip.Text(), "kept");  // the previous item is back
  // A variable of another type is not delivered, and is deleted all the same.
  const uint8_t word[4] = {'a', 0, 0, 0};
  ASSERT_EQ(McsWriteVariable("@APLWORK", "Deliver", 1, 4, word), kMcsOk);
  EXPECT_FALSE(Manager().UiDeliverBufferTake(target));
  EXPECT_EQ(McsFindVariable("@APLWORK", "Deliver"), kMcsErrVarNotFound);
  // A text that fills its variable without a zero is taken up to its end.
  const uint8_t full[4] = {'w', 'x', 'y', 'z'};
  ASSERT_EQ(McsWriteVariable("@APLWORK", "Deliver", 5, 4, full), kMcsOk);
  EXPECT_TRUE(Manager().UiDeliverBufferTake(target));
  EXPECT_STREQ(pasted.Text(), "wxyz");
  // The handler refers to locals of this test while the window lives on, so it is taken off before
  // they go.
  target->onMessage = nullptr;
}

// --- the queue -------------------------------------------------------------

TEST_F(WindowSystemTest, BlocksGrowBy40AndShrinkWhenIdle) {
  EXPECT_EQ(Queue().BlockCount(), 1);
  // A block holds 40 messages, so the 41st needs a second one.
  for (int i = 0; i < 41; ++i) Queue().Push(Msg(500));
  EXPECT_EQ(Queue().BlockCount(), 2);
  UiMessage out;
  for (int i = 0; i < 41; ++i) {
    Queue().Pop(&out);
    EXPECT_EQ(out.type, 500);
  }
  // Emptying the queue does not free the extra block; that waits for an idle Pop.
  EXPECT_EQ(Queue().BlockCount(), 2);
  Queue().Pop(&out);  // idle: shrinks, pumps, then quits on the pump's word
  EXPECT_EQ(out.type, kUiMsgQuit);
  EXPECT_EQ(Queue().BlockCount(), 1);
  // The pump ran exactly three times, and the quit came from its last call.
  EXPECT_EQ(g_idleCalls, g_idleBudget);
}

TEST_F(WindowSystemTest, WithoutAPumpAnEmptyPopAnswersQuit) {
  UiSetIdlePumpHook(nullptr);
  UiMessage out;
  Queue().Pop(&out);
  EXPECT_EQ(out.type, kUiMsgQuit);
}

TEST_F(WindowSystemTest, UniqueAndUpdatedMessages) {
  UiObject o(UiRect::Of(0, 0, 5, 5));
  UiPostRedraw(&o);
  Queue().Push(Msg(500));
  UiPostRedraw(&o);
  // The second redraw for the same object replaces the first and goes to the end, leaving 500 and
  // then the redraw.
  EXPECT_EQ(Queue().PendingCount(), 2);
  EXPECT_EQ(Queue().LastMessage()->type, kUiMsgRedraw);
  UiMessage a = Msg(600, &o);
  a.data = 1;
  a.SetPoint(UiPoint{1, 1});
  // Nothing matches yet, so this first call simply appends.
  Queue().PushOrUpdate(a);
  Queue().Push(Msg(700));
  a.SetPoint(UiPoint{9, 9});
  Queue().PushOrUpdate(a);
  // The queue holds 500, redraw, 600 and 700: the second PushOrUpdate changed the waiting 600
  // instead of adding a fifth message.
  EXPECT_EQ(Queue().PendingCount(), 4);
  UiMessage out;
  Queue().TryPop(&out);
  Queue().TryPop(&out);
  Queue().TryPop(&out);
  // Third in line as before, ahead of 700: the update changes the point but keeps the place.
  EXPECT_EQ(out.type, 600);
  EXPECT_EQ(out.Point(), (UiPoint{9, 9}));
  // The object is on the stack and the queue outlives it, so nothing aimed at it may stay queued.
  Queue().PurgeTarget(&o);
}

TEST_F(WindowSystemTest, ProcessPendingSetsContinueLaterAside) {
  Recorder* w = Window(UiRect::Of(0, 0, 10, 10));
  std::vector<uint16_t> order;
  w->onMessage = [&](UiMessage& m) -> int16_t {
    order.push_back(m.type);
    // Message 501 stands for a handler that ends the whole run, not just its own message.
    return m.type == 501 ? kUiResultEndDispatch : 0;
  };
  Queue().Push(Msg(kUiMsgContinueLater, w));
  Queue().Push(Msg(500, w));
  Queue().Push(Msg(502, w));
  Queue().ProcessPending();
  // The continue-later message came first but was not delivered; it is back in the queue once the
  // others are done.
  EXPECT_EQ(order, (std::vector<uint16_t>{500, 502}));
  ASSERT_EQ(Queue().PendingCount(), 1);
  EXPECT_EQ(Queue().LastMessage()->type, kUiMsgContinueLater);
  order.clear();
  Queue().Push(Msg(501, w));
  Queue().Push(Msg(502, w));
  // 501 stops the run at once. 502 stays queued, and the handler's answer is handed back to the
  // caller.
  EXPECT_EQ(Queue().ProcessPending(), kUiResultEndDispatch);
  EXPECT_EQ(order, (std::vector<uint16_t>{501}));
  ASSERT_EQ(Queue().PendingCount(), 1);  // C waits; A went with the set-aside queue
  EXPECT_EQ(Queue().LastMessage()->type, 502);
  // The handler writes to a local vector, so it must be gone before the fixture sends the window
  // anything more.
  w->onMessage = nullptr;
}

TEST_F(WindowSystemTest, TimersAndSignals) {
  UiObject o(UiRect::Of(0, 0, 5, 5)), other(UiRect::Of(0, 0, 5, 5));
  // The third argument is the delay to the first firing and the fourth the reload: 18, then every
  // 9 ticks, gives 18, 27 and 36.
  Queue().SetTimer(&o, 1, 18, 9);
  Queue().SetTimer(&o, 2, 5, 0);
  Queue().SetTimer(&other, 1, 5, 5);
  std::vector<int> fired;
  for (int tick = 1; tick <= 36; ++tick) {
    Queue().Tick();
    UiMessage m;
    // The queue is emptied after each tick, so a firing is booked under the tick that caused it.
    while (Queue().TryPop(&m))
      if (m.target == &o && m.data == 1) fired.push_back(tick);
  }
  EXPECT_EQ(fired, (std::vector<int>{18, 27, 36}));
  EXPECT_EQ(Queue().FindTimer(&o, 2), nullptr);  // reload 0: gone after it fired
  Queue().SetTimer(&o, 2, 5, 5);
  // Timer id 0 means all timers of that object; the other object's timer must stay.
  Queue().KillTimer(&o, 0);
  EXPECT_EQ(Queue().FindTimer(&o, 1), nullptr);
  EXPECT_EQ(Queue().FindTimer(&o, 2), nullptr);
  EXPECT_NE(Queue().FindTimer(&other, 1), nullptr);
  uint16_t id = 0, signal = 0;
  // 216 - 128 = 88, which is 5 * 16 + 8: id 5, signal 8.
  EXPECT_TRUE(UiSignalSplit(216, &id, &signal));
  EXPECT_EQ(id, 5);
  EXPECT_EQ(signal, 8);
  // 127 lies just below the first signal type and 40000 above the range; neither may be split.
  EXPECT_FALSE(UiSignalSplit(127, &id, &signal));
  EXPECT_FALSE(UiSignalSplit(40000, &id, &signal));
  UiMessage c;
  c.SetCommandFlags(3, 1904);
  // The flags are kept apart from the code, so data still reads as the plain 1904.
  EXPECT_EQ(c.data, 1904);
  EXPECT_EQ(c.CommandFlags(), 3);
  EXPECT_EQ(c.CommandCode(), 1904);
}

TEST_F(WindowSystemTest, QuitRequestOnlyWhileRunning) {
  UiPostQuitRequest();
  EXPECT_EQ(Queue().LastMessage()->type, kUiMsgQuitRequest);
  EXPECT_TRUE(UiGlobals().quitRequested);
  // Stops the system and clears the quit flag, so the call below runs with nothing to quit.
  UiResetSystem();
  UiPostQuitRequest();  // nothing runs: nothing happens
  EXPECT_FALSE(UiGlobals().quitRequested);
  // Started again, so the test leaves a running system behind as it found it.
  ASSERT_TRUE(UiSystemStart(nullptr));
}

// --- the manager -------------------------------------------------------------

TEST_F(WindowSystemTest, InputOwners) {
  std::vector<std::unique_ptr<UiObject>> owners;
  for (int i = 0; i < 9; ++i) owners.push_back(std::make_unique<UiObject>(UiRect::Of(0, 0, 5, 5)));
  // Eight owners fit. The ninth is turned away without an error, and its missing status bit is the
  // only sign.
  for (int i = 0; i < 8; ++i) Manager().PushInputOwner(owners[i].get());
  Manager().PushInputOwner(owners[8].get());
  EXPECT_FALSE(owners[8]->status & kUiInputOwner);
  EXPECT_EQ(Manager().CurrentInputTarget(), owners[7].get());
  // Taken out of the middle: the others close up and the last one pushed keeps the input.
  Manager().PopInputOwner(owners[3].get());
  EXPECT_FALSE(owners[3]->status & kUiInputOwner);
  EXPECT_EQ(Manager().OwnerCount(), 7);
  EXPECT_EQ(Manager().CurrentInputTarget(), owners[7].get());
  // Owner 3 comes by a second time here; popping something that is not an owner must change
  // nothing.
  for (int i = 7; i >= 0; --i) Manager().PopInputOwner(owners[i].get());
  EXPECT_EQ(Manager().CurrentInputTarget(), nullptr);
}

TEST_F(WindowSystemTest, AFocusMoveCanBeRefused) {
  Recorder* a = Window(UiRect::Of(0, 0, 50, 50), 1);
  Recorder* b = Window(UiRect::Of(60, 0, 100, 50), 2);
  Manager().MoveFocus(a);
  EXPECT_EQ(Manager().CurrentInputTarget(), a);
  EXPECT_TRUE(a->status & kUiFocusChain);
  // Answering 1 to this question refuses the move; all other messages fall through.
  a->onMessage = [](UiMessage& m) -> int16_t { return m.type == kUiMsgMayFocusMove ? 1 : -1; };
  // Drops what adding and focusing recorded, so the checks below see only the refused move.
  a->seen.clear();
  b->seen.clear();
  Manager().MoveFocus(b);
  EXPECT_EQ(Manager().CurrentInputTarget(), a);
  // The question is all that is sent: a gets no focus-lost message, and b never hears of the
  // attempt.
  EXPECT_EQ(a->seen, (std::vector<uint16_t>{kUiMsgMayFocusMove}));
  EXPECT_TRUE(b->seen.empty());
  a->onMessage = nullptr;
  Manager().MoveFocus(b);
  EXPECT_EQ(Manager().CurrentInputTarget(), b);
  EXPECT_FALSE(a->status & kUiFocusChain);
  EXPECT_TRUE(b->status & kUiFocusChain);
  // Removing the window with the focus leaves no input target.
  Manager().Remove(b, false);
  EXPECT_EQ(Manager().CurrentInputTarget(), nullptr);
  // Remove has given the window back, so it is deleted here.
  delete b;
}

// The handlers of a focus move may move the input target themselves or clear it (a text
// committed as its field loses the focus can run a box, hide its page); the move still ends on
// the object asked for, and the lost-focus signal goes to what held the input after them.
TEST_F(WindowSystemTest, AFocusMoveEndsWhereAskedWhateverItsHandlersDidToTheTarget) {
  struct Case {
    const char* name;
    bool hideOld;  // else the handler moves the focus to a third object
  };
  for (const Case& c : {Case{"the old target hidden", true}, Case{"the focus moved to a third object", false}}) {
    SCOPED_TRACE(c.name);
    Recorder* parent = Window(UiRect::Of(0, 0, 159, 100));
    parent->seen.clear();
    auto child = [&](uint16_t id, int left) {
      auto* o = new Recorder(UiRect::Of(left, 10, left + 20, 30), id);
      // Switches on signal 2, which reports the lost focus to the parent.
      o->signalMask |= 1u << 2;
      parent->AddToEnd(o, false);
      return o;
    };
    Recorder* old = child(1, 0);
    Recorder* asked = child(2, 30);
    Recorder* third = child(3, 60);
    Manager().MoveFocus(old);
    ASSERT_EQ(Manager().CurrentInputTarget(), old);
    bool done = false;
    old->onMessage = [&](UiMessage& m) -> int16_t {
      // The nested MoveFocus below asks the old object the same question again; without the flag
      // the handler would call itself without end.
      if (m.type != kUiMsgMayFocusMove || done) return -1;
      done = true;
      if (c.hideOld) {
        UiMessage hide = Msg(kUiMsgHide, old);
        old->Message(hide);
      } else {
        Manager().MoveFocus(third);
      }
      // Zero lets the outer move go on, although the handler has already changed the input target.
      return 0;
    };
    Manager().MoveFocus(asked);
    EXPECT_EQ(Manager().CurrentInputTarget(), asked);
    EXPECT_TRUE(asked->status & kUiFocusChain);
    // The lost-focus signals are queued, not sent directly, so they reach the parent only now.
    Queue().ProcessPending();
    auto lost = [&](uint16_t id) { return std::count(parent->seen.begin(), parent->seen.end(), kUiMsgSignalBase + id * 16 + 2); };
    // With the old target hidden, nothing holds the input after the handlers, so no signal is
    // sent. In the other case old loses it to third and third to asked, one signal each.
    EXPECT_EQ(lost(1), c.hideOld ? 0 : 1);
    EXPECT_EQ(lost(3), c.hideOld ? 0 : 1);
    // The handler refers to variables of this loop pass, so the window goes before the next case
    // starts.
    Manager().Remove(parent, false);
    delete parent;
  }
}

// A window that moves the focus as it gains it (an application window handing it to its first
// field when the memory changed while it was away): a gain reaching it from one of its controls
// ends first, and then that control loses the focus before the other gains it, so only one
// control shows a caret. A window that hands a gain of its own on to a control inside it moves
// at once.
TEST_F(WindowSystemTest, AFocusMoveAskedForWhileAGainClimbsWaitsForTheGain) {
  struct Case {
    const char* name;
    bool fromControl;  // the gain comes from the window's first control, else to the window
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"a control's gain reaches the window", true,
       {"1 gains", "window moves", "1 gained", "1 loses", "2 gains", "2 gained"}},
      {"the window's own gain handed on", false, {"window moves", "2 gains", "2 gained", "moved"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder* other = Window(UiRect::Of(0, 110, 159, 150));
    Recorder* window = Window(UiRect::Of(0, 0, 159, 100));
    auto* first = new Recorder(UiRect::Of(0, 10, 20, 30), 1);
    auto* second = new Recorder(UiRect::Of(30, 10, 50, 30), 2);
    window->AddToEnd(first, false);
    window->AddToEnd(second, false);
    // The focus starts in another window, so the move below is a real gain for this window as
    // well.
    Manager().MoveFocus(other);
    std::vector<std::string> log;
    for (Recorder* r : {first, second})
      r->onMessage = [&log, r](UiMessage& m) -> int16_t {
        const std::string id = std::to_string(r->id);
        if (m.type == kUiMsgFocusLost) log.push_back(id + " loses");
        if (m.type != kUiMsgFocusGained) return -1;
        log.push_back(id + " gains");
        // The base handling passes the gain on to the parent, so whatever the window logs falls
        // between "gains" and "gained". The qualified call avoids running this handler again.
        r->UiObject::Message(m);
        log.push_back(id + " gained");
        return 0;
      };
    window->onMessage = [&](UiMessage& m) -> int16_t {
      // Once the window is in the focus chain it lets gains pass; otherwise the second control's
      // gain, climbing up, would make it move the focus again.
      if (m.type != kUiMsgFocusGained || (window->status & kUiFocusChain)) return -1;
      window->UiObject::Message(m);
      log.push_back("window moves");
      Manager().MoveFocus(second);
      // Logged only if the target has already changed when MoveFocus returns, which shows that
      // handing on the window's own gain is not put off.
      if (!c.fromControl && Manager().CurrentInputTarget() == second) log.push_back("moved");
      return 0;
    };
    Manager().MoveFocus(c.fromControl ? static_cast<UiObject*>(first) : window);
    // The order is the point: "1 gained" has to come before "1 loses", and that before "2 gains".
    EXPECT_EQ(log, c.log);
    EXPECT_EQ(Manager().CurrentInputTarget(), second);
    EXPECT_TRUE(second->status & kUiFocusChain);
    EXPECT_FALSE(first->status & kUiFocusChain);
    EXPECT_FALSE(other->status & kUiFocusChain);
    for (Recorder* w : {window, other}) {
      Manager().Remove(w, false);
      delete w;
    }
  }
}

TEST_F(WindowSystemTest, HitTestAndPenRouting) {
  Recorder* back = Window(UiRect::Of(0, 0, 80, 80), 1);
  Recorder* front = Window(UiRect::Of(40, 40, 120, 120), 2);
  // The two windows overlap from 40 to 80; the one added later lies in front and wins the point.
  EXPECT_EQ(ObjectManager::HitTest(&Manager(), UiPoint{50, 50}), front);
  EXPECT_EQ(ObjectManager::HitTest(&Manager(), UiPoint{10, 10}), back);
  // A point outside all windows answers the manager itself, not null.
  EXPECT_EQ(ObjectManager::HitTest(&Manager(), UiPoint{-5, 300}), &Manager());
  UiMessage down = Msg(kUiMsgPenDown);
  down.SetPoint(UiPoint{50, 50});
  Manager().Dispatch(down);
  EXPECT_EQ(Manager().PressedObject(), front);
  UiMessage move = Msg(kUiMsgPenMove);
  move.SetPoint(UiPoint{200, 200});
  Manager().Dispatch(move);
  // Moving off the pressed object sends it one leave message and ends the press.
  EXPECT_EQ(front->Count(kUiMsgPenLeave), 1);
  EXPECT_EQ(Manager().PressedObject(), nullptr);
  // Keys go to the input target.
  Manager().MoveFocus(back);
  UiMessage key = Msg(kUiMsgCommand);
  key.SetCommand(608);
  Manager().Dispatch(key);
  EXPECT_EQ(back->Count(kUiMsgCommand), 1);
}

TEST_F(WindowSystemTest, APopupWithoutFocusPassesTemporaryInputUp) {
  Recorder* w = Window(UiRect::Of(0, 0, 80, 80), 1);
  auto* popup = new Recorder(UiRect::Of(10, 10, 30, 30));
  popup->status |= kUiPopup;
  auto* inner = new Recorder(UiRect::Of(12, 12, 20, 20));
  // The inner popup loses its can-focus bit, so it cannot hold the input itself. The cast is there
  // because the bit operations work in int.
  inner->status = static_cast<uint16_t>((inner->status | kUiPopup) & ~kUiCanFocus);
  w->Add(popup, false);
  popup->Add(inner, false);
  Manager().TakeInputTemporarily(inner);
  // The nearest popup above that can take the focus gets the input instead.
  EXPECT_EQ(Manager().CurrentInputTarget(), popup);
  EXPECT_TRUE(Manager().EndTemporaryInput());
  EXPECT_EQ(popup->Count(kUiMsgFocusLost), 1);
}

TEST_F(WindowSystemTest, ClipboardAndStringPair) {
  Manager().SetClipboardText("one\rtwo");
  ClipItem* item = Manager().GetClipboardItem();
  ASSERT_NE(item, nullptr);
  // The carriage return makes the item count as multi-line text.
  EXPECT_TRUE(item->HasFormat(kClipMultiLineText));
  Manager().SetPendingHostText("host");
  MbString text;
  Manager().GetClipboardText(&text);
  // Text waiting from the host goes ahead of the manager's own item.
  EXPECT_STREQ(text.Text(), "host");
  Manager().SetClipboardText(nullptr);
  Manager().GetClipboardText(&text);
  // A null text empties the clipboard, and the host text does not come back either.
  EXPECT_STREQ(text.Text(), "");
  UiSetStringPair("main", nullptr);
  EXPECT_STREQ(UiGetFirstString(), "main");
  // A null second string stays null and is not turned into an empty one.
  EXPECT_EQ(UiGetSecondString(), nullptr);
}

// --- the caret ---------------------------------------------------------------

TEST_F(WindowSystemTest, CaretPlacesBlinksAndHides) {
  Recorder* w = Window(UiRect::Of(0, 0, 100, 100));
  Screen().BeginDraw(w);
  Screen().Invalidate(Screen().ScreenRect());
  Screen().FillRows(0, 40, 25, 1, 1, kUiReplace);  // something under the caret
  Screen().EndDraw();
  // Taken before the caret exists, with a filled row through its place, so each hide must bring
  // that row back and not just clear the area.
  const std::string before = Picture(Screen(), UiRect::Of(0, 18, 15, 34));
  UiCaret* caret = UiCaretAcquire();
  caret->SetEnabled(true);
  caret->Hide();  // never drawn: no pixel changes
  EXPECT_EQ(Picture(Screen(), UiRect::Of(0, 18, 15, 34)), before);
  UiCaretParams params;
  params.height = 12;
  caret->Attach(w, UiCaret::kThickBar, params);
  EXPECT_NE(Queue().FindTimer(caret, UiCaret::kTimerId), nullptr);
  ASSERT_TRUE(caret->Place(UiPoint{10, 20}, 0, -1));
  // Height 12 at y = 20 gives rows 21 to 31. The thick bar covers two columns, the one at x = 10
  // and the one to its left.
  EXPECT_EQ(caret->Shape(), UiRect::Of(9, 21, 10, 31));
  for (int y = 21; y <= 31; ++y) {
    EXPECT_EQ(Screen().GetPixel(9, y), 1) << y;
    EXPECT_EQ(Screen().GetPixel(10, y), 1) << y;
  }
  EXPECT_EQ(Screen().GetPixel(11, 21), 0);
  caret->Blink();
  // The first blink takes the drawn caret away and the next draws it again.
  EXPECT_EQ(Picture(Screen(), UiRect::Of(0, 18, 15, 34)), before);
  caret->Blink();
  EXPECT_EQ(Screen().GetPixel(9, 21), 1);
  caret->Hide();
  EXPECT_EQ(Picture(Screen(), UiRect::Of(0, 18, 15, 34)), before);
  // Refused at the owner's edge and when disabled.
  caret->Attach(w, UiCaret::kThinBar, params);
  // At x = 0 the thin bar's column would fall outside the owner, so Place answers false.
  EXPECT_FALSE(caret->Place(UiPoint{0, 20}, 0, -1));  // the bar would stand at x = -1
  caret->SetEnabled(false);
  EXPECT_FALSE(caret->Place(UiPoint{10, 20}, 0, -1));
  caret->Detach();
  EXPECT_EQ(UiCaretOwner(), nullptr);
  // Detaching must also stop the blink timer, or it would go on ticking for a caret without an
  // owner.
  EXPECT_EQ(Queue().FindTimer(caret, UiCaret::kTimerId), nullptr);
}

TEST_F(WindowSystemTest, CaretTicksBlinkThroughTheQueue) {
  Recorder* w = Window(UiRect::Of(0, 0, 100, 100));
  UiCaret* caret = UiCaretAcquire();
  caret->SetEnabled(true);
  caret->Attach(w, UiCaret::kThinBar, UiCaretParams{});
  ASSERT_TRUE(caret->Place(UiPoint{20, 20}, 0, -1));
  EXPECT_EQ(caret->BlinkPhase(), UiCaret::kDrawn);
  // Nine ticks are enough for one blink: the timer message is only queued by Tick, and the caret
  // changes in ProcessPending.
  for (int i = 0; i < 9; ++i) Queue().Tick();
  Queue().ProcessPending();
  EXPECT_EQ(caret->BlinkPhase(), UiCaret::kPlaced);
  // For x = 20 the thin bar stands in column 19, which shows the background again.
  EXPECT_EQ(Screen().GetPixel(19, 21), 0);
}

TEST_F(WindowSystemTest, CaretCounts) {
  UiCaretAddRef();
  UiCaretAddRef();
  EXPECT_TRUE(UiCaretExists());
  UiCaretAcquire();  // does not count
  // Two references less one leaves the caret alive, whatever Acquire did in between; the next
  // release ends it.
  UiCaretRelease();
  EXPECT_TRUE(UiCaretExists());
  UiCaretRelease();
  EXPECT_FALSE(UiCaretExists());
  UiCaretAcquire();
  // Acquire made a caret with no reference counted, and a single release still removes it.
  UiCaretRelease();
  EXPECT_FALSE(UiCaretExists());
}

// --- text holder and export helpers ---------------------------------------

TEST_F(WindowSystemTest, TextHolderBuffers) {
  UiTextHolder owning("abcd", true, 0);
  // The length counts the ending zero.
  EXPECT_EQ(owning.GetLength(), 5);
  // The constructor reserves 17 bytes beyond the four characters, while SetText reserves 32 beyond
  // the text with its zero, so "abcd" gives 21 here and 37 below.
  EXPECT_EQ(owning.Capacity(), 4 + 17);
  UiTextHolder small(true, 0);
  small.SetText("abcd");
  EXPECT_EQ(small.Capacity(), 5 + 32);
  const std::string forty = std::string(39, 'x') + "\t";
  small.SetText(forty.c_str());
  // 39 letters, a tab and the zero make 41, more than the 37 at hand, so the buffer grows to 73.
  // The tab is turned into a space.
  EXPECT_EQ(small.Capacity(), 41 + 32);
  EXPECT_EQ(std::string(small.Text()), std::string(39, 'x') + " ");
  small.SetText("short");
  // A shorter text reuses the buffer, which does not shrink.
  EXPECT_EQ(small.Capacity(), 41 + 32);
  small.SetText("");
  // An empty text leaves no text at all, so callers have to expect null.
  EXPECT_EQ(small.Text(), nullptr);
  char borrowed[] = "Hi";
  UiTextHolder borrowing(borrowed, false, 0);
  borrowed[0] = 'O';
  // The holder keeps the caller's pointer, so changes show through and the array has to outlive
  // it.
  EXPECT_STREQ(borrowing.Text(), "Oi");
  EXPECT_EQ(borrowing.GetFont(), UiGetFont(0));
  UiTextHolder lead("\xEC\x41", false, 0);
  EXPECT_TRUE(lead.IsLeadByteAt(0));
  // A position past the end answers false.
  EXPECT_FALSE(lead.IsLeadByteAt(5));
}

TEST_F(WindowSystemTest, NearestChildAboveAndNumberText) {
  UiObject o(UiRect::Of(0, 50, 100, 100));
  EXPECT_EQ(NearestChildAbove(&o), nullptr);
  auto* low = new UiObject(UiRect::Of(0, 60, 5, 65), 1);
  o.AddToEnd(low, false);
  // Its top at 60 lies below the object's own top at 50, so it does not count.
  EXPECT_EQ(NearestChildAbove(&o), nullptr);
  auto* a = new UiObject(UiRect::Of(0, 40, 5, 45), 2);
  auto* b = new UiObject(UiRect::Of(0, 40, 5, 45), 3);
  auto* c = new UiObject(UiRect::Of(0, 10, 5, 45), 4);
  o.AddToEnd(a, false);
  o.AddToEnd(b, false);
  o.AddToEnd(c, false);
  // The first two tie at 40 and the earlier one is kept; the third starts further up, at 10.
  EXPECT_EQ(NearestChildAbove(&o), a);
  std::string s;
  IntToStdString(&s, -42);
  EXPECT_EQ(s, "-42");
  DesktopLcdScreen desktop(UiRect::Of(0, 0, 63, 31));
  EXPECT_EQ(desktop.Host(), nullptr);
}

// Pen points and keys from the host, anywhere: routed or dropped, never a crash.
TEST_F(WindowSystemTest, RandomInputIsRoutedOrDropped) {
  // The fixed seed gives the same sequence on every run, so a failure can be repeated.
  std::mt19937 rng(24);
  Recorder* w = Window(UiRect::Of(10, 10, 90, 90), 1);
  auto* child = new Recorder(UiRect::Of(20, 20, 40, 40), 5);
  // All sixteen signals are on, so the child also posts signal messages of its own between the
  // random ones.
  child->signalMask = 0xFFFF;
  w->Add(child, false);
  for (int i = 0; i < 2000; ++i) {
    UiMessage m;
    // Half the messages are of types 9 to 13, the rest of type 31 with a random command code.
    m.type = static_cast<uint16_t>(rng() % 2 ? 9 + rng() % 5 : 31);
    // The points cover the whole 16-bit range, so most lie far off the screen and many are
    // negative.
    m.SetPoint(UiPoint{int16_t(rng()), int16_t(rng())});
    if (m.type == 31) m.SetCommand(static_cast<uint16_t>(rng()));
    Queue().Push(m);
    // Up to 50 messages pile up between two runs, so the input is handled in batches and not one
    // by one.
    if (i % 50 == 0) Queue().ProcessPending();
  }
  Queue().ProcessPending();
  // Getting this far is the result; nothing else is checked.
  SUCCEED();
}

TEST_F(WindowSystemTest, ARemovedWindowLeavesTheBackgroundWhereNothingElseIs) {
  UiScreen& s = Screen();
  Recorder* below = Window(UiRect::Of(20, 20, 60, 60));
  below->onMessage = [](UiMessage&) -> int16_t { return -1; };
  // A framed window drawn in black over part of the other and the background.
  auto* over = new UiWindow(UiRect::Of(0, 40, 159, 120), kUiFrameThin);
  over->status |= kUiTopLevel;
  over->colours[0] = 1;
  Manager().Add(over, true);
  int black = 0;
  for (int x = 0; x < 160; ++x) black += s.GetPixel(x, 100);
  // Makes sure the window was really drawn across all 160 columns; otherwise the check after its
  // removal would pass without proving anything.
  ASSERT_EQ(black, 160);
  Manager().Remove(over, true);
  delete over;
  // Every pixel outside the remaining window must be background again, including those the removed
  // window never covered.
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x)
      if (!below->realRect.ContainsPoint(x, y)) {
        ASSERT_EQ(s.GetPixel(x, y), 0) << x << ", " << y;
      }
}

}}  // namespace
