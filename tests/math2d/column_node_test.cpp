// Multi-line text: word wrapping, line moves, line ends, highlights over
// several lines, clearing lines, and the text-level dispatch by kind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "math2d/nodes/column_node.h"
#include "node_test_util.h"
#include "ui/ui_font.h"

namespace {
// Tests multi-line text as a column node whose children are its lines. Positions and ranges count
// items through all lines in a row, including the space or carriage return hidden at a line's end.
// Most tests build a text or a column, wrap or edit it, and compare the lines through Lines, which
// puts a hidden end in brackets. These operations return the resulting node and move the position
// passed in, so a test goes on with both. Tests that use points, rectangles or up and down moves
// measure and place the tree first, since those read the bounds.
inline namespace TLX_UNITY_ID {

using namespace nodetest;

// Measures with the text nodes' own font, so a test can ask for a line as wide as "ab cd" and hold
// whatever the glyphs measure.
int16_t WidthOf(const char* text) {
  return static_cast<int16_t>(MathNode::MeasureText(text, -1, UiGetFont(TextNode::kFontId)).x);
}

// Joins the lines as given, without wrapping and without marking their ends as hidden; a test that
// needs the marks calls SetAllLineMarks.
NodeRef Column(std::initializer_list<NodeRef> lines) {
  NodeRefArray children;
  for (const NodeRef& n : lines) children.InsertAt(n.Get(), -1);
  return NodeRef(new ColumnNode(std::move(children)));
}

// Null for any other kind, so the cast is made only on a real column. The pointer holds no
// reference and is good as long as the caller keeps the node.
ColumnNode* AsColumn(const NodeRef& n) {
  return n->Kind() == kNodeKindColumn ? static_cast<ColumnNode*>(n.Get()) : nullptr;
}

// The lines' texts, each with its hidden end in brackets.
std::vector<std::string> Lines(const NodeRef& n) {
  std::vector<std::string> out;
  auto one = [&](MathNode* line) {
    TextNode* t = line->Kind() == kNodeKindText ? static_cast<TextNode*>(line) : nullptr;
    if (!t) {
      out.push_back("<" + std::string(line->ToLinearText(nullptr).Text()) + ">");
      return;
    }
    std::string s = t->Text().Text();
    // With the mark set, "ab " becomes "ab[ ]". The check for an empty text keeps size() - 1 from
    // wrapping around.
    if (t->TrailingMark() && !s.empty()) s = s.substr(0, s.size() - 1) + "[" + s.back() + "]";
    out.push_back(s);
  };
  if (ColumnNode* c = AsColumn(n)) {
    for (int32_t i = 0; i < c->ChildCount(); ++i) one(c->ChildAt(i));
  } else {
    one(n.Get());
  }
  return out;
}

NodeRef Wrapped(const NodeRef& n, int16_t width, NodePosition* pos = nullptr) {
  // Wrapping wants a position to carry along; a caller without one gets this throwaway.
  NodePosition ignored;
  return n->WrapToWidth(pos ? pos : &ignored, width);
}

}  // namespace TLX_UNITY_ID
}  // namespace

TEST(ColumnNodeTest, WrappingThreeWordsToFiveCharactersGivesTwoLines) {
  // The first line fits at exactly the width of "ab cd" because its hidden space takes up no room.
  const NodeRef wrapped = Wrapped(Text("ab cd ef"), WidthOf("ab cd"));
  EXPECT_EQ(Lines(wrapped), (std::vector<std::string>{"ab cd[ ]", "ef"}));
  EXPECT_EQ(wrapped->itemCount, 8);  // the hidden space still counts
  EXPECT_EQ(Linear(wrapped), "ab cd ef");
  // Wrapping again, wider, joins the lines back; narrower breaks more.
  EXPECT_EQ(Lines(Wrapped(wrapped, WidthOf("ab cd ef") + 1)), (std::vector<std::string>{"ab cd ef"}));
  EXPECT_EQ(Lines(Wrapped(Text("ab cd ef"), WidthOf("ab"))),
            (std::vector<std::string>{"ab[ ]", "cd[ ]", "ef"}));
}

