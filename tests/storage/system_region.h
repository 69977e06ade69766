// Test helper: the bytes of the "system" folder's region of the image, followed by its variable count.
#pragma once

#include <cstdint>
#include <vector>

#include "storage/mcs_image.h"

// "system" lies just below "library" in the data area, so the region between their
// directories holds all of its variables; comparing it shows whether anything in it changed.
inline std::vector<uint8_t> SystemRegionBytes() {
  McsFolderEntry* system = nullptr;
  McsFolderEntry* library = nullptr;
  McsGetFolderEntryByIndex(kMcsFolderSystem, &system);
  McsGetFolderEntryByIndex(kMcsFolderLibrary, &library);
  std::vector<uint8_t> region(McsAddrToPtr(system->directory), McsAddrToPtr(library->directory));
  region.push_back(static_cast<uint8_t>(system->count));
  return region;
}
