// The statement loop, the token executor and the control-token handlers.
//
// While a program runs its position is published in the store's tracked
// pointer around every call that can move variable data (evaluation, stores,
// commands), and read back after it: a store that inserts a variable before
// the program moves the program's bytes, and the position moves with them.
#include "program/prg_run.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "cas/core/app_store.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_memory.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/app_text.h"
#include "cas/core/app_entry.h"
#include "cas/core/expr_node.h"
#include "cas/core/stored_expr.h"
#include "numtext/decimal_arith.h"
#include "numtext/decimal_complex.h"
#include "numtext/prgcomm.h"
#include "numtext/prgtext.h"
#include "numtext/tokreader.h"
#include "program/prg_arguments.h"
#include "program/prg_command_table.h"
#include "program/prg_define.h"
#include "program/prg_engine_services.h"
#include "program/prg_graph_commands.h"
#include "program/prg_graph_services.h"
#include "program/prg_position.h"
#include "program/prg_run_state.h"
#include "storage/mcs_element.h"
#include "storage/mcs_folder.h"
#include "storage/mcs_image.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"
#include "storage/system_vars.h"
#include "storage/sys_services.h"
#include "ui/program_window_start.h"
#include "ui/ui_message.h"

namespace {

constexpr int kErrSyntax = 2;
constexpr int kErrMemory = 4;
constexpr int kErrStack = 7;
constexpr int kErrArgument = 8;
constexpr int kErrDataType = 32;
constexpr int kErrCondition = 69;
constexpr int kErrCircular = 75;
constexpr int kErrNotLocal = 76;
constexpr int kErrException = 104;
constexpr int kJudgeToken = 0xE0A6;
// Three little-endian words lead a program's data: the base, counted from the end of this header,
// at which the text starts, the text's length, and the mode.
constexpr int kHeaderBytes = 12;
constexpr uint8_t kTypeProgram = 71;
constexpr uint8_t kTypeFunction = 72;
constexpr uint8_t kTypeExpression = 18;
constexpr uint8_t kTypeWork = 78;
// Layout of an address record: folder in bytes 0 to 7, name in 10 to 17, offset in 20 to 23 with
// the low byte first. The bytes between stay zero.
constexpr uint32_t kAddressBytes = 24;
const char kWorkFolder[] = "@APLWORK";
const char kAddressName[] = "prg_kADR";
const char kContextName[] = "prg_kCTR";

PrgStatementHook gAfterStatement = nullptr;

// Null means there is no known end, as for direct text; the scans then go by the text's own zero
// byte.
const char* DataEnd() { return PrgRunState().dataEnd; }

bool InImage(const char* p) {
  const uint8_t* image = McsCurrentImage();
  const auto* b = reinterpret_cast<const uint8_t*>(p);
  return image && b >= image && b < image + kMcsImageSize;
}

// Put together byte by byte, so the words may stand at an unaligned address.
uint32_t ReadWord(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// Finds the running program again and sets the bounds of its run form;
// false when it is gone or damaged.
bool RefreshBounds() {
  PrgInterpreterState& s = PrgRunState();
  // With no program running the bounds are left as they are; only a failed lookup below clears
  // them.
  if (!s.programName[0]) return false;
  uint8_t* data = nullptr;
  uint32_t size = 0;
  uint8_t type = 0;
  if (McsFindVariable(s.programFolder, s.programName, &type, nullptr, &data, &size) != kMcsOk ||
      (type != kTypeProgram && type != kTypeFunction) || size < kHeaderBytes) {
    // Cleared bounds make PrgJump and PrgPause fail with 104 instead of working on data that is no
    // longer there.
    s.dataStart = s.dataEnd = nullptr;
    return false;
  }
  // Added in 64 bits so that two large header words cannot wrap around. The end is then held to
  // the variable's real size.
  const uint64_t end = uint64_t{kHeaderBytes} + ReadWord(data) + ReadWord(data + 4);
  s.dataStart = reinterpret_cast<const char*>(data);
  s.dataEnd = reinterpret_cast<const char*>(data) + (end < size ? end : size);
  return true;
}

using TrackedPosition = PrgTrackedPosition;

// Skips blanks and the copied control keywords (but not Lbl and Goto, whose
// label name follows them).
void SkipBlanks(const char** p) {
  for (;;) {
    // When no end is known two bytes are taken to be there; the test for a zero second byte below
    // then stops the skipping at the end of the text.
    const ptrdiff_t left = DataEnd() ? DataEnd() - *p : 2;
    if (left <= 0) return;
    if (**p == ' ') {
      ++*p;
      continue;
    }
    if (static_cast<uint8_t>(**p) != kPrgFirstKeyword >> 8 || left < 2 || (*p)[1] == 0) return;
    const uint16_t token = PrgTokenAt(*p);
    if (!PrgIsKeyword(token) || token == kPrgKeywordLbl || token == kPrgKeywordGoto) return;
    *p += 2;
  }
}

int Scan(const char* p, int mode, int* kind) { return PrgScanStatement(p, DataEnd(), mode, kind); }

// Evaluates the text at *position up to its end in mode and moves past it.
int EvalAt(const char** position, int mode, ComplexDecimal* z, uint8_t* buffer, int* kind, int* endKind) {
  SkipBlanks(position);
  const int length = Scan(*position, mode, endKind);
  const char* text = *position;
  *position += length;
  // The position already stands behind the text here, so the guard brings back the place after the
  // evaluated text even if the evaluation moved the program.
  TrackedPosition track(position);
  return PrgEvalText(text, length, z, buffer, kind, 0, PrgResultLimit());
}

// A real value at *position (32 when not real).
int EvalReal(const char** position, int mode, DecimalNumber* value) {
  ComplexDecimal z{};
  std::string buffer(kPrgResultBufferSize, '\0');
  auto* b = reinterpret_cast<uint8_t*>(buffer.data());
  int kind = 0, endKind = 0;
  if (int c = EvalAt(position, mode, &z, b, &kind, &endKind)) return c;
  // An expression may still reduce to a number, so it is evaluated numerically before its kind is
  // judged; a string, list or matrix falls through to 32.
  if (kind == kPrgValueExpression) {
    if (int c = PrgConvertValue(&z, b, kind)) return c;
    kind = BcdComplexIsReal(&z) == 1 ? kPrgValueReal : kPrgValueComplex;
  }
  if (kind != kPrgValueReal) return kErrDataType;
  *value = z.re;
  return 0;
}

// The target text after a store marker at *position, up to the statement end.
int StoreTarget(const char** position, const char** text, int* length) {
  *position += PrgSeparatorLength(*position, DataEnd());
  SkipBlanks(position);
  int kind = 0;
  *text = *position;
  *length = Scan(*position, kPrgScanControl, &kind);
  // A second store marker in the same statement, as in 1→A→B, is a syntax error.
  if (kind == kPrgEndStore) return kErrSyntax;
  *position += *length;
  while (*length > 0 && (*text)[*length - 1] == ' ') --*length;
  return 0;
}

// The first two bytes of a stored value give its whole size, themselves included, low byte first:
// 0x10 0x01 means 272.
int StoredSize(const uint8_t* buffer) { return buffer[0] | buffer[1] << 8; }

int StoreExpression(const char* folder, const char* name, const uint8_t* buffer) {
  const int size = StoredSize(buffer);
  // A size of two is an empty value, and stored expressions are made of four-byte words, so
  // anything else is taken as damaged.
  if (size <= 2 || size % 4) return kErrException;
  return PrgMapMcsError(McsWriteVariable(folder, name, kTypeExpression, static_cast<uint32_t>(size), buffer));
}

// Compares the first six characters alone, so the folders of all local levels match, whatever
// follows the prefix.
bool IsLocalFolder(const char* folder) { return std::strncmp(folder, "@LOCAL", 6) == 0; }

}  // namespace

// Returns the hook that was set before, so a caller can put it back. RunLevels calls the hook
// after each statement, once pending window messages are handled; null turns it off.
PrgStatementHook PrgSetStatementHook(PrgStatementHook hook) {
  const PrgStatementHook previous = gAfterStatement;
  gAfterStatement = hook;
  return previous;
}

bool PrgMainEntryFlag() { return CasGetMainEntryFlag(); }
void PrgSetMainEntryFlag(bool on) { CasSetMainEntryFlag(on); }

int PrgEvalText(const char* text, int length, ComplexDecimal* z, uint8_t* buffer, int* kind, int approximate,
                int limit) {
  int16_t code = 0;
  // While the interpreter evaluates statement text, a user program or
  // function named in it is run by the interpreter.
  // The program-evaluation flag tells the commands that read it that the
  // text is a program's.
  int r = 0;
  {
    CasSwitchScope<CasGetInterpreterCall, CasSetInterpreterCall> calls(1);
    CasSwitchScope<CasProgramEvalFlag, CasSetProgramEvalFlag> programText(1);
    // Flag 2 leaves it to the set-up's Standard/Decimal item.
    const int numeric = approximate == 2 ? (StupGetFlag(4) == 1 ? 1 : 0) : approximate == 1 ? 1 : 0;
    r = CasApiEvalProgramText(text, length, z, buffer, &code, numeric, limit);
  }
  // A failure that brings no code of its own is reported as 104, so that a caller cannot take it
  // for success.
  if (r == kCasTextError) return code ? code : kErrException;
  if (r == kCasTextNumber) {
    // 1 is a real and 2 a complex number. Anything else is a number carrying an error, taken from
    // the real part first and then from the imaginary one.
    const uint16_t real = BcdComplexIsReal(z);
    if (real != 1 && real != 2) {
      const uint16_t carried = BcdGetError(&z->re) ? BcdGetError(&z->re) : BcdGetError(&z->im);
      return carried ? carried : kErrException;
    }
    *kind = real == 1 ? kPrgValueReal : kPrgValueComplex;
    return 0;
  }
  // Strings, lists and matrices keep their own kind; whatever else the buffer holds counts as an
  // expression.
  const int stored = CasApiStoredKind(buffer);
  *kind = stored == kPrgValueString || stored == kPrgValueList || stored == kPrgValueMatrix ? stored
                                                                                           : kPrgValueExpression;
  return 0;
}

// Differs from a plain PrgEvalText in the size limit, which is fixed here instead of being asked
// from PrgResultLimit.
int PrgEvalTextToValue(const char* text, int length, ComplexDecimal* z, uint8_t* buffer, int* kind, int approximate) {
  return PrgEvalText(text, length, z, buffer, kind, approximate, kPrgDirectResultLimit);
}

// For a real or complex result the value is in z and *stored stays null. Otherwise *stored is a
// copy made with new[], at least four bytes long, which the caller must release with delete[].
int PrgEvalTextToStored(const char* text, int length, ComplexDecimal* z, uint8_t* buffer, uint8_t** stored, int* kind,
                        int approximate) {
  *stored = nullptr;
  if (int c = PrgEvalText(text, length, z, buffer, kind, approximate, PrgResultLimit())) return c;
  if (*kind == kPrgValueReal || *kind == kPrgValueComplex) return 0;
  const int size = StoredSize(buffer);
  *stored = new uint8_t[static_cast<size_t>(size < 4 ? 4 : size)];
  std::memcpy(*stored, buffer, static_cast<size_t>(size < 4 ? 4 : size));
  return 0;
}

// Works in two directions by kind: an expression in buffer is evaluated into z, while a real or
// complex z is written into buffer in stored form. Strings, lists and matrices have no number and
// give 32.
int PrgConvertValue(ComplexDecimal* z, uint8_t* buffer, int kind) {
  if (kind == kPrgValueExpression) {
    const uint8_t* stored = buffer;
    return CasApiEvalStoredToNumber(&stored, z, 0);
  }
  if (kind != kPrgValueReal && kind != kPrgValueComplex) return kErrDataType;
  return CasApiCore(
      [&]() -> int {
        ExprNode* t = kind == kPrgValueReal ? CasDecimalLeaf(z->re) : CasComplexNode(z->re, z->im);
        const int size = CasStoredExprSize(t);
        // Checked before writing, since the size decides whether the value fits the caller's
        // buffer.
        if (size <= 0 || size > kPrgDirectResultLimit) return kErrStack;
        CasStoreExpr(&t, buffer, size);
        return 0;
      },
      false);
}

namespace {

constexpr int kErrDimension = 9;
constexpr int kErrNotWritable = 47;
// Indexes must stay below this, so 9999 is the last element a store can reach.
constexpr uint32_t kListLimit = 10000;

// The bytes of one list or matrix element for a value: a number (12 bytes),
// a complex number (24), a string's text with its zero (padded to 4), or
// the stored expression of anything else.
int ElementBytes(const ComplexDecimal* z, const uint8_t* buffer, int kind, std::vector<uint8_t>* bytes,
                 uint8_t* type) {
  switch (kind) {
    case kPrgValueReal:
      bytes->assign(z->re.bytes, z->re.bytes + 12);
      *type = 1;
      return 0;
    case kPrgValueComplex:
      bytes->assign(z->re.bytes, z->re.bytes + 12);
      bytes->insert(bytes->end(), z->im.bytes, z->im.bytes + 12);
      *type = 2;
      return 0;
    case kPrgValueString: {
      const char* text = CasApiStringToText(buffer, true);
      if (!text) return kErrMemory;
      const size_t n = std::strlen(text);
      bytes->assign(text, text + n);
      // Fills up to the next multiple of four and adds at least one zero: 3 characters take 4
      // bytes, 4 characters take 8.
      bytes->resize(n + 4 - n % 4, 0);
      *type = 5;
      return 0;
    }
    case kPrgValueExpression: {
      const int size = StoredSize(buffer);
      if (size <= 2) return kErrException;
      // The size is rounded up to whole words, 10 bytes to 12 for example.
      bytes->assign(buffer, buffer + ((size + 3) & ~3));
      *type = kTypeExpression;
      return 0;
    }
    default:
      return kErrDataType;  // a list or matrix is no element
  }
}

int StoreListElement(const char* folder, const char* name, uint32_t index, const std::vector<uint8_t>& bytes,
                     uint8_t type) {
  uint32_t count = 0;
  if (int e = McsGetListLength(folder, name, &count)) return PrgMapMcsError(e);
  // Indexes count from 1. One past the end is allowed and appends; anything further would leave a
  // gap and gives 9.
  if (index >= kListLimit || index > count + 1) return kErrDimension;
  const auto size = static_cast<uint32_t>(bytes.size());
  // Appending to a list of three: index 4 equals count + 1, so an element is inserted after the
  // third, and the store below fills it at zero-based place 3.
  if (index == count + 1)
    if (int e = McsInsertListElement(folder, name, size, count, type)) return PrgMapMcsError(e);
  return PrgMapMcsError(McsSetListElement(folder, name, size, index - 1, type, bytes.data()));
}

constexpr char kSystem[] = "system";
constexpr uint8_t kTextType = 5;

// The system variables a program may store into, by the value they hold; every other
// system variable (the results of calculations, the computed xdot ...) is read-only.
enum class SystemClass { kReadOnly, kNumber, kList, kExpressionText };

SystemClass ClassOfSystemVariable(const char* name) {
  const auto* b = reinterpret_cast<const uint8_t*>(name);
  // A system name is a single two-byte token with the lead byte 0xE4, so the third byte must be
  // the closing zero. Every other name counts as read-only.
  if (b[0] != 0xE4 || b[2] != 0) return SystemClass::kReadOnly;
  const int s = b[1];
  if (s >= 0x5D && s <= 0x62) return SystemClass::kList;  // list1 to list6
  // The nine sequence equations and ConicsEq, kept by their editors as display text.
  if (PrgIsSequenceEquation(name) || s == 0x5C) return SystemClass::kExpressionText;
  // The numbers the graph, table and sequence applications keep as their settings: the 3D
  // and 2D view windows (not the dot width they compute), the zoom factors, the graph
  // conversion ranges, the table range, the sequence range, initial terms and starts, and
  // the 3D parameter ranges.
  const bool setting = (s >= 0x10 && s <= 0x2E && s != 0x1D) || s == 0x45 || s == 0x46 ||
                       (s >= 0x49 && s <= 0x54) || (s >= 0xD7 && s <= 0xDA);
  return setting ? SystemClass::kNumber : SystemClass::kReadOnly;
}

// Looks at the second byte alone and so relies on the name having been classed as a number before.
// The range includes 0x1D, which that class leaves out.
bool Is2DViewNumber(const char* name) {
  const auto second = static_cast<uint8_t>(name[1]);
  return second >= 0x1A && second <= 0x23;
}

// A numeric system variable takes a real; an expression is reduced to its value first.
int StoreSystemNumber(const char* name, const ComplexDecimal* z, const uint8_t* buffer, int kind) {
  DecimalNumber value = z->re;
  if (kind == kPrgValueExpression) {
    ComplexDecimal reduced{};
    const uint8_t* stored = buffer;
    // Whatever keeps the expression from giving a number, such as a name without a value, is
    // reported as the wrong data type.
    if (CasApiEvalStoredToNumber(&stored, &reduced, 0) != 0) return kErrDataType;
    // A result with an imaginary part is refused rather than cut down to its real part.
    if (BcdIsZero(&reduced.im) != 1) return kErrDataType;
    value = reduced.re;
  } else if (kind != kPrgValueReal) {
    return kErrDataType;
  }
  if (int e = McsStoreSystemNumber(name, &value)) return PrgMapMcsError(e);
  // As the ViewWindow command leaves them: the dot widths follow the ranges.
  if (Is2DViewNumber(name) && PrgGetGraphServices().viewWindowDotSize) PrgGetGraphServices().viewWindowDotSize();
  CasSetEditorRefreshFlag(1);
  return 0;
}

// A system list takes a list with no symbolic element: the list is stored as a work
// variable first to look at its elements, so that a refused list leaves the system list
// as it was.
int StoreSystemList(const char* name, const uint8_t* buffer, int kind) {
  if (kind != kPrgValueList) return kErrDataType;
  // A work name in the work folder; both ways out of the first store delete it again.
  static constexpr char kWork[] = "prg_k1";
  if (int c = CasApiStoreListVar(kWorkFolder, kWork, buffer, false)) {
    McsDeleteVariable(kWorkFolder, kWork);
    return c;
  }
  uint8_t tags = 0;
  const McsError read = McsGetListElementTypes(kWorkFolder, kWork, &tags);
  // Deleted before the outcome is judged, so that no return below leaves the copy behind.
  McsDeleteVariable(kWorkFolder, kWork);
  if (read != kMcsOk) return PrgMapMcsError(read);
  // The tags form a mask with one bit for each element type found, so a single test covers the
  // whole list.
  if (tags & McsElementTag(6)) return kErrDataType;
  return CasApiStoreListVar(kSystem, name, buffer, false);
}

// A sequence equation or ConicsEq takes an expression (a real is made into one), kept as its
// editor keeps it: the printed value as display text. A sequence equation is then selected.
int StoreExpressionText(const char* name, const ComplexDecimal* z, const uint8_t* buffer, int kind) {
  // The value passes through several forms: stored expression, printed text, tokens, display text.
  // A real starts one step earlier and is first made into a stored expression in this local
  // buffer.
  std::vector<uint8_t> made;
  if (kind == kPrgValueReal) {
    made.assign(kPrgResultBufferSize, 0);
    // Copied because PrgConvertValue takes a pointer it may write through, while z is the caller's
    // constant value.
    ComplexDecimal value = *z;
    if (int c = PrgConvertValue(&value, made.data(), kind)) return c;
    buffer = made.data();
  } else if (kind != kPrgValueExpression) {
    return kErrDataType;
  }
  const char* printed = CasApiStoredToText(buffer);
  if (!printed) return kErrMemory;
  std::vector<char> tokens(kTokBufferSize), display(kTokBufferSize);
  int length = 0, shown = 0;
  if (int c = TextToTokens(printed, tokens.data(), &length)) return c;
  if (PrgDetokenize(tokens.data(), display.data(), &shown) != 0 || shown <= 0) return kErrSyntax;
  // Rounds up to whole words with room for a closing zero: 5 bytes of text take 8, and 8 bytes
  // take 12.
  std::vector<char> data(static_cast<size_t>(shown + 4) / 4 * 4, 0);
  std::memcpy(data.data(), display.data(), static_cast<size_t>(shown));
  if (int e = McsWriteVariable(kSystem, name, kTextType, static_cast<uint32_t>(data.size()), data.data()))
    return PrgMapMcsError(e);
  CasSetEditorRefreshFlag(1);
  // Selected after the write has succeeded, so a refused value leaves the selection alone.
  return PrgIsSequenceEquation(name) ? PrgSelectSequenceEquation(name) : 0;
}

int StoreSystemVariable(const PrgVarName& target, const ComplexDecimal* z, const uint8_t* buffer, int kind) {
  const SystemClass c = ClassOfSystemVariable(target.name);
  // The kind of target tells a whole variable from one element of it; the class of the name then
  // decides which values it takes. Writing one element is possible for the system lists alone.
  switch (target.kind) {
    case kPrgVarSystem:
      if (c == SystemClass::kNumber) return StoreSystemNumber(target.name, z, buffer, kind);
      if (c == SystemClass::kList) return StoreSystemList(target.name, buffer, kind);
      if (c == SystemClass::kExpressionText) return StoreExpressionText(target.name, z, buffer, kind);
      return kErrNotWritable;
    case kPrgVarSystemList: {
      if (c != SystemClass::kList) return kErrNotWritable;
      std::vector<uint8_t> bytes;
      uint8_t type = 0;
      if (int e = ElementBytes(z, buffer, kind, &bytes, &type)) return e;
      return StoreListElement(kSystem, target.name, target.index1, bytes, type);
    }
    default:
      // No system matrix takes a program's value.
      return kErrNotWritable;
  }
}

}  // namespace

// Stores a value under the name in text. Lists of names and system variables branch off early. For
// the rest the folder is settled first, then a self-reference is ruled out, and last the value is
// written whole or as one element. With inLocalOnly set, as for functions, the target must already
// exist in the innermost local level; otherwise the result is 76.
int PrgStoreToName(const char* text, int length, const ComplexDecimal* z, const uint8_t* buffer, int kind,
                   bool inLocalOnly) {
  PrgVarName target{};
  if (int c = PrgParseVarName(text, length, &target, 0, true)) return c;
  if (target.kind == kPrgVarLiteral) {
    // {a,b}: each name takes its element of the value.
    if (inLocalOnly) return kErrNotLocal;
    if (kind != kPrgValueList && kind != kPrgValueMatrix) return kErrDataType;
    // The text ends by its length, not by a zero byte, so a terminated copy is made for the call.
    const std::string names(text, static_cast<size_t>(length));
    char current[9] = {};
    if (int e = McsGetCurrentFolder(current)) return PrgMapMcsError(e);
    return CasApiEvalTextOverVector(current, names.c_str(), buffer);
  }
  if (target.kind == kPrgVarCommandName) return kErrNotWritable;
  if (target.kind == kPrgVarSystem || target.kind == kPrgVarSystemList || target.kind == kPrgVarSystemMatrix)
    return inLocalOnly ? kErrNotLocal : StoreSystemVariable(target, z, buffer, kind);
  if (target.kind != kPrgVarPlain && target.kind != kPrgVarListElement && target.kind != kPrgVarMatrixElement)
    return kErrException;
  char folder[9], name[9];
  std::memcpy(folder, target.folder, 9);
  std::memcpy(name, target.name, 9);
  if (inLocalOnly) {
    // A name written with a folder is not local, even if a local variable has the same name.
    if (folder[0]) return kErrNotLocal;
    int level = 0;
    char local[9] = {};
    // The lookup goes to the innermost level alone; a variable of an outer level does not count.
    if (McsGetLocalFolderName(&level, local) != kMcsOk || McsFindVariable(local, name) != kMcsOk)
      return kErrNotLocal;
  }
  if (folder[0]) {
    const int found = McsFindVariable(folder, name);
    // A missing variable is fine, since the store creates it. Any other failure of the lookup ends
    // the store.
    if (found != kMcsOk && found != kMcsErrVarNotFound) return PrgMapMcsError(found);
  } else if (int e = McsResolveStoreFolder(folder, name)) {
    return PrgMapMcsError(e);
  }
  // Storing a+1 into a would define a by itself, so outside the local folders this gives 75. A
  // result other than 0 and 1 is an error code of the check itself.
  if (kind == kPrgValueExpression && !IsLocalFolder(folder)) {
    const int depends = CasApiDependsOnVar(buffer, name);
    if (depends == 1) return kErrCircular;
    if (depends) return depends;
  }
  if (target.kind != kPrgVarPlain) {
    std::vector<uint8_t> bytes;
    uint8_t type = 0;
    // A string may be an element of a list but not of a matrix.
    if (target.kind == kPrgVarMatrixElement && kind == kPrgValueString) return kErrDataType;
    if (int c = ElementBytes(z, buffer, kind, &bytes, &type)) return c;
    if (target.kind == kPrgVarListElement) return StoreListElement(folder, name, target.index1, bytes, type);
    // Indexes in the program count from 1 and those of the store from 0, so [2,3] becomes 1 and 2.
    return PrgMapMcsError(McsSetMatrixElement(folder, name, static_cast<uint32_t>(bytes.size()), target.index1 - 1,
                                              target.index2 - 1, type, bytes.data()));
  }
  // The store calls take pointers they may write through, and the complex one needs both parts
  // side by side, so the value is copied.
  DecimalNumber parts[2] = {z->re, z->im};
  switch (kind) {
    case kPrgValueReal:
      return PrgMapMcsError(McsStoreNumber(folder, name, &parts[0]));
    case kPrgValueComplex:
      return PrgMapMcsError(McsStoreComplex(folder, name, parts));
    case kPrgValueString:
      return CasApiStoreStringVar(folder, name, buffer);
    case kPrgValueList:
      return CasApiStoreListVar(folder, name, buffer, false);
    case kPrgValueMatrix:
      return CasApiStoreMatrixVar(folder, name, buffer, false);
    case kPrgValueExpression:
      return StoreExpression(folder, name, buffer);
    default:
      return kErrDataType;
  }
}

// Evaluates the text up to the statement's end as the argument of the judging function: x>3 is
// sent as the token, then (x>3), then the end byte 0x01. The answer goes into context->condition,
// where the jump tokens that follow read it.
int PrgEvalCondition(const char** position, PrgContext* context) {
  SkipBlanks(position);
  int kind = 0;
  const int length = Scan(*position, kPrgScanControl, &kind);
  // A condition may not store its value.
  if (kind == kPrgEndStore) return kErrSyntax;
  std::string text;
  text.reserve(static_cast<size_t>(length) + 6);
  text += static_cast<char>(kJudgeToken >> 8);
  text += static_cast<char>(kJudgeToken & 0xFF);
  text += '(';
  text.append(*position, static_cast<size_t>(length));
  text += ')';
  text += '\x01';
  *position += length;
  int truth = 0;
  int code = 0;
  {
    TrackedPosition track(position);
    code = CasApiEvalCondition(text.c_str(), &truth);
  }
  if (code) return code;
  // The judgement can also come out undecided. That is an error and not taken as false, so neither
  // branch runs.
  if (truth != kCasTrueTruth && truth != kCasFalseTruth) return kErrCondition;
  context->condition = truth == kCasTrueTruth ? 1 : 0;
  return 0;
}

// Four bytes follow the jump token, high byte first, unlike the header words. Added to the
// header's first word they give the target's distance from the start of the data: with a base of
// 0, the bytes 00 00 00 40 lead to offset 64.
int PrgJump(const char** position, PrgContext* /*context*/) {
  const PrgInterpreterState& s = PrgRunState();
  if (!s.dataStart || !s.dataEnd || s.dataEnd - *position < 4) return kErrException;
  const auto* b = reinterpret_cast<const uint8_t*>(*position);
  const uint64_t offset = uint64_t{b[0]} << 24 | uint64_t{b[1]} << 16 | uint64_t{b[2]} << 8 | b[3];
  const uint64_t target = ReadWord(reinterpret_cast<const uint8_t*>(s.dataStart)) + uint64_t{offset};
  // The target must lie behind the header and before the end, so a damaged offset cannot lead out
  // of the program.
  if (target < kHeaderBytes || target >= static_cast<uint64_t>(s.dataEnd - s.dataStart)) return kErrException;
  *position = s.dataStart + target;
  return 0;
}

// When the jump is not taken, the four offset bytes still have to be passed, or they would be read
// as the next statement.
int PrgJumpIfFlag(const char** position, PrgContext* context) {
  if (context->condition == 1) return PrgJump(position, context);
  if (DataEnd() && DataEnd() - *position < 4) return kErrException;
  *position += 4;
  return 0;
}

// The counterpart of PrgJumpIfFlag, for a condition of 0.
int PrgJumpIfNotFlag(const char** position, PrgContext* context) {
  if (context->condition == 0) return PrgJump(position, context);
  if (DataEnd() && DataEnd() - *position < 4) return kErrException;
  *position += 4;
  return 0;
}

// Decides whether a For loop makes another pass. State 1 is the first test after PrgForStart,
// state 2 a test whose loop data must be read again, and state 0 a loop whose name, value, limit
// and step are still in the run state. In state 0 the kept value is stepped without looking at the
// variable.
int PrgForTest(const char** position, PrgContext* context) {
  PrgForState& f = PrgRunState().forState;
  if (context->forState == 1 || context->forState == 2) {
    int kind = 0;
    const int nameLength = Scan(*position, kPrgScanStatement, &kind);
    // The loop variable's name stands first and ends with a zero byte; the limit follows it.
    if (kind != kPrgEndLine) return kErrException;
    char folder[9], name[9];
    if (int c = PrgParseVarName(*position, nameLength, folder, name)) return c == 2 ? 38 : c;
    *position += nameLength + 1;
    uint8_t type = 0;
    uint8_t* data = nullptr;
    uint32_t size = 0;
    if (int e = McsResolveFetchFolder(folder, name, &type, nullptr, &data, &size)) return PrgMapMcsError(e);
    DecimalNumber value;
    if (type == 1 && size == 12) {
      std::memcpy(value.bytes, data, 12);
    } else if (type == kTypeExpression) {
      ComplexDecimal z{};
      // Evaluated from a copy, because data points into main memory, which may move meanwhile.
      std::string copy(reinterpret_cast<const char*>(data), size);
      copy.resize(size < 4 ? 4 : size);
      const uint8_t* stored = reinterpret_cast<const uint8_t*>(copy.data());
      if (int c = CasApiEvalStoredToNumber(&stored, &z, 1)) return c;
      if (BcdComplexIsReal(&z) != 1) return kErrDataType;
      value = z.re;
    } else {
      return kErrDataType;
    }
    std::memcpy(f.variable.folder, folder, 9);
    std::memcpy(f.variable.name, name, 9);
    f.value = value;
    if (int c = EvalReal(position, kPrgScanControl, &f.limit)) return c;
    const PrgInterpreterState& s = PrgRunState();
    if (!s.dataStart) return kErrException;
    // Kept as an offset rather than a pointer, as the program may move between two passes. It is
    // taken after the limit's evaluation, when position and bounds have been refreshed.
    const uint32_t afterLimit = static_cast<uint32_t>(*position - s.dataStart);
    // The limit is followed by six bytes, a jump token and its offset; an optional Step stands
    // behind them.
    const char* stepAt = *position + 6;
    if (DataEnd() - stepAt >= 2 && PrgTokenAt(stepAt) == kPrgTokStep) {
      // The step is read through a copy: the position itself stays after the limit.
      const char* p = stepAt + 2;
      if (int c = EvalReal(&p, kPrgScanStore, &f.step)) return c;
      DecimalNumber sign = f.step;
      // A step of zero counts as not negative, so it is compared with the limit as a positive step
      // is.
      f.stepNotNegative = BcdSign(&sign) != 2;
    } else {
      f.step = DecimalNumber(1);
      f.stepNotNegative = true;
    }
    f.afterLimit = afterLimit;
    const uint8_t old = context->forState;
    context->forState = 0;
    // In state 2 a pass has already been made with the variable's value, so the step is added
    // before comparing. In state 1 the start value itself is compared.
    if (old == 2 && BcdAdd(&f.value, &f.step)) return BcdGetError(&f.value) ? BcdGetError(&f.value) : kErrArgument;
  } else {
    if (BcdAdd(&f.value, &f.step)) return BcdGetError(&f.value) ? BcdGetError(&f.value) : kErrArgument;
  }
  // 1 means equal, 4 that the limit is above the value, 2 that it is below. For 1 to 3 by 1 the
  // values 1 and 2 give 4 and 3 gives 1, so the loop runs; 4 gives 2 and ends it. With a negative
  // step 2 and 4 change places.
  const BcdCompareResult order = BcdCompare(&f.limit, &f.value);
  if (order == 240) return BcdGetError(&f.limit) ? BcdGetError(&f.limit) : kErrDataType;
  context->condition = order == 1 || (order == 2 && !f.stepNotNegative) || (order == 4 && f.stepNotNegative);
  const PrgInterpreterState& s = PrgRunState();
  // The position is rebuilt from the offset, because evaluating the step may have moved the
  // program without carrying the position along. The run then goes on at the jump token that acts
  // on the condition.
  if (!s.dataStart || f.afterLimit >= static_cast<uint32_t>(s.dataEnd - s.dataStart)) return kErrException;
  *position = s.dataStart + f.afterLimit;
  // The variable is written for passes that do take place. The value that ended the loop is not
  // stored, so a loop from 1 to 3 does not set it to 4.
  if (context->condition) {
    char folder[9], name[9];
    std::memcpy(folder, f.variable.folder, 9);
    std::memcpy(name, f.variable.name, 9);
    TrackedPosition track(position);
    if (int e = McsResolveStoreFolder(folder, name)) return PrgMapMcsError(e);
    if (int e = McsStoreNumber(folder, name, &f.value)) return PrgMapMcsError(e);
  } else {
    // The run state has room for one loop. Once an inner loop ends, the next test may belong to
    // the loop around it, which must then read its own variable, limit and step again.
    context->forState = 2;
  }
  return 0;
}

// Passes the rest of the statement and its separator. RunLevels and PrgResumeProgram use it too,
// to get beyond a finished call or pause.
int PrgSkipToStatementEnd(const char** position, PrgContext* /*context*/) {
  int kind = 0;
  *position += Scan(*position, kPrgScanStatement, &kind);
  *position += PrgSeparatorLength(*position, DataEnd());
  return 0;
}

// The value is kept in the context for the comparisons that follow. The context is saved around a
// program call, so a Switch in the called program does not disturb it.
int PrgSwitchValue(const char** position, PrgContext* context) {
  return EvalReal(position, kPrgScanControl, &context->caseValue);
}

int PrgCaseCompare(const char** position, PrgContext* context) {
  DecimalNumber value;
  if (int c = EvalReal(position, kPrgScanControl, &value)) return c;
  const BcdCompareResult r = BcdCompare(&value, &context->caseValue);
  // 240 means the values could not be compared; an error carried by the value is preferred as the
  // code.
  if (r == 240) return BcdGetError(&value) ? BcdGetError(&value) : kErrDataType;
  context->condition = r == 1 ? 1 : 0;
  return 0;
}

int PrgForStart(const char** position, PrgContext* context) {
  // Tells the next PrgForTest that this is the loop's first test, so that it reads the loop's data
  // and does not add the step.
  context->forState = 1;
  DecimalNumber start;
  if (int c = EvalReal(position, kPrgScanStore, &start)) return c;
  int marker = 0;
  // The value must run right up to a store marker, as in 1→A; a For without a variable to store
  // into is a syntax error.
  if (Scan(*position, kPrgScanStore, &marker) != 0 || marker != kPrgEndStore) return kErrSyntax;
  const char* text = nullptr;
  int length = 0;
  if (int c = StoreTarget(position, &text, &length)) return c;
  char folder[9], name[9];
  if (int c = PrgParseVarName(text, length, folder, name)) return c == 2 ? 38 : c;
  // The store may create the variable and so move the program, hence the guard.
  TrackedPosition track(position);
  if (int e = McsResolveStoreFolder(folder, name)) return PrgMapMcsError(e);
  return PrgMapMcsError(McsStoreNumber(folder, name, &start));
}

// Stops before the separator, which sets it apart from PrgSkipToStatementEnd.
int PrgSkipControl(const char** position, PrgContext* /*context*/) {
  int kind = 0;
  *position += Scan(*position, kPrgScanStatement, &kind);
  return 0;
}

int PrgStop(const char** position) {
  PrgSkipStatement(position);
  // RunLevels answers this code by closing all the levels of the run, not just the current one.
  return kPrgStopped;
}

int PrgReturn(const char** position, uint8_t* result, int mode) {
  SkipBlanks(position);
  int kind = 0;
  const int length = Scan(*position, kPrgScanStatement, &kind);
  // Without a value the result buffer is left alone, and the statement loop ends the program or
  // function because the token was Return.
  if (length == 0) return mode == kPrgExecProgram ? 0 : 0;
  // Looks for a comma outside brackets and strings: Return 1,2 gives 8, while Return {1,2} is one
  // value and passes.
  int depth = 0;
  bool quoted = false;
  for (int i = 0; i < length; ++i) {
    const char c = (*position)[i];
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '(' || c == '[' || c == '{') ++depth;
    if (c == ')' || c == ']' || c == '}') --depth;
    if (c == ',' && depth == 0) return kErrArgument;
  }
  ComplexDecimal z{};
  int valueKind = 0, endKind = 0;
  if (int c = EvalAt(position, kPrgScanStatement, &z, result, &valueKind, &endKind)) return c;
  // Numbers come back in z, but callers read the result from the buffer, so they are written there
  // in stored form.
  if (valueKind == kPrgValueReal || valueKind == kPrgValueComplex)
    if (int c = PrgConvertValue(&z, result, valueKind)) return c;
  // For a program the code tells RunLevels that a value was returned. A function needs no such
  // code, as the loop marks it finished after a Return.
  return mode == kPrgExecProgram ? kPrgReturned : 0;
}

