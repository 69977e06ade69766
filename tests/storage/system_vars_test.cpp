// Tests of the system numbers, "_osver", the version upgrade and the snapshots of "system".
#include "storage/system_vars.h"

#include <gtest/gtest.h>

#include <cstring>

#include "storage/app_registry.h"
#include "storage/mcs_check.h"
#include "storage/mcs_folder.h"
#include "numtext/number_text.h"
#include "store_fixture.h"
#include "system_region.h"

namespace { inline namespace TLX_UNITY_ID {

using SystemVarsTest = StoreServicesTest;

// Checks how the system numbers, the version number and the flags live as variables of the folder
// "system", and how that folder is saved to and restored from a single snapshot variable. Numbers
// are compared as their raw twelve bytes, so the expected side is built from text by BcdFromText.
// The snapshot tests share a fixture that fills "system" and keeps the bytes of its region: a
// restore must give back what was saved, and a refused one must leave the region as it was.
std::vector<uint8_t> NumberBytes(const char* text) {
  DecimalNumber x;
  BcdFromText(text, &x);
  return std::vector<uint8_t>(x.bytes, x.bytes + 12);
}

TEST_F(SystemVarsTest, OsVersionIsStoredAsItsNumberAndMissingReadsAsTwo) {
  const DecimalNumber missing = McsReadOsVersion();
  EXPECT_EQ(NumberBytes("2"), std::vector<uint8_t>(missing.bytes, missing.bytes + 12));
  McsSetDefaultOsVersion();
  const std::vector<uint8_t> expected = {0x03, 0, 0x05, 0, 0, 0, 0, 0, 0, 0, 0, 0x10};
  uint8_t type = 0;
  EXPECT_EQ(Bytes("system", "_osver", &type), expected);
  EXPECT_EQ(type, kMcsTypeNumber);
  DecimalNumber two;
  BcdFromText("2", &two);
  // The write answers 1 when the number was stored and 0 when it was refused, unlike
  // McsWriteVariable, which gives kMcsOk on success.
  EXPECT_EQ(McsWriteOsVersion(&two), 1);
  EXPECT_EQ(Bytes("system", "_osver"), NumberBytes("2"));

  // A damaged, too short "_osver" is replaced; a locked one refuses.
  ASSERT_EQ(McsWriteVariable("system", "_osver", 1, 4, expected.data()), kMcsOk);
  EXPECT_EQ(McsWriteOsVersion(&two), 1);
  EXPECT_EQ(Bytes("system", "_osver"), NumberBytes("2"));
  ASSERT_EQ(McsLockVariable("system", "_osver"), kMcsOk);
  const DecimalNumber current = SysCurrentOsVersion();
  EXPECT_EQ(McsWriteOsVersion(&current), 0);
  EXPECT_EQ(Bytes("system", "_osver"), NumberBytes("2"));
}

TEST_F(SystemVarsTest, SetOnlyOverwritesStoreCreates) {
  DecimalNumber five;
  BcdFromText("5", &five);
  // Setting a number needs the variable to be there already: it answers with the not-found error
  // and must not create the variable on the way. Storing creates it.
  EXPECT_EQ(McsSetSystemNumber("\xE4\x1A", &five), kMcsErrVarNotFound);
  EXPECT_FALSE(Exists("system", "\xE4\x1A"));
  EXPECT_EQ(McsStoreSystemNumber("\xE4\x1A", &five), kMcsOk);
  DecimalNumber read{};
  EXPECT_EQ(McsGetSystemNumber("\xE4\x1A", &read), kMcsOk);
  EXPECT_EQ(0, std::memcmp(read.bytes, five.bytes, 12));
}

TEST_F(SystemVarsTest, UpgradeOfAVersionTwoImageInGrads) {
  // The flags start at 0x55 so that one the upgrade leaves alone, such as flag 10, can be told
  // from one it writes. This test writes no "_osver", and a missing one reads as 2, so the steps
  // for older versions apply.
  CreateFlagVariables(0x55);
  const uint8_t grads = 2;
  ASSERT_EQ(McsWriteBytes("system", "StupFLG1", kStupFlagAngleUnit, 1, &grads), kMcsOk);

  SysUpgradeSystemData();

  EXPECT_EQ(Bytes("system", kSysNameSmin3D), NumberBytes("-200"));
  EXPECT_EQ(Bytes("system", kSysNameTmin3D), NumberBytes("-200"));
  EXPECT_EQ(Bytes("system", kSysNameSmax3D), NumberBytes("200"));
  EXPECT_EQ(Bytes("system", kSysNameTmax3D), NumberBytes("200"));
  EXPECT_EQ(Bytes("system", kSysNameAngleUnit), NumberBytes("2"));
  EXPECT_EQ(Bytes("system", "_osver"), NumberBytes("3.0005"));
  // Flags of the newer layout: 32-34, 36-37 and 51 cleared, 35 = 129, options at their defaults.
  for (int flag : {32, 33, 34, 36, 37, 51}) EXPECT_EQ(StupGetFlag(flag), 0) << flag;
  EXPECT_EQ(StupGetFlag(35), 129);
  EXPECT_EQ(StupGetFlag(38), 69);
  EXPECT_EQ(StupGetFlag(39), 13);
  EXPECT_EQ(StupGetFlag(2), 2);
  EXPECT_EQ(StupGetFlag(10), 0x55);
  // The "Runcas" list was built.
  AppLinkList runcas;
  runcas.SetAppName("Runcas");
  size_t position = 0;
  EXPECT_GT(runcas.FindTag("LINK", &position), 0);

  // A current image only gets its version rewritten.
  DecimalNumber one;
  // Values that the first upgrade wrote are changed to serve as markers: -200 becomes 1, flag 51
  // becomes 9 and the list is deleted. "_osver" is now 3.0005, so no step may touch them again.
  BcdFromText("1", &one);
  ASSERT_EQ(McsStoreSystemNumber(kSysNameSmin3D, &one), kMcsOk);
  StupSetFlag(51, 9);
  ASSERT_EQ(McsDeleteVariable("@REV3", "Runcas"), kMcsOk);
  SysUpgradeSystemData();
  EXPECT_EQ(Bytes("system", kSysNameSmin3D), NumberBytes("1"));
  EXPECT_EQ(StupGetFlag(51), 9);
  EXPECT_FALSE(Exists("@REV3", "Runcas"));
  EXPECT_EQ(Bytes("system", "_osver"), NumberBytes("3.0005"));
}

TEST_F(SystemVarsTest, UpgradeFromAnIntermediateVersionAppliesOnlyTheLaterSteps) {
  CreateFlagVariables(0x55);
  DecimalNumber v30003;
  BcdFromText("3.0003", &v30003);
  // The version has to be in place before the upgrade, which picks its steps by it; a missing one
  // would count as version 2.
  ASSERT_EQ(McsWriteOsVersion(&v30003), 1);
  SysUpgradeSystemData();
  EXPECT_EQ(StupGetFlag(51), 0);     // below 3.0004
  EXPECT_EQ(StupGetFlag(34), 0);     // below 3.0005
  EXPECT_EQ(StupGetFlag(35), 0x55);  // not below 3
  EXPECT_FALSE(Exists("system", kSysNameSmin3D));
  EXPECT_FALSE(Exists("@REV3", "Runcas"));
}

TEST_F(SystemVarsTest, CurrentFolderName) {
  std::string name = "x";
  EXPECT_EQ(McsGetCurrentFolderString(&name), 0);
  EXPECT_EQ(name, "main");
  // With no current folder the call answers 1 and empties the name, so the "main" of the call
  // before is not left standing as a result.
  McsGetHeader()->currentFolder = 0;
  EXPECT_EQ(McsGetCurrentFolderString(&name), 1);
  EXPECT_EQ(name, "");
}

class SnapshotTest : public StoreServicesTest {
 protected:
  void SetUp() override {
    StoreServicesTest::SetUp();
    CreateFlagVariables();
    StupResetFlags();
    const uint8_t data[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    ASSERT_EQ(McsWriteVariable("system", "alpha", 9, 8, data), kMcsOk);
    ASSERT_EQ(McsWriteVariable("system", "zeta", 3, 4, data), kMcsOk);
    ASSERT_EQ(McsWriteVariable("system", "mid", 1, 12, data), kMcsOk);
    McsSetDefaultOsVersion();
    ASSERT_EQ(McsSetVariableFlags("system", "mid", kMcsLocked | kMcsMark80), kMcsOk);
    ASSERT_EQ(McsWriteVariable("main", "other", 1, 4, data), kMcsOk);
    // Taken last, once the variables and flags of "system" are in place, because the tests compare
    // against it byte for byte.
    before_ = SystemRegionBytes();
  }

  std::vector<uint8_t> before_;
};

TEST_F(SnapshotTest, RestoreGivesBackTheSameVariablesBytesFlagsAndOrder) {
  ASSERT_EQ(McsSaveSystemFolder("main", "snap"), kMcsOk);
  uint8_t type = 0;
  const std::vector<uint8_t> snapshot = Bytes("main", "snap", &type);
  EXPECT_EQ(type, kMcsTypeSystemSnapshot);
  // before_ ends with a count byte that SystemRegionBytes added, hence the - 1. The snapshot ends
  // with eight bytes of its own, the first of which holds the count.
  EXPECT_EQ(snapshot.size(), before_.size() - 1 + 8);

  // Change "system" and the flags in every way, then restore.
  ASSERT_EQ(McsUnlockFolder("system"), kMcsOk);
  ASSERT_EQ(McsDeleteVariable("system", "alpha"), kMcsOk);
  const uint8_t data[16] = {9};
  ASSERT_EQ(McsWriteVariable("system", "new", 1, 16, data), kMcsOk);
  StupSetFlag(2, 2);
  ASSERT_EQ(McsRestoreSystemFolder("main", "snap"), kMcsOk);

  // The region holds the directory entries as well as the data, so equal bytes also mean equal
  // order, types and flags.
  EXPECT_EQ(SystemRegionBytes(), before_);
  EXPECT_EQ(StupGetFlag(2), 1);  // the flags follow "StupFLG1" of the snapshot
  EXPECT_EQ(McsCheckMemory(), kMcsOk);
  EXPECT_EQ(Bytes("main", "other").size(), 4u);
}

TEST_F(SnapshotTest, DamagedSnapshotsAreRefusedBeforeSystemIsTouched) {
  ASSERT_EQ(McsSaveSystemFolder("main", "snap"), kMcsOk);
  const std::vector<uint8_t> good = Bytes("main", "snap");
  struct Damage {
    size_t offset;
    uint8_t value;
  };
  // An entry's offset, its size, its folder byte, the count, a name's order.
  for (const Damage& d : {Damage{8, 0x99}, Damage{12, 6}, Damage{19, 2}, Damage{good.size() - 8, 9},
                          Damage{0, 'z'}}) {
    // Each turn starts from a new copy of the sound snapshot, so a single byte is wrong and the
    // refusal can be put down to it.
    std::vector<uint8_t> bad = good;
    bad[d.offset] = d.value;
    ASSERT_EQ(McsDeleteVariable("main", "snap"), kMcsOk);
    ASSERT_EQ(McsWriteVariable("main", "snap", kMcsTypeSystemSnapshot, static_cast<uint32_t>(bad.size()), bad.data()),
              kMcsOk);
    EXPECT_NE(McsRestoreSystemFolder("main", "snap"), kMcsOk) << d.offset;
    EXPECT_EQ(SystemRegionBytes(), before_) << d.offset;
  }
  ASSERT_EQ(McsWriteVariable("main", "plain", 1, 4, good.data()), kMcsOk);
  EXPECT_EQ(McsRestoreSystemFolder("main", "plain"), kMcsErrRecordMismatch);
  EXPECT_EQ(McsRestoreSystemFolder("main", "missing"), kMcsErrVarNotFound);
  EXPECT_EQ(McsSaveSystemFolder("system", "snap"), kMcsErrFolderReserved);
  // "alpha" exists but is no snapshot, so this error, and not the record mismatch, shows that the
  // folder is checked before the type of the variable.
  EXPECT_EQ(McsRestoreSystemFolder("system", "alpha"), kMcsErrFolderReserved);
  EXPECT_EQ(SystemRegionBytes(), before_);
}

TEST_F(SnapshotTest, SnapshotOfAnEmptySystemRestoresAnEmptyFolder) {
  ASSERT_EQ(McsUnlockFolder("system"), kMcsOk);
  ASSERT_EQ(McsClearFolder("system"), kMcsOk);
  ASSERT_EQ(McsSaveSystemFolder("main", "empty"), kMcsOk);
  EXPECT_EQ(Bytes("main", "empty"), std::vector<uint8_t>(8, 0));
  const uint8_t data[4] = {1};
  ASSERT_EQ(McsWriteVariable("system", "x", 1, 4, data), kMcsOk);
  ASSERT_EQ(McsRestoreSystemFolder("main", "empty"), kMcsOk);
  // The directories of an empty "system" and of "library" coincide, so nothing but the count byte
  // 0 is left.
  EXPECT_EQ(SystemRegionBytes(), std::vector<uint8_t>{0});
  EXPECT_EQ(McsCheckMemory(), kMcsOk);
}

}}  // namespace
