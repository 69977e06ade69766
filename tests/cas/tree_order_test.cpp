// Orders of trees: worked examples, properties over a corpus of random small
// trees, sorting and merging, and the depth budget on a deep tree.
#include "cas/core/tree_order.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "cas/core/cas_settings.h"
#include "cas/core/depth_guard.h"
#include "cas/core/expr_node.h"
#include "engine_fixture.h"
#include "number_test_util.h"

namespace { inline namespace TLX_UNITY_ID {

using namespace number_test;
using TreeOrderTest = EngineTest;

// Checks how expression trees are ordered, sorted and merged. A comparison gives -1 when its first
// argument belongs earlier, 1 when it belongs later and 0 for a tie, and the sorting and merging
// calls rest on that sign. Engine calls run inside Run, which returns the error code, so 0 means
// that the body ended without an engine error. The compare mode is shared engine state that
// changes what counts as a tie. The random tests judge the comparison against a separate
// structural check, and the deep-tree test runs on a thread with a small stack.
ExprNode* X() { return CasNameNode("x"); }
ExprNode* Name(const char* n) { return CasNameNode(n); }
ExprNode* Bin(int op, ExprNode* a, ExprNode* b) { return CasMakeBinary(op, a, b); }

// Numbers come before names, and x, y and z come after other names. Within each of these groups
// the later letter comes first, so b precedes a and y precedes x.
TEST_F(TreeOrderTest, WorkedExamples) {
  ASSERT_EQ(Run([] {
              EXPECT_EQ(CasCompareTrees(Int(2), X()), -1);
              EXPECT_EQ(CasCompareTrees(X(), Int(2)), 1);
              EXPECT_EQ(CasCompareTrees(X(), Name("y")), 1);
              EXPECT_EQ(CasCompareTrees(Name("z"), Name("a")), 1);
              EXPECT_EQ(CasCompareTrees(Name("a"), Name("b")), 1);
              // The kind of leaf decides here and not the value: the integer 3 is placed before
              // the decimal 2.5.
              EXPECT_EQ(CasCompareTrees(Dec("2.5"), Int(3)), 1);
              // The order of bare names and the order of name leaves point in opposite directions
              // for the same pair, so one cannot stand in for the other.
              EXPECT_EQ(CasCompareNames(CasLeafName(Name("ab")), CasLeafName(Name("a"))), -1);
              EXPECT_EQ(CasCompareTrees(Name("ab"), Name("a")), 1);
              // Equality is structural: 2 + x and x + 2 have the same value but their arguments
              // stand in a different order.
              EXPECT_FALSE(CasTreesEqual(Bin(kOpSum, Int(2), X()), Bin(kOpSum, X(), Int(2))));
              EXPECT_TRUE(CasTreesEqual(Bin(kOpSum, Int(2), X()), Bin(kOpSum, Int(2), X())));
              EXPECT_EQ(CasCompareForSort(Int(3), X()), -1);
              ExprNode* threeX = Bin(kOpProduct, Int(3), X());
              ExprNode* fiveX = Bin(kOpProduct, Int(5), X());
              // In mode 0 two products that differ in their numeric factor tie. In mode 1 the
              // factors are compared as well, larger first, so 5·x goes before 3·x.
              EXPECT_EQ(CasCompareForSort(threeX, fiveX), 0);
              CasSetCompareMode(1);
              EXPECT_EQ(CasCompareForSort(threeX, fiveX), 1);
              // The mode outlives the call, so it is put back before the remaining expectations.
              CasSetCompareMode(0);
              EXPECT_EQ(CasCompareOps(171, 172), 1);  // re and im exchanged
              // Upper case counts as well, but the name has to be a single letter.
              EXPECT_TRUE(CasIsXYZName(CasLeafName(Name("Y"))));
              EXPECT_FALSE(CasIsXYZName(CasLeafName(Name("xy"))));
            }),
            0);
}

ExprNode* Infinity(long sign) { return CasMakeUnary(kOpInfinity, Int(sign)); }

// The result is 1 when the second value is the larger and -1 when the first is. Mode 1 compares by
// value and mode 2 by magnitude, so -7 against 3 gives 1 in mode 1 and -1 in mode 2.
TEST_F(TreeOrderTest, NumericValuesAreJudgedOnEvaluatedCopies) {
  struct Case {
    const char* what;
    int mode;
    // The trees are given as functions because the table is set up outside Run, while the trees
    // are built inside it, after the mode has been set.
    ExprNode* (*a)();
    ExprNode* (*b)();
    int expected;  // larger first
  };
  // Some rows set the exceptions to the plain order. A complex number goes before a real one even
  // when its real part is smaller, as with 1+i against 9. Infinities keep their sign in mode 2, so
  // minus infinity comes after -100. Whatever has no numeric value, a name or a failing division,
  // ties.
  const Case cases[] = {
      {"2 against 5", 1, [] { return Int(2); }, [] { return Int(5); }, 1},
      {"2.5 against 5/2", 1, [] { return Dec("2.5"); }, [] { return Frac(5, 2); }, 0},
      {"2*3 is 6", 1, [] { return Bin(kOpProduct, Int(2), Int(3)); }, [] { return Int(5); }, -1},
      {"6/2 is 3", 1, [] { return Int(2); }, [] { return Bin(kOpDivide, Int(6), Int(2)); }, 1},
      {"sqrt(9) is 3", 1, [] { return CasMakeUnary(kOpSqrt, Int(9)); }, [] { return Dec("2.9"); }, -1},
      {"-7 by value", 1, [] { return CasMakeUnary(kOpNegate, Int(7)); }, [] { return Int(3); }, 1},
      {"-7 by magnitude", 2, [] { return CasMakeUnary(kOpNegate, Int(7)); }, [] { return Int(3); }, -1},
      {"complex numbers by their real parts", 1, [] { return Cx(Int(1), Int(5)); },
       [] { return Cx(Int(3), Int(0)); }, 1},
      {"a complex number first", 1, [] { return Int(9); }, [] { return Cx(Int(1), Int(1)); }, 1},
      {"plus infinity before a finite value", 2, [] { return Infinity(1); }, [] { return Int(100); }, -1},
      {"minus infinity after a finite value", 2, [] { return Infinity(-1); }, [] { return Int(-100); }, 1},
      {"two infinities tie", 2, [] { return Infinity(1); }, [] { return Infinity(-1); }, 0},
      {"an error node ties", 1, [] { return CasMakeError(kCasDomain); }, [] { return Int(1); }, 0},
      {"a failing evaluation ties", 1, [] { return Bin(kOpDivide, Int(1), Int(0)); }, [] { return Int(1); }, 0},
      {"a name has no value", 1, [] { return X(); }, [] { return Int(1); }, 0},
  };
  for (const Case& c : cases) {
    // No comparison gives 99, so a body that stops before the call cannot pass for a result.
    int got = 99;
    EXPECT_EQ(Run([&] {
                CasSetCompareMode(c.mode);
                ExprNode* a = c.a();
                ExprNode* b = c.b();
                const std::string before = Show(a) + " " + Show(b);
                got = CasCompareNumericValues(a, b);
                EXPECT_EQ(Show(a) + " " + Show(b), before) << c.what;  // the arguments stay as they were
                // Swapping the arguments must flip the sign, and a tie must stay a tie.
                EXPECT_EQ(CasCompareNumericValues(b, a), -got) << c.what;
                EXPECT_EQ(CasHeapCheck(), nullptr);
              }),
              0)
        << c.what;
    EXPECT_EQ(got, c.expected) << c.what;
  }
}

TEST_F(TreeOrderTest, SortingPutsNumbersFirstAndEqualArgumentsInReverse) {
  ASSERT_EQ(Run([] {
              ExprNode* sum = Bin(kOpSum, X(), Int(4));
              CasAppendArg(sum, Name("a"));
              CasAppendArg(sum, Int(2));
              CasSortArgs(sum, 1, CasCompareForSort);
              // Names are shown without their letters, so the text proves the order of the numbers
              // alone; the next check tells a from x.
              EXPECT_EQ(Show(sum), "op13(2,4,op3(),op3())");  // numbers tie in mode 0: the later first
              EXPECT_EQ(CasCompareTrees(CasGetArg(sum, 2), Name("a")), 0);  // x, y, z come last
              // Three equal arguments: distinguish them by their flags.
              ExprNode* list = CasNewNode(kOpList, 0);
              for (uint8_t mark : {1, 2, 3}) {
                ExprNode* one = Int(1);
                // The comparison does not look at the flags, so they can serve as labels that show
                // where an equal argument ended up.
                one->flags = mark;
                CasAppendArg(list, one);
              }
              CasSortArgs(list, 1, CasCompareTrees);
              EXPECT_EQ(CasGetArg(list, 0)->flags, 3);
              EXPECT_EQ(CasGetArg(list, 1)->flags, 2);
              EXPECT_EQ(CasGetArg(list, 2)->flags, 1);
              EXPECT_EQ(CasHeapCheck(), nullptr);
            }),
            0);
}

// Long argument lists are merge-sorted: the order, ties included, is the one
// the insertion sort gives, in both directions.
TEST_F(TreeOrderTest, LongListsSortAsTheInsertionSortDoes) {
  ASSERT_EQ(Run([] {
              std::mt19937 rng(42);
              // One length just above sixteen, one in the middle and one just above a power of
              // two, so runs of uneven length have to be merged.
              for (int n : {17, 40, 257}) {
                for (int dir : {1, -1}) {
                  ExprNode* list = CasNewNode(kOpList, 0);
                  for (int i = 0; i < n; ++i) {
                    // Five names and seven integers fill the list, so with these lengths many
                    // arguments are equal and the handling of ties is tested.
                    ExprNode* t = rng() % 3 == 0 ? Name(std::string(1, static_cast<char>('a' + rng() % 5)).c_str())
                                                 : Int(static_cast<int>(rng() % 7));
                    // The label changes after sixteen arguments: positions 0 to 15 carry 0, 16 to
                    // 31 carry 16, and position 256 carries 0 again. Equal arguments that share a
                    // label cannot be told apart.
                    t->flags = static_cast<uint8_t>(i & 0xF0);  // tells equal arguments apart
                    CasAppendArg(list, t);
                  }
                  // The insertion sort, argument by argument.
                  ExprNode* copy = CasCopyTree(list);
                  // A node keeps its first argument in itself and the others in a chain of cells.
                  // The insertion routine works on cells, so the first argument gets a temporary
                  // one to start the sorted chain.
                  auto* head = static_cast<ExprCell*>(CasAlloc(sizeof(ExprCell)));
                  head->arg = copy->first;
                  head->next = 0;
                  ExprCell* chain = head;
                  for (ExprCell* c = CasRest(copy); c;) {
                    // The next cell is read before the insertion, which links c into the sorted
                    // chain and so overwrites its link.
                    ExprCell* next = CasCellNext(c);
                    chain = CasInsertSorted(c, chain, dir, CasCompareTrees);
                    c = next;
                  }
                  // The head of the sorted chain goes back into the node: its argument becomes the
                  // first one and its link becomes the rest. Its cell is then surplus and is
                  // freed, leaving n - 1 cells for n arguments, whichever cell ended up in front.
                  copy->first = chain->arg;
                  copy->rest = chain->next;
                  CasFree(chain);
                  CasSortArgs(list, dir, CasCompareTrees);
                  for (int i = 0; i < n; ++i) {
                    EXPECT_EQ(CasCompareTrees(CasGetArg(list, i), CasGetArg(copy, i)), 0) << n << " " << i;
                    EXPECT_EQ(CasGetArg(list, i)->flags, CasGetArg(copy, i)->flags) << n << " " << i;
                  }
                }
              }
              EXPECT_EQ(CasHeapCheck(), nullptr);
            }),
            0);
}

TEST_F(TreeOrderTest, MergingAndSortedLists) {
  ASSERT_EQ(Run([] {
              ExprNode* list = Bin(kOpList, Bin(kOpEqual, X(), Int(1)), Bin(kOpEqual, X(), Int(2)));
              // An element equal to one already in the list is not added, so the count stays at 2.
              CasMergeTerm(list, Bin(kOpEqual, X(), Int(1)));
              EXPECT_EQ(list->argc, 2);
              ExprNode* numbers = Bin(kOpList, Int(1), Int(5));
              // The merges put 3 between two elements, 9 at the end, 0 at the front and 4 in the
              // middle, and the list stays sorted without a separate sort. The lookups below
              // depend on that order.
              CasMergeTerm(numbers, Int(3));
              CasMergeTerm(numbers, Int(9));
              CasMergeTerm(numbers, Int(0));
              CasMergeTerm(numbers, Int(4));
              EXPECT_EQ(Show(numbers), "op7(0,1,3,4,5,9)");
              EXPECT_TRUE(CasSortedContains(numbers, Int(4)));
              EXPECT_FALSE(CasSortedContains(numbers, Int(2)));
              EXPECT_EQ(Show(CasFirstCommonElement(numbers, Bin(kOpList, Int(4), Int(9)))), "4");
              // This call and the truncations are given copies, so numbers is still whole for the
              // checks that follow.
              EXPECT_EQ(Show(CasIntersectSorted(CasCopyTree(numbers), Bin(kOpList, Int(3), Int(9)))), "op7(3,9)");
              EXPECT_EQ(Show(CasTruncateAfter(CasCopyTree(numbers), Int(3))), "op7(0,1,3)");
              // The cut falls after the last element that is not beyond the given one. Since -1
              // comes before 0, nothing remains and the list is empty, not null.
              EXPECT_EQ(Show(CasTruncateAfter(CasCopyTree(numbers), Int(-1))), "op7()");
            }),
            0);
}

// Random small trees of numbers, names, sums, products, powers, lists and calls.
class TreeMaker {
 public:
  explicit TreeMaker(uint32_t seed) : rng_(seed) {}
  ExprNode* Make(int depth) {
    // Below depth 3 half of the draws give an operator; from depth 3 on the range is cut to the
    // five leaf cases, which ends the recursion.
    const uint32_t r = rng_() % (depth > 2 ? 5 : 10);
    switch (r) {
      // The cast to a signed type comes before the subtraction; in unsigned arithmetic 0 - 3 would
      // wrap to a huge number instead of giving -3.
      case 0: return Int(static_cast<long>(rng_() % 7) - 3);
      case 1: return Dec(kDecimals[rng_() % 4]);
      case 2: return Frac(1 + rng_() % 3, 2 + rng_() % 3);
      case 3: {
        ExprNode* n = CasNameNode(kNames[rng_() % 5]);
        CasLeafNameFlags(n) = static_cast<uint8_t>(rng_() % 8);  // name flags do not count
        return n;
      }
      // The imaginary part is 1 or 2, so the number is properly complex.
      case 4: return CasMakeBinaryNumeric(kOpComplex, Int(rng_() % 3), Int(1 + rng_() % 2));
      default: {
        static const int kOps[] = {kOpSum, kOpProduct, kOpPower, kOpList, kOpCall, 21};
        const int op = kOps[rng_() % 6];
        // A power gets two arguments and op 21 one. The other operators get one to three, so sums
        // and products with a single argument occur as well.
        const int argc = op == kOpPower ? 2 : op == 21 ? 1 : 1 + static_cast<int>(rng_() % 3);
        ExprNode* n = CasNewNode(op, 0);
        for (int i = 0; i < argc; ++i) CasAppendArg(n, Make(depth + 1));
        return n;
      }
    }
  }

