// The data source of a virtual handheld over a VirtualImage.
#include "link/virtual_image_source.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "link/image_entries.h"
#include "link/link_operation.h"
#include "link/store_records.h"
#include "link/variable_rows.h"
#include "numtext/decimal.h"
#include "platform/wildcard.h"
#include "storage/mcs_folder.h"
#include "storage/mcs_variable.h"
#include "storage/store_error_messages.h"
#include "storage/system_vars.h"
#include "storage/virtual_image.h"

namespace {

// Serves a handheld's main memory and storage memory from an in-memory image, answering list,
// describe, read, offer, write, rename, move and delete calls. The calls ask the holder for the
// image, which may load the file at that moment, and fail when it yields none. Main-memory store
// functions work on whichever image is current, so the methods that call them directly first put
// an McsImageSelection in scope; storage calls address the image itself by path. Changes stay in
// memory and mark the image modified until CommitChanges writes it to path_, or drops them when
// the source is read-only.
bool IsOldData(const std::string& path) { return WildcardMatchList(path, "*.fls;*.mcs"); }

// An empty folder gives the bare name, without a leading backslash: "docs" and "a" give "docs\a",
// an empty folder and "a" give "a".
std::string Join(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : folder + "\\" + name;
}

// The path of a storage entry in its store: the item's own path, else its parent's path
// joined with its name.
std::string EntryPath(StoreItem& item) {
  std::string path = item.GetPath();
  return path.empty() ? Join(item.GetParentPath(), item.GetStoredName()) : path;
}

// Why a file could not be loaded, for the message.
std::string LoadFailureReason(const std::string& path) {
  // Opening the file once more tells the two cases apart: if that fails, errno holds the system's
  // reason and must be read before another call changes it; if it succeeds, the contents were what
  // the loader rejected.
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return std::strerror(errno);
  std::fclose(file);
  return "not a handheld image, or damaged";
}

// The program-wide active image. When a reload of its file fails it holds nothing until a
// reload succeeds, so an emptied image is never saved over the file.
class ActiveImageHolder : public ImageHolder {
 public:
  explicit ActiveImageHolder(std::string path) : path_(std::move(path)) {}
  // Current and Probe are not overridden here and so come through this method too: while broken_
  // is set, even a commit tries the reload, and a null result makes it skip the save.
  VirtualImage* Image() override {
    if (broken_ && !Reload()) return nullptr;
    return &GetCurrentVirtualImage();
  }
  void SetPath(const std::string& path) override { path_ = path; }
  bool Reload() override {
    // Declared before the load, because loading leaves the loaded image current; the selection
    // ends with the method.
    McsImageSelection selection;
    VirtualImage& image = GetCurrentVirtualImage();
    // The image is emptied before the load, so after a failure it no longer holds the old
    // contents; broken_ is what then keeps Image from handing it out.
    image.Discard();
    image.ResetMemory();
    broken_ = !image.LoadFromFile(path_.c_str());
    return !broken_;
  }

 private:
  std::string path_;
  bool broken_ = false;
};

// The image of a file, loaded at its first use. A file that fails to load leaves no image:
// nothing is listed, written or saved over the file, and the next use tries again.
class FileImageHolder : public ImageHolder {
 public:
  explicit FileImageHolder(std::string path) : path_(std::move(path)) {}
  // The image is selected before it is discarded. The selection object ends inside the block,
  // while image_ is still alive, since members are destroyed only after the destructor body.
  // Nothing is saved here, so changes must be committed before the source goes.
  ~FileImageHolder() override {
    if (image_) {
      McsImageSelection selection;
      image_->Select();
      image_->Discard();
    }
  }
  VirtualImage* Image() override {
    if (!image_ && !Load()) return nullptr;
    return image_.get();
  }
  void SetPath(const std::string& path) override { path_ = path; }
  // The old image is freed before the load, so a pointer got earlier from Image is dead after this
  // call whether or not the load succeeds.
  bool Reload() override {
    image_.reset();
    return Load();
  }
  VirtualImage* Current() override { return image_.get(); }
  VirtualImage* Probe() override {
    // A silent failure leaves reported_ as it was, so the next Image call that fails can still
    // show the message.
    if (!image_) Load(false);
    return image_.get();
  }
  bool Loads() override {
    if (image_) return true;
    // Clearing the flag makes Load show its message again even if the same failure was shown
    // before.
    reported_ = false;
    return Load();
  }
  bool CheckWhole() override {
    if (!image_) {
      reported_ = false;
      // A fresh Load shows the damaged list itself, so this branch only returns the result; an
      // image that was loaded earlier gets its message further down.
      return Load() && image_->LoadDamagedVariables().empty();
    }
    if (image_->LoadDamagedVariables().empty()) return true;
    LinkShowError("Error", McsDamagedListText(image_->LoadDamagedVariables()));
    return false;
  }

