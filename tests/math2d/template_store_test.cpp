// The stored form of the template kinds: record bytes, round trips, the
// loader's table against the table of kinds, and bad records.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "math2d/nodes/derivative_node.h"
#include "math2d/nodes/named_function_node.h"
#include "math2d/nodes/nth_derivative_node.h"
#include "math2d/nodes/number_node.h"
#include "math2d/nodes/piecewise_node.h"
#include "math2d/nodes/solve_node.h"
#include "math2d/nodes/template_kinds.h"
#include "math2d/nodes/transform_node.h"
#include "node_test_util.h"
#include "ui/data_stream.h"

namespace {
inline namespace TLX_UNITY_ID {

using namespace nodetest;

// Each braced list turns into one byte vector, and {4} means a single byte of value 4, not four
// zero bytes, because vector prefers its initializer list constructor.
std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// One tree of every kind of the template families, inside one another.
NodeRef EveryKind() {
  // The empty cell, the empty lower limit of the integral and the empty index of the root over z
  // put empty slots inside the larger tree as well.
  const NodeRef matrix = One<BracketNode>(Grid(2, 2, {"a", "", "c", "d"}));
  const NodeRef sum = Big<SumNode>(RowOf({Text("i"), One<PowerNode>("2")}), Text("i"), Text("1"), Text("n"));
  const NodeRef integral = Big<IntegralNode>(Frac("1", "x"), Text("x"), Text(""), Text("2"));
  return RowOf({One<SqrtNode>(One<AbsNode>("x")), One<ParenNode>(Root("y", "3")), One<BraceNode>(matrix), sum,
                Big<ProductNode>("k", "k", "1", "m"), integral, Limit(Root("z", ""), Text("z"), Text("0+"))});
}

}  // namespace TLX_UNITY_ID
}  // namespace

// In the header 16, 0, 2, 0, 3 the first byte is the kind, then come rows and columns as two bytes
// each, high byte first: 2 rows by 3 columns. The cells a, b, c of the first row come before d, e,
// f, and nothing separates the rows.
TEST(TemplateStoreTest, AMatrixIsItsSizeAndItsCellsRowByRow) {
  const NodeRef grid = Grid(2, 3, {"a", "b", "c", "d", "e", "f"});
  const auto bytes = SaveBytes(grid.Get());
  const auto expected = Join({{16, 0, 2, 0, 3},
                              TextRecord("a"),
                              TextRecord("b"),
                              TextRecord("c"),
                              TextRecord("d"),
                              TextRecord("e"),
                              TextRecord("f")});
  EXPECT_EQ(Hex(bytes), Hex(expected));
  // The boxes: the kind byte and their children in stored order.
  EXPECT_EQ(Hex(SaveBytes(One<SqrtNode>("x").Get())), Hex(Join({{4}, TextRecord("x")})));
  EXPECT_EQ(Hex(SaveBytes(Frac("1", "x").Get())), Hex(Join({{3}, TextRecord("1"), TextRecord("x")})));
  // The helper takes body, variable, lower, upper, but the record holds body, lower, upper,
  // variable. Distinct letters in the four slots make a swap show up in the bytes.
  EXPECT_EQ(Hex(SaveBytes(Big<SumNode>("b", "v", "l", "u").Get())),
            Hex(Join({{9}, TextRecord("b"), TextRecord("l"), TextRecord("u"), TextRecord("v")})));
  // Unlike the sum, a limit is stored in the order the helper takes its parts: body, variable,
  // point.
  EXPECT_EQ(Hex(SaveBytes(Limit("b", "v", "p").Get())),
            Hex(Join({{11}, TextRecord("b"), TextRecord("v"), TextRecord("p")})));
}