 private:
  static constexpr const char* kDecimals[] = {"2.5", "-1.25", "3", "0.5"};
  static constexpr const char* kNames[] = {"x", "y", "a", "ab", "t1"};
  std::mt19937 rng_;
};

// The test's own structural identity: ops, counts and payloads (name flags aside).
bool SameStructure(const ExprNode* a, const ExprNode* b) {
  // Two nulls are the same and a null differs from a tree; past this line both pointers can be
  // read.
  if (!a || !b) return a == b;
  if (a->op != b->op || a->argc != b->argc) return false;
  // The ops are equal here, so both payloads have the same layout. Ops without a case are told
  // apart by their arguments alone.
  switch (a->op) {
    case kOpInteger: return IntText(a) == IntText(b);
    case kOpDecimal: return std::memcmp(a->payload, b->payload, 12) == 0;
    case kOpName: return std::memcmp(a->payload, b->payload, 8) == 0;
    default: break;
  }
  for (int i = 0; i < a->argc; ++i)
    if (!SameStructure(CasGetArg(a, i), CasGetArg(b, i))) return false;
  return true;
}

TEST_F(TreeOrderTest, StructuralOrderIsAntisymmetricAndZeroExactlyForIdenticalTrees) {
  ASSERT_EQ(Run([] {
              TreeMaker maker(31337);
              std::vector<ExprNode*> corpus;
              for (int i = 0; i < 1500; ++i) corpus.push_back(maker.Make(0));
              std::mt19937 rng(5);
              for (int k = 0; k < 20000; ++k) {
                const ExprNode* a = corpus[rng() % corpus.size()];
                const ExprNode* b = corpus[rng() % corpus.size()];
                // Both directions are computed to check that they are opposite. Zero must then
                // coincide with structural identity, which rules out a false tie as well as a
                // difference reported for equal trees. Pairs are drawn with repetition, so a tree
                // can also meet itself.
                const int ab = CasCompareTrees(a, b), ba = CasCompareTrees(b, a);
                ASSERT_EQ(ab, -ba) << Show(a) << " vs " << Show(b);
                ASSERT_EQ(ab == 0, SameStructure(a, b)) << Show(a) << " vs " << Show(b);
              }
              for (const ExprNode* t : corpus) {
                ExprNode* copy = CasCopyTree(t);
                ASSERT_EQ(CasCompareTrees(t, copy), 0) << Show(t);
                ASSERT_TRUE(CasTreesEqual(t, copy));
                CasFreeTree(copy);
              }
              // Sorted arguments are in order and the same multiset.
              for (int k = 0; k < 300; ++k) {
                ExprNode* list = CasNewNode(kOpList, 0);
                const int n = 2 + static_cast<int>(rng() % 8);
                // The list gets copies because it is freed at the end of the round, while the
                // corpus serves later rounds.
                for (int i = 0; i < n; ++i) CasAppendArg(list, CasCopyTree(corpus[rng() % corpus.size()]));
                ExprNode* before = CasCopyTree(list);
                CasSortArgs(list, 1, CasCompareTrees);
                ASSERT_EQ(list->argc, n);
                // Checking neighbours is enough for a consistent order, and a tie between them is
                // allowed.
                for (int i = 0; i + 1 < n; ++i) ASSERT_LE(CasCompareTrees(CasGetArg(list, i), CasGetArg(list, i + 1)), 0);
                for (int i = 0; i < n; ++i) {
                  // For each sorted argument the number of its equals before and after must agree.
                  // An argument that occurs three times has to count 3 on both sides, so one lost
                  // or doubled by the sort is noticed although the length is right.
                  int inBefore = 0, inAfter = 0;
                  for (int j = 0; j < n; ++j) {
                    inBefore += SameStructure(CasGetArg(list, i), CasGetArg(before, j));
                    inAfter += SameStructure(CasGetArg(list, i), CasGetArg(list, j));
                  }
                  ASSERT_EQ(inBefore, inAfter);
                }
                CasFreeTree(list);
                CasFreeTree(before);
              }
              EXPECT_EQ(CasHeapCheck(), nullptr);
            }),
            0);
}

// Runs body on a thread with a 4 MiB stack, so that a walker without the
// guard fails here instead of passing on the main thread's larger stack.
void OnSmallStack(const std::function<void()>& body) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 4u << 20);
  pthread_t thread;
  // The lambda captures nothing, so it converts to the plain function pointer that pthread_create
  // takes; the body travels through the void pointer.
  auto run = [](void* arg) -> void* {
    (*static_cast<const std::function<void()>*>(arg))();
    return nullptr;
  };
  // The cast drops const just for the parameter type, since the thread reads the function as const
  // again. If no thread can be created the helper returns here and the body does not run.
  ASSERT_EQ(pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&body)), 0);
  // body and attr belong to this call, so the thread has to end before the function returns.
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

