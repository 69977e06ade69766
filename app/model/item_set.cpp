// Item sets and their transfer into a target.
#include "app/model/item_set.h"

#include <algorithm>

#include "app/model/conflicts.h"
#include "app/model/exchange_item.h"
#include "app/model/transfers.h"
#include "link/link_hooks.h"
#include "link/link_operation.h"

// Holds items with a transfer mode, and pastes them into a target or deletes them. In Move mode,
// Remove and the destructor notify items that their cut mark is gone. TransferTo does not ask
// whether the target takes the items; ExchangeCanDropOrPaste answers that beforehand, and
// ExchangePasteRefusal words the reason. A move to another source is a copy followed by
// DeleteTransferredItem. The set must hold no null handles, since the destructor and TransferTo
// dereference them unchecked.
ItemSet::~ItemSet() {
  if (mode_ == TransferMode::Move) {
    for (const ItemHandle& item : items_) item->Notify(ItemEvent::kCutMarkRemoved);
  }
}

void ItemSet::Remove(const ItemHandle& item) {
  // std::erase drops every equal handle and returns how many there were, so an item that was not
  // in the set gets no notice.
  const auto removed = std::erase(items_, item);
  if (removed && item && mode_ == TransferMode::Move) item->Notify(ItemEvent::kCutMarkRemoved);
}

void ItemSet::RemoveBelow(const ItemHandle& item) {
  if (!item) return;
  std::erase_if(items_, [&](const ItemHandle& held) { return item->IsAncestorOf(held); });
}

bool ItemSet::Contains(const ItemHandle& item) const {
  return std::find(items_.begin(), items_.end(), item) != items_.end();
}

bool ItemSet::AnyBelow(const ItemHandle& item) const {
  return item && std::any_of(items_.begin(), items_.end(), [&](const ItemHandle& held) { return item->IsAncestorOf(held); });
}

// With a target given, an empty set answers true, which is why ExchangeCanDropOrPaste tests for
// emptiness separately.
bool ItemSet::AllAcceptedBy(const ItemHandle& target) const {
  return target && std::all_of(items_.begin(), items_.end(), [&](const ItemHandle& i) { return target->CanAccept(i); });
}

bool ItemSet::AllHoldableBy(const ItemHandle& target) const {
  return target && std::all_of(items_.begin(), items_.end(), [&](const ItemHandle& i) { return target->CanHold(i); });
}

bool ItemSet::CanMoveAll() const {
  return std::all_of(items_.begin(), items_.end(), [](const ItemHandle& i) { return i->CanMove(); });
}

bool ItemSet::CanMoveInto(const ItemHandle& target) const {
  return target && std::all_of(items_.begin(), items_.end(), [&](const ItemHandle& i) { return target->AcceptsMove(i); });
}

DataSource* ItemSet::SourcePlace() const {
  if (items_.empty() || !items_.front()->Parent()) return nullptr;
  return items_.front()->Parent()->GetSource();
}

bool ItemSet::TransferTo(LinkOperationDialog* dialog, const ItemHandle& target) {
  if (!target) return false;
  ConflictScope conflicts(false);
  OperationScope scope(dialog);
  // Pastes may change the set (a moved item leaves its parent): work on a copy.
  const std::vector<ItemHandle> items = items_;
  for (const ItemHandle& item : items) {
    ItemHandle place = item->GetPlace();
    if ((place ? place.get() : item.get())->IsSystemVersion3OrLater()) {
      target->BeginHold();
    } else {
      target->EndHold();
    }
    bool pasted = true;
    switch (mode_) {
      case TransferMode::Move: {
        DataSource* from = item->Parent() ? item->Parent()->GetSource() : nullptr;
        // PasteMove is used only within one source. An item whose parent has no source is copied,
        // even when the target has none either.
        if (from && from == target->GetSource()) {
          pasted = target->PasteMove(dialog, item);
        } else {
          const uint64_t skippedBefore = ExchangeSkippedEntries();
          pasted = target->PasteCopy(dialog, item);
          // What was skipped at the user's answer was never copied: the source keeps it.
          if (pasted && ExchangeSkippedEntries() == skippedBefore && target->AcceptsMove(item)) {
            DeleteTransferredItem(item);
          }
        }
        break;
      }
      case TransferMode::Copy:
      case TransferMode::Link:
        pasted = target->PasteCopy(dialog, item);
        break;
      // pasted stays true, so this mode transfers nothing and still reports success.
      case TransferMode::None:
        break;
    }
    // The first failure ends the transfer without Succeed. Nothing here takes back the items that
    // were already pasted or deleted.
    if (!pasted) return false;
  }
  scope.Succeed();
  return true;
}

void ItemSet::DeleteAll() {
  const std::vector<ItemHandle> items = items_;
  for (const ItemHandle& item : items) DeleteTransferredItem(item);
}

void DeleteTransferredItem(const ItemHandle& item) {
  // The parent's list is touched only after Delete has succeeded, so an item that could not be
  // deleted stays in the tree. The caller is not told which happened.
  if (!item || !item->CanDelete() || !item->Delete()) return;
  ItemHandle parent = item->GetParent();
  if (!parent) return;
  ExchangeItem::RemoveFromParent(item);
  parent->SaveChanges();
}

bool PumpPendingMessages() { return LinkPump(); }

bool ExchangeCanDropOrPaste(const ItemSet& package, const ItemHandle& target) {
  return !package.IsEmpty() && package.AllAcceptedBy(target) && package.AllHoldableBy(target);
}

std::string ExchangePasteRefusal(const ItemSet& package, const ItemHandle& target) {
  // An empty answer does not prove that a paste is possible: a null target or an empty set gives
  // one too.
  if (!target || package.IsEmpty() || ExchangeCanDropOrPaste(package, target)) return {};
  const std::string into = "Cannot paste into \"" + target->GetDisplayName() + "\": ";
  if (target->IsReadOnly()) return into + "it is read-only";
  if (!target->IsConnected()) return into + "it is not connected";
  for (const ItemHandle& item : package.Items()) {
    if (!target->CanHold(item)) return into + "\"" + item->GetDisplayName() + "\" is this place or holds it";
  }
  for (const ItemHandle& item : package.Items()) {
    if (!target->CanAccept(item)) {
      const std::string kind = item->GetColumnText(1);
      return into + "it does not take \"" + item->GetDisplayName() + "\"" + (kind.empty() ? "" : " (" + kind + ")");
    }
  }
  // The refusal came from CanAccept or CanHold, so the loops normally name an item. This covers an
  // answer that changed when asked again.
  return into + "it does not take these items";
}
