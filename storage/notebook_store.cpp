// The eNotebook document store: names and paths, documents and members, handles, enumeration, plain functions.
#include "storage/notebook_store.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "numtext/mbtext.h"
#include "platform/wildcard.h"
#include "storage/virtual_image.h"

namespace {

constexpr char kSeparator[] = ".NBK\\";

// A path split at its first ".NBK\": the document keeps its ".NBK".
struct SplitPath {
  bool member = false;
  std::string document;
  std::string name;
};

bool Split(const std::string& path, SplitPath* out) {
  const size_t at = path.find(kSeparator);
  out->member = at != std::string::npos;
  if (!out->member) {
    out->document = path;
    out->name.clear();
  } else {
    out->document = path.substr(0, at + 4);
    out->name = path.substr(at + 5);
  }
  return path.size() <= kNbkMaxPath;
}

int Compare(const std::string& a, const std::string& b) { return MbStrCompare(a.c_str(), b.c_str()); }

// Inserts entry in front of the first entry whose name compares greater.
template <class T>
void InsertOrdered(std::vector<std::unique_ptr<T>>* list, std::unique_ptr<T> entry) {
  auto at = std::find_if(list->begin(), list->end(),
                         [&](const std::unique_ptr<T>& e) { return Compare(e->Name(), entry->Name()) > 0; });
  list->insert(at, std::move(entry));
}

// The first entry of that name (the list may come from a file, so no binary search).
template <class List>
auto FindByName(List& list, const std::string& name) {
  return std::find_if(list.begin(), list.end(), [&](const auto& e) { return e->Name() == name; });
}

void CopyName(char* out, const std::string& name) {
  const size_t n = std::min(name.size(), kNbkMaxName);
  std::memcpy(out, name.data(), n);
  out[n] = 0;
}

}  // namespace

bool NbkIsValidName(const std::string& name) {
  if (name.empty() || name.size() > kNbkMaxName) return false;
  const size_t n = name.size();
  for (size_t i = 0; i < n; ++i) {
    const auto c = static_cast<uint8_t>(name[i]);
    if (c >= 0x7F) {
      ++i;  // the second byte of a two-byte character is anything
      continue;
    }
    if (c == '*' || c == '?' || c == '\\') return false;
    if (c == '.' && !(n >= 4 && i == n - 4)) return false;
  }
  return true;
}

NbkMember* NbkDocument::FindMember(const std::string& name) const {
  auto it = FindByName(members, name);
  return it == members.end() ? nullptr : it->get();
}

// ---------------------------------------------------------------------------
// Handles

int NbkHandle::Read(void* dst, uint32_t n) {
  if (!member_ || !dst) return kNbkBadPath;
  if (position_ > member_->size || n > member_->size - position_) return kNbkBadPath;
  if (n > 0) std::memcpy(dst, member_->data.data() + position_, n);
  position_ += n;
  return static_cast<int>(n);
}

int NbkHandle::Write(const void* src, uint32_t n) {
  if (!member_ || (!src && n > 0)) return 0;
  const uint64_t end = uint64_t{position_} + n;
  if (end > kNbkCapacity) return 0;
  if (end > member_->data.size()) {
    try {
      member_->data.resize(static_cast<size_t>(end));
    } catch (const std::bad_alloc&) {
      return 0;  // the member stays as it was
    }
  }
  if (n > 0) std::memcpy(member_->data.data() + position_, src, n);
  position_ = static_cast<uint32_t>(end);
  member_->size = std::max(member_->size, position_);
  written_ = true;
  return 1;
}

// ---------------------------------------------------------------------------
// The store's operations

NbkDocument* VirtualImage::FindDocument(const std::string& name) const {
  auto it = FindByName(documents_, name);
  return it == documents_.end() ? nullptr : it->get();
}

void VirtualImage::Notify(uint32_t kind, const std::string& first, const std::string& second) {
  if (!listener_) return;
  NbkNotification change;
  change.kind = kind;
  CopyName(change.first, first);
  CopyName(change.second, second);
  listener_->StoreChanged(change);
}