TEST_F(TreeOrderTest, DeepTreesAreCopiedAndFreedAndComparisonsStopAtTheDepthCap) {
  CasSetHeapUnits(64);  // room for two chains of 100000 nodes
  OnSmallStack([this] {
    ExprNode* chain = nullptr;
    ASSERT_EQ(Run([&] {
                chain = X();
                for (int i = 0; i < 100000; ++i) chain = CasMakeUnary(kOpNegate, chain);
                // Copying and freeing must work at a depth where comparing is refused, so they may
                // not be bound by the depth cap.
                ExprNode* copy = CasCopyTree(chain);
                CasFreeTree(copy);
              }),
              0);
    EXPECT_EQ(CasHeapCheck(), nullptr);
    ExprNode* other = nullptr;
    ASSERT_EQ(Run([&] { other = CasCopyTree(chain); }), 0);
    // The two chains are identical, so the comparison finds no early difference and has to descend
    // until the cap stops it with kCasMemory.
    EXPECT_EQ(Run([&] { CasCompareTrees(chain, other); }), kCasMemory);
    EXPECT_EQ(Run([&] { CasCompareForSort(chain, other); }), kCasMemory);
    // The depth count must be back at zero after an error. A remainder would shorten the budget of
    // later walks.
    EXPECT_EQ(g_cas.treeDepth, 0);
    EXPECT_EQ(CasHeapCheck(), nullptr);
    ASSERT_EQ(Run([&] {
                CasFreeTree(chain);
                CasFreeTree(other);
              }),
              0);
    EXPECT_EQ(CasHeapCheck(), nullptr);
    CasMemoryReset();
    EXPECT_EQ(CasHeapCheck(), nullptr);
  });
}

}}  // namespace
