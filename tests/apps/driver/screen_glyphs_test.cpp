// Every character a user can be shown has a picture in the handheld's fonts: the message
// table, the menu tables and the texts of every control of every window as it opens (labels,
// buttons, the soft keyboard's captions). A character without one draws as the fallback box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "apps/driver/driver_test.h"
#include "apps/driver/user_windows.h"
#include "apps/main/window_classes.h"
#include "apps/main/window_numbers.h"
#include "storage/messages.h"
#include "ui/key_tables.h"
#include "ui/app_frame.h"
#include "ui/app_window.h"
#include "ui/object_manager.h"
#include "ui/ui_font.h"
#include "ui/ui_menu.h"
#include "ui/ui_text_holder.h"

namespace { inline namespace TLX_UNITY_ID {

// The codes of text that the built-in fonts draw as the fallback box.
std::vector<uint16_t> Undrawable(const char* text) {
  std::vector<uint16_t> bad;
  if (!text) return bad;
  for (const UiFont* font : {kUiFontF1, kUiFontF2, kUiFontF3, kUiFontF4}) {
    int at = 0, limit = -1;
    uint16_t code = 0;
    while (UiNextTextCode(text, &at, &limit, &code)) {
      if (code == 0x0D || code == 0x0A || code == 0x09) continue;  // line breaks and tabs are not drawn
      uint16_t resolved = code;
      if (UiResolveGlyph(font, &resolved) == kUiFontFallback) bad.push_back(code);
    }
    if (!bad.empty()) break;
  }
  return bad;
}

class GlyphReport {
 public:
  void Check(const std::string& where, const char* text) {
    for (uint16_t code : Undrawable(text)) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "%04X", code);
      std::string& places = missing_[hex];
      if (std::count(places.begin(), places.end(), ';') < 3) places += " " + where + " \"" + Printable(text) + "\";";
    }
  }
  std::string Text() const {
    std::string all;
    for (const auto& [code, places] : missing_) all += "\n  " + code + ":" + places;
    return all;
  }
  bool Empty() const { return missing_.empty(); }

 private:
  static std::string Printable(const char* text) {
    std::string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p && out.size() < 60; ++p) {
      if (*p >= 0x20 && *p < 0x7F) {
        out += static_cast<char>(*p);
      } else {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", *p);
        out += hex;
      }
    }
    return out;
  }
  std::map<std::string, std::string> missing_;
};

void WalkMenuTable(const UiMenuLongItem* items, const std::string& where, GlyphReport* report, int depth) {
  if (!items || depth > 8) return;
  for (const UiMenuLongItem* i = items; i->text || i->submenu || i->id || i->message >= 0; ++i) {
    report->Check(where, i->text ? i->text : MsgGetText(i->message));
    WalkMenuTable(i->submenu, where, report, depth + 1);
  }
}

void WalkMenuTable(const UiMenuShortItem* items, const std::string& where, GlyphReport* report, int depth) {
  if (!items || depth > 8) return;
  for (const UiMenuShortItem* i = items; i->text || i->submenu || i->id; ++i) {
    report->Check(where, i->text);
    WalkMenuTable(i->submenu, where, report, depth + 1);
  }
}

// The texts of every object under root, menu items and their built submenus included.
void WalkObjects(const UiObject* root, const std::string& where, GlyphReport* report, int depth) {
  if (!root || depth > 64) return;
  for (const UiObject* o = root->firstChild; o; o = o->next) {
    if (const auto* holder = dynamic_cast<const UiTextHolder*>(o)) report->Check(where, holder->Text());
    if (const auto* item = dynamic_cast<const UiMenuItem*>(o)) WalkObjects(item->Submenu(), where, report, depth + 1);
    WalkObjects(o, where, report, depth + 1);
  }
}

class ScreenGlyphsTest : public AppDriverTest {};

