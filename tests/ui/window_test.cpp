// UiWindow: automatic scroll bars, the standard buttons and modal runs driven
// by a scripted pump.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "screen_test_util.h"
#include "ui/mb_string.h"
#include "ui/object_manager.h"
#include "ui/ui_caret.h"
#include "ui/ui_controls.h"
#include "ui/ui_item_list.h"
#include "ui/ui_system.h"
#include "ui/ui_window.h"

namespace { inline namespace TLX_UNITY_ID {

// The pump of these tests: each idle call pushes the next scripted message;
// when the script is done it asks the system to quit, so no run can hang.
std::deque<UiMessage> g_script;
int g_idle = 0;

void ScriptPump() {
  ++g_idle;
  if (g_script.empty() || g_idle > 100) {
    UiSystemRequestQuit();
    return;
  }
  UiGetMessageQueue()->Push(g_script.front());
  g_script.pop_front();
}

UiMessage Pen(uint16_t type, UiPoint p) {
  UiMessage m;
  m.type = type;
  m.SetPoint(p);
  return m;
}

// Taps the centre of an object: pen down and up.
void ScriptTap(const UiObject* o) {
  const UiPoint c = UiPoint::FromPacked(o->realRect.Center());
  g_script.push_back(Pen(kUiMsgPenDown, c));
  g_script.push_back(Pen(kUiMsgPenUp, c));
}

class RecordingWindow : public UiWindow {
 public:
  using UiWindow::UiWindow;
  ~RecordingWindow() override {
    if (deleted) *deleted = true;
  }
  int16_t Message(UiMessage& m) override {
    seen.push_back(m);
    return UiWindow::Message(m);
  }
  std::vector<UiMessage> seen;
  bool* deleted = nullptr;
};

class FocusSink : public UiObject {
 public:
  using UiObject::UiObject;
  int16_t Message(UiMessage& m) override {
    if (m.type == kUiMsgPaste) {
      MbString text;
      UiGetObjectManager()->GetClipboardText(&text);
      pasted = text.Text();
    }
    return UiObject::Message(m);
  }
  std::string pasted;
};

class WindowTest : public WindowSystemFixture {
 public:
  void SetUp() override {
    WindowSystemFixture::SetUp();
    g_script.clear();
    g_idle = 0;
    UiSetIdlePumpHook(ScriptPump);
  }
  static ObjectManager& Manager() { return *UiGetObjectManager(); }
};

std::vector<uint16_t> Ids(const UiObject& o, uint8_t wantedType) {
  std::vector<uint16_t> ids;
  for (UiObject* c = o.LastChild(); c; c = c->previous)
    if (c->type == wantedType) ids.push_back(c->id);
  return ids;
}

}}  // namespace

TEST_F(WindowTest, AutomaticBarComesAndGoesAndScrollsBack) {
  auto* w = new RecordingWindow(UiRect::Of(10, 10, 89, 89), kUiFrameThin);
  auto* tall = new UiObject(UiRect::Of(12, 12, 40, 300));
  w->AddToEnd(tall, false);
  w->SetScrollMode(kUiScrollVerticalAuto);
  Manager().Add(w, false);  // shown: the bar is settled
  ASSERT_NE(w->VBar(), nullptr);
  EXPECT_EQ(w->clientRect.right, 88 - 10);
  EXPECT_EQ(w->VBar()->realRect.left, w->clientRect.right + 1);
  // Scrolled down, then the content shrinks to fit: the bar goes and the
  // window scrolls back to the start.
  w->ScrollBy(0, -50, false);
  tall->Resize(UiRect::Of(12, -38, 40, 0));
  w->seen.clear();
  w->Resize(w->realRect);
  EXPECT_EQ(w->VBar(), nullptr);
  EXPECT_EQ(w->clientRect.right, 88);
  bool scrolledBack = false;
  for (const UiMessage& m : w->seen)
    if (m.type == 24) scrolledBack = m.Point().x == -38 && static_cast<int16_t>(m.data) == 11;
  EXPECT_TRUE(scrolledBack);
  EXPECT_EQ(tall->realRect.top, 11);
}

