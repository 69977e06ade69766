// UiMessage, the one MessageQueue of the window system with its pooled
// records and timers, and the host pump hooks.
#pragma once

#include <cstdint>
#include <cstring>

#include "ui/ui_rect.h"

class UiObject;

// Message types of the toolkit core.
enum UiMessageType : uint16_t {
  kUiMsgAdd = 1,
  kUiMsgRemove = 2,
  kUiMsgDestroy = 3,
  kUiMsgResize = 4,
  kUiMsgClose = 6,
  kUiMsgHide = 7,
  kUiMsgShow = 8,
  kUiMsgPenMove = 9,
  kUiMsgPenDown = 10,
  kUiMsgPenUp = 11,
  kUiMsgRedraw = 14,
  kUiMsgDraw = 15,
  kUiMsgFocusGained = 16,
  kUiMsgFocusLost = 17,
  kUiMsgPenEnter = 18,
  kUiMsgPenLeave = 19,
  kUiMsgTimer = 30,
  kUiMsgCommand = 31,
  kUiMsgCut = 33,
  kUiMsgCopy = 34,
  kUiMsgPaste = 35,
  kUiMsgFocusRequest = 40,
  kUiMsgQuitRequest = 44,
  // The frame asks every window to keep its data, the program going on.
  kUiMsgSaveRequest = 45,
  kUiMsgMayFocusMove = 49,
  kUiMsgFocusMovesHere = 50,
  kUiMsgQuit = 56,
  kUiMsgContinueLater = 60,
  kUiMsgSignalBase = 128,
  // The frame asks the active window before it is left or closed; non-zero keeps it.
  kUiMsgAskLeave = 3881,
};

// Handler results.
constexpr int16_t kUiResultDone = 0;
constexpr int16_t kUiResultEndDispatch = 20;
constexpr int16_t kUiResultClosed = 1000;

// A message. The payload holds a rect, a point (first four bytes), an object
// reference, or command flags and code (16 bits each).
struct UiMessage {
  uint16_t type = 0;
  uint16_t data = 0;
  UiObject* target = nullptr;
  UiObject* source = nullptr;
  UiMessage* next = nullptr;
  uint8_t payload[8] = {};

  UiPoint Point() const { return Read<UiPoint>(); }
  void SetPoint(UiPoint p) { Write(p); }
  UiRect Rect() const { return Read<UiRect>(); }
  void SetRect(const UiRect& r) { Write(r); }
  UiObject* Object() const { return Read<UiObject*>(); }
  void SetObject(UiObject* o) { Write(o); }
  // Another reference (a modal run's result slot).
  void* Pointer() const { return Read<void*>(); }
  void SetPointer(void* p) { Write(p); }
  uint16_t CommandFlags() const { return Read<uint16_t>(); }
  uint16_t CommandCode() const {
    uint16_t v;
    std::memcpy(&v, payload + 2, 2);
    return v;
  }
  void SetCommand(uint16_t code) { SetCommandFlags(0, code); }
  void SetCommandFlags(uint16_t flags, uint16_t code) {
    data = code;
    std::memcpy(payload, &flags, 2);
    std::memcpy(payload + 2, &code, 2);
  }

 private:
  template <typename T>
  T Read() const {
    static_assert(sizeof(T) <= sizeof payload);
    T v;
    std::memcpy(&v, payload, sizeof v);
    return v;
  }
  template <typename T>
  void Write(const T& v) {
    static_assert(sizeof(T) <= sizeof payload);
    std::memset(payload, 0, sizeof payload);
    std::memcpy(payload, &v, sizeof v);
  }
};

// Selects messages for MessageQueue::PurgeMatching.
class UiMessageMatcher {
 public:
  virtual ~UiMessageMatcher() = default;
  virtual bool Matches(const UiMessage& message) const = 0;
};

// A timer of an object: message 30 (data = id) when its count runs out.
struct UiTimer {
  UiTimer* next = nullptr;
  UiObject* owner = nullptr;
  int32_t count = 0;
  int32_t reload = 0;
  uint16_t id = 0;
};