 private:
  // tell: a failure is shown unless it was shown since the last success.
  bool Load(bool tell = true) {
    // The image is built in a local and moved into image_ only after a successful load, so a
    // failure never leaves a half-loaded image behind.
    auto image = std::make_unique<VirtualImage>();
    McsImageSelection selection;  // the loaders leave their image current
    image->ClearDocuments();
    image->ResetMemory();
    // The extension picks the loader: "*.mcs" is read as a bare memory image, and everything else,
    // ".fls" included, goes through LoadFromFile. Both return zero on failure.
    const int loaded = WildcardMatch(path_, "*.mcs") ? image->LoadMcsImageFile(path_.c_str())
                                                      : image->LoadFromFile(path_.c_str());
    if (!loaded) {
      image->Discard();
      if (tell && !reported_) LinkShowError("Error", "Unable to open " + path_ + ": " + LoadFailureReason(path_));
      // The first failing Image call shows the message and sets the flag, a second one stays
      // silent, and a later success clears it, so a new failure is shown again.
      reported_ = reported_ || tell;
      return false;
    }
    reported_ = false;
    // What could not be converted stays as the file holds it; the user hears of it once, here.
    if (tell && !image->LoadDamagedVariables().empty()) {
      LinkShowError("Error", McsDamagedListText(image->LoadDamagedVariables()));
    }
    image_ = std::move(image);
    return true;
  }

  std::string path_;
  std::unique_ptr<VirtualImage> image_;
  bool reported_ = false;
};

// Texts of the delete refusals, by store code.
const char* DeleteFolderText(int code) {
  switch (code) {
    case kMcsErrFolderNotEmpty: return "Folder %s is not empty";
    case kMcsErrFolderReserved: return "Folder %s is a system folder";
    case kMcsErrFolderLocked: return "Folder %s is locked";
    case kMcsErrFolderCurrent: return "Folder %s is the current folder";
    case kMcsErrFolderHasProtected: return "Folder %s is in use";
    case 0x4F: return "Folder %s is reserved by the system";
    default: return "Folder %s cannot be deleted";
  }
}

const char* DeleteVariableText(int code) {
  switch (code) {
    case kMcsErrVarLocked: return "Variable %s is locked";
    case kMcsErrVarProtected: return "Variable %s is in use";
    case kMcsErrVarNotReplaceable: return "Variable %s is protected";
    case 0x3F: return "Variable %s is system reserved";
    default: return "Variable %s cannot be deleted";
  }
}

// The text with the name in place of its "%s" (names may hold "%" themselves).
std::string WithName(const char* text, const std::string& name) {
  std::string out = text;
  // The text must contain "%s": without it find returns npos and replace throws std::out_of_range.
  // The inserted name is not scanned again, so "Folder %s is locked" with "a%s" gives "Folder a%s
  // is locked".
  out.replace(out.find("%s"), 2, name);
  return out;
}

void ShowFolderLimitError() { LinkShowError("Error", "Invalid folder name or folder limit reached"); }

}  // namespace

bool ImageFileWritable(const std::string& path, bool* exists) {
  struct stat info;
  const bool found = stat(path.c_str(), &info) == 0;
  // Written before the early return, so a caller can tell a file that cannot be looked at from one
  // that is there but not writable.
  if (exists) *exists = found;
  if (!found) return false;
  const size_t slash = path.find_last_of('/');
  // The folder part by case: "a.img" gives ".", "/a.img" gives "/", and "/x/y/a.img" gives "/x/y".
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  return access(path.c_str(), W_OK) == 0 && access(folder.c_str(), W_OK) == 0;
}

VirtualImageSource::VirtualImageSource(std::string path, std::unique_ptr<ImageHolder> holder, bool oldData)
    : holder_(std::move(holder)), path_(std::move(path)), oldData_(oldData) {}

VirtualImageSource::~VirtualImageSource() = default;

std::shared_ptr<VirtualImageSource> VirtualImageSource::ForActiveImage(const std::string& path) {
  // The constructor is private, which std::make_shared could not reach, so the object is created
  // with new here and in ForFile.
  return std::shared_ptr<VirtualImageSource>(
      new VirtualImageSource(path, std::make_unique<ActiveImageHolder>(path), false));
}

