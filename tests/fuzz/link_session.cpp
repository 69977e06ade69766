// Fuzz target of the session against arbitrary handheld bytes: a session connects through the
// USB port and its threads, then runs a few exchanges, while the "handheld" answers every
// piece the computer writes with the next piece of the input.
//
// Input: a series of pieces, each a length byte and that many bytes (a short last piece is
// taken as it is). The first piece answers the first connect request.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "link/link_hooks.h"
#include "link/link_operation.h"
#include "link/link_session.h"
#include "link/link_timeouts.h"
#include "platform/usb_inprocess.h"

namespace {

struct Pieces {
  std::mutex mutex;
  std::vector<std::vector<uint8_t>> pieces;
  size_t next = 0;
};

// Short waits: a missing answer costs little, while answers still arrive well within them.
LinkTimeouts FuzzTimeouts() {
  LinkTimeouts t = LinkTimeouts{}.Scaled(1 << 30);
  t.sendAndWaitFirstByte = 20;
  t.ackNakFirstByte = t.abortFirstByte = t.commandFirstByte = t.dataFirstByte = 10;
  t.ackNakRest = t.abortRest = t.packetRest = t.transferFirstByte = 10;
  t.handshakeReply = t.handshakeByte = t.resynchronizeReply = 10;
  t.deviceInformation = 30;
  t.portOpenPause = 0;
  t.portCloseWait = 2000;
  t.readerIdlePause = 1;
  return t;
}

struct NoDialog : LinkOperationDialog {
  bool PumpPendingMessages() override { return true; }
  void ProgressStep() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LinkResetGlobals();
  LinkCurrentTimeouts() = FuzzTimeouts();

  auto script = std::make_shared<Pieces>();
  for (size_t at = 0; at < size;) {
    size_t n = data[at++];
    n = std::min(n, size - at);
    script->pieces.emplace_back(data + at, data + at + n);
    at += n;
  }

  auto device = std::make_shared<InProcessUsbDevice>();
  device->SetReadWaitMs(1);
  std::weak_ptr<InProcessUsbDevice> weak = device;
  device->SetOnHostWrite([script, weak](std::span<const uint8_t>) {
    std::vector<uint8_t> piece;
    {
      std::lock_guard<std::mutex> guard(script->mutex);
      if (script->next >= script->pieces.size()) return;
      piece = script->pieces[script->next++];
    }
    if (auto d = weak.lock()) d->SendToHost(piece);
  });

  {
    LinkSession session(device->OpenHost());
    if (session.Start()) {
      NoDialog dialog;
      std::vector<uint8_t> received;
      session.ReceiveData(&dialog, &received);
      uint8_t first = 0, second = 0;
      bool aborted = false;
      session.ReceiveStatus(&first, &second, &aborted);
      const uint8_t bytes[] = {0x00, 0x5C, 0x1F, 0xFF};
      session.SendData(&dialog, bytes);
      session.SendBeginHold();
      LinkKeepAliveTimerProc(&session);
      session.Disconnect();
    }
  }
  device->SetOnHostWrite(nullptr);
  LinkResetGlobals();
  return 0;
}
