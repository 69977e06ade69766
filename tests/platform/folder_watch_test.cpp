// The folder watch on a real temporary tree: creations, writes, renames paired by cookie, moves
// in and out, folders made after the watch started, and a queue overflow.
#include "platform/folder_watch.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace { inline namespace TLX_UNITY_ID {

namespace fs = std::filesystem;

// Runs a FolderWatch over real directories and compares the events it hands back with the file
// operations that caused them. The fixture gives each test a fresh root to watch and a second
// folder outside it. A test calls Watch, changes the disk, and then ReadUntil polls the watch's
// descriptor and gathers ReadEvents until an expected event turns up. Files made before Watch are
// expected to give no events, so the order of Watch and the operations decides what a test may
// count. An empty string from the folder helper means mkdtemp failed.
std::string MakeTemporaryFolder(const char* name) {
  std::string pattern = (fs::temp_directory_path() / name).string() + "-XXXXXX";
  return mkdtemp(pattern.data()) ? pattern : std::string();
}

class FolderWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = MakeTemporaryFolder("tlx-watch");
    outside_ = MakeTemporaryFolder("tlx-outside");
    // With an empty root, In() would give paths directly under "/". A fatal failure here keeps the
    // test body from running.
    ASSERT_FALSE(root_.empty());
    ASSERT_FALSE(outside_.empty());
  }
  void TearDown() override {
    // The error_code overloads do not throw, so a tree that a test has partly moved or removed
    // cannot break the teardown.
    std::error_code ec;
    fs::remove_all(root_, ec);
    fs::remove_all(outside_, ec);
  }
  std::string In(const std::string& name) const { return root_ + "/" + name; }
  // The temporary stream is destroyed at the end of the statement, so the file is flushed and
  // closed before Write returns.
  static void Write(const std::string& path, const std::string& text = "data") {
    std::ofstream(path, std::ios::binary) << text;
  }
  // Reads events until done holds for what was read, or two seconds passed.
  std::vector<FolderEvent> ReadUntil(const std::function<bool(const std::vector<FolderEvent>&)>& done) {
    // On a timeout the events read so far are returned without a failure, so callers must check
    // what they got.
    std::vector<FolderEvent> all;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!done(all) && std::chrono::steady_clock::now() < end) {
      pollfd ready{watch_.Descriptor(), POLLIN, 0};
      // The short timeout lets the loop look at its deadline again when nothing arrives. The
      // result is not needed, because ReadEvents is called either way.
      poll(&ready, 1, 50);
      for (FolderEvent& event : watch_.ReadEvents()) all.push_back(std::move(event));
    }
    return all;
  }
  // Reads whatever arrives within a short while.
  std::vector<FolderEvent> ReadQuiet() {
    // The condition ignores the events and only compares the clock with the moment the lambda was
    // made, so it holds after about 150 ms.
    return ReadUntil([start = std::chrono::steady_clock::now()](const std::vector<FolderEvent>&) {
      return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(150);
    });
  }
  static std::function<bool(const std::vector<FolderEvent>&)> Has(FolderChange change, const std::string& path) {
    // Captures by value, because the returned function outlives the path argument it was made
    // from.
    return [=](const std::vector<FolderEvent>& events) { return Contains(events, change, path); };
  }
  static bool Contains(const std::vector<FolderEvent>& events, FolderChange change, const std::string& path) {
    for (const FolderEvent& event : events) {
      // Only path is compared, so a rename is found by its old name and newPath needs its own
      // check.
      if (event.change == change && event.path == path) return true;
    }
    return false;
  }

  std::string root_;
  std::string outside_;
  FolderWatch watch_;
};

TEST_F(FolderWatchTest, AFileCreatedAndWrittenIsReportedCreatedThenUpdated) {
  ASSERT_TRUE(watch_.Watch(root_));
  Write(In("a.vtb"));
  // Waits for the later of the two events, so the creation has been read as well by the time the
  // order is checked.
  const auto events = ReadUntil(Has(FolderChange::Updated, In("a.vtb")));
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[0].change, FolderChange::Created);
  EXPECT_EQ(events[0].path, In("a.vtb"));
  EXPECT_EQ(events[1].change, FolderChange::Updated);
  EXPECT_FALSE(events[0].isFolder);
}

