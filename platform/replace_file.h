// Replacing a file whole: a temporary file beside it, flushed and renamed over it only when complete.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// One replacement of the file at a path. Begin() creates a temporary file in the same folder,
// named after the file with ".tlx~" and six letters or digits appended (so it never ends in the
// file's extension and no folder watch takes it for a user's file), and holds an exclusive
// lock on it while it is open. The caller writes through Stream(); Commit() flushes it to the
// disk, gives it the permission bits of the file it replaces (a new file's defaults when there
// is none), renames it over the path and flushes the folder, so a power cut right after a save
// cannot lose both the old and the new file. Any failure, and destruction without a commit,
// removes the temporary file and leaves the path as it was.
//
// Begin() also removes what killed replacements of the same path left behind: temporary files
// of exactly that name pattern, older than its own, that no replacement holds open. Temporary
// files of other paths are never touched.
//
// A path that is a symbolic link has the file it points at replaced; the link stays.
class FileReplacement {
 public:
  FileReplacement() = default;
  ~FileReplacement() { Abandon(); }
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Starts the replacement of path. False (nothing created) when the temporary file cannot be
  // made, for instance when the folder does not exist.
  bool Begin(const std::string& path);
  // The buffered stream of the temporary file, from Begin() to Commit() or Abandon(); null
  // otherwise. The caller may write to it but never closes it.
  std::FILE* Stream() const { return file_; }
  // Writes bytes to the temporary file; false when not begun or the write fails (a failed
  // write makes Commit() fail too).
  bool Write(const void* data, size_t size);
  // Puts the temporary file in the path's place (above). False, with the temporary file gone
  // and the path untouched, when not begun, a write failed, or any step before the rename does.
  bool Commit();
  // Closes and removes the temporary file; the path is untouched. Harmless when not begun.
  void Abandon();
  // The temporary file's path while begun (tests, messages).
  const std::string& TemporaryPath() const { return tempPath_; }

 private:
  std::FILE* file_ = nullptr;
  bool failed_ = false;
  std::string tempPath_, targetPath_;
};

// Replaces the file at path with size bytes of data through a FileReplacement.
bool ReplaceFileContents(const std::string& path, const void* data, size_t size);