int PrgPause(const char** position, PrgContext* context) {
  const PrgInterpreterState& s = PrgRunState();
  if (!s.dataStart || *position < s.dataStart || *position > s.dataEnd) return kErrException;
  uint8_t address[kAddressBytes] = {};
  std::memcpy(address, s.programFolder, 8);
  std::memcpy(address + 10, s.programName, 8);
  // Measured before the writes below, which may move the program.
  const uint32_t offset = static_cast<uint32_t>(*position - s.dataStart);
  for (int i = 0; i < 4; ++i) address[20 + i] = static_cast<uint8_t>(offset >> (8 * i));
  McsChangeBitsGuard unnoticed;
  // Keeps *position right while the two records are written.
  TrackedPosition track(position);
  if (int e = McsWriteVariable(kWorkFolder, kAddressName, kTypeWork, kAddressBytes, address))
    return PrgMapMcsError(e);
  if (int e = McsWriteVariable(kWorkFolder, kContextName, kTypeWork, sizeof(PrgContext), context)) {
    // Resuming needs both records, so if the second cannot be written the first is removed.
    McsDeleteVariable(kWorkFolder, kAddressName);
    return PrgMapMcsError(e);
  }
  return kPrgPaused;
}

// Runs one token. Control tokens go to the table below, Return, Stop, Pause and Wait to their own
// functions, and the rest to the command table. The position is moved past the token first, so the
// functions start at their arguments.
int PrgExecuteToken(const char** position, PrgContext* context, uint16_t token, uint8_t* result, int mode) {
  *position += 2;
  if (int c = PrgCheckTokenAllowed(token, mode)) return c;
  using ControlHandler = int (*)(const char**, PrgContext*);
  // Indexed by the token's distance from kPrgTokCondition, so the entries must stand in the order
  // of the token values.
  static constexpr ControlHandler kControl[] = {
      PrgEvalCondition, PrgJumpIfFlag, PrgJumpIfNotFlag, PrgJump,         PrgForTest,
      PrgSkipToStatementEnd, PrgSwitchValue, PrgCaseCompare, PrgForStart, PrgSkipControl,
  };
  if (PrgIsControlToken(token)) return kControl[token - kPrgTokCondition](position, context);
  switch (token) {
    case kPrgTokReturn:
      return PrgReturn(position, result, mode);
    case kPrgTokStop:
      return PrgStop(position);
    case kPrgTokPause:
      return PrgPause(position, context);
    case kPrgTokWait:
      return PrgWait(position);
    default:
      break;
  }
  const PrgCommandHandler handler = PrgCommandFor(token);
  if (!handler) return kErrException;
  // A handler moves the position over its arguments and may store values
  // afterwards, which can move the program's bytes: its final position is
  // taken relative to where the program stood when it was called.
  const char* before = PrgRunState().dataStart;
  // Direct text has no data start, so its position is not rebased after the handler.
  const bool inProgram = before && InImage(*position);
  const int code = handler(position);
  if (inProgram) {
    const ptrdiff_t offset = *position - before;
    if (RefreshBounds()) *position = PrgRunState().dataStart + offset;
  }
  return code;
}

