// Tests of the application data registry: the lists built in "@REV3", clearing and sizing items, and the hooks.
#include "storage/app_registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/mcs_check.h"
#include "storage/mcs_element.h"
#include "numtext/number_text.h"
#include "storage/system_vars.h"
#include "image_builders.h"
#include "store_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

// Builds the registry's lists in the store, clears or sizes the items they name, and checks the
// variables and hook calls that result. Tests of ClearItems call AppDataRegisterAll first, because
// it finds its work in the stored lists; ProcessSpec takes a spec directly, with 1 to clear and 2
// to return a size. The fixture installs a RecordingHooks object whose calls show which
// applications were reached. A list made by hand is created, given its opening tag, entries and
// closing tag, and then finished.
std::vector<uint8_t> NumberBytes(const char* text) {
  DecimalNumber x;
  BcdFromText(text, &x);
  return std::vector<uint8_t>(x.bytes, x.bytes + 12);
}

// Writes each callback down as a short word, with its numbers where it has any, such as "f7" or
// "seq1/2". One test counts calls by prefix, so a new word must not begin with one already in use:
// "f" stands for graph functions alone.
struct RecordingHooks : AppDataHooks {
  std::vector<std::string> calls;
  void NumericSolveResetBounds() override { calls.push_back("solve"); }
  void GraphClearFunction(int number) override { calls.push_back("f" + std::to_string(number)); }
  void SequenceClear(int sequence, int kind) override {
    calls.push_back("seq" + std::to_string(sequence) + "/" + std::to_string(kind));
  }
  void StatWriteDefaultGraphSettings() override { calls.push_back("statsys"); }
  void StatListSysReset() override { calls.push_back("listsys"); }
  void StatResetCalcRecord() override { calls.push_back("statcalc"); }
  void GeoResetMeasureLabels() override { calls.push_back("geo"); }
  void ClipboardCleared() override { calls.push_back("clip"); }
};

class AppRegistryTest : public StoreServicesTest {
 protected:
  void SetUp() override {
    StoreServicesTest::SetUp();
    AppDataAddHooks(&hooks_);
  }
  void TearDown() override {
    // The hooks must go before the test object that owns hooks_ is destroyed, or the registry
    // would carry a dangling pointer into the next test.
    AppDataRemoveAllHooks();
    StoreServicesTest::TearDown();
  }

  // The non-empty lines between the tags of a list.
  static std::vector<std::string> Lines(const char* name) {
    AppLinkList list;
    list.SetAppName(name);
    size_t position = 0;
    // The count is 0 when the list or its tag cannot be read, which gives an empty result.
    // Otherwise it includes the closing tag, so "</LINK>" is the last line returned.
    const int count = list.FindTag("LINK", &position);
    std::vector<std::string> lines;
    std::string line;
    for (int k = 0; k < count && list.ReadEntryLine(position, k, &line); ++k) {
      if (!line.empty()) lines.push_back(line);
    }
    return lines;
  }

  // Fills the variable with 0x11, unlike the defaults checked here, so a test can tell untouched
  // data from cleared data. A failed ASSERT leaves this helper only; the calling test goes on.
  static void Store(const char* folder, const char* name, uint32_t size = 12) {
    const std::vector<uint8_t> data(size, 0x11);
    ASSERT_EQ(McsWriteVariable(folder, name, 1, size, data.data()), kMcsOk);
  }

  RecordingHooks hooks_;
};

TEST_F(AppRegistryTest, CalcListIsExactly56Bytes) {
  AppDataRegisterAll();
  uint8_t type = 0;
  const std::string text = "Calc\tRandom Value\t(CalRandom)";
  std::vector<uint8_t> expected = {1, 0, 0, 0, '<', 'L', 'I', 'N', 'K', '>', 0, 0};
  expected.insert(expected.end(), text.begin(), text.end());
  expected.insert(expected.end(), {0, 0, 0, '<', '/', 'L', 'I', 'N', 'K', '>', 0, 0xFF, 0xFF, 0xFF, 0xFF});
  EXPECT_EQ(Bytes("@REV3", "Calc", &type), expected);
  EXPECT_EQ(type, kMcsTypeAppDataList);
}

