// Engine memory: pools, heap chunk sizes, exhaustion and reset.
#include <algorithm>
#include <cstring>
#include <vector>

#include "cas/core/expr_node.h"
#include "engine_fixture.h"

#if defined(__SANITIZE_ADDRESS__)
#define TLX_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TLX_TEST_ASAN 1
#endif
#endif

namespace { inline namespace TLX_UNITY_ID {

using MemoryTest = EngineTest;

TEST_F(MemoryTest, RequestsGoToThePoolOfTheirSizeOrTheHeap) {
  void* a = CasAlloc(8);
  void* b = CasAlloc(16);
  void* c = CasAlloc(17);
  EXPECT_TRUE(CasIsInPool8(a));
  EXPECT_TRUE(CasIsInPool16(b));
  EXPECT_FALSE(CasIsInPool8(c) || CasIsInPool16(c));
  EXPECT_NE(CasRefOf(a), 0u);
  EXPECT_EQ(CasPtrOf(CasRefOf(b)), b);
}

TEST_F(MemoryTest, ExhaustedNodePoolContinuesFromTheHeap) {
  void* last = nullptr;
  for (int i = 0; i < 2560; ++i) {
    last = CasAlloc(16);
    ASSERT_TRUE(CasIsInPool16(last)) << i;
  }
  void* extra = CasAlloc(16);
  EXPECT_FALSE(CasIsInPool16(extra));
  const uint32_t top = CasHeapTopSize();
  CasFree(extra);  // back to the heap: it borders the top chunk and joins it
  EXPECT_EQ(CasHeapTopSize(), top + 20);
  CasFree(last);
  EXPECT_EQ(CasAlloc(16), last);  // freed pool blocks are reused
}

TEST_F(MemoryTest, HeapChunkSizes) {
  EXPECT_EQ(CasHeapChunkSize(CasHeapAlloc(11)), 16u);
  EXPECT_EQ(CasHeapChunkSize(CasHeapAlloc(12)), 16u);
  EXPECT_EQ(CasHeapChunkSize(CasHeapAlloc(13)), 20u);
}

TEST_F(MemoryTest, FreedChunksAreReusedAndMerged) {
  void* a = CasHeapAlloc(100);
  void* b = CasHeapAlloc(100);
  void* guard = CasHeapAlloc(100);
  CasHeapFree(a);
  CasHeapFree(b);  // merges with a into one free chunk of 208 bytes
  void* big = CasHeapAlloc(200);
  EXPECT_EQ(big, a);
  CasHeapFree(big);
  CasHeapFree(guard);
  void* small = CasHeapAlloc(40);
  EXPECT_EQ(small, a);
}

TEST_F(MemoryTest, ExhaustionRaisesFourAndResetRecovers) {
  CasAlloc(1);  // create the region and pools
  const size_t request = CasHeapTopSize();  // needs 16 bytes more than the top has
  EXPECT_EQ(Run([&] { CasHeapAlloc(request); }), kCasMemory);
  CasMemoryReset();
  EXPECT_EQ(Run([&] { CasHeapAlloc(request - 100); }), 0);
}

TEST_F(MemoryTest, ReallocOfACellMovesItIntoTheNodePool) {
  auto* cell = static_cast<uint8_t*>(CasAlloc(8));
  std::memcpy(cell, "ABCDEFGH", 8);
  void* same = CasRealloc(cell, 6);
  EXPECT_EQ(same, cell);
  auto* moved = static_cast<uint8_t*>(CasRealloc(cell, 12));
  EXPECT_TRUE(CasIsInPool16(moved));
  EXPECT_EQ(std::memcmp(moved, "ABCDEFGH", 8), 0);
}

TEST_F(MemoryTest, HeapReallocGrowsInPlaceAndKeepsContents) {
  auto* p = static_cast<uint8_t*>(CasHeapAlloc(40));
  for (int i = 0; i < 40; ++i) p[i] = static_cast<uint8_t>(i);
  auto* q = static_cast<uint8_t*>(CasHeapRealloc(p, 400));  // borders the top: grows in place
  EXPECT_EQ(q, p);
  void* blocker = CasHeapAlloc(20);
  auto* r = static_cast<uint8_t*>(CasHeapRealloc(q, 1000));  // must move
  EXPECT_NE(r, q);
  for (int i = 0; i < 40; ++i) ASSERT_EQ(r[i], i);
  // The chunk before r (the blocker's) is in use; freeing it lets r grow down.
  CasHeapFree(blocker);
  auto* s = static_cast<uint8_t*>(CasHeapRealloc(r, 1010));
  for (int i = 0; i < 40; ++i) ASSERT_EQ(s[i], i);
}

// Random allocations, frees and reallocations keep every live block's bytes
// and the heap's chunk and bin structure consistent, for small blocks (exact
// bins) and large ones (sorted bins, exhaustion).
TEST_F(MemoryTest, RandomWorkloadKeepsBlocksAndHeapIntact) {
  struct Live {
    uint8_t* p;
    size_t n;
    uint8_t fill;
  };
  struct Shape {
    size_t maxAlloc, maxRealloc, maxLive;
  };
  for (const Shape shape : {Shape{600, 900, 200}, Shape{9000, 12000, 24}}) {
    CasResetEngineForTest();
    std::vector<Live> live;
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFF; };
    int exhausted = 0;
    for (int step = 0; step < 20000; ++step) {
      const int code = Run([&] {
        const uint32_t r = next();
        if (live.size() < shape.maxLive && (r % 3 != 0 || live.empty())) {
          const size_t n = 1 + next() % shape.maxAlloc;
          auto* p = static_cast<uint8_t*>(CasAlloc(n));
          const auto fill = static_cast<uint8_t>(step);
          std::memset(p, fill, n);
          live.push_back({p, n, fill});
        } else {
          const size_t i = next() % live.size();
          for (size_t k = 0; k < live[i].n; ++k) ASSERT_EQ(live[i].p[k], live[i].fill);
          if (r % 2) {
            const size_t n = 1 + next() % shape.maxRealloc;
            auto* p = static_cast<uint8_t*>(CasRealloc(live[i].p, n));
            const size_t keep = std::min(n, live[i].n);
            for (size_t k = 0; k < keep; ++k) ASSERT_EQ(p[k], live[i].fill);
            std::memset(p, live[i].fill, n);
            live[i] = {p, n, live[i].fill};
          } else {
            CasFree(live[i].p);
            live.erase(live.begin() + static_cast<long>(i));
          }
        }
      });
      if (code == kCasMemory) {
        // Exhaustion leaves every block as it was; start afresh.
        ++exhausted;
        ASSERT_EQ(CasHeapCheck(), nullptr);
        live.clear();
        CasMemoryReset();
      } else {
        ASSERT_EQ(code, 0);
      }
      if (step % 97 == 0) {
        const char* fault = CasHeapCheck();
        ASSERT_EQ(fault, nullptr) << fault << " at step " << step;
      }
    }
    EXPECT_EQ(CasHeapCheck(), nullptr);
    if (shape.maxAlloc > 1000) {
      EXPECT_GT(exhausted, 0);
    }
  }
}

TEST_F(MemoryTest, NodePoolHandsOutFreshBlocksThenFreedOnesLastInFirstOut) {
  ASSERT_EQ(Run([] {
              NodePool pool;
              NodePoolInit(pool, 16);
              EXPECT_EQ(NodePoolAlloc(pool), nullptr);  // no region yet
              NodePoolCreate(pool, 40960, 16, CasHeapAlloc);
              const NodePool created = pool;
              NodePoolCreate(pool, 40960, 16, CasHeapAlloc);  // has a region: nothing changes
              EXPECT_EQ(std::memcmp(&pool, &created, sizeof pool), 0);
              auto* start = static_cast<uint8_t*>(CasPtrOf(pool.start));
              std::vector<void*> blocks;
              while (void* b = NodePoolAlloc(pool)) blocks.push_back(b);
              ASSERT_EQ(blocks.size(), 2560u);
              EXPECT_EQ(blocks.front(), start);
              EXPECT_EQ(blocks.back(), start + 40960 - 16);
              NodePoolFree(pool, blocks[7]);
              NodePoolFree(pool, blocks[3]);
              EXPECT_EQ(NodePoolAlloc(pool), blocks[3]);
              EXPECT_EQ(NodePoolAlloc(pool), blocks[7]);
              EXPECT_EQ(NodePoolAlloc(pool), nullptr);

              // Fresh blocks go before freed ones.
              NodePool small;
              NodePoolInit(small, 8);
              NodePoolCreate(small, 64, 8, CasHeapAlloc);
              void* first = NodePoolAlloc(small);
              NodePoolFree(small, first);
              EXPECT_NE(NodePoolAlloc(small), first);
              NodePoolRelease(small, CasHeapFree);
              EXPECT_EQ(small.start, 0u);
              EXPECT_EQ(CasHeapCheck(), nullptr);
            }),
            0);
}

TEST_F(MemoryTest, AMarkReleasesWhatWasAllocatedAfterItAndNothingElse) {
  ASSERT_EQ(Run([] {
              void* before = CasAlloc(16);  // creates the pools
              const uint32_t top = CasHeapTopSize();
              void* grownBefore = CasAlloc(40);
              std::memset(grownBefore, 0x5A, 40);
              const int outer = CasMemoryMark();
              void* cell = CasAlloc(8);
              void* node = CasAlloc(16);
              void* chunk = CasAlloc(300);
              CasFree(node);  // freed by its user: not freed twice
              void* once = CasAlloc(200);
              CasFree(once);
              EXPECT_EQ(CasAlloc(200), once);  // the same chunk again, logged twice, freed once
              chunk = CasRealloc(chunk, 3000);
              void* cellGrown = CasRealloc(cell, 64);  // leaves its pool
              grownBefore = CasRealloc(grownBefore, 5000);  // still the outer owner's
              const int inner = CasMemoryMark();
              EXPECT_EQ(inner, outer + 1);
              void* deep = CasAlloc(200);
              CasMemoryRelease(inner);
              EXPECT_EQ(CasMemoryMarkDepth(), outer + 1);
              EXPECT_EQ(CasHeapCheck(), nullptr);
              void* again = CasAlloc(200);
              EXPECT_EQ(again, deep);  // the inner block went back
              (void)chunk, (void)cellGrown;
              CasMemoryRelease(outer);
              EXPECT_EQ(CasMemoryMarkDepth(), outer);
              EXPECT_EQ(CasHeapCheck(), nullptr);

              // The outer owner's blocks are alive and whole.
              std::vector<uint8_t> expected(40, 0x5A);
              EXPECT_EQ(std::memcmp(grownBefore, expected.data(), 40), 0);
              CasFree(before);
              CasFree(grownBefore);
              EXPECT_EQ(CasHeapTopSize(), top);
            }),
            0);
}

TEST_F(MemoryTest, AKeptMarkLeavesItsBlocksToTheMarksStillOpen) {
  ASSERT_EQ(Run([] {
              const int outer = CasMemoryMark();
              const int inner = CasMemoryMark();
              void* kept = CasAlloc(200);
              CasMemoryKeep(inner);
              EXPECT_EQ(CasMemoryMarkDepth(), outer + 1);
              // The outer release still frees what the kept mark had logged.
              CasMemoryRelease(outer);
              EXPECT_EQ(CasMemoryMarkDepth(), outer);
              EXPECT_EQ(CasHeapCheck(), nullptr);
              EXPECT_EQ(CasAlloc(200), kept);
              // With no mark left the kept block belongs to its caller alone.
              const int only = CasMemoryMark();
              void* mine = CasAlloc(300);
              CasMemoryKeep(only);
              EXPECT_EQ(CasMemoryMarkDepth(), only);
              const int later = CasMemoryMark();
              CasMemoryRelease(later);
              std::memset(mine, 1, 300);  // still alive
              CasFree(mine);
              EXPECT_EQ(CasHeapCheck(), nullptr);
            }),
            0);
}

TEST_F(MemoryTest, AMarkHeldOverALongCalculationLogsNoMoreThanTheBlocksInUse) {
  ASSERT_EQ(Run([] {
              void* first = CasAlloc(16);  // creates the pools
              const uint32_t top = CasHeapTopSize();
              auto churn = [] {
                for (int i = 0; i < 100000; ++i) CasFree(CasAlloc(i % 3 == 0 ? 8 : i % 3 == 1 ? 16 : 120));
              };
              const int outer = CasMemoryMark();
              auto* held = static_cast<uint8_t*>(CasAlloc(100));
              std::memset(held, 0x3C, 100);
              churn();
              const int inner = CasMemoryMark();
              void* innerBlock = CasAlloc(100);
              churn();
              // Every allocation logged would be 200000 entries of host memory beside
              // an engine region that never held more than four blocks.
              EXPECT_LE(CasMemoryMarkLogLength(), 2048u);
              CasMemoryRelease(inner);
              EXPECT_EQ(CasHeapCheck(), nullptr);
              EXPECT_EQ(CasAlloc(100), innerBlock);  // the inner mark's block went back
              std::vector<uint8_t> expected(100, 0x3C);
              EXPECT_EQ(std::memcmp(held, expected.data(), 100), 0);  // the outer one did not
              CasMemoryRelease(outer);
              EXPECT_EQ(CasHeapCheck(), nullptr);
              EXPECT_EQ(CasHeapTopSize(), top);  // every chunk of the churn went back
              CasFree(first);
            }),
            0);
}

TEST_F(MemoryTest, ABlockResizedIntoAnAddressAnInnerMarkOnceHeldStaysWithItsOwner) {
  ASSERT_EQ(Run([] {
              CasAlloc(16);  // creates the pools
              const int outer = CasMemoryMark();
              auto* owned = static_cast<uint8_t*>(CasAlloc(100));
              CasAlloc(100);  // keeps the owned block from growing where it stands
              const int inner = CasMemoryMark();
              void* given = CasAlloc(300);
              CasAlloc(100);  // keeps the given-back chunk out of the top
              CasFree(given);
              std::memset(owned, 0x6B, 100);
              auto* moved = static_cast<uint8_t*>(CasRealloc(owned, 300));
              ASSERT_EQ(moved, given);  // the outer block moved into the inner mark's old chunk
              CasMemoryRelease(inner);
              EXPECT_EQ(CasHeapCheck(), nullptr);
              EXPECT_NE(CasAlloc(300), moved);  // still the outer owner's
              std::vector<uint8_t> expected(100, 0x6B);
              EXPECT_EQ(std::memcmp(moved, expected.data(), 100), 0);
              CasMemoryRelease(outer);
              EXPECT_EQ(CasHeapCheck(), nullptr);
            }),
            0);
}

TEST_F(MemoryTest, AResetInsideAMarkLeavesNothingForItsRelease) {
  ASSERT_EQ(Run([] {
              const int mark = CasMemoryMark();
              CasAlloc(16);
              CasAlloc(500);
              CasMemoryReset();  // the pools take new regions from the heap inside the mark
              void* after = CasAlloc(16);
              CasMemoryRelease(mark);
              EXPECT_EQ(CasHeapCheck(), nullptr);
              // The pools' regions survived the release: blocks still come from them.
              EXPECT_TRUE(CasIsInPool16(CasAlloc(16)));
              EXPECT_TRUE(CasIsInPool16(after));
            }),
            0);
  // A heap created lazily inside a mark keeps its pools too.
  CasResetEngineForTest();
  ASSERT_EQ(Run([] {
              CasMemoryScope scope;
              EXPECT_TRUE(CasIsInPool8(CasAlloc(8)));
            }),
            0);
  ASSERT_EQ(Run([] { EXPECT_TRUE(CasIsInPool8(CasAlloc(8))); }), 0);
  EXPECT_EQ(CasHeapCheck(), nullptr);
}

#ifdef TLX_TEST_ASAN
TEST_F(MemoryTest, ANodeReadAfterTheMemoryResetIsReported) {
  ExprNode* node = nullptr;
  ASSERT_EQ(Run([&] { node = CasIntegerFromShort(7); }), 0);
  CasMemoryReset();
  EXPECT_DEATH({ volatile uint8_t op = node->op; (void)op; }, "use-after-poison");
}
#endif

}}  // namespace
