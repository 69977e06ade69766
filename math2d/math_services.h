// The least of the two-dimensional mathematics that the toolkit's frame,
// application windows and panes call: the free-memory question and the
// frame's run action.
#pragma once

#include <cstdint>

// 1 when bytes can be spared. The free measure is 0x7FFFFFFF, so every
// request up to that size succeeds.
int MemHasFree(int64_t bytes);

// An action that an editor registers with the application frame, so that the
// frame's run command (3846) runs it.
class FrameRunTarget {
 public:
  FrameRunTarget() = default;
  // Makes the current frame forget the action if it is the registered one.
  virtual ~FrameRunTarget();
  FrameRunTarget(const FrameRunTarget&) = delete;
  FrameRunTarget& operator=(const FrameRunTarget&) = delete;

  virtual void Run() = 0;
  // True while someone else owns the action: the frame must not delete it.
  virtual bool IsInUse() const { return true; }
  // Told when the frame lets the action go.
  virtual void Released() {}
  // Registers the action with the current frame.
  virtual void Register();
};
