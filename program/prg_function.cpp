// The function-variable writer.
#include "program/prg_function.h"

#include <cstring>
#include <vector>

#include "program/prg_arguments.h"
#include "storage/mcs_folder.h"
#include "storage/mcs_variable.h"

namespace {

constexpr char kWorkFolder[] = "@APLWORK";
constexpr char kSaved[] = "prg_k1";
constexpr uint8_t kFunctionType = 72;

void PutWord(std::vector<char>& data, size_t offset, uint32_t value) { std::memcpy(&data[offset], &value, 4); }

}  // namespace

int PrgWriteFunction(const char* folder, const char* name, const char* parameters, const char* body,
                     int parameterLength, int bodyLength, uint32_t value, int /*programFlag*/) {
  if (parameterLength < 0 || bodyLength < 0) return 8;
  std::vector<char> names(static_cast<size_t>(parameterLength) + 1, 0);
  int code = PrgConvertParamList(parameters, parameterLength, names.data());
  if (code != 0) return code;
  const size_t namesLength = std::strlen(names.data());
  const uint32_t textLength = static_cast<uint32_t>(namesLength + 1 + static_cast<size_t>(bodyLength) + 1);
  const uint32_t size = (16 + textLength + 3) & ~3u;
  std::vector<char> data(size, 0);
  PutWord(data, 0, 0);
  PutWord(data, 4, textLength);
  PutWord(data, 8, 3);
  PutWord(data, 12, value);
  std::memcpy(&data[16], names.data(), namesLength);
  if (bodyLength > 0) std::memcpy(&data[16 + namesLength + 1], body, static_cast<size_t>(bodyLength));

  char target[9] = {}, targetName[9] = {};
  std::strncpy(target, folder ? folder : "", 8);
  std::strncpy(targetName, name ? name : "", 8);
  if (target[0] == 0 && (code = McsResolveStoreFolder(target, targetName)) != kMcsOk) return PrgMapMcsError(code);

  // A present variable is kept aside until the new one is written.
  McsDeleteVariable(kWorkFolder, kSaved);
  const int found = McsFindVariable(target, targetName);
  if (found != kMcsOk && found != kMcsErrVarNotFound) return PrgMapMcsError(found);
  const bool saved = found == kMcsOk && McsCopyVariable(target, targetName, kWorkFolder, kSaved) == kMcsOk;
  if (found == kMcsOk && (code = McsDeleteVariable(target, targetName)) != kMcsOk) {
    McsDeleteVariable(kWorkFolder, kSaved);
    return PrgMapMcsError(code);
  }
  code = McsWriteVariable(target, targetName, kFunctionType, size, data.data());
  if (code != kMcsOk) {
    McsDeleteVariable(target, targetName);
    if (saved) McsCopyVariable(kWorkFolder, kSaved, target, targetName);
  }
  McsDeleteVariable(kWorkFolder, kSaved);
  return PrgMapMcsError(code);
}
