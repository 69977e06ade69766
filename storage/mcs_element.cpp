// Lists and matrices: element layout, and element and row operations made in place.
#include "storage/mcs_element.h"

#include <cstring>
#include <vector>

#include "numtext/mbtext.h"
#include "storage/mcs_folder.h"
#include "storage/mcs_internal.h"
#include "storage/mcs_variable.h"

using namespace mcs_internal;

namespace {

// Low 24 bits of an offset word; the tag lies above them, so code that changes an offset must mask
// or it would alter the tag.
constexpr uint32_t kOffsetMask = 0x00FFFFFF;
// 9999, the count at which McsInsertListElement refuses to add another element.
constexpr uint32_t kMaxListCount = kMcsListCountLimit - 1;

// Element starts are sums of earlier sizes, so multiples of 4 keep every start aligned as FindSeq
// demands. Zero is refused because two elements would then share a start, and FindSeq wants starts
// strictly rising.
bool BadElementSize(uint32_t size) { return size == 0 || size % 4 != 0; }
bool ListType(uint8_t type) { return McsElementTag(type) != 0; }
// Type 5 has a tag but is refused here, so strings can enter lists and not matrices.
bool MatrixType(uint8_t type) { return McsElementTag(type) != 0 && type != 5; }

// A found list or matrix and its checked layout. Pointers are valid until the next move.
struct Seq {
  VarRef ref;
  uint32_t first = 0;   // u16 at data offset 0: count, or rows
  uint32_t second = 0;  // u16 at data offset 2: columns of a matrix
  // Kept apart from first: whoever adds or removes words must change n for Shift and End, and the
  // header through SetFirst.
  uint32_t n = 0;       // offset words

