// The message queue: pooled records, FIFO free list, purges, timers, the
// pending dispatch and the host pump hooks.
#include "ui/ui_message.h"

#include <new>

#include "storage/sys_services.h"
#include "ui/object_manager.h"
#include "ui/ui_system.h"

// A node owns one array of records, and queue and free list both link straight into those arrays.
// A block may therefore go only when none of its records is pending.
struct MessageQueue::Block {
  Block* next = nullptr;
  int count = 0;
  UiMessage* records = nullptr;
};

MessageQueue::MessageQueue() { AddBlock(kBlockRecords); }

// Messages still pending need no step of their own, as they live in the block arrays. Timers were
// allocated singly and are deleted one by one.
MessageQueue::~MessageQueue() {
  while (blocks_) {
    Block* next = blocks_->next;
    delete[] blocks_->records;
    delete blocks_;
    blocks_ = next;
  }
  while (timers_) {
    UiTimer* next = timers_->next;
    delete timers_;
    timers_ = next;
  }
}

void MessageQueue::AddBlock(int n) {
  if (n <= 0) return;
  auto* block = new (std::nothrow) Block;
  // Either failed allocation leaves the queue as it was, so TakeRecord then finds the free list
  // still empty.
  if (!block) return;
  block->records = new (std::nothrow) UiMessage[static_cast<size_t>(n)]();
  if (!block->records) {
    delete block;
    return;
  }
  block->count = n;
  block->next = blocks_;
  blocks_ = block;
  for (int i = 0; i < n; ++i) FreeRecord(&block->records[i]);
}

// Appends at the tail, so the record freed last is reused last. Its old contents stay until Push
// overwrites them.
void MessageQueue::FreeRecord(UiMessage* record) {
  record->next = nullptr;
  if (freeLast_) {
    freeLast_->next = record;
  } else {
    freeFirst_ = record;
  }
  freeLast_ = record;
}

UiMessage* MessageQueue::TakeRecord() {
  // Grows only when the free list is empty: with 40 messages pending, the 41st Push adds a second
  // block. The record returned still links to its free neighbour, which Push clears.
  if (!freeFirst_) AddBlock(kBlockRecords);
  UiMessage* r = freeFirst_;
  if (!r) return nullptr;
  freeFirst_ = r->next;
  if (!freeFirst_) freeLast_ = nullptr;
  return r;
}

UiMessage* MessageQueue::Push(const UiMessage& message) {
  UiMessage* r = TakeRecord();
  if (!r) return nullptr;
  *r = message;
  // The copy brought along the caller's link, which would otherwise tie the queue's tail to a
  // foreign record.
  r->next = nullptr;
  if (last_) {
    last_->next = r;
  } else {
    first_ = r;
  }
  last_ = r;
  return r;
}

// The message is copied out before its record is recycled, so out stays valid whatever is pushed
// later. A null out just drops the message.
bool MessageQueue::TryPop(UiMessage* out) {
  UiMessage* r = first_;
  if (!r) return false;
  first_ = r->next;
  if (!first_) last_ = nullptr;
  if (out) {
    *out = *r;
    out->next = nullptr;
  }
  FreeRecord(r);
  return true;
}

void MessageQueue::Pop(UiMessage* out) {
  // The quit flag is looked at only once the queue is empty, so messages already pending are
  // delivered first. One pump call need not post anything; the loop simply goes round again.
  while (!first_) {
    Reset();
    UiPumpHook pump = UiGlobals().idlePump;
    // Without a pump nothing could ever arrive: answer quit rather than wait.
    if (quit_ || !pump) {
      *out = UiMessage{};
      out->type = kUiMsgQuit;
      return;
    }
    pump();
    SysEndBusy();
  }
  TryPop(out);
}

UiMessage* MessageQueue::LastMessage() { return last_; }

// The previous record must be the one directly before, or null for the first; both ends of the
// list are patched from it.
void MessageQueue::Unlink(UiMessage* previous, UiMessage* record) {
  (previous ? previous->next : first_) = record->next;
  if (last_ == record) last_ = previous;
  FreeRecord(record);
}

bool MessageQueue::PurgeMatching(const UiMessageMatcher& matcher) {
  bool any = false;
  UiMessage* previous = nullptr;
  for (UiMessage* r = first_; r;) {
    // Unlink clears the record's link, so the successor is read first, or the walk would stop at
    // the first match.
    UiMessage* next = r->next;
    if (matcher.Matches(*r)) {
      Unlink(previous, r);
      any = true;
    } else {
      previous = r;
    }
    r = next;
  }
  return any;
}

namespace {

// Wraps a lambda in the virtual interface, with its type deduced, so PurgeMatching stays an
// ordinary function.
template <typename Test>
class Matcher : public UiMessageMatcher {
 public:
  explicit Matcher(Test test) : test_(test) {}
  bool Matches(const UiMessage& m) const override { return test_(m); }

 private:
  Test test_;
};

}  // namespace

void MessageQueue::PurgeTarget(const UiObject* object) {
  PurgeMatching(Matcher([object](const UiMessage& m) { return m.target == object; }));
}

void MessageQueue::PurgeType(uint16_t type) {
  PurgeMatching(Matcher([type](const UiMessage& m) { return m.type == type; }));
}

// The message moves to the end rather than keeping its place: posting A, B and A again leaves B,
// A. Data and payload play no part in the match.
void MessageQueue::PushUnique(const UiMessage& message) {
  PurgeMatching(Matcher([&](const UiMessage& m) { return m.type == message.type && m.target == message.target; }));
  Push(message);
}

