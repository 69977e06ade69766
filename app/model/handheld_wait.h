// The queue of connected handhelds that a waiting dialog serves one after another: those
// connected when it opens, then each one that connects while it stays open (Auto-backup, the
// Handheld Assistant).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "app/model/item_handle.h"

class ItemListener;
class TLExchangeDocument;

class HandheldWaitQueue {
 public:
  using Serve = std::function<void(const ItemHandle& handheld)>;
  // Listens at the Tallyboxes root for handhelds that connect (served at once, or after the
  // one being served) and disconnect (taken out of the queue).
  HandheldWaitQueue(TLExchangeDocument& document, Serve serve);
  ~HandheldWaitQueue();
  HandheldWaitQueue(const HandheldWaitQueue&) = delete;
  HandheldWaitQueue& operator=(const HandheldWaitQueue&) = delete;

  // Queues the handhelds connected now, in the order the Tallyboxes root lists them.
  void QueueConnectedHandhelds();
  // Queues item when it is a connected handheld that is connected.
  void QueueIfConnected(const ItemHandle& item);
  void OnHandheldConnected(const ItemHandle& item);
  void OnHandheldDisconnected(const ItemHandle& item);
  // Serves the queue until it is empty; a call while it is being served returns at once (the
  // running loop takes what was added).
  void ServeQueue();
  // Stops serving: handhelds that connect later are not queued (the dialog was closed).
  void Close();

  bool Busy() const { return busy_; }
  const std::vector<ItemHandle>& Queue() const { return queue_; }

 private:
  TLExchangeDocument& document_;
  Serve serve_;
  std::vector<ItemHandle> queue_;
  bool busy_ = false;
  bool closed_ = false;
  std::vector<std::unique_ptr<ItemListener>> listeners_;
};

// The work of Auto-backup for one handheld: a backup (the handheld stays connected).
class BackupCommands;
HandheldWaitQueue::Serve AutoBackupServe(BackupCommands& backups);
// The work of the Handheld Assistant for one handheld: erased first when eraseChoice is 1,
// add-ins put first when asked, the Assistant folder copied onto it without a question, then
// disconnected. An Assistant folder whose contents do not read whole (said why) leaves the
// handheld as it was: nothing is erased that would not be copied to.
HandheldWaitQueue::Serve AssistantServe(TLExchangeDocument& document, const ItemHandle& assistantFolder,
                                       int eraseChoice, bool addInsFirst);
