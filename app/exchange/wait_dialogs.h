// The waiting dialogs: Auto-backup and the Handheld Assistant serve each handheld that is
// connected while they stay open, until "Finished".
#pragma once

#include <QDialog>
#include <memory>

#include "app/model/handheld_wait.h"

class BackupCommands;
class QPushButton;
class TLExchangeDocument;

// A waiting dialog: its texts and "Finished"; the queue is served once the dialog shows
// (after the show, from the event loop) and whenever a handheld connects.
class HandheldWaitDialog : public QDialog {
 public:
  HandheldWaitDialog(QWidget* parent, TLExchangeDocument& document, HandheldWaitQueue::Serve serve,
                     const QString& title, const QString& heading, const QString& text, const QString& more);
  HandheldWaitQueue& Queue() { return queue_; }
  QPushButton* FinishedButton() const { return finished_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  HandheldWaitQueue queue_;
  QPushButton* finished_;
  bool shown_ = false;
};

// Auto-backup (dialog 258): backs up every handheld connected while it is open.
std::unique_ptr<HandheldWaitDialog> MakeAutoBackupDialog(QWidget* parent, TLExchangeDocument& document,
                                                         BackupCommands& backups);
// The Handheld Assistant's waiting dialog (246): copies the Assistant folder onto every
// handheld, erasing it first and putting add-ins first when chosen, then disconnects it.
std::unique_ptr<HandheldWaitDialog> MakeAssistantWaitDialog(QWidget* parent, TLExchangeDocument& document,
                                                            const ItemHandle& assistantFolder, int eraseChoice,
                                                            bool addInsFirst);

// Start Auto-backup: the dialog over the handhelds connected now, run modally.
void RunAutoBackup(QWidget* parent, TLExchangeDocument& document, BackupCommands& backups);
// Start Assistant: the options (with the add-ins option when the Assistant folder holds an
// add-in application), then the waiting dialog; Cancel copies nothing. False at Cancel or
// without an Assistant folder. The document's Assistant runner.
// Auto-backup and the Assistant suspend the document's handheld prompts while they run.
bool RunAssistant(QWidget* parent, TLExchangeDocument& document);
// Install Add-in: an add-in file chosen in a file dialog ("*.tba", "*.lng") installed into
// target; a file of another kind chosen or typed shows why and installs nothing. False at
// Cancel and for such a file.
bool RunInstallAddin(QWidget* parent, TLExchangeDocument& document, const ItemHandle& target);
// Import to Tallyboxes and Install Add-in to Tallyboxes: a chosen file copied into the
// Assistant folder (without its offer), then the document's Assistant started. False when
// nothing was chosen.
bool RunImportToTallyboxes(QWidget* parent, TLExchangeDocument& document);
bool RunInstallAddinToTallyboxes(QWidget* parent, TLExchangeDocument& document);
// Restore to Tallyboxes: a backup restored into the Assistant folder, its earlier contents put
// aside meanwhile; the document's Assistant starts only after a restore that succeeded.
bool RunRestoreToTallyboxes(QWidget* parent, TLExchangeDocument& document);
