// UiNotebook: pages and their clients, the tab scroller, keys, taps and the
// tab drawing; notebooks without pages or without tab width.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen_test_util.h"
#include "ui/object_manager.h"
#include "ui/ui_dialog_keys.h"
#include "ui/ui_font.h"
#include "ui/ui_notebook.h"
#include "ui/ui_system.h"
#include "ui/ui_window.h"

namespace { inline namespace TLX_UNITY_ID {

constexpr uint16_t kBookId = 4;

class Recorder : public UiWindow {
 public:
  using UiWindow::UiWindow;
  int16_t Message(UiMessage& m) override {
    if (m.type >= kUiMsgSignalBase) signals.push_back(m);
    return UiWindow::Message(m);
  }
  std::vector<UiMessage> signals;
};

class NotebookTest : public WindowSystemFixture {
 public:
  void SetUp() override {
    WindowSystemFixture::SetUp();
    window = new Recorder(UiRect::Of(0, 0, 159, 239), 0);
    UiGetObjectManager()->AddTopLevel(window, true);
  }
  static void Pump() { UiGetMessageQueue()->ProcessPending(); }
  // A notebook of text pages "Page1".. with a client window each, shown.
  UiNotebook* Book(int pages, int width, int margin = 10) {
    auto* book = new UiNotebook(UiRect::Of(0, 20, width - 1, 120), UiNotebook::kTextLabels, pages, margin);
    book->id = kBookId;
    for (int p = 0; p < pages; ++p) {
      const std::string label = "Page" + std::to_string(p + 1);
      book->SetPageText(p, label.c_str());
      book->SetPageClient(p, new UiWindow(UiRect::Of(0, 0, 10, 10), 0));
    }
    window->Add(book, true);
    Pump();
    window->signals.clear();
    return book;
  }
  static int LabelWidth() { return UiMeasureText("Page1", UiGetFont(13), -1); }
  static void Command(UiNotebook* book, uint16_t code) {
    UiMessage m;
    m.type = kUiMsgCommand;
    m.target = book;
    m.SetCommand(code);
    book->Message(m);
  }
  Recorder* window = nullptr;
};

}}  // namespace

TEST_F(NotebookTest, OnePageHasNoScrollerAndStaysSelected) {
  UiNotebook* book = Book(1, 150);
  EXPECT_EQ(book->TabScroller(), nullptr);
  EXPECT_EQ(book->SelectPage(0), 0);
  Pump();
  EXPECT_TRUE(window->signals.empty());
  // The page's client fills the page area below the tabs.
  EXPECT_EQ(book->PageClient(0)->realRect, book->PageArea());
  EXPECT_EQ(book->PageArea().top, book->realRect.top + book->TabHeight() + 4);
  EXPECT_EQ(book->TabWidth(), LabelWidth() + 10);
}

TEST_F(NotebookTest, ScrollerKeepsTheSelectedTabInView) {
  const int tw = LabelWidth() + 10;
  UiNotebook* book = Book(5, 28 + 3 * tw + tw / 2);
  ASSERT_NE(book->TabScroller(), nullptr);
  ASSERT_EQ(book->VisibleTabs(), 3);
  EXPECT_EQ(book->SelectPage(4), 1);
  EXPECT_EQ(book->FirstTab(), 2);
  Pump();
  ASSERT_EQ(window->signals.size(), 1u);
  EXPECT_EQ(window->signals[0].type, kUiMsgSignalBase + kBookId * 16 + 8);
  EXPECT_EQ(window->signals[0].Point().x, 4);
  // Keys: 609 on the last page and 608 on the first do nothing.
  Command(book, 609);
  EXPECT_EQ(book->SelectedPage(), 4);
  EXPECT_EQ(book->SelectPage(0), 1);
  EXPECT_EQ(book->FirstTab(), 0);
  Command(book, 608);
  EXPECT_EQ(book->SelectedPage(), 0);
  Command(book, 609);
  EXPECT_EQ(book->SelectedPage(), 1);
  // The scroller's forward click selects the page that becomes the first tab.
  UiMessage forward;
  forward.type = kUiMsgSignalBase + UiNotebook::kScrollerId * 16 + 8;
  forward.target = book;
  book->Message(forward);
  EXPECT_EQ(book->FirstTab(), 1);
  EXPECT_EQ(book->SelectedPage(), 1);
  book->Message(forward);
  EXPECT_EQ(book->FirstTab(), 2);
  EXPECT_EQ(book->SelectedPage(), 2);
  book->Message(forward);  // the last tabs are in view: nothing
  EXPECT_EQ(book->FirstTab(), 2);
}

