// Opening an application window by window number or menu command.
#include "apps/graph/app_open_window.h"

#include <cstring>

#include "apps/graph/value_dialogs.h"
#include "apps/graph/view_window_dialog.h"
#include "apps/main/window_classes.h"
#include "storage/messages.h"
#include "storage/system_vars.h"
#include "storage/mcs_image.h"
#include "ui/app_frame.h"
#include "ui/app_window.h"
#include "ui/object_manager.h"
#include "ui/soft_keyboard.h"
#include "ui/ui_screen.h"

namespace {

constexpr int kGraph = 204;
constexpr int kTable = 205;
constexpr int kSummary = 218;
constexpr int kNeverBuilt = 232;
constexpr int kCalcView = 241;
constexpr int kWizard = 242;
constexpr int kGeometryWindow = 206;
constexpr uint16_t kMsgGeometryStart = 52;

void Set(AppOpenTarget* t, int window, int32_t mode, int buildNumber, int32_t buildMode) {
  t->window = window;
  t->mode = mode;
  t->buildNumber = buildNumber;
  t->buildMode = buildMode;
}

uint16_t CommandType(int command) { return static_cast<uint16_t>(command * 16 + 136); }

// A window carries number W and, for the graph and the table, the mode asked for.
bool IsWanted(const AppWindow* w, const AppOpenTarget& t) {
  if (!w || w->type != t.window) return false;
  if (t.window == kGraph) return AppWindowMode(w) == t.mode;
  if (t.window == kTable) return t.mode == 0 || AppWindowMode(w) == t.mode;
  return true;
}

// The same number in another mode: the window of the other variant, which gives way.
bool IsOtherVariant(const AppWindow* w, const AppOpenTarget& t) {
  return w && w->type == t.window && !IsWanted(w, t);
}

// The table and the summary table give way to each other.
bool IsTableSwap(int argument, const AppWindow* w) {
  return w && ((argument == kTable && w->type == kSummary) || (argument == kSummary && w->type == kTable));
}

bool InFrame(const AppFrame* frame, const AppWindow* w) {
  return w && (w == frame->Upper() || w == frame->Lower() || w == frame->BaseWindow());
}

void Focus(AppWindow* w) {
  if (ObjectManager* m = UiGetObjectManager(); m && w) m->SetFocus(w);
}

void PostCommand(AppWindow* w, int command, const intptr_t* value) {
  MessageQueue* q = UiGetMessageQueue();
  if (!q || !w) return;
  UiMessage m;
  m.type = CommandType(command);
  m.data = static_cast<uint16_t>(command);
  m.target = w;
  if (value) std::memcpy(m.payload, value, sizeof *value);
  q->Push(m);
}

// A notice (message 3841) to the active window.
void PostNotice(AppWindow* w, uint16_t notice) {
  MessageQueue* q = UiGetMessageQueue();
  if (!q || !w) return;
  UiMessage m;
  m.type = 3841;
  m.data = notice;
  m.target = w;
  q->Push(m);
}

// The dialog commands: they open no window. OK tells the active window that its table range
// changed.
void RunDialogCommand(int argument, AppWindow* active) {
  if (argument == 3004) {
    // The 3D view window: its page first.
    if (GraphRunDialog(new ViewWindowDialog(1)) == ValueDialog::kOkId) PostNotice(active, 1905);
    return;
  }
  if (argument == 3005) {
    if (GraphRunDialog(new TableInputDialog()) == ValueDialog::kOkId) PostNotice(active, 1914);
    return;
  }
  // The sequence table's range: SqStart and SqEnd.
  const char* const start = "\xE4\x45";
  const char* const end = "\xE4\x46";
  DecimalNumber first{}, last{};
  McsGetSystemNumber(start, &first);
  McsGetSystemNumber(end, &last);
  auto* d = new ValueDialog(MsgGetText(801), MsgGetText(717), &first, MsgGetText(715), &last, true, true, 0);
  if (GraphRunDialog(d) != ValueDialog::kOkId) return;
  McsSetSystemNumber(start, &first);
  McsSetSystemNumber(end, &last);
  PostNotice(active, 1914);
}

// The command that 3009 and 3011 send the graph window before themselves.
int LeadingCommand(int argument) { return argument == 3009 ? 3109 : argument == 3011 ? 3097 : 0; }

AppWindow* Build(const AppOpenTarget& t, AppFrame* frame, const UiRect& rect, AppWindow* active) {
  if (t.buildNumber == kNeverBuilt) return nullptr;
  AppWindow* built = AppMakeWindow(t.buildNumber, rect, frame, t.buildMode, active);
  // The geometry window restores its saved state when it is started.
  if (built && t.buildNumber == kGeometryWindow) {
    UiMessage start;
    start.type = kMsgGeometryStart;
    built->Message(start);
  }
  return built;
}

}  // namespace

