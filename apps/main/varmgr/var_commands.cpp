// The variable and folder commands of programs and the writable
// system-variable check.
#include "apps/main/varmgr/var_commands.h"

#include <cstring>
#include <string>
#include <vector>

#include "apps/main/varmgr/var_listing.h"
#include "cas/core/app_store.h"
#include "numtext/decimal.h"
#include "program/prg_arguments.h"
#include "program/prg_command_table.h"
#include "program/prg_run.h"
#include "program/prg_run_state.h"
#include "storage/mcs_element.h"
#include "storage/mcs_folder.h"
#include "storage/mcs_variable.h"
#include "storage/sys_services.h"

namespace {

// Codes from this block are what the commands return, with 0 for success. Storage codes are a
// separate set and go through PrgMapVarCommandError before they leave a command.
constexpr int kErrBreak = 1;
constexpr int kErrSyntax = 2;
constexpr int kErrMemory = 4;
constexpr int kErrReserved = 35;
constexpr int kErrInvalidName = 38;
constexpr int kErrLocked = 47;
constexpr int kErrUndefined = 65;
constexpr int kErrException = 104;
constexpr int kErrInvalidPath = 109;
constexpr int kErrFolder = 111;
// A name list of DelVar, Lock and Unlock holds at most this many names.
constexpr size_t kMaxNames = 99;
// PrgCopyVar compares this with the ErrorCode of a stored number to refuse copying a variable that
// holds no value.
constexpr uint16_t kEmptyValueCode = 31;

// The system-variable tokens 0xE410 to 0xE4DA: 1 where a program may set it.
constexpr uint16_t kFirstCheckedToken = 0xE410;
// Both ends count: 0xE4DA - 0xE410 + 1 = 203, which is twelve full rows of 16 and a last row of
// 11.
constexpr int kCheckedTokens = 203;
constexpr uint8_t kWritable[kCheckedTokens] = {
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 0xE410
    1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0,  // 0xE420
    0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 1, 1, 0, 0,  // 0xE430
    0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1,  // 0xE440
    1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1,  // 0xE450
    1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0xE460
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0xE470
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0xE480
    0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0xE490
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0xE4A0
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0xE4B0
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0xE4C0
    1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1,  // 0xE4D0
};

// Pairs a storage error with the error a command returns. Several storage codes may share one
// result, and a code without a row becomes 104.
struct StoreErrorRow {
  uint8_t store;
  uint8_t result;
};
constexpr StoreErrorRow kStoreErrors[] = {
    {0x30, 65}, {0x31, 24}, {0x32, 47}, {0x35, 47}, {0x46, 47}, {0x47, 47}, {0x33, 32}, {0x34, 64},
    {0x49, 64}, {0x3F, 35}, {0x4F, 35}, {0x40, 111}, {0x41, 38}, {0x42, 66}, {0x43, 91}, {0x45, 59},
    {0x48, 67}, {0x50, 4},  {0x51, 4},  {0x52, 4},  {0x53, 4},  {0x5F, 4},
};

// One argument: the parsed name and, for a result variable, its text.
struct Arg {
  // StoreFolder and FetchFolder work from the parsed name, while StoreString hands over the text
  // as written, so a result variable is interpreted by the store itself.
  PrgVarName name{};
  std::string text;
};

// The arguments of one statement, read one after the other; between two the
// separator is stepped over.
class ArgReader {
 public:
  // The reader moves the caller's own pointer, so after a command returns, the position shows how
  // far the statement was read, also when it failed.
  explicit ArgReader(const char** position) : position_(position) {}

  // The next argument in name mode `mode`: 2 when it is missing.
  int Next(Arg* arg, int mode) {
    // Only the second and later calls have a separator to step over. Once the last argument has
    // been read, another call returns 2 without moving the position.
    if (!first_) {
      if (ended_) return kErrSyntax;
      PrgNextArgument(position_);
    }
    first_ = false;
    while (**position_ == ' ') ++*position_;
    const char* start = *position_;
    uint8_t flags = 0;
    const int code = PrgGetArgumentName(position_, &arg->name, &flags, mode);
    // Recorded before the error checks, so Ended and Finish describe the latest argument even if
    // its name was refused. A parse error is reported ahead of a missing argument.
    ended_ = (flags & kPrgArgLast) != 0;
    if (code != 0) return code;
    if (!(flags & kPrgArgPresent)) return kErrSyntax;
    // The text runs from the first non-blank to where the parser stopped, less trailing blanks: if
    // the parser stops after "ab ", the length goes from 3 to 2.
    size_t length = static_cast<size_t>(*position_ - start);
    while (length > 0 && start[length - 1] == ' ') --length;
    arg->text.assign(start, length);
    return 0;
  }
  bool Ended() const { return ended_; }
  // 0 when the statement ended with the last argument read; otherwise the
  // separator is stepped over and the surplus argument gives 2.
  int Finish() {
    if (ended_) return 0;
    PrgNextArgument(position_);
    return kErrSyntax;
  }

