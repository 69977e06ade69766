// The binary object stream: fields, byte order, the object table and bitmaps.
#include "ui/data_stream.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace {

// The two shared byte-order flags.
struct ByteOrderFlags {
  bool writeNative = false;
  bool readNative = false;
};
ByteOrderFlags g_byteOrder;

constexpr bool kHostBigEndian = std::endian::native == std::endian::big;

// Stored order of integers: big-endian unless `native` (this computer's).
uint32_t FromStored(const uint8_t* bytes, int n, bool native) {
  uint32_t value = 0;
  const bool bigEndian = native ? kHostBigEndian : true;
  for (int i = 0; i < n; ++i) {
    const uint32_t byte = bytes[bigEndian ? i : n - 1 - i];
    value = (value << 8) | byte;
  }
  return value;
}

void ToStored(uint32_t value, uint8_t* bytes, int n, bool native) {
  const bool bigEndian = native ? kHostBigEndian : true;
  for (int i = 0; i < n; ++i) {
    const uint8_t byte = static_cast<uint8_t>(value >> (8 * (n - 1 - i)));
    bytes[bigEndian ? i : n - 1 - i] = byte;
  }
}

uint32_t ByteSwap32(uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

// Most decoded bytes one raw byte of compressed data can stand for: a
// two-byte reference yields up to 63 bytes.
constexpr int64_t kMaxExpansion = 32;

}  // namespace

bool StreamWriteNative() { return g_byteOrder.writeNative; }

bool StreamSetWriteNative(bool on) {
  const bool old = g_byteOrder.writeNative;
  g_byteOrder.writeNative = on;
  return old;
}

bool StreamAnyNative() { return g_byteOrder.writeNative || g_byteOrder.readNative; }

bool StreamSetReadNative(bool on) {
  const bool old = StreamAnyNative();
  g_byteOrder.readNative = on;
  return old;
}

void StreamResetByteOrder() { g_byteOrder = ByteOrderFlags{}; }

// ---------------------------------------------------------------------------

void StreamPlaceholder::Load(DataStream& stream) {
  // The object's data is of a class this program does not know: step over it.
  if (size_ < 0 || size_ > stream.MaxReadable()) {
    stream.SetErrorGeneral();
    return;
  }
  uint8_t scratch[256];
  for (int32_t left = size_; left > 0 && stream.Ok();) {
    const int32_t piece = std::min<int32_t>(left, sizeof scratch);
    stream.ReadBytes(scratch, piece);
    left -= piece;
  }
}

DataStream::DataStream(std::unique_ptr<StreamFile> file, bool reader)
    : file_(std::move(file)),
      codec_(file_.get(), reader ? StreamCodec::kReadWindow : StreamCodec::kWriteWindow),
      reader_(reader) {}

DataStream::~DataStream() = default;

// ---- Reading

bool DataStream::EnsureOpenForReading() {
  if (!file_) return false;
  if (!file_->IsOpen() && file_->ErrorCode() == 0) {
    StreamResetByteOrder();
    totalRead_ = 0;
    file_->Open(StreamFile::kModeRead, 0);
    if (file_->ErrorCode() == 0 && !file_->IsOpen()) Fail(kStreamErrRead);
  }
  return file_->ErrorCode() == 0;
}

int32_t DataStream::ReadBytes(void* buffer, int32_t n) {
  if (n <= 0) return 0;
  uint8_t* out = static_cast<uint8_t*>(buffer);
  if (!reader_ || !EnsureOpenForReading()) {
    std::memset(out, 0, static_cast<size_t>(n));
    return 0;
  }
  totalRead_ += n;
  if (!codec_.Read(out, n)) {
    Fail(kStreamErrRead);
    std::memset(out, 0, static_cast<size_t>(n));
    return 0;
  }
  return n;
}

uint8_t DataStream::ReadByte() {
  uint8_t byte = 0;
  ReadBytes(&byte, 1);
  return byte;
}

