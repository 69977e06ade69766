// The function table's computation: items, the matrix "FResult", rows and columns.
#include "apps/graph/table_compute.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "apps/graph/entry_text.h"
#include "apps/graph/graph_function.h"
#include "apps/graph/graph_functions.h"
#include "apps/graph/graph_plotter.h"
#include "apps/graph/graph_settings.h"
#include "apps/graph/plot_decimal.h"
#include "numtext/decimal_value.h"
#include "cas/applayer/graph_compile.h"
#include "cas/applayer/heap_tree.h"
#include "cas/core/cas_memory.h"
#include "storage/mcs_element.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "storage/system_vars.h"
#include "ui/mb_string.h"

namespace {

// Element type tags passed to and compared with the storage calls: 1 goes with a 12-byte number,
// 18 with the stored undefined image.
constexpr uint8_t kNumberElement = 1;
constexpr uint8_t kExpressionElement = 18;
constexpr uint32_t kNumberSize = 12;
constexpr int kSheetLines = 20;
constexpr char kStupList[] = "StupList";
// FStart, FEnd, FStep.
constexpr char kFStart[] = "\xE4\x2C";
constexpr char kFEnd[] = "\xE4\x2D";
constexpr char kFStep[] = "\xE4\x2E";
// Bounds the step count of a range before it is converted to int; the row limit kTableMaxRows is
// checked after the conversion.
constexpr int kRangeCountLimit = 32766;
constexpr char kPrime[] = "\xED\xE1";

// The image of the "Undefined" leaf: size word 8, the op record (op 85, no arguments), padding.
constexpr uint8_t kUndefinedImage[8] = {8, 0, 85, 0, 0, 0, 0, 0};

// The parametric bit counts only together with the curve bit. A curve without it is polar, and
// whatever is neither is treated as a function of x or y, so the branches below test in that
// order.
bool IsParametric(uint32_t flags) { return (flags & kFnCurve) && (flags & kFnParametric); }
bool IsPolar(uint32_t flags) { return (flags & kFnCurve) && !(flags & kFnParametric); }

// A 12-byte system number: false when it is missing, of another type or not 12 bytes long.
bool ReadNumber(const char* name, DecimalNumber* out) {
  uint8_t type = 0;
  uint8_t* data = nullptr;
  uint32_t size = 0;
  if (McsFindVariable(kTableFolder, name, &type, nullptr, &data, &size) != kMcsOk || type != 1 || size < kNumberSize)
    return false;
  std::memcpy(out, data, kNumberSize);
  return true;
}

// Stricter than PlotFinite: exponent 997 passes, 998 does not. A value that fails leaves undefined
// cells in ItemValues, is bad input as a range setting, and is stored as undefined when a column
// goes to a list.
bool FiniteForTable(const DecimalNumber& d) { return PlotFinite(d) && PlotExponent(d) < 998; }

// Compiled images of every item's texts for one build, released with it.
class TableCompiled {
 public:
  // Compiles each text once so that all rows of a build share the images. A failed compilation is
  // not reported here: its code is kept and comes out when ItemValues asks for the image. Index k
  // follows the order of items, so the list must not change while this object is in use.
  explicit TableCompiled(const TableItems& items) {
    for (int k = 0; k < items.count; ++k) {
      const GraphFunction* f = items.items[k];
      codes_[k][0] = Compile(f->text, &images_[k][0]);
      if (IsParametric(f->flags)) codes_[k][1] = Compile(f->text2, &images_[k][1]);
    }
  }
  ~TableCompiled() {
    for (auto& pair : images_)
      for (uint8_t* image : pair) CasHeapRelease(image);
  }
  // The destructor releases the images, so a copy would release the same ones a second time.
  TableCompiled(const TableCompiled&) = delete;
  TableCompiled& operator=(const TableCompiled&) = delete;
  // The image of item k's text (second: yt), or null with the compilation's code.
  const uint8_t* Get(int k, int second, int* code) const {
    *code = codes_[k][second];
    return images_[k][second];
  }