TEST_F(AppRegistryTest, ListsHoldTheirLinesInOrder) {
  AppDataRegisterAll();
  EXPECT_EQ(Lines("Setup"), (std::vector<std::string>{
                                "Setup\tSetup\t\"system\\StupList\",\"system\\StupPict\",\"system\\StupFLG1\",(StupFLG2)",
                                "</LINK>"}));
  EXPECT_EQ(Lines("Stat"), (std::vector<std::string>{
                               "Setup\tSetup\t\"system\\STATSYS\",\"system\\LISTSYS\"",
                               "Stat\tStat List\t\"system\\STATSYS\",\"system\\LISTSYS\",\xE4\x5D~\xE4\x62",
                               "Stat\tStat Result\t\xE4\x63,\xE4\x64~\xE4\x75,(IntrnalCodeS)",
                               "</LINK>"}));
  const std::vector<std::string> graph = Lines("Graph");
  ASSERT_EQ(graph.size(), 10u);
  EXPECT_EQ(graph[0],
            "Graph\tGraph Sheet 2D\t(Sheet),\xE4\x26~\xE4\x2B,\xE4\x30,\xE4\x31,\xE4\x33,\xE4\x34,\xE4\x35,"
            "(f1-f100),(Modify),(Graph2D)");
  EXPECT_EQ(graph[4], "Graph\tView Window 3D\t\xE4\x10~\xE4\x19,\xE4\xD7~\xE4\xDB");
  EXPECT_EQ(graph[8],
            "Graph\tSequence\t\xE4\x47,\xE4\x45,\xE4\x46,\xE4\x48,\xE4\x52,\xE4\x53,\xE4\x54,\xE4\x49~\xE4\x51,"
            "(an-cn+2),(seq_hist),(Sequence)");
  EXPECT_EQ(Lines("Runcas").size(), 10u);
  EXPECT_EQ(Lines("Runcas")[5], "Runcas\tClipboad\t(CLIP)");
  EXPECT_EQ(Lines("Solve")[0], "Solve\tNumeric Solve\t(NumericSolveData)");
  for (const char* name : {"Setup", "Graph", "Stat", "Solve", "Runcas", "Calc"}) {
    const std::vector<uint8_t> bytes = Bytes("@REV3", name);
    // Without this check a missing list would make end() - 4 point before the data.
    ASSERT_GE(bytes.size(), 8u) << name;
    EXPECT_EQ(bytes.size() % 4, 0u) << name;
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 4, bytes.end()), std::vector<uint8_t>(4, 0xFF)) << name;
  }
}

TEST_F(AppRegistryTest, FreshImageRegisteredAndResetIsConsistent) {
  AppDataRegisterAll();
  AppDataResetAll();
  EXPECT_EQ(McsCheckMemory(), kMcsOk);
  EXPECT_EQ(Bytes("system", "_osver"), NumberBytes("3.0005"));
  // The set-up reset made both flag variables and wrote the defaults.
  EXPECT_EQ(Bytes("system", "StupFLG1"),
            std::vector<uint8_t>(StupGetFlagArray(), StupGetFlagArray() + kStupFlag1Count));
  EXPECT_EQ(StupGetFlag(38), 69);
  EXPECT_EQ(Bytes("@REV3", "StupFLG2").size(), 12u);
  // Every hook of the applications was reached, the geometry labels last.
  ASSERT_FALSE(hooks_.calls.empty());
  EXPECT_EQ(hooks_.calls.back(), "geo");
  // rfind with position 0 can match at the start only, so this is a prefix test.
  auto count = [this](const std::string& prefix) {
    int n = 0;
    for (const std::string& call : hooks_.calls) n += call.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  };
  EXPECT_EQ(count("f"), 100);
  EXPECT_EQ(count("seq"), 9);
  for (const char* call : {"statsys", "listsys", "statcalc", "solve", "clip"}) EXPECT_EQ(count(call), 1) << call;
  // The defaults that the clear writes.
  EXPECT_EQ(Bytes("system", "\xE4\x1A"), NumberBytes("-7.7"));  // xmin
  EXPECT_EQ(Bytes("system", "\xE4\xD0"), NumberBytes("0.1"));   // ydot
  // tθmax in radians: "Setup" was cleared first, so flag 2 already held its default.
  EXPECT_EQ(Bytes("system", "\xE4\x22"), NumberBytes("6.28318530717960"));
  EXPECT_EQ(Bytes("system", "\xE4\x94"), NumberBytes("0"));     // HStart
  EXPECT_EQ(Bytes("system", "\xE4\x95"), NumberBytes("1"));     // HStep
  EXPECT_EQ(Bytes("system", "SolveEq"), std::vector<uint8_t>(4, 0));
  EXPECT_FALSE(Exists("system", "\xE4\x2F"));  // FResult is deleted, not set
}

