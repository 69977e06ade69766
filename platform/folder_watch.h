// Watching a folder and everything below it for changes made by any program (inotify).
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

enum class FolderChange {
  Created,        // a file appeared (made here, or moved in from outside the tree)
  Deleted,        // a file went (deleted, or moved out of the tree)
  Renamed,        // a file or folder moved inside the tree: path is the old path, newPath the new
  Updated,        // a file opened for writing was closed
  FolderCreated,  // a folder appeared (made here, or moved in)
  FolderRemoved,  // a folder went (removed, or moved out)
  Rescan,         // changes were lost (the kernel's queue overflowed): read the whole tree again
};

struct FolderEvent {
  FolderChange change;
  std::string path;
  std::string newPath;  // Renamed only
  bool isFolder = false;
};

// One watch over a tree of folders. Folders that appear inside the tree are watched as they come
// (and the entries they already hold are reported as created, so nothing made between the folder
// and its watch is missed); folders that go are no longer watched. Symbolic links are not
// followed. Not thread-safe: one thread watches and reads.
class FolderWatch {
 public:
  // maxFolders bounds the folders watched at once (a home folder set to "/" must not take every
  // folder of the system); folders beyond it are not watched.
  explicit FolderWatch(size_t maxFolders = kMaxFolders);
  ~FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // Watches root and every folder below it, ending an earlier watch. False (errno set) when
  // root is no folder that can be watched; then nothing is watched. The descriptor stays the
  // same across watches.
  bool Watch(const std::string& root);
  // Stops watching; events already queued are dropped.
  void Stop();
  // Readable when events wait (for poll or an event loop's notifier); -1 when inotify could not
  // be opened.
  int Descriptor() const { return fd_; }
  const std::string& Root() const { return root_; }
  // Number of folders watched (the root included).
  size_t WatchedFolders() const { return paths_.size(); }
  // Reads what is waiting without blocking and turns it into events, in their order. The two
  // halves of a move are paired by their cookie; a half whose partner does not follow at once
  // is a move out of (or into) the tree.
  std::vector<FolderEvent> ReadEvents();

  // Folders deeper than this below the root are not watched: a bound on odd trees.
  static constexpr int kMaxDepth = 64;
  static constexpr size_t kMaxFolders = 16384;

 private:
  struct Pending;
  // Watches folder and the folders below it; with report, what they hold becomes events.
  void AddTree(const std::string& folder, int depth, std::vector<FolderEvent>* report);
  void ForgetTree(const std::string& folder);
  void MoveTree(const std::string& from, const std::string& to);
  void Resync();
  bool ReadInto(std::vector<FolderEvent>* events, std::vector<Pending>* moves);
  int DepthOf(const std::string& path) const;

  int fd_ = -1;
  size_t maxFolders_;
  std::string root_;
  std::unordered_map<int, std::string> paths_;  // watch descriptor -> folder path
};