 private:
  static int Compile(const char* text, uint8_t** image) {
    int code = 0;
    *image = CasCompileGraphText(text ? text : "", CasHeapAllocate, &code);
    // ItemValues returns this code when the image is null. A code of 0 there would pass for
    // success with no values written, hence a nonzero one is forced.
    if (!*image && code == 0) code = 2;
    return code;
  }
  uint8_t* images_[kTableMaxItems][2] = {};
  int codes_[kTableMaxItems][2] = {};
};

// h = 10^(e - 8) for the value's exponent e, 10^-8 for 0.
DecimalNumber DerivativeStep(const DecimalNumber& v) {
  // The step follows the size of v, so that v + h and v - h still differ from v within the
  // number's digits. For v = 250 the exponent is 2 and h is 10^-6; zero is given exponent 0, which
  // makes h 10^-8.
  const int e = PlotIsZero(v) ? 0 : PlotExponent(v);
  DecimalNumber h;
  BcdFromInt(e - 8, &h);
  return PlotPow10(h);
}

// f(v) of one compiled text through the graph filter; 0 or a hard error.
int EvalOne(const GraphFunction& f, const uint8_t* image, const DecimalNumber& v, DecimalNumber* out) {
  return f.EvalAtVariable(out, v, 1, image);
}

void SetUndefined(DecimalNumber* d, int n) {
  for (int i = 0; i < n; ++i) BcdSetUndefined(&d[i]);
}

// The values of item k at v, into out (w values).
int ItemValues(const GraphFunction& f, const TableCompiled& compiled, int k, const DecimalNumber& v, int derivatives,
               DecimalNumber* out) {
  int code = 0;
  const uint8_t* first = compiled.Get(k, 0, &code);
  if (!first) return code;
  const int w = TableColumnsPerFlags(f.flags, derivatives);
  // Every column starts undefined, so each early return of 0 below leaves undefined cells instead
  // of leftover values. A return of 0 therefore means the row can be written, not that each value
  // exists; a nonzero code stops the whole build.
  SetUndefined(out, w);
  // An unusable v still gives a valid row whose function cells are undefined. BuildByList depends
  // on this for list elements that are no numbers.
  if (!FiniteForTable(v)) return 0;
  const DecimalNumber h = DerivativeStep(v);
  // The points of the central difference, shared by all function types. For v = 3 they are
  // 3.00000001 and 2.99999999, with twoH = 0.00000002.
  const DecimalNumber vp = PlotAdd(v, h), vm = PlotSub(v, h), twoH = PlotAdd(h, h);
  if (IsParametric(f.flags)) {
    const uint8_t* second = compiled.Get(k, 1, &code);
    if (!second) return code;
    if ((code = EvalOne(f, first, v, &out[0])) || (code = EvalOne(f, second, v, &out[1]))) return code;
    // Derivatives need both coordinates at v itself, although the differences use only the
    // neighbouring points.
    if (!derivatives || !FiniteForTable(out[0]) || !FiniteForTable(out[1])) return 0;
    DecimalNumber x1, x2, y1, y2;
    if ((code = EvalOne(f, first, vp, &x1)) || (code = EvalOne(f, first, vm, &x2)) ||
        (code = EvalOne(f, second, vp, &y1)) || (code = EvalOne(f, second, vm, &y2)))
      return code;
    if (!FiniteForTable(x1) || !FiniteForTable(x2) || !FiniteForTable(y1) || !FiniteForTable(y2)) return 0;
    const DecimalNumber dx = PlotSub(x1, x2), dy = PlotSub(y1, y2);
    out[2] = PlotDiv(dx, twoH);
    out[3] = PlotDiv(dy, twoH);
    out[4] = PlotDiv(dy, dx);
    // The common divisor twoH cancels, so dy/dx comes straight from the two differences. For xt =
    // t^2 and yt = t^3 at t = 1, dx is 4h and dy about 6h, which gives about 1.5.
    return 0;
  }
  if (IsPolar(f.flags)) {
    if ((code = GraphEvalPolar(&out[0], v, 0, first))) return code;
    if (!derivatives || !FiniteForTable(out[0])) return 0;
    DecimalNumber r1, r2, x1, y1, x2, y2;
    if ((code = GraphEvalPolar(&r1, vp, 0, first)) || (code = GraphEvalPolar(&r2, vm, 0, first))) return code;
    if (!FiniteForTable(r1) || !FiniteForTable(r2)) return 0;
    out[1] = PlotDiv(PlotSub(r1, r2), twoH);
    // The slope dy/dx is not dr divided by the angle step, so both neighbours are turned into
    // rectangular points, each with its own angle. On the circle r = 2 the derivative of r is 0
    // while dy/dx still varies with the angle.
    PolarToRect(r1, vp, &x1, &y1);
    PolarToRect(r2, vm, &x2, &y2);
    out[2] = PlotDiv(PlotSub(y1, y2), PlotSub(x1, x2));
    return 0;
  }
  // A function of x or of y: the value, then its slope by the central difference.
  if ((code = EvalOne(f, first, v, &out[0]))) return code;
  // Without the check of the value at v, a pole could show a slope: 1/x at 0 has h = 10^-8, and
  // its neighbours 10^8 and -10^8 would give 10^16. As f(0) is undefined, the slope stays
  // undefined too.
  if (!derivatives || !FiniteForTable(out[0])) return 0;
  DecimalNumber f1, f2;
  if ((code = EvalOne(f, first, vp, &f1)) || (code = EvalOne(f, first, vm, &f2))) return code;
  if (!FiniteForTable(f1) || !FiniteForTable(f2)) return 0;
  out[1] = PlotDiv(PlotSub(f1, f2), twoH);
  return 0;
}

// Row (from 1) of "FResult" for v, written in place.
int ComputeRowWith(const TableItems& items, const TableCompiled& compiled, int row, const DecimalNumber& v) {
  // The width comes from the first item and holds for all, since TableLoadItems admits a single
  // graph type. The buffer is sized for the widest case, 1 + 32 * 5 numbers. Item k starts at
  // index 1 + k * w, so with w = 2 the second function fills indexes 3 and 4.
  const int w = TableColumnsPerItem(items);
  DecimalNumber values[1 + kTableMaxItems * 5];
  values[0] = v;
  {
    // The engine's entries leave their work blocks to the calculation that called them: a
    // table of thousands of rows would use up the engine's memory without this.
    const CasMemoryScope scope;
    // All values are computed before the matrix is touched, so a hard error leaves the stored row
    // as it was.
    for (int k = 0; k < items.count; ++k)
      if (const int code = ItemValues(*items.items[k], compiled, k, v, items.derivatives, &values[1 + k * w]))
        return code;
  }
  const int columns = 1 + w * items.count;
  uint32_t rows = 0, have = 0;
  uint8_t* area = nullptr;
  uint32_t count = 0;
  // The stored matrix must have exactly the columns these items need. With another width the row
  // offsets below would hit the wrong cells, for instance after items.derivatives changed without
  // a rebuild.
  if (McsGetMatrixDims(kTableFolder, kFunctionTable, &rows, &have) != kMcsOk || row < 1 ||
      static_cast<uint32_t>(row) > rows || have != static_cast<uint32_t>(columns))
    return kTableMemory;
  // When the elements are uniform 12-byte numbers they lie row after row in one block, and a
  // single copy writes the row. Row 3 of a table with 4 columns starts at byte 2 * 4 * 12 = 96.
  if (McsGetUniformElements(kTableFolder, kFunctionTable, kNumberSize, kNumberElement, &count, &area) == kMcsOk) {
    std::memcpy(area + static_cast<size_t>(row - 1) * columns * kNumberSize, values, columns * kNumberSize);
    return 0;
  }
  // A matrix that is not uniform has no fixed offsets, so its cells are set one by one.
  for (int c = 0; c < columns; ++c)
    if (TableSetCell(kFunctionTable, row, c + 1, values[c])) return kTableMemory;
  return 0;
}

// The width depends on items.derivatives, which must be set before the table is created.
int CreateTable(const TableItems& items, int rows) {
  const int columns = 1 + TableColumnsPerItem(items) * items.count;
  return McsCreateMatrix(kTableFolder, kFunctionTable, kNumberSize, rows, columns, kNumberElement) == kMcsOk
             ? 0
             : kTableMemory;
}

// Drops the partly filled table and hands the code through, so that a loop can leave with one
// return.
int Failed(int code) {
  McsDeleteVariable(kTableFolder, kFunctionTable);
  return code;
}

// Element index of "StupList" as a name of at most 8 bytes; false when it cannot be read.
bool StupListName(int index, char out[9]) {
  uint8_t bytes[kNumberSize] = {};
  uint8_t type = 0;
  if (McsReadListElement(kTableFolder, kStupList, kNumberSize, index, &type, bytes) != kMcsOk) return false;
  // A name of 8 bytes fills the field without a terminator, so the ninth byte of out supplies it.
  // An empty name counts as unreadable.
  std::memcpy(out, bytes, 8);
  out[8] = '\0';
  return out[0] != '\0';
}

// The list of table input by list: folder, name and the text the engine reads it by.
int TableInputList(int flag8, char folder[9], char name[9], std::string* text) {
  // Flags 1 to 6 choose a numbered list. Flag 3 gives the name bytes E4 5F for the storage calls
  // and the text "list3" for the engine; both must denote the same list, since the length is read
  // by name and the elements by text.
  if (flag8 >= 1 && flag8 <= 6) {
    std::strcpy(folder, kTableFolder);
    name[0] = '\xE4';
    name[1] = static_cast<char>(0x5D + flag8 - 1);
    name[2] = '\0';
    *text = "list" + std::to_string(flag8);
    return 0;
  }
  // Flag 7 takes the folder and name from the first two elements of "StupList", and only while
  // flag 9 is 1; otherwise the input counts as an undefined variable.
  if (flag8 == 7 && StupGetFlag(9) == 1) {
    if (!StupListName(0, folder) || !StupListName(1, name)) return kTableMemory;
    *text = std::string(folder) + "\\" + name;
    return 0;
  }
  return kTableUndefinedVariable;
}

int BuildByList(const TableItems& items, const TableCompiled& compiled, int flag8) {
  char folder[9] = {}, name[9] = {};
  std::string text;
  if (const int code = TableInputList(flag8, folder, name, &text)) return code;
  uint32_t length = 0;
  if (McsGetListLength(folder, name, &length) != kMcsOk) return kTableUndefinedVariable;
  // The length is checked before the table is created: an empty list is a dimension error, and one
  // of more than 9999 elements is bad input.
  if (length == 0) return kTableDimension;
  if (length > static_cast<uint32_t>(kTableMaxRows)) return kTableBadInput;
  if (const int code = CreateTable(items, static_cast<int>(length))) return code;
  for (uint32_t i = 1; i <= length; ++i) {
    if (SysPendingInterrupt()) return Failed(kTableBreak);
    // Each element is read by evaluating a text such as "list3[1]", with indexes from 1, so an
    // element need not be stored as a plain number.
    const std::string element = text + "[" + std::to_string(i) + "]";
    DecimalNumber v;
    int code = EvalTextToNumber(element.c_str(), &v, 0);
    if (code == kEntryWrongType) {  // an element that is no number is an undefined cell
      BcdSetUndefined(&v);
      code = 0;
    }
    if (code) return Failed(code);
    if ((code = ComputeRowWith(items, compiled, static_cast<int>(i), v))) return Failed(code);
  }
  return 0;
}

int BuildByRange(const TableItems& items, const TableCompiled& compiled) {
  DecimalNumber start, end, step;
  if (!ReadNumber(kFStart, &start) || !ReadNumber(kFEnd, &end) || !ReadNumber(kFStep, &step))
    return kTableBadInput;
  // The step is the divisor of the row count below, so zero is refused here.
  if (!FiniteForTable(start) || !FiniteForTable(end) || !FiniteForTable(step) || PlotIsZero(step))
    return kTableBadInput;
  // A step pointing away from the end is turned round and stored back, so the setting agrees with
  // the table: start 5, end 1, step 1 becomes step -1. With start equal to end the step is left
  // alone and one row results.
  if ((PlotLess(end, start) && PlotPositive(step)) || (PlotLess(start, end) && PlotNegative(step))) {
    step = PlotNeg(step);
    if (McsSetSystemNumber(kFStep, &step) != kMcsOk) return kTableMemory;
  }
  const DecimalNumber count = PlotDiv(PlotSub(end, start), step);
  // This check comes before DecToInt so that only a small, non-negative count is converted.
  if (!PlotFinite(count) || PlotNegative(count) || PlotLess(PlotInt(kRangeCountLimit), count)) return kTableBadInput;
  DecimalNumber whole = count;
  BcdIntPart(&whole);
  // The end is included only when the step reaches it. From 0 to 1 by 0.3 the count is 3.33, its
  // whole part 3, and the 4 rows are 0, 0.3, 0.6 and 0.9.
  const int rows = DecToInt(whole) + 1;
  if (rows > kTableMaxRows) return kTableBadInput;
  if (const int code = CreateTable(items, rows)) return code;
  for (int i = 0; i < rows; ++i) {
    if (SysPendingInterrupt()) return Failed(kTableBreak);
    // Each x is computed from the start rather than from the row before, so rounding errors do not
    // add up down the table.
    DecimalNumber x = PlotAdd(PlotMul(step, PlotInt(i)), start);
    if (i > 0) SnapToZero(&x, step);
    if (const int code = ComputeRowWith(items, compiled, i + 1, x)) return Failed(code);
  }
  return 0;
}

// The name of a value column of a function of these flags.
const char* ValueName(uint32_t flags, int part) {
  // Only the parametric case looks at part; the others have a single value column.
  if (IsParametric(flags)) return part == 0 ? "xt" : "yt";
  if (IsPolar(flags)) return "r";
  return (flags & kFnOfY) ? "x" : "y";
}

}  // namespace