bool AppOpenWindowTarget(int number, AppOpenTarget* t) {
  const int n = static_cast<int16_t>(number);
  switch (n) {
    case 203: case 204: case 205: case 206: case 207: case 208: case 209: case 210: case 211: case 212:
    case 216: case 217: case 218: case 228: case 230: case 231: case 232: case 235: case 236: case 239:
      Set(t, n, n, n, n);
      return true;
    case 222: case 3001: case 3098: Set(t, kGraph, 3001, kGraph, 3001); return true;
    case 3000: case 3010: case 3111: case 3112: case 3189: Set(t, kGraph, 3000, kGraph, 3000); return true;
    case 3002: case 3091: case 3093: case 3209: Set(t, kGraph, 3002, kGraph, 3002); return true;
    case 3009: case 3011: case 3089: case 3090: case 3097: case 3109: case 3110: case 3197:
      Set(t, kGraph, kGraph, kGraph, kGraph);
      return true;
    case 3003: case 3104: case 3105: case 3106: case 3107: case 3108: Set(t, kTable, 3003, kTable, 3003); return true;
    case 3102: Set(t, kTable, kTable, kTable, kTable); return true;
    case 3198: Set(t, kTable, 0, kTable, kTable); return true;
    case 3101: Set(t, 207, 3101, 207, 3101); return true;
    case 3103: Set(t, kSummary, 3103, kSummary, 3103); return true;
    case 3204: Set(t, 208, 3204, 208, 3204); return true;
    case 3200: Set(t, kWizard, n, kWizard, 0); return true;
    case 3201: Set(t, kWizard, n, kWizard, 1); return true;
    case 3202: Set(t, kWizard, n, kWizard, 2); return true;
    case 3211: Set(t, kWizard, n, kWizard, 3); return true;
    case 3208: Set(t, n, n, kCalcView, 0); return true;
    case 3210: Set(t, n, n, kCalcView, 1); return true;
    default: return false;
  }
}

AppWindow* AppOpenWindow(int number, intptr_t value, int focus) {
  const int argument = static_cast<int16_t>(number);
  if (argument >= 3004 && argument <= 3006) {
    AppFrame* frame = CurrentAppFrame();
    RunDialogCommand(argument, frame ? frame->Active() : nullptr);
    return nullptr;
  }
  AppOpenTarget t;
  if (!AppOpenWindowTarget(argument, &t)) return nullptr;
  AppFrame* frame = CurrentAppFrame();
  if (!frame) return nullptr;
  AppWindow* active = frame->Active();
  AppWindow* other = frame->OtherPane(active);
  // A window waiting off screen as the owner of the one that took its pane (the sheet behind
  // the statistics results) comes back to that pane: a second one built beside it would read
  // the document before the first wrote its changes back.
  for (AppWindow* holder : {other, active}) {
    AppWindow* waiting = holder ? holder->Owner() : nullptr;
    if (!waiting || InFrame(frame, waiting) || !IsWanted(waiting, t)) continue;
    frame->CloseWindow(holder);
    active = frame->Active();
    other = frame->OtherPane(active);
    break;
  }
  if (IsWanted(active, t)) return active;

  // The whole way is decided before anything changes, so that a window that cannot be
  // built leaves the frame as it was.
  const bool closeActive = IsOtherVariant(active, t) || IsTableSwap(argument, active);
  AppWindow* use = nullptr;
  bool closeOther = false;
  bool mainCase = false;
  if (IsWanted(other, t)) {
    use = other;
  } else if (IsOtherVariant(other, t) || IsTableSwap(argument, other)) {
    closeOther = true;
  } else if (AppWindow* base = frame->BaseWindow(); base && base->type == t.window) {
    mainCase = true;
  }
  if (!use && !mainCase && argument == 3198) {
    // Any table would have been taken above; a summary table serves too.
    if (other && other->type == kSummary) {
      use = other;
    } else if (active && active->type == kSummary) {
      return active;
    }
  }
  AppWindow* built = nullptr;
  if (!use && !mainCase) {
    built = Build(t, frame, frame->OtherPaneRect(active), active);
    if (!built) return nullptr;
  }
  // The frame and the handlers may let go of these windows on the way.
  WindowRef keepActive(active), keepOther(other), keepBuilt(built);

  if (closeActive) {
    frame->CloseWindow(active);
    if (other && InFrame(frame, other) && other != frame->Active()) Focus(other);
  }
  SoftKeyboardHide();

  AppWindow* window = nullptr;
  bool fromMain = false;
  if (use) {
    // A window that left the frame meanwhile (a dependent closed with the one before)
    // cannot be shown again; a new one takes its place.
    if (InFrame(frame, use)) {
      window = use;
      if (const int lead = LeadingCommand(argument)) PostCommand(window, lead, nullptr);
    } else if (!(built = Build(t, frame, frame->OtherPaneRect(frame->Active()), frame->Active()))) {
      return nullptr;
    } else {
      keepBuilt = built;
    }
  } else if (closeOther) {
    AppWindow* before = frame->Active();
    frame->CloseWindow(other);
    if (before && InFrame(frame, before)) Focus(before);
  } else if (mainCase) {
    if (AppWindow* beside = frame->OtherPane(frame->Active())) {
      frame->CloseWindow(beside);
      window = frame->BaseWindow();
      fromMain = true;
    } else if (!(built = Build(t, frame, frame->OtherPaneRect(frame->Active()), frame->Active()))) {
      return nullptr;
    } else {
      keepBuilt = built;
    }
  }
  if (!window) {
    window = built;
    if (const int lead = LeadingCommand(argument)) PostCommand(window, lead, nullptr);
  }
  if (!window) return nullptr;

  if (!fromMain && window != frame->Active()) frame->SetPaneWindow(frame->Active(), window, false);
  if (argument != t.window && argument != 3090) McsTestAndClearAppChangeBit(t.window);
  if (focus && !fromMain) Focus(window);
  if (UiScreen* s = UiGetScreen()) {
    s->Invalidate(window->realRect);
    s->BeginDraw(window);
    window->Draw();
    s->EndDraw();
  }
  if ((argument >= 3000 && argument <= 3197) || argument == 3209) PostCommand(window, argument, &value);
  return window;
}
