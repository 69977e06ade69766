// Fuzz target of command text to math trees: bytes as a line through
// CasEvaluateToMathNode (errors as the line's own text), the linear text of
// the tree through it again, then the second tree saved and read back. The
// tree read back writes the same linear text, nothing leaks and no engine
// catch level is left open.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/startup/startup.h"
#include "cas/applayer/text_math.h"
#include "cas/core/cas_error.h"
#include "math2d/nodes/math_node.h"
#include "storage/mcs_image.h"
#include "storage/mcs_state.h"
#include "storage/stream_file.h"
#include "ui/var_stream.h"

namespace {

bool Setup() {
  InstallHandheldSoftware();
  McsResetStore();
  if (McsFormat() != kMcsOk) std::abort();
  return true;
}

std::vector<uint8_t> Save(MathNode* node) {
  McsVarWriter out(std::make_unique<MemoryStreamFile>());
  node->SaveNode(&out);
  out.StartWritingPass();
  node->SaveNode(&out);
  if (out.Failed()) __builtin_trap();
  return static_cast<MemoryStreamFile*>(out.File())->Content();
}

NodeRef Shown(const MbString& line) {
  int32_t code = 0, info = 0;
  return CasEvaluateToMathNode(line, false, false, true, &info, &code);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  (void)ready;
  if (size > 20000) return 0;
  // The line ends at its first zero byte, as handheld text does.
  const std::string line(reinterpret_cast<const char*>(data), size);
  const MbString text(line.c_str());
  const NodeRef first = Shown(text);
  if (!first.Raw() || CasTryDepth() != 0) __builtin_trap();
  const MbString linear = first->ToLinearText(nullptr);
  const NodeRef second = Shown(linear);
  if (!second.Raw() || CasTryDepth() != 0) __builtin_trap();

  const std::vector<uint8_t> saved = Save(second.Get());
  McsVarReader in(std::make_unique<MemoryStreamFile>(saved));
  const NodeRef back(MathNode::LoadNode(&in));
  if (!back.Raw()) __builtin_trap();
  if (back->ToLinearText(nullptr) != second->ToLinearText(nullptr)) __builtin_trap();
  return 0;
}