// Runs one statement of a program or function and returns, so that RunLevels can act between
// statements. In direct mode it goes on through all the statements of the text. result holds the
// latest value in stored form from one call to the next, and *finished is set when the body or
// text has ended or a Return was met.
int PrgRunStatements(const char** position, uint8_t* result, PrgContext* context, int mode, int* finished) {
  for (;;) {
    // Checked before every statement, so an endless loop of short statements can still be broken
    // off; the request's value is the result code.
    if (const uint8_t brk = SysGetBreakRequest()) return brk;
    *finished = 0;
    SkipBlanks(position);
    const char* start = *position;
    const bool atEnd = DataEnd() && start >= DataEnd();
    // Running past the end counts as meeting the end byte, so a body without one still finishes.
    const uint8_t first = atEnd ? kPrgProgramEnd : static_cast<uint8_t>(*start);
    int endKind = 0;
    const int length = atEnd ? 0 : Scan(start, kPrgScanStore, &endKind);
    if (atEnd) endKind = kPrgEndProgram;
    int code = kPrgCompleted;
    bool wasReturn = false;
    ComplexDecimal z{};
    int kind = kPrgValueExpression;
    bool store = false;
    if (length == 0) {
      if (mode == kPrgExecDirect) return kErrSyntax;
      // A statement may begin with the store marker; it then has no value of its own and stores
      // the one already in result.
      store = endKind == kPrgEndStore;
    } else if (length >= 2 && (PrgTokenAt(start) == kPrgKeywordLbl || PrgTokenAt(start) == kPrgKeywordGoto)) {
      *position += length;  // a label: nothing to run
    } else if (first == '\'') {
      // A remark runs to the next zero byte or the program's end, so a colon inside it does not
      // start a new statement.
      while ((!DataEnd() || *position < DataEnd()) && **position != 0 &&
             static_cast<uint8_t>(**position) != kPrgProgramEnd)
        ++*position;
      code = kPrgCompleted;
    } else if (first >= 0xE8 && first <= 0xEB && (!DataEnd() || DataEnd() - start >= 2) && start[1] != 0) {
      const uint16_t token = PrgTokenAt(start);
      // With the main entry flag set Pause is passed over, and no pause records are written.
      if (PrgMainEntryFlag() && token == kPrgTokPause) {
        *position += 2;
      } else {
        code = PrgExecuteToken(position, context, token, result, mode);
        if (code == 0) code = kPrgCompleted;
        if (code != kPrgCompleted && code != kPrgPaused) return code;
        // Control functions have already placed the position, perhaps by a jump, so no separator
        // may be skipped after them.
        if (PrgIsControlToken(token)) return code;
        wasReturn = token == kPrgTokReturn;
      }
    } else {
      const uint16_t token = length >= 2 ? PrgTokenAt(start) : 0;
      if ((token == 0xE0B6 || token == 0xE0B7) && mode == kPrgExecFunction) return 42;
      int evalEnd = 0;
      const int c = EvalAt(position, kPrgScanStore, &z, result, &kind, &evalEnd);
      if (c == kPrgCompleted) return kPrgCompleted;
      if (c) return c;
      // Keeps result in stored form for numbers too, so a later statement or the caller can take
      // the value from there.
      if (kind == kPrgValueReal || kind == kPrgValueComplex)
        if (int cv = PrgConvertValue(&z, result, kind)) return cv;
      store = evalEnd == kPrgEndStore;
      code = 0;  // a value, not a command, ended the statement
    }
    if (store) {
      const char* text = nullptr;
      int targetLength = 0;
      if (int c = StoreTarget(position, &text, &targetLength)) return c;
      // The value comes from an earlier statement, whose result was left in stored form, so it is
      // stored as an expression.
      if (length == 0) kind = kPrgValueExpression;
      // Copied because text points into the program, which the store itself may move.
      const std::string target(text, static_cast<size_t>(targetLength));
      int c = 0;
      {
        TrackedPosition track(position);
        c = PrgStoreToName(target.data(), targetLength, &z, result, kind, mode == kPrgExecFunction);
      }
      if (c) return c;
      // In direct text an element store's value is the whole list or matrix.
      const size_t bracket = target.find('[');
      if (mode == kPrgExecDirect && bracket != std::string::npos && bracket > 0 && target[0] != '[') {
        TrackedPosition track(position);
        if (int e = PrgEvalText(target.data(), static_cast<int>(bracket), &z, result, &kind, 0, PrgResultLimit()))
          return e;
      }
      int next = 0;
      // A further store marker right after the target, as in 1→A→B, is refused.
      if (Scan(*position, kPrgScanStore, &next) == 0 && next == kPrgEndStore) return kErrSyntax;
      code = 0;
    }
    // Finish.
    if (mode == kPrgExecDirect) {
      const bool ended = DataEnd() ? *position >= DataEnd() : false;
      // With no known end the byte itself tells: a separator or colon leads to the next statement,
      // zero ends the text, and anything else is a syntax error.
      const uint8_t b = ended ? 0 : static_cast<uint8_t>(**position);
      if (b == kPrgSeparator || b == ':') {
        const int separator = PrgSeparatorLength(*position, DataEnd());
        if (separator == 0) return kErrSyntax;
        *position += separator;
        continue;
      }
      if (!ended && b != 0) return kErrSyntax;
      *finished = 1;
      return code;
    }
    // The position is left on the end byte when the program is over; otherwise it moves to the
    // start of the next statement.
    const bool ended = DataEnd() && *position >= DataEnd();
    if (ended || static_cast<uint8_t>(**position) == kPrgProgramEnd || wasReturn) {
      *finished = 1;
    } else {
      *position += PrgSeparatorLength(*position, DataEnd());
    }
    return code;
  }
}