TableItems::~TableItems() { Clear(); }

void TableItems::Clear() {
  for (int k = 0; k < count; ++k) {
    delete items[k];
    items[k] = nullptr;
  }
  count = 0;
}

bool TableItems::Add(GraphFunction* f) {
  if (count >= kTableMaxItems) {
    delete f;
    return false;
  }
  items[count++] = f;
  return true;
}

int TableColumnsPerFlags(uint32_t flags, int derivatives) {
  if (IsParametric(flags)) return derivatives ? 5 : 2;
  if (IsPolar(flags)) return derivatives ? 3 : 1;
  return derivatives ? 2 : 1;
}

int TableColumnsPerItem(const TableItems& items) {
  return items.count > 0 ? TableColumnsPerFlags(items.items[0]->flags, items.derivatives) : 1;
}

int TableLoadItems(TableItems* items) {
  items->Clear();
  const int flag31 = StupGetFlag(31);
  // The list has already been emptied here, so a flag out of range leaves no items behind.
  if (flag31 > 3) return kTableFunctionType;
  const int tableType = kGraphTypeY + flag31;
  const int sheet = Graph2DGetItem0();
  // Keeps the first reason met for having no items, and is returned only if none is found. An
  // unchecked line of the right type seen first gives 49, even when a checked function of another
  // type follows.
  int result = 0;
  for (int i = 1; i <= kSheetLines; ++i) {
    const int slot = sheet * kSheetLines + i;
    const char* body = nullptr;
    const char* ytBody = nullptr;
    GraphFuncAttr attr{};
    if (GraphFuncLookup(slot, &body, &ytBody, &attr) != 1) continue;
    uint16_t type = 0;
    // The type is the first two bytes of the attribute and the check mark is byte 3; memcpy avoids
    // reading a 16-bit value through a byte array's address.
    std::memcpy(&type, attr.bytes, sizeof type);
    const bool checked = attr.bytes[3] != 0;
    if (type != tableType) {
      if (checked && items->count == 0 && result == 0) result = kTableFunctionType;
      continue;
    }
    if (!checked) {
      if (result == 0) result = kTableNoItems;
      continue;
    }
    const uint32_t flags = GraphTypeToFlags(type) | kFnOwnsTexts;
    GraphFunction* f = type == kGraphTypeParametric
                           ? new GraphFunction(GraphFunction::Parametric{}, flags, body, ytBody, slot, 0)
                           : new GraphFunction(flags, body, slot, 0);
    // The result can be ignored: a sheet has 20 lines and the list, cleared above, has room for
    // 32.
    items->Add(f);
  }
  if (items->count > 0) return 0;
  return result != 0 ? result : kTableNoItems;
}

