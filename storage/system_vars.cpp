// System numbers, "_osver", the version upgrade and the snapshot and restore of the "system" folder.
#include "storage/system_vars.h"

#include <cstring>
#include <vector>

#include "storage/app_registry.h"
#include "storage/mcs_folder.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"
#include "numtext/number_text.h"

namespace {

constexpr char kSystem[] = "system";
constexpr uint32_t kEntrySize = sizeof(McsVarEntry);

// Versions as the numbers they are stored as: digits 3, 0, 0, 0, n.
DecimalNumber Version3(int fourthDecimal) {
  DecimalNumber v{};
  v.bytes[0] = 0x03;
  v.bytes[2] = static_cast<uint8_t>(fourthDecimal);
  v.bytes[11] = 0x10;
  return v;
}

DecimalNumber Version2() {
  DecimalNumber v{};
  v.bytes[0] = 0x02;
  v.bytes[11] = 0x10;
  return v;
}

bool Below(const DecimalNumber& a, const DecimalNumber& b) { return BcdCompare(&a, &b) == 2; }

uint32_t ReadLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

bool IsSystemFolder(const char* folder) {
  return folder != nullptr && std::strncmp(folder, kSystem, kMcsNameSize) == 0;
}

// Bytes of the "system" region and its length; false when the folder table is damaged.
bool SystemRegion(uint8_t** start, uint32_t* length, McsFolderEntry** entry) {
  McsFolderEntry* system = nullptr;
  McsFolderEntry* library = nullptr;
  if (McsGetFolderEntryByIndex(kMcsFolderSystem, &system) != kMcsOk ||
      McsGetFolderEntryByIndex(kMcsFolderLibrary, &library) != kMcsOk) {
    return false;
  }
  const uint32_t from = system->directory;
  const uint32_t to = library->directory;
  if (to < from) {
    return false;
  }
  *start = McsAddrToPtr(from);
  *length = to - from;
  *entry = system;
  return true;
}

// True when region (length bytes, count entries) is a well-formed folder
// region of "system": sorted, non-empty names, data packed in directory order right after
// the directory, sizes non-zero multiples of 4, and nothing left over.
bool ValidRegion(const uint8_t* region, uint32_t length, uint32_t count) {
  if (count > 0xFFFF || static_cast<uint64_t>(count) * kEntrySize > length) {
    return false;
  }
  uint64_t expected = static_cast<uint64_t>(count) * kEntrySize;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* entry = region + i * kEntrySize;
    const uint32_t offset = ReadLe32(entry + 8);
    const uint32_t size = ReadLe32(entry + 12);
    if (entry[0] == 0 || offset != expected || size == 0 || size % 4 != 0 ||
        entry[19] != kMcsFolderSystem) {
      return false;
    }
    if (i > 0 && std::memcmp(entry - kEntrySize, entry, kMcsNameSize) >= 0) {
      return false;
    }
    expected += size;
  }
  return expected == length;
}

void StoreViewBound(const char* name, const char* text) {
  DecimalNumber value;
  BcdFromText(text, &value);
  McsStoreSystemNumber(name, &value);
}

}  // namespace

McsError McsGetSystemNumber(const char* name, DecimalNumber* value) {
  return McsReadBytes(kSystem, name, 0, sizeof value->bytes, value->bytes);
}

McsError McsSetSystemNumber(const char* name, const DecimalNumber* value) {
  return McsWriteBytes(kSystem, name, 0, sizeof value->bytes, value->bytes);
}

McsError McsStoreSystemNumber(const char* name, const DecimalNumber* value) {
  return McsWriteVariable(kSystem, name, kMcsTypeNumber, sizeof value->bytes, value->bytes);
}

DecimalNumber SysCurrentOsVersion() { return Version3(5); }

int McsWriteOsVersion(const DecimalNumber* version) {
  // An existing "_osver" is overwritten in place; one too short to take the
  // number (a damaged image) is replaced, or it would read as version 2 forever.
  if (McsFindVariable(kSystem, kSysNameOsVersion) == kMcsOk) {
    return McsSetSystemNumber(kSysNameOsVersion, version) == kMcsOk ||
                   McsStoreSystemNumber(kSysNameOsVersion, version) == kMcsOk
               ? 1
               : 0;
  }
  return McsStoreSystemNumber(kSysNameOsVersion, version) == kMcsOk ||
                 McsSetSystemNumber(kSysNameOsVersion, version) == kMcsOk
             ? 1
             : 0;
}

void McsSetDefaultOsVersion() {
  const DecimalNumber current = SysCurrentOsVersion();
  McsWriteOsVersion(&current);
}

DecimalNumber McsReadOsVersion() {
  DecimalNumber version{};
  if (McsGetSystemNumber(kSysNameOsVersion, &version) != kMcsOk) {
    return Version2();
  }
  return version;
}

