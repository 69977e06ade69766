// AppOpenWindow: the one routine through which applications, menu commands and program
// commands bring an application window on screen, by window number or by menu command.
#pragma once

#include <cstdint>

class AppWindow;

// What an argument of AppOpenWindow wants: the window number W a window must carry and
// the mode M it must have (for 204 and 205 only; 0 for 205 means any mode), and what is
// built when no window is found: the number whose registered maker builds it and the mode
// (or kind) that maker is given.
struct AppOpenTarget {
  int window = 0;  // W; the command itself for 3208 and 3210, which match no window
  int32_t mode = 0;
  int buildNumber = 0;
  int32_t buildMode = 0;
};
// The target of an argument; false for an argument outside the table (and for the three
// dialog commands 3004, 3005 and 3006, which open no window).
bool AppOpenWindowTarget(int number, AppOpenTarget* target);

// Brings the window of number (a window number 203 to 242 or a menu command 3000 to 3211,
// taken as a signed 16-bit value) on screen: the active window when it already is the one
// wanted, else the other pane's window, else the frame's main window, else a new window of
// the number's registered class in the pane opposite the active window. For menu commands
// it then clears the window's change bit (not for 3090, 3208 and 3210), gives the window the
// focus when focus is non-zero, redraws it, and for the commands 3000 to 3197 and 3209 posts
// the command to it (message command * 16 + 136, data the command, value as the 8-byte
// payload: a buffer's address fits). The dialog commands run their dialog modally instead
// and, on OK, post a notice to the active window: 3004 the View Window dialog on its 3D page
// (1905), 3005 "Table Input" (1914), 3006 the sequence table's range (SqStart, SqEnd; 1914). Returns the window, or null: for an argument outside
// the table, for 232 when no window of that number is on screen, for the dialog commands
// 3004 to 3006, without a
// frame, or when the window's class is not registered or cannot be made. A null answer
// places and posts nothing; when the new window cannot be made the frame is left as it was.
AppWindow* AppOpenWindow(int number, intptr_t value, int focus);
