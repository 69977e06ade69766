// The document's commands: update rules, actions, the pending set and the context menus.
#include "app/exchange/commands.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>
#include <algorithm>
#include <map>

#include "app/exchange/exchange_dialogs.h"
#include "app/exchange/glyph_text.h"
#include "app/exchange/place_views.h"
#include "app/model/exchange_document.h"
#include "app/model/exchange_item.h"
#include "app/model/item_rename.h"
#include "app/model/transfers.h"
#include "link/data_source.h"

namespace {

using namespace Command;

constexpr MenuEntry kSeparator{0, ""};

const std::map<int, std::vector<MenuEntry>>& ContextMenus() {
  static const std::map<int, std::vector<MenuEntry>> menus = [] {
    const MenuEntry open{kOpen, "&Open"}, copy{kCopy, "&Copy"}, paste{kPaste, "&Paste"},
        del{kDeleteItem, "&Delete"}, rename{kRename, "&Rename"}, import{kImportItem, "&Import..."},
        pasteRo{kPaste, "&Paste (read-only)"}, delRo{kDeleteItem, "&Delete (read-only)"},
        newFolder{kNewFolder, "&New Folder..."}, addVirtual{kAddVirtual, "Add &Virtual Tallybox"};
    std::map<int, std::vector<MenuEntry>> m;
    m[197] = {open, kSeparator, copy, paste, del, rename, import, kSeparator,
              {kLocate, "&Locate on My Computer"}, {kProperties, "Proper&ties"}};
    m[203] = {open, kSeparator, copy, pasteRo, delRo, rename, {kImportItem, "&Import... (read-only)"}, kSeparator,
              {kLocate, "&Locate on My Computer"}, {kProperties, "Proper&ties"}};
    m[198] = {open, kSeparator, copy, paste, del, rename};
    m[204] = {open, kSeparator, copy, pasteRo, delRo, rename};
    m[199] = {copy, del, rename};
    m[220] = {copy, delRo, rename};
    m[202] = {open, kSeparator, {kDisconnect, "&Disconnect"}, {kBackupPlace, "&Backup"},
              {kRestorePlace, "&Restore to..."}, {kInstallAddInItem, "Install &Add-in..."}, import, kSeparator,
              copy, paste, {kRename, "Re&name"}, {kResetAll, "Re&set All"}};
    m[217] = {open};
    m[261] = {open};
    m[218] = {open, kSeparator, paste};
    m[242] = {open, kSeparator, {kNewFolder, "New &Folder..."}, copy, paste};
    m[227] = {open, kSeparator, {kImportItem, "C&onvert..."}, copy, kSeparator,
              {kLocate, "&Show on My Computer"}, {kProperties, "&Properties"}};
    m[247] = {open, kSeparator, paste, {kInstallAddInItem, "I&nstall Add-in..."}, import, {kRestore, "Restore..."},
              kSeparator, {kStartAssistant, "&Start Assistant"}, {kClearContents, "&Clear Contents"}};
    m[255] = {open, kSeparator, newFolder, addVirtual, import, kSeparator, copy, paste, del};
    m[256] = {open, kSeparator, {kChangeHome, "&Change Home Folder..."}, newFolder, addVirtual, import,
              kSeparator, paste};
    m[264] = {{kInstallTo, "&Install To Tallyboxes..."}, kSeparator, copy, del};
    m[265] = {{kImportTo, "&Import To Tallyboxes..."}, kSeparator, copy, del};
    m[270] = {copy, paste, del, import};
    m[271] = {copy, del};
    return m;
  }();
  return menus;
}

bool IsKind(const ItemHandle& item, ExchangeItemKind kind) {
  return item && item->GetKind() == static_cast<int>(kind);
}

bool EqualsWithoutCase(const std::string& a, const char* b) {
  const std::string other(b);
  return a.size() == other.size() && std::equal(a.begin(), a.end(), other.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

QString Named(const char* pattern, const ItemHandle& item) {
  return QString::fromLatin1(pattern).arg(HandheldToQString(item->GetDisplayName()));
}

// Calls the file manager's service; false when the session has none.
bool CallFileManager(const char* method, const std::string& path) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  const QString service = QStringLiteral("org.freedesktop.FileManager1");
  if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(service)) return false;
  QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/FileManager1"), service,
                                                     QString::fromLatin1(method));
  call << QStringList{QUrl::fromLocalFile(QString::fromStdString(path)).toString()} << QString();
  return bus.send(call);
}

