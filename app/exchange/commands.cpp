// The document's commands: update rules, actions, the pending set and the context menus.
#include "app/exchange/commands.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <map>

#include "app/exchange/about_dialog.h"
#include "app/exchange/exchange_dialogs.h"
#include "app/exchange/file_choosers.h"
#include "app/exchange/glyph_text.h"
#include "app/exchange/home_backup_dialogs.h"
#include "app/exchange/item_command_dialogs.h"
#include "app/exchange/place_views.h"
#include "app/exchange/wait_dialogs.h"
#include "app/model/assistant_commands.h"
#include "app/model/backups.h"
#include "app/model/conflicts.h"
#include "app/model/exchange_document.h"
#include "app/model/exchange_item.h"
#include "app/model/item_commands.h"
#include "app/model/item_rename.h"
#include "app/model/transfers.h"
#include "link/data_source.h"

namespace {

using namespace Command;

// Decides which commands are available, carries them out, and supplies the entries of the context
// menus. A view registers its selection through SetActiveSource or SetContextSource; the document
// then answers which items are designated, which one is focused and which place is the target.
// Update reads those answers to enable and label a command, and Execute asks Update again before
// it acts. Cut and copy fill a pending set owned by the document, which paste later transfers.
// Sources hold plain pointers to views, so a view has to be withdrawn before it is destroyed.
constexpr MenuEntry kSeparator{0, ""};

// Built once, on the first call, by the lambda below and shared from then on. Callers that want to
// edit a menu need a copy, which ContextMenuEntries gives them.
const std::map<int, std::vector<MenuEntry>>& ContextMenus() {
  static const std::map<int, std::vector<MenuEntry>> menus = [] {
    const MenuEntry open{kOpen, "&Open"}, copy{kCopy, "&Copy"}, paste{kPaste, "&Paste"},
        del{kDeleteItem, "&Delete"}, rename{kRename, "&Rename"}, import{kImportItem, "&Import..."},
        pasteRo{kPaste, "&Paste (read-only)"}, delRo{kDeleteItem, "&Delete (read-only)"},
        newFolder{kNewFolder, "&New Folder..."}, addVirtual{kAddVirtual, "Add &Virtual Tallybox"};
    std::map<int, std::vector<MenuEntry>> m;
    m[197] = {open, kSeparator, copy, paste, del, rename, import, kSeparator,
              {kLocate, "&Locate on My Computer"}, {kProperties, "Proper&ties"}};
    // The read-only entries differ from the plain ones in their label alone. They carry the same
    // ids, so Update and Execute treat both alike.
    m[203] = {open, kSeparator, copy, pasteRo, delRo, rename, {kImportItem, "&Import... (read-only)"}, kSeparator,
              {kLocate, "&Locate on My Computer"}, {kProperties, "Proper&ties"}};
    m[198] = {open, kSeparator, copy, paste, del, rename};
    m[204] = {open, kSeparator, copy, pasteRo, delRo, rename};
    m[199] = {copy, del, rename};
    m[220] = {copy, delRo, rename};
    // Backup and restore use the ...Place ids here, which Update tests against the focused item.
    // Menu 247 below uses kRestore, which is tested against the target place.
    m[202] = {open, kSeparator, {kDisconnect, "&Disconnect"}, {kBackupPlace, "&Backup"},
              {kRestorePlace, "&Restore to..."}, {kInstallAddInItem, "Install &Add-in..."}, import, kSeparator,
              copy, paste, {kRename, "Re&name"}, {kResetAll, "Re&set All"}};
    m[217] = {open};
    m[261] = {open};
    m[218] = {open, kSeparator, paste};
    m[242] = {open, kSeparator, {kNewFolder, "New &Folder..."}, copy, paste};
    // "Convert" is the import command under another label: the id is kImportItem, so it is enabled
    // and run exactly as Import is.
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

// A null item is of no kind, so callers can pass a handle without testing it, and may use the item
// once this has answered true.
bool IsKind(const ItemHandle& item, ExchangeItemKind kind) {
  return item && item->GetKind() == static_cast<int>(kind);
}

// Dereferences the item, so it must not be null; Update's name helper checks that first.
QString Named(const char* pattern, const ItemHandle& item) {
  return QString::fromLatin1(pattern).arg(HandheldToQString(item->GetDisplayName()));
}

// Calls the file manager's service; false when the session has none.
bool CallFileManager(const char* method, const std::string& path) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  const QString service = QStringLiteral("org.freedesktop.FileManager1");
  // This asks whether the service is running now. One that is merely installed and could be
  // started on demand counts as absent, and the callers then open the folder instead.
  if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(service)) return false;
  QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/FileManager1"), service,
                                                     QString::fromLatin1(method));
  call << QStringList{QUrl::fromLocalFile(QString::fromStdString(path)).toString()} << QString();
  // True means the message was handed to the bus. No reply is awaited, so an error inside the file
  // manager goes unnoticed here.
  return bus.send(call);
}

