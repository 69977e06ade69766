// The virtual handheld file ".vtb": document and member records, the compressed main memory, the checksum.
#include <zlib.h>

#include <cstring>
#include <memory>
#include <new>

#include "storage/byte_order.h"
#include "storage/image_file_stream.h"
#include "storage/image_relocate.h"
#include "storage/mcs_check.h"
#include "storage/setup_flags.h"
#include "storage/system_vars.h"
#include "storage/virtual_image.h"

namespace {

constexpr uint16_t kVersion = 2;
enum Tag : uint8_t { kTagDocument = 1, kTagMember = 2, kTagMemory = 3, kTagChecksum = 4, kTagSkip5 = 5, kTagSkip6 = 6 };

uint32_t Swap32(uint32_t x) { return (x >> 24) | (x >> 8 & 0xFF00) | (x << 8 & 0xFF0000) | (x << 24); }

// The five header words and the 134 directory pointers, reversed in place.
void SwapPointers(uint8_t* image) {
  auto* h = reinterpret_cast<McsHeader*>(image);
  for (McsLe32* w : {&h->top, &h->currentFolder, &h->freeEnd, &h->memoryEnd, &h->trackedPointer}) *w = Swap32(*w);
  for (int index = 1; index <= kMcsFolderCount; ++index) {
    auto* f = reinterpret_cast<McsFolderEntry*>(image + kMcsDataStart - 16 * index);
    f->directory = Swap32(f->directory);
  }
}

// zlib's two streams and the buffers of the memory record, kept from one save or load to the
// next on the thread that made them: fresh pages for a megabyte of buffers and zlib's state
// at every save cost more than the conversion of the image. The streams write and read what
// compress and uncompress at the default level do.
class ZlibWork {
 public:
  ZlibWork() = default;
  ZlibWork(const ZlibWork&) = delete;
  ZlibWork& operator=(const ZlibWork&) = delete;
  ~ZlibWork() {
    if (deflating_) deflateEnd(&deflate_);
    if (inflating_) inflateEnd(&inflate_);
  }

  // A buffer of at least size bytes, or null; its contents are not kept.
  uint8_t* Device() { return Room(&device_, &deviceSize_, kMcsImageSize); }
  uint8_t* Packed(size_t size) { return Room(&packed_, &packedSize_, size); }

  // The zlib stream of size bytes at in into out (room *length), its length in *length.
  bool Compress(const uint8_t* in, uLong size, uint8_t* out, uLongf* length) {
    if (!deflating_) {
      deflate_ = z_stream{};
      if (deflateInit(&deflate_, Z_DEFAULT_COMPRESSION) != Z_OK) return false;
      deflating_ = true;
    } else if (deflateReset(&deflate_) != Z_OK) {
      return false;
    }
    deflate_.next_in = const_cast<Bytef*>(in);
    deflate_.avail_in = static_cast<uInt>(size);
    deflate_.next_out = out;
    deflate_.avail_out = static_cast<uInt>(*length);
    if (deflate(&deflate_, Z_FINISH) != Z_STREAM_END) return false;
    *length = deflate_.total_out;
    return true;
  }

  // True when the zlib stream at in (length bytes) holds exactly size bytes, put at out.
  bool Uncompress(uint8_t* out, uLong size, const uint8_t* in, uLong length) {
    if (!inflating_) {
      inflate_ = z_stream{};
      if (inflateInit(&inflate_) != Z_OK) return false;
      inflating_ = true;
    } else if (inflateReset(&inflate_) != Z_OK) {
      return false;
    }
    inflate_.next_in = const_cast<Bytef*>(in);
    inflate_.avail_in = static_cast<uInt>(length);
    inflate_.next_out = out;
    inflate_.avail_out = static_cast<uInt>(size);
    return inflate(&inflate_, Z_FINISH) == Z_STREAM_END && inflate_.total_out == size;
  }

 private:
  static uint8_t* Room(std::unique_ptr<uint8_t[]>* buffer, size_t* have, size_t size) {
    if (*have < size) {
      buffer->reset(new (std::nothrow) uint8_t[size]);
      *have = *buffer ? size : 0;
    }
    return buffer->get();
  }

