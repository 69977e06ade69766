// UiScreen: the clipping rule, viewports, lines, rectangles, text boxes and the
// busy indicator, checked pixel by pixel on the memory bitmap.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "screen_test_util.h"

namespace { inline namespace TLX_UNITY_ID {

const Brush kBlack{1, 1, 0};

}}  // namespace

TEST_F(ScreenTest, WideLinesBecomeBlocksAndRectangles) {
  Draw([&] { screen.Line(&root, 10, 10, 11, 11, kBlack, 3, kUiReplace); });
  EXPECT_EQ(Picture(screen, UiRect::Of(9, 9, 13, 13)),
            ".....\n"
            ".XXX.\n"
            ".XXX.\n"
            ".XXX.\n"
            ".....\n");
  screen.Clear();
  Draw([&] { screen.Line(&root, 10, 10, 11, 10, kBlack, 3, kUiReplace); });
  EXPECT_EQ(Picture(screen, UiRect::Of(9, 9, 12, 13)),
            "....\n"
            ".XX.\n"
            ".XX.\n"
            ".XX.\n"
            "....\n");
}

TEST_F(ScreenTest, NothingIsDrawnOutsideTheBracketOrWithNothingInvalid) {
  screen.Rectangle(&root, UiRect::Of(5, 5, 20, 20), Brush{1, 1, Brush::kFill}, 1, kUiReplace);
  screen.BeginDraw(&root);
  screen.Line(&root, 0, 0, 50, 30, kBlack, 1, kUiReplace);
  screen.DrawText(&root, UiPoint{3, 3}, "Hello", UiTextColours{}, nullptr, -1);
  screen.EndDraw();
  EXPECT_EQ(CountSet(screen), 0);
  // The invalid rect cuts what is drawn.
  screen.BeginDraw(&root);
  screen.Invalidate(UiRect::Of(0, 0, 4, 4));
  screen.Rectangle(&root, UiRect::Of(2, 2, 20, 20), Brush{1, 1, Brush::kFill}, 0, kUiReplace);
  screen.EndDraw();
  EXPECT_EQ(CountSet(screen), 9);
  // So does invisibility.
  screen.Clear();
  root.status &= static_cast<uint16_t>(~kUiVisible);
  Draw([&] { screen.Rectangle(&root, UiRect::Of(2, 2, 20, 20), Brush{1, 1, Brush::kFill}, 0, kUiReplace); });
  EXPECT_EQ(CountSet(screen), 0);
}

TEST_F(ScreenTest, InvalidateOutsideTheScreenCountsNothing) {
  screen.Invalidate(UiRect::Of(200, 0, 300, 10));
  screen.Invalidate(UiRect::Of(5, 5, 4, 4));
  EXPECT_EQ(screen.InvalidationCount(), 0);
  screen.Invalidate(UiRect::Of(-5, -5, 3, 3));
  screen.Invalidate(UiRect::Of(10, 10, 12, 12));
  EXPECT_EQ(screen.InvalidationCount(), 2);
  EXPECT_EQ(screen.InvalidRect(), UiRect::Of(-5, -5, 12, 12));  // not cut to the screen
}