TEST_F(WindowTest, BothBarsTakeTenPixelsAndDrawTheCorner) {
  auto* w = new UiWindow(UiRect::Of(0, 0, 99, 99), kUiFrameThin);
  w->colours[0] = 1;  // a black window shows the white corner box
  Manager().Add(w, false);
  UiScreen& s = *UiGetScreen();
  DrawWhole(w);
  const UiRect before = w->clientRect;
  w->SetScrollMode(kUiScrollVertical | kUiScrollHorizontal);
  ASSERT_NE(w->VBar(), nullptr);
  ASSERT_NE(w->HBar(), nullptr);
  EXPECT_EQ(w->clientRect.right, before.right - 10);
  EXPECT_EQ(w->clientRect.bottom, before.bottom - 10);
  EXPECT_EQ(w->HBar()->realRect.right, w->clientRect.right + 1);  // stops short of the corner
  const int cx = w->HBar()->realRect.right + 2, cy = w->VBar()->realRect.bottom + 2;
  DrawWhole(w);
  EXPECT_EQ(s.GetPixel(cx, cy), 0);
  EXPECT_EQ(s.GetPixel(w->clientRect.left + 2, w->clientRect.top + 2), 1);
}

TEST_F(WindowTest, StandardButtonsTakeTheFirstThreeInPrecedence) {
  UiWindow w(UiRect::Of(0, 0, 159, 99), 0);
  w.AddStandardButtons(0x0020 | 0x0400 | 0x0040, 0x08);
  EXPECT_EQ(Ids(w, 11), (std::vector<uint16_t>{1006, 1020, 1002}));
  std::vector<int> lefts;
  for (UiObject* c = w.LastChild(); c; c = c->previous) {
    EXPECT_EQ(c->realRect.Width(), 39);
    EXPECT_EQ(c->realRect.bottom, 99 - 5);
    lefts.push_back(c->realRect.left);
  }
  ASSERT_EQ(lefts.size(), 3u);
  EXPECT_EQ(lefts[1] - lefts[0], 47);
  EXPECT_EQ(lefts[0], (160 - (3 * 39 + 16)) / 2 - 1);
}

TEST_F(WindowTest, ModalRunsEndWithTheirButtonOrClose) {
  bool deleted = false;
  auto* box = new RecordingWindow(UiRect::Of(20, 60, 139, 139), kUiFrameThin);
  box->deleted = &deleted;
  box->AddStandardButtons(0x0020 | 0x0400, 0);
  UiObject* cancel = box->Find(1003, false);
  ASSERT_NE(cancel, nullptr);
  ScriptTap(cancel);
  EXPECT_EQ(box->DoModal(), 1003);
  EXPECT_FALSE(deleted);  // deleted once the run has returned
  UiGetMessageQueue()->ProcessPending();
  EXPECT_TRUE(deleted);

  deleted = false;
  auto* other = new RecordingWindow(UiRect::Of(20, 60, 139, 139), kUiFrameThin);
  other->deleted = &deleted;
  other->type = 151;
  UiMessage dropped;
  dropped.type = 41;
  dropped.target = other;
  g_script.push_back(dropped);
  UiMessage close;
  close.type = kUiMsgClose;
  close.target = other;
  g_script.push_back(close);
  EXPECT_EQ(other->DoModal(), 1000);
  for (const UiMessage& m : other->seen) EXPECT_NE(m.type, 41);
  UiGetMessageQueue()->ProcessPending();
  EXPECT_TRUE(deleted);
}

TEST_F(WindowTest, InputHandsTheDeliverTextToThePreviousFocus) {
  auto* owner = new FocusSink(UiRect::Of(0, 0, 159, 50));
  owner->type = 150;
  owner->status |= kUiTopLevel;
  Manager().Add(owner, false);
  Manager().SetFocus(owner);
  ASSERT_EQ(Manager().CurrentInputTarget(), owner);
  auto* box = new UiWindow(UiRect::Of(20, 60, 139, 139), kUiFrameThin);
  box->AddStandardButtons(0x0400, 0x02);
  ASSERT_EQ(UiDeliverBufferStore("x+1"), 0);
  ScriptTap(box->Find(1022, false));
  EXPECT_EQ(box->DoModal(), 1022);
  EXPECT_EQ(owner->pasted, "x+1");
  EXPECT_EQ(McsFindVariable("@APLWORK", "Deliver"), kMcsErrVarNotFound);
  EXPECT_EQ(Manager().CurrentInputTarget(), owner);
}

