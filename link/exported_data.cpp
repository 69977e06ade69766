// Writing and reading exported data files through the image files' stream.
#include "link/exported_data.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "link/variable_rows.h"
#include "storage/image_file_stream.h"

namespace {

// Writes and reads one entry as a magic, an area tag, two names, two sized blocks and a closing
// checksum byte. The writer checks names and blocks before it opens the stream, and returns what
// Commit reports. Both public readers empty the record and pass an open stream to Read, which
// fills a separate record and moves it in only when the checksum matches. The order of the fields
// must stay the same on both sides.
constexpr char kMagic[10] = "VTB.XDATA";

bool WriteName(ImageFileStream& stream, const std::string& name) {
  // The length byte counts the terminating zero.
  return stream.WriteHex8(static_cast<uint32_t>(name.size() + 1)) && stream.WriteBlock(name.c_str(), name.size() + 1);
}

bool ReadName(ImageFileStream& stream, std::string* name) {
  uint8_t length = 0;
  if (!stream.ReadHex8(&length) || length == 0) return false;
  // The length is one byte, at most 255, so it cannot run past this buffer.
  char buffer[256];
  if (!stream.ReadBlock(buffer, length)) return false;
  // The name ends at the first zero inside the block, and a block without one is refused.
  const void* zero = std::memchr(buffer, 0, length);
  if (!zero) return false;
  name->assign(buffer, static_cast<size_t>(static_cast<const char*>(zero) - buffer));
  return true;
}

bool ReadBlock(ImageFileStream& stream, ByteVector* out) {
  uint32_t size = 0;
  // The size comes from the file, so it is held against the bytes left before the resize: a
  // damaged size cannot ask for gigabytes.
  if (!stream.ReadHex32(&size) || size == 0 || size > stream.Remaining()) return false;
  out->resize(size);
  return stream.ReadBlock(out->data(), size);
}

}  // namespace

bool WriteExportedDataFile(const std::string& path, uint32_t areaTag, const std::string& folderName,
                           const std::string& entryName, ByteSpan description, ByteSpan data) {
  // A name of 254 bytes plus its zero gives 255, the most a length byte holds; 255 would give 256
  // and wrap to 0.
  if (folderName.size() >= 255 || entryName.size() >= 255) return false;
  if (description.empty() || data.empty()) return false;
  ImageFileStream stream;
  if (!stream.OpenReplacing(path.c_str())) return false;
  stream.WriteBlock(kMagic, sizeof kMagic);
  stream.WriteHex32(areaTag);
  WriteName(stream, folderName);
  WriteName(stream, entryName);
  stream.WriteHex32(static_cast<uint32_t>(description.size()));
  stream.WriteBlock(description.data(), description.size());
  stream.WriteHex32(static_cast<uint32_t>(data.size()));
  stream.WriteBlock(data.data(), data.size());
  // Taken after the last field and before the byte itself is written; Read takes its expected
  // value at the same point.
  stream.WriteHex8(stream.ChecksumByte());
  return stream.Commit();
}

std::string ComputerFileProblem(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return std::strerror(errno);
  if (S_ISDIR(info.st_mode)) return "a folder, not a file";
  if (!S_ISREG(info.st_mode)) return "not a regular file";
  return {};
}

int ExportedDataRecord::ReadExportedDataFile(const std::string& path) {
  *this = ExportedDataRecord{};
  if (std::string problem = ComputerFileProblem(path); !problem.empty()) {
    problem_ = std::move(problem);
    return 0;
  }
  ImageFileStream stream;
  // Cleared so that an old error is not given as the reason when Open fails without setting one.
  errno = 0;
  if (!stream.Open(path.c_str(), 0)) {
    problem_ = errno ? std::strerror(errno) : "cannot be opened";
    return 0;
  }
  return Read(stream);
}

int ExportedDataRecord::ReadExportedData(ByteSpan bytes) {
  *this = ExportedDataRecord{};
  ImageFileStream stream;
  if (!stream.OpenMemory(bytes.data(), bytes.size())) {
    problem_ = kExportedDataDamaged;
    return 0;
  }
  return Read(stream);
}

int ExportedDataRecord::Read(ImageFileStream& stream) {
  ExportedDataRecord read;
  char magic[sizeof kMagic];
  uint8_t stored = 0;
  const bool ok = stream.ReadBlock(magic, sizeof magic) &&
                  std::memcmp(magic, kMagic, sizeof kMagic) == 0 && stream.ReadHex32(&read.tag) &&
                  ReadName(stream, &read.folderName) && ReadName(stream, &read.entryName) &&
                  ReadBlock(stream, &read.description_) && ReadBlock(stream, &read.data_);
  const uint8_t expected = stream.ChecksumByte();
  if (!ok || !stream.ReadHex8(&stored) || stored != expected) {
    problem_ = kExportedDataDamaged;
    return 0;
  }
  *this = std::move(read);
  // The separate record never had a problem set, so the move leaves Problem() empty.
  return 1;
}

std::string ExportedDataKindText(const ExportedDataRecord& record) {
  if (record.tag == kTagStorage) return "eNotebook";
  if (record.tag == kTagMainMemory && record.DescriptionBytes().size() > 36) {
    return ExchangeVariableTypeName(record.DescriptionBytes()[36]);
  }
  return {};
}
