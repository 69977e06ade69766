// List variables as the statistics application reads and writes them, and its result variables.
#include "apps/stat/app/stat_lists.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "apps/stat/app/stat_cell_value.h"
#include "apps/stat/engine/sta_work.h"
#include "numtext/mbtext.h"
#include "storage/mcs_element.h"
#include "storage/mcs_variable.h"

namespace {

constexpr char kSystem[] = "system";
constexpr uint8_t kListType = 10;
constexpr uint16_t kErrorValueMissing = 14;

// StatSystemListName(n) returns entry n - 1, so the order matters: n = 3 must give the bytes E4
// 5F. StaListIsProtected walks the same table, so a name added here also becomes unprotected in
// "system".
constexpr const char* kSystemLists[] = {"\xE4\x5D", "\xE4\x5E", "\xE4\x5F", "\xE4\x60", "\xE4\x61", "\xE4\x62"};

bool IsSystemFolder(const char* folder) { return MbStrCompareNoCase(folder, kSystem) == 0; }

// Rounds up to a multiple of 4: 5 becomes 8, 8 stays 8, and 0 stays 0, which is why
// StaListWriteCell applies its own minimum of 4.
uint32_t RoundUp4(uint32_t n) { return (n + 3) & ~3u; }

// Pads the list with undefined reals until it holds at least m elements.
bool PadWithUndefined(const char* folder, const char* name, int m) {
  uint32_t count = 0;
  if (McsGetListLength(folder, name, &count) != kMcsOk) return false;
  DecimalNumber undefined;
  BcdSetUndefined(&undefined);
  // The store counts elements from 0, so inserting at index count appends. A list of 2 with m = 5
  // gets the indexes 2, 3 and 4; one that already has m elements is left alone. The cast would
  // turn a negative m into a huge count, so callers must rule that out first, as WriteElement
  // does.
  for (; count < static_cast<uint32_t>(m); ++count) {
    if (McsInsertListElement(folder, name, sizeof undefined, count, kStatCellReal) != kMcsOk ||
        McsSetListElement(folder, name, sizeof undefined, count, kStatCellReal, &undefined) != kMcsOk) {
      // Elements appended before the failure stay in the list.
      return false;
    }
  }
  return true;
}

// Padding reaches element m itself, so the final set always replaces an element that exists,
// whatever its former type and size. Nothing is created here: for a missing variable or one that
// is no list the length query in PadWithUndefined fails and the answer is false.
bool WriteElement(const char* folder, const char* name, int m, uint32_t size, uint8_t type, const void* data) {
  if (m < 1 || !PadWithUndefined(folder, name, m)) return false;
  return McsSetListElement(folder, name, size, m - 1, type, data) == kMcsOk;
}

}  // namespace

const char* StatSystemListName(int n) { return n >= 1 && n <= 6 ? kSystemLists[n - 1] : ""; }

bool StaIsListVariable(const char* folder, const char* name) {
  uint8_t type = 0;
  return McsFindVariable(folder, name, &type) == kMcsOk && type == kListType;
}

bool StaListIsProtected(const char* folder, const char* name) {
  if (IsSystemFolder(folder)) {
    // Only the name is compared and the store is not asked. A "system" name that does not exist
    // therefore counts as protected, and a lock on list1 to list6 does not show here.
    for (const char* list : kSystemLists) {
      if (MbStrCompareNoCase(name, list) == 0) return false;
    }
    return true;
  }
  return McsIsVariableLocked(folder, name) != 0;
}

int StaListCheckProtected(const char* folder, const char* name) { return StaListIsProtected(folder, name) ? 1 : 0; }

int StaListLength(const char* folder, const char* name) {
  uint32_t count = 0;
  return McsGetListLength(folder, name, &count) == kMcsOk ? static_cast<int>(count) : -1;
}

int StaListReadReal(const char* folder, const char* name, int m, DecimalNumber* value) {
  uint32_t size = 0;
  uint8_t* address = nullptr;
  uint8_t type = 0;
  if (m < 1 || McsGetListElement(folder, name, m - 1, &size, &address, &type) != kMcsOk) {
    return kStatErrorInvalidReference;
  }
  // Tested before the general type check, so that a complex element answers 17 and not 32.
  if (type == kStatCellComplex) return kStatErrorNonReal;
  if (type != kStatCellReal || size < sizeof *value) return kStatErrorInvalidDataType;
  // The address points at raw bytes inside the store. Copying them needs no alignment and leaves
  // the caller a value that stays good when a later insertion moves memory.
  std::memcpy(value, address, sizeof *value);
  return 0;
}

