// Fuzz target: arbitrary bytes as a virtual handheld file; a load either succeeds with a consistent image that saves and
// reloads byte for byte, or leaves a fresh one.
#include <cstddef>
#include <cstdint>

#include "cas/core/stored_expr.h"
#include "image_round_trip.h"
#include "storage/image_file_stream.h"
#include "storage/mcs_check.h"
#include "storage/virtual_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool installed = (CasInstallStoredExprConverter(), true);
  (void)installed;
  static VirtualImage image;
  if (!image.HasMemory() && !image.ResetMemory()) return 0;
  ImageFileStream stream;
  stream.OpenMemory(data, size);
  const int loaded = image.LoadFromStream(stream);
  if (McsCurrentImage() != image.Memory() || McsCheckMemory() != kMcsOk) __builtin_trap();
  if (!loaded && (image.Documents().size() != 1 || image.Documents()[0]->Name() != "main.NBK")) __builtin_trap();
  if (loaded && image.IsModified()) __builtin_trap();
  if (image.GetStoreFreeSpace() > kNbkCapacity) __builtin_trap();
  if (loaded) fuzz::CheckSaveAndReload(image);
  return 0;
}
