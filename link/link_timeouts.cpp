// Every wait and pause of the USB link, in milliseconds, and their scaling for tests.
#include "link/link_timeouts.h"

#include <initializer_list>

namespace {

int Scale(int ms, int divisor) {
  // Integer division drops the fraction: 25 ms by 100 gives 0, which the next line raises to 1.
  int scaled = ms / divisor;
  return scaled < 1 ? 1 : scaled;
}

}  // namespace

// A new field breaks the build here until the count, and with it the list below, is brought up to
// date.
static_assert(sizeof(LinkTimeouts) == 20 * sizeof(int), "Scaled must scale every field");

LinkTimeouts LinkTimeouts::Scaled(int divisor) const {
  // Zero and negative divisors also end here, so Scale never divides by zero.
  if (divisor <= 1) return *this;
  LinkTimeouts t = *this;
  for (int* field :
       {&t.sendAndWaitFirstByte, &t.ackNakFirstByte, &t.ackNakRest, &t.abortFirstByte,
        &t.abortRest, &t.commandFirstByte, &t.dataFirstByte, &t.packetRest, &t.transferFirstByte,
        &t.handshakeReply, &t.handshakeByte, &t.deviceInformation, &t.resynchronizeReply,
        &t.handheldBusyPause, &t.connectedPause, &t.disconnectPause, &t.keepAlive,
        &t.portOpenPause, &t.portCloseWait, &t.readerIdlePause})
    *field = Scale(*field, divisor);
  return t;
}