  // The area follows the 4 header bytes and the words, so it moves whenever n changes: with n = 3
  // it starts at data offset 16.
  uint32_t AreaStart() const { return 4 + 4 * n; }
  uint32_t AreaLength() const { return ref.size - AreaStart(); }
  // Returned by reference, so an assignment changes the word in the image itself.
  McsLe32& Word(uint32_t k) const { return reinterpret_cast<McsLe32*>(ref.data + 4)[k]; }
  uint32_t Offset(uint32_t k) const { return Word(k) & kOffsetMask; }
  // No size is stored: an element ends where the next one starts, and the last ends with the data.
  // Offsets 0, 12, 20 in an area of 32 bytes give sizes 12, 8 and 12.
  uint32_t End(uint32_t k) const { return k + 1 < n ? Offset(k + 1) : AreaLength(); }
  uint32_t Size(uint32_t k) const { return End(k) - Offset(k); }
  uint8_t Tag(uint32_t k) const { return static_cast<uint8_t>(Word(k) >> 24); }
  void SetTag(uint32_t k, uint8_t tag) { Word(k) = (Word(k) & kOffsetMask) | uint32_t{tag} << 24; }
  // Adds d (which may be negative as a wrapped value) to the offsets of words from..n-1.
  void Shift(uint32_t from, uint32_t d) {
    // The sum is taken modulo 2^24 and the tag comes from the old word. Shifting 0x01000014 by 0u
    // - 12 gives 0x01000008: offset 20 becomes 8, tag 1 stays.
    for (uint32_t k = from; k < n; ++k) Word(k) = (Word(k) & ~kOffsetMask) | ((Word(k) + d) & kOffsetMask);
  }
  void SetFirst(uint32_t v) { reinterpret_cast<McsLe16*>(ref.data)[0] = static_cast<uint16_t>(v); }
};

// Finds a variable of the type and checks its layout: element offsets from 0, each element a
// non-zero multiple of 4, all inside the data.
McsError FindSeq(const char* folder, const char* name, uint8_t type, Seq* seq) {
  if (const McsError e = FindVar(folder, name, &seq->ref)) return e;
  const VarRef& ref = seq->ref;
  // The size test comes before the header is read, since shorter data have no full header.
  if (ref.entry->type != type || ref.size < 4) return kMcsErrNotListOrMatrix;
  const McsLe16* head = reinterpret_cast<const McsLe16*>(ref.data);
  seq->first = head[0];
  seq->second = head[1];
  // Counted in 64 bits: 65535 x 65535 words of 4 bytes would wrap in 32 bits and slip past the
  // size test below.
  const uint64_t n = type == kMcsTypeList ? seq->first : uint64_t{seq->first} * seq->second;
  if (type == kMcsTypeList && seq->second != 0) return kMcsErrNotListOrMatrix;
  // From here on n fits 32 bits and AreaLength cannot go below zero.
  if (4 + 4 * n > ref.size) return kMcsErrNotListOrMatrix;
  seq->n = static_cast<uint32_t>(n);
  const uint32_t area = seq->AreaLength();
  // An empty area goes with no elements and with nothing else; bytes left over without an element
  // are refused too.
  if (area % 4 != 0 || (n == 0) != (area == 0)) return kMcsErrNotListOrMatrix;
  for (uint32_t k = 0; k < n; ++k) {
    const uint32_t start = seq->Offset(k);
    // Strictly rising starts, all multiples of 4 and below an area length that is itself a
    // multiple of 4, make each size computed by Size at least 4.
    if (k == 0 ? start != 0 : start <= seq->Offset(k - 1)) return kMcsErrNotListOrMatrix;
    if (start % 4 != 0 || start >= area) return kMcsErrNotListOrMatrix;
  }
  return kMcsOk;
}

// Resizes element k of seq to newSize and sets its tag; checks made by the caller.
void ResizeElement(Seq* seq, uint32_t k, uint32_t newSize, uint8_t tag) {
  const uint32_t old = seq->Size(k);
  // The change is made at the element's tail, so the bytes it keeps stay at its start. Growing the
  // middle one of sizes 12, 8, 12 to 12 bytes inserts 4 bytes at 16 + 12 + 8 = 36, and the third
  // offset goes from 20 to 24.
  const uint32_t end = seq->AreaStart() + seq->Offset(k) + old;
  if (newSize > old) {
    InsertIntoVar(&seq->ref, end, newSize - old, nullptr, 0);
  } else if (newSize < old) {
    RemoveFromVar(&seq->ref, end - (old - newSize), old - newSize);
  }
  seq->SetTag(k, tag);
  // When shrinking, newSize - old wraps, which Shift takes as a negative step; with equal sizes it
  // adds 0. Size(k) is right again only after this, because it is derived from the next word.
  seq->Shift(k + 1, newSize - old);
}

// Makes every check of a resize before anything moves, so that a refusal leaves the variable as it
// was. Room matters only for growth, and only for the difference between the sizes.
McsError CheckResize(const Seq& seq, uint32_t k, uint32_t newSize, uint8_t type, bool matrix) {
  if (BadElementSize(newSize)) return kMcsErrElementSize;
  if (!(matrix ? MatrixType(type) : ListType(type))) return kMcsErrElementType;
  const uint32_t old = seq.Size(k);
  if (newSize > old && newSize - old > FreeSpace()) return kMcsErrElementMemoryFull;
  return CheckWritable(seq.ref.entry);
}

// Takes an element type and stores its tag; k must already be checked against n by the caller's
// find.
McsError Resize(Seq* seq, uint32_t k, uint32_t newSize, uint8_t type, bool matrix) {
  if (const McsError e = CheckResize(*seq, k, newSize, type, matrix)) return e;
  ResizeElement(seq, k, newSize, McsElementTag(type));
  McsMarkAllChanged();
  return kMcsOk;
}

McsError SetElement(Seq* seq, uint32_t k, uint32_t size, uint8_t type, const void* data, bool matrix) {
  if (const McsError e = CheckResize(*seq, k, size, type, matrix)) return e;
  // A source in the image may be the element itself or reach across it into bytes the resize
  // removes or moves apart: it is taken as it stands before the resize.
  std::vector<uint8_t> copy;
  // Done after the checks, so size is known to be acceptable, and before ResizeElement, after
  // which data could point at other bytes.
  if (OffsetInImage(data, size) != 0) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    copy.assign(bytes, bytes + size);
    data = copy.data();
  }
  ResizeElement(seq, k, size, McsElementTag(type));
  McsMarkAllChanged();
  // The address is worked out afresh after the resize, which may have moved the variable. The
  // element now has exactly size bytes, so the copy fills it.
  std::memmove(seq->ref.data + seq->AreaStart() + seq->Offset(k), data, size);
  return kMcsOk;
}

