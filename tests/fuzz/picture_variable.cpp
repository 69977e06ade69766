// Fuzz target of the picture variable: bytes as a type-77 variable in a fresh
// image, loaded as a picture, mirrored, resized and saved again. What loaded
// must save to a variable that loads back with the same pixels, and the image
// must still pass its check.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "apps/main/picture.h"
#include "storage/mcs_check.h"
#include "storage/mcs_image.h"
#include "storage/mcs_variable.h"
#include "ui/data_stream.h"
#include "ui/ui_bitmap.h"

namespace {

bool SameBits(const Picture& a, const Picture& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  if (!a.Bitmap()) return true;
  return std::memcmp(a.Bitmap()->data, b.Bitmap()->data, static_cast<size_t>(a.ByteSize())) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  StreamResetByteOrder();
  if (McsFormat() != kMcsOk) __builtin_trap();
  // The store keeps whole words; the tail is zero, as a padded record.
  uint8_t padded[65536 + 4] = {};
  if (size) std::memcpy(padded, data, size);
  const uint32_t stored = static_cast<uint32_t>((size + 3) / 4 * 4);
  if (stored == 0 || McsWriteVariable("main", "pic", 77, stored, padded) != kMcsOk) return 0;
  Picture picture;
  if (!picture.LoadVariable("main", "pic")) {
    if (picture.Bitmap()) __builtin_trap();
  } else {
    // A picture taller than the variable can hold was refused above: a plain one's rows are
    // the bytes after the record; a compressed one (the record's flag 0x80, then the codec's
    // blocks) may hold more pixels than bytes, as many as the codec's expansion gives.
    const uint64_t pixels = static_cast<uint64_t>(picture.ByteSize());
    const bool compressed = (padded[0] & 0x80) != 0;
    if (compressed ? pixels > uint64_t{stored} * 32 : pixels + 16 > stored) __builtin_trap();
    picture.FlipHorizontal();
    picture.FlipVertical();
    if (picture.Bitmap()) picture.Resize(picture.Width() / 2 + 3, picture.Height() + 1);
    if (picture.SaveVariable("main", "out") != 1) __builtin_trap();
    Picture back;
    if (back.LoadVariable("main", "out") != 1 || !SameBits(picture, back)) __builtin_trap();
  }
  if (McsCheckMemory() != kMcsOk) __builtin_trap();
  return 0;
}
