// Copying entries between places, acceptance of drops and pastes, deletion by kind.
#include "app/model/transfers.h"

#include "app/model/conflicts.h"
#include "app/model/exchange_item.h"
#include "app/model/item_names.h"
#include "link/link_operation.h"

namespace {

// Sets bit k for each kind k in the list, so Kinds({6, 7}) is 0xC0. A kind must lie from 0 to 31,
// the width of the mask.
constexpr uint32_t Kinds(std::initializer_list<int> kinds) {
  uint32_t mask = 0;
  for (int k : kinds) mask |= 1u << k;
  return mask;
}

// The range test has to come before the shift, because shifting a 32-bit value by a negative count
// or by 32 or more is undefined. A kind outside the range belongs to no mask.
bool HasKind(uint32_t mask, int kind) { return kind >= 0 && kind < 32 && (mask >> kind) & 1; }

// An entry (6) pasted onto a handheld or one of its areas goes into the folder of its own
// folder's name there, as their pastes do: they take it (an area only of its own kind).
const AcceptanceRule kAcceptance[] = {
    {Receiver::HandheldFolder, 0, Kinds({6, 7}), true},
    {Receiver::AddinApplicationList, Kinds({12, 13}), 0, true},
    {Receiver::AddinLanguageList, Kinds({14, 15}), 0, true},
    {Receiver::HandheldArea, Kinds({2, 3}), Kinds({4, 5, 6, 7, 9}), false},
    {Receiver::ConnectedHandheld, Kinds({2, 3, 4, 5, 6, 7, 9, 12, 13, 14, 15}), 0, false},
    {Receiver::VirtualHandheld, Kinds({2, 3, 4, 5, 6, 7, 9}), 0, true},
    {Receiver::Image, Kinds({2, 3}), Kinds({4, 5}), true},
    {Receiver::ComputerFolder, Kinds({2, 3, 4, 6, 7, 13, 15, 16}), 0, false},
    {Receiver::AssistantFolder, Kinds({0, 1, 2, 3, 4, 6, 7, 8, 10, 11, 12, 13, 14, 15}), 0, false},
    {Receiver::Other, 0, 0, false},
};

}  // namespace

bool ExchangeCopyEntry(LinkOperationDialog* dialog, ExchangeItem& entry, const ItemHandle& destination) {
  if (!destination) return false;
  ItemHandle keep(&entry);
  // Succeed() is called below only once the entry has been written. The early returns leave the
  // scope without that call, although ExchangeConflictStep is handed the scope as well.
  OperationScope scope(dialog);
  if (dialog) {
    ItemHandle place = destination->GetPlace();
    dialog->SetTitle("Copying To \"" + (place ? place->GetDisplayName() : std::string()) + "\"");
    dialog->SetText("Copying \"" + entry.GetDisplayName() + "\" to \"" + destination->GetDisplayName() + "\"", true);
  }
  ByteVector description;
  // The description is fetched first and the data only after the offer and the conflict step, so a
  // refused or skipped entry costs no ReadEntry.
  if (!entry.DescribeEntry(dialog, &description, true)) return false;
  uint8_t status = 0;
  if (!destination->OfferEntry(dialog, description, entry.GetName(), &status, true)) {
    // A refusal with status 0 returns false without any error text from here.
    if (status != 0) ExchangeMemoryErrorText(dialog, status);
    return false;
  }
  const ConflictStep step = ExchangeConflictStep(*destination, dialog, entry, status, scope);
  // A skip answers true so that a caller copying several entries can go on to the next. Any other
  // step except kWrite answers false.
  if (step != ConflictStep::kWrite) return step == ConflictStep::kSkipped;
  ByteVector data;
  if (!entry.ReadEntry(dialog, &data)) return false;
  if (!destination->WriteEntry(dialog, description, data, entry.GetName())) return false;
  ItemHandle child = destination->FindChild(entry.GetName());
  // A destination that has not listed its children lists the new entry when it is opened.
  if (!child && !destination->NeedsPopulate()) child = destination->CreateChild(entry.GetName());
  if (child) {
    // When the source has no record, the child gets a default one; the name is set in both cases.
    EntryRecord record;
    if (const EntryRecord* last = entry.GetEntryRecord()) record = *last;
    record.name = entry.GetName();
    // Clears the low eight bits and keeps the higher ones, so 0x1234 becomes 0x1200.
    record.attributes &= ~0xFF;  // the copy carries no attribute such as "Locked"
    child->UpdateFromEntry(record);
    // A row made for the child when it was added showed no record yet.
    child->Notify(ItemEvent::kChanged);
  }
  scope.Succeed();
  return true;
}

bool ExchangeCopyAddInFile(LinkOperationDialog* dialog, ExchangeItem& file, const ItemHandle& destination) {
  // The name is tested before ExchangeCopyEntry opens its operation scope, so a refused name
  // reaches neither the offer nor the write.
  if (!ExchangeCheckAddInFileName(file.GetName())) return false;
  return ExchangeCopyEntry(dialog, file, destination);
}

