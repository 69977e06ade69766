// Command objects and their counted handles, the drag trackers, event panes
// and the tool pane's current and pending tools.
#include <gtest/gtest.h>

#include <vector>

#include "screen_test_util.h"
#include "ui/command_object.h"
#include "ui/event_pane.h"
#include "ui/object_manager.h"
#include "ui/ui_screen.h"

namespace { inline namespace TLX_UNITY_ID {

// Counted objects now in existence. It is shared by the tests, so each test that reads it sets it
// to 0 first.
int g_alive = 0;

class Counted : public CommandObject {
 public:
  explicit Counted(int value = 0) : value(value) { ++g_alive; }
  // Clone comes through here, so the copy must be counted too; otherwise its destructor would take
  // g_alive below the true number.
  Counted(const Counted& other) : CommandObject(other), value(other.value) { ++g_alive; }
  ~Counted() override { --g_alive; }
  CommandObject* Clone() const override { return new Counted(*this); }
  int value;
};

TEST(CommandRefTest, SharedObjectGoesWithItsLastHolder) {
  g_alive = 0;
  auto* object = new Counted;
  {
    CommandRef a, b;
    a.Attach(object);
    b.Attach(object);
    EXPECT_EQ(object->Count(), 2);
    a.Release();
    EXPECT_EQ(g_alive, 1);
    EXPECT_EQ(object->Count(), 1);
    EXPECT_EQ(a.Get(), nullptr);
    // b is the sole holder at this point. Releasing the old object before taking the new one would
    // destroy it in between, so assigning the same object has to leave the count alone.
    b = object;  // the object it holds: no count changes
    EXPECT_EQ(object->Count(), 1);
  }
  EXPECT_EQ(g_alive, 0);
  // An empty handle accepts each of these calls, and MakeUnique has nothing to clone, so it
  // returns null.
  CommandRef never;
  never.Release();
  never.Attach(nullptr);
  EXPECT_EQ(never.MakeUnique(), nullptr);
}

TEST(CommandRefTest, MakeUniqueClonesOnlyASharedObject) {
  g_alive = 0;
  auto* object = new Counted(5);
  CommandRef a, b;
  a.Attach(object);
  EXPECT_EQ(a.MakeUnique(), object);  // the sole holder keeps it
  b.Attach(object);
  // With a and b sharing, the count is 2, so b gives up its share and takes a clone. Each object
  // then has a count of 1, and the value 5 came over through the copy constructor.
  CommandObject* mine = b.MakeUnique();
  EXPECT_NE(mine, object);
  EXPECT_EQ(mine->Count(), 1);
  EXPECT_EQ(object->Count(), 1);
  EXPECT_EQ(static_cast<Counted*>(mine)->value, 5);
  CommandRef c;
  // Unlike Attach, CopyTo does not end in sharing: c holds an object of its own although a was the
  // sole holder. Three objects now exist, one for each handle released below.
  a.CopyTo(&c);
  EXPECT_NE(c.Get(), object);
  EXPECT_EQ(c->Count(), 1);
  EXPECT_EQ(object->Count(), 1);
  a.Release();
  b.Release();
  c.Release();
  EXPECT_EQ(g_alive, 0);
}

class CountingTracker : public DragTracker {
 public:
  using DragTracker::DragTracker;
  // Showing and hiding the shape both come through this call, so draws counts the two alike.
  void DrawShape() override { ++draws; }
  int draws = 0;
};

// The casts are required: braces do not allow an int to be narrowed to the 16-bit coordinates of a
// point.
CommandEvent At(int x, int y) { return {0, 0, UiPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)}.Packed()}; }

TEST(DragTrackerTest, DrawsOnlyWhileActive) {
  CountingTracker tracker(nullptr);
  EXPECT_EQ(tracker.Track(At(5, 5)), 0);
  EXPECT_EQ(tracker.End(At(5, 5)), 0);
  EXPECT_EQ(tracker.draws, 0);
  tracker.Begin(At(1, 2));
  // A Begin while the drag is active is ignored, so there is still one drawing and the start stays
  // at (1, 2).
  tracker.Begin(At(3, 4));
  EXPECT_EQ(tracker.draws, 1);
  EXPECT_EQ(tracker.Start(), (UiPoint{1, 2}));
  tracker.Track(At(7, 8));
  EXPECT_EQ(tracker.draws, 3);  // hidden and shown again
  tracker.End(At(9, 9));
  // End only hides the shape: 1 for Begin, 2 for Track and 1 here make 4.
  EXPECT_EQ(tracker.draws, 4);
  EXPECT_FALSE(tracker.Active());
  // The clone starts with no holders and no CommandRef takes it, so the unique_ptr has to delete
  // it.
  std::unique_ptr<CommandObject> copy(tracker.Clone());
  EXPECT_EQ(copy->Count(), 0);
}

