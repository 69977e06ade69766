// The store's one lock, which threads other than the program's own share with it.
//
// The store is global state made for one thread: the main memory's current image, the global
// virtual image, the application data registry. When a second thread works on an image (the
// simulated handheld answers from its own thread), each thread holds this lock for the whole of
// one operation on an image: from selecting the image, through the work, to putting the
// previous current image back. McsImageSelection (virtual_image.h) holds it for its lifetime,
// so a selection scope is such an operation; an operation that selects its image and leaves it
// current (VirtualImage::ResetMemory, LoadFromFile, ...) goes inside a selection scope of the
// image current before it, which puts that one back.
//
// The rule: while another thread may use the store, the program's user-interface thread takes
// McsStoreLock (or a selection scope) around each operation it starts on an image. Code that
// runs on one thread only needs nothing: the lock is then never contended. The lock is
// recursive, so selection scopes nest. Never hold it while waiting for another thread that may
// take it (across a link exchange with a simulated handheld, for one), or both wait for ever.
#pragma once

#include <mutex>

// The lock itself, for the rare caller that needs more than a scope.
std::recursive_mutex& McsStoreMutex();

// Holds the store's lock for a scope.
class McsStoreLock {
 public:
  McsStoreLock() { McsStoreMutex().lock(); }
  ~McsStoreLock() { McsStoreMutex().unlock(); }
  McsStoreLock(const McsStoreLock&) = delete;
  McsStoreLock& operator=(const McsStoreLock&) = delete;
};