  z_stream deflate_{}, inflate_{};
  bool deflating_ = false, inflating_ = false;
  std::unique_ptr<uint8_t[]> device_, packed_;
  size_t deviceSize_ = 0, packedSize_ = 0;
};

ZlibWork& Zlib() {
  thread_local ZlibWork work;
  return work;
}

// A name field of 1 to 255 bytes. Names are zero-terminated texts: one ends at its first zero
// byte, so two fields that agree up to it name one entry. A field that ends at once holds no
// name, as one of length 0.
bool ReadName(ImageFileStream& stream, std::string* name) {
  uint16_t length = 0;
  if (!stream.ReadHex16(&length)) return false;
  if (length == 0 || length > kNbkMaxName || length > stream.Remaining()) return false;
  name->assign(length, '\0');
  if (!stream.ReadBlock(name->data(), length)) return false;
  name->resize(strnlen(name->data(), length));
  return !name->empty();
}

}  // namespace

// ---------------------------------------------------------------------------
// Records

bool NbkDocument::Write(ImageFileStream& stream) const {
  stream.WriteHex16(static_cast<uint32_t>(Name().size()));
  stream.WriteBlock(Name().data(), Name().size());
  stream.WriteHex16(static_cast<uint32_t>(members.size()));
  return stream.Ok();
}

bool NbkDocument::Read(ImageFileStream& stream) {
  std::string name;
  uint16_t count = 0;
  if (!ReadName(stream, &name) || !stream.ReadHex16(&count)) return false;
  SetName(std::move(name));
  return true;
}

bool NbkMember::Write(ImageFileStream& stream) const {
  stream.WriteHex16(static_cast<uint32_t>(Name().size()));
  stream.WriteBlock(Name().data(), Name().size());
  stream.WriteHex8(type);
  stream.WriteHex8(attributes);
  stream.WriteHex32(size);
  if (size > 0) stream.WriteBlock(data.data(), size);
  return stream.Ok();
}

bool NbkMember::Read(ImageFileStream& stream) {
  std::string name;
  if (!ReadName(stream, &name) || !stream.ReadHex8(&type) || !stream.ReadHex8(&attributes) ||
      !stream.ReadHex32(&size)) {
    return false;
  }
  SetName(std::move(name));
  data.clear();
  if (size == 0) return true;
  if (size > kNbkCapacity || size > stream.Remaining()) return false;
  data.resize(size);
  return stream.ReadBlock(data.data(), size);
}

// ---------------------------------------------------------------------------
// The main-memory record

int VirtualImage::WriteMemorySection(ImageFileStream& stream) {
  if (!memory_) return 0;
  McsImageSelection selection(memory_.get());
  stream.WriteHex8(kTagMemory);
  // The file holds the image in the handheld's byte order. It is converted once, in a copy that
  // zlib then reads: the image itself is never touched, so nothing has to be put back, and an
  // engine error raised by the expression converter leaves it as it was.
  ZlibWork& zlib = Zlib();
  const uLong room = compressBound(kMcsImageSize);
  uint8_t* device = zlib.Device();
  uint8_t* out = zlib.Packed(room);
  if (!device || !out) return 0;
  stream.WriteHex32(kMcsVirtualBase);
  stream.WriteHex32(kMcsImageSize);
  std::memcpy(device, memory_.get(), kMcsImageSize);
  // Damaged variables go back as the file held them. One that has become damaged here
  // (written unconvertible) goes as it stands too: no byte order suits it, and refusing the
  // save would hold every other change of the image hostage to it.
  McsDamagedList damaged = damaged_;
  if (!McsSwapImageByteOrder(device, 0, &damaged)) return 0;
  SwapPointers(device);
  uLongf length = room;
  if (!zlib.Compress(device, kMcsImageSize, out, &length)) return 0;
  stream.WriteHex32(static_cast<uint32_t>(length));
  stream.WriteBlock(out, length);
  return stream.Ok() ? 1 : 0;
}

