// The dialogs of the item commands: Create New Folder and Delete's question.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "app/model/item_handle.h"

class QLineEdit;

// Dialog 168 "Create New Folder": the name starts as the parent's new-folder name, at most its
// length. The name is checked (ExchangeCheckNewFolderName: "Invalid folder name") once the
// dialog shows, so a suggested name the parent refuses is told at once, and again at OK,
// which leaves the dialog open while it fails.
class NewFolderDialog : public QDialog {
 public:
  NewFolderDialog(QWidget* parent, const ItemHandle& folderParent);
  std::string Name() const;
  QLineEdit* NameField() const { return name_; }
  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool CheckName();
  ItemHandle parent_;
  bool shown_ = false;
  QLineEdit* name_;
};

// New Folder on the focused item. The new folder's item, or none (Cancel, a name taken).
ItemHandle RunNewFolder(QWidget* parent, const ItemHandle& focused);
// Delete: asks once ("Delete selected item(s)?  Are you sure?"), then deletes the items and
// commits container once. The number deleted.
int RunDelete(QWidget* parent, const std::vector<ItemHandle>& items, const ItemHandle& container);
