// Whole handhelds end to end: a simulated handheld on an in-process USB device, reached through
// its link session by the document's items, backed up into a virtual handheld file and
// restored from it, variables carried through it, add-ins installed on it, its name read and
// written.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "app/model/exchange_document.h"
#include "app/model/item_kinds.h"
#include "link/image_entries.h"
#include "link/link_hooks.h"
#include "link/link_session.h"
#include "link/link_timeouts.h"
#include "link/sim_handheld.h"
#include "platform/usb_inprocess.h"
#include "storage/image_fixture.h"
#include "storage/mcs_variable.h"
#include "storage/store_lock.h"
#include "test_places.h"

namespace { inline namespace TLX_UNITY_ID {

using Variables = std::map<std::string, ByteVector>;

// Every variable of the folders a test fills, "folder\name" and its bytes in host order.
Variables VariablesOf(VirtualImage& image) {
  Variables out;
  for (const char* folder : {"main", "work", "empty", "other"}) {
    std::vector<ImageEntryRow> rows;
    if (!ImageListMainMemory(image, folder, &rows)) continue;
    for (const ImageEntryRow& row : rows) {
      ByteVector data;
      EXPECT_TRUE(ImageReadVariable(image, folder, row.name, &data)) << folder << "\\" << row.name;
      out[std::string(folder) + "\\" + row.name] = data;
    }
  }
  return out;
}

// Adds a member with its bytes to a document of the image, making the document when missing.
void AddMember(VirtualImage& image, const std::string& document, const std::string& name, const std::string& bytes) {
  if (!image.FindDocument(document.c_str())) {
    ASSERT_EQ(image.CreateDocument(document.c_str()), 0);
  }
  auto member = std::make_unique<NbkMember>(name.c_str());
  member->data.assign(bytes.begin(), bytes.end());
  member->size = static_cast<uint32_t>(bytes.size());
  image.FindDocument(document.c_str())->members.push_back(std::move(member));
}

// The bytes of a member of a document or of one of the handheld's own folders.
std::string MemberBytes(VirtualImage& image, const char* document, const char* name) {
  McsStoreLock lock;
  NbkDocument* found = image.FindDocument(document);
  NbkMember* member = found ? found->FindMember(name) : nullptr;
  return member ? std::string(member->data.begin(), member->data.begin() + member->size) : std::string("(none)");
}

// Document names and their members' names and bytes, but the handheld's own folders.
std::vector<std::string> DocumentsOf(const VirtualImage& image) {
  std::vector<std::string> out;
  for (const auto& d : image.Documents()) {
    if (d->Name() == "resources" || d->Name() == "user_bin") continue;
    out.push_back(d->Name());
    for (const auto& m : d->members) {
      out.push_back(d->Name() + "\\" + m->Name() + ":" + std::string(m->data.begin(), m->data.begin() + m->size));
    }
  }
  return out;
}

class HandheldCopyTest : public VirtualImageTest {
 protected:
  void SetUp() override {
    VirtualImageTest::SetUp();
    LinkResetGlobals();
    ExchangeResetConflicts();
    ExchangeSetPrompts(&prompts_);
    // Full waits for answers (nothing here waits one out); no pauses.
    LinkTimeouts t;
    t.connectedPause = 0;
    t.portOpenPause = 1;
    t.disconnectPause = 1;
    t.portCloseWait = 1000;
    LinkCurrentTimeouts() = t;
    ASSERT_TRUE(program_.ResetMemory());  // the program's own image stays current
    home_ = dir_.File("home");
    ASSERT_EQ(mkdir(home_.c_str(), 0777), 0);
    {
      McsImageSelection keep;
      ASSERT_TRUE(handheld_.ResetMemory());
      image_test::FillImage();
      // A handheld holds no variable of a type it does not know.
      ASSERT_EQ(McsDeleteVariable("main", "odd"), kMcsOk);
      ASSERT_EQ(McsDeleteVariable("work", "odd"), kMcsOk);
    }
    AddMember(handheld_, "main.NBK", "page", std::string(3000, 'p'));
    AddMember(handheld_, "doc.NBK", "m1", "first member");
    AddMember(handheld_, "doc.NBK", "m2", std::string(700, 'q'));
    AddMember(handheld_, "notes.NBK", "n", "n");
    document_ = std::make_unique<TLExchangeDocument>(home_);
  }
  void TearDown() override {
    document_.reset();
    sessions_.clear();
    sims_.clear();
    ExchangeSetPrompts(nullptr);
    ExchangeResetConflicts();
    LinkResetGlobals();
    VirtualImageTest::TearDown();
  }

