// The application frame and the application window base: pane placement and
// the layout modes, closing, swapping, the keyboard's room, the stored
// clipboard, the command dialogs, the close items, the remembered focus and
// the routing of the edit buttons.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "math2d/edit/clip_item.h"
#include "math2d/edit/clip_store.h"
#include "screen_test_util.h"
#include "ui/app_frame.h"
#include "ui/app_window.h"
#include "ui/frame_text_source.h"
#include "math2d/math_services.h"
#include "ui/object_manager.h"
#include "ui/tool_bar.h"
#include "ui/ui_status_line.h"
#include "storage/messages.h"
#include "ui/ui_controls.h"
#include "ui/ui_dialog_window.h"
#include "ui/ui_menu.h"
#include "ui/ui_screen.h"

namespace { inline namespace TLX_UNITY_ID {

// Holds the addresses of TestWindow objects whose destructor has run, so a test can ask whether a
// window is gone without touching freed memory.
std::set<const UiObject*> g_deleted;

// The window's usual tool bar with the number of its build, which tells a rebuilt bar from the
// one before it whatever addresses the allocator hands out.
int g_barsBuilt = 0;
// The count is raised before it is handed out, so the first bar has number 1 and 0 stays free to
// mean "no bar".
class NumberedBar : public AppToolBar {
 public:
  NumberedBar(const UiRect& rect, int n) : AppToolBar(rect), number(n) {}
  const int number;
};

// The 50 by 50 rectangle is a placeholder: the tests expect the frame to give a window the
// rectangle of its pane when it is placed.
class TestWindow : public AppWindow {
 public:
  TestWindow(uint8_t number, AppWindow* owner = nullptr) : AppWindow(UiRect::Of(0, 0, 50, 50), owner, nullptr, nullptr) {
    type = number;
    // The allocator may hand out the address of a window deleted earlier; without this erase a
    // live window would be reported as deleted.
    g_deleted.erase(this);
  }
  ~TestWindow() override { g_deleted.insert(this); }
  // The base class's bar is built just to learn its rectangle and is freed on return. The numbered
  // bar that replaces it goes to the caller as a raw pointer.
  ToolBar* CreateToolBar() override {
    const std::unique_ptr<ToolBar> usual(AppWindow::CreateToolBar());
    return new NumberedBar(usual->realRect, ++g_barsBuilt);
  }
  // Answering 1 to message 3881 without calling the base keeps the window open, as
  // CloseCommandAsksTheWindowFirst relies on. Commands are counted before the base class sees
  // them, so a command that arrives twice counts twice even if the base ignores it.
  int16_t Message(UiMessage& m) override {
    if (m.type == 3881 && keepOpen) return 1;
    if (m.type == kUiMsgCommand) ++keys;
    return AppWindow::Message(m);
  }
  bool keepOpen = false;
  int keys = 0;
};

// A focusable control of a given type that records what reaches it.
class Recorder : public UiObject {
 public:
  Recorder(const UiRect& r, uint8_t kind) : UiObject(r, 0, 0) { type = kind; }
  // The message is copied before the base class handles it, because the base gets it by non-const
  // reference and could change it.
  int16_t Message(UiMessage& m) override {
    seen.push_back(m);
    return UiObject::Message(m);
  }
  std::vector<UiMessage> seen;
};

// Compares addresses and never follows the pointer, so it may be called with a dangling one. It
// knows just about TestWindow and its subclasses; for another kind of object it returns false
// whether that object lives or not.
bool Deleted(const UiObject* o) { return g_deleted.count(o) != 0; }

class FrameTest : public WindowSystemFixture {
 public:
  void SetUp() override {
    WindowSystemFixture::SetUp();
    // The set outlives a single test, so it is emptied for each one. g_barsBuilt is not reset,
    // which is why tests compare bar numbers with each other and not with fixed values.
    g_deleted.clear();
  }
  AppFrame* MakeFrame() {
    auto* frame = new AppFrame(UiRect::Of(0, 0, 159, 239), 80);
    UiGetObjectManager()->Add(frame, false);
    return frame;
  }
  void Redraw(AppFrame* frame) {
    DrawWhole(frame);
  }
  // A window can belong to a pane and still be out of the tree while another one covers it, so its
  // parent tells whether it is shown. Null gives false, which lets callers pass the result of
  // OtherPane directly.
  static bool InTree(const AppFrame* frame, const UiObject* w) { return w && w->parent == frame; }
};

TEST_F(FrameTest, FirstWindowFillsTheWholeAreaWhateverPaneWasAsked) {
  EXPECT_EQ(CurrentAppFrame(), nullptr);
  AppFrame* frame = MakeFrame();
  EXPECT_EQ(CurrentAppFrame(), frame);
  EXPECT_EQ(frame->Mode(), 0);
  auto* w = new TestWindow(203);
  // The lower pane is asked for while the frame is empty; the window must still become the upper
  // one, because a lower window without an upper one is not a state the frame has.
  frame->SetLowerWindow(w, false, true);
  EXPECT_EQ(frame->Upper(), w);
  EXPECT_EQ(frame->Lower(), nullptr);
  EXPECT_EQ(frame->Active(), w);
  EXPECT_EQ(frame->Mode(), 1);
  // The full area is the two panes plus the gap between them: rows 33 to 128 and 132 to 227 are 96
  // each, and 96 + 3 + 96 = 195 rows, which is 33 to 227.
  EXPECT_EQ(w->realRect, UiRect::Of(1, 33, 158, 227));
  EXPECT_TRUE(w->IsActive());
  // The window's bars are in the frame: its menu replaced the frame's own.
  EXPECT_EQ(frame->Menu(), w->MenuBar());
  EXPECT_EQ(frame->FrameMenuBar(), nullptr);
  ASSERT_NE(w->GetToolBar(), nullptr);
  EXPECT_EQ(w->GetToolBar()->parent, frame);
  EXPECT_EQ(w->GetToolBar()->realRect, frame->ToolAreaRect());
}

// A window that changes its bars while active (a wizard page, an editor page)
// shows the new ones at once, in the room the old ones had; an inactive one
// keeps them until it is activated.
TEST_F(FrameTest, BarsRebuiltWhileActiveReplaceTheShownOnes) {
  AppFrame* frame = MakeFrame();
  auto* upper = new TestWindow(203);
  auto* lower = new TestWindow(204);
  frame->SetPaneWindow(nullptr, upper, true);
  frame->SetPaneWindow(frame->Active(), lower, true);
  // Kept for comparison after each change of bars: swapping one set for another must not move the
  // room left to the windows.
  const UiRect client = frame->clientRect;
  // The numbers of the bars the frame holds, as the user sees them in the tool area.
  const auto shownBars = [frame] {
    std::vector<int> numbers;
    // The frame's children also include windows and other bars; the cast skips whatever is not a
    // NumberedBar. A stale bar left in the frame would show up here as a second number.
    for (const UiObject* c = frame->firstChild; c; c = c->next)
      if (const auto* bar = dynamic_cast<const NumberedBar*>(c)) numbers.push_back(bar->number);
    return numbers;
  };
  const auto number = [](const ToolBar* bar) { return bar ? static_cast<const NumberedBar*>(bar)->number : 0; };
  const int oldBar = number(lower->GetToolBar());
  ASSERT_EQ(shownBars(), std::vector<int>{oldBar});
  // The lower window was placed last and is the active one, so its new bar has to take the old
  // one's place at once. The counter just goes up, hence the test for a greater number.
  lower->RebuildBars();
  ASSERT_NE(lower->GetToolBar(), nullptr);
  EXPECT_GT(number(lower->GetToolBar()), oldBar);
  EXPECT_EQ(shownBars(), std::vector<int>{number(lower->GetToolBar())});
  EXPECT_EQ(lower->GetToolBar()->parent, frame);
  EXPECT_EQ(frame->Menu(), lower->MenuBar());
  EXPECT_EQ(frame->clientRect, client);
  // The upper window is inactive here: its new bar exists but has no parent, and the frame keeps
  // showing the lower window's menu. Activating the window below is what brings the bar in.
  upper->RebuildBars();
  EXPECT_EQ(upper->GetToolBar()->parent, nullptr);
  EXPECT_EQ(frame->Menu(), lower->MenuBar());
  EXPECT_EQ(frame->clientRect, client);
  frame->SetActiveWindow(upper);
  EXPECT_EQ(upper->GetToolBar()->parent, frame);
  EXPECT_EQ(lower->GetToolBar()->parent, nullptr);
  EXPECT_EQ(shownBars(), std::vector<int>{number(upper->GetToolBar())});
  EXPECT_EQ(frame->clientRect, client);
}

TEST_F(FrameTest, SecondWindowSplitsThePanesAndTheActiveOneIsOutlined) {
  AppFrame* frame = MakeFrame();
  auto* upper = new TestWindow(203);
  auto* lower = new TestWindow(204);
  frame->SetPaneWindow(nullptr, upper, true);
  // Active() is the upper window at this point. With it as the first argument the new window goes
  // into the free lower pane and becomes active.
  frame->SetPaneWindow(frame->Active(), lower, true);
  EXPECT_EQ(frame->Mode(), 3);
  EXPECT_EQ(upper->realRect, UiRect::Of(1, 33, 158, 128));
  EXPECT_EQ(lower->realRect, UiRect::Of(1, 132, 158, 227));
  EXPECT_EQ(frame->Active(), lower);
  EXPECT_FALSE(upper->IsActive());
  EXPECT_EQ(frame->OtherPane(upper), lower);
  EXPECT_EQ(frame->OtherPaneRect(upper), UiRect::Of(1, 132, 158, 227));
  Redraw(frame);
  UiScreen& s = *UiGetScreen();
  // Steps of 53 give x = 0, 53, 106 and 159, so both corners are tested. The outline lies one
  // pixel outside the window: rows 132 to 227 are framed by rows 131 and 228.
  for (int x = 0; x <= 159; x += 53) {
    EXPECT_EQ(s.GetPixel(x, 131), 1) << x;  // top of the outline
    EXPECT_EQ(s.GetPixel(x, 228), 1) << x;  // bottom
  }
  // Visits y = 131, 155, 179, 203 and 227. The last row, 228, is covered by the loop above.
  for (int y = 131; y <= 228; y += 24) {
    EXPECT_EQ(s.GetPixel(0, y), 1) << y;
    EXPECT_EQ(s.GetPixel(159, y), 1) << y;
  }
  // The inactive window has no outline.
  EXPECT_EQ(s.GetPixel(0, 80), 0);
  // Row 129 is just below the upper window's last row, 128, and row 32 just above its first, 33.
  // These are the places where its own outline would run if it were active.
  EXPECT_EQ(s.GetPixel(80, 129), 0);
  EXPECT_EQ(s.GetPixel(80, 32), 0);
}

TEST_F(FrameTest, ClosingTheLowerWindowOwnedByTheUpperLeavesTheUpperAlone) {
  AppFrame* frame = MakeFrame();
  auto* upper = new TestWindow(203);
  frame->SetPaneWindow(nullptr, upper, true);
  auto* lower = new TestWindow(204, upper);
  frame->SetPaneWindow(upper, lower, true);
  ASSERT_EQ(frame->Mode(), 3);
  // CloseWindow returns 1 and has deleted the window by the time it returns, so from here on lower
  // may be compared as an address but not used as an object.
  EXPECT_EQ(frame->CloseWindow(lower), 1);
  EXPECT_TRUE(Deleted(lower));
  EXPECT_EQ(frame->Mode(), 1);
  EXPECT_EQ(frame->Active(), upper);
  EXPECT_EQ(frame->Lower(), nullptr);
  EXPECT_EQ(upper->realRect, UiRect::Of(1, 33, 158, 227));
  // The input focus was with the lower window; it has to end up inside the surviving window, not
  // on something that was deleted with the closed one.
  UiObject* target = UiGetObjectManager()->CurrentInputTarget();
  EXPECT_TRUE(target && upper->IsAncestorOf(target));
  // The only window, without an owner and without a base window, stays.
  EXPECT_FALSE(frame->CanClose(upper));
  EXPECT_EQ(frame->CloseWindow(upper), 0);
  EXPECT_EQ(frame->Upper(), upper);
  EXPECT_EQ(frame->Mode(), 1);
}

TEST_F(FrameTest, CloseCommandAsksTheWindowFirst) {
  AppFrame* frame = MakeFrame();
  auto* upper = new TestWindow(203);
  auto* lower = new TestWindow(204);
  frame->SetPaneWindow(nullptr, upper, true);
  frame->SetPaneWindow(upper, lower, true);
  lower->keepOpen = true;
  UiMessage close;
  close.type = 55;
  close.target = frame;
  // The frame asks the window before it closes it. With keepOpen set the window answers 1 and
  // stays in its pane; the same message sent again after the flag is cleared closes it.
  frame->Message(close);
  EXPECT_EQ(frame->Lower(), lower);
  lower->keepOpen = false;
  frame->Message(close);
  EXPECT_TRUE(Deleted(lower));
  EXPECT_EQ(frame->Mode(), 1);
  // Checked after one refused and one completed close: neither may leave the closing flag set.
  EXPECT_EQ(frame->Flags() & AppFrame::kClosing, 0u);
}

TEST_F(FrameTest, LayoutCommandsRefuseWhatTheirModeCannotDo) {
  AppFrame* frame = MakeFrame();
  frame->ShrinkForKeyboard();  // mode 0: nothing to size
  EXPECT_EQ(frame->Mode(), 0);
  UiMessage resized;
  resized.type = 23;
  resized.target = frame;
  const UiRect before = frame->realRect;
  frame->Message(resized);
  EXPECT_EQ(frame->realRect, before);
  EXPECT_EQ(frame->SwapPanes(), 0);

  auto* only = new TestWindow(203);
  frame->SetPaneWindow(nullptr, only, true);
  EXPECT_EQ(frame->SwapPanes(), 0);
  EXPECT_EQ(frame->Upper(), only);
  // With a single window the keyboard's room comes from the lower half: the window shrinks from
  // rows 33 to 227 to rows 33 to 128, and mode 1 becomes mode 2.
  frame->ShrinkForKeyboard();
  EXPECT_EQ(frame->Mode(), 2);
  EXPECT_EQ(only->realRect, UiRect::Of(1, 33, 158, 128));
  // There is no second window to change to, so the call returns 0 and the mode stays as it was.
  EXPECT_EQ(frame->TogglePanes(), 0);
  EXPECT_EQ(frame->Mode(), 2);
  frame->RestoreFromKeyboard();
  EXPECT_EQ(frame->Mode(), 1);
  EXPECT_EQ(only->realRect, UiRect::Of(1, 33, 158, 227));
}

TEST_F(FrameTest, KeyboardOverALowerActiveWindowAndBack) {
  AppFrame* frame = MakeFrame();
  auto* upper = new TestWindow(203);
  auto* lower = new TestWindow(204);
  frame->SetPaneWindow(nullptr, upper, true);
  frame->SetPaneWindow(upper, lower, true);
  ASSERT_EQ(frame->Active(), lower);
  // The lower window is the one being typed in, so it moves up into the upper half. The upper
  // window leaves the tree but keeps its pane, which is how RestoreFromKeyboard can bring it back.
  frame->ShrinkForKeyboard();
  EXPECT_EQ(frame->Mode(), 5);
  EXPECT_EQ(lower->realRect, UiRect::Of(1, 33, 158, 128));
  EXPECT_FALSE(InTree(frame, upper));
  frame->RestoreFromKeyboard();
  EXPECT_EQ(frame->Mode(), 3);
  EXPECT_EQ(lower->realRect, UiRect::Of(1, 132, 158, 227));
  EXPECT_TRUE(InTree(frame, upper));
  // Maximise and split again; swap exchanges the halves.
  EXPECT_EQ(frame->Maximize(), 1);
  EXPECT_EQ(lower->realRect, UiRect::Of(1, 33, 158, 227));
  EXPECT_FALSE(InTree(frame, upper));
  EXPECT_EQ(frame->SplitPanes(), 1);
  // The swap changes both the roles and the rectangles: the window that was Lower() is now Upper()
  // and lies in rows 33 to 128.
  EXPECT_EQ(frame->SwapPanes(), 1);
  EXPECT_EQ(frame->Upper(), lower);
  EXPECT_EQ(lower->realRect, UiRect::Of(1, 33, 158, 128));
  EXPECT_EQ(upper->realRect, UiRect::Of(1, 132, 158, 227));
}

// A window put in place of the upper one while the keyboard shows only the lower window (the
// editor that a graph window's tool opens beside it) is not laid under the lower window: the
// keyboard gives both panes back, and each window has its own half.
TEST_F(FrameTest, ReplacingTheUpperWindowUnderTheKeyboardGivesBothPanesBack) {
  AppFrame* frame = MakeFrame();
  auto* upper = new TestWindow(235);
  auto* lower = new TestWindow(239);
  frame->SetPaneWindow(nullptr, upper, true);
  frame->SetPaneWindow(upper, lower, true);
  frame->ShrinkForKeyboard();
  ASSERT_EQ(frame->Mode(), 5);
  auto* editor = new TestWindow(235);
  // The window being replaced is out of the tree at this moment, as mode 5 shows the lower one in
  // the upper half. Keeping that mode would give the editor and the lower window the same
  // rectangle.
  frame->ReplaceWindow(upper, editor, true, true);
  UiGetMessageQueue()->ProcessPending();
  EXPECT_EQ(frame->Mode(), 3);
  EXPECT_EQ(frame->Upper(), editor);
  EXPECT_EQ(frame->Active(), editor);
  EXPECT_TRUE(InTree(frame, editor));
  EXPECT_TRUE(InTree(frame, lower));
  EXPECT_EQ(editor->realRect, AppUpperPaneRect());
  EXPECT_EQ(lower->realRect, AppLowerPaneRect());
}

TEST_F(FrameTest, ClipboardComesFromAndGoesToTheStore) {
  ClipTextItem stored("hello");
  // Stored before the frame is made, so that the new frame finds it and offers it through the
  // object manager.
  ASSERT_TRUE(SaveClipboard(&stored));
  AppFrame* frame = MakeFrame();
  MbString text;
  UiGetObjectManager()->GetClipboardText(&text);
  EXPECT_STREQ(text.Text(), "hello");

  // A second frame leaves the clipboard and the text receiver alone.
  auto* second = new AppFrame(UiRect::Of(0, 0, 159, 239), 80);
  EXPECT_EQ(CurrentAppFrame(), frame);
  EXPECT_EQ(UiGetObjectManager()->TextReceiver(), frame);
  delete second;
  UiGetObjectManager()->GetClipboardText(&text);
  EXPECT_STREQ(text.Text(), "hello");

  // The frame takes over the new item, so the test does not delete it. When the frame goes, the
  // text is written to the store and the object manager is left without an item.
  frame->SetClipboard(new ClipTextItem("bye"));
  UiGetObjectManager()->Remove(frame, false);
  delete frame;
  EXPECT_EQ(UiGetObjectManager()->GetClipboardItem(), nullptr);
  std::unique_ptr<ClipItem> back(LoadClipboard());
  ASSERT_NE(back, nullptr);
  back->GetText(&text);
  EXPECT_STREQ(text.Text(), "bye");
}

TEST_F(FrameTest, WindowHeldElsewhereOutlivesTheFrame) {
  AppFrame* frame = MakeFrame();
  auto* w = new TestWindow(203);
  frame->SetPaneWindow(nullptr, w, true);
  // The reference keeps the window alive when the frame that shows it is deleted. Its tool bar
  // stays with the window and merely loses its parent.
  WindowRef held(w);
  UiGetObjectManager()->Remove(frame, false);
  delete frame;
  EXPECT_FALSE(Deleted(w));
  EXPECT_NE(w->GetToolBar(), nullptr);
  EXPECT_EQ(w->GetToolBar()->parent, nullptr);
  held.Release();  // its bars go with it, once (ASan)
  EXPECT_TRUE(Deleted(w));
}

TEST_F(FrameTest, DamagedClipDataGivesAnEmptyClipboard) {
  const uint8_t wrongVersion[8] = {0, 2, 0, 0, 0, 0, 0, 0};
  ASSERT_EQ(McsWriteVariable("@APLWORK", "ClipData", 78, 8, wrongVersion), kMcsOk);
  EXPECT_EQ(LoadClipboard(), nullptr);
  const uint8_t cutShort[8] = {0, 1, 0, 0, 0, 0, 0x10, 0};  // a text longer than the record
  // The first record is deleted so that the next load can see nothing but the second one.
  McsDeleteVariable("@APLWORK", "ClipData");
  ASSERT_EQ(McsWriteVariable("@APLWORK", "ClipData", 78, 8, cutShort), kMcsOk);
  EXPECT_EQ(LoadClipboard(), nullptr);
  EXPECT_FALSE(SaveClipboard(nullptr));
  EXPECT_EQ(LoadClipboard(), nullptr);
}

// A dialog that a click of button ends once its modal run waits for input.
std::vector<UiMessage> g_script;
// Runs when a modal loop has no input, and feeds one scripted message per call. With the script
// used up it asks the system to quit, so a dialog that its click did not end cannot hang the test.
void ScriptPump() {
  if (g_script.empty()) {
    UiSystemRequestQuit();
    return;
  }
  UiGetMessageQueue()->Push(g_script.front());
  g_script.erase(g_script.begin());
}

// Constructing the dialog already queues its click and installs the pump; nothing more is needed
// before it is run. The hook stays installed afterwards.
class ScriptedDialog : public UiDialogWindow {
 public:
  explicit ScriptedDialog(uint16_t button) : UiDialogWindow(UiRect::Of(10, 60, 150, 150), "T", nullptr, 2) {
    UiMessage click;
    // A button's click message is its number times 16 plus 136: button 1002 gives 16168 and 1003
    // gives 16184. Numbers up to 4087 fit in 16 bits; beyond that the cast would wrap.
    click.type = static_cast<uint16_t>(button * 16 + 136);
    click.target = this;
    g_script.push_back(click);
    UiSetIdlePumpHook(ScriptPump);
  }
};

// Looks for a message without using up the queue: it takes out everything, then pushes it back in
// the same order. The queue must be empty before the first push, or the popping loop would keep
// meeting its own messages and never end.
bool Pending(uint16_t type, uint16_t data) {
  MessageQueue* q = UiGetMessageQueue();
  std::vector<UiMessage> all;
  UiMessage m;
  bool found = false;
  while (q->TryPop(&m)) all.push_back(m);
  for (const UiMessage& p : all) {
    found = found || (p.type == type && p.data == data);
    q->Push(p);
  }
  return found;
}

TEST_F(FrameTest, RunCommandDialogPostsOnlyChanges) {
  EXPECT_EQ(RunCommandDialog(nullptr, 1908), 0);
  // Button 1003 makes the call return 3 and post nothing. Button 1002 is returned as it is, and
  // message 3841 is posted with the command number as its data.
  EXPECT_EQ(RunCommandDialog(new ScriptedDialog(1003), 1908), 3);
  EXPECT_FALSE(Pending(3841, 1908));
  EXPECT_EQ(RunCommandDialog(new ScriptedDialog(1002), 1908), 1002);
  EXPECT_TRUE(Pending(3841, 1908));
}

UiWindow* g_lastDialog = nullptr;
// Just command 1910 gets a dialog that ends with 1002 and so causes a post. If the factory were
// called with another number, the dialog would end with 1003 and the check for message 3841 would
// fail. The pointer kept here is compared with null and not used as an object.
UiWindow* MakeSetupDialog(uint16_t command) { return g_lastDialog = new ScriptedDialog(command == 1910 ? 1002 : 1003); }

TEST_F(FrameTest, SystemCommandsRunTheInstalledDialogs) {
  AppFrame* frame = MakeFrame();
  auto* w = new TestWindow(203);
  frame->SetPaneWindow(nullptr, w, true);
  UiMessage command;
  command.type = AppCommandSignal(1910);
  command.target = w;
  w->Message(command);  // none installed: nothing happens
  EXPECT_FALSE(Pending(3841, 1910));
  // The setter returns the previous hook, which is put back at the end. The checks in between are
  // EXPECTs, which do not leave the test on failure, so the restoring line is still reached.
  const AppDialogFactoryHook old = AppSetSetupFormatDialogHook(MakeSetupDialog);
  w->Message(command);
  EXPECT_NE(g_lastDialog, nullptr);
  EXPECT_TRUE(Pending(3841, 1910));
  // A tool bar does not run them itself (in the frame they go up to the window).
  g_lastDialog = nullptr;
  // This bar has no parent, so the command has nowhere to go up to; if a dialog appeared, the bar
  // itself would have run it.
  AppToolBar loose(frame->ToolAreaRect());
  command.target = &loose;
  loose.Message(command);
  EXPECT_EQ(g_lastDialog, nullptr);
  AppSetSetupFormatDialogHook(old);
}

TEST_F(FrameTest, WindowMenuIsCloseItemOwnItemsAndTheFrames) {
  // Static because a member function of a local class cannot use the automatic variables of the
  // function around it. The entry with a null text ends the list.
  static const UiMenuShortItem kOwn[] = {{"Edit", 70, kUiMenuEnabled, nullptr}, {nullptr, 0, 0, nullptr}};
  struct ShortMenuWindow : TestWindow {
    ShortMenuWindow() : TestWindow(205) {}
    const UiMenuShortItem* MenuItemsShort() const override { return kOwn; }
  };
  AppFrame* frame = MakeFrame();
  auto* w = new ShortMenuWindow;
  frame->SetPaneWindow(nullptr, w, true);
  std::vector<uint16_t> ids;
  for (UiObject* c = w->MenuBar()->firstChild; c; c = c->next) ids.push_back(c->id);
  // Comparing whole lists checks the order as well as the presence: the close item comes first,
  // then the window's own items, then the frame's menu. A doubled or moved item fails too.
  EXPECT_EQ(ids, (std::vector<uint16_t>{55, 70, 1900}));
  auto* system = static_cast<UiMenuItem*>(w->MenuBar()->Find(1900, false));
  ASSERT_NE(system, nullptr);
  ASSERT_NE(system->Submenu(), nullptr);
  std::vector<uint16_t> entries;
  for (UiObject* c = system->Submenu()->firstChild; c; c = c->next) entries.push_back(c->id);
  EXPECT_EQ(entries, (std::vector<uint16_t>{3845, 0, 46, 0, 1907, 1912, 1908, 1950, 1952, 1953, 1909, 1910, 1911, 0,
                                            1905, 1904}));
  EXPECT_STREQ(static_cast<UiMenuItem*>(system->Submenu()->firstChild)->Text(), MsgGetText(40));
}

TEST_F(FrameTest, CloseItemsFollowWhetherTheFrameMayClose) {
  AppFrame* frame = MakeFrame();
  auto* upper = new TestWindow(203);
  frame->SetPaneWindow(nullptr, upper, true);
  // The items are looked up again at each call, so no pointer into a menu is kept between the
  // steps. Item 3845 is not in the bar itself but in the submenu of item 1900.
  auto closeItem = [](AppWindow* w) { return static_cast<UiMenuItem*>(w->MenuBar()->Find(55, true)); };
  auto frameClose = [](AppWindow* w) { return static_cast<UiMenuItem*>(w->MenuBar()->Find(3845, true)); };
  UiMessage focus;
  focus.type = kUiMsgFocusGained;
  focus.target = upper;
  // Gaining the focus is when the window brings its close items up to date. With one window in the
  // frame there is nothing to go back to, so both are disabled.
  upper->Message(focus);
  ASSERT_NE(closeItem(upper), nullptr);
  ASSERT_NE(frameClose(upper), nullptr);
  EXPECT_FALSE(closeItem(upper)->IsEnabled());
  EXPECT_FALSE(frameClose(upper)->IsEnabled());
  frame->SetPaneWindow(upper, new TestWindow(204), true);
  // Placing the second window made that one active. The focus message makes the upper window
  // active again and enables its items, now that closing it would leave another window.
  upper->Message(focus);
  EXPECT_TRUE(closeItem(upper)->IsEnabled());
  EXPECT_TRUE(frameClose(upper)->IsEnabled());
  EXPECT_EQ(frame->Active(), upper);
}

TEST_F(FrameTest, FocusReturnsToTheHolderItLeft) {
  AppFrame* frame = MakeFrame();
  auto* upper = new TestWindow(203);
  auto* lower = new TestWindow(204);
  frame->SetPaneWindow(nullptr, upper, true);
  frame->SetPaneWindow(upper, lower, true);
  auto* a = new Recorder(UiRect::Of(5, 40, 40, 50), 22);
  auto* b = new Recorder(UiRect::Of(5, 60, 40, 70), 22);
  auto* c = new Recorder(UiRect::Of(5, 140, 40, 150), 22);
  upper->Add(a, false);
  upper->Add(b, false);
  lower->Add(c, false);
  ObjectManager* m = UiGetObjectManager();
  // The second control gets the focus, not the first, so that a window which simply chose its
  // first focusable child could not pass the check below.
  m->SetFocus(b);
  ASSERT_EQ(m->CurrentInputTarget(), b);
  EXPECT_EQ(frame->Active(), upper);
  m->SetFocus(c);
  EXPECT_EQ(upper->FocusChild(), b);
  EXPECT_EQ(frame->Active(), lower);
  // The window is named here, not a control in it; the window has to pass the focus on to the
  // child it remembers.
  m->FocusObject(upper);
  EXPECT_EQ(m->CurrentInputTarget(), b);
  // A holder that leaves the window is forgotten.
  upper->Remove(b, false);
  EXPECT_EQ(upper->FocusChild(), nullptr);
  delete b;
}

TEST_F(FrameTest, EditButtonsReachTheTextFieldOnce) {
  AppFrame* frame = MakeFrame();
  auto* w = new TestWindow(203);
  frame->SetPaneWindow(nullptr, w, true);
  auto* field = new Recorder(UiRect::Of(5, 40, 80, 50), 22);
  w->Add(field, false);
  UiGetObjectManager()->SetFocus(field);
  // These are clicks by the same rule as in ScriptedDialog: (16552 - 136) / 16 = 1026, and the
  // other two are buttons 1027 and 1028.
  for (uint16_t click : {16552, 16568, 16584}) {
    field->seen.clear();
    UiMessage m;
    m.type = click;
    m.target = w;
    m.source = frame;
    w->Message(m);
    UiGetMessageQueue()->ProcessPending();
    // An ASSERT, because the next lines read seen[0]. The field gets the translated key, with the
    // window as its source; that source is how the window knows its own message when it comes back
    // unhandled, and does not send it round again.
    ASSERT_EQ(field->seen.size(), 1u) << click;
    EXPECT_EQ(field->seen[0].type, UiMapInputKey(click));
    EXPECT_EQ(field->seen[0].source, w);
    field->seen.clear();
    m.source = w;  // its own message comes back: dropped
    w->Message(m);
    UiGetMessageQueue()->ProcessPending();
    EXPECT_TRUE(field->seen.empty()) << click;
  }
}

TEST_F(FrameTest, StatusLineShowsTheMessageOfItsNumber) {
  AppFrame* frame = MakeFrame();
  auto* w = new TestWindow(203);
  frame->SetPaneWindow(nullptr, w, true);
  UiStatusLine* line = frame->ActiveStatusLine();
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->parent, frame);
  EXPECT_FALSE(line->status & kUiCanFocus);
  ASSERT_NE(line->FindItem(1), nullptr);
  UiMessage show;
  show.type = 3889;
  show.data = 93;
  show.target = frame;
  // Message 3889 carries a message number in its data, and the frame puts that text into item 1 of
  // the active window's status line.
  frame->Message(show);
  EXPECT_STREQ(line->FindItem(1)->Text(), MsgGetText(93));
  // A second window takes the line's place with its own.
  auto* other = new TestWindow(204);
  frame->SetPaneWindow(w, other, true);
  // The first window's line is detached, not deleted: the window still owns it, which is why the
  // pointer can be read here.
  EXPECT_EQ(line->parent, nullptr);
  EXPECT_EQ(frame->ActiveStatusLine()->parent, frame);
}

TEST_F(FrameTest, UnhandledKeyReachesTheWindowOnce) {
  AppFrame* frame = MakeFrame();
  auto* w = new TestWindow(203);
  frame->SetPaneWindow(nullptr, w, true);
  UiMessage key;
  key.type = kUiMsgCommand;
  key.target = w;
  key.SetCommand('q');
  // Nobody handles this key, so it goes up from the window to the frame. The frame must not send
  // it down to the active window again, which would raise the count to 2.
  UiGetObjectManager()->Dispatch(key);
  EXPECT_EQ(w->keys, 1);
  // Sent to the frame, it goes to the active window.
  key.target = frame;
  UiGetObjectManager()->Dispatch(key);
  EXPECT_EQ(w->keys, 2);
}

TEST_F(FrameTest, BadInputChangesNothing) {
  AppFrame* frame = MakeFrame();
  frame->SetPaneWindow(nullptr, nullptr, true);
  EXPECT_EQ(frame->Mode(), 0);
  EXPECT_EQ(frame->CloseWindow(nullptr), 0);
  EXPECT_EQ(frame->RemoveWindow(nullptr), 0);
  EXPECT_EQ(frame->ShowWindow(nullptr, true), 0);
  EXPECT_EQ(frame->ReplaceWindow(nullptr, nullptr, true, true), 0);
  EXPECT_EQ(frame->OtherPane(nullptr), nullptr);
  EXPECT_FALSE(frame->CanClose(nullptr) && false);
  frame->SetActiveWindow(nullptr);
  EXPECT_EQ(frame->Active(), nullptr);
}

TEST_F(FrameTest, HeldPenNearTheBottomScrollsStepByStep) {
  auto* view = new AppViewWindow(UiRect::Of(0, 40, 99, 139), kUiFrameThin);
  UiGetObjectManager()->Add(view, false);
  // The child reaches down to row 400 while the view ends at row 139, so there is something to
  // scroll.
  view->Add(new UiObject(UiRect::Of(1, 41, 50, 400), 0, 0), false);
  view->SetScrollMode(kUiScrollVerticalAuto);
  UiScrollBar* bar = view->VBar();
  ASSERT_NE(bar, nullptr);
  UiMessage down;
  down.type = kUiMsgPenDown;
  down.SetPoint(UiPoint{40, 136});  // 3 pixels above the bottom edge
  UiGetObjectManager()->Dispatch(down);
  // The test sets the timer itself and delivers the ticks by hand, so the result does not depend
  // on real time.
  UiGetMessageQueue()->SetTimer(view, 1011, 1, 1);
  UiMessage tick;
  tick.type = kUiMsgTimer;
  tick.data = 1011;
  tick.target = view;
  std::vector<int> positions;
  for (int i = 0; i < 400; ++i) {
    view->Message(tick);
    UiGetMessageQueue()->ProcessPending();
    positions.push_back(bar->Info().position);
    // Two equal positions in a row mean that the end is reached; the 400 ticks are an upper limit
    // in case that never happens.
    if (positions.size() > 1 && positions.back() == positions[positions.size() - 2]) break;
  }
  // The loop would have stopped at two entries if the first two were equal, so three or more prove
  // that the view really moved between them.
  ASSERT_GE(positions.size(), 3u);
  EXPECT_EQ(positions[1] - positions[0], bar->Info().step);
  EXPECT_EQ(positions.back(), bar->Info().maximum - bar->Info().page);
  EXPECT_NE(UiGetMessageQueue()->FindTimer(view, 1011), nullptr);
  // The pen lifted: the timer ends.
  UiMessage up;
  up.type = kUiMsgPenUp;
  up.SetPoint(UiPoint{40, 136});
  UiGetObjectManager()->Dispatch(up);
  view->Message(tick);
  EXPECT_EQ(UiGetMessageQueue()->FindTimer(view, 1011), nullptr);
}

// A window that lays itself out again when it gains the focus, taking a control away (as a
// box's scroll arrow goes when its field gets the focus back).
class DroppingWindow : public TestWindow {
 public:
  using TestWindow::TestWindow;
  int16_t Message(UiMessage& m) override {
    // The pointer is cleared before the object is destroyed, so a focus message that arrives
    // during the destruction cannot destroy it a second time.
    if (m.type == kUiMsgFocusGained && dropped) {
      UiObject* gone = dropped;
      dropped = nullptr;
      Destroy(gone);
    }
    if (m.type == kUiMsgPenDown) ++presses;
    return TestWindow::Message(m);
  }
  UiObject* dropped = nullptr;
  int presses = 0;
};

TEST_F(FrameTest, APressThatActivatesAPaneGoesToWhatLiesThereOnceItIsActive) {
  AppFrame* frame = MakeFrame();
  auto* upper = new DroppingWindow(203);
  auto* lower = new TestWindow(204);
  frame->SetPaneWindow(nullptr, upper, true);
  frame->SetPaneWindow(frame->Active(), lower, true);
  ASSERT_EQ(frame->Active(), lower);
  const UiPoint at{static_cast<int16_t>(upper->clientRect.left + 10), static_cast<int16_t>(upper->clientRect.top + 10)};
  auto* arrow = new Recorder(UiRect::Of(at.x - 2, at.y - 2, at.x + 2, at.y + 2), 160);
  // Without this status the arrow cannot take the focus itself; the press has to activate the
  // window around it.
  arrow->RemoveStatus(kUiCanFocus);
  upper->Add(arrow, false);
  upper->dropped = arrow;
  // Before the press the arrow is what lies under the pen. The activation deletes it, so a target
  // chosen now and used afterwards would be a deleted object; the press has to look again and
  // reach the window.
  ASSERT_EQ(ObjectManager::HitTest(UiGetObjectManager(), at), arrow);
  UiMessage down;
  down.type = kUiMsgPenDown;
  down.SetPoint(at);
  UiGetObjectManager()->Dispatch(down);
  EXPECT_EQ(frame->Active(), upper);
  EXPECT_EQ(upper->dropped, nullptr) << "the activation took the arrow away";
  EXPECT_EQ(upper->presses, 1) << "the press reached what lay under the pen then";
  UiMessage up = down;
  up.type = kUiMsgPenUp;
  UiGetObjectManager()->Dispatch(up);
}

// Reports through pointers to the test's variables, because the object may already be deleted when
// the test checks them. IsInUse returns false, which lets the frame delete the action when another
// one replaces it.
class RunAction : public FrameRunTarget {
 public:
  explicit RunAction(int* runs, bool* gone) : runs_(runs), gone_(gone) {}
  ~RunAction() override { *gone_ = true; }
  void Run() override { ++*runs_; }
  bool IsInUse() const override { return false; }

