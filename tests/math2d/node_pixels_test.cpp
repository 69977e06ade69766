// Drawing math nodes on the memory-bitmap screen, checked pixel by pixel:
// empty slots, the place of a text's glyphs, a box around its slot, and the
// deepest tree the stored form allows drawn whole.
#include <gtest/gtest.h>

#include <string>

#include "node_test_util.h"
#include "ui/screen_test_util.h"

namespace {
inline namespace TLX_UNITY_ID {

using namespace nodetest;

// The ASCII picture of a rectangle's outline inside region.
std::string OutlinePicture(const UiRect& region, const UiRect& outline) {
  std::string out;
  for (int y = region.top; y <= region.bottom; ++y) {
    for (int x = region.left; x <= region.right; ++x) {
      // An edge test alone would draw the four sides on across the whole region; requiring the
      // point to be inside cuts them off at the corners.
      const bool inside = outline.ContainsPoint(x, y);
      const bool edge = x == outline.left || x == outline.right || y == outline.top || y == outline.bottom;
      out += inside && edge ? 'X' : '.';
    }
    out += '\n';
  }
  return out;
}

}  // namespace TLX_UNITY_ID
}  // namespace

class NodePixelsTest : public ScreenTest {
 protected:
  // Lays the node out with its top-left corner at (x, y) and draws it.
  void Place(const NodeRef& node, int x, int y) {
    // Measuring comes first because it settles the sizes that the move then places and the drawing
    // reads.
    node->Measure(&root);
    node->MoveTo(UiPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)});
    Draw([&] { node->Draw(&root, 0); });
  }
};

TEST_F(NodePixelsTest, AnEmptySlotDrawsItsPlaceholderOutline) {
  const NodeRef slot = Text("");
  Place(slot, 10, 10);
  const UiRect b = slot->bounds;
  // One pixel of margin on each side makes the comparison catch drawing that spills over the
  // slot's bounds.
  const UiRect region = UiRect::Of(b.left - 1, b.top - 1, b.right + 1, b.bottom + 1);
  EXPECT_EQ(Picture(screen, region),
            OutlinePicture(region, UiRect::Of(b.left + 1, b.top + 2, b.right - 1, b.bottom - 2)));
  // The outline is inset by 1 at the sides and 2 at top and bottom. With bounds from 10 to 20 both
  // ways that makes 9 columns and 7 rows.
  const int w = b.right - b.left - 1, h = b.bottom - b.top - 3;
  // The four corners belong to two sides each, hence the minus 4: 9 by 7 gives 28. Counting the
  // whole screen also rules out pixels outside the region.
  EXPECT_EQ(CountSet(screen), 2 * w + 2 * h - 4);
}

TEST_F(NodePixelsTest, EmptyStylesOneAndTwoDrawNothing) {
  for (uint8_t style : {TextNode::kEmptyBlank, TextNode::kEmptyNone}) {
    // Both styles use the same screen, so pixels left by the first would be blamed on the second.
    screen.Clear();
    Place(NodeRef(new TextNode(MbString(), style)), 10, 10);
    // The cast prints the style as a number; a uint8_t would be streamed as a character.
    EXPECT_EQ(CountSet(screen), 0) << int(style);
  }
}

TEST_F(NodePixelsTest, ATextsGlyphsStartOneRightOfItsLeftAndOneBelowItsTop) {
  const NodeRef t = Text("ab");
  Place(t, 10, 20);
  const UiRect region = UiRect::Of(8, 18, 40, 40);
  const std::string drawn = Picture(screen, region);
  // Two blank pictures would compare equal, so something must have been drawn before the
  // comparison means anything.
  ASSERT_GT(CountSet(screen), 0);
  screen.Clear();
  // The reference is the bare text drawn at (11, 21), one pixel right of and below the node's
  // corner at (10, 20).
  Draw([&] { UiDrawTextAt(&root, UiPoint{11, 21}, "ab", UiTextColours{}, UiGetFont(TextNode::kFontId), -1); });
  EXPECT_EQ(drawn, Picture(screen, region));
  // Nothing left of or above the glyphs' box.
  for (int y = 18; y <= 40; ++y) EXPECT_EQ(screen.GetPixel(10, y), 0) << y;
  for (int x = 8; x <= 40; ++x) EXPECT_EQ(screen.GetPixel(x, 20), 0) << x;
}

