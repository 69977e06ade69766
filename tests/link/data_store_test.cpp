// The data stores of a handheld's two areas, their records, and the rows of a main-memory image.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "link/data_source.h"
#include "link/store_records.h"
#include "link/variable_rows.h"
#include "storage/mcs_folder.h"
#include "storage/mcs_image.h"
#include "storage/mcs_state.h"
#include "storage/mcs_variable.h"

namespace { inline namespace TLX_UNITY_ID {

// A source that records which of its operations ran, and whether inside its bracket.
class RecordingSource : public HandheldDataSource {
 public:
  // The answer BracketsCalls() gives. While it is false an area is expected to forward its calls
  // without touching the two keep-alive hooks, so bracketLog stays empty.
  bool brackets = false;
  bool throwOnCall = false;
  int depth = 0;  // suspended calls
  // Operation names in the order they ran. A call that throws is listed too, because Call()
  // records the name before it throws.
  std::vector<std::string> calls;
  // Takes "suspend" and "resume" from the two hooks, and "unbracketed call" from Call(). One
  // misplaced call therefore spoils both the length and the alternation that the bracketing test
  // checks.
  std::vector<std::string> bracketLog;

  bool IsReadOnly() override { return false; }
  bool BracketsCalls() override { return brackets; }
  void SuspendKeepAlive() override {
    ++depth;
    bracketLog.push_back("suspend");
  }
  void ResumeKeepAlive() override {
    --depth;
    bracketLog.push_back("resume");
  }

  // This override and the ones after it ignore their arguments and report only their own name
  // through Call(). That is why a test can pass null items and empty contexts.
  bool ListMainMemory(const StoreCallContext&) override { return Call("ListMainMemory"); }
  bool DescribeVariable(const StoreCallContext&, ByteVector*, bool) override { return Call("DescribeVariable"); }
  bool ReadVariable(const StoreCallContext&, ByteVector*) override { return Call("ReadVariable"); }
  bool OfferVariable(const StoreCallContext&, ByteSpan, const std::string&, uint8_t*, bool) override {
    return Call("OfferVariable");
  }
  bool WriteVariable(const StoreCallContext&, ByteSpan, ByteSpan, const std::string&) override {
    return Call("WriteVariable");
  }
  bool RenameEntry(StoreItem*, const std::string&) override { return Call("RenameEntry"); }
  bool MoveVariable(const StoreCallContext&, StoreItem*) override { return Call("MoveVariable"); }
  bool CreateFolder(const StoreCallContext&, const std::string&) override { return Call("CreateFolder"); }
  bool MoveMainMemoryFolder(const StoreCallContext&, StoreItem*) override { return Call("MoveMainMemoryFolder"); }
  bool DeleteFolder(const StoreCallContext&) override { return Call("DeleteFolder"); }
  bool DeleteVariable(const StoreCallContext&) override { return Call("DeleteVariable"); }
  bool ListStorage(const StoreCallContext&) override { return Call("ListStorage"); }
  bool DescribeDocument(const StoreCallContext&, ByteVector*, bool) override { return Call("DescribeDocument"); }
  bool ReadDocument(const StoreCallContext&, ByteVector*) override { return Call("ReadDocument"); }
  bool OfferDocument(const StoreCallContext&, ByteSpan, const std::string&, uint8_t*, bool) override {
    return Call("OfferDocument");
  }
  bool WriteDocument(const StoreCallContext&, ByteSpan, ByteSpan, const std::string&) override {
    return Call("WriteDocument");
  }
  bool RenameDocument(StoreItem*, const std::string&) override { return Call("RenameDocument"); }
  bool MoveDocument(const StoreCallContext&, StoreItem*) override { return Call("MoveDocument"); }
  bool CreateStorageFolder(const StoreCallContext&, const std::string&) override { return Call("CreateStorageFolder"); }
  bool MoveStorageFolder(const StoreCallContext&, StoreItem*) override { return Call("MoveStorageFolder"); }
  bool DeleteStorageFolder(const StoreCallContext&) override { return Call("DeleteStorageFolder"); }
  bool DeleteStorageEntry(const StoreCallContext&) override { return Call("DeleteStorageEntry"); }

