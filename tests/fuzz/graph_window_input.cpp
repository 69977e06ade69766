// Fuzz target of the graph window's input: random bytes choose two or three graphs of random
// families and then become a sequence of pen messages (any point, far outside the canvas
// included), key codes and the trace, pan, zoom-box and sketch commands, each sent to the
// window. The value dialogs they open are answered from the bytes too (OK with numbers or an
// empty field, or Cancel). After each input the operation state is one of the window's, and
// once the operation ends every text and record it held has been freed (the leak checker).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/startup/startup.h"
#include "apps/graph/entry_text.h"
#include "apps/graph/graph_canvas.h"
#include "apps/graph/graph_function.h"
#include "apps/graph/graph_plotter.h"
#include "apps/graph/graph_settings.h"
#include "apps/graph/graph_trace.h"
#include "apps/graph/graph_window.h"
#include "numtext/decimal_round.h"
#include "storage/app_registry.h"
#include "storage/mcs_check.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "ui/app_frame.h"
#include "ui/dialog.h"
#include "ui/mb_string.h"
#include "ui/object_manager.h"
#include "ui/ui_string_field.h"
#include "ui/ui_system.h"

namespace {

constexpr size_t kHeader = 4;
constexpr size_t kStep = 4;
constexpr size_t kMaxSteps = 48;

GraphWindow* g_window = nullptr;
const uint8_t* g_data = nullptr;
size_t g_size = 0;
size_t g_next = 0;
int g_dialogs = 0;

uint8_t NextByte() { return g_next < g_size ? g_data[g_next++] : 0; }

// The modal dialogs: OK with a number (or an empty field), or Cancel; never more than a few.
void AnswerDialog() {
  ObjectManager* manager = UiGetObjectManager();
  auto* d = manager ? dynamic_cast<Dialog*>(manager->firstChild) : nullptr;
  if (!d || ++g_dialogs > 8) {
    UiSystemRequestQuit();
    return;
  }
  const uint8_t b = NextByte();
  uint16_t button = 1003;
  if (b & 1) {
    static const char* const texts[] = {"0", "1", "-2", "0.5", "", "1E99", "x", "3"};
    for (uint16_t id = 3000; id <= 3003; ++id)
      if (auto* f = dynamic_cast<UiStringField*>(d->Find(id, true))) f->SetText(texts[((b >> 1) + id - 3000) % 8]);
    button = 1002;
  }
  UiMessage click;
  click.target = d;
  click.type = static_cast<uint16_t>(kUiMsgSignalBase + 16 * button + 8);
  click.data = button;
  UiGetMessageQueue()->Push(click);
}

// The text-input box of Text: a short text or Cancel.
int AnswerBox(const SysMessageBox& box) {
  if (box.input && (NextByte() & 1)) {
    *box.input = "Hi";
    return kSysBoxOk;
  }
  return kSysBoxClosed;
}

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
  UiSetIdlePumpHook(AnswerDialog);
  SysSetMessageBoxHook(AnswerBox);
  return true;
}

std::string Tokens(const char* readable) {
  MbString out;
  int error = 0;
  TokenTextString(&out, MbString(readable), &error);
  return error ? std::string() : std::string(out.Text());
}

GraphFunction* MakeGraph(uint8_t b) {
  switch (b % 9) {
    case 0: return new GraphFunction(0x108 | kFnOwnsTexts, Tokens("x^2-1").c_str(), 0, 0);
    case 1: return new GraphFunction(0x108 | kFnOwnsTexts, Tokens("1/x").c_str(), 0, 0);
    case 2: return new GraphFunction(0x208 | kFnOwnsTexts, Tokens("y^2").c_str(), 0, 0);
    case 3: return new GraphFunction(GraphFunction::Parametric{}, 0x409, "t", "t/2", 0, 0);
    case 4: return new GraphFunction(0x40A | kFnOwnsTexts, "2", 0, 0);
    case 5: return new GraphFunction(0x1B8 | kFnOwnsTexts, Tokens("x").c_str(), 0, 0);
    case 6: {
      DecimalNumber lo, hi;
      BcdFromInt(-1, &lo);
      BcdFromInt(1, &hi);
      return new GraphFunction(GraphFunction::ShadePair{}, 0xA008, Tokens("{x,2x}").c_str(), 0, lo, hi);
    }
    case 7: return new GraphFunction(kFnSequenceOfX | kFnOfX | kFnOwnsTexts, Tokens("x/2+1").c_str(), 0, 0);
    default: return new GraphFunction(0x2108 | kFnOwnsTexts, Tokens("{1,2}x").c_str(), 0, 0);
  }
}

