// The window system's globals, start-up, stop and reset.
#include "ui/ui_system.h"

#include <algorithm>
#include <vector>

#include "math2d/edit/clip_item.h"
#include "ui/lcd_screen.h"
#include "ui/object_manager.h"
#include "ui/soft_keyboard.h"
#include "ui/ui_caret.h"
#include "ui/ui_message_window.h"

namespace {

UiSystemGlobals g_ui;

constexpr int kScreenWidth = 160;
constexpr int kScreenHeight = 240;

}  // namespace

UiSystemGlobals& UiGlobals() { return g_ui; }

bool UiSystemStart(LcdHost* host) {
  if (g_ui.running) return false;
  const UiRect rect = UiRect::Of(0, 0, kScreenWidth - 1, kScreenHeight - 1);
  g_ui.queue = new MessageQueue;
  g_ui.ownScreen = new LcdScreen(host, rect);
  g_ui.screen = g_ui.ownScreen;
  g_ui.manager = new ObjectManager(rect);
  g_ui.screen->RebuildViewports(g_ui.manager);
  g_ui.running = true;
  g_ui.quitRequested = false;
  // The store's error and confirmation boxes show as message windows.
  g_ui.previousBoxHook = SysSetMessageBoxHook(UiShowSystemBox);
  return true;
}

void UiSystemStop() {
  if (!g_ui.running) return;
  g_ui.running = false;
  SysSetMessageBoxHook(g_ui.previousBoxHook);
  g_ui.previousBoxHook = nullptr;
  // Objects that asked to be destroyed later are destroyed now; the rest of
  // the pending messages go with the queue.
  std::vector<UiObject*> doomed;
  UiMessage m;
  while (g_ui.queue && g_ui.queue->TryPop(&m))
    if (m.type == kUiMsgDestroy && m.source && std::find(doomed.begin(), doomed.end(), m.source) == doomed.end())
      doomed.push_back(m.source);
  for (UiObject* o : doomed) delete o;
  SoftKeyboardDiscard();
  delete g_ui.manager;  // the tree, while the queue and the screen still stand
  g_ui.manager = nullptr;
  delete g_ui.caret;
  g_ui.caret = nullptr;
  g_ui.caretCount = 0;
  if (g_ui.screen == g_ui.ownScreen) g_ui.screen = nullptr;
  delete g_ui.ownScreen;
  g_ui.ownScreen = nullptr;
  delete g_ui.queue;
  g_ui.queue = nullptr;
}

void UiSystemRequestQuit() {
  if (g_ui.queue) g_ui.queue->SetQuitFlag(true);
}

bool UiSystemRunning() { return g_ui.running; }

void UiResetSystem() {
  UiSystemStop();
  delete g_ui.caret;
  delete g_ui.clipboard;
  g_ui = UiSystemGlobals{};
}
