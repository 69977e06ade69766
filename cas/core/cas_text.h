// The engine's small byte routines over zero-terminated handheld text. They
// work byte by byte: a two-byte character counts as two bytes, and bytes are
// compared unsigned. The length is CasStrLen and the ordering CasStrCompare
// (expr_node.h); the test over every argument is CasAllArgs (tree_search.h).
#pragma once

// Copies src with its terminator; returns the position of the terminator in dst.
char* CasStrCopy(char* dst, const char* src);
// Copies at most n bytes, stopping at src's end; adds no terminator.
void CasStrCopyN(char* dst, const char* src, int n);
// Copies at most size-1 bytes and always terminates (nothing when size < 1).
void CasStrCopyTrunc(char* dst, const char* src, int size);
void* CasMemCopy(void* dst, const void* src, int n);
void CasMemFill(void* dst, int byte, int n);
// Appends src at dst's end.
void CasStrAppend(char* dst, const char* src);
// -1, 0 or 1 by the first differing byte among at most n; 0 when they agree.
int CasStrCompareN(const char* a, const char* b, int n);
// Equal with A-Z and a-z taken as equal; every other byte must match.
bool CasTextEqualNoCase(const char* a, const char* b);
// Byte index of the first occurrence of pattern (not empty), -1 when absent.
// A match may begin at the second byte of a two-byte character.
int CasStrFind(const char* text, const char* pattern);
// Removes the first n bytes in place (all of them when the text is shorter).
void CasStrRemoveFront(char* text, int n);
// Replaces every occurrence of pattern (not empty), left to right, continuing
// after each replacement. Returns 0 and changes nothing when the result with
// its terminator would not fit in capacity bytes; 1 otherwise.
int CasStrReplaceAll(char* text, const char* pattern, const char* replacement, int capacity);
// Moves the text with its terminator n bytes right, opening a gap at the start.
void CasStrShiftRight(char* text, int n);
// Moves everything after the first byte n bytes right.
void CasStrOpenGap(char* text, int n);
// Writes c and a terminator.
void CasSetCharText(char* dst, char c);
// Decimal value of a text of digits (no sign, no check; stops at a non-digit).
long CasParseDigits(const char* text);
