// Engine memory: a binned private heap in one region, two block pools carved
// from it, and the reset that throws all of it away.
#include "cas/core/cas_memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <algorithm>
#include <vector>

#include "cas/core/cas_error.h"
#include "cas/core/cas_globals.h"

#if defined(__SANITIZE_ADDRESS__)
#define TLX_CAS_POISON 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TLX_CAS_POISON 1
#endif
#endif
#ifdef TLX_CAS_POISON
#include <sanitizer/asan_interface.h>
#endif

namespace {

// Under AddressSanitizer, blocks in a pool's free list or the heap's free
// chunks and everything a memory reset throws away are poisoned, so that a
// tree used after it was freed or reset is reported. The allocator's own
// bookkeeping words unpoison themselves as they are touched.
void Poison(const void* p, size_t n) {
#ifdef TLX_CAS_POISON
  ASAN_POISON_MEMORY_REGION(p, n);
#else
  (void)p, (void)n;
#endif
}
void Unpoison(const void* p, size_t n) {
#ifdef TLX_CAS_POISON
  ASAN_UNPOISON_MEMORY_REGION(p, n);
#else
  (void)p, (void)n;
#endif
}

// Every chunk begins with a 32-bit size word; bit 0 tells that the chunk
// before it is in use. A free chunk holds the offsets of its bin neighbours
// after the size word and repeats its size in its last word.
constexpr uint32_t kPrevInUse = 1;
// Chunk offsets start at 0, so "no chunk" in bins and the remainder slot is all ones.
constexpr CasRef kNoChunk = 0xFFFFFFFFu;
constexpr uint32_t kMinChunk = 16;
constexpr uint32_t kPool8Bytes = 12288;
constexpr uint32_t kPool16Bytes = 40960;

CasHeapState& H() { return g_cas.heap; }

// The blocks handed out while marks are open, in order, and where each open
// mark began in that log. A bit per 4-byte offset of the region tells that
// the block starting there is logged and still in use, so a free costs a bit
// and a release frees exactly the live blocks logged after its mark (an entry
// of 0 was dropped, see CompactLog). Kept beside the allocator rather than in
// g_cas, whose reset clears it bytewise; CasHeapDestroy (part of that reset)
// empties it.
struct Marks {
  std::vector<CasRef> log;
  std::vector<size_t> starts;  // log position of each open mark, innermost last
  std::vector<uint64_t> live;
  int suspended = 0;  // allocator-internal blocks (pool regions) belong to no mark
};
uint32_t g_epoch = 0;

// Constant-initialised (empty vectors), so every allocation reads it without a guard.
constinit Marks g_marks;
Marks& M() { return g_marks; }

bool LiveBit(CasRef r) {
  const size_t i = r >> 2;
  return (i >> 6) < M().live.size() && (M().live[i >> 6] >> (i & 63)) & 1;
}
// Every allocation and free under an open mark sets or clears a bit: the common case is
// inlined, the growth of the map kept out of the way.
[[gnu::noinline]] void GrowLiveBits(size_t word) {
  auto& live = M().live;
  live.resize(word + 1 + live.size() / 2, 0);
}
[[gnu::always_inline]] inline void SetLiveBit(CasRef r, bool on) {
  const size_t i = r >> 2;
  auto& live = M().live;
  if ((i >> 6) >= live.size()) {
    if (!on) return;
    GrowLiveBits(i >> 6);
  }
  if (on)
    live[i >> 6] |= uint64_t{1} << (i & 63);
  else
    live[i >> 6] &= ~(uint64_t{1} << (i & 63));
}

// Drops from the log every entry that no release would free: blocks given
// back since they were logged, and the older entries of an address handed
// out again (its newest entry is its owner). A mark held over a long
// calculation would otherwise log every allocation of it, host memory that
// grows with the work done rather than with the engine memory in use. Open
// marks keep their places among the entries that remain.
[[gnu::noinline]] void CompactLog() {
  Marks& m = M();
  std::vector<CasRef>& log = m.log;
  // Newest first: the first entry met of a live address keeps it, and its
  // live bit is cleared meanwhile, so that older entries of it are dropped.
  for (size_t i = log.size(); i-- > 0;) {
    if (log[i] != 0 && LiveBit(log[i]))
      SetLiveBit(log[i], false);
    else
      log[i] = 0;
  }
  size_t kept = 0;
  size_t s = 0;
  for (size_t i = 0; i < log.size(); ++i) {
    for (; s < m.starts.size() && m.starts[s] <= i; ++s) m.starts[s] = kept;
    if (log[i] == 0) continue;
    SetLiveBit(log[i], true);
    log[kept++] = log[i];
  }
  for (; s < m.starts.size(); ++s) m.starts[s] = kept;
  log.resize(kept);
}

// Below this many entries the log is never compacted.
constexpr size_t kLogCompactFrom = 1024;

void Track(const void* p) {
  if (!p || M().starts.empty() || M().suspended != 0) return;
  std::vector<CasRef>& log = M().log;
  // Compacting only when the log would grow keeps the cost per allocation
  // constant and the log within twice the blocks still in use.
  if (log.size() >= kLogCompactFrom && log.size() == log.capacity()) CompactLog();
  const CasRef r = CasRefOf(p);
  log.push_back(r);
  SetLiveBit(r, true);
}
// A block given back by its user: its release is not the mark's to do.
void Forget(const void* p) {
  if (p && !M().log.empty()) SetLiveBit(CasRefOf(p), false);
}
// Takes a live logged block out of its mark, for a resize to hand on: the
// log position it held, -1 when it belongs to no mark.
long TakeOwnership(const void* p) {
  if (!p || M().log.empty()) return -1;
  const CasRef r = CasRefOf(p);
  if (!LiveBit(r)) return -1;
  SetLiveBit(r, false);
  for (size_t i = M().log.size(); i-- > 0;)
    if (M().log[i] == r) return static_cast<long>(i);
  return -1;
}
void Retrack(const void* p, long position) {
  if (position < 0 || !p) return;
  const CasRef r = CasRefOf(p);
  std::vector<CasRef>& log = M().log;
  // A later entry of the same address is of a block given back since: left
  // in place, the release of a mark opened after the owner's would free the
  // block the owner still holds.
  for (size_t i = static_cast<size_t>(position) + 1; i < log.size(); ++i)
    if (log[i] == r) log[i] = 0;
  log[static_cast<size_t>(position)] = r;
  SetLiveBit(r, true);
}
// The region was emptied: no logged block is alive; the marks stay open.
void ForgetTracked() {
  for (const CasRef r : M().log) SetLiveBit(r, false);
  M().log.clear();
  for (size_t& start : M().starts) start = 0;
}

class SuspendTracking {
 public:
  SuspendTracking() { ++M().suspended; }
  ~SuspendTracking() { --M().suspended; }
};

uint32_t& Word(CasRef off) {
  Unpoison(H().region + off, 4);
  return *reinterpret_cast<uint32_t*>(H().region + off);
}
uint32_t SizeOf(CasRef c) { return Word(c) & ~3u; }
bool PrevInUse(CasRef c) { return (Word(c) & kPrevInUse) != 0; }
void SetSize(CasRef c, uint32_t size, bool prevInUse) { Word(c) = size | (prevInUse ? kPrevInUse : 0); }
void SetFoot(CasRef c, uint32_t size) { Word(c + size - 4) = size; }
CasRef& Fwd(CasRef c) { return Word(c + 4); }
CasRef& Bck(CasRef c) { return Word(c + 8); }
void SetPrevBit(CasRef c, bool inUse) {
  if (inUse)
    Word(c) |= kPrevInUse;
  else
    Word(c) &= ~kPrevInUse;
}

uint32_t ChunkSizeFor(size_t n) {
  if (n < 12) return kMinChunk;
  return static_cast<uint32_t>((n + 7) & ~size_t{3});
}

int BinIndex(uint32_t s) {
  if (s < 128) return static_cast<int>(s / 4);
  if (s < 384) return static_cast<int>(s / 32 + 28);
  if (s < 1408) return static_cast<int>(s / 128 + 37);
  if (s < 3456) return static_cast<int>(s / 512 + 46);
  if (s < 7552) return static_cast<int>(s / 4096 + 53);
  return 62;
}
bool IsExactBin(int bin) { return bin < 32; }

void Unlink(CasRef c) {
  const int bin = BinIndex(SizeOf(c));
  const CasRef f = Fwd(c), b = Bck(c);
  if (b != kNoChunk) Fwd(b) = f; else H().binHead[bin] = f;
  if (f != kNoChunk) Bck(f) = b; else H().binTail[bin] = b;
}

// Exact bins append at the end; sorted bins go after the last chunk that is
// not larger than this one.
void PutInBin(CasRef c) {
  const uint32_t size = SizeOf(c);
  const int bin = BinIndex(size);
  const bool wasEmpty = H().binHead[bin] == kNoChunk;
  CasRef after = H().binTail[bin];
  if (!IsExactBin(bin))
    while (after != kNoChunk && SizeOf(after) > size) after = Bck(after);
  const CasRef before = after != kNoChunk ? Fwd(after) : H().binHead[bin];
  Bck(c) = after;
  Fwd(c) = before;
  if (after != kNoChunk) Fwd(after) = c; else H().binHead[bin] = c;
  if (before != kNoChunk) Bck(before) = c; else H().binTail[bin] = c;
  if (IsExactBin(bin) || wasEmpty) H().binMap |= static_cast<uint16_t>(1u << (bin / 4));
}

// Takes a free chunk out of the bin or last-remainder slot it sits in.
void Detach(CasRef c) {
  if (c == H().lastRemainder)
    H().lastRemainder = kNoChunk;
  else
    Unlink(c);
}

uint32_t TopSize() { return H().regionSize - H().top; }

// Marks chunk c (taken whole, size already set) in use.
CasRef Use(CasRef c) {
  SetPrevBit(c + SizeOf(c), true);
  return c + 4;
}

// Cuts a free chunk c into an in-use front of size want and a free rest.
CasRef SplitFront(CasRef c, uint32_t want) {
  const uint32_t size = SizeOf(c);
  SetSize(c, want, PrevInUse(c));
  const CasRef rest = c + want;
  SetSize(rest, size - want, true);
  SetFoot(rest, size - want);
  return rest;
}

void RaiseMemory() { CasThrow(kCasMemory); }

CasRef FromTop(uint32_t want) {
  if (TopSize() < want + kMinChunk) return 0;
  const CasRef c = H().top;
  const bool prev = PrevInUse(c);
  H().top = c + want;
  SetSize(c, want, prev);
  SetSize(H().top, TopSize(), true);
  return c + 4;
}

// Steps 2 to 6 of the allocation; 0 when nothing fits.
CasRef AllocChunk(uint32_t want) {
  int startBin;
  const int bin = BinIndex(want);
  if (want < 124) {
    for (int b = bin; b <= bin + 1; ++b) {
      const CasRef c = H().binHead[b];
      if (c != kNoChunk) {
        Unlink(c);
        return Use(c);
      }
    }
    startBin = bin + 2;
  } else {
    startBin = bin + 1;
    for (CasRef c = H().binHead[bin]; c != kNoChunk; c = Fwd(c)) {
      const uint32_t size = SizeOf(c);
      if (size < want) continue;
      if (size - want < kMinChunk) {
        Unlink(c);
        return Use(c);
      }
      startBin = bin;
      break;
    }
  }

  if (const CasRef r = H().lastRemainder; r != kNoChunk) {
    const uint32_t size = SizeOf(r);
    if (size >= want + kMinChunk) {
      H().lastRemainder = SplitFront(r, want);
      return r + 4;
    }
    H().lastRemainder = kNoChunk;
    if (size >= want) return Use(r);
    PutInBin(r);
  }

  for (int entry = startBin; entry < 64;) {
    int group = entry / 4;
    if (!(H().binMap & (1u << group))) {
      // Next group whose bit is set.
      ++group;
      while (group < 16 && !(H().binMap & (1u << group))) ++group;
      if (group >= 16) break;
      entry = group * 4;
    }
    for (int b = entry; b < group * 4 + 4; ++b) {
      for (CasRef c = H().binHead[b]; c != kNoChunk; c = Fwd(c)) {
        const uint32_t size = SizeOf(c);
        if (size < want) continue;
        Unlink(c);
        if (size - want >= kMinChunk) {
          H().lastRemainder = SplitFront(c, want);
          return c + 4;
        }
        return Use(c);
      }
    }
    bool earlierEmpty = true;
    for (int b = group * 4; b < entry; ++b) earlierEmpty &= H().binHead[b] == kNoChunk;
    if (earlierEmpty) H().binMap &= static_cast<uint16_t>(~(1u << group));
    entry = group * 4 + 4;
  }
  return FromTop(want);
}

}  // namespace

