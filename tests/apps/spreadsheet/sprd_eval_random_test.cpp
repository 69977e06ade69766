// Random sheets of formulas with cycles and invalid references, recalculated by the cell
// engine, against an independent model (its own graph search in the formulas' fold order,
// strongly connected components, exact integers in a topological order) and against the
// plain recursion of the evaluation rules (same states, same order of computations).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "apps/spreadsheet/cells/sprd_compile.h"
#include "apps/spreadsheet/cells/sprd_functions.h"
#include "cas/applayer/heap_tree.h"
#include "cas/core/cas_ops.h"
#include "sprd_sheet_test_util.h"

namespace { inline namespace TLX_UNITY_ID {

// 25 rows by 12 columns give 300 cells. Formulas are taken modulo 97, so their values stay within
// 0..96 however long a chain of references gets.
constexpr int kRows = 25;
constexpr int kColumns = 12;
constexpr int kCells = kRows * kColumns;
constexpr int kModulus = 97;
constexpr int kInvalid = -1;

// Walk index (column by column) to a position and back.
int RowOf(int i) { return i % kRows + 1; }
int ColumnOf(int i) { return i / kRows + 1; }

// Index 30 is row 6 of column 2, so "$B$6"; twelve columns never need a second letter. Both parts
// are absolute so that the move in Type leaves these references alone.
std::string RefText(int i) {
  std::string s = "$";
  s += static_cast<char>('A' + ColumnOf(i) - 1);
  return s + "$" + std::to_string(RowOf(i));
}

struct ModelCell {
  int kind = 0;  // 0 absent, 1 constant, 2 formula, 3 emptied (the cell stays, without content)
  // Stays 0 for an emptied cell, whose expected value is taken from here too.
  int constant = 0;
  int addend = 0;
  std::vector<int> refs;  // in the formula's fold order; kInvalid for the invalid leaf
};

struct Layout {
  // A ModelCell cannot be made from an int, so the braces choose the size constructor: 300 absent
  // cells.
  std::vector<ModelCell> cells{kCells};
};

// A random cell: mostly formulas reading cells later in walk order, some reading anywhere
// (cycles), a few with an invalid reference.
ModelCell RandomCell(std::mt19937& random, int at) {
  ModelCell cell;
  // Of 100 rolls, 12 leave the cell absent, 12 make a constant from 0 to 9 and 76 make a formula.
  const int roll = static_cast<int>(random() % 100);
  if (roll < 12) return cell;
  if (roll < 24) {
    cell.kind = 1;
    cell.constant = static_cast<int>(random() % 10);
    return cell;
  }
  cell.kind = 2;
  const int terms = 1 + static_cast<int>(random() % 4);
  for (int t = 0; t < terms; ++t) {
    if (random() % 10 < 3) {
      cell.addend += static_cast<int>(random() % 10);
      continue;
    }
    int target;
    // The first test also keeps the modulus below from being zero at the last cell. At index 290
    // the reach is min(40, 9), so the targets are 291 to 299. The remaining draws may hit an
    // earlier cell or the cell itself, which is how cycles arise.
    if (at + 1 < kCells && random() % 100 < 93) {
      target = at + 1 + static_cast<int>(random() % static_cast<unsigned>(std::min(40, kCells - at - 1)));
    } else {
      target = static_cast<int>(random() % kCells);
    }
    cell.refs.push_back(target);
  }
  if (random() % 100 < 4) {
    // One place more than there are references, so the invalid leaf may also come last. Its place
    // matters: the fold stops at the first bad leaf, so a cycle read earlier wins over it.
    const size_t where = random() % (cell.refs.size() + 1);
    cell.refs.insert(cell.refs.begin() + static_cast<long>(where), kInvalid);
  }
  return cell;
}

std::string FormulaText(const ModelCell& cell) {
  std::string sum;
  for (int r : cell.refs) {
    if (!sum.empty()) sum += "+";
    sum += r == kInvalid ? "A1" : RefText(r);
  }
  // References to index 30 and the invalid leaf with addend 7 give "=mod($B$6+A1+7,97)". A cell
  // without any term still needs an operand and becomes "=mod(0,97)".
  if (cell.addend || sum.empty()) sum += (sum.empty() ? "" : "+") + std::to_string(cell.addend);
  return "=mod(" + sum + "," + std::to_string(kModulus) + ")";
}

// Types the cell into the sheet; the only relative reference (A1) is then moved off the
// sheet, leaving the invalid leaf.
void Type(SprdSheet* sheet, int i, const ModelCell& cell) {
  if (cell.kind == 0) {
    sheet->SetCell(RowOf(i), ColumnOf(i), nullptr);
    return;
  }
  if (cell.kind == 3) {
    sheet->SetCellText(RowOf(i), ColumnOf(i), "", 2);
    return;
  }
  const std::string text = cell.kind == 1 ? std::to_string(cell.constant) : FormulaText(cell);
  sheet->SetCellText(RowOf(i), ColumnOf(i), text.c_str(), 2);
  // The text has to be compiled first, since A1 is a valid reference until the move by -5 takes it
  // off the sheet.
  if (cell.kind == 2 && std::count(cell.refs.begin(), cell.refs.end(), kInvalid))
    SprdMoveCellRefs(sheet->CellObjectAt(RowOf(i), ColumnOf(i)), -5, 0);
}

// The model's answer for one cell.
struct Expected {
  int state = 0;
  // Not compared for circular and invalid cells, which are checked by state and error code.
  int value = 0;
};

class Model {
 public:
  // Keeps references to the layout's cells and to the dirty flags, so both must outlive the model.
  Model(const Layout& layout, const std::vector<bool>& dirty) : cells_(layout.cells), dirty_(dirty) {}

