// AppFocusClient: what an application registers with the frame as its focus
// object, so that the frame's Undo command reaches it. It is the frame's run
// target under the applications' names: Undo is the run, KeepWhenReplaced
// keeps the frame from deleting it, FocusLost is the release notice and
// Activate the registration. The base destructor makes the frame forget it.
#pragma once

#include "math2d/math_services.h"

class AppFocusClient : public FrameRunTarget {
 public:
  virtual void Undo() = 0;
  virtual bool KeepWhenReplaced() const { return true; }
  virtual void FocusLost() {}
  virtual void Activate() { FrameRunTarget::Register(); }

 private:
  void Run() final { Undo(); }
  bool IsInUse() const final { return KeepWhenReplaced(); }
  void Released() final { FocusLost(); }
  void Register() final { Activate(); }
};
