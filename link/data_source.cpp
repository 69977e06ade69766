// The two areas of a handheld: their naming rules, column texts and forwarding.
#include "link/data_source.h"

#include <algorithm>
#include <cstdio>

#include "storage/mcs_folder.h"
#include "storage/mcs_image.h"
#include "storage/mcs_variable.h"
#include "storage/notebook_store.h"

// Gives the two memory areas of a handheld their naming rules and column texts, and passes entry
// operations on to the handheld's source. Naming and text questions are answered here without
// touching the source. Each entry operation goes through Forward, which brackets the call if the
// source asks for it and hands its result back unchanged. An area shares ownership of its source
// through shared_from_this, so the source must already be held by a shared_ptr when an area is
// created, and it lives at least as long as its areas.
std::unique_ptr<DataStore> HandheldDataSource::CreateMainMemoryArea() {
  return std::make_unique<MainMemoryArea>(shared_from_this());
}

// Needs a source held by a shared_ptr, as for main memory; otherwise shared_from_this throws
// std::bad_weak_ptr.
std::unique_ptr<DataStore> HandheldDataSource::CreateStorageArea() {
  return std::make_unique<StorageArea>(shared_from_this());
}

std::string FormatSize(uint64_t n) {
  char text[32];
  if (n <= 999) {
    std::snprintf(text, sizeof text, "%d bytes", static_cast<int>(n));
  } else if (n <= 999999) {
    // Adding 999 before dividing rounds up: 1000 gives "1 K", 1001 gives "2 K" and 999999 gives
    // "1000 K". The unit changes only at 1000000, which shows as "1 M".
    std::snprintf(text, sizeof text, "%d K", static_cast<int>((n + 999) / 1000));
  } else if (n <= 999999999) {
    std::snprintf(text, sizeof text, "%d M", static_cast<int>((n + 999999) / 1000000));
  } else {
    return "OV-";
  }
  return text;
}

std::string HandheldArea::AttributeText(int32_t attributes) {
  // Only the low byte is compared, so higher bits do not hide the lock; any other value gives an
  // empty text.
  return (attributes & 0xFF) == 'L' ? "Locked" : "";
}

// ---- main memory

bool MainMemoryArea::IsReservedName(const std::string& name) {
  // "@APLWORK" is exempt here because IsSystemFolder answers for it. Both tests are
  // case-sensitive.
  return !name.empty() && name[0] == '@' && name != "@APLWORK";
}

bool MainMemoryArea::IsSystemFolder(const std::string& name) { return name == "system" || name == "@APLWORK"; }

bool MainMemoryArea::IsValidName(const std::string& name) {
  // The checks below take C strings and would stop at an embedded zero byte, accepting a name by
  // its first part alone.
  if (name.find('\0') != std::string::npos) return false;
  // The check rewrites a single two-byte letter in place: give it a copy with room.
  std::vector<char> buffer(name.begin(), name.end());
  // Leaves room for the terminating zero and at least kMcsNameBufferSize bytes, however short the
  // name; the added bytes are zero.
  buffer.resize(std::max<size_t>(name.size() + 1, kMcsNameBufferSize), '\0');
  // The normalised copy is thrown away: the name is only judged, and the reserved-name test sees
  // it as it was typed.
  return McsNormaliseName(buffer.data()) == 0 && !McsIsReservedFolderName(name.c_str());
}

std::string MainMemoryArea::SizeText(uint32_t size) {
  char text[24];
  // The 20-byte directory entry counts in.
  std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(size) + 20);
  return text;
}

