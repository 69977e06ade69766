// The multi-list sort and the heap sorts of the statistics engine.
#include "apps/stat/engine/sta_sort.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "apps/stat/app/stat_app_data.h"
#include "apps/stat/engine/sta_checks.h"
#include "stat_work_fixture.h"
#include "storage/mcs_check.h"
#include "storage/mcs_element.h"
#include "storage/mcs_variable.h"

namespace { inline namespace TLX_UNITY_ID {

// Shared fixture for the sort tests. It adds text lists and raw byte images to what StatWorkTest
// offers, with every helper working on variables of the store. A failed ASSERT inside one of these
// static helpers leaves only the helper, so the calling test still runs on.
class StaSortTest : public StatWorkTest {
 protected:
  // The protection hook is set on the engine, not on the fixture, so it would outlast the test
  // that installed it. It is cleared before the base class tears down, and later tests start with
  // no list protected.
  void TearDown() override {
    StaSetListProtectedHook(nullptr);
    StatWorkTest::TearDown();
  }
  static void Texts(const char* name, const std::vector<std::string>& texts) {
    ASSERT_EQ(McsCreateList("main", name, 8, static_cast<uint32_t>(texts.size()), 5), kMcsOk);
    for (uint32_t k = 0; k < texts.size(); ++k) SetText(name, k, texts[k]);
  }
  static void SetText(const char* name, uint32_t k, const std::string& text) {
    // Texts live in 8-byte elements of type 5. The zeroed buffer and the limit of 7 copied
    // characters guarantee a terminating zero; a longer text is cut to 7 characters.
    char bytes[8] = {};
    std::strncpy(bytes, text.c_str(), 7);
    ASSERT_EQ(McsSetListElement("main", name, 8, k, 5, bytes), kMcsOk);
  }
  // The element type is read but dropped, so in a list that also holds numbers only the positions
  // known to hold a text give a meaningful string.
  static std::vector<std::string> TextValues(const char* name) {
    std::vector<std::string> out;
    uint32_t count = 0;
    McsGetListLength("main", name, &count);
    for (uint32_t k = 0; k < count; ++k) {
      char bytes[8] = {};
      uint8_t type = 0;
      EXPECT_EQ(McsReadListElement("main", name, 8, k, &type, bytes), kMcsOk);
      out.emplace_back(bytes);
    }
    return out;
  }
  // Returns a copy of the variable's whole stored image, which stays comparable after later calls
  // change the store. A variable that is not found gives an empty vector.
  static std::vector<uint8_t> Bytes(const char* folder, const char* name) {
    uint8_t* data = nullptr;
    uint32_t size = 0;
    if (McsFindVariable(folder, name, nullptr, nullptr, &data, &size) != kMcsOk) return {};
    return {data, data + size};
  }
};

TEST_F(StaSortTest, BaseListCarriesFurtherLists) {
  MakeList("b", {"3", "1", "2"});
  Texts("t", {"c", "a", "b"});
  const StatListRef base{"main", "b"};
  const StatListRef others[] = {{"main", "t"}};
  // The base alone decides the order and the other list follows it: 3, 1, 2 sorts by taking
  // positions 1, 2, 0, and the same positions of c, a, b give a, b, c.
  ASSERT_EQ(StaMultiSortA(1, base, others), 0);
  EXPECT_EQ(ListValues("main", "b"), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(TextValues("t"), (std::vector<std::string>{"a", "b", "c"}));
  ASSERT_EQ(StaMultiSortD(1, base, others), 0);
  EXPECT_EQ(ListValues("main", "b"), (std::vector<double>{3, 2, 1}));
  EXPECT_EQ(TextValues("t"), (std::vector<std::string>{"c", "b", "a"}));
  // Numbers before texts; a real against a complex number by modulus.
  MakeList("m", {"5", "-2", "0", "2"});
  // Replaces the third number, making the list 5, -2, z, 2. A text ranks above any number, so it
  // must end last when ascending and first when descending.
  SetText("m", 2, "z");
  const ComplexDecimal z{N("3"), N("4")};
  MakeList("w", {"4", "-2", "1", "1"});
  // A complex element is type 2 and takes 24 bytes, two 12-byte decimals, so this list now mixes
  // element sizes as well as types.
  ASSERT_EQ(McsSetListElement("main", "w", 24, 0, 2, &z), kMcsOk);
  ASSERT_EQ(StaMultiSortA(0, {"main", "m"}, nullptr), 0);
  EXPECT_EQ(TextValues("m")[3], "z");
  ASSERT_EQ(StaMultiSortD(0, {"main", "m"}, nullptr), 0);
  EXPECT_EQ(TextValues("m")[0], "z");
  ASSERT_EQ(StaMultiSortA(0, {"main", "w"}, nullptr), 0);
  uint8_t type = 0;
  // Room for only the first half of the 24-byte complex element. That is enough, because the check
  // below looks at the type alone.
  uint8_t bytes[12];
  ASSERT_EQ(McsReadListElement("main", "w", 12, 3, &type, bytes), kMcsOk);
  EXPECT_EQ(type, 2);  // 3+4i (modulus 5) last
  // The sort's temporary variables must be gone after success; the two names that follow are
  // checked one by one.
  EXPECT_TRUE(WorkLeft().empty());
  EXPECT_FALSE(Exists(kStaWorkFolder, "sta_stck"));
  EXPECT_FALSE(Exists(kStaWorkFolder, "sta_clso"));
}

TEST_F(StaSortTest, FailuresLeaveEveryListAsItWas) {
  MakeList("b", {"3", "1", "2"});
  MakeList("o", {"1", "2", "3"});
  MakeList("s", {"1", "2"});
  DecimalNumber truth;
  BcdSetTrue(&truth);
  MakeList("tr", {"1", "2", "3"});
  ASSERT_EQ(McsSetListElement("main", "tr", 12, 2, 1, &truth), kMcsOk);
  MakeList("lk", {"1", "2", "3"});
  ASSERT_EQ(McsLockVariable("main", "lk"), kMcsOk);
  ASSERT_EQ(McsCreateList("main", "e", 12, 0, 1), kMcsOk);
  MakeList("one", {"0"});
  // A truth value is neither number nor text. As the only element it shows that types are checked
  // even when there is nothing to compare.
  ASSERT_EQ(McsSetListElement("main", "one", 12, 0, 1, &truth), kMcsOk);
  DecimalNumber error;
  BcdSetError(44, &error);
  MakeList("err", {"0", "1"});
  ASSERT_EQ(McsSetListElement("main", "err", 12, 0, 1, &error), kMcsOk);
  ASSERT_EQ(McsWriteVariable("main", "num", 1, 12, &truth), kMcsOk);
  MakeList("hidden", {"2", "1", "3"});
  // Matches on the name only, whatever the folder. The list itself is unlocked, holds valid
  // numbers and is as long as "b", so code 47 for it can come only from this hook.
  StaSetListProtectedHook([](const char*, const char* name) { return std::strcmp(name, "hidden") == 0; });

  // One call that must fail: the base list, the lists carried with it, and the code expected back.
  struct Case {
    const char* base;
    std::vector<const char*> others;
    uint16_t code;
  };
  // Code 8 covers a list named twice, the base included, and an empty base; 9 is unequal lengths,
  // 47 a locked or protected list, 43 a variable that is no list, 65 a missing one, 16 an element
  // of unsuitable type. An error element returns its own code, here 44. Carried lists are checked
  // as strictly as the base, although their values are never compared.
  const Case cases[] = {
      {"b", {"o", "b"}, 8},     {"b", {"o", "o"}, 8},  {"b", {"s"}, 9},   {"b", {"lk"}, 47},  {"lk", {}, 47},
      {"b", {"hidden"}, 47},    {"hidden", {}, 47},    {"e", {}, 8},      {"none", {}, 65},   {"b", {"none"}, 65},
      {"num", {}, 43},          {"b", {"num"}, 43},    {"one", {}, 16},   {"b", {"o", "tr"}, 16},
      {"tr", {"o"}, 16},        {"err", {}, 44},
  };
  const char* all[] = {"b", "o", "s", "tr", "lk", "one", "err", "hidden"};
  // Images are taken once, after all setup. Each case then compares every list here, not just
  // those it names, so a partial rewrite shows up in the case that caused it.
  std::vector<std::vector<uint8_t>> before;
  for (const char* name : all) before.push_back(Bytes("main", name));
  for (const Case& c : cases) {
    std::vector<StatListRef> others;
    for (const char* name : c.others) others.push_back({"main", name});
    EXPECT_EQ(StaMultiSortA(static_cast<int>(others.size()), {"main", c.base}, others.data()), c.code) << c.base;
    for (size_t k = 0; k < std::size(all); ++k) EXPECT_EQ(Bytes("main", all[k]), before[k]) << c.base << " " << all[k];
  }
  EXPECT_EQ(StaMultiSortA(0, {"nofolder", "b"}, nullptr), 65);
  EXPECT_FALSE(Exists(kStaWorkFolder, "sta_stck"));
  EXPECT_FALSE(Exists(kStaWorkFolder, "sta_clso"));
  EXPECT_EQ(McsCheckMemory(), 0);
}

TEST_F(StaSortTest, TheApplicationProtectsSystemLists) {
  // Installs the application's own hook in place of a test lambda; TearDown removes it again.
  StatInstallEngineHooks();
  for (const char* name : {"other", "\xE4\x5F"}) {  // a list of "system", and list3
    ASSERT_EQ(McsCreateList("system", name, 12, 2, 1), kMcsOk);
    const DecimalNumber two = N("2");
    // Only the first element is set. The second keeps the zero it was created with, which is why
    // the sorted list is expected to be 0, 2.
    ASSERT_EQ(McsSetListElement("system", name, 12, 0, 1, &two), kMcsOk);
  }
  EXPECT_EQ(StaMultiSortA(0, {"system", "other"}, nullptr), 47);
  MakeList("b", {"2", "1"});
  const StatListRef others[] = {{"system", "other"}};
  // Protection applies to a carried list too, even when the base is an ordinary list in "main".
  EXPECT_EQ(StaMultiSortA(1, {"main", "b"}, others), 47);
  EXPECT_EQ(StaMultiSortA(0, {"system", "\xE4\x5F"}, nullptr), 0);
  EXPECT_EQ(ListValues("system", "\xE4\x5F"), (std::vector<double>{0, 2}));
}

TEST_F(StaSortTest, ShortRangesAreSortedByInsertionAlone) {
  // Six elements are the longest range tested that needs no partitioning; seven must already
  // report steps.
  for (const auto& [n, partitions] : {std::pair{6u, false}, std::pair{7u, true}, std::pair{2000u, true}}) {
    std::vector<std::string> values;
    // 7919 shares no factor with 6, 7 or 2000, so each value from 0 to n - 1 occurs exactly once
    // in scrambled order: n = 6 gives 0, 5, 4, 3, 2, 1 and n = 7 gives 0, 2, 4, 6, 1, 3, 5.
    for (uint32_t k = 0; k < n; ++k) values.push_back(std::to_string((k * 7919) % n));
    McsDeleteVariable("main", "b");
    MakeList("b", values);
    std::vector<uint16_t> permutation(n);
    uint32_t steps = 0;
    ASSERT_EQ(StaSortIndex({"main", "b"}, permutation.data(), kStaSortAscending, &steps), 0);
    EXPECT_EQ(steps > 0, partitions) << n;
    for (uint32_t k = 1; k < n; ++k) {
      // permutation[k] is the original index of the element that belongs at position k, so the
      // order is checked by looking up the unsorted values through it.
      EXPECT_LE(std::stod(values[permutation[k - 1]]), std::stod(values[permutation[k]]));
    }
  }
}

// Random lists of reals, complex numbers, texts and undefined values against a model order:
// numbers by value (complex by modulus), undefined after them, texts last byte by byte.
TEST_F(StaSortTest, RandomMixedListsSortLikeTheModelOrder) {
  // The fixed seed makes every run build the same lists, so a reported round can be reproduced.
  std::mt19937 random(53);
  for (int round = 0; round < 40; ++round) {
    const uint32_t n = 1 + random() % 60;
    struct Model {
      int rank;  // 0 number, 1 undefined, 2 text
      double key;
      std::string text;
      int id;
    };
    std::vector<Model> model;
    McsDeleteVariable("main", "b");
    McsDeleteVariable("main", "id");
    // Created as a list of reals; the loop below overwrites single elements with 24-byte complex
    // numbers and 8-byte texts, which makes it mixed.
    ASSERT_EQ(McsCreateList("main", "b", 12, n, 1), kMcsOk);
    std::vector<std::string> ids;
    for (uint32_t k = 0; k < n; ++k) ids.push_back(std::to_string(k));
    MakeList("id", ids);
    for (uint32_t k = 0; k < n; ++k) {
      const int kind = random() % 10;
      // Reals are compared with complex numbers by modulus, so negative reals beside complex
      // numbers have no consistent order; those cases are in BaseListCarriesFurtherLists.
      const bool mixed = round % 4 < 2;
      const int a = mixed ? static_cast<int>(random() % 21) : static_cast<int>(random() % 41) - 20;
      // Kinds 0 to 6 are numbers in every round, but 5 and 6 become complex in mixed rounds. Kind
      // 7 is undefined, and 8 and 9 are texts.
      if (kind < 5 || (!mixed && kind < 7)) {
        const DecimalNumber x = N(std::to_string(a));
        ASSERT_EQ(McsSetListElement("main", "b", 12, k, 1, &x), kMcsOk);
        model.push_back({0, double(a), "", int(k)});
      } else if (kind < 7) {
        // The imaginary part is at least 1, so the element is never a real number in complex form.
        const int b = 1 + random() % 9;
        const ComplexDecimal z{N(std::to_string(a)), N(std::to_string(b))};
        ASSERT_EQ(McsSetListElement("main", "b", 24, k, 2, &z), kMcsOk);
        model.push_back({0, std::hypot(a, b), "", int(k)});
      } else if (kind < 8) {
        DecimalNumber u;
        BcdSetUndefined(&u);
        ASSERT_EQ(McsSetListElement("main", "b", 12, k, 1, &u), kMcsOk);
        model.push_back({1, 0, "", int(k)});
      } else {
        // One letter from a to d repeated one to three times. With only twelve possible texts,
        // duplicates and prefixes such as "a" and "aa" come up often.
        const std::string text(1 + random() % 3, static_cast<char>('a' + random() % 4));
        SetText("b", k, text);
        model.push_back({2, 0, text, int(k)});
      }
    }
    // Rounds 0 and 1 of every four are mixed and 2 and 3 are not, so taking the direction from the
    // parity sorts both kinds of list both ways.
    const bool descending = round % 2 == 1;
    ASSERT_EQ(StaMultiSort(1, {"main", "b"}, std::vector<StatListRef>{{"main", "id"}}.data(),
                           descending ? kStaSortDescending : kStaSortAscending),
              0);
    // Two undefined values compare as equal, since both carry an empty text. A descending sort
    // reverses the ranks too: texts, then undefined, then numbers.
    auto less = [](const Model& x, const Model& y) {
      if (x.rank != y.rank) return x.rank < y.rank;
      return x.rank == 0 ? x.key < y.key : x.text < y.text;
    };
    std::vector<double> got = ListValues("main", "id");
    ASSERT_EQ(got.size(), n);
    // Each carried id names the element now at its position: its model entry must be in order.
    std::vector<bool> seen(n);
    for (uint32_t k = 0; k < n; ++k) {
      const int id = static_cast<int>(got[k]);
      // No id may come back twice. Together with the length check this shows that the carried list
      // is still a permutation, with nothing lost or doubled.
      ASSERT_FALSE(seen[id]);
      seen[id] = true;
      if (k > 0) {
        const Model& prev = model[static_cast<int>(got[k - 1])];
        // Only a strict inversion fails, so equal elements may come out in either order; the sort
        // is not required to be stable.
        EXPECT_FALSE(descending ? less(prev, model[id]) : less(model[id], prev)) << round << " at " << k;
      }
    }
  }
  EXPECT_EQ(McsCheckMemory(), 0);
}

// A list held wholly of reals is sorted on its element block; the same values with a text after
// them go element by element. Both must order the values alike and carry every id with its value.
TEST_F(StaSortTest, ListsOfRealsSortLikeMixedLists) {
  std::mt19937 random(531);
  for (int round = 0; round < 12; ++round) {
    const uint32_t n = 1 + random() % 80;
    std::vector<DecimalNumber> values(n);
    std::vector<std::string> ids, mixedIds;
    for (uint32_t k = 0; k < n; ++k) {
      if (random() % 8 == 0) {
        BcdSetUndefined(&values[k]);
      } else {
        // Values run from -7.2 to 7.2 in just 45 variants, so longer lists are bound to contain
        // ties.
        values[k] = N(std::to_string(static_cast<int>(random() % 15) - 7) + "." + std::to_string(random() % 3));
      }
      ids.push_back(std::to_string(k));
    }
    mixedIds = ids;
    // The extra id n belongs to the text that is stored after the n numbers.
    mixedIds.push_back(std::to_string(n));
    for (const char* name : {"r", "rid", "m", "mid"}) McsDeleteVariable("main", name);
    ASSERT_EQ(McsCreateList("main", "r", 12, n, 1), kMcsOk);
    ASSERT_EQ(McsCreateList("main", "m", 12, n + 1, 1), kMcsOk);
    for (uint32_t k = 0; k < n; ++k) {
      ASSERT_EQ(McsSetListElement("main", "r", 12, k, 1, &values[k]), kMcsOk);
      ASSERT_EQ(McsSetListElement("main", "m", 12, k, 1, &values[k]), kMcsOk);
    }
    SetText("m", n, "z");
    MakeList("rid", ids);
    MakeList("mid", mixedIds);
    const int order = round % 2 == 0 ? kStaSortAscending : kStaSortDescending;
    const StatListRef rid[] = {{"main", "rid"}}, mid[] = {{"main", "mid"}};
    ASSERT_EQ(StaMultiSort(1, {"main", "r"}, rid, order), 0);
    ASSERT_EQ(StaMultiSort(1, {"main", "m"}, mid, order), 0);
    const std::vector<double> rIds = ListValues("main", "rid"), mIds = ListValues("main", "mid");
    const uint32_t skip = order == kStaSortAscending ? 0 : 1;  // the text leads a descending sort
    for (uint32_t k = 0; k < n; ++k) {
      uint8_t r[12], m[12], type = 0;
      ASSERT_EQ(McsReadListElement("main", "r", 12, k, &type, r), kMcsOk);
      ASSERT_EQ(McsReadListElement("main", "m", 12, k + skip, &type, m), kMcsOk);
      EXPECT_EQ(std::memcmp(r, m, 12), 0) << round << " at " << k;
      // Keeps the lookups into values within range. For the mixed list it also shows that id n
      // stayed with the text and did not slip in among the numbers.
      ASSERT_LT(rIds[k], n);
      ASSERT_LT(mIds[k + skip], n);
      // Ids are checked through the value they name rather than against each other, because the
      // two sorts may arrange the ids of equal values differently.
      EXPECT_EQ(std::memcmp(r, values[static_cast<uint32_t>(rIds[k])].bytes, 12), 0) << round << " at " << k;
      EXPECT_EQ(std::memcmp(m, values[static_cast<uint32_t>(mIds[k + skip])].bytes, 12), 0) << round;
    }
  }
  EXPECT_FALSE(Exists(kStaWorkFolder, "sta_clso"));
  EXPECT_EQ(McsCheckMemory(), 0);
}

TEST_F(StaSortTest, HeapSortsInPlace) {
  MakeList("k", {"2", "1", "2"});
  MakeList("c", {"10", "20", "30"});
  // The last argument picks the direction: 0 sorts ascending, 1 descending.
  ASSERT_EQ(StaSortPair(3, {"main", "k"}, {"main", "c"}, 0), 0);
  EXPECT_EQ(ListValues("main", "k"), (std::vector<double>{1, 2, 2}));
  const std::vector<double> carried = ListValues("main", "c");
  EXPECT_EQ(carried[0], 20);
  // The two equal keys carry 10 and 30 in whichever order the heap leaves them, so only their sum
  // is fixed. The key 1 is unique and must bring 20 along.
  EXPECT_EQ(carried[1] + carried[2], 40);
  ASSERT_EQ(StaSortPair(3, {"main", "k"}, {"main", "c"}, 1), 0);
  EXPECT_EQ(ListValues("main", "k"), (std::vector<double>{2, 2, 1}));
  EXPECT_EQ(ListValues("main", "c")[2], 20);

  std::mt19937 random(7);
  for (uint32_t n : {1u, 2u, 3u, 10u, 257u}) {
    std::vector<std::string> values;
    std::vector<double> expected;
    for (uint32_t k = 0; k < n; ++k) {
      const int v = static_cast<int>(random() % 100) - 50;
      values.push_back(std::to_string(v) + "." + std::to_string(random() % 10));
      expected.push_back(std::stod(values.back()));
    }
    McsDeleteVariable("main", "r");
    MakeList("r", values);
    ASSERT_EQ(StaSortList(n, {"main", "r"}), 0);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ListValues("main", "r"), expected);
  }
  Texts("t", {"a", "b"});
  // A text element is refused with this code by both heap sorts, whether it stands in the list
  // being sorted or in the carried one.
  EXPECT_EQ(StaSortList(2, {"main", "t"}), kStaInsufficientMemory);
  EXPECT_EQ(StaSortPair(2, {"main", "r"}, {"main", "t"}, 0), kStaInsufficientMemory);
}

}}  // namespace