void VirtualImage::InsertDocument(std::unique_ptr<NbkDocument> document) {
  InsertOrdered(&documents_, std::move(document));
}

int VirtualImage::EntryCount() const {
  size_t count = documents_.size();
  for (const auto& d : documents_) count += d->members.size();
  return static_cast<int>(count);
}

uint32_t VirtualImage::GetStoreFreeSpace() const {
  uint64_t used = 0;
  for (const auto& d : documents_) {
    for (const auto& m : d->members) used += m->size;
  }
  return used >= kNbkCapacity ? 0 : static_cast<uint32_t>(kNbkCapacity - used);
}

int VirtualImage::CreateDocument(const std::string& name) {
  if (name.size() > kNbkMaxPath || !NbkIsValidName(name)) return kNbkBadPath;
  if (EntryCount() >= kNbkMaxEntries) return kNbkStoreFull;
  if (FindDocument(name)) return kNbkExists;
  InsertDocument(std::make_unique<NbkDocument>(name));
  modified_ = true;
  Notify(kNbkDocumentCreated, name);
  return 0;
}

int VirtualImage::CreateMember(const std::string& path) {
  if (EntryCount() >= kNbkMaxEntries) return kNbkStoreFull;
  SplitPath p;
  if (!Split(path, &p) || !p.member) return kNbkBadPath;
  if (!NbkIsValidName(p.name)) return kNbkBadMemberName;
  NbkDocument* document = FindDocument(p.document);
  if (!document || document->FindMember(p.name)) return kNbkExists;
  InsertOrdered(&document->members, std::make_unique<NbkMember>(p.name));
  modified_ = true;
  Notify(kNbkMemberCreated, p.document);
  return 0;
}

int VirtualImage::OpenMember(const std::string& path, int mode, NbkHandle** handle) {
  if (handle) *handle = nullptr;
  SplitPath p;
  if (!handle || !Split(path, &p) || !p.member) return kNbkBadPath;
  if (!NbkIsValidName(p.name)) return kNbkBadMemberName;
  NbkDocument* document = FindDocument(p.document);
  NbkMember* member = document ? document->FindMember(p.name) : nullptr;
  if (!member) return kNbkNotFound;
  const bool writes = mode == kNbkModeRewrite || mode == kNbkModeWrite || mode == kNbkModeWrite2;
  if (writes && (member->attributes & kNbkReadOnlyAttribute)) return kNbkReadOnly;
  if (member->open) return kNbkAlreadyOpen;
  NbkHandle* h = new (std::nothrow) NbkHandle(member, mode == kNbkModeRewrite);
  if (!h) return kNbkBadPath;
  try {
    handles_.push_back(h);
  } catch (const std::bad_alloc&) {
    delete h;
    return kNbkBadPath;
  }
  member->open = true;
  if (mode == kNbkModeRewrite && member->size != 0) {
    member->size = 0;
    modified_ = true;  // emptying is a change that must reach the file
  }
  *handle = h;
  return 0;
}

int VirtualImage::CloseMember(NbkHandle* handle) {
  auto it = std::find(handles_.begin(), handles_.end(), handle);
  if (!handle || it == handles_.end()) return 0;
  handles_.erase(it);
  int wasOpen = 0;
  if (NbkMember* member = handle->member_) {
    wasOpen = member->open ? 1 : 0;
    if (handle->written_) modified_ = true;
    if (handle->emptied_ && modified_ && observer_) observer_->MemberRewritten();
    member->open = false;
  }
  delete handle;
  return wasOpen;
}

int VirtualImage::WriteMember(NbkHandle* handle, const void* src, uint32_t n) {
  if (!handle || std::find(handles_.begin(), handles_.end(), handle) == handles_.end()) return kNbkBadPath;
  if (GetStoreFreeSpace() < n) return kNbkStoreFull;
  if (handle->Write(src, n) != 1) return kNbkBadPath;
  modified_ = true;
  return static_cast<int>(n);
}

