// The Home Folder, Recent Backups and Assistant options dialogs.
#include "app/exchange/home_backup_dialogs.h"

#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>
#include <QVBoxLayout>

#include "app/exchange/about_dialog.h"
#include "app/model/conflicts.h"
#include "app/model/exchange_document.h"
#include "app/model/exchange_item.h"
#include "app/model/home_watch.h"

namespace {

// Shows the modal dialogs for the home folder, for picking a backup and for the assistant's
// options, and passes the answers to the model. A dialog just gathers a choice;
// RunChangeHomeFolder and QtBackupPrompts run it and read its accessors after OK, while Cancel
// becomes false or an empty optional. RecentBackupsDialog also changes while it is open, refilling
// its combo box when the user asks for the full list. BrowseBackups needs no dialog of its own and
// opens the folder on the desktop.
QLabel* WrappedLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  return label;
}

// The dialog owns the buttons. OK ends in QDialog::accept, which emits the accepted signal that
// RecentBackupsDialog uses to record its choice.
QDialogButtonBox* OkCancel(QDialog* dialog) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

}  // namespace

// ---- Home Folder

HomeFolderDialog::HomeFolderDialog(QWidget* parent, const std::string& path)
    : QDialog(parent), path_(new QLineEdit(QString::fromStdString(path), this)),
      browse_(new QPushButton(QStringLiteral("Browse..."), this)) {
  setWindowTitle(QStringLiteral("Home Folder"));
  auto* group = new QGroupBox(QStringLiteral("Choose your home folder"), this);
  auto* row = new QHBoxLayout;
  row->addWidget(path_, 1);
  row->addWidget(browse_);
  auto* inGroup = new QVBoxLayout(group);
  inGroup->addWidget(new QLabel(QStringLiteral("Folder path"), group));
  inGroup->addLayout(row);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(WrappedLabel(QStringLiteral("Welcome.  RX-TL4 helps you organize your files using a home folder.  "
                                                "RX-TL4 can provide you with a default folder or you may choose one on "
                                                "your own below by clicking Browse."),
                                 this));
  layout->addWidget(group);
  layout->addWidget(OkCancel(this));
  connect(browse_, &QPushButton::clicked, this, [this] { OnBrowse(); });
  resize(460, sizeHint().height());
}

// The text is returned as typed, without a check that the folder exists.
std::string HomeFolderDialog::Path() const { return path_->text().toStdString(); }

void HomeFolderDialog::OnBrowse() {
  const QString chosen =
      QFileDialog::getExistingDirectory(this, QStringLiteral("Browse for home folder"), path_->text());
  // Cancel in the folder chooser gives an empty string, and the path already in the field stays.
  if (!chosen.isEmpty()) path_->setText(chosen);
}

bool RunChangeHomeFolder(QWidget* parent, TLExchangeDocument& document, HomeFolderWatch* watch) {
  std::string current;
  if (const ItemHandle& root = document.ComputerRoot()) {
    // The root fills its children on demand. Without this step the home folder might not be found
    // yet, and the dialog would open with an empty path.
    if (root->NeedsPopulate()) root->Populate();
    if (const ItemHandle home = root->FindChildOfKind(ExchangeItemKind::ComputerPathFolder)) current = home->GetPath();
  }
  HomeFolderDialog dialog(parent, current);
  if (dialog.exec() != QDialog::Accepted) return false;
  // Override cursors stack up, so this one needs its matching restore; a return placed between the
  // two would leave the wait cursor on.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const bool changed = ExchangeChangeHomeFolder(document, watch, dialog.Path());
  QApplication::restoreOverrideCursor();
  return changed;
}

// ---- Recent Backups

RecentBackupsDialog::RecentBackupsDialog(QWidget* parent, const std::string& folder)
    : QDialog(parent), names_(ExchangeListBackupNames(folder)), combo_(new QComboBox(this)), ok_(nullptr) {
  setWindowTitle(QStringLiteral("Recent Backups"));
  auto* buttons = OkCancel(this);
  // Set before Fill runs, as Fill enables or disables this button.
  ok_ = buttons->button(QDialogButtonBox::Ok);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(
      WrappedLabel(QStringLiteral("Choose a backup to restore from the list of recent backups found below:"), this));
  layout->addWidget(new QLabel(QStringLiteral("Choose a backup"), this));
  layout->addWidget(combo_);
  layout->addWidget(buttons);
  // Filled before the selection signal is connected, so the first fill does not reach
  // OnSelectionChanged.
  Fill(false);
  connect(combo_, &QComboBox::currentIndexChanged, this, [this](int index) { OnSelectionChanged(index); });
  connect(this, &QDialog::accepted, this, [this] {
    // The choice is taken by position, which relies on the combo box listing the backups in the
    // order of names_. With no names chosen_ stays empty, whatever the combo box shows.
    const int index = combo_->currentIndex();
    if (index >= 0 && static_cast<size_t>(index) < names_.size()) chosen_ = names_[static_cast<size_t>(index)];
  });
}

