// The main-memory image: its byte layout, the store's result codes, formatting, the
// directory search, free-space figures, change bits and the moves that keep its pointers right.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// ---------------------------------------------------------------------------
// Layout

inline constexpr uint32_t kMcsImageSize = 0x80000;
// Stored pointers are 32-bit addresses relative to this fixed virtual base: the byte at
// image offset o has the address kMcsVirtualBase + o, whatever host address holds it.
inline constexpr uint32_t kMcsVirtualBase = 0x10000000;
inline constexpr int kMcsFolderCount = 134;
inline constexpr uint32_t kMcsFolderTableOffset = 256;
inline constexpr uint32_t kMcsDataStart = 2400;  // first byte of the folder regions
inline constexpr int kMcsNameSize = 8;
// A caller's buffer for a name: 8 name bytes and a terminator.
inline constexpr int kMcsNameBufferSize = kMcsNameSize + 1;
inline constexpr int kMcsLocalLevels = 40;

// Folder indexes with a fixed role.
inline constexpr int kMcsFolderAplWork = 1;
inline constexpr int kMcsFolderMain = 2;
inline constexpr int kMcsFirstUserFolder = 3;
inline constexpr int kMcsLastUserFolder = 89;
inline constexpr int kMcsFirstLocalFolder = 90;  // level k is folder 89 + k
inline constexpr int kMcsFolderRev1 = 130;
inline constexpr int kMcsFolderRev2 = 131;
inline constexpr int kMcsFolderRev3 = 132;
inline constexpr int kMcsFolderLibrary = 133;
inline constexpr int kMcsFolderSystem = 134;

// Flags of folders (0x01, marks) and variables (all of them).
inline constexpr uint8_t kMcsLocked = 0x01;
inline constexpr uint8_t kMcsNoAccess = 0x02;
inline constexpr uint8_t kMcsNoWrite = 0x04;
inline constexpr uint8_t kMcsProtected = kMcsNoAccess | kMcsNoWrite;
inline constexpr uint8_t kMcsMark40 = 0x40;
inline constexpr uint8_t kMcsMark80 = 0x80;

// Variable types the store itself gives meaning to.
inline constexpr uint8_t kMcsTypeNumber = 1;
inline constexpr uint8_t kMcsTypeComplex = 2;
inline constexpr uint8_t kMcsTypeList = 10;
inline constexpr uint8_t kMcsTypeMatrix = 12;
inline constexpr uint8_t kMcsTypeRecord = 78;
inline constexpr uint8_t kMcsTypeSystemSnapshot = 83;
inline constexpr uint8_t kMcsTypeAppDataList = 85;
inline constexpr uint8_t kMcsFirstWriteOnceType = 0x40;  // types that McsWriteVariable never replaces

// Little-endian numbers inside the image, readable at any alignment.
struct McsLe16 {
  uint8_t b[2];
  operator uint16_t() const { return static_cast<uint16_t>(b[0] | b[1] << 8); }
  McsLe16& operator=(uint16_t v) {
    b[0] = static_cast<uint8_t>(v);
    b[1] = static_cast<uint8_t>(v >> 8);
    return *this;
  }
};
struct McsLe32 {
  uint8_t b[4];
  operator uint32_t() const {
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
           static_cast<uint32_t>(b[3]) << 24;
  }
  McsLe32& operator=(uint32_t v) {
    for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
    return *this;
  }
  McsLe32& operator+=(uint32_t d) { return *this = static_cast<uint32_t>(*this) + d; }
  McsLe32& operator-=(uint32_t d) { return *this = static_cast<uint32_t>(*this) - d; }
};

// Image offset 0.
struct McsHeader {
  McsLe32 top;             // first byte of the free area
  McsLe32 currentFolder;   // address of the current folder's entry
  McsLe32 freeEnd;         // end of the free area
  McsLe32 memoryEnd;       // start of the top-block records
  McsLe32 trackedPointer;  // a data address every memory move keeps pointing at the same byte; 0 = none
  uint8_t localLevel;      // open local levels, 0 to 40
  uint8_t reserved1[3];
  McsLe32 changeBits[4];   // bit n is bit n % 32 of word n / 32
  uint8_t storeLocalOnly;  // refuse stores outside the innermost local level
  uint8_t reserved2[215];
};
static_assert(sizeof(McsHeader) == 256);

// Folder index n (1 to 134) lies at image offset 2400 - 16 n.
struct McsFolderEntry {
  char name[kMcsNameSize];  // zero-padded; a zero first byte marks an unused entry
  McsLe32 directory;        // start of the folder's region, valid for used and unused entries
  McsLe16 count;            // variables in the folder
  uint8_t flags;
  uint8_t spare;
};
static_assert(sizeof(McsFolderEntry) == 16);

