// The interfaces behind every place of the exchange window: a data source answers for a place
// as a whole, a data store for one area of entries; the two areas of a handheld forward their
// entry operations to the handheld's source.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "link/store_item.h"

using ByteVector = std::vector<uint8_t>;
using ByteSpan = std::span<const uint8_t>;

// A place as a whole: a connected handheld, a virtual handheld, a computer folder or one file.
// Shared by the place's item and its areas (std::shared_ptr).
class DataSource {
 public:
  virtual ~DataSource() = default;
  virtual bool IsConnected() { return true; }
  virtual bool CanRename() { return false; }
  virtual bool Rename(const std::string& /*name*/) { return false; }
  virtual bool Connect() { return true; }
  virtual bool Disconnect() { return true; }
  virtual bool IsReadOnly() = 0;
  virtual void SetReadOnly(bool /*flag*/) {}
  virtual int VersionMajor() { return 3; }
  virtual int VersionMinor() { return 0; }
  virtual int VersionBuild() { return 0; }
  // The version the handheld told, which may be newer than the one the link works with.
  virtual int ReportedVersionMajor() { return VersionMajor(); }
  virtual int ReportedVersionMinor() { return VersionMinor(); }
  virtual void BeginHold() {}
  virtual void EndHold() {}
  virtual void Commit() {}
  virtual bool EraseAllData() { return false; }
  virtual bool PutAddInsFirst() { return false; }
};

class DataStore;

// A handheld, connected or virtual: its two memory areas and the operations behind them.
// Names are handheld text. Descriptions are VariableDescription and StorageEntryHeader bytes.
class HandheldDataSource : public DataSource, public std::enable_shared_from_this<HandheldDataSource> {
 public:
  // New area objects over this source; the caller owns them.
  std::unique_ptr<DataStore> CreateMainMemoryArea();
  std::unique_ptr<DataStore> CreateStorageArea();

  virtual bool ListMainMemory(const StoreCallContext& context) = 0;
  virtual bool DescribeVariable(const StoreCallContext& context, ByteVector* description, bool decline) = 0;
  virtual bool ReadVariable(const StoreCallContext& context, ByteVector* data) = 0;
  virtual bool OfferVariable(const StoreCallContext& context, ByteSpan description, const std::string& name,
                             uint8_t* status, bool checkOnly) = 0;
  virtual bool WriteVariable(const StoreCallContext& context, ByteSpan description, ByteSpan data,
                             const std::string& name) = 0;
  virtual bool RenameEntry(StoreItem* item, const std::string& name) = 0;
  virtual bool MoveVariable(const StoreCallContext& context, StoreItem* destination) = 0;
  virtual bool CreateFolder(const StoreCallContext& context, const std::string& name) = 0;
  virtual bool MoveMainMemoryFolder(const StoreCallContext&, StoreItem*) { return false; }
  virtual bool DeleteFolder(const StoreCallContext& context) = 0;
  virtual bool DeleteVariable(const StoreCallContext& context) = 0;
  virtual bool ListStorage(const StoreCallContext& context) = 0;
  virtual bool DescribeDocument(const StoreCallContext& context, ByteVector* header, bool decline) = 0;
  virtual bool ReadDocument(const StoreCallContext& context, ByteVector* data) = 0;
  virtual bool OfferDocument(const StoreCallContext& context, ByteSpan header, const std::string& name,
                             uint8_t* status, bool checkOnly) = 0;
  virtual bool WriteDocument(const StoreCallContext& context, ByteSpan header, ByteSpan data,
                             const std::string& name) = 0;
  virtual bool RenameDocument(StoreItem* item, const std::string& name) = 0;
  virtual bool MoveDocument(const StoreCallContext& context, StoreItem* destination) = 0;
  virtual bool CreateStorageFolder(const StoreCallContext& context, const std::string& name) = 0;
  virtual bool MoveStorageFolder(const StoreCallContext&, StoreItem*) { return false; }
  virtual bool DeleteStorageFolder(const StoreCallContext& context) = 0;
  virtual bool DeleteStorageEntry(const StoreCallContext& context) = 0;

  // A source whose calls must be bracketed (a connected handheld pauses its keep-alive while
  // its areas work) answers true; its areas then call Suspend before and Resume after each
  // forwarded call, also when the call throws.
  virtual bool BracketsCalls() { return false; }
  virtual void SuspendKeepAlive() {}
  virtual void ResumeKeepAlive() {}
};

// The tag of a store, four characters read in memory order ("SCM_").
constexpr uint32_t StoreTag(const char (&text)[5]) {
  return static_cast<uint32_t>(static_cast<uint8_t>(text[0])) | static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(text[3])) << 24;
}
inline constexpr uint32_t kTagMainMemory = StoreTag("SCM_");
inline constexpr uint32_t kTagStorage = StoreTag("SLF_");  // also add-in and language files
inline constexpr uint32_t kTagComputer = StoreTag("SYS_");

