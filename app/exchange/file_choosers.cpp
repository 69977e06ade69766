// File choosers, Import, Activate Document and Reset All.
#include "app/exchange/file_choosers.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include "app/exchange/about_dialog.h"
#include "app/model/exchange_document.h"
#include "app/model/exchange_item.h"
#include "app/model/exchange_prompts.h"
#include "app/model/home_folder.h"
#include "platform/wildcard.h"

namespace {

// Turns a file picked in Qt's open dialog, or a yes to a question, into a call on the model. Both
// choosers go through OpenFile, which gives the path in the file system's encoding, or an empty
// string at Cancel, and the name is then checked before a path is returned. RunImport and
// RunActivateDocument pass the result on even when it is empty and return the model function's
// answer. Reset All picks no file and acts on the focused item directly.
std::string OpenFile(QWidget* parent, const QString& title, const std::string& folder, const QString& filters) {
  const QString path = QFileDialog::getOpenFileName(parent, title, QString::fromStdString(folder), filters);
  return path.isEmpty() ? std::string() : QFile::encodeName(path).toStdString();
}

}  // namespace

std::string ExchangeChooseFile(QWidget* parent, const QString& title, const std::string& folder,
                               const QString& filters, const char* pattern, const std::string& typeWord) {
  // An empty folder stands for the last image folder, so a caller without a place of its own can
  // pass {}.
  const std::string path = OpenFile(parent, title, folder.empty() ? ExchangeLastImageFolder() : folder, filters);
  if (path.empty()) return {};
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is taken
  // as the name.
  const std::string name = path.substr(path.find_last_of('/') + 1);
  // The dialog's filters narrow what is listed, but a name typed by hand can get past them, so the
  // pattern is tested again here.
  if (WildcardMatchList(name, pattern)) return path;
  // Without prompts the refusal is silent; the caller gets an empty path either way.
  if (ExchangePrompts* prompts = ExchangeCurrentPrompts()) {
    prompts->ShowErrorText("Error", name + " is not a valid " + typeWord + " file", true);
  }
  return {};
}

QString ExchangeImportFilters(ImportChooser chooser) {
  switch (chooser) {
    case ImportChooser::ExportedData:
      return QStringLiteral("Exported Tallybox Data (*.xtb)");
    case ImportChooser::ImportData:
      return QStringLiteral(
          "All Import Data (*.xtb *.fls *.mcs);;Exported Tallybox Data (*.xtb);;Flash Files (*.fls);;MCS Files (*.mcs)");
    case ImportChooser::ImageFile:
      return QStringLiteral(
          "Virtual Tallybox Files (*.vtb);;Old Data Files (*.fls *.mcs);;Flash Files (*.fls);;MCS Files (*.mcs)");
    case ImportChooser::None:
      break;
  }
  return {};
}

std::string ExchangeChooseImportFile(QWidget* parent, ImportChooser chooser, const std::string& folder) {
  // None has no filters, so it returns before a dialog could open.
  if (chooser == ImportChooser::None) return {};
  return ExchangeAcceptImportPath(chooser, OpenFile(parent, QString(), folder, ExchangeImportFilters(chooser)));
}

std::string ExchangeImportStartFolder(TLExchangeDocument& document, const ItemHandle& focused) {
  // The nearest item on the way up that is a folder or a file of the computer; handheld
  // folders answer names, not paths, and are passed by.
  for (ExchangeItem* item = focused.get(); item; item = item->Parent()) {
    const std::string path = item->GetPath();
    if (path.empty() || path[0] != '/') continue;
    // The path is bytes in the file system's encoding, so it is decoded for Qt here and encoded
    // again on the way out.
    const QFileInfo info(QFile::decodeName(QByteArray::fromStdString(path)));
    // A focused file /home/a/x.vtb answers /home/a. A path that no longer exists is neither folder
    // nor file, and the search goes on with the parent.
    if (info.isDir()) return path;
    if (info.isFile()) return QFile::encodeName(info.absolutePath()).toStdString();
  }
  return document.HomeFolder();
}

bool RunImport(QWidget* parent, TLExchangeDocument& document, const ItemHandle& focused) {
  if (!focused) return false;
  // The focused item decides both the filters and the starting folder. A kind whose chooser is
  // None shows no dialog and leaves path empty.
  const std::string path = ExchangeChooseImportFile(parent, ExchangeImportChooserFor(focused->GetKind()),
                                                    ExchangeImportStartFolder(document, focused));
  return ExchangeImportInto(document, focused, path);
}

bool RunActivateDocument(QWidget* parent, TLExchangeDocument& document) {
  const std::string path = ExchangeChooseFile(parent, QStringLiteral("Choose the Virtual Tallybox to Activate"), {},
                                              QStringLiteral("Virtual Tallybox Files (*.vtb)"), "*.vtb",
                                              "Virtual Tallybox");
  return ExchangeActivateDocument(document, path);
}

bool RunResetAll(QWidget* parent, const ItemHandle& focused) {
  if (!focused) return false;
  QMessageBox box(QMessageBox::Question, QString::fromLatin1(kApplicationTitle),
                  QStringLiteral("Are you sure?  All your data will be destroyed."),
                  QMessageBox::Yes | QMessageBox::No, parent);
  // Anything but Yes leaves the data alone.
  if (box.exec() != QMessageBox::Yes) return false;
  focused->EraseAllData();
  return true;
}