TEST_F(FolderWatchTest, ARenameInsideTheTreeIsOneEventWithBothPaths) {
  fs::create_directory(In("sub"));
  Write(In("a.vtb"));
  ASSERT_TRUE(watch_.Watch(root_));
  fs::rename(In("a.vtb"), In("sub/b.vtb"));
  const auto events = ReadUntil(Has(FolderChange::Renamed, In("a.vtb")));
  // A move whose two halves were not paired would show up as two events, a removal and a creation.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].newPath, In("sub/b.vtb"));
}

TEST_F(FolderWatchTest, MovesOutOfAndIntoTheTreeAreRemovalsAndCreations) {
  Write(In("a.vtb"));
  Write(outside_ + "/b.vtb");
  ASSERT_TRUE(watch_.Watch(root_));
  fs::rename(In("a.vtb"), outside_ + "/a.vtb");
  fs::rename(outside_ + "/b.vtb", In("b.vtb"));
  const auto events = ReadUntil(Has(FolderChange::Created, In("b.vtb")));
  // The watch sees only one half of each move, so neither can be paired: one file leaves the root
  // and an unrelated one enters.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].change, FolderChange::Deleted);
  EXPECT_EQ(events[0].path, In("a.vtb"));
  EXPECT_EQ(events[1].change, FolderChange::Created);
}

TEST_F(FolderWatchTest, FoldersMadeAfterTheWatchAreWatchedAndRemovedOnesReported) {
  ASSERT_TRUE(watch_.Watch(root_));
  fs::create_directories(In("new/deeper"));
  // inotify does not watch subfolders by itself, so the inner folder and the file may exist before
  // "new" is watched. They must be reported all the same.
  Write(In("new/deeper/x.xtb"));
  auto events = ReadUntil(Has(FolderChange::Created, In("new/deeper/x.xtb")));
  EXPECT_TRUE(Contains(events, FolderChange::FolderCreated, In("new")));
  EXPECT_TRUE(Contains(events, FolderChange::FolderCreated, In("new/deeper")));
  EXPECT_TRUE(Contains(events, FolderChange::Created, In("new/deeper/x.xtb")));
  // The root, "new" and "new/deeper".
  EXPECT_EQ(watch_.WatchedFolders(), 3u);

  fs::remove_all(In("new"));
  events = ReadUntil(Has(FolderChange::FolderRemoved, In("new")));
  EXPECT_TRUE(Contains(events, FolderChange::Deleted, In("new/deeper/x.xtb")));
  EXPECT_TRUE(Contains(events, FolderChange::FolderRemoved, In("new/deeper")));
  // Reads whatever still follows the removal, so that the count below is taken after the watch has
  // dealt with it.
  ReadQuiet();
  EXPECT_EQ(watch_.WatchedFolders(), 1u);
}

TEST_F(FolderWatchTest, ARenamedFolderReportsUnderItsNewNameAndAMovedOutOneIsForgotten) {
  fs::create_directory(In("old"));
  ASSERT_TRUE(watch_.Watch(root_));
  fs::rename(In("old"), In("renamed"));
  // The folder was first watched as "old", so this event has the right path only if the stored
  // name followed the rename.
  Write(In("renamed/a.vtb"));
  auto events = ReadUntil(Has(FolderChange::Updated, In("renamed/a.vtb")));
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events[0].change, FolderChange::Renamed);
  EXPECT_TRUE(events[0].isFolder);

  fs::rename(In("renamed"), outside_ + "/gone");
  events = ReadUntil(Has(FolderChange::FolderRemoved, In("renamed")));
  EXPECT_EQ(events.size(), 1u);
  // An inotify watch stays with the folder wherever it is moved, so this write would still be
  // reported if the watch had not been dropped.
  Write(outside_ + "/gone/b.vtb");
  EXPECT_TRUE(ReadQuiet().empty());
  EXPECT_EQ(watch_.WatchedFolders(), 1u);

  // Moved back in: a folder created, whose entries are reported as they stand.
  fs::rename(outside_ + "/gone", In("back"));
  events = ReadUntil(Has(FolderChange::Created, In("back/b.vtb")));
  EXPECT_TRUE(Contains(events, FolderChange::FolderCreated, In("back")));
}

