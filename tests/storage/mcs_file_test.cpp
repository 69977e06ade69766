// The old memory image file: header, version word in either order, base, conversion, refusals.
#include <gtest/gtest.h>

#include "image_fixture.h"
#include "storage/byte_order.h"
#include "storage/mcs_check.h"
#include "storage/mcs_variable.h"

namespace { inline namespace TLX_UNITY_ID {

using namespace image_test;

void PutBig32(Blob& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// A file of the memory of an image in our order, written by a writer at base. The version
// word is stored as given (4 raw bytes). Version 2 stores the variables in the handheld's order.
Blob McsFile(const uint8_t* memory, const Blob& versionWord, uint32_t base, bool bigBase, bool deviceData) {
  Blob image(memory, memory + kMcsImageSize);
  if (deviceData) McsSwapImageByteOrder(image.data(), 0);
  auto* h = reinterpret_cast<McsHeader*>(image.data());
  const uint32_t d = base - kMcsVirtualBase;
  for (McsLe32* w : {&h->top, &h->currentFolder, &h->freeEnd, &h->memoryEnd}) *w += d;
  for (int i = 1; i <= kMcsFolderCount; ++i) {
    reinterpret_cast<McsFolderEntry*>(image.data() + kMcsDataStart - 16 * i)->directory += d;
  }
  Blob file = Text("TB MCSIMAGEFILE");
  file.push_back(0);
  file.insert(file.end(), versionWord.begin(), versionWord.end());
  file.resize(24);
  if (bigBase) {
    PutBig32(file, 20, base);
  } else {
    Put32(file, 20, base);
  }
  file.insert(file.end(), image.begin(), image.end());
  return file;
}

class McsFileTest : public VirtualImageTest {
 protected:
  void SetUp() override {
    VirtualImageTest::SetUp();
    ASSERT_TRUE(source_.ResetMemory());
    FillEveryType("main");
    memory_ = Memory(source_);
  }
  // Loads bytes into a freshly reset image.
  int Load(const Blob& bytes, VirtualImage* image) {
    const std::string path = dir_.File("image.mcs");
    WriteFile(path, bytes);
    EXPECT_TRUE(image->ResetMemory());
    return image->LoadMcsImageFile(path.c_str());
  }
  VirtualImage source_;
  Blob memory_;
};

TEST_F(McsFileTest, VersionsOneAndTwoLoadAtAnyBase) {
  struct Case {
    const char* what;
    Blob word;
    bool bigBase;
    bool deviceData;
  };
  const Case cases[] = {
      {"version 1, little-endian word", {1, 0, 0, 0}, false, false},
      {"version 1, big-endian word", {0, 0, 0, 1}, false, false},
      {"version 0", {0, 0, 0, 0}, false, false},
      {"version 2", {0, 0, 0, 2}, true, true},
  };
  for (const Case& c : cases) {
    VirtualImage image;
    ASSERT_EQ(Load(McsFile(memory_.data(), c.word, 0x8C100000, c.bigBase, c.deviceData), &image), 1) << c.what;
    EXPECT_EQ(FirstDifference(image.Memory(), memory_.data(), kMcsImageSize), "identical") << c.what;
    EXPECT_EQ(Describe(image), std::vector<std::string>{"main.NBK"}) << c.what;
    EXPECT_EQ(McsCurrentImage(), image.Memory());
  }
}

TEST_F(McsFileTest, RefusedFilesLeaveTheImageAsItWas) {
  Blob badHeader = McsFile(memory_.data(), {1, 0, 0, 0}, kMcsVirtualBase, false, false);
  badHeader[3] = 'X';
  Blob inconsistent = McsFile(memory_.data(), {1, 0, 0, 0}, kMcsVirtualBase, false, false);
  inconsistent[24 + 0] ^= 4;  // top moves
  Blob shortFile = McsFile(memory_.data(), {1, 0, 0, 0}, kMcsVirtualBase, false, false);
  shortFile.resize(shortFile.size() - 1);
  const std::pair<const char*, Blob> cases[] = {
      {"header text", badHeader},
      {"version 2 little-endian", McsFile(memory_.data(), {2, 0, 0, 0}, kMcsVirtualBase, true, true)},
      {"version 3", McsFile(memory_.data(), {0, 0, 0, 3}, kMcsVirtualBase, true, true)},
      {"inconsistent", inconsistent},
      {"short", shortFile},
      {"header only", Blob(shortFile.begin(), shortFile.begin() + 24)},
  };
  for (const auto& [what, bytes] : cases) {
    VirtualImage image;
    const std::string path = dir_.File("image.mcs");
    WriteFile(path, bytes);
    ASSERT_TRUE(image.ResetMemory());
    const Blob number = Ramp(12);
    ASSERT_EQ(McsWriteVariable("main", "mine", 1, 12, number.data()), kMcsOk);
    const Blob before = Memory(image);
    EXPECT_EQ(image.LoadMcsImageFile(path.c_str()), 0) << what;
    EXPECT_EQ(Memory(image), before) << what;
  }
  VirtualImage image;
  ASSERT_TRUE(image.ResetMemory());
  EXPECT_EQ(image.LoadMcsImageFile(dir_.File("missing.mcs").c_str()), 0);
}

TEST_F(McsFileTest, VariablesThatCannotBeConvertedLoadAsTheFileHoldsThem) {
  // A list of nine elements in eight bytes: damaged read in either order.
  Blob list = Ramp(8);
  Put16(list, 0, 9);
  ASSERT_EQ(McsWriteVariable("main", "bad", 10, 8, list.data()), kMcsOk);
  const Blob memory = Memory(source_);
  for (const bool device : {false, true}) {
    VirtualImage image;
    const Blob word = device ? Blob{0, 0, 0, 2} : Blob{1, 0, 0, 0};
    ASSERT_EQ(Load(McsFile(memory.data(), word, kMcsVirtualBase, device, device), &image), 1) << device;
    ASSERT_EQ(image.LoadDamagedVariables().size(), 1u) << device;
    EXPECT_EQ(image.LoadDamagedVariables()[0].name, "bad");
    EXPECT_TRUE(image.IsVariableDamaged("main", "bad"));
    EXPECT_EQ(FirstDifference(image.Memory(), memory.data(), kMcsImageSize), "identical") << device;
  }
}

// An old image in our order holds an expression whose integer has a reserved byte set: the
// handheld's order has no place for it, so the expression is kept as the file holds it and
// reported, and a save and a reload give back the memory that was loaded.
TEST_F(McsFileTest, ExpressionThatCannotConvertExactlySurvivesASave) {
  Blob sum = kSumComputer;
  sum[22] = 0x01;
  ASSERT_EQ(McsWriteVariable("main", "odd", 18, static_cast<uint32_t>(sum.size()), sum.data()), kMcsOk);
  const Blob memory = Memory(source_);
  VirtualImage image;
  ASSERT_EQ(Load(McsFile(memory.data(), {1, 0, 0, 0}, kMcsVirtualBase, false, false), &image), 1);
  ASSERT_EQ(FirstDifference(image.Memory(), memory.data(), kMcsImageSize), "identical");
  EXPECT_TRUE(image.IsVariableDamaged("main", "odd"));
  const std::string path = dir_.File("saved.vtb");
  ASSERT_EQ(image.SaveToFile(path.c_str()), 1);
  VirtualImage again;
  ASSERT_TRUE(again.ResetMemory());
  ASSERT_EQ(again.LoadFromFile(path.c_str()), 1);
  EXPECT_EQ(FirstDifference(again.Memory(), memory.data(), kMcsImageSize), "identical");
  EXPECT_TRUE(again.IsVariableDamaged("main", "odd"));
}

}}  // namespace
