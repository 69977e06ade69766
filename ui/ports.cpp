// Ports and connections.
#include "ui/ports.h"

#include "ui/data_stream.h"

Port::Port(PortOwner* owner, DepNode* node) : portOwner_(owner), valueNode_(node) {}

Port::~Port() {
  // The connection holds a plain pointer to this port, so it must drop it here; otherwise its
  // later calls would reach a destroyed object.
  if (connection_ != nullptr) connection_->DetachPort(this);
}

void Port::Save(DataStream& stream) {
  stream.WriteInt32(static_cast<int32_t>(TypeCode()));
  stream.WriteObject(portOwner_);
  stream.WriteObject(valueNode_.Get());
  stream.WriteObject(connection_);
}

void Port::Load(DataStream& stream) {
  // Each reference must be of the kind its place needs; anything else is bad
  // data, not something to guess at.
  const auto expect = [&stream](StreamObject* object, auto* typed) {
    if (object != nullptr && typed == nullptr) stream.SetErrorGeneral();
    return stream.Ok() ? typed : nullptr;
  };
  StreamObject* owner = stream.ReadObject();
  // Owner and node are read before the connection because attaching runs Update or Resolve, which
  // use both.
  portOwner_ = expect(owner, dynamic_cast<PortOwner*>(owner));
  if (stream.Failed()) return;
  StreamObject* node = stream.ReadObject();
  valueNode_ = expect(node, dynamic_cast<DepNode*>(node));
  StreamObject* connection = stream.ReadObject();
  Connection* typed = expect(connection, dynamic_cast<Connection*>(connection));
  // Reading the connection may already have attached this port. Attaching it again would put the
  // same port on both sides.
  if (typed != nullptr && connection_ == nullptr) typed->Attach(this);
}

void Port::Refresh() {
  if (IsChanged()) return;
  DepNode* node = valueNode_.Get();
  if (node != nullptr && node->IsChanged()) {
    SetChanged(1);
    if (connection_) connection_->SetChanged(1);
  }
}

// Chooses the direction of flow: a settled node publishes through Update, while an unsettled one
// takes the value from a settled partner through Resolve. With neither side settled nothing
// happens.
void Port::Settle() {
  DepNode* node = valueNode_.Get();
  if (connection_ == nullptr || node == nullptr || IsSettled()) return;
  if (node->IsSettled()) {
    Update();
    return;
  }
  Port* other = connection_->OtherPort(this);
  if (other != nullptr && other->IsSettled()) {
    Resolve();
    node->SetSettled(true);
  }
}

void Port::Update() {
  DepNode* node = valueNode_.Get();
  if (node == nullptr) return;
  if (node->IsChanged()) {
    SetChanged(1);
    if (connection_) connection_->SetChanged(1);
    return;
  }
  if (IsFixed()) return;
  StoreValue();
  if (connection_ == nullptr) return;
  // A fixed partner cannot take the value, so the push just made is undone and this port stays
  // unsettled.
  if (PartnerIsFixed()) {
    connection_->RevertValue();
    return;
  }
  SetSettled(true);
  connection_->PropagateFrom(this);
}

void Port::Resolve() {
  Port* port = this;
  // Example: the sender replaced value 1 with 2. If the receiver rejects 2, the connection goes
  // back to 1 and the sender is asked; if it rejects 1 too, no value is left and the loop ends.
  while (port != nullptr) {
    const int answer = port->TryAccept();
    if (answer == kAccepted) {
      port->SetSettled(true);
      if (DepNode* node = port->valueNode_.Get()) node->SetSettled(true);
      if (port->portOwner_) port->portOwner_->Refresh();
      return;
    }
    Connection* connection = port->connection_;
    if (answer != kRejected || connection == nullptr) return;
    connection->RevertValue();
    if (connection->CurrentValue() == nullptr) return;
    port = connection->OtherPort(port);
  }
}

void Port::StoreValue() {
  if (connection_ != nullptr) connection_->PushValue(ComputeValue());
}

