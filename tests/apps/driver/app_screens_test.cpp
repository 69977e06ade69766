// The applications' screens as the user sees them: read-outs, dialogs, labels and fields drawn
// whole, apart and without pixels left behind, each reached by the user's pen and keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "apps/driver/driver_test.h"
#include "apps/driver/screen_rules.h"
#include "apps/finance/fin_catalog.h"
#include "apps/graph/graph_globals.h"
#include "ui/app_frame.h"
#include "ui/object_manager.h"
#include "ui/screen_test_util.h"
#include "ui/ui_font.h"
#include "ui/ui_screen.h"

namespace { inline namespace TLX_UNITY_ID {

// The ink of a text in a font: width x height cells, 1 for ink.
struct TextInk {
  int width = 0, height = 0;
  std::vector<uint8_t> ink;
  bool At(int x, int y) const { return ink[static_cast<size_t>(y * width + x)] != 0; }
};

TextInk InkOf(const std::string& text, const UiFont* font) {
  std::vector<std::pair<const UiFont*, uint16_t>> glyphs;
  TextInk out;
  int at = 0, limit = -1;
  uint16_t code;
  while (UiNextTextCode(text.c_str(), &at, &limit, &code)) {
    const UiFont* range = UiResolveGlyph(font, &code);
    glyphs.emplace_back(range, code);
    out.width += range->GlyphWidth(code);
    out.height = std::max<int>(out.height, range->height);
  }
  out.ink.assign(static_cast<size_t>(out.width * out.height), 0);
  int x = 0;
  for (const auto& [range, c] : glyphs) {
    const int w = range->GlyphWidth(c), column = range->GlyphColumn(c);
    for (int y = 0; y < range->height; ++y)
      for (int k = 0; k < w; ++k) {
        const int bit = column + k;
        if ((range->strip[y * range->rowBytes + (bit >> 3)] >> (7 - (bit & 7))) & 1)
          out.ink[static_cast<size_t>(y * out.width + x + k)] = 1;
      }
    x += w;
  }
  return out;
}

// True when text (handheld bytes) shows whole inside r in one of the built-in fonts: every
// pixel of its ink set and the paper between its first and last inked row clear, or all of it
// inverted (a highlighted text). A glyph cut by a clip loses ink and is not found.
bool ShowsText(const std::string& text, const UiRect& r) {
  UiScreen* s = UiGetScreen();
  for (const UiFont* font : {kUiFontF1, kUiFontF2, kUiFontF3, kUiFontF4}) {
    const TextInk t = InkOf(text, font);
    int first = t.height, last = -1;
    for (int y = 0; y < t.height; ++y)
      for (int x = 0; x < t.width; ++x)
        if (t.At(x, y)) first = std::min(first, y), last = std::max(last, y);
    if (last < 0) continue;
    for (int oy = r.top - first; oy + last <= r.bottom; ++oy)
      for (int ox = r.left; ox + t.width - 1 <= r.right; ++ox)
        for (int inverted = 0; inverted < 2; ++inverted) {
          bool same = true;
          for (int y = first; y <= last && same; ++y)
            for (int x = 0; x < t.width && same; ++x)
              same = (s->GetPixel(ox + x, oy + y) != 0) == (t.At(x, y) != (inverted == 1));
          if (same) return true;
        }
  }
  return false;
}

const UiRect kScreen = UiRect::Of(0, 0, 159, 239);

// The visible controls under o that hold no others, with the part of each its parents show.
void Leaves(const UiObject* o, const UiRect& shown, std::vector<std::pair<const UiObject*, UiRect>>* out, int depth) {
  if (depth > 32 || !(o->status & kUiVisible)) return;
  const UiRect here = UiRect::Intersection(shown, o->realRect);
  if (here.IsEmpty()) return;
  if (!o->firstChild) {
    out->emplace_back(o, here);
    return;
  }
  for (const UiObject* c = o->firstChild; c; c = c->next) Leaves(c, here, out, depth + 1);
}

// The pairs of controls of the dialog in front (else the active window) that overlap by more
// than a shared one-pixel border, as "id A (l,t)-(r,b) meets id B ...".
std::string Overlaps(AppDriver& driver) {
  const UiObject* front = UiGetObjectManager() ? UiGetObjectManager()->firstChild : nullptr;
  if (front && dynamic_cast<const AppFrame*>(front) && driver.Frame()) front = driver.Frame()->Active();
  if (!front) return "nothing in front";
  std::vector<std::pair<const UiObject*, UiRect>> leaves;
  Leaves(front, front->realRect, &leaves, 0);
  auto name = [](const std::pair<const UiObject*, UiRect>& l) {
    const UiRect& r = l.second;
    return "id " + std::to_string(l.first->id) + " (" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" +
           std::to_string(r.right) + "," + std::to_string(r.bottom) + ")";
  };
  std::string out;
  for (size_t i = 0; i < leaves.size(); ++i)
    for (size_t j = i + 1; j < leaves.size(); ++j) {
      const UiRect both = UiRect::Intersection(leaves[i].second, leaves[j].second);
      if (both.IsEmpty() || both.Width() <= 1 || both.Height() <= 1) continue;
      out += (out.empty() ? "" : "; ") + name(leaves[i]) + " meets " + name(leaves[j]);
    }
  return out;
}

class AppScreensTest : public AppDriverTest {
 protected:
  // Empty when the screen equals a whole redraw of every visible window (the screen rules'
  // redraw rule), else where and how it differs.
  static std::string DiffersFromWholeRedraw() {
    std::string out;
    for (const ScreenFault& f : ScreenRulesCheck())
      if (std::string(f.rule) == "redraw") out += f.where + ": " + f.text + "\n";
    return out;
  }
  // The script's step "check NAME" finds each of texts shown whole on the screen.
  void ShowsWhole(const std::string& name, const std::vector<std::string>& texts) {
    driver.SetCheck(name, [texts] {
      std::string missing;
      for (const std::string& t : texts)
        if (!ShowsText(t, kScreen)) missing += (missing.empty() ? "not whole: \"" : ", \"") + t + "\"";
      return missing;
    });
  }
  // The script's step "check apart": no two controls in front overlap.
  void SetUp() override {
    AppDriverTest::SetUp();
    driver.SetCheck("apart", [this] { return Overlaps(driver); });
  }
  void TearDown() override {
    WritePngOnFailure(UiGetScreen());
    AppDriverTest::TearDown();
    GraphAppResetState();
  }
};

}}  // namespace

