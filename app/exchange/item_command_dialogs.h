// The dialogs of the item commands: Create New Folder and Delete's question.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "app/model/item_handle.h"

class QLineEdit;

// Dialog 168 "Create New Folder": the name starts as the parent's new-folder name, at most its
// length; OK checks it (ExchangeCheckNewFolderName: "Invalid folder name") and stays open
// while it fails.
class NewFolderDialog : public QDialog {
 public:
  NewFolderDialog(QWidget* parent, const ItemHandle& folderParent);
  std::string Name() const;
  QLineEdit* NameField() const { return name_; }
  void accept() override;

 private:
  ItemHandle parent_;
  QLineEdit* name_;
};

// New Folder on the focused item. The new folder's item, or none (Cancel, a name taken).
ItemHandle RunNewFolder(QWidget* parent, const ItemHandle& focused);
// Delete: asks once ("Delete selected item(s)?  Are you sure?"), then deletes the items and
// commits container once. The number deleted.
int RunDelete(QWidget* parent, const std::vector<ItemHandle>& items, const ItemHandle& container);
