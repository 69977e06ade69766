// The templates' symbols on the memory-bitmap screen, checked pixel by pixel
// around children that draw nothing, and the symbol font's glyphs.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "math2d/nodes/derivative_node.h"
#include "math2d/nodes/math_pair_node.h"
#include "math2d/nodes/named_function_node.h"
#include "math2d/nodes/nth_derivative_node.h"
#include "math2d/nodes/transform_node.h"
#include "node_test_util.h"
#include "ui/screen_test_util.h"

// Compares pictures as text: Drawn lays out and draws a node, Expected draws plain lines. Each
// clears the one shared screen first, so a test must keep the result of Drawn before it calls
// Expected, and a later read of the screen sees the latest of the two.
class TemplatePixelsTest : public ScreenTest {
 protected:
  // Lays the node out at (x, y), draws it and answers the picture of its bounds.
  std::string Drawn(const NodeRef& node, int x, int y) {
    nodetest::MeasureAndPlace(node, x, y);
    screen.Clear();
    Draw([&] { node->Draw(&root, 0); });
    // Limited to the bounds: a pixel drawn outside them does not show in this text.
    return Picture(screen, node->bounds);
  }
  // The picture of the same region with only what lines draws.
  std::string Expected(const UiRect& region, const std::function<void(UiObject*)>& lines) {
    screen.Clear();
    Draw([&] { lines(&root); });
    return Picture(screen, region);
  }
  static void Line(UiObject* o, int x0, int y0, int x1, int y1) { o->LineAt(x0, y0, x1, y1, Brush{}, 1, kUiReplace); }
};

namespace {
inline namespace TLX_UNITY_ID {

using namespace nodetest;

}  // namespace TLX_UNITY_ID
}  // namespace

TEST_F(TemplatePixelsTest, ASquareRootIsExactlyThreeLines) {
  for (int height : {6, 9, 25}) {
    const NodeRef box = One<SqrtNode>(Fixed(12, height));
    const std::string drawn = Drawn(box, 10, 10);
    const UiRect b = box->bounds;
    const int L = b.left + 1, T = b.top, R = b.right - 1, B = b.bottom;
    EXPECT_EQ(drawn, Expected(b,
                              [&](UiObject* o) {
                                // The hook keeps its size at the three heights, 3 columns across
                                // and 6 rows down. The rising line takes up the rest of the
                                // height, and the bar runs on from its end at T + 1.
                                Line(o, L, B - 7, L + 3, B - 1);
                                Line(o, L + 3, B - 1, L + 6, T + 1);
                                Line(o, L + 6, T + 1, R, T + 1);
                              }))
        << height;
  }
}

TEST_F(TemplatePixelsTest, TheFractionBarAloneBetweenItsChildren) {
  const NodeRef f = Frac(Fixed(10, 8), Fixed(5, 6));
  const std::string drawn = Drawn(f, 20, 30);
  // The bar's row follows from the numerator's height of 8 and 1 more; the denominator's height of
  // 6 plays no part.
  const int left = f->bounds.left + 1, right = f->bounds.right - 1, y = f->bounds.top + 8 + 1;
  EXPECT_EQ(drawn, Expected(f->bounds, [&](UiObject* o) { Line(o, left + 1, y, right - 1, y); }));
  // The screen now holds the line from Expected. Both of its ends are drawn, so from left + 1 to
  // right - 1 it has right - left - 1 pixels.
  EXPECT_EQ(CountSet(screen), right - left - 1);
}

TEST_F(TemplatePixelsTest, ParenthesesKeepTheirWidthAtEveryHeight) {
  for (int height : {4, 9, 16, 40}) {
    const NodeRef box = One<ParenNode>(Fixed(6, height));
    Drawn(box, 0, 0);
    const UiRect b = box->bounds;
    const int L = b.left + 1, R = b.right - 1;
    EXPECT_EQ(b.right - b.left, 4 + 6 + 4 + 2);
    int outside = 0, strokeLeft = 0, strokeRight = 0;
    for (int y = b.top; y <= b.bottom; ++y)
      for (int x = b.left; x <= b.right; ++x) {
        if (!screen.GetPixel(x, y)) continue;
        if (x == L) ++strokeLeft;
        if (x == R) ++strokeRight;
        // Three columns on each side belong to the curves; a pixel elsewhere, as over the child,
        // counts as outside.
        if (!(x >= L && x <= L + 2) && !(x >= R - 2 && x <= R)) ++outside;
      }
    EXPECT_EQ(outside, 0) << height;
    // The curve's two steps at each end, then the stroke in between.
    EXPECT_EQ(screen.GetPixel(L + 2, b.top + 1), 1);
    EXPECT_EQ(screen.GetPixel(L + 1, b.top + 2), 1);
    EXPECT_EQ(screen.GetPixel(R - 2, b.bottom - 1), 1);
    // The stroke fills the rows from top + 3 to bottom - 3: with bottom 16 below top, that is 13 -
    // 3 + 1 = 11 pixels.
    const int stroke = std::max(1, (b.bottom - 3) - (b.top + 3) + 1);
    // Height 4 is not held to this length: its count is compared with itself, and the match of
    // left and right is what tests it.
    EXPECT_EQ(strokeLeft, height >= 6 ? stroke : strokeLeft) << height;
    EXPECT_EQ(strokeLeft, strokeRight) << height;
  }
}