int16_t DataStream::ReadInt16() {
  uint8_t bytes[2];
  ReadBytes(bytes, 2);
  return static_cast<int16_t>(FromStored(bytes, 2, StreamAnyNative()));
}

int32_t DataStream::ReadInt32() {
  uint8_t bytes[4];
  ReadBytes(bytes, 4);
  return static_cast<int32_t>(FromStored(bytes, 4, StreamAnyNative()));
}

void DataStream::ReadNumber(DecimalNumber* number) {
  uint8_t bytes[12];
  ReadBytes(bytes, 12);
  std::memcpy(number->bytes, bytes, 10);
  // The exponent word is kept in this computer's order in memory.
  const uint16_t word = static_cast<uint16_t>(FromStored(bytes + 10, 2, StreamAnyNative()));
  std::memcpy(number->bytes + 10, &word, 2);
}

int64_t DataStream::MaxReadable() {
  if (!file_ || !reader_) return 0;
  if (!EnsureOpenForReading()) return 0;
  const int64_t raw = std::max<int64_t>(0, file_->Size() - codec_.RawBytesRead());
  if (codec_.Mode() == StreamCodec::kModeCompressed) return codec_.Undelivered() + raw * kMaxExpansion;
  return raw;
}

void DataStream::AddFactory(uint32_t classId, StreamObjectFactory factory) {
  std::erase_if(factories_, [classId](const FactoryEntry& e) { return e.classId == classId; });
  factories_.push_back(FactoryEntry{classId, std::move(factory)});
}

StreamObject* DataStream::MakeObject(uint32_t classId) {
  for (auto it = factories_.rbegin(); it != factories_.rend(); ++it) {
    if (it->classId == classId && it->make) {
      if (StreamObject* object = it->make(classId)) return object;
    }
  }
  return nullptr;
}

// Reads the class tag and makes the object. A stream written in this
// computer's order shows itself here: its class id only makes sense swapped,
// and then the index read before it is swapped too.
StreamObject* DataStream::CreateFromClassTag(int32_t* index) {
  uint32_t classId = static_cast<uint32_t>(ReadInt32());
  int32_t sectionSize = -1;
  if (classId == kSectionTag) {
    sectionSize = ReadInt32();
    classId = static_cast<uint32_t>(ReadInt32());
  }
  if (Failed()) return nullptr;
  StreamObject* object = MakeObject(classId);
  if (object == nullptr && !StreamAnyNative() && classId > 0xFFFF) {
    object = MakeObject(ByteSwap32(classId));
    if (object != nullptr) {
      StreamSetReadNative(true);
      *index = static_cast<int32_t>(ByteSwap32(static_cast<uint32_t>(*index)));
      if (sectionSize >= 0) sectionSize = static_cast<int32_t>(ByteSwap32(static_cast<uint32_t>(sectionSize)));
    }
  }
  if (object == nullptr && sectionSize >= 0) {
    placeholders_.push_back(std::make_unique<StreamPlaceholder>(classId, sectionSize));
    object = placeholders_.back().get();
  }
  return object;
}

StreamObject* DataStream::ReadObject() {
  if (!reader_) return nullptr;
  int32_t index = ReadInt32();
  if (Failed() || index == 0) return nullptr;
  const auto inRange = [](int32_t i) { return i > 0 && i <= kMaxObjectIndex; };
  if (!inRange(index)) {
    // Out of range, unless this is the first index of a stream in this
    // computer's order, which the class id that follows will tell.
    const int32_t swapped = static_cast<int32_t>(ByteSwap32(static_cast<uint32_t>(index)));
    if (StreamAnyNative() || !inRange(swapped) || objects_.Count() > 0) {
      SetErrorFlagged(kStreamErrGeneral);
      return nullptr;
    }
  }
  if (inRange(index) && index < objects_.Count() && objects_.At(index) != nullptr) {
    return static_cast<StreamObject*>(objects_.At(index));
  }
  if (depth_ >= kMaxObjectDepth) {
    SetErrorFlagged(kStreamErrGeneral);
    return nullptr;
  }
  StreamObject* object = CreateFromClassTag(&index);
  if (Failed()) return nullptr;
  if (object == nullptr || !inRange(index)) {
    SetErrorFlagged(kStreamErrGeneral);
    return nullptr;
  }
  objects_.SetAtGrow(index, object);
  ++depth_;
  object->Load(*this);
  --depth_;
  return object;
}

