// The list commands' shared routines on built trees: argument editors, the
// approximation list and its backend, the two-value extrema, merging, the
// order-statistics services, and the fast sorts against a literal rendering
// of the handheld's restarting scans.
#include "cas/commands/list/list_helpers.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "cas/algebra/arith.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/commands/list/list_commands.h"
#include "cas/core/cas_ops.h"
#include "cas/core/engine_services.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "engine_fixture.h"
#include "number_test_util.h"
#include "numtext/decimal_backend.h"

namespace { inline namespace TLX_UNITY_ID {

using namespace number_test;

// The items become the arguments in the order given. The tests free the list alone, and its items
// go with it.
ExprNode* List(std::initializer_list<ExprNode*> items) { return CasNodeOfArgs(kOpList, std::vector<ExprNode*>(items)); }

// Null and non-list results print as text too, so a failed comparison shows what came back
// instead. The size test is above 1 only once something follows the opening brace, so no comma
// precedes the first item, and an empty list prints as {}.
std::string ShowList(const ExprNode* list) {
  if (!list) return "null";
  if (list->op != kOpList) return "op" + std::to_string(list->op) + ":" + Show(list);
  std::string s = "{";
  for (ExprNode* e : CasArgVector(list)) s += (s.size() > 1 ? "," : "") + Show(e);
  return s + "}";
}

class ListHelpersTest : public EngineTest {};

// Positions count from 0. The checks run on one list, so each expected text depends on the edits
// before it.
TEST_F(ListHelpersTest, ArgumentEditorsInsertRemoveAndReplaceByPosition) {
  ASSERT_EQ(Run([&] {
              ExprNode* l = List({Int(1), Int(2), Int(3)});
              CasInsertArgAt(l, Int(9), 3);  // n equal to the count appends
              EXPECT_EQ(ShowList(l), "{1,2,3,9}");
              CasInsertArgAt(l, Int(8), 1);  // n = 1 makes the second argument
              EXPECT_EQ(ShowList(l), "{1,8,2,3,9}");
              CasInsertArgAt(l, Int(7), 0);
              EXPECT_EQ(ShowList(l), "{7,1,8,2,3,9}");
              // From {7,1,8,2,3,9} the first removal leaves {1,8,2,3,9}. Position 4 is then the 9,
              // and position 1 of the remaining {1,8,2,3} is the 8. Later positions refer to the
              // list as already shortened.
              CasRemoveArgAt(l, 0);
              CasRemoveArgAt(l, 4);  // the last
              CasRemoveArgAt(l, 1);
              EXPECT_EQ(ShowList(l), "{1,2,3}");
              // The 5 replaces the 3 and gives {1,2,5}. The out-of-range call leaves that alone,
              // and the drop then takes the 5 away, so {1,2} remains.
              CasSetArg(l, Int(5), 2);
              CasSetArg(l, Int(6), 7);  // past the end: nothing changes, the tree is freed
              CasDropLastArg(l);
              EXPECT_EQ(ShowList(l), "{1,2}");
              EXPECT_EQ(l->argc, 2);
              // With no arguments, position 0 equals the count, so this is the appending case on
              // an empty node.
              ExprNode* empty = CasNewNode(kOpList, 0);
              CasInsertArgAt(empty, Int(4), 0);
              EXPECT_EQ(ShowList(empty), "{4}");
              CasFreeTree(empty);
              CasFreeTree(l);
            }),
            0);
}

TEST_F(ListHelpersTest, ApproxListGivesDecimalsUndefinedOrDomain) {
  ASSERT_EQ(Run([&] {
              // The three items cover an integer, a fraction and a signed infinity. The infinity
              // passes through in place, while the integer turns into a decimal.
              ExprNode* in = List({Int(1), Frac(1, 2), CasMakeMinusInfinity()});
              ExprNode* a = CasApproxList(in);
              EXPECT_EQ(a->op, kOpList);
              EXPECT_EQ(a->argc, 3);
              EXPECT_EQ(CasFirst(a)->op, kOpDecimal);
              EXPECT_TRUE(CasIsMinusInfinity(CasGetArg(a, 2)));
              EXPECT_EQ(in->argc, 3) << "the input stays untouched";
              EXPECT_EQ(CasFirst(in)->op, kOpInteger);
              EXPECT_TRUE(CasIsMinusInfinity(CasGetArg(in, 2)));
              CasFreeTree(a);
              CasFreeTree(in);
              // An infinity without a sign makes the whole result undefined, unlike the minus
              // infinity above, which stays as one item.
              ExprNode* u = CasApproxList(List({Int(1), CasMakeInfinity()}));
              EXPECT_EQ(u->op, kOpUndefinedName);
              CasFreeTree(u);
              u = CasApproxList(List({CasMakeUndefined(), Int(1)}));
              EXPECT_EQ(u->op, kOpUndefinedName);
              CasFreeTree(u);
              // A bare name has no decimal value, so the call gives a domain error in place of a
              // list.
              ExprNode* e = CasApproxList(List({Int(1), CasNameX()}));
              EXPECT_TRUE(CasIsErrorCode(e, kCasDomain));
              CasFreeTree(e);
            }),
            0);
}

// PendingBreak returns this whenever the engine polls, so a nonzero value acts as a break that is
// waiting. It has to be 0 again before other engine work uses that poll.
int g_breakCode = 0;
int PendingBreak() { return g_breakCode; }
int NoBreak() { return 0; }

TEST_F(ListHelpersTest, ApproxListRestoresTheBackendOnEveryWayOut) {
  // Starting from a known backend makes a change left behind by any of the three calls visible in
  // the check after it.
  BcdSelectBackend(kBcdBackendBuiltin);
  ASSERT_EQ(Run([&] { CasFreeTree(CasApproxList(List({Int(1), Frac(1, 3)}))); }), 0);
  EXPECT_EQ(BcdGetBackend(), kBcdBackendBuiltin);
  ASSERT_EQ(Run([&] { CasFreeTree(CasApproxList(List({CasNameX()}))); }), 0);
  EXPECT_EQ(BcdGetBackend(), kBcdBackendBuiltin);
  // A break raised while an element is approximated leaves through the scope.
  g_breakCode = 1;
  CasSetBreakPolls(PendingBreak, NoBreak);
  // The code is kept rather than asserted on the spot, so that the polls are put back before
  // anything is checked.
  const int code = Run([&] {
    // The plain sum x+1 is not a finished number, so approximating it takes evaluation work, and
    // the waiting break is noticed during that work.
    ExprNode* slow = CasMakeBinaryPlain(kOpSum, CasNameX(), Int(1));
    CasFreeTree(CasApproxList(List({slow})));
  });
  // The harmless poll comes back before the expectations, so a failed check cannot leave the break
  // waiting for later tests.
  CasSetBreakPolls(NoBreak, NoBreak);
  g_breakCode = 0;
  EXPECT_NE(code, 0) << "the approximation polls the break test";
  EXPECT_EQ(BcdGetBackend(), kBcdBackendBuiltin);
}

TEST_F(ListHelpersTest, ExtremaKeepFirstForMaxAndSecondForMinOnTies) {
  ASSERT_EQ(Run([&] {
              // The integer 2 and the decimal 2 have the same value but different ops, so the op
              // of the result tells which argument was returned: the integer is the first, the
              // decimal the second.
              ExprNode* m = CasMax2(Int(2), Dec("2"));
              EXPECT_EQ(m->op, kOpInteger);
              CasFreeTree(m);
              m = CasMin2(Int(2), Dec("2"));
              EXPECT_EQ(m->op, kOpDecimal);
              CasFreeTree(m);
              m = CasMin2(Frac(1, 2), Dec("0.5"));
              EXPECT_EQ(m->op, kOpDecimal);
              CasFreeTree(m);
              m = CasMax2(Frac(1, 2), Dec("0.5"));
              EXPECT_EQ(m->op, kOpFraction);
              CasFreeTree(m);
              // A name against a number has no order, so neither argument can be chosen and the
              // result is an unevaluated node with op 99. For the minimum below the op is 102.
              m = CasMax2(CasNameX(), Int(1));
              EXPECT_EQ(m->op, 99);
              CasFreeTree(m);
              m = CasMin2(CasMakeUndefined(), CasNameX());
              EXPECT_EQ(m->op, 102);
              EXPECT_TRUE(CasIsUnsignedInfinity(CasFirst(m))) << "Undefined stands as unsigned infinity";
              CasFreeTree(m);
              // A signed infinity does have a place in the order: minus infinity lies below -5, so
              // the maximum is the plain number.
              m = CasMax2(CasMakeMinusInfinity(), Int(-5));
              EXPECT_EQ(Show(m), "-5");
              CasFreeTree(m);
            }),
            0);
}

TEST_F(ListHelpersTest, MergingKeepsFirstOccurrencesAndAddsCounts) {
  ASSERT_EQ(Run([&] {
              // The decimal 2 at position 2 meets the integer 2 at position 0, and the second 1
              // meets the first. The counts become 1+1 and 1+1, and the values keep the order of
              // first appearance.
              ExprNode* v = List({Int(2), Int(1), Dec("2"), Int(1)});
              ExprNode* c = List({Int(1), Int(1), Int(1), Int(1)});
              CasMergeEqualValues(&v, &c);
              EXPECT_EQ(ShowList(v), "{2,1}");
              EXPECT_EQ(CasFirst(v)->op, kOpInteger) << "the first occurrence stays";
              EXPECT_EQ(ShowList(c), "{2,2}");
              CasFreeTree(v);
              CasFreeTree(c);
              // Symbolic values merge by difference; a decimal meets its fraction.
              v = List({CasNameX(), Frac(1, 2), CasNameX(), Dec("0.5"), Int(3)});
              // The different counts show which entries were joined: x collects 1+3=4, one half
              // collects 2+4=6, and the 3 keeps its 5.
              c = List({Int(1), Int(2), Int(3), Int(4), Int(5)});
              CasMergeEqualValues(&v, &c);
              EXPECT_EQ(v->argc, 3);
              EXPECT_EQ(ShowList(c), "{4,6,5}");
              CasFreeTree(v);
              CasFreeTree(c);
              v = List({Int(5), Int(6), Int(7)});
              c = List({Int(0), Int(2), Int(0)});
              // Both lists lose the same positions. The 5 and the 7 go with their zero counts, so
              // value 6 still stands opposite count 2.
              CasDropZeroFrequencies(&v, &c);
              EXPECT_EQ(ShowList(v), "{6}");
              EXPECT_EQ(ShowList(c), "{2}");
              CasFreeTree(v);
              CasFreeTree(c);
            }),
            0);
}

TEST_F(ListHelpersTest, WeightedMedianReportsItsGroupAndTheLowerHalfIsCut) {
  ASSERT_EQ(Run([&] {
              ExprNode* v = List({Int(1), Int(2), Int(3), Int(4)});
              ExprNode* f = List({Int(2), Int(1), Int(3), Int(2)});  // 1 1 2 3 3 3 4 4
              int16_t groups = 0;
              // The running counts are 2, 3, 6 and 8. The middle places of eight items are the
              // fourth and the fifth, both inside the third group, so the median is 3 and groups,
              // counted from 1, is 3.
              ExprNode* m = CasWeightedMedian(v, f, &groups);
              EXPECT_EQ(Show(m), "3");
              EXPECT_EQ(groups, 3);
              CasFreeTree(m);
              // The first two groups supply 2+1=3 of the four items wanted, so the third group is
              // cut from 3 to 1 and the fourth is dropped. The group number has to come from the
              // median call on the same lists.
              CasLowerHalfFrequencies(&v, &f, groups, 1);  // the lowest four: 1 1 2 3
              EXPECT_EQ(ShowList(v), "{1,2,3}");
              EXPECT_EQ(ShowList(f), "{2,1,1}");
              CasFreeTree(v);
              CasFreeTree(f);
              // With a total frequency of zero there is no middle item, so the median is undefined
              // rather than the one value listed.
              v = List({Int(1)});
              f = List({Int(0)});
              m = CasWeightedMedian(v, f, &groups);
              EXPECT_EQ(m->op, kOpUndefinedName);
              CasFreeTree(m);
              CasFreeTree(v);
              CasFreeTree(f);
            }),
            0);
}

TEST_F(ListHelpersTest, ModeResultTakesEveryValueOfTheHighestCount) {
  ASSERT_EQ(Run([&] {
              // The integer 3 and the decimal 3 count as the same frequency, so 8 and 9 tie for
              // the highest.
              ExprNode* r = CasModeResult(List({Int(7), Int(8), Int(9)}), List({Int(1), Int(3), Dec("3")}));
              EXPECT_EQ(ShowList(r), "{8,9}");
              CasFreeTree(r);
              // A single winner comes back as the bare value, not as a list of one.
              r = CasModeResult(List({Int(7), Int(8)}), List({Int(1), Int(3)}));
              EXPECT_EQ(Show(r), "8");
              CasFreeTree(r);
            }),
            0);
}

// --- The fast sorts against the restarting scans, written out as specified ---

// The pool of values the random lists draw from: ties, fractions equal to
// decimals, an irrational value and its decimal, and the signed infinities.
std::vector<ExprNode*> MakePool() {
  // The order of the pool matters, because the random lists draw from a prefix of it. The
  // infinities stand last, at indices 16 and 17, and turn up only when the prefix is long enough.
  ExprNode* sqrt2 = CasPow(Int(2), Frac(1, 2));
  return {Int(-2),      Int(-1),        Int(0),    Int(1),   Int(2),    Int(3),    Frac(1, 2),
          Frac(3, 2),   Frac(-1, 2),    Dec("0.5"), Dec("1.5"), Dec("2"), Dec("-1"), Dec("-0.5"),
          sqrt2,        Dec("1.41421356237310"), CasMakePlusInfinity(), CasMakeMinusInfinity()};
}

// Comparing the op as well keeps equal values of different kinds apart: the integer 2 is index 4,
// the decimal 2 index 11. A tree that matches nothing gives the pool size, an index no list draws,
// so the comparison fails.
size_t PoolIndex(const std::vector<ExprNode*>& pool, const ExprNode* t) {
  for (size_t i = 0; i < pool.size(); ++i)
    if (pool[i]->op == t->op && CasTreesEqual(pool[i], t)) return i;
  return pool.size();
}

bool IsInf(const ExprNode* a) { return a->op == kOpInfinity; }

// Moves one element forward and shifts those between one place back, in unchanged order: from 3 to
// 1 turns a,b,c,d into a,d,b,c. The callers pass a target before the source, so erasing first does
// not displace the target.
template <class T>
void MoveTo(std::vector<T>& v, size_t from, size_t to) {
  T x = v[from];
  v.erase(v.begin() + static_cast<long>(from));
  v.insert(v.begin() + static_cast<long>(to), x);
}

// Literal sortA/sortD on pool indices: first[a][b] says that element b belongs
// before front element a; rest[a][b] that b belongs before earlier element a.
std::vector<size_t> LiteralSort(std::vector<size_t> l, const std::vector<std::vector<char>>& first,
                                const std::vector<std::vector<char>>& rest) {
  // Takes at least one element, since the front is read without a check. For ascending order 3,1,2
  // becomes 1,3,2 in the first loop and 1,2,3 in the second.
  const size_t n = l.size();
  // A move changes the front element, so the scan starts over from index 1 with the new front. The
  // loop ends when a full pass finds nothing that belongs before it.
  for (bool moved = true; moved;) {
    moved = false;
    for (size_t i = 1; i < n; ++i) {
      if (first[l[0]][l[i]]) {
        MoveTo(l, i, 0);
        moved = true;
        break;
      }
    }
  }
  // The front is settled and stays out of this phase. After a move both inner loops stop, through
  // the break and the moved test, and the scan starts again at position 1.
  for (bool moved = true; moved;) {
    moved = false;
    for (size_t c = 1; c < n && !moved; ++c) {
      for (size_t f = c + 1; f < n; ++f) {
        if (rest[l[c]][l[f]]) {
          MoveTo(l, f, c);
          moved = true;
          break;
        }
      }
    }
  }
  return l;
}

// Literal paired sort on (key, companion) pairs with one comparison.
std::vector<size_t> LiteralKeySort(const std::vector<size_t>& keys, const std::vector<std::vector<char>>& greater) {
  // Sorts positions instead of keys, so the result is the order in which a companion list of
  // 0,1,2,... must come out.
  const size_t n = keys.size();
  std::vector<size_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = i;
  // Looks up the current order first, then the pool index of that key, then the table. The table
  // is strict, so equal keys do not trigger a move.
  auto before = [&](size_t earlier, size_t later) { return greater[keys[order[earlier]]][keys[order[later]]]; };
  for (bool moved = true; moved;) {
    moved = false;
    for (size_t i = 1; i < n; ++i) {
      if (before(0, i)) {
        MoveTo(order, i, 0);
        moved = true;
        break;
      }
    }
  }
  for (bool moved = true; moved;) {
    moved = false;
    for (size_t c = 1; c < n && !moved; ++c) {
      for (size_t f = c + 1; f < n; ++f) {
        if (before(c, f)) {
          MoveTo(order, f, c);
          moved = true;
          break;
        }
      }
    }
  }
  return order;
}

TEST_F(ListHelpersTest, FastSortsEqualTheRestartingScans) {
  ASSERT_EQ(Run([&] {
              std::vector<ExprNode*> pool = MakePool();
              // The approximation leaves its input untouched, so the pool pointers stay usable for
              // the copies and lookups further down.
              ExprNode* poolApprox = CasApproxList(CasNodeOfArgs(kOpList, pool));
              // An error or undefined result would have no item for each pool index, and the
              // tables below read approx by that index. The assertion leaves only the lambda.
              ASSERT_EQ(poolApprox->op, kOpList);
              const std::vector<ExprNode*> approx = CasArgVector(poolApprox);
              const size_t p = pool.size();
              // The later tables are copied from firstUp while it is still all zero, so it must be
              // declared first.
              std::vector<std::vector<char>> firstUp(p, std::vector<char>(p)), firstDown = firstUp, restUp = firstUp,
                                             restDown = firstUp, keyGreater = firstUp;
              for (size_t a = 0; a < p; ++a) {
                for (size_t b = 0; b < p; ++b) {
                  const ExprNode *la = pool[a], *lb = pool[b], *aa = approx[a], *ab = approx[b];
                  const int exact = CasCompareNumeric(la, lb);
                  const bool numbers = CasIsRealNumber(aa) && CasIsRealNumber(ab);
                  // The comparisons give 0 for equal, 1 for greater, 2 for less and 3 for
                  // undecided. Using 3 when a side is not a real number keeps the tests for 1 and
                  // 2 false.
                  const int byApprox = numbers ? CasCompareNumbers(aa, ab) : 3;
                  // The exact values decide, and the approximations count only where the exact
                  // comparison is undecided. Plus infinity in front gives way to anything but
                  // itself, and a finite front gives way to minus infinity.
                  firstUp[a][b] = exact == 1 || (exact == 3 && byApprox == 1) ||
                                  (IsInf(aa) && CasIsPlusInfinity(aa) && !CasIsPlusInfinity(ab)) ||
                                  (!IsInf(aa) && CasIsMinusInfinity(ab));
                  firstDown[a][b] = exact == 2 || (exact == 3 && byApprox == 2) ||
                                    (IsInf(aa) && CasIsMinusInfinity(aa) && !CasIsMinusInfinity(ab)) ||
                                    (!IsInf(aa) && CasIsPlusInfinity(ab));
                  // Behind the front only the approximations are compared, so two values that
                  // differ exactly but approximate alike are ordered in the first table and not in
                  // this one. That is why each direction needs two tables.
                  const int onApprox = CasCompareNumeric(aa, ab);
                  restUp[a][b] = onApprox == 1 || (IsInf(aa) && CasIsPlusInfinity(aa) && !CasIsPlusInfinity(ab)) ||
                                 (!IsInf(aa) && CasIsMinusInfinity(ab));
                  restDown[a][b] = onApprox == 2 ||
                                   (IsInf(aa) && CasIsMinusInfinity(aa) && !CasIsMinusInfinity(ab)) ||
                                   (!IsInf(aa) && CasIsPlusInfinity(ab));
                  // The paired sort goes by the approximated numbers alone, without the infinity
                  // rules of the other tables.
                  keyGreater[a][b] = byApprox == 1;
                }
              }
              // The fixed seed gives the same lists on each run, so the round number in a failure
              // message is enough to find the case again.
              std::mt19937 rng(66);
              for (int round = 0; round < 10000; ++round) {
                const size_t n = 1 + rng() % 60;
                // Few distinct values per list, so that ties are common.
                const size_t spread = 2 + rng() % (p - 1);
                std::vector<size_t> picks(n);
                // With 18 pool entries the spread runs from 2 to 18. A spread of 2 draws only -2
                // and -1, and it takes 18 to include minus infinity.
                for (size_t& x : picks) x = rng() % spread;
                const bool down = round % 2;
                std::vector<ExprNode*> items;
                // The sorted list is freed at the end of the round, so it is made of copies and
                // the pool lasts for the next one.
                for (size_t x : picks) items.push_back(CasCopyTree(pool[x]));
                ExprNode* list = CasNodeOfArgs(kOpList, items);
                // The approximations of the pool, computed once: the handheld's
                // routines run in the processor interpreter, and the sorts take
                // the list of them as given.
                std::vector<ExprNode*> approxItems;
                // The same picks in the same order keep item i of this list the approximation of
                // item i of the list being sorted.
                for (size_t x : picks) approxItems.push_back(CasCopyTree(approx[x]));
                ExprNode* a = CasNodeOfArgs(kOpList, approxItems);
                list = down ? CasSortDescendingCore(list, a) : CasSortAscendingCore(list, a);
                std::vector<size_t> fast;
                for (ExprNode* e : CasArgVector(list)) fast.push_back(PoolIndex(pool, e));
                CasFreeTree(list);
                // Indices are compared, not values, so two equal values that come out in the wrong
                // order, such as the integer 2 and the decimal 2, are still noticed.
                const std::vector<size_t> literal =
                    down ? LiteralSort(picks, firstDown, restDown) : LiteralSort(picks, firstUp, restUp);
                ASSERT_EQ(fast, literal) << "round " << round << (down ? " sortD" : " sortA");

                // The paired sort, which approximates its keys itself: keys from
                // the pool, the companion their positions, on every tenth list.
                if (round % 10) continue;
                std::vector<ExprNode*> keys, positions;
                for (size_t i = 0; i < n; ++i) {
                  keys.push_back(CasCopyTree(pool[picks[i]]));
                  // Each companion is its own starting position, so after the sort the companion
                  // list spells out the permutation that was applied.
                  positions.push_back(Int(static_cast<long>(i)));
                }
                ExprNode* k = CasNodeOfArgs(kOpList, keys);
                ExprNode* c = CasNodeOfArgs(kOpList, positions);
                CasSortByKey(&k, &c);
                std::vector<size_t> byKey;
                for (ExprNode* e : CasArgVector(c)) byKey.push_back(static_cast<size_t>(CasNodeToSmallInt(e)));
                CasFreeTree(k);
                CasFreeTree(c);
                ASSERT_EQ(byKey, LiteralKeySort(picks, keyGreater)) << "round " << round << " paired";
              }
              CasFreeTree(poolApprox);
            }),
            0);
}

// The x among the keys cannot be approximated. The error takes the place of the key list while the
// companion list stays as it was, so both slots still hold a tree to free.
TEST_F(ListHelpersTest, PairedSortHandsTheFailureToTheKeySlot) {
  ASSERT_EQ(Run([&] {
              ExprNode* k = List({Int(2), CasNameX()});
              ExprNode* c = List({Int(1), Int(2)});
              CasSortByKey(&k, &c);
              EXPECT_TRUE(CasIsErrorCode(k, kCasDomain));
              EXPECT_EQ(ShowList(c), "{1,2}");
              CasFreeTree(k);
              CasFreeTree(c);
            }),
            0);
}

}}  // namespace
