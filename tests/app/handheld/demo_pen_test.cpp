// The demonstration screen driven as the viewer drives it: untargeted pen and
// key messages pushed on the queue and dispatched by the object manager, the
// results checked on the in-memory screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/handheld/handheld_viewer.h"
#include "storage/mcs_image.h"
#include "storage/mcs_state.h"
#include "storage/setup_flags.h"
#include "ui/object_manager.h"
#include "ui/soft_keyboard.h"
#include "ui/ui_controls.h"
#include "ui/ui_dialog_keys.h"
#include "ui/ui_dialog_window.h"
#include "ui/ui_item_list.h"
#include "ui/ui_menu.h"
#include "ui/ui_notebook.h"
#include "ui/ui_screen.h"
#include "ui/ui_status_line.h"
#include "ui/ui_system.h"
#include "find_type.h"

namespace { inline namespace TLX_UNITY_ID {

// Rows of the region, '.' for 0 and 'X' for 1.
std::string Picture(UiScreen& screen, const UiRect& r) {
  std::string out;
  // Both edges are included and each row ends in a line break, so a region from (0, 0) to (2, 1)
  // gives two rows of three characters.
  for (int y = r.top; y <= r.bottom; ++y) {
    for (int x = r.left; x <= r.right; ++x) out += screen.GetPixel(x, y) ? 'X' : '.';
    out += '\n';
  }
  return out;
}

// Replaces the pause on a press with an immediate return; SetUp installs it and TearDown removes
// it.
void NoPause() {}

// Works from realRect, the object's place on the screen, as it is at the moment of the call. An
// object that moves or opens later needs a new call.
UiPoint Centre(const UiObject* o) { return UiPoint::FromPacked(o->realRect.Center()); }

// The helpers push a message and drain the queue in one go, so a test can check the outcome on the
// next line. They are static and public because helper functions outside the class use them too.
class DemoPenTest : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_EQ(McsFormat(), kMcsOk);
    ASSERT_TRUE(UiSystemStart(nullptr));
    UiSetPressPauseHook(NoPause);
    BuildHandheldDemoScreen();
    // Handles what building the screen has queued, so the objects looked up next and the first
    // picture are in their settled state.
    Queue().ProcessPending();
    manager = UiGetObjectManager();
    controls = static_cast<UiDecoratedWindow*>(FindType(manager, 156));
    // Each pointer is asserted before the next lookup uses it; a failure here keeps the test body
    // from running with null members.
    ASSERT_NE(controls, nullptr);
    bar = static_cast<UiMenuBar*>(controls->Menu());
    ASSERT_NE(bar, nullptr);
    book = static_cast<UiNotebook*>(FindType(manager, UiNotebook::kType));
    ASSERT_NE(book, nullptr);
    line = static_cast<UiStatusLine*>(FindType(manager, UiStatusLine::kType));
    ASSERT_NE(line, nullptr);
  }
  void TearDown() override {
    UiSetPressPauseHook(nullptr);
    UiResetSystem();
    StupResetState();
    McsResetStore();
  }

  static MessageQueue& Queue() { return *UiGetMessageQueue(); }

  // One pen message as the viewer posts it: no target, a screen point.
  static void Pen(uint16_t type, UiPoint at) {
    UiMessage m;
    m.type = type;
    m.SetPoint(at);
    // Handled at once, so a test can leave the pen down and act before the release, as the
    // drop-down list tests do.
    Queue().Push(m);
    Queue().ProcessPending();
  }
  // A quick tap: the viewer may have queued the release before the press is handled.
  static void Tap(UiPoint at) {
    UiMessage m;
    m.SetPoint(at);
    m.type = kUiMsgPenDown;
    Queue().Push(m);
    m.type = kUiMsgPenUp;
    Queue().Push(m);
    // Press and release are both waiting when handling starts, so whatever the press opens has the
    // release already behind it in the queue.
    Queue().ProcessPending();
  }
  static void Tap(const UiObject* o) { Tap(Centre(o)); }
  static void Key(uint16_t code) {
    UiMessage m;
    m.type = kUiMsgCommand;
    m.SetCommand(code);
    Queue().Push(m);
    Queue().ProcessPending();
  }

  // Finds an entry by its visible text, also while its submenu is closed, which lets tests read an
  // entry's state after the menu has gone.
  UiMenuItem* Item(const char* text) { return UiMenuFindItemByText(bar, text); }
  const char* Said() { return line->FindItem(1)->Text(); }