  std::vector<Expected> Solve() {
    status_.assign(kCells, 0);
    gray_.assign(kCells, false);
    for (int i = 0; i < kCells; ++i)
      if (cells_[i].kind == 2 && status_[i] == 0) Visit(i);
    CheckComponents();
    // Good formulas form a graph without cycles: values and recomputation in an order where
    // every cell comes after what it reads.
    std::vector<Expected> out(kCells);
    // Cells without references depend on nothing: their state follows from their own dirty flag.
    for (int i = 0; i < kCells; ++i)
      if (cells_[i].kind == 1 || cells_[i].kind == 3)
        out[i] = {dirty_[i] ? kSprdStateEvaluated : kSprdStateClean, cells_[i].constant};
    std::vector<int> order = TopologicalGood();
    for (int i : order) {
      const ModelCell& c = cells_[i];
      long sum = c.addend;
      bool recomputed = dirty_[i];
      // A formula that ended good was folded to its end without meeting kInvalid, so each r is a
      // usable index here.
      for (int r : c.refs) {
        sum += ValueOf(r, out);
        // Recomputation spreads along the reads: a clean formula is computed again when a cell it
        // reads, even an emptied one, was evaluated in this pass. An absent cell triggers nothing.
        if (cells_[r].kind != 0 && out[r].state == kSprdStateEvaluated) recomputed = true;
      }
      out[i].value = static_cast<int>(((sum % kModulus) + kModulus) % kModulus);
      out[i].state = recomputed ? kSprdStateEvaluated : kSprdStateClean;
    }
    for (int i = 0; i < kCells; ++i) {
      // Fills in the formulas that the good order left out, with the circular or invalid state
      // found by Visit.
      if (cells_[i].kind == 2 && status_[i] != 1) out[i].state = status_[i];
    }
    return out;
  }

 private:
  // Absent and emptied cells count as 0 in a sum.
  int ValueOf(int r, const std::vector<Expected>& out) const {
    if (cells_[r].kind == 1) return cells_[r].constant;
    if (cells_[r].kind == 2) return out[r].value;
    return 0;
  }