// An object under a box that answers the pen as a text field or a drag does: the press makes
// it the input owner (or only the pressed object), the release ends that.
class PenHolder : public UiObject {
 public:
  PenHolder(const UiRect& r, bool owns) : UiObject(r), owns_(owns) {}
  int16_t Message(UiMessage& m) override {
    ObjectManager* manager = UiGetObjectManager();
    switch (m.type) {
      case kUiMsgPenDown:
        downs.push_back(m.Point());
        if (owns_) manager->PushInputOwner(this);
        return 0;
      case kUiMsgPenMove:
        ++moves;
        return 0;
      case kUiMsgPenUp:
        ups.push_back(m.Point());
        if (owns_) manager->PopInputOwner(this);
        return 0;
      default:
        return UiObject::Message(m);
    }
  }
  std::vector<UiPoint> downs, ups;
  int moves = 0;

 private:
  bool owns_;
};

TEST_F(WindowTest, APressUnderAModalBoxEndsWhenTheBoxStartsAndThePenReachesNothingUnderIt) {
  for (const bool owns : {true, false}) {
    SCOPED_TRACE(owns ? "the pressed object owns the pen" : "the pressed object only");
    auto* under = new UiWindow(UiRect::Of(0, 0, 159, 239), 0);
    under->type = 150;
    under->status |= kUiTopLevel;
    auto* holder = new PenHolder(UiRect::Of(0, 0, 159, 239), owns);
    under->AddToEnd(holder, false);
    Manager().Add(under, false);
    // The press that leads to the box: its release has not come when the box starts.
    const UiPoint pressed{100, 200};
    UiMessage down = Pen(kUiMsgPenDown, pressed);
    Manager().Dispatch(down);
    ASSERT_EQ(Manager().PressedObject() == holder || Manager().TopInputOwner() == holder, true);
    auto* box = new UiWindow(UiRect::Of(20, 60, 139, 139), kUiFrameThin);
    box->AddStandardButtons(0x0020 | 0x0400, 0);
    // While the box runs: a drag from the window under it onto the box (that press's release
    // lost, as a user's quick second press can lose it), then the box's Cancel.
    g_script.push_back(Pen(kUiMsgPenDown, UiPoint{5, 5}));
    g_script.push_back(Pen(kUiMsgPenMove, UiPoint{8, 8}));
    g_script.push_back(Pen(kUiMsgPenUp, UiPoint{30, 70}));
    ScriptTap(box->Find(1003, false));
    EXPECT_EQ(box->DoModal(), 1003);
    // The press ended where the pen was as the box came; nothing after it reached the holder.
    EXPECT_EQ(holder->downs, (std::vector<UiPoint>{pressed}));
    EXPECT_EQ(holder->ups, (std::vector<UiPoint>{pressed}));
    EXPECT_EQ(holder->moves, 0);
    EXPECT_EQ(Manager().OwnerCount(), 0);
    EXPECT_FALSE(Manager().PenHeld());
    UiGetMessageQueue()->ProcessPending();
    Manager().Destroy(under);
    UiGetMessageQueue()->ProcessPending();
  }
}

// A drop-down list open in a box folds on a press beside it and passes the press on: under a
// running box that press reached the window beneath (it took the pen and, in the frame, its
// pane became the active one over the box, which then ran on unseen).
TEST_F(WindowTest, APressBesideAListOpenInAModalBoxFoldsItAndReachesNothingUnderTheBox) {
  auto* under = new UiWindow(UiRect::Of(0, 0, 159, 239), 0);
  under->type = 150;
  under->status |= kUiTopLevel;
  auto* holder = new PenHolder(UiRect::Of(0, 0, 159, 239), false);
  under->AddToEnd(holder, false);
  Manager().Add(under, false);
  auto* box = new UiWindow(UiRect::Of(20, 60, 139, 159), kUiFrameThin);
  box->AddStandardButtons(0x0020 | 0x0400, 0);
  auto* list = new UiDropDownList(UiRect::Of(30, 70, 110, 120), 7, kUiFrameThin);
  const char* const texts[] = {"one", "two", "three", nullptr};
  list->FillFromTexts(texts);
  box->Add(list, false);
  ScriptTap(list->Arrow());
  // Beside the open list, under the box.
  g_script.push_back(Pen(kUiMsgPenDown, UiPoint{80, 200}));
  g_script.push_back(Pen(kUiMsgPenUp, UiPoint{80, 200}));
  ScriptTap(box->Find(1003, false));
  EXPECT_EQ(box->DoModal(), 1003);
  EXPECT_TRUE(holder->downs.empty());
  EXPECT_TRUE(holder->ups.empty());
  EXPECT_EQ(Manager().OwnerCount(), 0);
  UiGetMessageQueue()->ProcessPending();
  Manager().Destroy(under);
  UiGetMessageQueue()->ProcessPending();
}