DecimalNumber TableGetCell(const char* name, int row, int column) {
  DecimalNumber d;
  // Set first so that each failing path below returns an undefined number. Rows and columns count
  // from 1 here and from 0 in the storage calls.
  BcdSetUndefined(&d);
  if (row < 1 || column < 1) return d;
  uint32_t size = 0;
  uint8_t* address = nullptr;
  uint8_t type = 0;
  if (McsGetMatrixElement(kTableFolder, name, row - 1, column - 1, &size, &address, &type) != kMcsOk ||
      type != kNumberElement || size != kNumberSize)
    return d;
  std::memcpy(&d, address, kNumberSize);
  return d;
}

int TableSetCell(const char* name, int row, int column, const DecimalNumber& value) {
  if (row < 1 || column < 1) return kTableMemory;
  return McsSetMatrixElement(kTableFolder, name, kNumberSize, row - 1, column - 1, kNumberElement, &value) == kMcsOk
             ? 0
             : kTableMemory;
}

int TableGetSize(const char* name, int* rows, int* columns) {
  uint32_t r = 0, c = 0;
  // A matrix with no rows or no columns counts as missing. The outputs are set even then, so a
  // caller that ignores the code still has a usable grid size.
  if (McsGetMatrixDims(kTableFolder, name, &r, &c) != kMcsOk || r == 0 || c == 0) {
    *rows = 1;
    *columns = 2;
    return kTableMemory;
  }
  *rows = static_cast<int>(r);
  *columns = static_cast<int>(c);
  return 0;
}