  // The fold in the formula's order: the first invalid leaf, or the first read cell that
  // is on the current path (a cycle, which marks that cell circular) or ended bad.
  void Visit(int i) {
    gray_[i] = true;
    int result = 1;
    for (int r : cells_[i].refs) {
      if (r == kInvalid) {
        result = kSprdStateInvalidRef;
        break;
      }
      if (cells_[r].kind == 1) {
        // A constant is evaluated in place; it is never bad.
        continue;
      }
      if (cells_[r].kind != 2) continue;
      // If cell 0 reads 1 and 1 reads 0, Visit(0) enters 1, which finds 0 still on the path, marks
      // it circular and ends circular itself; back in 0 the fold stops with the same state.
      if (gray_[r]) {
        status_[r] = kSprdStateCircular;
        result = kSprdStateCircular;
        break;
      }
      if (status_[r] == 0) Visit(r);
      if (status_[r] != 1) {
        result = status_[r];
        break;
      }
    }
    gray_[i] = false;
    // A circular mark set from deeper in the search is kept.
    if (status_[i] != kSprdStateCircular) status_[i] = result;
  }

  // Strongly connected components of the formulas' reads: a cell on a cycle never ends good.
  void CheckComponents() {
    std::vector<int> index(kCells, -1);
    std::vector<int> low(kCells, 0);
    std::vector<bool> onStack(kCells, false);
    std::vector<int> stack;
    int counter = 0;
    // Tarjan's algorithm: low[v] is the smallest index found reachable from v among cells still on
    // the stack. If it equals v's own index, v closes a component made of the stack entries from v
    // upwards.
    std::function<void(int)> strong = [&](int v) {
      index[v] = low[v] = counter++;
      stack.push_back(v);
      onStack[v] = true;
      for (int w : cells_[v].refs) {
        if (w == kInvalid || cells_[w].kind != 2) continue;
        if (index[w] < 0) {
          strong(w);
          low[v] = std::min(low[v], low[w]);
        } else if (onStack[w]) {
          low[v] = std::min(low[v], index[w]);
        }
      }
      if (low[v] != index[v]) return;
      std::vector<int> component;
      int w;
      do {
        w = stack.back();
        stack.pop_back();
        onStack[w] = false;
        component.push_back(w);
      } while (w != v);
      // A component of one cell is a cycle only if the cell reads itself.
      const bool selfLoop = std::count(cells_[v].refs.begin(), cells_[v].refs.end(), v) > 0;
      if (component.size() > 1 || selfLoop) {
        // The check is merely "not good": a cell on a cycle may end invalid instead of circular
        // when its fold meets an invalid leaf first.
        for (int c : component) EXPECT_NE(status_[c], 1) << "a cell on a cycle ended good";
      }
    };
    for (int i = 0; i < kCells; ++i)
      if (cells_[i].kind == 2 && index[i] < 0) strong(i);
  }

  std::vector<int> TopologicalGood() const {
    std::vector<int> order;
    std::vector<int> mark(kCells, 0);
    // Pushes a cell after the formulas it reads, so Solve finds their results ready. The state of
    // w needs no test, because a good formula reads no bad one.
    std::function<void(int)> place = [&](int v) {
      mark[v] = 1;
      for (int w : cells_[v].refs)
        if (w != kInvalid && cells_[w].kind == 2 && mark[w] == 0) place(w);
      order.push_back(v);
    };
    for (int i = 0; i < kCells; ++i)
      if (cells_[i].kind == 2 && status_[i] == 1 && mark[i] == 0) place(i);
    return order;
  }