void NodePoolInit(NodePool& pool, uint32_t blockSize) {
  pool = NodePool{};
  pool.blockSize = blockSize;
}

void NodePoolCreate(NodePool& pool, uint32_t bytes, uint32_t blockSize, void* (*allocator)(size_t)) {
  if (pool.start) return;
  void* region = allocator(bytes);
  pool.blockSize = blockSize;
  if (!region) return;
  Poison(region, bytes);
  pool.start = CasRefOf(region);
  pool.end = pool.start + bytes;
  pool.lastBlock = pool.end - blockSize;
  pool.nextUnused = pool.start;
  pool.freeList = 0;
}

void NodePoolRelease(NodePool& pool, void (*release)(void*)) {
  if (!pool.start) return;
  release(CasPtrOf(pool.start));
  pool.start = 0;
}

void* NodePoolAlloc(NodePool& pool) {
  if (pool.nextUnused) {
    const CasRef b = pool.nextUnused;
    pool.nextUnused = b == pool.lastBlock ? 0 : b + pool.blockSize;
    Unpoison(CasPtrOf(b), pool.blockSize);
    return CasPtrOf(b);
  }
  if (pool.freeList) {
    const CasRef b = pool.freeList;
    Unpoison(CasPtrOf(b), pool.blockSize);
    pool.freeList = Word(b);
    return CasPtrOf(b);
  }
  return nullptr;
}