class RectTrackerTest : public ScreenTest {};

TEST_F(RectTrackerTest, RubberBandComesAndGoes) {
  // The frame is absent here, so client point (0, 0) is screen point (10, 10) and the client area
  // runs from 0 to 49 each way.
  UiObject target(UiRect::Of(10, 10, 59, 59));
  root.Add(&target, false);
  RectDragTracker tracker(&target);
  tracker.Begin(At(30, 20));
  // Dragging up and to the left puts the current point before the start; the rectangle must come
  // out the same for either order of corners.
  tracker.Track(At(2, 4));
  // The rectangle (2, 4)-(30, 20) of the client area, inverted edge by edge.
  EXPECT_EQ(screen.GetPixel(10 + 15, 10 + 4), 1);
  EXPECT_EQ(screen.GetPixel(10 + 2, 10 + 10), 1);
  EXPECT_EQ(screen.GetPixel(10 + 30, 10 + 10), 1);
  EXPECT_EQ(screen.GetPixel(10 + 15, 10 + 20), 1);
  EXPECT_EQ(screen.GetPixel(10 + 15, 10 + 10), 0);
  // A point beyond the client area is clipped to it.
  tracker.Track(At(200, 20));
  EXPECT_EQ(tracker.Current().x, 49);
  tracker.End(At(2, 4));
  // Inverting the same edges twice restores them, so End has to erase the rectangle at its last
  // tracked corner, (49, 20), and not at the point it is given.
  EXPECT_EQ(CountSet(screen), 0);
  // The target is a local object while root belongs to the fixture, so it must be taken out before
  // it goes out of scope.
  root.Remove(&target, false);
}

class PaneDrawingTest : public ScreenTest {};

TEST_F(PaneDrawingTest, HelpersDrawInClientCoordinates) {
  EventPane pane(UiRect::Of(10, 20, 49, 59), 0);
  root.Add(&pane, false);
  // Both end points are drawn: client x 0 to 4 gives five pixels, at screen x 10 to 14.
  pane.DrawLine(UiPoint{0, 0}, UiPoint{4, 0}, false);
  EXPECT_EQ(Picture(screen, UiRect::Of(9, 20, 15, 20)), ".XXXXX.\n");
  pane.DrawLine(UiPoint{0, 0}, UiPoint{4, 0}, false);  // xor: gone again
  EXPECT_EQ(CountSet(screen), 0);
  pane.DrawBlock(UiPoint{10, 10}, false, 1);
  EXPECT_EQ(Picture(screen, UiRect::Of(19, 29, 22, 32)), "XXX.\nXXX.\nXXX.\n....\n");
  pane.DrawBlock(UiPoint{10, 10}, false, 1);
  EXPECT_EQ(CountSet(screen), 0);
  Draw([&] {
    pane.DrawCross(UiPoint{20, 20});
    pane.PutPixel(0, 39);
  });
  EXPECT_EQ(Picture(screen, UiRect::Of(28, 38, 32, 42)), "..X..\n..X..\nXXXXX\n..X..\n..X..\n");
  EXPECT_EQ(screen.GetPixel(10, 59), 1);
  // Two crossing strokes of five pixels share their centre, which makes 9, and the single pixel at
  // client (0, 39) is the tenth.
  EXPECT_EQ(CountSet(screen), 10);
  const UiPoint size = pane.MeasureText("Ab", nullptr);
  EXPECT_GT(size.x, 0);
  EXPECT_GT(size.y, 0);
  root.Remove(&pane, false);
}

// A pane that records its events.
class RecordingPane : public ToolPane {
 public:
  RecordingPane() : ToolPane(UiRect::Of(0, 0, 99, 99)) {}
  int OnCommand(const PaneEvent& e) override {
    commands.push_back(e);
    return 1;
  }
  std::vector<PaneEvent> commands;
};

