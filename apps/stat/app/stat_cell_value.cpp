// The value of one cell of the statistics list editor.
#include "apps/stat/app/stat_cell_value.h"

#include <cstring>

StatCellValue::StatCellValue(const void* data, bool isExpression) { SetText(data, isExpression); }

void StatCellValue::Clear() {
  editText_.clear();
  displayText_.clear();
  data_.clear();
  complex_ = {};
}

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
    std::memcpy(&size, bytes, sizeof size);
    data_.assign(bytes, bytes + size);
    return;
  }
  kind_ = kStatCellText;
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
    case kStatCellText: return (Text() != nullptr ? std::strlen(Text()) : 0) + 2;
    case kStatCellText6: return Text() != nullptr ? std::strlen(Text()) : 0;
    case kStatCellExpression: return static_cast<uint32_t>(data_.size());
    default: return 0;
  }
}
