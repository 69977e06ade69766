// Use counts of the glyphs of a handheld font.
#include "numtext/hh_font.h"

namespace {

// The glyph index of the character at text[i] and its byte length.
int GlyphIndex(std::string_view text, size_t i, size_t* length) {
  const auto b = static_cast<unsigned char>(text[i]);
  if (b >= 0xEC && b <= 0xEE && i + 1 < text.size()) {
    *length = 2;
    return (1 + b - 0xEC) * 256 + static_cast<unsigned char>(text[i + 1]);
  }
  *length = 1;
  return b;
}

}  // namespace

void HhFontLibrary::Count(std::string_view text, int delta) {
  for (size_t i = 0, n = 0; i < text.size(); i += n) uses_[GlyphIndex(text, i, &n)] += delta;
  changed_ = true;
}

void HhFontLibrary::AddUser(std::string_view text) { Count(text, 1); }
void HhFontLibrary::RemoveUser(std::string_view text) { Count(text, -1); }

int HhFontLibrary::UseCount(std::string_view character) const {
  if (character.empty()) return 0;
  size_t n = 0;
  return uses_[GlyphIndex(character, 0, &n)];
}

void HhFontLibrary::Release() {
  // Bitmaps would be loaded and freed here; without them only the flag is cleared.
  if (--references_ <= 0) {
    references_ = 0;
    changed_ = false;
  }
}
