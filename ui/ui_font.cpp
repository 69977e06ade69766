// Font ranges, the installed-font table, the lookups by id and text measuring.
#include "ui/ui_font.h"

#include "numtext/mbtext.h"
#include "ui/mb_string.h"
#include "storage/mcs_image.h"
#include "storage/setup_flags.h"
#include "ui/ui_screen.h"
#include "ui/ui_system.h"

namespace {

// The settings live in main memory; without a memory image (the exchange
// program before a handheld is open) they have their defaults.
int FontSetting() { return McsCurrentImage() ? static_cast<int>(StupGetFontSet()) : 0; }
bool ImageCharacterOn() { return McsCurrentImage() && StupGetImageChar() != 0; }

}  // namespace

// The first range that holds the code wins, and the search starts at the range it is called on, so
// call it on the head of a chain to cover the whole font.
const UiFont* UiFont::RangeOf(uint16_t code) const {
  for (const UiFont* r = this; r; r = r->next)
    if (code >= r->firstCode && code <= r->lastCode) return r;
  return nullptr;
}

int UiFont::GlyphWidth(uint16_t code) const {
  // A range without an offset table reports width 0, which makes UiResolveGlyph turn to the
  // fallback font.
  if (!offsets) return 0;
  if (!(flags & kProportional)) return offsets[1] - offsets[0];
  // The index is not checked here: a code outside firstCode..lastCode would read past the offset
  // table, so find the range with RangeOf first.
  const int i = code - firstCode;
  const int w = offsets[i + 1] - offsets[i];
  return w > 0 ? w : 0;
}

int UiFont::GlyphColumn(uint16_t code) const {
  if (!offsets) return 0;
  // With a fixed width of 6, the code firstCode + 3 starts at column 18; only the first two
  // offsets are read.
  if (!(flags & kProportional)) return (code - firstCode) * (offsets[1] - offsets[0]);
  return offsets[code - firstCode];
}

const UiFont* UiGetDefaultFont() { return FontSetting() == 2 ? kUiFontF1 : kUiFontF2; }
const UiFont* UiGetLargeFont() { return FontSetting() == 2 ? kUiFontF4 : kUiFontF3; }

const UiFont* UiGetSizedFont() {
  switch (FontSetting()) {
    case 0: return kUiFontF2;
    case 1: return kUiFontF3;
    default: return kUiFontF1;
  }
}

const UiFont* UiGetSizedLargeFont() { return FontSetting() == 0 ? kUiFontF3 : kUiFontF4; }

const UiFont* UiGetFont(int id) {
  // The mask also folds negative ids: 285 becomes 29, and -1 becomes 255, which ends at the
  // default font.
  id &= 0xFF;
  // These four ids are answered before the table is looked at, so a font installed at 29 to 32
  // does not change what they give here.
  switch (id) {
    case 29: return kUiFontF2;
    case 30: return kUiFontF3;
    case 31: return kUiFontF1;
    case 32: return kUiFontF4;
    default: break;
  }
  if (id < kUiClipboardItemEntry && UiGlobals().fonts[id]) return UiGlobals().fonts[id];
  switch (id) {
    case 1: return UiGetLargeFont();
    case 7: case 21: case 24: case 27: return FontSetting() != 0 ? kUiFontF1 : kUiFontF2;
    case 18: case 19: case 20: case 25: return UiGetSizedFont();
    case 22: case 26: case 28: return UiGetSizedLargeFont();
    default: return UiGetDefaultFont();
  }
}

void UiInstallFont(int id, const UiFont* font) {
  // Only the pointer is kept, so the font must outlive its entry.
  if (id >= 0 && id < kUiClipboardItemEntry) UiGlobals().fonts[id] = font;
}

const UiFont* UiInstalledFont(int id) {
  return id >= 0 && id < kUiClipboardItemEntry ? UiGlobals().fonts[id] : nullptr;
}

void UiResetFonts() {
  for (const UiFont*& f : UiGlobals().fonts) f = nullptr;
}

UiFontOverride::UiFontOverride(int id, int sourceId) {
  // A rejected id leaves id_ at -1, which tells the destructor to restore nothing.
  if (id < 0 || id > 32 || sourceId < 0 || sourceId > 32) return;
  id_ = id;
  saved_ = UiGlobals().fonts[id];
  // The source is resolved once, so a later change of the font-size setting does not reach this
  // entry. Nested overrides of one id must end in reverse order, or an older entry is put back too
  // early.
  UiGlobals().fonts[id] = UiGetFont(sourceId);
}

UiFontOverride::~UiFontOverride() {
  if (id_ >= 0) UiGlobals().fonts[id_] = saved_;
}

bool UiNextTextCode(const char* text, int* at, int* limit, uint16_t* code) {
  const bool unlimited = *limit < 0;
  if (!unlimited && *limit == 0) return false;
  const uint8_t b = static_cast<uint8_t>(text[*at]);
  if (b == 0) return false;
  // A lead byte just before the terminator counts as a character of its own.
  if (MbIsSpecialLead(b) && text[*at + 1] != '\0') {
    *code = static_cast<uint16_t>((b << 8) | static_cast<uint8_t>(text[*at + 1]));
    *at += 2;
    // A pair is taken whole even with one byte left. The count then stops at 0, because -1 would
    // mean no limit to the next call.
    if (!unlimited) *limit = *limit >= 2 ? *limit - 2 : 0;
  } else {
    *code = b;
    *at += 1;
    if (!unlimited) --*limit;
  }
  if (*code == 0xEE01 && ImageCharacterOn()) *code = 0xEEAF;
  return true;
}

