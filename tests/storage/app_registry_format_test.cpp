// Tests of the application data list format: padded lines, the bounded reader, fields and item specs.
#include "storage/app_registry_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace { inline namespace TLX_UNITY_ID {

// Checks the bytes of an application data list and the code that reads them back. CalcList joins
// header, opening tag, one entry, closing tag and end mark into a list that the byte, reader and
// damage tests share. The reader tests find the tag first, then fetch lines by index from the
// position it gave. Later tests split a line into fields and walk its item spec, with Recorder
// noting the callbacks in order.
std::vector<uint8_t> CalcList() {
  std::vector<uint8_t> list = {1, 0, 0, 0};
  for (const std::vector<uint8_t>& piece :
       {AppLinkTagBytes("LINK", false), AppLinkEntryBytes("Calc", "Random Value", "(CalRandom)"),
        AppLinkTagBytes("LINK", true)}) {
    list.insert(list.end(), piece.begin(), piece.end());
  }
  list.insert(list.end(), std::begin(kAppLinkEndMark), std::end(kAppLinkEndMark));
  return list;
}

TEST(AppRegistryFormat, CalcListHasItsExactBytes) {
  const std::string text = "Calc\tRandom Value\t(CalRandom)";
  std::vector<uint8_t> expected = {1, 0, 0, 0, '<', 'L', 'I', 'N', 'K', '>', 0, 0};
  expected.insert(expected.end(), text.begin(), text.end());
  expected.insert(expected.end(), {0, 0, 0});
  for (char c : std::string("</LINK>")) expected.push_back(static_cast<uint8_t>(c));
  expected.insert(expected.end(), {0, 0xFF, 0xFF, 0xFF, 0xFF});
  // 4 for the header, 8 for the padded opening tag, 32 for the 29-byte entry with 3 zeros, 8 for
  // the closing tag and 4 for the end mark.
  EXPECT_EQ(expected.size(), 56u);
  EXPECT_EQ(CalcList(), expected);
}

// The padded length is a multiple of 4. At 11 bytes one zero takes a tag to 12, but an entry needs
// at least two and so goes on to 16 with five.
TEST(AppRegistryFormat, LinesEndOnMultiplesOfFourWithTheirZeroCounts) {
  struct Case {
    size_t textLength;
    size_t tagZeros;    // text + 1 to 4 zeros
    size_t entryZeros;  // text + 2 to 5 zeros
  };
  // A text of 10 bytes is "a", TAB, "b", TAB and 6 item spec bytes.
  for (const Case& c : {Case{8, 4, 4}, Case{9, 3, 3}, Case{10, 2, 2}, Case{11, 1, 5}}) {
    const std::string name(c.textLength - 2, 'N');
    EXPECT_EQ(AppLinkTagBytes(name, false).size(), c.textLength + c.tagZeros) << c.textLength;
    const std::string spec(c.textLength - 4, 's');
    EXPECT_EQ(AppLinkEntryBytes("a", "b", spec).size(), c.textLength + c.entryZeros) << c.textLength;
  }
}

// The longest pieces accepted pad to 256 bytes: 253 + 2 with one zero, or 4 + 250 with two. A
// closing tag's slash is one byte too many.
TEST(AppRegistryFormat, PiecesPastTheirLimitsGiveNothing) {
  EXPECT_FALSE(AppLinkTagBytes(std::string(253, 'x'), false).empty());
  EXPECT_TRUE(AppLinkTagBytes(std::string(253, 'x'), true).empty());
  EXPECT_FALSE(AppLinkEntryBytes("a", "b", std::string(250, 's')).empty());
  EXPECT_TRUE(AppLinkEntryBytes("a", "b", std::string(251, 's')).empty());
  EXPECT_TRUE(AppLinkEntryBytes("a", "", std::string(256, 's')).empty());
}

// The zero that ends a text makes no line of its own, but further zeros do, and the closing tag is
// counted too.
TEST(AppRegistryFormat, ReaderFindsTheTagAndCountsPaddingLines) {
  const std::vector<uint8_t> list = CalcList();
  const AppLinkReader reader(list.data(), list.size());
  size_t first = 0;
  // "" (tag padding), the entry, "" "" (entry padding), "</LINK>".
  ASSERT_EQ(reader.FindTag("LINK", &first), 5);
  std::string line;
  ASSERT_TRUE(reader.ReadLineAfter(first, 1, &line));
  EXPECT_EQ(line, "Calc\tRandom Value\t(CalRandom)");
  ASSERT_TRUE(reader.ReadLineAfter(first, 4, &line));
  EXPECT_EQ(line, "</LINK>");
  EXPECT_FALSE(reader.ReadLineAfter(first, 5, &line));  // the end mark
  EXPECT_EQ(reader.FindTag("OTHER", &first), 0);
}