 private:
  // Records the name first, then checks the bracket, then throws if asked. With brackets on, depth
  // must be exactly 1: 0 means the call was not suspended, and 2 means a suspend was nested.
  bool Call(const char* name) {
    calls.push_back(name);
    if (brackets && depth != 1) bracketLog.push_back("unbracketed call");
    if (throwOnCall) throw std::runtime_error(name);
    return true;
  }
};

// The eleven forwarded operations of an area, in the forwarding table's order.
void CallAll(DataStore& store) {
  // A default context, an empty byte vector and null items are enough here, since RecordingSource
  // never looks at what it is given.
  StoreCallContext c;
  ByteVector bytes;
  uint8_t status = 0;
  store.List(c);
  store.Describe(c, &bytes, false);
  store.Read(c, &bytes);
  store.Offer(c, bytes, "x", &status, true);
  store.Write(c, bytes, bytes, "x");
  // Move runs before Rename. The expected name lists in the tests follow this order, so changing
  // it here means changing them too.
  store.Move(c, nullptr);
  store.Rename(nullptr, "x");
  store.CreateFolder(c, "x");
  store.MoveFolder(c, nullptr);
  store.DeleteFolder(c);
  store.DeleteEntry(c);
}

class MainMemoryStoreTest : public ::testing::Test {
 protected:
  // A failed format is fatal here, so the test body does not run against a store that was never
  // set up.
  void SetUp() override { ASSERT_EQ(McsFormat(), kMcsOk); }
  void TearDown() override { McsResetStore(); }
  // The framework builds a new fixture for each test, so the call lists begin empty and both flags
  // begin false.
  std::shared_ptr<RecordingSource> source_ = std::make_shared<RecordingSource>();
};

TEST_F(MainMemoryStoreTest, NamesTagsAndColumnTextsOfTheMainMemoryArea) {
  auto store = source_->CreateMainMemoryArea();
  EXPECT_EQ(store->KindTag(), kTagMainMemory);
  // Compares the constant's bytes as they lie in memory, not its numeric value. On a little-endian
  // machine "SCM_" is the number 0x5F4D4353.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&kTagMainMemory), 4), "SCM_");
  EXPECT_TRUE(store->IsValidName("abc"));
  // Refused are fixed folder names, "eNbk", the empty name, a name of 11 characters against the
  // limit of 8, a leading digit and a space.
  for (const char* refused : {"main", "system", "library", "eNbk", "", "toolongname", "1abc", "a b"}) {
    EXPECT_FALSE(store->IsValidName(refused)) << refused;
  }
  // The length of 4 keeps the zero byte inside the name. Built from the literal alone, the string
  // would end at the zero and test just "ab".
  EXPECT_FALSE(store->IsValidName(std::string("ab\0c", 4)));
  // Reserved names and system folders are separate questions: "@APLWORK" is a system folder
  // without being reserved, while "main" is refused as a new name and is still no system folder.
  EXPECT_TRUE(store->IsReservedName("@REV1"));
  EXPECT_FALSE(store->IsReservedName("@APLWORK"));
  EXPECT_TRUE(store->IsSystemFolder("@APLWORK"));
  EXPECT_TRUE(store->IsSystemFolder("system"));
  EXPECT_FALSE(store->IsSystemFolder("main"));
  // The text counts 20 bytes more than the size passed in: 12 shows as 32. The storage area adds
  // no such amount to an empty entry, which shows as "0 bytes".
  EXPECT_EQ(store->SizeText(12), "32 bytes");
  EXPECT_EQ(store->KindText("Program"), "Program");
  EXPECT_EQ(store->AttributeText('L'), "Locked");
  EXPECT_EQ(store->AttributeText('U'), "");
  EXPECT_EQ(store->ChildKind(), 5);
  // The name without its space, cut to the eight characters that MaxNameLength() allows.
  EXPECT_EQ(store->DefaultFolderName(), "NewFolde");
  EXPECT_EQ(store->MaxNameLength(), 8);
}

TEST_F(MainMemoryStoreTest, NamesTagsAndColumnTextsOfTheStorageArea) {
  auto store = source_->CreateStorageArea();
  // DefaultDocumentName() is called through StorageArea, so the base pointer is cast down. The
  // cast is unchecked and relies on CreateStorageArea() returning that type.
  auto* area = static_cast<StorageArea*>(store.get());
  EXPECT_EQ(store->KindTag(), kTagStorage);
  EXPECT_EQ(store->KindText("b"), "eNotebook");
  EXPECT_EQ(store->KindText("D"), "Folder");
  EXPECT_EQ(store->KindText("p"), "Add-in Application");
  // A letter with no text of its own comes back unchanged instead of giving an empty column.
  EXPECT_EQ(store->KindText("Q"), "Q");
  EXPECT_EQ(store->SizeText(0), "0 bytes");
  // FormatSize(1000) alone gives "1 K". The "2 K" here shows that the area rounds the size up
  // before formatting it, while 0 stays 0. For the largest 32-bit size that rounding must happen
  // in a wider type, or the sum would wrap to a small number and show as a few bytes.
  EXPECT_EQ(store->SizeText(1000), "2 K");
  EXPECT_EQ(store->SizeText(0xFFFFFFFF), "OV-");  // rounding up does not wrap
  EXPECT_TRUE(store->IsReservedName("user_bin"));
  EXPECT_FALSE(store->IsReservedName("user"));
  EXPECT_TRUE(store->IsValidName("Notes 1"));
  // Covers the wildcard, the path separator, the dot alone and doubled, a control character (the
  // tab between "tab" and "here") and the delete character 0x7F.
  for (const char* refused : {"a*b", "a\\b", "a.b", "..", "tab\there", "del\x7F"}) {
    EXPECT_FALSE(store->IsValidName(refused)) << refused;
  }
  EXPECT_EQ(store->PrimaryExtension(), ".NBK");
  EXPECT_EQ(store->SecondaryExtension(), ".ENB");
  EXPECT_EQ(area->DefaultDocumentName(), "main.NBK");
  EXPECT_EQ(store->DefaultFolderName(), "New Folder");
  EXPECT_EQ(store->MaxNameLength(), 20);
}

TEST(FormatSizeTest, BytesThousandsMillionsAndOverflow) {
  // The unit is chosen from the exact size and only then is the quotient rounded up. So 1001
  // becomes "2 K", and 999999 stays in thousands as "1000 K" instead of turning into "1 M". From
  // 1000000000 on there is no unit left and the text is "OV-".
  const std::pair<uint64_t, const char*> cases[] = {
      {0, "0 bytes"}, {999, "999 bytes"}, {1000, "1 K"}, {1001, "2 K"}, {999999, "1000 K"},
      {1000000, "1 M"}, {1000001, "2 M"}, {999999999, "1000 M"}, {1000000000, "OV-"},
  };
  for (const auto& [n, text] : cases) EXPECT_EQ(FormatSize(n), text) << n;
}

TEST_F(MainMemoryStoreTest, EachAreaOperationReachesItsSourceOperation) {
  // The temporary area lives until the end of this statement, so it outlasts all the calls made
  // inside CallAll.
  CallAll(*source_->CreateMainMemoryArea());
  EXPECT_EQ(source_->calls, (std::vector<std::string>{"ListMainMemory", "DescribeVariable", "ReadVariable",
                                                       "OfferVariable", "WriteVariable", "MoveVariable", "RenameEntry",
                                                       "CreateFolder", "MoveMainMemoryFolder", "DeleteFolder",
                                                       "DeleteVariable"}));
  // Without clearing, the storage names would be appended to the main-memory ones and the second
  // comparison would fail.
  source_->calls.clear();
  CallAll(*source_->CreateStorageArea());
  EXPECT_EQ(source_->calls, (std::vector<std::string>{"ListStorage", "DescribeDocument", "ReadDocument",
                                                       "OfferDocument", "WriteDocument", "MoveDocument",
                                                       "RenameDocument", "CreateStorageFolder", "MoveStorageFolder",
                                                       "DeleteStorageFolder", "DeleteStorageEntry"}));
  EXPECT_TRUE(source_->bracketLog.empty());  // a plain source is not bracketed
}

TEST_F(MainMemoryStoreTest, ABracketingSourceIsResumedAfterEveryCallEvenWhenItThrows) {
  // Set before the area is created, so the test holds whether the area asks the source once or at
  // each call.
  source_->brackets = true;
  auto store = source_->CreateStorageArea();
  CallAll(*store);
  // Eleven operations with one suspend and one resume each make 22 entries. An "unbracketed call"
  // entry would raise the count.
  EXPECT_EQ(source_->bracketLog.size(), 22u);
  EXPECT_EQ(source_->depth, 0);
  for (size_t i = 0; i < source_->bracketLog.size(); ++i) {
    // Even positions must be suspends and odd ones resumes, which rules out nested brackets as
    // well as one bracket spanning several operations.
    EXPECT_EQ(source_->bracketLog[i], i % 2 ? "resume" : "suspend") << i;
  }
  source_->throwOnCall = true;
  source_->bracketLog.clear();
  // The exception must reach the caller, and the resume must happen while it passes through.
  // Otherwise the source would stay suspended after one failed operation.
  EXPECT_THROW(store->List({}), std::runtime_error);
  EXPECT_EQ(source_->bracketLog, (std::vector<std::string>{"suspend", "resume"}));
  EXPECT_EQ(source_->depth, 0);
}

TEST(StoreRecordsTest, AVariableDescriptionHasEveryByteInPlaceAndReadsBack) {
  // The size has four different bytes, so a swapped byte order cannot go unnoticed.
  VariableDescription d{"main", "abc", 0x01020304, 12, true};
  const ByteVector bytes = d.ToBytes();
  ASSERT_EQ(bytes.size(), 49u);
  // Unused bytes are 0xFF, not zero. "main" fills bytes 0 to 3 and the rest of its 16-byte field
  // stays 0xFF, as do the last ten bytes of the record, 39 to 48.
  ByteVector expected(49, 0xFF);
  std::copy_n("main", 4, expected.begin());
  std::copy_n("abc", 3, expected.begin() + 16);
  // The size is stored with its most significant byte first, whatever the byte order of the
  // machine.
  expected[32] = 1, expected[33] = 2, expected[34] = 3, expected[35] = 4;
  expected[36] = 12, expected[37] = 'L', expected[38] = 'Q';
  EXPECT_EQ(bytes, expected);
  auto back = VariableDescription::FromBytes(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->folder, "main");
  EXPECT_EQ(back->name, "abc");
  EXPECT_EQ(back->size, 0x01020304u);
  EXPECT_EQ(back->type, 12);
  EXPECT_TRUE(back->locked);
  d.locked = false;
  // With 16 characters the field has no 0xFF left to mark its end, so the reader has to stop at
  // the field's width and not run on into the next name.
  d.folder = std::string(20, 'f');  // a name field keeps 16 bytes
  EXPECT_EQ(d.ToBytes()[37], 'U');
  EXPECT_EQ(VariableDescription::FromBytes(d.ToBytes())->folder, std::string(16, 'f'));
}

TEST(StoreRecordsTest, AStorageHeaderReadsBackAndItsReaderStaysInsideTheBytes) {
  StorageEntryHeader h{1234, 'D', true, false, "docs\\a.NBK"};
  const ByteVector bytes = h.ToBytes();
  ASSERT_EQ(bytes.size(), 8 + h.name.size());
  // Four size bytes come first, most significant first (1234 is 0x04D2). Then follow the kind
  // letter, 'R' for read-only, 'N' for an entry that is no file, and the length of the name that
  // comes after.
  EXPECT_EQ(ByteVector(bytes.begin(), bytes.begin() + 8),
            (ByteVector{0, 0, 0x04, 0xD2, 'D', 'R', 'N', static_cast<uint8_t>(h.name.size())}));
  auto back = StorageEntryHeader::FromBytes(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->size, 1234u);
  EXPECT_EQ(back->kind, 'D');
  EXPECT_TRUE(back->readOnly);
  EXPECT_FALSE(back->isFile);
  EXPECT_EQ(back->name, h.name);
}

TEST(StoreRecordsTest, ShortOrOverrunningRecordsAreRefused) {
  const ByteVector description = VariableDescription{"main", "x", 4, 1, false}.ToBytes();
  // The size must be exactly 49 bytes: 48 is refused here and 50 below.
  EXPECT_FALSE(VariableDescription::FromBytes(ByteSpan(description).first(48)));
  ByteVector longer = description;
  longer.push_back(0);
  EXPECT_FALSE(VariableDescription::FromBytes(longer));
  EXPECT_FALSE(VariableDescription::FromBytes({}));

  // The record has 11 bytes: 8 fixed ones and 3 of name. Cut to 7 it lacks even the length byte,
  // so the reader must check the size before it reads that byte.
  ByteVector header = StorageEntryHeader{4, 'b', false, true, "abc"}.ToBytes();
  EXPECT_FALSE(StorageEntryHeader::FromBytes(ByteSpan(header).first(10)));  // name cut short
  EXPECT_FALSE(StorageEntryHeader::FromBytes(ByteSpan(header).first(7)));
  // Claims 255 name bytes where only 3 follow. Believing the length would read past the end of the
  // span.
  header[7] = 0xFF;
  EXPECT_FALSE(StorageEntryHeader::FromBytes(header));
  // A length of 0 leaves three bytes over, and the header is still accepted. Unlike a variable
  // description, it may be followed by further bytes.
  header[7] = 0;
  ASSERT_TRUE(StorageEntryHeader::FromBytes(header));
  EXPECT_EQ(StorageEntryHeader::FromBytes(header)->name, "");
}

// An item that collects the rows handed to it.
class RowCollector : public StoreItem {
 public:
  std::vector<EntryRecord> rows;
  // Called after the row is stored, so a handler finds the current row in rows.back(). Tests use
  // it to start a second listing in the middle of a walk.
  std::function<void()> onRow;
  // The path and kind answers are fixed fillers. Rows reach this item through FindOrCreateChild,
  // where they are kept instead of becoming child items.
  std::string GetPath() override { return {}; }
  std::string GetStoredName() override { return {}; }
  std::string GetParentPath() override { return {}; }
  std::string GetListingPath() override { return "*"; }
  int GetKind() override { return 9; }
  void FindOrCreateChild(const EntryRecord& entry) override {
    rows.push_back(entry);
    if (onRow) onRow();
  }
};

TEST_F(MainMemoryStoreTest, FolderRowsComeInFolderTableOrderWithTheirLocks) {
  // Created after formatting, yet "@APLWORK" must still come last, so rows do not follow the order
  // of creation. They are not sorted by name either, since "system" comes before "main".
  ASSERT_EQ(McsCreateFolder("zeta"), kMcsOk);
  ASSERT_EQ(McsLockFolder("zeta"), kMcsOk);
  RowCollector item;
  ASSERT_EQ(ExchangeListFolderRows(item), 0);
  std::vector<std::string> names;
  for (const EntryRecord& row : item.rows) {
    names.push_back(row.name);
    EXPECT_EQ(row.typeText, "Folder");
  }
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.front(), "system");
  EXPECT_EQ(names.back(), "@APLWORK");
  auto zeta = std::find(names.begin(), names.end(), "zeta");
  // Fatal, because the next line turns this iterator into an index and would read past the rows if
  // the name were absent. The index fits both lists, as names gets one entry per row.
  ASSERT_NE(zeta, names.end());
  EXPECT_EQ(item.rows[zeta - names.begin()].attributes, 'L');
  EXPECT_EQ(item.rows[std::find(names.begin(), names.end(), "main") - names.begin()].attributes, 'U');
}

TEST_F(MainMemoryStoreTest, AWalkStartedFromARowHandlerListsNothing) {
  RowCollector outer;
  RowCollector inner;
  // The value -1 means not tried yet. It also limits the handler to one nested walk, started at
  // the first row.
  int nested = -1;
  outer.onRow = [&] {
    if (nested == -1) nested = ExchangeListFolderRows(inner);
  };
  ASSERT_EQ(ExchangeListFolderRows(outer), 0);
  // A nested walk is turned away with 1 and hands over no rows. The outer one still finishes with
  // 0, so its place in the folder table was not disturbed.
  EXPECT_EQ(nested, 1);
  EXPECT_TRUE(inner.rows.empty());
  EXPECT_EQ(ExchangeListFolderRows(inner), 0);  // the cursor was cleared
}

TEST_F(MainMemoryStoreTest, VariableRowsOfAFolderAndOfTheFolderUnderTheCursor) {
  const uint8_t data[12] = {};
  // "b" is written first but "a" is expected in the first row, so rows do not follow the order of
  // writing.
  ASSERT_EQ(McsWriteVariable("main", "b", 7, 12, data), kMcsOk);
  ASSERT_EQ(McsWriteVariable("main", "a", 71, 12, data), kMcsOk);
  ASSERT_EQ(McsLockVariable("main", "a"), kMcsOk);
  RowCollector item;
  // The result 2 means that no folder was found to list, either because the name is unknown or
  // because the empty name has no walk to refer to.
  EXPECT_EQ(ExchangeListVariableRows("nofolder", item), 2);
  EXPECT_EQ(ExchangeListVariableRows("", item), 2);  // no walk under way
  ASSERT_EQ(ExchangeListVariableRows("main", item), 0);
  ASSERT_EQ(item.rows.size(), 2u);
  EXPECT_EQ(item.rows[0].name, "a");
  EXPECT_EQ(item.rows[0].typeText, "Program");
  EXPECT_EQ(item.rows[0].attributes, 'L');
  EXPECT_EQ(item.rows[0].size, 12);
  // Type 7 has no text of its own, so it shows as "Unknown", and the variable is still listed.
  EXPECT_EQ(item.rows[1].typeText, "Unknown");
  EXPECT_EQ(item.rows[1].attributes, 'U');

  // Inside a folder walk the empty name lists the folder being walked.
  RowCollector folders;
  RowCollector inMain;
  // The row was stored just before this runs, so the last name is that of the folder under the
  // cursor. A variable listing is allowed here, although a second folder walk is not.
  folders.onRow = [&] {
    if (folders.rows.back().name == "main") ExchangeListVariableRows("", inMain);
  };
  ExchangeListFolderRows(folders);
  EXPECT_EQ(inMain.rows.size(), 2u);
}

TEST(VariableTypeNameTest, EveryListedTypeAndTheRest) {
  // The last case shows that just the low byte of the type counts: 0x147 has the low byte 0x47,
  // which is 71, "Program".
  const std::pair<int, const char*> cases[] = {
      {0, "Folder"},     {1, "Expression"}, {2, "Expression"}, {6, "Expression"}, {18, "Expression"},
      {3, "Integer"},    {4, "Float"},      {5, "String"},     {9, "File"},       {10, "List"},
      {11, "Vector"},    {12, "Matrix"},    {71, "Program"},   {72, "Function"},  {77, "Picture"},
      {78, "Mem"},       {79, "Exe"},       {80, "GMem"},      {81, "G3D"},       {83, "Container"},
      {84, "Geometry"},  {85, "Registry"},  {7, "Unknown"},    {255, "Unknown"},  {0x147, "Program"},
  };
  for (const auto& [type, text] : cases) EXPECT_STREQ(ExchangeVariableTypeName(type), text) << type;
}

}}  // namespace
