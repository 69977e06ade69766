// AppDocument, DocumentLink.
#include "math2d/widgets/app_document.h"

#include <algorithm>

#include "ui/app_frame.h"

DocumentLink::~DocumentLink() {
  // Without this the partner would keep a pointer to a deleted link.
  if (partner_ != nullptr) partner_->partner_ = nullptr;
}

void DocumentLink::Pair(DocumentLink* first, DocumentLink* second) {
  // Both links leave their old partners first: if a was paired with c, pairing a with b leaves c
  // with none. A null argument just separates the other link.
  for (DocumentLink* link : {first, second}) {
    if (link != nullptr && link->partner_ != nullptr) link->partner_->partner_ = nullptr;
  }
  if (first != nullptr) first->partner_ = second;
  if (second != nullptr) second->partner_ = first;
}

void DocumentLink::Save(DataStream& stream) {
  // Load reads only the flags, so the class id must have been taken from the stream before it
  // runs.
  stream.WriteInt32(static_cast<int32_t>(ClassId()));
  stream.WriteByte(flags_);
}

void DocumentLink::Load(DataStream& stream) { flags_ = stream.ReadByte(); }

AppDocument::~AppDocument() { DeleteLinks(); }

namespace {
DocumentLink* AsLink(void* p) { return static_cast<DocumentLink*>(p); }
}  // namespace

template <typename F>
void AppDocument::ForEachActiveLink(F&& visit) const {
  // Walks the list itself, so visit must not add or remove links.
  PtrListIter it(links_);
  for (void* p = it.First(); p != nullptr; p = it.Next()) {
    DocumentLink* link = AsLink(p);
    if (link->IsActive()) visit(link);
  }
}

void AppDocument::Save(DataStream& stream) {
  stream.WriteInt32(ClassNumber() & 0x7FFF);
  stream.WriteInt16(Version());
  // Has to come before the count: it deletes dropped links, which would otherwise be counted and
  // written.
  SweepLinks();
  stream.WriteInt32(links_.Count());
  PtrListIter it(links_);
  for (void* p = it.First(); p != nullptr; p = it.Next()) stream.WriteObject(AsLink(p));
}

void AppDocument::Load(DataStream& stream) {
  storedVersion_ = stream.ReadInt16();
  if (stream.Failed()) return;
  // Data of an older or equal version is accepted, and its version stays in storedVersion_.
  if (Version() < storedVersion_) {
    stream.SetError(kStreamErrNewerVersion);
    return;
  }
  // The count comes from the file: the data's own end bounds the loop.
  const int32_t count = stream.ReadInt32();
  for (int32_t i = 0; i < count && stream.Ok(); ++i) {
    StreamObject* object = stream.ReadObject();
    // A link cut short by the end of the data is not kept half-read.
    if (stream.Failed()) break;
    auto* link = dynamic_cast<DocumentLink*>(object);
    // A null object is no error here: it matches nothing in madeLinks_ and is skipped below.
    if (object != nullptr && link == nullptr) {
      stream.SetErrorGeneral();
      break;
    }
    // Only a link this document made is adopted: one read before (a later
    // reference by index) or made for another owner stays where it is.
    auto made = std::find_if(madeLinks_.begin(), madeLinks_.end(),
                             [link](const std::unique_ptr<DocumentLink>& p) { return p.get() == link; });
    if (made == madeLinks_.end()) continue;
    // Ownership is given up before the entry is erased, or erasing it would delete the link.
    made->release();
    madeLinks_.erase(made);
    AddLink(link);
  }
  // Deletes the links that were made but not adopted, such as one cut short.
  madeLinks_.clear();
}

void AppDocument::AddLinkFactory(DataStream& stream, uint32_t classId, std::function<DocumentLink*()> make) {
  // The factory captures this document, so the document must outlive the stream's use of it.
  stream.AddFactory(classId, [this, make = std::move(make)](uint32_t) -> StreamObject* {
    DocumentLink* link = make();
    if (link != nullptr) madeLinks_.emplace_back(link);
    return link;
  });
}

