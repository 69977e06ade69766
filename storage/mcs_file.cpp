// The old memory image file ".mcs": a header, the writer's base and the raw 512 KB main memory.
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "storage/byte_order.h"
#include "storage/image_file_stream.h"
#include "storage/image_relocate.h"
#include "storage/mcs_check.h"
#include "storage/setup_flags.h"
#include "storage/system_vars.h"
#include "storage/virtual_image.h"

namespace {

constexpr char kMagic[16] = "TB MCSIMAGEFILE";

uint32_t Le32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
uint32_t Swap32(uint32_t x) { return (x >> 24) | (x >> 8 & 0xFF00) | (x << 8 & 0xFF0000) | (x << 24); }

}  // namespace

int VirtualImage::LoadMcsImageFile(const char* path) {
  ImageFileStream stream;
  if (!stream.Open(path, 0)) return 0;
  return LoadMcsImageStream(stream);
}

int VirtualImage::LoadMcsImageStream(ImageFileStream& stream) {
  uint8_t header[24];
  if (!stream.ReadBlock(header, sizeof header) || std::memcmp(header, kMagic, sizeof kMagic) != 0) return 0;
  uint32_t version = Le32(header + 16);
  if (version > 1) version = Swap32(version);
  if (version > 2) return 0;
  uint32_t oldBase = Le32(header + 20);
  if (version == 2) oldBase = Swap32(oldBase);

  // The whole image is read, moved and checked in a scratch buffer, so that a short or
  // damaged file leaves this image as it was.
  std::unique_ptr<uint8_t[]> scratch(new (std::nothrow) uint8_t[kMcsImageSize]);
  if (!scratch || !stream.ReadBlock(scratch.get(), kMcsImageSize)) return 0;
  stream.Close();
  McsDamagedList damaged;  // variables kept as the file holds them (vtb_file.cpp)
  try {
    McsImageSelection selection(scratch.get());
    McsRelocateImageHost(oldBase);
    if (!McsImagePointersValid()) return 0;
    if (version == 2 && !McsSwapImageByteOrder(scratch.get(), 1, &damaged)) return 0;
    if (McsCheckMemory() != kMcsOk) return 0;
    // An image in our order names the variables it could never send or save converted: a
    // trial conversion of a copy finds them.
    if (version < 2) {
      std::vector<uint8_t> trial(scratch.get(), scratch.get() + kMcsImageSize);
      McsSwapImageByteOrder(trial.data(), 0, &damaged);
    }
  } catch (...) {
    return 0;  // an engine error raised by the expression converter refuses the file
  }
  if (!memory_) {
    memory_ = std::move(scratch);
  } else {
    std::memcpy(memory_.get(), scratch.get(), kMcsImageSize);
  }
  damaged_ = std::move(damaged);
  Select();
  SysUpgradeSystemData();
  return 1;
}
