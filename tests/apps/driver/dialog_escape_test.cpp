// Escape leaves a modal dialog as its Cancel button does, while the focus is in one of its
// text fields (which would otherwise take the key to restore its text): the dialog closes and
// what was typed into it is not kept. Each dialog is opened as a user opens it (a menu entry
// or a tool button) and left by a key message.
#include <gtest/gtest.h>

#include <string>

#include "apps/driver/driver_test.h"
#include "apps/graph/graph_settings.h"
#include "numtext/number_text.h"
#include "ui/dialog.h"
#include "ui/object_manager.h"

namespace { inline namespace TLX_UNITY_ID {

struct EscapeCase {
  const char* name;
  const char* open;  // the rows that open the dialog with a text field in focus
};

const EscapeCase kEscapeCases[] = {
    {"ViewWindowFromTheFrameMenu", "open\t204\nmenu\t\\xEE\\xA0>View Window\n"},
    {"TableRangeFromTheEditorTool", "open\t208\ntool\t5\n"},
    {"SequenceRangeFromTheEditorTool", "open\t210\ntool\t2\n"},
};

std::string XMin() {
  ViewWindowRecord record{};
  ViewWindowRead(&record);
  char out[32] = {};
  BcdToTextStandard(&record.values[0], out);
  return out;
}

int OpenDialogs() {
  int count = 0;
  for (UiObject* top = UiGetObjectManager()->firstChild; top; top = top->next)
    if (dynamic_cast<Dialog*>(top)) ++count;
  return count;
}

class DialogEscapeTest : public AppDriverTestOn<::testing::TestWithParam<EscapeCase>> {};

TEST_P(DialogEscapeTest, EscapeClosesTheDialogAndKeepsNothingTyped) {
  const std::string before = XMin();
  driver.SetEndModalQuietly(true);
  // What is typed replaces the focused field's text (every one of these dialogs selects it
  // on entry); Escape then must end the dialog, not merely put the text back.
  ASSERT_TRUE(Script(std::string(GetParam().open) + "type\t5\nkey\tESC\n"));
  EXPECT_EQ(driver.ModalsEnded(), 0) << "the dialog still waited after Escape: " << driver.ModalFront();
  EXPECT_EQ(OpenDialogs(), 0) << "a dialog is still open";
  EXPECT_EQ(XMin(), before);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogEscapeTest, ::testing::ValuesIn(kEscapeCases),
                         [](const ::testing::TestParamInfo<EscapeCase>& info) { return std::string(info.param.name); });

}}  // namespace
