// Fuzz helper: an in-process USB device whose "handheld" answers every piece the computer
// writes with the next piece of a script, and the short link waits the link targets run under.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "link/link_timeouts.h"
#include "platform/usb_inprocess.h"

// Short waits: a missing answer costs little, while answers still arrive well within them.
inline LinkTimeouts FuzzTimeouts() {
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

// A device answering with the leading pieces, then with the pieces of data: each a length byte
// and that many bytes (a short last piece is taken as it is).
inline std::shared_ptr<InProcessUsbDevice> ScriptedHandheld(std::vector<std::vector<uint8_t>> leading,
                                                            const uint8_t* data, size_t size) {
  struct Pieces {
    std::mutex mutex;
    std::vector<std::vector<uint8_t>> pieces;
    size_t next = 0;
  };
  auto script = std::make_shared<Pieces>();
  script->pieces = std::move(leading);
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
  return device;
}