TEST_F(AppRegistryTest, ClearingStatListMakesSixEmptyNumberLists) {
  AppDataRegisterAll();
  Store("system", "STATSYS");
  AppLinkList::ClearItems("Stat List");
  for (uint8_t second = 0x5D; second <= 0x62; ++second) {
    // 0x5D to 0x62 are the second bytes of the range on the "Stat List" line, six codes in all.
    const char name[3] = {'\xE4', static_cast<char>(second), 0};
    uint8_t type = 0;
    // An empty list is four zero bytes. The cast prints the code as a number, not as a character.
    EXPECT_EQ(Bytes("system", name, &type), std::vector<uint8_t>(4, 0)) << int(second);
    EXPECT_EQ(type, kMcsTypeList);
  }
  // The quoted names on that line are not processed: its label is not "Setup".
  EXPECT_TRUE(Exists("system", "STATSYS"));
  EXPECT_TRUE(hooks_.calls.empty());
}

TEST_F(AppRegistryTest, ClearingRandomValueResetsTheGeneratorState) {
  AppDataRegisterAll();
  AppLinkList::ClearItems("Random Value");
  EXPECT_EQ(Bytes("system", "\xE4\xCE"), std::vector<uint8_t>(12, 0));  // randResult
  EXPECT_EQ(Bytes("system", "\xE4\xCD"), NumberBytes("-1"));            // Seed
  // Each of the two variables counts its 12 data bytes and 20 for its entry: 2 * 32 = 64. They
  // exist because the clear above made them.
  EXPECT_EQ(AppLinkList::ProcessSpec(2, kAppLinkCalc, "Random Value", "(CalRandom)"), 64u);
}

TEST_F(AppRegistryTest, ClearingALabelLeavesOtherItemsAlone) {
  AppDataRegisterAll();
  // Of these three, only E4 30 is on the "Graph Sheet 2D" line; E4 24 lies just below its range E4
  // 26~E4 2B.
  Store("system", "summary");
  Store("system", "\xE4\x30");  // xc
  Store("system", "\xE4\x24");  // xfact
  AppLinkList::ClearItems("Graph Sheet 2D");
  EXPECT_EQ(Bytes("system", "summary"), std::vector<uint8_t>(12, 0x11));
  EXPECT_EQ(Bytes("system", "\xE4\x24"), std::vector<uint8_t>(12, 0x11));
  EXPECT_EQ(Bytes("system", "\xE4\x30"), NumberBytes("0"));
  EXPECT_EQ(Bytes("system", "\xE4\x26"), NumberBytes("1"));   // GconWStart
  EXPECT_EQ(Bytes("system", "\xE4\x27"), NumberBytes("5"));   // GconWEnd
  // The sheet names: "Sheet1" to "Sheet5" and "Sheet", 16 bytes each.
  const std::vector<uint8_t> sheet = Bytes("system", "Sheet");
  // 28 bytes come before the names and 6 * 16 = 96 hold them, 124 in all. The size is checked
  // first, since the strings below are read through bare pointers, up to the last slot at 108.
  ASSERT_EQ(sheet.size(), 4u + 6 * 20);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sheet.data() + 28)), "Sheet1");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sheet.data() + 28 + 4 * 16)), "Sheet5");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sheet.data() + 28 + 5 * 16)), "Sheet");
  EXPECT_EQ(hooks_.calls.size(), 100u);
  AppLinkList::ClearItems("Graph Summary");
  EXPECT_FALSE(Exists("system", "summary"));
}