void RecentBackupsDialog::Fill(bool showAll) {
  // Clearing and filling the combo box emits currentIndexChanged; the flag keeps
  // OnSelectionChanged from starting another fill in the middle of this one.
  filling_ = true;
  showingAll_ = showAll;
  const RecentBackupEntries entries = ExchangeRecentBackupEntries(names_, showAll);
  combo_->clear();
  for (const std::string& entry : entries.entries) combo_->addItem(QString::fromStdString(entry));
  combo_->setCurrentIndex(0);
  ok_->setEnabled(entries.okEnabled);
  filling_ = false;
}

void RecentBackupsDialog::OnSelectionChanged(int index) {
  // The entry that lists them all is the one after the seven names; a backup may carry its
  // text as a name, so the place tells it apart, not the text.
  if (filling_ || showingAll_ || names_.empty()) return;
  // With 12 names the places 0 to 6 are backups and 7 is the entry that lists them all; with 3
  // names the place tested is 3. After the full fill showingAll_ is set, so place 7 is an ordinary
  // backup.
  const auto shown = static_cast<int>(std::min<size_t>(names_.size(), 7));
  if (index != shown) return;
  Fill(true);
  // Picking the entry closed the list, so it is opened again for the user to go on choosing.
  combo_->showPopup();
}

// ---- Assistant options

AssistantOptionsDialog::AssistantOptionsDialog(QWidget* parent, bool addInsOption)
    : QDialog(parent),
      overwrite_(new QRadioButton(QStringLiteral("Overwrite where necessary otherwise preserve all other pre-existing data."),
                                  this)),
      erase_(new QRadioButton(QStringLiteral("Erase all existing data (excludes add-in applications) and copy new data."),
                              this)) {
  setWindowTitle(QStringLiteral("Handheld Assistant"));
  // Overwriting is the default. Both radio buttons have the dialog as parent, so Qt keeps them
  // exclusive and one check box state is enough for EraseChoice.
  overwrite_->setChecked(true);
  auto* heading = new QLabel(QStringLiteral("Before We Begin"), this);
  QFont bold = heading->font();
  bold.setBold(true);
  heading->setFont(bold);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(heading);
  layout->addWidget(WrappedLabel(QStringLiteral("What should the Handheld Assistant do with pre-existing data on each "
                                                "Tallybox that is connected?\n\n(Note: This decision will not affect "
                                                "1.x and 2.x Tallyboxes, they will always overwrite.)"),
                                 this));
  layout->addWidget(overwrite_);
  layout->addWidget(erase_);
  // Without the option addIns_ stays null, and AddInsFirst then answers false.
  if (addInsOption) {
    addIns_ = new QCheckBox(QStringLiteral("Put add-ins first in Application Menu (3.04 Tallyboxes or later)"), this);
    layout->addWidget(addIns_);
  }
  layout->addWidget(OkCancel(this));
}

int AssistantOptionsDialog::EraseChoice() const { return erase_->isChecked() ? 1 : 0; }

bool AssistantOptionsDialog::AddInsFirst() const { return addIns_ && addIns_->isChecked(); }

// ---- prompts and Browse Backups

std::optional<std::string> QtBackupPrompts::ChooseBackup(const std::string& folder) {
  RecentBackupsDialog dialog(parent_, folder);
  // OK with nothing chosen, as when the folder holds no backups, counts as Cancel.
  if (dialog.exec() != QDialog::Accepted || dialog.Chosen().empty()) return std::nullopt;
  return dialog.Chosen();
}

std::optional<int> QtBackupPrompts::AskEraseChoice() {
  AssistantOptionsDialog dialog(parent_, false);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.EraseChoice();
}

void BrowseBackups(BackupCommands& commands) {
  const std::string folder = commands.BackupsFolder();
  if (folder.empty()) return;
  // The result is ignored because the folder usually exists already. Just the last level is made,
  // so its parent has to exist; the umask narrows the mode.
  mkdir(folder.c_str(), 0777);
  if (!OpenDesktopUrl(QUrl::fromLocalFile(QString::fromStdString(folder)))) {
    // Without a file manager the command would seem to do nothing.
    ExchangeShowError("Error", "Unable to open " + folder + ": no file manager could be started", false);
  }
}
