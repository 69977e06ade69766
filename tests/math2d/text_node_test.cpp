// Text runs: construction, measures, hit tests, editing in place, splitting
// around a box, line ends and fonts.
#include <gtest/gtest.h>

#include <string>

#include "node_test_util.h"
#include "ui/ui_font.h"

namespace {
inline namespace TLX_UNITY_ID {

using namespace nodetest;

// The placeholder makes a node of the wrong kind fail the comparison with a readable message
// instead of a null access.
std::string TextOf(const NodeRef& n) { return AsText(n) ? AsText(n)->Text().Text() : "<not a text>"; }

// Expected widths come from the font itself, so the tests hold no pixel counts that a different
// font would break.
int Width(const char* text, int font = TextNode::kFontId) {
  return MathNode::MeasureText(text, -1, UiGetFont(font)).x;
}

}  // namespace TLX_UNITY_ID
}  // namespace

// A tab after the lead byte EC is the second half of a two-byte character and must stay. Items
// count characters, so three bytes give 2. The literals are split because \x09b would be read as
// one longer escape.
TEST(TextNodeTest, TabsBecomeSpacesExceptSecondBytes) {
  EXPECT_EQ(TextOf(Text("a\tb")), "a b");
  EXPECT_EQ(TextOf(Text("\xEC\x09" "b")), "\xEC\x09" "b");
  EXPECT_EQ(Text("\xEC\x09" "b")->itemCount, 2);
  // A lead byte just before the end stands alone and is stepped safely.
  const NodeRef lone = Text("ab\xEC");
  EXPECT_EQ(lone->itemCount, 3);
  EXPECT_EQ(Linear(lone->CopyRange(ItemRange::Of(2, 3))), "\xEC");
  EXPECT_EQ(AsText(lone)->LastChar(), 0xEC);
}

// With the mark set, the final character still counts as an item and is still written, but it adds
// no width to the bounds; FullWidth adds it back.
TEST(TextNodeTest, TheTrailingMarkHidesTheLastCharacterFromMeasureOnly) {
  const NodeRef t(new TextNode(MbString("ab\r"), 0, true));
  t->Measure(nullptr);
  EXPECT_EQ(t->itemCount, 3);
  EXPECT_EQ(AsText(t)->VisibleCount(), 2);
  EXPECT_EQ(t->bounds.right - t->bounds.left, Width("ab"));
  EXPECT_EQ(Linear(t), "ab\r");
  EXPECT_EQ(AsText(t)->FullWidth(), Width("ab") + Width("\r"));
}

// Both placeholder styles take the width of one character and its height plus 1. Without a
// placeholder the width is 0 and only that extra 1 remains of the height.
TEST(TextNodeTest, EmptyStylesMeasureACellOrNothing) {
  const UiPoint d = MathNode::CharSize(-1, UiGetFont(TextNode::kFontId));
  for (uint8_t style : {TextNode::kEmptyBox, TextNode::kEmptyBlank}) {
    const NodeRef t(new TextNode(MbString(), style));
    t->Measure(nullptr);
    EXPECT_EQ(t->bounds.right - t->bounds.left, d.x);
    EXPECT_EQ(t->bounds.bottom - t->bounds.top, d.y + 1);
  }
  const NodeRef none(new TextNode(MbString(), TextNode::kEmptyNone));
  none->Measure(nullptr);
  EXPECT_EQ(none->bounds.right - none->bounds.left, 0);
  EXPECT_EQ(none->bounds.bottom - none->bounds.top, 1);
}

TEST(TextNodeTest, PointsFindTheNearestBoundary) {
  const NodeRef t = Text("ab");
  t->Measure(nullptr);
  t->MoveTo(UiPoint{10, 20});
  const int a = Width("a");
  const int16_t y = 22;
  // The half width is rounded down and its last pixel still belongs to the left boundary: if the
  // letter were 7 wide, x = 13 would give 0 and x = 14 would give 1.
  EXPECT_EQ(t->IndexAtPoint(UiPoint{static_cast<int16_t>(10 + a / 2), y}), 0);
  EXPECT_EQ(t->IndexAtPoint(UiPoint{static_cast<int16_t>(10 + a / 2 + 1), y}), 1);
  EXPECT_EQ(t->IndexAtPoint(UiPoint{200, y}), 2);
  // Left of the text there is no character under the point, hence -1, whereas a point far to the
  // right is held to the last boundary by IndexAtPoint.
  EXPECT_EQ(t->IndexUnderPoint(UiPoint{5, y}), -1);
  EXPECT_EQ(t->IndexUnderPoint(UiPoint{static_cast<int16_t>(10 + a), y}), 1);
  EXPECT_EQ(t->IndexAfterPoint(UiPoint{10, y}), 1);
  EXPECT_EQ(t->PositionAtPoint(UiPoint{200, y}), NodePosition(t, 2));
  const int16_t x = static_cast<int16_t>(10 + a);
  EXPECT_EQ(t->CursorBox(1), (UiLine{UiPoint{x, 20}, UiPoint{x, t->bounds.bottom}}));
  // A node of no width answers -1, and the position it gives stays inside it.
  const NodeRef none(new TextNode(MbString(), TextNode::kEmptyNone));
  none->Measure(nullptr);
  EXPECT_EQ(none->IndexAtPoint(UiPoint{3, 3}), -1);
  EXPECT_EQ(none->PositionAtPoint(UiPoint{3, 3}).index, 0);
}

