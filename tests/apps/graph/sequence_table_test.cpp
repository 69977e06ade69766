// The sequence table's computation: terms, sums and the extra columns of "SqResult", the
// work variables, the range checks with the bound on the terms computed, and the sum over a
// range.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "apps/app_data_fixture.h"
#include "apps/graph/plot_decimal.h"
#include "apps/graph/graph_settings.h"
#include "apps/graph/sequence_store.h"
#include "apps/graph/sequence_table.h"
#include "apps/graph/table_compute.h"
#include "cas/core/app_store.h"
#include "graph_window_fixture.h"
#include "storage/mcs_element.h"
#include "storage/mcs_var_query.h"

namespace { inline namespace TLX_UNITY_ID {

// Each test stores formulas and a range as system variables, builds the table and reads "SqResult"
// back by column. The helpers write straight to storage, so the computation sees the same
// variables that the application would leave there.
class SequenceTableTest : public GraphWindowTest {
 protected:
  // Tests change flag 30 and item 0, so both are put back to 0 before each one. Flag 30 goes with
  // the form of the recursion: the tests store form 3136 under 0, 3137 under 1 and 3138 under 2.
  void SetUp() override {
    GraphWindowTest::SetUp();
    StupSetFlag(30, 0);
    SequenceSetItem0(0);
  }
  // Removes the interrupt source here as well, because an ASSERT that fails after
  // InterruptAfter::Install would skip the test's own removal and the next test would be
  // interrupted.
  void TearDown() override {
    SysSetInterruptSource(nullptr);
    GraphWindowTest::TearDown();
  }
  // The formula of sequence k (1 a, 2 b, 3 c) in form, checked.
  static void Formula(int form, int k, const std::string& text, bool checked = true) {
    char name[kSeqNameSize];
    SeqVarName(name, form, k, 0);
    // Rounds up to a multiple of four with room for a terminator: 7 characters take 8 bytes, 8
    // characters take 12.
    std::vector<char> bytes((text.size() + 4) / 4 * 4, '\0');
    std::copy(text.begin(), text.end(), bytes.begin());
    McsDeleteVariable("system", name);
    ASSERT_EQ(McsWriteVariable("system", name, 5, static_cast<uint32_t>(bytes.size()), bytes.data()), kMcsOk);
    uint8_t element[4] = {};
    uint8_t type = 0;
    // The element is read first so that the selected bytes of the sequence's other forms survive;
    // only one byte is replaced below.
    McsReadListElement("system", kSequenceList, 4, k, &type, element);
    // Forms 3136 and 3137 share byte 1, 3138 and 3139 share byte 2, and 3140 uses byte 3.
    element[form <= 3137 ? 1 : form <= 3139 ? 2 : 3] = checked ? 1 : 0;
    ASSERT_EQ(McsSetListElement("system", kSequenceList, 4, k, 5, element), kMcsOk);
  }
  // Splits the token into its two name bytes, high byte first: 0xE449 becomes the name "\xE4\x49".
  static void Number(int token, const char* text) {
    const char name[3] = {static_cast<char>(token >> 8), static_cast<char>(token & 0xFF), 0};
    const DecimalNumber d = Num(text);
    ASSERT_EQ(McsStoreSystemNumber(name, &d), kMcsOk);
  }
  static void Range(const char* start, const char* end) {
    Number(kSeqTokenStart, start);
    Number(kSeqTokenEnd, end);
  }
  // Rows and columns count from 1 here. A missing table gives an empty vector, so a comparison
  // with expected values fails instead of reading cells.
  static std::vector<std::string> Column(int column) {
    std::vector<std::string> out;
    uint32_t rows = 0, columns = 0;
    if (McsGetMatrixDims("system", kSequenceTable, &rows, &columns) != kMcsOk) return out;
    for (uint32_t r = 1; r <= rows; ++r) out.push_back(Text(TableGetCell(kSequenceTable, r, column)));
    return out;
  }
  // Row and column count from 0, unlike in Column: ElementType(0, 2) looks at the first entry of
  // Column(3).
  static int ElementType(int row, int column) {
    uint32_t size = 0;
    uint8_t* address = nullptr;
    uint8_t type = 0;
    McsGetMatrixElement("system", kSequenceTable, row, column, &size, &address, &type);
    return type;
  }
  using Strings = std::vector<std::string>;
  // aₙ₊₁ = 2aₙ from a₀ = 1.
  void Doubling() {
    Formula(3136, 1, "2*a\xEC\xFE");
    Number(0xE449, "1");
  }
};

TEST_F(SequenceTableTest, TermsAndSumsOfAOneTermRecursion) {
  Doubling();
  Range("0", "3");
  // The second argument asks for a column of running sums after each sequence's terms.
  ASSERT_EQ(SequenceTableBuild(0, 1), 0);
  EXPECT_EQ(Column(1), (Strings{"0", "1", "2", "3"}));
  EXPECT_EQ(Column(2), (Strings{"1", "2", "4", "8"}));
  EXPECT_EQ(Column(3), (Strings{"1", "3", "7", "15"}));
  // Terms before the range are computed and summed, not shown.
  Range("2", "3");
  ASSERT_EQ(SequenceTableBuild(0, 1), 0);
  EXPECT_EQ(Column(1), (Strings{"2", "3"}));
  EXPECT_EQ(Column(2), (Strings{"4", "8"}));
  // The sums run from n = 0: 1 + 2 + 4 = 7, then 7 + 8 = 15.
  EXPECT_EQ(Column(3), (Strings{"7", "15"}));
  // The work variables hold the state the recursion left.
  DecimalNumber n{};
  // The last row is n = 3, and the work variable is left one past it.
  ASSERT_EQ(SeqWorkRead(kSeqWorkN, &n), 0);
  EXPECT_EQ(Text(n), "4");
}

TEST_F(SequenceTableTest, TheTableKindsAddTheirColumns) {
  Doubling();
  Range("0", "3");
  ASSERT_EQ(SequenceTableBuild(1, 0), 0);
  // The first row has no predecessor to subtract, so its cell holds an expression (type 18) and
  // not a number.
  EXPECT_EQ(ElementType(0, 2), 18);
  const char* text = nullptr;
  {
    uint32_t size = 0;
    uint8_t* address = nullptr;
    uint8_t type = 0;
    ASSERT_EQ(McsGetMatrixElement("system", kSequenceTable, 0, 2, &size, &address, &type), kMcsOk);
    text = CasApiStoredToText(address, size);
  }
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "Undefined");
  EXPECT_EQ(Column(3), (Strings{"Undefined", "1", "2", "4"}));