std::unique_ptr<UiBitmap> DataStream::ReadBitmap() {
  if (!reader_ || Failed()) return nullptr;
  uint8_t record[16];
  if (ReadBytes(record, 16) != 16) return nullptr;
  auto bitmap = std::make_unique<UiBitmap>();
  bitmap->flags = record[0];
  bitmap->bitsPerPixel = record[1];
  bitmap->width = static_cast<uint16_t>(record[2] | (record[3] << 8));
  bitmap->height = static_cast<uint16_t>(record[4] | (record[5] << 8));
  bitmap->transparent = static_cast<uint32_t>(record[8] | (record[9] << 8) | (record[10] << 16)) |
                        (static_cast<uint32_t>(record[11]) << 24);
  const uint8_t previousMode = codec_.Mode();
  if (bitmap->flags & UiBitmap::kFlagCompressed) {
    ReadCodecMode();
  } else {
    if (bitmap->flags & 0x40) Fail(kStreamErrBadMode);
    if (codec_.Mode() == StreamCodec::kModeInvalid) Fail(kStreamErrBadMode);
    codec_.SetMode(StreamCodec::kModePlain);
  }
  // The pixel layout here is one bit per pixel; anything else is bad data.
  if (bitmap->bitsPerPixel != 1) Fail(kStreamErrBadMode);
  std::unique_ptr<UiBitmap> result;
  const int32_t pixelBytes = bitmap->PixelBytes();
  if (!Failed()) {
    if (pixelBytes > MaxReadable()) {
      Fail(kStreamErrRead);
    } else {
      bitmap->data = new (std::nothrow) uint8_t[static_cast<size_t>(std::max(pixelBytes, 1))];
      // The block is the bitmap's own whatever the record's flags claimed, so
      // that a read failing below frees it.
      bitmap->flags &= static_cast<uint8_t>(~UiBitmap::kFlagBorrowed);
      if (bitmap->data == nullptr) {
        Fail(kStreamErrRead);
      } else if (ReadBytes(bitmap->data, pixelBytes) == pixelBytes || pixelBytes == 0) {
        bitmap->flags &= static_cast<uint8_t>(~UiBitmap::kFlagCompressed);
        result = std::move(bitmap);
      }
    }
  }
  codec_.SetMode(previousMode);
  return result;
}

uint8_t DataStream::ReadCodecMode() {
  if (!reader_ || !EnsureOpenForReading()) return 0;
  ++totalRead_;
  return codec_.ReadMode();
}

// ---- Writing

void DataStream::WriteBytes(const void* buffer, int32_t n) {
  if (reader_ || n <= 0 || Failed()) return;
  codec_.Write(static_cast<const uint8_t*>(buffer), n, writingPass_);
}

void DataStream::WriteByte(uint8_t value) { WriteBytes(&value, 1); }

void DataStream::WriteInt16(int16_t value) {
  uint8_t bytes[2];
  ToStored(static_cast<uint16_t>(value), bytes, 2, StreamWriteNative());
  WriteBytes(bytes, 2);
}

void DataStream::WriteInt32(int32_t value) {
  uint8_t bytes[4];
  ToStored(static_cast<uint32_t>(value), bytes, 4, StreamWriteNative());
  WriteBytes(bytes, 4);
}

void DataStream::WriteNumber(const DecimalNumber& number) {
  uint8_t bytes[12];
  std::memcpy(bytes, number.bytes, 10);
  uint16_t word;
  std::memcpy(&word, number.bytes + 10, 2);
  ToStored(word, bytes + 10, 2, StreamWriteNative());
  WriteBytes(bytes, 12);
}

