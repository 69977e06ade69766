// The communication commands of programs: argument checks, the transfer
// area's removal and the 38k port flag.
#include "numtext/prgcomm.h"

#include <cstring>

#include "numtext/decimal.h"
#include "numtext/decimal_round.h"
#include "numtext/prg_services.h"
#include "numtext/store_services.h"

namespace {

uint8_t g_comPort38k = 0;

constexpr int kErrArgument = 8;
constexpr int kErrDataType = 32;
constexpr int kErrArgumentType = 43;
constexpr int kErrLocked = 47;

// The argument as the commands see it (the handheld's argument record).
enum ArgumentKind { kOrdinary = 0, kToken = 1, kLocal = 4, kNoVariable = 5, kOther = 8 };

struct Argument {
  char folder[9] = {};
  char name[9] = {};
  ArgumentKind kind = kOther;
};

bool IsLocalFolder(const char* folder) { return std::strncmp(folder, "@LOCAL", 6) == 0; }

// Reads the one argument. A name that the text gives without a folder and that
// lives in a local level is a local name; a token name stands for a token;
// elements and literals are no variable.
int ReadArgument(const char** arguments, Argument* a) {
  PrgVarName v{};
  uint8_t flags = 0;
  const int code = PrgServices().getArgumentName(arguments, &v, &flags, 0);
  if (code != 0) return code;
  if (!(flags & kPrgArgPresent)) return kErrArgument;
  std::memcpy(a->folder, v.folder, 9);
  std::memcpy(a->name, v.name, 9);
  a->folder[8] = a->name[8] = 0;
  switch (v.kind) {
    case kPrgVarPlain: {
      a->kind = kOrdinary;
      if (a->folder[0] == 0) {
        char folder[9] = {}, name[9];
        std::memcpy(name, a->name, 9);
        if (NumStore().resolveFetchFolder(folder, name) == 0 && IsLocalFolder(folder)) a->kind = kLocal;
      }
      return 0;
    }
    case kPrgVarSystem:
    case kPrgVarCommandName: a->kind = kToken; return 0;
    case kPrgVarListElement:
    case kPrgVarMatrixElement:
    case kPrgVarSystemList:
    case kPrgVarSystemMatrix:
    case kPrgVarLiteral: a->kind = kNoVariable; return 0;
    default: a->kind = kOther; return 0;
  }
}

bool IsSystemList(const char* name) {
  const uint16_t token = static_cast<uint16_t>(static_cast<uint8_t>(name[0]) << 8 | static_cast<uint8_t>(name[1]));
  return name[2] == 0 && token >= 0xE45D && token <= 0xE462;
}

// Kinds 0 and 1: a token must be one of list1-list6 (in "system"); a name
// without a folder gets one by resolution, else the current folder.
int ResolveFolder(Argument* a, bool forWriting) {
  if (a->kind == kToken) {
    if (!IsSystemList(a->name)) return kErrArgumentType;
    std::strcpy(a->folder, "system");
    return 0;
  }
  if (a->folder[0] != 0) return 0;
  char name[9];
  std::memcpy(name, a->name, 9);
  const int found = forWriting ? NumStore().resolveStoreFolder(a->folder, name)
                               : NumStore().resolveFetchFolder(a->folder, name);
  if (found == 0) return 0;
  std::memset(a->folder, 0, sizeof a->folder);
  if (NumStore().getCurrentFolder(a->folder) == 0) return 0;
  return kPrgErrInsufficientMemory;
}

}  // namespace

int PrgSend(const char** arguments) {
  Argument a;
  int code = ReadArgument(arguments, &a);
  if (code != 0) return code;
  if (a.kind == kNoVariable) return kErrDataType;
  if (a.kind != kOrdinary && a.kind != kToken) return kErrArgumentType;
  if ((code = ResolveFolder(&a, false)) != 0) return code;
  NumStore().deleteVariable("@APLWORK", "com_temp");
  return kPrgErrCommunication;
}

int PrgReceive(const char** arguments) {
  Argument a;
  int code = ReadArgument(arguments, &a);
  if (code != 0) return code;
  if (a.kind == kLocal) return kErrLocked;
  if (a.kind == kNoVariable) return kErrDataType;
  if (a.kind != kOrdinary && a.kind != kToken) return kErrArgument;
  if ((code = ResolveFolder(&a, true)) != 0) return code;
  return kPrgErrCommunication;
}

int PrgSendVar38k(const char** arguments) {
  Argument a;
  int code = ReadArgument(arguments, &a);
  if (code != 0) return code;
  if (a.kind == kNoVariable) return kErrDataType;
  if (a.kind != kOrdinary && a.kind != kToken && a.kind != kLocal) return kErrArgument;
  if (a.kind != kLocal && (code = ResolveFolder(&a, false)) != 0) return code;
  if (a.kind == kLocal) {
    char name[9];
    std::memcpy(name, a.name, 9);
    NumStore().resolveFetchFolder(a.folder, name);
  }
  // An undefined local value goes out as 0.
  if (IsLocalFolder(a.folder)) {
    DecimalNumber value;
    if (NumStore().fetchNumber(a.folder, a.name, &value) == 0 && BcdGetError(&value) == kBcdEmptyValue) {
      DecimalNumber zero;
      BcdFromShort(0, &zero);
      NumStore().storeNumber(a.folder, a.name, &zero);
    }
  }
  return kPrgErrCommunication;
}

int PrgOpenComPort38k(const char** arguments) {
  PrgServices().parseNoArgument(arguments);
  g_comPort38k = 1;
  return 0;
}

int PrgCloseComPort38k(const char** arguments) {
  PrgServices().parseNoArgument(arguments);
  g_comPort38k = 0;
  return 0;
}

void PrgCloseComPort38kQuiet() { g_comPort38k = 0; }
int PrgIsComPort38kOpen() { return g_comPort38k; }
uint8_t* PrgComPort38kFlag() { return &g_comPort38k; }
