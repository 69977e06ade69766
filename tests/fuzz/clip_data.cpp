// Fuzz target of the stored clipboard: bytes as the variable "ClipData" of
// "@APLWORK" in a fresh image, read back as the clipboard's item; the item's
// text and tree are taken, the item is saved again, and the image must still
// pass its check.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "math2d/edit/clip_item.h"
#include "math2d/edit/clip_store.h"
#include "storage/mcs_check.h"
#include "storage/mcs_image.h"
#include "storage/mcs_variable.h"
#include "ui/data_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  StreamResetByteOrder();
  if (McsFormat() != kMcsOk) __builtin_trap();
  if (McsWriteVariable("@APLWORK", "ClipData", 78, static_cast<uint32_t>(size), data) != kMcsOk) return 0;
  std::unique_ptr<ClipItem> item(LoadClipboard());
  if (item) {
    MbString text;
    item->GetText(&text);
    MbString firstLine;
    item->GetFirstLineText(&firstLine);
    NodeRef tree;
    item->GetMath(&tree);
    if (tree.IsSet()) tree->ToLinearText(nullptr);
    // What was read saves, and saves to a record that reads back.
    if (!SaveClipboard(item.get())) __builtin_trap();
    std::unique_ptr<ClipItem> back(LoadClipboard());
    if (!back) __builtin_trap();
  }
  if (McsCheckMemory() != kMcsOk) __builtin_trap();
  StreamResetByteOrder();
  return 0;
}