bool MainMemoryArea::List(const StoreCallContext& c) {
  // Capturing by reference is fine here and in the calls below, because Forward runs the lambda
  // before it returns.
  return Forward([&](HandheldDataSource& s) { return s.ListMainMemory(c); });
}
bool MainMemoryArea::Describe(const StoreCallContext& c, ByteVector* d, bool decline) {
  return Forward([&](HandheldDataSource& s) { return s.DescribeVariable(c, d, decline); });
}
bool MainMemoryArea::Read(const StoreCallContext& c, ByteVector* data) {
  return Forward([&](HandheldDataSource& s) { return s.ReadVariable(c, data); });
}
bool MainMemoryArea::Offer(const StoreCallContext& c, ByteSpan d, const std::string& name, uint8_t* status,
                           bool checkOnly) {
  return Forward([&](HandheldDataSource& s) { return s.OfferVariable(c, d, name, status, checkOnly); });
}
bool MainMemoryArea::Write(const StoreCallContext& c, ByteSpan d, ByteSpan data, const std::string& name) {
  return Forward([&](HandheldDataSource& s) { return s.WriteVariable(c, d, data, name); });
}
bool MainMemoryArea::Move(const StoreCallContext& c, StoreItem* destination) {
  return Forward([&](HandheldDataSource& s) { return s.MoveVariable(c, destination); });
}
bool MainMemoryArea::Rename(StoreItem* item, const std::string& name) {
  return Forward([&](HandheldDataSource& s) { return s.RenameEntry(item, name); });
}
bool MainMemoryArea::CreateFolder(const StoreCallContext& c, const std::string& name) {
  return Forward([&](HandheldDataSource& s) { return s.CreateFolder(c, name); });
}
bool MainMemoryArea::MoveFolder(const StoreCallContext& c, StoreItem* destination) {
  // A source that does not override MoveMainMemoryFolder answers false, so the folder stays where
  // it is.
  return Forward([&](HandheldDataSource& s) { return s.MoveMainMemoryFolder(c, destination); });
}
bool MainMemoryArea::DeleteFolder(const StoreCallContext& c) {
  return Forward([&](HandheldDataSource& s) { return s.DeleteFolder(c); });
}
bool MainMemoryArea::DeleteEntry(const StoreCallContext& c) {
  return Forward([&](HandheldDataSource& s) { return s.DeleteVariable(c); });
}

// ---- storage memory

bool StorageArea::IsReservedName(const std::string& name) {
  return name == "sys_data" || name == "user_data" || name == "user_bin" || name == "resources";
}

bool StorageArea::IsValidName(const std::string& name) {
  // The name is judged with the extension it is stored under, so ".NBK" counts towards whatever
  // NbkIsValidName limits. Control bytes, the zero byte included, are refused first.
  const std::string stored = name + ".NBK";
  for (unsigned char b : stored) {
    if (b < 0x20 || b == 0x7F) return false;
  }
  return NbkIsValidName(stored);
}

// Rounds up to whole 512-byte blocks before formatting: 1 becomes 512 and shows "512 bytes", 513
// becomes 1024 and shows "2 K", 0 stays "0 bytes". The 64-bit sum keeps sizes near the 32-bit
// limit from wrapping to a small number.
std::string StorageArea::SizeText(uint32_t size) { return FormatSize((uint64_t{size} + 511) / 512 * 512); }

std::string StorageArea::KindText(const std::string& kind) {
  if (kind == "b") return "eNotebook";
  if (kind == "D") return "Folder";
  if (kind == "p") return "Add-in Application";
  // An unknown kind is shown as its raw code rather than hidden.
  return kind;
}

bool StorageArea::List(const StoreCallContext& c) {
  return Forward([&](HandheldDataSource& s) { return s.ListStorage(c); });
}
bool StorageArea::Describe(const StoreCallContext& c, ByteVector* d, bool decline) {
  return Forward([&](HandheldDataSource& s) { return s.DescribeDocument(c, d, decline); });
}
bool StorageArea::Read(const StoreCallContext& c, ByteVector* data) {
  return Forward([&](HandheldDataSource& s) { return s.ReadDocument(c, data); });
}
bool StorageArea::Offer(const StoreCallContext& c, ByteSpan d, const std::string& name, uint8_t* status,
                        bool checkOnly) {
  return Forward([&](HandheldDataSource& s) { return s.OfferDocument(c, d, name, status, checkOnly); });
}
bool StorageArea::Write(const StoreCallContext& c, ByteSpan d, ByteSpan data, const std::string& name) {
  return Forward([&](HandheldDataSource& s) { return s.WriteDocument(c, d, data, name); });
}
bool StorageArea::Move(const StoreCallContext& c, StoreItem* destination) {
  return Forward([&](HandheldDataSource& s) { return s.MoveDocument(c, destination); });
}
bool StorageArea::Rename(StoreItem* item, const std::string& name) {
  return Forward([&](HandheldDataSource& s) { return s.RenameDocument(item, name); });
}
bool StorageArea::CreateFolder(const StoreCallContext& c, const std::string& name) {
  return Forward([&](HandheldDataSource& s) { return s.CreateStorageFolder(c, name); });
}
bool StorageArea::MoveFolder(const StoreCallContext& c, StoreItem* destination) {
  // As in main memory, a source without its own MoveStorageFolder answers false.
  return Forward([&](HandheldDataSource& s) { return s.MoveStorageFolder(c, destination); });
}
bool StorageArea::DeleteFolder(const StoreCallContext& c) {
  return Forward([&](HandheldDataSource& s) { return s.DeleteStorageFolder(c); });
}
bool StorageArea::DeleteEntry(const StoreCallContext& c) {
  return Forward([&](HandheldDataSource& s) { return s.DeleteStorageEntry(c); });
}
