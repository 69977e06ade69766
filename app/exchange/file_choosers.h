// The file choosers of the commands and the commands built on them: Import, Activate
// Document, Reset All.
#pragma once

#include <QString>
#include <string>

#include "app/model/item_commands.h"

class QWidget;
class TLExchangeDocument;

// An open-file dialog titled title over folder (the last image folder when empty) with the
// Qt name filters. The chosen path must match pattern (";"-separated, without regard to
// case); otherwise "<name> is not a valid <type word> file" is shown. Empty at Cancel and
// for a file of another kind.
std::string ExchangeChooseFile(QWidget* parent, const QString& title, const std::string& folder,
                               const QString& filters, const char* pattern, const std::string& typeWord);
// The name filters of Import's choosers.
QString ExchangeImportFilters(ImportChooser chooser);
// The chooser of Import over folder (the process's working folder when empty): its filters,
// and only a path of its kinds (else empty, silently).
std::string ExchangeChooseImportFile(QWidget* parent, ImportChooser chooser, const std::string& folder = {});
// Where Import's chooser opens: the folder of the focused place on the computer (the folder
// itself, or the one that holds its file), else the home folder.
std::string ExchangeImportStartFolder(TLExchangeDocument& document, const ItemHandle& focused);

// Import into the focused item: the chooser of its kind, then the copy. False when nothing
// was imported.
bool RunImport(QWidget* parent, TLExchangeDocument& document, const ItemHandle& focused);
// Activate Document: a virtual handheld file chosen, made the active image unless it is so.
bool RunActivateDocument(QWidget* parent, TLExchangeDocument& document);
// Reset All: asks once ("Are you sure?  All your data will be destroyed."), then erases the
// focused item's data only. True when erased.
bool RunResetAll(QWidget* parent, const ItemHandle& focused);
