// A freshly formatted main memory for the tests of the services over the store, with their state reset.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "storage/mcs_image.h"
#include "storage/mcs_state.h"
#include "storage/mcs_variable.h"
#include "storage/messages.h"
#include "storage/setup_flags.h"

class StoreServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    McsResetStore();
    ASSERT_EQ(McsFormat(), kMcsOk);
    StupResetState();
    MsgResetState();
  }
  void TearDown() override {
    StupResetState();
    McsResetStore();
  }

  // The two flag variables, filled with fill bytes.
  static void CreateFlagVariables(uint8_t fill = 0) {
    const std::vector<uint8_t> first(kStupFlag1Count, fill);
    const std::vector<uint8_t> second(kStupFlag2Count, fill);
    ASSERT_EQ(McsWriteVariable("system", "StupFLG1", 5, kStupFlag1Count, first.data()), kMcsOk);
    ASSERT_EQ(McsWriteVariable("@REV3", "StupFLG2", 5, kStupFlag2Count, second.data()), kMcsOk);
  }

  // A variable's bytes, empty when it is missing.
  static std::vector<uint8_t> Bytes(const char* folder, const char* name, uint8_t* type = nullptr) {
    uint8_t* data = nullptr;
    uint32_t size = 0;
    if (McsFindVariable(folder, name, type, nullptr, &data, &size) != kMcsOk) {
      return {};
    }
    return std::vector<uint8_t>(data, data + size);
  }

  static bool Exists(const char* folder, const char* name) {
    return McsFindVariable(folder, name) == kMcsOk;
  }
};
