// The function-variable writer.
#include "program/prg_function.h"

#include <cstring>
#include <vector>

#include "cas/core/app_store.h"
#include "cas/core/app_text.h"
#include "program/prg_arguments.h"
#include "program/prg_run.h"
#include "program/prg_run_state.h"
#include "storage/mcs_folder.h"
#include "storage/mcs_variable.h"

namespace {

// Builds a function variable in memory and swaps it for the stored one of the same name.
// PrgWriteFunction converts the parameters, lays out header and text, copies an existing variable
// to the work folder, deletes it, has CheckBody evaluate the body and then writes. When the check
// or the write fails, the copy is put back, so these steps must keep their order.
constexpr char kWorkFolder[] = "@APLWORK";
constexpr char kSaved[] = "prg_k1";
constexpr uint8_t kFunctionType = 72;
constexpr int kBreak = 1;
constexpr int kSyntax = 2;
constexpr int kCircular = 75;

void PutWord(std::vector<char>& data, size_t offset, uint32_t value) { std::memcpy(&data[offset], &value, 4); }

// The body evaluated once with the parameters as names in use: a break or
// a syntax error stops the write, and so does a value that is no number and
// depends on the function itself (75); other failures do not.
int CheckBody(const char* parameters, const char* body, int bodyLength, const char* name) {
  // Only a syntax error in the names stops the write; another failure to lock them skips the trial
  // evaluation.
  if (int c = CasApiLockNamesText(parameters, static_cast<int>(std::strlen(parameters)))) return c == 2 ? c : 0;
  ComplexDecimal z{};
  std::vector<uint8_t> value(kPrgResultBufferSize);
  int kind = 0;
  const int code = PrgEvalText(body, bodyLength, &z, value.data(), &kind, 0, kPrgDirectResultLimit);
  if (code == kBreak || code == kSyntax) return code;
  // A failed evaluation or a plain value leaves no expression to search for the function's own
  // name.
  if (code || kind != kPrgValueExpression) return 0;
  return CasApiDependsOnVar(value.data(), name) == 1 ? kCircular : 0;
}

}  // namespace

int PrgWriteFunction(const char* folder, const char* name, const char* parameters, const char* body,
                     int parameterLength, int bodyLength, uint32_t value, int programFlag) {
  if (parameterLength < 0 || bodyLength < 0) return 8;
  std::vector<char> names(static_cast<size_t>(parameterLength) + 1, 0);
  int code = PrgConvertParamList(parameters, parameterLength, names.data());
  if (code != 0) return code;
  const size_t namesLength = std::strlen(names.data());
  const uint32_t textLength = static_cast<uint32_t>(namesLength + 1 + static_cast<size_t>(bodyLength) + 1);
  // With names "x" and a body of 3 bytes the text takes 1+1+3+1 = 6 bytes, and 16+6 = 22 rounds up
  // to 24.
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
  // Not found is normal for a new function; other codes end here, before anything is deleted.
  if (found != kMcsOk && found != kMcsErrVarNotFound) return PrgMapMcsError(found);
  const bool saved = found == kMcsOk && McsCopyVariable(target, targetName, kWorkFolder, kSaved) == kMcsOk;
  if (found == kMcsOk && (code = McsDeleteVariable(target, targetName)) != kMcsOk) {
    McsDeleteVariable(kWorkFolder, kSaved);
    return PrgMapMcsError(code);
  }
  // The old variable is already deleted, so the body is not evaluated against the former
  // definition. Programs and empty bodies skip the check.
  const int checked = !programFlag && bodyLength > 0 ? CheckBody(names.data(), body, bodyLength, targetName) : 0;
  code = checked ? checked : PrgMapMcsError(McsWriteVariable(target, targetName, kFunctionType, size, data.data()));
  if (code != 0) {
    // Clears whatever a failed write left, so that the copy goes back to a free name.
    McsDeleteVariable(target, targetName);
    if (saved) McsCopyVariable(kWorkFolder, kSaved, target, targetName);
  }
  McsDeleteVariable(kWorkFolder, kSaved);
  return code;
}
