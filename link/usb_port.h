// The USB port: a reader and a writer thread move bytes between the device and two queues.
#pragma once

#include <memory>
#include <string>

#include "link/link_event.h"
#include "link/link_port.h"

// A port over one USB device. Open starts a reader thread, which reads the device in blocks of
// up to kUsbReadBlock bytes into the receive queue, and a writer thread, which gives the
// device the queued strings in pieces of at most kUsbWritePiece bytes. While the writer is
// idle (nothing queued, nothing at the device) Write gives the device the bytes itself, which
// spares one thread hand-off per packet; what the device does not take at once is queued for
// the writer. The user-interface thread never reads the device. Each opening has its own
// queues, events and open flag, shared with its two threads; a thread that Close gave up
// waiting for keeps them alive and can no longer disturb a later opening.
class UsbPort : public LinkPort {
 public:
  // Takes over device (may be null). backend and path: see CreatePortByName.
  UsbPort(UsbDeviceHandle device, UsbDeviceBackend* backend, std::string path);
  // Closes the port first.
  ~UsbPort() override;
  UsbPort(const UsbPort&) = delete;
  UsbPort& operator=(const UsbPort&) = delete;

  // Opens the device when the port has none (pausing and failing when no handheld is found),
  // pauses, then starts both threads. True at once, starting nothing, when already open.
  bool Open() override;
  // Marks the port closed, lets go of the device, wakes the writer and waits up to the close
  // time-out for both threads to end. Harmless when closed already.
  bool Close() override;
  bool IsOpen() override;
  // Shows "No settings for this device" through the message hook.
  bool ShowSettings() override;
  bool PeekByte(uint8_t* buffer, int timeoutMs, bool noPump) override;
  bool ReadRest(uint8_t* buffer, size_t n, int timeoutMs) override;
  bool Read(uint8_t* buffer, size_t n, int timeoutMs) override;
  bool Write(const uint8_t* data, size_t n) override;
  // False when the time ran out or the port closed with bytes unsent.
  bool Flush(int timeoutMs) override;

  // The port threads of the latest opening that have not ended yet (0, 1 or 2).
  int RunningThreads() const;
  // Why the last Open failed to find or open a device; empty when it did not.
  std::string LastError() const override { return lastError_; }

  struct Line;  // the state one opening shares with its threads

 private:
  // within: timeoutMs bounds the whole read rather than each wait for an arrival.
  bool ReadFromQueue(uint8_t* buffer, size_t n, int timeoutMs, bool consume, bool noPump, bool within = false);

  UsbDeviceBackend* backend_;
  std::string path_;
  UsbDeviceHandle device_;
  std::shared_ptr<Line> line_;
  std::string lastError_;
};

// Waits up to timeoutMs for event. With noPump it only waits; otherwise it dispatches window
// messages through the pump hook every few milliseconds meanwhile and gives up when the hook
// says that the application is quitting. True when the event came.
bool LinkWaitForData(LinkEvent& event, int timeoutMs, bool noPump);
