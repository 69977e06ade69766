// Ports and connections: propagation, rejection, detaching and loading.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "stream_test_util.h"
#include "ui/ports.h"

namespace { inline namespace TLX_UNITY_ID {

// Payload of the test ports: IntPort makes one in ComputeValue and casts it back with static_cast
// in TryAccept, so a connection between test ports must carry nothing but an IntValue.
struct IntValue : PortValue {
  explicit IntValue(int v) : value(v) {}
  int value;
};

// Save writes just the type code, so value is not stored. The code must stay equal to the one
// registered for Cell in the loading test.
struct Cell : DepNode {
  uint32_t TypeCode() const override { return 600; }
  void Save(DataStream& s) override { s.WriteInt32(600); }
  int value = 0;
};

struct Holder : PortOwner {
  uint32_t TypeCode() const override { return 601; }
  void Save(DataStream& s) override { s.WriteInt32(601); }
  void Refresh() override { ++refreshes; }
  int refreshes = 0;
};

// Sends its cell's value; accepts a value unless told to reject.
struct IntPort : Port {
  static constexpr uint32_t kType = 602;
  IntPort(Holder* owner, Cell* cell) : Port(owner, cell) {}
  // The loading factory needs this constructor; the port then starts without an owner or a cell of
  // its own.
  IntPort() = default;
  uint32_t TypeCode() const override { return kType; }
  std::unique_ptr<PortValue> ComputeValue() override {
    return std::make_unique<IntValue>(static_cast<Cell*>(ValueNode())->value);
  }
  // Counts the request before deciding, so asked also includes rejected offers. Accepting copies
  // the connection's current value into the cell; without a connection, a value or a cell it
  // accepts and changes nothing.
  int TryAccept() override {
    ++asked;
    if (reject) return kRejected;
    auto* v = GetConnection() ? static_cast<IntValue*>(GetConnection()->CurrentValue()) : nullptr;
    if (v != nullptr && ValueNode() != nullptr) static_cast<Cell*>(ValueNode())->value = v->value;
    return kAccepted;
  }
  bool reject = false;
  int asked = 0;
};

// Gives -1 for a missing value, which no test stores, so that it can't pass for a carried 0.
int ValueOf(PortValue* v) { return v ? static_cast<IntValue*>(v)->value : -1; }

TEST(Ports, ConnectingCarriesTheValueAcross) {
  Holder ownerA, ownerB;
  auto* cellA = new Cell;
  auto* cellB = new Cell;
  cellA->value = 42;
  auto a = std::make_unique<IntPort>(&ownerA, cellA);
  auto b = std::make_unique<IntPort>(&ownerB, cellB);
  ConnectPorts(a.get(), b.get());
  Connection* c = a->GetConnection();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(b->GetConnection(), c);
  EXPECT_EQ(cellB->value, 42);
  EXPECT_EQ(ownerB.refreshes, 1);
  EXPECT_EQ(ownerA.ObjectList().Count(), 2);
  EXPECT_EQ(ownerB.ObjectList().Count(), 1);
  EXPECT_TRUE(c->DependsOn(cellA));
  EXPECT_EQ(a->PartnerOwner(), &ownerB);
  // The test deletes the connection itself, and does so last, while neither port is left to point
  // at it.
  b.reset();
  a.reset();
  delete c;
}

TEST(Ports, RejectionRevertsToThePreviousValue) {
  Holder owner;
  auto* cellA = new Cell;
  auto* cellB = new Cell;
  IntPort a(&owner, cellA);
  IntPort b(&owner, cellB);
  Connection c(&a);
  // Attaching already offers a's 0 to b, which still accepts; that 0 is the previous value the
  // later rejection falls back to.
  c.Attach(&b);
  cellA->value = 5;
  b.reject = true;
  // Writing cellA->value directly tells nobody, so the port is marked unsettled by hand before
  // Update.
  a.SetSettled(false);
  a.Update();  // pushes 5; b rejects; 0 becomes current; a accepts it back
  EXPECT_EQ(ValueOf(c.CurrentValue()), 0);
  EXPECT_EQ(cellA->value, 0);
}

TEST(Ports, RejectingWithoutPreviousValueLeavesTheConnectionEmpty) {
  Holder owner;
  IntPort a(&owner, new Cell);
  IntPort b(&owner, new Cell);
  b.reject = true;
  a.reject = true;
  Connection c(&a);
  // b refuses the first value ever offered. With nothing to go back to, a is not asked, and its
  // own reject flag plays no part.
  c.Attach(&b);
  EXPECT_EQ(c.CurrentValue(), nullptr);
  EXPECT_EQ(b.asked, 1);
  EXPECT_EQ(a.asked, 0);
}

TEST(Ports, DeletingAPortMarksTheConnectionChanged) {
  Holder owner;
  auto a = std::make_unique<IntPort>(&owner, new Cell);
  IntPort b(&owner, new Cell);
  Connection c(a.get());
  c.Attach(&b);
  // Clears the mark left by attaching, so that the check below sees only the effect of deleting a.
  c.ClearChanged();
  a.reset();
  EXPECT_TRUE(c.IsChanged());
  EXPECT_EQ(c.FirstPort(), nullptr);
  EXPECT_EQ(c.SecondPort(), &b);
  EXPECT_EQ(b.GetConnection(), &c);
}

TEST(Ports, LoadingRecreatesOnlyConnections) {
  EXPECT_EQ(Connection::Make(509), nullptr);
  std::unique_ptr<StreamObject> made(Connection::Make(508));
  EXPECT_NE(dynamic_cast<Connection*>(made.get()), nullptr);

  Holder owner;
  IntPort a(&owner, new Cell);
  IntPort b(&owner, new Cell);
  Connection c(&a);
  c.Attach(&b);
  const auto out = streamtest::WriteTwoPass([&a](DataStream& s) { s.WriteObject(&a); });
  ASSERT_EQ(out.error, 0);

  // Everything read back is kept here; ports and cells are counted nodes.
  std::vector<std::unique_ptr<StreamObject>> kept;
  std::vector<ShortRef> cells;
  auto in = streamtest::ReaderOf(out.bytes);
  // Takes ownership and hands the raw pointer back to the stream, which keeps the objects alive
  // until the test ends.
  const auto keep = [&kept](StreamObject* o) {
    kept.emplace_back(o);
    return o;
  };
  in->AddFactory(Connection::kTypeCode, [&](uint32_t code) { return keep(Connection::Make(code)); });
  in->AddFactory(601, [&](uint32_t) { return keep(new Holder); });
  in->AddFactory(602, [&](uint32_t) { return keep(new IntPort); });
  in->AddFactory(600, [&](uint32_t) {
    auto* cell = new Cell;
    cells.emplace_back(cell);
    return cell;
  });
  auto* port = dynamic_cast<IntPort*>(in->ReadObject());
  ASSERT_TRUE(in->Ok());
  ASSERT_NE(port, nullptr);
  ASSERT_NE(port->GetConnection(), nullptr);
  Port* other = port->GetConnection()->OtherPort(port);
  ASSERT_NE(other, nullptr);
  // Both ports had one owner when saved; equal pointers show that it was read back once and not
  // duplicated.
  EXPECT_EQ(other->Owner(), port->Owner());
  // The ports go before the connection that points at them.
  for (auto& o : kept) {
    if (dynamic_cast<Port*>(o.get()) != nullptr) o.reset();
  }
}

}}  // namespace