  const std::vector<ModelCell>& cells_;
  const std::vector<bool>& dirty_;
  // 0 before the visit, 1 for good, otherwise the circular or invalid state itself.
  std::vector<int> status_;
  // True while a cell is on the path of the running search; meeting such a cell again means a
  // cycle.
  std::vector<bool> gray_;
};

// --- The plain recursion of the evaluation rules, for comparison ---

int RecursiveEvalIfNeeded(SprdCell* cell);

// Sums up a formula's reads in one state: 1 when nothing read has changed, 4 when something was
// evaluated in this pass, 5 for a cycle, 6 for an invalid reference. Cells that are read get
// evaluated on the way, which fixes the order of computations.
int RecursiveReadiness(const CasHeapTree* tree, const ExprNode* node) {
  if (!node) return 1;
  if (CasHeapOp(node) == kOpName) {
    const uint8_t* name = CasHeapNameBytes(node);
    if (SprdRefNameKindOfBytes(name) == kSprdRefCell) {
      SprdCellRef ref;
      if (SprdDecodeRefBytes(name + 2, &ref) != 0) return kSprdStateInvalidRef;
      // Absolute parts are stored as negative numbers, "$B$2" as -2 and -2, so the sign has to go
      // before the lookup.
      const SprdCellRef m = ref.Magnitudes();
      SprdCell* cell = SprdCurrentSheet()->CellForEvaluation(m.row, m.column);
      return cell ? RecursiveEvalIfNeeded(cell) : 1;
    }
  }
  if (CasHeapOp(node) <= kOpString || CasHeapArgCount(node) <= 0) return 1;
  int result = RecursiveReadiness(tree, CasHeapFirst(tree, node));
  uint32_t cell = CasHeapRestCell(node);
  while (result != 5 && result != 6 && cell) {
    const ExprNode* arg = nullptr;
    uint32_t next = 0;
    if (!CasHeapCell(tree, cell, &arg, &next)) break;
    cell = next;
    const int c = SprdMapWaiting(RecursiveReadiness(tree, arg));
    // Bad states replace anything and end the loop; otherwise only a plain 1 gives way. Arguments
    // with 1, 4, 1 give 4, while 4 followed by 6 gives 6.
    if (result != c && (c == 5 || c == 6 || result == 1)) result = c;
  }
  return result;
}

int RecursiveEvalCell(SprdCell* cell) {
  // Read before the evaluating mark below overwrites it; whether the cell was dirty decides later
  // if it is computed.
  const int a = cell->EvalState();
  const CasHeapTree* entry = cell->Entry();
  if (!entry) {
    // Without content there is nothing to compute, but an emptied cell that was dirty still
    // becomes evaluated (2 to 4), so that its readers are recomputed.
    cell->SetEvalState(a == 0 ? 1 : a == 2 ? 4 : a);
    return cell->EvalState();
  }
  if (SprdContainsRef(entry)) {
    // Must be set before the references are followed: a path that leads back here finds this state
    // and reports the cycle instead of recursing forever.
    cell->SetEvalState(kSprdStateEvaluating);
    const int r = RecursiveReadiness(entry, CasHeapRoot(entry));
    if (r == 5) {
      SprdSetCircular(cell);
      return cell->EvalState();
    }
    if (r == 6) {
      SprdSetInvalidRef(cell);
      return cell->EvalState();
    }
    // Nothing read has changed and the cell itself is not dirty, so the old value stays and the
    // computation is skipped.
    if (r != 4 && a != 2) {
      cell->SetEvalState(r);
      return r;
    }
  } else if (a != 2) {
    cell->SetEvalState(a == 0 ? 1 : a);
    return cell->EvalState();
  }
  SprdComputeCell(cell);
  return cell->EvalState();
}

int RecursiveEvalIfNeeded(SprdCell* cell) {
  const int s = cell->EvalState();
  if (s == 0 || s == 2) return RecursiveEvalCell(cell);
  // State 3 means the cell is still being evaluated further up the call chain, so this read closes
  // a cycle.
  if (s == 3) SprdSetCircular(cell);
  return cell->EvalState();
}

void RecursivePass(SprdSheet* sheet) {
  SprdResetEvalStates(sheet);
  // Readiness looks cells up in the current sheet, so this sheet is made current for the pass and
  // the previous one is put back at the end.
  SprdSheetView* previous = SprdSetCurrentSheet(sheet);
  // Goes down each column in turn, the same order as the model's index, and so starts evaluations
  // in that order.
  for (int c = 1; c <= sheet->usedColumns; ++c)
    for (int r = 1; r <= sheet->usedRows; ++r)
      if (SprdCell* cell = sheet->CellObjectAt(r, c)) RecursiveEvalIfNeeded(cell);
  SprdSetCurrentSheet(previous);
}

// The positions of the cells computed, in order.
std::vector<std::pair<int, int>>* g_order = nullptr;
// The observer is a plain function without context, so Pass hands it the sheet and the list
// through globals.
SprdSheet* g_watched = nullptr;

void RecordPosition(const SprdCell* cell) {
  for (int c = 1; c <= kColumns; ++c)
    for (int r = 1; r <= kRows; ++r)
      if (g_watched->CellObjectAt(r, c) == cell) {
        g_order->emplace_back(r, c);
        return;
      }
  // Real positions start at 1, so (0, 0) stands out as a computed cell that is not in the watched
  // sheet.
  g_order->emplace_back(0, 0);
}

std::vector<std::pair<int, int>> Pass(SprdSheet* sheet, bool recursive) {
  std::vector<std::pair<int, int>> order;
  g_order = &order;
  g_watched = sheet;
  SprdState().computeObserver = RecordPosition;
  if (recursive) {
    RecursivePass(sheet);
  } else {
    sheet->Recalculate();
  }
  // Taken out before returning, as g_order points to a local list that is about to go away.
  SprdState().computeObserver = nullptr;
  g_order = nullptr;
  return order;
}

class SprdRandomSheetTest : public SprdSheetTest {
 protected:
  // Counted over the passes of a whole test, so that it can show at its end that both cases really
  // came up.
  int circular = 0;
  int invalid = 0;
  static std::string Debug(SprdSheet* sheet, const Layout& layout, const ModelCell& m, const std::vector<bool>& dirty) {
    std::string s;
    for (int r : m.refs) {
      if (r < 0) continue;
      SprdCell* c = sheet->CellObjectAt(RowOf(r), ColumnOf(r));
      s += " [" + RefText(r) + " kind " + std::to_string(layout.cells[r].kind) + " state " + std::to_string(c ? c->EvalState() : -1) + " dirty " + std::to_string(dirty[r]) + " edit " + (c ? std::to_string(c->Kind()) : "-") + "]";
    }
    return s;
  }
  void Compare(SprdSheet* engine, SprdSheet* recursive, const Layout& layout, const std::vector<bool>& dirty,
               int round) {
    // A pass changes the states, so each engine works on its own sheet of equal content and runs
    // once per comparison.
    const std::vector<std::pair<int, int>> a = Pass(engine, false);
    const std::vector<std::pair<int, int>> b = Pass(recursive, true);
    EXPECT_EQ(a, b) << "round " << round << ": order of computations";
    Model model(layout, dirty);
    const std::vector<Expected> expected = model.Solve();
    for (int i = 0; i < kCells; ++i) {
      const ModelCell& m = layout.cells[i];
      SprdCell* cell = engine->CellObjectAt(RowOf(i), ColumnOf(i));
      SprdCell* other = recursive->CellObjectAt(RowOf(i), ColumnOf(i));
      if (m.kind == 0) {
        EXPECT_EQ(cell, nullptr);
        continue;
      }
      // A failure leaves Compare alone; the test's loop then ends through HasFailure.
      ASSERT_NE(cell, nullptr);
      ASSERT_NE(other, nullptr);
      EXPECT_EQ(cell->EvalState(), other->EvalState()) << "round " << round << " at " << RefText(i);
      EXPECT_EQ(cell->EvalState(), expected[i].state) << "round " << round << " at " << RefText(i) << " "
                                                       << FormulaText(m) << " dirty " << dirty[i] << Debug(engine, layout, m, dirty);
      MbString shown;
      cell->DisplayText(&shown);
      if (expected[i].state == kSprdStateCircular) ++circular;
      if (expected[i].state == kSprdStateInvalidRef) ++invalid;
      if (expected[i].state == kSprdStateCircular || expected[i].state == kSprdStateInvalidRef) {
        EXPECT_STREQ(shown.Text(), "#REF") << "round " << round << " at " << RefText(i);
        // Both states display "#REF", so the error code has to tell them apart: 75 for a cycle, 33
        // for an invalid reference.
        EXPECT_EQ(SprdHeapErrorCode(cell->Value()), expected[i].state == kSprdStateCircular ? 75 : 33);
      } else if (m.kind == 3) {
        EXPECT_STREQ(shown.Text(), "");
      } else {
        EXPECT_EQ(std::string(shown.Text()), std::to_string(expected[i].value))
            << "round " << round << " at " << RefText(i);
      }
    }
  }
};

TEST_F(SprdRandomSheetTest, RandomSheetsAgreeWithTheModelAndWithPlainRecursion) {
  // The fixed seed makes runs repeatable with the same library, so a reported round can be reached
  // again.
  std::mt19937 random(121);
  constexpr int kSheets = 200;
  for (int round = 0; round < kSheets && !HasFailure(); ++round) {
    Layout layout;
    const int filled = 1 + static_cast<int>(random() % kCells);
    for (int i = 0; i < filled; ++i) layout.cells[i] = RandomCell(random, i);
    std::shuffle(layout.cells.begin(), layout.cells.end(), random);
    // Refs were drawn for the unshuffled places; re-draw them for the final places.
    for (int i = 0; i < kCells; ++i)
      if (layout.cells[i].kind == 2) {
        const bool invalid = std::count(layout.cells[i].refs.begin(), layout.cells[i].refs.end(), kInvalid) > 0;
        layout.cells[i] = RandomCell(random, i);
        // The new draw may be absent or a constant, but the place was a formula and stays one;
        // with no terms drawn it is "=mod(0,97)".
        if (layout.cells[i].kind != 2) layout.cells[i].kind = 2;
        if (invalid && !std::count(layout.cells[i].refs.begin(), layout.cells[i].refs.end(), kInvalid))
          layout.cells[i].refs.push_back(kInvalid);
      }
    DocumentRef holdA(new SprdSheet(1, 1));
    DocumentRef holdB(new SprdSheet(1, 1));
    auto* a = static_cast<SprdSheet*>(holdA.Get());
    auto* b = static_cast<SprdSheet*>(holdB.Get());
    for (int i = 0; i < kCells; ++i) {
      if (layout.cells[i].kind == 0) continue;
      Type(a, i, layout.cells[i]);
      Type(b, i, layout.cells[i]);
    }
    // Freshly typed cells are dirty, so the first pass has to compute them.
    std::vector<bool> dirty(kCells, true);
    Compare(a, b, layout, dirty, round);

    // Random edits: what was "#REF" and what was typed is dirty in the next pass.
    std::vector<bool> again(kCells, false);
    for (int i = 0; i < kCells; ++i) {
      // Looking at one sheet is enough, as the comparison above found equal states in both. Such
      // cells need a new try, since an edit elsewhere may have broken their cycle.
      const SprdCell* cell = a->CellObjectAt(RowOf(i), ColumnOf(i));
      if (cell && (cell->EvalState() == kSprdStateCircular || cell->EvalState() == kSprdStateInvalidRef))
        again[i] = true;
    }
    const int edits = static_cast<int>(random() % 8);
    for (int e = 0; e < edits; ++e) {
      const int i = static_cast<int>(random() % kCells);
      // Emptied cells count as existing too, because their record stays in the sheet; drawn absent
      // again, they must remain kind 3.
      const bool existed = layout.cells[i].kind != 0;
      layout.cells[i] = RandomCell(random, i);
      // A cell's content is taken away by emptying it, as a clear does.
      if (layout.cells[i].kind == 0 && existed) layout.cells[i].kind = 3;
      again[i] = true;
      Type(a, i, layout.cells[i]);
      Type(b, i, layout.cells[i]);
    }
    Compare(a, b, layout, again, round);
  }
  // The sheets held cycles and invalid references, not only clean values.
  EXPECT_GT(circular, 100);
  EXPECT_GT(invalid, 100);
}

}}  // namespace
