// The view-window services and the small services of the graph loops: presets and the initial
// view window, the saved view windows, the working view window set from outside, the exponent
// check, the program's pixel and point tests, the evaluation filter, matrix elements and
// logical values as numbers, products and quotients of handles.
#include <gtest/gtest.h>

#include <string>

#include "apps/graph/graph_services.h"
#include "apps/graph/plot_decimal.h"
#include "cas/core/expr_handle.h"
#include "graph_window_fixture.h"
#include "storage/mcs_element.h"
#include "storage/setup_flags.h"
#include "ui/drag_edit_field.h"
#include "ui/frame_text_source.h"
#include "ui/mb_string.h"
#include "ui/object_manager.h"

namespace { inline namespace TLX_UNITY_ID {

using ViewWindowServicesTest = GraphWindowTest;

// Both log flags are set to 1 first, so the zeros checked at the end can only come from
// ViewWindowInitialize. The first eight values must be the same for each setting of flag 2, and
// only the parameter range follows it.
TEST_F(ViewWindowServicesTest, InitializeWritesTheQuickInitializeNumbersAndClearsTheLogFlags) {
  ViewWindowSetItem1(1);
  ViewWindowSetItem2(1);
  for (int unit : {0, 1, 2}) {
    StupSetFlag(2, static_cast<uint8_t>(unit));
    ViewWindowInitialize();
    // The steps follow from the ranges: 15.4 / 0.1 gives 154 column steps and 7.6 / 0.1 gives 76
    // row steps.
    const char* const texts[8] = {"-7.7", "7.7", "1", "0.1", "-3.8", "3.8", "1", "0.1"};
    for (int k = 0; k < 8; ++k) EXPECT_TRUE(Same(GetView(k), Num(texts[k]))) << k;
    // One row for each value of flag 2, holding start, end and step. The step is the end divided
    // by 120: 360 / 120 = 3 and 400 / 120 = 3.333... The loop below reads three neighbouring slots
    // from kVwTMin on, so their order in the record matters.
    static const char* const kRanges[3][3] = {
        {"0", "360", "3"}, {"0", "6.28318530717960", "0.05235987755983"}, {"0", "400", "3.33333333333333"}};
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(Same(GetView(kVwTMin + k), Num(kRanges[unit][k]))) << unit << " " << k;
  }
  EXPECT_EQ(ViewWindowGetItem1(), 0);
  EXPECT_EQ(ViewWindowGetItem2(), 0);
}

TEST_F(ViewWindowServicesTest, PresetsSetTheirEightValuesAndLeaveTheParameterRange) {
  ViewWindowRecord r{};
  // 42 marks every slot, so a slot the preset skips still reads 42 afterwards, as kVwTMin does
  // below.
  for (int k = 0; k < ViewWindowRecord::kCount; ++k) r.values[k] = Num("42");
  ViewWindowPreset(&r, 3051);
  // 20 / 154 cut to 15 digits, the step of an x range 20 wide over 154 columns.
  EXPECT_EQ(Text(r.values[kVwXDot]), Text(Num("0.129870129870129")));
  EXPECT_EQ(Text(r.values[kVwYMin]), Text(Num("-10")));
  EXPECT_EQ(Text(r.values[kVwTMin]), "42");
  // Preset 3046 depends on flag 2. With 1 its xmax is 7.7 times pi / 3, and with 2 its xscl is
  // 100.
  StupSetFlag(2, 1);
  ViewWindowPreset(&r, 3046);
  EXPECT_EQ(Text(r.values[kVwXMax]), Text(Num("8.0634211442138")));
  StupSetFlag(2, 2);
  ViewWindowPreset(&r, 3046);
  EXPECT_EQ(Text(r.values[kVwXScl]), "100");
  const ViewWindowRecord before = r;
  ViewWindowPreset(&r, 3052);
  EXPECT_EQ(std::memcmp(&before, &r, sizeof r), 0) << "another command changes nothing";
}

TEST_F(ViewWindowServicesTest, TheSavedViewWindows) {
  GraphWindow* w = Open(kHalfHeight);
  ViewWindowRecord r{};
  // A new plotter saved its view window as "Original" and emptied "Previous".
  EXPECT_EQ(ViewWindowRecallPrevious(&r), 1);
  ASSERT_EQ(ViewWindowRecallOriginal(&r), 0);
  EXPECT_TRUE(Same(r.values[kVwXMin], Num("-7.7")));
  ViewWindowSavePrevious(w->Plotter()->view);
  EXPECT_EQ(ViewWindowRecallPrevious(&r), 0);
  // A log view saved with its ends as logarithms comes back with its flags.
  ViewWindowRecord log = w->Plotter()->view;
  // With the x flag set and 1 passed to the save, the ends are kept as powers of ten: 10 becomes 1
  // and 1000 becomes 3.
  log.values[kVwXMin] = Num("10");
  log.values[kVwXMax] = Num("1000");
  ViewWindowSetItem1(1);
  ViewWindowSaveOriginal(log, 1);
  EXPECT_EQ(ViewWindowRecallPrevious(&r), 1) << "saving Original empties Previous";
  // Clearing the flag before the recall proves that the 1 read afterwards was stored with the view
  // window and put back by the recall.
  ViewWindowSetItem1(0);
  ASSERT_EQ(ViewWindowRecallOriginal(&r), 0);
  EXPECT_EQ(ViewWindowGetItem1(), 1);
  EXPECT_EQ(Text(r.values[kVwXMin]), "1");
  EXPECT_EQ(Text(r.values[kVwXMax]), "3");
}

// The second argument chooses the form of the record. With 1, the ends of an axis whose log flag
// is set are turned into logarithms; with 0, the record is taken as it stands.
TEST_F(ViewWindowServicesTest, SetCurrentGivesTheGraphWindowsPlotterTheRecord) {
  ViewWindowRecord r;
  ASSERT_EQ(ViewWindowRead(&r), 0);
  r.values[kVwXMin] = Num("10");
  r.values[kVwXMax] = Num("1000");
  r.values[kVwYMin] = Num("100");
  // No graph window: nothing changes, and nothing breaks.
  ViewWindowSetCurrent(r, 1);
  GraphWindow* w = Open(kHalfHeight);
  ViewWindowSetItem1(1);
  ViewWindowSetCurrent(r, 1);
  EXPECT_EQ(Text(w->Plotter()->view.values[kVwXMin]), "1");
  EXPECT_EQ(Text(w->Plotter()->view.values[kVwXMax]), "3");
  EXPECT_EQ(Text(w->Plotter()->view.values[kVwYMin]), "100") << "y is linear";
  // The x flag is still 1 here, yet the plotter's view must equal the record byte for byte, with
  // xmin staying 10.
  ViewWindowSetCurrent(r, 0);
  EXPECT_EQ(std::memcmp(&w->Plotter()->view, &r, sizeof r), 0);
}

TEST_F(ViewWindowServicesTest, TheExponentCheck) {
  DecimalNumber inf, undefined;
  BcdSetPlusInfinity(&inf);
  BcdSetUndefined(&undefined);
  // The limit lies between exponents 997 and 998; infinity and undefined give the same code 84 as
  // a number that is too large. The literals are split because a hex escape takes in all hex
  // digits that follow, so the exponent's digits would otherwise join the escape.
  EXPECT_EQ(ViewWindowCheckExponent(Num("9.9\xE4\x04" "997")), 0);
  EXPECT_EQ(ViewWindowCheckExponent(Num("1\xE4\x04" "998")), 84);
  EXPECT_EQ(ViewWindowCheckExponent(inf), 84);
  EXPECT_EQ(ViewWindowCheckExponent(undefined), 84);
}

TEST_F(ViewWindowServicesTest, TheErrorFilterAcceptsTheSoftCodes) {
  for (int code = 0; code < 300; ++code) {
    // A fresh 5 for each code, since a soft code overwrites the value with undefined. Code 0 must
    // leave the 5 alone.
    DecimalNumber v = Num("5");
    const int result = GraphEvalErrorFilter(code, &v);
    const bool soft = code == 3 || (code >= 14 && code <= 18) || code == 27 || code == 53;
    if (code == 0) {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(Text(v), "5");
    } else if (soft) {
      EXPECT_EQ(result, 0) << code;
      EXPECT_EQ(BcdClassify(&v), kDecimalUndefined) << code;
    } else {
      EXPECT_EQ(result, 1) << code;
    }
  }
}

// BcdFromLogical turns true into 1 and false into 0 in place and passes an ordinary number such as
// 7 through.
TEST_F(ViewWindowServicesTest, LogicalValuesAndMatrixElementsAsNumbers) {
  DecimalNumber v;
  BcdSetTrue(&v);
  BcdFromLogical(&v);
  EXPECT_EQ(Text(v), "1");
  BcdSetFalse(&v);
  BcdFromLogical(&v);
  EXPECT_EQ(Text(v), "0");
  v = Num("7");
  BcdFromLogical(&v);
  EXPECT_EQ(Text(v), "7");

  char folder[9] = "main", name[9] = "m";
  ASSERT_EQ(McsCreateMatrix(folder, name, 12, 2, 3, 1), kMcsOk);
  const DecimalNumber six = Num("6");
  // The store counts rows and columns from 0 and MatrixElementToNumber from 1, so the element set
  // at (1, 2) is read back as (2, 3).
  ASSERT_EQ(McsSetMatrixElement(folder, name, 12, 1, 2, 1, &six), kMcsOk);
  DecimalNumber out;
  EXPECT_EQ(MatrixElementToNumber(folder, name, 2, 3, &out), 0);
  EXPECT_EQ(Text(out), "6");
  // One pair beyond each edge of the 2 by 3 matrix, and a negative pair. They give code 4, the
  // same as a matrix that does not exist.
  for (auto rc : {std::pair{0, 1}, std::pair{1, 0}, std::pair{3, 1}, std::pair{1, 4}, std::pair{-1, -1}})
    EXPECT_EQ(MatrixElementToNumber(folder, name, rc.first, rc.second, &out), 4) << rc.first << "," << rc.second;
  EXPECT_EQ(MatrixElementToNumber(folder, "none", 1, 1, &out), 4);
}

// The quotient fixes the order of the operands: 6 / 4 is 1.5, while the reverse would be 0.666...
TEST_F(ViewWindowServicesTest, ProductAndQuotientOfHandles) {
  const ExprHandle a(Num("6")), b(Num("4"));
  EXPECT_EQ(Text(ExprHandleProduct(a, b).GetNumber()), "24");
  EXPECT_EQ(Text(ExprHandleQuotient(a, b).GetNumber()), "1.5");
}

TEST_F(ViewWindowServicesTest, ThePixelAndPointTestsOfPrograms) {
  EXPECT_EQ(GraphPixelTest(10, 10), -1) << "no graph window";
  EXPECT_EQ(GraphPointTest(Num("0"), Num("0")), -1);
  GraphWindow* w = Open(kFullHeight);
  // The tests answer -1 unless there is a graph window to ask, so the window is given the focus
  // and the pending messages are processed before any pixel is tested.
  UiSetFocus(w);
  Process();
  ASSERT_EQ(frame->Active(), w);
  GraphCanvas* c = w->Canvas();
  GraphSetLayerPixel(c->CurveLayer(), 10, 0, true);
  GraphSetLayerPixel(c->ShadeLayer(), 20, 5, true);
  EXPECT_EQ(GraphPixelTest(10, 1), 1) << "row 1 is canvas row 0";
  EXPECT_EQ(GraphPixelTest(10, 2), 0);
  EXPECT_EQ(GraphPixelTest(20, 6), 1) << "the shade layer counts";
  EXPECT_EQ(GraphPixelTest(10, 0), -2);
  EXPECT_EQ(GraphPixelTest(0, 5), -2);
  EXPECT_EQ(GraphPixelTest(156, 5), -2);
  // Rows 1 to 177 stand for canvas rows 0 to 176, so 0 and 178 are the first rows outside at
  // either end. Outside gives -2, distinct from 0 for a clear pixel.
  EXPECT_EQ(GraphPixelTest(10, 178), -2);
  EXPECT_EQ(GraphPixelTest(10, 177), 0);
  // The point (0, 0) of the full window: column 78, row 88.
  GraphSetLayerPixel(c->CurveLayer(), 78, 88, true);
  EXPECT_EQ(GraphPointTest(Num("0"), Num("0")), 1);
  // One xdot to the right of the set pixel is the next column, 79, which is clear.
  EXPECT_EQ(GraphPointTest(Num("0.1"), Num("0")), 0);
  EXPECT_EQ(GraphPointTest(Num("7.8"), Num("0")), -2);
  // Row 88 is y = 0 and 88 rows of 0.1 reach down to -8.8, so -8.9 falls just below the window. An
  // undefined coordinate gives the same -2.
  EXPECT_EQ(GraphPointTest(Num("0"), Num("-8.9")), -2);
  DecimalNumber undefined;
  BcdSetUndefined(&undefined);
  EXPECT_EQ(GraphPointTest(undefined, Num("0")), -2);
  // A half-height window tests the canvas rows moved down by the shift.
  Size(w, kHalfHeight);
  GraphSetLayerPixel(c->CurveLayer(), 30, 50, true);
  // Row 1 now means canvas row 50, a shift of 49 on top of the usual step of one. Row 78 was valid
  // at full height and is outside now.
  EXPECT_EQ(GraphPixelTest(30, 1), 1);
  EXPECT_EQ(GraphPixelTest(30, 78), -2);
}

TEST_F(ViewWindowServicesTest, TheDroppedTextIsTheInputOwnersContent) {
  GraphWindow* w = Open();
  MbString out("kept");
  UiSetFocus(w->EditLine());
  Process();
  EXPECT_FALSE(GraphTakeDroppedText(w, &out)) << "an edit line offers nothing while it drags nothing";
  EXPECT_STREQ(out.Text(), "kept");
  // The frame offers a text (as a drop from another application does).
  frame->OfferText("x^2+1");
  Process();
  ASSERT_TRUE(GraphTakeDroppedText(w, &out));
  EXPECT_STREQ(out.Text(), "x^2+1");
  // The offer still stands here, so the refusal comes from who is asking and not from a missing
  // text.
  out = MbString("kept");
  EXPECT_FALSE(GraphTakeDroppedText(frame->TextSource(), &out)) << "the owner does not ask itself";
  frame->WithdrawText();
}

}}  // namespace