TEST_F(WindowTest, AQuitEndsAModalRunAndDestroysItsWindow) {
  bool deleted = false;
  auto* w = new RecordingWindow(UiRect::Of(20, 60, 139, 139), kUiFrameThin);
  w->deleted = &deleted;
  EXPECT_EQ(w->DoModal(), kUiMsgQuit);  // the script is empty: the pump quits
  UiSetIdlePumpHook(nullptr);
  UiGetMessageQueue()->ProcessPending();
  EXPECT_TRUE(deleted);
}

namespace { inline namespace TLX_UNITY_ID {

class PostingResult : public ModalResult {
 public:
  void Restore() override {
    UiMessage m;
    m.type = 700;
    UiGetMessageQueue()->Push(m);
    UiGetMessageQueue()->Push(m);
  }
};

}}  // namespace

TEST_F(WindowTest, FinishDropsWhatTheRestorePosted) {
  UiMessage older;
  older.type = 600;
  UiGetMessageQueue()->Push(older);
  ModalResultSlot slot;
  slot.object = new PostingResult;
  slot.Finish();
  EXPECT_EQ(UiGetMessageQueue()->PendingCount(), 1);
  EXPECT_EQ(UiGetMessageQueue()->LastMessage()->type, 600);
  UiGetMessageQueue()->TryPop(nullptr);
  slot.Finish();  // with nothing pending before, everything goes
  EXPECT_EQ(UiGetMessageQueue()->PendingCount(), 0);
  delete slot.object;
}

// --- title bars and dialogs -------------------------------------------------

#include "ui/ui_dialog_window.h"
#include "ui/ui_menu.h"
#include "ui/ui_title_bar.h"

namespace { inline namespace TLX_UNITY_ID {

void NoPause() {}

UiMessage Key(uint16_t code) {
  UiMessage m;
  m.type = kUiMsgCommand;
  m.SetCommand(code);
  return m;
}

}}  // namespace

TEST_F(WindowTest, TitleBarStyles) {
  UiTitleBar dialog("Title", 0x2880);
  EXPECT_EQ(dialog.TitleHeight(), 10);
  EXPECT_NE(dialog.CloseButton(), nullptr);
  EXPECT_EQ(dialog.SystemMenu(), nullptr);
  EXPECT_EQ(dialog.Find(1008, false), nullptr);
  UiTitleBar full("Title", 0x0E00);
  EXPECT_EQ(full.TitleHeight(), 13);
  ASSERT_NE(full.SystemMenu(), nullptr);
  EXPECT_NE(full.Find(1009, false), nullptr);
  UiTitleBar noClose("Title", 0x0200);
  auto* close = static_cast<UiMenuItem*>(noClose.SystemMenu()->Find(1000, false));
  ASSERT_NE(close, nullptr);
  EXPECT_FALSE(close->IsEnabled());
  // Placed on a window, the close button sits at the right end.
  auto* w = new UiDecoratedWindow(UiRect::Of(10, 10, 109, 89), kUiFrameThin);
  w->Add(new UiTitleBar("Win", 0x0800), false);
  Manager().Add(w, false);
  auto* title = static_cast<UiTitleBar*>(w->Title());
  EXPECT_EQ(title->realRect, UiRect::Of(12, 12, 107, 12 + 13));
  EXPECT_EQ(title->CloseButton()->realRect.right, 106);
  EXPECT_EQ(w->clientRect.top, 11 + 14);
}