const uint16_t kCommands[] = {3008, 3009, 3010, 3011, 3012, 3015, 3019, 3021, 3022, 3023, 3024, 3025, 3027,
                              3028, 3029, 3030, 3031, 3032, 3033, 3034, 3035, 3073, 3120, 3014};
const uint16_t kKeys[] = {13, 27, 602, 606, 607, 608, 609, '0', '3', 'a', '=', 8, 0, 603};

bool KnownState(int s) { return s >= 0 && s <= 37 && s != 31; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  (void)ready;
  if (size < kHeader || size > kHeader + kStep * kMaxSteps) return 0;
  g_data = data;
  g_size = size;
  g_next = kHeader;
  g_dialogs = 0;
  GraphPlotter* p = g_window->Plotter();
  p->ClearFunctions();
  ViewWindowInitialize();
  StupSetFlag(26, static_cast<uint8_t>(data[0] % 3));
  StupSetFlag(14, data[0] & 4 ? 1 : 0);
  StupSetFlag(22, data[0] & 8 ? 1 : 0);
  StupSetFlag(13, data[0] & 16 ? 1 : 0);
  for (int g = 0; g < 2 + (data[0] >> 7); ++g) p->PushFunction(MakeGraph(data[1 + g]));
  p->Redraw(1);
  const UiPoint o = g_window->Canvas()->Origin();
  while (g_next + kStep <= g_size) {
    const uint8_t* s = data + g_next;
    g_next += kStep;
    UiMessage m;
    m.target = g_window;
    switch (s[0] % 4) {
      case 0: {
        static const uint16_t pens[] = {kUiMsgPenMove, kUiMsgPenDown, kUiMsgPenUp, kUiMsgPenLeave};
        m.type = pens[(s[0] >> 2) % 4];
        // Mostly on the canvas, sometimes anywhere at all.
        const int x = (s[0] & 0x80) ? static_cast<int8_t>(s[1]) * 300 : o.x + s[1] % 160;
        const int y = (s[0] & 0x40) ? static_cast<int8_t>(s[2]) * 300 : o.y + s[2] % 170;
        m.SetPoint(UiPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)});
        break;
      }
      case 1:
        m.type = kUiMsgCommand;
        m.SetCommand(kKeys[s[1] % (sizeof kKeys / sizeof kKeys[0])]);
        break;
      case 2:
        m.type = kUiMsgCommand;
        m.SetCommand(static_cast<uint16_t>(s[1] | (s[2] << 8)));
        break;
      default: {
        const uint16_t command = kCommands[s[1] % (sizeof kCommands / sizeof kCommands[0])];
        m.type = static_cast<uint16_t>(command * 16 + 136);
        m.data = command;
        if (command == 3120) {
          GraphTableLink link;
          link.item = static_cast<int16_t>(s[2] % 4);
          link.row = s[3];
          link.end = static_cast<int16_t>(s[2] >> 7);
          GraphWriteTableLink(&m, link);
        } else {
          m.payload[0] = s[2] & 1 ? '5' : 0;
        }
        break;
      }
    }
    g_window->Message(m);
    UiGetMessageQueue()->ProcessPending();
    if (!KnownState(g_window->operationState)) std::abort();
  }
  // Ending the operation frees what it held; the leak checker sees the rest.
  g_window->EndOperation(0);
  if (g_window->operationState != 0 || p->trace || g_window->textPointer) std::abort();
  p->ClearFunctions();
  UiGetMessageQueue()->ProcessPending();
  if (McsCheckMemory() != kMcsOk) std::abort();
  return 0;
}
