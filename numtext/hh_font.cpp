// HhFontLibrary: use-counted glyphs from the committed packs, text measuring
// and drawing with the truncation sign.
#include "numtext/hh_font.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "numtext/mbtext.h"

namespace {

// Both codes have lead 0xEE, so their entries are in table 3, at 0x98 and 0x8F.
constexpr uint16_t kSubstitute = 0xEE98;
constexpr uint16_t kTruncation = 0xEE8F;

// The base name of a path matches name, ASCII case ignored.
bool NameIs(const char* path, const char* name) {
  // Both slash styles count as separators, and base ends up after the last one. A path that ends
  // in a separator leaves an empty base, which matches neither pack name.
  const char* base = path;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\') base = p + 1;
  const size_t n = std::strlen(name);
  // Equal lengths keep the loop below inside both strings.
  if (std::strlen(base) != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(base[i])) != std::tolower(static_cast<unsigned char>(name[i])))
      return false;
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  // The cast matters because toupper is undefined for negative char values.
  c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

}  // namespace

const HhGlyph* HhFindGlyphByCode(const HhGlyphPack& pack, uint16_t code) {
  const HhGlyph* end = pack.glyphs + pack.count;
  // The binary search relies on glyphs being sorted by code. It yields the first entry not below
  // code, so equality still has to be checked.
  const HhGlyph* g = std::lower_bound(pack.glyphs, end, code, [](const HhGlyph& a, uint16_t c) { return a.code < c; });
  return g != end && g->code == code ? g : nullptr;
}

const HhGlyph* HhFindGlyph(const HhGlyphPack& pack, const char* resourceName) {
  // The prefix must match in exact case, while the hex digits may be in either case.
  if (!resourceName || std::strncmp(resourceName, "IDB_0X", 6) != 0) return nullptr;
  const char* hex = resourceName + 6;
  const size_t n = std::strlen(hex);
  // At most four digits are accepted, so value fits in 16 bits.
  if (n != 2 && n != 4) return nullptr;
  unsigned value = 0;
  for (size_t i = 0; i < n; ++i) {
    const int d = HexDigit(hex[i]);
    if (d < 0) return nullptr;
    value = value * 16 + static_cast<unsigned>(d);
  }
  // A one-byte name of a lead byte, or a two-byte name of another lead, names nothing.
  if ((n == 2) == MbIsSpecialLead(static_cast<uint8_t>(n == 2 ? value : value >> 8))) return nullptr;
  return HhFindGlyphByCode(pack, static_cast<uint16_t>(value));
}

HhFontLibrary::HhFontLibrary() {
  // These counts are the library's own use and keep PurgeUnusedGlyphs from dropping the two
  // glyphs. pack_ is still null, so the LoadGlyph calls below leave the bitmaps empty until a
  // later load with a pack.
  EntryOf(kSubstitute).uses = 1;
  EntryOf(kTruncation).uses = 1;
  LoadGlyph(kSubstitute);
  LoadGlyph(kTruncation);
  truncation_ = &EntryOf(kTruncation);
}

HhFontLibrary::~HhFontLibrary() = default;

HhFontLibrary::Entry& HhFontLibrary::EntryOf(uint16_t code) {
  // For 0xEE98 the lead gives 0xEE - 0xEC + 1 = 3, so the entry is table_[3][0x98]. A code without
  // a special lead uses table 0 at its low byte.
  const uint8_t lead = static_cast<uint8_t>(code >> 8);
  const int table = MbIsSpecialLead(lead) ? lead - 0xEC + 1 : 0;
  return table_[table][table ? code & 0xFF : code & 0xFF];
}

const HhFontLibrary::Entry& HhFontLibrary::EntryOf(uint16_t code) const {
  return const_cast<HhFontLibrary*>(this)->EntryOf(code);
}

template <typename Visit>
void HhFontLibrary::ForEachCharacter(std::string_view text, Visit visit) {
  for (size_t i = 0; i < text.size();) {
    const uint8_t b = static_cast<uint8_t>(text[i]);
    // A special lead as the last byte has no partner and is visited as a one-byte character. The
    // end is set by the view's size, not by a zero byte.
    if (MbIsSpecialLead(b) && i + 1 < text.size()) {
      visit(static_cast<uint16_t>((b << 8) | static_cast<uint8_t>(text[i + 1])));
      i += 2;
    } else {
      visit(static_cast<uint16_t>(b));
      ++i;
    }
  }
}

void HhFontLibrary::LoadGlyph(uint16_t code) {
  Entry& e = EntryOf(code);
  if (!pack_) return;
  char name[16];
  if (code > 0xFF) {
    // The precision pads to two digits, so 0xEC05 becomes "IDB_0XEC05", the form HhFindGlyph
    // parses.
    std::snprintf(name, sizeof name, "IDB_0X%.2X%.2X", code >> 8, code & 0xFF);
  } else {
    std::snprintf(name, sizeof name, "IDB_0X%.2X", code);
  }
  const HhGlyph* g = HhFindGlyph(*pack_, name);
  // A missing character borrows the substitute's bitmap and size, so measuring and drawing agree
  // for it.
  if (!g && code != kSubstitute) g = HhFindGlyphByCode(*pack_, kSubstitute);
  if (!g) return;  // missing together with the substitute: nothing to draw
  e.bitmap = g;
  e.width = g->width;
  e.height = g->height;
}

