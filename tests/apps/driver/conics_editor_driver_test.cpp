// The conics editor through the applications' test driver: opened by its number, an equation
// typed and committed with EXE into "ConicsEq", the form dialog tapped through, Clear All confirmed, and the draw command
// opening the conics graph.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "apps/conics/conics_editor.h"
#include "apps/driver/driver_test.h"
#include "math2d/edit/math_edit_control.h"
#include "storage/mcs_variable.h"
#include "ui/app_frame.h"
#include "ui/object_manager.h"
#include "ui/ui_caret.h"
#include "ui/ui_controls.h"
#include "ui/ui_system.h"
#include "ui/screen_test_util.h"

namespace { inline namespace TLX_UNITY_ID {

class ConicsEditorDriverTest : public AppDriverTest {
 protected:
  ConicsEditorWindow* Editor() const {
    return dynamic_cast<ConicsEditorWindow*>(driver.Frame()->FindWindowByNumber(ConicsEditorWindow::kNumber));
  }
  std::string Shown() const {
    MbString text;
    MathEditControlGetText(Editor()->Edit(), &text);
    return text.Text() ? text.Text() : "";
  }
};

TEST_F(ConicsEditorDriverTest, TypedCommittedClearedAndDrawn) {
  ASSERT_TRUE(Script("open\t211\nvar\tsystem\\\xE4\x5C\tabsent\n"));
  ASSERT_NE(Editor(), nullptr);
  ASSERT_TRUE(Script("type\tx+y=1\nkey\tEXE\nvar\tsystem\\\xE4\x5C\ttype 5\n"));
  // The general form from the dialog: the tenth button, then OK.
  ASSERT_TRUE(Script("cmd\t3099\ntap\t0\t1289\ntap\t0\t1002\n"));
  EXPECT_NE(Shown().find("F=0"), std::string::npos) << Shown();
  ASSERT_TRUE(Script("answer\t1002\ncmd\t3158\n"));
  EXPECT_EQ(Shown(), "") << "Clear All confirmed";
  ASSERT_TRUE(Script("type\tx^2+y^2=4\ncmd\t3098\n"));
  EXPECT_NE(driver.Frame()->FindWindowByNumber(204), nullptr) << "the conics graph opened";
}

// Beside each of the ten radio buttons the user sees the form it stands for, also after a
// button is tapped (which draws the button again).
TEST_F(ConicsEditorDriverTest, TheFormDialogShowsEachFormBesideItsButton) {
  int index = -1;
  auto* d = new ConicsFormDialog(&index);
  UiGetObjectManager()->AddTopLevel(d, true);
  UiGetMessageQueue()->ProcessPending();
  const auto inkBeside = [&](int i) {
    const UiRect row = d->Button(i)->realRect;
    const std::string p = Picture(*UiGetScreen(), UiRect::Of(row.left + 12, row.top, row.right, row.bottom));
    return std::count(p.begin(), p.end(), 'X');
  };
  for (int i = 0; i < 10; ++i) EXPECT_GT(inkBeside(i), 20) << "form " << i;
  ASSERT_TRUE(Script("tap\t0\t1282\n"));
  EXPECT_TRUE(d->Button(2)->IsSelected());
  for (int i = 0; i < 10; ++i) EXPECT_GT(inkBeside(i), 20) << "form " << i << " after the tap";
}

// Delete with the caret before a fraction, where it neither deletes nor selects: the caret
// stays on the screen where it stood (the screen rules after the step).
TEST_F(ConicsEditorDriverTest, DeleteBeforeAFractionKeepsTheCaretShown) {
  Script(
      "open\t211\n"
      "pen\t33,19\n"   // the form dialog from the tool bar
      "pen\t48,120\n"  // (x-H)^2/A^2+(y-K)^2/B^2
      "key\tEXE\n"
      "pen\t5,50\n"    // the caret before the first fraction
      "key\tDEL\n");
  ASSERT_TRUE(UiCaretExists());
  EXPECT_TRUE(UiCaretAcquire()->Placed());
}

} }  // namespace
