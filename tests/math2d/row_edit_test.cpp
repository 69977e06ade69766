// Row editing: deleting ranges and selections, copying with shared boxes,
// cursor movement into and over boxes, selections between two positions,
// text with line ends inside a box, and the row's text-level answers.
#include <gtest/gtest.h>

#include <string>

#include "node_test_util.h"
#include "ui/ui_font.h"

namespace {
inline namespace TLX_UNITY_ID {

using namespace nodetest;

// The place a position stands for as an index of the root row: positions
// naming a child of the row or the row itself are the same place.
int RowIndex(const NodeRef& root, const NodePosition& p) {
  RowNode* row = AsRow(root);
  if (!row || p.Names(row)) return p.index;
  for (int i = 0; i < row->ChildCount(); ++i)
    if (p.Names(row->ChildAt(i))) return row->SumItems(&row->Children(), i) + p.index;
  return -1;
}

// Measures and places a tree at (0, 0), as the edit controls do after a change.
void Layout(const NodeRef& root) {
  root->Measure(nullptr);
  root->MoveTo(UiPoint{0, 0});
}

}  // namespace TLX_UNITY_ID
}  // namespace

TEST(RowEditTest, DeletingRangesKeepsWhatIsLeftNormalised) {
  struct Case {
    const char* what;
    NodeRef row;
    ItemRange range;
    const char* text;
    int kind;
  };
  const Case cases[] = {
      {"everything", RowOf({Text("ab"), Box("c"), AltText("d")}), ItemRange::Of(0, 4), "", kNodeKindText},
      {"a box between texts of one font", RowOf({Text("abcd"), Box("x"), Text("ef")}), ItemRange::Of(2, 5), "abef",
       kNodeKindText},
      {"texts of two fonts stay apart", RowOf({Text("abcd"), Box("x"), AltText("ef")}), ItemRange::Of(2, 5), "abef",
       kNodeKindRow},
      {"inside one text", RowOf({Text("abcd"), Box("x")}), ItemRange::Of(1, 3), "ad[x]", kNodeKindRow},
      {"the box alone", RowOf({Text("ab"), Box("x")}), ItemRange::Of(2, 3), "ab", kNodeKindText},
      {"an empty range", RowOf({Text("ab"), Box("x")}), ItemRange::Of(2, 2), "ab[x]", kNodeKindRow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const NodeRef result = c.row->DeleteRange(c.range);
    EXPECT_EQ(Linear(result), c.text);
    EXPECT_EQ(result->Kind(), c.kind);
  }
}

TEST(RowEditTest, EmptyingOneOfTwoChildrenLeavesTheOther) {
  const NodeRef first = Text("ab"), box = Box("x");
  const NodeRef row = RowOf({first, box});
  NodePosition cursor;
  NodeSelection sel(first, 0, 2);
  NodeRef result = row->DeleteSelection(&sel, &cursor);
  EXPECT_EQ(result.Get(), box.Get());
  EXPECT_EQ(cursor, NodePosition(box, 0));

  const NodeRef last = AltText("cd"), box2 = Box("y");
  const NodeRef row2 = RowOf({box2, last});
  sel = NodeSelection(last, 0, 2);
  result = row2->DeleteSelection(&sel, &cursor);
  EXPECT_EQ(result.Get(), box2.Get());
  EXPECT_EQ(cursor, NodePosition(box2, 1));

  // In a longer row the emptied child goes and the cursor stands where it was.
  const NodeRef middle = AltText("m");
  const NodeRef row3 = RowOf({Box("p"), middle, Box("q")});
  sel = NodeSelection(middle, 0, 1);
  result = row3->DeleteSelection(&sel, &cursor);
  EXPECT_EQ(Linear(result), "[p][q]");
  EXPECT_EQ(cursor, NodePosition(result, 1));

  // A selection on the row itself deletes its range; the cursor is at its start.
  const NodeRef row4 = RowOf({Text("ab"), Box("x"), AltText("cd")});
  sel = NodeSelection(row4, 1, 3);
  result = row4->DeleteSelection(&sel, &cursor);
  EXPECT_EQ(Linear(result), "acd");
  EXPECT_EQ(cursor, NodePosition(result, 1));
}

TEST(RowEditTest, CopyingSharesWholeBoxesAndCopiesPartialTexts) {
  const NodeRef text = Text("abc"), box = Box("x");
  const NodeRef row = RowOf({text, box, AltText("de")});
  const int before = box->refCount;
  const NodeRef copy = row->CopyRange(ItemRange::Of(1, 4));
  ASSERT_NE(AsRow(copy), nullptr);
  EXPECT_EQ(box->refCount, before + 1);
  EXPECT_EQ(AsRow(copy)->ChildAt(1), box.Get());
  EXPECT_NE(AsRow(copy)->ChildAt(0), text.Get());
  EXPECT_EQ(Linear(copy), "bc[x]");
  EXPECT_EQ(Linear(text), "abc");
  // An empty range copies the empty range of the child there; one box alone is the box.
  EXPECT_EQ(row->CopyRange(ItemRange::Of(3, 3))->itemCount, 0);
  EXPECT_EQ(row->CopyRange(ItemRange::Of(3, 4)).Get(), box.Get());
}

TEST(RowEditTest, TheCursorEntersABoxOrStepsOverIt) {
  const NodeRef inner = Text("xy");
  const NodeRef row = RowOf({Text("ab"), Box(inner), AltText("cd")});
  NodePosition p(row, 2);
  EXPECT_EQ(row->MoveCursor(&p, kMoveRight, true), kNodeDone);
  EXPECT_EQ(p, NodePosition(inner, 0));
  // Out of the slot at its end, to just after the box.
  p = NodePosition(inner, 2);
  EXPECT_EQ(row->MoveCursor(&p, kMoveRight, true), kNodeDone);
  EXPECT_EQ(p, NodePosition(row, 3));
  p = NodePosition(row, 2);
  EXPECT_EQ(row->MoveCursor(&p, kMoveRight, false), kNodeDone);
  EXPECT_EQ(p, NodePosition(row, 3));
  // From the right the box is entered at the slot's end.
  p = NodePosition(row, 3);
  EXPECT_EQ(row->MoveCursor(&p, kMoveLeft, true), kNodeDone);
  EXPECT_EQ(p, NodePosition(inner, 2));
  // Across the boundary of two texts one character moves.
  p = NodePosition(row, 1);
  EXPECT_EQ(row->MoveCursor(&p, kMoveLeft, true), kNodeDone);
  EXPECT_EQ(p, NodePosition(row, 0));
  EXPECT_EQ(row->MoveCursor(&p, kMoveLeft, true), kNodeNotPossible);
  EXPECT_EQ(p, NodePosition(row, 0));
  p = NodePosition(row, 5);
  EXPECT_EQ(row->MoveCursor(&p, kMoveRight, true), kNodeNotPossible);
  EXPECT_EQ(row->MoveCursor(&p, kMoveUp, false), kNodeNotPossible);
  NodePosition outside(Text("q"), 0);
  EXPECT_EQ(row->MoveCursor(&outside, kMoveLeft, true), kNodeNotHere);
}

TEST(RowEditTest, SelectionsGrowToTheRowThatHoldsBothEnds) {
  const NodeRef first = Text("ab"), inner = Text("xy"), last = AltText("cd");
  const NodeRef row = RowOf({first, Box(inner), last});
  struct Case {
    NodePosition anchor;
    NodePosition cursor;
    NodeSelection expected;
  };
  const Case cases[] = {
      {NodePosition(first, 1), NodePosition(last, 1), NodeSelection(row, 1, 4)},
      {NodePosition(inner, 1), NodePosition(last, 2), NodeSelection(row, 2, 5)},  // the box taken whole
      {NodePosition(inner, 0), NodePosition(inner, 2), NodeSelection(inner, 0, 2)},
      {NodePosition(last, 2), NodePosition(first, 0), NodeSelection(row, 0, 5)},
  };
  for (const Case& c : cases) {
    NodePosition a = c.anchor, b = c.cursor;
    NodeSelection out;
    row->SelectionBetween(&a, &b, &out);
    EXPECT_EQ(out, c.expected) << out.start << ".." << out.end;
  }
}

TEST(RowEditTest, ALineEndTypedInASlotGoesBesideTheBox) {
  for (int index : {1, 2}) {
    SCOPED_TRACE(index);
    const NodeRef inner = Text("xy");
    const NodeRef box = Box(inner);
    NodeRef root = RowOf({Text("ab"), box});
    Layout(root);
    const int centre = (box->bounds.left + box->bounds.right) / 2;
    const int caret = inner->CursorPoint(static_cast<int16_t>(index)).x;
    NodePosition cursor(inner, static_cast<int16_t>(index));
    root = root->InsertText(&cursor, "q\r");
    if (centre >= caret) {
      EXPECT_EQ(Linear(root), "abq\r[xy]");
      EXPECT_EQ(RowIndex(root, cursor), 4);
    } else {
      EXPECT_EQ(Linear(root), "ab[xy]q\r");
      EXPECT_EQ(RowIndex(root, cursor), 5);
    }
    EXPECT_EQ(Linear(inner), "xy");
  }
}

TEST(RowEditTest, TypingAndInsertingFollowTheCursor) {
  NodeRef root = RowOf({Text("ab"), Box("x"), AltText("cd")});
  NodePosition cursor(root, 2);
  root = root->InsertText(&cursor, "z");
  EXPECT_EQ(Linear(root), "abz[x]cd");
  EXPECT_EQ(cursor, NodePosition(root, 3));
  const NodeRef box = Box("y");
  cursor = NodePosition(root, 6);
  root = root->InsertNode(&cursor, &box);
  EXPECT_EQ(Linear(root), "abz[x]cd[y]");
  EXPECT_EQ(cursor, NodePosition(root, 7));
  // A position outside the tree changes nothing.
  const std::string before = Linear(root);
  NodePosition stale(Text("q"), 0);
  EXPECT_EQ(root->InsertText(&stale, "w").Get(), root.Get());
  EXPECT_EQ(root->InsertNode(&stale, &box).Get(), root.Get());
  EXPECT_EQ(Linear(root), before);
  int status = -1;
  EXPECT_EQ(root->DeleteEmptySlot(&stale, kMoveLeft, &cursor, &status).Get(), root.Get());
  EXPECT_EQ(status, kNodeNotHere);
}

TEST(RowEditTest, TextRangesAndTheRowsTextLevelAnswers) {
  const NodeRef row = RowOf({Text("ab"), Box("x"), AltText("cd")});
  RowNode* r = AsRow(row);
  EXPECT_TRUE(row->IsTextRange(0, 2));
  EXPECT_FALSE(row->IsTextRange(1, 4));
  EXPECT_TRUE(row->IsTextRange(3, 5));

  const UiFont* font = UiGetFont(3);
  EXPECT_TRUE(r->SelectionFont(NodeSelection(row, 0, 5), &font));
  EXPECT_EQ(font, nullptr);  // mixed
  EXPECT_TRUE(r->SelectionFont(NodeSelection(row, 3, 5), &font));
  EXPECT_EQ(font, UiGetFont(TextNode::kAltFontId));
  EXPECT_TRUE(r->FontAt(NodePosition(row, 1), &font));
  EXPECT_EQ(font, UiGetFont(TextNode::kFontId));
  EXPECT_FALSE(r->FontAt(NodePosition(Text("q"), 0), &font));
  EXPECT_TRUE(r->SelectionInText(NodeSelection(row, 0, 1)));
  EXPECT_FALSE(r->SelectionInText(NodeSelection(row, 2, 3)));
  EXPECT_TRUE(r->PositionAtTextLevel(NodePosition(r->ChildAt(0), 1)));
  EXPECT_FALSE(r->PositionAtTextLevel(NodePosition(r->ChildAt(1), 1)));
  EXPECT_EQ(r->LastChar(), 'd');

  // The font of a range over both texts.
  NodeSelection sel(row, 1, 4);
  const NodeRef result = r->ReplaceSelectionText(&sel, UiGetFont(TextNode::kAltFontId));
  EXPECT_EQ(Linear(result), "ab[x]cd");
  EXPECT_EQ(sel, NodeSelection(result, 1, 4));
  EXPECT_TRUE(AsRow(result)->SelectionFont(NodeSelection(result, 1, 2), &font));
  EXPECT_EQ(font, UiGetFont(TextNode::kAltFontId));
}

TEST(RowEditTest, LineEndsOfARowBecomeSpaces) {
  const NodeRef row = RowOf({Text("\rab\r"), Box("x"), Text("c\r")});
  // A row position follows the characters that went before it.
  NodePosition p(row, 6), q(row, 4);
  const NodeRef result = AsRow(row)->ConvertText(&p, 3);
  EXPECT_EQ(Linear(result), "ab [x]c");
  EXPECT_EQ(RowIndex(result, p), 5);
  const NodeRef again = RowOf({Text("\rab\r"), Box("x"), Text("c\r")});
  q = NodePosition(again, 4);
  AsRow(again)->ConvertText(&q, 3);
  EXPECT_EQ(RowIndex(again, q), 3);
  EXPECT_TRUE(AsRow(result)->SetTrailingMark(true));
  EXPECT_EQ(AsRow(result)->VisibleItemCount(), result->itemCount - 1);
}
