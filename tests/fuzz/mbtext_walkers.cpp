// Fuzz target: the text walkers, comparisons, name checks and converters must
// never read past the terminator, whatever bytes the text holds.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "numtext/mbtext.h"
#include "numtext/mbunicode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Two texts: the input split at its middle, each copied into an exact-size
  // buffer with its terminator so that ASan sees any read beyond it.
  const size_t half = size / 2;
  std::vector<char> a(data, data + half), b(data + half, data + size);
  a.push_back(0);
  b.push_back(0);
  const char* x = a.data();
  const char* y = b.data();
  const int ax = static_cast<int>(a.size());

  MbStrCharCount(x);
  MbStrLength(x);
  UiCharCount(x);
  UiCharsToBytes(x, ax);
  UiFirstLineLength(x);
  std::unique_ptr<char[]> line(UiCopyFirstLine(x));
  int offset = 0;
  MbStrFindChar(x, 0xE0C6, &offset);
  if (size >= 2) MbStrFindChar(x, static_cast<uint16_t>(data[0] << 8 | data[1]), &offset);
  MbCountCharsBetween(x, x + ax - 1);
  for (const char* p = x; *p;) MbNextChar(&p);

  MbStrCompare(x, y);
  MbStrCompareNoCase(x, y);
  MbStrCompareChars(x, y, ax + 2);
  MbStrCompareBytes(x, y, ax + 2);
  MbCatalogCompare(x, y);

  int single = 0;
  MbCheckName(x, static_cast<uint16_t>(ax - 1), &single);
  MbCheckNewName(x, &single);
  MbCheckText(x, ax);
  TextToInt(x);
  for (int i = 0; i < ax; ++i) {
    MbIsDisplayable(x + i);
    MbIsNameDelimiter(x + i);
    MbIsVariableLetter(x + i);
    MbIsWideLetter(x + i);
  }

  std::vector<char> copy(a.size() * 2 + 4, 'Z');
  MbStrCopy(copy.data(), x);
  MbStrCopyChars(copy.data(), x, ax);
  MbStrCopyBounded(copy.data(), static_cast<int>(half % 7) + 1, x);
  MbStrCopy(copy.data(), x);
  MbStrConcatBytes(copy.data(), x, ax);
  UiTabsToSpaces(a.data());

  MbTextConverter::ToWide(x, ax + 4);
  static const CharReplacementMapAnsi map;
  map.Split(x, ax + 4);
  return 0;
}
