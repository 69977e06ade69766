// Fonts of the window system: the range format, the built-in fonts, the
// installed-font table and the font lookups by id.
#pragma once

#include <vector>

#include <cstdint>

class MbString;

// One range of a font; a font is a chain of them. The glyphs of the codes
// first..last lie side by side in the strip (height rows of rowBytes bytes,
// most significant bit leftmost). A proportional range (flags bit 0) gives
// glyph c the columns offsets[c - first] to offsets[c - first + 1] - 1; a fixed
// range gives every glyph the width of its first glyph.
struct UiFont {
  static constexpr uint8_t kProportional = 0x01;

  uint8_t flags;
  uint8_t secondHeight;
  uint8_t reserved0;
  uint8_t height;
  uint16_t rowBytes;
  uint16_t firstCode;
  uint16_t lastCode;
  uint16_t reserved1;
  const uint16_t* offsets;  // lastCode - firstCode + 2 entries
  const UiFont* next;
  const uint8_t* strip;

  // The range of the chain that holds code, or null.
  const UiFont* RangeOf(uint16_t code) const;
  // Width of code in this range (0 when it has no glyph); code must lie in it.
  int GlyphWidth(uint16_t code) const;
  // First strip column of code in this range.
  int GlyphColumn(uint16_t code) const;
};

// The built-in fonts, four ranges each: 0x00-0x7E, 0xEC01-0xECFE,
// 0xED01-0xEDFE and 0xEE01-0xEEAF, height 9 (ui_font_data.cpp, generated).
extern const UiFont kUiFontF1[4];
extern const UiFont kUiFontF2[4];
extern const UiFont kUiFontF3[4];
extern const UiFont kUiFontF4[4];
// Glyph 0 is the box drawn for a code no range holds.
extern const UiFont kUiFontFallback[1];

// Number of installed-font entries: ids 0 to 32, then the clipboard item.
constexpr int kUiInstalledFontCount = 34;
constexpr int kUiClipboardItemEntry = 33;

// The font of an id (taken modulo 256): ids 29-32 fixed, else an installed
// font, else a built-in font chosen by the id and the font-size setting.
const UiFont* UiGetFont(int id);
const UiFont* UiGetDefaultFont();     // F1 with the setting 2, else F2
const UiFont* UiGetLargeFont();       // F4 with the setting 2, else F3
const UiFont* UiGetSizedFont();       // setting 0: F2, 1: F3, else F1
const UiFont* UiGetSizedLargeFont();  // setting 0: F3, else F4
// Installs font at id 0 to 32 (null uninstalls); other ids do nothing.
void UiInstallFont(int id, const UiFont* font);
const UiFont* UiInstalledFont(int id);
// Entry 33 of the table, the toolkit clipboard item, is kept by the object
// manager (UiSystemGlobals::clipboard).
// Empties the installed-font table. For tests.
void UiResetFonts();

// Installs UiGetFont(sourceId) at id for the scope's life and puts the
// previous entry back at its end; with an id above 32 it does nothing.
class UiFontOverride {
 public:
  UiFontOverride(int id, int sourceId);
  ~UiFontOverride();
  UiFontOverride(const UiFontOverride&) = delete;
  UiFontOverride& operator=(const UiFontOverride&) = delete;

 private:
  int id_ = -1;
  const UiFont* saved_ = nullptr;
};

// Reads the next character of a text for measuring and drawing: a lead byte
// 0xEC-0xEE and the byte after it make one code (a lead byte just before the
// terminator stands alone); 0xEE01 becomes 0xEEAF while the image-character
// setting is on. limit counts the bytes left, below 0 meaning no limit. False
// at the terminator or when the limit is used up.
bool UiNextTextCode(const char* text, int* at, int* limit, uint16_t* code);
// The range that draws code in font: its own, or the fallback font (code
// becomes its glyph 0) when no range holds it or its width there is 0.
const UiFont* UiResolveGlyph(const UiFont* font, uint16_t* code);
// Width of up to limit bytes of text (-1: all) in font (null: the default
// font), every character through UiResolveGlyph; saturates at 0x7FFF.
int UiMeasureText(const char* text, const UiFont* font, int limit);

// Height of the text "A" in the font of id: through the current screen, or
// from the font tables when no screen is set.
int UiFontHeight(int id);
// Width of the whole text in the font of id (0 for a null text), the same way.
int UiTextWidthInFont(const char* text, int id);

// The handheld's ellipsis character, which ends a text cut to fit.
constexpr uint16_t kUiEllipsisCode = 0xEE8F;

// The one text-fitting rule of the toolkit: the whole text when its width in
// font (null: the default font) is at most width pixels, else the longest
// prefix of whole characters that still fits when the ellipsis follows it.
// Answers the bytes of text kept; *cut (may be null) tells whether the
// ellipsis follows them. A null text keeps nothing and is not cut.
int UiFitTextBytes(const char* text, const UiFont* font, int width, bool* cut);
// A text broken into lines of at most width pixels in font: after the last space that
// lets a line fit (the space itself dropped), else before the character that would not fit
// (a line holds one character at least), and at every line feed. Each line is its first
// byte and its byte count.
struct UiTextLine {
  int start;
  int bytes;
};
std::vector<UiTextLine> UiBreakTextLines(const char* text, const UiFont* font, int width);
// The fitted text itself: the kept prefix, followed by the ellipsis when cut.
MbString UiFitText(const char* text, const UiFont* font, int width);