  ASSERT_EQ(SequenceTableBuild(2, 0), 0);
  // Kind 2 divides each term by the one before it: 2/1, 4/2 and 8/4.
  EXPECT_EQ(Column(3), (Strings{"Undefined", "2", "2", "2"}));
  ASSERT_EQ(SequenceTableBuild(4, 1), 0);
  // Kind 4 adds neighbouring terms: 1 + 2 = 3, 2 + 4 = 6, 4 + 8 = 12. The sums take column 3,
  // which moves this column to 4.
  EXPECT_EQ(Column(4), (Strings{"Undefined", "3", "6", "12"}));
  // Differences, then the quotients of successive differences.
  ASSERT_EQ(SequenceTableBuild(3, 0), 0);
  EXPECT_EQ(Column(3), (Strings{"Undefined", "1", "2", "4"}));
  // A quotient of differences needs two earlier terms, so two rows are undefined before 2/1 and
  // 4/2.
  EXPECT_EQ(Column(4), (Strings{"Undefined", "Undefined", "2", "2"}));
  EXPECT_EQ(ElementType(1, 3), 18);

  TableItems items;
  ASSERT_EQ(SequenceLoadItems(&items), 0);
  items.derivatives = 1;
  char header[16];
  // The third text is split after \x78 because the letter a is a hex digit and would extend the
  // escape.
  const char* const kHeaders[] = {"n", "a\xEC\xFE", "\xEC\x78" "a\xEC\xFE", "Dfrn"};
  for (int c = 0; c < 4; ++c) {
    SequenceColumnHeader(items, 1, c, header);
    EXPECT_STREQ(header, kHeaders[c]) << c;
  }
  char formula[64];
  SequenceColumnFormula(items, 1, 1, formula, sizeof formula);
  EXPECT_STREQ(formula, "a\xEC\xFE\xEC\xFA\xEC\xF1=2*a\xEC\xFE");
}

TEST_F(SequenceTableTest, ATwoTermRecursionStartsWithItsInitialTerms) {
  StupSetFlag(30, 2);
  Formula(3138, 1, "a\xEC\xFE\xEC\xFA\xEC\xF1+a\xEC\xFE");
  Number(0xE449, "1");
  Number(0xE44A, "1");
  // A range of one row must show one term, although the recursion has two initial terms at hand.
  Range("0", "0");
  ASSERT_EQ(SequenceTableBuild(0, 0), 0);
  EXPECT_EQ(Column(2), (Strings{"1"}));
  Range("0", "20");
  ASSERT_EQ(SequenceTableBuild(0, 0), 0);
  const Strings terms = Column(2);
  ASSERT_EQ(terms.size(), 21u);
  // An independent integer recursion gives the expected terms: a holds term n and b term n + 1.
  // Term 20 is 10946, so the texts compare exactly.
  uint64_t a = 1, b = 1;
  for (size_t n = 0; n < terms.size(); ++n) {
    EXPECT_EQ(terms[n], std::to_string(a)) << n;
    const uint64_t next = a + b;
    a = b;
    b = next;
  }
  // From the second initial term on, and later.
  Range("1", "2");
  ASSERT_EQ(SequenceTableBuild(0, 1), 0);
  EXPECT_EQ(Column(2), (Strings{"1", "2"}));
  // The term at n = 0 lies outside the range but is in the sums: 1 + 1 = 2, then 2 + 2 = 4.
  EXPECT_EQ(Column(3), (Strings{"2", "4"}));
  Range("5", "6");
  ASSERT_EQ(SequenceTableBuild(0, 0), 0);
  EXPECT_EQ(Column(2), (Strings{"8", "13"}));
}

TEST_F(SequenceTableTest, ExplicitFormulasAndTheirCalls) {
  SequenceSetItem0(1);
  Formula(3140, 1, "n^2");
  Formula(3140, 2, "a\xEC\xFE" "E+1");
  Range("1", "3");
  ASSERT_EQ(SequenceTableBuild(0, 1), 0);
  EXPECT_EQ(Column(1), (Strings{"1", "2", "3"}));
  EXPECT_EQ(Column(2), (Strings{"1", "4", "9"}));
  EXPECT_EQ(Column(3), (Strings{"1", "5", "14"}));
  // The second sequence calls the first, so n = 3 gives 9 + 1 = 10. It stands in column 4 because
  // the first sequence's sums take column 3.
  EXPECT_EQ(Column(4), (Strings{"2", "5", "10"}));
}

TEST_F(SequenceTableTest, BadRangesAndBudgetsAreRefusedBeforeAnyTerm) {
  Doubling();
  // 0 to 9999 would need 10000 rows. 99990 to 99999 has only ten rows but computes 100000 terms
  // from n = 0 on, which is still accepted; an end of 100000 needs one more and is refused. One
  // row at 1000000000 is refused too.
  const struct {
    int flag30;
    const char *start, *end;
    int code;
  } cases[] = {
      {0, "3", "2", kTableBadInput},      {0, "-1", "2", kTableBadInput},
      {1, "0", "3", kTableBadInput},      {0, "0", "9999", kTableBadInput},
      {0, "1000000000", "1000000000", kTableBadInput},  {0, "99990", "99999", 0},
      {0, "99990", "100000", kTableBadInput},
  };
  for (const auto& c : cases) {
    StupSetFlag(30, c.flag30);
    if (c.flag30 == 1) Formula(3137, 1, "2*a\xEC\xFE");
    Range(c.start, c.end);
    if (c.code == 0) {
      // Within the budget: a break request ends the long computation at once.
      InterruptAfter::Install(50);
      EXPECT_EQ(SequenceTableBuild(0, 0), kTableBreak);
      SysSetInterruptSource(nullptr);
    } else {
      EXPECT_EQ(SequenceTableBuild(0, 0), c.code) << c.start << " " << c.end;
    }
    // Neither a refused range nor a break may leave a table behind.
    EXPECT_FALSE(McsVarExists("system", kSequenceTable));
    DecimalNumber sum{};
    if (c.code) {
      EXPECT_EQ(SequenceSumRange(1, &sum, -1, -1, 3136), c.code) << c.start;
    }
  }
  // Nothing checked: no column to show.
  Formula(3136, 1, "2*a\xEC\xFE", false);
  StupSetFlag(30, 0);
  Range("0", "3");
  // The same state has two codes: the build answers kTableMemory, while loading the items answers
  // kSeqNoSequence.
  EXPECT_EQ(SequenceTableBuild(0, 0), kTableMemory);
  TableItems items;
  EXPECT_EQ(SequenceLoadItems(&items), kSeqNoSequence);
}

TEST_F(SequenceTableTest, TheSumOverARangeAddsTheTermsInIt) {
  Doubling();
  DecimalNumber sum{};
  const struct {
    int from, to;
    const char* sum;
  } cases[] = {{0, 3, "15"}, {0, 0, "1"}, {2, 3, "12"}, {3, 3, "8"}};
  for (const auto& c : cases) {
    ASSERT_EQ(SequenceSumRange(1, &sum, c.from, c.to, 3136), 0) << c.from;
    EXPECT_EQ(Text(sum), c.sum) << c.from << " " << c.to;
  }
  StupSetFlag(30, 2);
  Formula(3138, 1, "a\xEC\xFE\xEC\xFA\xEC\xF1+a\xEC\xFE");
  Number(0xE44A, "1");
  const struct {
    int from, to;
    const char* sum;
  } two[] = {{0, 0, "1"}, {0, 1, "2"}, {1, 1, "1"}, {0, 4, "12"}, {2, 4, "10"}};
  for (const auto& c : two) {
    ASSERT_EQ(SequenceSumRange(1, &sum, c.from, c.to, 3138), 0) << c.from;
    EXPECT_EQ(Text(sum), c.sum) << c.from << " " << c.to;
  }
}

TEST_F(SequenceTableTest, WorkVariablesOfAnotherTypeReadAsUndefined) {
  DecimalNumber d{};
  ASSERT_EQ(SeqWorkRead(kSeqTokenEnd, &d), 0);
  EXPECT_EQ(Text(d), "5");
  McsDeleteVariable("system", "\xE4\x45");
  // A deleted variable is no error: the read still returns 0 and yields the number 0.
  ASSERT_EQ(SeqWorkRead(kSeqTokenStart, &d), 0);
  EXPECT_EQ(Text(d), "0");
  // Eleven characters and the terminator make 12 bytes, the size of a number, so the length cannot
  // tell this text from one; the type has to.
  ASSERT_EQ(McsWriteVariable(kSequenceWorkFolder, "rec_as", 5, 12, "0123456789a"), kMcsOk);
  ASSERT_EQ(SeqWorkRead(0, &d), 0);
  EXPECT_FALSE(PlotFinite(d));
  ASSERT_EQ(SeqWorkWrite(0, Num("2")), 0);
  ASSERT_EQ(SeqWorkRead(0, &d), 0);
  EXPECT_EQ(Text(d), "2");
  EXPECT_EQ(SeqReadInitialTerm(0xE439, 3136, &d), 2);
  // The same token gives 2 under form 3136 and 0 under 3138, so the result depends on the form as
  // well as on the token.
  EXPECT_EQ(SeqReadInitialTerm(0xE439, 3138, &d), 0);
  EXPECT_EQ(SeqReadInitialTerm(0xE4D1, 3140, &d), 2);
  EXPECT_EQ(SeqReadInitialTerm(kSeqTokenN, 3140, &d), 0);
}

} }  // namespace
