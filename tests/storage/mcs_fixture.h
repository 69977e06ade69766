// A freshly formatted image for each test, and small helpers over it.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <vector>

#include "storage/mcs_check.h"
#include "storage/mcs_image.h"
#include "storage/mcs_state.h"
#include "storage/mcs_variable.h"

// Result codes print as hexadecimal numbers in failure messages.
inline void PrintTo(McsError e, std::ostream* os) { *os << "0x" << std::hex << static_cast<int>(e) << std::dec; }

class McsTest : public ::testing::Test {
 public:
  void SetUp() override { ASSERT_EQ(McsFormat(), kMcsOk); }
  void TearDown() override { McsResetStore(); }

  static uint32_t Offset(uint32_t address) { return address - kMcsVirtualBase; }
  static uint32_t Top() { return Offset(McsGetHeader()->top); }

  // Writes size bytes, each byte = fill.
  static McsError Write(const char* folder, const char* name, uint32_t size = 12, uint8_t type = 1,
                        uint8_t fill = 0x5A) {
    std::vector<uint8_t> data(size, fill);
    return McsWriteVariable(folder, name, type, size, data.data());
  }

  static std::vector<uint8_t> Bytes(const char* folder, const char* name) {
    uint8_t* data = nullptr;
    uint32_t size = 0;
    if (McsFindVariable(folder, name, nullptr, nullptr, &data, &size) != kMcsOk) return {};
    return std::vector<uint8_t>(data, data + size);
  }

  // Fills main memory up to exactly `left` free bytes with one variable in "@REV1".
  static void LeaveFree(uint32_t left) {
    const uint32_t free = McsGetFreeSpace();
    ASSERT_GE(free, left + 24);
    ASSERT_EQ(McsWriteVariable("@REV1", "filler", 1, (free - left - 20) & ~3u, nullptr), kMcsOk);
    ASSERT_EQ(McsGetFreeSpace(), left) << "left must be a multiple of 4";
  }

  static std::vector<uint8_t> Snapshot() {
    return std::vector<uint8_t>(McsCurrentImage(), McsCurrentImage() + kMcsImageSize);
  }
};
