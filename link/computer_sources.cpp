// Folders and files of the computer as data sources.
#include "link/computer_sources.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "link/link_operation.h"
#include "link/store_records.h"
#include "numtext/mbtext.h"
#include "platform/file_rename.h"
#include "platform/replace_file.h"
#include "platform/szdd.h"
#include "platform/wildcard.h"

namespace fs = std::filesystem;

namespace {

// Presents places on the computer as data sources whose stores answer the same calls as a
// handheld's areas. The folder store works live on the file system, taking paths from the items it
// is handed and keeping no listing of its own. The add-in and exported data sources read their
// file once, at construction, and then serve listings, descriptions and data from memory. When
// that reading fails, the source remembers why, and its Usable() shows the reason once and turns
// calls away. Failures come back as false, and only some also show a message.
std::string BaseName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// A path without a slash gives an empty folder, which Join turns back into a bare name.
std::string Folder(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string Join(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : folder + "/" + name;
}

// lstat does not follow links, so a dangling symbolic link still counts as taking the name.
bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

}  // namespace

bool ComputerIsValidName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  // The byte must be unsigned: as signed char, the bytes of UTF-8 letters (0x80 and up) would be
  // negative, fall below 0x20 and be refused.
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7F || std::string_view("\\/:*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos) {
      return false;
    }
  }
  return true;
}

bool ComputerRenameItem(StoreItem* item, const std::string& name) {
  if (!item || !ComputerIsValidName(name)) return false;
  const std::string from = item->GetPath();
  // The new name passed ComputerIsValidName, so it holds no slash and the file stays in its
  // folder. The result is an errno value, 0 for success; of the failures only EEXIST is explained
  // to the user. The item itself is not changed here.
  const int error = RenameNoReplace(from, Join(Folder(from), name));
  if (error == EEXIST) LinkShowError("Invalid Name", "File already exists");
  return error == 0;
}

// ---- a folder

std::string ComputerFolderSource::FolderStore::DefaultFolderName() {
  if (!Exists(Join(folder_, "New Folder"))) return "New Folder";
  for (int n = 1;; ++n) {
    std::string name = "New Folder " + std::to_string(n);
    // The search stops at n == 100000 and returns that name even when it is taken; CreateFolder's
    // mkdir then fails on it.
    if (!Exists(Join(folder_, name)) || n == 100000) return name;
  }
}

bool ComputerFolderSource::FolderStore::List(const StoreCallContext& c) {
  if (!c.item) return false;
  std::error_code error;
  // With an error code the constructor reports an unreadable folder instead of throwing.
  fs::directory_iterator entries(c.item->GetPath(), error);
  if (error) return false;
  std::vector<EntryRecord> rows;
  for (const fs::directory_entry& entry : entries) {
    const std::string name = entry.path().filename().string();
    // A failed query gives false through ec rather than an exception, so an entry that vanishes
    // meanwhile or is a broken link is just left out.
    std::error_code ec;
    if (entry.is_directory(ec)) {
      rows.push_back({name, 0, "d", 'U'});
    } else if (entry.is_regular_file(ec) && WildcardMatchList(name, "*.vtb;*.xtb;*.tba;*.lng")) {
      const auto size = entry.file_size(ec);
      // Read-only as the user set it: no write permission for anyone (root writes anyway).
      const auto perms = entry.status(ec).permissions();
      // Mode 0444 has none of the three write bits and lists as 'L'; 0464 keeps the group's bit
      // and lists as 'U'.
      const bool readOnly = (perms & (fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write)) ==
                            fs::perms::none;
      rows.push_back({name, static_cast<int32_t>(static_cast<uint32_t>(size)), "b", readOnly ? 'L' : 'U'});
    }
  }
  // Directory order is unspecified, so the rows are sorted before any child is created. The
  // comparison goes by bytes: "Zeta" comes before "alpha".
  std::sort(rows.begin(), rows.end(), [](const EntryRecord& a, const EntryRecord& b) { return a.name < b.name; });
  for (const EntryRecord& row : rows) c.item->FindOrCreateChild(row);
  return true;
}