TEST_F(WindowTest, EnterAndEscapePressTheirButtonsOnce) {
  UiSetPressPauseHook(NoPause);
  auto* dialog = new UiDialogWindow(UiRect::Of(10, 40, 149, 139), "Ask", nullptr, kUiFrameThin);
  dialog->AddStandardButtons(0x0020, 0x08);  // OK and EXE
  g_script.push_back(Key(13));
  EXPECT_EQ(dialog->DoModal(), 1020);
  UiGetMessageQueue()->ProcessPending();

  auto* cancelling = new UiDialogWindow(UiRect::Of(10, 40, 149, 139), "Ask", nullptr, kUiFrameThin);
  cancelling->AddStandardButtons(0x0400, 0x20);  // Cancel and ESC
  g_script.push_back(Key(27));
  EXPECT_EQ(cancelling->DoModal(), 1021);
  UiGetMessageQueue()->ProcessPending();

  // Without a title there is no close button (id 1000) to cancel with.
  auto* okOnly = new UiDialogWindow(UiRect::Of(10, 40, 149, 139), nullptr, nullptr, kUiFrameThin);
  okOnly->AddStandardButtons(0x0020, 0);
  Manager().AddTopLevel(okOnly, false);
  EXPECT_EQ(okOnly->Keys().cancelTarget, nullptr);
  ASSERT_NE(okOnly->Keys().defaultTarget, nullptr);
  UiMessage enter = Key(13);
  enter.target = okOnly;
  EXPECT_EQ(okOnly->Message(enter), 0);
  EXPECT_EQ(okOnly->Keys().state & 0x0F, 1);
  UiGetMessageQueue()->TryPop(nullptr);  // the release of the first press
  EXPECT_EQ(okOnly->Keys().HandleKey(enter), 0);  // a second Enter does nothing
  UiSetPressPauseHook(nullptr);
}