const UiFont* UiResolveGlyph(const UiFont* font, uint16_t* code) {
  const UiFont* range = font ? font->RangeOf(*code) : nullptr;
  // Callers must go on with the code as changed here, since the returned range may be the
  // fallback, which is indexed by its own first code.
  if (range && range->GlyphWidth(*code) > 0) return range;
  *code = kUiFontFallback[0].firstCode;
  return kUiFontFallback;
}

int UiMeasureText(const char* text, const UiFont* font, int limit) {
  if (!text) return 0;
  if (!font) font = UiGetDefaultFont();
  if (!font) return 0;
  int width = 0, at = 0;
  uint16_t code;
  while (UiNextTextCode(text, &at, &limit, &code)) {
    const UiFont* range = UiResolveGlyph(font, &code);
    const int w = range->GlyphWidth(code);
    if (width + w >= 0x7FFF) return 0x7FFF;
    width += w;
  }
  return width;
}

int UiFontHeight(int id) {
  const UiFont* font = UiGetFont(id);
  if (UiScreen* screen = UiGetScreen()) return screen->TextHeight("A", font);
  return font ? font->height : 0;
}

int UiTextWidthInFont(const char* text, int id) {
  if (!text) return 0;
  const UiFont* font = UiGetFont(id);
  if (UiScreen* screen = UiGetScreen()) return screen->TextWidth(text, font, -1);
  return UiMeasureText(text, font, -1);
}

int UiFitTextBytes(const char* text, const UiFont* font, int width, bool* cut) {
  if (cut) *cut = false;
  if (!text) return 0;
  if (!font) font = UiGetDefaultFont();
  static const char kEllipsis[] = {static_cast<char>(kUiEllipsisCode >> 8),
                                   static_cast<char>(kUiEllipsisCode & 0xFF), '\0'};
  // Room turns negative when width is less than the ellipsis; kept then stays 0 and a cut text is
  // the ellipsis alone.
  const int room = width - UiMeasureText(kEllipsis, font, -1);
  // One pass: the prefix that fits beside the ellipsis is remembered on the
  // way, in case the whole text turns out not to fit.
  int used = 0, at = 0, kept = 0, limit = -1;
  uint16_t code;
  do {
    // With width 20, an ellipsis of 8 and glyphs of 5, four characters use exactly 20 and are all
    // kept here; a fifth makes 25, and the cut falls back to the 2 that fit in 12.
    if (!UiNextTextCode(text, &at, &limit, &code)) return at;
    used += UiResolveGlyph(font, &code)->GlyphWidth(code);
    if (used <= room) kept = at;
  } while (used <= width);
  if (cut) *cut = true;
  return kept;
}

MbString UiFitText(const char* text, const UiFont* font, int width) {
  bool cut = false;
  const int kept = UiFitTextBytes(text, font, width, &cut);
  MbString fitted = MbString(text ? text : "").Left(kept);
  if (cut) fitted.Append(MbString::FromChar(kUiEllipsisCode));
  return fitted;
}

std::vector<UiTextLine> UiBreakTextLines(const char* text, const UiFont* font, int width) {
  std::vector<UiTextLine> lines;
  if (!text) return lines;
  if (!font) font = UiGetDefaultFont();
  int start = 0, used = 0, at = 0, limit = -1;
  int lastSpace = -1, usedAtSpace = 0;
  uint16_t code;
  // Before is the offset of the character just read, and at is the offset after it.
  for (int before = 0; UiNextTextCode(text, &at, &limit, &code); before = at) {
    if (code == 0x0A) {
      lines.push_back({start, before - start});
      start = at, used = 0, lastSpace = -1;
      continue;
    }
    const int w = UiResolveGlyph(font, &code)->GlyphWidth(code);
    // Requiring before > start keeps a glyph wider than the line from producing an empty line.
    if (used + w > width && before > start) {
      if (code == ' ') {
        lines.push_back({start, before - start});
        start = at, used = 0, lastSpace = -1;
        continue;
      }
      if (lastSpace >= start) {
        lines.push_back({start, lastSpace - start});
        // What follows the space moves to the new line with its width. With width 30 and glyphs of
        // 6, "ab cdef" breaks at e: used goes from 30 to 12 for "cd", giving lines {0, 2} and {3,
        // 4}.
        used -= usedAtSpace;
        start = lastSpace + 1, lastSpace = -1;
      } else {
        lines.push_back({start, before - start});
        start = before, used = 0, lastSpace = -1;
      }
    }
    if (code == ' ') lastSpace = before, usedAtSpace = used + w;
    used += w;
  }
  // An empty text gives one empty line, but a final line feed adds none after it.
  if (at > start || lines.empty()) lines.push_back({start, at - start});
  return lines;
}
