// The store's lock: threads that each select their own image never see another's.
#include "storage/store_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "storage/mcs_folder.h"
#include "storage/mcs_state.h"
#include "storage/virtual_image.h"

namespace { inline namespace TLX_UNITY_ID {

TEST(StoreLock, SelectionScopesOfTwoThreadsNeverSeeTheOthersImage) {
  McsResetStore();
  VirtualImage images[2];
  const char* const folders[2] = {"ONE", "TWO"};
  {
    McsImageSelection keep;
    for (int i = 0; i < 2; ++i) {
      ASSERT_TRUE(images[i].ResetMemory());
      ASSERT_EQ(McsCreateFolder(folders[i]), kMcsOk);
    }
  }
  ASSERT_EQ(McsCurrentImage(), nullptr);

  std::atomic<int> wrong{0};
  auto work = [&](int mine) {
    for (int round = 0; round < 2000; ++round) {
      McsImageSelection selection(images[mine].Memory());
      // A search walks the current image; the other thread's selection would show in it.
      if (McsFindFolder(folders[mine]) != kMcsOk || McsFindFolder(folders[1 - mine]) == kMcsOk) ++wrong;
      {
        McsImageSelection nested;  // the lock is the same thread's again
        std::this_thread::yield();
      }
      if (McsCurrentImage() != images[mine].Memory()) ++wrong;
    }
  };
  std::thread other(work, 1);
  work(0);
  other.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(McsCurrentImage(), nullptr);  // every scope put back what it found
}

}}  // namespace