TEST_F(AppRegistryTest, EveryInstalledApplicationIsCalledInInstallationOrder) {
  RecordingHooks second;
  AppDataAddHooks(&second);
  AppDataAddHooks(&hooks_);  // already installed: not called twice
  AppDataRegisterAll();
  AppLinkList::ClearItems("Numeric Solve");
  EXPECT_EQ(hooks_.calls, std::vector<std::string>{"solve"});
  EXPECT_EQ(second.calls, std::vector<std::string>{"solve"});
  // second is a local of this test, so it has to leave the registry before it goes out of scope.
  // The clear that follows runs without hooks, and the count stays at 1.
  AppDataRemoveAllHooks();
  AppLinkList::ClearItems("Numeric Solve");
  EXPECT_EQ(hooks_.calls.size(), 1u);
}

// An existing variable counts as its data plus 20 bytes: 12 gives 32, 24 gives 44 and 8 gives 28.
// Missing ones count as 0, as E4 42 does in the range from E4 41 to E4 43.
TEST_F(AppRegistryTest, SizesCountDataAndEntries) {
  Store("system", "\xE4\x41");               // B
  Store("system", "\xE4\x43", 24);           // D
  Store("@APLWORK", "Answer", 8);
  EXPECT_EQ(AppLinkList::ProcessSpec(2, kAppLinkRuncas, "x", "\xE4\x41~\xE4\x43"), 32u + 44u);
  // (ANSMEM) counts "Answer" for Runcas but nothing for Solve, so this is E4 41 alone.
  EXPECT_EQ(AppLinkList::ProcessSpec(2, kAppLinkSolve, "x", "\xE4\x41,(ANSMEM)"), 32u);
  EXPECT_EQ(AppLinkList::ProcessSpec(2, kAppLinkRuncas, "x", "(ANSMEM)"), 28u);
  EXPECT_EQ(AppLinkList::ProcessSpec(2, kAppLinkNone, "x", "\xE4\x41"), 0u);
  // A quoted name is processed when the label is "Setup"; under another label it adds nothing.
  EXPECT_EQ(AppLinkList::ProcessSpec(2, kAppLinkRuncas, "Setup", "\"@APLWORK\\Answer\""), 28u);
  EXPECT_EQ(AppLinkList::ProcessSpec(2, kAppLinkRuncas, "Other", "\"@APLWORK\\Answer\""), 0u);
  EXPECT_EQ(AppLinkList::VariableSize("system", "missing"), 0u);
  // Numeric Solve keeps its system variables when cleared.
  AppLinkList::ProcessSpec(1, kAppLinkSolve, "x", "\xE4\x41");
  EXPECT_TRUE(Exists("system", "\xE4\x41"));
  AppLinkList::ProcessSpec(1, kAppLinkRuncas, "x", "\xE4\x41~\xE4\x43");
  EXPECT_FALSE(Exists("system", "\xE4\x41"));
  EXPECT_FALSE(Exists("system", "\xE4\x43"));
}

TEST_F(AppRegistryTest, DamagedOrForeignListsGiveNoLines) {
  AppDataRegisterAll();
  // A list of another type.
  ASSERT_EQ(McsDeleteVariable("@REV3", "Calc"), kMcsOk);
  const std::vector<uint8_t> calc = {1, 0, 0, 0, '<', 'L', 'I', 'N', 'K', '>', 0, 0};
  ASSERT_EQ(McsWriteVariable("@REV3", "Calc", 5, static_cast<uint32_t>(calc.size()), calc.data()), kMcsOk);
  EXPECT_TRUE(Lines("Calc").empty());
  // A type-85 list without its closing tag or end mark.
  ASSERT_EQ(McsDeleteVariable("@REV3", "Solve"), kMcsOk);
  ASSERT_EQ(McsWriteVariable("@REV3", "Solve", kMcsTypeAppDataList, static_cast<uint32_t>(calc.size()), calc.data()),
            kMcsOk);
  EXPECT_TRUE(Lines("Solve").empty());
  // The null label picks out no single item, so the two damaged lists are within reach of this
  // clear too. They yield no lines, so the equation and the seed are not created, and the store
  // stays consistent.
  AppLinkList::ClearItems(nullptr);
  EXPECT_EQ(McsCheckMemory(), kMcsOk);
  EXPECT_FALSE(Exists("system", "SolveEq"));
  EXPECT_FALSE(Exists("system", "\xE4\xCD"));
  AppLinkList missing;
  missing.SetAppName("None");
  size_t position = 0;
  EXPECT_EQ(missing.FindTag("LINK", &position), 0);
  EXPECT_FALSE(missing.AppendTag("LINK", false));
}