int VirtualImage::ReadMemorySection(ImageFileStream& stream) {
  uint32_t oldBase = 0, uncompressed = 0, compressed = 0;
  if (!stream.ReadHex32(&oldBase) || !stream.ReadHex32(&uncompressed) || !stream.ReadHex32(&compressed)) return 0;
  if (uncompressed != kMcsImageSize || compressed == 0 || compressed > stream.Remaining()) return 0;
  // A record longer than any zlib stream of the image that compress writes is read into a
  // buffer of its own, which is not kept.
  ZlibWork& zlib = Zlib();
  std::unique_ptr<uint8_t[]> oversized;
  uint8_t* buffer = nullptr;
  if (compressed <= compressBound(kMcsImageSize)) {
    buffer = zlib.Packed(compressBound(kMcsImageSize));
  } else {
    oversized.reset(new (std::nothrow) uint8_t[compressed]);
    buffer = oversized.get();
  }
  if (!buffer || !stream.ReadBlock(buffer, compressed)) return 0;
  if (!memory_) {
    memory_.reset(new (std::nothrow) uint8_t[kMcsImageSize]);
    if (!memory_) return 0;
  }
  Select();
  if (!zlib.Uncompress(memory_.get(), kMcsImageSize, buffer, compressed)) return 0;
  McsRelocateImage(oldBase);
  if (!McsImagePointersValid()) return 0;
  // A variable that cannot be converted stays as the file holds it and is reported; only an
  // image whose structure is broken is refused.
  McsDamagedList damaged;
  if (!McsSwapImageByteOrder(memory_.get(), 1, &damaged)) return 0;
  if (McsCheckMemory() != kMcsOk) return 0;
  damaged_ = std::move(damaged);
  SysUpgradeSystemData();
  return 1;
}

// ---------------------------------------------------------------------------
// Whole files

int VirtualImage::SaveToFile(const char* path) {
  ImageFileStream stream;
  if (!memory_ || !stream.OpenReplacing(path)) return 0;
  stream.WriteHex16(kVersion);
  stream.WriteHex16(static_cast<uint32_t>(documents_.size()));
  for (const auto& document : documents_) {
    if (!stream.WriteHex8(kTagDocument) || !document->Write(stream)) break;
    for (const auto& member : document->members) {
      if (!stream.WriteHex8(kTagMember) || !member->Write(stream)) break;
    }
  }
  if (!stream.Ok() || !WriteMemorySection(stream)) return 0;  // the stream removes its temporary
  stream.WriteHex8(kTagChecksum);
  stream.WriteHex8(stream.ChecksumByte());
  if (!stream.Commit()) return 0;
  modified_ = false;
  TakeSnapshot();
  return 1;
}

int VirtualImage::LoadFromFile(const char* path) {
  ImageFileStream stream;
  stream.Open(path, 0);
  return LoadFromStream(stream);
}

bool VirtualImage::ReadRecords(ImageFileStream& stream) {
  uint16_t version = 0, count = 0;
  if (!stream.ReadHex16(&version) || (version != 1 && version != 2) || !stream.ReadHex16(&count)) return false;
  NbkDocument* current = nullptr;
  bool memoryRead = false;
  uint64_t total = 0;  // bytes of all members
  while (true) {
    uint8_t tag = 0;
    if (stream.Remaining() == 0 || !stream.ReadHex8(&tag)) break;  // the end of the records
    if (version == 1 && tag >= kTagMemory) return false;
    switch (tag) {
      case kTagDocument: {
        auto document = std::make_unique<NbkDocument>(std::string());
        if (!document->Read(stream)) return false;
        // A second record of a known document adds its members to the first.
        current = FindDocument(document->Name());
        if (!current) {
          current = document.get();
          documents_.push_back(std::move(document));
        }
        break;
      }
      case kTagMember: {
        if (!current) return false;  // a member needs its document first
        auto member = std::make_unique<NbkMember>(std::string());
        if (!member->Read(stream)) return false;
        total += member->size;
        if (total > kNbkCapacity) return false;
        if (!current->FindMember(member->Name())) current->members.push_back(std::move(member));
        break;
      }
      case kTagMemory:
        if (!ReadMemorySection(stream)) return false;
        StupLoadFlags();
        memoryRead = true;
        break;
      case kTagChecksum: {
        const uint8_t expected = stream.ChecksumByte();
        uint8_t stored = 0;
        if (!stream.ReadHex8(&stored) || stored != expected) return false;
        break;
      }
      case kTagSkip5:
      case kTagSkip6:
        break;
      default:
        return false;
    }
  }
  return version == 1 || memoryRead;
}

int VirtualImage::LoadFromStream(ImageFileStream& stream) {
  if (!documents_.empty()) {
    DiscardDocuments();
    modified_ = true;
  }
  if (!memory_ && !ResetMemory()) return 0;
  ClearDocuments();
  Select();
  bool loaded = false;
  try {
    loaded = stream.Ok() && ReadRecords(stream);
  } catch (...) {
    loaded = false;  // an engine error raised by the expression converter fails the load
  }
  if (loaded) {
    stream.Close();
    TakeSnapshot();
    modified_ = false;
    return 1;
  }
  stream.Close();
  Discard();
  ResetMemory();
  return 0;
}
