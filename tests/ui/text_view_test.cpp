// UiTextView: line breaking, the line cache, scrolling, appending and cutting.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "screen_test_util.h"
#include "ui/object_manager.h"
#include "ui/ui_screen.h"
#include "ui/ui_system.h"
#include "ui/ui_text_view.h"

namespace { inline namespace TLX_UNITY_ID {

using Lines = std::vector<std::string>;

class TextViewTest : public WindowSystemFixture {
 public:
  static std::vector<std::string> LinesOf(UiTextView& v) {
    std::vector<std::string> out;
    for (int i = 0; i < v.LineCount(); ++i) {
      int n = 0;
      const char* s = v.LineText(i, &n);
      out.push_back(s ? std::string(s, static_cast<size_t>(n)) : "<null>");
    }
    return out;
  }
  // Width of a view whose breaking limit is exactly n characters of "a".
  static int WidthFor(int characters) {
    return UiGetScreen()->TextWidth("a", UiGetFont(8), -1) * characters + 4;
  }
};



}}  // namespace

TEST_F(TextViewTest, LinesEndAtCrLfAndTheirPair) {
  struct Case {
    const char* text;
    Lines lines;
  } cases[] = {
      {"ab\r\ncd\n", {"ab", "cd", ""}},
      {"ab\ncd", {"ab", "cd"}},
      {"ab\rcd\r\r", {"ab", "cd", "", ""}},
      {"", {"<null>"}},
      // 0x0A after a lead byte is the second byte of a character.
      {"a\xEC\x0A" "b\nc", {"a\xEC\x0A" "b", "c"}},
  };
  for (const Case& c : cases) {
    UiTextView v(UiRect::Of(0, 0, 99, 99), 1, 0, c.text, 1000);
    EXPECT_EQ(LinesOf(v), c.lines) << c.text;
  }
}

TEST_F(TextViewTest, WordsAndCharactersBreakAtTheWidth) {
  const int w = WidthFor(10);
  UiTextView words(UiRect::Of(0, 0, w - 1, 99), 1, UiTextView::kWordBreak, "abcd efgh ijkl", 1000);
  // The client rect is the real rect inside a frameless window.
  ASSERT_EQ(words.clientRect.right - words.clientRect.left - 4, w - 5);
  UiTextView exact(UiRect::Of(0, 0, w, 99), 1, UiTextView::kWordBreak, "abcd efgh ijkl", 1000);
  EXPECT_EQ(LinesOf(exact), (Lines{"abcd efgh ", "ijkl"}));
  // The character that reaches the limit starts the next line.
  UiTextView longWord(UiRect::Of(0, 0, w, 99), 1, UiTextView::kWordBreak, "aaaaaaaaaaaaaa", 1000);
  EXPECT_EQ(LinesOf(longWord), (Lines{"aaaaaaaaa", "aaaaa"}));
  UiTextView any(UiRect::Of(0, 0, w, 99), 1, UiTextView::kCharacterBreak, "abcd efgh ijkl", 1000);
  EXPECT_EQ(LinesOf(any), (Lines{"abcd efgh", " ijkl"}));
  // Without a breaking style a line is as long as its text.
  UiTextView none(UiRect::Of(0, 0, w, 99), 1, 0, "abcd efgh ijkl", 1000);
  EXPECT_EQ(none.LineCount(), 1);
  // A view narrower than one character still makes progress, one per line.
  UiTextView narrow(UiRect::Of(0, 0, 3, 99), 1, UiTextView::kCharacterBreak, "abc", 1000);
  EXPECT_EQ(LinesOf(narrow), (Lines{"a", "b", "c"}));
}

TEST_F(TextViewTest, CacheFollowsLinesFarAway) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += std::to_string(i) + "\n";
  text += "end";
  UiTextView v(UiRect::Of(0, 0, 99, 99), 1, 0, text.c_str(), 61440);
  EXPECT_EQ(v.LineCount(), 301);
  int n = 0;
  const char* s = v.LineText(250, &n);
  EXPECT_EQ(std::string(s, static_cast<size_t>(n)), "250");
  s = v.LineText(3, &n);
  EXPECT_EQ(std::string(s, static_cast<size_t>(n)), "3");
  s = v.LineText(300, &n);
  EXPECT_EQ(std::string(s, static_cast<size_t>(n)), "end");
  EXPECT_EQ(v.LineText(301, &n), nullptr);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(v.LineOffset(-5), UiTextView::kNoLine);
}

