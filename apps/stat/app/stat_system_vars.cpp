// The statistics system variables "STATANS", "STATCALC" and "STATSYS".
#include "apps/stat/app/stat_system_vars.h"

#include <cstring>
#include <vector>

#include "apps/stat/app/stat_lists.h"
#include "storage/app_registry.h"
#include "storage/mcs_variable.h"

namespace {

constexpr char kSystem[] = "system";
constexpr uint32_t kStatCalcSize = 8;
// The header is the u16 record count at offset 0 and the u16 switch at offset 2. Record r starts
// at 4 + 60 * r, so record 1 starts at byte 64.
constexpr uint32_t kStatSysHeader = 4;

// "STATCALC" when it is intact: type 78 and 8 bytes.
uint8_t* FindStatCalc() {
  uint8_t type = 0;
  uint8_t* data = nullptr;
  uint32_t size = 0;
  if (McsFindVariable(kSystem, kStatCalcName, &type, nullptr, &data, &size) != kMcsOk) return nullptr;
  return type == kStatRecordType && size == kStatCalcSize ? data : nullptr;
}

uint32_t LoadU32(const uint8_t* p) {
  uint32_t value;
  // memcpy reads the word at any address; a cast pointer would need p to be aligned for a
  // uint32_t.
  std::memcpy(&value, p, sizeof value);
  return value;
}

uint16_t LoadU16(const uint8_t* p) {
  uint16_t value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

// "STATSYS" with at least its header (type 78): 0 with its data, size and record count; one of
// another type or shorter answers as missing (0x30).
McsError FindStatSys(uint8_t** data, uint32_t* size, uint16_t* count) {
  uint8_t type = 0;
  const McsError error = McsFindVariable(kSystem, kStatSysName, &type, nullptr, data, size);
  if (error != kMcsOk) return error;
  if (type != kStatRecordType || *size < kStatSysHeader) return kMcsErrVarNotFound;
  *count = LoadU16(*data);
  return kMcsOk;
}

// Whether record r lies inside "STATSYS": below its count and within its bytes.
bool RecordInside(int r, uint32_t size, uint16_t count) {
  // The sign test comes first, so the cast only sees r of 0 or more, and the 64-bit product cannot
  // wrap for a large r. Record 9 needs 4 + 60 * 10 = 604 bytes.
  return r >= 0 && r < count && kStatSysHeader + kStatSysRecordSize * (uint64_t{static_cast<uint32_t>(r)} + 1) <= size;
}

void CopyName(char* field, const char* name) {
  // Clearing all nine bytes and copying at most eight leaves a terminator in every case; a longer
  // name is cut to eight bytes.
  std::memset(field, 0, StatGraphSetting::kNameField);
  std::strncpy(field, name, StatGraphSetting::kNameField - 1);
}

}  // namespace

int StatCalcAlternative(uint32_t options) {
  // Greater is tested first, so options with both bits set answer 2. For example 0x208 (pooled and
  // less) gives 3, and 0x08 alone gives 1.
  if (options & kStatOptGreater) return 2;
  if (options & kStatOptLess) return 3;
  return 1;
}

StatGraphType StatCalcGraphType(uint32_t kind) {
  switch (kind) {
    case kStatCalcLinearAxB:
    case kStatCalcLinearApBx: return kStatGraphLinearR;
    case kStatCalcMedMed: return kStatGraphMedMed;
    case kStatCalcQuadR: return kStatGraphQuadR;
    case kStatCalcCubicR: return kStatGraphCubicR;
    case kStatCalcQuartR: return kStatGraphQuartR;
    case kStatCalcLogR: return kStatGraphLogR;
    case kStatCalcExpR: return kStatGraphExpR;
    case kStatCalcAbExpR: return kStatGraphAbExpR;
    case kStatCalcPowerR: return kStatGraphPowerR;
    case kStatCalcSinR: return kStatGraphSinR;
    case kStatCalcLogisticR: return kStatGraphLogisticR;
    default: return kStatGraphNone;
  }
}

bool StatAnsStoreValue(const DecimalNumber& value) {
  uint8_t type = 0;
  uint32_t size = 0;
  // A number of the right size is overwritten in place. If it is missing, or has another type or
  // size, the whole variable is written anew with its type.
  if (McsFindVariable(kSystem, kStatAnsName, &type, nullptr, nullptr, &size) == kMcsOk &&
      type == kMcsTypeNumber && size == sizeof value) {
    return McsWriteBytes(kSystem, kStatAnsName, 0, sizeof value, &value) == kMcsOk;
  }
  return McsWriteVariable(kSystem, kStatAnsName, kMcsTypeNumber, sizeof value, &value) == kMcsOk;
}

bool StatAnsReadValue(DecimalNumber* value) {
  uint8_t type = 0;
  uint8_t* data = nullptr;
  uint32_t size = 0;
  // A number longer than DecimalNumber is accepted and only its leading bytes are read. On false,
  // *value keeps what the caller had in it.
  if (McsFindVariable(kSystem, kStatAnsName, &type, nullptr, &data, &size) != kMcsOk ||
      type != kMcsTypeNumber || size < sizeof *value) {
    return false;
  }
  std::memcpy(value, data, sizeof *value);
  return true;
}

int StatAnsDelete() { return McsDeleteVariable(kSystem, kStatAnsName); }
uint32_t StatAnsSize() { return AppLinkList::VariableSize(kSystem, kStatAnsName); }
uint32_t StatCalcSize() { return AppLinkList::VariableSize(kSystem, kStatCalcName); }

bool StatCalcWrite(uint32_t kind, uint32_t options) {
  // A missing or malformed record is replaced as a whole, which restores its type and size. An
  // intact one is updated in place, the kind at offset 0 and then the options at offset 4.
  if (FindStatCalc() == nullptr) {
    const uint32_t record[2] = {kind, options};
    return McsWriteRecord(kSystem, kStatCalcName, kStatRecordType, sizeof record, record) == kMcsOk;
  }
  if (McsWriteBytes(kSystem, kStatCalcName, 0, sizeof kind, &kind) != kMcsOk) return false;
  return McsWriteBytes(kSystem, kStatCalcName, 4, sizeof options, &options) == kMcsOk;
}

uint32_t StatCalcReadKind() {
  const uint8_t* data = FindStatCalc();
  return data != nullptr ? LoadU32(data) : 0;
}

uint32_t StatCalcReadSecond() {
  const uint8_t* data = FindStatCalc();
  // Offset 4 is within bounds because FindStatCalc returns data only for a record of exactly 8
  // bytes.
  return data != nullptr ? LoadU32(data + 4) : 0;
}

// Writes kind 0 with options 0 instead of deleting, so after success "STATCALC" exists and reads
// as no calculation.
bool StatCalcReset() { return StatCalcWrite(kStatCalcNone, 0); }

bool StatSysGetFlag() {
  uint8_t* data = nullptr;
  uint32_t size = 0;
  uint16_t count = 0;
  // The order matters: data is read only once FindStatSys has succeeded, which also guarantees the
  // 4 header bytes that offset 2 lies in.
  return FindStatSys(&data, &size, &count) == kMcsOk && LoadU16(data + 2) != 0;
}

bool StatSysSetFlag(bool on) {
  uint8_t* data = nullptr;
  uint32_t size = 0;
  uint16_t count = 0;
  if (FindStatSys(&data, &size, &count) != kMcsOk) return false;
  const uint16_t value = on ? 1 : 0;
  // Only the two switch bytes change; the count and the records stay. A missing "STATSYS" is not
  // created here.
  return McsWriteBytes(kSystem, kStatSysName, 2, sizeof value, &value) == kMcsOk;
}

void StatGraphSetting::SetDefaults() {
  on = false;
  graphType = kStatGraphScatter;
  CopyName(xFolder, kSystem);
  CopyName(yFolder, kSystem);
  CopyName(freqFolder, kSystem);
  CopyName(xList, StatSystemListName(1));
  CopyName(yList, StatSystemListName(2));
  CopyName(freqList, "");
  markType = kStatMarkSquare;
}

int StatGraphSetting::Load(int r) {
  uint8_t* data = nullptr;
  uint32_t size = 0;
  uint16_t count = 0;
  // Any nonzero code returns before a member is touched; only the range failure below resets the
  // setting.
  if (const McsError error = FindStatSys(&data, &size, &count)) return error;
  if (!RecordInside(r, size, count)) {
    SetDefaults();
    return -1;
  }
  // Within a record, the on word is at 0, the graph type at 4, six names of 8 bytes at 8 to 55 and
  // the mark type at 56. Record 2 starts at 124, so its xList is at 124 + 16 = 140.
  const uint8_t* record = data + kStatSysHeader + kStatSysRecordSize * r;
  on = LoadU32(record) != 0;
  graphType = LoadU32(record + 4);
  // This is the stored order, folder and list in turn, not the order in which the members are
  // declared. Store uses the same order, and the two must change together.
  char* const fields[] = {xFolder, xList, yFolder, yList, freqFolder, freqList};
  for (int k = 0; k < 6; ++k) {
    std::memcpy(fields[k], record + 8 + 8 * k, kNameField - 1);
    // A stored name may fill all 8 bytes with no terminator, so the ninth byte is set here.
    fields[k][kNameField - 1] = '\0';
  }
  markType = LoadU32(record + 56);
  return 0;
}

int StatGraphSetting::Store(int r) const {
  uint8_t* data = nullptr;
  uint32_t size = 0;
  uint16_t count = 0;
  if (const McsError error = FindStatSys(&data, &size, &count)) return error;
  if (!RecordInside(r, size, count)) return -1;
  // The record is built in full and written by one call, so its fields reach the store together.
  uint8_t record[kStatSysRecordSize] = {};
  const uint32_t onWord = on ? 1 : 0;
  std::memcpy(record, &onWord, 4);
  std::memcpy(record + 4, &graphType, 4);
  const char* const fields[] = {xFolder, xList, yFolder, yList, freqFolder, freqList};
  for (int k = 0; k < 6; ++k) std::memcpy(record + 8 + 8 * k, fields[k], kNameField - 1);
  std::memcpy(record + 56, &markType, 4);
  return McsWriteBytes(kSystem, kStatSysName, kStatSysHeader + kStatSysRecordSize * r, sizeof record, record);
}

int StatSysCreate(int records) {
  // The count is stored in 16 bits, so a larger number could not be represented in the header.
  if (records < 0 || records > 0xFFFF) return kMcsErrSize;
  uint8_t* data = nullptr;
  uint32_t size = 0;
  uint16_t count = 0;
  // If the last record fits, all earlier ones do too, so one test is enough; with 0 records there
  // is no last one to test. A variable kept here also keeps its switch and its settings.
  if (FindStatSys(&data, &size, &count) == kMcsOk && count == records &&
      (records == 0 || RecordInside(records - 1, size, count))) {
    return 0;
  }
  // Ten records take 4 + 600 = 604 bytes, all zero until the loop below fills them.
  std::vector<uint8_t> bytes(kStatSysHeader + kStatSysRecordSize * records, 0);
  const uint16_t header[2] = {static_cast<uint16_t>(records), 0};
  std::memcpy(bytes.data(), header, sizeof header);
  if (const McsError error =
          McsWriteRecord(kSystem, kStatSysName, kStatRecordType, static_cast<uint32_t>(bytes.size()), bytes.data())) {
    return error;
  }
  StatGraphSetting setting;
  // Store needs the variable to exist with its count, so this loop must follow the write above.
  // One setting serves all rounds, which is why both varying members are assigned each time.
  for (int r = 0; r < records; ++r) {
    setting.graphType = r == 0 ? kStatGraphNone : kStatGraphScatter;
    setting.on = r == 1;
    setting.Store(r);
  }
  return 0;
}

int StatSysReset(int records) {
  // Without the delete, StatSysCreate would find an intact variable of the same count and leave
  // the old settings in it.
  McsDeleteVariable(kSystem, kStatSysName);
  return StatSysCreate(records);
}