void NodePoolFree(NodePool& pool, void* block) {
  const CasRef r = CasRefOf(block);
  Word(r) = pool.freeList;
  pool.freeList = r;
  Poison(block, pool.blockSize);
}

namespace {
bool InPool(const NodePool& pool, CasRef r) { return pool.start && r >= pool.start && r < pool.end; }
}  // namespace

void CasSetHeapUnits(int units) { H().units = units < 1 ? 1 : units > 255 ? 255 : units; }
int CasGetHeapUnits() { return H().units; }
bool CasHeapExists() { return H().region != nullptr; }

void CasHeapCreate() {
  if (H().region) return;
  const uint32_t size = static_cast<uint32_t>(H().units) * 65536u;
  H().region = new (std::nothrow) uint8_t[size];
  if (!H().region) {
    CasThrowText("Failed to allocate heap");
    return;
  }
  H().regionSize = size;
  CasHeapReset();
}

void CasHeapDestroy() {
  ++g_epoch;
  if (H().region) Unpoison(H().region, H().regionSize);
  delete[] H().region;
  H().region = nullptr;
  H().regionSize = 0;
  NodePoolInit(g_cas.pool8, 8);
  NodePoolInit(g_cas.pool16, 16);
  M() = Marks{};
}

uint32_t CasMemoryEpoch() { return g_epoch; }