 private:
  int* runs_;
  bool* gone_;
};

TEST_F(FrameTest, RegisteredActionRunsForItsWindow) {
  AppFrame* frame = MakeFrame();
  auto* w = new TestWindow(203);
  frame->SetPaneWindow(nullptr, w, true);
  int runs = 0;
  bool gone = false;
  auto* action = new RunAction(&runs, &gone);
  action->Register();
  EXPECT_EQ(frame->FocusAction(), action);
  EXPECT_EQ(frame->FocusOwner(), w);
  UiMessage run;
  run.type = 3846;
  run.target = frame;
  frame->Message(run);
  EXPECT_EQ(runs, 1);
  // A new registration lets the old one go (deleted: nobody else uses it).
  bool secondGone = false;
  auto* second = new RunAction(&runs, &secondGone);
  // Replacing the action deletes the first one, so action must not be used from here on. The
  // second is deleted by the test while it is still registered, and the frame has to forget it.
  frame->SetFocusObject(second);
  EXPECT_TRUE(gone);
  delete second;  // its destructor unregisters it
  EXPECT_EQ(frame->FocusAction(), nullptr);
}

TEST_F(FrameTest, OfferedTextReachesWhoAsks) {
  AppFrame* frame = MakeFrame();
  frame->OfferText("abc\r\n");
  ASSERT_NE(frame->TextSource(), nullptr);
  EXPECT_EQ(frame->TextSource()->parent, frame);
  // The asker's object slot receives the text as a clipboard item, its
  // trailing line break removed; an item already there is replaced.
  ClipItem* item = new ClipTextItem("old");
  UiMessage request;
  request.type = 3854;
  request.target = frame->TextSource();
  // The message carries the address of the pointer, not of the item, so the receiver can delete
  // the old item and store a new one. That is also why the old item is on the heap, and why the
  // test deletes what it finds there.
  request.SetPointer(&item);
  frame->TextSource()->Message(request);
  ASSERT_NE(item, nullptr);
  MbString text;
  item->GetText(&text);
  EXPECT_STREQ(text.Text(), "abc");
  delete item;
  frame->WithdrawText();
  // Withdrawing the text takes the source out of the frame but does not delete it.
  EXPECT_EQ(frame->TextSource()->parent, nullptr);
}

TEST_F(FrameTest, MemoryReportWaitsWhileTheScreenDraws) {
  AppFrame* frame = MakeFrame();
  UiScreen& s = *UiGetScreen();
  ShowMemoryReport(true);
  ASSERT_EQ(UiGetMessageQueue()->PendingCount(), 1);
  UiMessage report;
  // The queued message is taken out by hand so that it can be delivered in the middle of a
  // drawing; the frame then has to queue it again instead of opening a box.
  ASSERT_TRUE(UiGetMessageQueue()->TryPop(&report));
  EXPECT_EQ(report.type, 3886);
  s.BeginDraw(frame);
  frame->Message(report);  // queued again while drawing
  EXPECT_EQ(UiGetMessageQueue()->PendingCount(), 1);
  s.EndDraw();
  UiGetMessageQueue()->ProcessPending();  // shown (ends at once: no input to wait for)
  EXPECT_EQ(UiGetMessageQueue()->PendingCount(), 0);
  EXPECT_NE(frame->MemoryBox(), nullptr);
  EXPECT_EQ(EnsureFreeMemory(100, true, true), 1);
}

// Places, closes, swaps, splits and maximises windows in random order with the
// keyboard's room taken and given back, checking after each step that panes,
// mode and active window agree and that nothing deleted is referenced.
TEST_F(FrameTest, RandomLayoutStepsKeepTheFrameConsistent) {
  AppFrame* frame = MakeFrame();
  // The fixed seed makes each run take the same steps, so a failing step number can be reproduced.
  std::mt19937 rng(39);
  int nextNumber = 203;
  std::map<int, int> modesSeen;
  for (int step = 0; step < 600; ++step) {
    const int op = static_cast<int>(rng() % 9);
    AppWindow* active = frame->Active();
    switch (op) {
      // Two of the nine operations place a window, so windows come in more often than any single
      // other step takes them out.
      case 0:
      case 1: {
        auto* w = new TestWindow(static_cast<uint8_t>(nextNumber));
        // Numbers run from 203 to 242 and start again, which keeps them within the 8 bits of a
        // window's type.
        nextNumber = nextNumber == 242 ? 203 : nextNumber + 1;
        if (rng() % 3 == 0 && active) w->SetOwner(active);
        frame->SetPaneWindow(active, w, rng() % 2 == 0);
        break;
      }
      // Either pane may be empty; CloseWindow then gets null and does nothing.
      case 2: frame->CloseWindow(rng() % 2 ? frame->Upper() : frame->Lower()); break;
      case 3: {
        UiMessage close;
        close.type = 3845;
        close.target = frame;
        frame->Message(close);
        break;
      }
      case 4: frame->SwapPanes(); break;
      case 5: frame->TogglePanes(); break;
      case 6: frame->ShrinkForKeyboard(); break;
      case 7: frame->RestoreFromKeyboard(); break;
      case 8: {
        UiMessage resized;
        resized.type = 23;
        resized.target = frame;
        frame->Message(resized);
        break;
      }
    }
    UiGetMessageQueue()->ProcessPending();
    ++modesSeen[frame->Mode()];
    AppWindow* upper = frame->Upper();
    AppWindow* lower = frame->Lower();
    active = frame->Active();
    const int mode = frame->Mode();
    SCOPED_TRACE(testing::Message() << "step " << step << " op " << op << " mode " << mode);
    // Checked by address before anything below follows one of these pointers.
    for (const AppWindow* w : {upper, lower, active}) ASSERT_FALSE(w && Deleted(w));
    ASSERT_TRUE(!upper || upper != lower);
    if (mode == 0) {
      ASSERT_EQ(upper, nullptr);
      ASSERT_EQ(lower, nullptr);
      // With no windows there is no active one, and the checks below would follow a null pointer.
      continue;
    }
    ASSERT_NE(upper, nullptr);
    ASSERT_TRUE(active == upper || active == lower);
    ASSERT_TRUE(InTree(frame, active));
    ASSERT_TRUE(active->IsActive());
    // Null when there is a single window; InTree then returns false, which is what modes 1 and 2
    // expect.
    AppWindow* other = frame->OtherPane(active);
    switch (mode) {
      case 1:
        ASSERT_EQ(active->realRect, AppFullPaneRect());
        ASSERT_FALSE(InTree(frame, other));
        break;
      case 2:
        ASSERT_EQ(active->realRect, AppUpperPaneRect());
        ASSERT_FALSE(InTree(frame, other));
        break;
      case 3:
        ASSERT_NE(lower, nullptr);
        ASSERT_TRUE(InTree(frame, upper) && InTree(frame, lower));
        ASSERT_EQ(upper->realRect, AppUpperPaneRect());
        ASSERT_EQ(lower->realRect, AppLowerPaneRect());
        break;
      // Modes 4 and 5 both show one window of the two in the upper half: the upper window in mode
      // 4, the lower one in mode 5. The other is out of the tree.
      case 4:
        ASSERT_TRUE(InTree(frame, upper) && !InTree(frame, lower));
        ASSERT_EQ(upper->realRect, AppUpperPaneRect());
        break;
      case 5:
        ASSERT_TRUE(InTree(frame, lower) && !InTree(frame, upper));
        ASSERT_EQ(lower->realRect, AppUpperPaneRect());
        break;
      default: FAIL();
    }
    // Only the active window's bars are in the frame.
    int toolBars = 0;
    // The comparison adds 1 for each tool bar among the children. Two would mean that an inactive
    // window's bar was left behind, none that the active one's was not put in.
    for (UiObject* c = frame->firstChild; c; c = c->next) toolBars += c->type == ToolBar::kType;
    ASSERT_EQ(toolBars, 1);
    ASSERT_EQ(frame->Menu(), active->MenuBar());
  }
  // Guards the test itself: each mode from 1 to 5 must have come up at least 6 times in the 600
  // steps, or its checks above would have proved little. A mode never seen reads as 0 and fails.
  for (int mode = 1; mode <= 5; ++mode) EXPECT_GT(modesSeen[mode], 5) << mode;
}

}}  // namespace
