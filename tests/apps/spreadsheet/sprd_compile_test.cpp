// Formula compilation: the range rewriting (also inside strings and at ":" that starts no
// range), references and reference calls into leaves, refused commands, the flags of a
// compiled tree, over-long rewritten texts, and exponent notation in pasted numbers.
#include "apps/spreadsheet/cells/sprd_compile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "apps/spreadsheet/cells/sprd_tree_util.h"
#include "cas/core/cas_ops.h"
#include "cas/core/text_out.h"
#include "numtext/decimal.h"
#include "ui/field_services.h"
#include "sprd_test_util.h"

namespace { inline namespace TLX_UNITY_ID {

using SprdCompileTest = SprdEngineTest;

bool IsRangeLeaf(const ExprNode* node) { return SprdRefNameKindOfBytes(CasHeapNameBytes(node)) == kSprdRefRange; }
bool IsCellLeaf(const ExprNode* node) { return SprdRefNameKindOfBytes(CasHeapNameBytes(node)) == kSprdRefCell; }

TEST(SprdRewrite, RangesBecomeCallsOutsideStrings) {
  struct Case {
    const char* text;
    const char* rewritten;
  };
  const Case cases[] = {
      {"sum(A1:A3)", "sum((range(cell(1,1),cell(1,3))))"},
      {"2A1:A3", "2*(range(cell(1,1),cell(1,3)))"},
      {"$B$2:c4", "(range(cell(-2,-2),cell(3,4)))"},
      {"B2A1:A3", "B2*(range(cell(1,1),cell(1,3)))"},
      {"x:y", "x:y"},
      {"A1:", "A1:"},
      {"A1:B2:C3", "(range(cell(1,1),cell(2,2))):C3"},
      {"\"A1:B2\"&A1:B2", "\"A1:B2\"&(range(cell(1,1),cell(2,2)))"},
      {"\"a\\\"A1:B2\"", "\"a\\\"A1:B2\""},
      {"\xE5" "A1:B2", "\xE5" "A1:B2"},
  };
  for (const Case& c : cases) {
    std::vector<int> origin;
    const std::string out = SprdRewriteRanges(c.text, &origin);
    EXPECT_EQ(out, c.rewritten) << c.text;
    EXPECT_EQ(origin.size(), out.size() + 1) << c.text;
    for (int o : origin) EXPECT_LE(static_cast<size_t>(o), std::strlen(c.text)) << c.text;
  }
}

TEST_F(SprdCompileTest, ReferencesBecomeLeaves) {
  ExprHandle h;
  ASSERT_EQ(SprdCompileFormula("A1+B$2", &h, nullptr), 0);
  const CasHeapTree* t = h.GetTree();
  const ExprNode* root = CasHeapRoot(t);
  ASSERT_EQ(CasHeapOp(root), kOpSum);
  ASSERT_EQ(CasHeapArgCount(root), 2);
  SprdCellRef refs[2];
  for (int k = 0; k < 2; ++k) {
    const uint8_t* name = CasHeapNameBytes(CasHeapArg(t, root, k));
    ASSERT_EQ(SprdRefNameKindOfBytes(name), kSprdRefCell);
    EXPECT_EQ(SprdDecodeRefBytes(name + 2, &refs[k]), 0);
  }
  const bool firstIsA1 = refs[0].row == 1;
  const SprdCellRef b2 = firstIsA1 ? refs[1] : refs[0];
  EXPECT_EQ(b2.row, -2);
  EXPECT_EQ(b2.column, 2);
  EXPECT_NE(CasHeapFlags(root) & kSprdFlagHasRef, 0);
  EXPECT_NE(CasHeapFlags(root) & kSprdFlagFormula, 0);
  EXPECT_TRUE(SprdContainsRef(t));

  ASSERT_EQ(SprdCompileFormula("sum(A1:A3)", &h, nullptr), 0);
  EXPECT_TRUE(SprdHeapAnyNode(h.GetTree(), IsRangeLeaf));
  EXPECT_FALSE(SprdHeapAnyNode(h.GetTree(), IsCellLeaf));

  ASSERT_EQ(SprdCompileFormula("2A1:A3", &h, nullptr), 0);
  root = CasHeapRoot(h.GetTree());
  EXPECT_EQ(CasHeapOp(root), kOpProduct);
  EXPECT_TRUE(SprdHeapAnyNode(h.GetTree(), IsRangeLeaf));

  // The reference function with valid arguments is the same leaf as the text.
  ExprHandle byText;
  ExprHandle byCall;
  ASSERT_EQ(SprdCompileFormula("B3", &byText, nullptr), 0);
  ASSERT_EQ(SprdCompileFormula("cell(2,3)", &byCall, nullptr), 0);
  EXPECT_EQ(std::memcmp(CasHeapNameBytes(CasHeapRoot(byText.GetTree())), CasHeapNameBytes(CasHeapRoot(byCall.GetTree())), 8),
            0);
  ASSERT_EQ(SprdCompileFormula("cell(-2,-3)", &byCall, nullptr), 0);
  SprdCellRef abs;
  EXPECT_EQ(SprdDecodeRefBytes(CasHeapNameBytes(CasHeapRoot(byCall.GetTree())) + 2, &abs), 0);
  EXPECT_EQ(abs.row, -3);
  // Names hold eight bytes and the absolute sign takes two in them: a reference with both
  // signs, two letters and three digits is still a reference.
  ASSERT_EQ(SprdCompileFormula("$BL$999*2", &h, nullptr), 0);
  EXPECT_TRUE(SprdHeapAnyNode(h.GetTree(), IsCellLeaf));
  ASSERT_EQ(SprdCompileFormula("$AA$100", &h, nullptr), 0);
  EXPECT_EQ(SprdDecodeRefBytes(CasHeapNameBytes(CasHeapRoot(h.GetTree())) + 2, &abs), 0);
  EXPECT_EQ(abs.row, -100);
  EXPECT_EQ(abs.column, -27);
  // Invalid arguments leave the call.
  const char* calls[] = {"cell(0,3)", "cell(65,1)", "cell(1)", "cell(1.5,2)"};
  for (const char* text : calls) {
    ASSERT_EQ(SprdCompileFormula(text, &h, nullptr), 0) << text;
    EXPECT_EQ(CasHeapRootOp(h.GetTree()), kOpCall) << text;
  }
}

TEST_F(SprdCompileTest, RefusedTextsAndCommands) {
  ExprHandle h;
  EXPECT_EQ(SprdCompileFormula("a$b", &h, nullptr), kSprdSyntax);
  EXPECT_EQ(SprdCompileFormula("LU(m)", &h, nullptr), kSprdCommandInCell);
  EXPECT_EQ(SprdCompileFormula("QR(m)", &h, nullptr), kSprdCommandInCell);
  EXPECT_FALSE(h.IsEmpty());  // the tree stays in the holder whatever the result
  int stop = -1;
  EXPECT_NE(SprdCompileFormula("1+*2", &h, &stop), 0);
  EXPECT_GE(stop, 0);
  EXPECT_LE(stop, 4);
  // A parse error after a range reports a position in the typed text.
  EXPECT_NE(SprdCompileFormula("A1:A3+*2", &h, &stop), 0);
  EXPECT_GE(stop, 0);
  EXPECT_LE(stop, 8);
  EXPECT_EQ(SprdCompileFormula("$A1", &h, nullptr), 0);
}

// Each range written as text grows about sixfold when rewritten: a text whose rewritten
// form would not fit the engine's text work area is refused with the engine's code for a
// text too long, nothing cut.
TEST_F(SprdCompileTest, OverlongRewrittenTextsAreRefused) {
  std::string text;
  while (text.size() < 4000) text += "A1:B2+";
  text += "1";
  ASSERT_LT(text.size(), static_cast<size_t>(kCasTextBufferSize));
  ExprHandle h;
  EXPECT_EQ(SprdCompileFormula(text.c_str(), &h, nullptr), kSprdTextTooLong);
  EXPECT_EQ(IsCellError(h.GetTree()), kSprdTextTooLong);
  // Short enough, the same kind of text compiles.
  EXPECT_EQ(SprdCompileFormula("A1:B2+A1:B2+1", &h, nullptr), 0);
}

// Rows of a matrix may be written without the comma between them, as on the command line:
// inside any bracket "][" reads as "],[", blanks between them or not; strings keep theirs.
TEST_F(SprdCompileTest, MatrixRowsWrittenWithoutACommaCompile) {
  struct Case {
    const char* typed;
    const char* withCommas;
  };
  const Case cases[] = {
      {"[[1,2][3,4]]", "[[1,2],[3,4]]"},
      {"[[1,2]  [3,4]]", "[[1,2],[3,4]]"},
      {"[[1][2][3]]", "[[1],[2],[3]]"},
      {"det([[1,2][3,4]])", "det([[1,2],[3,4]])"},
      {"[[A1,2][3,$B$2]]", "[[A1,2],[3,$B$2]]"},
      {"[[sum(A1:A3),1][2,3]]", "[[sum(A1:A3),1],[2,3]]"},
      {"{\"][\",[[1][2]]}", "{\"][\",[[1],[2]]}"},
  };
  for (const Case& c : cases) {
    ExprHandle typed, reference;
    ASSERT_EQ(SprdCompileFormula(c.withCommas, &reference, nullptr), 0) << c.withCommas;
    ASSERT_EQ(SprdCompileFormula(c.typed, &typed, nullptr), 0) << c.typed;
    EXPECT_EQ(std::string(typed.ToText().Text()), std::string(reference.ToText().Text())) << c.typed;
  }
  // An error after such a row is reported inside the typed text.
  ExprHandle h;
  int stop = -1;
  EXPECT_NE(SprdCompileFormula("[[1][2]]+*2", &h, &stop), 0);
  EXPECT_GE(stop, 8);
  EXPECT_LE(stop, 11);
}

TEST_F(SprdCompileTest, FlagsOfCompiledTrees) {
  ExprHandle h;
  ASSERT_EQ(SprdCompileFormula("2+3", &h, nullptr), 0);
  EXPECT_TRUE(SprdIsNumericTree(h.GetTree()));
  EXPECT_FALSE(SprdContainsRef(h.GetTree()));
  ASSERT_EQ(SprdCompileFormula("x+1", &h, nullptr), 0);
  EXPECT_FALSE(SprdIsNumericTree(h.GetTree()));
  EXPECT_EQ(CasHeapFlags(CasHeapRoot(h.GetTree())) & kSprdFlagNumeric, 0);
  EXPECT_EQ(SprdCheckCommands(h.GetTree()), 0);
}

TEST_F(SprdCompileTest, ReferenceAndRangeTextsForDialogs) {
  SprdCellRef ref;
  EXPECT_EQ(SprdParseRefFormula("B3", &ref), 0);
  EXPECT_EQ(ref.row, 3);
  EXPECT_EQ(ref.column, 2);
  EXPECT_EQ(SprdParseRefFormula("B3+1", &ref), kSprdNotRef);
  EXPECT_EQ(SprdParseRefFormula("x", &ref), kSprdNotRef);
  SprdCellRange range;
  EXPECT_EQ(SprdParseRangeFormula("A1:C3", &range), 0);
  EXPECT_EQ(range.row2, 3);
  EXPECT_EQ(range.column2, 3);
  EXPECT_EQ(SprdParseRangeFormula("$B$2", &range), 0);
  EXPECT_EQ(range.row1, -2);
  EXPECT_EQ(range.row2, -2);
  EXPECT_EQ(SprdParseRangeFormula("7", &range), kSprdNotRef);
}

TEST_F(SprdCompileTest, PastedExponentNotation) {
  MbString pasted("1.5e3");
  ASSERT_TRUE(SprdNormalizeNumberText(&pasted));
  EXPECT_STREQ(pasted.Text(), "1.5\xEE\x03" "3");
  DecimalNumber value;
  ASSERT_EQ(FieldEvalTextToNumber(pasted.Text(), &value, 0), 0);
  EXPECT_EQ(DecToInt(value), 1500);
  MbString word("1e5x");
  EXPECT_FALSE(SprdNormalizeNumberText(&word));
  EXPECT_STREQ(word.Text(), "1e5x");
  MbString line("2E-2\tnext");
  ASSERT_TRUE(SprdNormalizeNumberText(&line));
  EXPECT_STREQ(line.Text(), "2\xEE\x03-2");
  MbString wide("1e5\xEE\x03");
  EXPECT_FALSE(SprdNormalizeNumberText(&wide));
  MbString two("2E-5 and 3e+2 and 4e");
  EXPECT_EQ(SprdConvertExponents(&two), 2);
  EXPECT_STREQ(two.Text(), "2\xEE\x03-5 and 3\xEE\x03+2 and 4e");
  MbString plain("12");
  EXPECT_EQ(SprdConvertExponents(&plain), 0);
}

TEST_F(SprdCompileTest, StringLeavesThroughTheHandle) {
  // The expression handle makes its string leaves through the installed maker.
  ExprHandle h;
  MbString text("a\"b");
  h.AssignString(&text);
  EXPECT_EQ(CasHeapRootOp(h.GetTree()), kOpString);
  EXPECT_STREQ(CasHeapText(h.GetTree(), CasHeapRoot(h.GetTree())), "a\"b");
  CasHeapTree* leaf = SprdTextToStringLeaf(nullptr);
  EXPECT_EQ(CasHeapRootOp(leaf), kOpString);
  CasFreeTreeWith(leaf, CasHeapRelease);
}

}}  // namespace
