// System initialisation with preserved context, the "system" record, the packed
// eNotebook mode and the saved current folder.
#include "storage/sys_init.h"

#include <cstring>
#include <vector>

#include "storage/app_registry.h"
#include "storage/byte_order.h"
#include "storage/mcs_folder.h"
#include "storage/mcs_variable.h"
#include "storage/mcs_variable_file.h"
#include "storage/setup_flags.h"
#include "storage/system_vars.h"

namespace {

constexpr char kSystem[] = "system";
constexpr char kAplWork[] = "@APLWORK";
constexpr char kRev2[] = "@REV2";
constexpr char kRev3[] = "@REV3";
constexpr char kScreen[] = "eScreen";
constexpr char kInitRecord[] = "InitSys";
constexpr char kPackRecord[] = "PackData";
constexpr char kContext[] = "SaveCtxt";
constexpr char kPackFolder[] = "eNbk";

// Keeps the first failure of a sequence whose steps all run.
class FirstFailure {
 public:
  void Note(McsError e) {
    if (first_ == kMcsOk) first_ = e;
  }
  McsError Result() const { return first_; }

 private:
  McsError first_ = kMcsOk;
};

// Moves from/name to to/name, replacing what stands there, with its flags:
// locks and protection are lifted for the move and put back at the new place
// (or the old one when the move fails). 0 when there is nothing to move.
McsError MoveKeepingFlags(const char* from, const char* to, const char* name) {
  uint8_t flags = 0;
  const McsError found = McsGetVariableFlags(from, name, &flags);
  if (found == kMcsErrVarNotFound) return kMcsOk;
  if (found != kMcsOk) return found;
  McsSetVariableFlags(to, name, 0);
  McsDeleteVariable(to, name);
  McsSetVariableFlags(from, name, 0);
  const McsError moved = McsMoveVariable(from, name, to, name);
  McsSetVariableFlags(moved == kMcsOk ? to : from, name, flags);
  return moved;
}

void PutBe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

uint32_t GetBe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
         p[3];
}

bool SameVersion(const DecimalNumber& a, const DecimalNumber& b) {
  return std::memcmp(a.bytes, b.bytes, sizeof a.bytes) == 0;
}

}  // namespace

McsError SysParkSystemVariable(const char* name) { return MoveKeepingFlags(kSystem, kAplWork, name); }
McsError SysUnparkSystemVariable(const char* name) { return MoveKeepingFlags(kAplWork, kSystem, name); }

McsError SysRenameIfPresent(const char* folder, const char* oldName, const char* newName) {
  if (McsFindVariable(folder, oldName) != kMcsOk) return kMcsOk;
  McsDeleteVariable(folder, newName);
  return McsRenameVariable(folder, oldName, newName);
}

McsError SysCopyIfPresent(const char* sourceFolder, const char* sourceName, const char* targetFolder,
                          const char* targetName) {
  if (McsFindVariable(sourceFolder, sourceName) != kMcsOk) return kMcsOk;
  McsDeleteVariable(targetFolder, targetName);
  return McsCopyVariable(sourceFolder, sourceName, targetFolder, targetName);
}

McsError SysBackupSetupFlags(bool withFirst) {
  FirstFailure steps;
  steps.Note(SysCopyIfPresent(kRev3, "StupFLG2", kRev2, "StupCPY2"));
  if (withFirst) steps.Note(SysCopyIfPresent(kSystem, "StupFLG1", kRev2, "StupCPY1"));
  return steps.Result();
}

McsError SysRestoreSetupFlags(bool withFirst) {
  FirstFailure steps;
  steps.Note(SysCopyIfPresent(kRev2, "StupCPY2", kRev3, "StupFLG2"));
  if (withFirst) steps.Note(SysCopyIfPresent(kRev2, "StupCPY1", kSystem, "StupFLG1"));
  StupLoadFlags();
  return steps.Result();
}

void SysDeleteSetupBackups() {
  McsDeleteVariable(kRev2, "StupCPY2");
  McsDeleteVariable(kRev2, "StupCPY1");
}

