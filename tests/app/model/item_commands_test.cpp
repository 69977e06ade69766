// New virtual handheld files, the active image and Import's choosers, on a temporary home.
#include "app/model/item_commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <cstdio>
#include <unistd.h>

#include <QTemporaryDir>

#include "app/model/exchange_document.h"
#include "app/model/item_kinds.h"
#include "app/model/settings.h"
#include "link/link_hooks.h"
#include "storage/image_fixture.h"
#include "test_places.h"

namespace { inline namespace TLX_UNITY_ID {

// Runs the item commands on real files in a temporary home folder and checks what they return,
// what the item tree reports and what is left on disk. The first fixture opens a document on an
// empty home folder and keeps that folder's item for the tests. Settings, prompts, conflict
// answers and link state are global, so they are set up before the document exists and reset after
// it is gone. The tests on PlacesTest use a fake source instead, so they can count saves and look
// into the stored folders directly.
class ItemCommandsTest : public VirtualImageTest {
 protected:
  void SetUp() override {
    VirtualImageTest::SetUp();
    LinkResetGlobals();
    ExchangeResetConflicts();
    ExchangeSetPrompts(&prompts_);
    ASSERT_TRUE(data_.isValid());
    // Must be set before the settings are reset and their folders built, so that a lookup of this
    // variable finds the temporary folder.
    qputenv("XDG_DATA_HOME", data_.path().toUtf8());
    ResetSettingsForTest();
    BuildSettingsFolders("RX-TL4");
    home_ = dir_.File("home");
    ASSERT_EQ(mkdir(home_.c_str(), 0777), 0);
    document_ = std::make_unique<TLExchangeDocument>(home_);
    // The root has to be read before its children can be searched for the home folder.
    document_->ComputerRoot()->Populate();
    homeItem_ = document_->ComputerRoot()->FindChildOfKind(ExchangeItemKind::ComputerPathFolder);
    ASSERT_TRUE(homeItem_);
    // Reads the folder while it is still empty. Files a test writes later get items only after
    // ResetChildrenRead and another Populate.
    homeItem_->Refresh();
  }
  void TearDown() override {
    // The handle is released before the document it came from, and both go before the global state
    // is reset.
    homeItem_.Reset();
    document_.reset();
    ResetSettingsForTest();
    qunsetenv("XDG_DATA_HOME");
    // The global pointer refers to a member of this fixture, so it is cleared before the fixture
    // is destroyed.
    ExchangeSetPrompts(nullptr);
    ExchangeResetConflicts();
    LinkResetGlobals();
    VirtualImageTest::TearDown();
  }

  QTemporaryDir data_;
  ScriptedPrompts prompts_;
  std::string home_;
  std::unique_ptr<TLExchangeDocument> document_;
  ItemHandle homeItem_;
};

TEST_F(ItemCommandsTest, NewVirtualHandheldsTakeTheFirstFreeNameAndLoadUnchanged) {
  EventLog log(homeItem_.get(), {ItemEvent::kChildrenChanged, ItemEvent::kShowRow, ItemEvent::kSelectRow});
  std::vector<std::string> names;
  // Nothing is deleted between the rounds, so the second and third meet taken names and get -1 and
  // -2.
  for (int i = 0; i < 3; ++i) {
    const ItemHandle item = ExchangeNewVirtualTallybox(homeItem_);
    ASSERT_TRUE(item);
    names.push_back(item->GetName());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"New Virtual Tallybox.vtb", "New Virtual Tallybox-1.vtb",
                                             "New Virtual Tallybox-2.vtb"}));
  // An entry is the event's number and the item's name. The parent reports its changed children
  // before the new row is shown and then selected.
  EXPECT_EQ(log.events[0], "7 " + home_);
  EXPECT_EQ(log.events[1], "18 New Virtual Tallybox.vtb");
  EXPECT_EQ(log.events[2], "19 New Virtual Tallybox.vtb");
  for (const std::string& name : names) {
    VirtualImage image;
    McsImageSelection keep;
    ASSERT_TRUE(image.LoadFromFile((home_ + "/" + name).c_str())) << name;
    EXPECT_FALSE(image.IsModified()) << name;
    image.Discard();
  }
  // The first one deleted: the next one fills the gap.
  ASSERT_EQ(unlink((home_ + "/New Virtual Tallybox.vtb").c_str()), 0);
  // unlink does not tell the tree, so the item is removed by hand too. The -1 and -2 files still
  // exist, so getting the plain name back shows that the search starts again from the beginning.
  ExchangeItem::RemoveFromParent(homeItem_->FindChild("New Virtual Tallybox.vtb"));
  EXPECT_EQ(ExchangeNewVirtualTallybox(homeItem_)->GetName(), "New Virtual Tallybox.vtb");
  // Without a parent folder the result is an empty handle.
  EXPECT_FALSE(ExchangeNewVirtualTallybox(ItemHandle()));
}