namespace { inline namespace TLX_UNITY_ID {

// y1 = x²-2 typed into the graph editor and drawn beside it.
const char kParabola[] = "open\t208\npen\t36,57\ntype\tx^2-2\nkey\tEXE\ntool\t1\n";

// The trace read-outs are as tall as their letters: "yc=" keeps its descender (it read "uc="),
// and the y-axis minimum's number does not show through the read-out rows.
TEST_F(AppScreensTest, GraphReadoutsShowWholeLettersOverTheAxisNumbers) {
  ASSERT_TRUE(Script(std::string(kParabola) + "menu\tAnalysis>Trace\n"));
  EXPECT_TRUE(ShowsText("yc=-2", kScreen));
  EXPECT_TRUE(ShowsText("xc=0", kScreen));
  EXPECT_FALSE(ShowsText("-3", UiRect::Of(0, 185, 159, 203))) << "the y minimum through the read-outs";
  EXPECT_EQ(DiffersFromWholeRedraw(), "");
  // The bounds of the integral: the title line above the values, both whole.
  ASSERT_TRUE(Script("key\tESC\nmenu\tAnalysis>G-Solve>∫dx\n"));
  EXPECT_TRUE(ShowsText("Lower", kScreen));
  EXPECT_TRUE(ShowsText("yc=-2", kScreen));
  EXPECT_EQ(DiffersFromWholeRedraw(), "");
}

// The axis numbers stay after each step that draws the canvas again, as a whole redraw shows
// them.
TEST_F(AppScreensTest, GraphAxisNumbersStayAfterZoomRedrawAndCls) {
  ASSERT_TRUE(Script(kParabola));
  for (const char* step : {"menu\tZoom>Zoom In\n", "menu\t♢>ReDraw\n", "menu\tAnalysis>Sketch>Cls\n",
                           "menu\tZoom>Zoom Out\n"}) {
    SCOPED_TRACE(step);
    ASSERT_TRUE(Script(step));
    EXPECT_EQ(DiffersFromWholeRedraw(), "");
  }
  EXPECT_TRUE(ShowsText("-7", kScreen));
}

// The graph put above its editor and then taken to the whole height by the menu bar's pane
// button: each time the axis numbers name the range of the area shown, at its edges (the layers
// are kept over the switch, and so were the old layout's numbers).
TEST_F(AppScreensTest, GraphAxisNumbersFollowTheWindowBetweenHalfAndWholeHeight) {
  ASSERT_TRUE(Script("open\t204\ntool\t1\n"));
  EXPECT_TRUE(ShowsText("-3", kScreen));
  ASSERT_TRUE(Script("pen\t143,5\n"));
  EXPECT_TRUE(ShowsText("-8", kScreen));
  EXPECT_FALSE(ShowsText("-3", kScreen));
  EXPECT_EQ(DiffersFromWholeRedraw(), "");
}

// The graph below its editor panned by the cursor keys until the x axis leaves the view: the
// scale ticks that stand in for it on the edge row show after each key where a whole redraw
// shows them, and again after a Pan tapped without a drag.
TEST_F(AppScreensTest, GraphHalfHeightPanShowsTheEdgeTicks) {
  ASSERT_TRUE(Script(kParabola));
  // The screen rules compare the screen with a whole redraw after every step.
  ASSERT_TRUE(Script("key\tUP\nkey\tUP\nkey\tUP\nkey\tUP\nkey\tUP\nkey\tUP\n"));
  ASSERT_TRUE(Script("tool\t6\npen\t80,170\n"));
}

// The exponential regression's entry shows the exponential e, not a degree sign.
TEST_F(AppScreensTest, TheExponentialBuiltInReadsWithE) {
  EXPECT_TRUE(Script(std::string(kParabola) + "menu\t♢>Built-In>y=a·ⅇ^(b·x+c)+d\nkey\tESC\n"));
}

}}  // namespace