TEST_F(ScreenTest, ViewportsOfCoveredWindows) {
  UiObject back(UiRect::Of(10, 10, 59, 59)), front(UiRect::Of(0, 0, 100, 100));
  for (UiObject* o : {&front, &back}) {
    o->status |= kUiVisible | kUiTopLevel;
    o->parent = &root;
  }
  root.firstChild = &front;  // front first, back behind it
  front.next = &back;
  back.previous = &front;
  screen.RebuildViewports(&back);
  EXPECT_EQ(back.viewports, nullptr);  // fully covered
  // A partly covering window leaves up to four pieces.
  front.realRect = front.clipRect = UiRect::Of(20, 20, 40, 40);
  screen.RebuildViewports(&root);
  int pieces = 0, area = 0;
  for (UiViewport* v = back.viewports; v; v = v->next) ++pieces, area += v->rect.Width() * v->rect.Height();
  EXPECT_EQ(pieces, 4);
  EXPECT_EQ(area, 50 * 50 - 21 * 21);
  // Drawing into the back window leaves the front one's pixels alone.
  Draw([&] { screen.Rectangle(&back, back.realRect, Brush{1, 1, Brush::kFill}, 0, kUiReplace); });
  EXPECT_EQ(CountSet(screen), 50 * 50 - 21 * 21);
  EXPECT_EQ(screen.GetPixel(30, 30), 0);
  // So does a picture, cut to the client rect or not (a tool button behind a dialog drew over it).
  static uint8_t ink[50 * 7];
  std::fill(std::begin(ink), std::end(ink), uint8_t{0xFF});
  UiBitmap b;
  b.flags = UiBitmap::kFlagBorrowed;
  b.width = b.height = 50;
  b.data = ink;
  for (bool client : {true, false}) {
    Draw([&] { screen.DrawBitmap(&back, UiPoint{10, 10}, &b, client, kUiReplace); });
    EXPECT_EQ(screen.GetPixel(30, 30), 0) << client;
    EXPECT_EQ(screen.GetPixel(10, 10), 1) << client;
  }
  screen.FreeViewports(&root);
  root.firstChild = nullptr;
}

// A top-level window a window hides by clearing its visible bit (a list left out where it
// does not fit) cuts nothing out of the windows behind and around it: its area stayed out of
// its parent's viewports, the parent's background never covered it, and what was drawn there
// before showed through.
TEST_F(ScreenTest, AHiddenWindowLeavesItsAreaToTheWindowsBehind) {
  UiObject parent(UiRect::Of(0, 0, 100, 100)), hidden(UiRect::Of(20, 20, 40, 40));
  for (UiObject* o : {&parent, &hidden}) o->status |= kUiVisible | kUiTopLevel;
  // The hidden one as a child of the parent, and as a sibling in front of it.
  for (bool child : {true, false}) {
    SCOPED_TRACE(child ? "child" : "sibling in front");
    parent.parent = hidden.parent = &root;
    parent.firstChild = parent.next = parent.previous = hidden.next = hidden.previous = nullptr;
    if (child) {
      hidden.parent = &parent;
      parent.firstChild = &hidden;
      root.firstChild = &parent;
    } else {
      root.firstChild = &hidden;
      hidden.next = &parent;
      parent.previous = &hidden;
    }
    hidden.status &= static_cast<uint16_t>(~kUiVisible);
    screen.RebuildViewports(&root);
    int area = 0;
    for (UiViewport* v = parent.viewports; v; v = v->next) area += v->rect.Width() * v->rect.Height();
    EXPECT_EQ(area, 101 * 101);
    EXPECT_EQ(hidden.viewports, nullptr);
    screen.Clear();
    Draw([&] { screen.Rectangle(&parent, parent.realRect, Brush{1, 1, Brush::kFill}, 0, kUiReplace); });
    EXPECT_EQ(screen.GetPixel(30, 30), 1);
    // Shown again and rebuilt, it takes its area back.
    hidden.status |= kUiVisible;
    screen.RebuildViewports(&root);
    EXPECT_NE(hidden.viewports, nullptr);
    screen.Clear();
    Draw([&] { screen.Rectangle(&parent, parent.realRect, Brush{1, 1, Brush::kFill}, 0, kUiReplace); });
    EXPECT_EQ(screen.GetPixel(30, 30), 0);
    EXPECT_EQ(screen.GetPixel(10, 10), 1);
    screen.FreeViewports(&root);
  }
  parent.firstChild = nullptr;
  root.firstChild = nullptr;
}

