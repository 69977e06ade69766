// The built-in message tables that the message lookup reads (one per language with texts).
#pragma once

// Message numbers 0 to kMsgTableSize - 1 index every language's table.
inline constexpr int kMsgTableSize = 2280;

// English texts: every entry is a zero-terminated handheld text; unused numbers
// hold an empty text, never null.
extern const char* const kMsgEnglishTexts[kMsgTableSize];