UiMessage* MessageQueue::PushOrUpdate(const UiMessage& message) {
  // A match keeps its place in the queue and its source; only the payload changes.
  for (UiMessage* r = first_; r; r = r->next) {
    if (r->type == message.type && r->target == message.target && r->data == message.data) {
      std::memcpy(r->payload, message.payload, sizeof r->payload);
      return r;
    }
  }
  return Push(message);
}

void MessageQueue::Reset() {
  // Pending records live inside the blocks, so nothing may be freed while one is queued. With a
  // single block there is nothing to shrink.
  if (first_ || !blocks_ || !blocks_->next) return;
  // Keep the oldest block: the last of the newest-first list.
  Block* oldest = blocks_;
  while (oldest->next) oldest = oldest->next;
  while (blocks_ != oldest) {
    Block* next = blocks_->next;
    delete[] blocks_->records;
    delete blocks_;
    blocks_ = next;
  }
  // The free list still runs through deleted blocks, so it is rebuilt from the oldest block, whose
  // records are all free here.
  freeFirst_ = freeLast_ = nullptr;
  for (int i = 0; i < oldest->count; ++i) FreeRecord(&oldest->records[i]);
}

int MessageQueue::BlockCount() const {
  int n = 0;
  for (Block* b = blocks_; b; b = b->next) ++n;
  return n;
}

int MessageQueue::PendingCount() const {
  int n = 0;
  for (UiMessage* r = first_; r; r = r->next) ++n;
  return n;
}

UiTimer* MessageQueue::SetTimer(UiObject* owner, uint16_t id, int32_t count, int32_t reload) {
  // Reusing a match keeps each owner and id pair single in the list, which lets KillTimer stop at
  // its first hit.
  for (UiTimer* t = timers_; t; t = t->next) {
    if (t->owner == owner && t->id == id) {
      t->count = count;
      t->reload = reload;
      return t;
    }
  }
  auto* t = new (std::nothrow) UiTimer;
  if (!t) return nullptr;
  *t = UiTimer{timers_, owner, count, reload, id};
  timers_ = t;
  return t;
}

void MessageQueue::KillTimer(const UiObject* owner, uint16_t id) {
  // The walk holds the address of the link leading to the timer, so the head needs no special
  // case.
  for (UiTimer** link = &timers_; *link;) {
    UiTimer* t = *link;
    if (t->owner == owner && (id == 0 || t->id == id)) {
      *link = t->next;
      delete t;
      if (id != 0) return;
    } else {
      link = &t->next;
    }
  }
}

const UiTimer* MessageQueue::FindTimer(const UiObject* owner, uint16_t id) const {
  for (UiTimer* t = timers_; t; t = t->next)
    if (t->owner == owner && t->id == id) return t;
  return nullptr;
}

void MessageQueue::Tick() {
  for (UiTimer** link = &timers_; *link;) {
    UiTimer* t = *link;
    // Count 3 with reload 2 posts on ticks 3, 5, 7 and so on; a count of 1 or less posts on the
    // next tick. Push only queues, so no handler can alter the timer list during this walk.
    if (--t->count > 0) {
      link = &t->next;
      continue;
    }
    UiMessage m;
    m.type = kUiMsgTimer;
    m.data = t->id;
    m.target = t->owner;
    Push(m);
    if (t->reload > 0) {
      t->count = t->reload;
      link = &t->next;
    } else {
      *link = t->next;
      delete t;
    }
  }
}

int16_t MessageQueue::ProcessPending() {
  // Continue-later messages wait in a queue of their own. Pushed back at once, they would be
  // popped again and the loop would never end.
  MessageQueue setAside;
  int16_t result = 0;
  UiMessage m;
  while (TryPop(&m)) {
    if (m.type == kUiMsgContinueLater) {
      setAside.Push(m);
      result = 0;
      continue;
    }
    ObjectManager* manager = UiGlobals().manager;
    result = manager ? manager->Dispatch(m) : 0;
    if (result == kUiResultEndDispatch) return result;
  }
  while (setAside.TryPop(&m)) Push(m);
  return result;
}

MessageQueue* UiGetMessageQueue() { return UiGlobals().queue; }

void UiPostRedraw(UiObject* object) {
  MessageQueue* q = UiGetMessageQueue();
  if (!q || !object) return;
  UiMessage m;
  m.type = kUiMsgRedraw;
  m.target = object;
  q->PushUnique(m);
}

bool UiSignalSplit(uint16_t type, uint16_t* id, uint16_t* signal) {
  if (type < kUiMsgSignalBase || type > 32767) return false;
  // The base 128 is a multiple of 16, so the low four bits survive as the signal: 16584 gives
  // (16584 - 128) >> 4 = 1028 and signal 8.
  if (id) *id = static_cast<uint16_t>((type - kUiMsgSignalBase) >> 4);
  if (signal) *signal = type & 15;
  return true;
}

void UiPostQuitRequest() {
  UiSystemGlobals& g = UiGlobals();
  if (!g.running || !g.queue) return;
  g.quitRequested = true;
  UiMessage m;
  m.type = kUiMsgQuitRequest;
  g.queue->Push(m);
}

uint16_t UiMapInputKey(uint16_t type) {
  switch (type) {
    // Each case is 128 + 16 * id + 8, so 1026 gives 16552.
    case 16552: return kUiMsgCut;
    case 16568: return kUiMsgCopy;
    case 16584: return kUiMsgPaste;
    default: return 0;
  }
}

void UiSetIdlePumpHook(UiPumpHook hook) { UiGlobals().idlePump = hook; }
void UiSetPendingPumpHook(UiPumpHook hook) { UiGlobals().pendingPump = hook; }

void UiPumpPendingMessages() {
  if (UiPumpHook pump = UiGlobals().pendingPump) pump();
}