int VirtualImage::GetMemberInfo(const std::string& path, uint32_t* size, uint8_t* type, uint8_t* attributes) {
  SplitPath p;
  if (!Split(path, &p) || !p.member) return kNbkNotFound;
  NbkDocument* document = FindDocument(p.document);
  NbkMember* member = document ? document->FindMember(p.name) : nullptr;
  if (!member) return kNbkNotFound;
  if (size) *size = member->size;
  if (type) *type = member->type;
  if (attributes) *attributes = member->attributes;
  return 0;
}

int VirtualImage::SetMemberAttributes(const std::string& path, uint32_t value) {
  SplitPath p;
  if (!Split(path, &p) || !p.member) return kNbkNotFound;
  NbkDocument* document = FindDocument(p.document);
  NbkMember* member = document ? document->FindMember(p.name) : nullptr;
  if (!member) return kNbkNotFound;
  const auto attributes = static_cast<uint8_t>(value);
  if (member->attributes != attributes) modified_ = true;  // the attributes are saved too
  member->attributes = attributes;
  Notify(kNbkAttributesSet, path);
  return 0;
}

bool VirtualImage::HasOpenMember(const NbkDocument& document) const {
  return std::any_of(document.members.begin(), document.members.end(),
                     [](const std::unique_ptr<NbkMember>& m) { return m->open; });
}

int VirtualImage::DeleteMember(const std::string& path) {
  SplitPath p;
  if (!Split(path, &p)) return 0;
  auto doc = FindByName(documents_, p.document);
  if (doc == documents_.end()) return 0;
  if (!p.member) {
    if (HasOpenMember(**doc)) return kNbkAlreadyOpen;
    documents_.erase(doc);
    modified_ = true;
    Notify(kNbkDocumentDeleted, path);
    return 1;
  }
  auto& members = (*doc)->members;
  auto member = FindByName(members, p.name);
  if (member == members.end()) return 0;
  if ((*member)->open) return kNbkAlreadyOpen;
  members.erase(member);
  modified_ = true;
  Notify(kNbkMemberDeleted, path);
  return 1;
}

int VirtualImage::RenameEntry(const std::string& oldPath, const std::string& newPath) {
  SplitPath from, to;
  if (!Split(oldPath, &from) || !Split(newPath, &to)) return kNbkBadPath;
  if (Compare(oldPath, newPath) == 0) return 0;
  if (from.member != to.member) return kNbkBadPath;
  if (!from.member) {
    auto doc = FindByName(documents_, from.document);
    if (doc == documents_.end() || FindDocument(to.document) || !NbkIsValidName(to.document)) return kNbkBadPath;
    std::unique_ptr<NbkDocument> moved = std::move(*doc);
    documents_.erase(doc);
    moved->SetName(to.document);
    InsertDocument(std::move(moved));
    modified_ = true;
    Notify(kNbkDocumentRenamed, oldPath, newPath);
    return 0;
  }
  NbkDocument* source = FindDocument(from.document);
  if (!NbkIsValidName(to.name) || !source) return kNbkBadPath;
  NbkDocument* target = from.document == to.document ? source : FindDocument(to.document);
  if (!target) return kNbkBadPath;
  if (target->FindMember(to.name)) return kNbkExists;
  auto member = FindByName(source->members, from.name);
  if (member == source->members.end()) return kNbkBadPath;
  std::unique_ptr<NbkMember> moved = std::move(*member);
  source->members.erase(member);
  moved->SetName(to.name);
  InsertOrdered(&target->members, std::move(moved));
  modified_ = true;
  Notify(kNbkMemberRenamed, oldPath, newPath);
  return 0;
}

// ---------------------------------------------------------------------------
// Enumeration

