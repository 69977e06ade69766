// Window numbers of the application windows: the table of numbers with their display
// names, window classes and the routines that open them, and the main-memory change bit
// that each number owns.
#pragma once

#include <cstdint>

// Who brings a window of a number on screen (bits).
enum AppOpenedBy : uint8_t {
  kAppOpenedByNone = 0,        // no class of the system takes the number
  kAppOpenedByOpenWindow = 1,  // AppOpenWindow
  kAppOpenedByMainButton = 2,  // AppManager::CreateMainWindow (Main's window button)
  kAppOpenedByOwner = 4,       // the owning application places it itself
};

struct AppWindowNumberInfo {
  uint8_t number;
  int16_t nameMessage;    // message number of the display name; -1 when it has none
  const char* className;  // the window class the number stands for; "" for none
  uint8_t openedBy;       // AppOpenedBy bits
};

// The rows of the table in number order (201 to 242, the numbers the system names).
const AppWindowNumberInfo* AppWindowNumbers(int* count);
// The row of a number, or null for a number the table does not name.
const AppWindowNumberInfo* AppWindowNumberFind(int number);
// The display name of a window number in the current language; "" without one.
const char* AppWindowName(int number);

// The first and last numbers that may name an application window; below 201 a
// number is some other object's kind.
inline constexpr int kAppFirstWindowNumber = 201;
inline constexpr int kAppLastWindowNumber = 242;

// The main-memory change bit of window number w: (w + 55) mod 256, that is w - 201;
// -1 when that bit would be 128 or above (no window owns one there).
int AppWindowChangeBit(int number);
