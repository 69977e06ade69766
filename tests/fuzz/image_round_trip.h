// The fuzz targets' round trip of a loaded image: saved as a virtual handheld file and loaded again, it must come back byte for byte.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "storage/mcs_variable.h"
#include "storage/virtual_image.h"

namespace fuzz {

// A file of this process's own for the saves, removed at exit.
inline const std::string& RoundTripPath() {
  static const struct Path {
    std::string path = "/tmp/tlx-fuzz-round-trip-" + std::to_string(getpid()) + ".vtb";
    ~Path() { std::remove(path.c_str()); }
  } holder;
  return holder.path;
}

// The memory of image with the data of the given variables zeroed.
inline std::vector<uint8_t> MemoryWithout(VirtualImage& image, const McsDamagedList& variables) {
  std::vector<uint8_t> memory(image.Memory(), image.Memory() + kMcsImageSize);
  image.Select();
  for (const McsDamagedVariable& v : variables) {
    uint8_t* data = nullptr;
    uint32_t size = 0;
    if (McsFindVariable(v.folder.c_str(), v.name.c_str(), nullptr, nullptr, &data, &size) != kMcsOk) __builtin_trap();
    std::memset(memory.data() + (data - image.Memory()), 0, size);
  }
  return memory;
}

// Saves image (just loaded) and loads the file into a second image: both must succeed and
// give the same memory, documents and damaged variables. An image that was in our byte order
// in its file (an old memory image of version 0 or 1) is the exception for its damaged
// variables: the virtual handheld file holds the handheld's order, so their bytes, which
// could never be converted, are read back in that order and may convert after all; everything
// else must still come back. Leaves image current.
inline void CheckSaveAndReload(VirtualImage& image, bool damagedComeBack = true) {
  static VirtualImage again;
  const std::string& path = RoundTripPath();
  if (image.SaveToFile(path.c_str()) != 1) __builtin_trap();
  if (!again.ResetMemory() || again.LoadFromFile(path.c_str()) != 1) __builtin_trap();
  const auto& a = image.Documents();
  const auto& b = again.Documents();
  if (a.size() != b.size()) __builtin_trap();
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i]->Name() != b[i]->Name() || a[i]->members.size() != b[i]->members.size()) __builtin_trap();
    for (size_t j = 0; j < a[i]->members.size(); ++j) {
      const NbkMember& x = *a[i]->members[j];
      const NbkMember& y = *b[i]->members[j];
      if (x.Name() != y.Name() || x.type != y.type || x.attributes != y.attributes || x.size != y.size) __builtin_trap();
      if (x.size && std::memcmp(x.data.data(), y.data.data(), x.size) != 0) __builtin_trap();
    }
  }
  const McsDamagedList now = image.DamagedVariables();
  if (!damagedComeBack) {
    if (MemoryWithout(image, now) != MemoryWithout(again, now)) __builtin_trap();
    image.Select();
    return;
  }
  if (std::memcmp(image.Memory(), again.Memory(), kMcsImageSize) != 0) __builtin_trap();
  const McsDamagedList& reloaded = again.LoadDamagedVariables();
  if (now.size() != reloaded.size()) __builtin_trap();
  for (size_t i = 0; i < now.size(); ++i) {
    if (now[i].folder != reloaded[i].folder || now[i].name != reloaded[i].name) __builtin_trap();
  }
  image.Select();
}

}  // namespace fuzz
