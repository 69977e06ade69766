// The exchange window listing a folder of 1000 variables of a virtual handheld, from selecting
// the folder in the tree until the list holds its 1000 sorted rows and has been painted once
// into an offscreen pixmap, against QFileSystemModel with a QTreeView listing a directory of
// 1000 files to the same point. Offscreen; run with the same load for both.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTreeView>
#include <cstdio>
#include <memory>

#include "app/exchange/main_frame.h"
#include "app/model/item_kinds.h"
#include "app/startup/startup.h"
#include "storage/mcs_variable.h"
#include "storage/virtual_image.h"

namespace {

constexpr int kRows = 1000;

QTemporaryDir& Folder() {
  static QTemporaryDir dir;
  return dir;
}

// The home folder: one virtual handheld whose folder "main" holds 1000 numbers.
std::string MakeHome() {
  const QString home = Folder().filePath(QStringLiteral("home"));
  QDir().mkpath(home);
  VirtualImage image;
  image.ResetMemory();
  {
    McsImageSelection selection(image.Memory());
    uint8_t number[12] = {0x12, 0x34, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x10};
    char name[16];
    for (int i = 0; i < kRows; ++i) {
      // Written in an order other than the sorted one.
      std::snprintf(name, sizeof name, "V%04d", (i * 617) % kRows);
      if (McsWriteVariable("main", name, 1, sizeof number, number) != kMcsOk) std::fprintf(stderr, "write failed\n");
    }
  }
  image.SaveToFile((home + QStringLiteral("/Bench.vtb")).toLocal8Bit().constData());
  return home.toStdString();
}

// The peer's directory of 1000 empty files.
QString MakeFiles() {
  const QString dir = Folder().filePath(QStringLiteral("files"));
  QDir().mkpath(dir);
  for (int i = 0; i < kRows; ++i) {
    QFile file(dir + QStringLiteral("/F%1.txt").arg((i * 617) % kRows, 4, 10, QLatin1Char('0')));
    file.open(QIODevice::WriteOnly);
  }
  return dir;
}

ItemHandle ChildNamed(const ItemHandle& item, const std::string& name) {
  item->Populate();
  for (const ItemHandle& child : item->Children())
    if (child != item->Placeholder() && child->GetName() == name) return child;
  return {};
}

void BM_WindowListsVirtualHandheldFolder(benchmark::State& state) {
  static const std::string home = MakeHome();
  CMainFrame frame(home);
  frame.show();
  PlaceTree* tree = frame.View()->ComputerSide()->Tree();
  ItemHandle homeFolder = ChildNamed(frame.View()->ComputerRoot(), home);
  ItemHandle image = homeFolder ? ChildNamed(homeFolder, "Bench.vtb") : ItemHandle();
  if (!image) {
    state.SkipWithError("no virtual handheld");
    return;
  }
  image->Populate();
  ItemHandle memory = static_cast<HandheldPlaceItem*>(image.get())->MainMemoryItem();
  ItemHandle main = memory ? ChildNamed(memory, "main") : ItemHandle();
  if (!main) {
    state.SkipWithError("no folder main");
    return;
  }
  tree->setCurrentItem(tree->NodeOf(memory.get()));
  QPixmap pixmap(400, 600);
  for (auto _ : state) {
    state.PauseTiming();
    tree->setCurrentItem(tree->NodeOf(memory.get()));
    // The folder is listed from the store each time; with argument 1 its items are made anew.
    if (state.range(0) == 1) {
      const std::vector<ItemHandle> children = main->Children();
      for (const ItemHandle& child : children) main->RemoveChild(child);
    }
    main->ResetChildrenRead();
    QCoreApplication::processEvents();
    state.ResumeTiming();
    tree->setCurrentItem(tree->NodeOf(main.get()));
    PlaceList* list = frame.View()->ComputerSide()->List();
    if (!list || list->topLevelItemCount() != kRows) {
      state.SkipWithError("the list does not hold the rows");
      return;
    }
    list->resize(400, 600);
    QPainter painter(&pixmap);
    list->render(&painter);
  }
}
BENCHMARK(BM_WindowListsVirtualHandheldFolder)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FileSystemModelListsDirectory(benchmark::State& state) {
  static const QString dir = MakeFiles();
  QPixmap pixmap(400, 600);
  for (auto _ : state) {
    QFileSystemModel model;
    QTreeView view;
    view.resize(400, 600);
    view.setModel(&model);
    const QModelIndex root = model.setRootPath(dir);
    view.setRootIndex(root);
    view.setSortingEnabled(true);
    view.sortByColumn(0, Qt::AscendingOrder);
    while (model.rowCount(root) < kRows || model.canFetchMore(root)) {
      if (model.canFetchMore(root)) model.fetchMore(root);
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    QPainter painter(&pixmap);
    view.render(&painter);
  }
}
BENCHMARK(BM_FileSystemModelListsDirectory)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  InstallHandheldSoftware();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
