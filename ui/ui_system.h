// The window system's globals in one place, its start-up and stop, and a
// reset for tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "storage/sys_services.h"
#include "ui/ui_message.h"

class ClipItem;
class LcdHost;
class LcdScreen;
class ObjectManager;
class UiCaret;
class UiScreen;
struct UiFont;

struct UiSystemGlobals {
  UiScreen* screen = nullptr;          // the current screen
  ObjectManager* manager = nullptr;    // the root of the object tree
  MessageQueue* queue = nullptr;       // the one queue
  UiCaret* caret = nullptr;            // the shared caret and its count
  int caretCount = 0;
  UiObject* caretOwner = nullptr;
  UiCaret* currentCaret = nullptr;     // the last caret attached
  bool caretSuspended = false;
  bool caretResumes = false;            // the suspended caret is shown again at the resume
  const UiFont* fonts[33] = {};        // installed fonts by id 0..32
  ClipItem* clipboard = nullptr;       // entry 33 of the font table
  std::optional<std::string> firstString;   // the string pair
  std::optional<std::string> secondString;
  bool running = false;                // set by UiSystemStart
  bool quitRequested = false;          // set by UiPostQuitRequest
  UiPumpHook idlePump = nullptr;
  UiPumpHook pendingPump = nullptr;
  SysMessageBoxHook previousBoxHook = nullptr;  // the store's box hook before the start
  LcdScreen* ownScreen = nullptr;      // what UiSystemStart made
  void (*cutGlyphWatcher)(const struct UiCutGlyph&) = nullptr;  // tests' watcher of cut letters
  void (*paintWatcher)(const struct UiPaint&) = nullptr;          // tests' watcher of who paints where
};

UiSystemGlobals& UiGlobals();

// Makes the object manager, the queue and a 160 x 240 LcdScreen on host (null:
// nothing is painted), makes the screen current and sets the running flag.
// False when the system already runs.
bool UiSystemStart(LcdHost* host);
// Deletes what UiSystemStart made (the tree under the manager included).
void UiSystemStop();
// From now on Pop on an empty queue answers message 56.
void UiSystemRequestQuit();
bool UiSystemRunning();
// Stops the system if it runs and puts every global back to its start value
// (the caret is deleted, hooks uninstalled). For tests.
void UiResetSystem();
