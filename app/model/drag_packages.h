// What travels in a drag: the item package (an id of a dragged set of this process, never an
// address), the drop effects and the drop menu, files dropped from the file manager, and
// items offered to the file manager as files.
#pragma once

#include <QMimeData>
#include <Qt>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/model/item_handle.h"
#include "app/model/item_set.h"

class TLExchangeDocument;

inline constexpr const char* kItemPackageMimeType = "application/x-tlx-item-package";
inline constexpr const char* kUriListMimeType = "text/uri-list";

// ---- the package: dragged sets by id

// Registers set as being dragged; its id stays valid until ExchangeUnregisterDraggedSet.
uint64_t ExchangeRegisterDraggedSet(ItemSet* set);
void ExchangeUnregisterDraggedSet(uint64_t id);
// The package bytes of a registered set: this process's id and the set's id.
QByteArray ExchangePackageData(uint64_t id);
// The dragged set the package of data names; none when data holds no package, or one of
// another process, of a set no longer dragged, or malformed bytes.
ItemSet* ExchangePackageSet(const QMimeData* data);

// ---- drop effects

// The effect of dropping set onto target (none: a view's background before a target is
// known) with the keys held: Shift and Ctrl link, Ctrl copies, Alt moves when every item may
// move into the target (copies otherwise, and with no target); without keys (Shift alone
// included) no target gives none, a target of another place copies, the same place moves when
// every item may move. A target that cannot take the set (itself, its parent, a descendant,
// a kind it refuses) gives none.
Qt::DropAction ExchangeDropEffect(const ItemSet& set, const ItemHandle& target, Qt::KeyboardModifiers keys);
// The transfer mode of a drop effect; None for no effect.
TransferMode ExchangeModeOfEffect(Qt::DropAction effect);

// One entry of the menu of a right-button drop: id 2 "Move To Here", 1 "Copy To Here", -1 a
// separator, 0 "Cancel"; the entry whose id matches the drag's effect is the default.
struct DropMenuEntry {
  int id;
  std::string text;
  bool isDefault;
};
std::vector<DropMenuEntry> ExchangeDropMenu(const ItemSet& set, const ItemHandle& target, Qt::DropAction effect,
                                            Qt::DropActions allowed);
// The effect of the chosen menu id (2 move, 1 copy); none for Cancel or anything else.
Qt::DropAction ExchangeEffectOfMenuId(int id);

// ---- files from the file manager

// True for the files that can be dropped: "*.fls", "*.mcs", "*.vtb", "*.xtb", "*.tba",
// "*.lng", without regard to case.
bool ExchangeIsDroppableFile(const std::string& name);
// True when data names at least one existing local file that can be dropped.
bool ExchangeAcceptsDroppedFiles(const QMimeData* data);
// The items of the droppable existing local files data names, in order (a new set, mode
// unset; empty when none). Other URLs, missing files and folders are passed over; at most
// kMaxDroppedFiles URLs are looked at.
std::unique_ptr<ItemSet> ExchangeItemSetFromDroppedFiles(TLExchangeDocument& document, const QMimeData* data);
inline constexpr int kMaxDroppedFiles = 4096;

// ---- items to the file manager

// True when the set holds an item that can be offered as a file (virtual handhelds, images,
// handheld folders and entries, exported data, add-in files).
bool ExchangeSetOffersFiles(const ItemSet& set);
// The folder for the files a drag exports: "Exported" below the base folder, made when
// missing; empty without a base folder.
std::string ExchangeExportFolder();

// The data of one drag out of the window: the package, and the set as local files rendered
// only when a receiver asks, once per drag: handheld entries (in folders too) exported as
// exported data files into the export folder, then the files the set holds, by their paths.
class ExchangeDragSource : public QMimeData {
 public:
  ExchangeDragSource(TLExchangeDocument& document, ItemSet& set, std::string exportFolder);
  ~ExchangeDragSource() override;
  ExchangeDragSource(const ExchangeDragSource&) = delete;
  ExchangeDragSource& operator=(const ExchangeDragSource&) = delete;

  QStringList formats() const override;
  bool hasFormat(const QString& mimeType) const override;
  // The end of the drag with the action the receiver took: after a move whose first file is
  // gone, the dragged items are deleted; then the files this drag exported are removed.
  void Finish(Qt::DropAction action);
  // The paths rendered so far.
  const std::vector<std::string>& Paths() const { return paths_; }
  int Renderings() const { return renderings_; }

 protected:
  QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

 private:
  void Render() const;
  void RemoveExported() const;

  TLExchangeDocument& document_;
  ItemSet& set_;
  std::string exportFolder_;
  uint64_t id_;
  mutable bool rendered_ = false;
  mutable int renderings_ = 0;
  mutable std::vector<std::string> paths_;
  mutable ItemHandle packageRoot_;
  mutable ItemHandle exportItem_;
  mutable std::vector<ItemHandle> exported_;  // what this drag wrote into the export folder
  bool finished_ = false;
};
