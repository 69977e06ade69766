// The committed glyph packs of the handheld characters (normal and bold), one
// 1-bit bitmap per character, made by tools/make_glyph_tables.py.
#pragma once

#include <cstdint>

// One character's bitmap: rows of (width + 7) / 8 bytes, most significant bit
// leftmost, starting at byte offset of the pack's bits.
struct HhGlyph {
  uint16_t code;  // one-byte character: the byte; two-byte: lead * 256 + second
  uint8_t width;
  uint8_t height;
  uint32_t offset;
};

// Glyphs sorted by code. A character without a picture has no entry.
struct HhGlyphPack {
  const HhGlyph* glyphs;
  int count;
  const uint8_t* bits;
};

extern const HhGlyphPack kHhBasicPack;
extern const HhGlyphPack kHhBoldPack;

// The glyph of a resource name "IDB_0X%.2X" (one-byte character) or
// "IDB_0X%.2X%.2X" (lead 0xEC-0xEE and second byte), upper- or lower-case hex;
// null for a name of another form or a character the pack has no picture for.
const HhGlyph* HhFindGlyph(const HhGlyphPack& pack, const char* resourceName);
// The glyph of a code, or null.
const HhGlyph* HhFindGlyphByCode(const HhGlyphPack& pack, uint16_t code);