McsError SysRestoreAndDeleteSetupBackups(bool withFirst) {
  const McsError restored = SysRestoreSetupFlags(withFirst);
  // A copy that did not get back is the only one left: keep it.
  if (restored == kMcsOk) SysDeleteSetupBackups();
  return restored;
}

McsError SysSaveContext() {
  char name[kMcsNameBufferSize] = {};
  McsGetCurrentFolder(name);
  return McsWriteRecord(kRev3, kContext, 5, kMcsNameSize, name);
}

McsError SysRestoreContext() {
  char name[kMcsNameBufferSize] = {};
  McsError result = kMcsOk;
  if (McsReadBytes(kRev3, kContext, 0, kMcsNameSize, name) == kMcsOk && name[0] != 0) {
    result = McsSetCurrentFolder(name);
    if (result != kMcsOk) result = McsSetCurrentFolder("main");
  }
  McsDeleteVariable(kRev3, kContext);
  return result;
}

void SysSetAnswerStoreHook(SysAnswerStoreHook hook) { SysState().answerStore = hook; }

int SysResetAnswer(bool markChanged) {
  const SysAnswerStoreHook store = SysState().answerStore;
  if (store == nullptr) return 1;
  if (markChanged) return store("0");
  McsChangeBitsGuard unseen;
  return store("0");
}

// ---------------------------------------------------------------------------

McsError SysSaveSystemRecord(const char* folder, const char* name) {
  McsFolderEntry* system = nullptr;
  McsFolderEntry* library = nullptr;
  if (McsGetFolderEntryByIndex(kMcsFolderSystem, &system) != kMcsOk ||
      McsGetFolderEntryByIndex(kMcsFolderLibrary, &library) != kMcsOk || library->directory < system->directory) {
    return kMcsErrInternal;
  }
  const uint32_t length = library->directory - system->directory;
  // Length word, region, count word, zero word; the last three are a folder
  // snapshot, converted to the handheld's order as one (a copy: "system" itself
  // stays in our order throughout).
  std::vector<uint8_t> record(4 + length + 8, 0);
  PutBe32(record.data(), length);
  if (length > 0) std::memcpy(record.data() + 4, McsAddrToPtr(system->directory), length);
  const uint16_t count = system->count;
  record[4 + length] = static_cast<uint8_t>(count);
  record[4 + length + 1] = static_cast<uint8_t>(count >> 8);
  if (!McsSwapContainer(record.data() + 4, length + 8, 0)) return kMcsErrInternal;

  McsVariableFile file(kMcsTypeRecord);
  file.SetName(name);
  file.SetFolder(folder);
  file.Open(StreamFile::kModeWrite, static_cast<int32_t>(record.size()));
  file.Write(record.data(), static_cast<int32_t>(record.size()));
  file.Close();
  return static_cast<McsError>(file.ErrorCode());
}

McsError SysRestoreSystemRecord(const char* folder, const char* name) {
  uint8_t type = 0;
  uint8_t* data = nullptr;
  uint32_t size = 0;
  if (const McsError e = McsFindVariable(folder, name, &type, nullptr, &data, &size)) return e;
  if (type != kMcsTypeRecord) return kMcsErrNotRecord;
  if (size < 4) return kMcsErrRecordMismatch;
  const uint32_t length = GetBe32(data);
  if (length == 0) return kMcsErrInternal;
  if (length % 4 != 0 || length > size - 4 || size - 4 - length < 8) return kMcsErrRecordMismatch;
  std::vector<uint8_t> snapshot(data + 4, data + 4 + length + 8);
  if (!McsSwapContainer(snapshot.data(), length + 8, 1)) return kMcsErrRecordMismatch;
  // The zero word is the snapshot's own trailer; it carries nothing here.
  if (const McsError e = SysParkSystemVariable(kScreen)) return e;
  const McsError restored = McsRestoreSystemSnapshot(snapshot.data(), length + 8);
  SysUnparkSystemVariable(kScreen);
  return restored;
}

