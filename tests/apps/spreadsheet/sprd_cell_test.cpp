// The cell record: typed text to content, display and edit texts, errors and breaks,
// sharing with copy on write, and the stored form.
#include "apps/spreadsheet/cells/sprd_cell.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "storage/stream_file.h"
#include "ui/var_stream.h"
#include "sprd_test_util.h"

namespace { inline namespace TLX_UNITY_ID {

// Edit reads back what was typed and Shown what the cell displays: for "=A1+1" with 12 in A1 these
// are "=A1+1" and "13".
class SprdCellTest : public SprdEngineTest {
 protected:
  static std::string Edit(const SprdCell& cell) {
    MbString text;
    cell.EditText(&text);
    return text.Text();
  }
  static std::string Shown(const SprdCell& cell) {
    MbString text;
    cell.DisplayText(&text);
    return text.Text();
  }
};

TEST_F(SprdCellTest, NewRecordsCarryTheirDefaultWords) {
  SprdCell cell;
  EXPECT_EQ(cell.attr, 0x63110028u);
  EXPECT_EQ(cell.Kind(), kSprdCellEmpty);
  SprdCellFormat format;
  EXPECT_EQ(format.attr, 0x43110028u);
  SprdCellFormat column(25);
  // The constructor's size lands in the low byte of the word: 25 is 0x19, where the default 0x28
  // is 40.
  EXPECT_EQ(column.attr, 0x43110019u);
  column.SetSize(200);
  // Sizes are capped, so 200 ends as 80.
  EXPECT_EQ(column.Size(), 80);
  EXPECT_EQ(cell.CellFontId(), kSprdFontNormal);
  cell.SetBold(true);
  EXPECT_EQ(cell.CellFontId(), kSprdFontBold);
  // Following the set-up, the digits and format come from set-up flags 1 and 0.
  EXPECT_EQ(cell.NumFormat(), kSprdFormatSetup);
  EXPECT_EQ(cell.EffectiveNumFormat(), StupGetFlag(0));
  // A format of its own takes the cell off the set-up, and the digits stored in the cell count
  // from here on.
  cell.SetNumFormat(kSprdFormatFix);
  cell.SetDigits(2);
  EXPECT_EQ(cell.EffectiveDigits(), 2);
}

TEST_F(SprdCellTest, TypedTextBecomesTheRightKind) {
  SprdTestSheet sheet;
  // Formulas look up their references in the current sheet, so it has to be set before C1 can read
  // A1.
  SprdSetCurrentSheet(&sheet);
  // A number: a constant entry with a numeric value.
  EXPECT_EQ(sheet.Put("A1", "12"), 0);
  EXPECT_EQ(sheet.At("A1").Kind(), kSprdCellConstant);
  EXPECT_TRUE(sheet.At("A1").IsNumeric());
  EXPECT_TRUE(sheet.At("A1").HasNumberValue());
  EXPECT_EQ(DecToInt(sheet.At("A1").ValueAsNumber()), 12);
  EXPECT_EQ(sheet.Edit("A1"), "12");
  // Text while expressions are not taken.
  SprdCell& b1 = sheet.At("B1");
  b1.SetExprInput(false);
  EXPECT_EQ(b1.SetFromText("abc"), 0);
  EXPECT_EQ(b1.Kind(), kSprdCellText);
  EXPECT_EQ(Shown(b1), "abc");
  EXPECT_EQ(Edit(b1), "abc");
  // A formula.
  EXPECT_EQ(sheet.Put("C1", "=A1+1"), 0);
  EXPECT_EQ(sheet.At("C1").Kind(), kSprdCellFormula);
  EXPECT_EQ(sheet.Shown("C1"), "13");
  EXPECT_EQ(sheet.Edit("C1"), "=A1+1");
  // References need "=" when expressions are taken.
  SprdCell& d1 = sheet.At("D1");
  d1.SetExprInput(true);
  int stop = -1;
  // The text is refused but kept together with its error code, so the user can go on editing what
  // was typed.
  EXPECT_EQ(d1.SetFromText("A1+1", &stop), kSprdRefInValue);
  EXPECT_EQ(Edit(d1), "A1+1");
  EXPECT_TRUE(d1.ErrorEntry());
  SprdTestSheet::Evaluate(d1);
  EXPECT_EQ(Shown(d1), "#ERR");
  // Evaluating an error entry leaves it dirty, not evaluated.
  EXPECT_EQ(d1.EvalState(), kSprdStateDirty);
  // Empty text empties the cell.
  EXPECT_EQ(d1.SetFromText(""), 0);
  // Emptying must also take away the error mark, or the blank cell would still count as an error
  // entry.
  EXPECT_EQ(d1.Kind(), kSprdCellEmpty);
  EXPECT_FALSE(d1.ErrorEntry());
}

TEST_F(SprdCellTest, AFormulaThatDoesNotCompileKeepsItsText) {
  SprdTestSheet sheet;
  SprdSetCurrentSheet(&sheet);
  // A parse error, a "$" that belongs to no reference, and a command that cells do not accept. The
  // same cell takes them in turn, so each text also has to replace the error entry before it.
  const char* typed[] = {"=1+*2", "=a$b", "=LU(m)"};
  for (const char* text : typed) {
    SprdCell& cell = sheet.At("A2");
    const int code = cell.SetFromText(text);
    EXPECT_NE(code, 0) << text;
    EXPECT_EQ(Edit(cell), text) << text;
    SprdTestSheet::Evaluate(cell);
    EXPECT_EQ(Shown(cell), "#ERR") << text;
  }
}

TEST_F(SprdCellTest, ErrorValuesShowRefOrErr) {
  struct Case {
    int code;
    const char* shown;
  };
  // Codes 33 (invalid reference) and 75 (circular reference) concern references and show "#REF";
  // other errors show "#ERR".
  const Case cases[] = {{33, "#REF"}, {75, "#REF"}, {16, "#ERR"}, {1, "#ERR"}};
  for (const Case& c : cases) {
    SprdCell cell;
    cell.SetValue(CasMakeErrorTree(c.code));
    EXPECT_EQ(Shown(cell), c.shown) << c.code;
    EXPECT_FALSE(cell.HasValidValue());
  }
  // Results that are no errors print as results.
  SprdCell none;
  // This is built as an error tree too, but it is an answer of the algebra system, so it has to
  // count as a valid value.
  none.SetValue(CasMakeErrorTree(kCasNoSolution));
  EXPECT_NE(Shown(none), "#ERR");
  EXPECT_TRUE(none.HasValidValue());
}

// Reports a pending break on every poll, so that an evaluation under it is cut short.
uint16_t BreakNow() { return 1; }

TEST_F(SprdCellTest, ABreakShowsErrAndLeavesTheCellDirty) {
  SprdCell cell;
  ASSERT_EQ(cell.SetFromText("=2+3"), 0);
  // Starting from the evaluated state makes sure that the dirty state checked below comes from the
  // break.
  cell.SetEvalState(kSprdStateEvaluated);
  SysSetInterruptSource(BreakNow);
  cell.SetValue(cell.EntryTree());
  // The source is taken out again at once; left in place, it would also break the second SetValue
  // below.
  SysSetInterruptSource(nullptr);
  EXPECT_TRUE(SprdIsBreak(cell.Value()));
  EXPECT_EQ(Shown(cell), "#ERR");
  EXPECT_EQ(cell.EvalState(), kSprdStateDirty);
  // Reentering does nothing while the value is the break.
  cell.Reenter();
  EXPECT_TRUE(SprdIsBreak(cell.Value()));
  cell.SetValue(cell.EntryTree());
  EXPECT_EQ(Shown(cell), "5");
}

TEST_F(SprdCellTest, MakeUniqueCopiesBeforeAChange) {
  SprdCellHandle sheetHolder(new SprdCell());
  ASSERT_EQ(sheetHolder.AsCell()->SetFromText("7"), 0);
  // Copying a handle shares the record and raises its holder count; nothing is duplicated yet.
  SprdCellHandle clipboard = sheetHolder;
  EXPECT_EQ(sheetHolder.Get(), clipboard.Get());
  EXPECT_EQ(sheetHolder.Get()->UseCount(), 2);
  // Without this step the new text would go into the shared record and change the clipboard's cell
  // as well.
  sheetHolder.MakeUnique();
  EXPECT_NE(sheetHolder.Get(), clipboard.Get());
  ASSERT_EQ(sheetHolder.AsCell()->SetFromText("8"), 0);
  EXPECT_EQ(Edit(*clipboard.AsCell()), "7");
  EXPECT_EQ(Edit(*sheetHolder.AsCell()), "8");
  EXPECT_EQ(clipboard.Get()->UseCount(), 1);
  // A format is no cell.
  SprdCellHandle format(new SprdCellFormat(30));
  // AsCell gives null for a record that holds just a format, so callers have to test the result.
  EXPECT_EQ(format.AsCell(), nullptr);
}

// The 7-bit holder count would wrap at the 128th holder and free the cell under the others;
// the 128th holder gets its own copy instead.
TEST_F(SprdCellTest, HoldersPastTheCountGetTheirOwnCopy) {
  // 127 is the largest count that 7 bits hold: one holder from Assign and 126 copies.
  std::vector<SprdCellHandle> holders(127);
  holders[0].Assign(new SprdCell());
  ASSERT_EQ(holders[0].AsCell()->SetFromText("5"), 0);
  for (size_t i = 1; i < holders.size(); ++i) holders[i] = holders[0];
  EXPECT_EQ(holders[0].Get()->UseCount(), 127);
  SprdCellHandle extra = holders[0];
  EXPECT_NE(extra.Get(), holders[0].Get());
  EXPECT_EQ(holders[0].Get()->UseCount(), 127);
  EXPECT_EQ(Edit(*extra.AsCell()), "5");
  // Drops all 127 holders of the first record; the extra one must live on with its own.
  holders.clear();
  EXPECT_EQ(Edit(*extra.AsCell()), "5");
}

// The cell is saved twice, the second time after StartWritingPass, and must not change in between.
// The writer owns the memory file, so the bytes are returned as a copy that outlives both.
std::vector<uint8_t> SavedCell(const SprdCell& cell) {
  McsVarWriter out(std::make_unique<MemoryStreamFile>());
  cell.Save(out);
  out.StartWritingPass();
  cell.Save(out);
  EXPECT_FALSE(out.Failed());
  return static_cast<MemoryStreamFile*>(out.File())->Content();
}

// Gives the reader's error code, 0 for a good load, since the outcome is recorded in the stream.
int LoadCell(SprdCell* cell, std::vector<uint8_t> bytes) {
  McsVarReader in(std::make_unique<MemoryStreamFile>(std::move(bytes)));
  cell->Load(in);
  return in.ErrorCode();
}

TEST_F(SprdCellTest, CellsSaveAndLoadWithTheirFormats) {
  struct Case {
    const char* typed;
    bool exprInput;
  };
  // Covers plain text, a constant, a formula with relative, absolute and range references, two
  // entries that are refused when typed, and a quoted string taken as an expression.
  const Case cases[] = {
      {"plain words", false}, {"42", true}, {"=A1*$B$2+sum(A1:B3)", true}, {"=1+*2", true}, {"A1+1", true},
      {"\"quoted\"", true},
  };
  for (const Case& c : cases) {
    SprdCell cell;
    // Has to come before SetFromText, because it decides whether the text is read as an
    // expression.
    cell.SetExprInput(c.exprInput);
    cell.SetNumFormat(kSprdFormatSci);
    cell.SetDigits(5);
    cell.SetAlign(2);
    cell.SetBold(true);
    cell.SetDecimalMode(false);
    // The result is not checked, as "=1+*2" and "A1+1" are meant to fail and to be stored as error
    // entries.
    cell.SetFromText(c.typed);
    const std::string edit = Edit(cell);
    const std::vector<uint8_t> bytes = SavedCell(cell);
    SprdCell loaded;
    // Set to clean first, so that the dirty state expected below can come from nothing but the
    // load.
    loaded.SetEvalState(kSprdStateClean);
    EXPECT_EQ(LoadCell(&loaded, bytes), 0) << c.typed;
    EXPECT_EQ(Edit(loaded), edit) << c.typed;
    EXPECT_EQ(loaded.Kind(), cell.Kind()) << c.typed;
    EXPECT_EQ(loaded.FormatBits(), cell.FormatBits()) << c.typed;
    EXPECT_EQ(loaded.EvalState(), kSprdStateDirty) << c.typed;
    // Values are not stored with the cell; the dirty state makes the next evaluation compute them.
    EXPECT_EQ(loaded.Value(), nullptr) << c.typed;
  }
}

TEST_F(SprdCellTest, BadStoredCellsAreRefused) {
  // The format group, then kind 4.
  SprdCell cell;
  EXPECT_EQ(LoadCell(&cell, {0x11, 0x00, 0x04}), kSprdBadKind);
  // A refused load must not leave a half-read cell behind.
  EXPECT_EQ(cell.Kind(), kSprdCellEmpty);
  // A text longer than 0x7FFF.
  EXPECT_EQ(LoadCell(&cell, {0x11, 0x00, 0x01, 0x00, 0x00, 0x80, 0x00}), kStreamErrBadLength);
  EXPECT_EQ(cell.Kind(), kSprdCellEmpty);
  // An error entry whose string lacks the code bytes is plain text (code 0).
  SprdCell source;
  // Puts together by hand an error entry that typing would not produce: the mark is set, but the
  // string is bare text.
  source.SetExpressionTree(CasHeapString("ab"));
  source.SetErrorEntry(true);
  std::vector<uint8_t> bytes = SavedCell(source);
  SprdCell loaded;
  ASSERT_EQ(LoadCell(&loaded, bytes), 0);
  int code = -1;
  const char* text = nullptr;
  ASSERT_TRUE(loaded.DecodeErrorEntry(&code, &text));
  EXPECT_EQ(code, 0);
  EXPECT_STREQ(text, "ab");
}

TEST_F(SprdCellTest, AFormulaWithReferencesThatDoNotDecodeIsInvalid) {
  SprdTestSheet sheet;
  SprdSetCurrentSheet(&sheet);
  ASSERT_EQ(sheet.Put("A1", "5"), 0);
  ASSERT_EQ(sheet.Put("B1", "=A1*2"), 0);
  std::vector<uint8_t> bytes = SavedCell(sheet.At("B1"));
  // The leaf's column byte (after "!" and the kind) set to 100: off the sheet.
  bool patched = false;
  // Stops two bytes early so that the column byte after a match is still inside the buffer.
  for (size_t i = 0; i + 2 < bytes.size(); ++i) {
    if (bytes[i] == '!' && bytes[i + 1] == 1) {
      bytes[i + 2] = 100;
      patched = true;
    }
  }
  ASSERT_TRUE(patched);
  SprdCell& loaded = sheet.At("C1");
  // The load itself succeeds; the bad reference comes to light when the cell is evaluated.
  ASSERT_EQ(LoadCell(&loaded, bytes), 0);
  SprdTestSheet::Evaluate(loaded);
  EXPECT_EQ(sheet.Shown("C1"), "#REF");
  EXPECT_EQ(IsCellError(loaded.Value()), 33);
}

TEST_F(SprdCellTest, SetFromTreeAndReenter) {
  SprdCell cell;
  CasHeapTree* number = CasHeapInteger(9);
  // The flags are set on the tree before the cell takes it, as the tree did not come from the
  // compiler.
  SprdSetCellFlags(number);
  cell.SetFromTree(number);
  EXPECT_EQ(cell.Kind(), kSprdCellConstant);
  CasHeapTree* text = CasHeapString("words");
  cell.SetFromTree(text);
  EXPECT_EQ(cell.Kind(), kSprdCellText);
  EXPECT_STREQ(cell.Text(), "words");
  // SetFromTree leaves the trees with the caller, so both are released here while the cell goes on
  // being used.
  CasFreeTreeWith(number, CasHeapRelease);
  CasFreeTreeWith(text, CasHeapRelease);
  // Reentering follows a changed exprInput: x+1 is text without it, an expression with it.
  cell.SetExprInput(false);
  ASSERT_EQ(cell.SetFromText("x+1"), 0);
  EXPECT_EQ(cell.Kind(), kSprdCellText);
  cell.SetExprInput(true);
  cell.Reenter();
  EXPECT_EQ(cell.Kind(), kSprdCellConstant);
  EXPECT_EQ(cell.MinWidth(), 0);  // no value yet
  cell.SetValue(cell.EntryTree());
  EXPECT_GT(cell.MinWidth(), 0);
  // The typed text is wider than the least width the cell asks for.
  EXPECT_GT(cell.TextWidth(), cell.MinWidth());
}

}}  // namespace
