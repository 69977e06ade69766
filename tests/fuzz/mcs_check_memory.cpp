// Fuzz target of the image check: damaged images must be judged without reading outside the
// image, and an image that passes must be safe for the store's operations.
//
// Input: records of 4 bytes (a 3-byte little-endian image offset and a byte value) patched into
// a formatted image holding a few folders, variables, a list and a matrix. Offsets fold below
// 4096 unless the top bit is set, since the header and folder table matter most.
#include <cstdint>
#include <cstring>

#include "storage/mcs_check.h"
#include "storage/mcs_element.h"
#include "storage/mcs_folder.h"
#include "storage/mcs_image.h"
#include "storage/mcs_state.h"
#include "storage/mcs_variable.h"

namespace {

void BuildSample() {
  McsFormat();
  McsCreateFolder("f");
  const uint8_t bytes[40] = {1, 2, 3, 4, 5, 6, 7, 8};
  McsWriteVariable("main", "a", 1, 12, bytes);
  McsWriteVariable("main", "b", 2, 24, bytes);
  McsWriteVariable("f", "c", 78, 40, bytes);
  McsWriteVariable("@APLWORK", "w", 7, 8, bytes);
  McsWriteVariable("system", "s", 1, 12, bytes);
  McsCreateList("main", "l", 12, 3, 1);
  McsCreateMatrix("f", "m", 12, 2, 2, 1);
}

// Operations that must stay inside the image on any image that passed the check.
void Exercise() {
  uint8_t out[64];
  char name[16] = {};
  McsFindVariable("main", "a");
  McsReadBytes("main", "b", 0, 8, out);
  McsWriteVariable("main", "n", 1, 12, out);
  McsInsertFill("main", "a", 4, 8, 0);
  McsRemoveBytes("f", "c", 0, 4);
  McsMoveVariable("main", "b", "f", "b");
  McsRenameVariable("f", "c", "c2");
  McsGetCurrentFolder(name);
  McsInsertListElement("main", "l", 24, 1, 2);
  McsSetListElement("main", "l", 4, 0, 5, out);
  McsDeleteMatrixRow("f", "m", 0);
  McsPushLocalFolder();
  McsDeclareLocalVariable("v");
  McsPopLocalFolder(0);
  McsClearFolder("f");
  McsCheckMemory();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  BuildSample();
  uint8_t* image = McsCurrentImage();
  for (size_t i = 0; i + 4 <= size; i += 4) {
    uint32_t offset = data[i] | data[i + 1] << 8 | data[i + 2] << 16;
    offset = (data[i + 2] & 0x80) ? offset % kMcsImageSize : offset % 4096;
    image[offset] = data[i + 3];
  }
  int folder = 0;
  if (McsCheckMemory(&folder) == kMcsOk) Exercise();
  McsResetStore();
  return 0;
}