TEST(ColumnNodeTest, ACarriageReturnEndsALineThatIsNeverJoinedToTheNext) {
  // The width has room for far more than this text, so the break can come from the carriage return
  // alone.
  const NodeRef wrapped = Wrapped(Text("ab\rcd"), WidthOf("ab cd ef gh"));
  EXPECT_EQ(Lines(wrapped), (std::vector<std::string>{"ab[\r]", "cd"}));
  EXPECT_EQ(Lines(Wrapped(wrapped, WidthOf("ab cd ef gh"))), (std::vector<std::string>{"ab[\r]", "cd"}));
  // A short line after a wrapped one moves up into the room left.
  const NodeRef two = Column({Text("ab "), Text("cd")});
  EXPECT_EQ(Lines(Wrapped(two, WidthOf("ab cd ef"))), (std::vector<std::string>{"ab cd"}));
}

TEST(ColumnNodeTest, AColumnOfOneLineCollapsesToThatLineAndThePositionFollows) {
  NodePosition pos(Column({Text("xyz")}).Get(), 2);
  // Taken before wrapping, because wrapping makes pos name the result. Until this line the
  // position's own reference is what keeps the column alive.
  const NodeRef column = pos.node;
  const NodeRef wrapped = column->WrapToWidth(&pos, 500);
  ASSERT_EQ(wrapped->Kind(), kNodeKindText);
  EXPECT_EQ(Linear(wrapped), "xyz");
  EXPECT_TRUE(pos.Names(wrapped.Get()));
  EXPECT_EQ(pos.index, 2);
  // Wrapping keeps a column position's index over the regrouped lines.
  NodePosition middle;
  const NodeRef text = Text("ab cd ef");
  middle = NodePosition(text, 7);
  const NodeRef lines = text->WrapToWidth(&middle, WidthOf("ab cd"));
  ASSERT_TRUE(middle.Names(lines.Get()));
  // The first line holds items 0 to 5 with its hidden space, so index 7 is now between "e" and "f"
  // on the second line.
  EXPECT_EQ(middle.index, 7);
}

TEST(ColumnNodeTest, ASelectionOverTwoLinesHasTwoHighlightsTheSecondLast) {
  const NodeRef wrapped = Wrapped(Text("ab cd ef"), WidthOf("ab cd"));
  MeasureAndPlace(wrapped);
  // Items 1 to 7 cross the line border at 6, which gives one piece from 1 to 6 and another from 6
  // to 7.
  const NodeSelection sel(wrapped, 1, 7);
  bool last = false;
  const UiRect first = sel.RectAt(0, &last);
  EXPECT_FALSE(last);
  const UiRect second = sel.RectAt(1, &last);
  EXPECT_TRUE(last);
  ColumnNode* c = AsColumn(wrapped);
  ASSERT_TRUE(c);
  EXPECT_EQ(first.top, c->ChildAt(0)->bounds.top);
  EXPECT_EQ(second.top, c->ChildAt(1)->bounds.top);
  EXPECT_TRUE(sel.ContainsPoint(UiPoint{static_cast<int16_t>(second.left + 1), static_cast<int16_t>(second.top + 2)}));
  EXPECT_FALSE(NodeSelection().ContainsPoint(UiPoint{0, 0}));
  // Any other kind has one rectangle: n = 1 is cleared and last.
  const NodeRef text = Text("abc");
  MeasureAndPlace(text);
  // An empty rectangle together with last = true lets a loop over the rectangles end for a kind
  // that has just one.
  EXPECT_EQ(text->SelectionRectAt(0, 2, 1, &last), UiRect{});
  EXPECT_TRUE(last);
}

