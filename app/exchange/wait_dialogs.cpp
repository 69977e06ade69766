// The Auto-backup and Handheld Assistant waiting dialogs.
#include "app/exchange/wait_dialogs.h"

#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "app/exchange/file_choosers.h"
#include "app/exchange/home_backup_dialogs.h"
#include "app/model/assistant_commands.h"
#include "app/model/backups.h"
#include "app/model/exchange_document.h"
#include "app/model/exchange_item.h"

// Builds the modal dialogs that serve handhelds while they stay open, and the commands that start
// them. The Make functions pair a serve function with the dialog's texts; the Run functions that
// wait suspend the document's prompts, queue the handhelds already connected and enter exec(),
// whose event loop serves the queue once the dialog has been shown. The import and install
// commands fill the Assistant folder first and leave the waiting to the document's RunAssistant().
HandheldWaitDialog::HandheldWaitDialog(QWidget* parent, TLExchangeDocument& document, HandheldWaitQueue::Serve serve,
                                       const QString& title, const QString& heading, const QString& text,
                                       const QString& more)
    : QDialog(parent), queue_(document, std::move(serve)), finished_(new QPushButton(QStringLiteral("Finished"), this)) {
  setWindowTitle(title);
  auto* layout = new QVBoxLayout(this);
  auto* headingLabel = new QLabel(heading, this);
  QFont bold = headingLabel->font();
  bold.setBold(true);
  headingLabel->setFont(bold);
  layout->addWidget(headingLabel);
  // An empty paragraph gets no label, so it leaves no gap in the layout: Auto-backup passes an
  // empty "more" and shows one paragraph, the Assistant shows two.
  for (const QString& line : {text, more}) {
    if (line.isEmpty()) continue;
    auto* label = new QLabel(line, this);
    label->setWordWrap(true);
    layout->addWidget(label);
  }
  finished_->setDefault(true);
  layout->addWidget(finished_, 0, Qt::AlignRight);
  // accept() ends in done(), as reject() does for Escape, so each of these ways out closes the
  // queue through the one override.
  connect(finished_, &QPushButton::clicked, this, &QDialog::accept);
}

void HandheldWaitDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A dialog can be shown more than once, for instance after being minimized; the flag keeps later
  // shows from starting the queue again.
  if (shown_) return;
  shown_ = true;
  // After the show: the dialog is on the screen before the first handheld's work begins.
  QTimer::singleShot(0, this, [this] { queue_.ServeQueue(); });
}

void HandheldWaitDialog::done(int result) {
  // The queue is closed before the base class hides the dialog and lets exec() return.
  queue_.Close();
  QDialog::done(result);
}

std::unique_ptr<HandheldWaitDialog> MakeAutoBackupDialog(QWidget* parent, TLExchangeDocument& document,
                                                         BackupCommands& backups) {
  return std::make_unique<HandheldWaitDialog>(
      parent, document, AutoBackupServe(backups), QStringLiteral("Auto-backup"),
      QStringLiteral("Waiting for a Tallybox"),
      QStringLiteral("Please connect a Tallybox and its data will automatically be backed up."), QString());
}

std::unique_ptr<HandheldWaitDialog> MakeAssistantWaitDialog(QWidget* parent, TLExchangeDocument& document,
                                                            const ItemHandle& assistantFolder, int eraseChoice,
                                                            bool addInsFirst) {
  return std::make_unique<HandheldWaitDialog>(
      parent, document, AssistantServe(document, assistantFolder, eraseChoice, addInsFirst),
      QStringLiteral("Handheld Assistant"), QStringLiteral("Waiting to copy data"),
      QStringLiteral("The Handheld Assistant is waiting for you to connect a Tallybox before copying your data.\n\n"
                     "The data you placed in the Handheld Assistant will automatically be copied to each Tallybox as "
                     "they are connected via USB."),
      QStringLiteral("Continue connecting Tallyboxes until you're done copying data.  The Handheld Assistant will "
                     "remain open until you click \"Finished\"."));
}

