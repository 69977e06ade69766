// AppManager: Main's command that opens another application's window beside the history
// (Main's window button), the window button's lists of window numbers, and the position
// of a number in them. It holds no data.
#pragma once

#include <cstdint>
#include <string>

struct UiBitmap;

// A 19 x 12 tool-bar icon: a frame with a short label of digits and the letters of Main's
// number bases (B, D, H, N, O) in a small pixel font, kept for the program's life.
const UiBitmap* AppLabelIcon(const std::string& label);

class AppFrame;
class AppWindow;

// Starts Main as a program starts it: the history window built over the whole application
// area, installed as the frame's main window (every window closed without an owner gives its
// pane back to Main), placed in the upper pane, active with the focus, the frame drawn.
// Returns Main, or null when it cannot be built.
AppWindow* AppStartMainWindow(AppFrame* frame);

class AppManager {
 public:
  // Sent to a window that Main's window button has just placed and focused with the soft
  // keyboard shown (Verify): it selects its keyboard page and focuses its first line.
  static constexpr uint16_t kMsgWindowButtonOpened = 3902;

  // Opens the window of number for Main's window button: a window of that number already
  // in the frame (the active one, the other pane's or the main window; only the low byte
  // is compared) is activated through AppOpenWindow; else the window of a number the
  // button can open is built in the pane opposite the active window and takes the focus.
  // Any other number does nothing. Always 0.
  static int CreateMainWindow(int number);
  // The position of number in the full list of the window button; any other number comes
  // back unchanged.
  static int MainWindowIconIndex(int number);

  // The window button's full list (15 numbers), its reduced list (8), and the list in use:
  // the reduced one while the engine's symbolic block is set.
  static const uint8_t* FullIconList(int* count);
  static const uint8_t* ReducedIconList(int* count);
  static const uint8_t* WindowButtonList(int* count);
};
