// The exchange document as the items see it: the two glyph libraries that draw their texts.
// The document's commands come later on top of this.
#pragma once

#include "numtext/hh_font.h"

class TLExchangeDocument {
 public:
  HhFontLibrary& RegularFont() { return regular_; }
  HhFontLibrary& BoldFont() { return bold_; }

 private:
  HhFontLibrary regular_;
  HhFontLibrary bold_;
};