void RunAutoBackup(QWidget* parent, TLExchangeDocument& document, BackupCommands& backups) {
  // Handhelds that connect meanwhile raise neither the naming dialog nor the version warning.
  document.SuspendHandheldPrompts();
  {
    // The inner block destroys the dialog, and the queue in it, before the prompts resume.
    const std::unique_ptr<HandheldWaitDialog> dialog = MakeAutoBackupDialog(parent, document, backups);
    // Queued before exec(), so these handhelds are already waiting when the first show's timer
    // serves the queue.
    dialog->Queue().QueueConnectedHandhelds();
    dialog->exec();
  }
  document.ResumeHandheldPrompts();
}

bool RunAssistant(QWidget* parent, TLExchangeDocument& document) {
  const ItemHandle folder = document.AssistantFolder();
  if (!folder) return false;
  // Suspended only after the folder check, so the early return above has nothing to resume.
  document.SuspendHandheldPrompts();
  // Resumes the prompts on every later way out, Cancel in the options included. It is declared
  // before the dialog and therefore destroyed after it.
  struct Resume {
    TLExchangeDocument& document;
    ~Resume() { document.ResumeHandheldPrompts(); }
  } resume{document};
  bool addIn = false;
  for (const ItemHandle& child : folder->Children()) {
    addIn = addIn || child->GetKind() == static_cast<int>(ExchangeItemKind::AddinApplicationFile);
  }
  AssistantOptionsDialog options(parent, addIn);
  if (options.exec() != QDialog::Accepted) return false;
  const std::unique_ptr<HandheldWaitDialog> dialog =
      MakeAssistantWaitDialog(parent, document, folder, options.EraseChoice(), options.AddInsFirst());
  dialog->Queue().QueueConnectedHandhelds();
  dialog->exec();
  // True means that the waiting dialog ran, not that a handheld was served.
  return true;
}

bool RunInstallAddin(QWidget* parent, TLExchangeDocument& document, const ItemHandle& target) {
  if (!target) return false;
  const QString path = QFileDialog::getOpenFileName(parent, QStringLiteral("Install Add-in"), QString(),
                                                    QStringLiteral("Tallybox Addin Files (*.tba *.lng)"));
  if (path.isEmpty()) return false;
  return ExchangeInstallAddinFile(document, target, QFile::encodeName(path).toStdString());
}

bool RunRestoreToTallyboxes(QWidget* parent, TLExchangeDocument& document) {
  QtBackupPrompts prompts(parent);
  // Declared after the prompts it is given, so it is destroyed before them.
  BackupCommands backups(document, prompts);
  return ExchangeRestoreToTallyboxes(document, backups, ExchangeSavedAssistantFolder());
}

bool RunImportToTallyboxes(QWidget* parent, TLExchangeDocument& document) {
  const ItemHandle folder = document.AssistantFolder();
  if (!folder) return false;
  // Lives to the end of the function, so it covers the copy as well as the call that starts the
  // Assistant.
  NoOfferScope noOffer;
  // Cancel has no test of its own: whatever path the chooser returns is looked up, and finding no
  // item ends the command.
  const ItemHandle item = document.FindItemForPath(ExchangeChooseImportFile(parent, ImportChooser::ImportData));
  if (!item) return false;
  document.CopyItemTo(item, folder, false);
  document.RunAssistant();
  return true;
}

bool RunInstallAddinToTallyboxes(QWidget* parent, TLExchangeDocument& document) {
  const ItemHandle folder = document.AssistantFolder();
  if (!folder) return false;
  NoOfferScope noOffer;
  // The Assistant folder is the install target here; Cancel or a refused file returns before the
  // Assistant starts.
  if (!RunInstallAddin(parent, document, folder)) return false;
  document.RunAssistant();
  return true;
}
