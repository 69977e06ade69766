// Fuzz target: arbitrary bytes as an application data list, read, split, and cleared against a formatted store.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "storage/app_registry.h"
#include "storage/app_registry_format.h"
#include "storage/mcs_check.h"
#include "storage/mcs_image.h"
#include "storage/mcs_variable.h"

namespace {

struct NullVisitor : AppLinkSpecVisitor {
  void SystemVariable(uint16_t) override {}
  void QuotedName(std::string_view, std::string_view) override {}
  void SpecialItem(std::string_view) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 16384) {
    return 0;
  }
  // The reader alone, over exactly the bytes given.
  const AppLinkReader reader(data, size);
  size_t position = 0;
  const int lines = reader.FindTag(kAppLinkTag, &position);
  std::string line;
  NullVisitor visitor;
  for (int k = 0; k < lines && reader.ReadLineAfter(position, k, &line); ++k) {
    const AppLinkFields fields = AppLinkParseFields(line);
    AppLinkWalkSpec(fields.spec, visitor);
  }

  // The same bytes as a stored list, cleared: the image must stay consistent.
  if (McsFormat() != kMcsOk) {
    return 0;
  }
  std::vector<uint8_t> list(data, data + size);
  list.resize((size + 3) / 4 * 4 + 4, 0);
  if (McsWriteVariable(kAppLinkFolder, "Calc", kMcsTypeAppDataList, static_cast<uint32_t>(list.size()),
                       list.data()) != kMcsOk) {
    return 0;
  }
  AppLinkList::ClearItems(nullptr);
  if (McsCheckMemory() != kMcsOk) {
    __builtin_trap();
  }
  return 0;
}