std::shared_ptr<VirtualImageSource> VirtualImageSource::ForFile(const std::string& path) {
  const bool oldData = IsOldData(path);
  std::shared_ptr<VirtualImageSource> source(
      new VirtualImageSource(path, std::make_unique<FileImageHolder>(path), oldData));
  // A file that cannot be looked at counts as not writable and makes the source read-only. For old
  // data the flag is not set here; CommitChanges skips the save for such a file.
  if (!oldData) source->readOnly_ = !ImageFileWritable(path);
  return source;
}

bool VirtualImageSource::Rename(const std::string& path) {
  // The holder loads from its own copy of the path while CommitChanges saves to path_, so both
  // must change together, or a reload would read a different file from the one saved. Nothing is
  // renamed on the disk here.
  holder_->SetPath(path);
  path_ = path;
  return true;
}

int VirtualImageSource::CommitChanges() {
  // An image never loaded holds no change: the file is not read for it (nor a damaged one
  // reported when nobody asked for it).
  VirtualImage* image = holder_->Current();
  if (image && !oldData_) {
    // The version and upgrade calls below take no image and work on the current one, so this image
    // must be selected first.
    McsImageSelection selection(image->Memory());
    if (image->IsModified()) {
      if (readOnly_) {
        holder_->Reload();  // the file stays as it is; the change is dropped
      } else {
        // The version is written before the upgrade runs, and both come before the save so that
        // the file receives their result.
        if (systemWritten_) {
          DecimalNumber two;
          BcdFromDigit(&two, 2);
          McsWriteOsVersion(&two);
          SysUpgradeSystemData();
        }
        if (image->SaveToFile(path_.c_str())) {
          systemWritten_ = false;
        } else {
          LinkShowError("Error", "Unable to save changes to " + path_);
          // Loading the file again drops the changes that could not be written, so memory does not
          // run ahead of the file.
          holder_->Reload();
          SetReadOnly(true);
        }
      }
    }
  }
  // This runs even when there was nothing to save, so the read-only flag follows permissions that
  // changed since the last commit. When the file cannot be looked at, the flag stays as it is.
  bool exists = false;
  const bool writable = ImageFileWritable(path_, &exists);
  if (!exists) return 0;
  SetReadOnly(!writable);
  return 1;
}

// Called only after a successful variable write. For example, a write to "system" outside a hold
// sets the mark; after BeginHold another write to "system" changes nothing, while one to "main"
// clears it. Outside a hold, a write to "main" leaves the mark alone.
void VirtualImageSource::NoteWrite(const std::string& folder) {
  // Outside a hold, a write into "system" asks the commit to upgrade the system data; inside
  // one (a restore), a later write elsewhere takes that back.
  if (!hold_) {
    if (!systemWritten_ && folder == "system") systemWritten_ = true;
  } else if (systemWritten_ && folder != "system") {
    systemWritten_ = false;
  }
}

// ---- main memory

bool VirtualImageSource::ListMainMemory(const StoreCallContext& c) {
  VirtualImage* image = Image();
  if (!image || !c.item) return false;
  // The row listers take no image: they read the current one and return 2 when there is none.
  McsImageSelection selection(image->Memory());
  switch (static_cast<ExchangeItemKind>(c.item->GetKind())) {
    case ExchangeItemKind::Image:
    case ExchangeItemKind::AreaRoot:
      return ExchangeListFolderRows(*c.item) == 0;
    case ExchangeItemKind::HandheldFolder:
      // A folder item with an empty path lists the folder that a running folder walk has reached,
      // and fails when no walk is under way.
      return ExchangeListVariableRows(c.item->GetPath(), *c.item) == 0;
    default:
      return false;
  }
}

bool VirtualImageSource::RefuseDamaged(VirtualImage& image, const std::string& folder, const std::string& name) {
  if (!ImageVariableDamaged(image, folder, name)) return false;
  LinkShowError("Error", McsDamagedVariableText(folder, name));
  return true;
}

bool VirtualImageSource::DescribeVariable(const StoreCallContext& c, ByteVector* description, bool) {
  VirtualImage* image = Image();
  if (!image || !c.item) return false;
  const std::string folder = c.item->GetParentPath(), name = c.item->GetStoredName();
  // A summary entry counts as described without touching the description, and is tested before the
  // damage check and the image lookup.
  if (ImageIsSummary(folder, name)) return true;
  if (RefuseDamaged(*image, folder, name)) return false;
  return ImageDescribeVariable(*image, folder, name, description);
}