// One directory entry; a folder's region begins with count of them, sorted by name.
struct McsVarEntry {
  char name[kMcsNameSize];
  McsLe32 offset;  // start of the data, from the start of the folder's directory
  McsLe32 size;    // non-zero multiple of 4
  uint8_t type;
  uint8_t flags;
  uint8_t reserved;
  uint8_t folder;  // index of the folder holding the entry
};
static_assert(sizeof(McsVarEntry) == 20);

// ---------------------------------------------------------------------------
// Result codes of every store operation (0 success).

enum McsError : uint8_t {
  kMcsOk = 0x00,
  kMcsErrSize = 0x10,            // size zero or not a multiple of 4
  kMcsErrNoRoomToInsert = 0x11,  // free area smaller than the bytes to insert
  kMcsErrInsertOffset = 0x12,
  kMcsErrWriteCount = 0x13,
  kMcsErrWriteRange = 0x14,
  kMcsErrWriteOffset = 0x15,
  kMcsErrRemoveCount = 0x16,
  kMcsErrRemoveRange = 0x17,
  kMcsErrRemoveOffset = 0x18,
  kMcsErrReadCount = 0x19,
  kMcsErrReadRange = 0x1A,
  kMcsErrReadOffset = 0x1B,
  kMcsErrVarNotFound = 0x30,
  kMcsErrVarExists = 0x31,
  kMcsErrVarLocked = 0x32,
  kMcsErrNotRecord = 0x33,
  kMcsErrVarProtected = 0x34,
  kMcsErrVarNotReplaceable = 0x35,
  kMcsErrFolderNotFound = 0x40,
  kMcsErrFolderExists = 0x42,
  kMcsErrFolderTableFull = 0x43,
  kMcsErrFolderIndex = 0x44,  // also a local level above 40
  kMcsErrFolderNotEmpty = 0x45,
  kMcsErrFolderReserved = 0x46,
  kMcsErrFolderLocked = 0x47,
  kMcsErrFolderCurrent = 0x48,
  kMcsErrFolderHasProtected = 0x49,
  kMcsErrMemoryFull = 0x50,
  kMcsErrElementMemoryFull = 0x51,
  kMcsErrFolderFull = 0x53,
  kMcsErrNoRoomToCopy = 0x5F,
  kMcsErrElementType = 0x60,
  kMcsErrElementSize = 0x61,
  kMcsErrNotListOrMatrix = 0x62,
  kMcsErrElementIndex = 0x63,
  kMcsErrLocalLevelsFull = 0x70,
  kMcsErrNoLocalLevel = 0x71,
  kMcsErrStoreLocalOnly = 0x73,
  kMcsErrNotNumber = 0x80,
  kMcsErrNumberSize = 0x81,
  kMcsErrRecordMismatch = 0xA1,
  // Consistency checks (mcs_check.h).
  kMcsErrCheckRegionLength = 0xC0,
  kMcsErrCheckDirectorySize = 0xC1,
  kMcsErrCheckEmptyFolder = 0xC2,
  kMcsErrCheckPointerOrder = 0xC3,
  kMcsErrCheckPointerDistance = 0xC4,
  kMcsErrCheckRegionEnd = 0xC5,
  kMcsErrCheckSizeZero = 0xC6,
  kMcsErrCheckSizeAlign = 0xC7,
  kMcsErrCheckOffsetOrder = 0xC8,
  kMcsErrCheckBlockSizeZero = 0xC9,
  kMcsErrCheckBlockSizeAlign = 0xCA,
  kMcsErrCheckBlockSum = 0xCB,
  kMcsErrCheckBlockPacking = 0xCC,
  kMcsErrCheckAccounting = 0xCD,
  kMcsErrCheckOffsetAlign = 0xCE,
  kMcsErrCheckEntryAlign = 0xCF,
  kMcsErrCheckRegionEndAlign = 0xD0,
  kMcsErrCheckOffsetChain = 0xD1,
  kMcsErrCheckTop = 0xD2,
  kMcsErrInvalidName = 0xF0,
  kMcsErrInternal = 0xFF,
};

// ---------------------------------------------------------------------------
// The current image. Every store function works on it in place; it must exist (McsFormat
// or McsSetCurrentImage) before any other call. An image that comes from outside must pass
// McsCheckMemory before the other operations are used on it.