void CasHeapReset() {
  ++g_epoch;
  if (!H().region) return;
  for (int b = 0; b < 64; ++b) H().binHead[b] = H().binTail[b] = kNoChunk;
  H().binMap = 0;
  H().lastRemainder = kNoChunk;
  // Offset 0 stays the null handle: the first chunk's payload starts at 4.
  H().top = 0;
  SetSize(0, H().regionSize, true);
  NodePoolInit(g_cas.pool8, 8);
  NodePoolInit(g_cas.pool16, 16);
  ForgetTracked();
}

void* CasHeapAlloc(size_t n) {
  if (!H().region) {
    CasHeapCreate();
    if (!H().region) return nullptr;
  }
  if (n > H().regionSize) {
    RaiseMemory();
    return nullptr;
  }
  const CasRef p = AllocChunk(ChunkSizeFor(n));
  if (!p) {
    RaiseMemory();
    return nullptr;
  }
  Unpoison(CasPtrOf(p), SizeOf(p - 4) - 4);  // the whole chunk: a move copies all of it
  Track(CasPtrOf(p));
  return CasPtrOf(p);
}

namespace {
void FreeChunk(void* p);
}  // namespace

void CasHeapFree(void* p) {
  if (!p) return;
  Forget(p);
  const uint32_t payload = SizeOf(CasRefOf(p) - 4) - 4;
  FreeChunk(p);
  Poison(p, payload);
}