// Writes a new zeroed sequence: resolution, room and the write, then the header and words.
McsError CreateSeq(const char* folder, const char* name, uint8_t varType, uint32_t first, uint32_t second, uint64_t n,
                   uint32_t elementSize, uint8_t elementType) {
  // Resolution writes the folder it chose, and perhaps another spelling of the name, into its
  // arguments, so it gets local buffers and the caller's strings stay untouched. A null folder or
  // name becomes an empty one.
  char folderBuf[kMcsNameBufferSize] = {}, nameBuf[kMcsNameBufferSize] = {};
  if (folder) MbStrCopyBytes(folderBuf, folder, kMcsNameSize);
  if (name) MbStrCopyBytes(nameBuf, name, kMcsNameSize);
  if (const McsError e = McsResolveStoreFolder(folderBuf, nameBuf)) return e;
  folder = folderBuf;
  // Each element costs its bytes plus a 4-byte word, after the 4-byte header: 3 elements of 12
  // bytes take 3 * 16 + 4 = 52. In 64 bits even 65535 x 65535 elements of the largest size do not
  // wrap.
  const uint64_t size = n * (uint64_t{elementSize} + 4) + 4;
  uint64_t room = FreeSpace();
  VarRef old;
  // A variable about to be replaced gives back its data and its 20-byte directory entry, so a list
  // can be rewritten at the same size in full memory.
  if (FindVar(folder, nameBuf, &old) == kMcsOk) room += old.size + 20;
  // Passing this test also bounds size by the room in the image, so the cast to 32 bits below
  // loses nothing.
  if (room < size + 20) return kMcsErrMemoryFull;
  if (const McsError e = McsWriteVariable(folder, nameBuf, varType, static_cast<uint32_t>(size), nullptr)) return e;
  Seq seq;
  // Looked up again because old describes the variable as it lay before the write.
  FindVar(folder, nameBuf, &seq.ref);
  McsLe16* head = reinterpret_cast<McsLe16*>(seq.ref.data);
  head[0] = static_cast<uint16_t>(first);
  head[1] = static_cast<uint16_t>(second);
  seq.n = static_cast<uint32_t>(n);
  const uint32_t tag = McsElementTag(elementType);
  // With equal sizes the offsets are plain multiples: number elements of 12 bytes get 0x01000000,
  // 0x0100000C, 0x01000018.
  for (uint32_t k = 0; k < seq.n; ++k) seq.Word(k) = tag << 24 | k * elementSize;
  return kMcsOk;
}

// Each type has its own tag bit, so the OR shows which types occur: a list of numbers and strings
// gives 0x01 | 0x04 = 0x05. The output is written only when the find succeeds.
McsError ElementTypes(const char* folder, const char* name, uint8_t varType, uint8_t* tags) {
  Seq seq;
  if (const McsError e = FindSeq(folder, name, varType, &seq)) return e;
  uint8_t all = 0;
  for (uint32_t k = 0; k < seq.n; ++k) all |= seq.Tag(k);
  *tags = all;
  return kMcsOk;
}