// Opens the parent, even if path is itself a folder: "/home/u/docs" opens "/home/u". It goes
// through OpenDesktopUrl, so an opener set with SetUrlOpener applies here too.
void OpenContainingFolder(const std::string& path) {
  const QString folder = QFileInfo(QString::fromStdString(path)).absolutePath();
  if (!OpenDesktopUrl(QUrl::fromLocalFile(folder))) {
    ExchangeShowError("Error", "Unable to open " + folder.toStdString() + ": no file manager could be started", false);
  }
}

}  // namespace

// Returns a copy, which the two trimming functions can change without touching the shared table.
// An unknown menu number gives an empty list.
std::vector<MenuEntry> ContextMenuEntries(int menu) {
  const auto& menus = ContextMenus();
  auto found = menus.find(menu);
  return found == menus.end() ? std::vector<MenuEntry>{} : found->second;
}

// For the two folder kinds, drops the leading Open together with the separator after it. Open,
// separator, Copy, Paste becomes Copy, Paste. The second entry is not inspected: in the table
// above, a menu that starts with Open and has more entries has a separator there.
void TrimTreeMenu(int kind, std::vector<MenuEntry>& entries) {
  const bool folder = kind == static_cast<int>(ExchangeItemKind::HandheldFolder) ||
                      kind == static_cast<int>(ExchangeItemKind::AssistantFolder);
  if (folder && !entries.empty() && entries.front().id == kOpen) {
    // The minimum guards a menu that consists of Open alone, where erasing two entries would run
    // past the end.
    entries.erase(entries.begin(), entries.begin() + std::min<size_t>(2, entries.size()));
  }
}

