// The readable form of stored handheld text.
#include "numtext/prg_text.h"

#include <cstring>

#include "numtext/mbtext.h"
#include "numtext/tokens.h"

// Copies the text character by character through put, which refuses a piece that does not fit
// whole; the first refusal ends the loop with 110.
int PrgDetokenize(const char* text, char* out, int* length) {
  int n = 0;
  auto put = [&](const char* bytes, int count) {
    // One byte stays free for the terminator: at n = 15358 a two-byte character would make 15360,
    // above 15359, and is refused.
    if (n + count > kPrgDetokenizeBuffer - 1) return false;
    std::memcpy(out + n, bytes, static_cast<size_t>(count));
    n += count;
    return true;
  };
  int result = 0;
  for (const char* p = text ? text : ""; *p;) {
    const auto b = static_cast<unsigned char>(*p);
    bool fits = true;
    if (b < 32 || b == 127 || b == 248) {
      p += 1;
    } else if (MbIsLeadByte(p)) {
      if (p[1] == 0) break;  // half a character at the end is not copied
      if (b >= 0xE0 && b <= 0xEB) {
        char name[kTokenNameMax + 1];
        TokenToName(TokenRead(p), name);
        fits = put(name, static_cast<int>(std::strlen(name)));
      } else {
        fits = put(p, 2);
      }
      p += 2;
    } else {
      fits = put(p, 1);
      p += 1;
    }
    if (!fits) {
      result = kPrgErrTextTooLong;
      break;
    }
  }
  // Reached after a refusal too, and n is at most 15359 here, so the zero byte is within out.
  out[n] = 0;
  if (length) *length = n;
  return result;
}