TEST(AppRegistryFormat, DamagedListsGiveNoLines) {
  std::vector<uint8_t> list = CalcList();
  size_t first = 0;
  // Every cut of the list short of its closing tag, and the list with its closing tag gone, read safely.
  for (size_t size = 0; size < 51; ++size) {  // 51 bytes hold "</LINK>" unterminated
    // The cut is copied into a buffer of its own size, so the bytes beyond it are not there for
    // the reader to find.
    std::vector<uint8_t> cut(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(size));
    const AppLinkReader reader(cut.data(), cut.size());
    EXPECT_EQ(reader.FindTag("LINK", &first), 0) << size;
  }
  // Offset 44 is 4 + 8 + 32, the first byte of the closing tag.
  list[44] = 'X';  // "</LINK>" becomes "<XLINK>"
  EXPECT_EQ(AppLinkReader(list.data(), list.size()).FindTag("LINK", &first), 0);
  EXPECT_EQ(AppLinkReader(nullptr, 0).FindTag("LINK", &first), 0);
  // Carriage returns end lines as zero bytes do.
  static const char kText[] = "\1\0\0\0<LINK>\rA\tB\tC\r</LINK>\r";
  const std::string text(kText, sizeof kText - 1);
  const AppLinkReader reader(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  // Single carriage returns leave no empty lines: the two are the entry and the closing tag.
  EXPECT_EQ(reader.FindTag("LINK", &first), 2);
}

TEST(AppRegistryFormat, FieldsSkipLeadingBlanksAndComments) {
  const AppLinkFields fields = AppLinkParseFields("Graph\t  Factor\t xfact,yfact // note\textra");
  EXPECT_EQ(fields.application, "Graph");
  EXPECT_EQ(fields.label, "Factor");
  // The blank before the slashes stays; the comment takes the tab and "extra" with it.
  EXPECT_EQ(fields.spec, "xfact,yfact ");
  const AppLinkFields few = AppLinkParseFields("Calc");
  EXPECT_EQ(few.application, "Calc");
  EXPECT_EQ(few.label, "");
  EXPECT_EQ(few.spec, "");
  EXPECT_EQ(AppLinkApplicationNumber("gRaPh"), kAppLinkGraph);
  EXPECT_EQ(AppLinkApplicationNumber("SETUP"), kAppLinkSetup);
  EXPECT_EQ(AppLinkApplicationNumber("Setups"), kAppLinkNone);
}

// Marks each item with its kind, so one list keeps the order across kinds. The views are copied
// and need not outlive the callback.
struct Recorder : AppLinkSpecVisitor {
  std::vector<std::string> items;
  void SystemVariable(uint16_t code) override { items.push_back("v" + std::to_string(code)); }
  void QuotedName(std::string_view folder, std::string_view name) override {
    items.push_back("q" + std::string(folder) + "/" + std::string(name));
  }
  void SpecialItem(std::string_view text) override { items.push_back("s" + std::string(text)); }
};

TEST(AppRegistryFormat, SpecificationItemsAndRanges) {
  struct Case {
    std::string spec;
    bool complete;
    std::vector<std::string> items;
  };
  // Items met before an error have already been delivered, so a false result can come with items,
  // as for "x,". A range counts up, so "C~A" gives C alone. The high byte comes first: E4 5D is
  // 0xE45D, or 58461.
  const Case cases[] = {
      {"A~C", true, {"v65", "v66", "v67"}},
      {"A~", false, {"v65"}},
      {"\xE4\x5D~\xE4\x5F,(Sheet)", true, {"v58461", "v58462", "v58463", "sSheet"}},
      {"\"system\\STATSYS\",\"system\\LISTSYS\"", true, {"qsystem/STATSYS", "qsystem/LISTSYS"}},
      {"C~A,x", true, {"v67", "v120"}},
      {"(open", false, {}},
      {"\"system\"", false, {}},
      {"\"folder123\\n\"", false, {}},
      {"x;y", false, {"v120"}},
      {"x,", false, {"v120"}},
      {"\xE4", false, {}},
      {"", true, {}},
  };
  for (const Case& c : cases) {
    Recorder recorder;
    EXPECT_EQ(AppLinkWalkSpec(c.spec, recorder), c.complete) << c.spec;
    EXPECT_EQ(recorder.items, c.items) << c.spec;
  }
  EXPECT_EQ(AppLinkSystemName(0xE4DB), "\xE4\xDB");
  EXPECT_EQ(AppLinkSystemName('x'), "x");
}

}}  // namespace