TEST_F(AppRegistryTest, TooLongPiecesAreRefusedAndTheListStaysWellFormed) {
  AppLinkList list;
  list.SetAppName("Test");
  // Eleven characters are too many for a list name, and the earlier name stays in force.
  list.SetAppName("TooLongName");  // ignored
  EXPECT_EQ(list.AppName(), "Test");
  ASSERT_EQ(list.Create(), kMcsOk);
  EXPECT_TRUE(list.AppendTag("LINK", false));
  EXPECT_FALSE(list.AppendTag(std::string(254, 'T'), false));
  std::string spec;
  EXPECT_TRUE(AppLinkList::SetSpec(spec, std::string(250, 's')));
  // A refused append leaves the spec as it was, not cut to what would fit.
  EXPECT_FALSE(AppLinkList::AppendSpec(spec, "xxxxx"));
  EXPECT_EQ(spec.size(), 250u);
  // "Calc", "Random Value" and two tabs take 18 bytes, so 250 more make 268, past the 254 that an
  // entry's text may have.
  EXPECT_FALSE(list.AddEntry("Calc", "Random Value", spec));
  EXPECT_TRUE(list.AddEntry("Calc", "Random Value", "(CalRandom)"));
  EXPECT_TRUE(list.AppendTag("LINK", true));
  EXPECT_TRUE(list.Finish());
  EXPECT_EQ(Bytes("@REV3", "Test").size(), 56u);
  EXPECT_EQ(Lines("Test").size(), 2u);
  const uint8_t header[4] = {9, 8, 7, 6};
  // Creating the list again replaces its content: of the 56 bytes, nothing but the given header
  // remains.
  ASSERT_EQ(list.Create(header), kMcsOk);
  EXPECT_EQ(Bytes("@REV3", "Test"), std::vector<uint8_t>(header, header + 4));
}

TEST_F(AppRegistryTest, MoreThan299ListsAreNotCleared) {
  AppDataRegisterAll();
  const uint8_t header[4] = {1, 0, 0, 0};
  // 300 lists of a bare header, on top of the registered ones, pass the limit.
  for (int i = 0; i < 300; ++i) {
    const std::string name = "L" + std::to_string(i);
    ASSERT_EQ(McsWriteVariable("@REV3", name.c_str(), kMcsTypeAppDataList, 4, header), kMcsOk);
  }
  AppLinkList::ClearItems(nullptr);
  // The seed and the hooks show that the registered lists are left alone too, not just the surplus
  // ones.
  EXPECT_FALSE(Exists("system", "\xE4\xCD"));
  EXPECT_TRUE(hooks_.calls.empty());
}

// The text of a code in an item spec.
std::string CodeText(uint16_t code) {
  // The high byte comes first. Braces make a string of the two characters, where parentheses would
  // read them as a count and a fill character.
  return code >= 0x100 ? std::string{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)}
                       : std::string(1, static_cast<char>(code));
}