TEST_F(FolderWatchTest, AWideTreeIsWatchedOnlyUpToTheBudget) {
  // Ten outer and ten inner folders plus the root make the 21 counted below. The budget of 4
  // includes the root, and running into it does not make Watch fail.
  for (int i = 0; i < 10; ++i) fs::create_directories(In("d" + std::to_string(i) + "/inner"));
  FolderWatch small(4);
  ASSERT_TRUE(small.Watch(root_));
  EXPECT_EQ(small.WatchedFolders(), 4u);
  ASSERT_TRUE(watch_.Watch(root_));
  EXPECT_EQ(watch_.WatchedFolders(), 21u);
}

TEST_F(FolderWatchTest, NamesWithOddBytesKeepTheirBytes) {
  ASSERT_TRUE(watch_.Watch(root_));
  // 0xFF and 0xE9 are not valid UTF-8 here and 0x01 is a control character, so any text conversion
  // on the way would change the path.
  const std::string odd = In("\xff\x01 name\xe9.vtb");
  Write(odd);
  EXPECT_TRUE(Contains(ReadUntil(Has(FolderChange::Created, odd)), FolderChange::Created, odd));
}

TEST_F(FolderWatchTest, AMissingOrPlainFileRootIsRefusedAndANewWatchReplacesTheOld) {
  EXPECT_FALSE(watch_.Watch(root_ + "/missing"));
  Write(In("file"));
  EXPECT_FALSE(watch_.Watch(In("file")));
  EXPECT_EQ(watch_.WatchedFolders(), 0u);

  ASSERT_TRUE(watch_.Watch(outside_));
  const int descriptor = watch_.Descriptor();
  ASSERT_TRUE(watch_.Watch(root_ + "/"));
  // The descriptor must survive a change of root, so a caller already polling it need not register
  // it again. The trailing slash is dropped from Root().
  EXPECT_EQ(watch_.Descriptor(), descriptor);
  EXPECT_EQ(watch_.Root(), root_);
  Write(outside_ + "/not-watched.vtb");
  Write(In("watched.vtb"));
  const auto events = ReadUntil(Has(FolderChange::Updated, In("watched.vtb")));
  // rfind from position 0 can match only at the start, so this is a prefix test.
  for (const FolderEvent& event : events) EXPECT_EQ(event.path.rfind(root_, 0), 0u) << event.path;
}

TEST_F(FolderWatchTest, AnOverflowedQueueAsksForARescanAndMissedFoldersAreWatched) {
  int queueLimit = 16384;
  // If the file cannot be opened, queueLimit keeps its starting value.
  std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> queueLimit;
  if (queueLimit > 200000) GTEST_SKIP() << "queue too long to fill here";
  ASSERT_TRUE(watch_.Watch(root_));
  // Each empty file gives a creation and a close after writing.
  for (int i = 0; i <= queueLimit / 2 + 16; ++i) {
    // Every file has its own name, so inotify cannot merge equal neighbouring events. With a limit
    // of 16384 the loop makes 8209 files, which give 16418 events.
    const int fd = open(In("f" + std::to_string(i)).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    close(fd);
  }
  // Made when the queue is already full, so its own creation event is lost and only the rescan can
  // find it.
  fs::create_directory(In("late"));
  std::vector<FolderEvent> events;
  for (int round = 0; round < 1000 && !Contains(events, FolderChange::Rescan, root_); ++round) {
    for (FolderEvent& event : watch_.ReadEvents()) events.push_back(std::move(event));
  }
  ASSERT_TRUE(Contains(events, FolderChange::Rescan, root_));
  // Empties the queue first, so the event awaited below must come from a watch on "late".
  while (!watch_.ReadEvents().empty()) {
  }
  Write(In("late/x.vtb"));
  EXPECT_TRUE(Contains(ReadUntil(Has(FolderChange::Created, In("late/x.vtb"))), FolderChange::Created,
                       In("late/x.vtb")));
}

}}  // namespace
