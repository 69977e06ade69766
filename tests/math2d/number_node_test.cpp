// Number nodes: the shown text by the set-up, the full value in the command
// text, dropping the value, edits that make plain text, the stored form;
// and the tests over whole trees.
#include <gtest/gtest.h>

#include <string>

#include "math2d/nodes/number_node.h"
#include "node_test_util.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_value.h"
#include "storage/mcs_image.h"
#include "storage/numtext_services.h"
#include "storage/setup_flags.h"

namespace {
// Checks number nodes, which show a text rounded to the set-up's digits but write their value with
// fifteen digits. Most tests compare Shown, which reads the text held by the node, with Linear,
// which writes the value as long as the node has one. Edits are expected to return plain text made
// from the shown digits. The fixture formats the storage, selects the decimal routines and saves
// two set-up flags, which it puts back afterwards. The last test covers the predicates over whole
// trees.
inline namespace TLX_UNITY_ID {

using namespace nodetest;

class NumberNodeTest : public ::testing::Test {
 protected:
  // The handheld's own routines keep 15 digits.
  void SetUp() override {
    // A failure here ends the set-up before the flags are read from storage that was not
    // formatted.
    ASSERT_EQ(McsFormat(), kMcsOk);
    McsInstallNumtextServices();
    BcdSelectBackend(kBcdBackendHandheld);
    // Read after the formatting, so the values saved are the ones each test starts with.
    format_ = StupGetFlag(0);
    digits_ = StupGetFlag(1);
  }
  void TearDown() override {
    // One test changes both flags, and the rest expect ten digits shown.
    StupSetFlag(0, static_cast<uint8_t>(format_));
    StupSetFlag(1, static_cast<uint8_t>(digits_));
    BcdResetBackend();
  }

  static DecimalNumber Ratio(int a, int b) { return DecIntDivide(a, DecimalNumber(b)); }
  static NodeRef Number(int a, int b) { return NodeRef(new NumberNode(Ratio(a, b))); }
  // Reads the text directly, because the linear text of a number with a value gives the value and
  // not what is shown.
  static std::string Shown(const NodeRef& n) { return static_cast<TextNode*>(n.Get())->Text().Text(); }

 private:
  int format_ = 0;
  int digits_ = 0;
};

// The kinds of the nodes of a tree, in visiting order.
struct Kinds : NodeVisitor {
  std::string list;
  // Returns 0 at each node so that the visit goes on and the list covers the whole tree.
  int32_t Test(MathNode* node) override {
    list += std::to_string(node->Kind()) + " ";
    return 0;
  }
};

bool HoldsKind(const NodeRef& tree, int kind) {
  Kinds k;
  k.Visit(tree.Get());
  // The spaces keep a kind from matching inside a longer number, as 2 would in 12. The first entry
  // has no space before it, so it is tested separately as a prefix.
  return k.list.find(" " + std::to_string(kind) + " ") != std::string::npos ||
         k.list.rfind(std::to_string(kind) + " ", 0) == 0;
}

}  // namespace TLX_UNITY_ID
}  // namespace

TEST_F(NumberNodeTest, AResultShowsTheSetUpsDigitsAndWritesAllFifteen) {
  const NodeRef third = Number(1, 3);
  EXPECT_EQ(third->Kind(), kNodeKindNumber);
  EXPECT_EQ(Shown(third), "0.3333333333");
  // The zero, the point and ten digits. Items count the shown text, not the fifteen digits of the
  // value.
  EXPECT_EQ(third->itemCount, 12);
  EXPECT_EQ(Linear(third), "0.333333333333333");
  // Marked, it writes what it shows, as any text does.
  const NodeSelection whole(third, 0, 12);
  // A selection's indexes refer to shown characters, so the marked form has to be built from the
  // shown text.
  EXPECT_EQ(Linear(third, &whole), "select(0.3333333333)");
  // Large and small values in the standard form's scientific notation.
  EXPECT_EQ(Linear(NodeRef(new NumberNode(DecIntDivide(2, DecimalNumber(30000))))), "6.66666666666666\xEE\x03\xEC\xEB"
            "5");
}

