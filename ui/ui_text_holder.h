// UiTextHolder: the text member of text-bearing objects: a text borrowed from
// the caller or owned as a heap copy, and the font to draw it in.
#pragma once

#include <cstdint>

struct UiFont;

class UiTextHolder {
 public:
  // owns: copy the text into a buffer of its own (else reference the caller's).
  UiTextHolder(const char* text, bool owns, int fontId);
  UiTextHolder(bool owns, int fontId);
  virtual ~UiTextHolder();
  UiTextHolder(const UiTextHolder&) = delete;
  UiTextHolder& operator=(const UiTextHolder&) = delete;

  // Takes a new text (a copy with its tabs made spaces when owning); an empty
  // or null text empties the holder. Returns the length.
  virtual uint16_t SetText(const char* text);
  virtual void SetFont(const UiFont* font) { font_ = font; }
  virtual const UiFont* GetFont() const { return font_; }
  // Byte length with the terminating zero; 0 when empty.
  virtual uint16_t GetLength() const { return length_; }

  bool IsLeadByteAt(int position) const;
  const char* Text() const { return text_; }
  uint16_t Capacity() const { return capacity_; }
  bool OwnsText() const { return owns_; }

 private:
  void Clear();

  const UiFont* font_ = nullptr;
  char* text_ = nullptr;
  uint16_t length_ = 0;
  uint16_t capacity_ = 0;
  bool owns_ = false;
};