 private:
  const char** position_;
  bool first_ = true;
  bool ended_ = false;
};

// Both buffers and names use 8 characters plus a terminator. Longer names are cut at 8, and the
// zero fill guarantees the terminator and makes equal names equal byte for byte, which the memcmp
// in PrgMoveVar needs.
void CopyName(char* out, const char* name) {
  std::memset(out, 0, 9);
  std::memcpy(out, name, strnlen(name, 8));
}

// A folder argument: a plain name without a path; "system" gives 109.
int FolderArg(ArgReader& reader, char* folder) {
  Arg arg;
  if (int c = reader.Next(&arg, 1)) return c;
  if (arg.name.kind != kPrgVarPlain) return arg.name.kind == kPrgVarLiteral ? kErrInvalidName : kErrReserved;
  // The 109 is passed on unchanged by PrgMoveVar and PrgClearAZ. The other callers replace it: 47
  // when deleting, 35 when creating, 111 when locking, unlocking or selecting a folder.
  if (std::strcmp(arg.name.name, "system") == 0) return kErrInvalidPath;
  CopyName(folder, arg.name.name);
  return 0;
}

// A variable that is read or written: a plain name with or without a path.
int VariableArg(ArgReader& reader, Arg* arg) {
  if (int c = reader.Next(arg, 0)) return c;
  // Names that the system or a command already owns give 35; the remaining kinds, such as
  // literals, give 38.
  switch (arg->name.kind) {
    case kPrgVarPlain: return 0;
    case kPrgVarSystem:
    case kPrgVarSystemList:
    case kPrgVarSystemMatrix:
    case kPrgVarCommandName: return kErrReserved;
    default: return kErrInvalidName;
  }
}

// A name to delete, lock or unlock: a plain name, or a system variable or
// command name without a path.
int DeletionArg(ArgReader& reader, Arg* arg) {
  if (int c = reader.Next(arg, 0)) return c;
  const uint8_t kind = arg->name.kind;
  // System and command names are let through here. PrgDelVar sorts them out with
  // PrgClassifyDelName, while LockNames treats them like plain names.
  return kind == kPrgVarPlain || kind == kPrgVarSystem || kind == kPrgVarCommandName ? 0 : kErrInvalidName;
}

// Up to 99 names until the statement ends; 2 before anything is done when
// more follow.
int NameList(ArgReader& reader, std::vector<Arg>* names) {
  do {
    // The loop only comes back here when the statement goes on, so Finish gives 2 for a hundredth
    // name. A list of exactly 99 names leaves through the loop condition instead.
    if (names->size() == kMaxNames) return reader.Finish();
    Arg arg;
    if (int c = DeletionArg(reader, &arg)) return c;
    names->push_back(arg);
  } while (!reader.Ended());
  return 0;
}

// A result variable: its text is kept for the store.
int ResultArg(ArgReader& reader, Arg* arg) { return reader.Next(arg, 0); }

// Stores text as a string into the result variable.
int StoreString(const Arg& target, const char* text) {
  // A null result has two causes: a pending break request gives 1, anything else counts as lack of
  // memory and gives 4.
  const uint8_t* image = CasApiTextToString(text);
  if (!image) return SysGetBreakRequest() ? kErrBreak : kErrMemory;
  // The store gets a separate copy, which belongs to this function and is freed below whether or
  // not the store succeeded.
  uint8_t* copy = PrgDupValue(image, kPrgValueString);
  if (!copy) return kErrMemory;
  // A zero placeholder for the numeric parameter; the string itself travels in copy.
  ComplexDecimal z{};
  const int code = PrgStoreToName(target.text.data(), static_cast<int>(target.text.size()), &z, copy,
                                  kPrgValueString, false);
  PrgFreeValue(copy, kPrgValueString);
  return code;
}

// The folder and name of a variable to read: an explicit folder, else where
// the store finds it (the current folder when nowhere).
void FetchFolder(const PrgVarName& v, char* folder, char* name) {
  CopyName(folder, v.folder);
  CopyName(name, v.name);
  if (folder[0]) return;
  // A variable found nowhere is no error here. The folder falls back to the current one, and the
  // caller's next storage call reports the problem.
  if (McsResolveFetchFolder(folder, name) != kMcsOk && !folder[0]) McsGetCurrentFolder(folder);
}

// The folder and name of a variable to write.
int StoreFolder(const PrgVarName& v, char* folder, char* name) {
  // The buffers are filled with the name as written and then handed to the resolver, which works
  // on them in place. Callers must use the buffers afterwards, not the parsed name.
  CopyName(folder, v.folder);
  CopyName(name, v.name);
  return PrgMapVarCommandError(McsResolveStoreFolder(folder, name));
}

// All names are parsed before the first one is locked or unlocked, so a syntax error changes
// nothing. A storage error stops at that name, and the names before it keep their new state.
int LockNames(const char** position, bool lock) {
  ArgReader reader(position);
  std::vector<Arg> names;
  if (int c = NameList(reader, &names)) return c;
  for (const Arg& arg : names) {
    char folder[9], name[9];
    if (int c = StoreFolder(arg.name, folder, name)) return c;
    const McsError e = lock ? McsLockVariable(folder, name) : McsUnlockVariable(folder, name);
    if (e != kMcsOk) return PrgMapVarCommandError(e);
  }
  return 0;
}

int LockFolder(const char** position, bool lock) {
  ArgReader reader(position);
  char folder[9];
  // The folder "system" is answered with 111 here, the same code the table gives for storage error
  // 0x40.
  if (int c = FolderArg(reader, folder)) return c == kErrInvalidPath ? kErrFolder : c;
  if (int c = reader.Finish()) return c;
  return PrgMapVarCommandError(lock ? McsLockFolderAndVars(folder) : McsUnlockFolderAndVars(folder));
}

}  // namespace

