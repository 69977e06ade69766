// The abstract file beneath the object streams, and an in-memory file.
//
// A StreamFile is what a DataStream reads from and writes to: a variable of
// the main-memory store, a member of the document store, or (for tests and
// tools) a block of memory. It names its target by a name and a folder and
// keeps the first failure of any operation as an error code that the stream
// above it reports as its own. Streams never throw; every operation after a
// failure goes on harmlessly and callers look at the error at the end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class StreamFile {
 public:
  // Flag bits.
  static constexpr uint32_t kFlagOpen = 0x01;
  // The error code is a message number rather than a store code; ErrorText
  // of the store's files looks the message up directly.
  static constexpr uint32_t kFlagErrorIsMessage = 0x02;
  // The file answers SetLocked and IsLocked (files over store variables).
  static constexpr uint32_t kFlagLockable = 0x04;

  // Open modes.
  static constexpr int kModeRead = 0;
  static constexpr int kModeWrite = 1;

  StreamFile() = default;
  StreamFile(const StreamFile&) = delete;
  StreamFile& operator=(const StreamFile&) = delete;
  virtual ~StreamFile();

  // Copies of the name and the folder.
  virtual void GetName(std::string* out) const;
  virtual void GetFolder(std::string* out) const;
  // The name and folder as zero-terminated text ("" when empty); valid until
  // the next change of that string.
  virtual const char* NameText();
  virtual const char* FolderText();
  // Store the name or folder (null is empty) and clear the error state.
  virtual void SetName(const char* text);
  virtual void SetFolder(const char* text);

  // Opens the target: mode kModeRead, or kModeWrite creating or replacing it
  // with `size` bytes. Failures set the error. The base does nothing.
  virtual void Open(int mode, int32_t size);
  virtual void Close();
  // Brings the file's view of its target up to date (the target may have
  // moved in memory). The base does nothing.
  virtual void Flush();
  virtual bool Exists();
  // Bytes of the target; 0 when it is missing.
  virtual int32_t Size();
  // Raw bytes at the current position; true on success. The base fails.
  virtual bool Read(void* buffer, int32_t n);
  virtual bool Write(const void* buffer, int32_t n);
  // Moves the target to another name and folder (either may be empty, see
  // the definition). Returns 0 or the error, which is also kept.
  virtual int32_t MoveTo(const char* name, const char* folder);
  // MoveTo(current name, folder) unless the folder is the current one.
  virtual int32_t MoveToFolder(const char* folder);
  // Deletes the target; 0 or an error. The base does nothing.
  virtual int32_t Remove();
  // 0 when the text is acceptable as a name / folder, else an error code.
  virtual int32_t CheckName(const char* text);
  virtual int32_t CheckFolder(const char* text);
  // The words of the current error. The base copies the stored error text.
  virtual void ErrorText(std::string* out);
  // Lock operations of lockable files (kFlagLockable); others answer 0.
  virtual int32_t SetLocked(bool locked);
  virtual int32_t IsLocked(bool* locked);

  // Error state. The code (0 none) and a failed state kept apart from it.
  int32_t ErrorCode() const { return error_; }
  bool IsFailed() const { return failed_; }
  // Sets the code; 0 clears the failed state and the message-number flag.
  void SetError(int32_t code);
  // Sets the code and the failed state; `isMessage` marks it as a message
  // number.
  void SetErrorFlagged(int32_t code, bool isMessage = false);
  // Records a failure unless one is already recorded (the first one stays).
  void Fail(int32_t code);
  // Text shown for the error instead of the store's message (may be empty).
  void SetErrorText(const char* text) { errorText_ = text ? text : ""; }

  uint32_t Flags() const { return flags_; }
  bool IsOpen() const { return (flags_ & kFlagOpen) != 0; }
  bool IsLockable() const { return (flags_ & kFlagLockable) != 0; }

  // CheckName on the name, then CheckFolder on the folder; the first error.
  int32_t ValidateNames();

 protected:
  void SetFlag(uint32_t bit, bool on) { flags_ = on ? (flags_ | bit) : (flags_ & ~bit); }

  std::string name_;
  std::string folder_;

 private:
  int32_t error_ = 0;
  bool failed_ = false;
  std::string errorText_;
  uint32_t flags_ = 0;
};

// A StreamFile over a byte vector: what a store variable looks like to a
// stream, without the store. Open for writing replaces the content with
// `size` zero bytes; reads and writes move a common position. A short read
// or write moves what fits and fails with the store's range codes (0x19 for
// reading, 0x13 for writing).
class MemoryStreamFile : public StreamFile {
 public:
  static constexpr int32_t kErrReadRange = 0x19;
  static constexpr int32_t kErrWriteRange = 0x13;
  static constexpr int32_t kErrNotFound = 0x30;

  MemoryStreamFile() = default;
  explicit MemoryStreamFile(std::vector<uint8_t> content);

  void Open(int mode, int32_t size) override;
  void Close() override;
  bool Exists() override { return exists_; }
  int32_t Size() override { return exists_ ? static_cast<int32_t>(content_.size()) : 0; }
  bool Read(void* buffer, int32_t n) override;
  bool Write(const void* buffer, int32_t n) override;
  int32_t Remove() override;

  const std::vector<uint8_t>& Content() const { return content_; }
  void SetContent(std::vector<uint8_t> content);
  int32_t Position() const { return static_cast<int32_t>(position_); }

 private:
  std::vector<uint8_t> content_;
  size_t position_ = 0;
  bool exists_ = false;
};
