// Graph settings in main memory: settings lists, view windows, the saved view-window list, sheet names.
#include "apps/graph/graph_settings.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "storage/mcs_element.h"
#include "storage/mcs_var_query.h"
#include "storage/mcs_variable.h"
#include "storage/messages.h"
#include "storage/setup_flags.h"
#include "storage/system_vars.h"
#include "numtext/decimal_arith.h"
#include "numtext/decimal_round.h"

namespace {

constexpr char kSystem[] = "system";
constexpr uint8_t kSettingElementType = 5;
constexpr uint8_t kNumberElementType = 1;
constexpr uint8_t kListType = 10;
// The eleven window values and then three flags, 14 elements; store and load must agree on this
// layout.
constexpr int kViewListCount = ViewWindowRecord::kCount + 3;
// Positions in ViewWindowRecord::values. They have to follow the order of kNames.
constexpr int kYMin = 4;
constexpr int kYMax = 5;
constexpr int kStep = 10;
constexpr int kLargestYExponent = 997;

// Result codes of the list store and load.
constexpr int kErrorInsufficientMemory = 4;
constexpr int kErrorInvalidDataType = 32;
constexpr int kErrorLockedOrProtected = 47;
constexpr int kErrorVariableInUse = 64;

void WriteSheetElement(const char* list, int index, const std::string& text) {
  // Zero-filled and copied at most 15 bytes long, so the element always ends in a zero. All 16
  // bytes are written, which leaves no tail of a longer earlier name.
  char element[kSheetNameSize] = {};
  std::memcpy(element, text.data(), std::min<size_t>(text.size(), kSheetNameSize - 1));
  McsSetListElement(kSystem, list, kSheetNameSize, index, kSettingElementType, element);
}

}  // namespace

// Entry k names the system number behind values[k], both for reading and for writing. Reordering
// the names without the record would silently swap window values.
const char* const ViewWindowRecord::kNames[kCount] = {
    "\xE4\x1A", "\xE4\x1B", "\xE4\x1C", "\xE4\x1D", "\xE4\x1E", "\xE4\x1F",
    "\xE4\x20", "\xE4\xD0", "\xE4\x21", "\xE4\x22", "\xE4\x23",
};

const char* const ViewWindow3DRecord::kNames[kCount] = {
    "\xE4\x10", "\xE4\x11", "\xE4\x12", "\xE4\x13", "\xE4\x14", "\xE4\x15", "\xE4\x16",
    "\xE4\x17", "\xE4\x18", "\xE4\x19", "\xE4\xD7", "\xE4\xD8", "\xE4\xD9", "\xE4\xDA",
};

bool GraphSheetElement(const char* list, int index, std::string* text) {
  // One byte longer than an element: a name that fills all 16 bytes still finds a terminating
  // zero.
  char element[kSheetNameSize + 1] = {};
  uint8_t type = 0;
  if (McsReadListElement(kSystem, list, kSheetNameSize, index, &type, element) != kMcsOk) return false;
  *text = element;
  return true;
}

int GraphStoreErrorCode(int storeError) {
  switch (storeError) {
    case kMcsOk: return 0;
    case kMcsErrVarLocked:
    case kMcsErrVarNotReplaceable: return kErrorLockedOrProtected;
    case kMcsErrVarProtected: return kErrorVariableInUse;
    default: return kErrorInsufficientMemory;
  }
}

int GraphSettingGet(const char* list, int index) {
  uint8_t element[4] = {};
  uint8_t type = 0;
  if (McsReadListElement(kSystem, list, sizeof element, index, &type, element) != kMcsOk) return 0;
  // The signed cast undoes the cut to one byte in GraphSettingSet: -1 is stored as 0xFF and comes
  // back as -1. Only -128 to 127 survive the round trip; 200 would come back as -56.
  return static_cast<int8_t>(element[0]);
}

int GraphSettingSet(const char* list, int index, int value) {
  const uint8_t element[4] = {static_cast<uint8_t>(value), 0, 0, 0};
  return McsSetListElement(kSystem, list, sizeof element, index, kSettingElementType, element);
}

int ViewWindowRead(ViewWindowRecord* record) {
  // The angle-valued variables are not converted to the current angle unit here yet: the
  // engine's conversion is not part of the engine so far.
  bool usable = true;
  // The loop doesn't stop at the first bad value, so the caller gets a completely filled record
  // even when it is refused.
  for (int k = 0; k < ViewWindowRecord::kCount; ++k) {
    DecimalNumber& value = record->values[k];
    if (McsGetSystemNumber(ViewWindowRecord::kNames[k], &value) != kMcsOk) {
      // A missing number is replaced by zero so that the record holds no uninitialised value. A
      // value that is present but not finite is left as read.
      BcdSetZero(&value);
      usable = false;
    } else if (BcdClassify(&value) != kDecimalFinite) {
      usable = false;
    }
  }
  // Must come before the exponent test, since an exponent only means something for a finite
  // number.
  if (!usable) return kViewWindowBadValue;
  if (BcdGetExponent(&record->values[kYMin]) > kLargestYExponent ||
      BcdGetExponent(&record->values[kYMax]) > kLargestYExponent) {
    return kViewWindowOutOfRange;
  }
  DecimalNumber step = record->values[kStep];
  // A parameter that advances by zero would never reach its maximum.
  if (BcdIsZero(&step) == 1) return kViewWindowBadValue;
  return 0;
}

