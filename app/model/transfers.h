// Copying entries between places, the acceptance of drops and pastes, and deletion by kind.
#pragma once

#include <cstdint>
#include <string>

#include "app/model/item_handle.h"

class ExchangeItem;
class LinkOperationDialog;

// The copy of one entry (a variable, a storage file, an add-in, an entry of a file store) into
// destination: describe, offer, ask about a conflict, read, write, then show the copy in the
// destination when it has listed its children. True when copied or skipped at the user's
// answer, false when it failed or was cancelled.
bool ExchangeCopyEntry(LinkOperationDialog* dialog, ExchangeItem& entry, const ItemHandle& destination);
// The copy of an add-in application file: its name may hold one "." only.
bool ExchangeCopyAddInFile(LinkOperationDialog* dialog, ExchangeItem& file, const ItemHandle& destination);

// Asks parent's store to create the folder, then answers its child of that name (made when
// missing); none when the store refuses.
ItemHandle ExchangeCreateFolderItem(LinkOperationDialog* dialog, ExchangeItem& parent, const std::string& storedName);

// The paste onto a handheld area: an entry goes into the folder named as its source folder
// (found or made); any other source is copied onto the area itself.
bool ExchangePasteOntoArea(LinkOperationDialog* dialog, ExchangeItem& area, const ItemHandle& source);

// The matching area of a whole handheld place for a source: the storage area when its tag is
// the source's, else the main-memory area when its tag is, else none.
ItemHandle ExchangeMatchingArea(ExchangeItem& storageArea, ExchangeItem& mainMemoryArea, ExchangeItem& source);

// Hands each child of from in turn to destination's PasteCopy, stopping at the first failure.
bool ExchangeCopyChildren(LinkOperationDialog* dialog, ExchangeItem& from, const ItemHandle& destination);

// Which receivers take which sources, by kind.
enum class Receiver {
  HandheldFolder,         // also the base rule of the add-in lists
  AddinApplicationList,
  AddinLanguageList,
  HandheldArea,
  ConnectedHandheld,
  VirtualHandheld,
  Image,
  ComputerFolder,
  AssistantFolder,
  Other,
};

// One row of the acceptance table: the source kinds taken whatever their store, those taken
// only from a store of the receiver's tag, and whether the receiver must be writable.
struct AcceptanceRule {
  Receiver receiver;
  uint32_t anyTagKinds;   // bit k: kind k
  uint32_t sameTagKinds;
  bool needsWritable;
};
const AcceptanceRule& ExchangeAcceptanceRule(Receiver receiver);

// CanAccept of a receiver of that class.
bool ExchangeCanAccept(Receiver receiver, ExchangeItem& target, ExchangeItem& source);
// AcceptsMove of a receiver of that class.
bool ExchangeAcceptsMove(Receiver receiver, ExchangeItem& source);

// Delete of a folder kind (the store's DeleteFolder) and of an entry kind (the parent
// store's DeleteEntry).
bool ExchangeDeleteFolder(ExchangeItem& item);
bool ExchangeDeleteEntry(ExchangeItem& item);