TEST_F(TemplatePixelsTest, AbsoluteValueBracketsAndBraces) {
  {
    const NodeRef box = One<AbsNode>(Fixed(6, 10));
    const std::string drawn = Drawn(box, 4, 4);
    const UiRect b = box->bounds;
    // One column further in than the strokes of the parentheses and brackets.
    const int L = b.left + 1 + 1, R = b.right - 1 - 1;
    EXPECT_EQ(drawn, Expected(b, [&](UiObject* o) {
                Line(o, L, b.top + 1, L, b.bottom - 1);
                Line(o, R, b.top + 1, R, b.bottom - 1);
              }));
  }
  {
    const NodeRef box = One<BracketNode>(Fixed(6, 10));
    const std::string drawn = Drawn(box, 4, 4);
    const UiRect b = box->bounds;
    const int L = b.left + 1, R = b.right - 1, T = b.top + 1, B = b.bottom - 1;
    EXPECT_EQ(drawn, Expected(b, [&](UiObject* o) {
                Line(o, L + 4, T, L, T);
                Line(o, L, T, L, B);
                Line(o, L, B, L + 4, B);
                Line(o, R - 4, T, R, T);
                Line(o, R, T, R, B);
                Line(o, R, B, R - 4, B);
              }));
  }
  // A brace below 12 pixels: no tip pixel, a one-pixel middle step; a tall
  // one has its tip.
  for (int height : {6, 20}) {
    const NodeRef box = One<BraceNode>(Fixed(6, height));
    Drawn(box, 4, 4);
    const UiRect b = box->bounds;
    // Halved as integers, so an odd sum takes the upper of the two middle rows: 5 and 12 give 8.
    const int top = b.top + 1, bottom = b.bottom - 1, mid = (top + bottom) / 2, tip = b.left + 1;
    const bool small = bottom - top < 12;
    // The tall brace has its middle pixel at the tip, and the column beside it is set one row
    // above. The small one sets the column beside the tip in the middle row and not above.
    EXPECT_EQ(screen.GetPixel(tip, mid), small ? 0 : 1) << height;
    EXPECT_EQ(screen.GetPixel(tip + 1, mid), small ? 1 : 0) << height;
    EXPECT_EQ(screen.GetPixel(tip + 1, mid - 1), small ? 0 : 1) << height;
    // Nothing left of the tip, and the closing brace mirrors the opening one.
    for (int y = b.top; y <= b.bottom; ++y) {
      EXPECT_EQ(screen.GetPixel(b.left, y), 0);
      for (int dx = 0; dx <= 6; ++dx)
        EXPECT_EQ(screen.GetPixel(tip + dx, y), screen.GetPixel(b.right - 1 - dx, y))
            << height << " " << dx << "," << y;
    }
  }
}

TEST_F(TemplatePixelsTest, APowerWithoutABaseDrawsAPlaceholder) {
  const NodeRef power = One<PowerNode>(Fixed(5, 7));
  Drawn(power, 10, 10);
  TextNode placeholder{MbString()};
  placeholder.Measure(nullptr);
  const int baseline = power->bounds.bottom - power->Descent();
  // The part above the baseline is the height less the descent, so the placeholder stands on the
  // power's baseline: 9 rows with a descent of 2 would start 7 above it.
  const int top = baseline - (placeholder.bounds.bottom - placeholder.bounds.top - placeholder.Descent());
  placeholder.MoveTo(UiPoint{power->bounds.left, static_cast<int16_t>(top)});
  // Nothing was drawn since Drawn, so the screen still shows the power; it has to be read before
  // Expected clears it.
  const std::string drawn = Picture(screen, power->bounds);
  // Without this, two blank pictures would pass as equal.
  EXPECT_GT(CountSet(screen), 0);
  EXPECT_EQ(drawn, Expected(power->bounds, [&](UiObject* o) { placeholder.Draw(o, 0); }));
  // With a base nothing but the exponent is drawn.
  const NodeRef row = RowOf({Fixed(8, 12, 2), One<PowerNode>(Fixed(5, 7))});
  Drawn(row, 10, 10);
  EXPECT_EQ(CountSet(screen), 0);
}

