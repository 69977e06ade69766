// Copies and moves into computer folders.
#include "app/model/computer_copies.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "app/model/conflicts.h"
#include "app/model/exchange_item.h"
#include "app/model/home_folder.h"
#include "link/exported_data.h"
#include "link/link_operation.h"
#include "platform/replace_file.h"
#include "storage/virtual_image.h"

namespace fs = std::filesystem;

namespace {

// With no "/" in path, find_last_of gives npos, and npos + 1 wraps to 0, so the whole string comes
// back. "/home/a.vtb" gives "a.vtb".
std::string LastComponent(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// Calls itself for each directory entry and stops at the first failure. lstat looks at a link
// itself, not at what it points to, so links are copied as links and a link to a parent directory
// cannot cause endless recursion.
bool CopyTree(const std::string& from, const std::string& to) {
  struct stat info {};
  if (lstat(from.c_str(), &info) != 0) return false;
  if (S_ISDIR(info.st_mode)) {
    // A directory that is already there is accepted, so the tree is merged into it.
    if (mkdir(to.c_str(), info.st_mode & 07777) != 0 && errno != EEXIST) return false;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(from, error)) {
      const std::string name = entry.path().filename().string();
      if (!CopyTree(from + "/" + name, to + "/" + name)) return false;
    }
    // A directory that cannot be opened yields no entries, just like an empty one. Only this check
    // tells the two apart, and a move relies on it before deleting the source.
    if (error) return false;
    // Flushes the directory's new names to disk, since ExchangeMoveHostFile deletes the source
    // once this copy has succeeded.
    const int fd = open(to.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
      fsync(fd);
      close(fd);
    }
    return true;
  }
  if (S_ISLNK(info.st_mode)) {
    // readlink adds no terminator, so the buffer is one byte longer than the link text and starts
    // as zeros: for a 5-byte text it has 6 bytes, at most 5 are read, and the last stays zero for
    // symlink.
    std::vector<char> target(static_cast<size_t>(info.st_size) + 1, '\0');
    const ssize_t n = readlink(from.c_str(), target.data(), target.size() - 1);
    return n >= 0 && symlink(target.data(), to.c_str()) == 0;
  }
  return ExchangeCopyHostFile(from, to);
}

// The conflict step about a child of folder named name, asked when there is one.
ConflictStep AskAboutExisting(ExchangeItem& folder, LinkOperationDialog* dialog, ExchangeItem& source,
                              const std::string& name, OperationScope& scope) {
  // Whether the name exists is judged by the folder's items, not by the disk. Without such a child
  // the status is 0, which leads to kWrite without a question.
  return ExchangeConflictStep(folder, dialog, source, folder.FindChild(name) ? kEntryExists : 0, scope);
}

// A new virtual handheld file holding a fresh memory; never replaces a file.
bool WriteEmptyImage(const std::string& path) {
  struct stat info {};
  // With lstat even a link whose target is missing counts as something there, so the save never
  // goes through it.
  if (lstat(path.c_str(), &info) == 0) return false;
  McsImageSelection keep;  // the active image stays current
  VirtualImage image;
  const bool ok = image.ResetMemory() && image.SaveToFile(path.c_str()) == 1;
  image.Discard();
  return ok;
}

}  // namespace

// Reads blocks of 64 KiB and hands them to a FileReplacement; only Commit puts the result in
// place. A source that cannot be opened returns before the replacement begins.
bool ExchangeCopyHostFile(const std::string& from, const std::string& to) {
  std::FILE* in = std::fopen(from.c_str(), "rb");
  if (!in) return false;
  FileReplacement replacement;
  bool ok = replacement.Begin(to);
  std::vector<char> buffer(1 << 16);
  while (ok) {
    const size_t n = std::fread(buffer.data(), 1, buffer.size(), in);
    if (n > 0) ok = replacement.Write(buffer.data(), n);
    // A short block ends the loop: 150000 bytes come as 65536, 65536 and 18928. A file of exactly
    // 65536 bytes needs a second read, which gives 0 and writes nothing.
    if (n < buffer.size()) {
      // A short block can also mean a read error. Without this check a truncated copy would be
      // committed over the destination.
      ok = ok && !std::ferror(in);
      break;
    }
  }
  std::fclose(in);
  return ok && replacement.Commit();
}

bool ExchangeMoveHostFile(const std::string& from, const std::string& to) {
  if (std::rename(from.c_str(), to.c_str()) == 0) return true;
  // Only a move across file systems falls back to copying; any other rename error ends the move
  // with the source untouched. errno has to be read before another call can change it.
  if (errno != EXDEV) return false;
  if (!CopyTree(from, to)) return false;
  std::error_code error;
  fs::remove_all(from, error);
  return !error;
}

