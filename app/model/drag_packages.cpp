// Dragged sets by id, drop effects and menus, dropped files, and items rendered as files.
#include "app/model/drag_packages.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QUrl>
#include <map>

#include "app/model/exchange_document.h"
#include "app/model/exchange_item.h"
#include "app/model/item_kinds.h"
#include "app/model/settings.h"
#include "platform/wildcard.h"

namespace {

// First of the three words in a package. ExchangePackageData writes it and ExchangePackageSet
// compares it, so both ends change together.
constexpr const char* kPackageTag = "tlx-item-package";
// Handheld folders hold entries, not folders; the bound only guards odd item trees.
constexpr int kMaxFolderDepth = 8;

// The map borrows its sets and deletes none, so a set must be unregistered before it is destroyed.
// There is no lock: the calls have to come from one thread.
std::map<uint64_t, ItemSet*>& DraggedSets() {
  static std::map<uint64_t, ItemSet*> sets;
  return sets;
}

bool IsKind(ExchangeItem& item, ExchangeItemKind kind) { return item.GetKind() == static_cast<int>(kind); }

bool IsFileKind(ExchangeItem& item) {
  return IsKind(item, ExchangeItemKind::VirtualTallybox) || IsKind(item, ExchangeItemKind::Image) ||
         IsKind(item, ExchangeItemKind::ExportedData) || IsKind(item, ExchangeItemKind::AddinApplicationFile) ||
         IsKind(item, ExchangeItemKind::AddinLanguageFile);
}

// Wider than IsFileKind: handheld folders and entries have no host file yet, but Render can export
// one for them.
bool OffersFile(ExchangeItem& item) {
  return IsFileKind(item) || IsKind(item, ExchangeItemKind::HandheldFolder) ||
         IsKind(item, ExchangeItemKind::HandheldEntry);
}

// stat follows symbolic links, so a link to a regular file passes, while folders and broken links
// do not.
bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// lstat looks at the link itself, so a symbolic link whose target is gone still counts as present.
bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

// The paths of the existing local files of data that can be dropped, in order.
std::vector<std::string> DroppedFiles(const QMimeData* data) {
  std::vector<std::string> paths;
  if (!data || !data->hasUrls()) return paths;
  const QList<QUrl> urls = data->urls();
  // The bound counts URLs looked at, not files accepted: of 5000 URLs the last 904 are passed over
  // even if none of the first 4096 could be dropped.
  const qsizetype count = std::min<qsizetype>(urls.size(), kMaxDroppedFiles);
  for (qsizetype i = 0; i < count; ++i) {
    const QUrl& url = urls[i];
    if (!url.isLocalFile()) continue;
    const QString local = url.toLocalFile();
    // Bytes that are no UTF-8 arrive replaced: such a name names no file of ours.
    if (local.isEmpty() || local.contains(QChar::ReplacementCharacter)) continue;
    const std::string path = QFile::encodeName(local).toStdString();
    // For a path without a slash find_last_of answers npos, and adding 1 wraps to 0, so the whole
    // path is taken as the name.
    const std::string name = path.substr(path.find_last_of('/') + 1);
    // The name is matched first, so the file system is asked only about files with a fitting
    // extension.
    if (ExchangeIsDroppableFile(name) && IsRegularFile(path)) paths.push_back(path);
  }
  return paths;
}

// Collects the path of each item added under the export folder while entries are exported.
class ExportListener : public ItemListener {
 public:
  ExportListener(ExchangeItem* root, ExchangeItem* folder, std::vector<ItemHandle>* added)
      : ItemListener(root, ItemEvent::kAdded), folder_(folder), added_(added) {}
  void OnEvent(int, const ItemHandle& item) override {
    // Only direct children of the export folder count; additions elsewhere under the root are
    // ignored.
    if (item && item->Parent() == folder_) added_->push_back(item);
  }

 private:
  ExchangeItem* folder_;
  // Borrowed from the caller, as the folder is: both must outlive the listener.
  std::vector<ItemHandle>* added_;
};

}  // namespace

// ---- the package

uint64_t ExchangeRegisterDraggedSet(ItemSet* set) {
  static uint64_t next = 0;
  // The first id is 1, so 0 never names a set.
  const uint64_t id = ++next;  // never reused: a stale id names nothing
  DraggedSets()[id] = set;
  return id;
}

void ExchangeUnregisterDraggedSet(uint64_t id) { DraggedSets().erase(id); }

// Process 4321 dragging set 7 gives "tlx-item-package 4321 7", the form ExchangePackageSet splits
// at the spaces.
QByteArray ExchangePackageData(uint64_t id) {
  return QByteArray(kPackageTag) + ' ' + QByteArray::number(static_cast<qint64>(getpid())) + ' ' +
         QByteArray::number(static_cast<qulonglong>(id));
}

