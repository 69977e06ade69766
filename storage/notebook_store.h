// The eNotebook document store of a virtual handheld: documents, their members, open handles, enumeration.
//
// Paths: a member is named "<document>.NBK\<member>" (split at the first ".NBK\"); a path
// without ".NBK\" names a document. Paths of more than 127 bytes are refused. Results are 0 (or
// a pointer) for success and negative codes for failure, as listed per operation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ImageFileStream;
class VirtualImage;

inline constexpr uint32_t kNbkCapacity = 5495000;  // bytes of all members together
inline constexpr int kNbkMaxEntries = 372;         // documents and members together
inline constexpr size_t kNbkMaxPath = 127;         // bytes of a path, terminator excluded
inline constexpr size_t kNbkMaxName = 255;         // bytes of a stored name

// Result codes.
inline constexpr int kNbkNotFound = -1;
inline constexpr int kNbkBadPath = -2;  // also: too few bytes to read, not found for the plain functions
inline constexpr int kNbkBadMemberName = -3;
inline constexpr int kNbkAlreadyOpen = -8;
inline constexpr int kNbkStoreFull = -12;
inline constexpr int kNbkExists = -13;
inline constexpr int kNbkReadOnly = -14;

inline constexpr uint8_t kNbkReadOnlyAttribute = 0x01;

// Open modes.
inline constexpr int kNbkModeRead = 1;
inline constexpr int kNbkModeRewrite = 2;  // empties the member
inline constexpr int kNbkModeWrite = 3;
inline constexpr int kNbkModeWrite2 = 131;

// Kinds of change notifications.
enum NbkChange : uint32_t {
  kNbkMemberCreated = 0,
  kNbkDocumentCreated = 1,
  kNbkAttributesSet = 2,
  kNbkMemberRenamed = 3,
  kNbkDocumentRenamed = 4,
  kNbkMemberDeleted = 5,
  kNbkDocumentDeleted = 6,
};

struct NbkNotification {
  uint32_t kind = 0;
  char first[256] = {};
  char second[256] = {};
};

// Told of every change of an image's document store.
class NbkListener {
 public:
  virtual ~NbkListener() = default;
  virtual void StoreChanged(const NbkNotification& change) = 0;
};

// Told when a member opened for rewriting is closed after the image changed.
class NbkObserver {
 public:
  virtual ~NbkObserver() = default;
  virtual void MemberRewritten() = 0;
};

// Name rule of new documents and members: no "*", "?" or "\"; a "." only where it begins the
// last four bytes; a byte from 0x7F up starts a two-byte character whose second byte is not
// examined. Here an empty name and one longer than 255 bytes are refused too.
bool NbkIsValidName(const std::string& name);

// A document or a member: its name (at most 255 bytes).
class NbkEntry {
 public:
  explicit NbkEntry(std::string name) : name_(std::move(name)) {}
  virtual ~NbkEntry() = default;
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  // The entry's record of the virtual handheld file (without the tag).
  virtual bool Write(ImageFileStream& stream) const = 0;
  virtual bool Read(ImageFileStream& stream) = 0;

 private:
  std::string name_;
};

class NbkMember : public NbkEntry {
 public:
  explicit NbkMember(std::string name) : NbkEntry(std::move(name)) {}
  bool Write(ImageFileStream& stream) const override;
  bool Read(ImageFileStream& stream) override;

  uint8_t type = 1;
  uint8_t attributes = 0;
  uint32_t size = 0;               // bytes in use of data
  std::vector<uint8_t> data;       // at least size bytes; empty when nothing was written
  bool open = false;
};

class NbkDocument : public NbkEntry {
 public:
  explicit NbkDocument(std::string name) : NbkEntry(std::move(name)) {}
  // Name record with the member count; the members' records are written by the caller.
  bool Write(ImageFileStream& stream) const override;
  // Reads the name record (the stored member count is read and not used).
  bool Read(ImageFileStream& stream) override;

  NbkMember* FindMember(const std::string& name) const;
  std::vector<std::unique_ptr<NbkMember>> members;
};

// An open member. Lives from VirtualImage::OpenMember to VirtualImage::CloseMember. When its
// member goes away under it (the documents cleared or loaded over), it fails every read and
// write and its close answers 0.
class NbkHandle {
 public:
  // n, or kNbkBadPath when fewer than n bytes remain after the position (nothing is copied).
  int Read(void* dst, uint32_t n);
  // 1, or 0 when the data cannot grow. Grows the member to position + n when needed.
  int Write(const void* src, uint32_t n);
  NbkMember* Member() const { return member_; }
  uint32_t Position() const { return position_; }

 private:
  friend class VirtualImage;
  NbkHandle(NbkMember* member, bool emptied) : member_(member), emptied_(emptied) {}
  NbkMember* member_;
  uint32_t position_ = 0;
  bool written_ = false;
  bool emptied_;
};

// Enumeration of documents (a pattern without ".NBK\") or of one document's members.
class NbkEnumerator {
 public:
  // 1 and the next match; 0 at the end. name receives at most 256 bytes.
  int FindNext(char* name, uint32_t* size, uint8_t* type, uint8_t* attributes);

 private:
  friend class VirtualImage;
  NbkEnumerator(VirtualImage* image, std::string document, std::string pattern)
      : image_(image), document_(std::move(document)), pattern_(std::move(pattern)) {}
  VirtualImage* image_;
  std::string document_;  // empty: documents are enumerated
  std::string pattern_;
  std::string last_;
  bool started_ = false;
};

// Destroys an enumerator: 1 for a non-null one, else 0.
int NbkFindClose(std::unique_ptr<NbkEnumerator> enumerator);

// The handheld software's interface: each works on the global image (GetCurrentVirtualImage).
// *handle = the open member, or null with the code (memory exhausted gives -2).
int NbkOpen(const char* path, int mode, NbkHandle** handle);
int NbkClose(NbkHandle* handle);                  // 0 when the member was open, else -2
int NbkCreate(const char* path);
int NbkSetAttributes(const char* path, uint32_t value);
int NbkRead(NbkHandle* handle, void* dst, uint32_t n);
int NbkWrite(NbkHandle* handle, const void* src, uint32_t n);
int NbkDelete(const char* path);                  // 0 done, -2 not found, -8 open
int NbkRename(const char* oldPath, const char* newPath);
int NbkCreateDocument(const char* name);
uint32_t NbkGetSize(NbkHandle* handle);
uint32_t NbkGetFreeSpace();
int NbkGetInfo(const char* path, uint32_t* size, uint8_t* type, uint8_t* attributes);
int NbkMaxEntries();