  // A simulated handheld of that system version on its image, connected through the document.
  ItemHandle Connect(VirtualImage& image, const std::string& version = "03040000") {
    auto device = std::make_shared<InProcessUsbDevice>();
    device->SetReadWaitMs(2);
    const std::string path = "sim:" + std::to_string(sims_.size() + 1);
    backend_.Plug(path, device);
    SimHandheldAssumptions assumptions;
    assumptions.systemVersion = version;
    memories_.push_back(std::make_unique<SimImageMemory>(&image));
    sims_.push_back(std::make_unique<SimulatedHandheld>(device, assumptions, memories_.back().get()));
    auto session = std::make_shared<LinkSession>(device->OpenHost(), &backend_, path);
    sessions_.push_back(session);
    ItemHandle item = document_->AddConnectedHandheld(session, "Tallybox" + std::to_string(sims_.size()));
    EXPECT_TRUE(item->Connect());
    return item;
  }
  // A new empty virtual handheld file in the home folder, as its item.
  ItemHandle NewFile(const std::string& name) {
    {
      VirtualImage image;
      McsImageSelection keep;
      EXPECT_TRUE(image.ResetMemory());
      EXPECT_EQ(image.SaveToFile((home_ + "/" + name).c_str()), 1);
      image.Discard();
    }
    ItemHandle root = document_->ComputerRoot();
    root->Refresh();
    ItemHandle home = root->FindChild(home_);
    home->Refresh();
    ItemHandle item = home->FindChild(name);
    return item ? item : home->CreateChild(name);
  }
  // The saved file, loaded afresh.
  struct Loaded {
    Variables variables;
    std::vector<std::string> documents;
  };
  Loaded Load(const std::string& name) {
    VirtualImage image;
    McsImageSelection keep;
    EXPECT_TRUE(image.LoadFromFile((home_ + "/" + name).c_str()));
    Loaded loaded{VariablesOf(image), DocumentsOf(image)};
    image.Discard();
    return loaded;
  }
  Loaded Held(VirtualImage& image) {
    McsStoreLock lock;
    return Loaded{VariablesOf(image), DocumentsOf(image)};
  }
  static ItemHandle Child(const ItemHandle& item, const std::string& name) {
    item->Refresh();
    return item->FindChild(name);
  }

