// A freshly formatted main memory with the store's and the interpreter's
// services installed, and program variables laid out as the program editor
// writes them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/startup/startup.h"
#include "storage/mcs_image.h"
#include "storage/mcs_state.h"
#include "storage/mcs_variable.h"

// The compiled body of a converted program: where it starts in the data.
struct Converted {
  std::vector<uint8_t> data;
  uint32_t p = 0;
  uint32_t body = 0;  // offset of the first statement
  uint32_t end = 0;   // offset just past the converted text
};

class ProgramStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallHandheldSoftware();
    McsResetStore();
    ASSERT_EQ(McsFormat(), kMcsOk);
  }
  void TearDown() override { McsResetStore(); }

  // A program (type 71) or function (72) variable holding its source only:
  // the header (P, converted length 0, field), the parameter text, a zero,
  // the body, a zero, 0xFF, then 0x11 up to a multiple of 4.
  static void WriteSource(const char* folder, const char* name, const std::string& body,
                          const std::string& parameters = "", uint8_t type = 71, uint32_t field = 1) {
    std::string text = parameters + '\0' + body + '\0';
    const uint32_t p = static_cast<uint32_t>(text.size()) + 1;
    text += '\xFF';
    while (text.size() % 4) text += '\x11';
    std::vector<uint8_t> data(12 + text.size());
    const uint32_t zero = 0;
    std::memcpy(&data[0], &p, 4);
    std::memcpy(&data[4], &zero, 4);
    std::memcpy(&data[8], &field, 4);
    std::memcpy(&data[12], text.data(), text.size());
    McsDeleteVariable(folder, name);
    ASSERT_EQ(McsWriteVariable(folder, name, type, static_cast<uint32_t>(data.size()), data.data()), kMcsOk);
  }

  static std::vector<uint8_t> Bytes(const char* folder, const char* name, uint8_t* type = nullptr) {
    uint8_t* data = nullptr;
    uint32_t size = 0;
    if (McsFindVariable(folder, name, type, nullptr, &data, &size) != kMcsOk) return {};
    return std::vector<uint8_t>(data, data + size);
  }

  static uint32_t Word(const std::vector<uint8_t>& data, size_t offset) {
    uint32_t v = 0;
    std::memcpy(&v, &data[offset], 4);
    return v;
  }
  static uint32_t BigEndian(const std::vector<uint8_t>& data, size_t offset) {
    return uint32_t{data[offset]} << 24 | uint32_t{data[offset + 1]} << 16 | uint32_t{data[offset + 2]} << 8 |
           data[offset + 3];
  }
  // Walks the compiled statements; for every jump token gives its target's
  // offset in the data (the stored offset plus P).
  static std::vector<std::pair<uint16_t, uint32_t>> Jumps(const Converted& c) {
    std::vector<std::pair<uint16_t, uint32_t>> jumps;
    for (uint32_t i = c.body; i < c.end;) {
      const uint8_t b = c.data[i];
      if (b < 0x80 || b == 0xFF) {
        ++i;
        continue;
      }
      const uint16_t token = static_cast<uint16_t>(b << 8 | c.data[i + 1]);
      i += 2;
      if (token >= 0xE802 && token <= 0xE804) {
        jumps.emplace_back(token, BigEndian(c.data, i) + c.p);
        i += 4;
      } else if (token == 0xE805) {
        while (c.data[i] != 0) ++i;  // the loop variable's name
        ++i;
      }
    }
    return jumps;
  }
};
