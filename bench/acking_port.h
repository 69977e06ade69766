// What the link benchmarks share: short link waits, and a port to a device end that
// acknowledges every write at once, the floor any session on the same port is measured against.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "link/link_hooks.h"
#include "link/link_packet.h"
#include "link/link_session.h"
#include "link/link_timeouts.h"
#include "link/usb_port.h"
#include "platform/usb_inprocess.h"

inline void FastTimeouts() {
  LinkResetGlobals();
  LinkTimeouts t;
  t.portOpenPause = 0;
  t.connectedPause = 0;
  t.disconnectPause = 0;
  t.readerIdlePause = 1;
  LinkCurrentTimeouts() = t;
}

// An open port whose device answers each write with a lone ACK, and one full data packet.
struct AckingPort {
  AckingPort() : device(MakeDevice()), port(device->OpenHost(), &none, "bench") {
    packet.AppendEscapedArray(std::vector<uint8_t>(kLinkDataPiece, 0x41));
    packet.Finalize();
    open = port.Open();
  }
  // One packet out and its ACK back; false when none came.
  bool RoundTrip() {
    port.Write(packet.Data(), packet.Size());
    uint8_t reply[3];
    return port.Read(reply, 3, 1000);
  }

  std::shared_ptr<InProcessUsbDevice> device;
  InProcessUsbBackend none;
  UsbPort port;
  LinkFramedPacket packet = LinkFramedPacket::DataPacket(0);
  bool open = false;

 private:
  static std::shared_ptr<InProcessUsbDevice> MakeDevice() {
    auto device = std::make_shared<InProcessUsbDevice>();
    device->SetReadWaitMs(1);
    std::weak_ptr<InProcessUsbDevice> weak = device;
    device->SetOnHostWrite([weak](std::span<const uint8_t>) {
      static const uint8_t ack[3] = {0x06, '0', '0'};
      if (auto d = weak.lock()) d->SendToHost(ack);
    });
    return device;
  }
};
