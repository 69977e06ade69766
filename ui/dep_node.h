// DepNode and ShortRef: shared objects with a use count and a changed flag.
#pragma once

#include <cstdint>

#include "ui/stream_object.h"

// Base of the objects shared by counted references (ports, connections,
// geometry figures). A new node has count 0 and both flag bits clear; the
// first ShortRef takes it to 1 and the release of the last one deletes it.
class DepNode : public StreamObject {
 public:
  static constexpr uint8_t kChanged = 0x01;
  static constexpr uint8_t kSettled = 0x02;

  DepNode() = default;
  DepNode(const DepNode&) = delete;
  DepNode& operator=(const DepNode&) = delete;
  ~DepNode() override = default;

  void Save(DataStream&) override {}
  void Load(DataStream&) override {}
  virtual void SetChanged(int /*value*/) { nodeFlags_ |= kChanged; }
  virtual void Refresh() {}
  virtual bool DependsOn(const DepNode* /*node*/) const { return false; }
  virtual void Settle() {}
  // The class id under which the stream writes the object.
  virtual uint32_t TypeCode() const = 0;
  virtual bool IsPort() const { return false; }

  bool IsChanged() const { return (nodeFlags_ & kChanged) != 0; }
  bool IsSettled() const { return (nodeFlags_ & kSettled) != 0; }
  // Sets the settled bit to `value`; true when it changed.
  bool SetSettled(bool value);
  void ClearChanged() { nodeFlags_ &= static_cast<uint8_t>(~kChanged); }

  uint16_t UseCount() const { return useCount_; }

 private:
  friend class ShortRef;
  uint16_t useCount_ = 0;
  uint8_t nodeFlags_ = 0;
};

// Counted pointer to a DepNode.
class ShortRef {
 public:
  ShortRef() = default;
  explicit ShortRef(DepNode* node) : node_(node) { Retain(); }
  ShortRef(const ShortRef& other) : node_(other.node_) { Retain(); }
  ~ShortRef() { Release(); }

  ShortRef& operator=(DepNode* node);
  ShortRef& operator=(const ShortRef& other) { return *this = other.node_; }

  // Gives up the reference: a node whose count is below 2 is deleted,
  // otherwise its count goes down. A null reference does nothing.
  void Release();

  DepNode* Get() const { return node_; }
  DepNode* operator->() const { return node_; }
  explicit operator bool() const { return node_ != nullptr; }

 private:
  void Retain() {
    if (node_) ++node_->useCount_;
  }
  DepNode* node_ = nullptr;
};
