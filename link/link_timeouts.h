// Every wait and pause of the USB link, in milliseconds, in one place.
#pragma once

// The link's time-outs. The defaults are the handheld protocol's own; tests scale them down.
struct LinkTimeouts {
  // Session waits: the first byte of a reply, and the rest of a packet once it has begun.
  int sendAndWaitFirstByte = 30000;
  int ackNakFirstByte = 1000;
  int ackNakRest = 3000;
  int abortFirstByte = 1000;
  int abortRest = 30000;   // the rest of a packet: within the session's own time-out
  int commandFirstByte = 1500;
  int dataFirstByte = 1000;
  int packetRest = 30000;
  int transferFirstByte = 180000;
  // Handshake waits; the reply to the connect request and the device information pump.
  int handshakeReply = 5000;
  int handshakeByte = 1000;
  int deviceInformation = 420000;
  int resynchronizeReply = 5000;
  // Pauses of the session.
  int handheldBusyPause = 5000;  // after the handheld's "busy" byte
  int connectedPause = 25;       // after the handshake succeeded
  int disconnectPause = 500;     // after an abort that ends the session
  int keepAlive = 150000;        // period of the keep-alive timer
  // The port.
  int portOpenPause = 500;      // before threads start, and after finding no device
  int portCloseWait = 1000;     // longest wait for the port's threads to end
  int readerIdlePause = 50;     // when the device reported that nothing has arrived yet

  // These time-outs divided by divisor, each at least 1 ms.
  LinkTimeouts Scaled(int divisor) const;
};

// The time-outs in force, read by the link where each wait begins (a port copies its own at
// Open). Changed only on the user-interface thread while no port is open.
LinkTimeouts& LinkCurrentTimeouts();

// Restores the default time-outs.
void LinkResetTimeouts();