TEST_F(NotebookTest, TapsOnTabsSelectPages) {
  UiNotebook* book = Book(3, 150);
  const int tw = book->TabWidth();
  UiMessage tap;
  tap.type = kUiMsgPenDown;
  tap.target = book;
  tap.SetPoint(UiPoint{int16_t(book->realRect.left + tw + 2), int16_t(book->realRect.top + 4)});
  book->Message(tap);
  EXPECT_EQ(book->SelectedPage(), 1);
  EXPECT_EQ(book->PageClient(1)->parent, book);
  EXPECT_EQ(book->PageClient(0)->parent, nullptr);
  // A tap in the page area selects nothing.
  tap.SetPoint(UiPoint{int16_t(book->realRect.left + 2), int16_t(book->PageArea().top + 5)});
  book->Message(tap);
  EXPECT_EQ(book->SelectedPage(), 1);
  // Pixels: the selected tab opens into the page, the others sit on the base line.
  UiScreen& s = *UiGetScreen();
  const int base = book->realRect.top + book->TabHeight() + 1;
  EXPECT_EQ(s.GetPixel(book->realRect.left + 3, base), 1);
  EXPECT_EQ(s.GetPixel(book->realRect.left + tw + 3, base), 0);
  EXPECT_EQ(s.GetPixel(book->realRect.left + tw + 3, book->realRect.top + 1), 1);  // its top edge
}

TEST_F(NotebookTest, ClientsOfHiddenPagesStayHiddenAndAreDeletedOnce) {
  UiNotebook* book = Book(3, 150);
  auto* fresh = new UiWindow(UiRect::Of(0, 0, 5, 5), 0);
  book->SetPageClient(2, fresh);
  EXPECT_EQ(fresh->parent, nullptr);
  EXPECT_FALSE(fresh->status & kUiVisible);
  UiObject* taken = book->TakePageClient(0);
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(taken->parent, nullptr);
  EXPECT_EQ(book->PageClient(0), nullptr);
  EXPECT_EQ(book->TakePageClient(0), nullptr);
  delete taken;
  // One client shared by two pages: deleted once with the notebook (ASan).
  auto* shared = new UiWindow(UiRect::Of(0, 0, 5, 5), 0);
  book->SetPageClient(0, shared);
  book->SetPageClient(1, shared);
  book->SetPageClient(1, nullptr);  // the other page still holds it
  book->SetPageClient(1, shared);
  window->DestroyChild(book, false);
  Pump();
}

TEST_F(NotebookTest, NoPagesOrNoTabWidthNeverDivide) {
  auto* empty = new UiNotebook(UiRect::Of(0, 0, 80, 60), UiNotebook::kTextLabels, 0, 10);
  window->Add(empty, true);
  EXPECT_EQ(empty->SelectPage(0), 0);
  EXPECT_EQ(empty->PageClient(0), nullptr);
  Command(empty, 609);
  // Labels with no width and no margin: no tabs.
  auto* blank = new UiNotebook(UiRect::Of(0, 70, 80, 130), UiNotebook::kTextLabels, 3, 0);
  window->Add(blank, true);
  Pump();
  EXPECT_EQ(blank->TabWidth(), 0);
  EXPECT_EQ(blank->VisibleTabs(), 0);
  EXPECT_EQ(blank->TabScroller(), nullptr);
  EXPECT_EQ(blank->TabAt(UiPoint{5, 72}), 0);
  EXPECT_EQ(blank->SelectPage(2), 1);
  UiMessage forward;
  forward.type = kUiMsgSignalBase + UiNotebook::kScrollerId * 16 + 8;
  forward.target = blank;
  blank->Message(forward);
}