// The two refusals mean different things to a container: kNodeNotPossible says the cursor is here
// but cannot go further that way, kNodeNotHere says the position belongs to another node.
TEST(TextNodeTest, CursorStepsWithinTheText) {
  const NodeRef t = Text("ab");
  NodePosition p(t, 2);
  EXPECT_EQ(t->MoveCursor(&p, kMoveRight, true), kNodeNotPossible);
  EXPECT_EQ(p.index, 2);
  EXPECT_EQ(t->MoveCursor(&p, kMoveLeft, true), kNodeDone);
  EXPECT_EQ(p.index, 1);
  EXPECT_EQ(t->MoveCursor(&p, kMoveUp, true), kNodeNotPossible);
  NodePosition elsewhere(Text("q"), 0);
  EXPECT_EQ(t->MoveCursor(&elsewhere, kMoveLeft, true), kNodeNotHere);
}

TEST(TextNodeTest, CopyAndDeleteRanges) {
  const NodeRef t = Text("abc");
  const NodeRef none = t->CopyRange(ItemRange::Of(1, 1));
  EXPECT_NE(none.Get(), t.Get());
  EXPECT_EQ(none->itemCount, 0);
  EXPECT_EQ(Linear(t->CopyRange(ItemRange::Of(1, 3))), "bc");
  const NodeRef marked(new TextNode(MbString("ab\r"), 0, true));
  // The mark belongs to the last character, so a copy keeps it only when its range reaches the end
  // of the text.
  EXPECT_TRUE(AsText(marked->CopyRange(ItemRange::Of(1, 3)))->TrailingMark());
  EXPECT_FALSE(AsText(marked->CopyRange(ItemRange::Of(0, 2)))->TrailingMark());
  // Deleting works in place: even an emptied text stays the same node, so references to it remain
  // valid.
  const NodeRef same = t->DeleteRange(ItemRange::Of(0, 3));
  EXPECT_EQ(same.Get(), t.Get());
  EXPECT_EQ(t->itemCount, 0);
}

TEST(TextNodeTest, InsertionMergesTextsAndSplitsAroundABox) {
  NodeRef t = Text("abc");
  NodePosition cursor(t, 1);
  const NodeRef xy = Text("xy");
  // The result has to be assigned back, since an insertion may return another node. Here the text
  // grows in place of a split, and the cursor moves from 1 to 1 + 2 = 3.
  t = t->InsertNodeAt(&xy, 1, &cursor);
  EXPECT_EQ(TextOf(t), "axybc");
  EXPECT_EQ(cursor, NodePosition(t, 3));

  NodeRef u = Text("abc");
  const NodeRef box = Box("q");
  // The row holds the texts "a" and "bc" with the box between them. Its positions count items
  // across the children, so behind the box is 1 + 1 = 2.
  u = u->InsertNodeAt(&box, 1, &cursor);
  ASSERT_NE(AsRow(u), nullptr);
  EXPECT_EQ(AsRow(u)->ChildCount(), 3);
  EXPECT_EQ(AsRow(u)->ChildAt(1), box.Get());
  EXPECT_EQ(Linear(u), "a[q]bc");
  EXPECT_EQ(cursor, NodePosition(u, 2));

  // Another font does not merge; into an empty text the node comes alone.
  NodeRef v = Text("ab");
  const NodeRef alt = AltText("z");
  v = v->InsertNodeAt(&alt, 2, &cursor);
  EXPECT_EQ(AsRow(v)->ChildCount(), 2);
  EXPECT_EQ(cursor, NodePosition(v, 3));
  NodeRef empty = Text("");
  // No row is built around an empty text: the box itself comes back, and the cursor names the box.
  empty = empty->InsertNodeAt(&box, 0, &cursor);
  EXPECT_EQ(empty.Get(), box.Get());
  EXPECT_EQ(cursor, NodePosition(box, 1));
}

