// tlx-handheld: a developer's view of the handheld screen.
//   tlx-handheld [--zoom N] [--quit-after MS]
#include <QApplication>
#include <QStringList>

#include "app/handheld/handheld_viewer.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  int zoom = 2, quitAfter = 0;
  const QStringList args = QApplication::arguments();
  for (int i = 1; i + 1 < args.size(); ++i) {
    if (args[i] == QLatin1String("--zoom")) zoom = std::clamp(args[i + 1].toInt(), 1, 8);
    if (args[i] == QLatin1String("--quit-after")) quitAfter = std::max(args[i + 1].toInt(), 0);
  }
  return RunHandheldViewer(zoom, quitAfter);
}
