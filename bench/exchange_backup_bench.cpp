// A backup of about 500 KB (about 100 KB of main-memory variables of a few KB each, 400 KB of
// document members) from a simulated handheld into a new virtual handheld file, through the
// document's items, the link session, the port threads and the in-process device; beside the
// floor the protocol allows: the same number of data bytes as 512-byte data packets through
// the same port and device, each acknowledged at once by a scripted device end. Compare the
// bytes per second of the two.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "acking_port.h"
#include "app/model/exchange_document.h"
#include "app/model/item_kinds.h"
#include "link/link_hooks.h"
#include "link/link_session.h"
#include "link/link_timeouts.h"
#include "link/sim_handheld.h"
#include "link/usb_port.h"
#include "platform/usb_inprocess.h"
#include "storage/mcs_folder.h"
#include "storage/mcs_state.h"
#include "storage/mcs_variable.h"
#include "storage/store_lock.h"
#include "storage/virtual_image.h"

namespace {

constexpr int kVariables = 25;
constexpr size_t kVariableSize = 4096;  // a string of 4095 characters and its zero
constexpr int kDocuments = 4;
constexpr int kMembers = 10;
constexpr size_t kMemberSize = 10000;
constexpr double kDataBytes = kVariables * kVariableSize + kDocuments * kMembers * kMemberSize;

// The handheld's image: the variables in two folders and the documents.
void FillHandheld(VirtualImage& image) {
  McsImageSelection keep;
  image.ResetMemory();
  McsImageSelection select(image.Memory());
  McsCreateFolder("data");
  std::vector<uint8_t> text(kVariableSize, 'a');
  text[kVariableSize - 1] = 0;
  for (int i = 0; i < kVariables; ++i) {
    const std::string name = "s" + std::to_string(i);
    McsWriteVariable(i % 2 ? "data" : "main", name.c_str(), 5, kVariableSize, text.data());
  }
  for (int d = 0; d < kDocuments; ++d) {
    const std::string document = "doc" + std::to_string(d) + ".NBK";
    image.CreateDocument(document.c_str());
    for (int m = 0; m < kMembers; ++m) {
      auto member = std::make_unique<NbkMember>(("m" + std::to_string(m)).c_str());
      member->data.assign(kMemberSize, static_cast<uint8_t>('0' + m));
      member->size = kMemberSize;
      image.FindDocument(document)->members.push_back(std::move(member));
    }
  }
}

void BM_BackupThroughTheItems(benchmark::State& state) {
  FastTimeouts();
  McsResetStore();
  const std::string home = std::filesystem::temp_directory_path() / ("tlx-backup-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(home);
  VirtualImage program;
  program.ResetMemory();  // the program's own image stays current
  VirtualImage handheld;
  FillHandheld(handheld);
  auto device = std::make_shared<InProcessUsbDevice>();
  device->SetReadWaitMs(1);
  InProcessUsbBackend backend;
  backend.Plug("sim:1", device);
  SimImageMemory memory(&handheld);
  SimulatedHandheld sim(device, {}, &memory);
  {
    TLExchangeDocument document(home);
    ItemHandle item = document.AddConnectedHandheld(std::make_shared<LinkSession>(device->OpenHost(), &backend, "sim:1"),
                                                    "Tallybox1");
    if (!item->Connect()) state.SkipWithError("no session");
    ItemHandle folder = document.FindItemForPath(home);
    int n = 0;
    for (auto _ : state) {
      state.PauseTiming();
      const std::string name = "backup" + std::to_string(n++) + ".vtb";
      {
        VirtualImage empty;
        McsImageSelection keep;
        empty.ResetMemory();
        empty.SaveToFile((home + "/" + name).c_str());
        empty.Discard();
      }
      ItemHandle file = folder->CreateChild(name);
      state.ResumeTiming();
      if (!file || !document.CopyItemTo(item, file, true)) state.SkipWithError("backup failed");
    }
    item->Disconnect();
  }
  state.counters["bytes_per_second"] =
      benchmark::Counter(kDataBytes * double(state.iterations()), benchmark::Counter::kIsRate);
  std::filesystem::remove_all(home);
  LinkResetGlobals();
}
BENCHMARK(BM_BackupThroughTheItems)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The floor: the same data bytes as data packets, each acknowledged at once by the device end.
void BM_ProtocolFloor(benchmark::State& state) {
  FastTimeouts();
  AckingPort acking;
  if (!acking.open) state.SkipWithError("no port");
  const int packets = int((kDataBytes + kLinkDataPiece - 1) / kLinkDataPiece);
  for (auto _ : state) {
    for (int i = 0; i < packets; ++i)
      if (!acking.RoundTrip()) state.SkipWithError("no ACK");
  }
  state.counters["bytes_per_second"] =
      benchmark::Counter(kDataBytes * double(state.iterations()), benchmark::Counter::kIsRate);
  acking.port.Close();
  LinkResetGlobals();
}
BENCHMARK(BM_ProtocolFloor)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
