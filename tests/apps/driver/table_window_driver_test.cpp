// The function table through the applications' test driver: built by its command, a key on
// the variable column opens "Enter Value" with that key as its first input, and the row is
// computed again for the value entered.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "apps/driver/driver_test.h"
#include "apps/graph/entry_text.h"
#include "apps/graph/table_compute.h"
#include "numtext/number_text.h"
#include "storage/mcs_element.h"
#include "storage/mcs_variable.h"
#include "storage/system_vars.h"
#include "ui/mb_string.h"

namespace { inline namespace TLX_UNITY_ID {

class TableDriverTest : public AppDriverTest {
 protected:
  static std::string Cell(int row, int column) {
    const DecimalNumber d = TableGetCell(kFunctionTable, row, column);
    char text[kNumTextSize] = {};
    BcdToTextStandard(&d, text);
    return text;
  }
};

TEST_F(TableDriverTest, AKeyOnTheVariableColumnEntersAValue) {
  // y1 = x^2, checked; the range 1 to 3.
  MbString body;
  int error = 0;
  TokenTextString(&body, MbString("x^2"), &error);
  const size_t b = std::strlen(body.Text());
  std::vector<uint8_t> record(16 + ((b + 3 + 3) & ~size_t{3}), 0);
  const uint32_t words[3] = {0, static_cast<uint32_t>(b + 3), 3};
  std::memcpy(record.data(), words, sizeof words);
  const uint16_t type = 3123;
  std::memcpy(&record[12], &type, 2);
  record[15] = 1;
  record[16] = 'x';
  std::memcpy(&record[18], body.Text(), b);
  ASSERT_EQ(McsWriteVariable("system", "y1", 72, static_cast<uint32_t>(record.size()), record.data()), 0);
  for (const auto& [name, text] : {std::pair{"\xE4\x2C", "1"}, {"\xE4\x2D", "3"}, {"\xE4\x2E", "1"}}) {
    DecimalNumber d;
    BcdFromText(text, &d);
    ASSERT_EQ(McsStoreSystemNumber(name, &d), 0);
  }
  ASSERT_TRUE(Script("open\t205\ncmd\t3102\n"));
  EXPECT_EQ(Cell(2, 2), "4");
  // "5" on the variable column of row 1: the dialog starts with it; OK accepts.
  ASSERT_TRUE(Script("key\t53\ntap\t0\t1002\n"));
  EXPECT_EQ(Cell(1, 1), "5");
  EXPECT_EQ(Cell(1, 2), "25");
}

} }  // namespace