ItemSet* ExchangePackageSet(const QMimeData* data) {
  if (!data || !data->hasFormat(QString::fromLatin1(kItemPackageMimeType))) return nullptr;
  const QByteArray bytes = data->data(QString::fromLatin1(kItemPackageMimeType));
  // A genuine package always fits: a tag of 16 characters, two spaces and two numbers of at most
  // 20 characters each make 58.
  if (bytes.size() > 64) return nullptr;
  const QList<QByteArray> parts = bytes.split(' ');
  if (parts.size() != 3 || parts[0] != kPackageTag) return nullptr;
  bool pidOk = false;
  bool idOk = false;
  const qint64 pid = parts[1].toLongLong(&pidOk);
  const qulonglong id = parts[2].toULongLong(&idOk);
  // Ids count from 1 in each process, so another process's id 7 could match an unrelated set here;
  // the process id rules that out.
  if (!pidOk || !idOk || pid != static_cast<qint64>(getpid())) return nullptr;
  // Looked up with find, since operator[] would add a null entry for an unknown id.
  const auto found = DraggedSets().find(id);
  return found == DraggedSets().end() ? nullptr : found->second;
}

// ---- drop effects

Qt::DropAction ExchangeDropEffect(const ItemSet& set, const ItemHandle& target, Qt::KeyboardModifiers keys) {
  // Refusal by the target comes before the keys, so no modifier can force a drop there.
  if (target && !ExchangeCanDropOrPaste(set, target)) return Qt::IgnoreAction;
  const bool shift = keys & Qt::ShiftModifier;
  const bool control = keys & Qt::ControlModifier;
  // Must precede the test for Ctrl alone, which would also match here and turn the link into a
  // copy.
  if (shift && control) return Qt::LinkAction;
  if (control) return Qt::CopyAction;
  if (keys & Qt::AltModifier) {
    // Without a target nothing can say whether the items may move there: a copy is safe.
    return target && set.CanMoveAll() && set.CanMoveInto(target) ? Qt::MoveAction : Qt::CopyAction;
  }
  if (!target) return Qt::IgnoreAction;
  if (target->GetSource() != set.SourcePlace()) return Qt::CopyAction;
  return set.CanMoveAll() ? Qt::MoveAction : Qt::CopyAction;
}

TransferMode ExchangeModeOfEffect(Qt::DropAction effect) {
  switch (effect) {
    case Qt::CopyAction: return TransferMode::Copy;
    case Qt::MoveAction: return TransferMode::Move;
    case Qt::LinkAction: return TransferMode::Link;
    default: return TransferMode::None;
  }
}

std::vector<DropMenuEntry> ExchangeDropMenu(const ItemSet& set, const ItemHandle& target, Qt::DropAction effect,
                                            Qt::DropActions allowed) {
  std::vector<DropMenuEntry> menu;
  if ((allowed & Qt::MoveAction) && target && set.CanMoveInto(target)) {
    menu.push_back({2, "Move To Here", effect == Qt::MoveAction});
  }
  if (allowed & Qt::CopyAction) menu.push_back({1, "Copy To Here", effect == Qt::CopyAction});
  menu.push_back({-1, {}, false});
  // Becomes the default when the drag's effect is none. With a link effect no entry is marked, as
  // the menu has none for it.
  menu.push_back({0, "Cancel", effect == Qt::IgnoreAction});
  return menu;
}

Qt::DropAction ExchangeEffectOfMenuId(int id) {
  if (id == 1) return Qt::CopyAction;
  if (id == 2) return Qt::MoveAction;
  return Qt::IgnoreAction;
}

// ---- files from the file manager

bool ExchangeIsDroppableFile(const std::string& name) {
  return WildcardMatchList(name, "*.fls;*.mcs;*.vtb;*.xtb;*.tba;*.lng");
}

// Runs the same scan as ExchangeItemSetFromDroppedFiles, file checks included, so both agree on
// what can be dropped.
bool ExchangeAcceptsDroppedFiles(const QMimeData* data) { return !DroppedFiles(data).empty(); }

std::unique_ptr<ItemSet> ExchangeItemSetFromDroppedFiles(TLExchangeDocument& document, const QMimeData* data) {
  auto set = std::make_unique<ItemSet>();
  for (const std::string& path : DroppedFiles(data)) {
    // A path that yields no item is left out, so the set may hold fewer items than there were
    // files.
    if (ItemHandle item = document.FindItemForPath(path)) set->Add(item);
  }
  return set;
}

// ---- items to the file manager

bool ExchangeSetOffersFiles(const ItemSet& set) {
  // Folders are judged by kind, without being opened. An empty handheld folder therefore offers
  // files, and retrieveData answers with an empty value once rendering finds none.
  for (const ItemHandle& item : set.Items()) {
    if (item && OffersFile(*item)) return true;
  }
  return false;
}

std::string ExchangeExportFolder() {
  std::string folder = GetBaseFolder();
  if (folder.empty() || !AppendSubfolder(folder, "Exported")) return {};
  return folder;
}

