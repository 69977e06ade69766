// Replacing a file whole through a locked temporary file beside it, and the removal of what killed replacements left.
#include "platform/replace_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <random>

namespace {

constexpr char kTemporaryMark[] = ".tlx~";
constexpr size_t kRandomLength = 6;
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

std::string RandomSuffix() {
  thread_local std::mt19937_64 engine(std::random_device{}() ^ static_cast<uint64_t>(getpid()) << 32);
  std::string suffix(kRandomLength, 'x');
  for (char& c : suffix) c = kAlphabet[engine() % (sizeof kAlphabet - 1)];
  return suffix;
}

bool IsRandomSuffix(const std::string& text) {
  if (text.size() != kRandomLength) return false;
  for (char c : text) {
    const bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!alnum) return false;
  }
  return true;
}

// The file a path names: the target of a symbolic link, so that the link survives the rename.
std::string ResolveTarget(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

bool Older(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// Removes the temporary files of earlier replacements of one path (prefix, then exactly six
// letters or digits) that are older than own and that no replacement holds: a live one keeps
// its file locked, a killed one's lock went with its process.
void RemoveStale(const std::string& folder, const std::string& prefix, const std::string& ownName,
                 const timespec& ownTime) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == ownName || name.compare(0, prefix.size(), prefix) != 0) continue;
    if (!IsRandomSuffix(name.substr(prefix.size()))) continue;
    const std::string path = folder + "/" + name;
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !Older(st.st_mtim, ownTime)) continue;
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) unlink(path.c_str());
    close(fd);
  }
  closedir(dir);
}

// Flushes a folder's entries to the disk. Some file systems cannot, which changes nothing
// about the rename that came before.
void SyncFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool FileReplacement::Begin(const std::string& path) {
  Abandon();
  if (path.empty() || path.back() == '/') return false;
  const std::string target = ResolveTarget(path);
  const size_t slash = target.rfind('/');
  const std::string prefix = target.substr(slash == std::string::npos ? 0 : slash + 1) + kTemporaryMark;
  const std::string base = target + kTemporaryMark;
  int fd = -1;
  std::string temp;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = base + RandomSuffix();
    // 0666 through the umask: the permissions of a new file, unless Commit finds an old one.
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  struct stat own {};
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 || fstat(fd, &own) != 0 || !(file_ = fdopen(fd, "wb"))) {
    close(fd);
    unlink(temp.c_str());
    return false;
  }
  tempPath_ = temp;
  targetPath_ = target;
  failed_ = false;
  RemoveStale(FolderOf(target), prefix, temp.substr(temp.size() - prefix.size() - kRandomLength), own.st_mtim);
  return true;
}

bool FileReplacement::Write(const void* data, size_t size) {
  if (!file_ || failed_) return false;
  if (size > 0 && std::fwrite(data, 1, size, file_) != size) failed_ = true;
  return !failed_;
}

bool FileReplacement::Commit() {
  if (!file_) return false;
  const int fd = fileno(file_);
  bool ok = !failed_ && std::fflush(file_) == 0 && !std::ferror(file_);
  struct stat old {};
  if (ok && stat(targetPath_.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    // Keep what the user set on the file: its owner and group where we may give them (a
    // failure there leaves ours, which is no reason to fail the save), then its permission
    // bits, which a change of owner would have cleared in part.
    (void)!fchown(fd, old.st_uid, old.st_gid);
    ok = fchmod(fd, old.st_mode & 07777) == 0;
  }
  ok = ok && fsync(fd) == 0;
  ok = ok && std::rename(tempPath_.c_str(), targetPath_.c_str()) == 0;
  std::fclose(file_);  // everything was flushed and synced before the rename
  file_ = nullptr;
  if (!ok) {
    unlink(tempPath_.c_str());
  } else {
    SyncFolder(FolderOf(targetPath_));
  }
  tempPath_.clear();
  targetPath_.clear();
  return ok;
}

void FileReplacement::Abandon() {
  if (!file_) return;
  std::fclose(file_);
  file_ = nullptr;
  unlink(tempPath_.c_str());
  tempPath_.clear();
  targetPath_.clear();
}

bool ReplaceFileContents(const std::string& path, const void* data, size_t size) {
  FileReplacement replacement;
  return replacement.Begin(path) && replacement.Write(data, size) && replacement.Commit();
}
