// The dialogs of the home folder and of backups: Home Folder (Change Home Folder), Recent
// Backups, the Handheld Assistant's options, and the prompts of a restore built on them.
#pragma once

#include <QDialog>
#include <optional>
#include <string>
#include <vector>

#include "app/model/backups.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class HomeFolderWatch;
class TLExchangeDocument;

// Dialog 262 "Home Folder": the folder path, typed or chosen through "Browse...".
class HomeFolderDialog : public QDialog {
 public:
  HomeFolderDialog(QWidget* parent, const std::string& path);
  std::string Path() const;
  QLineEdit* PathField() const { return path_; }
  QPushButton* BrowseButton() const { return browse_; }

 private:
  void OnBrowse();
  QLineEdit* path_;
  QPushButton* browse_;
};

// Change Home Folder: the dialog over the tree's home folder; on OK the change of the model
// (ExchangeChangeHomeFolder) under the wait cursor. True when the home folder changed.
bool RunChangeHomeFolder(QWidget* parent, TLExchangeDocument& document, HomeFolderWatch* watch);

// Dialog 195 "Recent Backups": the backups of a folder in a combo box, the newest names first,
// seven of them and "Show all backups..." that lists them all.
class RecentBackupsDialog : public QDialog {
 public:
  RecentBackupsDialog(QWidget* parent, const std::string& folder);
  // The backup chosen at OK (its name without ".vtb").
  const std::string& Chosen() const { return chosen_; }
  QComboBox* Backups() const { return combo_; }
  QPushButton* OkButton() const { return ok_; }

 private:
  void Fill(bool showAll);
  void OnSelectionChanged(int index);

  std::vector<std::string> names_;
  QComboBox* combo_;
  QPushButton* ok_;
  bool showingAll_ = false;
  bool filling_ = false;
  std::string chosen_;
};

// The Handheld Assistant's options (dialog 254; 269 with the add-ins option).
class AssistantOptionsDialog : public QDialog {
 public:
  AssistantOptionsDialog(QWidget* parent, bool addInsOption);
  // 0 overwrite where necessary, 1 erase all existing data first.
  int EraseChoice() const;
  bool AddInsFirst() const;
  QRadioButton* EraseButton() const { return erase_; }
  QCheckBox* AddInsCheck() const { return addIns_; }

 private:
  QRadioButton* overwrite_;
  QRadioButton* erase_;
  QCheckBox* addIns_ = nullptr;
};

// The questions of a restore, asked with the dialogs above.
class QtBackupPrompts : public BackupPrompts {
 public:
  explicit QtBackupPrompts(QWidget* parent) : parent_(parent) {}
  std::optional<std::string> ChooseBackup(const std::string& folder) override;
  std::optional<int> AskEraseChoice() override;

 private:
  QWidget* parent_;
};

// Browse Backups: makes the backups folder when missing and opens it in the file manager.
void BrowseBackups(BackupCommands& commands);
