// The home folder's watch against a real temporary home folder: what other programs do there
// shows in the Computer root's tree.
#include "app/model/home_watch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "app/model/exchange_document.h"
#include "app/model/exchange_item.h"
#include "app/model/item_kinds.h"
#include "app/model/settings.h"
#include "link/link_hooks.h"
#include "platform/replace_file.h"
#include "storage/image_fixture.h"
#include "app/model/test_places.h"

namespace { inline namespace TLX_UNITY_ID {

namespace fs = std::filesystem;

// Counts the events of one code at a root.
class Counter : public ItemListener {
 public:
  Counter(ExchangeItem* item, int code) : ItemListener(item, code) {}
  void OnEvent(int, const ItemHandle&) override { ++count; }
  int count = 0;
};

class HomeWatchTest : public VirtualImageTest {
 protected:
  // The data folder is redirected before the settings are reset and built, so that they are made
  // in the temporary folder and not among the user's own.
  void SetUp() override {
    VirtualImageTest::SetUp();
    LinkResetGlobals();
    ASSERT_TRUE(data_.isValid());
    qputenv("XDG_DATA_HOME", data_.path().toUtf8());
    ResetSettingsForTest();
    BuildSettingsFolders("RX-TL4");
    home_ = dir_.File("home");
    outside_ = dir_.File("outside");
    ASSERT_EQ(mkdir(home_.c_str(), 0777), 0);
    ASSERT_EQ(mkdir(outside_.c_str(), 0777), 0);
  }
  // The watch goes first because it was built on the document, then the handle on the home item,
  // and only then the document itself.
  void TearDown() override {
    watch_.reset();
    homeItem_.Reset();
    document_.reset();
    ResetSettingsForTest();
    qunsetenv("XDG_DATA_HOME");
    LinkResetGlobals();
    VirtualImageTest::TearDown();
  }
  // The document over the home folder, its home item opened as a view opens it, and the watch.
  void Start() {
    document_ = std::make_unique<TLExchangeDocument>(home_);
    document_->ComputerRoot()->Populate();
    homeItem_ = document_->ComputerRoot()->FindChildOfKind(ExchangeItemKind::ComputerPathFolder);
    ASSERT_TRUE(homeItem_);
    // Reads what is in the folder already. Files that a test saves before Start come from this
    // read, and later ones have to come through the watch.
    homeItem_->Refresh();
    watch_ = std::make_unique<HomeFolderWatch>(*document_);
    ASSERT_TRUE(watch_->WatchFolder(home_));
  }
  // Reads the watch until done holds, or two seconds passed.
  bool PumpUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < end) {
      watch_->ReadPending();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  // Gives unwanted events about 100 ms (20 rounds of 5 ms) to show up. It serves the checks that
  // nothing happens, for which there is no condition to wait for.
  void PumpQuiet() {
    for (int i = 0; i < 20; ++i) {
      watch_->ReadPending();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  // The placeholder is left out, so the list holds only items that stand for real files and
  // folders.
  std::vector<std::string> Names(const ItemHandle& folder) const {
    std::vector<std::string> names;
    for (const ItemHandle& child : folder->Children()) {
      if (child != folder->Placeholder()) names.push_back(child->GetName());
    }
    return names;
  }
  std::string In(const std::string& name) const { return home_ + "/" + name; }

  QTemporaryDir data_;
  std::string home_;
  std::string outside_;
  std::unique_ptr<TLExchangeDocument> document_;
  ItemHandle homeItem_;
  std::unique_ptr<HomeFolderWatch> watch_;
};

TEST_F(HomeWatchTest, NewFoldersAndManagedFilesAppearAndOtherFilesDoNot) {
  Start();
  Counter resorted(homeItem_.get(), ItemEvent::kChildrenChanged);
  std::ofstream(In("notes.txt")) << "text";
  ASSERT_EQ(mkdir(In("sub").c_str(), 0777), 0);
  ASSERT_TRUE(PumpUntil([&] { return homeItem_->FindChild("sub") != nullptr; }));
  PumpQuiet();
  EXPECT_EQ(Names(homeItem_), std::vector<std::string>{"sub"});
  // The number of these events is left open; one is enough to show that the folder was announced
  // as changed.
  EXPECT_GE(resorted.count, 1);
  EXPECT_EQ(homeItem_->FindChild("sub")->GetKind(), static_cast<int>(ExchangeItemKind::ComputerFolder));

  // Moved in from outside: a new item.
  SaveHandheld(outside_ + "/Moved In.vtb");
  // The file is finished outside and arrives by a single rename, so the watch sees a whole file
  // appear without having seen its old name.
  ASSERT_EQ(std::rename((outside_ + "/Moved In.vtb").c_str(), In("sub/Moved In.vtb").c_str()), 0);
  ItemHandle sub = homeItem_->FindChild("sub");
  ASSERT_TRUE(PumpUntil([&] { return sub->FindChild("Moved In.vtb") != nullptr; }));
  EXPECT_EQ(sub->FindChild("Moved In.vtb")->GetDisplayName(), "Moved In");

  // Deleted by another program: it leaves the tree.
  ASSERT_EQ(unlink(In("sub/Moved In.vtb").c_str()), 0);
  EXPECT_TRUE(PumpUntil([&] { return sub->FindChild("Moved In.vtb") == nullptr; }));
  // The folder can be removed only once it is empty, which is why the file in it was deleted
  // first.
  ASSERT_EQ(rmdir(In("sub").c_str()), 0);
  EXPECT_TRUE(PumpUntil([&] { return homeItem_->FindChild("sub") == nullptr; }));
}

TEST_F(HomeWatchTest, ARenamedVirtualHandheldShowsItsNewNameAndStaysTheActiveImage) {
  SaveHandheld(In("Old.vtb"));
  SaveHandheld(In("Other.vtb"));
  Start();
  // Makes "Old.vtb" the active image, whose stored path has to follow the rename.
  WriteLastDocumentPath(In("Old.vtb"));
  const ItemHandle item = homeItem_->FindChild("Old.vtb");
  ASSERT_TRUE(item);
  Counter changed(homeItem_.get(), ItemEvent::kChanged);
  ASSERT_EQ(std::rename(In("Old.vtb").c_str(), In("New Name.vtb").c_str()), 0);
  // Asks the item held from before the rename: it must take the new name itself and not be
  // replaced by a new item.
  ASSERT_TRUE(PumpUntil([&] { return item->GetName() == "New Name.vtb"; }));
  EXPECT_EQ(item->GetDisplayName(), "New Name");
  EXPECT_EQ(item->GetPath(), In("New Name.vtb"));
  // The rename is announced exactly once.
  EXPECT_EQ(changed.count, 1);
  EXPECT_EQ(ReadLastDocumentPath(), In("New Name.vtb"));
  EXPECT_EQ(homeItem_->FindChild("New Name.vtb"), item);

  // Not the active image: the setting stays.
  ASSERT_EQ(std::rename(In("Other.vtb").c_str(), In("Renamed.vtb").c_str()), 0);
  ASSERT_TRUE(PumpUntil([&] { return homeItem_->FindChild("Renamed.vtb") != nullptr; }));
  EXPECT_EQ(ReadLastDocumentPath(), In("New Name.vtb"));
  EXPECT_EQ(Names(homeItem_).size(), 2u);
}

// Three renames that cannot simply rename an item: "a" goes to another folder, "b" leaves the
// tree, and "c" loses the ending that made it a managed file.
TEST_F(HomeWatchTest, FilesMovedIntoAnotherFolderOrOutOrToAnotherKindAreMadeAgainOrLeave) {
  ASSERT_EQ(mkdir(In("sub").c_str(), 0777), 0);
  SaveHandheld(In("a.vtb"));
  SaveHandheld(In("b.vtb"));
  SaveHandheld(In("c.vtb"));
  Start();
  const ItemHandle sub = homeItem_->FindChild("sub");
  // The folder is read while it is still empty, so "a.vtb" can get into it only by way of the
  // watch.
  sub->Refresh();
  ASSERT_EQ(std::rename(In("a.vtb").c_str(), In("sub/a.vtb").c_str()), 0);
  ASSERT_EQ(std::rename(In("b.vtb").c_str(), (outside_ + "/b.vtb").c_str()), 0);
  ASSERT_EQ(std::rename(In("c.vtb").c_str(), In("c.txt").c_str()), 0);
  ASSERT_TRUE(PumpUntil([&] { return Names(homeItem_) == std::vector<std::string>{"sub"}; }));
  ASSERT_TRUE(sub->FindChild("a.vtb"));
  // The item in its new folder names its file there.
  EXPECT_EQ(sub->FindChild("a.vtb")->GetPath(), In("sub/a.vtb"));
}

TEST_F(HomeWatchTest, SavingOverAVirtualHandheldInTheHomeFolderLeavesItsOneItem) {
  SaveHandheld(In("Saved.vtb"));
  SaveHandheld(outside_ + "/changed.vtb");
  Start();
  const ItemHandle item = homeItem_->FindChild("Saved.vtb");
  ASSERT_TRUE(item);
  std::ifstream in(outside_ + "/changed.vtb", std::ios::binary);
  // The empty braces make the iterator that marks the end of the stream, so the whole file is
  // read, zero bytes included.
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // Removing the item and adding it again would end with the same list of names, so the events are
  // counted as well. Both counters start after the first read and see only the save.
  Counter added(homeItem_.get(), ItemEvent::kAdded);
  Counter removed(homeItem_.get(), ItemEvent::kRemoved);
  ASSERT_TRUE(ReplaceFileContents(In("Saved.vtb"), bytes.data(), bytes.size()));
  PumpQuiet();
  EXPECT_EQ(Names(homeItem_), std::vector<std::string>{"Saved.vtb"});
  EXPECT_EQ(homeItem_->FindChild("Saved.vtb"), item);
  EXPECT_EQ(added.count, 0);
  EXPECT_EQ(removed.count, 0);
}

TEST_F(HomeWatchTest, ARescanReadsTheTreeAgainAndOutsideOrOddEventsChangeNothing) {
  ASSERT_EQ(mkdir(In("sub").c_str(), 0777), 0);
  SaveHandheld(In("sub/gone.vtb"));
  Start();
  const ItemHandle sub = homeItem_->FindChild("sub");
  sub->Refresh();
  ASSERT_TRUE(sub->FindChild("gone.vtb"));
  // Changes whose events were lost.
  watch_->WatchFolder(outside_);
  ASSERT_EQ(unlink(In("sub/gone.vtb").c_str()), 0);
  SaveHandheld(In("sub/new.vtb"));
  SaveHandheld(In("top.vtb"));
  ASSERT_TRUE(watch_->WatchFolder(home_));
  // The rescan is handed in directly. It has to repair the subfolder as well as the top level:
  // "gone" leaves, "new" and "top" appear.
  watch_->OnHomeFolderChange({FolderChange::Rescan, home_, {}, true});
  EXPECT_EQ(Names(sub), std::vector<std::string>{"new.vtb"});
  EXPECT_TRUE(homeItem_->FindChild("top.vtb"));

  // Paths outside the home folder, or that only share its first letters, and odd bytes.
  const size_t before = homeItem_->Children().size();
  SaveHandheld(outside_ + "/x.vtb");
  watch_->OnHomeFolderChange({FolderChange::Created, outside_ + "/x.vtb", {}, false});
  // With a home folder ".../home" this path is ".../homex/top.vtb". A plain comparison of the
  // first letters would take it for a file of the home folder.
  watch_->OnHomeFolderChange({FolderChange::Deleted, home_ + "x/top.vtb", {}, false});
  // The first two bytes are not valid UTF-8, and the folder they name does not exist.
  watch_->OnHomeFolderChange({FolderChange::Created, In("\xff\xfe/\x01.vtb"), {}, false});
  // An empty name leaves the home folder's own path with a slash at its end.
  watch_->OnHomeFolderChange({FolderChange::Updated, In(""), {}, false});
  watch_->OnHomeFolderChange({FolderChange::Renamed, outside_ + "/a", outside_ + "/b", false});
  EXPECT_EQ(homeItem_->Children().size(), before);
}

TEST_F(HomeWatchTest, ChangingTheHomeFolderMovesItsItemAndTheWatchThere) {
  SaveHandheld(outside_ + "/there.vtb");
  Start();
  // Keeps the replaced item alive for the checks below. It is declared before the counters, so it
  // also outlives these listeners on it.
  const ItemHandle old = homeItem_;
  Counter discarded(homeItem_.get(), ItemEvent::kDiscarded);
  Counter revealed(homeItem_.get(), ItemEvent::kReveal);
  // The path is given with a slash at its end, and the setting is expected without it.
  ASSERT_TRUE(ExchangeChangeHomeFolder(*document_, watch_.get(), outside_ + "/"));
  EXPECT_EQ(ProfileString("Settings", "App", kSettingHomeFolder, true).Value(), outside_);
  EXPECT_EQ(discarded.count, 1);
  EXPECT_EQ(revealed.count, 1);
  homeItem_ = document_->ComputerRoot()->FindChildOfKind(ExchangeItemKind::ComputerPathFolder);
  ASSERT_TRUE(homeItem_);
  // The new home item takes the place of the old one and does not stand beside it.
  EXPECT_EQ(document_->ComputerRoot()->Children().size(), 1u);
  EXPECT_FALSE(old->GetParent());
  EXPECT_EQ(homeItem_->GetPath(), outside_);
  EXPECT_EQ(homeItem_->GetDisplayName(), "outside");
  EXPECT_TRUE(homeItem_->FindChild("there.vtb"));
  EXPECT_EQ(watch_->Folder(), outside_);
  // Saved after the change, so only a watch that moved along can report it.
  SaveHandheld(outside_ + "/new.vtb");
  EXPECT_TRUE(PumpUntil([&] { return homeItem_->FindChild("new.vtb") != nullptr; }));

  // The same folder again changes nothing; another letter case is another folder here.
  EXPECT_FALSE(ExchangeChangeHomeFolder(*document_, watch_.get(), outside_));
  const std::string upper = dir_.File("OUTSIDE");
  ASSERT_EQ(mkdir(upper.c_str(), 0777), 0);
  EXPECT_TRUE(ExchangeChangeHomeFolder(*document_, watch_.get(), upper));
  EXPECT_EQ(ProfileString("Settings", "App", kSettingHomeFolder, true).Value(), upper);

  // The root of the file system is named by itself.
  EXPECT_TRUE(ExchangeChangeHomeFolder(*document_, nullptr, "/"));
  homeItem_ = document_->ComputerRoot()->FindChildOfKind(ExchangeItemKind::ComputerPathFolder);
  // Cutting the slash at the end, as was done above, would leave nothing of this path, so the root
  // keeps it as both name and path.
  EXPECT_EQ(homeItem_->GetDisplayName(), "/");
  EXPECT_EQ(homeItem_->GetPath(), "/");
}

TEST_F(HomeWatchTest, TheEventLoopDeliversChangesThroughTheDescriptor) {
  // The application keeps a reference to argc and uses argv, so both must live as long as it does.
  int argc = 1;
  char name[] = "home_watch_test";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  // Started after the application exists, because the watch's notifier depends on its event
  // handling.
  Start();
  ASSERT_EQ(mkdir(In("made").c_str(), 0777), 0);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  // ReadPending is not called here, so the folder can appear only if the event loop wakes the
  // watch.
  while (!homeItem_->FindChild("made") && std::chrono::steady_clock::now() < end) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  EXPECT_TRUE(homeItem_->FindChild("made"));
  watch_.reset();  // the notifier goes before the application
}

}}  // namespace
