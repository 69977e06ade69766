// Program text conversion: the readable form of stored handheld text. This holds the least the
// exchange program needs until the interpreter's text conversion lands.
#pragma once

inline constexpr int kPrgDetokenizeBuffer = 15360;
inline constexpr int kPrgErrTextTooLong = 110;

// Writes the readable form of a zero-terminated handheld text into out (kPrgDetokenizeBuffer
// bytes): each command or function token (lead byte 0xE0 to 0xEB) becomes its name, other
// two-byte characters and printable one-byte characters are copied, the control characters 1
// to 31, 127 and 248 are dropped, and so is a lead byte at the end; then a zero byte. *length gets the bytes written. Returns 0,
// or 110 (out holds what fitted, terminated) when the result would pass 15359 bytes.
int PrgDetokenize(const char* text, char* out, int* length);
