// Every public store function called with null, empty and out-of-range arguments: each answers
// with a code and leaves the image as it was.
#include <gtest/gtest.h>

#include <functional>

#include "storage/mcs_element.h"
#include "storage/mcs_folder.h"
#include "mcs_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

using McsBadInputTest = McsTest;

TEST_F(McsBadInputTest, NullAndEmptyNamesAreRefusedWithoutChange) {
  // The valid halves of the calls below name things that exist, "main", "a" and "l", so in those
  // calls the bad name is what has to cause the refusal.
  ASSERT_EQ(Write("main", "a"), kMcsOk);
  ASSERT_EQ(McsCreateList("main", "l", 12, 2, 1), kMcsOk);
  McsClearChangeBits();
  const auto before = Snapshot();
  uint8_t flags = 0, type = 0, buffer[64] = {};
  uint32_t count = 0, rows = 0;
  char name[kMcsNameBufferSize] = {};
  // The cast gives both list entries the type const char*; a bare nullptr beside "" would leave
  // the list's element type undeducible.
  for (const char* bad : {static_cast<const char*>(nullptr), ""}) {
    // The lambdas capture by reference and run only in the loop below. The table is built inside
    // the outer loop so that they see the current bad name, and it must not outlive that pass.
    const std::pair<const char*, std::function<int()>> calls[] = {
        {"find folder", [&] { return McsFindFolder(bad); }},
        {"create folder", [&] { return McsCreateFolder(bad); }},
        {"delete folder", [&] { return McsDeleteFolder(bad); }},
        {"rename folder old", [&] { return McsRenameFolder(bad, "x"); }},
        {"rename folder new", [&] { return McsRenameFolder("main", bad); }},
        {"set current", [&] { return McsSetCurrentFolder(bad); }},
        {"folder flags", [&] { return McsSetFolderFlags(bad, 1); }},
        {"lock folder", [&] { return McsLockFolder(bad); }},
        {"lock folder and vars", [&] { return McsLockFolderAndVars(bad); }},
        {"mark folder", [&] { return McsSetFolderMark80(bad); }},
        {"clear folder", [&] { return McsClearFolder(bad); }},
        {"delete folder and contents", [&] { return McsDeleteFolderAndContents(bad); }},
        {"find variable name", [&] { return McsFindVariable("main", bad); }},
        {"find variable folder", [&] { return McsFindVariable(bad, "a"); }},
        {"write name", [&] { return McsWriteVariable("main", bad, 1, 12, buffer); }},
        {"write folder", [&] { return McsWriteVariable(bad, "a", 1, 12, buffer); }},
        {"delete", [&] { return McsDeleteVariable("main", bad); }},
        {"copy source", [&] { return McsCopyVariable("main", bad, "main", "b"); }},
        {"copy target", [&] { return McsCopyVariable("main", "a", bad, "b"); }},
        {"move source", [&] { return McsMoveVariable(bad, "a", "main", "b"); }},
        {"move target", [&] { return McsMoveVariable("main", "a", "main", bad); }},
        {"rename", [&] { return McsRenameVariable("main", "a", bad); }},
        {"insert", [&] { return McsInsertFill("main", bad, 0, 4, 0); }},
        {"write bytes", [&] { return McsWriteBytes(bad, "a", 0, 4, buffer); }},
        {"remove bytes", [&] { return McsRemoveBytes("main", bad, 0, 4); }},
        {"read bytes", [&] { return McsReadBytes("main", bad, 0, 4, buffer); }},
        {"variable flags", [&] { return McsSetVariableFlags("main", bad, 1); }},
        {"lock variable", [&] { return McsLockVariable(bad, "a"); }},
        {"mark 40", [&] { return McsFindVarWithMark40(bad, name); }},
        {"zeroed", [&] { return McsCreateZeroedVariable("main", bad, 1, 12); }},
        {"record", [&] { return McsWriteRecord("main", bad, 78, 8, buffer); }},
        {"delete all", [&] { return McsDeleteAllVariables(bad, true); }},
        {"declare local", [&] { return McsDeclareLocalVariable(bad); }},
        {"create list", [&] { return McsCreateList("main", bad, 12, 1, 1); }},
        {"create matrix", [&] { return McsCreateMatrix("main", bad, 12, 1, 1, 1); }},
        {"list length", [&] { return McsGetListLength(bad, "l", &count); }},
        {"matrix dims", [&] { return McsGetMatrixDims("main", bad, &rows, &rows); }},
        {"insert element", [&] { return McsInsertListElement("main", bad, 12, 0, 1); }},
        {"set element", [&] { return McsSetListElement(bad, "l", 12, 0, 1, buffer); }},
        {"element types", [&] { return McsGetListElementTypes("main", bad, &flags); }},
        {"insert row", [&] { return McsInsertMatrixRow("main", bad, 12, 0, 1); }},
    };
    for (const auto& [what, call] : calls) {
      // Any nonzero code will do; which error a function picks for a bad name is not fixed here.
      EXPECT_NE(call(), 0) << what << (bad ? " empty" : " null");
      // Compared after every call and always with the same baseline, so the first label that fails
      // names the call that changed the image.
      EXPECT_EQ(Snapshot(), before) << what << (bad ? " empty" : " null");
    }
  }
  // These three answer a question instead of returning an error code, so for a null name 0 is the
  // right answer: no variables, not locked, not reserved.
  EXPECT_EQ(McsCountVariablesOfType(nullptr, 1), 0);
  EXPECT_EQ(McsIsVariableLocked(nullptr, nullptr), 0);
  EXPECT_EQ(McsIsReservedFolderName(nullptr), 0);
  EXPECT_EQ(McsReadRecordHeader(buffer, 4, "main", nullptr, nullptr, 1), 1);
  (void)type;
}