// Works in a fixed order: the conflict question, the copy on disk, then the folder's items. A
// failure or cancel before the last step leaves the items as they were.
bool ExchangeCopyFileInto(ExchangeItem& folder, LinkOperationDialog* dialog, const ItemHandle& source) {
  if (!source) return false;
  ItemHandle keep(&folder);
  OperationScope scope(dialog);
  if (dialog) {
    dialog->SetTitle("Copying To \"" + folder.GetDisplayName() + "\"");
    dialog->SetText("Copying \"" + source->GetDisplayName() + "\" to \"" + folder.GetDisplayName() + "\"", true);
  }
  const std::string from = source->GetPath();
  const std::string name = LastComponent(from);
  const std::string to = folder.GetPath() + "/" + name;
  if (from == to) return false;  // a file copied onto itself would be emptied
  const ConflictStep step = AskAboutExisting(folder, dialog, *source, name, scope);
  // A skip counts as success for the caller, a cancel does not. ExchangeConflictStep has already
  // succeeded the scope for a skip.
  if (step != ConflictStep::kWrite) return step == ConflictStep::kSkipped;
  if (!ExchangeCopyHostFile(from, to)) return false;
  // The item of the replaced file goes first, so that the folder does not list the name twice.
  if (ItemHandle old = folder.FindChild(name)) folder.RemoveChild(old);
  folder.CreateChild(name);
  scope.Succeed();
  return true;
}

bool ExchangeMoveFileInto(ExchangeItem& folder, LinkOperationDialog* dialog, const ItemHandle& source) {
  if (!source) return false;
  ItemHandle keep(&folder);
  ItemHandle moved = source;
  OperationScope scope(dialog);
  if (dialog) {
    dialog->SetTitle("Moving To \"" + folder.GetDisplayName() + "\"");
    dialog->SetText("Moving \"" + source->GetDisplayName() + "\" to \"" + folder.GetDisplayName() + "\"", true);
  }
  const std::string from = source->GetPath();
  const std::string name = source->GetName();
  // The check below compares with a slash added to from: moving "/a/b" to "/a/b/c/b" is refused,
  // while "/a/bc/b" only shares the letters and is allowed.
  const std::string to = folder.GetPath() + "/" + name;
  // A folder never goes into itself or below itself.
  if (from == to || to.compare(0, from.size() + 1, from + "/") == 0) return false;
  const ConflictStep step = AskAboutExisting(folder, dialog, *source, name, scope);
  // A skipped move also returns true, though the source is still in its old place;
  // ExchangeSkippedEntries tells the difference.
  if (step != ConflictStep::kWrite) return step == ConflictStep::kSkipped;
  // The items change only after the move on disk has succeeded, so a failed move leaves the source
  // item under its parent.
  if (!ExchangeMoveHostFile(from, to)) return false;
  if (ItemHandle old = folder.FindChild(name)) folder.RemoveChild(old);
  ExchangeItem::RemoveFromParent(moved);
  folder.CreateChild(name);
  scope.Succeed();
  return true;
}

// An existing folder of the same name is reused, so the copy merges into it. Children pasted
// before a failure stay there.
bool ExchangeFolderCopy(ExchangeItem& folder, LinkOperationDialog* dialog, const ItemHandle& destination) {
  if (!destination) return false;
  ItemHandle keep(&folder);
  // Reads destination's children first, or FindChild could miss a folder that is already there.
  if (destination->NeedsPopulate()) destination->Populate();
  ItemHandle copy = destination->FindChild(folder.GetName());
  if (!copy) {
    DataStore* store = destination->GetStore();
    if (store) store->CreateFolder({dialog, destination.get()}, folder.GetName());
    // Looks again after the store has made the folder, and creates an item only when none is
    // found, so the folder is not listed twice.
    copy = destination->FindChild(folder.GetName());
    if (!copy) copy = destination->CreateChild(folder.GetName());
  }
  if (!copy) return false;
  if (folder.Placeholder()) {
    ExchangeItem::RemoveFromParent(folder.Placeholder());
  }
  folder.Populate();
  // Iterates over a copy of the list, so changes to folder's children during the pastes cannot
  // disturb the loop.
  const std::vector<ItemHandle> children = folder.Children();
  for (const ItemHandle& child : children) {
    if (child == folder.Placeholder()) continue;
    if (!copy->PasteCopy(dialog, child)) return false;
  }
  copy->Populate();
  copy->Notify(ItemEvent::kChildrenChanged);
  return true;
}

