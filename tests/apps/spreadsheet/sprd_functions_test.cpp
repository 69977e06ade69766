// The spreadsheet's functions and reference leaves inside the engine: row, col, count,
// cellIf, dim, ranges read from a small sheet, the leaf bytes and the value conversions.
#include "apps/spreadsheet/cells/sprd_functions.h"

#include <gtest/gtest.h>

#include <string>

#include "cas/core/cas_memory.h"
#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"
#include "sprd_test_util.h"

namespace { inline namespace TLX_UNITY_ID {

class SprdFunctionTest : public SprdEngineTest {
 protected:
  void SetUp() override {
    SprdEngineTest::SetUp();
    SprdSetCurrentSheet(&sheet);
  }
  // The value of a formula typed into Z99.
  std::string Value(const char* formula) {
    sheet.Put("Z99", formula);
    return PrintedCopy(sheet.At("Z99").Value());
  }
  int ErrorOf(const char* formula) {
    sheet.Put("Z99", formula);
    return IsCellError(sheet.At("Z99").Value());
  }
  SprdTestSheet sheet;
};

TEST_F(SprdFunctionTest, RowColAndCount) {
  EXPECT_EQ(Value("=row($B$7)"), "7");
  EXPECT_EQ(Value("=col($B$7)"), "2");
  EXPECT_EQ(Value("=row(C12)+col(C12)"), "15");
  EXPECT_EQ(ErrorOf("=row(5)"), 43);
  EXPECT_EQ(Value("=count(A1:C4)"), "12");
  EXPECT_EQ(Value("=count(row(A1))"), "1");
  // Left open by the rules, decided here: a valid one-cell reference counts one cell.
  EXPECT_EQ(Value("=count(B2)"), "1");
  EXPECT_EQ(ErrorOf("=count(A1,B1)"), 43);
  EXPECT_EQ(ErrorOf("=count(5)"), 16);
  EXPECT_EQ(Value("=dim(A1:B3)"), "{3,2}");
  EXPECT_EQ(Value("=dim(B2)"), "{1,1}");
  // Without references the hook answers the same functions while the value is finished.
  EXPECT_EQ(ErrorOf("=row(5)"), 43);
  EXPECT_EQ(Value("=cellIf(1>0,7,8)"), "7");
}

TEST_F(SprdFunctionTest, CellIfNeedsThreeOrFourArguments) {
  sheet.Put("A1", "5");
  EXPECT_EQ(Value("=cellIf(A1>0,1,2,3)"), "1");
  EXPECT_EQ(Value("=cellIf(A1<0,1,2,3)"), "2");
  EXPECT_EQ(ErrorOf("=cellIf(A1>0,1)"), 45);
  EXPECT_EQ(ErrorOf("=cellIf(1>0,1)"), 45);
}

TEST_F(SprdFunctionTest, RangesReadValuesColumnByColumn) {
  EXPECT_EQ(Value("=A5:A7"), "{0}");
  SprdCell& b5 = sheet.At("B5");
  b5.SetExprInput(false);
  b5.SetFromText("words");
  EXPECT_EQ(Value("=B5:B6"), "{0}");
  sheet.Put("C1", "1");
  sheet.Put("C2", "2");
  sheet.Put("D1", "3");
  EXPECT_EQ(Value("=C1:D2"), "{1,2,3}");
  EXPECT_EQ(Value("=sum(C1:D2)"), "6");
  // An empty cell reads as 0, a text cell as its text.
  EXPECT_EQ(Value("=A9+C1"), "1");
  EXPECT_EQ(Value("=B5"), "\"words\"");
}

TEST_F(SprdFunctionTest, FunctionNamesAreFoundWithoutCase) {
  EXPECT_EQ(SprdLookupFunction("CELLIF"), kSprdFnCellIf);
  EXPECT_EQ(SprdLookupFunction("Range"), kSprdFnRange);
  EXPECT_EQ(SprdLookupFunction("rows"), kSprdFnNone);
  EXPECT_EQ(SprdLookupFunction(nullptr), kSprdFnNone);
}

TEST_F(SprdFunctionTest, LeavesEncodeAndDecode) {
  uint8_t bytes[3];
  SprdEncodeRef(SprdCellRef(7, -2).Pack(), bytes);
  EXPECT_EQ(bytes[0], 0xFE);
  EXPECT_EQ(bytes[1], 0x00);
  EXPECT_EQ(bytes[2], 0x07);
  SprdEncodeRef(SprdCellRef(1, 200).Pack(), bytes);
  EXPECT_EQ(bytes[0], 0);  // a column outside a signed byte
  SprdCellRef ref;
  const uint8_t zero[3] = {0, 0, 5};
  EXPECT_EQ(SprdDecodeRefBytes(zero, &ref), kSprdBadRef);
  const uint8_t row1000[3] = {1, 0x03, 0xE8};
  EXPECT_EQ(SprdDecodeRefBytes(row1000, &ref), kSprdBadValue);
  const uint8_t column65[3] = {65, 0, 1};
  EXPECT_EQ(SprdDecodeRefBytes(column65, &ref), kSprdBadValue);
  const int raised = CasGuarded([] {
    ExprNode* leaf = SprdRefNameFromRef(SprdCellRef(-999, 64).Pack());
    SprdCellRef back;
    EXPECT_EQ(SprdRefNameKind(leaf), kSprdRefCell);
    EXPECT_EQ(SprdDecodeRefName(leaf, &back), 0);
    EXPECT_EQ(back.row, -999);
    EXPECT_EQ(back.column, 64);
    EXPECT_EQ(SprdCheckRefName(leaf), 0);
    EXPECT_EQ(SprdDecodeRangeName(leaf, &back, &back), kSprdNotRef);
    CasLeafName(leaf)[2] = 0;
    EXPECT_EQ(SprdCheckRefName(leaf), kSprdBadRef);
    CasFreeTree(leaf);
    SprdCellRange range{1, 1, 3, 2};
    ExprNode* pair = SprdRefNameFromRange(range);
    SprdCellRef a;
    SprdCellRef b;
    EXPECT_EQ(SprdDecodeRangeName(pair, &a, &b), 0);
    EXPECT_EQ(b.row, 3);
    EXPECT_EQ(b.column, 2);
    EXPECT_EQ(SprdCheckRefName(pair), kSprdWrongType);
    CasFreeTree(pair);
  });
  EXPECT_EQ(raised, 0);
  CasMemoryReset();
}

// A leaf whose bytes do not decode is an invalid reference when evaluated, whatever its
// bytes say: the sheet is never asked about a cell off it.
TEST_F(SprdFunctionTest, LeavesThatDoNotDecodeReadNothing) {
  ExprHandle holder;
  ASSERT_EQ(SprdCompileFormula("A1+1", &holder, nullptr), 0);
  CasHeapTree* tree = holder.TakeTree();
  ASSERT_NE(tree, nullptr);
  // Make the leaf's column byte 0x7F (127) in place: found through the heap walk.
  CasHeapTree* bad = CasApplyGuarded(CasCloneHeapTree(tree, CasHeapAllocate), nullptr, [](ExprNode* t, void*) {
    ExprNode* leaf = SprdRefNameKind(CasFirst(t)) ? CasFirst(t) : CasGetArg(t, 1);
    CasLeafName(leaf)[2] = 0x7F;
    return t;
  });
  CasHeapTree* value = SprdEvalFormula(bad);
  EXPECT_EQ(IsCellError(value), kSprdBadRef);
  CasFreeTreeWith(value, CasHeapRelease);
  CasFreeTreeWith(bad, CasHeapRelease);
  CasFreeTreeWith(tree, CasHeapRelease);
}

TEST_F(SprdFunctionTest, ConversionsForListsAndMatrices) {
  sheet.Put("A1", "5");
  SprdCell& a2 = sheet.At("A2");
  a2.SetExprInput(false);
  a2.SetFromText("t");
  sheet.Put("B1", "7");
  sheet.Put("B2", "8");
  ExprHandle column;
  ASSERT_EQ(SprdCompileFormula("A1:A3", &column, nullptr), 0);
  SprdConversion list{kSprdConvertList, 2};
  CasHeapTree* r = SprdSubstituteRefs(column.GetTree(), &list);
  ASSERT_EQ(CasHeapRootOp(r), kOpList);
  const ExprNode* root = CasHeapRoot(r);
  ASSERT_EQ(CasHeapArgCount(root), 3);
  // A number (a decimal in the cells' Decimal mode).
  EXPECT_TRUE(CasHeapFlags(CasHeapArg(r, root, 0)) & kNodeNumeric);
  EXPECT_EQ(CasHeapOp(CasHeapArg(r, root, 1)), kOpString);
  EXPECT_EQ(CasHeapOp(CasHeapArg(r, root, 2)), kOpError);
  EXPECT_EQ(list.status, kSprdStatusEmpty);
  CasFreeTreeWith(r, CasHeapRelease);

  ExprHandle block;
  ASSERT_EQ(SprdCompileFormula("A1:B2", &block, nullptr), 0);
  SprdConversion matrix{kSprdConvertMatrix, 2};
  r = SprdSubstituteRefs(block.GetTree(), &matrix);
  ASSERT_EQ(CasHeapRootOp(r), kOpMatrix);
  EXPECT_EQ(CasHeapArgCount(CasHeapRoot(r)), 2);
  EXPECT_EQ(matrix.status, kSprdStatusText);
  CasFreeTreeWith(r, CasHeapRelease);

  ExprHandle sum;
  ASSERT_EQ(SprdCompileFormula("A1+B1", &sum, nullptr), 0);
  SprdConversion plain{kSprdConvertPlain, 2};
  EXPECT_EQ(Printed(SprdSubstituteRefs(sum.GetTree(), &plain)), "12");
  EXPECT_EQ(plain.status, 2);

  // Without a sheet a matrix conversion gives [[0]].
  SprdSetCurrentSheet(nullptr);
  SprdConversion none{kSprdConvertMatrix, 2};
  r = SprdSubstituteRefs(block.GetTree(), &none);
  ASSERT_EQ(CasHeapRootOp(r), kOpMatrix);
  EXPECT_EQ(CasHeapArgCount(CasHeapRoot(r)), 1);
  CasFreeTreeWith(r, CasHeapRelease);
  EXPECT_EQ(SprdSubstituteRefs(nullptr, &none), nullptr);
}

}}  // namespace