// Looks the code up from top to bottom. For example 0x46 gives 47 and 0x51 gives 4, while 0x44 has
// no row and gives 104.
int PrgMapVarCommandError(int storeCode) {
  if (storeCode == 0) return 0;
  for (const StoreErrorRow& row : kStoreErrors)
    if (row.store == storeCode) return row.result;
  return kErrException;
}

int PrgCheckSystemVariableToken(uint16_t token) {
  // The subtraction is done in int, so a token below the range turns negative instead of wrapping:
  // 0xE40F gives -1 and is refused with 47. Token 0xE426 gives 22, the seventh entry of the second
  // row, which is 0 and also means 47.
  const int at = token - kFirstCheckedToken;
  if (at < 0 || at >= kCheckedTokens) return kErrLocked;
  return kWritable[at] ? 0 : kErrLocked;
}

int PrgDelFolder(const char** position) {
  ArgReader reader(position);
  char folder[9];
  if (int c = FolderArg(reader, folder)) return c == kErrInvalidPath ? kErrLocked : c;
  if (int c = reader.Finish()) return c;
  const McsError e = McsDeleteFolder(folder);
  // Deleting a folder that does not exist counts as success.
  return e == kMcsErrFolderNotFound ? 0 : PrgMapVarCommandError(e);
}

int PrgDelVar(const char** position) {
  ArgReader reader(position);
  std::vector<Arg> names;
  if (int c = NameList(reader, &names)) return c;
  // Errors inside the loop leave by break, not return, so that the change flag after the loop is
  // still set for system variables deleted before the failure.
  int result = 0;
  bool systemDeleted = false;
  for (const Arg& arg : names) {
    if (arg.name.kind == kPrgVarSystem || arg.name.kind == kPrgVarCommandName) {
      const int kind = PrgClassifyDelName(arg.name.name);
      if (kind == 1) {
        // The result is not looked at, so a system variable that is absent does not stop the rest
        // of the list.
        McsDeleteVariable("system", arg.name.name);
        systemDeleted = true;
        continue;
      }
      if (kind == 2) {
        // The system lists stay, emptied.
        const McsError e = McsCreateList("system", arg.name.name, 12, 0, 1);
        if (e != kMcsOk) {
          result = PrgMapVarCommandError(e);
          break;
        }
        continue;
      }
      // Any other class of system or command name cannot be deleted. Names earlier in the list are
      // already gone by then.
      result = kErrLocked;
      break;
    }
    char folder[9], name[9];
    if ((result = StoreFolder(arg.name, folder, name)) != 0) break;
    const McsError e = McsDeleteVariable(folder, name);
    // A variable that is not there counts as deleted, and the loop goes on with the next name.
    if (e != kMcsOk && e != kMcsErrVarNotFound) {
      result = PrgMapVarCommandError(e);
      break;
    }
  }
  if (systemDeleted) PrgSysVarsChanged() = 1;
  return result;
}