struct ToolLog {
  std::vector<std::pair<int, int>> events;  // tool number, event kind
  // Raised by the tools' destructors, which lets a test see when a pane lets go of a tool.
  int deleted = 0;
};

class LoggingTool : public PenTool {
 public:
  LoggingTool(ToolLog* log, int number, RecordingPane* swapTo = nullptr) : log_(log), number_(number), swap_(swapTo) {}
  ~LoggingTool() override { ++log_->deleted; }
  void PenDown(const PaneEvent& e) override {
    log_->events.push_back({number_, e.kind});
    // The successor is made without a pane to swap on, so the chain ends after one change.
    if (swap_) swap_->SetPendingTool(new LoggingTool(log_, number_ + 1));
  }
  void PenUp(const PaneEvent& e) override { log_->events.push_back({number_, e.kind}); }
  int Character(const PaneEvent& e) override {
    log_->events.push_back({number_, e.kind});
    return 1;
  }
  int Key(const PaneEvent& e) override {
    // Kind and code go into one number: a key event of kind 8 with code 600 is logged as 8600.
    log_->events.push_back({number_, e.kind * 1000 + e.code});
    return 1;
  }
  PenTool* Clone() const override { return new LoggingTool(log_, number_); }

 private:
  ToolLog* log_;
  int number_;
  RecordingPane* swap_;
};

class PaneTest : public WindowSystemFixture {
 public:
  // Hands the message straight to the object, with no queue between. The data is used for command
  // messages alone; the point is (5, 6) for every type.
  static void Send(UiObject* o, uint16_t type, uint16_t data = 0) {
    UiMessage m;
    m.type = type;
    m.target = o;
    m.SetPoint(UiPoint{5, 6});
    if (type == kUiMsgCommand) m.SetCommand(data);
    o->Message(m);
  }
};

TEST_F(PaneTest, PendingToolTakesOverAtTheNextEvent) {
  RecordingPane pane;
  ToolLog log;
  pane.SetTool(new LoggingTool(&log, 1, &pane));
  Send(&pane, kUiMsgPenDown);  // the tool sets a successor aside
  // The pending tool is put in before this event is delivered. Tool 2 therefore receives the
  // pen-up, tool 1 is already deleted, and the new tool knows its pane.
  Send(&pane, kUiMsgPenUp);
  EXPECT_EQ(log.events, (std::vector<std::pair<int, int>>{{1, kPanePenDown}, {2, kPanePenUp}}));
  EXPECT_EQ(log.deleted, 1);
  EXPECT_EQ(pane.CurrentTool()->Pane(), &pane);
}

TEST_F(PaneTest, KeysAndCharactersAndCommands) {
  RecordingPane pane;
  ToolLog log;
  pane.SetTool(new LoggingTool(&log, 1));
  // Code 65 reaches the tool as a character, while 600, 300 and 8 arrive as keys; hence 8008 for
  // the last one.
  for (uint16_t key : {600, 65, 300, 8}) Send(&pane, kUiMsgCommand, key);
  EXPECT_EQ(log.events, (std::vector<std::pair<int, int>>{
                            {1, 8600}, {1, kPaneCharacter}, {1, 8300}, {1, 8008}}));
  // This message type, 30600, goes to the pane's OnCommand and not to the tool, and arrives there
  // as code 1904.
  Send(&pane, static_cast<uint16_t>(1904 * 16 + 136));
  ASSERT_EQ(pane.commands.size(), 1u);
  EXPECT_EQ(pane.commands[0].kind, kPaneCommand);
  EXPECT_EQ(pane.commands[0].code, 1904);
}

class DownOnlyTool : public PenTool {
 public:
  void PenDown(const PaneEvent&) override { ++downs; }
  PenTool* Clone() const override { return new DownOnlyTool; }
  int downs = 0;
};

