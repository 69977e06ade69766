// UiTextHolder: borrowed or owned text with its font.
#include "ui/ui_text_holder.h"

#include <cstring>
#include <new>

#include "numtext/mbtext.h"
#include "ui/ui_font.h"

namespace {

// Texts longer than a 16-bit length can say are cut there.
constexpr size_t kMaxLength = 0xFFFF - 32;

size_t LengthOf(const char* text) { return text ? strnlen(text, kMaxLength) : 0; }

}  // namespace

UiTextHolder::UiTextHolder(const char* text, bool owns, int fontId) : font_(UiGetFont(fontId)), owns_(owns) {
  const size_t n = LengthOf(text);
  if (n == 0) return;
  if (!owns_) {
    // A borrowed text is pointed at, not copied, so the caller's buffer must outlive its use here
    // and keep its length, which is measured just this once.
    text_ = const_cast<char*>(text);
    length_ = static_cast<uint16_t>(n + 1);
    return;
  }
  text_ = new (std::nothrow) char[n + 17];
  if (!text_) return;
  std::memcpy(text_, text, n);
  text_[n] = '\0';
  length_ = static_cast<uint16_t>(n + 1);
  capacity_ = static_cast<uint16_t>(n + 17);
}

UiTextHolder::UiTextHolder(bool owns, int fontId) : font_(UiGetFont(fontId)), owns_(owns) {}

UiTextHolder::~UiTextHolder() { Clear(); }

void UiTextHolder::Clear() {
  if (owns_) delete[] text_;
  text_ = nullptr;
  length_ = capacity_ = 0;
}

uint16_t UiTextHolder::SetText(const char* text) {
  const size_t n = LengthOf(text);
  if (n == 0) {
    Clear();
    return 0;
  }
  if (!owns_) {
    text_ = const_cast<char*>(text);
    length_ = static_cast<uint16_t>(n + 1);
    return length_;
  }
  // The buffer is replaced only when the text and its zero do not fit. Built from "abc" it has 20
  // bytes: a 19-byte text reuses it, a 20-byte text gets a new one of 53.
  if (capacity_ < n + 1) {
    char* buffer = new (std::nothrow) char[n + 1 + 32];
    if (!buffer) return length_;  // keeps the old text
    delete[] text_;
    text_ = buffer;
    capacity_ = static_cast<uint16_t>(n + 1 + 32);
  }
  // The new text may be a piece of this holder's own buffer, so the ranges can overlap, which
  // memcpy does not allow.
  std::memmove(text_, text, n);
  text_[n] = '\0';
  length_ = static_cast<uint16_t>(n + 1);
  UiTabsToSpaces(text_);
  return length_;
}

// length_ counts the terminating zero, so asking at the end of the text is within range.
bool UiTextHolder::IsLeadByteAt(int position) const {
  return text_ && position >= 0 && position < length_ && MbIsSpecialLead(static_cast<uint8_t>(text_[position]));
}