// The set is held by reference and registered by address, so it must outlive this object.
ExchangeDragSource::ExchangeDragSource(TLExchangeDocument& document, ItemSet& set, std::string exportFolder)
    : document_(document), set_(set), exportFolder_(std::move(exportFolder)), id_(ExchangeRegisterDraggedSet(&set)) {}

// A drag destroyed without Finish still removes its exported files, but deletes none of the
// dragged items.
ExchangeDragSource::~ExchangeDragSource() {
  if (!finished_) RemoveExported();
  ExchangeUnregisterDraggedSet(id_);
}

QStringList ExchangeDragSource::formats() const {
  QStringList list{QString::fromLatin1(kItemPackageMimeType)};
  if (ExchangeSetOffersFiles(set_)) list.push_back(QString::fromLatin1(kUriListMimeType));
  return list;
}

// Answered from formats(), so asking whether files are offered never starts an export.
bool ExchangeDragSource::hasFormat(const QString& mimeType) const { return formats().contains(mimeType); }

QVariant ExchangeDragSource::retrieveData(const QString& mimeType, QMetaType) const {
  if (mimeType == QLatin1String(kItemPackageMimeType)) return ExchangePackageData(id_);
  if (mimeType != QLatin1String(kUriListMimeType) || !ExchangeSetOffersFiles(set_)) return {};
  Render();
  if (paths_.empty()) return {};
  QVariantList urls;
  for (const std::string& path : paths_) {
    urls.push_back(QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(path))));
  }
  return urls;
}

void ExchangeDragSource::Render() const {
  // Counts requests, not exports: three requests for the URL list leave 3 here, though the files
  // were rendered once.
  ++renderings_;
  if (rendered_) return;
  // Set before the work starts, so a request arriving during the export returns at once instead of
  // exporting again.
  rendered_ = true;
  std::vector<ItemHandle> files;
  std::vector<ItemHandle> entries;
  // Depth first in the set's order, a folder's entries in its children's order.
  std::vector<std::pair<ItemHandle, int>> pending;
  // Pushed in reverse because the stack is taken from the back. For a folder A holding a1 and a2,
  // followed by B, the order of visits is A, a1, a2, B.
  for (auto it = set_.Items().rbegin(); it != set_.Items().rend(); ++it) pending.emplace_back(*it, 0);
  while (!pending.empty()) {
    auto [item, depth] = std::move(pending.back());
    pending.pop_back();
    if (!item) continue;
    if (IsFileKind(*item)) {
      files.push_back(item);
    } else if (IsKind(*item, ExchangeItemKind::HandheldEntry)) {
      entries.push_back(item);
    } else if (IsKind(*item, ExchangeItemKind::HandheldFolder) && depth < kMaxFolderDepth) {
      if (item->NeedsPopulate()) item->Populate();
      const auto& children = item->Children();
      for (auto child = children.rbegin(); child != children.rend(); ++child) pending.emplace_back(*child, depth + 1);
    }
  }
  // The folder is made only when there are entries to export. If that fails, exportItem_ stays
  // empty: the entries are skipped and the plain files are still offered.
  if (!entries.empty() && !exportFolder_.empty() && (mkdir(exportFolder_.c_str(), 0777) == 0 || errno == EEXIST)) {
    packageRoot_ = ItemHandle(new PackageRootItem(&document_));
    exportItem_ = packageRoot_->CreateChild(exportFolder_);
  }
  if (exportItem_) {
    // Never listed: the folder's items are only those this drag exports, the only ones it removes.
    exportItem_->MarkChildrenRead();
    {
      // Lives only for the pastes, so exported_ gathers nothing added to the folder afterwards.
      ExportListener listener(packageRoot_.get(), exportItem_.get(), &exported_);
      for (const ItemHandle& entry : entries) exportItem_->PasteCopy(nullptr, entry);
    }
    for (const ItemHandle& item : exported_) paths_.push_back(item->GetPath());
  }
  // Plain files follow the exported ones, so paths_.front(), which Finish tests, is an exported
  // file whenever there is one.
  for (const ItemHandle& file : files) paths_.push_back(file->GetPath());
}

void ExchangeDragSource::RemoveExported() const {
  // Goes by exported_ alone, so files already in the export folder stay. A second call finds the
  // list and both handles empty and does nothing.
  for (const ItemHandle& item : exported_) item->Delete();
  exported_.clear();
  if (exportItem_) exportItem_->DetachChildren();
  exportItem_.Reset();
  packageRoot_.Reset();
}

void ExchangeDragSource::Finish(Qt::DropAction action) {
  // Tells the destructor that the clean-up is done here.
  finished_ = true;
  // The receiver took the files away only after a move; a copy, or a file that is still
  // there, leaves the items as they are.
  if (action == Qt::MoveAction && !paths_.empty() && !Exists(paths_.front())) set_.DeleteAll();
  RemoveExported();
}