TEST_F(PaneTest, ToolDefaultsDoNothing) {
  auto* tool = new DownOnlyTool;
  // Until SetTool gives it to a pane, a tool has none, and the inherited handlers must still work
  // when called directly.
  EXPECT_EQ(tool->Pane(), nullptr);
  PaneEvent key{kPaneKey, 600, 0};
  PaneEvent character{kPaneCharacter, 65, 0};
  EXPECT_EQ(tool->Character(character), 0);
  EXPECT_EQ(tool->Key(key), 0);
  tool->PenUp({kPanePenUp, 0, 0});
  tool->PenMove({kPanePenMove, 0, 0});
  EXPECT_EQ(tool->downs, 0);
  ToolPane pane(UiRect::Of(0, 0, 9, 9));
  pane.SetTool(tool);
  EXPECT_EQ(tool->Pane(), &pane);
  EXPECT_EQ(pane.Dispatch({kPanePenDown, 0, 0}), 1);
  EXPECT_EQ(tool->downs, 1);
  // The tool's own result of 0 comes back through the pane. An event kind the pane does not know,
  // such as 42, also gives 0.
  EXPECT_EQ(pane.Character(character), 0);
  EXPECT_EQ(pane.Dispatch({42, 0, 0}), 0);
  // Without a current tool, a key counts as not handled and Idle has nothing to call.
  ToolPane empty(UiRect::Of(0, 0, 9, 9));
  EXPECT_EQ(empty.Key(key), 0);
  empty.Idle();
}

TEST_F(PaneTest, PenPointsArriveInClientCoordinates) {
  struct PointPane : EventPane {
    PointPane() : EventPane(UiRect::Of(20, 30, 99, 99), 2) {}
    void PenDown(const PaneEvent& e) override { point = e.Point(); }
    UiPoint point;
  } pane;
  UiMessage down;
  down.type = kUiMsgPenDown;
  down.target = &pane;
  // The message carries screen coordinates. The pane takes off its corner and the frame: 25 - 20 -
  // 1 = 4 and 40 - 30 - 1 = 9.
  down.SetPoint(UiPoint{25, 40});
  pane.Message(down);
  EXPECT_EQ(pane.point, (UiPoint{4, 9}));  // the thin frame takes one pixel
  EXPECT_EQ(pane.lineWidth, 1);
  EXPECT_EQ(pane.drawMode, 0);
}

// A tool that replaces itself from its own PenDown, then still uses its own
// fields: the pane must keep it until the call returns (ASan catches a use
// after free otherwise).
class SelfReplacingTool : public PenTool {
 public:
  SelfReplacingTool(ToolLog* log, int number) : log_(log), number_(number) {}
  ~SelfReplacingTool() override { ++log_->deleted; }
  void PenDown(const PaneEvent& e) override {
    Pane()->SetTool(new SelfReplacingTool(log_, number_ + 1));
    log_->events.push_back({number_, e.kind});  // this tool's fields, after the swap
    deletedDuringCall = log_->deleted;
  }
  // The offsets 40000 and 50000 tell entering from leaving in the log, with the low byte of the
  // point added: PenEnter(7) is logged as 40007.
  void PenEnter(uint32_t point) override { log_->events.push_back({number_, 40000 + static_cast<int>(point & 0xFF)}); }
  void PenLeave(uint32_t point) override {
    // Leaves the pane with no tool at all, unlike PenDown, and the tool then goes on to read its
    // own fields.
    Pane()->SetTool(nullptr);
    log_->events.push_back({number_, 50000 + static_cast<int>(point & 0xFF)});
  }
  PenTool* Clone() const override { return new SelfReplacingTool(log_, number_); }
  int deletedDuringCall = -1;

 private:
  ToolLog* log_;
  int number_;
};

TEST_F(PaneTest, ToolReplacedDuringItsOwnCallLivesUntilTheCallReturns) {
  ToolLog log;
  {
    // The pane lives in an inner block so that the log can be read after it is gone. The count
    // stays at 2, since the pane held no tool by then.
    RecordingPane pane;
    auto* first = new SelfReplacingTool(&log, 1);
    pane.SetTool(first);
    Send(&pane, kUiMsgPenDown);
    EXPECT_EQ(log.deleted, 1);  // gone once the call returned
    ASSERT_NE(pane.CurrentTool(), nullptr);
    EXPECT_EQ(pane.CurrentTool()->Pane(), &pane);
    pane.PenEnter(7);
    pane.PenLeave(9);  // drops the tool during its own call
    EXPECT_EQ(pane.CurrentTool(), nullptr);
    EXPECT_EQ(log.deleted, 2);
    pane.PenEnter(7);  // no tool: nothing
    EXPECT_EQ(pane.Status(), 0);
    pane.Cancel();
    pane.DrawOverlay();
  }
  EXPECT_EQ(log.events, (std::vector<std::pair<int, int>>{{1, kPanePenDown}, {2, 40007}, {2, 50009}}));
  EXPECT_EQ(log.deleted, 2);
}