TEST_F(McsBadInputTest, OutOfRangeArguments) {
  // Two 12-byte elements make the list 4 + 2 * 4 + 24 = 36 bytes long: count, offset words,
  // elements. The small offsets used below lie inside it, which leaves the other argument as the
  // one at fault.
  ASSERT_EQ(McsCreateList("main", "l", 12, 2, 1), kMcsOk);
  ASSERT_EQ(McsCreateMatrix("main", "m", 12, 2, 2, 1), kMcsOk);
  const auto before = Snapshot();
  uint8_t buffer[32] = {};
  uint32_t size = 0;
  uint8_t* address = nullptr;
  int level = -1;
  char name[kMcsNameBufferSize];
  EXPECT_EQ(McsGetListElement("main", "l", 0xFFFFFFFF, &size, &address, nullptr), kMcsErrElementIndex);
  // Inserting at the end is a usual case, so a bound written as index + 1 would be tempting; for
  // this index it wraps to 0.
  EXPECT_EQ(McsInsertListElement("main", "l", 12, 0xFFFFFFFF, 1), kMcsErrElementIndex);
  // A multiple of four just below the 32-bit limit: adding as little as 12 wraps to 8, so a size
  // check made on the sum would let it pass.
  EXPECT_EQ(McsSetListElement("main", "l", 0xFFFFFFFC, 0, 1, buffer), kMcsErrElementMemoryFull);
  EXPECT_EQ(McsResizeListElement("main", "l", 0x7FFFFFFC, 1, 1), kMcsErrElementMemoryFull);
  // A new row has two elements, and 2 * 0x40000000 = 0x80000000 is already negative as a signed
  // 32-bit number.
  EXPECT_EQ(McsInsertMatrixRow("main", "m", 0x40000000, 0, 1), kMcsErrElementMemoryFull);
  EXPECT_EQ(McsGetMatrixElement("main", "m", 0xFFFFFFFF, 0, &size, &address, nullptr), kMcsErrElementIndex);
  // The dimensions are stored as 16-bit words, where 70000 would be cut to 4464.
  EXPECT_EQ(McsCreateMatrix("main", "x", 4, 70000, 1, 1), kMcsErrElementIndex);
  // In 32 bits the whole size wraps to something tiny: 4 + 9999 * 4 for the count and offset
  // words, plus 9999 * 0xFFFFFFFC for the elements, comes to 4.
  EXPECT_EQ(McsCreateList("main", "x", 0xFFFFFFFC, 9999, 1), kMcsErrMemoryFull);
  EXPECT_EQ(McsWriteVariable("main", "x", 1, 0xFFFFFFFC, nullptr), kMcsErrMemoryFull);
  EXPECT_EQ(McsWriteBytes("main", "l", 0xFFFFFFFF, 4, buffer), kMcsErrWriteOffset);
  // The offset is good here and the count is not: 4 + 0xFFFFFFFF wraps to 3, which would look like
  // an end inside the list.
  EXPECT_EQ(McsWriteBytes("main", "l", 4, 0xFFFFFFFF, buffer), kMcsErrWriteCount);
  // Offset and count add up to exactly 0 in 32 bits, here and in the removal below, so only a
  // check against the bytes left after the offset catches them.
  EXPECT_EQ(McsReadBytes("main", "l", 8, 0xFFFFFFF8, buffer), kMcsErrReadCount);
  EXPECT_EQ(McsRemoveBytes("main", "l", 4, 0xFFFFFFFC), kMcsErrRemoveRange);
  EXPECT_EQ(McsInsertFill("main", "l", 0xFFFFFFFF, 4, 0), kMcsErrInsertOffset);
  EXPECT_EQ(McsInsertFill("main", "l", 0, 0xFFFFFFFC, 0), kMcsErrNoRoomToInsert);
  EXPECT_EQ(McsWriteRecord("main", "r", 78, 0xFFFFFFFF, buffer), kMcsErrSize);
  // The level goes in through the pointer, and -1 is below the first one.
  EXPECT_EQ(McsGetLocalFolderName(&level, name), kMcsErrFolderIndex);
  EXPECT_EQ(McsPopLocalFolder(-1), kMcsErrFolderIndex);
  EXPECT_EQ(McsCheckFolder(-1), kMcsErrFolderIndex);
  // One comparison covers all the calls above, so a failure here does not tell which of them wrote
  // to the image.
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(McsBadInputTest, DamagedHeaderFieldsStayInsideTheImage) {
  // Both fields are written straight into the header, past the functions that would keep them in
  // range.
  McsGetHeader()->currentFolder = 0xDEADBEEF;  // no folder entry: reads as "main"
  McsGetHeader()->localLevel = 200;            // more levels than exist: none usable
  char name[kMcsNameBufferSize];
  int index = 0;
  McsGetCurrentFolder(name, nullptr, &index);
  EXPECT_STREQ(name, "main");
  // A level count past the limit counts as full when pushing, yet gives no level to pop, to name
  // or to declare a variable in.
  EXPECT_EQ(McsPushLocalFolder(), kMcsErrLocalLevelsFull);
  EXPECT_EQ(McsPopLocalFolder(0), kMcsErrFolderIndex);
  EXPECT_EQ(McsDeclareLocalVariable("x"), kMcsErrNoLocalLevel);
  int level = 0;
  EXPECT_EQ(McsGetLocalFolderName(&level, name), kMcsErrFolderIndex);
  char f[kMcsNameBufferSize] = {}, n[kMcsNameBufferSize] = "x";
  // The folder name goes in empty and "x" carries no folder of its own, so the current folder is
  // filled in, which the damaged field turns into "main".
  EXPECT_EQ(McsResolveStoreFolder(f, n), kMcsOk);
  EXPECT_STREQ(f, "main");
}

}}  // namespace
