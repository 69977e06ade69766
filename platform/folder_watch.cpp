// Watching a folder tree through inotify: one watch per folder, moves paired by their cookie.
#include "platform/folder_watch.h"

#include <dirent.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace {

constexpr uint32_t kMask =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_ONLYDIR | IN_DONT_FOLLOW | IN_EXCL_UNLINK;
// Reads per ReadEvents: a flood is served in portions; the descriptor stays readable.
constexpr int kMaxReads = 16;
// How long the second half of a move may lag behind the first: the kernel queues both within
// one rename, so a reader can only fall between them by a hair.
constexpr int kPairWaitMs = 5;

std::string Join(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

bool IsInside(const std::string& path, const std::string& folder) {
  if (path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0) return false;
  return folder == "/" || path[folder.size()] == '/';
}

bool IsFolder(const std::string& folder, const dirent& entry) {
  if (entry.d_type == DT_DIR) return true;
  if (entry.d_type != DT_UNKNOWN) return false;
  struct stat st {};
  return lstat(Join(folder, entry.d_name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

// The first half of a move whose second half has not been read yet: its event stands in the
// list as a removal until the partner turns it into a rename.
struct FolderWatch::Pending {
  uint32_t cookie;
  size_t index;
};

FolderWatch::FolderWatch(size_t maxFolders) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), maxFolders_(maxFolders) {}

FolderWatch::~FolderWatch() {
  if (fd_ >= 0) close(fd_);
}

bool FolderWatch::Watch(const std::string& root) {
  Stop();
  if (fd_ < 0) return false;
  std::string folder = root;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder.empty()) {
    errno = ENOENT;
    return false;
  }
  const int wd = inotify_add_watch(fd_, folder.c_str(), kMask);
  if (wd < 0) return false;
  root_ = folder;
  paths_[wd] = folder;
  AddTree(folder, 0, nullptr);
  return true;
}

void FolderWatch::Stop() {
  for (const auto& [wd, path] : paths_) inotify_rm_watch(fd_, wd);
  paths_.clear();
  root_.clear();
  if (fd_ < 0) return;
  alignas(inotify_event) char buffer[4096];
  while (read(fd_, buffer, sizeof buffer) > 0) {
  }
}

int FolderWatch::DepthOf(const std::string& path) const {
  int depth = 0;
  for (size_t i = root_.size(); i < path.size(); ++i) depth += path[i] == '/';
  return depth;
}

void FolderWatch::AddTree(const std::string& folder, int depth, std::vector<FolderEvent>* report) {
  // Without recursion: the tree is outside data and may be deep.
  std::vector<std::pair<std::string, int>> pending{{folder, depth}};
  while (!pending.empty()) {
    auto [path, level] = std::move(pending.back());
    pending.pop_back();
    if (paths_.size() >= maxFolders_) break;
    const int wd = inotify_add_watch(fd_, path.c_str(), kMask);
    if (wd < 0) continue;  // gone already, not a folder, or the user's watch limit reached
    paths_[wd] = path;
    DIR* dir = opendir(path.c_str());
    if (!dir) continue;
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      const bool isFolder = IsFolder(path, *entry);
      const std::string child = Join(path, name);
      if (report) {
        report->push_back({isFolder ? FolderChange::FolderCreated : FolderChange::Created, child, {}, isFolder});
      }
      if (isFolder && level < kMaxDepth) pending.emplace_back(child, level + 1);
    }
    closedir(dir);
  }
}

void FolderWatch::ForgetTree(const std::string& folder) {
  for (auto it = paths_.begin(); it != paths_.end();) {
    if (it->second == folder || IsInside(it->second, folder)) {
      inotify_rm_watch(fd_, it->first);
      it = paths_.erase(it);
    } else {
      ++it;
    }
  }
}

void FolderWatch::MoveTree(const std::string& from, const std::string& to) {
  for (auto& [wd, path] : paths_) {
    if (path == from || IsInside(path, from)) path = to + path.substr(from.size());
  }
}

void FolderWatch::Resync() {
  // Adding a watch to a folder already watched answers its old descriptor, so the walk keeps
  // what still stands, adds what was missed and leaves out folders that went.
  std::unordered_map<int, std::string> before;
  before.swap(paths_);
  const int wd = inotify_add_watch(fd_, root_.c_str(), kMask);
  if (wd >= 0) {
    paths_[wd] = root_;
    AddTree(root_, 0, nullptr);
  }
  for (const auto& [old, path] : before) {
    if (!paths_.count(old)) inotify_rm_watch(fd_, old);
  }
}

bool FolderWatch::ReadInto(std::vector<FolderEvent>* events, std::vector<Pending>* moves) {
  alignas(inotify_event) char buffer[64 * 1024];
  const ssize_t size = read(fd_, buffer, sizeof buffer);
  if (size <= 0) return false;
  for (ssize_t offset = 0; offset + static_cast<ssize_t>(sizeof(inotify_event)) <= size;) {
    const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
    offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    if (event->mask & IN_Q_OVERFLOW) {
      if (!root_.empty()) {
        Resync();
        events->push_back({FolderChange::Rescan, root_, {}, true});
      }
      continue;
    }
    if (event->mask & IN_IGNORED) {
      paths_.erase(event->wd);
      continue;
    }
    const auto folder = paths_.find(event->wd);
    if (folder == paths_.end() || event->len == 0) continue;
    const std::string path = Join(folder->second, event->name);
    const bool isFolder = (event->mask & IN_ISDIR) != 0;
    if (event->mask & IN_CREATE) {
      events->push_back({isFolder ? FolderChange::FolderCreated : FolderChange::Created, path, {}, isFolder});
      if (isFolder && DepthOf(path) <= kMaxDepth) AddTree(path, DepthOf(path), events);
    } else if (event->mask & IN_DELETE) {
      events->push_back({isFolder ? FolderChange::FolderRemoved : FolderChange::Deleted, path, {}, isFolder});
      if (isFolder) ForgetTree(path);
    } else if (event->mask & IN_CLOSE_WRITE) {
      events->push_back({FolderChange::Updated, path, {}, false});
    } else if (event->mask & IN_MOVED_FROM) {
      moves->push_back({event->cookie, events->size()});
      events->push_back({isFolder ? FolderChange::FolderRemoved : FolderChange::Deleted, path, {}, isFolder});
    } else if (event->mask & IN_MOVED_TO) {
      auto half = moves->begin();
      while (half != moves->end() && half->cookie != event->cookie) ++half;
      if (half != moves->end()) {
        FolderEvent& renamed = (*events)[half->index];
        renamed.change = FolderChange::Renamed;
        renamed.newPath = path;
        if (isFolder) MoveTree(renamed.path, path);
        moves->erase(half);
      } else {
        events->push_back({isFolder ? FolderChange::FolderCreated : FolderChange::Created, path, {}, isFolder});
        if (isFolder && DepthOf(path) <= kMaxDepth) AddTree(path, DepthOf(path), events);
      }
    }
  }
  return true;
}

std::vector<FolderEvent> FolderWatch::ReadEvents() {
  std::vector<FolderEvent> events;
  if (fd_ < 0) return events;
  std::vector<Pending> moves;
  for (int reads = 0; reads < kMaxReads && ReadInto(&events, &moves); ++reads) {
  }
  if (!moves.empty()) {
    pollfd ready{fd_, POLLIN, 0};
    if (poll(&ready, 1, kPairWaitMs) > 0) ReadInto(&events, &moves);
  }
  // Halves left alone moved out of the tree: their folders' watches would report from elsewhere.
  for (const Pending& half : moves) {
    const FolderEvent& event = events[half.index];
    if (event.isFolder) ForgetTree(event.path);
  }
  return events;
}
