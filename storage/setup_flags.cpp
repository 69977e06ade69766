// Set-up flags: the array, its write-through into the two flag variables, defaults and packed options.
#include "storage/setup_flags.h"

#include <cstring>

#include "storage/mcs_image.h"
#include "storage/mcs_variable.h"

namespace {

constexpr const char kFolder1[] = "system";
constexpr const char kName1[] = "StupFLG1";
constexpr const char kFolder2[] = "@REV3";
constexpr const char kName2[] = "StupFLG2";
constexpr uint8_t kFlagVariableType = 5;

// A settings record read once and kept.
struct CachedRecord {
  bool read = false;
  uint32_t value = 0;
};

struct StupState {
  uint8_t flags[kStupFlagCount] = {};
  CachedRecord fontSet;
  CachedRecord imageChar;
  CachedRecord echoAnswer;
};

StupState g_stup;

// The variable and byte offset that mirror a flag.
void FlagHome(int index, const char** folder, const char** name, uint32_t* offset) {
  if (index < kStupFlag1Count) {
    *folder = kFolder1;
    *name = kName1;
    *offset = static_cast<uint32_t>(index);
  } else {
    *folder = kFolder2;
    *name = kName2;
    *offset = static_cast<uint32_t>(index - kStupFlag1Count);
  }
}

bool ValidIndex(int index) { return index >= 0 && index < kStupFlagCount; }

uint32_t ReadRecord(const char* name, uint32_t missing) {
  uint8_t bytes[4];
  if (McsReadBytes(kFolder2, name, 0, 4, bytes) != 0) {
    return missing;
  }
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

uint32_t ReadCached(CachedRecord& record, const char* name, uint32_t missing) {
  if (!record.read) {
    record.value = ReadRecord(name, missing);
    record.read = true;
  }
  return record.value;
}

// An angle-unit override value mapped to the unit it selects.
int OverrideAngleUnit(int override) {
  switch (override) {
    case 1: return 1;
    case 2: return 0;
    case 3: return 2;
    default: return g_stup.flags[kStupFlagAngleUnit];
  }
}

// Bits of a packed option: the flag, the shift and the mask (unshifted).
struct PackedField {
  int flag;
  int shift;
  int mask;
};

bool PackedFieldOf(int option, PackedField* field) {
  static constexpr PackedField kFields[5] = {
      {kStupFlagPacked38, 0, 0x1F},
      {kStupFlagPacked38, 5, 0x03},
      {kStupFlagPacked39, 0, 0x03},
      {kStupFlagPacked39, 2, 0x03},
      {kStupFlagPacked38, 7, 0x01},
  };
  if (option < 0 || option > 4) {
    return false;
  }
  *field = kFields[option];
  return true;
}

}  // namespace

const uint8_t* StupGetFlagArray() { return g_stup.flags; }

uint8_t StupGetFlag(int index) {
  if (!ValidIndex(index)) {
    return 0;
  }
  if (index < kStupFlag1Count) {
    return g_stup.flags[index];
  }
  uint8_t byte = 0;
  if (McsReadBytes(kFolder2, kName2, static_cast<uint32_t>(index - kStupFlag1Count), 1, &byte) != 0) {
    return g_stup.flags[index];
  }
  return byte;
}

void StupGetAllFlags(uint8_t out[kStupFlagCount]) {
  std::memcpy(out, g_stup.flags, kStupFlagCount);
  uint8_t second[kStupFlag2Count];
  const McsError read = McsReadBytes(kFolder2, kName2, 0, kStupFlag2Count, second);
  if (read == kMcsOk) {
    std::memcpy(out + kStupFlag1Count, second, kStupFlag2Count);
    return;
  }
  // No variable: the array's bytes, as every single read would give. One shorter than its
  // flags: each flag as StupGetFlag has it.
  if (read == kMcsErrVarNotFound || read == kMcsErrFolderNotFound) return;
  for (int i = kStupFlag1Count; i < kStupFlagCount; ++i) out[i] = StupGetFlag(i);
}

int StupSetFlag(int index, uint8_t value) {
  if (!ValidIndex(index)) {
    return 0;
  }
  g_stup.flags[index] = value;
  const char* folder = nullptr;
  const char* name = nullptr;
  uint32_t offset = 0;
  FlagHome(index, &folder, &name, &offset);
  uint8_t old = 0;
  const bool hadValue = McsReadBytes(folder, name, offset, 1, &old) == 0 && old == value;
  McsWriteBytes(folder, name, offset, 1, &value);
  return hadValue ? 1 : 0;
}

uint8_t StupLoadFlags() {
  const uint8_t first = McsReadBytes(kFolder1, kName1, 0, kStupFlag1Count, g_stup.flags);
  const uint8_t second =
      McsReadBytes(kFolder2, kName2, 0, kStupFlag2Count, g_stup.flags + kStupFlag1Count);
  return static_cast<uint8_t>(first | second);
}

namespace {

// Writes the flags marked in written (values from g_stup.flags) into one flag variable:
// one read and one write of the whole variable, where one write per flag would search the
// folder table twice per flag. Where the whole read fails for a reason that need not fail
// every single write (a variable shorter than the flags, one that cannot be read), the flags
// go one by one, as before.
void WriteFlagVariable(const char* folder, const char* name, int first, int count, const bool* written) {
  uint8_t bytes[kStupFlag1Count > kStupFlag2Count ? kStupFlag1Count : kStupFlag2Count];
  const McsError read = McsReadBytes(folder, name, 0, static_cast<uint32_t>(count), bytes);
  if (read == kMcsOk) {
    for (int i = 0; i < count; ++i)
      if (written[first + i]) bytes[i] = g_stup.flags[first + i];
    McsWriteBytes(folder, name, 0, static_cast<uint32_t>(count), bytes);
    return;
  }
  // No such variable or folder: each write would fail the same way.
  if (read == kMcsErrVarNotFound || read == kMcsErrFolderNotFound || read == kMcsErrInvalidName) return;
  for (int i = 0; i < count; ++i) {
    if (!written[first + i]) continue;
    const uint8_t value = g_stup.flags[first + i];
    McsWriteBytes(folder, name, static_cast<uint32_t>(i), 1, &value);
  }
}

}  // namespace

void StupResetFlags() {
  // The flags older images were reset in; a few are written twice, two (40 and 50) not at
  // all: their stored bytes are kept while the array holds zero.
  static constexpr uint8_t kOrder[] = {0,  1,  2,  3,  4,  5,  32, 37, 34, 6,  7,  33, 8,  9,
                                       11, 12, 10, 13, 14, 15, 16, 17, 18, 21, 22, 23, 24, 51,
                                       19, 20, 25, 7,  33, 26, 27, 28, 29, 23, 44, 41, 42, 43,
                                       45, 46, 47, 48, 49, 35, 36, 30, 31, 38, 39};
  static constexpr uint8_t kDefaults[kStupFlagCount] = {
      0, 1, 1, 1, 0, 0, 1, 0, 0, 0,   // 0-9
      1, 0, 0, 1, 1, 0, 2, 0, 0, 0,   // 10-19
      0, 0, 0, 0, 0, 0, 1, 0, 0, 0,   // 20-29
      0, 0, 0, 0, 0, 129, 0, 0, 69, 13,  // 30-39
      0, 0, 0, 0, 4, 1, 0, 2, 2, 1,   // 40-49
      0, 0,                           // 50-51
  };
  static constexpr int kOptionDefaults[5] = {5, 2, 1, 3, 0};
  std::memset(g_stup.flags, 0, sizeof g_stup.flags);
  bool written[kStupFlagCount] = {};
  for (uint8_t index : kOrder) {
    g_stup.flags[index] = kDefaults[index];
    written[index] = true;
  }
  for (int option = 0; option < 5; ++option) {
    PackedField field{};
    PackedFieldOf(option, &field);
    const int bits = (kOptionDefaults[option] & field.mask) << field.shift;
    g_stup.flags[field.flag] = static_cast<uint8_t>((g_stup.flags[field.flag] & ~(field.mask << field.shift)) | bits);
    written[field.flag] = true;
  }
  // Every write goes through the same two variables; the final bytes are what writing the
  // flags one by one in the order above leaves.
  WriteFlagVariable(kFolder1, kName1, 0, kStupFlag1Count, written);
  WriteFlagVariable(kFolder2, kName2, kStupFlag1Count, kStupFlag2Count, written);
}

int StupGetPackedOption(int option) {
  PackedField field{};
  if (!PackedFieldOf(option, &field)) {
    return -1;
  }
  return g_stup.flags[field.flag] >> field.shift & field.mask;
}

int StupSetPackedOption(int option, int value) {
  PackedField field{};
  if (!PackedFieldOf(option, &field)) {
    return 0;
  }
  const int old = g_stup.flags[field.flag];
  const int bits = (value & field.mask) << field.shift;
  return StupSetFlag(field.flag, static_cast<uint8_t>((old & ~(field.mask << field.shift)) | bits));
}

int StupGetEffectiveAngleUnitA() { return OverrideAngleUnit(StupGetPackedOption(1)); }

int StupGetEffectiveAngleUnitB() { return OverrideAngleUnit(StupGetPackedOption(2)); }

void StupGetPackedFormat(int* kind, int* number) {
  const int code = StupGetPackedOption(0);
  if (code == 0) {
    *kind = g_stup.flags[0];
    *number = g_stup.flags[1];
  } else if (code < 3) {
    *kind = 0;
    *number = code;
  } else if (code < 13) {
    *kind = 1;
    *number = code - 3;
  } else {
    *kind = 2;
    *number = code - 13;
  }
}

int StupGetOption3() {
  const int value = StupGetPackedOption(3);
  return value == 1 || value == 2 ? value : 0;
}

int StupSetOption3(int value) { return StupSetPackedOption(3, value == 1 || value == 2 ? value : 3); }

int StupGetFlag35Field(int field) {
  const uint8_t flag = g_stup.flags[kStupFlagField35];
  switch (field) {
    case 0: return flag & 0x7F;
    case 1: return flag >> 7;
    default: return -1;
  }
}

int StupSetFlag35Field(int field, int value) {
  const uint8_t old = g_stup.flags[kStupFlagField35];
  switch (field) {
    case 0:
      return StupSetFlag(kStupFlagField35, static_cast<uint8_t>((old & 0x80) | (value & 0x0F)));
    case 1:
      return StupSetFlag(kStupFlagField35, static_cast<uint8_t>((old & 0x7F) | (value & 1) << 7));
    default:
      return 0;
  }
}

uint32_t StupGetSoftkey() { return ReadRecord("softkey", 1); }

uint32_t StupGetFontSet() { return ReadCached(g_stup.fontSet, "fontset", 0); }

uint32_t StupGetImageChar() { return ReadCached(g_stup.imageChar, "imgchar", 0); }

uint32_t StupGetEchoAnswer() { return ReadCached(g_stup.echoAnswer, "echoans", 1); }

void StupCopyFlagsOut(uint8_t* out) { std::memcpy(out, g_stup.flags, kStupFlagCount); }

void StupCopyFlagsIn(const uint8_t* in) { std::memcpy(g_stup.flags, in, kStupFlagCount); }

void StupPokeFlag(int index, uint8_t value) {
  if (ValidIndex(index)) {
    g_stup.flags[index] = value;
  }
}

StupFlagsGuard::StupFlagsGuard() {
  McsSaveChangeBits(changeBits_);
  StupCopyFlagsOut(flags_);
}

StupFlagsGuard::~StupFlagsGuard() {
  const uint8_t first = McsWriteRecord(kFolder1, kName1, kFlagVariableType, kStupFlag1Count, flags_);
  const uint8_t second = McsWriteRecord(kFolder2, kName2, kFlagVariableType, kStupFlag2Count,
                                        flags_ + kStupFlag1Count);
  if (first == 0 && second == 0) {
    StupLoadFlags();
  }
  McsRestoreChangeBits(changeBits_);
}

void StupResetState() { g_stup = StupState{}; }
