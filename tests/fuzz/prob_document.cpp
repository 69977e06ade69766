// Fuzz target of the probability documents: random bytes after a correct stream header become
// a document variable (type 78) that a probability window loads headless. A load either
// refuses the document and keeps the window's runs, or takes all of it; what it took is
// written to a second variable and must load back into a fresh window box for box. The main
// memory stays consistent and no engine catch level stays open.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/startup/startup.h"
#include "apps/probability/prob_window.h"
#include "cas/core/cas_error.h"
#include "math2d/nodes/math_node.h"
#include "storage/app_registry.h"
#include "storage/mcs_check.h"
#include "storage/mcs_image.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"
#include "ui/mb_string.h"
#include "ui/object_manager.h"
#include "ui/ui_system.h"
#include "ui/var_stream.h"

namespace {

constexpr size_t kLargest = 8192;

bool Setup() {
  if (McsFormat() != kMcsOk) std::abort();
  StupResetFlags();
  InstallHandheldSoftware();
  AppDataRegisterAll();
  AppDataResetAll();
  if (!UiSystemStart(nullptr)) std::abort();
  return true;
}

// The 26 bytes of a correct header, written once through a real writer.
std::vector<uint8_t> Header() {
  McsDeleteVariable("main", "hdr");
  {
    McsVarWriter out("hdr", "main", 78);
    StreamHeader("Probability", "Prob", 1, 0).Save(out);
    out.StartWritingPass();
    StreamHeader("Probability", "Prob", 1, 0).Save(out);
  }
  uint8_t* data = nullptr;
  uint32_t size = 0;
  if (McsFindVariable("main", "hdr", nullptr, nullptr, &data, &size) != 0 || size < StreamHeader::kBytes) std::abort();
  std::vector<uint8_t> header(data, data + StreamHeader::kBytes);
  McsDeleteVariable("main", "hdr");
  return header;
}

std::vector<std::string> Layout(const ProbWindow& w) {
  std::vector<std::string> out;
  for (const ProbWindow::Box& box : w.Boxes()) {
    const MbString text = box.content->ToLinearText(nullptr);
    out.push_back(std::string(1, static_cast<char>(box.kind)) + static_cast<char>(box.attribute) +
                  (box.view ? "+" : "-") + std::string(text.Text(), static_cast<size_t>(text.ByteLength())));
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  static const std::vector<uint8_t> header = Header();
  (void)ready;
  if (size > kLargest) return 0;
  std::vector<uint8_t> bytes = header;
  bytes.insert(bytes.end(), data, data + size);
  bytes.resize((bytes.size() + 3) & ~size_t{3});
  McsDeleteVariable("main", "doc");
  McsDeleteVariable("main", "again");
  if (McsWriteVariable("main", "doc", 78, static_cast<uint32_t>(bytes.size()), bytes.data()) != 0) return 0;
  {
    ProbWindow first(UiRect::Of(0, 20, 159, 199), nullptr, "main", "");
    const int code = first.LoadDocument("main", "doc");
    if (code != 0) {
      if (code != ProbWindow::kLoadInvalid || !first.Boxes().empty()) std::abort();
    } else {
      if (first.SaveDocument("main", "again") != 0) std::abort();
      ProbWindow second(UiRect::Of(0, 20, 159, 199), nullptr, "main", "");
      if (second.LoadDocument("main", "again") != 0) std::abort();
      if (Layout(second) != Layout(first) || second.RunCount() != first.RunCount()) std::abort();
    }
  }
  if (McsCheckMemory() != kMcsOk) std::abort();
  if (CasTryDepth() != 0) std::abort();
  UiGetMessageQueue()->ProcessPending();
  return 0;
}