TEST_F(ItemCommandsTest, TheActiveImageIsNotActivatedAgain) {
  SaveHandheld(home_ + "/a.vtb");
  SaveHandheld(home_ + "/b.vtb");
  homeItem_->ResetChildrenRead();
  homeItem_->Populate();
  // Written only after the folder was read: a folder read while a.vtb is the active image makes no
  // item for it, and FindChild below needs one.
  WriteLastDocumentPath(home_ + "/a.vtb");
  EventLog log(document_->ComputerRoot().get(), {ItemEvent::kActivated});
  EXPECT_FALSE(ExchangeCanSetActiveImage(homeItem_->FindChild("a.vtb")));
  EXPECT_TRUE(ExchangeCanSetActiveImage(homeItem_->FindChild("b.vtb")));
  // Refused because it is active already, and no event is sent. The log listens at the computer
  // root, so it would hear one from the files below.
  EXPECT_FALSE(ExchangeActivateDocument(*document_, home_ + "/a.vtb"));
  EXPECT_TRUE(log.events.empty());
  EXPECT_TRUE(ExchangeActivateDocument(*document_, home_ + "/b.vtb"));
  EXPECT_EQ(log.events, std::vector<std::string>{"9 b.vtb"});
  EXPECT_FALSE(ExchangeActivateDocument(*document_, ""));
}