TEST_F(ScreenTest, ViewportRecordsComeFromBlocksOf32) {
  EXPECT_EQ(screen.ViewportRecords(), 32);
  std::vector<std::unique_ptr<UiObject>> windows;
  UiObject* last = nullptr;
  // 40 small windows side by side leave 40 root pieces and more.
  for (int i = 0; i < 40; ++i) {
    auto w = std::make_unique<UiObject>(UiRect::Of(i * 4, 0, i * 4 + 1, 1));
    w->status |= kUiVisible | kUiTopLevel;
    w->parent = &root;
    if (last) {
      last->next = w.get();
      w->previous = last;
    } else {
      root.firstChild = w.get();
    }
    last = w.get();
    windows.push_back(std::move(w));
  }
  screen.RebuildViewports(&root);
  EXPECT_EQ(screen.ViewportRecords() % 32, 0);
  EXPECT_GT(screen.ViewportRecords(), 32);
  const int records = screen.ViewportRecords();
  screen.RebuildViewports(&root);
  EXPECT_EQ(screen.ViewportRecords(), records);  // reused from the free list
  screen.FreeViewports(&root);
  root.firstChild = nullptr;
}

TEST_F(ScreenTest, BusyIndicatorRowsAndRestoredState) {
  screen.BeginDraw(&root);
  screen.Invalidate(UiRect::Of(1, 2, 3, 4));
  screen.DrawBusyIndicator();
  EXPECT_EQ(screen.DrawNesting(), 1);
  EXPECT_EQ(screen.InvalidationCount(), 1);
  EXPECT_EQ(screen.InvalidRect(), UiRect::Of(1, 2, 3, 4));
  screen.EndDraw();
  EXPECT_EQ(Picture(screen, UiRect::Of(131, 232, 158, 233)),
            "....XXXXXXXXXXXX............\n"
            "....X..........X............\n");
  SysBeginBusy();
  screen.DrawBusyIndicator();
  EXPECT_EQ(Picture(screen, UiRect::Of(131, 232, 158, 234)),
            "....XXXXXXXXXXXX..XXXXXXXX..\n"
            "....X..........X..X......X..\n"
            "..XXX.XX.XX.XX.X..X.XXXX.X..\n");
  EXPECT_EQ(Picture(screen, UiRect::Of(131, 239, 159, 239)), std::string(29, '.') + "\n");
}

TEST(ScreenSizeTest, BusyIndicatorIsCutToASmallerScreen) {
  LcdScreen small(nullptr, UiRect::Of(0, 0, 139, 235));
  small.DrawBusyIndicator();  // under ASan: nothing written outside
  EXPECT_EQ(small.GetPixel(135, 232), 1);
}

TEST_F(ScreenTest, FramesAndDottedFrames) {
  Draw([&] { screen.Rectangle(&root, UiRect::Of(0, 0, 5, 4), Brush{1, 0, 0}, 1, kUiReplace); });
  EXPECT_EQ(Picture(screen, UiRect::Of(0, 0, 6, 5)),
            "XXXXXX.\n"
            "X....X.\n"
            "X....X.\n"
            "X....X.\n"
            "XXXXXX.\n"
            ".......\n");
  screen.Clear();
  Draw([&] { screen.Rectangle(&root, UiRect::Of(0, 0, 5, 5), Brush{1, 0, 0}, 2, kUiReplace); });
  EXPECT_EQ(Picture(screen, UiRect::Of(0, 0, 5, 5)),
            "XXXXXX\n"
            "XXXXXX\n"
            "XX..XX\n"
            "XX..XX\n"
            "XXXXXX\n"
            "XXXXXX\n");
  screen.Clear();
  Draw([&] { screen.DottedFrame(&root, UiRect::Of(0, 0, 5, 4)); });
  EXPECT_EQ(Picture(screen, UiRect::Of(0, 0, 5, 4)),
            "XX.X..\n"  // corners inverted twice by a row and a column
            "......\n"
            "X....X\n"
            "......\n"
            "XX.X..\n");
}