int TableBuild(TableItems* items) {
  for (int k = 0; k < items->count; ++k)
    if (items->items[k]->flags & (kFnList | kFnShadePair)) return kTableWrongType;
  // Set before the build because CreateTable and ItemValues both derive their column count from
  // it.
  items->derivatives = StupGetFlag(22) != 0 ? 1 : 0;
  McsDeleteVariable(kTableFolder, kFunctionTable);
  const TableCompiled compiled(*items);
  SysBeginBusy();
  const int flag8 = StupGetFlag(8);
  const int code = flag8 != 0 ? BuildByList(*items, compiled, flag8) : BuildByRange(*items, compiled);
  SysEndBusy();
  // Covers the error returns of both builders that do not go through Failed.
  if (code) McsDeleteVariable(kTableFolder, kFunctionTable);
  return code;
}

// Compiles all the texts again on each call, which suits a single row; a full build shares one
// TableCompiled across its rows instead.
int TableComputeRow(const TableItems& items, int row, const DecimalNumber& v) {
  const TableCompiled compiled(items);
  return ComputeRowWith(items, compiled, row, v);
}

int TableEditRows(const TableItems& items, int command, int cursorRow, int* moved) {
  *moved = 0;
  int rows = 0, columns = 0;
  if (TableGetSize(kFunctionTable, &rows, &columns)) return 0;
  if (cursorRow < 1 || cursorRow > rows) return 0;
  // Both commands insert a row at the cursor with the same variable value and push the old row
  // down; they differ only in *moved. With the cursor on row 3, the new row is 3 and the old one
  // becomes 4, where Add moves the cursor.
  if (command == 3116 || command == 3117) {
    if (rows >= kTableMaxRows) return 0;
    // Read before the insertion, after which this row number belongs to the new row.
    const DecimalNumber v = TableGetCell(kFunctionTable, cursorRow, 1);
    if (McsInsertMatrixRow(kTableFolder, kFunctionTable, kNumberSize, cursorRow - 1, kNumberElement) != kMcsOk)
      return kTableMemory;
    if (const int code = TableComputeRow(items, cursorRow, v)) return code;
    if (command == 3116) *moved = 1;
    return 0;
  }
  // The only remaining row is never deleted. Deleting row 5 of 5 sets *moved to -1, since the
  // cursor would otherwise stand past the end.
  if (command == 3118 && rows > 1) {
    if (McsDeleteMatrixRow(kTableFolder, kFunctionTable, cursorRow - 1) != kMcsOk) return kTableMemory;
    if (cursorRow == rows) *moved = -1;
  }
  return 0;
}