// Each tree is saved, loaded and saved again. The linear text shows that the content came back,
// and the second set of bytes catches differences that the text does not show.
TEST(TemplateStoreTest, EveryKindReadsBackToTheSameTextAndBytes) {
  const std::vector<NodeRef> trees = {One<SqrtNode>("x"),
                                      One<ParenNode>(""),
                                      One<AbsNode>("-2"),
                                      One<PowerNode>("n"),
                                      One<BracketNode>(Grid(1, 2, {"p", "q"})),
                                      One<BraceNode>("s"),
                                      Frac("1", "x"),
                                      Root("x", ""),
                                      Root("x", "3"),
                                      Big<SumNode>("i", "i", "1", "n"),
                                      Big<ProductNode>("k", "k", "1", "5"),
                                      Big<IntegralNode>("f", "x", "0", "1"),
                                      Limit("f", "x", "2-"),
                                      Grid(2, 3, {"1", "2", "3", "4", "5", "6"}),
                                      NodeRef(new PairNode(Text("a"), One<AbsNode>("b"))),
                                      EveryKind(),
                                      NodeRef(new DerivativeNode(Text("x^2"), Text("x"))),
                                      NodeRef(new SolveNode(Grid(2, 1, {"a=1", "b=2"}), Text("a,b"))),
                                      NodeRef(new LogBaseNode(Text("x"), Text("2"))),
                                      NodeRef(new DeltaNode(Text("t"))),
                                      NodeRef(new DeltaDerivativeNode(Text("t"), Text("2"))),
                                      NodeRef(new GammaNode(Frac("1", "2"))),
                                      NodeRef(new HeavisideNode(Text(""))),
                                      NodeRef(new FourierNode(Text("f"), Text("x"), Text("w"))),
                                      NodeRef(new InvFourierNode(Text("g"), Text("w"), Text("x"))),
                                      NodeRef(new LaplaceNode(Text("1"), Text("t"), Text("s"))),
                                      NodeRef(new InvLaplaceNode(Text("1/s"), Text("s"), Text("t"))),
                                      NodeRef(new NthDerivativeNode(Text("f"), Text("x"), Text("3"))),
                                      NodeRef(new NumberNode(MbString("0.5"), DecimalNumber(7))),
                                      NodeRef(new PiecewiseNode(Grid(2, 2, {"x", "x<0", "-x", ""})))};
  for (const NodeRef& t : trees) {
    const auto bytes = SaveBytes(t.Get());
    // Starting at -1 means the check for 0 passes only if the load really wrote its result.
    int32_t error = -1;
    int64_t consumed = 0;
    const NodeRef back = LoadBytes(bytes, &error, &consumed);
    // The assertion ends the whole test at the first tree that does not load, so the trees after
    // it go unchecked in that run.
    ASSERT_EQ(error, 0) << Linear(t);
    // The load has to use up the record exactly; bytes left over would be taken for the start of
    // whatever follows in a longer stream.
    EXPECT_EQ(consumed, static_cast<int64_t>(bytes.size()));
    EXPECT_EQ(Linear(back), Linear(t));
    EXPECT_EQ(Hex(SaveBytes(back.Get())), Hex(bytes)) << Linear(t);
    // A pair may come back as another kind, so only its text and bytes are compared. The other
    // trees must also keep their kind.
    if (t->Kind() != kNodeKindPair) {
      EXPECT_EQ(back->Kind(), t->Kind()) << Linear(t);
    }
  }
}

// The ascent of the base is a result of layout: measuring the row gives the power 14 - 3 = 11 from
// the neighbour before it. The record holds just the kind byte 8 and the exponent, so a loaded
// power starts at 0 until it is measured in a row again.
TEST(TemplateStoreTest, APowersBaseAscentIsNotSaved) {
  const NodeRef power = One<PowerNode>("2");
  MeasureAndPlace(RowOf({Fixed(10, 14, 3), power}), 0, 0);
  // Without a value other than 0 here, the 0 found after loading would prove nothing.
  ASSERT_EQ(static_cast<PowerNode*>(power.Get())->baseAscent, 11);
  const auto bytes = SaveBytes(power.Get());
  EXPECT_EQ(Hex(bytes), Hex(Join({{8}, TextRecord("2")})));
  const NodeRef back = LoadBytes(bytes);
  EXPECT_EQ(static_cast<PowerNode*>(back.Get())->baseAscent, 0);
}