void OpenContainingFolder(const std::string& path) {
  const QString folder = QFileInfo(QString::fromStdString(path)).absolutePath();
  QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

}  // namespace

std::vector<MenuEntry> ContextMenuEntries(int menu) {
  const auto& menus = ContextMenus();
  auto found = menus.find(menu);
  return found == menus.end() ? std::vector<MenuEntry>{} : found->second;
}

void TrimTreeMenu(int kind, std::vector<MenuEntry>& entries) {
  const bool folder = kind == static_cast<int>(ExchangeItemKind::HandheldFolder) ||
                      kind == static_cast<int>(ExchangeItemKind::AssistantFolder);
  if (folder && !entries.empty() && entries.front().id == kOpen) {
    entries.erase(entries.begin(), entries.begin() + std::min<size_t>(2, entries.size()));
  }
}

void TrimBackgroundMenu(std::vector<MenuEntry>& entries) {
  auto removeId = [&entries](int id) {
    std::erase_if(entries, [id](const MenuEntry& e) { return e.id == id; });
  };
  for (int id : {kOpen, kSetActiveImage, kCopy, kDeleteItem}) removeId(id);
  if (!entries.empty()) entries.erase(entries.begin());
  removeId(kRename);
  if (!entries.empty() && entries.back().id == 0) entries.pop_back();
  for (size_t i = 1; i < entries.size();) {
    if (entries[i].id == 0 && entries[i - 1].id == 0) {
      entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  if (!entries.empty() && entries.back().id == 0) entries.pop_back();
}

void ExchangeLocateItem(const std::string& path) {
  if (!CallFileManager("ShowItems", path)) OpenContainingFolder(path);
}

void ExchangeShowProperties(const std::string& path) {
  if (!CallFileManager("ShowItemProperties", path)) OpenContainingFolder(path);
}

// ---- the commands

ExchangeCommands::ExchangeCommands(TLExchangeDocument* document, QWidget* window)
    : QObject(window), document_(document), window_(window) {
  for (const ItemHandle& root : {document->TallyboxesRoot(), document->ComputerRoot()}) {
    if (!root) continue;
    listeners_.push_back(std::make_unique<FunctionListener>(
        root.get(), ItemEvent::kRemoved, [this](const ItemHandle& item) { OnItemRemoved(item); }));
    listeners_.push_back(std::make_unique<FunctionListener>(
        root.get(), ItemEvent::kDiscarded, [this](const ItemHandle& item) { OnSubtreeDiscarded(item); }));
  }
}

ExchangeCommands::~ExchangeCommands() {
  pending_.reset();
  listeners_.clear();
}

void ExchangeCommands::Withdraw(const ViewSelection* source) {
  if (context_ == source) context_ = nullptr;
  if (active_ == source) active_ = nullptr;
}

std::vector<ItemHandle> ExchangeCommands::DesignatedItems() const {
  const ViewSelection* source = Source();
  return source ? source->Items() : std::vector<ItemHandle>{};
}

ItemHandle ExchangeCommands::FocusedItem() const {
  const ViewSelection* source = Source();
  return source ? source->Item() : ItemHandle();
}

ItemHandle ExchangeCommands::TargetPlace() const {
  ItemHandle item = FocusedItem();
  if (!item) return {};
  ItemHandle place = item->GetPlace();
  return IsKind(place, ExchangeItemKind::ConnectedTallybox) ? place : item;
}

bool ExchangeCommands::SomeDesignated(bool (*test)(ExchangeItem&)) const {
  const std::vector<ItemHandle> items = DesignatedItems();
  return std::any_of(items.begin(), items.end(), [test](const ItemHandle& item) { return item && test(*item); });
}

bool ExchangeCommands::HasWork(int id) {
  switch (id) {
    case kCut: case kCopy: case kPaste: case kNewFolder: case kRename: case kProperties: case kLocate:
    case kOpen: case kToggleHandhelds: case kSave: case kSelectAll:
      return true;
    default:
      return false;
  }
}

bool ExchangeCommands::Update(int id, std::optional<QString>* text) const {
  const ItemHandle focused = FocusedItem();
  const ItemHandle place = TargetPlace();
  auto connectedHandheld = [](const ItemHandle& item) {
    return IsKind(item, ExchangeItemKind::ConnectedTallybox) && item->IsConnected();
  };
  auto name = [&](const char* pattern, const ItemHandle& item) {
    if (text && item) *text = Named(pattern, item);
  };
  switch (id) {
    case kCut:
      return SomeDesignated([](ExchangeItem& i) { return i.CanMove(); });
    case kCopy:
      return SomeDesignated([](ExchangeItem& i) { return i.CanCopy(); });
    case kPaste:
      return pending_ && focused && ExchangeCanDropOrPaste(*pending_, focused);
    case kNewFolder:
      return focused && focused->CanCreateFolder();
    case kDelete:
    case kDeleteItem:
      return SomeDesignated([](ExchangeItem& i) { return i.CanDelete(); });
    case kRename:
      return focused && ExchangeCanRenameItem(*focused);
    case kDisconnect:
      return focused && focused->IsConnected();
    case kResetAll:
      return focused && focused->IsSystemVersion3OrLater();
    case kImportItem:
    case kImport: {
      const bool enabled = IsKind(focused, ExchangeItemKind::ConnectedTallybox) ||
                           IsKind(focused, ExchangeItemKind::VirtualTallybox) ||
                           IsKind(focused, ExchangeItemKind::AssistantFolder) ||
                           IsKind(focused, ExchangeItemKind::ComputerFolder) ||
                           IsKind(focused, ExchangeItemKind::ComputerPathFolder);
      if (id == kImport) name("Import to \"%1\"...", focused);
      return enabled;
    }
    case kInstallAddInItem:
    case kInstallAddIn: {
      const bool enabled = (IsKind(place, ExchangeItemKind::ConnectedTallybox) && place->IsSystemVersion3OrLater()) ||
                           IsKind(place, ExchangeItemKind::AssistantFolder);
      if (id == kInstallAddIn) name("Install Add-in to \"%1\"...", place);
      return enabled;
    }
    case kBackupPlace:
    case kRestorePlace:
      return connectedHandheld(focused);
    case kBackup:
      name("Backup \"%1\"", place);
      return connectedHandheld(place);
    case kRestore:
      name("Restore to \"%1\"...", place);
      return connectedHandheld(place) || IsKind(place, ExchangeItemKind::AssistantFolder);
    case kStartAssistant:
    case kClearContents: {
      ItemHandle assistant = document_->AssistantFolder();
      return assistant && assistant->CanDelete();
    }
    case kPasteToTallyboxes: {
      ItemHandle assistant = document_->AssistantFolder();
      return pending_ && assistant && ExchangeCanDropOrPaste(*pending_, assistant);
    }
    case kInstallTo:
      return SomeDesignated([](ExchangeItem& i) {
        const int kind = i.GetKind();
        return (kind == static_cast<int>(ExchangeItemKind::AddinApplicationFile) ||
                kind == static_cast<int>(ExchangeItemKind::AddinLanguageFile)) &&
               i.CanCopy();
      });
    default:
      return true;
  }
}

void ExchangeCommands::NewTransferSet(TransferMode mode) {
  // The old set goes first: a cut set takes its marks away with it.
  pending_.reset();
  pending_ = std::make_unique<ItemSet>();
  pending_->SetMode(mode);
  for (const ItemHandle& item : DesignatedItems()) {
    if (!item) continue;
    if (mode == TransferMode::Move ? item->CanMove() : item->CanCopy()) {
      pending_->Add(item);
      if (mode == TransferMode::Move) item->Notify(ItemEvent::kCutMark);
    }
  }
}

void ExchangeCommands::OnItemRemoved(const ItemHandle& item) {
  if (!pending_ || !pending_->Contains(item)) return;
  pending_->Remove(item);
  if (pending_->Mode() != TransferMode::Move) item->Notify(ItemEvent::kCutMarkRemoved);
  if (pending_->IsEmpty()) pending_.reset();
}

void ExchangeCommands::OnSubtreeDiscarded(const ItemHandle& item) {
  if (!pending_ || !pending_->AnyBelow(item)) return;
  pending_->RemoveBelow(item);
  if (pending_->IsEmpty()) pending_.reset();
}

bool ExchangeCommands::RunTransfer(ItemSet& set, const ItemHandle& target) {
  if (!target) return false;
  ItemHandle keep = target;
  OperationDialog dialog(window_, &document_->RegularFont(), "Transferring", "");
  OperationCancelRequested = 0;
  // The transfer's own operation scope ends the dialog.
  const bool done =
      dialog.RunModal([&set, &keep](LinkOperationDialog* d) { keep->ReceivePackage(d, set); }) == kOperationOk;
  keep->SaveChanges();
  if (done) keep->Notify(ItemEvent::kTransferEnded);
  return done;
}

void ExchangeCommands::RenameItem(const ItemHandle& item) {
  if (!item) return;
  ItemHandle keep = item;
  NameDialog dialog(window_, QStringLiteral("Rename"), QStringLiteral("Enter new name here:"), item->GetDisplayName(),
                    item->GetMaxNameLength(), [&keep](const std::string& name) { return ExchangeCheckNewName(*keep, name); });
  // The item leaving the tree ends the dialog.
  FunctionListener removed(item.get(), ItemEvent::kRemoved, [&dialog, &keep](const ItemHandle& gone) {
    if (gone == keep) dialog.reject();
  });
  if (dialog.exec() != QDialog::Accepted) return;
  const std::string name = dialog.Name();
  if (name == item->GetDisplayName()) return;
  if (!ExchangeRenameByKind(*item, name)) return;
  item->Notify(ItemEvent::kChanged);
  if (ExchangeItem* parent = item->Parent()) parent->Notify(ItemEvent::kChildrenChanged);
}

void ExchangeCommands::NewFolder(const ItemHandle& parent) {
  if (!parent || !parent->CanCreateFolder()) return;
  ItemHandle keep = parent;
  DataStore* store = parent->GetStore();
  const std::string suggested = store ? store->DefaultFolderName() : std::string("New Folder");
  NameDialog dialog(window_, QStringLiteral("Create New Folder"), QStringLiteral("New Folder"), suggested,
                    parent->GetMaxFolderNameLength(), [this, &keep](const std::string& name) {
                      DataStore* s = keep->GetStore();
                      if (!name.empty() && s && s->IsValidName(name)) return true;
                      QMessageBox::warning(window_, QStringLiteral("Create New Folder"),
                                           QStringLiteral("Invalid folder name"));
                      return false;
                    });
  if (dialog.exec() != QDialog::Accepted) return;
  ItemHandle folder = ExchangeCreateFolderItem(nullptr, *parent, dialog.Name() + parent->GetFolderNameSuffix());
  if (!folder) {
    ShowFolderLimitError(window_, &document_->RegularFont());
    return;
  }
  parent->SaveChanges();
  parent->Notify(ItemEvent::kChildrenChanged);
}

void ExchangeCommands::Execute(int id) {
  if (!Update(id) || !HasWork(id)) return;
  switch (id) {
    case kCut:
      NewTransferSet(TransferMode::Move);
      break;
    case kCopy:
      NewTransferSet(TransferMode::Copy);
      break;
    case kPaste:
      if (pending_) {
        // The set stays pending; a moved item leaving its place takes itself out of it.
        RunTransfer(*pending_, FocusedItem());
      }
      break;
    case kNewFolder:
      NewFolder(FocusedItem());
      break;
    case kRename:
      for (const ItemHandle& item : DesignatedItems()) {
        if (item && ExchangeCanRenameItem(*item)) RenameItem(item);
      }
      break;
    case kProperties:
    case kLocate:
      for (const ItemHandle& item : DesignatedItems()) {
        const std::string path = item ? item->GetPath() : std::string();
        if (path.empty() || path.front() != '/') continue;
        if (id == kProperties) {
          ExchangeShowProperties(path);
        } else {
          ExchangeLocateItem(path);
        }
      }
      break;
    default:
      break;
  }
}

ContextSelection::ContextSelection(ExchangeCommands* commands, FixedSelection selection)
    : commands_(commands), selection_(std::move(selection)) {
  if (commands_) commands_->SetContextSource(&selection_);
}

ContextSelection::~ContextSelection() {
  if (commands_) commands_->Withdraw(&selection_);
}