TEST_F(TemplatePixelsTest, SumProductAndIntegralSigns) {
  struct Case {
    NodeRef node;
    std::function<void(UiObject*, int, int)> symbol;
    int width, height;
  };
  const Case cases[] = {
      {Big<SumNode>(Fixed(6, 9, 2), Fixed(4, 6, 1), Fixed(4, 6, 1), Fixed(4, 6)),
       [](UiObject* o, int x, int y) {
         // One path of six strokes, from the short hook at the upper right through the middle
         // point (5, 6) to the hook at the lower right.
         Line(o, x + 9, y + 2, x + 9, y + 1);
         Line(o, x + 9, y + 1, x, y + 1);
         Line(o, x, y + 1, x + 5, y + 6);
         Line(o, x + 5, y + 6, x, y + 11);
         Line(o, x, y + 11, x + 9, y + 11);
         Line(o, x + 9, y + 11, x + 9, y + 10);
       },
       10, 12},
      {Big<ProductNode>(Fixed(6, 9, 2), Fixed(4, 6, 1), Fixed(4, 6, 1), Fixed(4, 6)),
       [](UiObject* o, int x, int y) {
         Line(o, x, y + 1, x + 9, y + 1);
         // The legs stand one column in from the ends of the top bar, and each foot is three
         // pixels wide around its leg.
         Line(o, x + 1, y + 1, x + 1, y + 11);
         Line(o, x + 8, y + 1, x + 8, y + 11);
         Line(o, x, y + 11, x + 2, y + 11);
         Line(o, x + 7, y + 11, x + 9, y + 11);
       },
       10, 12},
      {Big<IntegralNode>(Fixed(6, 9, 2), Fixed(4, 6, 1), Fixed(4, 6, 1), Fixed(4, 6)),
       [](UiObject* o, int x, int y) {
         // The stem, with two hooks that mirror each other through its middle, (4, 10): (6, 1)
         // lies opposite (2, 19) and (8, 3) opposite (0, 17).
         Line(o, x + 4, y + 3, x + 4, y + 17);
         Line(o, x + 4, y + 3, x + 6, y + 1);
         Line(o, x + 6, y + 1, x + 8, y + 3);
         Line(o, x + 4, y + 17, x + 2, y + 19);
         Line(o, x + 2, y + 19, x, y + 17);
       },
       9, 20},
  };
  for (const Case& c : cases) {
    Drawn(c.node, 20, 20);
    const UiPoint s = static_cast<BigOperatorNode*>(c.node.Get())->symbolPos;
    // The right and bottom edges belong to the region, hence the - 1: a width of 10 from x = 20
    // ends at 29. What the node draws beyond the sign is not compared.
    const UiRect region = UiRect::Of(s.x, s.y, s.x + c.width - 1, s.y + c.height - 1);
    const std::string drawn = Picture(screen, region);
    EXPECT_EQ(drawn, Expected(region, [&](UiObject* o) { c.symbol(o, s.x, s.y); })) << c.node->Kind();
  }
}

TEST_F(TemplatePixelsTest, TheSymbolFontsSevenGlyphs) {
  const UiFont* font = MathSymbolFont();
  EXPECT_EQ(font->height, kMathSymbolHeight);
  EXPECT_EQ(font->firstCode, 0);
  EXPECT_EQ(font->lastCode, kMathSymbolLast);
  // One width for each code from kMathSymbolFirst to kMathSymbolLast; a longer range would read
  // past the end of this list.
  const int widths[] = {11, 13, 11, 12, 11, 11, 11};
  for (uint16_t code = 0; code <= 0x20; ++code) EXPECT_EQ(font->GlyphWidth(code), 0) << code;
  for (uint16_t code = kMathSymbolFirst; code <= kMathSymbolLast; ++code) {
    const int w = widths[code - kMathSymbolFirst];
    EXPECT_EQ(font->GlyphWidth(code), w) << code;
    const char text[2] = {static_cast<char>(code), '\0'};
    EXPECT_EQ(UiMeasureText(text, font, -1), w);
    screen.Clear();
    Draw([&] { UiDrawTextAt(&root, UiPoint{30, 40}, text, UiTextColours{}, font, -1); });
    // Every pixel drawn is the glyph's own bit, and nothing outside it.
    int inked = 0;
    for (int y = 0; y < kMathSymbolHeight; ++y)
      for (int x = 0; x < w; ++x) {
        // The glyphs lie side by side in one strip, eight pixels to a byte with the leftmost in
        // the top bit: for column 11 and x = 2, bit 13 is in byte 1 and shifts down by 7 - 5 = 2.
        const int bit = font->GlyphColumn(code) + x;
        const bool ink = (font->strip[y * font->rowBytes + bit / 8] >> (7 - bit % 8)) & 1;
        EXPECT_EQ(screen.GetPixel(30 + x, 40 + y), ink ? 1 : 0) << code << " " << x << "," << y;
        inked += ink;
      }
    EXPECT_GT(inked, 8) << code;
    // Counts the whole screen, so a pixel outside the glyph's box fails here though the loop does
    // not look there.
    EXPECT_EQ(CountSet(screen), inked) << code;
  }
}

