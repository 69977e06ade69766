// The waiting dialogs' queue: handhelds connected before and while it is open, served one
// after another by one loop; Auto-backup's and the Assistant's work for one handheld.
#include "app/model/handheld_wait.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "app/model/backups.h"
#include "app/model/exchange_document.h"
#include "app/model/item_kinds.h"
#include "link/link_hooks.h"
#include "link/virtual_image_source.h"
#include "storage/image_fixture.h"
#include "test_places.h"

namespace { inline namespace TLX_UNITY_ID {

// A handheld that counts what is done to it.
class CountingSource : public FakeSource {
 public:
  bool EraseAllData() override {
    ++erased;
    return true;
  }
  // Also clears the flag that IsConnected answers with, so a queue filled later passes this
  // handheld over.
  bool Disconnect() override {
    ++disconnected;
    connected = false;
    return true;
  }
  bool IsConnected() override { return connected; }
  int erased = 0;
  int disconnected = 0;
  bool connected = true;
};

// Both questions go unanswered, so a command run with these prompts gets neither a file nor an
// erase choice.
class NoPrompts : public BackupPrompts {
 public:
  std::optional<std::string> ChooseBackup(const std::string&) override { return std::nullopt; }
  std::optional<int> AskEraseChoice() override { return std::nullopt; }
};

class HandheldWaitTest : public VirtualImageTest {
 protected:
  void SetUp() override {
    VirtualImageTest::SetUp();
    LinkResetGlobals();
    ExchangeResetConflicts();
    ExchangeSetPrompts(&prompts_);
    home_ = dir_.File("home");
    ASSERT_EQ(mkdir(home_.c_str(), 0777), 0);
    document_ = std::make_unique<TLExchangeDocument>(home_);
    document_->TallyboxesRoot()->Populate();
  }
  void TearDown() override {
    document_.reset();
    // The prompts are a member of this fixture and were set by pointer, so the pointer is cleared
    // before the fixture goes.
    ExchangeSetPrompts(nullptr);
    ExchangeResetConflicts();
    LinkResetGlobals();
    VirtualImageTest::TearDown();
  }
  // Keeps the source under the handheld's name, so that a test can read its counters or unplug it
  // later. Using a name twice replaces the entry for the first source.
  ItemHandle Connect(const std::string& name, std::shared_ptr<CountingSource> source = nullptr) {
    if (!source) source = std::make_shared<CountingSource>();
    sources_[name] = source;
    return document_->AddConnectedHandheld(source, name);
  }