TEST(ColumnNodeTest, UpAndDownMoveBetweenLinesAndInsideTemplates) {
  const NodeRef column = Column({Text("abc\r"), RowOf({Text("x"), Frac("1", "2")}), Text("def")});
  // A column built by hand has no hidden ends yet. They are set before measuring, so the layout
  // takes them into account.
  AsColumn(column)->SetAllLineMarks(true);
  MeasureAndPlace(column);
  // From the last line's start up to the middle line.
  NodePosition pos(column, static_cast<int16_t>(column->itemCount - 3));
  EXPECT_EQ(column->MoveCursor(&pos, kMoveUp, false), kNodeDone);
  EXPECT_EQ(AsColumn(column)->LineOfCursor(pos), 1);
  // Inside the fraction's denominator up goes to its numerator.
  auto* row = static_cast<RowNode*>(AsColumn(column)->ChildAt(1));
  MathNode* fraction = row->ChildAt(1);
  NodePosition inner = fraction->PositionAtPoint(
      UiPoint{static_cast<int16_t>(fraction->bounds.left + 2), static_cast<int16_t>(fraction->bounds.bottom - 2)});
  ASSERT_EQ(Linear(inner.node), "2");
  // Kept only to compare addresses, since the move below changes inner.
  const MathNode* denominator = inner.node.Get();
  // The request goes to the column, but the fraction inside must get it first. Otherwise the
  // cursor would leave for the line above and not go to the numerator.
  EXPECT_EQ(column->MoveCursor(&inner, kMoveUp, false), kNodeDone);
  EXPECT_NE(inner.node.Get(), denominator);
  EXPECT_TRUE(fraction->ContainsNode(inner.node.Get()));
  // On the first line up is not possible.
  NodePosition top(column, 1);
  EXPECT_EQ(column->MoveCursor(&top, kMoveUp, false), kNodeNotPossible);
}

TEST(ColumnNodeTest, LineAndParagraphSelectionsAndHiddenEnds) {
  const NodeRef wrapped = Wrapped(Text("ab cd\ref gh"), WidthOf("ab c"));
  // The lines cover items 0 to 3, 3 to 6, 6 to 9 and 9 to 11. The ranges below follow from these
  // borders.
  ASSERT_EQ(Lines(wrapped), (std::vector<std::string>{"ab[ ]", "cd[\r]", "ef[ ]", "gh"}));
  ColumnNode* c = AsColumn(wrapped);
  MeasureAndPlace(wrapped);
  const NodePosition inSecond(wrapped, 4);
  // A line selection leaves out the hidden end, so it stops at 5, before the carriage return. A
  // paragraph selection includes it and stops at 6.
  EXPECT_EQ(c->LineSelection(inSecond), NodeSelection(wrapped, 3, 5));
  EXPECT_EQ(c->ParagraphSelection(inSecond), NodeSelection(wrapped, 0, 6));
  EXPECT_EQ(c->ParagraphSelection(NodePosition(wrapped, 7)), NodeSelection(wrapped, 6, 11));
  // Item 2 is the hidden space of the first line. The cursor has no place of its own on either
  // side of it, so it goes from 2 to 3 and back in one step.
  EXPECT_EQ(c->SkipHiddenForward(2), 3);
  EXPECT_EQ(c->SkipHiddenBackward(3), 2);
  // The start moves forward over the hidden space at 2 and the end moves back over the hidden
  // carriage return at 5.
  EXPECT_EQ(wrapped->AdjustRange(2, 6), (ItemRange{3, 5}));
  EXPECT_EQ(Text("ab")->AdjustRange(1, 2), (ItemRange{1, 2}));
}

