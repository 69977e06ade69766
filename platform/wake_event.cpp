// An auto-reset event on a futex.
#include "platform/wake_event.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <ctime>

namespace {

// Sleeps while word holds expected, at most until timeout (none when null). Spurious returns
// are fine: the caller looks again.
void FutexWait(std::atomic<uint32_t>* word, uint32_t expected, const timespec* timeout) {
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), FUTEX_WAIT_PRIVATE, expected, timeout, nullptr, 0);
}

void FutexWakeOne(std::atomic<uint32_t>* word) {
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

}  // namespace

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) && std::atomic<uint32_t>::is_always_lock_free);

void WakeEvent::Set() {
  signalled_.store(1);
  // Both sides use sequentially consistent order: either the sleeper sees the signal before
  // it sleeps, or this sees the sleeper; the kernel compares the word again before sleeping.
  if (sleepers_.load() > 0) FutexWakeOne(&signalled_);
}

void WakeEvent::Reset() { signalled_.store(0); }

bool WakeEvent::Wait(int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  for (;;) {
    if (signalled_.exchange(0) == 1) return true;
    timespec left{};
    if (timeoutMs >= 0) {
      const auto rest = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now()).count();
      if (rest <= 0) return false;
      left.tv_sec = time_t(rest / 1000000000);
      left.tv_nsec = long(rest % 1000000000);
    }
    sleepers_.fetch_add(1);
    FutexWait(&signalled_, 0, timeoutMs < 0 ? nullptr : &left);
    sleepers_.fetch_sub(1);
  }
}