void DataStream::WriteObject(StreamObject* object) {
  if (reader_) return;
  if (object == nullptr) {
    WriteInt32(0);
    return;
  }
  if (auto found = indexOf_.find(object); found != indexOf_.end()) {
    WriteInt32(found->second);
    return;
  }
  if (objectCounter_ >= kMaxObjectIndex) {
    // A reader would refuse a higher index: fail here rather than later.
    SetErrorFlagged(kStreamErrGeneral);
    return;
  }
  const int32_t index = ++objectCounter_;
  objects_.SetAtGrow(index, object);
  indexOf_.emplace(object, index);
  WriteInt32(index);
  object->Save(*this);
}

void DataStream::WriteBitmap(const UiBitmap& bitmap, bool compress) {
  if (reader_ || Failed()) return;
  uint8_t record[16] = {};
  record[0] = static_cast<uint8_t>(compress ? (bitmap.flags | UiBitmap::kFlagCompressed)
                                            : (bitmap.flags & ~UiBitmap::kFlagCompressed));
  record[1] = bitmap.bitsPerPixel;
  record[2] = static_cast<uint8_t>(bitmap.width);
  record[3] = static_cast<uint8_t>(bitmap.width >> 8);
  record[4] = static_cast<uint8_t>(bitmap.height);
  record[5] = static_cast<uint8_t>(bitmap.height >> 8);
  for (int i = 0; i < 4; ++i) record[8 + i] = static_cast<uint8_t>(bitmap.transparent >> (8 * i));
  WriteBytes(record, 16);
  const uint8_t previousMode = codec_.Mode();
  if (compress) {
    codec_.WriteMode(StreamCodec::kModeCompressed, writingPass_);
  } else if (previousMode == StreamCodec::kModeCompressed) {
    // The reader takes uncompressed pixels raw, whatever the section: end the
    // compressed blocks at the record and write the pixels plain.
    codec_.Flush(writingPass_);
    codec_.SetMode(StreamCodec::kModePlain);
  }
  if (bitmap.data != nullptr) WriteBytes(bitmap.data, bitmap.PixelBytes());
  // The reader switches back without reading a mode byte: end the
  // compressed section here with its last block.
  codec_.Flush(writingPass_);
  codec_.SetMode(previousMode);
}

void DataStream::WriteCodecMode(uint8_t mode) {
  if (reader_ || Failed()) return;
  codec_.WriteMode(mode, writingPass_);
}

void DataStream::ResetObjectTable() {
  objects_.SetSize(0);
  indexOf_.clear();
  objectCounter_ = 0;
}

// ---- State, errors and file operations

void DataStream::SetError(int32_t code) {
  if (file_) file_->SetError(code);
}

void DataStream::SetErrorFlagged(int32_t code) {
  if (file_) file_->SetErrorFlagged(code);
}

void DataStream::ErrorText(std::string* out) {
  out->clear();
  if (file_) file_->ErrorText(out);
}

void DataStream::SetName(const char* text) {
  if (file_) file_->SetName(text);
}

void DataStream::SetFolder(const char* text) {
  if (file_) file_->SetFolder(text);
}

void DataStream::Flush() {
  if (file_) file_->Flush();
}

void DataStream::Close() {
  if (file_) file_->Close();
}

int32_t DataStream::Remove() { return file_ ? file_->Remove() : 0; }

int32_t DataStream::SetLocked(bool locked) { return file_ && file_->IsLockable() ? file_->SetLocked(locked) : 0; }

int32_t DataStream::MoveTo(const char* name, const char* folder) {
  if (!file_) return 0;
  bool locked = false;
  if (file_->IsLockable()) {
    if (const int32_t code = file_->IsLocked(&locked)) return code;
  }
  // The store moves no locked variable: lift the lock for the move and put
  // it back wherever the variable ends up.
  if (locked) file_->SetLocked(false);
  const int32_t code = file_->MoveTo(name, folder);
  if (locked) file_->SetLocked(true);
  return code;
}
