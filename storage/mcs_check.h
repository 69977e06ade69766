// Read-only consistency checks of the main-memory image, per folder and whole.
#pragma once

#include <cstdint>

#include "storage/mcs_image.h"

// Checks folder index (1 to 134): 0x44 for another index, else 0 or one of 0xC0 to 0xD1.
// *count and *length (optional) receive the variable count and the region length (sum of
// 20 + size), also when the last check (0xC5) fails. Safe on any image bytes.
McsError McsCheckFolder(int index, uint32_t* count = nullptr, uint32_t* length = nullptr);

// Checks the whole image: every folder from index 1, then top, the order of the directory
// pointers, the top blocks and the accounting of the whole. *failedFolder (optional)
// receives the index of the folder that failed, 0 otherwise. Reads only, and only inside the
// image, whatever its bytes: the loaders run it on images from files. Since folder 1's region
// ends at top, a wrong top is mostly caught by folder 1's check (0xC2 empty, 0xC0 used);
// 0xD2 remains for a top that moved together with every directory pointer.
McsError McsCheckMemory(int* failedFolder = nullptr);
