// The simulated handheld's memory, a virtual handheld image: erase all data and add-ins first
// through a real session, with the program's own image current all the while.
#include <atomic>
#include <cstring>
#include <thread>

#include "session_fixture.h"
#include "storage/mcs_check.h"
#include "storage/mcs_folder.h"
#include "storage/mcs_variable.h"
#include "storage/store_lock.h"

namespace session_test {
namespace { inline namespace TLX_UNITY_ID {

// Adds a member to a storage folder directly: the store's paths reach members of ".NBK"
// documents only.
void AddMember(VirtualImage& image, const char* folder, const char* name, const char* text) {
  if (!image.FindDocument(folder)) {
    ASSERT_EQ(image.CreateDocument(folder), 0);
  }
  auto member = std::make_unique<NbkMember>(name);
  member->data.assign(text, text + std::strlen(text));
  member->size = uint32_t(member->data.size());
  image.FindDocument(folder)->members.push_back(std::move(member));
}

std::vector<std::string> Names(const VirtualImage& image) {
  std::vector<std::string> out;
  for (const auto& document : image.Documents()) {
    out.push_back(document->Name());
    for (const auto& member : document->members) out.push_back(document->Name() + "\\" + member->Name());
  }
  return out;
}

class SimMemoryTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    ASSERT_TRUE(program_.ResetMemory());  // the program's own image, current throughout
    Connected();
    SimImageMemory& memory = sim_->OwnMemory();
    memory.SetBuiltInApplications({"Run", "Graph"});
    McsStoreLock lock;  // the handheld's thread is idle, but keep to the rule
    VirtualImage& image = memory.Image();
    McsImageSelection selection(image.Memory());
    const uint8_t number[12] = {1, 2, 3};
    ASSERT_EQ(McsCreateFolder("PROJ"), kMcsOk);
    ASSERT_EQ(McsWriteVariable("PROJ", "a", 1, 12, number), kMcsOk);
    ASSERT_EQ(McsWriteVariable("main", "x", 1, 12, number), kMcsOk);
    ASSERT_EQ(image.CreateMember("main.NBK\\page1"), 0);
    ASSERT_EQ(image.CreateDocument("work.NBK"), 0);
    ASSERT_EQ(image.CreateMember("work.NBK\\notes"), 0);
    AddMember(image, "user_bin", "Fin.tba", "finance");
    AddMember(image, "user_bin", "Geo.tba", "geometry");
    AddMember(image, "resources", "Deutsch.lng", "texts");
    AddMember(image, "pictures", "cat.bmp", "pixels");
  }
  VirtualImage program_;
};

TEST_F(SimMemoryTest, EraseKeepsOnlyTheAddInsAndAddInsFirstOrdersTheMenu) {
  SimImageMemory& memory = sim_->OwnMemory();
  uint8_t* const bytes = memory.Image().Memory();
  EXPECT_EQ(memory.ApplicationMenu(), (std::vector<std::string>{"Run", "Graph", "Fin.tba", "Geo.tba"}));

  ASSERT_TRUE(session_->PutAddInsFirst());
  EXPECT_EQ(Written(13)[0], B("\x01" "020004" "0016" "75"));
  ASSERT_TRUE(session_->EraseAllData());
  ASSERT_TRUE(sim_->WaitIdle(5000));
  EXPECT_EQ(sim_->Snapshot().commands, (std::vector<uint16_t>{0x11, 0x03, 0x16, 0x12}));  // after the handshake

  // The handheld worked on its own image and put the program's back.
  EXPECT_EQ(McsCurrentImage(), program_.Memory());
  McsStoreLock lock;
  VirtualImage& image = memory.Image();
  EXPECT_EQ(image.Memory(), bytes);  // formatted in place
  EXPECT_EQ(Names(image), (std::vector<std::string>{"main.NBK", "resources", "resources\\Deutsch.lng", "user_bin",
                                                    "user_bin\\Fin.tba", "user_bin\\Geo.tba"}));
  EXPECT_EQ(image.FindDocument("user_bin")->members[1]->size, 8u);  // the add-ins' data stay
  {
    McsImageSelection selection(image.Memory());
    EXPECT_EQ(McsCheckMemory(), kMcsOk);
    EXPECT_EQ(McsFindFolder("PROJ"), kMcsErrFolderNotFound);
    EXPECT_EQ(McsFindVariable("main", "x"), kMcsErrVarNotFound);
    EXPECT_EQ(McsFindVariable("system", "_osver"), kMcsOk);  // the application data are back at their defaults
  }
  EXPECT_EQ(McsCurrentImage(), program_.Memory());
  // The menu setting outlives the erase and covers add-ins installed later.
  AddMember(image, "user_bin", "Phys.tba", "physics");
  EXPECT_EQ(memory.ApplicationMenu(),
            (std::vector<std::string>{"Fin.tba", "Geo.tba", "Phys.tba", "Run", "Graph"}));
}

TEST(SimImageMemory, EraseGivesAnImageWithoutMemoryAFreshOneAndKeepsTheCurrentImage) {
  VirtualImage program, handheld;
  ASSERT_TRUE(program.ResetMemory());
  ASSERT_EQ(handheld.CreateDocument("user_bin"), 0);
  ASSERT_EQ(handheld.CreateDocument("old.NBK"), 0);
  SimImageMemory memory(&handheld);
  memory.EraseAllData();
  EXPECT_EQ(McsCurrentImage(), program.Memory());
  ASSERT_TRUE(handheld.HasMemory());
  EXPECT_EQ(Names(handheld), (std::vector<std::string>{"main.NBK", "user_bin"}));
  McsImageSelection selection(handheld.Memory());
  EXPECT_EQ(McsCheckMemory(), kMcsOk);
}

// The handheld erasing between two reloads of the same image by the program's thread, which
// keeps to the store's lock: the erase must read the image only under the lock too. The turns
// are taken without ordering the threads' memory, so only the lock may order it.
TEST(SimImageMemory, EraseRacesNoReloadOfTheProgramsThread) {
  VirtualImage program, handheld;
  ASSERT_TRUE(program.ResetMemory());
  {
    McsImageSelection keep;
    ASSERT_TRUE(handheld.ResetMemory());
  }
  SimImageMemory memory(&handheld);
  constexpr int kRounds = 10;
  std::atomic<int> turn{0};  // even: the program reloads; odd: the handheld erases
  auto awaitTurn = [&turn](int t) {
    while (turn.load(std::memory_order_relaxed) != t) std::this_thread::yield();
  };
  std::thread handheldThread([&] {
    for (int i = 0; i < kRounds; ++i) {
      awaitTurn(2 * i + 1);
      memory.EraseAllData();
      turn.store(2 * i + 2, std::memory_order_relaxed);
    }
  });
  for (int i = 0; i < kRounds; ++i) {
    awaitTurn(2 * i);
    {
      McsStoreLock lock;  // before the current image is read
      McsImageSelection keep;
      handheld.FreeMemory();
      EXPECT_TRUE(handheld.ResetMemory());
    }
    turn.store(2 * i + 1, std::memory_order_relaxed);
  }
  handheldThread.join();
  McsStoreLock lock;
  EXPECT_EQ(McsCurrentImage(), program.Memory());
  ASSERT_TRUE(handheld.HasMemory());
  McsImageSelection selection(handheld.Memory());
  EXPECT_EQ(McsCheckMemory(), kMcsOk);
}

// A second handheld's memory made on the program's thread while the first one erases on its
// own: the image current before is read under the lock, so the program's stays current.
TEST(SimImageMemory, AMemoryMadeWhileAnotherErasesKeepsTheProgramsImageCurrent) {
  VirtualImage program, handheld;
  ASSERT_TRUE(program.ResetMemory());
  SimImageMemory first(&handheld);
  constexpr int kRounds = 5;
  std::atomic<int> turn{0};  // taken as in the test above
  auto awaitTurn = [&turn](int t) {
    while (turn.load(std::memory_order_relaxed) != t) std::this_thread::yield();
  };
  std::thread handheldThread([&] {
    for (int i = 0; i < kRounds; ++i) {
      awaitTurn(2 * i + 1);
      first.EraseAllData();
      turn.store(2 * i + 2, std::memory_order_relaxed);
    }
  });
  for (int i = 0; i < kRounds; ++i) {
    awaitTurn(2 * i);
    SimImageMemory second;
    turn.store(2 * i + 1, std::memory_order_relaxed);
  }
  handheldThread.join();
  McsStoreLock lock;
  EXPECT_EQ(McsCurrentImage(), program.Memory());
}

}}  // namespace
}  // namespace session_test