  // Empty when the bitmap equals the whole screen drawn afresh; else the
  // differing region as it was and as drawn afresh.
  static std::string Redrawn() {
    // Keeps a copy of the pixels, has everything drawn again and compares the two. A difference
    // means that an earlier step left old pixels behind or failed to draw new ones. The screen
    // holds the fresh drawing afterwards.
    UiScreen& s = *UiGetScreen();
    std::vector<uint8_t> before;
    for (int y = 0; y < s.Height(); ++y)
      for (int x = 0; x < s.Width(); ++x) before.push_back(static_cast<uint8_t>(s.GetPixel(x, y)));
    // The box starts inside out, with left and top beyond the screen and right and bottom at -1.
    // The first differing pixel, say (5, 7), makes it (5, 7, 5, 7), and a right edge still below 0
    // means no difference.
    UiRect box = UiRect::Of(s.Width(), s.Height(), -1, -1);
    std::string was;
    for (int y = 0; y < s.Height(); ++y)
      for (int x = 0; x < s.Width(); ++x) was += before[static_cast<size_t>(y * s.Width() + x)] ? 'X' : '.';
    // The whole screen is marked as needing a redraw first; otherwise Draw could leave the suspect
    // pixels as they are and the comparison would prove nothing.
    s.Invalidate(s.ScreenRect());
    UiGetObjectManager()->Draw();
    for (int y = 0; y < s.Height(); ++y)
      for (int x = 0; x < s.Width(); ++x)
        if (before[static_cast<size_t>(y * s.Width() + x)] != s.GetPixel(x, y))
          box = UiRect::Of(std::min<int>(box.left, x), std::min<int>(box.top, y), std::max<int>(box.right, x),
                           std::max<int>(box.bottom, y));
    if (box.right < 0) return "";
    std::string old;
    for (int y = box.top; y <= box.bottom; ++y) {
      // The old rows are cut from one long string without line breaks, so row y starts at y *
      // width. On a screen 160 wide, row 2 from column 5 starts at 325.
      old += was.substr(static_cast<size_t>(y * s.Width() + box.left), static_cast<size_t>(box.Width()));
      old += '\n';
    }
    return "differs in (" + std::to_string(box.left) + ", " + std::to_string(box.top) + ", " +
           std::to_string(box.right) + ", " + std::to_string(box.bottom) + "):\n" + old + "fresh:\n" +
           Picture(s, box);
  }

  // These point into the object tree that the UI system holds; they are set in SetUp and must not
  // be used once TearDown has reset it.
  ObjectManager* manager = nullptr;
  UiDecoratedWindow* controls = nullptr;
  UiMenuBar* bar = nullptr;
  UiNotebook* book = nullptr;
  UiStatusLine* line = nullptr;
};

}}  // namespace

TEST_F(DemoPenTest, APenTapOnABarTitleOpensItsMenuAndATapOnAnEntryRunsIt) {
  // A radio entry selects itself and leaves the rest of its group.
  UiMenuItem* angle = Item("Angle");
  ASSERT_NE(angle, nullptr);
  Tap(angle);
  // Must hold before the next tap, which aims at the rectangle of an entry inside the open menu.
  ASSERT_TRUE(angle->SubmenuOpen());
  EXPECT_TRUE(angle->Highlighted());
  Tap(Item("Degree"));
  EXPECT_TRUE(Item("Degree")->IsSelected());
  EXPECT_FALSE(Item("Radian")->IsSelected());
  EXPECT_FALSE(angle->SubmenuOpen());
  EXPECT_FALSE(angle->Highlighted());
  EXPECT_EQ(Redrawn(), "");
  UiMenuItem* edit = Item("Edit");
  Tap(edit);
  ASSERT_TRUE(edit->SubmenuOpen());
  // The popup object outlives its closing, so it is kept here to check that it hangs under the
  // manager while open and has no parent afterwards.
  UiPopupMenu* menu = edit->Submenu();
  EXPECT_EQ(menu->parent, manager);
  // The menu is on the screen: its "Progress" entry's text is drawn.
  UiMenuItem* progress = Item("Progress");
  ASSERT_NE(progress, nullptr);
  // More than ten set pixels in the entry's rectangle show that its text really is on the screen
  // and not only that the menu counts as open.
  int ink = 0;
  for (int y = progress->realRect.top; y <= progress->realRect.bottom; ++y)
    for (int x = progress->realRect.left; x <= progress->realRect.right; ++x) ink += UiGetScreen()->GetPixel(x, y);
  EXPECT_GT(ink, 10);
  Tap(progress);
  EXPECT_STREQ(Said(), "Working");
  EXPECT_FALSE(edit->SubmenuOpen());
  EXPECT_FALSE(edit->Highlighted());
  EXPECT_EQ(menu->parent, nullptr);
  EXPECT_EQ(Redrawn(), "");
}