int StaListReadReals(const char* folder, const char* name, std::vector<DecimalNumber>* values) {
  values->clear();
  uint32_t count = 0;
  // The block belongs to the store, so it is copied at once, before another store call can move
  // it.
  if (const DecimalNumber* block = StaRealArray(folder, name, &count)) {
    values->assign(block, block + count);
    return 0;
  }
  // Reached when the list does not offer its reals as one block. An empty list that comes this way
  // has n = 0, skips the loop and answers 0 with no values.
  const int n = StaListLength(folder, name);
  if (n < 0) return kStatErrorInvalidReference;
  values->resize(static_cast<size_t>(n));
  for (int m = 1; m <= n; ++m) {
    if (const int code = StaListReadReal(folder, name, m, &(*values)[static_cast<size_t>(m) - 1])) {
      // The elements read so far are dropped, so a caller never sees a partly filled vector beside
      // an error code.
      values->clear();
      return code;
    }
  }
  return 0;
}

bool StaListReadCell(const char* folder, const char* name, int m, StatCellValue* cell) {
  uint32_t size = 0;
  uint8_t* address = nullptr;
  uint8_t type = 0;
  if (m < 1 || McsGetListElement(folder, name, m - 1, &size, &address, &type) != kMcsOk) return false;
  switch (type) {
    case kStatCellReal: {
      if (size < sizeof(DecimalNumber)) return false;
      DecimalNumber value;
      std::memcpy(&value, address, sizeof value);
      cell->SetReal(value);
      return true;
    }
    case kStatCellComplex: {
      if (size < sizeof(ComplexDecimal)) return false;
      ComplexDecimal value;
      std::memcpy(&value, address, sizeof value);
      cell->SetComplex(value);
      return true;
    }
    case kStatCellText:
      // SetText receives no length, so the terminator has to lie inside the element; otherwise a
      // reader of the text would run past its end.
      if (std::memchr(address, 0, size) == nullptr) return false;
      cell->SetText(address, false);
      return true;
    case kStatCellExpression: {
      // A stored expression begins with its own length in 16 bits. The element may be longer,
      // because StaListWriteCell pads to a multiple of 4: a length of 10 in a 12-byte element is
      // accepted, a length of 14 in the same element is refused.
      uint16_t stored = 0;
      if (size < sizeof stored) return false;
      std::memcpy(&stored, address, sizeof stored);
      if (stored > size) return false;
      cell->SetText(address, true);
      return true;
    }
    default:
      return false;
  }
}

// The element's bytes are gathered in a buffer before the list is touched. Padding inserts
// elements and can move main memory, which would upset a cell whose text lies there.
bool StaListWriteCell(const char* folder, const char* name, int m, const StatCellValue& cell) {
  const uint8_t kind = cell.Kind();
  const uint32_t stored = cell.StoredSize();
  std::vector<uint8_t> bytes;
  switch (kind) {
    case kStatCellReal:
    // Both kinds copy StoredSize bytes from the start of the complex value. This relies on the
    // real part lying first, so that a real takes just that part.
    case kStatCellComplex:
      bytes.resize(stored);
      std::memcpy(bytes.data(), &cell.Complex(), stored);
      break;
    case kStatCellText:
    case kStatCellText6:
    case kStatCellExpression: {
      // The zero fill supplies both the padding and the terminator of a text, as strlen below
      // leaves the terminator out. A stored size of 5 gives 8 bytes; a size of 0 still gives 4.
      bytes.assign(std::max<uint32_t>(RoundUp4(stored), 4), 0);
      // An expression may contain zero bytes, so its length comes from StoredSize and not from
      // strlen.
      const size_t have = kind == kStatCellExpression ? stored : cell.Text() != nullptr ? std::strlen(cell.Text()) : 0;
      if (have != 0) std::memcpy(bytes.data(), cell.Data(), have);
      break;
    }
    default:
      return false;
  }
  if (!StaIsListVariable(folder, name)) return false;
  return WriteElement(folder, name, m, static_cast<uint32_t>(bytes.size()), kind, bytes.data());
}

bool StaListWriteReal(const char* folder, const char* name, int m, const DecimalNumber& value) {
  if (McsFindVariable(folder, name) != kMcsOk) {
    if (McsCreateList(folder, name, sizeof value, 1, kStatCellReal) != kMcsOk) return false;
    return m == 1 && McsSetListElement(folder, name, sizeof value, 0, kStatCellReal, &value) == kMcsOk;
  }
  // A variable that exists but is no list is not replaced; WriteElement fails on it.
  return WriteElement(folder, name, m, sizeof value, kStatCellReal, &value);
}

