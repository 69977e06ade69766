// DataStream: the binary object stream through which the handheld software
// saves and loads settings, documents, strings, numbers, bitmaps and objects.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "numtext/decimal.h"
#include "storage/stream_file.h"
#include "ui/bit_stream.h"
#include "ui/ptr_array.h"
#include "ui/stream_codec.h"
#include "ui/stream_object.h"
#include "ui/ui_bitmap.h"

// Stream error codes kept in the file (0 none).
constexpr int32_t kStreamErrNoCodec = 16;       // also: a compressed block begins with 0
constexpr int32_t kStreamErrBadLength = 25;     // a string length out of range
constexpr int32_t kStreamErrWrongHeader = 51;   // a header names another content
constexpr int32_t kStreamErrRead = 95;          // reading failed, or no memory for loaded data
constexpr int32_t kStreamErrGeneral = 415;      // bad object index or reference, general failure
constexpr int32_t kStreamErrBadMode = 458;      // invalid codec mode or bitmap record
constexpr int32_t kStreamErrHeaderField = 1509; // a header field too long or too wide
constexpr int32_t kStreamErrNewerVersion = 1511; // written by a newer format version

// Makes an object of a class id for a reader, or answers null when it does
// not make that class. The stream never owns what a factory makes: the
// factory hands its objects to whoever keeps them (the loading document's
// list, an arena), also when the stream fails before the object is loaded.
using StreamObjectFactory = std::function<StreamObject*(uint32_t classId)>;

// The two byte-order flags shared by every stream. Integers are big-endian
// (the handheld's order) unless a flag says the data is in this computer's
// own order: writing keeps the computer's order when write-native is set,
// reading when either flag is. Both are cleared whenever a stream opens its
// file; read-native is set when a reader recognises native data.
bool StreamWriteNative();
bool StreamSetWriteNative(bool on);  // returns the old value
bool StreamAnyNative();
bool StreamSetReadNative(bool on);   // returns the old "either" value
void StreamResetByteOrder();         // both clear (also for tests)

// What a reader makes for an object of a class no factory knows, inside a
// section that gives its size: it keeps the class id and the size and skips
// the object's data.
class StreamPlaceholder : public StreamObject {
 public:
  StreamPlaceholder(uint32_t classId, int32_t size) : classId_(classId), size_(size) {}
  void Load(DataStream& stream) override;
  uint32_t ClassId() const { return classId_; }
  int32_t Size() const { return size_; }

 private:
  uint32_t classId_;
  int32_t size_;
};

// A stream reads from or writes to one owned StreamFile through a codec.
// It never throws: the first failure stays in the file's error code, later
// reads give zeros and later writes are dropped; callers test Failed() or
// Ok() at the end. A writer runs its caller's save routine twice, measuring
// and then writing (McsVarWriter); a reader opens its file on the first read.
class DataStream : public ByteSink, public ByteSource {
 public:
  static constexpr int32_t kMaxObjectIndex = 32000;
  // Objects being loaded inside one another; deeper nesting is refused so
  // that crafted data cannot exhaust the stack.
  static constexpr int kMaxObjectDepth = 256;
  static constexpr uint32_t kSectionTag = 200;

  DataStream(const DataStream&) = delete;
  DataStream& operator=(const DataStream&) = delete;
  virtual ~DataStream();

  bool IsReader() const { return reader_; }

  // ---- Reading (a writer reads nothing)
  // Reads n bytes; returns n, or 0 (buffer zeroed) when they could not be had.
  int32_t ReadBytes(void* buffer, int32_t n);
  uint8_t ReadByte();
  int16_t ReadInt16();
  int32_t ReadInt32();
  void ReadNumber(DecimalNumber* number);
  // The next object reference: null for 0 or on failure; an object read
  // before; or a new object made by a registered factory, which then loads
  // its own data (see StreamObjectFactory for who owns it). Placeholders
  // for unknown classes in sized sections live as long as the stream.
  virtual StreamObject* ReadObject();
  // A new bitmap with its pixels (one bit per pixel); null on failure.
  std::unique_ptr<UiBitmap> ReadBitmap();
  // Reads a codec mode byte and switches to it (1 and unknown values: 458).
  uint8_t ReadCodecMode();
  // Bytes read since the file was opened.
  int64_t BytesRead() const { return totalRead_; }
  // Most bytes the rest of the file can still yield (decoded). Lengths read
  // from the data are checked against it before anything is allocated.
  int64_t MaxReadable();

