// The MbString forms of the Unicode conversion and the export split.
#include "numtext/mbunicode.h"
#include "ui/mb_string.h"

std::u16string MbTextConverter::ToWide(const MbString& text) { return ToWide(text.Text(), text.ByteLength()); }

std::vector<MbTextPiece> CharReplacementMapAnsi::Split(const MbString& text) const {
  return Split(text.Text(), text.ByteLength());
}
