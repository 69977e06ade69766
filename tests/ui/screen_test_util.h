// A 160 x 240 memory-bitmap screen on a null host with a top-level root
// object over it, pictures of its regions as ASCII ("..XX.."), and a PNG of
// the screen written beside the test's output when a test fails.
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "storage/mcs_image.h"
#include "storage/mcs_state.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "ui/lcd_screen.h"
#include "ui/ui_bitmap.h"
#include "ui/ui_font.h"
#include "ui/ui_message.h"
#include "ui/ui_object.h"
#include "ui/ui_system.h"
#include "ui/ui_window.h"

// Draws the object as a full redraw does: the whole screen invalid.
inline void DrawWhole(UiObject* object) {
  UiScreen* s = UiGetScreen();
  s->BeginDraw(object);
  s->Invalidate(s->ScreenRect());
  object->Draw();
  s->EndDraw();
}

// Rows of the region, '.' for 0 and 'X' for 1, each row ended by '\n'.
inline std::string Picture(UiScreen& screen, const UiRect& r) {
  std::string out;
  for (int y = r.top; y <= r.bottom; ++y) {
    for (int x = r.left; x <= r.right; ++x) out += screen.GetPixel(x, y) ? 'X' : '.';
    out += '\n';
  }
  return out;
}

inline int CountSet(UiScreen& screen) {
  int n = 0;
  for (int y = 0; y < screen.Height(); ++y)
    for (int x = 0; x < screen.Width(); ++x) n += screen.GetPixel(x, y);
  return n;
}

// The first and last column of the region that hold ink; -1 and -1 for none.
inline std::pair<int, int> InkColumns(UiScreen& screen, const UiRect& r) {
  std::pair<int, int> ink{-1, -1};
  for (int x = r.left; x <= r.right; ++x)
    for (int y = r.top; y <= r.bottom; ++y)
      if (screen.GetPixel(x, y)) {
        if (ink.first < 0) ink.first = x;
        ink.second = x;
        break;
      }
  return ink;
}

// True when a one-bit picture shows whole somewhere within r: every inked pixel inside its
// frame, and most of its paper (a button, face or cell may draw its own lines over the
// picture's frame and blank margin); inverted, ink and paper swapped (a latched face).
inline bool ShowsPicture(const UiBitmap* picture, const UiRect& r, bool inverted = false) {
  UiScreen* s = UiGetScreen();
  for (int oy = r.top - 1; oy + picture->height - 2 <= r.bottom; ++oy)
    for (int ox = r.left - 1; ox + picture->width - 2 <= r.right; ++ox) {
      int lost = 0, paper = 0, wrongPaper = 0;
      for (int y = 0; y < picture->height; ++y)
        for (int x = 0; x < picture->width; ++x) {
          const bool ink = (picture->data[y * picture->RowBytes() + x / 8] >> (7 - x % 8)) & 1;
          const bool drawn = (s->GetPixel(ox + x, oy + y) != 0) != inverted;
          const bool edge = x == 0 || y == 0 || x == picture->width - 1 || y == picture->height - 1;
          if (ink && !drawn && !edge) ++lost;
          if (!ink) ++paper, wrongPaper += drawn ? 1 : 0;
        }
      if (lost == 0 && wrongPaper * 3 <= paper) return true;
    }
  return false;
}

// The set pixels as (x, y) pairs, row by row.
inline std::vector<std::pair<int, int>> SetPixels(UiScreen& screen) {
  std::vector<std::pair<int, int>> out;
  for (int y = 0; y < screen.Height(); ++y)
    for (int x = 0; x < screen.Width(); ++x)
      if (screen.GetPixel(x, y)) out.emplace_back(x, y);
  return out;
}