int PrgEvaluateStatements(const char** position, uint8_t* result) {
  // Direct text is no program's data: it ends at its 0x00, whatever runs around it.
  PrgInterpreterState& s = PrgRunState();
  // The entry kind and bounds of the run around this text are set aside here and put back at the
  // end, while the statements use a context of their own.
  const uint8_t entry = s.entryKind;
  const char* start = s.dataStart;
  const char* end = s.dataEnd;
  s.entryKind = kPrgEntryDirect;
  s.dataStart = s.dataEnd = nullptr;
  PrgContext context{};
  PrgResetContext(&context);
  int finished = 0;
  const int code = PrgRunStatements(position, result, &context, kPrgExecDirect, &finished);
  s.entryKind = entry;
  s.dataStart = start;
  s.dataEnd = end;
  return code;
}

// Finds the body and the end of a program's text and checks the header against the variable's
// size. With base 0, length 40 and mode 1 the text runs from 12 to 52, and the parameter text a,b
// with its zero makes the body start at 16. In mode 3 four more bytes come before the parameters.
int PrgReadHeader(const char* folder, const char* name, uint32_t* mode, uint32_t* bodyOffset, uint32_t* textEnd) {
  uint8_t* data = nullptr;
  uint32_t size = 0;
  uint8_t type = 0;
  if (int e = McsFindVariable(folder, name, &type, nullptr, &data, &size)) return PrgMapMcsError(e);
  if (type != kTypeProgram && type != kTypeFunction) return kErrDataType;
  if (size < kHeaderBytes) return kErrException;
  const uint64_t base = ReadWord(data);
  const uint64_t length = ReadWord(data + 4);
  *mode = ReadWord(data + 8);
  if (*mode > 3 || length == 0) return kErrException;
  const uint64_t textStart = kHeaderBytes + (*mode == 3 ? 4 : 0);
  const uint64_t end = uint64_t{kHeaderBytes} + base + length;
  // Each sum is made in 64 bits and compared with the real size, so wrong header words cannot send
  // the search below out of the data.
  if (end > size || textStart + base >= end) return kErrException;
  // The parameter text ends at its zero byte; the body follows.
  const auto* params = data + base + textStart;
  const void* zero = std::memchr(params, 0, static_cast<size_t>(end - base - textStart));
  if (!zero) return kErrException;
  *bodyOffset = static_cast<uint32_t>(static_cast<const uint8_t*>(zero) - data + 1);
  *textEnd = static_cast<uint32_t>(end);
  // A body of no bytes at all is refused, so *bodyOffset points at readable data whenever 0 is
  // returned.
  if (*bodyOffset >= *textEnd) return kErrException;
  return 0;
}

