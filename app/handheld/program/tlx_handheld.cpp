// tlx-handheld: a developer's view of the handheld screen.
//   tlx-handheld [--zoom N] [--quit-after MS] [--help]
#include <QApplication>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/handheld/handheld_viewer.h"

// Prints a usage text for "--help", or else starts Qt, reads the zoom and the quit delay from the
// arguments and hands both to RunHandheldViewer, whose result becomes the exit code.
int main(int argc, char** argv) {
  // The help needs no display, so it is answered before the application starts.
  if (std::any_of(argv + 1, argv + argc, [](const char* a) { return std::strcmp(a, "--help") == 0; })) {
    std::fputs(
        "tlx-handheld [--zoom N] [--quit-after MS]\n"
        "The handheld screen: the mouse is the pen, the keyboard types into the field that has the focus.\n"
        "Keys: Enter is EXE, Escape is ESC (and the break key while a computation runs), the arrows,\n"
        "Backspace, Delete, Home, End, Page Up and Page Down are the handheld's own;\n"
        "F2 shows or hides the soft keyboard, as \"Keyboard\" in the frame's menu does (not while a dialog\n"
        "is open); F10 is the menu key (the arrows, Enter and Escape walk the menus).\n"
        "Back to Main from any window: Escape closes an open menu, list, dialog or box; then the picture\n"
        "at the right end of the menu bar (or \"Close\" in the frame's menu, the square beside it) closes\n"
        "the active window, each tap bringing back the window it replaced, until Main shows. In the\n"
        "toolkit demonstration, \"Main\" at the end of its \"Edit\" menu.\n",
        stdout);
    return 0;
  }
  QApplication app(argc, argv);
  int zoom = 2, quitAfter = 0;
  // Taken from the application rather than from argv, because Qt has by then removed the options
  // it handles itself.
  const QStringList args = QApplication::arguments();
  // The value is read at i + 1, so the loop ends one short and a trailing "--zoom" without a value
  // is ignored. A repeated option takes its last value.
  for (int i = 1; i + 1 < args.size(); ++i) {
    // toInt gives 0 for text that is no number, so "--zoom abc" becomes 1, not the default 2;
    // "--zoom 12" becomes 8.
    if (args[i] == QLatin1String("--zoom")) zoom = std::clamp(args[i + 1].toInt(), 1, 8);
    // A negative or unreadable delay becomes 0, which means no time limit.
    if (args[i] == QLatin1String("--quit-after")) quitAfter = std::max(args[i + 1].toInt(), 0);
  }
  return RunHandheldViewer(zoom, quitAfter);
}