// A grey-scale PNG of the screen (black ink on white), for a person to look at.
inline void WritePng(UiScreen& screen, const std::string& path) {
  const int w = screen.Width(), h = screen.Height();
  std::vector<uint8_t> raw;
  for (int y = 0; y < h; ++y) {
    raw.push_back(0);
    for (int x = 0; x < w; ++x) raw.push_back(screen.GetPixel(x, y) ? 0 : 255);
  }
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(size);
  compress(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
  packed.resize(size);
  std::ofstream out(path, std::ios::binary);
  auto be32 = [&](uint32_t v) {
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    out.write(b, 4);
  };
  auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
    be32(static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.write(reinterpret_cast<const char*>(body.data()), static_cast<std::streamsize>(body.size()));
    be32(static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
  };
  out.write("\x89PNG\r\n\x1a\n", 8);
  chunk("IHDR", {uint8_t(w >> 24), uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w), uint8_t(h >> 24), uint8_t(h >> 16),
                 uint8_t(h >> 8), uint8_t(h), 8, 0, 0, 0, 0});
  chunk("IDAT", packed);
  chunk("IEND", {});
}

// Writes the screen as "<suite>.<test>.png" when the running test has failed.
inline void WritePngOnFailure(UiScreen* screen) {
  if (!screen || !::testing::Test::HasFailure()) return;
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  WritePng(*screen, std::string(info->test_suite_name()) + "." + info->name() + ".png");
}

// A window that keeps the signals its children send (their message types).
class SignalRecorder : public UiWindow {
 public:
  using UiWindow::UiWindow;
  int16_t Message(UiMessage& m) override {
    if (m.type >= kUiMsgSignalBase) signals.push_back(m.type);
    return UiWindow::Message(m);
  }
  // Whether signal n (of any child) came.
  bool Saw(int n) const {
    for (uint16_t t : signals)
      if ((t - kUiMsgSignalBase) % 16 == n) return true;
    return false;
  }
  std::vector<uint16_t> signals;
};

// A started window system on a null host over a fresh memory image.
class WindowSystemFixture : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_EQ(McsFormat(), kMcsOk);
    ASSERT_TRUE(UiSystemStart(nullptr));
  }
  // A pen press and release at (x, y) on o, then the messages they posted.
  static void Tap(UiObject* o, int x, int y) {
    UiMessage m;
    m.type = kUiMsgPenDown;
    m.target = o;
    m.SetPoint(UiPoint{int16_t(x), int16_t(y)});
    o->Message(m);
    m.type = kUiMsgPenUp;
    o->Message(m);
    UiGetMessageQueue()->ProcessPending();
  }
  // A tap just inside a key's top left corner.
  static void TapKey(UiObject* k) { Tap(k, k->realRect.left + 3, k->realRect.top + 3); }
  void TearDown() override {
    WritePngOnFailure(UiGetScreen());
    UiResetSystem();
    StupResetState();
    SysResetState();
    McsResetStore();
  }
};

// A memory screen of 160 x 240 on a null host and a visible top-level root
// object over the given rectangle (the whole screen unless told).
class ScreenTest : public ::testing::Test {
 public:
  explicit ScreenTest(const UiRect& rootRect = UiRect::Of(0, 0, 159, 239))
      : screen(nullptr, UiRect::Of(0, 0, 159, 239)), root(rootRect) {}

  void SetUp() override {
    ASSERT_EQ(McsFormat(), kMcsOk);
    UiSetScreen(&screen);
    root.status |= kUiVisible | kUiTopLevel;
    screen.RebuildViewports(&root);
  }

  void TearDown() override {
    WritePngOnFailure(&screen);
    screen.FreeViewports(&root);
    UiSetScreen(nullptr);
    UiResetSystem();
    StupResetState();
    SysResetState();
    McsResetStore();
  }

  // Runs draw inside a drawing bracket with the whole screen invalid.
  template <typename Fn>
  void Draw(Fn draw) {
    screen.BeginDraw(&root);
    screen.Invalidate(screen.ScreenRect());
    draw();
    screen.EndDraw();
  }

  // Writes a settings record of "@REV3" and forgets the kept values.
  static void SetSetting(const char* name, uint32_t value) {
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    ASSERT_EQ(McsWriteVariable("@REV3", name, 5, 4, bytes), kMcsOk);
    StupResetState();
  }

  LcdScreen screen;
  UiObject root;
};