bool VirtualImageSource::ReadVariable(const StoreCallContext& c, ByteVector* data) {
  VirtualImage* image = Image();
  if (!image || !c.item) return false;
  const std::string folder = c.item->GetParentPath(), name = c.item->GetStoredName();
  if (ImageIsSummary(folder, name)) return true;
  if (RefuseDamaged(*image, folder, name)) return false;
  return ImageReadVariable(*image, folder, name, data);
}

// The status is set to refused before anything can fail, so an early return leaves a definite
// answer.
bool VirtualImageSource::OfferVariable(const StoreCallContext& c, ByteSpan description, const std::string& name,
                                       uint8_t* status, bool) {
  *status = kOfferRefused;
  VirtualImage* image = Image();
  if (!image || !c.item) return false;
  // Here and in WriteVariable the item is the receiving folder, so its own path names the folder;
  // when describing or reading, the item is the variable and the folder comes from its parent
  // path.
  const std::string folder = c.item->GetPath();
  if (ImageIsSummary(folder, name)) {
    *status = kOfferFree;
    return true;
  }
  return ImageOfferVariable(*image, folder, description, name, status);
}

bool VirtualImageSource::WriteVariable(const StoreCallContext& c, ByteSpan description, ByteSpan data,
                                       const std::string& name) {
  VirtualImage* image = Image();
  if (!image || !c.item) return false;
  const std::string folder = c.item->GetPath();
  // OfferVariable reports a summary entry as free, so its write must succeed too; the data is
  // dropped and the image stays unchanged.
  if (ImageIsSummary(folder, name)) return true;
  if (ImageWriteVariable(*image, folder, description, data, name) != kMcsOk) return false;
  NoteWrite(folder);
  return true;
}

bool VirtualImageSource::RenameEntry(StoreItem* item, const std::string& name) {
  VirtualImage* image = Image();
  if (!image || !item) return false;
  McsImageSelection selection(image->Memory());
  image->MarkModified();
  switch (static_cast<ExchangeItemKind>(item->GetKind())) {
    case ExchangeItemKind::HandheldFolder:
      return McsRenameFolder(item->GetStoredName().c_str(), name.c_str()) == kMcsOk;
    case ExchangeItemKind::HandheldEntry:
      return McsRenameVariable(item->GetParentPath().c_str(), item->GetStoredName().c_str(), name.c_str()) == kMcsOk;
    default:
      return false;
  }
}

bool VirtualImageSource::MoveVariable(const StoreCallContext& c, StoreItem* destination) {
  // Every early return leaves the scope without Succeed; only a completed move reaches it.
  OperationScope scope(c.dialog);
  VirtualImage* image = Image();
  if (!image || !c.item || !destination) return false;
  McsImageSelection selection(image->Memory());
  const std::string name = c.item->GetStoredName();
  // The same name is passed for source and destination, so only the folder changes.
  if (McsMoveVariable(c.item->GetParentPath().c_str(), name.c_str(), destination->GetPath().c_str(), name.c_str()) !=
      kMcsOk) {
    return false;
  }
  image->MarkModified();
  scope.Succeed();
  return true;
}

bool VirtualImageSource::CreateFolder(const StoreCallContext& c, const std::string& name) {
  OperationScope scope(c.dialog);
  VirtualImage* image = Image();
  if (!image) return false;
  const McsError created = ImageCreateFolder(*image, name);
  if (created == kMcsOk) {
    scope.Succeed();
    return true;
  }
  // Only a full folder table gets a message here; other refusals are just returned as false.
  if (created == kMcsErrFolderTableFull) ShowFolderLimitError();
  return false;
}

bool VirtualImageSource::DeleteFolder(const StoreCallContext& c) {
  VirtualImage* image = Image();
  if (!image || !c.item) return false;
  McsImageSelection selection(image->Memory());
  const std::string folder = c.item->GetPath();
  const McsError deleted = McsDeleteFolder(folder.c_str());
  if (deleted == kMcsOk) {
    image->MarkModified();
    return true;
  }
  // The store code picks the text: kMcsErrFolderLocked for "games" shows "Folder games is locked".
  LinkShowError("Error", WithName(DeleteFolderText(deleted), folder));
  return false;
}

bool VirtualImageSource::DeleteVariable(const StoreCallContext& c) {
  VirtualImage* image = Image();
  if (!image || !c.item) return false;
  const std::string name = c.item->GetStoredName();
  const McsError deleted = ImageDeleteVariable(*image, c.item->GetParentPath(), name);
  if (deleted == kMcsOk) return true;
  LinkShowError("Error", WithName(DeleteVariableText(deleted), name));
  return false;
}

// ---- storage memory