// A tool that notes the pane it finds in its destructor.
class PaneNotingTool : public PenTool {
 public:
  explicit PaneNotingTool(ToolPane** seen) : seen_(seen) {}
  ~PaneNotingTool() override { *seen_ = Pane(); }
  PenTool* Clone() const override { return new PaneNotingTool(seen_); }

 private:
  ToolPane** seen_;
};

// A tool replaced while its pane lives may still draw on it as it goes; one that goes
// with its pane finds none (the pane's window is being taken down).
TEST_F(PaneTest, AToolGoingWithItsPaneFindsItDetached) {
  ToolPane* replaced = nullptr;
  ToolPane* last = nullptr;
  {
    RecordingPane pane;
    pane.SetTool(new PaneNotingTool(&replaced));
    pane.SetTool(new PaneNotingTool(&last));
    EXPECT_EQ(replaced, &pane);
    // Preset to the pane's address, so that null afterwards can only have been written by the
    // tool's destructor.
    last = &pane;
  }
  EXPECT_EQ(last, nullptr);
}

TEST_F(PaneTest, NewToolOperationsDoNothingByDefault) {
  ToolPane pane(UiRect::Of(0, 0, 9, 9));
  pane.SetTool(new DownOnlyTool);
  ClipItem* slot = nullptr;
  // The slot starts as null and stays so when the tool has nothing to offer.
  pane.QueryDragData(&slot);
  EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(pane.Status(), 0);
  pane.Cancel();
  pane.DrawOverlay();
  pane.PenEnter(0);
  pane.PenLeave(0);
}

// Counts the shape drawings of the pane tool tracker.
class CountingPaneTracker : public PaneDragTracker {
 public:
  void DrawShape() override { ++draws; }
  int draws = 0;
};

PaneEvent PenAt(int kind, int x, int y) {
  return {kind, 0, UiPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)}.Packed()};
}

TEST_F(PaneTest, PaneDragTrackerFollowsThePenInsideThePane) {
  ToolPane pane(UiRect::Of(0, 0, 49, 29));  // client area 48 x 28 inside the frame
  auto* tracker = new CountingPaneTracker;
  pane.SetTool(tracker);
  // Moves and pen-ups before any pen-down must not start a drag, so nothing is drawn.
  pane.Dispatch(PenAt(kPanePenMove, 5, 5));
  pane.Dispatch(PenAt(kPanePenUp, 5, 5));
  EXPECT_EQ(tracker->draws, 0);
  pane.Dispatch(PenAt(kPanePenDown, 10, 10));
  pane.Dispatch(PenAt(kPanePenDown, 20, 20));  // already down: nothing
  EXPECT_EQ(tracker->draws, 1);
  EXPECT_EQ(tracker->Start(), (UiPoint{10, 10}));
  // 32767 is the largest x a point can hold. The client area is 48 wide, so the position is
  // clipped to 47; hiding and showing again takes the drawings from 1 to 3.
  pane.Dispatch(PenAt(kPanePenMove, 32767, 10));  // far outside: clipped to the client area
  EXPECT_EQ(tracker->draws, 3);
  EXPECT_EQ(tracker->Current().x, pane.clientRect.Width() - 1);
  EXPECT_EQ(tracker->Current().y, 10);
  pane.Dispatch(PenAt(kPanePenUp, 12, 14));
  EXPECT_EQ(tracker->draws, 4);
  EXPECT_FALSE(tracker->Active());
  // The release point becomes the current one, although the last drawing only removes the shape.
  EXPECT_EQ(tracker->Current(), (UiPoint{12, 14}));
  // The clone keeps the original's pane pointer but is not that pane's current tool, so the test
  // deletes it.
  std::unique_ptr<PenTool> copy(tracker->Clone());
  EXPECT_EQ(copy->Pane(), &pane);
}

}}  // namespace