  // Registers a factory for a class id, replacing one of the same id. Newer
  // factories are asked first.
  void AddFactory(uint32_t classId, StreamObjectFactory factory);

  // ---- Writing (a reader writes nothing)
  void WriteBytes(const void* buffer, int32_t n);
  void WriteByte(uint8_t value);
  void WriteInt16(int16_t value);
  void WriteInt32(int32_t value);
  void WriteNumber(const DecimalNumber& number);
  // Null as index 0; an object written before by its index; otherwise a new
  // index followed by the object's own data (its Save).
  void WriteObject(StreamObject* object);
  // The 16-byte record, then the pixels, compressed when asked and plain
  // otherwise (also inside a compressed section, as the reader takes them).
  void WriteBitmap(const UiBitmap& bitmap, bool compress);
  // Writes the mode byte in the current mode, then switches the codec.
  void WriteCodecMode(uint8_t mode);

  // ---- Packed bit fields over this stream's bytes
  BitWriter& BitOut() { return bitWriter_; }
  BitReader& BitIn() { return bitReader_; }

  // ---- The working record version
  // A 16-bit number that the readers of nested records consult (a record
  // format may read a field only from some version on). 0 on a new stream;
  // a reader that changes it for what it reads puts the old one back.
  uint16_t CurrentVersion() const { return currentVersion_; }
  // Sets the version and answers the previous one.
  uint16_t SwapCurrentVersion(uint16_t version) {
    const uint16_t previous = currentVersion_;
    currentVersion_ = version;
    return previous;
  }

  // ---- State and errors
  bool Failed() const { return file_ && file_->ErrorCode() != 0; }
  bool Ok() const { return !Failed(); }
  void SetError(int32_t code);
  void SetErrorFlagged(int32_t code);
  void SetErrorGeneral() { SetErrorFlagged(kStreamErrGeneral); }
  void SetErrorNoMemory() { SetError(kStreamErrRead); }
  int32_t ErrorCode() const { return file_ ? file_->ErrorCode() : 0; }
  // The file's words for its error; empty without a file.
  void ErrorText(std::string* out);

  // ---- File operations (nothing, or 0, without a file)
  StreamFile* File() const { return file_.get(); }
  StreamCodec& Codec() { return codec_; }
  void SetName(const char* text);
  void SetFolder(const char* text);
  void Flush();
  void Close();
  int32_t Remove();
  int32_t SetLocked(bool locked);
  // Moves the file's target; a lockable target locked before is locked again
  // at its new place. 0 or the error.
  int32_t MoveTo(const char* name, const char* folder);

  // ByteSink / ByteSource: the single-byte interface of the bit fields.
  void PutByte(uint8_t byte) override { WriteByte(byte); }
  uint8_t GetByte() override { return ReadByte(); }

 protected:
  // `reader` picks the direction (and the codec's window size).
  DataStream(std::unique_ptr<StreamFile> file, bool reader);

  // Writers: true in the writing pass (bytes reach the file), false while
  // measuring.
  bool WritingPass() const { return writingPass_; }
  void SetWritingPass(bool on) { writingPass_ = on; }
  // Empties the object table so that indices restart at 1.
  void ResetObjectTable();
  void Fail(int32_t code) {
    if (file_) file_->Fail(code);
  }

  std::unique_ptr<StreamFile> file_;
  StreamCodec codec_;

 private:
  struct FactoryEntry {
    uint32_t classId;
    StreamObjectFactory make;
  };
  bool EnsureOpenForReading();
  StreamObject* MakeObject(uint32_t classId);
  StreamObject* CreateFromClassTag(int32_t* index);

  bool reader_;
  bool writingPass_ = false;
  int64_t totalRead_ = 0;
  int depth_ = 0;
  uint16_t currentVersion_ = 0;
  PtrArray objects_;                      // object of index i at position i
  std::unordered_map<const StreamObject*, int32_t> indexOf_;  // writers
  int32_t objectCounter_ = 0;             // writers: the last index given out
  std::vector<FactoryEntry> factories_;   // readers, oldest first
  std::vector<std::unique_ptr<StreamObject>> placeholders_;
  BitWriter bitWriter_{this};
  BitReader bitReader_{this};
};