TEST_F(TextViewTest, RelayoutAndPageKeysKeepTheLastPageFull) {
  std::string text;
  for (int i = 0; i < 20; ++i) text += "x\n";
  text.pop_back();
  auto* v = new UiTextView(UiRect::Of(0, 0, 99, 0), 1, 0, text.c_str(), 1000);
  const int h = v->LineHeight();
  v->Resize(UiRect::Of(0, 0, 99, 5 * h + 4 - 1));
  ASSERT_EQ(v->LinesPerPage(), 5);
  ASSERT_EQ(v->LineCount(), 20);
  UiGetObjectManager()->Add(v, false);
  v->ScrollToLine(18);
  EXPECT_EQ(v->TopLine(), 15);
  v->ScrollToLine(0);
  UiMessage key;
  key.type = kUiMsgCommand;
  for (int i = 0; i < 6; ++i) {
    key.SetCommand(605);
    v->Message(key);
  }
  EXPECT_EQ(v->TopLine(), 15);
  key.SetCommand(604);
  v->Message(key);
  EXPECT_EQ(v->TopLine(), 10);
}

TEST_F(TextViewTest, TheAutomaticBarCountsLines) {
  // The view's content is its lines, not children: the bar comes when they
  // do not fit and goes when they do.
  auto* v = new UiTextView(UiRect::Of(0, 0, 99, 39), 1, 0, "1\n2\n3\n4\n5\n6\n7\n8", 1000);
  v->SetScrollMode(kUiScrollVerticalAuto);
  UiGetObjectManager()->AddTopLevel(v, true);
  ASSERT_LT(v->LinesPerPage(), 8);
  ASSERT_NE(v->VBar(), nullptr);
  EXPECT_EQ(v->VBar()->Info().maximum, 8);
  v->SetText("1\n2");
  EXPECT_EQ(v->VBar(), nullptr);
}

TEST_F(TextViewTest, ShortScrollsMoveTheLinesOnTheScreen) {
  std::string text;
  for (int i = 1; i <= 20; ++i) text += "line " + std::to_string(i) + "\n";
  auto* v = new UiTextView(UiRect::Of(10, 10, 99, 69), 1, 0, text.c_str(), 1000);
  v->SetScrollMode(kUiScrollVerticalAuto);
  UiGetObjectManager()->AddTopLevel(v, true);
  UiScreen& s = *UiGetScreen();
  ASSERT_GT(v->LinesPerPage(), 3);
  const UiRect page = v->clientRect;
  // After each scroll the screen equals a full redraw of the same state.
  for (const int top : {2, 5, 4, 0, 9, 8}) {
    UiMessage scroll;
    scroll.type = 24;
    scroll.target = v;
    scroll.SetPoint(UiPoint{int16_t(top), 0});
    v->Message(scroll);
    const std::string moved = Picture(s, page);
    DrawWhole(v);
    EXPECT_EQ(moved, Picture(s, page)) << "top line " << top;
  }
  // The pixels themselves move: a mark beside the second line's text comes up
  // with it, where a redraw would have wiped it.
  const int lh = s.TextHeight("A", v->GetFont());
  const int x = page.right - 4, y = page.top + 2 + lh + 1;
  s.SetPixel(x, y, 1, kUiReplace);
  UiMessage scroll;
  scroll.type = 24;
  scroll.target = v;
  scroll.SetPoint(UiPoint{9, 0});
  v->Message(scroll);
  EXPECT_EQ(s.GetPixel(x, y - lh), 1);
}

// A view away from the screen's corner redraws its own client area: the area
// invalidated is the client rect itself, not the rect moved by its own corner.
TEST_F(TextViewTest, AnAppendRedrawsTheWholeViewWhereverItLies) {
  auto* v = new UiTextView(UiRect::Of(30, 30, 119, 89), 1, 0, "a", 100);
  UiGetObjectManager()->AddTopLevel(v, true);
  UiScreen& s = *UiGetScreen();
  DrawWhole(v);
  v->AppendText("WWWW\nWW", true);
  const UiRect page = v->clientRect;
  const std::string appended = Picture(s, page);
  DrawWhole(v);
  EXPECT_EQ(appended, Picture(s, page));
}

