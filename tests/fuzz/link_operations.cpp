// Fuzz target of a connected handheld's memory operations against arbitrary handheld bytes:
// after a scripted handshake (a resynchronisation), every piece the computer writes is answered
// with the next piece of the input while it lists, describes and reads in both memories. Every
// operation must end, true or false, without reading outside what came.
//
// Input: a series of pieces, each a length byte and that many bytes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "link/link_hooks.h"
#include "link/link_session.h"
#include "link/link_timeouts.h"
#include "link/store_item_double.h"
#include "platform/usb_inprocess.h"
#include "scripted_handheld.h"

namespace {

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

  // The connect request goes unanswered, so the session resynchronises.
  auto device = ScriptedHandheld({{}, ResynchronizeAnswer(), {}}, data, size);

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
