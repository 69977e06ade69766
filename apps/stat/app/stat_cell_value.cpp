// The value of one cell of the statistics list editor.
#include "apps/stat/app/stat_cell_value.h"

#include <cstring>

#include "cas/core/app_store.h"
#include "cas/core/cas_memory.h"
#include "numtext/number_text.h"
#include "numtext/prgtext.h"
#include "numtext/tokreader.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "ui/mb_string.h"
#include "ui/ui_font.h"

namespace {

// The stored expression as readable text; false when the engine cannot print it.
bool ExpressionText(const uint8_t* stored, size_t size, std::string* out) {
  if (!stored || size < 2) return false;
  SysSetBreakRequest(1);
  const char* tokens = CasApiStoredToText(stored, size);
  // The break request is cleared before the result is tested, so a failed print leaves it at 0
  // too.
  SysSetBreakRequest(0);
  if (!tokens) return false;
  std::string readable(kTokBufferSize, '\0');
  int length = 0;
  const int code = PrgDetokenize(tokens, readable.data(), &length);
  // The token text is freed before the code is tested, so both outcomes release it. *out is
  // assigned only on success, and DisplayText relies on that to keep its old text.
  CasFree(const_cast<char*>(tokens));
  if (code != 0) return false;
  readable.resize(static_cast<size_t>(length));
  *out = std::move(readable);
  return true;
}

std::string Fitted(const std::string& text, int widthKind) {
  return std::string(UiFitText(text.c_str(), UiGetFont(StatCellValue::kCellFont), StatCellValue::CellWidth(widthKind)).Text());
}

}  // namespace

int StatCellValue::CellWidth(int widthKind) { return widthKind == 2 ? 54 : widthKind == 3 ? 36 : 24; }

const char* StatCellValue::EditText() {
  editText_.clear();
  switch (kind_) {
    case kStatCellReal: {
      char text[kNumTextSize] = {};
      BcdToTextStandard(&complex_.re, text);
      editText_ = text;
      break;
    }
    case kStatCellComplex: {
      char text[kComplexTextSize] = {};
      ComplexToTextStandard(&complex_, text);
      editText_ = text;
      break;
    }
    case kStatCellText:
    case kStatCellText6:
      // A missing text counts as an empty one, so the result is then just the two quotes.
      editText_ = std::string("\"") + (Text() ? Text() : "") + "\"";
      break;
    case kStatCellExpression:
      if (!ExpressionText(Data(), data_.size(), &editText_)) return nullptr;
      break;
    default:
      return nullptr;
  }
  return editText_.c_str();
}

const char* StatCellValue::DisplayText(int widthKind) {
  const int digits = widthKind == 2 ? 9 : widthKind == 3 ? 6 : 4;
  const int flag0 = StupGetFlag(0), flag1 = StupGetFlag(1);
  // Flag 0 decides first: 1 gives mode 0 and 2 gives mode 1. With any other value flag 1 decides:
  // 1 gives mode 2, the rest mode 3. Flag 1 also goes to the formatter unchanged.
  const int mode = flag0 == 1 ? 0 : flag0 == 2 ? 1 : flag1 == 1 ? 2 : 3;
  switch (kind_) {
    case kStatCellReal: {
      char text[kNumTextDigitsSize] = {};
      BcdToTextDigits(&complex_.re, text, digits, mode, flag1);
      displayText_ = text;
      // Signs and special values (undefined, the infinities) may make it wider than the cell.
      if (!displayText_.empty() && !(displayText_[0] >= '0' && displayText_[0] <= '9'))
        displayText_ = Fitted(displayText_, widthKind);
      break;
    }
    case kStatCellComplex: {
      char text[kComplexTextDigitsSize] = {};
      ComplexToTextDigits(&complex_, text, digits, mode, flag1);
      displayText_ = text;
      break;
    }
    case kStatCellText:
    case kStatCellText6:
      displayText_ = Fitted(std::string("\"") + (Text() ? Text() : "") + "\"", widthKind);
      break;
    case kStatCellExpression: {
      std::string text;
      if (!ExpressionText(Data(), data_.size(), &text)) return displayText_.c_str();
      displayText_ = Fitted(text, widthKind);
      break;
    }
    default:
      displayText_.clear();
      break;
  }
  return displayText_.c_str();
}

StatCellValue::StatCellValue(const void* data, bool isExpression) { SetText(data, isExpression); }

// Leaves kind_ as it was, so each setter must assign the kind itself after calling this.
void StatCellValue::Clear() {
  editText_.clear();
  displayText_.clear();
  data_.clear();
  complex_ = {};
}

// The number must not be a reference to this cell's own Real(), because Clear zeroes complex_
// before the copy is made.
void StatCellValue::SetReal(const DecimalNumber& number) {
  Clear();
  complex_.re = number;
  kind_ = kStatCellReal;
}

void StatCellValue::SetComplex(const ComplexDecimal& number) {
  Clear();
  complex_ = number;
  kind_ = kStatCellComplex;
}

void StatCellValue::SetText(const void* data, bool isExpression) {
  Clear();
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (isExpression) {
    kind_ = kStatCellExpression;
    if (bytes == nullptr) return;
    uint16_t size = 0;
    // Copied bytewise because the data need not be aligned for a 16-bit read. The size counts its
    // own two bytes: a word of 12 copies 12 bytes, 10 of them after the word. The caller must
    // supply that many readable bytes.
    std::memcpy(&size, bytes, sizeof size);
    data_.assign(bytes, bytes + size);
    return;
  }
  kind_ = kStatCellText;
  // The terminator is stored too, so Text() can return the buffer directly. It also keeps an empty
  // text (1 byte) apart from a null one (no bytes), for which Text() returns null.
  if (bytes != nullptr) data_.assign(bytes, bytes + std::strlen(static_cast<const char*>(data)) + 1);
}

const char* StatCellValue::Text() const {
  if ((kind_ != kStatCellText && kind_ != kStatCellText6) || data_.empty()) return nullptr;
  return reinterpret_cast<const char*>(data_.data());
}

uint32_t StatCellValue::StoredSize() const {
  switch (kind_) {
    case kStatCellReal: return sizeof(DecimalNumber);
    case kStatCellComplex: return sizeof(ComplexDecimal);
    // "ABC" counts 5 here but 3 as kind 6, and a missing text still counts 2. The terminator held
    // in data_ is not what is measured.
    case kStatCellText: return (Text() != nullptr ? std::strlen(Text()) : 0) + 2;
    case kStatCellText6: return Text() != nullptr ? std::strlen(Text()) : 0;
    case kStatCellExpression: return static_cast<uint32_t>(data_.size());
    default: return 0;
  }
}
