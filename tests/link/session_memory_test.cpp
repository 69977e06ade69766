// A connected handheld's memories over the link, against the simulated handheld.
#include <gtest/gtest.h>

#include "cas/core/stored_expr.h"
#include "link/store_records.h"
#include "session_fixture.h"
#include "storage/image_builders.h"
#include "storage/mcs_folder.h"
#include "storage/mcs_state.h"
#include "storage/stored_expr_hook.h"
#include "store_item_double.h"

namespace session_test {
namespace { inline namespace TLX_UNITY_ID {

// Records progress calls.
struct ProgressDialog : LinkOperationDialog {
  bool PumpPendingMessages() override { return true; }
  void ProgressStep() override { ++steps; }
  void ProgressSetRange(int low, int high) override { range = {low, high}; }
  void ProgressSetStep(int step) override { stepSize = step; }
  // Starts at a range no transfer sets, so a test that expects (0, 3) fails if ProgressSetRange
  // was not called.
  std::pair<int, int> range{-1, -1};
  int stepSize = 0;
  int steps = 0;
};

// SetUp connects a handheld with default assumptions. A test that needs other assumptions calls
// Restart again, which throws that handheld away and fills and connects a new one. The tests then
// compare what the session reports with what the handheld's own image holds.
class MemoryOpsTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    // Installed before Restart so the converter is in place while the memory is filled and for the
    // whole session; TearDown takes it out after the base class has finished.
    CasInstallStoredExprConverter();
    Restart({});
  }
  // A fresh handheld with these assumptions, its memory filled, connected.
  void Restart(SimHandheldAssumptions assumptions) {
    // The session goes before the handheld it is connected to, so it does not outlive its partner.
    session_.reset();
    sim_.reset();
    Connected(std::move(assumptions));
    VirtualImage& image = sim_->OwnMemory().Image();
    // The Mcs calls work on the selected image, so the selection points them at the handheld's
    // memory. The lock is declared first and therefore released last: the selection is undone
    // while the lock is still held.
    McsStoreLock lock;
    McsImageSelection selection(image.Memory());
    image_test::FillEveryType("main");
    // "work" stays empty and serves as the target for copies. A failed ASSERT here leaves Restart
    // but not the test that called it.
    ASSERT_EQ(McsCreateFolder("work"), kMcsOk);
    // This lock is what the listing test expects to see as the flag L on "num".
    ASSERT_EQ(McsLockVariable("main", "num"), kMcsOk);
    // 1300 bytes are long enough to need three data packets, which the progress, cancel and
    // keep-alive tests rely on.
    ASSERT_EQ(McsWriteVariable("main", "big", 4, 1300, image_test::Ramp(1300).data()), kMcsOk);
  }
  void TearDown() override {
    SessionTest::TearDown();
    McsSetStoredExprConverter(nullptr);
  }
  // The bytes of a variable of the handheld's image (host order).
  image_test::Blob HandheldVariable(const char* folder, const char* name, uint8_t* type = nullptr) {
    // The found pointer leads into the image, so the bytes are copied out while lock and selection
    // are still held. A variable that is not found gives an empty blob, the same as one of size
    // zero; type is passed straight to the lookup and may be null.
    McsStoreLock lock;
    McsImageSelection selection(sim_->OwnMemory().Image().Memory());
    uint8_t* data = nullptr;
    uint32_t size = 0;
    if (McsFindVariable(folder, name, type, nullptr, &data, &size) != kMcsOk) return {};
    return image_test::Blob(data, data + size);
  }
  // The payload of the first command packet among the computer's packets.
  static std::vector<uint8_t> FirstCommandPayload(const std::vector<Bytes>& packets) {
    // Empty and non-command packets are skipped. The search ends at the first command packet even
    // if it does not parse, and the payload is then empty.
    for (const Bytes& wire : packets) {
      if (wire.empty() || wire[0] != kLinkCommandPacket) continue;
      LinkFramedPacket packet = LinkFramedPacket::CommandReceiver();
      std::vector<uint8_t> payload;
      if (packet.ParseWire(wire)) packet.CopyData(&payload);
      return payload;
    }
    return {};
  }
  std::vector<uint16_t> CommandsSince(size_t from) {
    // The handheld may still be working on the last packets when a session call returns, so its
    // record is read after it has gone idle. The start is capped at the number recorded: from 5
    // with 8 commands gives the last three, from 9 gives none instead of an iterator past the end.
    sim_->WaitIdle(5000);
    auto commands = sim_->Snapshot().commands;
    return std::vector<uint16_t>(commands.begin() + std::ptrdiff_t(std::min(from, commands.size())), commands.end());
  }
};

TEST_F(MemoryOpsTest, ListingsGiveFoldersThenTheWorkFolderAndVariablesWithTheirLocks) {
  StoreItemDouble root(ExchangeItemKind::AreaRoot, "");
  ASSERT_TRUE(session_->ListMainMemory({nullptr, &root}));
  // Checked with ASSERT because front() and back() below are undefined on an empty vector.
  ASSERT_FALSE(root.rows.empty());
  EXPECT_EQ(root.rows.front().name, "system");
  EXPECT_EQ(root.rows.back().name, "@APLWORK");
  EXPECT_EQ(std::count_if(root.rows.begin(), root.rows.end(), [](auto& r) { return r.name == "work"; }), 1);
  StoreItemDouble main = FolderItem("main");
  ASSERT_TRUE(session_->ListMainMemory({nullptr, &main}));
  const auto rows = main.Rows();
  // A row reads as name, size, type and flag. "num" carries L from the lock set in Restart, while
  // "prog" was left unlocked and shows U.
  EXPECT_NE(std::find(rows.begin(), rows.end(), "num 12 Expression L"), rows.end());
  EXPECT_NE(std::find(rows.begin(), rows.end(), "prog 16 Program U"), rows.end());
  StoreItemDouble work = FolderItem("work");
  ASSERT_TRUE(session_->ListMainMemory({nullptr, &work}));
  EXPECT_TRUE(work.rows.empty());
  EXPECT_TRUE(session_->IsConnected());
}

TEST_F(MemoryOpsTest, EveryTypeArrivesInHostOrderAndGoesBackByteForByte) {
  StoreItemDouble main = FolderItem("main");
  ASSERT_TRUE(session_->ListMainMemory({nullptr, &main}));
  StoreItemDouble work = FolderItem("work");
  for (const EntryRecord& row : main.rows) {
    // "summary" is never transferred; "odd" has a type no handheld has, which cannot be put
    // into the handheld's byte order.
    if (row.name == "summary" || row.name == "odd") continue;
    StoreItemDouble item = Variable("main", row.name);
    ByteVector description, data;
    ASSERT_TRUE(session_->DescribeVariable({nullptr, &item}, &description, true)) << row.name;
    ASSERT_TRUE(session_->ReadVariable({nullptr, &item}, &data)) << row.name;
    uint8_t type = 0;
    EXPECT_EQ(data, HandheldVariable("main", row.name.c_str(), &type)) << row.name;
    // The description read from "main" is handed back unchanged with "work" as the target, so the
    // write itself has to redirect it to the other folder.
    ASSERT_TRUE(session_->WriteVariable({nullptr, &work}, description, data, row.name)) << row.name;
    // The copy is looked up in the image directly, so the handheld must have finished storing it
    // first.
    sim_->WaitIdle(5000);
    uint8_t copiedType = 0;
    EXPECT_EQ(HandheldVariable("work", row.name.c_str(), &copiedType), data) << row.name;
    EXPECT_EQ(copiedType, type) << row.name;
  }
  EXPECT_TRUE(session_->IsConnected());
}

TEST_F(MemoryOpsTest, AnOfferUnderAnotherFolderRewritesTheFolderField) {
  const ByteVector description = VariableDescription{"main", "num", 12, 1, false}.ToBytes();
  StoreItemDouble work = FolderItem("work");
  StoreItemDouble main = FolderItem("main");
  // A value the checks do not expect, so the 0 below must have been written by the call.
  uint8_t status = 0xEE;
  // Drops what connecting wrote, so that the first command packet found below is the one of this
  // offer.
  device_->TakeWrittenBytes();
  ASSERT_TRUE(session_->OfferVariable({nullptr, &work}, description, "num", &status, true));
  EXPECT_EQ(status, 0);
  ByteVector expected = description;
  // The folder field is the first 16 bytes, filled up with 0xFF: "work" followed by twelve 0xFF.
  // The description said "main", and everything after the field must go out as it was.
  std::fill(expected.begin(), expected.begin() + 16, 0xFF);
  std::copy_n("work", 4, expected.begin());
  EXPECT_EQ(FirstCommandPayload(Written()), expected);
  // Check only: the status word 0xFFFF follows a good status; an existing variable reports 1.
  const ByteVector existing = VariableDescription{"main", "int", 8, 3, false}.ToBytes();
  ASSERT_TRUE(session_->OfferVariable({nullptr, &main}, existing, "int", &status, true));
  EXPECT_EQ(status, 1);
  sim_->WaitIdle(5000);
  EXPECT_EQ(sim_->Snapshot().statusWords.back(), 0xFFFF);
  EXPECT_TRUE(session_->IsConnected());
}

TEST_F(MemoryOpsTest, RenamesMovesAndDeletesSendNothing) {
  StoreItemDouble item = Variable("main", "num");
  StoreItemDouble folder = FolderItem("main");
  // Empties the record of written bytes, so the last check covers just the seven refused calls and
  // not the connection before them.
  device_->TakeWrittenBytes();
  EXPECT_FALSE(session_->DeleteVariable({nullptr, &item}));
  EXPECT_FALSE(session_->RenameEntry(&item, "x"));
  EXPECT_FALSE(session_->MoveVariable({nullptr, &item}, &folder));
  EXPECT_FALSE(session_->DeleteFolder({nullptr, &folder}));
  EXPECT_FALSE(session_->MoveMainMemoryFolder({nullptr, &folder}, &folder));
  EXPECT_FALSE(session_->DeleteStorageEntry({nullptr, &item}));
  EXPECT_FALSE(session_->RenameDocument(&item, "x"));
  EXPECT_TRUE(device_->TakeWrittenBytes().empty());
}

TEST_F(MemoryOpsTest, AReadShowsItsProgressPerDataPacket) {
  StoreItemDouble item = Variable("main", "big");
  ProgressDialog dialog;
  ByteVector data;
  ASSERT_TRUE(session_->ReadVariable({&dialog, &item}, &data));
  // The 1300 bytes of "big" come in three data packets, so the range is 0 to 3 with a step size of
  // 1 and ProgressStep is called three times.
  EXPECT_EQ(dialog.range, std::make_pair(0, 3));
  EXPECT_EQ(dialog.stepSize, 1);
  EXPECT_EQ(dialog.steps, 3);
  EXPECT_EQ(data, image_test::Ramp(1300));
}

TEST_F(MemoryOpsTest, FoldersAreCreatedAndAMissingVariableFails) {
  StoreItemDouble root(ExchangeItemKind::AreaRoot, "");
  ASSERT_TRUE(session_->CreateFolder({nullptr, &root}, "made"));
  sim_->WaitIdle(5000);
  {
    // The inner scope gives up the lock and the selection before the session talks to the handheld
    // again.
    McsStoreLock lock;
    McsImageSelection selection(sim_->OwnMemory().Image().Memory());
    EXPECT_EQ(McsFindFolder("made"), kMcsOk);
  }
  StoreItemDouble missing = Variable("main", "nothere");
  ByteVector data;
  // Read twice in a row: a failed read must leave the link in a state where the next request gets
  // its own answer, which the good read of "num" then confirms.
  EXPECT_FALSE(session_->ReadVariable({nullptr, &missing}, &data));
  EXPECT_TRUE(session_->IsConnected());
  ASSERT_TRUE(session_->ReadVariable({nullptr, &missing}, &data) == false);
  StoreItemDouble num = Variable("main", "num");
  EXPECT_TRUE(session_->ReadVariable({nullptr, &num}, &data));  // the session goes on
}

TEST_F(MemoryOpsTest, StorageEntriesGoAndComeAndListByTheirShortNames) {
  StoreItemDouble root(ExchangeItemKind::AreaRoot, "");
  ASSERT_TRUE(session_->CreateStorageFolder({nullptr, &root}, "doc.NBK"));
  StoreItemDouble doc(ExchangeItemKind::HandheldFolder, "doc.NBK", "doc.NBK");
  const ByteVector header = StorageEntryHeader{700, 'b', false, true, "data"}.ToBytes();
  // Marks the end of the commands so far, so CommandsSince returns just those of this write.
  const size_t before = sim_->Snapshot().commands.size();
  device_->TakeWrittenBytes();
  ASSERT_TRUE(session_->WriteDocument({nullptr, &doc}, header, image_test::Ramp(700), "data"));
  // The header carries the path and its length.
  const std::vector<uint8_t> payload = FirstCommandPayload(Written());
  ASSERT_GE(payload.size(), 8u);
  // The header was built with the bare name "data"; the write puts the folder in front. The length
  // is 7 for "doc.NBK", 1 for the backslash and 4 for "data", 12 in all.
  EXPECT_EQ(payload[7], 12);
  EXPECT_EQ(std::string(payload.begin() + 8, payload.end()), "doc.NBK\\data");
  // The header command 0x0C comes first and the other two belong to the transfer; the empty
  // document below gets by with 0x0C alone.
  EXPECT_EQ(CommandsSince(before), (std::vector<uint16_t>{0x0C, 0x00, 0x01}));

  ASSERT_TRUE(session_->ListStorage({nullptr, &root}));
  EXPECT_NE(std::find(root.Rows().begin(), root.Rows().end(), std::string("doc.NBK 0 D ") + '\0'), root.Rows().end());
  ASSERT_TRUE(session_->ListStorage({nullptr, &doc}));
  // The last character of a row is the flag, here a zero byte. It is added as a character because
  // a literal converted to std::string would end before it.
  EXPECT_EQ(doc.Rows(), std::vector<std::string>{std::string("data 700 b ") + '\0'});

  StoreItemDouble member(ExchangeItemKind::HandheldEntry, "", "data", "doc.NBK");
  ByteVector read;
  ASSERT_TRUE(session_->ReadDocument({nullptr, &member}, &read));
  EXPECT_EQ(read, image_test::Ramp(700));

  // An empty document: its header and status, no transfer.
  const size_t mark = sim_->Snapshot().commands.size();
  const ByteVector empty = StorageEntryHeader{0, 'b', false, true, "e"}.ToBytes();
  ASSERT_TRUE(session_->WriteDocument({nullptr, &doc}, empty, {}, "e"));
  EXPECT_EQ(CommandsSince(mark), std::vector<uint16_t>{0x0C});
  // Starts at 99 so that the size of 0 must have come from the entry itself.
  uint32_t size = 99;
  uint8_t type = 0, attributes = 0;
  McsStoreLock lock;
  EXPECT_EQ(sim_->OwnMemory().Image().GetMemberInfo("doc.NBK\\e", &size, &type, &attributes), 0);
  EXPECT_EQ(size, 0u);
}

TEST_F(MemoryOpsTest, ListingBytesAreBoundedByWhatCame) {
  // A record takes 32 bytes, so 70 bytes are two records and 6 left over, which must not become a
  // third row.
  image_test::Blob records(70, 0xFF);  // two whole records and a tail
  std::copy_n("abc", 3, records.begin());
  // Bytes 16 to 19 hold the size with the high byte first, giving 12; byte 20 is the type, 1 for
  // Expression, and byte 21 the flag. The second record gets a name alone, so its size of
  // 0xFFFFFFFF shows as -1, its type as Unknown and its flag as 0xFF.
  records[16] = records[17] = records[18] = 0, records[19] = 12, records[20] = 1, records[21] = 'L';
  std::copy_n("def", 3, records.begin() + 32);
  SimHandheldAssumptions a;
  a.listingBytes = records;
  Restart(a);
  StoreItemDouble root(ExchangeItemKind::AreaRoot, "");
  ASSERT_TRUE(session_->ListMainMemory({nullptr, &root}));
  // The folder @APLWORK is listed although the records do not contain it: the session adds that
  // row itself.
  EXPECT_EQ(root.Rows(), (std::vector<std::string>{"abc 12 Expression L", "def -1 Unknown \xFF",
                                                   std::string("@APLWORK 0 Folder ") + '\0'}));

  // A storage record whose name runs past the data fails the listing with abort 1.
  a.listingBytes = image_test::Blob{9, 'a', 'b'};
  // Restart takes the assumptions by value, so changing them here has no effect until a new
  // handheld is built.
  Restart(a);
  StoreItemDouble storage(ExchangeItemKind::AreaRoot, "");
  EXPECT_FALSE(session_->ListStorage({nullptr, &storage}));
  EXPECT_TRUE(storage.rows.empty());
  // The abort may still be on its way when the session returns.
  EXPECT_TRUE(WaitUntil([&] { return !sim_->Snapshot().aborts.empty(); }));
  sim_->WaitIdle(5000);
  EXPECT_EQ(sim_->Snapshot().aborts, std::vector<uint16_t>{kLinkAbortOperation});
  EXPECT_TRUE(session_->IsConnected());
}

TEST_F(MemoryOpsTest, ADescriptionOfAnotherNameIsRefused) {
  SimHandheldAssumptions a;
  // The handheld answers the request for "num" with a description naming "other". The session must
  // turn it down, leave the caller's description empty and stay connected.
  a.describedName = "other";
  Restart(a);
  StoreItemDouble item = Variable("main", "num");
  ByteVector description;
  EXPECT_FALSE(session_->DescribeVariable({nullptr, &item}, &description, false));
  EXPECT_TRUE(description.empty());
  sim_->WaitIdle(5000);
  EXPECT_EQ(sim_->Snapshot().statusWords.back(), 0xFFFF);
  EXPECT_TRUE(session_->IsConnected());
}

TEST_F(MemoryOpsTest, ARefusedFolderNameEndsTheSession) {
  SimHandheldAssumptions a;
  a.refuseFolderNames = true;
  Restart(a);
  StoreItemDouble root(ExchangeItemKind::AreaRoot, "");
  EXPECT_FALSE(session_->CreateFolder({nullptr, &root}, "bad"));
  // Unlike a bad listing, which ends one operation, a refused folder name shows this message and
  // closes the whole session, so the abort recorded below is the session one.
  EXPECT_EQ(prompt_.shown, std::vector<std::string>{"Error: Invalid folder name or folder limit reached"});
  EXPECT_FALSE(session_->IsConnected());
  // The abort may still be on its way when the session returns.
  EXPECT_TRUE(WaitUntil([&] { return !sim_->Snapshot().aborts.empty(); }));
  sim_->WaitIdle(5000);
  EXPECT_EQ(sim_->Snapshot().aborts, std::vector<uint16_t>{kLinkAbortSessionQuiet});
}

// Presses Cancel at the first message pump of a transfer.
struct CancellingDialog : ProgressDialog {
  bool PumpPendingMessages() override {
    // The request travels through this global flag, not through the return value, which stays true
    // as in the base dialog.
    OperationCancelRequested = 1;
    return true;
  }
};

TEST_F(MemoryOpsTest, CancelDuringASlowReadAbandonsItAndKeepsTheSession) {
  SimHandheldAssumptions a;
  // Pauses between data packets, so the transfer is still under way when the cancel is noticed.
  a.dataPacketPauseMs = 30;
  Restart(a);
  const image_test::Blob before = HandheldVariable("main", "big");
  StoreItemDouble item = Variable("main", "big");
  CancellingDialog dialog;
  ByteVector data;
  EXPECT_FALSE(session_->ReadVariable({&dialog, &item}, &data));
  // Packets that arrived before the cancel are not handed out as a partial result.
  EXPECT_TRUE(data.empty());
  // The flag is global and would otherwise still be set for the read of "num" below and for later
  // tests.
  OperationCancelRequested = 0;
  EXPECT_TRUE(WaitUntil([&] { return !sim_->Snapshot().aborts.empty(); }));
  sim_->WaitIdle(5000);
  const auto aborts = sim_->Snapshot().aborts;
  // Looks for the abort anywhere in the list, since others may be recorded beside it.
  EXPECT_NE(std::find(aborts.begin(), aborts.end(), kLinkAbortOperation), aborts.end());
  EXPECT_EQ(HandheldVariable("main", "big"), before);
  EXPECT_TRUE(session_->IsConnected());
  StoreItemDouble num = Variable("main", "num");
  EXPECT_TRUE(session_->ReadVariable({nullptr, &num}, &data));
}

}}  // namespace
}  // namespace session_test

