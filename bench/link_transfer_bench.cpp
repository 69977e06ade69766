// A 1 MiB transfer each way in 512-byte data packets between the session and the simulated
// handheld over the in-process device, beside the port's bare round trip (one packet out and
// its ACK back through the same port threads, no protocol logic). Compare the time per packet.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "acking_port.h"
#include "link/link_hooks.h"
#include "link/link_session.h"
#include "link/link_timeouts.h"
#include "link/sim_handheld.h"
#include "link/usb_port.h"
#include "platform/usb_inprocess.h"

namespace {

constexpr size_t kMiB = 1 << 20;
constexpr int64_t kPackets = kMiB / kLinkDataPiece;

struct Connected {
  Connected() {
    FastTimeouts();
    device->SetReadWaitMs(1);
    sim = std::make_unique<SimulatedHandheld>(device);
    session = std::make_unique<LinkSession>(device->OpenHost());
    ok = session->Start();
  }
  ~Connected() {
    session->Disconnect();
    session.reset();
    sim.reset();
    LinkResetGlobals();
  }
  std::shared_ptr<InProcessUsbDevice> device = std::make_shared<InProcessUsbDevice>();
  std::unique_ptr<SimulatedHandheld> sim;
  std::unique_ptr<LinkSession> session;
  bool ok = false;
};

void BM_SessionSends1MiB(benchmark::State& state) {
  Connected link;
  if (!link.ok) state.SkipWithError("no session");
  const std::vector<uint8_t> data(kMiB, 0x41);
  for (auto _ : state) {
    if (!link.session->SendData(nullptr, data)) state.SkipWithError("transfer failed");
  }
  state.counters["us_per_packet"] =
      benchmark::Counter(double(state.iterations() * kPackets), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SessionSends1MiB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_SessionReceives1MiB(benchmark::State& state) {
  Connected link;
  if (!link.ok) state.SkipWithError("no session");
  const std::vector<uint8_t> data(kMiB, 0x41);
  for (auto _ : state) {
    state.PauseTiming();
    link.sim->QueueTransfer(data);
    std::vector<uint8_t> received;
    state.ResumeTiming();
    if (!link.session->ReceiveData(nullptr, &received)) state.SkipWithError("transfer failed");
  }
  state.counters["us_per_packet"] =
      benchmark::Counter(double(state.iterations() * kPackets), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SessionReceives1MiB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The bare round trip: a data packet of 512 bytes out, a lone ACK back, through the port.
void BM_PortRoundTrip(benchmark::State& state) {
  FastTimeouts();
  AckingPort acking;
  if (!acking.open) state.SkipWithError("no port");
  for (auto _ : state)
    if (!acking.RoundTrip()) state.SkipWithError("no ACK");
  state.counters["us_per_packet"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  acking.port.Close();
  LinkResetGlobals();
}
BENCHMARK(BM_PortRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