// Turns an item's menu into one for the empty background by removing the entries that need a
// selected item, then tidying the separators left behind. Menu 197 ends as Paste, Import,
// separator, Locate, Properties.
void TrimBackgroundMenu(std::vector<MenuEntry>& entries) {
  auto removeId = [&entries](int id) {
    std::erase_if(entries, [id](const MenuEntry& e) { return e.id == id; });
  };
  for (int id : {kOpen, kSetActiveImage, kCopy, kDeleteItem}) removeId(id);
  // In a menu that began with Open and a separator, that separator now leads, and this removes it.
  // It has to come after the removals above, which bring the separator to the front.
  if (!entries.empty()) entries.erase(entries.begin());
  removeId(kRename);
  if (!entries.empty() && entries.back().id == 0) entries.pop_back();
  // Reduces each run of separators to one. The index stays put after an erase, because the next
  // entry has moved into the same position and must be compared as well.
  for (size_t i = 1; i < entries.size();) {
    if (entries[i].id == 0 && entries[i - 1].id == 0) {
      entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  // Needed a second time: if a menu ended in two separators, the first removal took one of them
  // and the other is still last.
  if (!entries.empty() && entries.back().id == 0) entries.pop_back();
}

// The fallback shows the folder without selecting the file. This overload takes a path, while
// Execute calls the one that takes an item.
void ExchangeLocateItem(const std::string& path) {
  if (!CallFileManager("ShowItems", path)) OpenContainingFolder(path);
}

void ExchangeShowProperties(const std::string& path) {
  if (!CallFileManager("ShowItemProperties", path)) OpenContainingFolder(path);
}

// ---- the commands

// A view's selection as the document's selection source.
class ExchangeCommands::ViewSource : public SelectionSource {
 public:
  // The view is borrowed, not owned. Its address also serves as the key by which SourceOf and
  // Withdraw find this source.
  explicit ViewSource(const ViewSelection* view) : view_(view) {}
  const ViewSelection* View() const { return view_; }
  int Enumerate(ItemVisitor& visitor) override { return Visit(visitor); }
  // The view answers a copy of its items: the visitor may change the selection.
  int Apply(ItemVisitor& visitor) override { return Visit(visitor); }
  ItemHandle Container() override { return view_->Container(); }
  ItemHandle Item() override { return view_->Item(); }

 private:
  // Skips null handles, so visitors may use what they receive without a test. The result is
  // whatever the visitor left in its own field.
  int Visit(ItemVisitor& visitor) {
    for (const ItemHandle& item : view_->Items()) {
      if (item) visitor.Visit(item);
    }
    return visitor.result;
  }
  const ViewSelection* view_;
};

namespace {

// Collects the designated items.
class CollectingVisitor : public ItemVisitor {
 public:
  void Visit(ItemHandle item) override { items.push_back(std::move(item)); }
  std::vector<ItemHandle> items;
};

}  // namespace

// The window becomes the QObject parent and so deletes this object with itself. The document is
// borrowed and has to outlive it, since the destructor still calls it.
ExchangeCommands::ExchangeCommands(TLExchangeDocument* document, QWidget* window)
    : QObject(window), document_(document), window_(window) {
  // Creates backups_ with the window's own prompts, so that the backup commands can dereference it
  // from the start.
  SetBackupPrompts(nullptr);
}

// The document is told to forget each source before the vector destroys them; otherwise it could
// be left pointing at freed sources.
ExchangeCommands::~ExchangeCommands() {
  for (const auto& source : sources_) {
    document_->ClearContextSource(source.get());
    document_->ClearActiveSource(source.get());
  }
}

// Gives one source per view and creates it on first use, so registering the same view twice hands
// the document the same pointer. The sources sit behind unique_ptr because their addresses must
// not change when the vector grows.
SelectionSource* ExchangeCommands::SourceOf(const ViewSelection* view) {
  for (const auto& source : sources_) {
    if (source->View() == view) return source.get();
  }
  sources_.push_back(std::make_unique<ViewSource>(view));
  return sources_.back().get();
}

// Null clears the active source. SelectionChanged follows in both cases; SetContextSource below
// does not raise it.
void ExchangeCommands::SetActiveSource(const ViewSelection* source) {
  document_->SetActiveSource(source ? SourceOf(source) : nullptr);
  SelectionChanged();
}

void ExchangeCommands::SetContextSource(const ViewSelection* source) {
  document_->SetContextSource(source ? SourceOf(source) : nullptr);
}

// To be called before a view goes away. A view that was never registered is ignored, so an extra
// call does no harm.
void ExchangeCommands::Withdraw(const ViewSelection* view) {
  auto found = std::find_if(sources_.begin(), sources_.end(), [view](const auto& s) { return s->View() == view; });
  if (found == sources_.end()) return;
  document_->ClearContextSource(found->get());
  document_->ClearActiveSource(found->get());
  // Comes last, because the document must have dropped the pointer before the source is freed.
  sources_.erase(found);
}

// Null selects prompts on the window, which are created once and then kept for reuse. Prompts
// passed in stay the caller's property. The backup commands are built anew because they receive
// their prompts at construction.
void ExchangeCommands::SetBackupPrompts(BackupPrompts* prompts) {
  if (!prompts) {
    if (!windowPrompts_) windowPrompts_ = std::make_unique<QtBackupPrompts>(window_);
    prompts = windowPrompts_.get();
  }
  backups_ = std::make_unique<BackupCommands>(*document_, *prompts);
}

// Gives a list that stands apart from the live selection, so callers can rename or delete while
// looping over it. Without a current source it is empty.
std::vector<ItemHandle> ExchangeCommands::DesignatedItems() const {
  SelectionSource* source = document_->CurrentSource();
  if (!source) return {};
  CollectingVisitor visitor;
  source->Apply(visitor);
  // The explicit move is needed: a member of a local variable is not moved automatically on return
  // and would be copied.
  return std::move(visitor.items);
}

ItemHandle ExchangeCommands::FocusedItem() const { return document_->FocusedItem(); }

ItemHandle ExchangeCommands::TargetPlace() const { return document_->TargetPlace(); }

ItemSet* ExchangeCommands::Pending() const { return document_->PendingSet(); }

// One fitting item is enough. With three items selected of which one can be copied, Copy is
// enabled, and NewTransferSet then leaves out the other two. The test is a plain function pointer,
// so it takes lambdas without captures.
bool ExchangeCommands::SomeDesignated(bool (*test)(ExchangeItem&)) const {
  const std::vector<ItemHandle> items = DesignatedItems();
  return std::any_of(items.begin(), items.end(), [test](const ItemHandle& item) { return item && test(*item); });
}

// Execute drops these ids before its switch, whatever Update says about them.
bool ExchangeCommands::HasWork(int id) {
  switch (id) {
    // Accelerators the document gives no work.
    case 57600: case 57601: case 57643: case 32856:
      return false;
    default:
      return true;
  }
}

// Answers whether the command is available and, for commands whose label names an item, writes the
// label to text. The label is written even if the answer is false, and left alone when text or the
// item is null. Some commands look at the focused item and others at the target place; Execute's
// cases have to be read alongside.
bool ExchangeCommands::Update(int id, std::optional<QString>* text) const {
  const ItemHandle focused = FocusedItem();
  const ItemHandle place = TargetPlace();
  ItemSet* pending = Pending();
  auto connectedHandheld = [](const ItemHandle& item) {
    // IsKind comes first because it also rejects null, which makes the call after it valid.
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
      // Offered wherever a set waits: where it cannot go, Paste says why.
      return pending && !pending->IsEmpty() && focused;
    case kNewFolder:
      return focused && focused->CanCreateFolder();
    case kDelete:
    case kDeleteItem:
      return SomeDesignated([](ExchangeItem& i) { return i.CanDelete(); });
    case kRename:
      // Looks at the focused item alone, whereas Execute goes through the designated items and
      // tests each one itself.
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
      // Only kImport gets a label with the item's name. kImportItem belongs to the context menus,
      // which bring their own text.
      if (id == kImport) name("Import to \"%1\"...", focused);
      return enabled;
    }
    case kInstallAddInItem:
    case kInstallAddIn: {
      // A connected handheld needs system version 3 or later; the assistant folder has no such
      // condition.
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
      // Both commands depend on the assistant folder and not on the selection: it has to exist and
      // be deletable.
      ItemHandle assistant = document_->AssistantFolder();
      return assistant && assistant->CanDelete();
    }
    case kPasteToTallyboxes: {
      ItemHandle assistant = document_->AssistantFolder();
      return pending && assistant && ExchangeCanDropOrPaste(*pending, assistant);
    }
    case kInstallTo:
      // The kind and the permission to copy must hold for the same item. An add-in that cannot be
      // copied next to a copyable file of another kind does not enable the command.
      return SomeDesignated([](ExchangeItem& i) {
        const int kind = i.GetKind();
        return (kind == static_cast<int>(ExchangeItemKind::AddinApplicationFile) ||
                kind == static_cast<int>(ExchangeItemKind::AddinLanguageFile)) &&
               i.CanCopy();
      });
    case kSetActiveImage:
      return focused && ExchangeCanSetActiveImage(focused);
    case kDeleteImageFiles:
      return SomeDesignated([](ExchangeItem& i) {
        return i.GetKind() == static_cast<int>(ExchangeItemKind::VirtualTallybox) ||
               i.GetKind() == static_cast<int>(ExchangeItemKind::Image);
      });
    default:
      // Ids without a case are available at all times, kLocate and kProperties among them; Execute
      // filters the items of those two itself.
      return true;
  }
}

// Starts a new pending set from the designated items, keeping those that the mode permits. With
// five items selected of which two can be moved, a cut makes a set of two and marks those two. If
// nothing qualifies the set is empty, and Update then refuses Paste.
void ExchangeCommands::NewTransferSet(TransferMode mode) {
  // The old set goes first: a cut set takes its marks away with it.
  document_->DeletePendingSet();
  const std::vector<ItemHandle> items = DesignatedItems();
  ItemSet* set = document_->NewTransferSet();
  set->SetMode(mode);
  for (const ItemHandle& item : items) {
    if (mode == TransferMode::Move ? item->CanMove() : item->CanCopy()) {
      set->Add(item);
      if (mode == TransferMode::Move) item->Notify(ItemEvent::kCutMark);
    }
  }
}

bool ExchangeCommands::RunTransfer(ItemSet& set, const ItemHandle& target) {
  return document_->RunTransfer(set, target);
}

// Asks for a name, renames the item and tells its listeners. Cancelling, leaving the name
// unchanged or a failed rename ends it without any notice being sent.
void ExchangeCommands::RenameItem(const ItemHandle& item) {
  if (!item) return;
  // A handle of this method's own, so that the two lambdas below do not depend on the caller's
  // reference while the dialog is open.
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
  // The parent is told too, since a new name can matter to whoever shows its list of children. An
  // item without a parent skips this.
  if (ExchangeItem* parent = item->Parent()) parent->Notify(ItemEvent::kChildrenChanged);
}

ItemHandle ExchangeCommands::NewFolder(const ItemHandle& parent) { return RunNewFolder(window_, parent); }

// Chooses between the place and the designated items by comparing the source's container with its
// item; when the two are equal, nothing inside the container is selected.
void ExchangeCommands::Disconnect() {
  SelectionSource* source = document_->CurrentSource();
  if (!source) return;
  // A list with nothing selected means its container: the handheld that holds it goes.
  if (source->Container() == source->Item()) {
    if (const ItemHandle place = TargetPlace()) place->Disconnect();
    return;
  }
  ExchangeDisconnectItems(DesignatedItems());
}

// Serves both kRestorePlace and kRestore, and works on the target place in either case. A place
// that is neither a connected handheld nor the assistant folder is left alone.
void ExchangeCommands::Restore() {
  const ItemHandle place = TargetPlace();
  if (IsKind(place, ExchangeItemKind::ConnectedTallybox)) {
    backups_->RestoreInto(place, true);
  } else if (IsKind(place, ExchangeItemKind::AssistantFolder)) {
    backups_->RestoreInto(place, false);
  }
}

// Checks the folder again for itself, then deletes first and notifies second, so that listeners
// see the state after the deletion.
void ExchangeCommands::ClearAssistantFolder() {
  const ItemHandle folder = document_->AssistantFolder();
  if (!folder || !folder->CanDelete()) return;
  folder->Delete();
  folder->Notify(ItemEvent::kChildrenChanged);
}

// Update is asked again, without a label, so that a command arriving by shortcut cannot run while
// it is disabled. The cases rely on this: once past it, Paste has a focused item, and Rename has
// one that can be renamed.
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
      // The set stays pending; a moved item leaving its place takes itself out of it.
      if (ItemSet* pending = Pending()) {
        // An empty refusal text means the paste may go ahead; otherwise the text is the reason
        // shown to the user.
        const std::string refused = ExchangePasteRefusal(*pending, FocusedItem());
        if (refused.empty()) {
          RunTransfer(*pending, FocusedItem());
        } else {
          ExchangeShowError("Error", refused, false);
        }
      }
      break;
    case kNewFolder:
      NewFolder(FocusedItem());
      break;
    case kDelete:
    case kDeleteItem: {
      SelectionSource* source = document_->CurrentSource();
      RunDelete(window_, DesignatedItems(), source ? source->Container() : ItemHandle());
      break;
    }
    case kRename:
      // Each item that can be renamed gets its own dialog, one after another. Cancelling one goes
      // on to the next. The loop runs over a copy, so changes to the selection caused by a rename
      // do not disturb it.
      for (const ItemHandle& item : DesignatedItems()) {
        if (ExchangeCanRenameItem(*item)) RenameItem(item);
      }
      break;
    case kDisconnect:
      Disconnect();
      break;
    case kProperties:
    case kLocate:
      // Through the prompts, for the items that are files of the computer.
      for (const ItemHandle& item : DesignatedItems()) {
        const std::string path = item->GetPath();
        // Keeps only absolute paths of this computer: "/home/u/a.txt" passes, while an empty path
        // or one starting with another character is skipped. The empty test must come first, as
        // front() needs at least one character.
        if (path.empty() || path.front() != '/') continue;
        if (id == kProperties) {
          ExchangeShowProperties(*item);
        } else {
          ExchangeLocateItem(*item);
        }
      }
      break;
    case kDeleteImageFiles:
      ExchangeDeleteImageFiles(DesignatedItems());
      break;
    case kAddVirtual:
      ExchangeNewVirtualTallybox(FocusedItem());
      break;
    case kActivateDocument:
      RunActivateDocument(window_, *document_);
      break;
    case kSetActiveImage:
      document_->SetActiveImage(FocusedItem());
      break;
    case kResetAll:
      // The focused handheld only, even with several selected.
      RunResetAll(window_, FocusedItem());
      break;
    case kImportItem:
    case kImport:
      RunImport(window_, *document_, FocusedItem());
      break;
    case kInstallAddInItem:
    case kInstallAddIn:
      RunInstallAddin(window_, *document_, TargetPlace());
      break;
    case kBackupPlace:
    case kBackup:
      backups_->BackupItem(TargetPlace());
      break;
    case kRestorePlace:
    case kRestore:
      Restore();
      break;
    case kStartAutoBackup:
      RunAutoBackup(window_, *document_, *backups_);
      break;
    case kBrowseBackups:
      BrowseBackups(*backups_);
      break;
    case kStartAssistant:
      document_->RunAssistant();
      break;
    case kClearContents:
      ClearAssistantFolder();
      break;
    case kImportToTallyboxes:
      RunImportToTallyboxes(window_, *document_);
      break;
    case kInstallToTallyboxes:
      RunInstallAddinToTallyboxes(window_, *document_);
      break;
    case kRestoreToTallyboxes:
      ExchangeRestoreToTallyboxes(*document_, *backups_, ExchangeSavedAssistantFolder());
      break;
    case kPasteToTallyboxes:
      ExchangePasteToTallyboxes(*document_);
      break;
    case kInstallTo:
    case kImportTo:
      // One call serves both commands; the flag is true for installing and false for importing.
      ExchangeSendToTallyboxes(*document_, DesignatedItems(), id == kInstallTo);
      break;
    case kChangeHome:
      RunChangeHomeFolder(window_, *document_, homeWatch_);
      break;
    case kCommandManual:
    case kCommandLicense:
    case kCommandAbout:
      RunHelpCommand(window_, id);
      break;
    // Ids without a case do nothing here, kOpen among them.
    default:
      break;
  }
}

// Makes a fixed selection the context source for as long as this object lives. The address of the
// member is registered, so the object must stay in place until it is destroyed. Null commands are
// allowed and register nothing.
ContextSelection::ContextSelection(ExchangeCommands* commands, FixedSelection selection)
    : commands_(commands), selection_(std::move(selection)) {
  if (commands_) commands_->SetContextSource(&selection_);
}

// Withdraws while selection_ still exists, since members are destroyed after this body. The
// commands object therefore has to outlive this one.
ContextSelection::~ContextSelection() {
  if (commands_) commands_->Withdraw(&selection_);
}
