// Error texts, results printed for cells, the display simplification and the error box.
#include "apps/spreadsheet/cells/sprd_value_text.h"

#include <gtest/gtest.h>

#include <string>

#include "cas/core/cas_memory.h"
#include "cas/core/expr_node.h"
#include "cas/core/parse_text.h"
#include "cas/core/printer.h"
#include "cas/core/text_out.h"
#include "sprd_test_util.h"

namespace { inline namespace TLX_UNITY_ID {

using SprdValueTextTest = SprdEngineTest;

// Turns error codes, heap trees and parsed expressions into text and compares the result with what
// a cell or message box should show. Trees made for the formatting tests stay the test's own and
// are freed after use. Simplification runs inside the engine's guard and hands its text out as a
// std::string, while the box test reads what CaptureBox left in the globals.
std::string ErrorText(int code, bool prefix) {
  MbString out;
  SprdErrorText(code, prefix, &out);
  return out.Text();
}

TEST_F(SprdValueTextTest, ErrorTexts) {
  EXPECT_EQ(ErrorText(8, false), "Incorrect Argument");
  EXPECT_EQ(ErrorText(33, false), "Invalid Reference");
  EXPECT_EQ(ErrorText(75, false), "Circular Reference");
  EXPECT_EQ(ErrorText(1504, false), "Data outside range");
  EXPECT_EQ(ErrorText(33, true), "ERROR:Invalid Reference");
  // For code 16 the wording is left open: the text must begin with the prefix when asked, lack it
  // otherwise, and not be empty.
  EXPECT_EQ(ErrorText(16, true).rfind("ERROR:", 0), 0u);
  EXPECT_EQ(ErrorText(16, false).find("ERROR:"), std::string::npos);
  EXPECT_FALSE(ErrorText(16, false).empty());
}

TEST_F(SprdValueTextTest, ResultsAndErrorsForCells) {
  MbString out;
  CasHeapTree* broken = CasMakeErrorTree(kCasBreak);
  EXPECT_EQ(SprdFormatResult(broken, &out, 0), kCasBreak);
  EXPECT_STREQ(out.Text(), "Break");
  EXPECT_TRUE(SprdIsBreak(broken));
  CasFreeTreeWith(broken, CasHeapRelease);
  CasHeapTree* none = CasMakeErrorTree(kCasNoSolution);
  // A no-solution tree does not count as a cell error: formatting returns 0 but still gives a text
  // to show.
  EXPECT_EQ(IsCellError(none), 0);
  EXPECT_EQ(SprdFormatResult(none, &out, 0), 0);
  EXPECT_FALSE(out.IsEmpty());
  CasFreeTreeWith(none, CasHeapRelease);
  CasHeapTree* circular = CasMakeErrorTree(75);
  EXPECT_EQ(SprdFormatCellText(circular, &out, 1), 75);
  EXPECT_STREQ(out.Text(), "Circular Reference");
  CasFreeTreeWith(circular, CasHeapRelease);
  CasHeapTree* number = CasHeapInteger(-12);
  EXPECT_EQ(SprdFormatCellTextClearingKeep(number, &out, 0), 0);
  EXPECT_STREQ(out.Text(), "-12");
  CasFreeTreeWith(number, CasHeapRelease);
  // The set-up's number format is back after the cell's own was used.
  const int format = StupGetFlag(0);
  const int digits = StupGetFlag(1);
  {
    // The inner block ends the scope object's life, so its destructor has put both flags back
    // before they are read again.
    SprdNumberFormatScope fix(1, 3);
    EXPECT_EQ(StupGetFlag(0), 1);
  }
  EXPECT_EQ(StupGetFlag(0), format);
  EXPECT_EQ(StupGetFlag(1), digits);
}

std::string SimplifiedText(const char* text, bool simplify) {
  std::string out;
  const int raised = CasGuarded([&] {
    // The parser is given a writable buffer, so it works on a copy of the literal.
    std::string work = text;
    int32_t position = 0;
    int16_t code = 0;
    ExprNode* t = CasParseText(work.data(), &position, &code);
    // ASSERT leaves only the lambda here; the function goes on and returns an empty text.
    ASSERT_NE(t, nullptr) << text;
    // The unsimplified path gives a reference text, so the test need not know how the printer
    // writes a product.
    t = simplify ? SprdSimplifyForDisplay(t) : CasFinalForm(t);
    char buffer[kCasTextBufferSize];
    CasPrintTreeFresh(t, buffer);
    out = buffer;
    CasFreeTree(t);
  });
  EXPECT_EQ(raised, 0);
  // Runs after a raised error too, when the lambda was left before CasFreeTree.
  CasMemoryReset();
  return out;
}

TEST_F(SprdValueTextTest, DisplaySimplificationDropsZeroTermsAndUnitFactors) {
  // The factor 1 and the term 0 drop out, leaving 2*x. When every term is zero, as in 0+0, a
  // single 0 must remain.
  EXPECT_EQ(SimplifiedText("2*1*x+0", true), SimplifiedText("2*x", false));
  EXPECT_EQ(SimplifiedText("0+0", true), "0");
  EXPECT_EQ(SimplifiedText("1*y", true), "y");
}

std::string g_title;
std::string g_text;
int g_style = 0;

int CaptureBox(const SysMessageBox& box) {
  g_title = box.title;
  g_text = box.text;
  g_style = box.style;
  return kSysBoxOk;
}

TEST_F(SprdValueTextTest, ErrorBoxesForMessageCodes) {
  SysSetMessageBoxHook(CaptureBox);
  SprdShowError(1504);
  EXPECT_EQ(g_title, "ERROR!");
  EXPECT_EQ(g_text, "Data outside range");
  EXPECT_EQ(g_style, 1);
  // Cleared so that the second check cannot pass on the title left by the first box.
  g_title.clear();
  SprdShowError(16);
  EXPECT_EQ(g_title, "ERROR!");
  SysSetMessageBoxHook(nullptr);
}

}}  // namespace