// One area of entries as the items see it.
class DataStore {
 public:
  virtual ~DataStore() = default;
  virtual uint32_t KindTag() = 0;
  virtual bool IsReservedName(const std::string& name) = 0;
  virtual bool IsSystemFolder(const std::string& name) = 0;
  // 5 main memory, 4 storage, -1 computer and files (an item kind code).
  virtual int ChildKind() = 0;
  virtual std::string DefaultFolderName() = 0;
  virtual int MaxNameLength() = 0;
  virtual bool IsValidName(const std::string& name) = 0;
  virtual std::string PrimaryExtension() { return {}; }
  virtual std::string SecondaryExtension() { return {}; }  // the suffix of entry names
  virtual std::string SizeText(uint32_t size) = 0;
  virtual std::string KindText(const std::string& kind) = 0;
  virtual std::string AttributeText(int32_t attributes) = 0;
  virtual bool List(const StoreCallContext& context) = 0;
  // With decline, only the description is fetched (a handheld is told not to send the data).
  virtual bool Describe(const StoreCallContext& context, ByteVector* description, bool decline) = 0;
  virtual bool Read(const StoreCallContext& context, ByteVector* data) = 0;
  // With checkOnly, asks whether the entry could be written and writes nothing; status gets
  // the conflict flags (true) or the refusal's code (false).
  virtual bool Offer(const StoreCallContext& context, ByteSpan description, const std::string& name,
                     uint8_t* status, bool checkOnly) = 0;
  virtual bool Write(const StoreCallContext& context, ByteSpan description, ByteSpan data,
                     const std::string& name) = 0;
  virtual bool Move(const StoreCallContext& context, StoreItem* destination) = 0;
  virtual bool Rename(StoreItem* item, const std::string& name) = 0;
  virtual bool CreateFolder(const StoreCallContext& context, const std::string& name) = 0;
  virtual bool MoveFolder(const StoreCallContext&, StoreItem*) { return false; }
  virtual bool DeleteFolder(const StoreCallContext& context) = 0;
  virtual bool DeleteEntry(const StoreCallContext& context) = 0;
};

// An area of a handheld: holds its source and forwards every entry operation to it.
class HandheldArea : public DataStore {
 public:
  explicit HandheldArea(std::shared_ptr<HandheldDataSource> source) : source_(std::move(source)) {}
  HandheldDataSource& Source() { return *source_; }
  std::string AttributeText(int32_t attributes) override;
  virtual std::string DefaultDocumentName() { return {}; }

 protected:
  // Runs call(source) inside the source's bracket, when it asks for one.
  template <class Call>
  bool Forward(Call call) {
    Bracket bracket(*source_);
    return call(*source_);
  }

 private:
  class Bracket {
   public:
    explicit Bracket(HandheldDataSource& source) : source_(source.BracketsCalls() ? &source : nullptr) {
      if (source_) source_->SuspendKeepAlive();
    }
    ~Bracket() {
      if (source_) source_->ResumeKeepAlive();
    }
    Bracket(const Bracket&) = delete;
    Bracket& operator=(const Bracket&) = delete;

   private:
    HandheldDataSource* source_;
  };
  std::shared_ptr<HandheldDataSource> source_;
};

// A handheld's main memory: folders of variables.
class MainMemoryArea : public HandheldArea {
 public:
  using HandheldArea::HandheldArea;
  uint32_t KindTag() override { return kTagMainMemory; }
  bool IsReservedName(const std::string& name) override;
  bool IsSystemFolder(const std::string& name) override;
  int ChildKind() override { return 5; }
  std::string DefaultFolderName() override { return "NewFolde"; }
  int MaxNameLength() override { return 8; }
  bool IsValidName(const std::string& name) override;
  std::string SizeText(uint32_t size) override;
  std::string KindText(const std::string& kind) override { return kind; }
  bool List(const StoreCallContext& c) override;
  bool Describe(const StoreCallContext& c, ByteVector* d, bool decline) override;
  bool Read(const StoreCallContext& c, ByteVector* data) override;
  bool Offer(const StoreCallContext& c, ByteSpan d, const std::string& name, uint8_t* status, bool checkOnly) override;
  bool Write(const StoreCallContext& c, ByteSpan d, ByteSpan data, const std::string& name) override;
  bool Move(const StoreCallContext& c, StoreItem* destination) override;
  bool Rename(StoreItem* item, const std::string& name) override;
  bool CreateFolder(const StoreCallContext& c, const std::string& name) override;
  bool MoveFolder(const StoreCallContext& c, StoreItem* destination) override;
  bool DeleteFolder(const StoreCallContext& c) override;
  bool DeleteEntry(const StoreCallContext& c) override;
};

// A handheld's storage memory: eNotebook documents, folders and add-ins.
class StorageArea : public HandheldArea {
 public:
  using HandheldArea::HandheldArea;
  uint32_t KindTag() override { return kTagStorage; }
  bool IsReservedName(const std::string& name) override;
  bool IsSystemFolder(const std::string&) override { return false; }
  int ChildKind() override { return 4; }
  std::string DefaultFolderName() override { return "New Folder"; }
  int MaxNameLength() override { return 20; }
  bool IsValidName(const std::string& name) override;
  std::string PrimaryExtension() override { return ".NBK"; }
  std::string SecondaryExtension() override { return ".ENB"; }
  std::string SizeText(uint32_t size) override;
  std::string KindText(const std::string& kind) override;
  std::string DefaultDocumentName() override { return "main.NBK"; }
  bool List(const StoreCallContext& c) override;
  bool Describe(const StoreCallContext& c, ByteVector* d, bool decline) override;
  bool Read(const StoreCallContext& c, ByteVector* data) override;
  bool Offer(const StoreCallContext& c, ByteSpan d, const std::string& name, uint8_t* status, bool checkOnly) override;
  bool Write(const StoreCallContext& c, ByteSpan d, ByteSpan data, const std::string& name) override;
  bool Move(const StoreCallContext& c, StoreItem* destination) override;
  bool Rename(StoreItem* item, const std::string& name) override;
  bool CreateFolder(const StoreCallContext& c, const std::string& name) override;
  bool MoveFolder(const StoreCallContext& c, StoreItem* destination) override;
  bool DeleteFolder(const StoreCallContext& c) override;
  bool DeleteEntry(const StoreCallContext& c) override;
};

// A size for the size column: "%d bytes" up to 999, then thousands ("K") and millions ("M")
// rounded up, "OV-" above 999999999.
std::string FormatSize(uint64_t n);