TEST_F(NodePixelsTest, ABoxDrawsItsSidesAroundItsSlot) {
  const NodeRef slot = Text("");
  const NodeRef box = Box(slot);
  Place(box, 0, 0);
  const UiRect b = box->bounds;
  const UiRect s = slot->bounds;
  EXPECT_EQ(s.left, b.left + 1 + TestBox::kInset);
  EXPECT_EQ(s.top, b.top + 1);
  for (int y = b.top; y <= b.bottom; ++y) {
    // The sides stop one pixel short of the box's top and bottom, so the outermost rows must be
    // blank in both columns.
    const bool side = y >= b.top + 1 && y <= b.bottom - 1;
    EXPECT_EQ(screen.GetPixel(b.left + 1, y), side ? 1 : 0) << y;
    EXPECT_EQ(screen.GetPixel(b.right - 1, y), side ? 1 : 0) << y;
  }
  // The slot's placeholder inside.
  EXPECT_EQ(screen.GetPixel(s.left + 1, s.top + 2), 1);
  EXPECT_EQ(screen.GetPixel(s.left, s.top + 2), 0);
}

TEST_F(NodePixelsTest, ARowDrawsFromTheChildHoldingTheItem) {
  const NodeRef row = RowOf({Text("ab"), Box("c")});
  row->Measure(&root);
  row->MoveTo(UiPoint{0, 0});
  // The two letters are items 0 and 1, which makes the box item 2.
  Draw([&] { row->Draw(&root, 2); });  // the box alone
  const MathNode* text = AsRow(row)->ChildAt(0);
  int textPixels = 0;
  for (int y = text->bounds.top; y <= text->bounds.bottom; ++y)
    for (int x = text->bounds.left; x < text->bounds.right; ++x) textPixels += screen.GetPixel(x, y);
  EXPECT_EQ(textPixels, 0);
  // Without this, a call that drew nothing at all would pass as well.
  EXPECT_GT(CountSet(screen), 0);
}

TEST_F(NodePixelsTest, TheDeepestStorableTreeIsMeasuredDrawnWrittenClonedAndSaved) {
  TestBoxReader reader;
  NodeRef tree = Text("z");
  // The text is a record too, so the loop adds one box fewer than the limit, and the node count
  // below comes to exactly kMaxNodeRecordDepth.
  for (int i = 1; i < kMaxNodeRecordDepth; ++i) tree = Box(tree);
  Place(tree, 0, 0);
  EXPECT_GT(CountSet(screen), 0);
  // Each box adds two characters to the text, and the innermost "z" adds the last one.
  EXPECT_EQ(Linear(tree).size(), 2u * (kMaxNodeRecordDepth - 1) + 1);
  const NodeRef copy(tree->Clone());
  const auto bytes = SaveBytes(copy.Get());
  int32_t error = -1;
  const NodeRef back = LoadBytes(bytes, &error);
  EXPECT_EQ(error, 0);
  ASSERT_NE(back.Raw(), nullptr);
  // Saving the loaded tree again must give identical bytes, so nothing is lost or reordered on the
  // way.
  EXPECT_EQ(SaveBytes(back.Get()), bytes);
  NodeCounts counts;
  back->CountNodes(&counts);
  EXPECT_EQ(counts.nodeCount, kMaxNodeRecordDepth);
  // One box more is beyond the budget.
  EXPECT_EQ(LoadBytes(SaveBytes(Box(tree).Get()), &error).Raw(), nullptr);
  EXPECT_EQ(error, kStreamErrGeneral);
}
