// Lists and matrices: layout, element and row operations, and their error codes.
#include <gtest/gtest.h>

#include <cstring>

#include "storage/mcs_element.h"
#include "mcs_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

using McsElementTest = McsTest;

// Reads the k-th element word of a list or matrix in "main", skipping the 4 bytes in front that
// hold the count or dimensions. The top byte of a word is the element's type tag, the low 24 bits
// are its offset from the end of the words. The variable must exist and hold word k, since nothing
// is checked here. The copy avoids a misaligned read from the byte vector.
uint32_t Word(const char* name, uint32_t k) {
  const std::vector<uint8_t> b = McsTest::Bytes("main", name);
  uint32_t w = 0;
  std::memcpy(&w, b.data() + 4 + 4 * k, 4);
  return w;
}

// Two rows of three 12-byte elements take 4 bytes of dimensions, 6 words (24 bytes) and 72 bytes
// of data, 100 in total. The last word, 0x0100003C, is tag 1 with offset 60, which is 5 * 12.
TEST_F(McsElementTest, MatrixLayout) {
  ASSERT_EQ(McsCreateMatrix("main", "m", 12, 2, 3, 1), kMcsOk);
  EXPECT_EQ(Bytes("main", "m").size(), 100u);
  EXPECT_EQ(Word("m", 5), 0x0100003Cu);
  uint32_t rows = 0, columns = 0;
  ASSERT_EQ(McsGetMatrixDims("main", "m", &rows, &columns), kMcsOk);
  EXPECT_EQ(rows, 2u);
  EXPECT_EQ(columns, 3u);
  uint8_t* address = nullptr;
  uint8_t* data = nullptr;
  uint32_t size = 0;
  uint8_t type = 0;
  McsFindVariable("main", "m", nullptr, nullptr, &data);
  ASSERT_EQ(McsGetMatrixElement("main", "m", 1, 2, &size, &address, &type), kMcsOk);
  // Row 1, column 2 is element 1 * 3 + 2 = 5, so its data lie behind the dimensions, the words and
  // five elements: 88 bytes in, with the last 12 bytes of the 100 for itself.
  EXPECT_EQ(address - data, 4 + 24 + 60);
  EXPECT_EQ(size, 12u);
  EXPECT_EQ(type, 1);
  EXPECT_EQ(McsGetMatrixElement("main", "m", 2, 0, &size, &address, &type), kMcsErrElementIndex);
  EXPECT_EQ(McsGetMatrixElement("main", "m", 0, 3, &size, &address, &type), kMcsErrElementIndex);
  uint8_t tags = 0;
  ASSERT_EQ(McsGetMatrixElementTypes("main", "m", &tags), kMcsOk);
  EXPECT_EQ(tags, 0x01);
  // The error code is shared by both kinds: a matrix is refused by a list function with the same
  // code as a plain number.
  EXPECT_EQ(McsGetListLength("main", "m", &size), kMcsErrNotListOrMatrix);
}

// A run of equal elements is one array in place; any other element size or type is not.
TEST_F(McsElementTest, UniformElementsFormOneArray) {
  ASSERT_EQ(McsCreateMatrix("main", "m", 12, 2, 3, 1), kMcsOk);
  uint32_t count = 0;
  uint8_t* area = nullptr;
  ASSERT_EQ(McsGetUniformElements("main", "m", 12, 1, &count, &area), kMcsOk);
  EXPECT_EQ(count, 6u);
  uint8_t* address = nullptr;
  ASSERT_EQ(McsGetMatrixElement("main", "m", 1, 2, nullptr, &address, nullptr), kMcsOk);
  // The area starts at the first element, so elements can be indexed as an array of 12-byte items
  // without going through the offset words.
  EXPECT_EQ(address, area + 5 * 12);
  EXPECT_EQ(McsGetUniformElements("main", "m", 24, 1, &count, &area), kMcsErrNotListOrMatrix);
  EXPECT_EQ(McsGetUniformElements("main", "m", 12, 2, &count, &area), kMcsErrNotListOrMatrix);
  ASSERT_EQ(McsCreateList("main", "l", 12, 3, 1), kMcsOk);
  ASSERT_EQ(McsGetUniformElements("main", "l", 12, 1, &count, &area), kMcsOk);
  EXPECT_EQ(count, 3u);
  const uint8_t bytes[16] = {};
  ASSERT_EQ(McsSetListElement("main", "l", 16, 1, 1, bytes), kMcsOk);  // one longer element
  EXPECT_EQ(McsGetUniformElements("main", "l", 12, 1, &count, &area), kMcsErrNotListOrMatrix);
  // A plain number has the wanted size and type but no element words, so it must still be refused.
  ASSERT_EQ(McsWriteVariable("main", "num", 1, 12, nullptr), kMcsOk);
  EXPECT_EQ(McsGetUniformElements("main", "num", 12, 1, &count, &area), kMcsErrNotListOrMatrix);
  EXPECT_EQ(McsGetUniformElements("main", "none", 12, 1, &count, &area), kMcsErrVarNotFound);
}

