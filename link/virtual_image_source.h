// The data source of a virtual handheld: the active image, or an image file opened from the
// computer (a virtual handheld file, or an old flash or memory image, which is read-only data).
#pragma once

#include <memory>
#include <string>

#include "link/data_source.h"

class VirtualImage;

// Yields the image a source works on.
class ImageHolder {
 public:
  virtual ~ImageHolder() = default;
  // The image, or none while a file's image cannot be loaded.
  virtual VirtualImage* Image() = 0;
  virtual void SetPath(const std::string&) {}
  // Loads the file again into the image (the active image holds none of its own).
  virtual bool Reload() = 0;
  // The image when it is loaded already, without loading it.
  virtual VirtualImage* Current() { return Image(); }
  // The image as Image(), loaded without a word when it cannot be.
  virtual VirtualImage* Probe() { return Image(); }
  // Whether the image is there; when not, says why, however often it was said.
  virtual bool Loads() { return Image() != nullptr; }
  // Whether the image is there and whole; when not, says why, however often it was said.
  virtual bool CheckWhole() { return Image() != nullptr; }
};

class VirtualImageSource : public HandheldDataSource {
 public:
  // The active image; its path is the "LastDocumentPath" setting, which the caller reads.
  static std::shared_ptr<VirtualImageSource> ForActiveImage(const std::string& path);
  // An image file, loaded at its first use: ".fls" and ".mcs" files are old data.
  static std::shared_ptr<VirtualImageSource> ForFile(const std::string& path);
  ~VirtualImageSource() override;

  bool IsConnected() override { return true; }
  bool CanRename() override { return true; }
  bool Rename(const std::string& path) override;
  bool IsReadOnly() override { return readOnly_; }
  void SetReadOnly(bool flag) override { readOnly_ = flag; }
  int VersionMajor() override { return oldData_ ? 2 : 3; }
  void BeginHold() override { hold_ = true; }
  void EndHold() override { hold_ = false; }
  // Saves a changed image to its file (see the source), then refreshes the read-only state.
  void Commit() override { CommitChanges(); }
  // Commit with its result: 1 after refreshing the read-only state, 0 when the file cannot
  // be looked at.
  int CommitChanges();

  bool ListMainMemory(const StoreCallContext& context) override;
  bool DescribeVariable(const StoreCallContext& context, ByteVector* description, bool decline) override;
  bool ReadVariable(const StoreCallContext& context, ByteVector* data) override;
  bool OfferVariable(const StoreCallContext& context, ByteSpan description, const std::string& name, uint8_t* status,
                     bool checkOnly) override;
  bool WriteVariable(const StoreCallContext& context, ByteSpan description, ByteSpan data,
                     const std::string& name) override;
  bool RenameEntry(StoreItem* item, const std::string& name) override;
  bool MoveVariable(const StoreCallContext& context, StoreItem* destination) override;
  bool CreateFolder(const StoreCallContext& context, const std::string& name) override;
  bool DeleteFolder(const StoreCallContext& context) override;
  bool DeleteVariable(const StoreCallContext& context) override;
  bool ListStorage(const StoreCallContext& context) override;
  bool DescribeDocument(const StoreCallContext& context, ByteVector* header, bool decline) override;
  bool ReadDocument(const StoreCallContext& context, ByteVector* data) override;
  bool OfferDocument(const StoreCallContext& context, ByteSpan header, const std::string& name, uint8_t* status,
                     bool checkOnly) override;
  bool WriteDocument(const StoreCallContext& context, ByteSpan header, ByteSpan data,
                     const std::string& name) override;
  bool RenameDocument(StoreItem* item, const std::string& name) override;
  bool MoveDocument(const StoreCallContext& context, StoreItem* destination) override;
  bool CreateStorageFolder(const StoreCallContext& context, const std::string& name) override;
  bool DeleteStorageFolder(const StoreCallContext& context) override;
  bool DeleteStorageEntry(const StoreCallContext& context) override;

  const std::string& Path() const { return path_; }
  bool Holding() const { return hold_; }
  bool SystemWritten() const { return systemWritten_; }
  // The image, loading a file's image at the first use; none while it cannot be loaded.
  VirtualImage* Image() { return holder_->Image(); }
  // True when the file loads and every variable in it could be read; otherwise false, and the
  // reason is shown again each time it is asked (a restore refuses a damaged backup by it
  // before it erases anything).
  bool CheckWhole() { return holder_->CheckWhole(); }
  // True when the file loads (damaged variables in it left aside); otherwise false, with the
  // reason shown again each time it is asked.
  bool Loads() { return holder_->Loads(); }
  // The image, loaded without a word when it cannot be (the message waits for a use).
  VirtualImage* Probe() { return holder_->Probe(); }

 private:
  VirtualImageSource(std::string path, std::unique_ptr<ImageHolder> holder, bool oldData);
  void NoteWrite(const std::string& folder);
  // Shows the refusal of a damaged variable; true when folder\name is one.
  bool RefuseDamaged(VirtualImage& image, const std::string& folder, const std::string& name);

  std::unique_ptr<ImageHolder> holder_;
  std::string path_;
  bool oldData_ = false;
  bool hold_ = false;
  bool systemWritten_ = false;
  bool readOnly_ = false;
};

// Whether the user may change the file: write it and write its folder (renames and deletes
// need the folder). False also when the file cannot be looked at.
bool ImageFileWritable(const std::string& path, bool* exists = nullptr);
