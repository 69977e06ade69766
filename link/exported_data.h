// The exported data file (".xtb"): one main-memory variable or one eNotebook entry kept on the
// computer with its folder name, its name and the tag of the area it came from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "link/data_source.h"

class ImageFileStream;

// Writes the file whole through a temporary file that replaces path only when complete. False
// when a name is 255 bytes or longer (its length byte would wrap), the description or the
// data is empty, or any write fails (the old file, if any, stays).
bool WriteExportedDataFile(const std::string& path, uint32_t areaTag, const std::string& folderName,
                           const std::string& entryName, ByteSpan description, ByteSpan data);

// Why a file's bytes were refused as an exported data file.
inline constexpr char kExportedDataDamaged[] = "not an exported data file, or damaged";

// Why path cannot be read as a file: the system's reason when it cannot be examined, "a
// folder, not a file" for a folder, "not a regular file" for a device, pipe or socket (whose
// reading could wait for ever); empty for a regular file.
std::string ComputerFileProblem(const std::string& path);

// One exported entry as read from a file.
class ExportedDataRecord {
 public:
  // 1 when the file was read whole and its checksum matched; else 0, the record is empty and
  // Problem() says why in words for the user. Every length is checked against the bytes left
  // before anything is allocated.
  int ReadExportedDataFile(const std::string& path);
  // The same over bytes in memory.
  int ReadExportedData(ByteSpan bytes);
  // Why the last read gave 0: the system's reason when the file could not be opened, "a
  // folder, not a file", or kExportedDataDamaged; empty after a read that succeeded.
  const std::string& Problem() const { return problem_; }
  void Description(ByteVector* out) const { *out = description_; }
  void Data(ByteVector* out) const { *out = data_; }

  uint32_t tag = 0;
  std::string folderName;
  std::string entryName;
  const ByteVector& DescriptionBytes() const { return description_; }
  const ByteVector& DataBytes() const { return data_; }

 private:
  int Read(ImageFileStream& stream);
  std::string problem_;
  ByteVector description_;
  ByteVector data_;
};

// The kind shown for the file: "eNotebook" for the storage-area tag, the variable type's name
// (description byte 36) for the main-memory tag, else empty.
std::string ExportedDataKindText(const ExportedDataRecord& record);