namespace {
void FreeChunk(void* p) {
  CasRef c = CasRefOf(p) - 4;
  uint32_t size = SizeOf(c);
  bool keepAsRemainder = false;
  const CasRef next = c + size;
  if (!PrevInUse(c)) {
    const uint32_t prevSize = Word(c - 4);
    c -= prevSize;
    keepAsRemainder |= c == H().lastRemainder;
    Detach(c);
    size += prevSize;
  }
  if (next == H().top) {
    H().top = c;
    SetSize(c, TopSize(), true);
    return;
  }
  const uint32_t nextSize = SizeOf(next);
  if (!PrevInUse(next + nextSize)) {
    keepAsRemainder |= next == H().lastRemainder;
    Detach(next);
    size += nextSize;
  }
  SetSize(c, size, true);
  SetFoot(c, size);
  SetPrevBit(c + size, false);
  if (keepAsRemainder)
    H().lastRemainder = c;
  else
    PutInBin(c);
}
}  // namespace

namespace {
void* HeapRealloc(void* p, size_t n);
}  // namespace

// A resized block keeps the owner of the block it replaces.
void* CasHeapRealloc(void* p, size_t n) {
  if (!p) return CasHeapAlloc(n);
  const long position = TakeOwnership(p);
  void* out;
  {
    SuspendTracking inside;
    out = HeapRealloc(p, n);
  }
  Retrack(out ? out : p, position);
  return out;
}

