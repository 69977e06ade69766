// The virtual image: reset, the modified flag and the snapshot, selection of several images.
#include "storage/virtual_image.h"

#include <gtest/gtest.h>

#include "image_fixture.h"
#include "storage/mcs_check.h"
#include "storage/mcs_folder.h"
#include "storage/mcs_variable.h"

namespace { inline namespace TLX_UNITY_ID {

using namespace image_test;

TEST_F(VirtualImageTest, ResetGivesAConsistentMemoryAndOneDocument) {
  VirtualImage image;
  EXPECT_FALSE(image.IsModified());  // no memory
  ASSERT_TRUE(image.ResetMemory());
  EXPECT_EQ(McsCurrentImage(), image.Memory());
  EXPECT_EQ(McsCheckMemory(), kMcsOk);
  EXPECT_EQ(McsFindVariable("system", "_osver"), kMcsOk);
  EXPECT_EQ(Describe(image), std::vector<std::string>{"main.NBK"});
  EXPECT_TRUE(image.IsModified());
  image.Discard();
  image.Discard();
  EXPECT_FALSE(image.HasMemory());
  EXPECT_EQ(McsCurrentImage(), nullptr);  // the freed memory is no longer current
}

TEST_F(VirtualImageTest, EveryChangeOfTheMemoryIsSeenAgainstTheSnapshot) {
  VirtualImage image;
  ASSERT_TRUE(image.ResetMemory());
  const Blob number = Ramp(12);
  ASSERT_EQ(McsWriteVariable("main", "x", 1, 12, number.data()), kMcsOk);
  image.DiscardDocuments();  // clears the flag
  image.TakeSnapshot();
  EXPECT_FALSE(image.IsModified());

  // Same size, same folder: only the checksum sees it.
  const Blob other = Ramp(12, 0x50);
  ASSERT_EQ(McsWriteVariable("main", "x", 1, 12, other.data()), kMcsOk);
  EXPECT_TRUE(image.IsModified());
  image.TakeSnapshot();
  EXPECT_FALSE(image.IsModified());

  // Reading the change bits is no change.
  McsTestAndClearChangeBit(3);
  EXPECT_FALSE(image.IsModified());

  ASSERT_EQ(McsCreateFolder("fresh"), kMcsOk);  // an empty folder
  EXPECT_TRUE(image.IsModified());
  image.TakeSnapshot();
  EXPECT_EQ(image.CreateDocument("b.NBK"), 0);
  EXPECT_TRUE(image.IsModified());
}

TEST_F(VirtualImageTest, AnImageLooksAtItsOwnMemoryWhicheverIsCurrent) {
  VirtualImage a, b;
  ASSERT_TRUE(a.ResetMemory());
  ASSERT_TRUE(b.ResetMemory());
  a.DiscardDocuments();
  b.DiscardDocuments();
  const Blob number = Ramp(12);
  ASSERT_EQ(McsWriteVariable("main", "x", 1, 12, number.data()), kMcsOk);  // into b, the current one
  EXPECT_FALSE(a.IsModified());
  EXPECT_TRUE(b.IsModified());
  EXPECT_EQ(McsCurrentImage(), b.Memory());
}

}}  // namespace