TEST_F(ScreenTest, BitmapsTilesAndMovedAreas) {
  static uint8_t bits[2] = {0xC0, 0x40};  // 2 x 2: XX / .X
  UiBitmap b;
  b.flags = UiBitmap::kFlagBorrowed;
  b.width = b.height = 2;
  b.data = bits;
  Draw([&] { screen.TileBitmap(&root, UiRect::Of(0, 0, 4, 2), &b); });
  EXPECT_EQ(Picture(screen, UiRect::Of(0, 0, 5, 3)),
            "XXXXX.\n"
            ".X.X..\n"
            "XXXXX.\n"
            "......\n");
  Draw([&] { screen.MoveRectSaved(&root, UiRect::Of(0, 0, 7, 1), UiPoint{8, 4}); });
  EXPECT_EQ(Picture(screen, UiRect::Of(8, 4, 13, 5)),
            "XXXXX.\n"
            ".X.X..\n");
}

namespace { inline namespace TLX_UNITY_ID {

std::vector<UiCutGlyph> g_cuts;
void KeepCut(const UiCutGlyph& cut) { g_cuts.push_back(cut); }

// The watcher hears of the first glyph whose ink the object's clip cuts, at either edge, and
// of nothing while every glyph is whole or wholly outside.
TEST_F(ScreenTest, TheCutGlyphWatcherHearsOfALetterCutByItsObjectsClip) {
  g_cuts.clear();
  ASSERT_EQ(UiSetCutGlyphWatcher(&KeepCut), nullptr);
  UiObject label(UiRect::Of(10, 10, 40, 20));
  label.status |= kUiVisible;
  label.parent = &root;
  const UiFont* font = UiGetDefaultFont();
  // Where the ink of "A" lies in its cell, read off the screen.
  Draw([&] { screen.DrawText(&root, UiPoint{0, 100}, "A", UiTextColours{}, font, -1); });
  const int wA = UiMeasureText("A", font, -1);
  int il = 99, ir = -1, it = 99, ib = -1;
  for (int y = 100; y < 120; ++y)
    for (int x = 0; x < wA; ++x)
      if (screen.GetPixel(x, y)) il = std::min(il, x), ir = std::max(ir, x), it = std::min(it, y - 100), ib = std::max(ib, y - 100);
  ASSERT_LT(il, ir);
  ASSERT_LT(it, ib);
  g_cuts.clear();
  auto at = [](int x, int y) { return UiPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)}; };
  struct Case {
    const char* name;
    UiPoint at;
    int cuts;
    int index;
  };
  const Case cases[] = {
      {"inside", at(12, 11), 0, 0},
      {"the second cut at the right", at(40 - wA - il, 11), 1, 1},
      {"cut at the bottom", at(12, 21 - ib), 1, 0},
      {"cut at the left", at(9 - il, 11), 1, 0},
      {"the second wholly outside", at(41 - wA - il, 11), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_cuts.clear();
    Draw([&] { screen.DrawText(&label, c.at, "AA", UiTextColours{}, font, -1); });
    ASSERT_EQ(static_cast<int>(g_cuts.size()), c.cuts);
    if (c.cuts == 0) continue;
    EXPECT_EQ(g_cuts[0].object, &label);
    EXPECT_EQ(g_cuts[0].index, c.index);
    EXPECT_EQ(g_cuts[0].clip, label.clipRect);
    EXPECT_TRUE(g_cuts[0].ink.Overlaps(label.clipRect) && !label.clipRect.ContainsRect(g_cuts[0].ink));
  }
  // Without a watcher nothing is measured.
  UiSetCutGlyphWatcher(nullptr);
  g_cuts.clear();
  Draw([&] { screen.DrawText(&label, at(12, 21 - ib), "AA", UiTextColours{}, font, -1); });
  EXPECT_TRUE(g_cuts.empty());
  label.parent = nullptr;
}

}}  // namespace