namespace {
void* HeapRealloc(void* p, size_t n) {
  if (n > H().regionSize) {
    RaiseMemory();
    return nullptr;
  }
  const uint32_t want = ChunkSizeFor(n);
  CasRef c = CasRefOf(p) - 4;
  uint32_t size = SizeOf(c);
  const uint32_t oldPayload = size - 4;
  if (size < want) {
    const CasRef next = c + size;
    const bool nextIsTop = next == H().top;
    const uint32_t nextSize = nextIsTop ? TopSize() : SizeOf(next);
    const bool nextFree = nextIsTop || !PrevInUse(next + nextSize);
    // Room the following chunk can give (the top must keep 16 bytes).
    const uint32_t nextGives = !nextFree ? 0 : nextIsTop ? (nextSize >= kMinChunk ? nextSize - kMinChunk : 0) : nextSize;
    const uint32_t prevSize = PrevInUse(c) ? 0 : Word(c - 4);

    auto takeNext = [&](CasRef chunk, uint32_t& total) {
      if (nextIsTop) {
        const uint32_t extra = want - total;
        H().top = chunk + want;
        SetSize(H().top, TopSize(), true);
        total += extra;
      } else {
        Detach(next);
        total += nextSize;
      }
    };

    if (size + nextGives >= want && nextGives) {
      takeNext(c, size);
      SetSize(c, size, PrevInUse(c));
      if (!nextIsTop) SetPrevBit(c + size, true);
    } else if (prevSize && size + prevSize + nextGives >= want) {
      const CasRef prev = c - prevSize;
      Detach(prev);
      uint32_t total = prevSize + size;
      if (total < want) takeNext(prev, total);
      Unpoison(H().region + prev + 4, oldPayload);
      std::memmove(H().region + prev + 4, H().region + c + 4, oldPayload);
      c = prev;
      size = total;
      SetSize(c, size, true);
      if (c + size != H().top) SetPrevBit(c + size, true);
    } else {
      void* fresh = CasHeapAlloc(n);
      if (!fresh) return nullptr;
      std::memcpy(fresh, p, oldPayload);
      CasHeapFree(p);
      return fresh;
    }
  }
  if (size - want >= kMinChunk) {
    // Split the excess off as an in-use chunk and free it, so it merges.
    const CasRef rest = c + want;
    SetSize(c, want, PrevInUse(c));
    SetSize(rest, size - want, true);
    SetPrevBit(rest + (size - want), true);
    CasHeapFree(H().region + rest + 4);
  }
  Unpoison(H().region + c + 4, SizeOf(c) - 4);
  return H().region + c + 4;
}
}  // namespace

void CasPoolsCreate() {
  SuspendTracking regions;
  NodePoolCreate(g_cas.pool8, kPool8Bytes, 8, CasHeapAlloc);
  NodePoolCreate(g_cas.pool16, kPool16Bytes, 16, CasHeapAlloc);
}

void* CasAlloc(size_t n) {
  if (!g_cas.pool8.start || !g_cas.pool16.start) CasPoolsCreate();
  if (n <= 16) {
    NodePool& pool = n <= 8 ? g_cas.pool8 : g_cas.pool16;
    if (void* block = NodePoolAlloc(pool)) {
      Track(block);
      return block;
    }
  }
  void* block = CasHeapAlloc(n);
  if (!block) {
    // The raise returned: no guarded entry is open, and no caller of the
    // engine's builders can go on without the block.
    std::fprintf(stderr, "algebra engine: memory exhausted outside a guarded entry\n");
    std::abort();
  }
  return block;
}

void CasFree(void* p) {
  if (!p) return;
  const CasRef r = CasRefOf(p);
  // Nodes first: they are most of the blocks freed.
  NodePool* pool = InPool(g_cas.pool16, r) ? &g_cas.pool16 : InPool(g_cas.pool8, r) ? &g_cas.pool8 : nullptr;
  if (!pool) {
    CasHeapFree(p);
    return;
  }
  Forget(p);
  NodePoolFree(*pool, p);
}

void* CasRealloc(void* p, size_t n) {
  if (!p) return CasAlloc(n);
  const CasRef r = CasRefOf(p);
  NodePool* pool = InPool(g_cas.pool8, r) ? &g_cas.pool8 : InPool(g_cas.pool16, r) ? &g_cas.pool16 : nullptr;
  if (!pool) return CasHeapRealloc(p, n);
  if (pool->blockSize >= n) return p;
  const long position = TakeOwnership(p);
  void* fresh;
  {
    SuspendTracking inside;
    fresh = CasAlloc(n);
  }
  if (!fresh) {
    Retrack(p, position);
    return nullptr;
  }
  std::memcpy(fresh, p, pool->blockSize);
  NodePoolFree(*pool, p);
  Retrack(fresh, position);
  return fresh;
}

