// The waiting dialogs' queue of connected handhelds.
#include "app/model/handheld_wait.h"

#include <algorithm>
#include <utility>

#include "app/model/backups.h"
#include "app/model/exchange_document.h"
#include "app/model/exchange_item.h"

namespace {

// Keeps a queue of connected handhelds and hands them one at a time to a supplied serve function.
// Two listeners at the Tallyboxes root feed it: a connect event queues the handheld and starts the
// serving loop, a disconnect event takes it out again. The handlers and the loop share the queue
// and its two flags, and the handlers can run while a handheld is being served.
// QueueConnectedHandhelds only fills the queue, so ServeQueue has to be called after it.
class QueueListener : public ItemListener {
 public:
  QueueListener(ExchangeItem* root, int code, std::function<void(const ItemHandle&)> act)
      : ItemListener(root, code), act_(std::move(act)) {}
  void OnEvent(int, const ItemHandle& item) override { act_(item); }

 private:
  std::function<void(const ItemHandle&)> act_;
};

}  // namespace

HandheldWaitQueue::HandheldWaitQueue(TLExchangeDocument& document, Serve serve)
    : document_(document), serve_(std::move(serve)) {
  if (ExchangeItem* root = document_.TallyboxesRoot().get()) {
    listeners_.push_back(std::make_unique<QueueListener>(root, ItemEvent::kConnected,
                                                         [this](const ItemHandle& item) { OnHandheldConnected(item); }));
    listeners_.push_back(std::make_unique<QueueListener>(
        root, ItemEvent::kDisconnected, [this](const ItemHandle& item) { OnHandheldDisconnected(item); }));
  }
}

HandheldWaitQueue::~HandheldWaitQueue() = default;

void HandheldWaitQueue::QueueConnectedHandhelds() {
  ExchangeItem* root = document_.TallyboxesRoot().get();
  if (!root) return;
  if (root->NeedsPopulate()) root->Populate();
  const std::vector<ItemHandle> children = root->Children();
  for (const ItemHandle& child : children) QueueIfConnected(child);
}

void HandheldWaitQueue::QueueIfConnected(const ItemHandle& item) {
  if (closed_ || !item) return;
  if (item->GetKind() == static_cast<int>(ExchangeItemKind::ConnectedTallybox) && item->IsConnected()) {
    queue_.push_back(item);
  }
}

void HandheldWaitQueue::OnHandheldConnected(const ItemHandle& item) {
  QueueIfConnected(item);
  ServeQueue();
}

void HandheldWaitQueue::OnHandheldDisconnected(const ItemHandle& item) {
  queue_.erase(std::remove(queue_.begin(), queue_.end(), item), queue_.end());
}

void HandheldWaitQueue::ServeQueue() {
  // A handheld that connects while serve_ runs leads back here through OnHandheldConnected. The
  // nested call returns, so one handheld is finished before the next begins.
  if (busy_) return;
  busy_ = true;
  // The work pumps messages: handhelds connect and disconnect meanwhile, so the queue is read
  // again after each one.
  while (!queue_.empty() && !closed_) {
    const ItemHandle handheld = queue_.front();
    // Taken out before serve_ runs: a disconnect or Close during the work changes queue_, while
    // the local copy stays valid.
    queue_.erase(queue_.begin());
    serve_(handheld);
  }
  busy_ = false;
}

void HandheldWaitQueue::Close() {
  // Ends the loop once the current serve_ returns; the handheld being served is not interrupted.
  // Nothing sets the flag back.
  closed_ = true;
  queue_.clear();
}

HandheldWaitQueue::Serve AutoBackupServe(BackupCommands& backups) {
  return [&backups](const ItemHandle& handheld) { backups.BackupItem(handheld); };
}

HandheldWaitQueue::Serve AssistantServe(TLExchangeDocument& document, const ItemHandle& assistantFolder,
                                       int eraseChoice, bool addInsFirst) {
  return [&document, assistantFolder, eraseChoice, addInsFirst](const ItemHandle& handheld) {
    // What cannot be read whole would not be delivered: the handheld keeps its data rather
    // than being erased for nothing, and the user hears why.
    if (!assistantFolder || !assistantFolder->CheckReadable()) {
      handheld->Disconnect();
      return;
    }
    // Erasing has to come first, or it would take away what the copy below puts on the handheld.
    if (eraseChoice == 1) handheld->EraseAllData();
    if (addInsFirst) handheld->PutAddInsFirst();
    document.CopyItemTo(assistantFolder, handheld, true);
    handheld->Disconnect();
  };
}
