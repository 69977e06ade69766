// The exchange document: roots, selection, pending set, transfers and listeners.
#include "app/model/exchange_document.h"

#include "app/model/conflicts.h"
#include "app/model/exchange_prompts.h"
#include "app/model/item_actions.h"
#include "app/model/item_kinds.h"
#include "app/model/item_set.h"
#include "app/model/settings.h"
#include "link/link_operation.h"

// A subscription of the document to one code at a root.
class TLExchangeDocument::Listener : public ItemListener {
 public:
  Listener(ExchangeItem* root, int code, std::function<void(const ItemHandle&)> handler)
      : ItemListener(root, code), handler_(std::move(handler)) {}
  // The code is ignored because each listener is subscribed to a single one.
  void OnEvent(int, const ItemHandle& item) override { handler_(item); }

 private:
  std::function<void(const ItemHandle&)> handler_;
};

// Loads no glyph packs and leaves the root handles empty, which is why the methods below test a
// root before using it.
TLExchangeDocument::TLExchangeDocument() = default;

TLExchangeDocument::TLExchangeDocument(const std::string& home) : home_(home) {
  // Without its glyph packs the document is built all the same: names draw as they can.
  regular_.Load("TBBasicFont.dll");
  bold_.Load("TBBoldFont.dll");
  tallyboxes_ = new TallyboxesRootItem(this, &regular_, home_);
  computer_ = new ComputerRootItem(this, &regular_, "Computer", home_);
  pathRoot_ = new PathRootItem(this);
  // The two prompt listeners have members of their own, apart from listeners_, so that
  // SuspendHandheldPrompts can take them off and leave the other subscriptions in place.
  namingListener_ = std::make_unique<Listener>(tallyboxes_.get(), ItemEvent::kNameReadFailed,
                                               [](const ItemHandle& item) { ExchangeRenameItem(item); });
  versionListener_ = std::make_unique<Listener>(tallyboxes_.get(), ItemEvent::kCheckVersion,
                                                [](const ItemHandle& item) { ExchangeVersionWarning(*item); });
  // The inner lambda copies this and the method pointer, because it is called long after the
  // constructor's locals are gone.
  auto subscribe = [this](const ItemHandle& root, int code, void (TLExchangeDocument::*handler)(const ItemHandle&)) {
    listeners_.push_back(
        std::make_unique<Listener>(root.get(), code, [this, handler](const ItemHandle& item) { (this->*handler)(item); }));
  };
  // Removals and discards are watched at both roots, since the pending set may hold items of
  // either tree.
  subscribe(tallyboxes_, ItemEvent::kRemoved, &TLExchangeDocument::OnItemRemoved);
  subscribe(computer_, ItemEvent::kRemoved, &TLExchangeDocument::OnItemRemoved);
  subscribe(tallyboxes_, ItemEvent::kDiscarded, &TLExchangeDocument::OnSubtreeDiscarded);
  subscribe(computer_, ItemEvent::kDiscarded, &TLExchangeDocument::OnSubtreeDiscarded);
  subscribe(computer_, ItemEvent::kChanged, &TLExchangeDocument::OnComputerItemChanged);
}

TLExchangeDocument::~TLExchangeDocument() {
  // The pending set goes first, while the roots of the items it refers to still stand.
  pending_.reset();
  // The items give their texts back to the glyph libraries, which must outlive them.
  activeImage_.Reset();
  pathRoot_.Reset();
  computer_.Reset();
  versionListener_.reset();
  namingListener_.reset();
  listeners_.clear();
  tallyboxes_.Reset();
}

ItemHandle TLExchangeDocument::ActiveImageItem() {
  // The leading :: names the item class, which this method's own name would otherwise hide.
  if (!activeImage_) activeImage_ = new ::ActiveImageItem(this, &bold_);
  return activeImage_;
}

ItemHandle TLExchangeDocument::AssistantFolder() {
  if (!tallyboxes_) return {};
  // The folder is looked for among the root's children, so these have to be read first.
  tallyboxes_->Populate();
  return tallyboxes_->FindChildOfKind(ExchangeItemKind::AssistantFolder);
}

