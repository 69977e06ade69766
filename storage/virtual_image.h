// A virtual handheld in memory: its main memory, its eNotebook document store, a modified flag and a snapshot.
//
// The main-memory store works on one image at a time, the current one; Select() makes this
// image's memory current. The operations here that look at or change the main memory select
// this image for their own duration and put the previous current image back, unless they say
// otherwise. An image is used by one thread at a time; where a second thread uses the store,
// both keep to the rule of store_lock.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "storage/byte_order.h"
#include "storage/mcs_image.h"
#include "storage/notebook_store.h"
#include "storage/store_lock.h"

class ImageFileStream;

class VirtualImage {
 public:
  VirtualImage() = default;
  ~VirtualImage();
  VirtualImage(const VirtualImage&) = delete;
  VirtualImage& operator=(const VirtualImage&) = delete;

  // ---- the image
  // Makes this image's memory (possibly null) the store's current image.
  void Select();
  void MarkModified() { modified_ = true; }
  // True when the flag is set, or the memory differs from the last snapshot: bytes in use,
  // each folder's count and bytes, the number of folders, or a CRC-32 of the memory (without
  // the change bits, which readers clear), so a same-size overwrite is seen. False without memory.
  bool IsModified();
  // Records the snapshot of this image's memory.
  void TakeSnapshot();
  // Formats a fresh memory (freeing an old one), registers and resets the application data,
  // takes the snapshot and leaves the one empty document "main.NBK"; sets the flag. Leaves this
  // image current. False (and no memory) when the memory cannot be had.
  bool ResetMemory();
  // Formats the main memory afresh, in place when there is one (its address stays), registers
  // and resets the application data, takes the snapshot and sets the flag; the documents stay.
  // Leaves this image current. False (nothing changed) when a memory cannot be had.
  bool FormatMemory();
  void DiscardDocuments();  // clears the flag and every document
  void ClearDocuments();    // every document; the flag stays
  void FreeMemory();
  void Discard() {
    DiscardDocuments();
    FreeMemory();
  }
  uint8_t* Memory() const { return memory_.get(); }
  bool HasMemory() const { return memory_ != nullptr; }

  // ---- files (vtb_file.cpp, mcs_file.cpp)
  // Writes the virtual handheld file through a temporary file renamed over path when complete;
  // 1 written (flag cleared, new snapshot), 0 failed (the old file and the image unchanged).
  int SaveToFile(const char* path);
  // Reads a virtual handheld file into this image, which it selects and leaves current. 1
  // loaded (flag cleared, new snapshot); 0 failed, leaving a fresh image (as ResetMemory).
  int LoadFromFile(const char* path);
  int LoadFromStream(ImageFileStream& stream);
  // Writes the main-memory record (its tag included) / reads it after its tag.
  int WriteMemorySection(ImageFileStream& stream);
  int ReadMemorySection(ImageFileStream& stream);
  // Reads an old memory image file into this image, which it selects and leaves current. 1
  // loaded and consistent; 0 failed, leaving the image as it was.
  int LoadMcsImageFile(const char* path);
  int LoadMcsImageStream(ImageFileStream& stream);

  // ---- damaged variables
  // A variable whose data cannot be converted between the two byte orders (byte_order.h) does
  // not stop a file from loading: it stays in the image byte for byte as the file held it,
  // and a save writes it back so. It must never be converted, read as data, copied to another
  // place or sent: every place that hands variables out asks IsVariableDamaged first and
  // refuses with McsDamagedVariableText (store_error_messages.h). A copy of it inside the image
  // is as damaged as it is; once it is overwritten or deleted it is no longer damaged.

  // The variables the last load found damaged (folder, name, type and bytes), in the order of
  // the folder table ("system" first); empty after a failed load, a reset or a format.
  const McsDamagedList& LoadDamagedVariables() const { return damaged_; }
  // Whether the variable folder\name of this image holds a damaged variable's type and bytes.
  // False for a missing variable and an image without memory.
  bool IsVariableDamaged(const char* folder, const char* name);
  // The damaged variables this image holds now, where they lie now, in folder-table order.
  McsDamagedList DamagedVariables();