// Reports no conflict, even for a name already present in the folder; Write then replaces that
// file.
bool ComputerFolderSource::FolderStore::Offer(const StoreCallContext&, ByteSpan, const std::string&, uint8_t* status,
                                              bool) {
  *status = kOfferFree;
  return true;
}

bool ComputerFolderSource::FolderStore::Write(const StoreCallContext& c, ByteSpan, ByteSpan data,
                                              const std::string& name) {
  std::string path = name;
  // A leading slash marks a full path, which is used as it stands and needs no item.
  if (name.empty() || name[0] != '/') {
    // A bare name goes into the target folder and nowhere else.
    if (!c.item || !ComputerIsValidName(name)) return false;
    path = Join(c.item->GetPath(), name);
  }
  return ReplaceFileContents(path, data.data(), data.size());
}

// mkdir refuses an existing name, so nothing is overwritten; the process's umask narrows the 0777.
bool ComputerFolderSource::FolderStore::CreateFolder(const StoreCallContext& c, const std::string& name) {
  return c.item && ComputerIsValidName(name) && mkdir(Join(c.item->GetPath(), name).c_str(), 0777) == 0;
}

bool ComputerFolderSource::FolderStore::DeleteFolder(const StoreCallContext& c) {
  if (!c.item) return false;
  const std::string path = c.item->GetPath();
  // rmdir removes only empty folders, so files that List left out are not lost unseen.
  if (rmdir(path.c_str()) == 0) return true;
  // POSIX allows either code for a folder with entries. errno is tested before any other call can
  // change it.
  if (errno == ENOTEMPTY || errno == EEXIST) {
    LinkShowError("Error", "Folder \"" + BaseName(path) +
                               "\" is not empty (some files may not be shown in the Exchange window)");
  }
  return false;
}

bool ComputerFolderSource::FolderStore::DeleteEntry(const StoreCallContext& c) {
  return c.item && unlink(c.item->GetPath().c_str()) == 0;
}

// ---- add-in and language files

AddInFileSource::AddInFileSource(const std::string& path) : AddInFileSource(path, 'p', ".tba") {}

// On return exactly one of content_ and problem_ is non-empty: each check runs only while problem_
// is empty, and the last step drops the content of a rejected file. store_ merely keeps the
// reference to this object, which is still under construction.
AddInFileSource::AddInFileSource(const std::string& path, char kind, const char* extension)
    : name_(BaseName(path)), path_(path), store_(*this, kind, extension) {
  problem_ = ComputerFileProblem(path);
  if (problem_.empty() && kind == 'p') {
    // An add-in may be stored compressed; it is held expanded.
    SzddReadFile(path, &content_, &problem_, kMaxAddInFileSize);
  } else if (problem_.empty()) {
    // Opened at its end, so tellg gives the size; a file that did not open counts as -1. The limit
    // is tested before resize, so an oversized file costs no memory.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = file ? static_cast<std::streamoff>(file.tellg()) : -1;
    if (size < 0) {
      problem_ = "cannot be read";
    } else if (static_cast<uint64_t>(size) > kMaxAddInFileSize) {
      problem_ = "file too large";
    } else {
      content_.resize(static_cast<size_t>(size));
      file.seekg(0);
      // Size 0 skips the read and leaves content_ empty, which is reported below as an empty file.
      if (size > 0 && !file.read(reinterpret_cast<char*>(content_.data()), size)) {
        content_.clear();
        problem_ = "cannot be read";
      }
    }
  }
  // The handheld keeps it under "user_bin\" and the name, in a header whose length byte holds
  // the whole path: a longer name cannot be an add-in there.
  if (problem_.empty() && content_.empty()) problem_ = "the file is empty";
  // The prefix takes 9 bytes, so a 12-byte file name needs 21. The limit counts bytes, not
  // characters.
  if (problem_.empty() && std::string("user_bin\\").size() + name_.size() > StorageEntryHeader::kMaxName) {
    problem_ = "the file name is too long for the handheld";
  }
  // Unreadable() and Usable() judge by content_ alone, so a file rejected for its name must not
  // keep its bytes.
  if (!problem_.empty()) content_.clear();
}

