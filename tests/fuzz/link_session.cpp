// Fuzz target of the session against arbitrary handheld bytes: a session connects through the
// USB port and its threads, then runs a few exchanges, while the "handheld" answers every
// piece the computer writes with the next piece of the input.
//
// Input: a series of pieces, each a length byte and that many bytes (a short last piece is
// taken as it is). The first piece answers the first connect request.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "link/link_hooks.h"
#include "link/link_operation.h"
#include "link/link_session.h"
#include "link/link_timeouts.h"
#include "platform/usb_inprocess.h"
#include "scripted_handheld.h"

namespace {

struct NoDialog : LinkOperationDialog {
  bool PumpPendingMessages() override { return true; }
  void ProgressStep() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LinkResetGlobals();
  LinkCurrentTimeouts() = FuzzTimeouts();

  auto device = ScriptedHandheld({}, data, size);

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