// A window scrolling its caret's owner moves the caret along and shows it again as the owner
// placed it: partly out of view where the owner lets it stand so (the math editors' flag 1),
// back in view after a scroll that had left it outside, never where the owner had hidden it.
// However the caret stood, the scroll leaves it free to be placed again.
TEST_F(WindowTest, AScrollShowsTheCaretAgainAsItsOwnerPlacedIt) {
  struct Case {
    const char* what;
    int flag;
    bool ownerHides;
    bool shownPartly;  // after the scroll that takes its top rows out of view
    bool shownBack;    // after the scroll back
  };
  const Case cases[] = {
      {"a math editor's caret", 1, false, true, true},
      {"a text field's caret", 0, false, false, true},
      {"a caret its owner hid", 0, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* w = new UiWindow(UiRect::Of(10, 10, 89, 89), kUiFrameThin);
    auto* owner = new UiObject(UiRect::Of(12, 20, 80, 40));
    w->AddToEnd(owner, false);
    Manager().Add(w, false);
    DrawWhole(w);
    UiCaret* caret = UiCaretAcquire();
    caret->SetEnabled(true);
    UiCaretParams params;
    params.height = 12;
    caret->Attach(owner, UiCaret::kThickBar, params);
    ASSERT_TRUE(caret->Place(UiPoint{30, 20}, c.flag, -1));
    ASSERT_EQ(caret->Shape(), UiRect::Of(29, 21, 30, 31));
    if (c.ownerHides) caret->Hide();
    w->ScrollBy(0, -15, true);  // the bar's rows 6..16, the view's from 11
    EXPECT_EQ(caret->Placed(), c.shownPartly);
    EXPECT_EQ(UiGetScreen()->GetPixel(29, 11), c.shownPartly ? 1 : 0);
    EXPECT_EQ(UiGetScreen()->GetPixel(30, 16), c.shownPartly ? 1 : 0);
    w->ScrollBy(0, 15, true);
    EXPECT_EQ(caret->Placed(), c.shownBack);
    if (c.shownBack) {
      EXPECT_EQ(caret->Shape(), UiRect::Of(29, 21, 30, 31));
    }
    EXPECT_EQ(UiGetScreen()->GetPixel(29, 21), c.shownBack ? 1 : 0);
    EXPECT_EQ(UiGetScreen()->GetPixel(30, 31), c.shownBack ? 1 : 0);
    caret->Hide();
    EXPECT_TRUE(caret->Place(UiPoint{40, 20}, 0, -1)) << "a scroll left the caret suspended";
    caret->Detach();
    Manager().Destroy(w);
  }
}

// An owner that places its caret whenever it is drawn, as a text field does (hiding it first).
class CaretPlacingOwner : public UiObject {
 public:
  using UiObject::UiObject;
  void Draw() override {
    UiObject::Draw();
    UiCaret* caret = UiCaretAcquire();
    caret->Hide();
    caret->Place(UiPoint{30, realRect.top}, 0, -1);
  }
};

// A caret refused while its owner lay outside the view, then hidden, is shown again by the owner's
// own redraw in the middle of the scroll that brings it back (that redraw came while the caret was
// suspended and was lost: the field showed no caret until something else redrew it).
TEST_F(WindowTest, AScrollBackShowsTheCaretItsOwnerPlacedDuringTheScroll) {
  auto* w = new UiWindow(UiRect::Of(10, 10, 89, 89), kUiFrameThin);
  auto* owner = new CaretPlacingOwner(UiRect::Of(12, 20, 80, 40));
  w->AddToEnd(owner, false);
  Manager().Add(w, false);
  DrawWhole(w);
  UiCaret* caret = UiCaretAcquire();
  caret->SetEnabled(true);
  UiCaretParams params;
  params.height = 12;
  caret->Attach(owner, UiCaret::kThickBar, params);
  ASSERT_TRUE(caret->Place(UiPoint{30, 20}, 0, -1));
  w->ScrollBy(0, -40, true);
  EXPECT_FALSE(caret->Placed());
  caret->Hide();
  w->ScrollBy(0, 40, true);
  EXPECT_TRUE(caret->Placed());
  EXPECT_EQ(caret->Shape(), UiRect::Of(29, 21, 30, 31));
  EXPECT_EQ(UiGetScreen()->GetPixel(29, 21), 1);
  EXPECT_EQ(UiGetScreen()->GetPixel(30, 31), 1);
  caret->Detach();
  Manager().Destroy(w);
}

// A label that draws itself as it moves, as a drop-down list crossing its window's edge does.
class DrawnAsItMoves : public UiTextButton {
 public:
  using UiTextButton::UiTextButton;
  void Resize(const UiRect& rect) override {
    UiTextButton::Resize(rect);
    UiGetScreen()->Invalidate(clipRect);
    Draw();
  }
};

// A window scrolled without the blit (not focused, or cut by another window) redraws its area
// with every child at its new place. A child that drew as it moved spent the area made invalid
// before the move, and the redraw left the children moved before it where they stood (the
// statistics wizard's list choices).
TEST_F(WindowTest, AScrollWithoutTheBlitDrawsEveryChildAtItsNewPlace) {
  auto* w = new UiWindow(UiRect::Of(10, 10, 109, 109), kUiFrameThin);
  w->AddToEnd(new UiTextButton(UiRect::Of(20, 20, 60, 30), "moved", 0, 0x0020), false);
  w->AddToEnd(new DrawnAsItMoves(UiRect::Of(20, 60, 60, 70), "drawn", 0, 0x0020), false);
  Manager().Add(w, false);
  DrawWhole(w);
  ASSERT_FALSE(w->status & kUiFocusChain);
  for (const int dy : {5, -3}) {
    SCOPED_TRACE(dy);
    w->ScrollBy(0, dy, true);
    const std::string scrolled = Picture(*UiGetScreen(), w->realRect);
    DrawWhole(w);
    EXPECT_EQ(scrolled, Picture(*UiGetScreen(), w->realRect));
  }
  Manager().Destroy(w);
}

// A caret in a non-client child (a line fixed below the contents) stays where it is while the
// contents scroll.
TEST_F(WindowTest, AScrollLeavesTheCaretOfAFixedLineWhereItIs) {
  auto* w = new UiWindow(UiRect::Of(10, 10, 89, 89), kUiFrameThin);
  auto* foot = new UiObject(UiRect::Of(12, 70, 80, 85));
  foot->AddStatus(kUiNonClient);
  w->AddToEnd(foot, false);
  Manager().Add(w, false);
  DrawWhole(w);
  UiCaret* caret = UiCaretAcquire();
  caret->SetEnabled(true);
  UiCaretParams params;
  params.height = 12;
  caret->Attach(foot, UiCaret::kThickBar, params);
  ASSERT_TRUE(caret->Place(UiPoint{30, 71}, 0, -1));
  const UiRect shape = caret->Shape();
  w->ScrollBy(0, -1, true);
  EXPECT_TRUE(caret->Placed());
  EXPECT_EQ(caret->Shape(), shape);
  caret->Detach();
}