TEST_F(ItemCommandsTest, OldImageFilesAreDeletedWithoutAQuestionAndVirtualHandheldsStay) {
  SaveHandheld(home_ + "/kept.vtb");
  // The content is no real image. The items still get the Image kind, so the extension alone
  // decides it.
  for (const char* name : {"/old.mcs", "/old.fls"}) {
    FILE* file = std::fopen((home_ + name).c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("image", file);
    std::fclose(file);
  }
  homeItem_->ResetChildrenRead();
  homeItem_->Populate();
  // Images are not listed; they get items when opened (named by their full path).
  const ItemHandle mcs = homeItem_->CreateChild("old.mcs");
  const ItemHandle fls = homeItem_->CreateChild("old.fls");
  const ItemHandle kept = homeItem_->FindChild("kept.vtb");
  ASSERT_TRUE(mcs && fls && kept);
  ASSERT_EQ(mcs->GetKind(), static_cast<int>(ExchangeItemKind::Image));
  // The virtual handheld and the empty handle are passed over. Only the two deleted files are
  // counted.
  EXPECT_EQ(ExchangeDeleteImageFiles({mcs, kept, fls, ItemHandle()}), 2);
  EXPECT_NE(access((home_ + "/old.mcs").c_str(), F_OK), 0);
  EXPECT_NE(access((home_ + "/old.fls").c_str(), F_OK), 0);
  EXPECT_EQ(access((home_ + "/kept.vtb").c_str(), F_OK), 0);
  EXPECT_FALSE(homeItem_->FindChild(home_ + "/old.mcs"));
  EXPECT_TRUE(homeItem_->FindChild("kept.vtb"));
  EXPECT_TRUE(prompts_.shown.empty());
}

TEST_F(ItemCommandsTest, ImportOffersAChooserByKindAndIgnoresFilesOfOtherKinds) {
  using K = ExchangeItemKind;
  struct Case {
    K kind;
    ImportChooser chooser;
  };
  for (const Case& c : {Case{K::ConnectedTallybox, ImportChooser::ExportedData},
                        Case{K::VirtualTallybox, ImportChooser::ExportedData},
                        Case{K::AssistantFolder, ImportChooser::ImportData},
                        Case{K::ComputerFolder, ImportChooser::ImageFile},
                        Case{K::ComputerPathFolder, ImportChooser::ImageFile}, Case{K::HandheldEntry, ImportChooser::None},
                        Case{K::ExportedData, ImportChooser::None}}) {
    EXPECT_EQ(ExchangeImportChooserFor(static_cast<int>(c.kind)), c.chooser) << static_cast<int>(c.kind);
  }
  struct Path {
    ImportChooser chooser;
    const char* path;
    bool accepted;
  };
  // The extension decides, whatever its case: x.FLS passes for ImportData. A .vtb file passes only
  // for ImageFile, and None accepts nothing.
  for (const Path& p : {Path{ImportChooser::ExportedData, "/d/x.xtb", true}, Path{ImportChooser::ExportedData, "/d/x.vtb", false},
                        Path{ImportChooser::ImportData, "/d/x.FLS", true}, Path{ImportChooser::ImportData, "/d/x.vtb", false},
                        Path{ImportChooser::ImageFile, "/d/x.vtb", true}, Path{ImportChooser::ImageFile, "/d/notes.txt", false},
                        Path{ImportChooser::ImageFile, "/d/x.xtb", false}, Path{ImportChooser::None, "/d/x.vtb", false}}) {
    // A refused path comes back as an empty string, so emptiness must be the opposite of accepted.
    EXPECT_EQ(ExchangeAcceptImportPath(p.chooser, p.path).empty(), !p.accepted) << p.path;
  }

  // A virtual handheld imported into the home folder arrives as a file there.
  SaveHandheld(dir_.File("outside.vtb"));
  EXPECT_TRUE(ExchangeImportInto(*document_, homeItem_, dir_.File("outside.vtb")));
  struct stat st {};
  EXPECT_EQ(stat((home_ + "/outside.vtb").c_str(), &st), 0);
  EXPECT_FALSE(ExchangeImportInto(*document_, homeItem_, ""));
}

TEST_F(ItemCommandsTest, DisconnectOnTheTallyboxesRootDisconnectsEveryHandheld) {
  // Counts its calls, so a handheld that is skipped or disconnected twice shows in the number.
  struct Counting : FakeSource {
    bool Disconnect() override {
      ++count;
      return true;
    }
    int count = 0;
  };
  auto one = std::make_shared<Counting>();
  auto two = std::make_shared<Counting>();
  document_->TallyboxesRoot()->Populate();
  document_->AddConnectedHandheld(one, "One");
  document_->AddConnectedHandheld(two, "Two");
  // Only the root is passed, yet both handhelds below it must be disconnected, once each.
  ExchangeDisconnectItems({document_->TallyboxesRoot()});
  EXPECT_EQ(one->count, 1);
  EXPECT_EQ(two->count, 1);
}

class ItemCommandsOnPlacesTest : public PlacesTest {};

TEST_F(ItemCommandsOnPlacesTest, DeleteRemovesWhatCouldBeDeletedAndCommitsTheContainerOnce) {
  for (const char* name : {"x", "y", "z"}) a_->source->folders["main"][name] = {{1}, 1, false};
  const ItemHandle main = Folder(a_, "main");
  const std::vector<ItemHandle> rows{main->FindChild("x"), main->FindChild("y"), main->FindChild("z")};
  a_->source->folders["main"].erase("y");  // its deletion fails: it stays
  a_->saves = 0;
  // Three rows are passed but the source no longer holds y, so two deletions count. The container
  // is saved once for the batch, not once per row.
  EXPECT_EQ(ExchangeDeleteItems(rows, main), 2);
  EXPECT_EQ(a_->saves, 1);
  EXPECT_FALSE(main->FindChild("x"));
  // A failed deletion keeps its row, even though the source has no such entry any more.
  EXPECT_TRUE(main->FindChild("y"));
  EXPECT_FALSE(main->FindChild("z"));
  EXPECT_TRUE(a_->source->folders["main"].empty());
}

TEST_F(ItemCommandsOnPlacesTest, NewFolderRefusesAnExistingNameAndLeavesCaseToTheStore) {
  // Naming the key is enough: the map creates an empty folder for it.
  a_->source->folders["work"];
  const ItemHandle area = a_->Area();
  area->Populate();
  ASSERT_TRUE(area->FindChild("work"));
  a_->saves = 0;
  // The refusal shows one message and saves nothing.
  EXPECT_FALSE(ExchangeNewFolder(area, "work"));
  ASSERT_EQ(prompts_.shown.size(), 1u);
  EXPECT_EQ(prompts_.shown[0].text, "Folder work already exists\n");
  EXPECT_EQ(a_->saves, 0);
  // Differs from the existing folder only in case. The fake store tells the two apart, so it is
  // made and saved without a second message.
  const ItemHandle folder = ExchangeNewFolder(area, "Work");
  ASSERT_TRUE(folder);
  EXPECT_EQ(folder->GetName(), "Work");
  EXPECT_TRUE(a_->source->folders.count("Work"));
  EXPECT_EQ(a_->saves, 1);
  EXPECT_EQ(prompts_.shown.size(), 1u);
}

}}  // namespace