namespace session_test {
namespace { inline namespace TLX_UNITY_ID {

TEST_F(MemoryOpsTest, AddInsInstallIntoUserBinAndTheNameFileReadsBack) {
  {
    McsStoreLock lock;
    // The applications folder is put straight into the image, as the writes below expect it to be
    // there.
    sim_->OwnMemory().Image().CreateDocument(SimImageMemory::kApplicationsFolder);
  }
  sim_->OwnMemory().SetBuiltInApplications({"Main"});
  StoreItemDouble userBin(ExchangeItemKind::HandheldFolder, "user_bin", "user_bin");
  image_test::Blob game = image_test::Ramp(900);
  const uint8_t signature[] = {'T', 'B', 'A', 0x01};
  // These four bytes at the start are what sets the accepted file apart: the refused one has the
  // same size and type but is a plain ramp.
  std::copy(std::begin(signature), std::end(signature), game.begin());
  const ByteVector header = StorageEntryHeader{900, 'p', false, true, "user_bin\\game.tba"}.ToBytes();
  ASSERT_TRUE(session_->WriteDocument({nullptr, &userBin}, header, game, "game.tba"));
  // Data the handheld does not run are refused when their transfer ends: the write fails,
  // nothing of them is kept, and the session goes on.
  const ByteVector noiseHeader = StorageEntryHeader{900, 'p', false, true, "user_bin\\noise.tba"}.ToBytes();
  EXPECT_FALSE(session_->WriteDocument({nullptr, &userBin}, noiseHeader, image_test::Ramp(900), "noise.tba"));
  sim_->WaitIdle(5000);
  // The installed application follows the built-in one, and the refused file has left no entry.
  EXPECT_EQ(sim_->OwnMemory().ApplicationMenu(), (std::vector<std::string>{"Main", "game.tba"}));
  ASSERT_TRUE(session_->ListStorage({nullptr, &userBin}));
  EXPECT_EQ(userBin.Rows(), std::vector<std::string>{std::string("game.tba 900 p ") + '\0'});
  StoreItemDouble installed(ExchangeItemKind::HandheldAddinApplication, "user_bin\\game.tba", "game.tba");
  ByteVector read;
  ASSERT_TRUE(session_->ReadDocument({nullptr, &installed}, &read));
  EXPECT_EQ(read, game);
}

TEST(SimulatedHandheldsTest, TwoHandheldsConnectAndTellTheirNames) {
  // This test has no fixture, so it resets the link's globals itself, before and after.
  LinkResetGlobals();
  LinkTimeouts t = LinkTimeouts{}.Scaled(10);
  t.portOpenPause = 1;
  // Far longer than the test runs, so no keep-alive falls into the exchanges.
  t.keepAlive = 100000;
  LinkCurrentTimeouts() = t;
  auto simulated = MakeSimulatedHandhelds(2);
  ASSERT_EQ(simulated->backend.Enumerate(), (std::vector<std::string>{"sim:1", "sim:2"}));
  for (int k = 1; k <= 2; ++k) {
    const std::string path = "sim:" + std::to_string(k);
    std::string error;
    // Each session lives for one turn of the loop and is disconnected before the next handheld is
    // opened.
    LinkSession session(simulated->backend.Open(path, &error), &simulated->backend, path);
    ASSERT_TRUE(session.Start()) << path << " " << error;
    StoreItemDouble name(ExchangeItemKind::HandheldEntry, "resources\\tbname", "tbname", "resources");
    ByteVector bytes;
    ASSERT_TRUE(session.ReadDocument({nullptr, &name}, &bytes));
    const std::string expected = "Simulated " + std::to_string(k);
    // The name comes with its closing zero byte: "Simulated 1" has 11 characters and arrives as 12
    // bytes.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected + '\0');
    session.Disconnect();
  }
  LinkResetGlobals();
}

}}  // namespace
}  // namespace session_test