TEST_F(ScreenGlyphsTest, EveryMessageHasAGlyphForEachCharacter) {
  GlyphReport report;
  for (int n = 0; n <= 2279; ++n) report.Check("message " + std::to_string(n), MsgGetText(n));
  EXPECT_TRUE(report.Empty()) << "characters drawn as the box:" << report.Text();
}

// The soft keyboard's sets and captions, whichever page shows them (the tab between a
// row's wide keys is no character).
TEST_F(ScreenGlyphsTest, EveryKeyOfTheSoftKeyboardHasAGlyph) {
  GlyphReport report;
  auto sets = [&](const char* name, const KeyCharSet* set, int count) {
    for (int k = 0; k < count; ++k)
      for (const char* row : set[k].rows) report.Check(std::string(name) + " set " + std::to_string(k), row);
  };
  sets("Greek", kKeySetsGreek, 3);
  sets("math", kKeySetsMath, 3);
  sets("symbols", kKeySetsSymbols, 2);
  for (const char* const* captions : {kKeyLayoutEnglish, kKeyLayoutFrench, kKeyLayoutGerman})
    for (int k = 0; k < 4; ++k) report.Check("letters", captions[k]);
  for (int k = 0; k < 12; ++k) {
    report.Check("function keys", kMathFunctionCaptions[k]);
    report.Check("CALC keys", kMathCalcCaptions[k]);
  }
  for (int k = 0; k < 6; ++k) {
    report.Check("TRIG keys", kMathTrigCaptions[k]);
    report.Check("hyp keys", kMathHypCaptions[k]);
    report.Check("OPTN keys", kMathOptnCaptions[k]);
  }
  EXPECT_TRUE(report.Empty()) << "characters drawn as the box:" << report.Text();
}

// The frame's menu title is a picture drawn as a character (0xEEA0): in every font it must
// not read as the box of a character without a glyph, i.e. its ink is not the whole outline
// of the rectangle it fills.
TEST_F(ScreenGlyphsTest, TheFrameMenuTitleIsNoBox) {
  for (const UiFont* font : {kUiFontF1, kUiFontF2, kUiFontF3, kUiFontF4}) {
    uint16_t code = 0xEEA0;
    const UiFont* range = UiResolveGlyph(font, &code);
    ASSERT_NE(range, kUiFontFallback);
    const int column = range->GlyphColumn(code), width = range->GlyphWidth(code);
    auto ink = [&](int x, int y) {
      const int c = column + x;
      return (range->strip[y * range->rowBytes + c / 8] >> (7 - c % 8)) & 1;
    };
    int left = width, right = -1, top = range->height, bottom = -1;
    for (int y = 0; y < range->height; ++y)
      for (int x = 0; x < width; ++x)
        if (ink(x, y)) left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    ASSERT_GE(right, left) << "no ink";
    bool outline = true;
    for (int x = left; x <= right; ++x) outline = outline && ink(x, top) && ink(x, bottom);
    for (int y = top; y <= bottom; ++y) outline = outline && ink(left, y) && ink(right, y);
    EXPECT_FALSE(outline) << "the system menu's picture is a framed box " << right - left + 1 << " x "
                          << bottom - top + 1;
  }
}

TEST_F(ScreenGlyphsTest, EveryWindowsMenusAndControlsHaveAGlyphForEachCharacter) {
  GlyphReport report;
  for (int number : UserWindowNumbers()) {
    if (!Script(OpenWindowScript(number))) continue;
    AppWindow* w = driver.Frame()->FindWindowByNumber(number);
    if (!w) continue;
    const std::string where = "window " + std::to_string(number);
    WalkMenuTable(w->MenuItems(), where + " menu", &report, 0);
    WalkMenuTable(w->MenuItemsShort(), where + " menu", &report, 0);
    WalkObjects(UiGetObjectManager(), where, &report, 0);
  }
  EXPECT_TRUE(report.Empty()) << "characters drawn as the box:" << report.Text();
}

}}  // namespace