namespace {

int ProgramData(const char* folder, const char* name, const char** data, uint32_t* size) {
  uint8_t* bytes = nullptr;
  uint8_t type = 0;
  if (int e = McsFindVariable(folder, name, &type, nullptr, &bytes, size)) return PrgMapMcsError(e);
  if (type != kTypeProgram && type != kTypeFunction) return kErrDataType;
  *data = reinterpret_cast<const char*>(bytes);
  return 0;
}

}  // namespace

// The pointer holds until something moves main memory. Code that has to keep a place longer stores
// the offset and comes back here.
int PrgProgramPointer(const char* folder, const char* name, const char** pointer, uint32_t offset) {
  const char* data = nullptr;
  uint32_t size = 0;
  if (int c = ProgramData(folder, name, &data, &size)) return c;
  if (offset >= size) return kErrException;
  *pointer = data + offset;
  return 0;
}

// The reverse of PrgProgramPointer; a pointer outside the program's data gives 104.
int PrgProgramOffset(const char* folder, const char* name, const char* pointer, uint32_t* offset) {
  const char* data = nullptr;
  uint32_t size = 0;
  if (int c = ProgramData(folder, name, &data, &size)) return c;
  if (pointer < data || pointer >= data + size) return kErrException;
  *offset = static_cast<uint32_t>(pointer - data);
  return 0;
}

