// The handheld character set: character classes, stepping, the MbStr string
// functions, name checks and the small integer/text conversions.
//
// Text is zero-terminated bytes in the handheld's multi-byte set, passed as
// char* / const char*; every byte is read as unsigned. A byte 0x80-0xFE starts
// a two-byte character (code = lead * 256 + second byte), 0xFF and 0x01-0x7F
// are one-byte characters. A lead byte followed directly by the terminator
// ends the text: no function here reads past that terminator.
//
// All buffers belong to the caller. Destinations must be large enough unless a
// count or size argument bounds the write. Nothing here allocates (except
// UiCopyFirstLine) or keeps state.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------------------
// Character tests and stepping

// True when the first byte of text is a lead byte 0x80-0xFE. text non-null.
bool MbIsLeadByte(const char* text);

// Advances *pointer by one character (two bytes after a lead byte 0x80-0xFE,
// else one) and returns the new position. A lead byte followed by the
// terminator advances only onto the terminator, never past it.
const char* MbNextChar(const char** pointer);
char* MbNextChar(char** pointer);

// Number of characters from start up to end (end on a character boundary at
// or after start; a terminator before end stops the count).
int MbCountCharsBetween(const char* start, const char* end);

// True for the lead bytes 0xEC-0xEE (the narrow rule of the string class).
bool MbIsSpecialLead(uint8_t byte);
bool MbIsSpecialLeadAt(const char* text);
// True for a 16-bit code 0xEC00-0xEEFF.
bool MbIsSpecialCode(uint16_t code);
// True for 0x20-0x7E and 0xEC00-0xEEFF.
bool MbIsTextCode(uint16_t code);

// Two-byte name letter at text: lead 0xEC/0xED with second byte 0x01-0xDF,
// 0xEDEB, or a variable-letter symbol of lead 0xEE.
bool MbIsWideLetter(const char* text);
// True when the character at text can be shown (0x20-0x7E and the displayable
// ranges of leads 0xEC-0xEE). A null text is not displayable.
bool MbIsDisplayable(const char* text);

// Change the case of the first character of text in place: A-Z/a-z and the
// two-byte letters 0xEC01-0xECDF / 0xED01-0xEDDF. Null and other characters
// are left alone.
void MbCharToUpper(char* text);
void MbCharToLower(char* text);

// Name form of a one-character variable-letter name. 0xECA1-0xECBA write the
// single byte 'A'-'Z' and 0xEDA1-0xEDBA 'a'-'z' without a terminator (the
// caller has cleared out); a variable-letter symbol of lead 0xEE is copied with
// its terminator (3 bytes); any other one-byte character or lead byte writes
// an empty text; other characters of leads 0xEC-0xEE leave out untouched.
void MbVarLetterToName(const char* text, char* out);

// Character tests of the tokeniser.
bool MbIsDigit(const char* text);          // '0'-'9'
bool MbIsSmallWideChar(const char* text);  // 0xEC/0xED followed by 0xE0-0xFE
bool MbIsInvalidLead(uint8_t byte);        // 0x80-0xEB and 0xF0-0xFE
// 0xECA1-0xECBA, 0xEDA1-0xEDBA and the letter symbols of lead 0xEE.
bool MbIsVariableLetter(const char* text);
// True for the characters that end a name: ASCII other than digits, letters
// and '_' (the terminator included), 0xFF, variable letters, 0xEE01-0xEE56
// except 0xEE0C-0xEE0E and 0xEE51, and 0xEE92.
bool MbIsNameDelimiter(const char* text);
// True when the character at text cannot be part of a name: one-byte punctuation, operators
// and brackets (and the terminator), 0xFF, and the two-byte operator and symbol characters;
// false for letters, digits, "_" and the other name characters, the two-byte variable
// letters among them.
bool MbIsDelimiter(const char* text);

// Conversion between the display operators and "*" and "/" of a character of
// charBytes bytes at text. toDisplay: a one-byte "*" becomes 0xEE92 (2 bytes).
// Otherwise two-byte 0xEE10 and 0xEE92 become "*" and 0xEE15 "/" (1 byte).
// On a conversion writes out (unterminated), sets *outLength (may be null) and
// returns true; else returns false and leaves both.
bool TokConvertMulDiv(const char* text, char* out, int charBytes, int* outLength, bool toDisplay);

// ---------------------------------------------------------------------------
// String functions. A null source is an empty text; a null destination does
// nothing and returns null. Pointer results are the destination.