TEST(TemplateStoreTest, ABlockIsSavedAsTheGridItShows) {
  const NodeRef grid = Grid(3, 3, {"a", "b", "c", "d", "e", "f", "g", "h", "i"});
  // Rows 1 and 2 and columns 1 and 2, counted from 0, are the block, which leaves e, f, h and i of
  // the nine cells.
  const NodeRef block(new GridBlock(AsGridNode(grid), 1, 1, 2, 2));
  const auto bytes = SaveBytes(block.Get());
  EXPECT_EQ(Hex(bytes),
            Hex(Join({{16, 0, 2, 0, 2}, TextRecord("e"), TextRecord("f"), TextRecord("h"), TextRecord("i")})));
  int32_t error = -1;
  const NodeRef back = LoadBytes(bytes, &error);
  EXPECT_EQ(error, 0);
  // The block comes back as a plain matrix holding its own four cells, with no tie to the 3 by 3
  // grid it was cut from.
  ASSERT_EQ(back->Kind(), kNodeKindMatrix);
  EXPECT_EQ(Linear(back), "[e,f],[h,i]");
  // A record of kind 17 reads the same way.
  auto seventeen = bytes;
  // Only the kind byte changes, so the size and the cells behind it must be laid out alike for
  // kinds 16 and 17.
  seventeen[0] = 17;
  const NodeRef again = LoadBytes(seventeen, &error);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(again->Kind(), kNodeKindMatrix);
  EXPECT_EQ(Linear(again), "[e,f],[h,i]");
}

// Two lists check each other here: the kinds that must have a reader, and the table whose child
// count decides which shared loader that reader has to be.
TEST(TemplateStoreTest, TheLoadersFamiliesFollowTheTableOfKinds) {
  const int built[] = {3, 4, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17, 18, 19, 20, 21, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 36};
  for (int kind : built) EXPECT_NE(NodeReaderOf(kind), nullptr) << kind;
  for (const TemplateKindInfo& info : kTemplateKinds) {
    const NodeReader reader = NodeReaderOf(info.kind);
    if (info.abstract) {
      EXPECT_EQ(reader, nullptr) << info.kind;
    }
    // A kind of the table that has no reader is passed over silently, so a missing reader is
    // noticed only if its kind is in the list above. Add a new kind to both.
    if (!reader) continue;
    switch (info.childCount) {
      case 1:
        EXPECT_EQ(reader, &MathNode::LoadOneChild) << info.className;
        break;
      case 2:
        EXPECT_EQ(reader, &MathNode::LoadTwoChild) << info.className;
        break;
      case 3:
        EXPECT_EQ(reader, &MathNode::LoadThreeChild) << info.className;
        break;
      case 4:
        EXPECT_EQ(reader, &MathNode::LoadFourChild) << info.className;
        break;
      // Any child count outside 1 to 4 is expected to use the matrix loader, which takes its
      // number of cells from the record.
      default:
        EXPECT_EQ(reader, &MathNode::LoadMatrix) << info.className;
    }
  }
  // The bad records further down use 5 and 23 as kinds that cannot be read, so giving either one a
  // reader would change what those records test.
  for (int kind : {0, 5, 12, 22, 23, 37, 255}) EXPECT_EQ(NodeReaderOf(kind), nullptr) << kind;
  // Index 3 is the last child, which agrees with the variable being the last part of a stored sum.
  EXPECT_EQ(std::string(TemplateKindOf(kNodeKindSum)->children[3]), "variable");
  EXPECT_EQ(TemplateKindOf(kNodeKindRow), nullptr);
}

