// The plotter's list of graph functions: pushing and popping, the functions of the current
// sheet, the strand count before a drawing pass, and the Graph Function text.
#include <cstring>
#include <string>

#include "apps/graph/entry_text.h"
#include "apps/graph/graph_function.h"
#include "apps/graph/graph_functions.h"
#include "apps/graph/graph_plotter.h"
#include "apps/graph/graph_settings.h"
#include "apps/graph/graph_window.h"
#include "apps/graph/sequence_store.h"
#include "ui/mb_string.h"

namespace {

constexpr int kSheetSlots = 20;
constexpr int kStrandLimit = 256;  // the point buffer holds 255 remembered points
constexpr int kTooManyStrands = 2;

// The relation of an inequality by its flags, "=" for any other function.
const char* RelationText(uint32_t flags) {
  if (!(flags & kFnInequality)) return "=";
  const bool greater = (flags & kFnGreater) != 0;
  if (flags & kFnOrEqual) return greater ? "\xEE\x13" : "\xEE\x12";
  return greater ? ">" : "<";
}

// The prefix, number, relation and expression of one function, by its kind.
std::string FunctionText(const GraphFunction& f) {
  // The kind is the index, so entry 0 only holds the place of kind 0. Kinds 1 to 4 also get their
  // number and 5 to 8 do not: kind 1 with number 3 starts "y3", kind 5 just "y".
  static const char* const kPrefix[] = {"", "y", "x", "f", "r", "y", "x", "f", "r"};
  std::string s;
  if (f.kind >= 1 && f.kind <= 8) {
    s = kPrefix[f.kind];
    if (f.kind <= 4) s += std::to_string(f.functionNumber);
    s += RelationText(f.flags);
    s += GraphReadableFormula(f.text);
    if (f.flags & kFnParametric) s += "," + GraphReadableFormula(f.text2);
  } else if (f.kind >= 9 && f.kind <= 11) {
    // Kinds 9, 10 and 11 pick entries 0, 1 and 2, so the order here must follow the order of the
    // kinds.
    static const int kForms[] = {kSeqNextFromZero, kSeqAfterFromZero, kSeqExplicit};
    char label[kSeqNameSize + 4] = {};
    SeqDisplayName(label, kForms[f.kind - 9], f.functionNumber, 0);
    s = std::string(label) + "=" + GraphReadableFormula(f.text);
  } else if (f.kind == 12 || f.kind == 13) {
    s = f.name ? f.name : "";
  }
  return s;
}

}  // namespace

void GraphPlotter::TellOwner() {
  if (owner) owner->UpdateMenus();
}

// The list owns what it accepts. When it is full the function is deleted here, so a caller must
// not touch the pointer after false.
bool GraphPlotter::PushFunction(GraphFunction* function) {
  if (!function) return false;
  if (functionCount >= kMaxFunctions) {
    delete function;
    return false;
  }
  functions[functionCount++] = function;
  TellOwner();
  return true;
}

void GraphPlotter::PopFunction() {
  if (functionCount > 0) {
    delete functions[--functionCount];
    functions[functionCount] = nullptr;
  }
  TellOwner();
}

void GraphPlotter::ClearFunctions() {
  while (functionCount > 0) {
    delete functions[--functionCount];
    functions[functionCount] = nullptr;
  }
  TellOwner();
}

void GraphPlotter::LoadSheetFunctions() {
  const int sheet = Graph2DGetItem0();
  for (int i = 1; i <= kSheetSlots; ++i) {
    // Slots count from 1 across the sheets: sheet 0 covers 1 to 20, sheet 1 covers 21 to 40.
    const int slot = sheet * kSheetSlots + i;
    const char* body = nullptr;
    const char* ytBody = nullptr;
    GraphFuncAttr attr = {};
    if (GraphFuncLookup(slot, &body, &ytBody, &attr) != 1 || attr.bytes[3] == 0) continue;
    uint16_t type = 0;
    std::memcpy(&type, attr.bytes, sizeof type);
    const uint32_t flags = GraphSheetTypeToFlags(type);
    const int style = attr.bytes[2];
    GraphFunction* f;
    if (type == kGraphTypeParametric) {
      f = new GraphFunction(GraphFunction::Parametric{}, flags, body, ytBody, slot, style);
    } else if (type == kGraphTypeShade) {
      DecimalNumber low, high;
      // The sheet supplies no bounds for the pair, so its range is left open at both ends.
      BcdSetMinusInfinity(&low);
      BcdSetPlusInfinity(&high);
      f = new GraphFunction(GraphFunction::ShadePair{}, flags, body, style, low, high);
    } else {
      f = new GraphFunction(flags, body, slot, style);
    }
    // A refusal means the list is full and f is already deleted, so the remaining slots are not
    // tried.
    if (!PushFunction(f)) break;
  }
}

// Returns 0 and writes the total on success; on a recount error or too many strands it returns the
// code and leaves count untouched.
int GraphPlotter::CountStrands(int* count) {
  int strands = 0;
  for (int i = 0; i < functionCount; ++i) {
    GraphFunction* f = functions[i];
    if ((f->flags & 0x703) && !(f->flags & 0x80800))
      if (const int code = f->RecountStrands()) return code;
    strands += f->Strands();
    // Tested after each function, so the loop stops early: a running total of 255 passes, 256 is
    // refused.
    if (strands >= kStrandLimit) return kTooManyStrands;
  }
  if (count) *count = strands;
  return 0;
}

void GraphPlotter::ShowGraphFunctionText(int index, int showText) {
  if (!owner) return;
  // Two list positions share one number: 305 gives first 5 and second 3. A second of 0 means there
  // is none.
  const int first = index % 100;
  const int second = index / 100;
  std::string s;
  if (const GraphFunction* f = Function(first)) {
    if (showText) {
      s = GraphReadableFormula(f->text);
    } else {
      s = FunctionText(*f);
      if (second > 0)
        if (const GraphFunction* g = Function(second)) s += ", " + FunctionText(*g);
    }
  }
  owner->SetEditText(s.c_str());
}