int PrgLocateError(const char* folder, const char* name, const char* position, int* line) {
  uint32_t mode = 0, body = 0, end = 0, offset = 0;
  if (int c = PrgReadHeader(folder, name, &mode, &body, &end)) return c;
  if (int c = PrgProgramOffset(folder, name, position, &offset)) return c;
  const char* data = position - offset;
  *line = offset < body ? 1 : PrgLocateLine(data + body, position);
  return 0;
}

// Counts the zero bytes between the body's start and the position. Tokens are stepped over whole,
// so that bytes inside them are not taken for line ends.
int PrgLocateLine(const char* bodyStart, const char* position) {
  int line = 1;
  bool afterForStart = false;
  for (const char* p = bodyStart; p < position;) {
    const uint8_t b = static_cast<uint8_t>(*p);
    if (b == 0) {
      // The first zero byte after a For token does not end the line and is not counted.
      if (!afterForStart) ++line;
      afterForStart = false;
      ++p;
    } else if (b >= 0x80 && b != 0xFF && position - p >= 2) {
      const uint16_t token = PrgTokenAt(p);
      if (token == kPrgTokFor) afterForStart = true;
      // Jump tokens carry a four-byte offset that may hold zeros: 00 00 00 40 would otherwise add
      // three lines.
      p += token >= kPrgTokJumpIfSet && token <= kPrgTokJump ? 6 : 2;
    } else {
      ++p;
    }
  }
  return line;
}

namespace {

constexpr int kErrArgCount = 45;
constexpr int kErrAssist = 42;
constexpr int kErrProgramCall = 107;
constexpr int kCallResultBytes = 15360;

void RemovePauseState() {
  McsChangeBitsGuard unnoticed;
  McsDeleteVariable(kWorkFolder, kAddressName);
  McsDeleteVariable(kWorkFolder, kContextName);
}

int OpenLevels() {
  int level = 0;
  char name[9] = {};
  // With no level open the lookup fails, which counts as 0.
  return McsGetLocalFolderName(&level, name) == kMcsOk ? level : 0;
}

// Closes the local levels opened after it, whatever way the call leaves
// (an engine failure raised through it included).
class LevelScope {
 public:
  LevelScope() : entry_(OpenLevels()) {}
  ~LevelScope() {
    // The count is read again after each pop, and a pop that fails ends the loop, which could
    // otherwise go on for ever.
    for (int open = OpenLevels(); open > entry_; open = OpenLevels())
      if (McsPopLocalFolder(0) != kMcsOk) break;
  }
  LevelScope(const LevelScope&) = delete;
  LevelScope& operator=(const LevelScope&) = delete;

 private:
  int entry_;
};

// Keeps the interpreter-wide state of an enclosing run.
struct StateScope {
  // The whole state is copied, the For data included, so a nested run cannot upset a loop of the
  // enclosing one. The bounds come back as they were on entry; the position guard around the
  // enclosing evaluation refreshes them.
  PrgInterpreterState saved = PrgRunState();
  ~StateScope() { PrgRunState() = saved; }
};

// Reads a work record of exactly size bytes (type 78) of folder.
bool ReadRecord(const char* folder, const char* name, void* out, uint32_t size) {
  uint8_t type = 0;
  uint8_t* data = nullptr;
  uint32_t stored = 0;
  // The exact size is required, so a record of another layout is not copied over a context or
  // address.
  if (McsFindVariable(folder, name, &type, nullptr, &data, &stored) != kMcsOk || type != kTypeWork ||
      stored != size)
    return false;
  std::memcpy(out, data, size);
  return true;
}

// A record comes from a variable and may hold anything, so the fields that steer the run are
// checked before use.
bool ContextInRange(const PrgContext& c) {
  return c.forState <= 2 && c.condition <= 1 && c.callKind <= kPrgCallFunctionFromProgram;
}

// The address record: the running program's folder and name and an offset
// in its data.
void PutAddress(uint8_t* address, const char* folder, const char* name, uint32_t offset) {
  std::memset(address, 0, kAddressBytes);
  std::memcpy(address, folder, 8);
  std::memcpy(address + 10, name, 8);
  // The offset goes in low byte first: 300 becomes 2C 01 00 00. PrgPause writes the same layout
  // and GoToAddress reads it.
  for (int i = 0; i < 4; ++i) address[20 + i] = static_cast<uint8_t>(offset >> (8 * i));
}

// Makes the program named by an address record the running one and gives
// the position it records; false when it is no program or the offset lies
// outside its body.
bool GoToAddress(const uint8_t* address, const char** position) {
  char f[9] = {}, n[9] = {};
  std::memcpy(f, address, 8);
  std::memcpy(n, address + 10, 8);
  const uint32_t offset = uint32_t{address[20]} | uint32_t{address[21]} << 8 | uint32_t{address[22]} << 16 |
                          uint32_t{address[23]} << 24;
  uint32_t mode = 0, body = 0, end = 0;
  if (PrgReadHeader(f, n, &mode, &body, &end)) return false;
  // The running program is switched before the offset is checked, so after a false result the
  // state may already name this program.
  PrgSetRunningProgram(f, n);
  if (!RefreshBounds()) return false;
  const PrgInterpreterState& s = PrgRunState();
  if (offset < body || offset >= static_cast<uint32_t>(s.dataEnd - s.dataStart)) return false;
  *position = s.dataStart + offset;
  return true;
}

// The first statement of the running program's body, or null.
const char* BodyStart() {
  const PrgInterpreterState& s = PrgRunState();
  uint32_t mode = 0, body = 0, end = 0;
  if (!s.dataStart || PrgReadHeader(s.programFolder, s.programName, &mode, &body, &end)) return nullptr;
  return s.dataStart + body;
}

// Binds the list's elements to the comma-separated parameter names in the
// innermost local level.
int BindArguments(const char* local, const char* parameters, const uint8_t* list) {
  std::vector<std::string> names;
  // Splits at the commas: a,b gives two names, and an empty text gives none, which suits a call
  // without arguments.
  for (const char* p = parameters; *p;) {
    const char* comma = std::strchr(p, ',');
    const size_t n = comma ? static_cast<size_t>(comma - p) : std::strlen(p);
    names.emplace_back(p, n);
    p += n + (comma ? 1 : 0);
  }
  std::string image(kCallResultBytes, '\0');
  auto* buffer = reinterpret_cast<uint8_t*>(image.data());
  return CasApiCore(
      [&]() -> int {
        ExprNode* t = list ? CasApiLoad(list, kCallResultBytes) : CasNewNode(kOpList, 0);
        const int count = t && t->op == kOpList ? t->argc : 0;
        // Compared before anything is stored, so a call with the wrong number of arguments binds
        // none of them.
        if (count != static_cast<int>(names.size())) return kErrArgCount;
        std::vector<ExprNode*> elements;
        if (count) elements.push_back(CasFirst(t));
        // The first element is read from the node and the rest from its chain of cells, so both
        // are gathered into one vector.
        for (const ExprCell* cell = count ? CasRest(t) : nullptr; cell; cell = CasCellNext(cell))
          elements.push_back(CasCellArg(cell));
        if (elements.size() != names.size()) return kErrArgCount;
        for (size_t index = 0; index < elements.size(); ++index) {
          ExprNode* e = elements[index];
          char folder[9] = {}, name[9] = {};
          std::memcpy(folder, local, 8);
          if (names[index].empty() || names[index].size() > 8) return 38;
          std::strncpy(name, names[index].c_str(), 8);
          int code = 0;
          // Plain decimals are stored as numbers. Every other value goes through its stored form,
          // whose kind then picks the store call.
          if (e->op == kOpDecimal) {
            DecimalNumber value = CasLeafDecimal(e);
            code = PrgMapMcsError(McsStoreNumber(folder, name, &value));
          } else {
            const int size = CasStoredExprSize(e);
            if (size <= 2 || size > kCallResultBytes) return kErrStack;
            ExprNode* copy = e;
            CasStoreExpr(&copy, buffer, size);
            const int kind = CasApiStoredKind(buffer);
            code = kind == kPrgValueString   ? CasApiStoreStringVar(folder, name, buffer)
                   : kind == kPrgValueList   ? CasApiStoreListVar(folder, name, buffer, false)
                   : kind == kPrgValueMatrix ? CasApiStoreMatrixVar(folder, name, buffer, false)
                                             : StoreExpression(folder, name, buffer);
          }
          if (code) return code;
        }
        return 0;
      },
      false);
}

// Copies a stored value of at most kCallResultBytes bytes; 7 when larger.
int CopyValue(const uint8_t* from, uint8_t* to) {
  // The size comes from the value itself, so it is checked before the copy into a buffer of
  // kCallResultBytes.
  const int size = StoredSize(from);
  if (size > kCallResultBytes) return kErrStack;
  std::memcpy(to, from, static_cast<size_t>(size));
  return 0;
}

// Pops the levels a failed run still holds, the callers' state restored on the way.
void PopLevels(int levels, PrgContext* context, const char** position) {
  // Each pop overwrites the context and position with the caller's. Its result is not looked at,
  // because the run has already ended with another code.
  for (; levels > 0; --levels) PrgPopContext(context, position);
}

// Runs from *position until the levels this run opened (levels of them are
// open) have all ended: program-call statements open a level and run the
// callee, the end of a level pops it and goes on after the calling statement.
// 0 when the outermost level returned a value (in result), 106 when it ended
// without one or Stop ended the run, 105 when Pause suspended it (its levels
// stay), or the failure's code with *errorLine.
int RunLevels(const char* position, PrgContext* context, uint8_t* result, int levels, int* errorLine) {
  for (;;) {
    int code = 0;
    int finished = 0;
    // Looks for a program call before the statement runs. Such calls are handled by this loop and
    // not by recursion, so the depth of calls shows in levels.
    if (context->callKind == kPrgCallProgramFromProgram) {
      PrgVarName callee{};
      int pending = 0;
      code = PrgTryProgramCall(&position, result, &callee, kPrgExecProgram, &pending);
      if (code == 0 && pending) {
        // The position still stands at the start of the calling statement and is recorded there,
        // so the statement must be skipped when the callee ends.
        code = PrgOpenProgram(&position, callee.folder, callee.name, result, context, kPrgCallProgramFromProgram);
        if (code == 0) {
          ++levels;
          // Goes on with the callee's first statement, which may be a call too.
          continue;
        }
      }
    }
    if (code == 0) {
      code = PrgRunStatements(&position, result, context, kPrgExecProgram, &finished);
      // Each statement's values are copied out of engine memory; a run that
      // no engine calculation encloses frees it, or a long loop would fill it.
      if (CasTryDepth() == 0) CasMemoryReset();
      // The window system handles what is pending (a program's own windows
      // stay alive while it runs).
      PrgProcessMessages();
      if (gAfterStatement) gAfterStatement();
    }
    const bool returned = code == kPrgReturned;
    if (returned) finished = 1;
    if (returned || code == kPrgCompleted) code = 0;
    if (code == kPrgPaused) return code;
    if (code == kPrgStopped) {
      PopLevels(levels, context, &position);
      return kPrgCompleted;
    }
    if (code) {
      // Worked out before the levels are popped, since popping makes the calling program the
      // running one again.
      if (const char* body = BodyStart()) *errorLine = PrgLocateLine(body, position);
      PopLevels(levels, context, &position);
      return code;
    }
    if (!finished) continue;
    if (int c = PrgPopContext(context, &position)) {
      // The level whose pop failed counts as gone, so one fewer is left to close.
      PopLevels(levels - 1, context, &position);
      return c;
    }
    // A value returned by a called program is dropped; just the outermost level's return makes the
    // result 0 instead of 106.
    if (--levels == 0) return returned ? 0 : kPrgCompleted;
    // Back in the calling program: after the calling statement.
    PrgSkipToStatementEnd(&position, context);
  }
}

// The end of a run: no-write flags and the 38k port state reset.
int EndRun(int code) {
  if (code == kPrgPaused) return code;  // the suspended run keeps them
  McsClearAllNoWriteFlags();
  PrgCloseComPort38kQuiet();
  return code;
}

}  // namespace