int TableAppendPoint(TableItems* items, uint32_t traceFlags, const DecimalNumber& v, int* row) {
  *row = 0;
  int rows = 0, columns = 0;
  // Appending needs both loaded items and a stored table; if either is lacking, the items are
  // loaded afresh and a table of one row is started.
  if (items->count > 0 && TableGetSize(kFunctionTable, &rows, &columns) == 0) {
    // Only the flag bits in 0x703 have to agree; functions that differ in other bits can share the
    // table.
    if ((items->items[0]->flags & 0x703) != (traceFlags & 0x703)) return kTableFunctionType;
    if (rows >= kTableMaxRows) return kTableBadInput;
    // The storage index counts from 0, so index rows is the place just after the last row.
    if (McsInsertMatrixRow(kTableFolder, kFunctionTable, kNumberSize, rows, kNumberElement) != kMcsOk)
      return kTableMemory;
    *row = rows + 1;
  } else {
    if (const int code = TableLoadItems(items)) return code;
    items->derivatives = StupGetFlag(22) != 0 ? 1 : 0;
    if (const int code = CreateTable(*items, 1)) return code;
    *row = 1;
  }
  return TableComputeRow(*items, *row, v);
}

int TableStoreColumnToList(const char* name, int column, const char* listFolder, const char* listName) {
  int rows = 0, columns = 0;
  if (TableGetSize(name, &rows, &columns) || column < 1 || column > columns) return kTableMemory;
  // The list is created at full length and then filled, so a break or a failed write deletes it
  // rather than leaving it half filled.
  if (McsCreateList(listFolder, listName, kNumberSize, rows, kNumberElement) != kMcsOk) return kTableMemory;
  for (int r = 1; r <= rows; ++r) {
    if (SysPendingInterrupt()) {
      McsDeleteVariable(listFolder, listName);
      return kTableBreak;
    }
    const DecimalNumber v = TableGetCell(name, r, column);
    // The two cases differ in element type and size: a number takes 12 bytes under type 1, the
    // undefined image 8 bytes under type 18.
    const McsError e = FiniteForTable(v)
                           ? McsSetListElement(listFolder, listName, kNumberSize, r - 1, kNumberElement, &v)
                           : McsSetListElement(listFolder, listName, sizeof kUndefinedImage, r - 1,
                                               kExpressionElement, kUndefinedImage);
    if (e != kMcsOk) {
      McsDeleteVariable(listFolder, listName);
      return kTableMemory;
    }
  }
  return 0;
}