// Expects k below n, as the two find functions below ensure. Null outputs are skipped.
McsError GetElement(const Seq& seq, uint32_t k, uint32_t* elementSize, uint8_t** address, uint8_t* elementType) {
  if (elementSize) *elementSize = seq.Size(k);
  if (address) *address = seq.ref.data + seq.AreaStart() + seq.Offset(k);
  if (elementType) *elementType = McsElementTypeFromTag(seq.Tag(k));
  return kMcsOk;
}

// Finds the matrix and the word of element (row, column).
McsError FindMatrixElement(const char* folder, const char* name, uint32_t row, uint32_t column, Seq* seq,
                           uint32_t* k) {
  if (const McsError e = FindSeq(folder, name, kMcsTypeMatrix, seq)) return e;
  // Both indexes are tested separately, since k alone would not show a bad column: in a 2 x 3
  // matrix (0, 3) would give k = 3, which is element (1, 0).
  if (row >= seq->first || column >= seq->second) return kMcsErrElementIndex;
  *k = row * seq->second + column;
  return kMcsOk;
}

// The index serves directly as the word number. An empty list has no valid index, so this fails
// for it.
McsError FindListElement(const char* folder, const char* name, uint32_t index, Seq* seq) {
  if (const McsError e = FindSeq(folder, name, kMcsTypeList, seq)) return e;
  return index < seq->n ? kMcsOk : kMcsErrElementIndex;
}

}  // namespace

// Tags are single bits, which lets McsGetListElementTypes combine them. A result of 0 doubles as
// the test for a type that cannot be an element.
uint8_t McsElementTag(uint8_t type) {
  switch (type) {
    case 1: return 0x01;
    case 2: return 0x02;
    case 5: return 0x04;
    case 6: return 0x08;
    case 18: return 0x10;
    default: return 0;
  }
}

// Takes the tag of one element; a combination such as 0x05 matches no case and gives 0.
uint8_t McsElementTypeFromTag(uint8_t tag) {
  switch (tag) {
    case 0x01: return 1;
    case 0x02: return 2;
    case 0x04: return 5;
    case 0x08: return 6;
    case 0x10: return 18;
    default: return 0;
  }
}

// The arguments are checked before CreateSeq, so a refused call leaves a list of the same name in
// place. A count of 0 is allowed and gives just the 4-byte header.
McsError McsCreateList(const char* folder, const char* name, uint32_t elementSize, uint32_t count, uint8_t elementType) {
  if (BadElementSize(elementSize)) return kMcsErrElementSize;
  if (count >= kMcsListCountLimit) return kMcsErrElementIndex;
  if (!ListType(elementType)) return kMcsErrElementType;
  return CreateSeq(folder, name, kMcsTypeList, count, 0, count, elementSize, elementType);
}

McsError McsCreateMatrix(const char* folder, const char* name, uint32_t elementSize, uint32_t rows, uint32_t columns,
                         uint8_t elementType) {
  if (BadElementSize(elementSize)) return kMcsErrElementSize;
  // Rows and columns are each stored in 16 bits, hence the upper bound; a larger value would be
  // cut off in the header.
  if (rows == 0 || columns == 0 || rows > 0xFFFF || columns > 0xFFFF) return kMcsErrElementIndex;
  if (!MatrixType(elementType)) return kMcsErrElementType;
  return CreateSeq(folder, name, kMcsTypeMatrix, rows, columns, uint64_t{rows} * columns, elementSize, elementType);
}

// The size and address returned cover the whole data, header and offset words included, not just
// the element area.
McsError McsGetListLength(const char* folder, const char* name, uint32_t* count, uint32_t* size, uint8_t** data,
                          McsVarEntry** entry) {
  Seq seq;
  if (const McsError e = FindSeq(folder, name, kMcsTypeList, &seq)) return e;
  if (count) *count = seq.n;
  if (size) *size = seq.ref.size;
  if (data) *data = seq.ref.data;
  if (entry) *entry = seq.ref.entry;
  return kMcsOk;
}

