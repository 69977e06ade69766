// Whole handhelds copied into new virtual handheld files and back, through the items.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>

#include "app/model/computer_copies.h"
#include "app/model/exchange_document.h"
#include "app/model/item_kinds.h"
#include "link/link_hooks.h"
#include "link/virtual_image_source.h"
#include "storage/image_fixture.h"
#include "test_places.h"

namespace { inline namespace TLX_UNITY_ID {

// Each test starts from one saved image, handheld.vtb, and an empty directory home_ that the
// exchange document shows as a computer folder. The image's source is attached as a connected
// handheld, and its items are pasted into home_ or into another virtual handheld there. Results
// are then read back, either from the saved file through Contents() or from the items through
// Variables(). Image, link, conflict and prompt state is global, so SetUp and TearDown both reset
// it, and an image is discarded as soon as it has been saved or described.
class WholeCopyTest : public VirtualImageTest {
 protected:
  void SetUp() override {
    VirtualImageTest::SetUp();
    LinkResetGlobals();
    ExchangeResetConflicts();
    ExchangeSetPrompts(&prompts_);
    home_ = dir_.File("home");
    ASSERT_EQ(mkdir(home_.c_str(), 0777), 0);
    VirtualImage image;
    ASSERT_TRUE(image.ResetMemory());
    // FillImage takes no image: it fills the memory that ResetMemory has just prepared, so it has
    // to come after it and before the save.
    image_test::FillImage();
    ASSERT_EQ(image.CreateDocument("doc.NBK"), 0);
    // A member needs its document, so doc.NBK is created first. These calls return 0 for success,
    // whereas SaveToFile below returns 1.
    ASSERT_EQ(image.CreateMember("doc.NBK\\m1"), 0);
    ASSERT_EQ(image.CreateMember("main.NBK\\page"), 0);
    ASSERT_EQ(image.SaveToFile(dir_.File("handheld.vtb").c_str()), 1);
    image.Discard();
    document_ = std::make_unique<TLExchangeDocument>(home_);
  }
  void TearDown() override {
    // The document goes first, while the prompts and the directory it uses still exist. The
    // prompts pointer is cleared next, because prompts_ dies with the fixture.
    document_.reset();
    ExchangeSetPrompts(nullptr);
    ExchangeResetConflicts();
    LinkResetGlobals();
    VirtualImageTest::TearDown();
  }
  const ItemHandle& PathRoot() { return document_->PathRoot(); }
  // Refreshes each level before searching it. Files must be in home_ before this call to be found
  // by name afterwards. Below the root, the directory's item is named by its full path.
  ItemHandle HomeItem() {
    ItemHandle root = document_->ComputerRoot();
    root->Refresh();
    ItemHandle home = root->FindChild(home_);
    home->Refresh();
    return home;
  }
  // Variables (folder\name and bytes) and documents of a saved file.
  static std::vector<std::string> Contents(const std::string& path) {
    VirtualImage image;
    McsImageSelection keep;
    EXPECT_TRUE(image.LoadFromFile(path.c_str())) << path;
    std::vector<std::string> out = Describe(image);
    image.Discard();
    return out;
  }
  // Every variable of a place's main memory: "folder\name" and its bytes.
  static std::map<std::string, ByteVector> Variables(const ItemHandle& place) {
    // Keyed by folder and name, so two places compare equal whatever order their items are listed
    // in.
    std::map<std::string, ByteVector> out;
    place->Refresh();
    ItemHandle memory = place->FindChild("Other Data");
    memory->Refresh();
    for (const ItemHandle& folder : memory->Children()) {
      folder->Refresh();
      for (const ItemHandle& entry : folder->Children()) {
        ByteVector bytes;
        // EXPECT and not ASSERT, since gtest's fatal checks can only be used in functions that
        // return void.
        EXPECT_TRUE(entry->ReadEntry(nullptr, &bytes)) << entry->GetName();
        out[folder->GetName() + "\\" + entry->GetName()] = bytes;
      }
    }
    return out;
  }

  ScriptedPrompts prompts_;
  std::string home_;
  std::unique_ptr<TLExchangeDocument> document_;
};

TEST_F(WholeCopyTest, AConnectedHandheldIsBackedUpIntoANewFileAndNamedUniquely) {
  // A handheld that answers through an image file's source stands for the device here.
  ItemHandle handheld =
      document_->AddConnectedHandheld(VirtualImageSource::ForFile(dir_.File("handheld.vtb")), "../My Box");
  ASSERT_TRUE(handheld);
  ItemHandle home = HomeItem();
  ASSERT_TRUE(home->PasteCopy(nullptr, handheld));
  // The second paste meets the file of the first. It picks a new name, with -1 added, and asks
  // nothing. The slash in "../My Box" is dropped from the name, so the file cannot land outside
  // home_.
  ASSERT_TRUE(home->PasteCopy(nullptr, handheld));
  EXPECT_TRUE(home->FindChild("..My Box.vtb"));
  EXPECT_TRUE(home->FindChild("..My Box-1.vtb"));
  EXPECT_TRUE(prompts_.shown.empty());
  // The same documents and members, and the same variables with the same bytes.
  EXPECT_EQ(Contents(home_ + "/..My Box.vtb"), Contents(dir_.File("handheld.vtb")));
  ItemHandle fresh = PathRoot()->CreateChild(home_ + "/..My Box.vtb");
  ASSERT_TRUE(fresh);
  const auto original = Variables(handheld);
  // Two empty maps would also be equal, so this makes sure that there was something to compare.
  EXPECT_GT(original.size(), 10u);
  EXPECT_EQ(Variables(fresh), original);
}

TEST_F(WholeCopyTest, AVariableCopiedThroughAHandheldArrivesByteIdentical) {
  {
    VirtualImage empty;
    ASSERT_TRUE(empty.ResetMemory());
    // Written before HomeItem() lists the directory, so that second.vtb has an item to paste onto.
    ASSERT_EQ(empty.SaveToFile((home_ + "/second.vtb").c_str()), 1);
    empty.Discard();
  }
  ItemHandle handheld = document_->AddConnectedHandheld(VirtualImageSource::ForFile(dir_.File("handheld.vtb")), "Box");
  ItemHandle home = HomeItem();
  ItemHandle second = home->FindChild("second.vtb");
  ASSERT_TRUE(second);
  handheld->Refresh();
  ItemHandle memory = handheld->FindChild("Other Data");
  memory->Refresh();
  ItemHandle work = memory->FindChild("work");
  ASSERT_TRUE(work);
  work->Refresh();
  ItemHandle str = work->FindChild("str");
  ASSERT_TRUE(str);
  // The paste goes onto the whole handheld, not onto a folder. The variable must find its way to
  // Other Data and there into work, the name of its source folder.
  ASSERT_TRUE(second->PasteCopy(nullptr, str));
  second->SaveChanges();
  ByteVector before;
  ASSERT_TRUE(str->ReadEntry(nullptr, &before));
  // Lists the handheld again after the save, so the walk down to str does not rest on items from
  // before the paste.
  second->Refresh();
  ItemHandle area = second->FindChild("Other Data");
  area->Refresh();
  ItemHandle folder = area->FindChild("work");
  ASSERT_TRUE(folder);
  folder->Refresh();
  ItemHandle copied = folder->FindChild("str");
  ASSERT_TRUE(copied);
  ByteVector after;
  ASSERT_TRUE(copied->ReadEntry(nullptr, &after));
  EXPECT_EQ(after, before);
}

}}  // namespace