namespace { inline namespace TLX_UNITY_ID {

// Store Picture's dialog is as tall as its rows: the type word above the folder row and the
// name field above the buttons, each whole (the field covered the top of OK and Cancel).
TEST_F(AppScreensTest, StoreAndRecallPictureDialogsHoldTheirRows) {
  ShowsWhole("rows", {"PICT", "Folder:", "Name:", "OK", "Cancel"});
  EXPECT_TRUE(Script(std::string(kParabola) + "menu\t♢>Store Picture\nlayout\ncheck\trows\nkey\tESC\n" +
                     "menu\t♢>Recall Picture\nlayout\ncheck\trows\nkey\tESC\n"));
}

}}  // namespace

namespace { inline namespace TLX_UNITY_ID {

// Each financial page, chosen from the menu, shows as a whole redraw draws it.
TEST_F(AppScreensTest, FinancialPagesEqualTheirWholeRedraw) {
  ASSERT_TRUE(Script("open\t203\nwinbutton\t236\n"));
  for (int32_t k = 0; k < kFinKindCount - 1; ++k) {
    SCOPED_TRACE(FinKindName(k));
    ASSERT_TRUE(Script(std::string("menu\tCalculations>") + FinKindName(k) + "\n"));
    EXPECT_EQ(DiffersFromWholeRedraw(), "");
  }
}

}}  // namespace

namespace { inline namespace TLX_UNITY_ID {

// The probability set-up's mode buttons stand apart (each overlapped the next by two rows),
// in both of its forms.
TEST_F(AppScreensTest, ProbabilitySetUpControlsStandApart) {
  EXPECT_TRUE(Script("open\t203\nwinbutton\t231\ncheck\tapart\npress\t0\t803\ncheck\tapart\npress\t0\t1002\n"));
}

}}  // namespace

namespace { inline namespace TLX_UNITY_ID {

// Numeric Solve's equation field stands below its "Equation:" prompt (it covered the prompt's
// last two rows), before and after an equation is solved.
TEST_F(AppScreensTest, NumericSolveEquationStandsBelowItsPrompt) {
  EXPECT_TRUE(Script("open\t203\nwinbutton\t217\ncheck\tapart\ntype\tx^3-2x-5=0\ntool\t1\npen\t80,172\ntype\t2\n"
                     "key\tEXE\ntool\t1\ncheck\tapart\n"));
  EXPECT_TRUE(ShowsText("Equation:", kScreen));
  EXPECT_TRUE(ShowsText("Lower=", kScreen));
  EXPECT_TRUE(ShowsText("Upper=", kScreen));
}

}}  // namespace