int PrgGetFolder(const char** position) {
  ArgReader reader(position);
  Arg result;
  if (int c = ResultArg(reader, &result)) return c;
  // The statement is checked to its end before anything is stored, so a surplus argument leaves
  // the result variable untouched.
  if (int c = reader.Finish()) return c;
  char current[9] = {};
  if (McsError e = McsGetCurrentFolder(current)) return PrgMapVarCommandError(e);
  return StoreString(result, current);
}

int PrgGetType(const char** position) {
  ArgReader reader(position);
  Arg var, result;
  if (int c = VariableArg(reader, &var)) return c;
  // One argument alone is refused as any other missing one.
  if (reader.Ended()) return kErrSyntax;
  if (int c = ResultArg(reader, &result)) return c;
  if (int c = reader.Finish()) return c;
  char folder[9], name[9], type[8] = {};
  // The variable is only read, so it is located with the fetch rules; the store rules of
  // StoreFolder are for names that are written.
  FetchFolder(var.name, folder, name);
  if (int e = VarGetTypeName(folder, name, type)) return PrgMapVarCommandError(e);
  return StoreString(result, type);
}

int PrgLock(const char** position) { return LockNames(position, true); }

int PrgUnlock(const char** position) { return LockNames(position, false); }

int PrgMoveVar(const char** position) {
  ArgReader reader(position);
  Arg var;
  char from[9], to[9];
  if (int c = VariableArg(reader, &var)) return c;
  if (int c = FolderArg(reader, from)) return c;
  if (int c = FolderArg(reader, to)) return c;
  if (int c = reader.Finish()) return c;
  // Moving within one folder is a success without touching the store, even if the variable does
  // not exist. Eight bytes suffice because CopyName pads with zeros and never fills the ninth.
  if (std::memcmp(from, to, 8) == 0) return 0;
  return PrgMapVarCommandError(McsMoveVariable(from, var.name.name, to, var.name.name));
}

int PrgCopyVar(const char** position) {
  ArgReader reader(position);
  Arg source, target;
  if (int c = VariableArg(reader, &source)) return c;
  // One argument alone is refused as any other missing one.
  if (reader.Ended()) return kErrSyntax;
  if (int c = VariableArg(reader, &target)) return c;
  if (int c = reader.Finish()) return c;
  char fromFolder[9], fromName[9], toFolder[9], toName[9];
  if (int c = StoreFolder(source.name, fromFolder, fromName)) return c;
  if (int c = StoreFolder(target.name, toFolder, toName)) return c;
  // Compared after resolving, so a name with its folder spelled out and the same name without one
  // are recognised as the same variable. Returning here also keeps the deletion below from
  // removing the source.
  if (std::memcmp(fromFolder, toFolder, 9) == 0 && std::memcmp(fromName, toName, 9) == 0) return 0;
  uint8_t sourceType = 0, targetType = 0;
  uint8_t* data = nullptr;
  uint32_t size = 0;
  // Only a type 1 value large enough for a whole number is inspected. If the source is not found,
  // the final copy call reports it.
  if (McsFindVariable(fromFolder, fromName, &sourceType, nullptr, &data, &size) == kMcsOk && sourceType == 1 &&
      size >= sizeof(DecimalNumber)) {
    DecimalNumber value;
    // Copying the bytes into a local number means data need not be aligned for DecimalNumber.
    std::memcpy(value.bytes, data, sizeof value.bytes);
    if (value.ErrorCode() == kEmptyValueCode) return kErrUndefined;
  }
  // An existing target is removed only if its type equals the source's; with a different type it
  // stays, and McsCopyVariable decides the outcome. The test for an empty value comes first, so a
  // refused source does not cost the target.
  if (McsFindVariable(toFolder, toName, &targetType) == kMcsOk && targetType == sourceType)
    McsDeleteVariable(toFolder, toName);
  return PrgMapVarCommandError(McsCopyVariable(fromFolder, fromName, toFolder, toName));
}

int PrgNewFolder(const char** position) {
  ArgReader reader(position);
  char folder[9];
  if (int c = FolderArg(reader, folder)) return c == kErrInvalidPath ? kErrReserved : c;
  if (int c = reader.Finish()) return c;
  const McsError e = McsCreateFolder(folder);
  // Creating a folder again is harmless and gives 0, except for "main" and "library", whose names
  // are reserved and give 35.
  if (e == kMcsErrFolderExists)
    return std::strcmp(folder, "main") == 0 || std::strcmp(folder, "library") == 0 ? kErrReserved : 0;
  return PrgMapVarCommandError(e);
}

