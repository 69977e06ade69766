// Export of ranges into list, matrix and expression variables, and import of evaluated texts
// into cells.
#include <gtest/gtest.h>

#include <string>

#include "apps/spreadsheet/cells/sprd_import_export.h"
#include "cas/applayer/graph_support.h"
#include "cas/applayer/heap_services.h"
#include "sprd_sheet_test_util.h"
#include "storage/mcs_element.h"
#include "storage/mcs_variable.h"

namespace { inline namespace TLX_UNITY_ID {

// Fixture for moving values between a sheet and named variables. Export drives a SprdExportJob
// from range text to a status, Exists asks whether a variable was stored, and Evaluated prints
// what the engine makes of a text, so a test can compare both the reported status and the stored
// content.
class SprdExchangeTest : public SprdSheetTest {
 protected:
  int Export(const char* range, int kind, const char* name, const char* folder = "main") {
    // The job is run with the fixture's sheet as the current one, and the previous sheet is put
    // back before returning so later steps are not affected by the export.
    SprdSheetView* previous = SprdSetCurrentSheet(sheet);
    SprdExportJob job;
    SprdCellRef a;
    SprdCellRef b;
    const char* stop = nullptr;
    // A range text that fails to parse is recorded as a failure, but the export still runs with
    // whatever the two references hold.
    EXPECT_NE(ParseRangeText(range, &stop, &a, &b), kSprdParseNone);
    job.source.SetFromRefs(a, b);
    job.kind = kind;
    job.name = name;
    job.folder = folder;
    const int status = job.Run();
    SprdSetCurrentSheet(previous);
    return status;
  }
  static bool Exists(const char* folder, const char* name) { return McsFindVariable(folder, name) == kMcsOk; }
  std::string Evaluated(const char* text) {
    // The engine's code is collected but not checked; callers compare the printed result only.
    int code = 0;
    return Printed(CasEvaluateTextToHeap(text, CasHeapAllocate, &code));
  }
};

TEST_F(SprdExchangeTest, ListWithAnEmptyCellIsStoredWithUndefinedAndReportsIt) {
  Put("A1", "4");
  Put("A3", "6");
  sheet->Recalculate();
  // A2 was not filled, yet it still takes its place: the list has three elements, the second is
  // Undefined, and the status is partial instead of stored.
  EXPECT_EQ(Export("A1:A3", 0, "lx"), kSprdExportPartial);
  uint32_t count = 0;
  ASSERT_EQ(McsGetListLength("main", "lx", &count), kMcsOk);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(Evaluated("main\\lx[1]"), "4");
  EXPECT_EQ(Evaluated("main\\lx[3]"), "6");
  EXPECT_EQ(Evaluated("main\\lx[2]"), "Undefined");
}

TEST_F(SprdExchangeTest, MatrixWithTextIsRefusedAndEmptyRangesStoreNothing) {
  Put("A1", "1");
  Put("B1", "word");
  sheet->Recalculate();
  EXPECT_EQ(Export("A1:B1", 1, "mx"), kSprdExportText);
  EXPECT_FALSE(Exists("main", "mx"));
  // The exact status is left open; what matters is that an empty range reports neither of the two
  // results that go with a stored variable.
  const int status = Export("D5:D7", 0, "ex");
  EXPECT_NE(status, kSprdExportStored);
  EXPECT_NE(status, kSprdExportPartial);
  EXPECT_FALSE(Exists("main", "ex"));
}

TEST_F(SprdExchangeTest, ReservedListNamesGoToTheSystemLists) {
  Put("A1", "2");
  sheet->Recalculate();
  EXPECT_EQ(Export("A1:A1", 0, "List3"), kSprdExportStored);
  // The list is looked up in "system" under a two-byte name. 0xE4 does not fit a signed char, so
  // without the cast the braced initializer would be rejected as narrowing.
  const char token[3] = {static_cast<char>(0xE4), static_cast<char>(0x5F), 0};
  EXPECT_TRUE(Exists("system", token));
  EXPECT_FALSE(Exists("main", "List3"));
}

TEST_F(SprdExchangeTest, ExportNeverStoresMoreThanItsLimit) {
  // 999 rows of two columns make 1998 numbers, and those in column A carry 15 digits each, which
  // takes the matrix past the export limit. The refusal must also leave no variable behind.
  for (int r = 1; r <= 999; ++r) {
    sheet->SetCellText(r, 1, "1.23456789012345", 2);
    sheet->SetCellText(r, 2, "2.5", 2);
  }
  sheet->Recalculate();
  EXPECT_EQ(Export("A1:B999", 1, "big"), kSprdExportTooLarge);
  EXPECT_FALSE(Exists("main", "big"));
}

TEST_F(SprdExchangeTest, ImportedListStopsAtTheLastRow) {
  SprdImportJob job;
  job.sheet = sheet;
  job.text = "seq(k,k,1,20)";
  // Rows 990 to 999 hold ten values, so 1 to 10 of the twenty are written. Run still answers 0;
  // the loss shows only in the sheet's errorMessage and in written2 ending at row 999.
  job.row = 990;
  job.column = 2;
  EXPECT_EQ(job.Run(), 0);
  sheet->Recalculate();
  EXPECT_EQ(Shown("B990"), "1");
  EXPECT_EQ(Shown("B999"), "10");
  EXPECT_EQ(sheet->errorMessage, kSprdMsgOutside);
  EXPECT_EQ(job.written2.row, 999);
  // A matrix larger than the sheet's remaining columns writes only inside it.
  SprdImportJob wide;
  wide.sheet = sheet;
  wide.text = "[[1,2,3,4]]";
  wide.row = 5;
  // Column 62 is BJ, so 1, 2 and 3 land in BJ, BK and BL, and the 4 would need column 65.
  wide.column = 62;
  EXPECT_EQ(wide.Run(), 0);
  sheet->Recalculate();
  EXPECT_EQ(Shown("BL5"), "3");
  EXPECT_LE(sheet->usedColumns, 64);
}

TEST_F(SprdExchangeTest, ExportedListImportsToTheSameValues) {
  const char* values[] = {"1", "2.5", "-3", "7"};
  for (int r = 1; r <= 4; ++r) sheet->SetCellText(r, 1, values[r - 1], 2);
  Put("A6", "8");
  sheet->Recalculate();
  ASSERT_EQ(Export("A1:A4", 0, "rt"), kSprdExportStored);
  // A5 is empty while A6 below it is filled, so the fifth element of lx2 is Undefined; the import
  // at the end of the test relies on that.
  ASSERT_EQ(Export("A1:A5", 0, "lx2"), kSprdExportPartial);
  DocumentRef hold(new SprdSheet(1, 1));
  auto* other = static_cast<SprdSheet*>(hold.Get());
  SprdImportJob job;
  // Row and column keep their defaults here, and the comparison below expects the list to start at
  // A1 of the other sheet.
  job.sheet = other;
  job.text = "main\\rt";
  EXPECT_EQ(job.Run(), 0);
  other->Recalculate();
  for (int r = 1; r <= 4; ++r) {
    const std::string name = "A" + std::to_string(r);
    EXPECT_EQ(Shown(name.c_str(), other), Shown(name.c_str())) << name;
  }
  SprdImportJob undefined;
  undefined.sheet = other;
  undefined.text = "main\\lx2[5]";
  // An element that evaluates to Undefined makes the import fail with 201 instead of writing a
  // cell.
  EXPECT_EQ(undefined.Run(), 201);
}

}}  // namespace