TEST(ColumnNodeTest, ClearingLinesKeepsTheirCarriageReturns) {
  const NodeRef column = Column({Text("ab\r"), Text("cd "), Text("ef")});
  NodePosition cursor(column, 4);
  // Index 4 lies in "cd ", which has no carriage return and so disappears as a whole. The cursor
  // goes to 3, where "ef" now starts.
  const NodeRef cleared = column->ClearLineAt(&cursor);
  EXPECT_EQ(Lines(cleared), (std::vector<std::string>{"ab\r", "ef"}));
  EXPECT_EQ(cursor, NodePosition(cleared, 3));
  NodePosition again(cleared, 1);
  // The selection ends inside "ef", at 4 of 5, yet both lines are cleared whole. What remains is
  // the carriage return of the first.
  const NodeRef first = cleared->ClearLinesBetween(NodeSelection(cleared, 0, 4), &again);
  EXPECT_EQ(Linear(first), "\r");
  // Lines without a carriage return all cleared leave an empty text, never a
  // column of no lines.
  const NodeRef soft = Column({Text("ab "), Text("cd")});
  NodePosition in(soft, 1);
  const NodeRef none = soft->ClearLinesBetween(NodeSelection(soft, 0, 5), &in);
  EXPECT_EQ(none->Kind(), kNodeKindText);
  EXPECT_EQ(none->itemCount, 0);
  // The cursor must move to the new node, or it would still point into the column that was
  // replaced.
  EXPECT_TRUE(in.Names(none.Get()));
  // A node that is not a column is emptied, the cursor at its start.
  NodePosition plain(Text("xyz").Get(), 2);
  const NodeRef text = plain.node;
  const NodeRef empty = text->ClearLineAt(&plain);
  EXPECT_EQ(empty->itemCount, 0);
  EXPECT_EQ(plain.index, 0);
}

TEST(ColumnNodeTest, ToOneRowMergesTheLinesAndConvertAllMakesReturnsSpaces) {
  NodePosition pos;
  const NodeRef column = Column({Text("ab\r"), Text("cd")});
  AsColumn(column)->SetAllLineMarks(true);
  const NodeRef one = column->ToOneRow(&pos);
  // No brackets appear: in the merged text the carriage return is an ordinary character in the
  // middle.
  EXPECT_EQ(Lines(one), (std::vector<std::string>{"ab\rcd"}));
  const NodeRef column2 = Column({Text("ab\r"), Text("cd")});
  EXPECT_EQ(Linear(column2->ConvertAll(&pos)), "ab cd");
}

TEST(TextLevelTest, BoxesTakeNoPartInTextLevelWork) {
  const NodeRef box = Frac("1", "2");
  MeasureAndPlace(box);
  // An address that is never read through. It shows that FontAt leaves the output alone when it
  // returns false.
  const UiFont* font = reinterpret_cast<const UiFont*>(0x1);
  EXPECT_FALSE(box->FontAt(NodePosition(box, 0), &font));
  EXPECT_EQ(font, reinterpret_cast<const UiFont*>(0x1));
  EXPECT_EQ(box->LastChar(), 0);
  EXPECT_EQ(box->FullWidth(), box->bounds.right - box->bounds.left);
  NodePosition bp(box, 1);
  // Both start with values other than the expected ones, so the checks prove that FindLineBreak
  // wrote them.
  bool found = true;
  int code = 5;
  box->FindLineBreak(&bp, 100, &found, &code);
  EXPECT_FALSE(found);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(bp.node.Raw(), nullptr);
  // The first point is higher but further right, and being higher does not put it before the other
  // in a box.
  EXPECT_FALSE(box->IsBefore(UiPoint{5, 0}, UiPoint{4, 9}));
  NodePosition pos(box, 0);
  EXPECT_EQ(box->ToOneRow(&pos).Get(), box.Get());
  EXPECT_EQ(box->SelectLineAtCursor(pos, false, 0), NodeSelection(box, 0, 1));
  // Text with a font, unless it begins with a carriage return.
  NodePosition at(Text("x").Get(), 1);
  const NodeRef host = at.node;
  const NodeRef withFont = host->InsertTextWithFont(&at, "ab", UiGetFont(TextNode::kAltFontId));
  // The inserted piece has a font of its own, so it can't merge into the text "x", and the result
  // is a row.
  EXPECT_EQ(withFont->Kind(), kNodeKindRow);
  NodePosition at2(Text("x").Get(), 1);
  const NodeRef host2 = at2.node;
  const NodeRef plain = host2->InsertTextWithFont(&at2, "\rab", UiGetFont(TextNode::kAltFontId));
  EXPECT_EQ(Linear(plain), "x\rab");
}