ItemHandle TLExchangeDocument::AddConnectedHandheld(std::shared_ptr<HandheldDataSource> source,
                                                    const std::string& name) {
  if (!tallyboxes_) return {};
  // Takes source and name by reference and moves the source into the item. It can therefore make
  // one item only, and only during this call.
  auto make = [&source, &name](TLExchangeDocument* d, ExchangeItem* p, const std::string&, HhFontLibrary* g) {
    ItemHandle item(new ConnectedTallyboxItem(d, p, name, g, std::move(source)));
    item->SetDisplayName(name);
    return item;
  };
  // Fits the lambda to the ChildFactory interface that AddChild takes. It keeps a reference to it,
  // so both must stay in this scope.
  struct Factory : ChildFactory {
    decltype(make)& m;
    explicit Factory(decltype(make)& f) : m(f) {}
    ItemHandle Create(TLExchangeDocument* d, ExchangeItem* p, const std::string& n, HhFontLibrary* g) const override {
      return m(d, p, n, g);
    }
  } factory(make);
  return tallyboxes_->AddChild(name, &regular_, factory, true, true, false);
}

// ---- the selection

void TLExchangeDocument::ClearActiveSource(SelectionSource* source) {
  // If view B has become active before view A goes, A's call finds B here and leaves it alone.
  if (active_ == source) active_ = nullptr;
}

void TLExchangeDocument::ClearContextSource(SelectionSource* source) {
  if (context_ == source) context_ = nullptr;
}

ItemHandle TLExchangeDocument::FocusedItem() {
  SelectionSource* source = CurrentSource();
  return source ? source->Item() : ItemHandle();
}

// An entry inside a connected handheld gives that handheld; an item whose place is of another
// kind, or that has no place, gives itself.
ItemHandle TLExchangeDocument::TargetPlace() {
  ItemHandle item = FocusedItem();
  if (!item) return {};
  ItemHandle place = item->GetPlace();
  if (place && place->GetKind() == static_cast<int>(ExchangeItemKind::ConnectedTallybox)) return place;
  return item;
}

// ---- transfers

ItemSet* TLExchangeDocument::NewTransferSet() {
  // The former set is destroyed here, so a pointer got earlier from PendingSet or NewTransferSet
  // must not be used afterwards.
  pending_ = std::make_unique<ItemSet>();
  return pending_.get();
}

void TLExchangeDocument::DeletePendingSet() { pending_.reset(); }

namespace {

// The handhelds connected under root now.
std::vector<ItemHandle> ConnectedHandhelds(const ItemHandle& root) {
  std::vector<ItemHandle> out;
  if (!root) return out;
  // Looks at the children present now and does not populate the root.
  for (const ItemHandle& child : root->Children()) {
    if (child && child->GetKind() == static_cast<int>(ExchangeItemKind::ConnectedTallybox) && child->IsConnected())
      out.push_back(child);
  }
  return out;
}

// A link that went in the middle of an operation only makes the operation fail: without
// this the user would see the copy end and nothing arrive. Said once per operation; what was
// being copied when it went was not written, on either side (the stores write an entry only
// whole).
void TellLostConnections(const std::vector<ItemHandle>& before) {
  std::string names;
  int lost = 0;
  for (const ItemHandle& handheld : before) {
    // Only handhelds connected at the start are in the list, so one that was already off is not
    // reported as lost.
    if (handheld->IsConnected()) continue;
    // The comma goes before each name but the first: A and B give "A", "B" with lost at 2, which
    // selects the plural wording below.
    names += (lost++ ? ", \"" : "\"") + handheld->GetDisplayName() + "\"";
  }
  if (lost == 0) return;
  ExchangeShowError("Error",
                    std::string(lost == 1 ? "The connection to " : "The connections to ") + names +
                        (lost == 1 ? " was" : " were") +
                        " lost. What was being copied when it went was not written.",
                    false);
}

}  // namespace

bool TLExchangeDocument::RunTransfer(ItemSet& set, const ItemHandle& destination) {
  if (!destination) return false;
  // A handle of its own, so the item lives to the end of the call even if the transfer takes it
  // out of its tree.
  ItemHandle keep = destination;
  // Cleared before each run, so that a cancel left from an earlier operation does not count for
  // this one.
  OperationCancelRequested = 0;
  // Has to be taken before the operation: afterwards a lost handheld could not be told from one
  // that was never connected.
  const std::vector<ItemHandle> connected = ConnectedHandhelds(tallyboxes_);
  const int ended =
      ExchangeRunOperation([&](LinkOperationDialog* dialog) { destination->ReceivePackage(dialog, set); });
  // Comes before the outcome is tested, because a cancelled or failed transfer may already have
  // changed part of the destination.
  destination->SaveChanges();
  TellLostConnections(connected);
  if (ended != kOperationOk) return false;
  // Reached only after an OK, so listeners hear of no transfer that failed or was cancelled.
  destination->Notify(ItemEvent::kTransferEnded);
  return true;
}