TEST_F(DemoPenTest, APressOutsideOrEscapeClosesAnOpenMenu) {
  // Remembers who had the input before the menu took it, since closing by either way must hand it
  // back to the same object.
  UiObject* focus = manager->CurrentInputTarget();
  UiMenuItem* angle = Item("Angle");
  Tap(angle);
  ASSERT_TRUE(angle->SubmenuOpen());
  EXPECT_EQ(manager->CurrentInputTarget(), bar);
  Tap(UiPoint{80, 20});  // the fonts panel
  EXPECT_FALSE(angle->SubmenuOpen());
  EXPECT_EQ(manager->CurrentInputTarget(), focus);
  EXPECT_EQ(Redrawn(), "");
  // Opened again, the keys walk it: Escape closes the menu, a second leaves the bar.
  Tap(angle);
  Key(27);
  EXPECT_FALSE(angle->SubmenuOpen());
  EXPECT_TRUE(angle->Highlighted());
  Key(27);
  EXPECT_FALSE(angle->Highlighted());
  EXPECT_EQ(manager->CurrentInputTarget(), focus);
  EXPECT_EQ(Redrawn(), "");
}

TEST_F(DemoPenTest, TheMenuKeyOpensTheBarAndEnterChooses) {
  UiMessage menuKey;
  menuKey.type = 32;
  menuKey.data = 650;
  // This key names the controls window as its target. The keys that follow have none and go to
  // whatever holds the input, which must by then be the menu bar.
  menuKey.target = controls;
  Queue().Push(menuKey);
  Queue().ProcessPending();
  EXPECT_TRUE(Item("Angle")->Highlighted());
  Key(609);  // to "Edit"
  ASSERT_TRUE(Item("Edit")->SubmenuOpen());
  Key(607);  // "Cut"
  // Five presses of 607 in all lead from the opened menu to "Progress": one before this loop,
  // three in it and one after. A disabled entry is passed over without using up a press.
  for (int i = 0; i < 3; ++i) Key(607);  // "Copy", "Exact", "Error box" ("Paste" is off)
  Key(607);                              // "Progress"
  ASSERT_TRUE(Item("Progress")->Highlighted());
  Key(13);
  EXPECT_STREQ(Said(), "Working");
  EXPECT_FALSE(Item("Edit")->SubmenuOpen());
  // Running an entry by key must release the input as a tap does, or later keys would still go to
  // the bar.
  EXPECT_NE(manager->CurrentInputTarget(), bar);
}

namespace { inline namespace TLX_UNITY_ID {

// The Input page's drop-down list, shown.
UiDropDownList* ShowTheList(UiNotebook* book) {
  // The middle of the third tab: two full tab widths plus half of one. With tabs 40 wide that is
  // 100 from the left edge.
  const UiPoint tab{static_cast<int16_t>(book->realRect.left + book->TabWidth() * 2 + book->TabWidth() / 2),
                    static_cast<int16_t>(book->realRect.top + book->TabHeight() / 2)};
  DemoPenTest::Tap(tab);
  // A non-fatal check, because gtest's fatal assertions can only be used in functions that return
  // void. The callers assert the returned list.
  EXPECT_EQ(book->SelectedPage(), 2);
  return static_cast<UiDropDownList*>(FindType(book, 164));
}

// A display without text counts as empty, since a string cannot be built from a null pointer.
std::string Shown(UiDropDownList* list) { return list->Display()->Text() ? list->Display()->Text() : ""; }

}}  // namespace

