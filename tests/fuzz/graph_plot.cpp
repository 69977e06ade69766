// Fuzz target of the graph window's drawing: random bytes choose a view window, the set-up
// flags 13 to 25 and 33, one or two graphs from a small pool of formulas with random
// constants, a table "FResult" whose elements may be of any size and type, and a picture
// variable (any bytes) that "StupPict" names; then the plotter redraws the window. Every
// loop ends within its budget (the fuzzer's time-out catches one that does not), no write
// leaves a layer (the address checker), every compiled expression and auxiliary tree is
// freed (the leak checker), and the main memory stays consistent.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/startup/startup.h"
#include "apps/graph/entry_text.h"
#include "apps/graph/graph_canvas.h"
#include "apps/graph/graph_function.h"
#include "apps/graph/graph_plotter.h"
#include "apps/graph/graph_settings.h"
#include "apps/graph/graph_window.h"
#include "numtext/decimal.h"
#include "numtext/number_text.h"
#include "storage/app_registry.h"
#include "storage/mcs_check.h"
#include "storage/mcs_element.h"
#include "storage/mcs_image.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"
#include "storage/system_vars.h"
#include "ui/app_frame.h"
#include "ui/mb_string.h"
#include "ui/object_manager.h"
#include "ui/ui_system.h"

namespace {

constexpr size_t kHeader = 11 * 3 + 3 + 2 * 4 + 4;
constexpr size_t kLargestTail = 4096;

GraphWindow* g_window = nullptr;

bool Setup() {
  if (McsFormat() != kMcsOk) std::abort();
  StupResetFlags();
  InstallHandheldSoftware();
  AppDataRegisterAll();
  AppDataResetAll();
  if (!UiSystemStart(nullptr)) std::abort();
  auto* frame = new AppFrame(UiRect::Of(0, 0, 159, 239), 80);
  UiGetObjectManager()->Add(frame, false);
  g_window = new GraphWindow(UiRect::Of(0, 20, 159, 199), frame);
  frame->SetPaneWindow(nullptr, g_window, true);
  UiSetFocus(g_window);
  UiGetMessageQueue()->ProcessPending();
  return true;
}

// A finite number of a few digits and any exponent from -20 to 20, or a special value.
DecimalNumber NumberOf(const uint8_t* b) {
  DecimalNumber d;
  if (b[0] % 16 == 15) {
    BcdSetUndefined(&d);
    return d;
  }
  const int mantissa = static_cast<int8_t>(b[1]) * 37 + (b[0] >> 4);
  const int exponent = static_cast<int>(b[2] % 41) - 20;
  const std::string text = std::to_string(mantissa) + "\xE4\x04" + std::to_string(exponent / 4);
  BcdFromText(text.c_str(), &d);
  return d;
}

struct Formula {
  const char* pattern;  // "C" stands for the constant
  uint32_t flags;
};
const Formula kPool[] = {
    {"x^2+C", 0x108},     {"1/(x-C)", 0x108},  {"tan(Cx)", 0x108},    {"Int(x)+C", 0x108},
    {"{x,Cx,x^3}", 0x108}, {"y^2-C", 0x208},    {"C", 0x40A},          {"x^2", 0x198},
    {"Cx", 0x188},        {"{x^2,C}", 0xA008}, {"sin(x)*C", 0x168},   {"\xE5\xBF" "(x-C)", 0x108},
};

std::string Tokens(const std::string& readable) {
  MbString out;
  int error = 0;
  TokenTextString(&out, MbString(readable.c_str()), &error);
  return error ? std::string() : std::string(out.Text());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  (void)ready;
  if (size < kHeader || size > kHeader + kLargestTail) return 0;
  GraphPlotter* p = g_window->Plotter();
  p->ClearFunctions();
  for (int k = 0; k < ViewWindowRecord::kCount; ++k) {
    const DecimalNumber d = NumberOf(data + 3 * k);
    McsStoreSystemNumber(ViewWindowRecord::kNames[k], &d);
  }
  const uint8_t* o = data + 33;
  ViewWindowSetItem1(o[0] & 1);
  ViewWindowSetItem2((o[0] >> 1) & 1);
  for (int flag = 13; flag <= 25; ++flag) StupSetFlag(flag, static_cast<uint8_t>((o[1 + (flag - 13) / 8] >> ((flag - 13) % 8)) & 1));
  StupSetFlag(16, static_cast<uint8_t>(o[2] % 3));
  StupSetFlag(33, static_cast<uint8_t>(o[2] >> 7));
  // One or two graphs of the pool.
  for (int g = 0; g < 1 + (o[0] >> 7); ++g) {
    const uint8_t* b = data + 36 + 4 * g;
    const Formula& f = kPool[b[0] % (sizeof kPool / sizeof kPool[0])];
    std::string readable = f.pattern;
    const DecimalNumber c = NumberOf(b + 1);
    char number[kNumTextSize] = {};
    DecimalNumber copy = c;
    BcdToTextStandard(&copy, number);
    for (size_t at; (at = readable.find('C')) != std::string::npos;) readable.replace(at, 1, std::string("(") + number + ")");
    const std::string text = Tokens(readable);
    auto* function = new GraphFunction(f.flags | kFnOwnsTexts, text.c_str(), 0, b[0] >> 4);
    function->lowerBound = NumberOf(b + 1);
    function->upperBound = NumberOf(b + 2);
    p->PushFunction(function);
  }
  // The table and the picture from the rest: any element size and type.
  const uint8_t* tail = data + kHeader;
  const size_t tailSize = size - kHeader;
  McsDeleteVariable("system", "FResult");
  McsDeleteVariable("main", "bg");
  const uint32_t rows = 1 + tail[-4] % 6, columns = 1 + tail[-3] % 4;
  const uint32_t elementSize = (tail[-2] % 3 + 1) * 4;
  if (McsCreateMatrix("system", "FResult", elementSize, rows, columns, tail[-1] % 3) == kMcsOk) {
    const uint32_t bytes = rows * columns * elementSize;
    std::vector<uint8_t> cells(bytes);
    for (uint32_t i = 0; i < bytes && tailSize; ++i) cells[i] = tail[i % tailSize];
    McsWriteBytes("system", "FResult", 8, bytes, cells.data());
    auto* table = new GraphFunction(GraphFunction::TableGraph{}, o[0] & 4, 0x908 | ((o[0] & 8) ? 0x2 : 0),
                                    "\x78", nullptr, 0, 0);
    table->extraFlags |= o[0] & 0x6;
    p->PushFunction(table);
  }
  std::vector<uint8_t> picture(tail, tail + tailSize);
  picture.resize((picture.size() + 3) & ~size_t{3});
  if (!picture.empty()) McsWriteVariable("main", "bg", 77, static_cast<uint32_t>(picture.size()), picture.data());
  char names[24] = "main";
  std::strcpy(names + 12, "bg");
  McsWriteBytes("system", "StupPict", 4 + 4 * 2, 24, names);
  StupSetFlag(19, o[0] & 0x10 ? 1 : 0);
  StupSetFlag(20, o[0] & 0x20 ? 1 : 0);

  p->Redraw(1);
  p->ClearFunctions();
  if (McsCheckMemory() != kMcsOk) std::abort();
  return 0;
}