McsError McsGetMatrixDims(const char* folder, const char* name, uint32_t* rows, uint32_t* columns, uint32_t* size,
                          uint8_t** data, McsVarEntry** entry) {
  Seq seq;
  if (const McsError e = FindSeq(folder, name, kMcsTypeMatrix, &seq)) return e;
  if (rows) *rows = seq.first;
  if (columns) *columns = seq.second;
  if (size) *size = seq.ref.size;
  if (data) *data = seq.ref.data;
  if (entry) *entry = seq.ref.entry;
  return kMcsOk;
}

McsError McsGetListElement(const char* folder, const char* name, uint32_t index, uint32_t* elementSize,
                           uint8_t** address, uint8_t* elementType) {
  Seq seq;
  if (const McsError e = FindListElement(folder, name, index, &seq)) return e;
  return GetElement(seq, index, elementSize, address, elementType);
}

McsError McsGetMatrixElement(const char* folder, const char* name, uint32_t row, uint32_t column,
                             uint32_t* elementSize, uint8_t** address, uint8_t* elementType) {
  Seq seq;
  uint32_t k = 0;
  if (const McsError e = FindMatrixElement(folder, name, row, column, &seq, &k)) return e;
  return GetElement(seq, k, elementSize, address, elementType);
}

McsError McsGetUniformElements(const char* folder, const char* name, uint32_t elementSize, uint8_t elementType,
                               uint32_t* count, uint8_t** area) {
  VarRef ref;
  // The first lookup only learns which of the two types the variable has; FindSeq then checks the
  // layout for that type.
  if (const McsError e = FindVar(folder, name, &ref)) return e;
  const uint8_t varType = ref.entry->type;
  if (varType != kMcsTypeList && varType != kMcsTypeMatrix) return kMcsErrNotListOrMatrix;
  Seq seq;
  if (const McsError e = FindSeq(folder, name, varType, &seq)) return e;
  const uint8_t tag = McsElementTag(elementType);
  // The loop below compares starts, which fixes every size but the last; the total length fixes
  // that one. An empty list passes with a count of 0.
  if (tag == 0 || BadElementSize(elementSize) || seq.AreaLength() != uint64_t{seq.n} * elementSize) {
    return kMcsErrNotListOrMatrix;
  }
  for (uint32_t k = 0; k < seq.n; ++k) {
    if (seq.Tag(k) != tag || seq.Offset(k) != k * elementSize) return kMcsErrNotListOrMatrix;
  }
  *count = seq.n;
  *area = seq.ref.data + seq.AreaStart();
  return kMcsOk;
}

McsError McsReadListElement(const char* folder, const char* name, uint32_t byteCount, uint32_t index,
                            uint8_t* elementType, void* bytes) {
  Seq seq;
  if (const McsError e = FindListElement(folder, name, index, &seq)) return e;
  // A shorter prefix may be read, but never bytes beyond the element, which belong to its
  // neighbour or lie past the data.
  if (seq.Size(index) < byteCount) return kMcsErrReadCount;
  if (elementType) *elementType = McsElementTypeFromTag(seq.Tag(index));
  std::memcpy(bytes, seq.ref.data + seq.AreaStart() + seq.Offset(index), byteCount);
  return kMcsOk;
}