TEST_F(McsElementTest, CreateErrors) {
  // The calls run while the table is being filled, from top to bottom on one image, and the loop
  // further down just compares the results. Reordering entries therefore reorders the calls.
  struct Case {
    const char* what;
    McsError got;
    McsError want;
  };
  const Case cases[] = {
      {"list size 0", McsCreateList("main", "l", 0, 1, 1), kMcsErrElementSize},
      {"list size 6", McsCreateList("main", "l", 6, 1, 1), kMcsErrElementSize},
      {"list count 10000", McsCreateList("main", "l", 12, 10000, 1), kMcsErrElementIndex},
      {"list type 3", McsCreateList("main", "l", 12, 1, 3), kMcsErrElementType},
      {"matrix rows 0", McsCreateMatrix("main", "m", 12, 0, 1, 1), kMcsErrElementIndex},
      {"matrix columns 0", McsCreateMatrix("main", "m", 12, 1, 0, 1), kMcsErrElementIndex},
      {"matrix strings", McsCreateMatrix("main", "m", 12, 1, 1, 5), kMcsErrElementType},
      {"matrix no room", McsCreateMatrix("main", "m", 400, 100, 100, 1), kMcsErrMemoryFull},
      {"list no folder", McsCreateList("nof", "l", 12, 1, 1), kMcsErrFolderNotFound},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
  // 9999 is the highest count a list takes. The insert below names a valid index and size, so it
  // is the count, which would become 10000, that stops it.
  EXPECT_EQ(McsCreateList("main", "big", 4, 9999, 1), kMcsOk);
  EXPECT_EQ(McsInsertListElement("main", "big", 4, 0, 1), kMcsErrElementIndex);
  EXPECT_EQ(McsCheckMemory(), kMcsOk);

  // A list replacing a bigger variable may use that variable's room.
  ASSERT_EQ(McsDeleteVariable("main", "big"), kMcsOk);
  ASSERT_EQ(Write("main", "old", 400), kMcsOk);
  // With no free bytes left, a list can succeed only in the room of the variable it replaces. Ten
  // elements take 4 + 40 + 120 = 164 bytes and fit in the old 400. That frees 236, too little for
  // the next list, which needs 4 + 80 + 240 bytes and a 20-byte directory entry.
  LeaveFree(0);
  EXPECT_EQ(McsCreateList("main", "old", 12, 10, 1), kMcsOk);
  EXPECT_EQ(McsCreateList("main", "new", 12, 20, 1), kMcsErrMemoryFull);
}

TEST_F(McsElementTest, EmptyList) {
  ASSERT_EQ(McsCreateList("", "l", 12, 0, 1), kMcsOk);  // resolved into the current folder
  // An empty list is nothing but its zero count, without words or data.
  EXPECT_EQ(Bytes("main", "l"), std::vector<uint8_t>(4, 0));
  // Preset to a value with set bits, so that 0 shows the call wrote its answer.
  uint8_t tags = 0xFF;
  ASSERT_EQ(McsGetListElementTypes("main", "l", &tags), kMcsOk);
  EXPECT_EQ(tags, 0);
  EXPECT_EQ(McsDeleteListElement("main", "l", 0), kMcsErrElementIndex);
  // An insert index may equal the count, which appends. With no elements 0 is therefore accepted
  // and 1 is not, while a delete has no valid index at all.
  EXPECT_EQ(McsInsertListElement("main", "l", 12, 1, 1), kMcsErrElementIndex);
  ASSERT_EQ(McsInsertListElement("main", "l", 12, 0, 1), kMcsOk);
  uint32_t count = 0;
  ASSERT_EQ(McsGetListLength("main", "l", &count), kMcsOk);
  EXPECT_EQ(count, 1u);
  // The count, one offset word and 12 data bytes.
  EXPECT_EQ(Bytes("main", "l").size(), 20u);
}

// An element may change size and type in place: the data behind it move, and the offsets of later
// elements are adjusted. The last element is filled with nines so that its bytes can be recognised
// after each move.
TEST_F(McsElementTest, ComplexIntoNumberListGrowsThatElement) {
  ASSERT_EQ(McsCreateList("main", "l", 12, 3, 1), kMcsOk);
  const uint8_t last[12] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
  ASSERT_EQ(McsSetListElement("main", "l", 12, 2, 1, last), kMcsOk);
  uint8_t complex[24];
  for (int i = 0; i < 24; ++i) complex[i] = static_cast<uint8_t>(i + 1);
  ASSERT_EQ(McsSetListElement("main", "l", 24, 1, 2, complex), kMcsOk);
  EXPECT_EQ(Word("l", 0), 0x01000000u);
  // The grown element keeps its offset 12 and takes tag 2. Its neighbour's offset goes from 24 to
  // 36, as element 1 is now 24 bytes long.
  EXPECT_EQ(Word("l", 1), 0x0200000Cu);
  EXPECT_EQ(Word("l", 2), 0x01000024u);  // shifted by 12
  uint8_t type = 0;
  uint8_t out[24] = {};
  ASSERT_EQ(McsReadListElement("main", "l", 24, 1, &type, out), kMcsOk);
  EXPECT_EQ(type, 2);
  EXPECT_EQ(std::memcmp(out, complex, 24), 0);
  // The size passed to a read must match the element's own: 16 is refused for a 12-byte element
  // even though the buffer is large enough.
  EXPECT_EQ(McsReadListElement("main", "l", 16, 2, &type, out), kMcsErrReadCount);
  ASSERT_EQ(McsReadListElement("main", "l", 12, 2, &type, out), kMcsOk);
  EXPECT_EQ(std::memcmp(out, last, 12), 0);
  uint8_t tags = 0;
  McsGetListElementTypes("main", "l", &tags);
  // The tags of the elements are combined bit by bit: 0x01 for the numbers and 0x02 for the
  // complex one.
  EXPECT_EQ(tags, 0x03);
  EXPECT_EQ(Bytes("main", "l").size(), 4u + 12 + 48);

  // Shrinking back and deleting elements keep the layout.
  ASSERT_EQ(McsResizeListElement("main", "l", 12, 1, 6), kMcsOk);
  // Type 6 is stored as tag 0x08, and with the element back at 12 bytes the last offset returns to
  // 24.
  EXPECT_EQ(Word("l", 1), 0x0800000Cu);
  EXPECT_EQ(Word("l", 2), 0x01000018u);
  ASSERT_EQ(McsDeleteListElement("main", "l", 0), kMcsOk);
  // With element 0 gone the others move down one index and 12 bytes: offsets 12 and 24 become 0
  // and 12.
  EXPECT_EQ(Word("l", 0), 0x08000000u);
  EXPECT_EQ(Word("l", 1), 0x0100000Cu);
  ASSERT_EQ(McsReadListElement("main", "l", 12, 1, &type, out), kMcsOk);
  EXPECT_EQ(std::memcmp(out, last, 12), 0);
  EXPECT_EQ(McsCheckMemory(), kMcsOk);
}

// The source pointer lies inside the list being changed, so the new bytes must be taken before
// moving data can overwrite or shift them.
TEST_F(McsElementTest, SetElementFromItsOwnBytes) {
  uint8_t text[16];
  for (int i = 0; i < 16; ++i) text[i] = static_cast<uint8_t>('A' + i);
  const uint8_t next[8] = {7, 7, 7, 7, 7, 7, 7, 7};
  struct Case {
    uint32_t from, size;
  };
  // A shorter prefix, middle part and tail of the element; then the element grown over its neighbour.
  for (const Case c : {Case{0, 8}, Case{4, 8}, Case{8, 8}, Case{4, 4}, Case{0, 24}}) {
    // Creating the list again under the same name gives each case the same start: 16 bytes of
    // letters, then 8 sevens.
    ASSERT_EQ(McsCreateList("main", "l", 16, 2, 5), kMcsOk);
    ASSERT_EQ(McsSetListElement("main", "l", 16, 0, 5, text), kMcsOk);
    ASSERT_EQ(McsSetListElement("main", "l", 8, 1, 5, next), kMcsOk);
    uint8_t* element = nullptr;
    ASSERT_EQ(McsGetListElement("main", "l", 0, nullptr, &element, nullptr), kMcsOk);
    // Copied out beforehand, because the call may change the bytes the pointer refers to. In the
    // 24-byte case this takes in the 16 letters and the neighbour's 8 bytes.
    std::vector<uint8_t> want(element + c.from, element + c.from + c.size);
    ASSERT_EQ(McsSetListElement("main", "l", c.size, 0, 5, element + c.from), kMcsOk);
    std::vector<uint8_t> got(c.size);
    uint8_t type = 0;
    ASSERT_EQ(McsReadListElement("main", "l", c.size, 0, &type, got.data()), kMcsOk);
    EXPECT_EQ(got, want) << c.from << " " << c.size;
    uint8_t after[8] = {};
    // The neighbour must keep its value whether element 0 shrank or grew over the place where it
    // used to lie.
    ASSERT_EQ(McsReadListElement("main", "l", 8, 1, &type, after), kMcsOk);
    EXPECT_EQ(std::memcmp(after, next, 8), 0);
    EXPECT_EQ(McsCheckMemory(), kMcsOk);
  }
}

// The new 16-byte element takes offset 8 with tag 4, the tag of type 5. The old element 1 becomes
// element 2 and moves from offset 8 to 24.
TEST_F(McsElementTest, InsertListElementInTheMiddle) {
  ASSERT_EQ(McsCreateList("main", "l", 8, 2, 1), kMcsOk);
  const uint8_t a[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  ASSERT_EQ(McsSetListElement("main", "l", 8, 1, 1, a), kMcsOk);
  ASSERT_EQ(McsInsertListElement("main", "l", 16, 1, 5), kMcsOk);
  EXPECT_EQ(Word("l", 0), 0x01000000u);
  EXPECT_EQ(Word("l", 1), 0x04000008u);
  EXPECT_EQ(Word("l", 2), 0x01000018u);
  uint8_t out[8];
  uint8_t type = 0;
  ASSERT_EQ(McsReadListElement("main", "l", 8, 2, &type, out), kMcsOk);
  EXPECT_EQ(std::memcmp(out, a, 8), 0);
  EXPECT_EQ(type, 1);
  EXPECT_EQ(McsInsertListElement("main", "l", 6, 0, 1), kMcsErrElementSize);
  EXPECT_EQ(McsInsertListElement("main", "l", 8, 0, 7), kMcsErrElementType);
  ASSERT_EQ(Write("main", "n"), kMcsOk);
  EXPECT_EQ(McsInsertListElement("main", "n", 8, 0, 1), kMcsErrNotListOrMatrix);
  // An insert needs room for the offset word as well as the data. With 8 bytes free an 8-byte
  // element (12 in total) fails, a 4-byte one (8 in total) just fits, and growing element 0 from 8
  // to 24 needs 16.
  LeaveFree(8);
  EXPECT_EQ(McsInsertListElement("main", "l", 8, 0, 1), kMcsErrElementMemoryFull);
  EXPECT_EQ(McsResizeListElement("main", "l", 24, 0, 1), kMcsErrElementMemoryFull);
  EXPECT_EQ(McsInsertListElement("main", "l", 4, 0, 1), kMcsOk);
}

TEST_F(McsElementTest, MatrixRows) {
  ASSERT_EQ(McsCreateMatrix("main", "m", 12, 1, 2, 1), kMcsOk);
  // A matrix keeps at least one row, so its only row cannot be deleted.
  EXPECT_EQ(McsDeleteMatrixRow("main", "m", 0), kMcsErrElementIndex);
  const uint8_t v[12] = {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
  ASSERT_EQ(McsSetMatrixElement("main", "m", 12, 0, 1, 1, v), kMcsOk);
  ASSERT_EQ(McsInsertMatrixRow("main", "m", 24, 0, 2), kMcsOk);  // before row 0
  ASSERT_EQ(McsInsertMatrixRow("main", "m", 12, 2, 1), kMcsOk);  // appended
  EXPECT_EQ(McsInsertMatrixRow("main", "m", 12, 4, 1), kMcsErrElementIndex);
  EXPECT_EQ(McsInsertMatrixRow("main", "m", 12, 0, 5), kMcsErrElementType);
  uint32_t rows = 0, columns = 0;
  McsGetMatrixDims("main", "m", &rows, &columns);
  EXPECT_EQ(rows, 3u);
  // The new first row holds two 24-byte elements with tag 2, at 0 and 24. The original row follows
  // at 48 and 60, and the appended one at 72 and 84.
  const uint32_t want[6] = {0x02000000, 0x02000018, 0x01000030, 0x0100003C, 0x01000048, 0x01000054};
  for (uint32_t k = 0; k < 6; ++k) EXPECT_EQ(Word("m", k), want[k]) << k;
  uint32_t size = 0;
  uint8_t* address = nullptr;
  uint8_t type = 0;
  ASSERT_EQ(McsGetMatrixElement("main", "m", 1, 1, &size, &address, &type), kMcsOk);
  EXPECT_EQ(std::memcmp(address, v, 12), 0);
  // Dropping the 24-byte row makes the original row number 0 again. The last word falls from 84 to
  // 36, which is 48 bytes less.
  ASSERT_EQ(McsDeleteMatrixRow("main", "m", 0), kMcsOk);
  ASSERT_EQ(McsGetMatrixElement("main", "m", 0, 1, &size, &address, &type), kMcsOk);
  EXPECT_EQ(std::memcmp(address, v, 12), 0);
  EXPECT_EQ(Word("m", 3), 0x01000024u);
  EXPECT_EQ(McsDeleteMatrixRow("main", "m", 2), kMcsErrElementIndex);
  ASSERT_EQ(McsResizeMatrixElement("main", "m", 24, 0, 0, 18), kMcsOk);
  uint8_t tags = 0;
  McsGetMatrixElementTypes("main", "m", &tags);
  // Type 18 has tag 0x10, and the remaining numbers add 0x01.
  EXPECT_EQ(tags, 0x11);
  EXPECT_EQ(McsCheckMemory(), kMcsOk);
}

TEST_F(McsElementTest, LockedAndProtectedSequencesRefuseChanges) {
  ASSERT_EQ(McsCreateList("main", "l", 12, 2, 1), kMcsOk);
  ASSERT_EQ(McsCreateMatrix("main", "m", 12, 2, 2, 1), kMcsOk);
  const uint8_t v[12] = {};
  for (uint8_t flags : {kMcsLocked, kMcsNoWrite}) {
    McsSetVariableFlags("main", "l", flags);
    McsSetVariableFlags("main", "m", flags);
    const McsError want = flags == kMcsLocked ? kMcsErrVarLocked : kMcsErrVarProtected;
    // Taken after the flags are set and before the calls, so that the comparison shows just what
    // the refused calls changed.
    const auto before = Snapshot();
    EXPECT_EQ(McsSetListElement("main", "l", 12, 0, 1, v), want);  // same size: only a copy
    EXPECT_EQ(McsInsertListElement("main", "l", 12, 0, 1), want);
    EXPECT_EQ(McsDeleteListElement("main", "l", 0), want);
    EXPECT_EQ(McsResizeListElement("main", "l", 16, 0, 1), want);
    EXPECT_EQ(McsSetMatrixElement("main", "m", 12, 0, 0, 1, v), want);
    EXPECT_EQ(McsInsertMatrixRow("main", "m", 12, 0, 1), want);
    EXPECT_EQ(McsDeleteMatrixRow("main", "m", 0), want);
    EXPECT_EQ(Snapshot(), before);
  }
}

TEST_F(McsElementTest, MalformedListIsRefused) {
  // Count 5 with room for one offset word only; an offset past the end.
  const uint8_t tooMany[8] = {5, 0, 0, 0, 0, 0, 0, 1};
  ASSERT_EQ(McsWriteVariable("main", "a", 10, 8, tooMany), kMcsOk);
  // Count 1 and a word with tag 1 and offset 16, but behind the count and that word just 4 data
  // bytes are left.
  const uint8_t pastEnd[12] = {1, 0, 0, 0, 0x10, 0, 0, 1, 0, 0, 0, 0};
  ASSERT_EQ(McsWriteVariable("main", "b", 10, 12, pastEnd), kMcsOk);
  const auto before = Snapshot();
  for (const char* name : {"a", "b"}) {
    uint32_t count = 0;
    EXPECT_EQ(McsGetListLength("main", name, &count), kMcsErrNotListOrMatrix);
    EXPECT_EQ(McsInsertListElement("main", name, 4, 0, 1), kMcsErrNotListOrMatrix);
    EXPECT_EQ(McsSetListElement("main", name, 4, 0, 1, "abcd"), kMcsErrNotListOrMatrix);
  }
  EXPECT_EQ(Snapshot(), before);
}

// Each type has a bit of its own, which is what lets one byte tell which types a list or matrix
// holds. A type without a tag gives 0, and so does a byte with two bits set, since it names no
// single type.
TEST_F(McsElementTest, TagsAndTypes) {
  const uint8_t types[] = {1, 2, 5, 6, 18};
  const uint8_t tags[] = {0x01, 0x02, 0x04, 0x08, 0x10};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(McsElementTag(types[i]), tags[i]);
    EXPECT_EQ(McsElementTypeFromTag(tags[i]), types[i]);
  }
  EXPECT_EQ(McsElementTag(3), 0);
  EXPECT_EQ(McsElementTypeFromTag(0x03), 0);
}

}}  // namespace
