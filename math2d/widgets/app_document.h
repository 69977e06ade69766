// AppDocument: the counted working data of an application, viewed by its
// windows, with links to the objects that depend on it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ui/data_stream.h"
#include "ui/dep_node.h"
#include "ui/ptr_list.h"

class AppDocument;

// An object that depends on a document. Two links may be paired, one held by
// each of two documents: through its partner a link reaches the document at
// the other end. A link is swept away when its drop mark is set.
class DocumentLink : public StreamObject {
 public:
  static constexpr uint8_t kDrop = 0x01;
  static constexpr uint8_t kPending = 0x02;

  DocumentLink() = default;
  DocumentLink(const DocumentLink&) = delete;
  DocumentLink& operator=(const DocumentLink&) = delete;
  // Unpairs the partner, so that it never reaches a deleted link.
  ~DocumentLink() override;

  // The class id under which the stream writes the link.
  virtual uint32_t ClassId() const = 0;
  // Told before a sweep of its document's links.
  virtual void Notify() {}
  // Told after the sweep, when it stays.
  virtual void Refresh() {}
  virtual bool IsActive() const { return true; }
  // What DeleteLinksIf asks: true to be deleted.
  virtual bool Test(int /*arg*/) const { return false; }
  // What FindLink compares with the key it is given.
  virtual int Key() const { return 0; }

  // Writes the class id and the flags; derived links write their own data after it.
  void Save(DataStream& stream) override;
  void Load(DataStream& stream) override;

  // Joins two links (either may be null to unpair the other).
  static void Pair(DocumentLink* first, DocumentLink* second);
  DocumentLink* Partner() const { return partner_; }
  // The document that holds the link; null while none does.
  AppDocument* Document() const { return document_; }

  uint8_t Flags() const { return flags_; }
  void SetFlags(uint8_t flags) { flags_ = flags; }
  void MarkDropped() { flags_ |= kDrop; }
  bool IsDropped() const { return (flags_ & kDrop) != 0; }
  bool IsPending() const { return (flags_ & kPending) != 0; }
  void SetPending(bool on) { flags_ = on ? (flags_ | kPending) : (flags_ & static_cast<uint8_t>(~kPending)); }

 private:
  friend class AppDocument;
  DocumentLink* partner_ = nullptr;
  AppDocument* document_ = nullptr;
  uint8_t flags_ = 0;
};

// The abstract document. Windows hold it through counted references (the
// application window's model slot, DocumentRef); the release of the last one
// deletes it with its links. Each application derives its own and supplies
// its class number and format version; a derived Save writes this envelope
// first and its own part after it, a derived Load reads the envelope first
// and stops when the stream has failed.
class AppDocument : public DepNode {
 public:
  // Touches counted after an activation before further ones are ignored.
  static constexpr int16_t kMaxTouches = 20;

  AppDocument() = default;
  // Deletes every link left.
  ~AppDocument() override;

  void Save(DataStream& stream) override;
  void Load(DataStream& stream) override;
  // Counts a modification (up to kMaxTouches since the last activation),
  // sweeps the links and tells the frame that the document changed.
  virtual void Touch();
  virtual void Activate(int state);
  virtual int ClassNumber() const = 0;
  virtual int16_t Version() const = 0;
  uint32_t TypeCode() const override { return static_cast<uint32_t>(ClassNumber()); }

  // The first active link whose partner carries `key`; null when none does.
  DocumentLink* FindLink(int key) const;
  // The document at the other end of the first active link that has one.
  AppDocument* FindLinkedDocument() const;
  // Takes the link into this document's list (a link held elsewhere is refused).
  void AddLink(DocumentLink* link);
  void DeleteLinks();
  void DeleteLinksIf(int arg);

  // Registers on a reader a factory for links of one class id. Whatever it
  // makes belongs to this document: the links Load reads whole are kept, the
  // rest (cut short, or made for a failed read) are deleted when Load ends.
  void AddLinkFactory(DataStream& stream, uint32_t classId, std::function<DocumentLink*()> make);

  const PtrList& Links() const { return links_; }
  int16_t StoredVersion() const { return storedVersion_; }
  int16_t TouchCount() const { return touchCount_; }
  int32_t ActiveState() const { return activeState_; }

 private:
  void SweepLinks();
  template <typename F>
  void ForEachActiveLink(F&& visit) const;
  void ClearPendingOfActiveLinks();

  PtrList links_;
  int16_t touchCount_ = 0;
  int16_t storedVersion_ = 0;
  int32_t activeState_ = 0;
  // Links made by this document's factories during a Load, not yet adopted.
  std::vector<std::unique_ptr<DocumentLink>> madeLinks_;
};

// A counted reference to a document: each holder counts once, and releasing
// the last one deletes the document.
class DocumentRef {
 public:
  DocumentRef() = default;
  explicit DocumentRef(AppDocument* document) : ref_(document) {}
  DocumentRef(const DocumentRef&) = default;
  DocumentRef& operator=(const DocumentRef& other) = default;
  DocumentRef& operator=(AppDocument* document) {
    ref_ = document;
    return *this;
  }

  void Release() { ref_.Release(); }
  AppDocument* Get() const { return static_cast<AppDocument*>(ref_.Get()); }
  AppDocument* operator->() const { return Get(); }
  explicit operator bool() const { return static_cast<bool>(ref_); }

 private:
  ShortRef ref_;
};
