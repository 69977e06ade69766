// The statistics windows on a headless window system: a formatted memory with the handheld
// software installed, the default "LISTSYS" and "STATSYS", lists and result variables from
// decimal texts, and a page's two columns read back line by line.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/startup/startup.h"
#include "apps/app_window_fixture.h"
#include "apps/stat/app/stat_app_globals.h"
#include "apps/stat/app/stat_list_sys.h"
#include "apps/stat/app/stat_lists.h"
#include "apps/stat/app/stat_result_page.h"
#include "apps/stat/app/stat_system_vars.h"
#include "apps/stat/engine/sta_number.h"
#include "numtext/decimal_builtin.h"
#include "numtext/number_text.h"
#include "storage/app_registry.h"
#include "storage/mcs_check.h"
#include "storage/mcs_element.h"
#include "storage/mcs_folder.h"
#include "storage/mcs_variable.h"

class StatWindowTest : public AppWindowTest {
 protected:
  void SetUp() override {
    AppWindowTest::SetUp();
    InstallHandheldSoftware();
    AppDataRemoveAllHooks();
    AppDataRegisterAll();
    AppDataResetAll();
    StatResetAppState();
    ASSERT_TRUE(ListSysCreateDefault());
    ASSERT_EQ(StatSysCreate(kStatSysRecords), 0);
  }
  void TearDown() override {
    EXPECT_EQ(McsCheckMemory(), kMcsOk);
    StatResetAppState();
    AppDataRemoveAllHooks();
    AppWindowTest::TearDown();
  }

  static DecimalNumber N(const std::string& text) { return StaConstant(text.c_str()); }
  static DecimalNumber ErrorValue(uint16_t code) {
    DecimalNumber x{};
    BcdSetError(code, &x);
    return x;
  }
  static void MakeList(const char* folder, const char* name, const std::vector<std::string>& values) {
    McsDeleteVariable(folder, name);
    ASSERT_EQ(McsCreateList(folder, name, 12, static_cast<uint32_t>(values.size()), 1), kMcsOk) << name;
    for (uint32_t k = 0; k < values.size(); ++k) {
      const DecimalNumber x = N(values[k]);
      ASSERT_EQ(McsSetListElement(folder, name, 12, k, 1, &x), kMcsOk);
    }
  }
  static std::string ListName(int n) { return StatSystemListName(n); }

 public:
  static std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
      const size_t end = text.find('\n', start);
      out.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
      if (end == std::string::npos) return out;
      start = end + 1;
    }
  }
 protected:
  static std::vector<std::string> Labels(const StatResultPage& page) { return Split(page.LabelText()); }
  static std::vector<std::string> Values(const StatResultPage& page) { return Split(page.ValueText()); }
  // A value text ("=" and a number) read back as a number; nan when it is no number.
  static double Number(const std::string& value) {
    std::string text = value;
    if (!text.empty() && text[0] == '=') text.erase(0, 1);
    DecimalNumber x{};
    if (text.empty()) return std::nan("");
    BcdFromText(text.c_str(), &x);
    return BcdToDouble(&x);
  }
  // The value of the line with that label (the first of them), read back.
  static double ValueOf(const StatResultPage& page, const std::string& label) {
    const auto labels = Labels(page), values = Values(page);
    for (size_t i = 0; i < labels.size() && i < values.size(); ++i)
      if (labels[i] == label) return Number(values[i]);
    ADD_FAILURE() << "no line " << label;
    return std::nan("");
  }
  static double ResultNumber(uint16_t code) {
    DecimalNumber x;
    if (!StaReadResultVar(code, &x)) return std::nan("");
    return BcdToDouble(&x);
  }
};