  ScriptedPrompts prompts_;
  VirtualImage program_;
  VirtualImage handheld_;
  std::string home_;
  InProcessUsbBackend backend_;
  std::vector<std::unique_ptr<SimImageMemory>> memories_;
  std::vector<std::unique_ptr<SimulatedHandheld>> sims_;
  std::vector<std::shared_ptr<LinkSession>> sessions_;
  std::unique_ptr<TLExchangeDocument> document_;
};

TEST_F(HandheldCopyTest, ABackupHoldsTheHandheldsDataAndARestoreAfterAnEraseBringsThemBack) {
  const Loaded original = Held(handheld_);
  ASSERT_GT(original.variables.size(), 20u);
  ItemHandle handheld = Connect(handheld_);
  ItemHandle backup = NewFile("backup.vtb");
  ASSERT_TRUE(backup);

  ASSERT_TRUE(document_->CopyItemTo(handheld, backup, true)) << (prompts_.shown.empty() ? "" : prompts_.shown[0].text);
  EXPECT_TRUE(prompts_.shown.empty());
  const Loaded saved = Load("backup.vtb");
  EXPECT_EQ(saved.variables, original.variables);
  EXPECT_EQ(saved.documents, original.documents);

  handheld->EraseAllData();
  // The handheld acknowledges the command before it acts on it.
  ASSERT_TRUE(sims_.back()->WaitIdle(5000));
  EXPECT_TRUE(Held(handheld_).variables.size() < 5);
  EXPECT_EQ(Held(handheld_).documents, std::vector<std::string>{"main.NBK"});

  ASSERT_TRUE(document_->CopyItemTo(backup, handheld, true));
  ASSERT_TRUE(sims_.back()->WaitIdle(5000));
  const Loaded restored = Held(handheld_);
  EXPECT_EQ(restored.variables, original.variables);
  EXPECT_EQ(restored.documents, original.documents);
}

TEST_F(HandheldCopyTest, AVariableCarriedThroughTheHandheldArrivesByteIdentical) {
  VirtualImage empty;
  {
    McsImageSelection keep;
    ASSERT_TRUE(empty.ResetMemory());
  }
  ItemHandle handheld = Connect(empty);
  ItemHandle first = NewFile("first.vtb");
  {
    McsImageSelection keep;
    VirtualImage image;
    ASSERT_TRUE(image.LoadFromFile((home_ + "/first.vtb").c_str()));
    McsImageSelection select(image.Memory());
    image_test::FillImage();
    ASSERT_EQ(image.SaveToFile((home_ + "/first.vtb").c_str()), 1);
    image.Discard();
  }
  ItemHandle second = NewFile("second.vtb");
  ItemHandle variable = Child(Child(Child(first, "Other Data"), "work"), "list");
  ASSERT_TRUE(variable);
  ByteVector bytes;
  ASSERT_TRUE(variable->ReadEntry(nullptr, &bytes));

  ASSERT_TRUE(document_->CopyItemTo(variable, handheld, true));
  ItemHandle onHandheld = Child(Child(Child(handheld, "Other Data"), "work"), "list");
  ASSERT_TRUE(onHandheld);
  ASSERT_TRUE(document_->CopyItemTo(onHandheld, second, true));
  EXPECT_EQ(Load("second.vtb").variables.at("work\\list"), bytes);
}

TEST_F(HandheldCopyTest, TheHandheldsNameIsReadAndWrittenThroughItsNameFile) {
  AddMember(handheld_, "resources", "tbname", std::string("Physics\0junk", 12));
  ItemHandle named = Connect(handheld_);
  EXPECT_EQ(named->GetDisplayName(), "Physics");
  // A name without its zero is taken no longer than a name may be.
  VirtualImage talkative;
  {
    McsImageSelection keep;
    ASSERT_TRUE(talkative.ResetMemory());
  }
  AddMember(talkative, "resources", "tbname", std::string(300, 'x'));
  EXPECT_EQ(Connect(talkative)->GetDisplayName(), std::string(90, 'x'));

  // Without a name file the item keeps its own name and asks for one (code 16).
  VirtualImage fresh;
  {
    McsImageSelection keep;
    ASSERT_TRUE(fresh.ResetMemory());
  }
  EventLog log(document_->TallyboxesRoot().get(), {ItemEvent::kNameReadFailed});
  ItemHandle unnamed = Connect(fresh);
  EXPECT_EQ(unnamed->GetDisplayName(), "Tallybox3");
  EXPECT_EQ(log.events, std::vector<std::string>{"16 Tallybox3"});

  ASSERT_TRUE(unnamed->Rename("Chem"));
  EXPECT_EQ(unnamed->GetDisplayName(), "Chem");
  ASSERT_TRUE(sims_.back()->WaitIdle(5000));
  EXPECT_EQ(MemberBytes(fresh, "resources", "tbname"), std::string("Chem", 5));
  unnamed->SetDisplayName("Tallybox3");
  ASSERT_TRUE(unnamed->Disconnect());
  ASSERT_TRUE(unnamed->Connect());
  EXPECT_EQ(unnamed->GetDisplayName(), "Chem");
}

TEST_F(HandheldCopyTest, AddInListsFollowTheSystemVersionAndAnAddInInstallsIntoUserBin) {
  const std::string addin = std::string("TBA\x01", 4) + std::string(2000, 'a');
  { std::ofstream(home_ + "/Fin.tba", std::ios::binary) << addin; }
  { std::ofstream(home_ + "/Deutsch.lng", std::ios::binary) << "texts"; }
  // An add-in stored compressed is installed expanded: its four bytes, then 18 bytes
  // referred to in the window (which starts as spaces).
  {
    std::ofstream(home_ + "/Packed.tba", std::ios::binary)
        << std::string("SZDD\x88\xF0\x27\x33" "A?\x16\0\0\0", 14) << std::string("\x0FTBA\x01\0\x0F", 7);
  }
  AddMember(handheld_, "resources", "tbname", std::string("Box\0", 4));
  AddMember(handheld_, "resources", "Old.lng", "old");
  VirtualImage older;
  {
    McsImageSelection keep;
    ASSERT_TRUE(older.ResetMemory());
  }
  ItemHandle three = Connect(handheld_);
  ItemHandle two = Connect(older, "02090000");
  auto names = [](const ItemHandle& item) {
    std::vector<std::string> out;
    for (const ItemHandle& child : item->Children()) {
      if (child != item->Placeholder()) out.push_back(child->GetDisplayName());
    }
    return out;
  };
  EXPECT_EQ(names(three), (std::vector<std::string>{"eNotebooks", "Other Data", "Add-in Applications", "Add-in Languages"}));
  EXPECT_EQ(names(two), (std::vector<std::string>{"eNotebooks", "Other Data"}));
  // The name file shares "resources" with the languages, and is no language.
  ItemHandle languages = Child(three, "resources");
  ASSERT_TRUE(languages);
  languages->Refresh();
  EXPECT_EQ(names(languages), std::vector<std::string>{"Old"});

  ItemHandle home = Child(document_->ComputerRoot(), home_);
  home->Refresh();
  ItemHandle file = home->FindChild("Fin.tba");
  ASSERT_TRUE(file);
  ASSERT_TRUE(document_->CopyItemTo(file, three, true));
  ASSERT_TRUE(sims_.front()->WaitIdle(5000));
  EXPECT_EQ(MemberBytes(handheld_, "user_bin", "Fin.tba"), addin);
  EXPECT_TRUE(Child(Child(three, "user_bin"), "Fin.tba"));
  ASSERT_TRUE(document_->CopyItemTo(home->FindChild("Packed.tba"), three, true));
  ASSERT_TRUE(sims_.front()->WaitIdle(5000));
  EXPECT_EQ(MemberBytes(handheld_, "user_bin", "Packed.tba"), std::string("TBA\x01", 4) + std::string(18, ' '));
  // A handheld of system 2 has no lists: the add-ins are refused.
  EXPECT_FALSE(two->CanAccept(file));
  EXPECT_FALSE(two->PasteCopy(nullptr, home->FindChild("Deutsch.lng")));
  EXPECT_FALSE(document_->CopyItemTo(file, two, true));
}

}}  // namespace