// Opens a local level and keeps the caller's context in it, with the caller's place if it stands
// in a program. PrgPopContext reads both back, so each successful push needs one pop.
int PrgPushContext(const PrgContext* context, const char* position) {
  const PrgInterpreterState& s = PrgRunState();
  // The caller's place, taken before the new level moves the data.
  const bool inBody = s.programName[0] && s.dataStart && position && position >= s.dataStart && position < s.dataEnd;
  uint8_t address[kAddressBytes];
  // Built before the push, because the new level may move the program and make the pointer
  // difference wrong.
  if (inBody) PutAddress(address, s.programFolder, s.programName, static_cast<uint32_t>(position - s.dataStart));
  char local[9] = {};
  if (int e = McsPushLocalFolder(local)) return PrgMapMcsError(e);
  McsChangeBitsGuard unnoticed;
  int e = inBody ? McsWriteVariable(local, kAddressName, kTypeWork, kAddressBytes, address) : 0;
  if (e == 0) e = McsWriteVariable(local, kContextName, kTypeWork, sizeof(PrgContext), context);
  if (e) {
    // A level without its records could not be popped properly, so it is closed again and a
    // failure leaves the number of levels as it was.
    McsPopLocalFolder(0);
    return PrgMapMcsError(e);
  }
  return 0;
}

int PrgPopContext(PrgContext* context, const char** position) {
  int level = 0;
  char local[9] = {};
  if (McsGetLocalFolderName(&level, local) != kMcsOk) return kErrException;
  PrgContext saved{};
  uint8_t address[kAddressBytes];
  // Both records are read before the level is popped, as they live in its folder and go with it.
  const bool haveContext = ReadRecord(local, kContextName, &saved, sizeof saved) && ContextInRange(saved);
  const bool haveAddress = ReadRecord(local, kAddressName, address, kAddressBytes);
  {
    McsChangeBitsGuard unnoticed;
    McsPopLocalFolder(0);
  }
  // Reported after the pop, so a bad record still closes its level and callers popping several of
  // them make headway.
  if (!haveContext) return kErrException;
  *context = saved;
  if (haveAddress) {
    if (!GoToAddress(address, position)) return kErrException;
  } else {
    PrgInterpreterState& s = PrgRunState();
    // No address means the level was opened from outside a program, so afterwards no program is
    // the running one.
    s.programFolder[0] = s.programName[0] = 0;
    s.dataStart = s.dataEnd = nullptr;
  }
  return 0;
}

int PrgOpenProgram(const char** position, const char* folder, const char* name, const uint8_t* argumentList,
                   PrgContext* context, int callKind) {
  char f[9] = {}, n[9] = {};
  std::strncpy(f, folder ? folder : "", 8);
  std::strncpy(n, name ? name : "", 8);
  // The level comes first, because the parameters are bound in it. From here on every failure has
  // to go through fail, which closes it again.
  if (int c = PrgPushContext(context, *position)) return c;
  char local[9] = {};
  int level = 0;
  McsGetLocalFolderName(&level, local);
  auto fail = [&](int code) {
    PrgContext restored{};
    // The pop also brings back the caller's position; the context is replaced just when the pop
    // succeeded.
    if (PrgPopContext(&restored, position) == 0) *context = restored;
    return code;
  };
  uint8_t type = 0;
  if (int e = McsResolveFetchFolder(f, n, &type)) return fail(PrgMapMcsError(e));
  const bool functionCall = callKind == kPrgCallFunction || callKind == kPrgCallFunctionFromProgram;
  if (type != kTypeProgram && type != kTypeFunction) return fail(kErrDataType);
  // A function call insists on a function, whereas a program call takes either type here.
  if (functionCall && type != kTypeFunction) return fail(kErrDataType);
  uint32_t mode = 0, body = 0, end = 0;
  if (int c = PrgReadHeader(f, n, &mode, &body, &end)) return fail(c);
  if (mode == 0 || mode == 3) return fail(kErrException);  // the program window and Define's functions: not here
  // The parameter names stand at the text's start (terminated: the header check found its zero).
  {
    uint8_t* data = nullptr;
    if (McsFindVariable(f, n, nullptr, nullptr, &data) != kMcsOk) return fail(kErrException);
    // Copied out of main memory, since binding the first argument may already move the data the
    // names stand in.
    const std::string names(reinterpret_cast<const char*>(data) + kHeaderBytes + ReadWord(data));
    // A run started by the user has no arguments: its parameters stay unbound.
    if (argumentList)
      if (int c = BindArguments(local, names.c_str(), argumentList)) return fail(c);
  }
  PrgSetRunningProgram(f, n);
  // Binding may have moved the program, so the bounds are looked up after it and the position is
  // built from them.
  if (!RefreshBounds()) return fail(kErrException);
  // The flag stays until EndRun or the scope in PrgCallUserProgram clears all of them.
  if (callKind == kPrgCallProgramFromProgram) McsSetNoWriteFlag(f, n);
  *position = PrgRunState().dataStart + body;
  PrgResetContext(context);
  context->callKind = static_cast<uint8_t>(callKind);
  return 0;
}