// Elements of malformed digits need not compare consistently: a partition scan may then pass
// its range's left end. The sort still ends with a code and a sound store.
TEST_F(StaSortTest, InconsistentOrdersEndTheSort) {
  const char* const elements[] = {"000000000000000000000000", "000000000000000000000000", "000000000000000000000000",
                                  "010000000000000000000010", "030000000000000000000010", "030906070701000000000000",
                                  "010000000000000000000010", "02030303030102fdfdfc0204"};
  // Eight elements exceed the six that are sorted by insertion alone, so the partition scan is
  // reached.
  ASSERT_EQ(McsCreateList("main", "raw", 12, 8, 1), kMcsOk);
  for (uint32_t k = 0; k < 8; ++k) {
    uint8_t bytes[12];
    for (int i = 0; i < 12; ++i) {
      // Each pair of hexadecimal digits becomes one byte, so 24 characters fill the 12 bytes of an
      // element exactly. Writing raw bytes bypasses the number conversion, which would not yield
      // such digits.
      bytes[i] = static_cast<uint8_t>(std::stoi(std::string(elements[k] + 2 * i, 2), nullptr, 16));
    }
    ASSERT_EQ(McsSetListElement("main", "raw", 12, k, 1, bytes), kMcsOk);
  }
  // The returned code is deliberately not checked, nor is the resulting order. What counts is that
  // the call returns, the store passes its check and no work variable remains.
  StaMultiSortA(0, {"main", "raw"}, nullptr);
  EXPECT_EQ(McsCheckMemory(), kMcsOk);
  EXPECT_TRUE(WorkLeft().empty());
}