  // ---- the document store (notebook_store.cpp)
  int CreateDocument(const std::string& name);
  int CreateMember(const std::string& path);
  // 0 and *handle, or a code: -2 no ".NBK\" (and memory exhausted), -3, -1, -14, -8.
  int OpenMember(const std::string& path, int mode, NbkHandle** handle);
  // The member's open flag as it was (0 for a handle whose member went away); frees the handle.
  int CloseMember(NbkHandle* handle);
  // n; -12 when the free space is below n; -2 when the write fails.
  int WriteMember(NbkHandle* handle, const void* src, uint32_t n);
  int GetMemberInfo(const std::string& path, uint32_t* size, uint8_t* type, uint8_t* attributes);
  int SetMemberAttributes(const std::string& path, uint32_t value);
  // 1 deleted, 0 not found, -8 the member (or a member of the document) is open.
  int DeleteMember(const std::string& path);
  int RenameEntry(const std::string& oldPath, const std::string& newPath);
  uint32_t GetStoreFreeSpace() const;
  int EntryCount() const;
  // The first match and its enumerator, or null (also when an output is missing).
  std::unique_ptr<NbkEnumerator> FindFirst(const std::string& pattern, char* name, uint32_t* size, uint8_t* type,
                                           uint8_t* attributes);
  const std::vector<std::unique_ptr<NbkDocument>>& Documents() const { return documents_; }
  NbkDocument* FindDocument(const std::string& name) const;

  void SetObserver(NbkObserver* observer) { observer_ = observer; }
  void SetListener(NbkListener* listener) { listener_ = listener; }

 private:
  friend class NbkHandle;
  friend class NbkEnumerator;

  struct FolderFigures {
    uint16_t count = 0;
    uint32_t bytes = 0;
  };
  struct Snapshot {
    int folderCount = 0;
    uint32_t usedBytes = 0;
    FolderFigures folders[kMcsFolderCount] = {};
    uint32_t crc = 0;
  };
  void Measure(Snapshot* out);
  void Notify(uint32_t kind, const std::string& first, const std::string& second = {});
  void DetachHandles();
  void InsertDocument(std::unique_ptr<NbkDocument> document);
  bool HasOpenMember(const NbkDocument& document) const;
  bool ReadRecords(ImageFileStream& stream);

  Snapshot snapshot_;
  McsDamagedList damaged_;  // as the last load found them
  NbkObserver* observer_ = nullptr;
  NbkListener* listener_ = nullptr;
  std::vector<std::unique_ptr<NbkDocument>> documents_;
  std::vector<NbkHandle*> handles_;  // open handles, not owned
  bool modified_ = false;
  std::unique_ptr<uint8_t[]> memory_;
};

// Makes an image current for a scope and puts the previous current image back, holding the
// store's lock (store_lock.h) all the while: another thread's selection scope waits, so it
// never sees this image current nor has its own image taken away mid-operation.
// The default constructor keeps the current image across a scope whose operations leave
// their own image current; it reads that image under the lock, so another thread's
// selection cannot slip in between.
class McsImageSelection {
 public:
  McsImageSelection();
  explicit McsImageSelection(uint8_t* image);
  ~McsImageSelection();
  McsImageSelection(const McsImageSelection&) = delete;
  McsImageSelection& operator=(const McsImageSelection&) = delete;

 private:
  McsStoreLock lock_;  // first: taken before the current image is read, released last
  uint8_t* previous_;
};

// The global image of the active virtual handheld; it has no memory until reset or loaded.
VirtualImage& GetCurrentVirtualImage();
// Discards the global image's documents and memory (tests).
void VirtualImageResetGlobal();