// A null reference leads to one empty node that is shared, so typing or changing a font must
// produce a new node. Altering the shared one would show up behind every other null reference.
TEST(TextNodeTest, TypingIntoTheSharedEmptyNodeLeavesItEmpty) {
  NodeRef root;  // null: the shared empty node
  NodePosition cursor(root, 0);
  root = root->InsertText(&cursor, "x");
  EXPECT_EQ(Linear(root), "x");
  EXPECT_NE(root.Get(), NodeRef::EmptyNode());
  EXPECT_EQ(NodeRef::EmptyNode()->itemCount, 0);
  EXPECT_EQ(Linear(NodeRef()), "");
  EXPECT_EQ(cursor, NodePosition(root, 1));

  const NodeRef alt = AsText(NodeRef(NodeRef::EmptyNode()))->SetFontOfSelection(nullptr, UiGetFont(26));
  EXPECT_TRUE(AsText(alt)->AltFont());
  EXPECT_FALSE(static_cast<TextNode*>(NodeRef::EmptyNode())->AltFont());
}

TEST(TextNodeTest, LineEndsBecomeSpacesAndEndsAreTrimmed) {
  struct Case {
    const char* text;
    int flags;
    const char* expected;
  };
  // Flag 1 drops line ends at the start, flag 2 drops them at the end, and those that remain turn
  // into spaces. In "a \r\r" with flag 2 both line ends go but the real space stays, and in
  // "\rb\r" with flag 1 the last one becomes a space.
  const Case cases[] = {
      {"\r\rab", 1, "ab"},      {"\r\rab", 0, "  ab"}, {"a\r", 2, "a"},       {"a\r", 0, "a "},
      {"a\rb", 3, "a b"},       {"\r", 3, ""},         {"a \r\r", 2, "a "},   {"\rb\r", 1, "b "},
  };
  for (const Case& c : cases) {
    const NodeRef t = Text(c.text);
    AsText(t)->ConvertText(nullptr, c.flags);
    EXPECT_EQ(TextOf(t), c.expected) << c.text << " " << c.flags;
    EXPECT_EQ(t->itemCount, static_cast<int16_t>(std::string(c.expected).size()));
  }
  // A position in the text follows the leading characters that went.
  const NodeRef t = Text("\r\rabc");
  NodePosition p(t, 4);
  AsText(t)->ConvertText(&p, 1);
  // Two leading characters were removed, so position 4 becomes 4 - 2 = 2 and still stands before
  // the same letter.
  EXPECT_EQ(p.index, 2);
  const NodeRef marked(new TextNode(MbString("a\r"), 0, true));
  AsText(marked)->ConvertAll(nullptr);
  EXPECT_EQ(TextOf(marked), "a");
  // The mark has to go together with the line end, or it would hide the letter that is now last.
  EXPECT_FALSE(AsText(marked)->TrailingMark());
}

TEST(TextNodeTest, FontOfASelectionSplitsTheText) {
  const NodeRef t = Text("abcd");
  NodeSelection sel(t, 1, 3);
  // The range 1 to 3 splits the text into "a", "bc" and "d", with the new font on the middle piece
  // alone. The selection is rewritten to name the row, as its old node no longer stands for the
  // whole text.
  const NodeRef result = AsText(t)->SetFontOfSelection(&sel, UiGetFont(TextNode::kAltFontId));
  ASSERT_NE(AsRow(result), nullptr);
  EXPECT_EQ(AsRow(result)->ChildCount(), 3);
  EXPECT_TRUE(static_cast<TextNode*>(AsRow(result)->ChildAt(1))->AltFont());
  EXPECT_EQ(sel, NodeSelection(result, 1, 3));
  const UiFont* font = nullptr;
  EXPECT_TRUE(AsText(t)->FontAt(NodePosition(t, 0), &font));
  EXPECT_EQ(font, UiGetFont(TextNode::kFontId));
  // The whole text changes in place; the same font changes nothing.
  const NodeRef whole = Text("ab");
  // A null selection means the whole text, which needs no split, so the same node is returned.
  EXPECT_EQ(AsText(whole)->SetFontOfSelection(nullptr, UiGetFont(TextNode::kAltFontId)).Get(), whole.Get());
  EXPECT_TRUE(AsText(whole)->AltFont());
  EXPECT_EQ(AsText(whole)->SetFontOfSelection(nullptr, UiGetFont(TextNode::kAltFontId)).Get(), whole.Get());
}
