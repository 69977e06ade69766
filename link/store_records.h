// The entry descriptions that cross the stores and the link: a main-memory variable's 49-byte
// description and a storage entry's header, with one bounded reader of each, and the status
// codes of an offer.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Status byte of an accepted offer: conflict flags (0 = free to write).
inline constexpr uint8_t kEntryExists = 0x01;
inline constexpr uint8_t kEntryLocked = 0x02;  // locked variable, read-only document
inline constexpr uint8_t kEntryInUse = 0x04;   // a variable that may be neither read nor written
inline constexpr uint8_t kEntryUsed = 0x08;    // a protected variable
inline constexpr uint8_t kEntryReserved = 0x10;
// The combinations a handheld source reports.
inline constexpr uint8_t kOfferFree = 0;
inline constexpr uint8_t kOfferExists = kEntryExists;
inline constexpr uint8_t kOfferLocked = kEntryExists | kEntryLocked;
inline constexpr uint8_t kOfferNoAccess = kEntryExists | kEntryInUse;
inline constexpr uint8_t kOfferProtected = kEntryExists | kEntryUsed;
// Status byte of a refused offer.
inline constexpr uint8_t kOfferNoMemory = 1;
inline constexpr uint8_t kOfferFolderFull = 2;  // or the document store holds its maximum
inline constexpr uint8_t kOfferNoFolder = 4;
inline constexpr uint8_t kOfferRefused = 0xFF;  // any other refusal, or no answer

// A main-memory variable's description, 49 bytes: folder name (16 bytes from 0), variable name
// (16 from 16), each padded with 0xFF; data size (big-endian, at 32); type (36); 'L' or 'U'
// (37); 'Q' (38); 0xFF from 39.
struct VariableDescription {
  static constexpr size_t kSize = 49;
  static constexpr size_t kNameField = 16;
  std::string folder;  // at most 16 bytes are kept
  std::string name;    // at most 16 bytes are kept
  uint32_t size = 0;
  uint8_t type = 0;
  bool locked = false;

  std::vector<uint8_t> ToBytes() const;
  // Reads exactly 49 bytes; none for any other length. A name ends at its first 0xFF or 0.
  static std::optional<VariableDescription> FromBytes(std::span<const uint8_t> bytes);
};

// A storage entry's header: data size (big-endian, at 0), kind (4: 'b' document or file, 'D'
// folder, 'p' add-in application), 'R' read-only or 'N' (5), 'F' file or 'N' folder (6), name
// length n (7) and the name from 8: a path in the storage memory joined with "\".
struct StorageEntryHeader {
  static constexpr size_t kFixedSize = 8;
  static constexpr size_t kMaxName = 255;
  uint32_t size = 0;
  char kind = 'b';
  bool readOnly = false;
  bool isFile = true;
  std::string name;  // at most 255 bytes are kept

  std::vector<uint8_t> ToBytes() const;
  // Reads the 8 fixed bytes and the name; none when they do not fit in the bytes. Bytes after
  // the name are ignored.
  static std::optional<StorageEntryHeader> FromBytes(std::span<const uint8_t> bytes);
};

inline constexpr char kStorageKindDocument = 'b';
inline constexpr char kStorageKindFolder = 'D';
inline constexpr char kStorageKindAddIn = 'p';