TEST_F(NumberNodeTest, ReformatFollowsASetUpChangeOnce) {
  const NodeRef third = Number(1, 3);
  auto* node = static_cast<NumberNode*>(third.Get());
  ASSERT_EQ(StupSetFlag(0, 1), 0);
  ASSERT_EQ(StupSetFlag(1, 4), 0);
  // The shown text does not follow the flags by itself. The call returns true because the text
  // changed, and the second call returns false because nothing is left to change.
  EXPECT_TRUE(node->Reformat());
  EXPECT_EQ(Shown(third), "0.3333");
  EXPECT_EQ(third->itemCount, 6);
  EXPECT_FALSE(node->Reformat());
  EXPECT_EQ(Linear(third), "0.333333333333333");
}

TEST_F(NumberNodeTest, AfterDropValueItIsPlainText) {
  const NodeRef third = Number(1, 3);
  auto* node = static_cast<NumberNode*>(third.Get());
  ASSERT_TRUE(node->HasValue());
  // Cloned while the value is there, so this copy stays a number; the copy made after DropValue
  // has the kind of a plain text.
  const NodeRef kept(third->Clone());
  EXPECT_EQ(kept->Kind(), kNodeKindNumber);
  EXPECT_EQ(Linear(kept), "0.333333333333333");
  node->DropValue();
  EXPECT_FALSE(node->HasValue());
  EXPECT_EQ(Linear(third), Shown(third));
  EXPECT_EQ(Shown(third), "0.3333333333");
  const NodeRef copy(third->Clone());
  EXPECT_EQ(copy->Kind(), kNodeKindText);
  EXPECT_EQ(Linear(copy), "0.3333333333");
  // A value of no number leaves the text alone.
  DecimalNumber undefined;
  // With such a value SetValue keeps the old text, and Reformat then has nothing to format and
  // returns false.
  BcdSetUndefined(&undefined);
  node->SetValue(undefined);
  EXPECT_EQ(Shown(third), "0.3333333333");
  EXPECT_FALSE(node->Reformat());
}

TEST_F(NumberNodeTest, TypingTurnsTheNumbersItPassesIntoPlainText) {
  const NodeRef tail = Text("-x");
  const NodeRef row = RowOf({Number(1, 3), Text("+"), Number(2, 3), tail});
  // Index 1 lies between the minus and the x, so both numbers stand before the cursor and are
  // passed.
  NodePosition cursor(tail, 1);
  const NodeRef typed = row->InsertText(&cursor, "y");
  EXPECT_FALSE(HoldsKind(typed, kNodeKindNumber));
  // The second number now reads 0.6666666667, the rounded digits that were shown; its value would
  // have been written as fifteen digits ending in 6.
  EXPECT_EQ(Linear(typed), "0.3333333333+0.6666666667-yx");
  // Typing before the second number passes only the first.
  const NodeRef middle = Text("+");
  const NodeRef other = RowOf({Number(1, 3), middle, Number(2, 3)});
  NodePosition at(middle, 1);
  const NodeRef partly = other->InsertText(&at, "z");
  EXPECT_TRUE(HoldsKind(partly, kNodeKindNumber));
  // The first number, before the cursor, has become ten shown digits, while the second still
  // writes its value in full.
  EXPECT_EQ(Linear(partly), "0.3333333333+z0.666666666666666");
  // An inserted node passes them the same way.
  const NodeRef end = Text("w");
  const NodeRef third = RowOf({Number(1, 3), end});
  NodePosition last(end, 1);
  const NodeRef box = One<SqrtNode>("2");
  EXPECT_FALSE(HoldsKind(third->InsertNode(&last, &box), kNodeKindNumber));
}

TEST_F(NumberNodeTest, EditingTheShownTextNeverWritesTheOldValue) {
  const NodeRef third = Number(1, 3);
  NodePosition cursor;
  // The 5 goes before the leading zero and the result is a new text. The cursor is placed on that
  // new node, behind the typed character, and third keeps its value for the checks below.
  const NodeRef typed = third->InsertTextAt("5", 0, &cursor);
  EXPECT_EQ(typed->Kind(), kNodeKindText);
  EXPECT_EQ(Linear(typed), "50.3333333333");
  EXPECT_EQ(cursor, NodePosition(typed, 1));
  // Items 4 to 11 go and the first four characters stay. The range applies to the twelve shown
  // characters, not to the longer value.
  const NodeRef cut = Number(1, 3)->DeleteRange(ItemRange::Of(4, 12));
  EXPECT_EQ(Linear(cut), "0.33");
  NodePosition at(third, 12);
  // Index 12 is the end of the shown text, so the result is the ten shown digits followed directly
  // by the typed text 50.3333333333.
  const NodeRef inserted = third->InsertNode(&at, &typed);
  EXPECT_EQ(Linear(inserted), "0.333333333350.3333333333");
  // The number itself was not changed by any of it.
  EXPECT_EQ(Linear(third), "0.333333333333333");
}

