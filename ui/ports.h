// Ports and connections: a small value-propagation network between objects.
#pragma once

#include <cstdint>
#include <memory>

#include "ui/dep_node.h"
#include "ui/ptr_list.h"

class Connection;

// A value a connection carries; the derived ports know its kind.
class PortValue {
 public:
  virtual ~PortValue() = default;
};

// An object that owns ports: it is told to refresh when one of them settles
// and keeps its ports and connections in its object list.
class PortOwner : public DepNode {
 public:
  PtrList& ObjectList() { return objects_; }

 private:
  PtrList objects_;
};

// Publishes or accepts one value for its owner. Derived ports say how the
// value is made (ComputeValue) and whether a new one is taken (TryAccept).
class Port : public DepNode {
 public:
  // Answers of TryAccept.
  static constexpr int kAccepted = 0;
  static constexpr int kRejected = 1;

  // A port of owner (not counted) standing for node (counted).
  Port(PortOwner* owner, DepNode* node);
  // A port to be loaded.
  Port() = default;
  // Detaches itself from its connection, which is marked changed.
  ~Port() override;

  // Type code, then owner, node and connection as object references.
  void Save(DataStream& stream) override;
  // Reads owner, node and connection (whose load attaches this port).
  void Load(DataStream& stream) override;
  void Refresh() override;
  bool DependsOn(const DepNode* node) const override { return node != nullptr && node == valueNode_.Get(); }
  void Settle() override;
  bool IsPort() const override { return true; }

  // The sending side: stores the node's value in the connection and lets the
  // other side resolve it.
  virtual void Update();
  // kAccepted, kRejected, or any other value to stop.
  virtual int TryAccept() = 0;
  // A new value for the connection (owned by it afterwards).
  virtual std::unique_ptr<PortValue> ComputeValue() = 0;
  virtual bool IsFixed() const { return false; }

  // The receiving side: asks this port, and on a rejection reverts the value
  // and asks the other side, until one accepts or no value is left.
  void Resolve();
  void StoreValue();
  PortOwner* PartnerOwner() const;
  bool PartnerIsFixed() const;

  PortOwner* Owner() const { return portOwner_; }
  DepNode* ValueNode() const { return valueNode_.Get(); }
  Connection* GetConnection() const { return connection_; }

 protected:
  // For derived ports that read their own stored form.
  void SetValueNode(DepNode* node) { valueNode_ = node; }

 private:
  friend class Connection;
  PortOwner* portOwner_ = nullptr;
  ShortRef valueNode_;
  Connection* connection_ = nullptr;
};

// Joins two ports and carries the value between them, keeping the previous
// one so that a rejected change can be undone.
class Connection : public DepNode {
 public:
  static constexpr uint32_t kTypeCode = 508;

  Connection() = default;
  explicit Connection(Port* port) { Attach(port); }
  // Each attached port loses its connection and is marked changed.
  ~Connection() override;

  // The object factory of connections: a new empty connection for 508,
  // null for any other code.
  static StreamObject* Make(uint32_t typeCode);

  void Save(DataStream& stream) override;
  void Load(DataStream& stream) override;
  void SetChanged(int value) override;
  bool DependsOn(const DepNode* node) const override;
  uint32_t TypeCode() const override { return kTypeCode; }

  // The first free side takes the port; a third attach does nothing.
  void Attach(Port* port);
  Port* OtherPort(const Port* port) const { return port == firstPort_ ? secondPort_ : firstPort_; }
  void DetachPort(const Port* port);
  void PushValue(std::unique_ptr<PortValue> value);
  // The previous value becomes current again (none is left after that).
  void RevertValue();
  void PropagateFrom(Port* port);

  PortValue* CurrentValue() const { return currentValue_.get(); }
  PortValue* PreviousValue() const { return previousValue_.get(); }
  Port* FirstPort() const { return firstPort_; }
  Port* SecondPort() const { return secondPort_; }

 private:
  std::unique_ptr<PortValue> currentValue_;
  std::unique_ptr<PortValue> previousValue_;
  Port* firstPort_ = nullptr;
  Port* secondPort_ = nullptr;
};

// Joins a and b by a new connection; a and the connection go to the object
// list of a's owner, b to that of b's owner.
void ConnectPorts(Port* a, Port* b);