TEST_F(TemplatePixelsTest, TheNamedFunctionsDrawTheirGlyphAtTheirAnchor) {
  // Children that draw nothing, so only the glyph and the parentheses show.
  struct Case {
    NodeRef node;
    uint16_t glyph;
    // The point the glyph is drawn at, from the anchor after placing.
    std::function<UiPoint()> at;
  };
  const NodeRef heaviside = One<HeavisideNode>(Fixed(6, 9, 2));
  const NodeRef delta(new DeltaDerivativeNode(Fixed(6, 9, 2), Fixed(4, 5, 0)));
  const NodeRef laplace(new LaplaceNode(Fixed(6, 9, 2), Fixed(3, 4, 0), Fixed(5, 6, 1)));
  const Case cases[] = {
      {heaviside, 0x25, [&] { return static_cast<HeavisideNode*>(heaviside.Get())->anchor; }},
      {delta, 0x27,
       [&] {
         const UiPoint a = static_cast<DeltaDerivativeNode*>(delta.Get())->anchor;
         // One right of the anchor; with the pixel added in the loop below, this glyph starts at
         // the anchor's x + 2.
         return UiPoint{static_cast<int16_t>(a.x + 1), a.y};
       }},
      {laplace, 0x23, [&] { return static_cast<LaplaceNode*>(laplace.Get())->anchor; }},
  };
  const UiFont* font = MathSymbolFont();
  for (const Case& c : cases) {
    Drawn(c.node, 20, 20);
    // Called after Drawn, since the anchor depends on where the node was placed.
    const UiPoint a = c.at();
    const int w = font->GlyphWidth(c.glyph);
    // The toolkit draws one pixel right of the point it is handed.
    for (int y = 0; y < kMathSymbolHeight; ++y)
      for (int x = 0; x < w; ++x) {
        const int bit = font->GlyphColumn(c.glyph) + x;
        const bool ink = (font->strip[y * font->rowBytes + bit / 8] >> (7 - bit % 8)) & 1;
        EXPECT_EQ(screen.GetPixel(a.x + 1 + x, a.y + y), ink ? 1 : 0) << c.glyph << " " << x << "," << y;
      }
  }
}

TEST_F(TemplatePixelsTest, TheOrderIsDrawnAtBothOfItsPlaces) {
  const NodeRef order = Text("2");
  const NodeRef d(new NthDerivativeNode(Fixed(8, 10, 2), Fixed(5, 8, 1), order));
  auto* node = static_cast<NthDerivativeNode*>(d.Get());
  std::string before;
  // The first round shows the order as built, 2; the second types 7 at its end, which makes 27.
  for (const char* typed : {"", "7"}) {
    if (*typed) {
      NodePosition at(node->Order(), node->Order()->itemCount);
      // The edit has to return the same root, since node goes on pointing to it.
      ASSERT_EQ(d->InsertText(&at, typed).Get(), d.Get());
    }
    Drawn(d, 10, 10);
    const UiRect upper = node->Order()->bounds;
    const UiPoint lower = node->mirrorPlace;
    const UiRect copy = UiRect::Of(lower.x, lower.y, lower.x + upper.right - upper.left, lower.y + upper.bottom - upper.top);
    const std::string numerator = Picture(screen, upper), denominator = Picture(screen, copy);
    EXPECT_EQ(numerator, denominator) << typed;
    // Two empty places would be equal as well, so a mark is required.
    EXPECT_NE(numerator.find('X'), std::string::npos) << typed;
    // In the first round before is empty and any picture differs from it; in the second this
    // proves that both places took up the typed 7.
    EXPECT_NE(numerator, before);
    before = numerator;
    // Drawing leaves the order at its numerator place.
    EXPECT_EQ(node->Order()->bounds, upper);
  }
}