TEST_F(NumberNodeTest, TheStoredFormKeepsTheValue) {
  const NodeRef third = Number(1, 3);
  const auto bytes = SaveBytes(third.Get());
  // One byte for the kind, two bytes, a length of four bytes, twelve characters and twelve bytes
  // for the value make 31. Up to the value it is laid out like the record of a text.
  ASSERT_EQ(bytes.size(), 1 + 2 + 4 + 12 + 12u) << Hex(bytes);
  EXPECT_EQ(bytes[0], kNodeKindNumber);
  // The last four bytes are the length of the shown text, 0C for twelve characters.
  EXPECT_EQ(Hex({bytes.begin() + 1, bytes.begin() + 7}), "01 00 00 00 00 0C");
  int32_t error = -1;
  const NodeRef back = LoadBytes(bytes, &error);
  EXPECT_EQ(error, 0);
  ASSERT_EQ(back->Kind(), kNodeKindNumber);
  EXPECT_EQ(Shown(back), "0.3333333333");
  EXPECT_EQ(Linear(back), "0.333333333333333");
  EXPECT_EQ(SaveBytes(back.Get()), bytes);
  // A record cut inside its value reads nothing.
  for (size_t n = 1; n < bytes.size(); ++n) {
    int32_t e = 0;
    // The cuts run from 1 to 30 bytes, so they also fall in the header and the text. A record
    // whose text is complete must still not come back as a plain text.
    EXPECT_EQ(LoadBytes({bytes.begin(), bytes.begin() + static_cast<long>(n)}, &e).Raw(), nullptr) << n;
    EXPECT_NE(e, 0) << n;
  }
}

TEST_F(NumberNodeTest, PlainTextAndLineBreakTests) {
  EXPECT_TRUE(MathTreeIsPlainText(Text("abc")));
  EXPECT_TRUE(MathTreeIsPlainText(RowOf({Text("a"), AltText("b")})));
  // A pair counts as plain when its halves are texts, just as a row does.
  EXPECT_TRUE(MathTreeIsPlainText(NodeRef(new PairNode(Text("a"), Text("b")))));
  EXPECT_FALSE(MathTreeIsPlainText(RowOf({Text("1+"), Frac("1", "x")})));
  EXPECT_FALSE(MathTreeIsPlainText(Frac("1", "x")));
  // A number is not plain text although it shows one, and neither are an empty text and an unset
  // reference.
  EXPECT_FALSE(MathTreeIsPlainText(Number(1, 3)));
  EXPECT_FALSE(MathTreeIsPlainText(Text("")));
  EXPECT_FALSE(MathTreeIsPlainText(NodeRef()));

  EXPECT_TRUE(MathTreeHasLineBreak(Text("ab\r").Get()));
  // A return counts only at the end of a text; inside one it is not a line break for this test.
  EXPECT_FALSE(MathTreeHasLineBreak(Text("a\rb").Get()));
  EXPECT_TRUE(MathTreeHasLineBreak(RowOf({Text("a"), One<SqrtNode>("x"), Text("b\r")}).Get()));
  // The pair's first half ends in a return, so the search has to go into pairs as well as rows.
  EXPECT_TRUE(MathTreeHasLineBreak(RowOf({NodeRef(new PairNode(Text("a\r"), Text("c"))), Text("b")}).Get()));
  // Boxes are not entered, and a box is no root for the test.
  EXPECT_FALSE(MathTreeHasLineBreak(RowOf({One<SqrtNode>("x\r"), Text("b")}).Get()));
  EXPECT_FALSE(MathTreeHasLineBreak(One<ParenNode>("x\r").Get()));
  EXPECT_FALSE(MathTreeHasLineBreak(nullptr));

  EXPECT_TRUE(IsNonNegative(0));
  EXPECT_TRUE(IsNonNegative(5));
  EXPECT_FALSE(IsNonNegative(-1));
}