// Copies src with its terminator.
char* MbStrCopy(char* dst, const char* src);
// Copies at most n characters; the terminator is written only when src ended
// before n characters were copied (a copy of n characters is unterminated).
char* MbStrCopyChars(char* dst, const char* src, int n);
// The same counted in bytes.
char* MbStrCopyBytes(char* dst, const char* src, int n);
// Copies as much of src as fits in dstSize bytes with its terminator, never
// splitting a two-byte character, and always terminates (dstSize >= 1). Use it
// for fixed-size fields. Returns dst.
char* MbStrCopyBounded(char* dst, int dstSize, const char* src);
// Fills a fixed field of size bytes with src, zero-padded; a src of size bytes
// or more fills it whole, cut at a byte and unterminated (the stored name
// fields). Returns dst.
char* MbStrCopyField(char* dst, int size, const char* src);
// Appends src to the end of dst; always terminates. A null src leaves dst.
char* MbStrConcat(char* dst, const char* src);
// Appends at most n bytes of src; always terminates.
char* MbStrConcatBytes(char* dst, const char* src, int n);

// Exact comparison: sign of the first differing byte (unsigned); a null a gives
// -1 (also against a null b), a null b 1.
int MbStrCompare(const char* a, const char* b);
// Case-insensitive comparison (A-Z and the two-byte capitals fold to small).
int MbStrCompareNoCase(const char* a, const char* b);
// Exact comparison of at most n characters / bytes; 0 when n <= 0.
int MbStrCompareChars(const char* a, const char* b, int n);
int MbStrCompareBytes(const char* a, const char* b, int n);

// Number of characters (a two-byte character counts once); null gives 0.
int MbStrCharCount(const char* text);
// Length in bytes without the terminator; null gives 0.
int MbStrLength(const char* text);
// True when the character code occurs in text; *offset receives its byte
// offset. Codes with bit 15 set are two-byte characters; 0xE0C6 (exp) is
// looked for as 0xE403, the character that begins its text form.
bool MbStrFindChar(const char* text, uint16_t code, int* offset);

// Helpers of the text views. Here every byte 0xEC-0xFF starts a two-byte
// character.
int UiCharCount(const char* text);
// Byte length of the first n characters (0 for null or n <= 0).
int UiCharsToBytes(const char* text, int n);
// Byte length up to the first CR or LF (not counting one that is the second
// byte of a 0xEC-0xEE character); the whole length when there is none.
int UiFirstLineLength(const char* text);
// New heap copy of the first line, terminated; release with delete[]. Null for
// a null text or when memory cannot be had.
char* UiCopyFirstLine(const char* text);
// Replaces tabs by spaces in place, except a 0x09 that is the second byte of a
// 0xEC-0xEE character. Returns the terminator's position (null for null).
char* UiTabsToSpaces(char* text);

// ---------------------------------------------------------------------------
// Name checks. Results are the handheld's error codes.

constexpr int kMbErrReservedName = 35;  // "Reserved Name or System Variable"
constexpr int kMbErrInvalidName = 38;   // "Invalid Name"
constexpr int kMbErrNameTooLong = 39;   // "Name is up to 8 bytes."

// Syntax of a variable or folder name of length bytes: 0, 38 or 39. *single is
// set to 1 for a name that is one variable letter, else 0 (single may be null).
int MbCheckName(const char* text, uint16_t length, int* single);
// 35 when the zero-terminated text is a token or graph-function name, else
// MbCheckName over its length.
int MbCheckNewName(const char* text, int* single);
// 38 when a two-byte character within the first size - 1 bytes is a variable
// letter, else 0.
int MbCheckText(const char* text, int size);
// Order of the catalogue lists: one-byte letters alphabetically (capital
// first), then two-byte letters, one-byte others, two-byte others.
int MbCatalogCompare(const char* a, const char* b);

// ---------------------------------------------------------------------------
// Small conversions

// Skips blanks and tabs, then a run of '+'/'-' (each '-' inverts the sign),
// then decimal digits. Wraps around modulo 2^32 as the handheld does. Null 0.
int32_t TextToInt(const char* text);
// "-" for a negative value, then the low n decimal digits (1 <= n <= 10)
// without leading zeros, at least one digit, terminated. Returns out.
char* IntToDecimalText(int32_t value, char* out, int n);
char* IntToText(int32_t value, char* out);    // n = 10, needs 12 bytes
char* ShortToText(int16_t value, char* out);  // n = 5, needs 7 bytes
// The low 4n bits as n upper-case hex digits (1 <= n <= 8), terminated.
char* IntToHexText(uint32_t value, char* out, int n);
char* IntToHex8(uint32_t value, char* out);
char* ShortToHex4(uint16_t value, char* out);
char* ByteToHex2(uint8_t value, char* out);