void TableColumnHeader(const TableItems& items, int column, char* out) {
  out[0] = '\0';
  if (items.count == 0) {
    // Without items the header follows set-up flag 31 alone. Both arrays are in the order of its
    // values 0 to 3, and larger values use the last entry.
    static const char* const kVariable[4] = {"x", "t", "\xED\x6E", "y"};
    static const char* const kValue[4] = {"y", "xt", "r", "x"};
    const int flag31 = std::min<int>(StupGetFlag(31), 3);
    std::strcpy(out, column == 0 ? kVariable[flag31] : kValue[flag31]);
    return;
  }
  const uint32_t flags = items.items[0]->flags;
  if (column == 0) {
    std::strcpy(out, IsParametric(flags) ? "t" : IsPolar(flags) ? "\xED\x6E" : (flags & kFnOfY) ? "y" : "x");
    return;
  }
  const int w = TableColumnsPerItem(items);
  // Column 0 has been dealt with, so the rest divides into groups of w. With five columns per
  // function, column 8 gives k = 1 and part = 2, the xt′ of the second function.
  const int k = (column - 1) / w;
  const int part = (column - 1) % w;
  if (k >= items.count) return;
  const GraphFunction& f = *items.items[k];
  std::string header;
  if (IsParametric(flags)) {
    // xt, yt, then dx/dt, dy/dt, dy/dx as xt′, yt′, y′.
    static const char* const kParts[5] = {"xt", "yt", "xt", "yt", "y"};
    header = kParts[part];
    if (part >= 2) header += kPrime;
  } else {
    header = ValueName(flags, 0);
    if (part == 1) header += kPrime;
    if (part == 2) header = std::string("y") + kPrime;  // a polar function's dy/dx
  }
  // The number is added after the prime, so the derivative of function 2 reads y′2.
  if (f.functionNumber > 0 && f.kind >= 1 && f.kind <= 4) header += std::to_string(f.functionNumber);
  // At most 15 bytes and a terminator are written, which fits the 16 bytes the caller must
  // provide.
  std::strncpy(out, header.c_str(), 15);
  out[15] = '\0';
}