  ScriptedPrompts prompts_;
  std::string home_;
  std::unique_ptr<TLExchangeDocument> document_;
  std::map<std::string, std::shared_ptr<CountingSource>> sources_;
};

// The first handheld's turn adds "Late" and takes "Third" out while the loop runs, so the order
// served is First, Second, Late.
TEST_F(HandheldWaitTest, HandheldsAreServedInTheRootsOrderAndNewcomersByTheSameLoop) {
  const ItemHandle first = Connect("First");
  const ItemHandle second = Connect("Second");
  const ItemHandle third = Connect("Third");
  std::vector<std::string> served;
  int depth = 0;
  int deepest = 0;
  // The serving function needs the queue that is only being constructed with it, so it goes
  // through this pointer, which is set before anything is served.
  HandheldWaitQueue* queue = nullptr;
  ItemHandle late;
  HandheldWaitQueue waiting(*document_, [&](const ItemHandle& handheld) {
    // The depth is 1 while one handheld is served. Serving "Late" straight from its connect event,
    // inside the first one's turn, would make it 2.
    deepest = std::max(deepest, ++depth);
    served.push_back(handheld->GetName());
    if (handheld == first) {
      // Meanwhile one connects and one of the waiting ones is unplugged.
      late = Connect("Late");
      late->Notify(ItemEvent::kConnected);
      third->Notify(ItemEvent::kDisconnected);
      EXPECT_TRUE(queue->Busy());
    }
    --depth;
  });
  queue = &waiting;
  waiting.QueueConnectedHandhelds();
  ASSERT_EQ(waiting.Queue().size(), 3u);
  EXPECT_TRUE(served.empty());  // nothing before the dialog shows
  waiting.ServeQueue();
  EXPECT_EQ(served, (std::vector<std::string>{"First", "Second", "Late"}));
  EXPECT_EQ(deepest, 1);
  EXPECT_FALSE(waiting.Busy());

  // A handheld that connects later is served at once; one that is not connected is not queued.
  const ItemHandle another = Connect("Another");
  another->Notify(ItemEvent::kConnected);
  // No loop is running now, so the event itself starts the serving and no call of ServeQueue is
  // needed.
  EXPECT_EQ(served.back(), "Another");
  const ItemHandle gone = Connect("Gone");
  // The flag is cleared before the event, so the queue is told of a connection that its source
  // denies.
  sources_["Gone"]->connected = false;
  gone->Notify(ItemEvent::kConnected);
  EXPECT_EQ(served.back(), "Another");

  // Closed ("Finished"): later handhelds are not served.
  waiting.Close();
  const ItemHandle after = Connect("After");
  after->Notify(ItemEvent::kConnected);
  EXPECT_EQ(served.back(), "Another");
  // First, Second, Late and Another: neither "Gone" nor "After" was added.
  EXPECT_EQ(served.size(), 4u);
}

TEST_F(HandheldWaitTest, AutoBackupBacksUpEachHandheldAndLeavesItConnected) {
  {
    VirtualImage image;
    ASSERT_TRUE(image.ResetMemory());
    image_test::FillImage();
    ASSERT_EQ(image.SaveToFile(dir_.File("a.vtb").c_str()), 1);
    ASSERT_EQ(image.SaveToFile(dir_.File("b.vtb").c_str()), 1);
    image.Discard();
  }
  const ItemHandle a = document_->AddConnectedHandheld(VirtualImageSource::ForFile(dir_.File("a.vtb")), "Alpha");
  const ItemHandle b = document_->AddConnectedHandheld(VirtualImageSource::ForFile(dir_.File("b.vtb")), "Beta");
  NoPrompts none;
  BackupCommands backups(*document_, none);
  HandheldWaitQueue waiting(*document_, AutoBackupServe(backups));
  waiting.QueueConnectedHandhelds();
  waiting.ServeQueue();
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(home_ + "/Backups")) {
    // Five characters are enough to tell the files apart: "Alpha" fills them, while "Beta" has
    // four letters and brings the space that follows it in the file name.
    files.push_back(entry.path().filename().string().substr(0, 5));
  }
  // A directory is iterated in no fixed order, so the names are sorted before they are compared.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"Alpha", "Beta "}));
  EXPECT_TRUE(a->IsConnected());
  EXPECT_TRUE(prompts_.shown.empty());
}

TEST_F(HandheldWaitTest, TheAssistantErasesOnlyWhenAskedAndDisconnectsEachHandheld) {
  const ItemHandle folder = document_->AssistantFolder();
  ASSERT_TRUE(folder);
  const ItemHandle keep = Connect("Keep");
  // With 0 as the third argument the handheld is not erased; the second queue below passes 1 and
  // erases.
  HandheldWaitQueue copyOnly(*document_, AssistantServe(*document_, folder, 0, false));
  copyOnly.QueueConnectedHandhelds();
  copyOnly.ServeQueue();
  EXPECT_EQ(sources_["Keep"]->erased, 0);
  EXPECT_EQ(sources_["Keep"]->disconnected, 1);
  // An open queue goes on serving handhelds that connect, so this one is closed before the erasing
  // queue takes over.
  copyOnly.Close();

  const ItemHandle wipe = Connect("Wipe");
  HandheldWaitQueue erasing(*document_, AssistantServe(*document_, folder, 1, false));
  erasing.QueueConnectedHandhelds();  // "Keep" was disconnected: not queued again
  // Only "Wipe" is left: the first queue's work disconnected the source of "Keep", though its item
  // was connected earlier.
  ASSERT_EQ(erasing.Queue().size(), 1u);
  erasing.ServeQueue();
  EXPECT_EQ(sources_["Wipe"]->erased, 1);
  EXPECT_EQ(sources_["Wipe"]->disconnected, 1);
}

}}  // namespace
