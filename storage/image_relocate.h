// Moving a main-memory image from a file to our address base, and the checks that make it safe to use.
#pragma once

#include <cstdint>

// Relocates the current image, whose header words and directory pointers hold addresses of a
// writer whose image lay at oldBase, to kMcsVirtualBase. The words are taken as big-endian
// when oldBase differs from the stored end of memory minus the image size (read as stored),
// else as they are. A tracked pointer of 0 (none) stays 0. Ends with McsResetFreeArea.
void McsRelocateImage(uint32_t oldBase);

// The same for an image whose words are in our order already: nothing is byte-swapped.
void McsRelocateImageHost(uint32_t oldBase);

// Checks a relocated image before anything walks it: every directory pointer lies inside the
// data area and none lies below the one of the folder after it, top lies between folder 1's
// directory and the end, the current folder is a folder entry, the tracked pointer is 0 or
// inside the image, the local level is at most 40. Reads the current image only.
bool McsImagePointersValid();