// A range clears as its codes listed one by one do: the same image after either, whether
// numbers are created, overwritten, grown or refused, variables deleted or kept locked, and
// whether or not memory runs out part way.
TEST_F(AppRegistryTest, ARangeClearsAsItsCodesOneByOne) {
  struct Range {
    uint16_t from, to;
  };
  // None of the codes from '0' to 'Z' is a comma, '~', quote or opening parenthesis, so they can
  // be listed as plain items. The two-byte ranges leave out 00, whose name ends early and has its
  // own test below.
  const Range ranges[] = {{'0', 'Z'}, {0xE401, 0xE4FF}, {0x8101, 0x81FF}};
  // With 3000 bytes free, memory runs out part way: a new number takes 32 bytes, so about 93 fit,
  // while the ranges hold 43 + 255 + 255 = 553 codes.
  const struct {
    int application;
    uint32_t free;  // bytes left free before clearing; 0: as many as there are
  } cases[] = {{kAppLinkGraph, 0}, {kAppLinkGraph, 3000}, {kAppLinkStat, 0}, {kAppLinkRuncas, 0}};
  for (const auto& c : cases) {
    std::vector<uint8_t> images[2];
    for (int oneByOne = 0; oneByOne < 2; ++oneByOne) {
      // Both passes start from a freshly formatted store filled in the same order, so a difference
      // at the end comes from the clearing.
      McsResetStore();
      ASSERT_EQ(McsFormat(), kMcsOk);
      // Numbers to overwrite, a short one that grows, one written once, a locked one, others.
      Store("system", "A");
      Store("system", "\xE4\x1A");
      Store("system", "\xE4\x20", 4);
      Store("system", "\xE4\xF0", 24);
      Store("system", "\x81\x40", 8);
      Store("system", "\xE4\x47", 40);  // SqResult: the view ranges delete it, freeing room
      const std::vector<uint8_t> record(16, 0x44);
      ASSERT_EQ(McsWriteVariable("system", "\xE4\x30", 78, 16, record.data()), kMcsOk);
      ASSERT_EQ(McsLockVariable("system", "\xE4\x2F"), kMcsErrVarNotFound);
      Store("system", "\xE4\x2F");
      ASSERT_EQ(McsLockVariable("system", "\xE4\x2F"), kMcsOk);
      Store("system", "Z");
      if (c.free > 0) {
        const uint32_t free = McsGetFreeSpace();
        // The subtraction below is unsigned and would wrap if less were free.
        ASSERT_GT(free, c.free + 20);
        // The filler's entry takes 20 bytes, and its data is rounded down to a multiple of 4, so
        // up to 3 bytes more than asked stay free.
        ASSERT_EQ(McsWriteVariable("main", "filler", 9, (free - c.free - 20) / 4 * 4, nullptr), kMcsOk);
      }
      for (const Range& r : ranges) {
        if (oneByOne == 0) {
          AppLinkList::ProcessSpec(1, c.application, "Label", CodeText(r.from) + "~" + CodeText(r.to));
          continue;
        }
        // Lines of at most 60 codes, as a list's lines are short.
        for (uint32_t first = r.from; first <= r.to; first += 60) {
          std::string spec;
          for (uint32_t code = first; code <= std::min<uint32_t>(r.to, first + 59); ++code) {
            spec += (spec.empty() ? "" : ",") + CodeText(static_cast<uint16_t>(code));
          }
          AppLinkList::ProcessSpec(1, c.application, "Label", spec);
        }
      }
      ASSERT_EQ(McsCheckMemory(), kMcsOk) << c.application;
      // The bytes in use; the free area keeps whatever old bytes the moves left there.
      images[oneByOne].assign(McsCurrentImage(), McsCurrentImage() + McsGetHeader()->top - kMcsVirtualBase);
    }
    // Equal sizes are required first, since the comparison reads both images over the length of
    // the first.
    ASSERT_EQ(images[0].size(), images[1].size()) << c.application << " " << c.free;
    EXPECT_EQ(image_test::FirstDifference(images[0].data(), images[1].data(), images[0].size()), "identical")
        << c.application << " " << c.free;
  }
}

TEST_F(AppRegistryTest, ARangeReachesNamesThatEndAtAZeroByte) {
  // 0x8200 is stored under the one byte 0x82; a range past it makes and sizes that name.
  AppLinkList::ProcessSpec(1, kAppLinkGraph, "Label", "\x81\xFE~\x82\x01");
  EXPECT_EQ(Bytes("system", "\x82"), NumberBytes("0"));
  EXPECT_EQ(Bytes("system", "\x82\x01"), NumberBytes("0"));
  // 81FE, 81FF, 8200 and 8201: four numbers of 12 + 20 bytes.
  EXPECT_EQ(AppLinkList::ProcessSpec(2, kAppLinkGraph, "Label", "\x81\xFE~\x82\x01"), 4u * 32);
  // Starting at 81FF leaves 81FE outside the range, so it has to survive.
  AppLinkList::ProcessSpec(1, kAppLinkRuncas, "Label", "\x81\xFF~\x82\x01");
  EXPECT_FALSE(Exists("system", "\x82"));
  EXPECT_FALSE(Exists("system", "\x82\x01"));
  EXPECT_TRUE(Exists("system", "\x81\xFE"));
}

}}  // namespace