McsError McsInsertListElement(const char* folder, const char* name, uint32_t elementSize, uint32_t index,
                              uint8_t elementType) {
  if (BadElementSize(elementSize)) return kMcsErrElementSize;
  if (!ListType(elementType)) return kMcsErrElementType;
  Seq seq;
  if (const McsError e = FindSeq(folder, name, kMcsTypeList, &seq)) return e;
  const uint32_t n = seq.n;
  if (n >= kMaxListCount || index > n) return kMcsErrElementIndex;
  // Summed in 64 bits, so that an elementSize close to 2^32 cannot wrap to a small number and
  // pass.
  if (uint64_t{elementSize} + 4 > FreeSpace()) return kMcsErrElementMemoryFull;
  if (const McsError e = CheckWritable(seq.ref.entry)) return e;
  // The new element takes over the start of the one it displaces, or the end of the area when
  // appending. Read now, while the words still match the data.
  const uint32_t at = index < n ? seq.Offset(index) : seq.AreaLength();
  InsertIntoVar(&seq.ref, 4 + 4 * index, 4, nullptr, 0);
  // The word inserted above pushed the area 4 bytes on, hence n + 1. Inserting 12 bytes at index 1
  // into sizes 12, 8: a word at data offset 8, then the element at 16 + 12 = 28, and the offsets
  // become 0, 12, 24.
  InsertIntoVar(&seq.ref, 4 + 4 * (n + 1) + at, elementSize, nullptr, 0);
  // Raised before the words are touched, so that Shift also reaches the last, moved word.
  seq.n = n + 1;
  seq.Word(index) = uint32_t{McsElementTag(elementType)} << 24 | at;
  seq.Shift(index + 1, elementSize);
  seq.SetFirst(n + 1);
  McsMarkAllChanged();
  return kMcsOk;
}

McsError McsDeleteListElement(const char* folder, const char* name, uint32_t index) {
  Seq seq;
  if (const McsError e = FindListElement(folder, name, index, &seq)) return e;
  if (const McsError e = CheckWritable(seq.ref.entry)) return e;
  // All three are read before the removals, which change the words they come from.
  const uint32_t n = seq.n, size = seq.Size(index), at = seq.Offset(index);
  RemoveFromVar(&seq.ref, 4 + 4 * index, 4);
  // With one word gone the area starts 4 bytes earlier, hence n - 1. Deleting index 1 of offsets
  // 0, 12, 24 with sizes 12, 12, 8 removes 12 bytes at 12 + 12 = 24, and the last offset returns
  // to 12.
  RemoveFromVar(&seq.ref, 4 + 4 * (n - 1) + at, size);
  seq.n = n - 1;
  seq.Shift(index, 0u - size);
  seq.SetFirst(n - 1);
  McsMarkAllChanged();
  return kMcsOk;
}

McsError McsResizeListElement(const char* folder, const char* name, uint32_t newSize, uint32_t index,
                              uint8_t elementType) {
  Seq seq;
  if (const McsError e = FindListElement(folder, name, index, &seq)) return e;
  return Resize(&seq, index, newSize, elementType, false);
}

McsError McsSetListElement(const char* folder, const char* name, uint32_t size, uint32_t index,
                           uint8_t elementType, const void* data) {
  VarRef ref;
  // Tested before the find, so a locked variable is reported as locked even if the index is out of
  // range or its layout is bad.
  if (FindVar(folder, name, &ref) == kMcsOk && (ref.entry->flags & kMcsLocked)) return kMcsErrVarLocked;
  Seq seq;
  if (const McsError e = FindListElement(folder, name, index, &seq)) return e;
  return SetElement(&seq, index, size, elementType, data, false);
}

McsError McsGetListElementTypes(const char* folder, const char* name, uint8_t* tags) {
  return ElementTypes(folder, name, kMcsTypeList, tags);
}

