// A formatted main memory with the store's application data registered and reset, helpers that
// write the applications' variables, and a check that every test leaves the memory consistent.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "storage/app_registry.h"
#include "storage/mcs_check.h"
#include "storage/mcs_element.h"
#include "storage/mcs_image.h"
#include "storage/mcs_state.h"
#include "storage/mcs_variable.h"
#include "storage/messages.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"

// Result codes print as hexadecimal numbers in failure messages.
inline void PrintTo(McsError e, std::ostream* os) { *os << "0x" << std::hex << static_cast<int>(e) << std::dec; }

class AppDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    McsResetStore();
    ASSERT_EQ(McsFormat(), kMcsOk);
    StupResetState();
    MsgResetState();
    SysResetState();
    AppDataRemoveAllHooks();
    AppDataRegisterAll();
    AppDataResetAll();
  }
  void TearDown() override {
    EXPECT_EQ(McsCheckMemory(), kMcsOk);
    AppDataRemoveAllHooks();
    SysResetState();
    StupResetState();
    McsResetStore();
  }

  // A function record: u32 0, text size, u32 3, the attribute word, the texts, padding.
  static std::vector<uint8_t> FunctionRecord(const std::string& parameter, const std::string& body, uint16_t type,
                                             uint8_t style = 0, uint8_t selected = 1) {
    const uint32_t textSize = static_cast<uint32_t>(parameter.size() + body.size() + 2);
    std::vector<uint8_t> record(16 + ((textSize + 3) & ~3u), 0);
    const uint32_t words[3] = {0, textSize, 3};
    std::memcpy(record.data(), words, sizeof words);
    std::memcpy(&record[12], &type, 2);
    record[14] = style;
    record[15] = selected;
    std::memcpy(&record[16], parameter.data(), parameter.size());
    std::memcpy(&record[17 + parameter.size()], body.data(), body.size());
    return record;
  }

  static void StoreFunction(const std::string& name, const std::string& parameter, const std::string& body,
                            uint16_t type, uint8_t selected = 1) {
    const std::vector<uint8_t> record = FunctionRecord(parameter, body, type, 0, selected);
    McsDeleteVariable("system", name.c_str());  // function variables are never replaced in place
    ASSERT_EQ(McsWriteVariable("system", name.c_str(), 72, static_cast<uint32_t>(record.size()), record.data()),
              kMcsOk)
        << name;
  }

  // A variable's bytes, empty when it is missing.
  static std::vector<uint8_t> Bytes(const char* folder, const std::string& name, uint8_t* type = nullptr) {
    uint8_t* data = nullptr;
    uint32_t size = 0;
    if (McsFindVariable(folder, name.c_str(), type, nullptr, &data, &size) != kMcsOk) return {};
    return std::vector<uint8_t>(data, data + size);
  }

  static bool Exists(const char* folder, const std::string& name) {
    return McsFindVariable(folder, name.c_str()) == kMcsOk;
  }

  // Element index of a list of texts, cut at size bytes.
  static std::string TextElement(const char* folder, const char* list, int index, uint32_t size = 16) {
    std::vector<char> element(size + 1, '\0');
    uint8_t type = 0;
    if (McsReadListElement(folder, list, size, index, &type, element.data()) != kMcsOk) return "<none>";
    return element.data();
  }

  static void SetTextElement(const char* list, int index, const std::string& text, uint32_t size = 16) {
    std::vector<char> element(size, '\0');
    std::memcpy(element.data(), text.data(), std::min<size_t>(text.size(), size));
    ASSERT_EQ(McsSetListElement("system", list, size, index, 5, element.data()), kMcsOk);
  }

  // Fills main memory up to exactly `left` free bytes with one variable in "@REV1".
  static void LeaveFree(uint32_t left) {
    const uint32_t free = McsGetFreeSpace();
    ASSERT_GE(free, left + 24);
    ASSERT_EQ(McsWriteVariable("@REV1", "filler", 1, (free - left - 20) & ~3u, nullptr), kMcsOk);
    ASSERT_EQ(McsGetFreeSpace(), left);
  }
};

// An interrupt source for SysSetInterruptSource that answers 1 (Break) from the given poll on.
struct InterruptAfter {
  static inline int polls = 0;
  static inline int breakAt = 0;
  static uint16_t Poll() { return ++polls >= breakAt ? 1 : 0; }
  static void Install(int k) {
    polls = 0;
    breakAt = k;
    SysSetInterruptSource(&Poll);
  }
};