bool VirtualImageSource::ListStorage(const StoreCallContext& c) {
  VirtualImage* image = Image();
  if (!image || !c.item) return false;
  char name[kNbkMaxName + 2] = {};
  uint32_t size = 0;
  uint8_t type = 0, attributes = 0;
  // The lambda captures by reference, so each call hands over whatever FindFirst or FindNext last
  // wrote into these variables.
  auto hand = [&] {
    c.item->FindOrCreateChild({name, static_cast<int32_t>(size), type == 5 ? "D" : "b",
                               (attributes & kNbkReadOnlyAttribute) ? 'L' : 'U'});
  };
  std::unique_ptr<NbkEnumerator> found = image->FindFirst(c.item->GetListingPath(), name, &size, &type, &attributes);
  // No first match means an empty listing, which is a success. Otherwise FindFirst has already
  // delivered an entry, which must be handed over before FindNext overwrites it.
  if (!found) return true;
  hand();
  while (found->FindNext(name, &size, &type, &attributes) == 1) hand();
  return true;
}

bool VirtualImageSource::DescribeDocument(const StoreCallContext& c, ByteVector* header, bool) {
  VirtualImage* image = Image();
  return image && c.item && ImageDescribeDocument(*image, EntryPath(*c.item), header);
}

bool VirtualImageSource::ReadDocument(const StoreCallContext& c, ByteVector* data) {
  VirtualImage* image = Image();
  return image && c.item && ImageReadDocument(*image, EntryPath(*c.item), data);
}

bool VirtualImageSource::OfferDocument(const StoreCallContext& c, ByteSpan header, const std::string& name,
                                       uint8_t* status, bool) {
  *status = kOfferRefused;
  VirtualImage* image = Image();
  return image && c.item && ImageOfferDocument(*image, c.item->GetPath(), header, name, status);
}

bool VirtualImageSource::WriteDocument(const StoreCallContext& c, ByteSpan header, ByteSpan data,
                                       const std::string& name) {
  VirtualImage* image = Image();
  return image && c.item && ImageWriteDocument(*image, c.item->GetPath(), header, data, name);
}

bool VirtualImageSource::RenameDocument(StoreItem* item, const std::string& name) {
  VirtualImage* image = Image();
  if (!image || !item) return false;
  std::string from, to;
  switch (static_cast<ExchangeItemKind>(item->GetKind())) {
    case ExchangeItemKind::HandheldFolder:
      // A folder is renamed by its bare name, an entry by its full path: "a" in "docs" renamed to
      // "b" goes from "docs\a" to "docs\b".
      from = item->GetStoredName();
      to = name;
      break;
    case ExchangeItemKind::HandheldEntry:
      from = EntryPath(*item);
      to = Join(item->GetParentPath(), name);
      break;
    default:
      return false;
  }
  // RenameEntry reports success as 0, whereas DeleteMember below reports it as 1. The image is
  // marked modified only after success, so a refused rename gives the next commit nothing to save.
  if (image->RenameEntry(from, to) != 0) return false;
  image->MarkModified();
  return true;
}

bool VirtualImageSource::MoveDocument(const StoreCallContext& c, StoreItem* destination) {
  OperationScope scope(c.dialog);
  VirtualImage* image = Image();
  if (!image || !c.item || !destination) return false;
  // A move is a rename to a path in the destination: "docs\a" moved to "old" becomes "old\a", and
  // a destination with an empty path gives "a".
  if (image->RenameEntry(EntryPath(*c.item), Join(destination->GetPath(), c.item->GetStoredName())) != 0) return false;
  image->MarkModified();
  scope.Succeed();
  return true;
}

bool VirtualImageSource::CreateStorageFolder(const StoreCallContext& c, const std::string& name) {
  OperationScope scope(c.dialog);
  VirtualImage* image = Image();
  if (!image) return false;
  if (ImageCreateDocument(*image, name) != 0) {
    ShowFolderLimitError();
    return false;
  }
  scope.Succeed();
  return true;
}

bool VirtualImageSource::DeleteStorageFolder(const StoreCallContext& c) {
  VirtualImage* image = Image();
  // A folder is deleted by its stored name alone, while DeleteStorageEntry needs the entry's full
  // path.
  if (!image || !c.item || image->DeleteMember(c.item->GetStoredName()) != 1) return false;
  image->MarkModified();
  return true;
}

bool VirtualImageSource::DeleteStorageEntry(const StoreCallContext& c) {
  VirtualImage* image = Image();
  if (!image || !c.item || image->DeleteMember(EntryPath(*c.item)) != 1) return false;
  image->MarkModified();
  return true;
}