McsError McsInsertMatrixRow(const char* folder, const char* name, uint32_t elementSize, uint32_t row,
                            uint8_t elementType) {
  if (BadElementSize(elementSize)) return kMcsErrElementSize;
  if (!MatrixType(elementType)) return kMcsErrElementType;
  Seq seq;
  if (const McsError e = FindSeq(folder, name, kMcsTypeMatrix, &seq)) return e;
  const uint32_t rows = seq.first, columns = seq.second, n = seq.n;
  const uint64_t rowBytes = uint64_t{columns} * elementSize;
  // Room for the whole row, words and elements, in 64 bits; once it passes, rowBytes fits the
  // 32-bit cast used below.
  if (uint64_t{columns} * (uint64_t{elementSize} + 4) > FreeSpace()) return kMcsErrElementMemoryFull;
  if (row > rows || rows >= 0xFFFF) return kMcsErrElementIndex;
  if (const McsError e = CheckWritable(seq.ref.entry)) return e;
  const uint32_t at = row < rows ? seq.Offset(row * columns) : seq.AreaLength();
  InsertIntoVar(&seq.ref, 4 + 4 * row * columns, 4 * columns, nullptr, 0);
  // Both blocks are contiguous because words and elements lie row by row. Adding row 1 to a 2 x 3
  // matrix of 12-byte elements puts 12 bytes of words at 16, then 36 bytes at 4 + 36 + 36 = 76;
  // the old row's offsets 36, 48, 60 become 72, 84, 96.
  InsertIntoVar(&seq.ref, 4 + 4 * (n + columns) + at, static_cast<uint32_t>(rowBytes), nullptr, 0);
  seq.n = n + columns;
  const uint32_t tag = McsElementTag(elementType);
  for (uint32_t j = 0; j < columns; ++j) seq.Word(row * columns + j) = tag << 24 | (at + j * elementSize);
  seq.Shift((row + 1) * columns, static_cast<uint32_t>(rowBytes));
  seq.SetFirst(rows + 1);
  McsMarkAllChanged();
  return kMcsOk;
}

McsError McsDeleteMatrixRow(const char* folder, const char* name, uint32_t row) {
  Seq seq;
  if (const McsError e = FindSeq(folder, name, kMcsTypeMatrix, &seq)) return e;
  const uint32_t rows = seq.first, columns = seq.second, n = seq.n;
  // The last row stays, in keeping with McsCreateMatrix, which refuses a matrix without rows.
  if (rows <= 1 || row >= rows) return kMcsErrElementIndex;
  if (const McsError e = CheckWritable(seq.ref.entry)) return e;
  const uint32_t start = seq.Offset(row * columns);
  // Taken from the offsets and not from a product, since elements of one row may differ in size.
  const uint32_t length = seq.End(row * columns + columns - 1) - start;
  RemoveFromVar(&seq.ref, 4 + 4 * row * columns, 4 * columns);
  RemoveFromVar(&seq.ref, 4 + 4 * (n - columns) + start, length);
  seq.n = n - columns;
  // The words after the row have moved down to index row * columns, so the shift starts there;
  // deleting the last row leaves none to shift.
  seq.Shift(row * columns, 0u - length);
  seq.SetFirst(rows - 1);
  McsMarkAllChanged();
  return kMcsOk;
}

McsError McsResizeMatrixElement(const char* folder, const char* name, uint32_t newSize, uint32_t row,
                                uint32_t column, uint8_t elementType) {
  Seq seq;
  uint32_t k = 0;
  if (const McsError e = FindMatrixElement(folder, name, row, column, &seq, &k)) return e;
  return Resize(&seq, k, newSize, elementType, true);
}

McsError McsSetMatrixElement(const char* folder, const char* name, uint32_t size, uint32_t row, uint32_t column,
                             uint8_t elementType, const void* data) {
  VarRef ref;
  // As for lists, the lock is reported ahead of any error in the indexes or the layout.
  if (FindVar(folder, name, &ref) == kMcsOk && (ref.entry->flags & kMcsLocked)) return kMcsErrVarLocked;
  Seq seq;
  uint32_t k = 0;
  if (const McsError e = FindMatrixElement(folder, name, row, column, &seq, &k)) return e;
  return SetElement(&seq, k, size, elementType, data, true);
}

McsError McsGetMatrixElementTypes(const char* folder, const char* name, uint8_t* tags) {
  return ElementTypes(folder, name, kMcsTypeMatrix, tags);
}
