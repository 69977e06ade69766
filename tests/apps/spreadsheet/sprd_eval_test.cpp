// Evaluation in dependency order: cycles and invalid references as "#REF", values kept when
// inputs did not change, readiness folds, state resets, interrupted passes and a chain as
// long as the sheet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/spreadsheet/cells/sprd_compile.h"
#include "cas/core/expr_handle.h"
#include "sprd_sheet_test_util.h"
#include "storage/mcs_image.h"

namespace { inline namespace TLX_UNITY_ID {

// Each test fills cells with Put, runs Recalculate and compares a cell's state, error code and
// shown text. Two tests run no pass: they set states by hand and ask SprdExprReadiness or
// SprdResetEvalStates directly. To learn which cells a pass computed, a test points g_computed at
// a local vector and installs RecordComputed as observer. Both must be cleared before the vector
// goes out of scope, since they are shared by all tests here.
std::vector<const SprdCell*>* g_computed = nullptr;

// The observer receives only the cell, so the list to fill has to come from g_computed; while that
// is null the call records nothing.
void RecordComputed(const SprdCell* cell) {
  if (g_computed) g_computed->push_back(cell);
}

TEST_F(SprdSheetTest, SelfReferenceAndMutualCycleShowRefAndRecoverAfterAnEdit) {
  Put("A1", "=A1+1");
  sheet->Recalculate();
  EXPECT_EQ(State("A1"), kSprdStateCircular);
  EXPECT_EQ(ErrorOf("A1"), 75);
  EXPECT_EQ(Shown("A1"), "#REF");

  Put("C1", "=D1+1");
  Put("D1", "=C1+1");
  sheet->Recalculate();
  EXPECT_EQ(Shown("C1"), "#REF");
  EXPECT_EQ(Shown("D1"), "#REF");
  // Only D1 is edited, yet C1 must leave its error state too: with the cycle broken it becomes 5+1
  // = 6.
  Put("D1", "5");
  sheet->Recalculate();
  EXPECT_EQ(Shown("C1"), "6");
  EXPECT_EQ(State("C1"), kSprdStateEvaluated);
}

TEST_F(SprdSheetTest, UndecodableReferenceIsInvalidAndSoIsItsReader) {
  Put("B2", "=A1*2");
  // Moved up past the sheet's edge, as a paste off the sheet leaves it: the row becomes 0.
  ASSERT_TRUE(SprdMoveCellRefs(Cell("B2"), -5, 0));
  Put("C1", "=B2+1");
  sheet->Recalculate();
  // A cycle and a bad reference show the same "#REF", so only the state and the error code (75
  // against 33) tell them apart.
  EXPECT_EQ(State("B2"), kSprdStateInvalidRef);
  EXPECT_EQ(ErrorOf("B2"), 33);
  EXPECT_EQ(Shown("B2"), "#REF");
  EXPECT_EQ(State("C1"), kSprdStateInvalidRef);
  EXPECT_EQ(Shown("C1"), "#REF");
}

TEST_F(SprdSheetTest, CleanFormulaOverEmptyCellsIsNotRecomputed) {
  Put("A1", "=B1+C1+1");
  sheet->Recalculate();
  EXPECT_EQ(Shown("A1"), "1");
  // The address is kept, not a copy: a second pass that built an equal tree in another place would
  // fail the comparison below.
  const CasHeapTree* value = Cell("A1")->Value();
  std::vector<const SprdCell*> computed;
  g_computed = &computed;
  SprdState().computeObserver = RecordComputed;
  sheet->Recalculate();
  // The observer is removed before the checks, so later passes do not write into a vector that is
  // gone.
  SprdState().computeObserver = nullptr;
  g_computed = nullptr;
  EXPECT_EQ(State("A1"), kSprdStateClean);
  EXPECT_EQ(Cell("A1")->Value(), value);
  EXPECT_TRUE(computed.empty());
}

TEST_F(SprdSheetTest, RowOfACellDoesNotWaitForIt) {
  Put("A1", "=A2+1");
  // row needs only the position of A1. If it waited for the value, A1 and A2 would form a cycle;
  // instead A2 is 1 and A1 is 1+1 = 2.
  Put("A2", "=row(A1)");
  sheet->Recalculate();
  EXPECT_EQ(Shown("A2"), "1");
  EXPECT_EQ(Shown("A1"), "2");
}

TEST_F(SprdSheetTest, CountIsReadyOverCellsBeingEvaluatedAnAdditionWaits) {
  Put("A1", "1");
  Put("A2", "2");
  ExprHandle count;
  ExprHandle sum;
  ASSERT_EQ(SprdCompileFormula("count(A1:A2)", &count, nullptr), 0);
  ASSERT_EQ(SprdCompileFormula("sum(A1:A2)", &sum, nullptr), 0);
  SprdSheetView* previous = SprdSetCurrentSheet(sheet);
  // Both cells are marked as being evaluated although no pass runs. count needs only the size of
  // the range and is ready; sum needs the values and reports a cycle.
  Cell("A1")->SetEvalState(kSprdStateEvaluating);
  Cell("A2")->SetEvalState(kSprdStateEvaluating);
  EXPECT_EQ(SprdExprReadiness(count.GetTree(), CasHeapRoot(count.GetTree())), kSprdStateClean);
  EXPECT_EQ(State("A1"), kSprdStateEvaluating) << "count reads no cell";
  EXPECT_EQ(SprdExprReadiness(sum.GetTree(), CasHeapRoot(sum.GetTree())), kSprdStateCircular);
  SprdSetCurrentSheet(previous);
}

TEST_F(SprdSheetTest, ReadinessFoldKeepsTheFirstWaitingOrInvalidArgument) {
  EXPECT_EQ(SprdCombineReadiness(1, 4), 4);
  EXPECT_EQ(SprdCombineReadiness(4, 1), 4);
  // The result need not be one of the two inputs: 1 with 0 gives 5.
  EXPECT_EQ(SprdCombineReadiness(1, 0), 5);
  EXPECT_EQ(SprdCombineReadiness(6, 5), 5);
  EXPECT_EQ(SprdMapWaiting(2), 5);
  EXPECT_EQ(SprdMapWaiting(3), 5);
  EXPECT_EQ(SprdMapWaiting(6), 6);
  Put("A1", "1");
  // The relative reference leaves the sheet when moved up; the absolute one stays A1.
  Put("D5", "=A1+$A$1");
  Put("D6", "=$A$1+A1");
  ASSERT_TRUE(SprdMoveCellRefs(Cell("D5"), -5, 0));
  ASSERT_TRUE(SprdMoveCellRefs(Cell("D6"), -5, 0));
  SprdSheetView* previous = SprdSetCurrentSheet(sheet);
  Cell("A1")->SetEvalState(kSprdStateEvaluating);
  // D5 and D6 hold the same two operands in opposite order. The invalid one wins in D5 and the
  // waiting one in D6, so the order of the arguments decides, not a rank between the states.
  const CasHeapTree* invalidFirst = Cell("D5")->Entry();
  EXPECT_EQ(SprdExprReadiness(invalidFirst, CasHeapRoot(invalidFirst)), kSprdStateInvalidRef);
  // Set again so that the second check starts from the same state, whatever the first one left in
  // A1.
  Cell("A1")->SetEvalState(kSprdStateEvaluating);
  const CasHeapTree* waitingFirst = Cell("D6")->Entry();
  EXPECT_EQ(SprdExprReadiness(waitingFirst, CasHeapRoot(waitingFirst)), kSprdStateCircular);
  SprdSetCurrentSheet(previous);
}

TEST_F(SprdSheetTest, ResetKeepsDirtyClearsCleanAndRedirtiesRefErrors) {
  const char* names[] = {"A1", "A2", "A3", "A4", "A5"};
  const int before[] = {2, 1, 5, 6, 4};
  // Paired with before by index: 2 stays, 5 and 6 go back to 2, while 1 and 4 drop to 0.
  const int after[] = {2, 0, 2, 2, 0};
  for (int i = 0; i < 5; ++i) {
    Put(names[i], "1");
    // Set after Put, so that the reset sees the state from the table and not one that Put left.
    Cell(names[i])->SetEvalState(before[i]);
  }
  SprdResetEvalStates(sheet);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(State(names[i]), after[i]) << names[i];
}

TEST_F(SprdSheetTest, InterruptedPassMakesTheNextPassRecomputeEveryCell) {
  for (int r = 1; r <= 12; ++r) {
    const std::string name = "A" + std::to_string(r);
    Put(name.c_str(), r == 1 ? "=B1+1" : ("=A" + std::to_string(r - 1) + "+1").c_str());
  }
  sheet->Recalculate();
  EXPECT_EQ(Shown("A12"), "12");
  // Nothing has changed since the full pass, so by itself another pass would have nothing to
  // compute. The break leaves recalcIncomplete at 1, and that makes the third pass compute all 12
  // cells.
  SprdBreakAt::Arm(5);
  sheet->Recalculate();
  // Without this the third pass could be interrupted as well.
  SysSetInterruptSource(nullptr);
  EXPECT_EQ(sheet->recalcIncomplete, 1);
  std::vector<const SprdCell*> computed;
  g_computed = &computed;
  SprdState().computeObserver = RecordComputed;
  sheet->Recalculate();
  SprdState().computeObserver = nullptr;
  g_computed = nullptr;
  EXPECT_EQ(sheet->recalcIncomplete, 0);
  EXPECT_EQ(computed.size(), 12u) << "inputs unchanged, yet every cell is recomputed";
  EXPECT_EQ(Shown("A12"), "12");
}

TEST_F(SprdSheetTest, PassClearsTheChangeBitAndLeavesNothingPending) {
  Put("A1", "=1+1");
  McsMarkAllChanged();
  EXPECT_EQ(sheet->recalcPending, 1);
  sheet->Recalculate();
  EXPECT_EQ(sheet->recalcPending, 0);
  EXPECT_EQ(McsTestAndClearAppChangeBit(SprdSheet::kWindow), 0);
}

TEST_F(SprdSheetTest, ChainAgainstTheWalkOrderAsLongAsTheSheet) {
  // Each cell reads the next one in walk order (down the column, then the next column's
  // top): the first cell visited pulls the whole sheet.
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // Columns count from 1, and from 27 on there are two letters: 27 gives "AA", and 64 gives
  // 63/26-1 = 1 for B and 63%26 = 11 for L, so "BL".
  auto name = [&](int column, int row) {
    std::string s;
    if (column > 26) s += letters[static_cast<size_t>((column - 1) / 26 - 1)];
    s += letters[static_cast<size_t>((column - 1) % 26)];
    return s + std::to_string(row);
  };
  // One compiled formula per shape, pasted down each column (moving its references).
  Put("A1", "=A2+1");
  for (int c = 1; c <= kSprdColumns; ++c) {
    SprdCellRange column;
    // The last row is left out because its reference goes to the top of the next column, which the
    // pasted shape cannot produce.
    column.Set(1, c, kSprdRows - 1, c);
    sheet->FillFromCell(*sheet, SprdCellRef(1, 1), column);  // clip A1 -> top of the column
    if (c < kSprdColumns) {
      const std::string text = "=" + name(c + 1, 1) + "+1";
      sheet->SetCellText(kSprdRows, c, text.c_str(), 2);
    }
  }
  // The end of the chain and the one cell without a reference. Values grow by 1 per step back from
  // here: BL998 shows 2, and A1 shows the number of cells, 999*64 = 63936.
  sheet->SetCellText(kSprdRows, kSprdColumns, "1", 2);
  ASSERT_EQ(Edit("C5"), "=C6+1");
  ASSERT_EQ(Edit("C999"), "=D1+1");
  sheet->Recalculate();
  EXPECT_EQ(Shown("A1"), std::to_string(kSprdRows * kSprdColumns));
  EXPECT_EQ(Shown("BL998"), "2");
}

}}  // namespace
