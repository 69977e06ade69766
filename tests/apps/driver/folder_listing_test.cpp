// The store's folders as the lower layers' dialogs list them once every hook of the
// handheld software is installed: the Basic Format dialog and the folder choice dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/driver/driver_test.h"
#include "math2d/widgets/folder_choice_dialog.h"
#include "program/prg_setup_dialogs.h"
#include "storage/mcs_folder.h"
#include "ui/object_manager.h"
#include "ui/ui_controls.h"
#include "ui/ui_item_list.h"

namespace { inline namespace TLX_UNITY_ID {

class FolderListingTest : public AppDriverTest {
 protected:
  void SetUp() override {
    AppDriverTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(McsCreateFolder("abc"), kMcsOk);
  }
  template <typename D>
  static D* Show(D* dialog) {
    UiGetObjectManager()->AddTopLevel(dialog, true);
    UiGetMessageQueue()->ProcessPending();
    return dialog;
  }
};

TEST_F(FolderListingTest, BasicFormatAndFolderChoiceListTheUserFolderWithMain) {
  auto* basic = Show(new BasicFormatDialog());
  EXPECT_EQ(basic->Folders(), (std::vector<std::string>{"abc", "main"}));
  char result[12] = {};
  auto* choice = Show(new FolderChoiceDialog(result, "Move", "", false));
  std::vector<std::string> listed;
  for (int i = 0; i < choice->FolderList()->ItemCount(); ++i)
    listed.emplace_back(static_cast<UiTextButton*>(choice->FolderList()->ItemAt(i))->Text());
  EXPECT_EQ(listed, (std::vector<std::string>{"abc", "main"}));
}

}}  // namespace
