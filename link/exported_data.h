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

// One exported entry as read from a file.
class ExportedDataRecord {
 public:
  // 1 when the file was read whole and its checksum matched; else 0 and the record is empty.
  // Every length is checked against the bytes left before anything is allocated.
  int ReadExportedDataFile(const std::string& path);
  // The same over bytes in memory.
  int ReadExportedData(ByteSpan bytes);
  void Description(ByteVector* out) const { *out = description_; }
  void Data(ByteVector* out) const { *out = data_; }

  uint32_t tag = 0;
  std::string folderName;
  std::string entryName;
  const ByteVector& DescriptionBytes() const { return description_; }
  const ByteVector& DataBytes() const { return data_; }

 private:
  int Read(ImageFileStream& stream);
  ByteVector description_;
  ByteVector data_;
};

// The kind shown for the file: "eNotebook" for the storage-area tag, the variable type's name
// (description byte 36) for the main-memory tag, else empty.
std::string ExportedDataKindText(const ExportedDataRecord& record);