void CasMemoryReset() {
  if (H().region) Poison(H().region, H().regionSize);
  CasHeapReset();
  if (H().region) CasPoolsCreate();
  g_cas.appEvalFlag = false;
}

int CasMemoryMark() {
  M().starts.push_back(M().log.size());
  return static_cast<int>(M().starts.size()) - 1;
}

void CasMemoryRelease(int mark) {
  Marks& m = M();
  if (mark < 0 || mark >= static_cast<int>(m.starts.size())) return;
  const size_t start = std::min(m.starts[static_cast<size_t>(mark)], m.log.size());
  // A free only clears live bits, so the log can be walked while freeing; an
  // address logged twice (freed and handed out again) is live once.
  for (size_t i = start; i < m.log.size(); ++i)
    if (m.log[i] != 0 && LiveBit(m.log[i])) CasFree(CasPtrOf(m.log[i]));
  m.log.resize(start);
  m.starts.resize(static_cast<size_t>(mark));
}

void CasMemoryKeep(int mark) {
  Marks& m = M();
  if (mark < 0 || mark >= static_cast<int>(m.starts.size())) return;
  // The blocks stay in the log for the marks still open; with none left
  // nobody will release them.
  if (mark == 0) m.log.clear();
  m.starts.resize(static_cast<size_t>(mark));
}

int CasMemoryMarkDepth() { return static_cast<int>(M().starts.size()); }
size_t CasMemoryMarkLogLength() { return M().log.size(); }

void CasZeroBytes(void* p, size_t n) { std::memset(p, 0, n); }
void* CasCopyBytes(void* dst, const void* src, size_t n) {
  std::memmove(dst, src, n);
  return dst;
}

bool CasIsInPool8(const void* p) { return p && InPool(g_cas.pool8, CasRefOf(p)); }
bool CasIsInPool16(const void* p) { return p && InPool(g_cas.pool16, CasRefOf(p)); }
uint32_t CasHeapChunkSize(const void* p) { return SizeOf(CasRefOf(p) - 4); }
uint32_t CasHeapTopSize() { return H().region ? TopSize() : 0; }

const char* CasHeapCheck() {
  if (!H().region) return nullptr;
  uint32_t freeInBins = 0;
  for (int b = 0; b < 64; ++b) {
    CasRef prev = kNoChunk;
    for (CasRef c = H().binHead[b]; c != kNoChunk; c = Fwd(c)) {
      if (c >= H().top || c % 4) return "bin holds a chunk outside the heap";
      if (BinIndex(SizeOf(c)) != b) return "chunk in the wrong bin";
      if (Bck(c) != prev) return "broken back link";
      if (prev != kNoChunk && !IsExactBin(b) && SizeOf(prev) > SizeOf(c)) return "sorted bin out of order";
      prev = c;
      ++freeInBins;
    }
    if (H().binTail[b] != prev) return "bin tail does not end its list";
  }
  uint32_t freeSeen = 0;
  bool prevFree = false;
  CasRef c = 0;
  while (c < H().top) {
    const uint32_t size = SizeOf(c);
    if (size < kMinChunk || c + size > H().top) return "chunk size runs past the top";
    if (PrevInUse(c) == prevFree) return "previous-in-use bit is wrong";
    const bool isFree = !PrevInUse(c + size);
    if (isFree) {
      if (prevFree) return "two free chunks side by side";
      if (Word(c + size - 4) != size) return "boundary tag differs from size";
      if (c != H().lastRemainder) ++freeSeen;
    }
    prevFree = isFree;
    c += size;
  }
  if (c != H().top) return "chunks do not end at the top";
  if (PrevInUse(H().top) == prevFree) return "top's previous-in-use bit is wrong";
  if (freeSeen != freeInBins) return "free chunk missing from the bins";
  return nullptr;
}
