// The store's 8-byte names: made from texts, compared, turned back into texts.
#pragma once

// dst (8 bytes) = the stored form of text: zero-filled, then at most 8 bytes of text.
// Returns false for a null or empty text (an invalid name), dst then all zero.
bool McsMakeName(char* dst, const char* text);

// Compares two 8-byte names as unsigned bytes, stopping at the first zero byte.
int McsCompareNames(const char* a, const char* b);

// dst (at least 9 bytes) = the 8-byte name src, terminated.
void McsNameToText(char* dst, const char* src);
