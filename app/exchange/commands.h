// The document's commands as the window runs them: their update rules and actions over the
// document's selection, pending set and transfers, and the items' context menus.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/model/item_handle.h"
#include "app/model/item_actions.h"
#include "app/model/item_set.h"

class BackupCommands;
class BackupPrompts;
class HomeFolderWatch;
class QMenu;
class QWidget;
class SelectionSource;
class TLExchangeDocument;

// Command ids.
namespace Command {
inline constexpr int kToggleHandhelds = 251;
inline constexpr int kInstallAddIn = 146;
inline constexpr int kNewFolder = 32772;
inline constexpr int kDelete = 32773;
inline constexpr int kDisconnect = 32775;
inline constexpr int kDeleteItem = 32863;
inline constexpr int kBackupPlace = 32872;
inline constexpr int kRestorePlace = 32873;
inline constexpr int kBrowseBackups = 32876;
inline constexpr int kProperties = 32880;
inline constexpr int kLocate = 32881;
inline constexpr int kOpen = 32882;
inline constexpr int kRename = 32897;
inline constexpr int kAddVirtual = 33028;
inline constexpr int kStartAssistant = 33035;
inline constexpr int kClearContents = 33036;
inline constexpr int kImportItem = 33040;
inline constexpr int kResetAll = 33044;
inline constexpr int kInstallAddInItem = 33054;
inline constexpr int kBackup = 33060;
inline constexpr int kRestore = 33061;
inline constexpr int kStartAutoBackup = 33063;
inline constexpr int kChangeHome = 33071;
inline constexpr int kImport = 33089;
inline constexpr int kRestoreToTallyboxes = 33090;
inline constexpr int kImportToTallyboxes = 33092;
inline constexpr int kInstallToTallyboxes = 33093;
inline constexpr int kPasteToTallyboxes = 33094;
inline constexpr int kInstallTo = 33101;
inline constexpr int kImportTo = 33102;
inline constexpr int kActivateDocument = 33084;
inline constexpr int kDeleteImageFiles = 32901;
inline constexpr int kSave = 57603;
inline constexpr int kCopy = 57634;
inline constexpr int kCut = 57635;
inline constexpr int kPaste = 57637;
inline constexpr int kSelectAll = 57642;
inline constexpr int kSetActiveImage = 61216;
}  // namespace Command

// What a view offers the commands: the designated items, the single item they focus on, and
// the container they lie in.
class ViewSelection {
 public:
  virtual ~ViewSelection() = default;
  virtual std::vector<ItemHandle> Items() const = 0;
  virtual ItemHandle Item() const = 0;
  virtual ItemHandle Container() const = 0;
};

// A selection fixed when made: a tree's one item, a list's copy for its context menu.
class FixedSelection : public ViewSelection {
 public:
  FixedSelection() = default;
  FixedSelection(std::vector<ItemHandle> items, ItemHandle item, ItemHandle container)
      : items_(std::move(items)), item_(std::move(item)), container_(std::move(container)) {}
  std::vector<ItemHandle> Items() const override { return items_; }
  ItemHandle Item() const override { return item_; }
  ItemHandle Container() const override { return container_; }
  void Set(std::vector<ItemHandle> items, ItemHandle item, ItemHandle container) {
    items_ = std::move(items);
    item_ = std::move(item);
    container_ = std::move(container);
  }

 private:
  std::vector<ItemHandle> items_;
  ItemHandle item_;
  ItemHandle container_;
};

// One entry of a context menu; id 0 is a separator.
struct MenuEntry {
  int id;
  const char* text;
};
// The entries of a context menu resource, empty for an unknown one.
std::vector<MenuEntry> ContextMenuEntries(int menu);
// A tree drops a handheld or Assistant folder's leading Open and its separator.
void TrimTreeMenu(int kind, std::vector<MenuEntry>& entries);
// A list's background menu (for its container) loses Open, Set as Active Image, Copy, Delete,
// its first entry and Rename, and doubled and trailing separators.
void TrimBackgroundMenu(std::vector<MenuEntry>& entries);

// The commands act through the document: a view's selection becomes the document's active
// (or context) selection source, Cut and Copy fill the document's pending set and every paste,
// backup, restore and import is the document's transfer inside the operation dialog.
class ExchangeCommands : public QObject {
 public:
  ExchangeCommands(TLExchangeDocument* document, QWidget* window);
  ~ExchangeCommands() override;

  // The view that last had the focus; a view that goes withdraws itself.
  void SetActiveSource(const ViewSelection* source);
  void Withdraw(const ViewSelection* source);
  // While a context menu is open its selection is the one the commands act on.
  void SetContextSource(const ViewSelection* source);

  std::vector<ItemHandle> DesignatedItems() const;
  ItemHandle FocusedItem() const;
  // The focused item, or the connected handheld that holds it.
  ItemHandle TargetPlace() const;

  // The update rule: whether the command is enabled; text gets the entry's text when the rule
  // names it ("Backup "Tallybox1"").
  bool Update(int id, std::optional<QString>* text = nullptr) const;
  // Whether the window does the command's work; commands without it show disabled.
  static bool HasWork(int id);
  void Execute(int id);

  // The document's pending set of Cut and Copy.
  ItemSet* Pending() const;
  // The views tell of a changed selection; the window refreshes its actions.
  void SelectionChanged() {
    if (onChanged) onChanged();
  }
  std::function<void()> onChanged;
  // The document's transfer of set into target under the operation dialog; true when it
  // succeeded.
  bool RunTransfer(ItemSet& set, const ItemHandle& target);

  // The home folder's watch, told of Change Home Folder (none: the change is the model's alone).
  void SetHomeWatch(HomeFolderWatch* watch) { homeWatch_ = watch; }
  // The questions of a restore; the dialogs over the window unless replaced (not owned; null
  // restores the dialogs).
  void SetBackupPrompts(BackupPrompts* prompts);
  BackupCommands& Backups() { return *backups_; }

  // Work that the tests watch.
  void RenameItem(const ItemHandle& item);
  ItemHandle NewFolder(const ItemHandle& parent);

 private:
  class ViewSource;
  SelectionSource* SourceOf(const ViewSelection* view);
  void NewTransferSet(TransferMode mode);
  void Disconnect();
  void Restore();
  void ClearAssistantFolder();
  bool SomeDesignated(bool (*test)(ExchangeItem&)) const;

  TLExchangeDocument* document_;
  QWidget* window_;
  std::vector<std::unique_ptr<ViewSource>> sources_;
  std::unique_ptr<BackupPrompts> windowPrompts_;
  std::unique_ptr<BackupCommands> backups_;
  HomeFolderWatch* homeWatch_ = nullptr;
};

// While it lives, a context menu's selection is the one the commands act on.
class ContextSelection {
 public:
  ContextSelection(ExchangeCommands* commands, FixedSelection selection);
  ~ContextSelection();
  ContextSelection(const ContextSelection&) = delete;
  ContextSelection& operator=(const ContextSelection&) = delete;

 private:
  ExchangeCommands* commands_;
  FixedSelection selection_;
};

// Shows a file or folder in the file manager (selected in its folder), or its properties;
// without the file manager's service the folder that holds it opens.
void ExchangeLocateItem(const std::string& path);
void ExchangeShowProperties(const std::string& path);
