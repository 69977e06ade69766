// Normalisation of a command text before the parser reads it: sign
// characters, escaped quotes inside strings and the exponent characters.
//
// Each routine works in place on a text held in a buffer of
// CasTextBufferSize() bytes, never writes past that buffer, and returns 1 when
// it changed something or found work, 0 otherwise. A text with no terminator
// within the buffer size is refused (0) unchanged.
#pragma once

// 0xEC 0xEB becomes "-", 0xEC 0xEA "+", and while an application calls the
// engine with call kind 3, 0xEE 0x14 becomes the token 0xE0 0x0B.
int CasReplaceSignChars(char* text);

// Inside a text that opens a string before a backslash-quote pair, every such
// pair becomes the byte 0x05 (CasRestoreQuotes turns it back).
int CasEscapeQuotes(char* text);

// Rewrites exponent characters into explicit powers of ten: 1.5E3 becomes
// (1.5*10^(3)) and a bare E-2 becomes (10^(-2)), with a "*" before it after
// an operand. Nothing is rewritten when a string stands before an exponent
// character or the result would not fit the buffer (the sign characters are
// replaced all the same).
int CasNormalizeInput(char* text);

// Keeps the exponent characters 0xE4 0x04 for the scanner and puts "1" before
// each one that has no mantissa, so that a bare exponent is a power of ten.
int CasNormalizeExponents(char* text);
