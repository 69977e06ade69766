// Reading files that may be stored in the classic "SZDD" compressed-file format: a 14-byte
// header (magic, mode 'A', a file-name character, the expanded length) followed by LZSS data
// with a 4096-byte window. Files without that header pass through unchanged.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// True when bytes begin with the 8-byte magic of the format.
bool SzddIsCompressed(std::span<const uint8_t> bytes);

// Expands bytes into out, or copies them when they are not compressed. The expansion stops at
// the length the header states; a header that states more than maxSize, or more than the
// compressed bytes could ever give, is refused before anything is allocated, and so is data
// that ends early. False with error set (out emptied) on any failure.
bool SzddExpand(std::span<const uint8_t> bytes, std::vector<uint8_t>* out, std::string* error,
                uint64_t maxSize = UINT32_MAX);

// Reads a file whole, expanding it when compressed. A file (or an expansion) larger than
// maxSize is not read: false with error set.
bool SzddReadFile(const std::string& path, std::vector<uint8_t>* out, std::string* error,
                  uint64_t maxSize = UINT32_MAX);