std::unique_ptr<NbkEnumerator> VirtualImage::FindFirst(const std::string& pattern, char* name, uint32_t* size,
                                                       uint8_t* type, uint8_t* attributes) {
  if (!name || !size || !type || !attributes) return nullptr;
  SplitPath p;
  if (!Split(pattern, &p)) return nullptr;
  std::unique_ptr<NbkEnumerator> e(new NbkEnumerator(this, p.member ? p.document : std::string(),
                                                     p.member ? p.name : pattern));
  if (!e->FindNext(name, size, type, attributes)) return nullptr;
  return e;
}

int NbkEnumerator::FindNext(char* name, uint32_t* size, uint8_t* type, uint8_t* attributes) {
  if (!image_ || !name || !size || !type || !attributes) return 0;
  // Continue after the name last returned, found again by name; from the front when it is gone.
  auto next = [&](const auto& list) -> const NbkEntry* {
    size_t from = 0;
    if (started_) {
      auto it = FindByName(list, last_);
      if (it != list.end()) from = static_cast<size_t>(it - list.begin()) + 1;
    }
    for (size_t i = from; i < list.size(); ++i) {
      if (WildcardMatchList(list[i]->Name(), pattern_)) return list[i].get();
    }
    return nullptr;
  };
  const NbkEntry* found = nullptr;
  if (document_.empty()) {
    found = next(image_->documents_);
    if (found) {
      *size = 0;
      *type = 5;
      *attributes = 0;
    }
  } else if (const NbkDocument* document = image_->FindDocument(document_)) {
    const NbkEntry* entry = next(document->members);
    if (entry) {
      const auto* member = static_cast<const NbkMember*>(entry);
      *size = member->size;
      *type = member->type;
      *attributes = member->attributes;
      found = entry;
    }
  }
  if (!found) return 0;
  CopyName(name, found->Name());
  last_ = found->Name();
  started_ = true;
  return 1;
}

int NbkFindClose(std::unique_ptr<NbkEnumerator> enumerator) { return enumerator ? 1 : 0; }

// ---------------------------------------------------------------------------
// The plain functions over the global image

namespace {
std::string Text(const char* s) { return s ? std::string(s) : std::string(); }
}  // namespace

int NbkOpen(const char* path, int mode, NbkHandle** handle) {
  return GetCurrentVirtualImage().OpenMember(Text(path), mode, handle);
}

int NbkClose(NbkHandle* handle) { return GetCurrentVirtualImage().CloseMember(handle) ? 0 : kNbkBadPath; }
int NbkCreate(const char* path) { return GetCurrentVirtualImage().CreateMember(Text(path)); }
int NbkSetAttributes(const char* path, uint32_t value) {
  return GetCurrentVirtualImage().SetMemberAttributes(Text(path), value);
}
int NbkRead(NbkHandle* handle, void* dst, uint32_t n) { return handle ? handle->Read(dst, n) : kNbkBadPath; }
int NbkWrite(NbkHandle* handle, const void* src, uint32_t n) {
  return GetCurrentVirtualImage().WriteMember(handle, src, n);
}
int NbkDelete(const char* path) {
  const int r = GetCurrentVirtualImage().DeleteMember(Text(path));
  return r == 1 ? 0 : r == 0 ? kNbkBadPath : r;
}
int NbkRename(const char* oldPath, const char* newPath) {
  return GetCurrentVirtualImage().RenameEntry(Text(oldPath), Text(newPath));
}
int NbkCreateDocument(const char* name) { return GetCurrentVirtualImage().CreateDocument(Text(name)); }
uint32_t NbkGetSize(NbkHandle* handle) { return handle && handle->Member() ? handle->Member()->size : 0; }
uint32_t NbkGetFreeSpace() { return GetCurrentVirtualImage().GetStoreFreeSpace(); }
int NbkGetInfo(const char* path, uint32_t* size, uint8_t* type, uint8_t* attributes) {
  return GetCurrentVirtualImage().GetMemberInfo(Text(path), size, type, attributes);
}
int NbkMaxEntries() { return kNbkMaxEntries; }
