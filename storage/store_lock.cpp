// The store's one lock between threads.
#include "storage/store_lock.h"

std::recursive_mutex& McsStoreMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}
