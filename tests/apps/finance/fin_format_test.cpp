// The financial format settings record "system"/"FinaForm".
#include "apps/finance/fin_format.h"

#include <gtest/gtest.h>

#include <vector>

#include "storage/mcs_folder.h"
#include "storage/mcs_image.h"
#include "storage/mcs_state.h"
#include "storage/mcs_variable.h"
#include "ui/var_stream.h"

namespace { inline namespace TLX_UNITY_ID {

using Bytes = std::vector<uint8_t>;

// Tests how the nine financial format settings are stored, defaulted and translated to dialog
// options. The fixture tests compare the raw bytes of the stored variable with a record built from
// a fixed header, a count byte and the settings, or plant damaged bytes and see what loading makes
// of them. The last test needs no store and works on the option mapping and a view over a plain
// block.
const Bytes kHeader = {12, 8, 1, 0, 'F', 'i', 'n', 'a', 'n', 'c', 'i', 'a', 'l', 0, 0, 0,
                       'F', 'o', 'r', 'm', 'a', 't', 0, 0, 1, 0};
const Bytes kDefaults = {0, 0, 2, 0, 1, 0, 0, 0, 1};

// Each test starts from a freshly formatted store and reset stream byte order, so no record
// carries over between tests.
class FinFormatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(McsFormat(), kMcsOk);
    StreamResetByteOrder();
  }
  void TearDown() override { McsResetStore(); }

  // A failed look-up and an empty variable both come back as an empty vector.
  static Bytes Stored() {
    uint8_t* data = nullptr;
    uint32_t size = 0;
    if (McsFindVariable("system", "FinaForm", nullptr, nullptr, &data, &size) != kMcsOk) return {};
    return Bytes(data, data + size);
  }
  static Bytes Record(const Bytes& settings) {
    Bytes all = kHeader;
    all.push_back(9);
    all.insert(all.end(), settings.begin(), settings.end());
    return all;
  }
  // The same bytes go through the writer before and after StartWritingPass, so the two calls must
  // stay identical.
  static void WriteRaw(const Bytes& bytes) {
    McsVarWriter out("FinaForm", "system", 78);
    out.WriteBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
    out.StartWritingPass();
    out.WriteBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
    ASSERT_EQ(out.ErrorCode(), 0);
  }
  static Bytes Settings() {
    Bytes out;
    for (int32_t i = 0; i < kFinSettingCount; ++i) out.push_back(static_cast<uint8_t>(FinGetFormatSetting(i)));
    return out;
  }
};

}}  // namespace

TEST_F(FinFormatTest, MissingVariableGivesAndWritesTheDefaults) {
  EXPECT_TRUE(Stored().empty());
  // The read itself creates the record, so the check for an empty store has to come first.
  EXPECT_EQ(FinGetFormatSetting(1), 0);
  EXPECT_EQ(Stored(), Record(kDefaults));
  EXPECT_EQ(FinGetFormatSetting(9), -1);
  EXPECT_EQ(FinGetFormatSetting(-1), -1);
  EXPECT_EQ(FinSetFormatSetting(9, 1), 1);
  EXPECT_EQ(Stored(), Record(kDefaults));
}

TEST_F(FinFormatTest, SettingsPersistAndReset) {
  FinSetFormatSetting(7, 2);
  FinSetFormatSetting(1, 1);
  EXPECT_EQ(FinGetFormatSetting(7), 2);
  EXPECT_EQ(FinGetFormatSetting(1), 1);
  FinFormatReset();
  EXPECT_EQ(Settings(), kDefaults);
}

TEST_F(FinFormatTest, DamagedRecordsKeepTheDefaultsForWhatTheyDoNotGive) {
  struct Case {
    const char* what;
    Bytes stored;
    Bytes expected;
  };
  Bytes shortCount = kHeader;
  shortCount.insert(shortCount.end(), {5, 1, 1, 0, 1, 0});
  // As a signed byte 200 is -56, so none of the nine ones after it are taken.
  Bytes negativeCount = kHeader;
  negativeCount.insert(negativeCount.end(), {200, 1, 1, 1, 1, 1, 1, 1, 1, 1});
  Bytes shortBody = kHeader;
  // 32 bytes in all: the store keeps variables in 4-byte units, so a shorter body would read
  // the padding's zeros.
  shortBody.insert(shortBody.end(), {9, 1, 1, 0, 1, 1});
  Bytes otherName = Record({1, 1, 1, 1, 1, 1, 1, 1, 1});
  otherName[4] = 'X';
  // A count of 100 is cut to the nine known settings, and the two trailing sevens are ignored.
  Bytes bigCount = kHeader;
  bigCount.insert(bigCount.end(), {100, 1, 1, 0, 1, 0, 1, 1, 2, 0, 7, 7});
  const Case cases[] = {
      {"count 5", shortCount, {1, 1, 0, 1, 0, 0, 0, 0, 1}},
      {"count 200", negativeCount, kDefaults},
      {"short body", shortBody, {1, 1, 0, 1, 1, 0, 0, 0, 1}},
      {"other name", otherName, kDefaults},
      {"count 100", bigCount, {1, 1, 0, 1, 0, 1, 1, 2, 0}},
      {"header only", Bytes(kHeader.begin(), kHeader.begin() + 10), kDefaults},
      {"empty", {}, kDefaults},
  };
  for (const Case& c : cases) {
    WriteRaw(c.stored);
    // Constructed anew after each write, so it loads the record just planted.
    FinFormat format;
    Bytes got(format.Bytes(), format.Bytes() + kFinSettingCount);
    EXPECT_EQ(got, c.expected) << c.what;
  }
}

TEST(FinFormatOptions, PairsMapBothWays) {
  EXPECT_EQ(FinFormatStoredToOption(0, 1), 0);
  EXPECT_EQ(FinFormatStoredToOption(1, 0), 1);
  EXPECT_EQ(FinFormatOptionToStored(4, 1), 0);
  EXPECT_EQ(FinFormatStoredToOption(7, 2), 2);
  // Only options 0 and 1 are common to all settings; setting 7 also has an option 2, checked
  // above.
  for (int32_t i = 0; i < kFinSettingCount; ++i) {
    for (int32_t k = 0; k < 2; ++k) EXPECT_EQ(FinFormatStoredToOption(i, FinFormatOptionToStored(i, k)), k) << i;
  }
  uint8_t block[kFinSettingCount] = {0, 0, 2, 0, 1, 0, 0, 0, 1};
  FinFormatView view;
  EXPECT_EQ(view.GetOption(0), -1);
  view.Attach(block);
  EXPECT_EQ(view.GetOption(0), 1);
  EXPECT_EQ(view.GetOption(9), -1);
  view.SetOption(0, 0);
  // Option 0 of setting 0 is stored as 1, and it lands in the caller's block because the view
  // keeps no copy.
  EXPECT_EQ(block[0], 1);
  view.SetOption(9, 0);
}