ItemHandle ExchangeCreateFolderItem(LinkOperationDialog* dialog, ExchangeItem& parent, const std::string& storedName) {
  DataStore* store = parent.GetStore();
  if (!store || !store->CreateFolder({dialog, &parent}, storedName)) return {};
  // The existing child is looked up first, so a folder that is already listed does not get a
  // second item.
  ItemHandle folder = parent.FindChild(storedName);
  return folder ? folder : parent.CreateChild(storedName);
}

bool ExchangePasteOntoArea(LinkOperationDialog* dialog, ExchangeItem& area, const ItemHandle& source) {
  if (!source) return false;
  if (source->GetKind() != static_cast<int>(ExchangeItemKind::HandheldEntry)) {
    return source->CopyTo(dialog, ItemHandle(&area));
  }
  // The folder name comes from the source's parent, so an entry without a parent cannot be pasted.
  // An entry from a folder named "main" lands in the area's own "main".
  ExchangeItem* sourceFolder = source->Parent();
  if (!sourceFolder) return false;
  ItemHandle folder = ExchangeCreateFolderItem(dialog, area, sourceFolder->GetName());
  return folder && source->CopyTo(dialog, folder);
}

ItemHandle ExchangeMatchingArea(ExchangeItem& storageArea, ExchangeItem& mainMemoryArea, ExchangeItem& source) {
  const uint32_t tag = source.GetStoreTag();
  // The order matters when both areas carry the source's tag: the storage area wins.
  if (storageArea.GetStoreTag() == tag) return ItemHandle(&storageArea);
  if (mainMemoryArea.GetStoreTag() == tag) return ItemHandle(&mainMemoryArea);
  return {};
}

bool ExchangeCopyChildren(LinkOperationDialog* dialog, ExchangeItem& from, const ItemHandle& destination) {
  if (!destination) return false;
  const std::vector<ItemHandle> children = from.Children();  // pastes may change the list
  for (const ItemHandle& child : children) {
    if (child == from.Placeholder()) continue;  // no entry of its own
    // Children pasted before a failure stay in the destination; nothing here takes them back.
    if (!destination->PasteCopy(dialog, child)) return false;
  }
  return true;
}

const AcceptanceRule& ExchangeAcceptanceRule(Receiver receiver) {
  for (const AcceptanceRule& rule : kAcceptance) {
    if (rule.receiver == receiver) return rule;
  }
  // A receiver without a row falls back to the last one, Receiver::Other, which takes no kind.
  // That row must therefore stay at the end of the table.
  return kAcceptance[std::size(kAcceptance) - 1];
}

bool ExchangeCanAccept(Receiver receiver, ExchangeItem& target, ExchangeItem& source) {
  const AcceptanceRule& rule = ExchangeAcceptanceRule(receiver);
  // The checks from here through the switch can only refuse. Acceptance comes from the two masks
  // at the end, so a new special case belongs above them.
  if (rule.needsWritable && target.IsReadOnly()) return false;
  const int kind = source.GetKind();
  switch (receiver) {
    case Receiver::ConnectedHandheld:
      if (!target.IsConnected()) return false;
      if (kind >= 12 && kind <= 15) {
        if (!target.IsSystemVersion3OrLater()) return false;
        // Its own installed add-ins: their list's parent is this handheld.
        const bool installed = kind == 12 || kind == 14;
        // Only kinds 12 and 14 are compared with the target. Kinds 13 and 15 pass on to the table
        // wherever they come from.
        if (installed && source.Parent() && source.Parent()->Parent() == &target) return false;
      }
      break;
    case Receiver::AssistantFolder: {
      // A variable or file of a connected handheld is exported into the folder; nothing else
      // of a connected handheld goes there.
      ItemHandle place = source.GetPlace();
      // A source without a place is not refused here; the table decides.
      if (place && place->GetKind() == static_cast<int>(ExchangeItemKind::ConnectedTallybox) &&
          kind != static_cast<int>(ExchangeItemKind::HandheldEntry))
        return false;
      break;
    }
    default:
      break;
  }
  if (HasKind(rule.anyTagKinds, kind)) return true;
  // Kind 6 offered to a HandheldArea is not in that row's first mask, so it is taken only when
  // both store tags are equal.
  return HasKind(rule.sameTagKinds, kind) && source.GetStoreTag() == target.GetStoreTag();
}

// Tells whether a move is possible, apart from whether the source is accepted at all, which
// ExchangeCanAccept answers. Receivers not named in the switch allow moves of every kind.
bool ExchangeAcceptsMove(Receiver receiver, ExchangeItem& source) {
  switch (receiver) {
    case Receiver::HandheldArea: {
      const int kind = source.GetKind();
      return kind == static_cast<int>(ExchangeItemKind::HandheldFolder) ||
             kind == static_cast<int>(ExchangeItemKind::ExportedData);
    }
    case Receiver::AssistantFolder:
      return false;
    default:
      return true;
  }
}

bool ExchangeDeleteFolder(ExchangeItem& item) {
  DataStore* store = item.GetStore();
  // A folder is deleted through its own store, an entry below through its parent's store. Both
  // pass a null dialog, and a missing store gives false.
  return store && store->DeleteFolder({nullptr, &item});
}

bool ExchangeDeleteEntry(ExchangeItem& item) {
  DataStore* store = item.GetParentStore();
  return store && store->DeleteEntry({nullptr, &item});
}
