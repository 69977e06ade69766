// Create New Folder and Delete's question over test places, answered through QTest.
#include "app/exchange/item_command_dialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <functional>

#include "app/model/test_places.h"
#include "when_modal.h"

namespace { inline namespace TLX_UNITY_ID {

// An area whose folders take short names of letters only.
class PickyArea : public TestArea {
 public:
  using TestArea::TestArea;
  bool CanCreateFolder() override { return true; }
  std::string GetNewFolderName() override { return "folder"; }
  int GetMaxFolderNameLength() override { return 8; }
  bool CheckNewFolderName(const std::string& name) override {
    // An empty name is refused here because the loop would have no character to reject and would
    // let it pass. "bad name" fails at its space, while "Good" passes.
    if (name.empty()) return false;
    for (char c : name) {
      if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
    }
    return true;
  }
};

class ItemCommandDialogsTest : public PlacesTest {};

TEST_F(ItemCommandDialogsTest, DeleteAsksOnceAndCommitsOnce) {
  for (const char* name : {"x", "y", "z"}) a_->source->folders["main"][name] = {{1}, 1, false};
  const ItemHandle main = Folder(a_, "main");
  const std::vector<ItemHandle> rows{main->FindChild("x"), main->FindChild("y"), main->FindChild("z")};
  int asked = 0;
  WhenModal<QMessageBox>([&](QMessageBox* box) {
    ++asked;
    EXPECT_EQ(box->text(), QStringLiteral("Delete selected item(s)?  Are you sure?"));
    box->button(QMessageBox::No)->click();
  });
  EXPECT_EQ(RunDelete(nullptr, rows, main), 0);
  EXPECT_EQ(a_->source->folders["main"].size(), 3u);
  // Cleared after the refused question, so that the count below belongs to the confirmed delete
  // alone.
  a_->saves = 0;
  WhenModal<QMessageBox>([&](QMessageBox* box) {
    ++asked;
    box->button(QMessageBox::Yes)->click();
  });
  EXPECT_EQ(RunDelete(nullptr, rows, main), 3);
  EXPECT_EQ(asked, 2);
  // Three items were deleted but saved once, so the commit comes after the whole selection and not
  // after each item.
  EXPECT_EQ(a_->saves, 1);
}

TEST_F(ItemCommandDialogsTest, NewFolderChecksTheNameAndStaysOpenUntilItPasses) {
  const ItemHandle area = a_->AddChild("Picky", &document_.RegularFont(), KindFactory<PickyArea>(), false, true, false);
  WhenModal<NewFolderDialog>([&](NewFolderDialog* dialog) {
    EXPECT_EQ(dialog->NameField()->text(), QStringLiteral("folder"));
    EXPECT_EQ(dialog->NameField()->maxLength(), 8);
    // "bad name" has exactly the 8 characters the field allows, so it is not cut short and it is
    // the name check that refuses it.
    dialog->NameField()->setText(QStringLiteral("bad name"));
    dialog->accept();
    // A refused name leaves the dialog open, so the same handler can correct the text and accept
    // again. RunNewFolder returns only after that second, valid name.
    EXPECT_TRUE(dialog->isVisible());
    dialog->NameField()->setText(QStringLiteral("Good"));
    dialog->accept();
  });
  const ItemHandle folder = RunNewFolder(nullptr, area);
  ASSERT_TRUE(folder);
  EXPECT_EQ(folder->GetName(), "Good");
  ASSERT_EQ(prompts_.shown.size(), 1u);
  EXPECT_EQ(prompts_.shown[0].text, "Invalid folder name");
  // The folder has to reach the source behind the area, not just the tree that shows it.
  EXPECT_TRUE(a_->source->folders.count("Good"));
}

}}  // namespace
