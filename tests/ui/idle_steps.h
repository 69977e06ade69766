// Steps a test runs from inside a modal loop (a dialog's): one per idle pump of the
// message loop, and past the last the loop is asked to end, so a dialog the test never
// closes cannot hang it. Install Pump with UiSetIdlePumpHook.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "ui/ui_message.h"
#include "ui/object_manager.h"

namespace idle_steps {

inline std::vector<std::function<void()>> steps;
inline size_t next = 0;

inline void Pump() {
  if (next < steps.size())
    steps[next++]();
  else
    UiGetMessageQueue()->SetQuitFlag(true);
}

// The running dialog of type T: the input target or one of its parents, else one of the
// objects in front.
template <class T>
T* RunningDialog() {
  for (UiObject* o = UiGetObjectManager()->CurrentInputTarget(); o; o = o->parent)
    if (auto* d = dynamic_cast<T*>(o)) return d;
  for (UiObject* o = UiGetObjectManager()->firstChild; o; o = o->next)
    if (auto* d = dynamic_cast<T*>(o)) return d;
  return nullptr;
}

}  // namespace idle_steps