TEST_F(DemoPenTest, ADropDownListClosesOnAPenReleaseEnterAndEscape) {
  UiDropDownList* list = ShowTheList(book);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(Shown(list), "Radian");
  const std::string folded = Picture(*UiGetScreen(), book->realRect);
  // A release on an item chooses it.
  Tap(list->Arrow());
  ASSERT_TRUE(list->Unfolded());
  Tap(list->ItemAt(1));
  EXPECT_FALSE(list->Unfolded());
  EXPECT_EQ(list->CurrentIndex(), 1);
  EXPECT_EQ(Shown(list), "Degree");
  // The open list owns the input; an owner left over after closing would keep catching the pen and
  // keys meant for other objects.
  EXPECT_EQ(manager->TopInputOwner(), nullptr);
  EXPECT_EQ(Redrawn(), "");
  // Enter takes the item the pen pressed.
  Tap(list->Arrow());
  ASSERT_TRUE(list->Unfolded());
  // Only the press is sent, so the item is marked while the list is still open and Enter has to
  // complete the choice.
  Pen(kUiMsgPenDown, Centre(list->ItemAt(2)));
  Key(13);
  EXPECT_FALSE(list->Unfolded());
  EXPECT_EQ(Shown(list), "Grad");
  // The pen comes up after Enter has closed the list. This late release must neither open it again
  // nor change the choice.
  Pen(kUiMsgPenUp, Centre(list->ItemAt(2)));
  EXPECT_FALSE(list->Unfolded());
  EXPECT_EQ(list->CurrentIndex(), 2);
  EXPECT_EQ(Redrawn(), "");
  // Escape puts the choice back as it was when the list opened.
  Tap(list->Arrow());
  ASSERT_TRUE(list->Unfolded());
  // The press marks item 0, so Escape has something to take back: the index must return to 2, the
  // choice made before.
  Pen(kUiMsgPenDown, Centre(list->ItemAt(0)));
  Key(27);
  EXPECT_FALSE(list->Unfolded());
  EXPECT_EQ(list->CurrentIndex(), 2);
  EXPECT_EQ(Shown(list), "Grad");
  EXPECT_EQ(manager->TopInputOwner(), nullptr);
  EXPECT_EQ(Redrawn(), "");
  // Enter and Escape without a pen: the list closes as it was.
  Tap(list->Arrow());
  // No item has been pressed since opening, so Enter must keep the present choice just as Escape
  // does.
  Key(13);
  EXPECT_FALSE(list->Unfolded());
  Tap(list->Arrow());
  Key(27);
  EXPECT_FALSE(list->Unfolded());
  EXPECT_EQ(Shown(list), "Grad");
  (void)folded;
}

TEST_F(DemoPenTest, AnotherPageHidesAnOpenList) {
  UiDropDownList* list = ShowTheList(book);
  ASSERT_NE(list, nullptr);
  Tap(list->Arrow());
  ASSERT_TRUE(list->Unfolded());
  // The middle of the first tab, which lies outside the list. This single tap has to close the
  // list and also change the page.
  const UiPoint shapes{static_cast<int16_t>(book->realRect.left + book->TabWidth() / 2),
                       static_cast<int16_t>(book->realRect.top + book->TabHeight() / 2)};
  Tap(shapes);
  EXPECT_EQ(book->SelectedPage(), 0);
  EXPECT_FALSE(list->Unfolded());
  EXPECT_EQ(manager->TopInputOwner(), nullptr);
  EXPECT_EQ(Redrawn(), "");
}

TEST_F(DemoPenTest, TheSoftKeyboardLeavesNothingBehindWhenItHides) {
  SoftKeyboardShow();
  Queue().ProcessPending();
  ASSERT_EQ(SoftKeyboardIsShown(), 1);
  SoftKeyboardHide();
  Queue().ProcessPending();
  ASSERT_EQ(SoftKeyboardIsShown(), 0);
  UiScreen& s = *UiGetScreen();
  int stray = 0;
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x) {
      // A pixel counts as covered when it lies in the busy indicator's area or in one of the
      // manager's children. Any other pixel has no owner to repaint it, so ink there would be left
      // over from the keyboard.
      bool covered = UiScreen::BusyIndicatorRect().ContainsPoint(x, y);
      for (UiObject* c = manager->firstChild; c && !covered; c = c->next) covered = c->realRect.ContainsPoint(x, y);
      if (!covered) stray += s.GetPixel(x, y);
    }
  EXPECT_EQ(stray, 0);
  // Comes after the count of stray pixels because Redrawn repaints the screen and could wipe out
  // what that count looks for.
  EXPECT_EQ(Redrawn(), "");
}

TEST_F(DemoPenTest, TheSpinButtonStepsTheNumberInItsOwnFormat) {
  auto* number = static_cast<UiPrompt*>(controls->Find(14, true));
  UiObject* spin = controls->Find(15, true);
  ASSERT_NE(number, nullptr);
  ASSERT_NE(spin, nullptr);
  EXPECT_STREQ(number->Text(), "7");
  UiObject* up = spin->Find(1010, false);
  ASSERT_NE(up, nullptr);
  Tap(up);
  EXPECT_STREQ(number->Text(), "8");
  Tap(up);
  EXPECT_STREQ(number->Text(), "9");
  EXPECT_EQ(Redrawn(), "");
  UiObject* down = spin->Find(1011, false);
  // Starting from 9, nine taps reach 0 and the last three must leave it there, which checks the
  // lower limit as well as the step.
  for (int i = 0; i < 12; ++i) Tap(down);
  EXPECT_STREQ(number->Text(), "0");
  EXPECT_EQ(Redrawn(), "");
}
