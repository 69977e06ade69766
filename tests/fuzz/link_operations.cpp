// Fuzz target of a connected handheld's memory operations against arbitrary handheld bytes:
// after a scripted handshake (a resynchronisation), every piece the computer writes is answered
// with the next piece of the input while it lists, describes and reads in both memories. Every
// operation must end, true or false, without reading outside what came.
//
// Input: a series of pieces, each a length byte and that many bytes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "link/link_hooks.h"
#include "link/link_session.h"
#include "link/link_timeouts.h"
#include "link/store_item_double.h"
#include "platform/usb_inprocess.h"

namespace {

struct Pieces {
  std::mutex mutex;
  std::vector<std::vector<uint8_t>> pieces;
  size_t next = 0;
};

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

std::vector<uint8_t> ResynchronizeAnswer() {
  std::vector<uint8_t> answer = {0x06, '0', '0'};
  LinkFramedPacket reply = LinkFramedPacket::CommandPacket(0, kLinkCmdResynchronizeReply);
  reply.AppendEscapedArray(std::vector<uint8_t>(16, 0));
  reply.Finalize();
  answer.insert(answer.end(), reply.Data(), reply.Data() + reply.Size());
  return answer;
}

struct Progress : LinkOperationDialog {
  bool PumpPendingMessages() override { return true; }
  void ProgressStep() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LinkResetGlobals();
  LinkCurrentTimeouts() = FuzzTimeouts();

  auto script = std::make_shared<Pieces>();
  // The connect request goes unanswered, so the session resynchronises.
  script->pieces = {{}, ResynchronizeAnswer(), {}};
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
      Progress dialog;
      ByteVector bytes;
      StoreItemDouble root(ExchangeItemKind::AreaRoot, "");
      StoreItemDouble folder(ExchangeItemKind::HandheldFolder, "main", "main");
      StoreItemDouble variable(ExchangeItemKind::HandheldEntry, "", "x", "main");
      StoreItemDouble document(ExchangeItemKind::HandheldEntry, "", "data", "doc.NBK");
      session.ListMainMemory({nullptr, &root});
      session.ListMainMemory({nullptr, &folder});
      session.DescribeVariable({nullptr, &variable}, &bytes, true);
      session.ReadVariable({&dialog, &variable}, &bytes);
      session.ListStorage({nullptr, &root});
      session.DescribeDocument({nullptr, &document}, &bytes, true);
      session.ReadDocument({&dialog, &document}, &bytes);
      session.Disconnect();
    }
  }
  device->SetOnHostWrite(nullptr);
  LinkResetGlobals();
  return 0;
}