int ViewWindowWrite(const ViewWindowRecord& record) {
  int result = 0;
  for (int k = 0; k < ViewWindowRecord::kCount; ++k) {
    const McsError error = McsStoreSystemNumber(ViewWindowRecord::kNames[k], &record.values[k]);
    // Later values are still written after a failure, but the first code is the one kept: if
    // writes 3 and 7 fail, the caller sees the code of write 3.
    if (result == 0) result = error;
  }
  DecimalNumber unit;
  // The angle unit is written even when a window value failed, and its own error counts only if
  // nothing failed before it.
  BcdFromShort(StupGetFlag(kStupFlagAngleUnit), &unit);
  const McsError error = McsStoreSystemNumber(kSysNameAngleUnit, &unit);
  return result != 0 ? result : error;
}

int ViewWindowListStore(const char* folder, const char* name, const ViewWindowRecord& record, int xlog,
                        int ylog, int automatic) {
  char folderBuffer[kMcsNameBufferSize] = {};  // the creation resolves an empty folder in place
  std::strncpy(folderBuffer, folder, kMcsNameSize);
  McsError error = McsCreateList(folderBuffer, name, sizeof(DecimalNumber), kViewListCount, kNumberElementType);
  DecimalNumber elements[kViewListCount];
  // Fills elements 0 to 10; the flags follow at 11, 12 and 13.
  std::memcpy(elements, record.values, sizeof record.values);
  const int flags[3] = {xlog, ylog, automatic};
  for (int k = 0; k < 3; ++k) {
    DecimalNumber& flag = elements[ViewWindowRecord::kCount + k];
    // Any nonzero flag is stored as TRUE, so a 5 passed in is loaded again as 1.
    if (flags[k] != 0) BcdSetTrue(&flag);
    else BcdSetFalse(&flag);
  }
  for (int k = 0; error == kMcsOk && k < kViewListCount; ++k) {
    // Uses folderBuffer rather than folder: after the creation it holds the resolved name, and the
    // elements must go to the same list. A failed creation skips the loop altogether.
    error = McsSetListElement(folderBuffer, name, sizeof(DecimalNumber), k, kNumberElementType, &elements[k]);
  }
  return GraphStoreErrorCode(error);
}

int ViewWindowListLoad(const char* folder, const char* name, ViewWindowRecord* record, int* xlog, int* ylog,
                       int* automatic) {
  if (McsGetVarType(folder, name) != kListType) return kErrorInvalidDataType;
  uint32_t count = 0;
  if (McsGetListLength(folder, name, &count) != kMcsOk) return kErrorInsufficientMemory;
  // The length must match exactly, so that an ordinary list of the user is not taken for a saved
  // window.
  if (count != kViewListCount) return kErrorInvalidDataType;
  int* const flags[3] = {xlog, ylog, automatic};
  for (int k = 0; k < kViewListCount; ++k) {
    DecimalNumber value;
    uint8_t type = 0;
    // The element type is the same for all 14, because TRUE and FALSE are special decimal values
    // stored as numbers; their kind is tested further down. Window values are not tested for being
    // finite here. ViewWindowRead does that once they are system numbers.
    if (McsReadListElement(folder, name, sizeof value, k, &type, &value) != kMcsOk || type != kNumberElementType) {
      return kErrorInvalidDataType;
    }
    if (k < ViewWindowRecord::kCount) {
      record->values[k] = value;
      continue;
    }
    const DecimalKind kind = BcdClassify(&value);
    if (kind != kDecimalTrue && kind != kDecimalFalse) return kErrorInvalidDataType;
    *flags[k - ViewWindowRecord::kCount] = kind == kDecimalTrue ? 1 : 0;
  }
  return 0;
}

void GraphSheetNamesRelabel(const MbString& oldWord) {
  const char* word = MsgGetText(kSheetMessage);
  // Copied into a string before the store is touched. A missing message gives an empty word, which
  // leaves the bare sheet number as the name.
  const std::string newWord = word != nullptr ? word : "";
  for (const char* list : {"Sheet3D", "Sheet"}) {
    for (int i = 0; i < 5; ++i) {
      std::string name;
      if (!GraphSheetElement(list, i, &name)) continue;
      const std::string number = std::to_string(i + 1);
      // The number must be the sheet's own. With the old word "Sheet", the third sheet is renamed
      // if it is called "Sheet3", but keeps "Sheet5" or a name the user typed.
      if (name == oldWord.Text() + number) WriteSheetElement(list, i, newWord + number);
    }
  }
}