int PrgRename(const char** position) {
  ArgReader reader(position);
  Arg var, renamed;
  if (int c = VariableArg(reader, &var)) return c;
  if (int c = VariableArg(reader, &renamed)) return c;
  if (int c = reader.Finish()) return c;
  char folder[9], name[9];
  FetchFolder(var.name, folder, name);
  // Only the name part of the second argument is passed on, so the variable stays in the folder
  // where it was found.
  return PrgMapVarCommandError(McsRenameVariable(folder, name, renamed.name.name));
}

int PrgSetFolder(const char** position) {
  ArgReader reader(position);
  char folder[9];
  Arg result;
  if (int c = FolderArg(reader, folder)) return c == kErrInvalidPath ? kErrFolder : c;
  // The second argument is optional. It has to be asked for before Finish, which would otherwise
  // treat it as surplus.
  const bool withResult = !reader.Ended();
  if (withResult) {
    if (int c = ResultArg(reader, &result)) return c;
  }
  if (int c = reader.Finish()) return c;
  // The old folder must be read before the switch, since it is the value for the result variable.
  char old[9] = {};
  if (McsError e = McsGetCurrentFolder(old)) return PrgMapVarCommandError(e);
  if (std::strcmp(folder, "library") == 0) return kErrFolder;
  McsError e = McsSetCurrentFolder(folder);
  // Selecting an unknown folder creates it and tries again. Any other failure, including one from
  // the creation, is mapped below.
  if (e == kMcsErrFolderNotFound) {
    e = McsCreateFolder(folder);
    if (e == kMcsOk) e = McsSetCurrentFolder(folder);
  }
  if (e != kMcsOk) return PrgMapVarCommandError(e);
  // The result is written last, so a failed switch leaves the result variable as it was.
  return withResult ? StoreString(result, old) : 0;
}

int PrgLockFolder(const char** position) { return LockFolder(position, true); }

int PrgUnlockFolder(const char** position) { return LockFolder(position, false); }

int PrgClearAZ(const char** position) {
  const char* p = *position;
  while (*p == ' ') ++p;
  // An empty argument before a separator.
  if (*p == ',') return kErrSyntax;
  char folder[9] = {};
  uint8_t flags = 0;
  PrgVarName probe{};
  // The probe moves a copy of the pointer, because whether an argument exists is not known yet. If
  // there is one, the ArgReader below reads it again from the untouched position.
  const char* at = p;
  const int probed = PrgGetArgumentName(&at, &probe, &flags, 1);
  if (flags & kPrgArgPresent) {
    if (probed != 0) return probed;
    ArgReader reader(position);
    if (int c = FolderArg(reader, folder)) return c;
    if (int c = reader.Finish()) return c;
    // A named folder has to exist; otherwise 111 is returned before any deletion.
    if (McsFindFolder(folder) != kMcsOk) return kErrFolder;
  } else {
    *position = at;
    // Without an argument the current folder is cleared, and the caller's position moves to where
    // the probe stopped.
    if (McsError e = McsGetCurrentFolder(folder)) return PrgMapVarCommandError(e);
  }
  // One letter and its terminator; only the first byte changes in the loop.
  char name[2] = {};
  for (const char first : {'a', 'A'})
    for (int k = 0; k < 26; ++k) {
      // Runs through 'a' to 'z' and then 'A' to 'Z', 52 deletions in all. Their results are
      // ignored, since letters without a variable are normal.
      name[0] = static_cast<char>(first + k);
      McsDeleteVariable(folder, name);
    }
  return 0;
}

void AppVarMgrInstallCommands() {
  // The handlers are found by position, so their order must match the command numbering of the
  // command table; it differs from the order of the functions above. The array is static so that
  // the address passed on stays valid after this function returns.
  static const PrgCommandHandler kHandlers[kPrgVariableCommandCount] = {
      PrgDelFolder, PrgDelVar,    PrgGetFolder, PrgGetType, PrgLock,       PrgMoveVar,      PrgNewFolder,
      PrgRename,    PrgSetFolder, PrgUnlock,    PrgCopyVar, PrgLockFolder, PrgUnlockFolder, PrgClearAZ,
  };
  PrgSetVariableCommands(&kHandlers);
}