int HhFontLibrary::Load(const char* fileName) {
  const HhGlyphPack* pack = nullptr;
  if (fileName && NameIs(fileName, "TBBasicFont.dll")) pack = &kHhBasicPack;
  if (fileName && NameIs(fileName, "TBBoldFont.dll")) pack = &kHhBoldPack;
  if (!pack) return 0;
  // pack_ is set before the loop because LoadGlyph reads it. The loop turns a table position back
  // into a code: table 3, index 0x98 gives (0xEB + 3) << 8 | 0x98 = 0xEE98.
  pack_ = pack;
  for (int t = 0; t < 4; ++t)
    for (int i = 0; i < 256; ++i)
      if (table_[t][i].bitmap) LoadGlyph(static_cast<uint16_t>(t ? ((0xEB + t) << 8) | i : i));
  return 1;
}

// Only the counts change here. Bitmaps follow at the Release that ends the last scope.
void HhFontLibrary::AddUser(std::string_view text) {
  ForEachCharacter(text, [&](uint16_t code) { ++EntryOf(code).uses; });
  changed_ = true;
}

void HhFontLibrary::RemoveUser(std::string_view text) {
  ForEachCharacter(text, [&](uint16_t code) {
    Entry& e = EntryOf(code);
    if (e.uses > 0) --e.uses;
  });
  changed_ = true;
}

void HhFontLibrary::LoadUsedGlyphs() {
  for (int t = 0; t < 4; ++t)
    for (int i = 0; i < 256; ++i)
      if (table_[t][i].uses > 0 && !table_[t][i].bitmap) LoadGlyph(static_cast<uint16_t>(t ? ((0xEB + t) << 8) | i : i));
}

void HhFontLibrary::PurgeUnusedGlyphs() {
  // Width and height stay in the entry, so a purged character still measures as before.
  for (auto& table : table_)
    for (Entry& e : table)
      if (e.uses == 0) e.bitmap = nullptr;
}

void HhFontLibrary::Release(HhFontRef*) {
  // The guard lets Release be called with no open scope; it then just applies pending changes.
  // With two scopes open, the first Release lowers the count to 1 and loads nothing.
  if (deferrals_ > 0) --deferrals_;
  if (deferrals_ == 0 && changed_) {
    LoadUsedGlyphs();
    PurgeUnusedGlyphs();
    changed_ = false;
  }
}

int HhFontLibrary::UseCountOf(uint16_t code) const { return EntryOf(code).uses; }

int HhFontLibrary::UseCount(std::string_view character) const {
  int uses = 0;
  bool first = true;
  ForEachCharacter(character, [&](uint16_t code) {
    if (first) uses = EntryOf(code).uses;
    first = false;
  });
  return uses;
}
bool HhFontLibrary::HasBitmap(uint16_t code) const { return EntryOf(code).bitmap != nullptr; }

void HhFontLibrary::MeasureText(std::string_view text, int* width, int* height) const {
  int w = 0, h = 0;
  ForEachCharacter(text, [&](uint16_t code) {
    const Entry& e = EntryOf(code);
    // One column of space follows each glyph, the last included: widths 5 and 7 measure 14. An
    // entry that was never loaded has width 0 and adds 1.
    w += e.width + 1;
    h = std::max(h, static_cast<int>(e.height));
  });
  if (width) *width = w;
  if (height) *height = h;
}

void HhFontLibrary::DrawText(const char* text, HhGlyphCanvas* canvas, HhRect* rect) const {
  if (!text || !rect) return;
  int width = 0;
  MeasureText(text, &width, nullptr);
  const bool truncated = width > rect->right - rect->left;
  // Room for the sign and its space is held back. With right = 30 and a sign 5 wide, text must end
  // by x = 24.
  const int limit = truncated ? rect->right - (truncation_->width + 1) : rect->right;
  int x = rect->left;
  auto draw = [&](const Entry& e) {
    // A null canvas draws nothing but x still advances, so rect->left is updated all the same. A
    // non-null bitmap implies that pack_ is set.
    if (canvas && e.bitmap) canvas->DrawGlyph(x, rect->top, pack_->bits + e.bitmap->offset, e.bitmap->width, e.bitmap->height);
    x += e.width + 1;
  };
  bool stopped = false;
  ForEachCharacter(text, [&](uint16_t code) {
    const Entry& e = EntryOf(code);
    // The trailing space is not counted, so a glyph may end exactly at limit. Once one glyph fails
    // to fit, stopped also holds back narrower ones after it, which would otherwise leave a gap in
    // the text.
    if (stopped || x >= limit || e.width > limit - x) {
      stopped = true;
      return;
    }
    draw(e);
  });
  if (truncated) draw(*truncation_);
  rect->left = x;
}

// The library is not owned and must outlive this object, whose destructor calls Release. A null
// library makes both ends do nothing.
HhFontRef::HhFontRef(HhFontLibrary* library) : library_(library) {
  if (library_) library_->AddRef();
}

HhFontRef::~HhFontRef() {
  if (library_) library_->Release(this);
}
