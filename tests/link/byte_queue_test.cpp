// The lock-free byte queue: order, partial consumption, and one producer racing one consumer.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "link/link_byte_queue.h"

namespace { inline namespace TLX_UNITY_ID {

using Bytes = std::vector<uint8_t>;

TEST(LinkByteQueueTest, StringsComeOutInOrderAndInParts) {
  LinkByteQueue q;
  EXPECT_TRUE(q.IsEmpty());
  Bytes out;
  EXPECT_FALSE(q.Pop(&out));
  q.DropFront();  // harmless when empty

  q.Push(Bytes{1, 2, 3});
  q.Push(Bytes{4});
  q.Push(Bytes{5, 6});
  ASSERT_FALSE(q.IsEmpty());
  EXPECT_EQ(Bytes(q.Front().begin(), q.Front().end()), (Bytes{1, 2, 3}));
  q.Consume(2);
  EXPECT_EQ(Bytes(q.Front().begin(), q.Front().end()), (Bytes{3}));
  ASSERT_TRUE(q.Pop(&out));  // the unread rest
  EXPECT_EQ(out, (Bytes{3}));
  q.Consume(1);  // the whole string: it goes
  EXPECT_EQ(Bytes(q.Front().begin(), q.Front().end()), (Bytes{5, 6}));
  q.DropFront();
  EXPECT_TRUE(q.IsEmpty());
  q.Push(Bytes{7});  // frees the spent nodes behind the consumer
  ASSERT_TRUE(q.Pop(&out));
  EXPECT_EQ(out, (Bytes{7}));
}

TEST(LinkByteQueueTest, OneProducerAndOneConsumerHandOverEveryString) {
  constexpr int kCount = 20000;
  LinkByteQueue q;
  std::thread producer([&] {
    for (int i = 0; i < kCount; ++i) {
      Bytes s(size_t(i % 17) + 1, uint8_t(i));
      s[0] = uint8_t(i >> 8);
      q.Push(s);
    }
  });
  int next = 0;
  Bytes out;
  while (next < kCount) {
    if (!q.Pop(&out)) {
      std::this_thread::yield();
      continue;
    }
    ASSERT_EQ(out.size(), size_t(next % 17) + 1);
    ASSERT_EQ(out[0], uint8_t(next >> 8));
    ASSERT_EQ(out.back(), out.size() == 1 ? uint8_t(next >> 8) : uint8_t(next));
    ++next;
  }
  producer.join();
  EXPECT_TRUE(q.IsEmpty());
}

}}  // namespace