void AppDocument::AddLink(DocumentLink* link) {
  // A link belongs to one document at most, and is marked as owned only when the list took it.
  if (link == nullptr || link->document_ != nullptr) return;
  if (links_.Append(link) != 0) link->document_ = this;
}

void AppDocument::Touch() {
  // Beyond kMaxTouches calls are ignored until Activate resets the count. It is raised before the
  // links are notified, which also bounds calls that come back here.
  if (touchCount_ >= kMaxTouches) return;
  ++touchCount_;
  SweepLinks();
  if (AppFrame* frame = CurrentAppFrame()) frame->NotifyModelChanged(this);
}

void AppDocument::ClearPendingOfActiveLinks() {
  ForEachActiveLink([](DocumentLink* link) { link->SetPending(false); });
}

void AppDocument::Activate(int state) {
  activeState_ = state;
  touchCount_ = 0;
  // Looked up before the sweep, which may delete the link that leads there.
  AppDocument* linked = FindLinkedDocument();
  ClearPendingOfActiveLinks();
  if (linked != nullptr) {
    linked->touchCount_ = 0;
    linked->ClearPendingOfActiveLinks();
  }
  SweepLinks();
  const auto clearPartner = [](DocumentLink* link) {
    if (link->partner_ != nullptr) link->partner_->SetPending(false);
  };
  // Runs after the sweep, so only partners of links that survived it are cleared.
  ForEachActiveLink(clearPartner);
  if (linked != nullptr) linked->ForEachActiveLink(clearPartner);
  if (AppFrame* frame = CurrentAppFrame()) frame->NotifyModelActivated(this, state);
}

DocumentLink* AppDocument::FindLink(int key) const {
  PtrListIter it(links_);
  for (void* p = it.First(); p != nullptr; p = it.Next()) {
    DocumentLink* link = AsLink(p);
    // The key is compared with the partner's, but the link returned is this document's own, the
    // first that matches.
    if (link->IsActive() && link->partner_ != nullptr && link->partner_->Key() == key) return link;
  }
  return nullptr;
}

AppDocument* AppDocument::FindLinkedDocument() const {
  PtrListIter it(links_);
  for (void* p = it.First(); p != nullptr; p = it.Next()) {
    DocumentLink* link = AsLink(p);
    if (link->IsActive() && link->partner_ != nullptr && link->partner_->document_ != nullptr) {
      return link->partner_->document_;
    }
  }
  return nullptr;
}

void AppDocument::SweepLinks() {
  // Every link is notified before any is tested for being dropped, and only the kept ones are
  // refreshed, once the dropped are gone.
  PtrListIter notify(links_);
  for (void* p = notify.First(); p != nullptr; p = notify.Next()) AsLink(p)->Notify();
  // Collected first: the list must not change while it is walked.
  std::vector<DocumentLink*> dropped;
  std::vector<DocumentLink*> kept;
  PtrListIter it(links_);
  for (void* p = it.First(); p != nullptr; p = it.Next()) {
    DocumentLink* link = AsLink(p);
    (link->IsDropped() ? dropped : kept).push_back(link);
  }
  for (DocumentLink* link : dropped) {
    // Taken off the list before it is deleted, so the list holds no freed pointer; the destructor
    // then clears its partner's pointer.
    links_.Remove(link);
    delete link;
  }
  for (DocumentLink* link : kept) link->Refresh();
}

void AppDocument::DeleteLinks() {
  while (void* p = links_.RemoveFirst()) delete AsLink(p);
}

void AppDocument::DeleteLinksIf(int arg) {
  // Collects first and deletes afterwards, as SweepLinks does, to leave the list unchanged during
  // the walk.
  std::vector<DocumentLink*> doomed;
  PtrListIter it(links_);
  for (void* p = it.First(); p != nullptr; p = it.Next()) {
    if (AsLink(p)->Test(arg)) doomed.push_back(AsLink(p));
  }
  for (DocumentLink* link : doomed) {
    links_.Remove(link);
    delete link;
  }
}