namespace session_test {
namespace { inline namespace TLX_UNITY_ID {

// The message loop of the test: fires the fake timers that fell due.
bool PumpTimers() {
  // Walks a copy, because a timer procedure may start or stop timers and so change the list during
  // the loop.
  for (const FakeTimers::Timer& t : std::vector<FakeTimers::Timer>(FakeTimers::timers)) {
    if (Clock::now() >= t.due) {
      for (FakeTimers::Timer& live : FakeTimers::timers) {
        // The deadline moves before the procedure runs, so a timer restarted there keeps its new
        // deadline. It moves one period from the old deadline, not from now: with a period of 5, a
        // timer due at 100 and fired at 112 is next due at 105, and fires once per pump until it
        // has caught up.
        if (live.id == t.id) live.due += std::chrono::milliseconds(live.periodMs);
      }
      t.proc(t.id);
    }
  }
  return true;
}

TEST_F(MemoryOpsTest, TheKeepAliveRestsDuringAnAreasTransferAndRunsAgainAfter) {
  // Ownership passes from the fixture to this pointer, leaving session_ empty, so the test
  // disconnects the session itself at the end.
  std::shared_ptr<LinkSession> session(session_.release());
  LinkCurrentTimeouts().keepAlive = 5;  // far below the length of the transfer
  session->SuspendKeepAlive();
  session->ResumeKeepAlive();  // the timer again, with the short period
  LinkSetPumpHook(&PumpTimers);
  ASSERT_TRUE(session->KeepAliveRunning());
  std::unique_ptr<DataStore> area = session->CreateMainMemoryArea();
  StoreItemDouble big = Variable("main", "big");
  struct Pumping : ProgressDialog {
    bool PumpPendingMessages() override {
      // With 10 ms per pump against a period of 5 ms, a timer left running would fall due during
      // the transfer. That is why a probe count of zero below shows that it rested.
      std::this_thread::sleep_for(std::chrono::milliseconds(10));  // longer than the period
      return PumpTimers();
    }
  } pumping;
  ByteVector data;
  // Read through the area and not the session, because the pause of the keep-alive around a
  // transfer is what is tested here.
  ASSERT_TRUE(area->Read({&pumping, &big}, &data));
  EXPECT_EQ(data, image_test::Ramp(1300));
  sim_->WaitIdle(5000);
  const auto aborts = sim_->Snapshot().aborts;
  EXPECT_EQ(std::count(aborts.begin(), aborts.end(), kLinkAbortProbe), 0);
  EXPECT_TRUE(session->KeepAliveRunning());
  // The hook is global, so it is taken out before the test ends.
  LinkSetPumpHook(nullptr);
  session->Disconnect();
}

TEST_F(MemoryOpsTest, AnOldHandheldsDocumentsAreNeverReadOnly) {
  SimHandheldAssumptions old;
  old.systemVersion = "02090000";
  Restart(old);
  // Makes sure the session has taken major version 2 from "02090000", since the result below
  // depends on it.
  ASSERT_EQ(session_->VersionMajor(), 2);
  {
    McsStoreLock lock;
    VirtualImage& image = sim_->OwnMemory().Image();
    ASSERT_EQ(image.CreateDocument("doc.NBK"), 0);
    ASSERT_EQ(image.CreateMember("doc.NBK\\ro"), 0);
    // The attribute is set directly in the image, so the member really is read-only there and the
    // 'N' in the header comes from the handheld's age.
    ASSERT_EQ(image.SetMemberAttributes("doc.NBK\\ro", kNbkReadOnlyAttribute), 0);
  }
  StoreItemDouble member(ExchangeItemKind::HandheldEntry, "", "ro", "doc.NBK");
  ByteVector header;
  ASSERT_TRUE(session_->DescribeDocument({nullptr, &member}, &header, true));
  EXPECT_EQ(header[5], 'N');
}

}}  // namespace
}  // namespace session_test