// Later elements move up by one, and m may be one past the end to append. The fallback for m = 1
// lets a caller build a list from nothing by inserting elements 1, 2, 3 and so on, as
// StaHistogramData does. If the insertion works but setting the value fails, the answer is false
// and the new element remains.
bool StaListInsertReal(const char* folder, const char* name, int m, const DecimalNumber& value) {
  if (m >= 1 && McsInsertListElement(folder, name, sizeof value, m - 1, kStatCellReal) == kMcsOk) {
    return McsSetListElement(folder, name, sizeof value, m - 1, kStatCellReal, &value) == kMcsOk;
  }
  if (m != 1 || McsCreateList(folder, name, sizeof value, 1, kStatCellReal) != kMcsOk) return false;
  return McsSetListElement(folder, name, sizeof value, 0, kStatCellReal, &value) == kMcsOk;
}

bool StaListDeleteElement(const char* folder, const char* name, int m) {
  return m >= 1 && McsDeleteListElement(folder, name, m - 1) == kMcsOk;
}

int StaListCreateEmpty(const char* folder, const char* name) {
  const McsError error = McsCreateList(folder, name, sizeof(DecimalNumber), 0, kStatCellReal);
  if (error == kMcsOk) return 0;
  return error == kMcsErrVarLocked ? kStatErrorLockedOrProtected : kStatErrorInsufficientMemory;
}

bool StaListCreateUnlessSystem(const char* folder, const char* name) {
  return !IsSystemFolder(folder) && StaListCreateEmpty(folder, name) == 0;
}

int StaListDelete(const char* folder, const char* name) {
  if (IsSystemFolder(folder)) return kStatErrorLockedOrProtected;
  const McsError error = McsDeleteVariable(folder, name);
  if (error == kMcsOk) return 0;
  return error == kMcsErrVarLocked ? kStatErrorLockedOrProtected : kStatErrorInsufficientMemory;
}

// 0xE45D gives the bytes E4 5D 00, and 0x41 gives 41 00. The longest name fills three bytes, hence
// the char name[3] buffers of the callers.
char* StaResultVarName(uint16_t code, char* name) {
  int k = 0;
  if (code > 0xFF) name[k++] = static_cast<char>(code >> 8);
  name[k++] = static_cast<char>(code & 0xFF);
  name[k] = '\0';
  return name;
}

bool StaFindResultVar(uint16_t code, uint8_t* type) {
  char name[3];
  return McsFindVariable(kSystem, StaResultVarName(code, name), type) == kMcsOk;
}

bool StaReadResultVar(uint16_t code, DecimalNumber* value) {
  char name[3];
  uint8_t type = 0;
  uint8_t* data = nullptr;
  uint32_t size = 0;
  if (McsFindVariable(kSystem, StaResultVarName(code, name), &type, nullptr, &data, &size) != kMcsOk) {
    // The error value goes into the output as well, so a caller that ignores the answer carries
    // the error on instead of an unset number.
    BcdSetError(kErrorValueMissing, value);
    return false;
  }
  if (type != kMcsTypeNumber) {
    BcdSetError(kStatErrorInvalidDataType, value);
    return false;
  }
  // The data must hold a whole number before it is copied; a shorter variable is reported like a
  // missing one.
  if (size < sizeof *value) {
    BcdSetError(kErrorValueMissing, value);
    return false;
  }
  std::memcpy(value, data, sizeof *value);
  return true;
}

bool StaWriteResultVar(uint16_t code, const DecimalNumber& value) {
  char name[3];
  StaResultVarName(code, name);
  uint8_t type = 0;
  if (McsFindVariable(kSystem, name, &type) == kMcsOk) {
    // Leaving here protects a list or other variable of the same name from being replaced by the
    // McsWriteVariable below.
    if (type != kMcsTypeNumber) return false;
    if (McsWriteBytes(kSystem, name, 0, sizeof value, &value) == kMcsOk) return true;
  }
  return McsWriteVariable(kSystem, name, kMcsTypeNumber, sizeof value, &value) == kMcsOk;
}

// Answers the store's own code, not the application's codes that StaListDelete returns.
int StaDeleteResultVar(uint16_t code) {
  char name[3];
  return McsDeleteVariable(kSystem, StaResultVarName(code, name));
}

int StaResultListLength(uint16_t code) {
  char name[3];
  // The -1 for a missing variable or one that is no list becomes 0, so callers can use the answer
  // directly as a loop bound but cannot tell such a variable from an empty list.
  return std::max(StaListLength(kSystem, StaResultVarName(code, name)), 0);
}

bool StaResultListReadReal(uint16_t code, int m, DecimalNumber* value) {
  char name[3];
  return StaListReadReal(kSystem, StaResultVarName(code, name), m, value) == 0;
}
