// The watch of the home folder: changes made by other programs turned into change records that
// the items of the Computer root answer (new files and folders appear, deleted ones leave,
// renamed ones take their new names).
#pragma once

#include <memory>
#include <string>

#include "app/model/item_handle.h"
#include "platform/folder_watch.h"

class QSocketNotifier;
class TLExchangeDocument;

class HomeFolderWatch {
 public:
  // Reads the watch's descriptor through a notifier of the running event loop; without a
  // QCoreApplication, ReadPending must be called.
  explicit HomeFolderWatch(TLExchangeDocument& document);
  ~HomeFolderWatch();
  HomeFolderWatch(const HomeFolderWatch&) = delete;
  HomeFolderWatch& operator=(const HomeFolderWatch&) = delete;

  // Watches path (the home folder) and everything below it, ending the earlier watch. False
  // when path cannot be watched; then nothing is watched.
  bool WatchFolder(const std::string& path);
  const std::string& Folder() const { return watch_.Root(); }
  // Reads the changes that wait and answers each in turn.
  void ReadPending();

  // One change: events for paths outside the watched folder are ignored.
  void OnHomeFolderChange(const FolderEvent& event);

  // The change records. Created (a managed file or a folder): the folder's item makes the child
  // when it has none of that name; a folder's creation also re-sorts the folder's children.
  void OnHomeItemCreated(const std::string& path);
  void OnHomeFolderCreated(const std::string& path);
  // The item saves its changes and announces itself.
  void OnHomeItemUpdated(const std::string& path);
  // The item leaves the tree.
  void OnHomeItemDeleted(const std::string& path);
  // The item takes its new name; one that left the watched folder leaves the tree.
  void OnHomeItemRenamed(const std::string& oldPath, const std::string& newPath);
  // Changes were lost: the home folder's item and every folder below it that had read its
  // children read them again, dropping the items whose files went.
  void Rescan();

 private:
  // The item of a host path below the Computer root; none when the tree holds none.
  ItemHandle FindItem(const std::string& path);
  bool IsInside(const std::string& path) const;
  void Create(const std::string& path, bool folder);

  TLExchangeDocument& document_;
  FolderWatch watch_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

// Makes the folder at path when it is missing (with the folders above it): empty when path is
// a folder now, else why not.
std::string ExchangeMakeHomeFolder(const std::string& path);
// Change Home Folder: when path differs from the "HomeFolder" setting (exactly: letter case
// counts on this system), makes it when missing (a path that cannot be a folder is refused
// with an error, nothing stored), stores it, puts a home-folder item for path in the old one's place
// under the Computer root (its descendants announced as discarded first; the new one read,
// re-sorted and revealed) and moves watch there. False when nothing changed.
bool ExchangeChangeHomeFolder(TLExchangeDocument& document, HomeFolderWatch* watch, const std::string& path);
