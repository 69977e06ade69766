// Create New Folder and Delete's question.
#include "app/exchange/item_command_dialogs.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QVBoxLayout>

#include "app/exchange/about_dialog.h"
#include "app/exchange/glyph_text.h"
#include "app/model/exchange_item.h"
#include "app/model/item_actions.h"
#include "app/model/item_commands.h"

// Asks the user before the model creates a folder or deletes items. NewFolderDialog offers the
// parent's suggested name, and CheckName tests it both after the first showing and at OK, so the
// dialog is accepted once the name passes. RunNewFolder and RunDelete then leave the work to the
// model, and return an empty handle or 0 when the user backs out.
NewFolderDialog::NewFolderDialog(QWidget* parent, const ItemHandle& folderParent)
    : QDialog(parent), parent_(folderParent), name_(new QLineEdit(this)) {
  setWindowTitle(QStringLiteral("Create New Folder"));
  name_->setText(HandheldToQString(parent_ ? parent_->GetNewFolderName() : std::string()));
  const int limit = parent_ ? parent_->GetMaxFolderNameLength() : 0;
  // A limit of 0 or less leaves QLineEdit's own default in place.
  if (limit > 0) name_->setMaxLength(limit);
  name_->selectAll();
  name_->setFocus();
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // Connected to this class's accept, so OK goes through CheckName before the dialog can close.
  connect(buttons, &QDialogButtonBox::accepted, this, &NewFolderDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("New Folder"), this));
  layout->addWidget(name_);
  layout->addWidget(buttons);
}

std::string NewFolderDialog::Name() const { return QStringToHandheld(name_->text()); }

bool NewFolderDialog::CheckName() {
  // Without a parent there is nothing to check against, and any name passes. A refused name is
  // selected, so typing replaces it.
  if (!parent_ || ExchangeCheckNewFolderName(*parent_, Name())) return true;
  name_->setFocus();
  name_->selectAll();
  return false;
}

void NewFolderDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A show event can come again for the same dialog, so the first check is done once.
  if (shown_) return;
  shown_ = true;
  // From the event loop: the message box of a refused name shows over the open dialog.
  QTimer::singleShot(0, this, [this] { CheckName(); });
}

void NewFolderDialog::accept() {
  if (CheckName()) QDialog::accept();
}

ItemHandle RunNewFolder(QWidget* parent, const ItemHandle& focused) {
  // An item that cannot hold a new folder gets no dialog at all.
  if (!focused || !focused->CanCreateFolder()) return {};
  NewFolderDialog dialog(parent, focused);
  if (dialog.exec() != QDialog::Accepted) return {};
  return ExchangeNewFolder(focused, dialog.Name());
}

int RunDelete(QWidget* parent, const std::vector<ItemHandle>& items, const ItemHandle& container) {
  // A folder with contents goes with them, and the question says so: the window shows only
  // the files it reads.
  const bool contents = ExchangeSomeFolderHasContents(items);
  QMessageBox box(QMessageBox::Question, QString::fromLatin1(kApplicationTitle),
                  contents ? QStringLiteral("Delete selected item(s) with everything in them, including files not "
                                            "shown in the Exchange window?  Are you sure?")
                           : QStringLiteral("Delete selected item(s)?  Are you sure?"),
                  QMessageBox::Yes | QMessageBox::No, parent);
  if (box.exec() != QMessageBox::Yes) return 0;
  return ExchangeDeleteItems(items, container, contents);
}