void TableColumnFormula(const TableItems& items, int column, char* out, int capacity) {
  if (capacity <= 0) return;
  out[0] = '\0';
  if (column == 0 || items.count == 0) return;
  const int w = TableColumnsPerItem(items);
  const int k = (column - 1) / w;
  const int part = (column - 1) % w;
  if (k >= items.count) return;
  const GraphFunction& f = *items.items[k];
  std::string text;
  // Both value columns of a parametric function show the same line, with the two formulas joined
  // by a comma after a name such as f3.
  if (part == 0 || (IsParametric(f.flags) && part == 1)) {
    text = IsParametric(f.flags) ? "f" : ValueName(f.flags, 0);
    if (f.functionNumber > 0) text += std::to_string(f.functionNumber);
    text += "=";
    MbString readable;
    DetokenTextString(&readable, f.text);
    text += readable.Text();
    if (IsParametric(f.flags)) {
      DetokenTextString(&readable, f.text2);
      text += ",";
      text += readable.Text();
    }
  } else if (IsParametric(f.flags)) {
    // The first two entries are never used, as the branch above takes parts 0 and 1; they let part
    // index the array directly.
    static const char* const kNames[5] = {"", "", "dx/dt", "dy/dt", "dy/dx"};
    text = kNames[part];
  } else if (IsPolar(f.flags)) {
    text = part == 1 ? "dr/d\xED\x6E" : "dy/dx";
  } else {
    text = (f.flags & kFnOfY) ? "dx/dy" : "dy/dx";
  }
  // The capacity check at the top guarantees room for the terminator, and a longer text is cut to
  // fit.
  std::strncpy(out, text.c_str(), capacity - 1);
  out[capacity - 1] = '\0';
}

// The returned bytes are a shared constant that the caller must neither change nor release.
const uint8_t* TableUndefinedImage(uint32_t* size) {
  *size = sizeof kUndefinedImage;
  return kUndefinedImage;
}