void SysUpgradeSystemData() {
  StupLoadFlags();
  const DecimalNumber v = McsReadOsVersion();
  const DecimalNumber three = Version3(0);
  if (Below(v, three)) {
    for (int flag : {32, 33}) StupSetFlag(flag, 0);
    StupSetFlag(35, 129);
    for (int flag : {36, 37, 38, 39}) StupSetFlag(flag, 0);
    static constexpr int kOptions[5] = {5, 2, 1, 3, 0};
    for (int option = 0; option < 5; ++option) StupSetPackedOption(option, kOptions[option]);
  }
  if (Below(v, Version3(4))) StupSetFlag(51, 0);
  if (Below(v, Version3(5))) StupSetFlag(34, 0);
  if (Below(v, Version3(2))) AppDataRegisterMain();
  if (Below(v, three)) {
    // View-window bounds of the 3-D graph by the current angle unit.
    static constexpr const char* kBounds[3][2] = {
        {"-180", "180"},
        {"-3.14159265358979", "3.14159265358979"},
        {"-200", "200"},
    };
    const int unit = StupGetFlag(kStupFlagAngleUnit);
    const int row = unit >= 0 && unit <= 2 ? unit : 0;
    StoreViewBound(kSysNameSmin3D, kBounds[row][0]);
    StoreViewBound(kSysNameTmin3D, kBounds[row][0]);
    StoreViewBound(kSysNameSmax3D, kBounds[row][1]);
    StoreViewBound(kSysNameTmax3D, kBounds[row][1]);
    if (Below(v, Version3(1))) {
      DecimalNumber angle{};
      BcdFromDigit(&angle, row);
      McsStoreSystemNumber(kSysNameAngleUnit, &angle);
    }
  }
  McsSetDefaultOsVersion();
}

int McsGetCurrentFolderString(std::string* name) {
  name->clear();
  if (McsCurrentImage() == nullptr || static_cast<uint32_t>(McsGetHeader()->currentFolder) == 0) {
    return 1;
  }
  char text[kMcsNameBufferSize] = {};
  McsGetCurrentFolder(text);
  name->assign(text);
  return 0;
}

McsError McsSaveSystemFolder(const char* folder, const char* name) {
  if (IsSystemFolder(folder)) {
    return kMcsErrFolderReserved;
  }
  uint8_t* region = nullptr;
  uint32_t length = 0;
  McsFolderEntry* system = nullptr;
  if (!SystemRegion(&region, &length, &system)) {
    return kMcsErrInternal;
  }
  const uint32_t count = system->count;
  // The write goes into another folder, whose region lies above "system", so
  // the region's bytes stay where they are while they are copied.
  McsError error = McsWriteVariable(folder, name, kMcsTypeSystemSnapshot, length + 8, region);
  if (error != kMcsOk) {
    return error;
  }
  const uint8_t tail[8] = {static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8), 0, 0, 0, 0, 0, 0};
  return McsWriteBytes(folder, name, length, sizeof tail, tail);
}

McsError McsRestoreSystemFolder(const char* folder, const char* name) {
  if (IsSystemFolder(folder)) {
    return kMcsErrFolderReserved;
  }
  uint8_t type = 0;
  uint8_t* data = nullptr;
  uint32_t size = 0;
  McsError error = McsFindVariable(folder, name, &type, nullptr, &data, &size);
  if (error != kMcsOk) {
    return error;
  }
  if (type != kMcsTypeSystemSnapshot) {
    return kMcsErrRecordMismatch;
  }
  // The snapshot's bytes move while "system" is rebuilt below them: work on a copy.
  const std::vector<uint8_t> snapshot(data, data + size);
  return McsRestoreSystemSnapshot(snapshot.data(), size);
}

McsError McsRestoreSystemSnapshot(const uint8_t* data, uint32_t size) {
  if (data == nullptr || size < 8) {
    return kMcsErrRecordMismatch;
  }
  const uint32_t length = size - 8;
  const uint32_t count = ReadLe32(data + length);
  if (!ValidRegion(data, length, count)) {
    return kMcsErrRecordMismatch;
  }
  uint8_t* region = nullptr;
  uint32_t current = 0;
  McsFolderEntry* system = nullptr;
  if (!SystemRegion(&region, &current, &system)) {
    return kMcsErrInternal;
  }
  if (static_cast<uint64_t>(McsGetFreeSpace()) + current < length) {
    return kMcsErrNoRoomToCopy;
  }
  McsUnlockFolder(kSystem);
  McsError error = McsClearFolder(kSystem);
  if (error != kMcsOk) {
    return error;
  }
  if (length > 0) {
    // A placeholder variable makes the region exactly as long as the snapshot's
    // one: one entry and length - 20 data bytes; the snapshot's bytes then
    // replace it, directory included.
    error = McsWriteVariable(kSystem, "snapshot", kMcsTypeSystemSnapshot, length - kEntrySize, nullptr);
    if (error != kMcsOk) {
      return error;
    }
    if (!SystemRegion(&region, &current, &system) || current != length) {
      McsClearFolder(kSystem);
      return kMcsErrInternal;
    }
    std::memcpy(region, data, length);
    system->count = static_cast<uint16_t>(count);
  }
  StupLoadFlags();
  return kMcsOk;
}
