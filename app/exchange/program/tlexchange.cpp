// tlexchange: the exchange program's window.
#include <QApplication>
#include <QDir>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/exchange/exchange_app.h"

namespace {

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// Whether Qt would look for a display that is not there: no platform chosen (or one of the
// desktop's) and neither an X nor a Wayland display. Qt would then end with a message about
// reinstalling the program, which helps no one.
bool NoDisplay(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "-platform") == 0 || std::strncmp(argv[i], "-platform=", 10) == 0) return false;
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  const bool desktop = !platform || !*platform || std::strncmp(platform, "xcb", 3) == 0 ||
                       std::strncmp(platform, "wayland", 7) == 0;
  return desktop && !Set("DISPLAY") && !Set("WAYLAND_DISPLAY");
}

}  // namespace

int main(int argc, char** argv) {
  if (NoDisplay(argc, argv)) {
    std::fprintf(stderr,
                 "tlexchange needs a graphical session (DISPLAY or WAYLAND_DISPLAY is not set); "
                 "to try it without one: xvfb-run -a ./run.sh\n");
    return 1;
  }
  QApplication application(argc, argv);
  return RunExchangeApp(application);
}