TEST_F(TextViewTest, AppendDropsWholeCharactersFromTheFront) {
  UiTextView v(UiRect::Of(0, 0, 99, 99), 1, 0, "abcdefgh", 10);
  v.AppendText("XYZ", false);
  EXPECT_STREQ(v.Text(), "bcdefghXYZ");
  UiTextView empty(UiRect::Of(0, 0, 99, 99), 1, 0, nullptr, 10);
  empty.AppendText("new", false);
  EXPECT_STREQ(empty.Text(), "new");
  // A two-byte character counts as one and goes whole.
  UiTextView wide(UiRect::Of(0, 0, 99, 99), 1, 0, "\xEC\x41" "abcdef", 10);
  wide.AppendText("XYZ", false);
  EXPECT_STREQ(wide.Text(), "abcdefXYZ");
  // An appended text longer than the maximum keeps its end.
  empty.AppendText("0123456789abcd", false);
  EXPECT_STREQ(empty.Text(), "456789abcd");
}

TEST_F(TextViewTest, SetTextCutsOnACharacterBoundary) {
  UiTextView v(UiRect::Of(0, 0, 99, 99), 1, 0, "abcd\xEC\x41zz", 5);
  EXPECT_STREQ(v.Text(), "abcd");
  v.SetText("abc\xEC");
  EXPECT_STREQ(v.Text(), "abc\xEC");
  UiTextView big(UiRect::Of(0, 0, 99, 99), 1, 0, nullptr, 65000);
  EXPECT_EQ(big.MaximumLength(), UiTextView::kMaximumLength);
}

TEST_F(TextViewTest, DrawsLinesAlignedAndMarked) {
  auto* v = new UiTextView(UiRect::Of(10, 10, 69, 49), 1, 0x80, "i\nii", 100);
  v->SetMarkedLine(1);
  UiGetObjectManager()->Add(v, false);
  UiScreen& s = *UiGetScreen();
  DrawWhole(v);
  const int h = v->LineHeight();
  // The marked line's box is filled in ink from client left + 2.
  EXPECT_EQ(s.GetPixel(v->clientRect.left + 2, 12 + h), 1);
  EXPECT_EQ(s.GetPixel(v->clientRect.left + 1, 12 + h), 0);
  // The first line is centred: its ink lies about the middle column.
  int first = -1, last = -1;
  for (int x = 10; x <= 69; ++x)
    for (int y = 12; y < 12 + h; ++y)
      if (s.GetPixel(x, y)) {
        if (first < 0) first = x;
        last = x;
      }
  ASSERT_GE(first, 0);
  EXPECT_NEAR((first + last) / 2.0, 40, 3);
}

TEST_F(TextViewTest, RandomTextsKeepEveryLineInside) {
  std::mt19937 rng(38);
  const char alphabet[] = {'a', ' ', '-', ',', '\r', '\n', '\xEC', '\xED', 'W'};
  for (int round = 0; round < 200; ++round) {
    std::string text;
    const int n = static_cast<int>(rng() % 120);
    for (int i = 0; i < n; ++i) text += alphabet[rng() % sizeof alphabet];
    const uint16_t style = static_cast<uint16_t>((rng() % 3 == 0 ? 0 : UiTextView::kWordBreak) |
                                                 (rng() % 3 == 0 ? UiTextView::kCharacterBreak : 0));
    UiTextView v(UiRect::Of(0, 0, static_cast<int>(rng() % 60), 40), 1, style, text.c_str(),
                 static_cast<uint16_t>(rng() % 100));
    if (rng() % 2) v.AppendText(text.c_str(), false);
    const char* base = v.Text();
    const int bytes = base ? static_cast<int>(std::strlen(base)) : 0;
    ASSERT_LE(bytes, v.MaximumLength());
    for (int i = 0; i < v.LineCount(); ++i) {
      int len = 0;
      const char* s = v.LineText(i, &len);
      if (!s) continue;
      ASSERT_GE(s, base);
      ASSERT_LE(s - base + len, bytes);
      // Every line starts on a character boundary.
      int at = 0;
      while (at < s - base) at += UiCharacterBytes(base + at);
      ASSERT_EQ(at, s - base);
    }
  }
}