bool TLExchangeDocument::CopyItemTo(const ItemHandle& source, const ItemHandle& destination, bool quiet) {
  if (!source || !destination) return false;
  // Must stay in scope until RunTransfer returns, since the conflict questions come up during the
  // transfer.
  ConflictScope answers(quiet);
  // A local set, so what the user has cut or copied stays pending.
  ItemSet set;
  set.SetMode(TransferMode::Copy);
  set.Add(source);
  return RunTransfer(set, destination);
}

// ---- finding items

void TLExchangeDocument::WalkTree(const ItemHandle& item, ItemPathFinder& finder) {
  if (item) finder.Run(*item);
}

ItemHandle TLExchangeDocument::FindItemForPath(const std::string& path) {
  if (path.empty()) return {};
  if (computer_) {
    // The tree is searched first, so a path already shown below "Computer" gives the item there
    // and not a second one from the path root.
    computer_->Populate();
    ItemPathFinder finder(path);
    WalkTree(computer_, finder);
    if (finder.Found()) return finder.Item();
  }
  return pathRoot_ ? pathRoot_->CreateChild(path) : ItemHandle();
}

void TLExchangeDocument::SetActiveImage(const ItemHandle& item) {
  // Handed straight to the Computer root, so the item need not lie below it.
  if (computer_) computer_->OnItemEvent(ItemEvent::kActivated, item);
}

// ---- the handheld prompts

void TLExchangeDocument::SuspendHandheldPrompts() {
  // One test covers both listeners: the constructor makes them together and only the destructor
  // resets them.
  if (!tallyboxes_ || !namingListener_) return;
  tallyboxes_->RemoveObserver(ItemEvent::kNameReadFailed, namingListener_.get());
  tallyboxes_->RemoveObserver(ItemEvent::kCheckVersion, versionListener_.get());
}

void TLExchangeDocument::ResumeHandheldPrompts() {
  if (!tallyboxes_ || !namingListener_) return;
  // Removed first, so that a resume without a suspend leaves one subscription each.
  SuspendHandheldPrompts();
  tallyboxes_->AddObserver(ItemEvent::kNameReadFailed, namingListener_.get());
  tallyboxes_->AddObserver(ItemEvent::kCheckVersion, versionListener_.get());
}

void TLExchangeDocument::RunAssistant() {
  // Calling an empty std::function would throw, so the runner is tested first.
  if (assistantRunner_) assistantRunner_();
}

// ---- listeners

void TLExchangeDocument::OnItemRemoved(const ItemHandle& item) {
  if (!pending_ || !pending_->Contains(item)) return;
  // Read before the removal, as DropEmptyPendingSet may destroy the set.
  const bool cut = pending_->Mode() == TransferMode::Move;
  pending_->Remove(item);  // a cut item loses its mark there
  // A copied item has no mark for Remove to take off, so its notice is sent from here.
  if (!cut) item->Notify(ItemEvent::kCutMarkRemoved);
  DropEmptyPendingSet();
}

void TLExchangeDocument::OnSubtreeDiscarded(const ItemHandle& item) {
  // One discarded folder can hold several pending items; all those below it leave the set
  // together, and the others stay pending.
  if (!pending_ || !pending_->AnyBelow(item)) return;
  pending_->RemoveBelow(item);
  DropEmptyPendingSet();
}

void TLExchangeDocument::OnComputerItemChanged(const ItemHandle& item) {
  // Other changed items, files for example, do not touch the stored home folder.
  if (!item || item->GetKind() != static_cast<int>(ExchangeItemKind::ComputerPathFolder)) return;
  ProfileString setting("Settings", "App", kSettingHomeFolder, false);
  // Host paths are case-sensitive: a path differing in case is another folder.
  if (setting.Value() != item->GetPath()) setting = item->GetPath();
}

void TLExchangeDocument::DropEmptyPendingSet() {
  // After the last item has left, PendingSet answers null and not an empty set. A set fresh from
  // NewTransferSet is also empty, but is not dropped until a removal brings control here.
  if (pending_ && pending_->IsEmpty()) pending_.reset();
}