bool ExchangeEntryMove(ExchangeItem& entry, LinkOperationDialog* dialog, const ItemHandle& destination) {
  if (!destination) return false;
  ItemHandle keep(&entry);
  OperationScope scope(dialog);
  if (dialog) {
    dialog->SetTitle("Move");
    dialog->SetText("Moving \"" + entry.GetDisplayName() + "\" to \"" + destination->GetDisplayName() + "\"", true);
  }
  ByteVector description;
  if (!entry.DescribeEntry(dialog, &description, true)) return false;
  uint8_t status = 0;
  // For a refused offer status holds an error code, not conflict flags, so it must not reach the
  // conflict step.
  if (!destination->OfferEntry(dialog, description, entry.GetName(), &status, true)) return false;
  const ConflictStep step = ExchangeConflictStep(*destination, dialog, entry, status, scope);
  if (step != ConflictStep::kWrite) return step == ConflictStep::kSkipped;
  DataStore* store = entry.GetParentStore();
  if (!store || !store->Move({dialog, &entry}, destination.get())) return false;
  // The same item is hung under its new parent instead of being made anew; keep holds it while it
  // has no parent.
  ExchangeItem::RemoveFromParent(keep);
  destination->AddExistingChild(keep, true, true);
  scope.Succeed();
  return true;
}

int ExchangeCreateVirtualImage(ExchangeItem& folder, LinkOperationDialog* dialog, const ItemHandle& source) {
  if (!source) return 0;
  ItemHandle keep(&folder);
  if (dialog) {
    dialog->SetTitle("Create");
    dialog->SetText("Creating Virtual Tallybox", false);
  }
  // The display text may come from the handheld: it never leaves the folder.
  const std::string name =
      ExchangeHostFileName(source->GetDisplayName(), ExchangeHostFileName(source->GetName(), "Tallybox1"));
  const std::string path = ExchangeUniquePath(folder.GetPath() + "/" + name + ".vtb", ".vtb");
  if (!WriteEmptyImage(path)) return 0;
  // Takes the name from path, since making it unique may have changed it.
  ItemHandle image = folder.CreateChild(LastComponent(path));
  if (!image) return 0;
  // The paste into the new image asks nothing: remembered answers overwrite what they can and skip
  // locked and reserved entries.
  ConflictScope quiet(true);
  if (source->IsSystemVersion3OrLater()) {
    image->BeginHold();
  } else {
    image->EndHold();
  }
  const bool result = image->PasteCopy(dialog, source);
  // Saves even after a failed paste. The file and its item then stay in the folder and the result
  // is 0, so the caller has to remove them if they are unwanted.
  image->SaveChanges();
  return result ? 1 : 0;
}

bool ExchangeExportData(ExchangeItem& folder, LinkOperationDialog* dialog, const ItemHandle& source) {
  if (!source) return false;
  ItemHandle keep(&folder);
  if (dialog) {
    dialog->SetTitle("Exporting To \"" + folder.GetDisplayName() + "\"");
    dialog->SetText("Exporting \"" + source->GetDisplayName() + "\" to \"" + folder.GetDisplayName() + "\"", true);
  }
  ByteVector description;
  ByteVector data;
  // Both parts are read before a file is made, so an unreadable entry leaves nothing behind.
  if (!source->DescribeEntry(nullptr, &description, true) || !source->ReadEntry(nullptr, &data)) return false;
  std::string name;
  const std::string stored = source->GetName();
  for (size_t i = 0; i < stored.size(); ++i) {
    const auto c = static_cast<unsigned char>(stored[i]);
    // The second byte may look like a forbidden character: in EE 3F the 3F would be dropped as "?"
    // and the character broken. A lead byte at the very end has no partner and is treated as a
    // single byte.
    if (c >= 0xEC && c <= 0xEE && i + 1 < stored.size()) {  // a two-byte character stays whole
      name += stored.substr(i, 2);
      ++i;
      continue;
    }
    // Drops zero bytes and characters that host file names may not hold: "A:B?1" becomes "AB1".
    if (std::string_view("/:*?\"<>|").find(static_cast<char>(c)) == std::string_view::npos && c != 0) name += stored[i];
  }
  name += "-(" + source->GetColumnText(1) + ")";
  name = ExchangeHostFileName(name, "Data");
  const std::string path = ExchangeUniquePath(folder.GetPath() + "/" + name + ".x", ".xtb");
  ExchangeItem* parent = source->Parent();
  // The file records the stored name unfiltered; only the host file's name is cleaned. An entry
  // without a parent gets an empty folder name.
  if (!WriteExportedDataFile(path, source->GetStoreTag(), parent ? parent->GetName() : std::string(), stored,
                             description, data)) {
    return false;
  }
  const std::string file = LastComponent(path);
  if (!folder.FindChild(file)) folder.CreateChild(file);
  return true;
}
