// The entry line: prompts, the commit of names, values and formulas, and the refused entries.
#include "apps/stat/app/editor/stat_editor_fixture.h"

#include "storage/mcs_element.h"

namespace { inline namespace TLX_UNITY_ID {

TEST_F(StatEditorTest, TypingValuesIntoListOneStoresThem) {
  Script("open\t212\npress\t212\t261\ntype\t1\nkey\t13\ntype\t2\nkey\t13\ntype\t1+2\nkey\t13\n");
  ASSERT_NE(Editor(), nullptr);
  EXPECT_EQ(SystemList(1), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(Grid()->CurrentRow(), 4);
  EXPECT_STREQ(Pane()->PromptText(), "[   4]=");
}

}  // namespace
}  // namespace TLX_UNITY_ID
