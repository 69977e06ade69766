// The glyph library of one handheld font as the exchange program keeps it: how often each
// character is in use among the texts it shows. This stands in until glyph drawing lands: it
// counts uses and holds, and loads and draws no bitmap.
#pragma once

#include <array>
#include <string_view>

class HhFontLibrary {
 public:
  // One entry per glyph: the one-byte codes, then the characters of the lead bytes 0xEC,
  // 0xED and 0xEE.
  static constexpr int kGlyphCount = 4 * 256;

  // Adds (RemoveUser: subtracts) one use to the glyph of every character of the text, a
  // byte 0xEC to 0xEE starting a two-byte character; flags the library as changed.
  void AddUser(std::string_view text);
  void RemoveUser(std::string_view text);
  // Uses of the glyph of the character at the start of text (0 for an empty text).
  int UseCount(std::string_view character) const;

  // Holds: a library changed under a hold takes its changes at the last Release.
  void AddRef() { ++references_; }
  void Release();
  int References() const { return references_; }
  bool Changed() const { return changed_; }

 private:
  void Count(std::string_view text, int delta);
  int references_ = 0;
  bool changed_ = false;
  std::array<int, kGlyphCount> uses_{};
};

// Holds a library (possibly none) for its lifetime.
class HhFontRef {
 public:
  explicit HhFontRef(HhFontLibrary* library) : library_(library) {
    if (library_) library_->AddRef();
  }
  ~HhFontRef() {
    if (library_) library_->Release();
  }
  HhFontRef(const HhFontRef&) = delete;
  HhFontRef& operator=(const HhFontRef&) = delete;

 private:
  HhFontLibrary* library_;
};