// Tells whether the statement is a call of a program and, if so, evaluates its arguments into
// result as a list and sets *pending. A return of 0 without *pending means the statement should
// run in the usual way. For a pending call the position stays at the start of the statement.
int PrgTryProgramCall(const char** position, uint8_t* result, PrgVarName* callee, int mode, int* pending) {
  *pending = 0;
  // Works on a copy, so a statement that turns out to be something else is left untouched.
  const char* p = *position;
  SkipBlanks(&p);
  // A call begins with a name: a letter, never a command or function token.
  const auto first = static_cast<uint8_t>(DataEnd() && p >= DataEnd() ? 0 : *p);
  if (!std::isalpha(first) && (first < 0x80 || (first >= 0xE0 && first <= 0xEB) || first == 0xFF)) return 0;
  int kind = 0;
  const int length = Scan(p, kPrgScanStore, &kind);
  if (length <= 0 || kind == kPrgEndStore) return 0;
  int head = 0, found = 0;
  // A head that cannot be parsed is no error here; the statement is then evaluated as usual and
  // reports its own failure.
  if (PrgParseCallHead(p, length, callee, &head, &found) || !found) return 0;
  char f[9] = {}, n[9] = {};
  std::memcpy(f, callee->folder, 8);
  std::memcpy(n, callee->name, 8);
  uint8_t type = 0;
  if (int e = McsResolveFetchFolder(f, n, &type)) return PrgMapMcsError(e);
  // Functions are left to the evaluation of the expression.
  if (type != kTypeProgram) return 0;
  if (mode == kPrgExecFunction) return kErrProgramCall;
  // The arguments up to the matching ")"; only blanks may follow it.
  int depth = 0;
  bool quoted = false;
  int close = -1;
  // Starts at the opening bracket and counts all three kinds of bracket, leaving out strings. In
  // prog(1,{2,3}) head is 4 and close is 12.
  for (int i = head; i < length && close < 0; ++i) {
    const char c = p[i];
    if (c == '"' && (i == 0 || p[i - 1] != '\\')) quoted = !quoted;
    if (quoted) continue;
    if (c == '(' || c == '[' || c == '{') ++depth;
    if ((c == ')' || c == ']' || c == '}') && --depth == 0) close = i;
  }
  if (close < 0) return kErrArgument;
  for (int i = close + 1; i < length; ++i)
    if (p[i] != ' ') return 0;  // the call is part of an expression, which the engine evaluates
  // The folder found by the lookup replaces the one written in the program, so the open that
  // follows uses the same program.
  std::memcpy(callee->folder, f, 9);
  std::memcpy(callee->name, n, 9);
  uint32_t word = 0, body = 0, end = 0;
  if (int c = PrgReadHeader(f, n, &word, &body, &end)) return c;
  if (word == 0) {
    // A program of the program window opens there; the statement is done.
    UiStartProgramWindow(f, n);
    *position = p + length;
    return 0;
  }
  // The arguments become one list, {1,{2,3}} for prog(1,{2,3}). They are evaluated before the
  // callee's level opens, so their names mean the caller's variables.
  std::string list = "{";
  list.append(p + head + 1, static_cast<size_t>(close - head - 1));
  list += '}';
  ComplexDecimal z{};
  int valueKind = 0;
  {
    TrackedPosition track(position);
    if (int c = PrgEvalText(list.c_str(), static_cast<int>(list.size()), &z, result, &valueKind, 0, PrgResultLimit()))
      return c;
  }
  if (valueKind != kPrgValueList) return kErrDataType;
  *pending = 1;
  return 0;
}

// Starts a run from nothing. Local levels, no-write flags and pause records left by an earlier run
// are removed, so a suspended program can no longer be resumed afterwards. The state of an
// enclosing run returns through StateScope.
int PrgRunProgram(const char* folder, const char* name, uint8_t* result, int* errorLine) {
  *errorLine = 0;
  StateScope scope;
  PrgInterpreterState& s = PrgRunState();
  s.entryKind = kPrgEntryProgram;
  s.programFolder[0] = s.programName[0] = 0;
  s.dataStart = s.dataEnd = nullptr;
  McsClearLocalFolders();
  McsClearAllNoWriteFlags();
  PrgCloseComPort38kQuiet();
  RemovePauseState();
  PrgContext context{};
  PrgResetContext(&context);
  // Saved in the first level as the caller's context; the program itself runs with the kind given
  // to PrgOpenProgram, which lets it call other programs.
  context.callKind = kPrgCallTop;
  const char* position = nullptr;
  if (int c = PrgOpenProgram(&position, folder, name, nullptr, &context, kPrgCallProgramFromProgram))
    return EndRun(c);
  return EndRun(RunLevels(position, &context, result, 1, errorLine));
}

int PrgResumeProgram(uint8_t* result, int* errorLine) {
  *errorLine = 0;
  StateScope scope;
  PrgRunState().entryKind = kPrgEntryProgram;
  uint8_t address[kAddressBytes];
  PrgContext context{};
  const bool recorded = ReadRecord(kWorkFolder, kAddressName, address, kAddressBytes) &&
                        ReadRecord(kWorkFolder, kContextName, &context, sizeof context);
  // Removed before they are judged, so a pause can be resumed once and a bad record is not tried
  // again.
  RemovePauseState();
  if (!recorded || !ContextInRange(context)) return kErrException;
  const char* position = nullptr;
  uint8_t type = 0;
  char f[9] = {}, n[9] = {};
  std::memcpy(f, address, 8);
  std::memcpy(n, address + 10, 8);
  if (McsFindVariable(f, n, &type) != kMcsOk || type != kTypeProgram) return kErrException;
  if (!GoToAddress(address, &position)) return kErrException;
  uint32_t mode = 0, body = 0, end = 0;
  // The same modes PrgOpenProgram refuses are refused here, as the variable may have been replaced
  // during the pause.
  if (PrgReadHeader(f, n, &mode, &body, &end) || mode == 0 || mode == 3) return kErrException;
  // The For state is not part of the saved context: the next For test reads
  // its loop's state afresh and steps.
  if (context.forState == 0) context.forState = 2;
  // The suspended run's levels are the open ones.
  int levels = 0;
  char local[9] = {};
  // The paused run left its levels open. At least one must be there, since RunLevels pops it at
  // the end.
  if (McsGetLocalFolderName(&levels, local) != kMcsOk || levels <= 0) return kErrException;
  // The record was made right after the Pause token, before its separator, so the rest of that
  // statement is passed first.
  PrgSkipToStatementEnd(&position, &context);
  return EndRun(RunLevels(position, &context, result, levels, errorLine));
}

// Runs a program or function named in an expression. argumentList is used both ways: it brings the
// list of arguments and takes the result, so it needs room for kCallResultBytes.
int PrgCallUserProgram(const char* folder, const char* name, uint8_t* argumentList) {
  if (!McsCurrentImage() || !argumentList) return kErrMemory;  // no main memory to find it in
  if (CasGetAssistMode()) return kErrAssist;
  char f[9] = {}, n[9] = {};
  std::strncpy(f, folder ? folder : "", 8);
  std::strncpy(n, name ? name : "", 8);
  uint8_t type = 0;
  if (int e = McsResolveFetchFolder(f, n, &type)) return PrgMapMcsError(e);
  if (type != kTypeProgram && type != kTypeFunction) return kErrDataType;
  // Declared before the level scope and therefore destroyed after it: the levels close first, then
  // the enclosing run's state comes back.
  StateScope scope;
  LevelScope levels;
  // Read before the call is opened, which sets the data start itself.
  const bool programRunning = PrgRunState().dataStart != nullptr;
  // Outside a run nothing else holds a no-write flag: the callee's goes
  // when the call ends, whatever way it leaves.
  struct NoWriteScope {
    bool clear;
    ~NoWriteScope() {
      if (clear) McsClearAllNoWriteFlags();
    }
  } noWrite{!programRunning};
  const bool function = type == kTypeFunction;
  PrgContext context{};
  PrgResetContext(&context);
  context.callKind = programRunning ? kPrgCallProgramFromProgram : kPrgCallTop;
  // The caller's position lives on in its own run (the tracked pointer):
  // the level records no address.
  const char* position = nullptr;
  const int callKind = !function ? kPrgCallProgramFromProgram
                       : programRunning ? kPrgCallFunctionFromProgram
                                        : kPrgCallFunction;
  if (int c = PrgOpenProgram(&position, f, n, argumentList, &context, callKind)) return c;
  std::vector<uint8_t> result(kPrgResultBufferSize);
  if (!function) {
    // A program named in an expression runs with its own program calls.
    int errorLine = 0;
    const int code = RunLevels(position, &context, result.data(), 1, &errorLine);
    // An expression cannot wait for a resume, so a pause inside it becomes 104. A program that
    // ends without returning a value passes on 106.
    if (code) return code == kPrgPaused ? kErrException : code;
    return CopyValue(result.data(), argumentList);
  }
  // A function without a value-producing statement gives Undefined.
  CasApiCore(
      [&]() -> int {
        // Put into result beforehand; the first statement that produces a value overwrites it.
        ExprNode* t = CasNewNode(kOpUndefinedName, 0);
        CasStoreExpr(&t, result.data(), CasStoredExprSize(t));
        return 0;
      },
      false);
  int code = 0;
  for (;;) {
    PrgVarName callee{};
    int pending = 0;
    // In function mode this serves to refuse a program call with 107; it does not set pending, so
    // the statement below runs whenever it returns 0.
    if ((code = PrgTryProgramCall(&position, result.data(), &callee, kPrgExecFunction, &pending))) break;
    int finished = 0;
    code = PrgRunStatements(&position, result.data(), &context, kPrgExecFunction, &finished);
    if (code == kPrgCompleted) code = 0;
    if (code || finished) break;
  }
  PrgContext restored{};
  // Closes the function's level after success and failure alike. The context it gives back is not
  // needed, and the running program is restored by StateScope.
  PrgPopContext(&restored, &position);
  if (code) return code;
  // The result is copied at the very end, after the arguments in the same buffer have long been
  // bound.
  return CopyValue(result.data(), argumentList);
}

// Lets PrgTrackedPosition refresh the bounds from outside this unit after a call may have moved
// the program.
bool PrgRefreshRunBounds() { return RefreshBounds(); }
