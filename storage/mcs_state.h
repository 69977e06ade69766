// Every global of the main-memory store in one place, and their reset for tests.
#pragma once

#include <cstdint>
#include <memory>

// The store's whole state: which image is current. Later parts of the store add their
// globals here so that one reset clears them all.
struct McsGlobals {
  uint8_t* image = nullptr;                 // the current image; not owned unless it is ownedImage
  std::unique_ptr<uint8_t[]> ownedImage;    // an image McsFormat made without an owner
  uint32_t writes = 0;                      // McsMarkAllChanged calls: McsWriteCount
};

McsGlobals& McsState();

// Forgets the current image and frees the one the store owns: back to the start-up state.
void McsResetStore();
