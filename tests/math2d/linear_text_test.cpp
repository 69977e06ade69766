// The linear command text of math trees: marks, offsets mapped back to
// positions, the writers' own rules and the cut of an overlong text.
#include <gtest/gtest.h>

#include <string>

#include "node_test_util.h"

namespace {
inline namespace TLX_UNITY_ID {

using namespace nodetest;

}  // namespace TLX_UNITY_ID
}  // namespace

TEST(LinearTextTest, MarksWrapTheSelectedItemsInSelect) {
  const NodeRef t = Text("a+b*c");
  const NodeRef other = Text("zz");
  const NodeRef x = Text("x");
  const NodeRef row = RowOf({Text("abc"), Box(x)});
  struct Case {
    const char* what;
    NodeRef root;
    NodeSelection mark;
    const char* expected;
  };
  const Case cases[] = {
      {"no mark", t, NodeSelection(), "a+b*c"},
      {"a collapsed mark", t, NodeSelection(t, 2, 2), "a+b*c"},
      {"a range of a text", t, NodeSelection(t, 2, 5), "a+select(b*c)"},
      {"the whole text", t, NodeSelection(t, 0, 5), "select(a+b*c)"},
      {"a node outside the tree", t, NodeSelection(other, 0, 1), "a+b*c"},
      {"a row around text items", row, NodeSelection(row, 1, 3), "aselect(bc)[x]"},
      {"a row range over a box", row, NodeSelection(row, 2, 4), "abselect(c[x])"},
      {"inside a box", row, NodeSelection(x, 0, 1), "abc[select(x)]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Linear(c.root, c.mark.node.Raw() ? &c.mark : nullptr), c.expected);
  }
}

TEST(LinearTextTest, ARangeWalksPastAChildOfNoItems) {
  // Rows built from parts keep an empty text until they are normalised.
  const NodeRef row = RowOf({Text("ab"), Text(""), AltText("cd")});
  ASSERT_EQ(AsRow(row)->ChildCount(), 3);
  const NodeSelection mark(row, 1, 4);
  EXPECT_EQ(Linear(row, &mark), "aselect(bcd)");
}

TEST(LinearTextTest, EmptyTreesWriteNothingOrZero) {
  EXPECT_EQ(std::string(NodeRef()->ToLinearText(nullptr).Text()), "");
  EXPECT_EQ(std::string(NodeRef()->ToLinearTextOrZero(nullptr).Text()), "0");
  EXPECT_EQ(std::string(Text("7")->ToLinearTextOrZero(nullptr).Text()), "7");
  EXPECT_EQ(std::string(Text("ab")->ToText().Text()), "ab");
  EXPECT_EQ(std::string(AltText("x")->ToText().Text()), "\xEF\x01x\xEF\x02");
}

TEST(LinearTextTest, OffsetsMapBackToThePositionsTheyCameFrom) {
  const NodeRef abc = Text("abc");
  EXPECT_EQ(abc->PositionAtTextOffset(0, false), NodePosition(abc, 0));
  EXPECT_EQ(abc->PositionAtTextOffset(2, false), NodePosition(abc, 2));
  EXPECT_EQ(abc->PositionAtTextOffset(3, false), NodePosition(abc, 3));  // at the end: the root's end
  EXPECT_EQ(abc->PositionAtTextOffset(40, false), NodePosition(abc, 3));

  // "ab[x]": a piece written as a whole answers with its own tag.
  const NodeRef x = Text("x");
  const NodeRef box = Box(x);
  const NodeRef row = RowOf({Text("ab"), box});
  EXPECT_EQ(row->PositionAtTextOffset(2, false), NodePosition(box, 0));  // "["
  EXPECT_EQ(row->PositionAtTextOffset(3, false), NodePosition(x, 0));
  EXPECT_EQ(row->PositionAtTextOffset(4, false), NodePosition(x, 1));  // "]" stands at the end of the slot
  EXPECT_EQ(row->PositionAtTextOffset(5, false), NodePosition(row, 3));

  // Counting bytes, a two-byte character is two units of one item.
  const NodeRef wide = Text("\xEC\x41z");
  EXPECT_EQ(wide->PositionAtTextOffset(0, true), NodePosition(wide, 0));
  EXPECT_EQ(wide->PositionAtTextOffset(2, true), NodePosition(wide, 1));
  EXPECT_EQ(wide->PositionAtTextOffset(1, false), NodePosition(wide, 1));
}

TEST(LinearTextTest, WritersTakeBackWhatWasWritten) {
  const NodePosition at;
  StringLinearWriter w;
  w.Write(at, "ab");
  w.Unwrite("xyz");  // longer than the whole text
  EXPECT_EQ(std::string(w.Text().Text()), "");
  w.Write(at, "a\xEC\x41" "b");
  w.Unwrite("cd");
  EXPECT_EQ(std::string(w.Text().Text()), "a");

  const NodeRef t = Text("abcdef");
  OffsetLocatorWriter locator(4, false);
  locator.WriteText(NodePosition(t, 0), "abc");
  locator.WriteText(NodePosition(t, 3), "def");
  EXPECT_TRUE(locator.Found());
  EXPECT_EQ(locator.Position(), NodePosition(t, 4));
  locator.Unwrite("def");  // the piece that held the offset is taken back
  EXPECT_FALSE(locator.Found());
  EXPECT_EQ(locator.Written(), 3);

  CountdownWriter countdown(10, 3, false, NodePosition(t, 5));
  countdown.Write(at, "abcd");
  EXPECT_EQ(countdown.Remaining(), 6);
  EXPECT_EQ(countdown.Position().index, 5);
  countdown.Write(at, "abc");
  EXPECT_EQ(countdown.Position().index, 0);
  countdown.Write(at, "abcdefgh");
  EXPECT_EQ(countdown.Remaining(), 0);
}

TEST(LinearTextTest, AnOverlongTextIsCutToAPrefixAndSaysSo) {
  const NodePosition at;
  const std::string big(0x7FF0, 'a');
  StringLinearWriter w;
  w.Write(at, big.c_str());
  w.Write(at, std::string(0x20, 'b').c_str());  // does not fit
  w.Write(at, "+c");                            // would fit, but would leave a hole
  EXPECT_TRUE(w.IsCut());
  EXPECT_EQ(std::string(w.Text().Text()), big);
  // Taking the dropped pieces back makes the text whole again.
  w.Unwrite("+c");
  w.Unwrite(std::string(0x20, 'b').c_str());
  EXPECT_FALSE(w.IsCut());
  w.Write(at, "+c");
  EXPECT_EQ(w.Text().ByteLength(), 0x7FF2);

  // A tree whose text is too long: the text is a prefix and the caller hears of the cut.
  const std::string xs(20000, 'x'), zs(20000, 'z');
  const NodeRef row = RowOf({Text(xs.c_str()), Box("y"), AltText(zs.c_str())});
  bool cut = false;
  const MbString text = row->ToLinearText(nullptr, &cut);
  EXPECT_TRUE(cut);
  EXPECT_EQ(std::string(text.Text()), std::string(20000, 'x') + "[y]");
  Text("short")->ToLinearText(nullptr, &cut);
  EXPECT_FALSE(cut);
}
