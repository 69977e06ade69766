// Expanding "SZDD" compressed files: fixtures made by the classic compressor, and bad input.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/szdd.h"

namespace { inline namespace TLX_UNITY_ID {

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

const std::string kData = std::string(TLX_TEST_DATA) + "/szdd/";

TEST(SzddTest, CompressedFixturesExpandToTheirOriginals) {
  // Plain text, random bytes, a run longer than the window, an empty file, and spaces that the
  // compressor takes from the window's initial fill.
  for (const char* name : {"text.txt", "random.bin", "run.bin", "empty.bin", "spaces.txt"}) {
    const std::vector<uint8_t> original = ReadAll(kData + name);
    const std::vector<uint8_t> compressed = ReadAll(kData + name + "_");
    ASSERT_TRUE(SzddIsCompressed(compressed)) << name;
    std::vector<uint8_t> out;
    std::string error;
    ASSERT_TRUE(SzddReadFile(kData + name + "_", &out, &error)) << name << ": " << error;
    EXPECT_EQ(out, original) << name;
  }
}

TEST(SzddTest, APlainFilePassesThroughUnchanged) {
  std::vector<uint8_t> out;
  std::string error;
  ASSERT_TRUE(SzddReadFile(kData + "text.txt", &out, &error));
  EXPECT_EQ(out, ReadAll(kData + "text.txt"));
  EXPECT_FALSE(SzddReadFile(kData + "missing", &out, &error));
  EXPECT_FALSE(SzddReadFile(kData + "text.txt", &out, &error, 100));  // larger than wanted
  EXPECT_EQ(error, "file too large");
}

TEST(SzddTest, BadCompressedFilesFailCleanly) {
  const std::vector<uint8_t> good = ReadAll(kData + "text.txt_");
  std::vector<uint8_t> out;
  std::string error;
  // Cut anywhere inside the data or the header.
  for (size_t size : {size_t{9}, size_t{13}, size_t{14}, size_t{20}, good.size() - 1}) {
    EXPECT_FALSE(SzddExpand(std::span(good).first(size), &out, &error)) << size;
    EXPECT_TRUE(out.empty());
  }
  std::vector<uint8_t> claims = good;
  claims[13] = 0x7F;  // far more than the data can give: refused before allocating
  EXPECT_FALSE(SzddExpand(claims, &out, &error));
  EXPECT_EQ(error, "stated length larger than the data can give");
  claims = good;
  claims[10] = 0xFF, claims[11] = 0x0F;  // more than these bytes give, within the bound
  EXPECT_FALSE(SzddExpand(claims, &out, &error));
  EXPECT_EQ(error, "compressed data cut short");
  claims = good;
  claims[8] = 'B';
  EXPECT_FALSE(SzddExpand(claims, &out, &error));
  EXPECT_FALSE(SzddExpand(good, &out, &error, 100));
  // References anywhere in the window stay inside it.
  std::vector<uint8_t> refs = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33, 'A', 0, 36, 0, 0, 0, 0x00,
                               0xFF, 0xFF, 0x00, 0x00, 0xFF, 0x0F, 0xFF, 0xFF};
  ASSERT_TRUE(SzddExpand(refs, &out, &error)) << error;
  EXPECT_EQ(out, std::vector<uint8_t>(36, ' '));
}

}}  // namespace