PortOwner* Port::PartnerOwner() const {
  const Port* other = connection_ ? connection_->OtherPort(this) : nullptr;
  return other ? other->portOwner_ : nullptr;
}

bool Port::PartnerIsFixed() const {
  const Port* other = connection_ ? connection_->OtherPort(this) : nullptr;
  return other != nullptr && other->IsFixed();
}

// ---------------------------------------------------------------------------

Connection::~Connection() {
  for (Port* port : {firstPort_, secondPort_}) {
    if (port == nullptr) continue;
    // The ports can outlive the connection. Clearing their pointer keeps a port's destructor from
    // calling DetachPort on freed memory.
    port->connection_ = nullptr;
    port->SetChanged(1);
  }
}

StreamObject* Connection::Make(uint32_t typeCode) { return typeCode == kTypeCode ? new Connection() : nullptr; }

void Connection::Save(DataStream& stream) {
  stream.WriteInt32(static_cast<int32_t>(kTypeCode));
  stream.WriteObject(firstPort_);
  stream.WriteObject(secondPort_);
}

void Connection::Load(DataStream& stream) {
  for (int i = 0; i < 2 && stream.Ok(); ++i) {
    StreamObject* object = stream.ReadObject();
    Port* port = dynamic_cast<Port*>(object);
    if (object != nullptr && port == nullptr) {
      stream.SetErrorGeneral();
      return;
    }
    // A port whose own Load already joined it to a connection is skipped here, so it never takes a
    // second side.
    if (port != nullptr && port->connection_ == nullptr) Attach(port);
  }
}

void Connection::SetChanged(int value) {
  if (firstPort_) firstPort_->SetChanged(value);
  if (secondPort_) secondPort_->SetChanged(value);
  DepNode::SetChanged(value);
}

bool Connection::DependsOn(const DepNode* node) const {
  return (firstPort_ && firstPort_->DependsOn(node)) || (secondPort_ && secondPort_->DependsOn(node));
}

void Connection::Attach(Port* port) {
  if (port == nullptr) return;
  if (firstPort_ == nullptr) {
    firstPort_ = port;
    // Both pointers are set before Update or Resolve runs, since those reach the value and the
    // other port through the connection. The first port only leaves its value here; the second one
    // then tries to accept it.
    port->connection_ = this;
    port->Update();
  } else if (secondPort_ == nullptr) {
    secondPort_ = port;
    port->connection_ = this;
    port->Resolve();
  } else {
    return;
  }
  if (DepNode* node = port->ValueNode()) node->SetSettled(false);
}

void Connection::DetachPort(const Port* port) {
  if (port == nullptr) return;
  if (firstPort_ == port) firstPort_ = nullptr;
  if (secondPort_ == port) secondPort_ = nullptr;
  // The qualified call marks the connection alone; the override would also mark the port that
  // remains.
  DepNode::SetChanged(1);
}

void Connection::PushValue(std::unique_ptr<PortValue> value) {
  // Only one older value is kept. After 1, 2 and 3 are pushed, current is 3 and previous is 2; a
  // revert gives 2 and leaves previous empty.
  previousValue_ = std::move(currentValue_);
  currentValue_ = std::move(value);
}

void Connection::RevertValue() {
  if (currentValue_ == nullptr) return;
  currentValue_ = std::move(previousValue_);
}

void Connection::PropagateFrom(Port* port) {
  if (IsChanged()) return;
  if (Port* other = OtherPort(port)) other->Resolve();
}

void ConnectPorts(Port* a, Port* b) {
  if (a == nullptr || b == nullptr) return;
  // The order decides who sends: a is attached first and publishes, then b is asked to accept that
  // value.
  auto* connection = new Connection(a);
  connection->Attach(b);
  if (PortOwner* owner = a->Owner()) {
    owner->ObjectList().Append(a);
    owner->ObjectList().Append(connection);
  }
  if (PortOwner* owner = b->Owner()) owner->ObjectList().Append(b);
}