// The queue of posted messages (a FIFO of pooled records) and the timers.
// Records come from blocks of 40; the free list is a FIFO too; the blocks
// shrink back to the oldest one whenever Pop finds nothing pending.
class MessageQueue {
 public:
  static constexpr int kBlockRecords = 40;

  MessageQueue();
  virtual ~MessageQueue();
  MessageQueue(const MessageQueue&) = delete;
  MessageQueue& operator=(const MessageQueue&) = delete;

  // Adds a block of n cleared records to the free list (nothing without memory).
  void AddBlock(int n);
  // Copies the message to the end of the FIFO; null when no record can be had.
  UiMessage* Push(const UiMessage& message);
  // The first pending message into out (next cleared); false when none.
  bool TryPop(UiMessage* out);
  // As TryPop, but while nothing is pending: shrinks the storage, answers
  // message 56 when the quit flag is set or no idle pump is installed, else
  // runs the idle pump and ends the busy state, and looks again.
  void Pop(UiMessage* out);
  UiMessage* LastMessage();
  void PurgeTarget(const UiObject* object);
  bool PurgeMatching(const UiMessageMatcher& matcher);
  void PurgeType(uint16_t type);
  // Drops pending messages of the same type and target, then pushes.
  void PushUnique(const UiMessage& message);
  // Updates the payload of a pending message of the same type, target and
  // data in place, else pushes.
  UiMessage* PushOrUpdate(const UiMessage& message);
  // Frees every block but the oldest (only when nothing is pending).
  void Reset();
  // Sets or replaces the owner's timer id; null without memory.
  UiTimer* SetTimer(UiObject* owner, uint16_t id, int32_t count, int32_t reload);
  // Removes the owner's timer id (the first found); id 0 removes them all.
  void KillTimer(const UiObject* owner, uint16_t id);
  // Dispatches what is pending through the object manager (Algorithms of
  // the class comment); returns the last handler's result.
  int16_t ProcessPending();
  // One tick of every timer: a timer whose count reaches 0 posts message 30
  // to its owner (data its id) and is reloaded; a reload of 0 ends it.
  void Tick();

  void SetQuitFlag(bool on) { quit_ = on; }
  bool QuitFlag() const { return quit_; }
  int BlockCount() const;
  int PendingCount() const;
  const UiTimer* FindTimer(const UiObject* owner, uint16_t id) const;

 private:
  struct Block;
  UiMessage* TakeRecord();
  void FreeRecord(UiMessage* record);
  void Unlink(UiMessage* previous, UiMessage* record);

  Block* blocks_ = nullptr;  // newest first
  UiMessage* first_ = nullptr;
  UiMessage* last_ = nullptr;
  UiMessage* freeFirst_ = nullptr;
  UiMessage* freeLast_ = nullptr;
  UiTimer* timers_ = nullptr;
  bool quit_ = false;
};

// The one queue of the window system (null before the system starts).
MessageQueue* UiGetMessageQueue();
// PushUnique of message 14 (redraw) for object.
void UiPostRedraw(UiObject* object);
// Splits a signal's type 128..32767 into id and signal number; false for others.
bool UiSignalSplit(uint16_t type, uint16_t* id, uint16_t* signal);
// While the window system runs: sets the quit request and posts message 44.
void UiPostQuitRequest();
// 33, 34 or 35 for the click signals 16552, 16568, 16584 of the cut, copy and
// paste buttons (ids 1026-1028); 0 for any other type.
uint16_t UiMapInputKey(uint16_t type);

// The host's pumps: the idle pump runs each time Pop finds nothing pending;
// the pending pump lets the host dispatch what it has waiting (the
// interpreter's waits call it). Null uninstalls.
using UiPumpHook = void (*)();
void UiSetIdlePumpHook(UiPumpHook hook);
void UiSetPendingPumpHook(UiPumpHook hook);
// Runs the pending-messages pump when one is installed.
void UiPumpPendingMessages();
