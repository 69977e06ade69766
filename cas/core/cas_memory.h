// Engine memory: one region holding a private heap and two fixed-block pools,
// thrown away as a whole at the end of every calculation.
#pragma once

#include <cstddef>
#include <cstdint>

// Blocks are addressed inside the engine by 32-bit offsets from the region's
// start (0 is null), so nodes keep the handheld's 16-byte layout on a 64-bit
// host. Pointers handed out stay valid until CasMemoryReset or CasHeapDestroy.
using CasRef = uint32_t;

// Allocates n bytes: at most 8 from the 8-byte pool, 9 to 16 from the 16-byte
// pool, larger requests (or a full pool) from the heap. The block is not
// cleared. Raises 4 when the heap is exhausted.
void* CasAlloc(size_t n);

// Returns a block to its pool or to the heap; null is ignored.
void CasFree(void* p);

// Resizes a block: a pool block large enough is returned unchanged; a smaller
// pool block is moved into a new block; heap chunks go to CasHeapRealloc. The
// returned block replaces p. Raises 4 when the heap is exhausted.
void* CasRealloc(void* p, size_t n);

// The private heap. CasHeapAlloc creates the region on first use and raises 4
// when no chunk fits, 200 ("Failed to allocate heap") when the region cannot be
// obtained. CasHeapFree ignores null.
void* CasHeapAlloc(size_t n);
void CasHeapFree(void* p);
void* CasHeapRealloc(void* p, size_t n);
void CasHeapCreate();
void CasHeapDestroy();
void CasHeapReset();

// Throws away every node, cell, text and big integer at once: the heap is
// emptied and both pools take new regions from it. Trees of before are dead.
void CasMemoryReset();
// Counts the resets and destructions of the region: whatever was worked out before the
// count changed belongs to an earlier calculation.
uint32_t CasMemoryEpoch();

// Marks, for callers that evaluate many times within one calculation (the
// numeric solvers): every block handed out after a mark and not freed by its
// user is freed by the mark's release, so such a caller's memory stays flat.
// A block allocated before the mark keeps its owner, even when resized
// inside. Marks nest; releasing one releases the marks taken after it too. A
// memory reset or heap destruction forgets the blocks (they are gone) but not
// the marks. Nothing allocated after a mark may outlive its release.
int CasMemoryMark();
void CasMemoryRelease(int mark);
// Forgets the mark (and the marks taken after it) keeping every block, for a
// caller whose attempt succeeded and whose result must live on.
void CasMemoryKeep(int mark);
// Open marks, and the entries their log holds (about the blocks handed out
// since the first mark and still in use), for tests.
int CasMemoryMarkDepth();
size_t CasMemoryMarkLogLength();

class CasMemoryScope {
 public:
  CasMemoryScope() : mark_(CasMemoryMark()) {}
  ~CasMemoryScope() { CasMemoryRelease(mark_); }
  CasMemoryScope(const CasMemoryScope&) = delete;
  CasMemoryScope& operator=(const CasMemoryScope&) = delete;

 private:
  int mark_;
};

// Creates both pools when they have no region yet.
void CasPoolsCreate();

// Heap size in units of 65536 bytes (4 by default); takes effect at the next
// CasHeapCreate. Values outside 1 to 255 are clamped.
void CasSetHeapUnits(int units);
int CasGetHeapUnits();

// The region's start (g_cas.heap.region, whose header includes this one). Every argument a
// walk reads goes through the conversions below, so they are inline.
extern uint8_t* const& g_casRegionBase;

// Handle conversion: the offset of a block inside the region, and back.
// CasPtrOf(0) is null; CasRefOf(nullptr) is 0. Both assume a live region.
inline CasRef CasRefOf(const void* p) {
  return p ? static_cast<CasRef>(static_cast<const uint8_t*>(p) - g_casRegionBase) : 0;
}
inline void* CasPtrOf(CasRef r) { return r ? g_casRegionBase + r : nullptr; }
template <class T>
inline T* CasPtr(CasRef r) {
  return static_cast<T*>(CasPtrOf(r));
}

// One fixed-block pool; every address is an offset into the engine region.
struct NodePool {
  CasRef start = 0;       // region start
  CasRef end = 0;         // region end (one past)
  CasRef lastBlock = 0;   // start of the last block
  CasRef nextUnused = 0;  // next never-used block, 0 when the region is used up
  CasRef freeList = 0;    // head of the free list (a free block's first word links on)
  uint32_t blockSize = 0;
};

// Empties the pool (no region, no blocks) and sets its block size.
void NodePoolInit(NodePool& pool, uint32_t blockSize);
// Gives the pool a region of bytes from allocator unless it has one (no
// region: the pool stays empty); all blocks start never used.
void NodePoolCreate(NodePool& pool, uint32_t bytes, uint32_t blockSize, void* (*allocator)(size_t));
// Hands the pool's region to release and forgets it (the other fields stay).
void NodePoolRelease(NodePool& pool, void (*release)(void*));
// The next never-used block, else the head of the free list, else null.
void* NodePoolAlloc(NodePool& pool);
// Pushes a block of the pool on its free list.
void NodePoolFree(NodePool& pool, void* block);

// Clears n bytes; copies n bytes and returns dst.
void CasZeroBytes(void* p, size_t n);
void* CasCopyBytes(void* dst, const void* src, size_t n);

// Inspection for tests and diagnostics.
bool CasIsInPool8(const void* p);
bool CasIsInPool16(const void* p);
bool CasHeapExists();
uint32_t CasHeapChunkSize(const void* p);   // size word of the chunk of a heap payload, flags masked
uint32_t CasHeapTopSize();                   // bytes left in the top chunk
// Walks every chunk and bin; null when the heap is consistent, else what is wrong.
const char* CasHeapCheck();