// The current image's first byte, or null.
uint8_t* McsCurrentImage();

// Makes image (kMcsImageSize bytes, 4-byte aligned, owned by the caller) current.
void McsSetCurrentImage(uint8_t* image);

// Allocates a new image, makes it current and formats it. With owner, the caller takes the
// memory; without, the store keeps it until the next McsFormat or McsResetStore.
// Returns 0, or kMcsErrMemoryFull when the memory cannot be had (nothing changes then).
McsError McsFormat(std::unique_ptr<uint8_t[]>* owner = nullptr);

// Formats image (kMcsImageSize bytes owned by the caller) in place and makes it current.
McsError McsFormatImage(uint8_t* image);

// Address conversions between stored 32-bit addresses and the current image's bytes.
// McsAddrToPtr assumes an address inside the image; McsPtrToAddr a pointer into it.
uint8_t* McsAddrToPtr(uint32_t address);
uint32_t McsPtrToAddr(const void* pointer);

McsHeader* McsGetHeader();
McsFolderEntry* McsGetFirstFolderEntry();  // index 1, image offset 2384

// *entry = folder entry of index (1 to 134); kMcsErrFolderIndex otherwise.
McsError McsGetFolderEntryByIndex(int index, McsFolderEntry** entry);

// Address of the first variable's data of folder index; only for folders holding variables.
uint8_t* McsGetFolderDataStart(int index);

// Binary search of the 8-byte name in the folder's sorted directory. *slot receives the
// entry's position when found, else the position at which a new entry keeps the order;
// returns the last comparison (0 = found, non-zero = not found).
int McsSearchVariable(const char* name8, const McsFolderEntry* folder, int* slot);

// Free bytes (freeEnd - top); *start (optional) receives the address of the free area.
uint32_t McsGetFreeSpace(uint8_t** start = nullptr);

// total = 0x80000, used = total - free, free; returns total - used - free (always 0).
uint32_t McsGetMemoryUsage(uint32_t* total, uint32_t* used, uint32_t* free);

void McsResetFreeArea();  // freeEnd = memoryEnd = end of the image

// ---------------------------------------------------------------------------
// Change bits: every modifying operation sets all 128; each client tests and clears its own.

void McsMarkAllChanged();
// Counts the changes of the store's contents that went through McsMarkAllChanged (every
// write, creation, deletion and move of a variable or folder) and the changes of the
// current image: a caller that remembers what it read can tell whether the store changed
// since. Never reset, only wraps.
uint32_t McsWriteCount();
void McsClearChangeBits();
// 1 when the bit was set, 0 when clear (it is clear afterwards); -1 for bits 128 to 255.
int McsTestAndClearChangeBit(uint8_t bit);
// The same for the bit of an application window: (window + 55) mod 256.
int McsTestAndClearAppChangeBit(int window);
void McsSaveChangeBits(uint8_t out[16]);
void McsRestoreChangeBits(const uint8_t in[16]);

// Saves the bits on construction and puts them back on destruction: the changes made inside
// the scope go unnoticed by the clients.
class McsChangeBitsGuard {
 public:
  McsChangeBitsGuard() { McsSaveChangeBits(saved_); }
  ~McsChangeBitsGuard() { McsRestoreChangeBits(saved_); }
  McsChangeBitsGuard(const McsChangeBitsGuard&) = delete;
  McsChangeBitsGuard& operator=(const McsChangeBitsGuard&) = delete;

 private:
  uint8_t saved_[16];
};

// A copy of the 128 change bits.
class McsChangeBitsCopy {
 public:
  void Clear();
  void TakeFromHeader() { McsSaveChangeBits(bits_); }
  void PutIntoHeader() const { McsRestoreChangeBits(bits_); }
  bool operator==(const McsChangeBitsCopy& other) const;

 private:
  uint8_t bits_[16] = {};
};

// ---------------------------------------------------------------------------
// Memory moves inside the image. Only McsMemMove keeps trackedPointer right.

// Moves count bytes. With destination below source both are start addresses and the copy runs
// forwards; otherwise both are the addresses of the LAST byte of each range and the copy runs
// backwards. A trackedPointer within the source range, both ends included (the range's start
// or end given by count, as the direction says), is moved by destination - source.
void McsMemMove(uint8_t* source, uint8_t* destination, uint32_t count);
void McsMemSet(uint8_t* address, uint8_t value, uint32_t count);
void McsFillRange(uint8_t value, uint8_t* first, uint8_t* last);  // first..last inclusive
void McsMemCopy(uint8_t* destination, const uint8_t* source, uint32_t count);