McsError InitSys() {
  const DecimalNumber version = McsReadOsVersion();
  if (SysRestoreSystemRecord(kRev2, kInitRecord) == kMcsOk) {
    if (SameVersion(McsReadOsVersion(), version)) return kMcsOk;
    McsDeleteVariable(kRev2, kInitRecord);
  }
  // The screen snapshot would go with "system": without a place for it the
  // initialisation does not start.
  if (const McsError e = SysParkSystemVariable(kScreen)) return e;
  // Keeping Main's history is what this is for: the resets below would delete it where it
  // lies, so when it cannot be set aside (its rename needs free memory) nothing goes on.
  if (const McsError e = SysRenameIfPresent(kAplWork, "History", "SaveHist")) {
    SysUnparkSystemVariable(kScreen);
    return e;
  }
  const auto putBack = [] {
    SysRenameIfPresent(kAplWork, "SaveHist", "History");
    SysUnparkSystemVariable(kScreen);
  };
  if (const McsError e = SysCopyIfPresent(kRev3, "StupFLG2", kRev2, "StupCPY2")) {
    putBack();
    return e;
  }
  McsUnlockFolder(kSystem);
  if (const McsError e = McsClearFolder(kSystem)) {
    putBack();
    return e;
  }
  AppDataRegisterAll();
  AppDataResetAll();
  // The reset system starts from an answer of 0, as a fresh handheld does.
  SysResetAnswer(true);
  SysRenameIfPresent(kAplWork, "SaveHist", "History");
  SysRestoreAndDeleteSetupBackups(false);
  const McsError result = SysSaveSystemRecord(kRev2, kInitRecord);
  SysUnparkSystemVariable(kScreen);
  return result;
}

McsError SysEnterPackMode() {
  if (const McsError e = McsSaveSystemFolder(kRev2, kPackRecord)) return e;
  // Until the initialisation is done, a failure takes every step back: a
  // "PackData" left behind would refuse every later attempt.
  const auto undo = [] {
    if (McsRestoreSystemFolder(kRev2, kPackRecord) == kMcsOk) McsDeleteVariable(kRev2, kPackRecord);
    SysRestoreContext();
  };
  if (const McsError e = SysSaveContext()) {
    undo();
    return e;
  }
  if (const McsError e = InitSys()) {
    undo();
    return e;
  }
  const McsError created = McsCreateFolder(kPackFolder);
  if (created != kMcsOk && created != kMcsErrFolderExists) return created;
  return McsSetCurrentFolder(kPackFolder);
}

McsError SysLeavePackMode() {
  // Without a place for the screen snapshot nothing is changed: the restore
  // below would take it away with "system".
  if (const McsError e = SysParkSystemVariable(kScreen)) return e;
  FirstFailure steps;
  const McsError restored = McsRestoreSystemFolder(kRev2, kPackRecord);
  steps.Note(restored);
  if (restored == kMcsOk) steps.Note(McsDeleteVariable(kRev2, kPackRecord));
  steps.Note(SysRestoreContext());
  if (restored == kMcsOk) steps.Note(McsClearFolder(kRev2));
  McsUnlockFolder(kPackFolder);
  steps.Note(McsDeleteFolderAndContents(kPackFolder));
  steps.Note(SysUnparkSystemVariable(kScreen));
  return steps.Result();
}

// ---------------------------------------------------------------------------

SysRect SysPaneRect(int which, int width, int height) {
  const int half = (height - 50) / 2;
  switch (which) {
    case kSysPaneUpper:
      return {1, 33, width - 2, 33 + half};
    case kSysPaneLower:
      return {1, 37 + half, width - 2, 37 + 2 * half};
    default:
      return {1, 33, width - 2, height - 13};
  }
}

SysRect SysGetFullPaneRect() { return SysPaneRect(kSysPaneFull, kSysScreenWidth, kSysScreenHeight); }
SysRect SysGetUpperPaneRect() { return SysPaneRect(kSysPaneUpper, kSysScreenWidth, kSysScreenHeight); }
SysRect SysGetDialogPaneRect() { return SysGetUpperPaneRect(); }
SysRect SysGetLowerPaneRect() { return SysPaneRect(kSysPaneLower, kSysScreenWidth, kSysScreenHeight); }