bool AddInFileSource::Usable() {
  if (!content_.empty()) return true;
  // reported_ holds back repeats when several store calls fail in a row; CheckWhole clears it to
  // have the reason shown again.
  if (!reported_) LinkShowError("Error", "Unable to open " + path_ + ": " + problem_);
  reported_ = true;
  return false;
}

// An unreadable file is listed too, with size 0; the message waits until it is described or read.
bool AddInFileSource::FileStore::List(const StoreCallContext& c) {
  if (!c.item) return false;
  c.item->FindOrCreateChild({source_.name_, static_cast<int32_t>(source_.content_.size()), "p", 0});
  return true;
}

// The kind written here is kind_ ('p' or 'b'), whereas List gives "p" for both. The header is left
// untouched on failure.
bool AddInFileSource::FileStore::Describe(const StoreCallContext&, ByteVector* header, bool) {
  const std::string name = "user_bin\\" + source_.name_;
  if (!source_.Usable() || name.size() > StorageEntryHeader::kMaxName) return false;
  *header = StorageEntryHeader{static_cast<uint32_t>(source_.content_.size()), kind_, false, true, name}.ToBytes();
  return true;
}

bool AddInFileSource::FileStore::Read(const StoreCallContext&, ByteVector* data) {
  if (!source_.Usable()) return false;
  *data = source_.content_;
  return true;
}

bool AddInFileSource::FileStore::Offer(const StoreCallContext&, ByteSpan, const std::string&, uint8_t* status, bool) {
  *status = kOfferFree;
  return false;
}

// ---- exported data files

ExportedDataSource::ExportedDataSource(std::string path) : path_(std::move(path)), store_(*this) {
  // Only a result of 1 counts as read; Usable() takes the reason for anything else from the
  // record.
  readable_ = record_.ReadExportedDataFile(path_) == 1;
}

bool ExportedDataSource::Usable() {
  if (readable_) return true;
  if (!reported_) LinkShowError("Error", "Unable to open " + path_ + ": " + record_.Problem());
  reported_ = true;
  return false;
}

// Asks Usable() first, so an unreadable file yields no child, unlike an add-in file.
bool ExportedDataSource::RecordStore::List(const StoreCallContext& c) {
  if (!c.item || !source_.Usable()) return false;
  const ExportedDataRecord& r = source_.record_;
  c.item->FindOrCreateChild(
      {r.entryName, static_cast<int32_t>(r.DataBytes().size()), ExportedDataKindText(r), 0});
  return true;
}

bool ExportedDataSource::RecordStore::Describe(const StoreCallContext&, ByteVector* description, bool) {
  if (!source_.Usable()) return false;
  source_.record_.Description(description);
  return true;
}

bool ExportedDataSource::RecordStore::Read(const StoreCallContext&, ByteVector* data) {
  if (!source_.Usable()) return false;
  source_.record_.Data(data);
  return true;
}

bool ExportedDataSource::RecordStore::Offer(const StoreCallContext&, ByteSpan, const std::string&, uint8_t* status,
                                            bool) {
  *status = kOfferFree;
  return false;
}

// Removes the file on disk without asking Usable(), so an unreadable file can be deleted as well.
// The record already in memory stays.
bool ExportedDataSource::RecordStore::DeleteEntry(const StoreCallContext&) {
  return unlink(source_.path_.c_str()) == 0;
}

// ---- the applications' request to export a stored variable

namespace {

// The one pending export request; nothing fills it.
struct PendingExport {
  std::string folder, name, path;
  uint32_t tag = 0;
};
const PendingExport kNoExport;

}  // namespace

void NotifyVariableStored(const char* folder, const char* name, uint32_t tag) {
  const PendingExport& request = kNoExport;
  // The path is tested first: that of kNoExport is empty, so the call ends here before either
  // pointer is used.
  if (request.path.empty() || !folder || !name || tag != request.tag) return;
  if (MbStrCompareNoCase(folder, request.folder.c_str()) != 0 || MbStrCompareNoCase(name, request.name.c_str()) != 0) {
    return;
  }
  // A request would name the variable's description and data to write here.
}
