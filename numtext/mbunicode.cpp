// Unicode mapping of the handheld character set and the export split.
#include "numtext/mbunicode.h"

#include "numtext/mbtext.h"
#include "numtext/mbunicode_data.h"

namespace {

// Converts handheld text to UTF-16 or to a list of formatted pieces. ToWide and Split both bound
// their input with BoundedLength and step through it with ExportCharWidth, so they agree on where
// characters start. ToWide asks the wide replacement map first and falls back to MbCharToUnicode;
// Split applies the other map one key at a time. Both maps are filled from the data tables when
// they are constructed.
inline uint8_t At(const char* p, int i) { return static_cast<uint8_t>(p[i]); }

// Byte length of text bounded by length and the terminator.
int BoundedLength(const char* text, int length) {
  if (!text || length <= 0) return 0;
  int n = 0;
  while (n < length && text[n] != 0) ++n;
  return n;
}

// Width of the character at i under the export rule (0xEC-0xEE lead), 0 for a
// lead byte that lacks its second byte within n.
inline int ExportCharWidth(const char* text, int i, int n) {
  // Bytes 0x80-0xEB count as one character here, unlike in MbNextChar.
  if (!MbIsSpecialLead(At(text, i))) return 1;
  return i + 1 < n ? 2 : 0;
}

}  // namespace

uint16_t MbCharToUnicode(uint16_t code) {
  const uint8_t lead = static_cast<uint8_t>(code >> 8), second = static_cast<uint8_t>(code);
  const uint16_t* table = nullptr;
  switch (lead) {
    case 0xEC: table = mbunicode_data::kLeadEC; break;
    case 0xED: table = mbunicode_data::kLeadED; break;
    case 0xEE: table = mbunicode_data::kLeadEE; break;
    // A code with another lead loses its high byte, so 0x8041 gives U+0041.
    default: return second;
  }
  return table[second] != 0 ? table[second] : code;
}

CharReplacementMapWide::CharReplacementMapWide() {
  for (int i = 0; i < mbunicode_data::kWideMapSize; ++i) {
    // emplace keeps the first entry when a code occurs twice. Only the pointer is stored, so the
    // table's text must outlive the map.
    map_.emplace(mbunicode_data::kWideMap[i].code, mbunicode_data::kWideMap[i].text);
  }
}

const char16_t* CharReplacementMapWide::Find(uint16_t code) const {
  const auto it = map_.find(code);
  return it == map_.end() ? nullptr : it->second;
}

CharReplacementMapAnsi::CharReplacementMapAnsi() {
  for (int i = 0; i < mbunicode_data::kAnsiPieceCount; ++i) {
    const auto& p = mbunicode_data::kAnsiPieces[i];
    AddReplacement(p.key, p.kind, p.text);
  }
}

void CharReplacementMapAnsi::AddReplacement(uint16_t key, uint8_t kind, std::string_view text) {
  // Adding at the back keeps the order of the calls, which is the order in which Split emits the
  // pieces of a key.
  map_[key].push_back(MbTextPiece{kind, std::string(text)});
}

const std::vector<MbTextPiece>* CharReplacementMapAnsi::Find(uint16_t key) const {
  const auto it = map_.find(key);
  return it == map_.end() ? nullptr : &it->second;
}

std::vector<MbTextPiece> CharReplacementMapAnsi::Split(const char* text, int length) const {
  const int n = BoundedLength(text, length);
  std::vector<MbTextPiece> pieces;
  if (n == 0) return pieces;
  pieces.push_back(MbTextPiece{kPiecePlain, std::string(text, n)});
  for (const auto& [key, replacement] : map_) {
    const char k0 = static_cast<char>(key >> 8), k1 = static_cast<char>(key);
    std::vector<MbTextPiece> next;
    for (auto& piece : pieces) {
      // Formatted pieces pass through unchanged, but a plain piece put in by an earlier key is
      // scanned again for the later keys.
      if (piece.kind != kPiecePlain) {
        next.push_back(std::move(piece));
        continue;
      }
      const std::string& s = piece.text;
      const int size = static_cast<int>(s.size());
      int start = 0;  // first byte not yet emitted
      for (int i = 0; i < size;) {
        if (i + 1 < size && s[i] == k0 && s[i + 1] == k1) {
          if (i > start) next.push_back(MbTextPiece{kPiecePlain, s.substr(start, i - start)});
          next.insert(next.end(), replacement.begin(), replacement.end());
          i += 2;
          start = i;
          continue;
        }
        // A lead byte at the very end has width 0. Stepping by 1 ends the loop and leaves the byte
        // in the plain tail, whereas ToWide drops it.
        const int w = ExportCharWidth(s.data(), i, size);
        i += w == 0 ? 1 : w;
      }
      if (size > start) next.push_back(MbTextPiece{kPiecePlain, s.substr(start)});
    }
    pieces = std::move(next);
  }
  return pieces;
}

std::u16string MbTextConverter::ToWide(const char* text, int length) {
  // Built on the first call and shared by the later ones.
  static const CharReplacementMapWide kWide;
  std::u16string out;
  const int n = BoundedLength(text, length);
  for (int i = 0; i < n;) {
    const int w = ExportCharWidth(text, i, n);
    if (w == 0) break;
    const uint16_t code = w == 2 ? static_cast<uint16_t>(At(text, i) << 8 | At(text, i + 1))
                                 : At(text, i);
    if (const char16_t* r = kWide.Find(code)) {
      out += r;
    } else {
      out += static_cast<char16_t>(MbCharToUnicode(code));
    }
    i += w;
  }
  return out;
}