TEST(TemplateStoreTest, AMatrixSizeThatCannotBeIsRefusedBeforeAnyCell) {
  // The list mixes sizes that are wrong in themselves, such as 0 by 2 or -1 by 3, with proper ones
  // that ask for more cells than follow. 100 by 100 would need 10000 cells, and 1 by 2 is short by
  // just one.
  const std::vector<std::pair<int, int>> sizes = {{0, 2},           {2, 0},     {-1, 3}, {3, -2},
                                                  {0x7FFF, 0x7FFF}, {100, 100}, {2, 2},  {1, 2}};
  for (auto [rows, cols] : sizes) {
    // One cell record follows: too few for every size here.
    const auto bytes =
        Join({{16, uint8_t(rows >> 8), uint8_t(rows), uint8_t(cols >> 8), uint8_t(cols)}, TextRecord("")});
    int32_t error = 0;
    int64_t consumed = 0;
    const NodeRef node = LoadBytes(bytes, &error, &consumed);
    EXPECT_EQ(node.Raw(), nullptr) << rows << "x" << cols;
    EXPECT_EQ(error, kStreamErrGeneral) << rows << "x" << cols;
    // Five bytes are the kind and the two sizes, so the loader gave up before it touched the cell
    // record.
    EXPECT_EQ(consumed, 5) << rows << "x" << cols;
  }
  // A size the cells fill reads.
  int32_t error = -1;
  // The 1 by 2 size refused above is accepted once two cell records follow it, so that refusal
  // came from the missing data and not from the size.
  EXPECT_EQ(Linear(LoadBytes(Join({{16, 0, 1, 0, 2}, TextRecord("u"), TextRecord("v")}), &error)), "[u,v]");
  EXPECT_EQ(error, 0);
}

TEST(TemplateStoreTest, ChildrenThatFailLeaveNothing) {
  const auto good = TextRecord("ok");
  // The last record is the good one and the loop below finds it by its place, so new bad records
  // have to go before it.
  const std::vector<std::vector<uint8_t>> records = {
      Join({{3}, good, {23}}),                                // a fraction whose denominator has no reader
      Join({{4}}),                                            // a root without its child
      Join({{11}, good, good}),                               // a limit without its point
      Join({{9}, good, good, good, {2, 1}}),                  // a sum whose variable stops short
      Join({{16, 0, 2, 0, 1}, good, {5, 0, 0, 0, 0, 0, 0}}),  // a grid whose second cell fails
      Join({{14, 23}}),                                       // a derivative whose expression has no reader
      Join({{20, 16, 0, 1, 0, 1}, good}),                     // a solve without its variables
      Join({{31}, good}),                                     // a transform with one child of three
      Join({{33}, good, good}),                               // a derivative of an order without its order
      Join({{36}}),                                           // a piecewise without its grid
      Join({{34, 1, 0, 0, 0, 0, 1, '5', 0, 0}}),              // a number cut inside its value
      Join({{18, 16, 0, 1, 0, 1}, good}),                     // brackets around a good grid, then: fine
  };
  for (size_t i = 0; i < records.size(); ++i) {
    int32_t error = 0;
    const NodeRef node = LoadBytes(records[i], &error);
    if (i + 1 == records.size()) {
      EXPECT_EQ(error, 0);
      // The inner brackets are the grid's own row and the outer pair comes from the bracket node
      // around it.
      EXPECT_EQ(Linear(node), "[[ok]]");
      continue;
    }
    EXPECT_EQ(node.Raw(), nullptr) << i;
    EXPECT_NE(error, 0) << i;
  }
  // A family asked for a kind that is not its own refuses it.
  McsVarReader reader(std::make_unique<MemoryStreamFile>(good));
  // The stream holds a complete text record, so the failure can come only from the kind: a
  // fraction has two children and does not belong to the loader for one.
  EXPECT_EQ(MathNode::LoadOneChild(&reader, kNodeKindFraction), nullptr);
  EXPECT_EQ(reader.ErrorCode(), kStreamErrGeneral);
  // A fresh reader keeps the error of the first refusal from being mistaken for the second.
  McsVarReader reader2(std::make_unique<MemoryStreamFile>(good));
  EXPECT_EQ(MathNode::LoadMatrix(&reader2, kNodeKindSum), nullptr);
  EXPECT_EQ(reader2.ErrorCode(), kStreamErrGeneral);
}

// The cuts run from an empty stream to one byte short of the whole, so they also fall exactly
// between two child records. Even there the load must give no node and report an error, not return
// the part that was complete.
TEST(TemplateStoreTest, EveryCutOfARecordReadsNothing) {
  const auto bytes = SaveBytes(EveryKind().Get());
  for (size_t n = 0; n < bytes.size(); ++n) {
    int32_t error = 0;
    const NodeRef node = LoadBytes(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(n)), &error);
    EXPECT_EQ(node.Raw(), nullptr) << n;
    EXPECT_NE(error, 0) << n;
  }
}
