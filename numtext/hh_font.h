// HhFontLibrary: glyphs of the handheld characters for the exchange views,
// from the committed glyph packs, measured and drawn onto a small canvas.
#pragma once

#include <cstdint>
#include <string_view>

#include "numtext/hh_glyph_data.h"

// Where DrawText puts glyphs: one 1-bit bitmap (rows of (width + 7) / 8
// bytes, most significant bit leftmost, 1 = ink) with its top-left at x, y.
class HhGlyphCanvas {
 public:
  virtual ~HhGlyphCanvas() = default;
  virtual void DrawGlyph(int x, int y, const uint8_t* bits, int width, int height) = 0;
};

// A drawing rectangle; right and bottom are exclusive (width = right - left).
struct HhRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

class HhFontRef;

// Keeps the glyphs of the characters in use. Glyph addressing: a character
// with lead byte 0xEC, 0xED or 0xEE and a second byte uses table 1, 2 or 3 at
// the second byte; every other byte is a one-byte character of table 0.
// 0xEE98 (the substitute of a missing glyph) and 0xEE8F (the truncation
// sign) are always in use.
class HhFontLibrary {
 public:
  HhFontLibrary();
  ~HhFontLibrary();
  HhFontLibrary(const HhFontLibrary&) = delete;
  HhFontLibrary& operator=(const HhFontLibrary&) = delete;

  // "TBBasicFont.dll" or "TBBoldFont.dll" (a path ending in one, any case)
  // selects the normal or bold pack and reloads every glyph that has a
  // bitmap from it: 1. Any other name: 0, nothing changed.
  int Load(const char* fileName);
  // Add or take 1 from the use count of each character of text (counts never
  // go below 0) and mark the library changed. A null text counts nothing.
  void AddUser(std::string_view text);
  void RemoveUser(std::string_view text);
  void AddUser(const char* text) { AddUser(text ? std::string_view(text) : std::string_view()); }
  void RemoveUser(const char* text) { RemoveUser(text ? std::string_view(text) : std::string_view()); }
  // Opens a scope (HhFontRef does it); Release ends one, and the last one
  // brings the glyph set up to date.
  void AddRef() { ++deferrals_; }
  void Release(HhFontRef* reference = nullptr);
  // Loads every used glyph that has no bitmap.
  void LoadUsedGlyphs();
  // Frees the bitmap of every glyph no longer used.
  void PurgeUnusedGlyphs();
  // Sum of (glyph width + 1) over the characters, and the tallest glyph.
  void MeasureText(std::string_view text, int* width, int* height) const;
  void MeasureText(const char* text, int* width, int* height) const {
    MeasureText(text ? std::string_view(text) : std::string_view(), width, height);
  }
  // Draws text from rect's top-left; a text wider than rect ends with the
  // truncation sign. rect->left is left at the x after the last glyph drawn.
  void DrawText(const char* text, HhGlyphCanvas* canvas, HhRect* rect) const;

  // Use count of the character at the start of character (0 for an empty text).
  int UseCount(std::string_view character) const;
  // Use count and whether a bitmap is held, for a code (byte or lead * 256 + second).
  int UseCountOf(uint16_t code) const;
  bool HasBitmap(uint16_t code) const;
  // Open HhFontRef scopes; whether use counts changed since the set was brought up to date.
  int References() const { return deferrals_; }
  bool Changed() const { return changed_; }

 private:
  friend class HhFontRef;
  struct Entry {
    int32_t uses = 0;
    int32_t width = 0;
    int32_t height = 0;
    const HhGlyph* bitmap = nullptr;  // in the loaded pack; null while not loaded
  };
  template <typename Visit>
  static void ForEachCharacter(std::string_view text, Visit visit);
  Entry& EntryOf(uint16_t code);
  const Entry& EntryOf(uint16_t code) const;
  void LoadGlyph(uint16_t code);

  int deferrals_ = 0;
  const HhGlyphPack* pack_ = nullptr;
  bool changed_ = false;
  Entry table_[4][256];
  Entry* truncation_ = nullptr;
};

// A scope that defers glyph loading until its library's last scope ends.
class HhFontRef {
 public:
  explicit HhFontRef(HhFontLibrary* library);
  ~HhFontRef();
  HhFontRef(const HhFontRef&) = delete;
  HhFontRef& operator=(const HhFontRef&) = delete;

 private:
  HhFontLibrary* library_;
};
