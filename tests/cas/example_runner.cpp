// The example runner: reads the tables, applies the set-up, runs the entry and
// compares by the row's kinds.
#include "example_runner.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include "app/startup/startup.h"
#include "cas/algebra/arith.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/kernels.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/rational.h"
#include "cas/applayer/answer_check.h"
#include "cas/applayer/curve_analysis.h"
#include "cas/applayer/graph_compile.h"
#include "cas/applayer/graph_support.h"
#include "cas/applayer/heap_services.h"
#include "cas/applayer/heap_text.h"
#include "cas/applayer/heap_tree.h"
#include "cas/applayer/text_math.h"
#include "cas/core/app_store.h"
#include "cas/core/app_text.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_globals.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_handle.h"
#include "cas/core/expr_node.h"
#include "cas/core/printer.h"
#include "cas/core/result_finish.h"
#include "cas/core/stored_expr.h"
#include "cas/core/text_out.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"
#include "command_text_util.h"
#include "math2d/nodes/row_node.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_round.h"
#include "numtext/prgtext.h"
#include "storage/mcs_image.h"
#include "storage/mcs_state.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"

namespace examples {

namespace { inline namespace TLX_UNITY_ID {

// The header line of a table must give these names in this order. ReadTable fills its fields array
// in the same order, so a column added or moved here needs the same change there.
const char* const kColumns[] = {"setup", "input", "expected", "compare", "requires", "entry"};
// Two bytes in the handheld's character set. Image replaces it by length 2, and the "factors"
// comparison splits at it.
const std::string kDot = "\xEE\x92";

// Keeps empty pieces: "a", tab, tab, "b" gives three cells, and an empty string gives one empty
// cell. ReadTableLines counts cells on this basis, so a trailing tab counts as one more cell.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == sep) {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  out.push_back(cur);
  return out;
}

// Strips spaces and tabs only. Text made of nothing else comes back empty, which SetupItems and
// ReadPending test for.
std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

// Splits a set-up cell at the semicolons that are not escaped.
std::vector<std::string> SetupItems(const std::string& cell) {
  std::vector<std::string> items;
  std::string cur;
  for (size_t i = 0; i < cell.size(); ++i) {
    if (cell[i] == '\\' && i + 1 < cell.size()) {
      // The backslash is kept with its character, because the item is unescaped later, in
      // ApplySetup or WriteProgram. Dropping it here would lose the escape, and "\;" must not end
      // the item.
      cur += cell[i];
      cur += cell[++i];
    } else if (cell[i] == ';') {
      // An empty item between two semicolons is kept, and ApplySetup then rejects it as unknown.
      // Only an empty last piece is dropped, so a cell may be empty or end in a semicolon.
      items.push_back(Trim(cur));
      cur.clear();
    } else {
      cur += cell[i];
    }
  }
  if (!Trim(cur).empty()) items.push_back(Trim(cur));
  return items;
}

// The default set-up: a formatted memory, default flags, a reset engine, every hook installed.
void (*g_afterSetup)() = nullptr;

// PrepareRow runs this before each row, so that no row sees variables, flags or engine state left
// by the one before. The caller's hook comes last, so the resets cannot undo what it sets.
void DefaultSetup() {
  CasResetEngineForTest();
  BcdResetBackend();
  McsResetStore();
  McsFormat();
  StupResetState();
  StupResetFlags();
  InstallHandheldSoftware();
  if (g_afterSetup) g_afterSetup();
}

std::string ErrorText(int code) {
  char buffer[kCasErrorTextSize];
  return CasErrorText(buffer, sizeof buffer, code);
}

// Main's command line on text: its printed result or its error text.
std::string RunText(const std::string& text) {
  // Static, so the buffer still holds the image of the previous call. The first four bytes are
  // cleared so that an old head cannot be taken for a new one.
  static uint8_t image[kCasTextBufferSize];
  std::memset(image, 0, 4);
  const int code = CasApiEvalTextMain(text.c_str(), image);
  if (code) return ErrorText(code);
  const char* printed = CasApiStoredToText(image);
  // The text is copied here, before the image is loaded into a tree again and before the memory
  // reset below.
  std::string out = printed ? printed : "(no text)";
  // The length the printer predicts is what it wrote.
  if (printed)
    CasGuarded([&] {
      // Takes the image through finishing and output preparation a second time and asks the
      // printer for the length. A mismatch is appended to the result itself, so an "exact" row
      // fails and shows why.
      int16_t finished = 0;
      ExprNode* t = CasPrepareOutput(CasFinishResult(CasLoadStoredExpr(image), &finished), true);
      if (CasTextLength(t) != static_cast<long>(out.size())) out += " (CasTextLength disagrees)";
    });
  CasMemoryReset();
  return out;
}

// Program text as the editor writes it: the tables hold Main's token text
// (command words, the store arrow and the exponent sign as tokens), which
// the statement and graph paths would refuse as bytes no editor writes.
std::string EditorTextOf(const std::string& text) {
  // The logic words are written apart from their operands, as the editor
  // spaces them; "2andy" would read as a name.
  std::string spaced;
  // The tokens E0 04, E0 05 and E0 06 are "and", "or" and "xor", as the replacement table in
  // RunRow shows. A space goes on both sides even where the text already has one.
  for (size_t k = 0; k < text.size(); ++k) {
    const bool word = text[k] == '\xE0' && k + 1 < text.size() && text[k + 1] >= '\x04' && text[k + 1] <= '\x06';
    if (word) {
      spaced += ' ';
      spaced += text.substr(k, 2);
      spaced += ' ';
      ++k;
    } else {
      spaced += text[k];
    }
  }
  // Line ends and other control bytes between tokens stand as they are.
  std::string editor;
  std::vector<char> out(kTokBufferSize, 0);
  // Each pass detokenizes the stretch up to the next byte below 0x20, then copies that byte
  // unchanged. Either step moves on by at least one byte, so the loop ends.
  for (size_t k = 0; k < spaced.size();) {
    size_t end = k;
    while (end < spaced.size()) {
      const auto b = static_cast<unsigned char>(spaced[end]);
      if (b < 0x20) break;
      // The second byte of a token may itself be below 0x20, as in the store arrow E0 09. Stepping
      // by one would stop there and cut the token in half.
      end += b >= 0x80 && b != 0xFF && end + 1 < spaced.size() ? 2 : 1;  // a two-byte token whole
    }
    if (end > k) {
      int length = 0;
      // If any stretch fails, the caller gets its original text back whole, without the added
      // spaces, rather than a half converted line.
      if (PrgDetokenize(spaced.substr(k, end - k).c_str(), out.data(), &length) != 0) return text;
      editor.append(out.data(), static_cast<size_t>(length));
    }
    if (end < spaced.size()) editor += spaced[end++];
    k = end;
  }
  return editor;
}

// A graph function as the graph editors keep it: token text, with the store
// arrow as its character.
std::string GraphText(std::string text) {
  // Both spellings of the arrow are two bytes long, so the search can go on just after the
  // replacement.
  for (size_t at = text.find("\xE0\x09"); at != std::string::npos; at = text.find("\xE0\x09", at + 2))
    text.replace(at, 2, "\xEE\x0F");
  return text;
}

// The line as a math tree (CasEvaluateToMathNode, errors as the line's own
// text): its linear text, then "|" and the root's kind, with a row's
// children's kinds after a colon.
std::string RunMathNode(const std::string& text) {
  // Starts at -1 so that a code the call leaves unset shows up in the result as "code -1" instead
  // of passing for success.
  int32_t code = -1;
  const NodeRef tree =
      CasEvaluateToMathNode(MbString(EditorTextOf(text).c_str()), false, false, true, nullptr, &code);
  std::string out = tree->ToLinearText(nullptr).Text();
  out += " | " + std::to_string(tree->Kind());
  // The kind is checked before the cast below, since only a row node has the children read there.
  // For a row of two children the result reads "text | K: A B", where K, A and B are kind numbers.
  if (tree->Kind() == kNodeKindRow) {
    const auto* row = static_cast<const RowNode*>(tree.Get());
    out += ":";
    for (int32_t i = 0; i < row->ChildCount(); ++i) out += " " + std::to_string(row->ChildAt(i)->Kind());
  }
  if (code != 0) out += " | code " + std::to_string(code);
  return out;
}

// The text in an expression handle made with evaluation, then its display text.
std::string RunHandle(const std::string& text) {
  ExprHandle handle(EditorTextOf(text).c_str(), 1);
  return handle.ToText().Text();
}

// The text run as statements through CasEvaluateText's statement path, as
// the expression handle evaluates, then printed as the handle prints; a code
// prints as its error text.
std::string RunStatement(const std::string& text) {
  const std::string source = EditorTextOf(text);
  // CasEvaluateText takes a pointer to writable characters, so it gets a copy of its own, with the
  // closing zero added by hand because the vector does not supply one.
  std::vector<char> copy(source.begin(), source.end());
  copy.push_back(0);
  CasHeapTree* tree = nullptr;
  const int code = CasEvaluateText(copy.data(), &tree, CasHeapAllocate, 1, nullptr, 0);
  if (code) return ErrorText(code);
  int printCode = 0;
  char* printed = CasTreeToTextAlloc(tree, CasHeapAllocate, false, &printCode);
  std::string out = printed ? printed : "(no text)";
  // The text and the tree were both made with CasHeapAllocate and are both given back through
  // CasHeapRelease. The text has already been copied into out.
  CasHeapRelease(printed);
  CasFreeTreeWith(tree, CasHeapRelease);
  return out;
}

// A heap tree printed (and freed); "(null)" for none.
std::string PrintHeap(CasHeapTree* tree) {
  // The caller hands over the tree and must not use it afterwards. RunCurve clears its record's
  // pointer for this reason.
  if (!tree) return "(null)";
  int code = 0;
  char* printed = CasTreeToTextAlloc(tree, CasHeapAllocate, false, &code);
  std::string out = printed ? printed : "(no text)";
  CasHeapRelease(printed);
  CasFreeTreeWith(tree, CasHeapRelease);
  return out;
}

// The graph function compiled, then its image read back and printed; a
// failure prints its code's error text.
std::string RunCompile(const std::string& text) {
  int code = 0;
  // A null image is the sign of failure, and only then is code turned into text. The image belongs
  // to this function and is released after the tree has been read from it.
  uint8_t* image = CasCompileGraphText(GraphText(text).c_str(), CasHeapAllocate, &code);
  if (!image) return ErrorText(code);
  const std::string out = PrintHeap(CasHeapFromStored(image, 0));
  CasHeapRelease(image);
  return out;
}

// The values of x where the compiled function is undefined.
std::string RunUndefined(const std::string& text) {
  int code = 0;
  // The text goes in as it stands here, without the change of store arrows that RunCompile makes
  // through GraphText.
  uint8_t* image = CasCompileGraphText(text.c_str(), CasHeapAllocate, &code);
  if (!image) return ErrorText(code);
  const std::string out = PrintHeap(CasUndefinedPoints(image, "x"));
  CasHeapRelease(image);
  return out;
}

// The function written for y, "(null)" when it cannot be.
std::string RunDependent(const std::string& text) {
  const char* out = CasSolveForDependentText(text.c_str(), false);
  return out ? out : "(null)";
}

// The figure of a geometry input: "kind K" and its values or trees.
std::string RunCurve(const std::string& text) {
  // The parser takes a pointer to writable characters, so it works on a copy and the caller's text
  // stays as it was.
  std::string work = text;
  CasHeapTree* parsed = nullptr;
  int position = 0;
  if (const int code = CasParseTextToHeapTree(work.data(), &parsed, &position)) return ErrorText(code);
  ExprNode* tree = nullptr;
  // The parsed tree lives on the heap while the analysis takes an engine tree. It is converted
  // inside a catch level, and the heap tree is then freed.
  CasGuarded([&] { tree = CasTreeFromHeap(parsed); });
  CasFreeTreeWith(parsed, CasHeapRelease);
  CurveRecord record = CasAnalyseCurveEquation(tree, 0, 0);
  std::string out = "kind " + std::to_string(record.kind);
  // The count of plain numbers by kind: three for a line, six for a conic, two for a point. Other
  // kinds give none here, and the tree kinds are printed further down.
  const int values = record.kind == kCurveLine ? 3 : record.kind == kCurveConic ? 6 : record.kind == kCurvePoint ? 2 : 0;
  for (int k = 0; k < values; ++k) {
    CasHeapTree* leaf = nullptr;
    // PrintHeap prints and frees heap trees only, so each number becomes an engine decimal leaf,
    // is copied to the heap, and the engine's leaf is freed. The values then follow as "kind K: a,
    // b, c".
    CasGuarded([&] {
      ExprNode* d = CasDecimalLeaf(CurveValue(record, k));
      leaf = CasCopyTreeWith(d, CasHeapAllocate);
      CasFreeTree(d);
    });
    out += (k ? ", " : ": ") + PrintHeap(leaf);
  }
  if (CurveKindIsTreeKind(record.kind)) {
    const int trees = CurveKindIsParametric(record.kind) ? 2 : 1;
    for (int k = 0; k < trees; ++k) {
      out += (k ? ", " : ": ") + PrintHeap(static_cast<CasHeapTree*>(CurveTree(record, k)));
      // PrintHeap has freed this tree, so the record must let go of the pointer.
      CurveSetTree(&record, k, nullptr);
    }
  }
  CasMemoryReset();
  return out;
}

// The expected and the given answer, written "expected ; given": 1 or 0,
// then the code when it is not 0.
std::string RunEquivalent(const std::string& text) {
  // The first " ; " divides the two answers, and its three bytes belong to neither. "x+1 ; 1+x"
  // compares "x+1" with "1+x" and gives "1" or "0", followed by " code N" if a code came back.
  const size_t at = text.find(" ; ");
  if (at == std::string::npos) return "(no given answer)";
  int code = 0;
  const int same = CasAnswersEquivalent(text.substr(0, at).c_str(), text.substr(at + 3).c_str(), &code, 0, 0, nullptr);
  return std::to_string(same) + (code ? " code " + std::to_string(code) : "");
}

// A set-up text: its value, and with a store arrow the value written into the
// named variable of the current folder, as Main's command line stores it.
bool RunSetupText(const std::string& text, std::string* why) {
  // The last arrow counts: what stands before it is evaluated, and what follows is the variable's
  // name, taken without trimming.
  const size_t arrow = text.rfind("\xE0\x09");
  if (arrow == std::string::npos) {
    // Without an arrow the text is run only for its effects. Its result and even an error text are
    // dropped, so such an item does not fail the set-up.
    RunText(text);
    return true;
  }
  const std::string name = text.substr(arrow + 2);
  static uint8_t image[kCasTextBufferSize];
  // The form "return *why = text, false" sets the reason and then returns false, since a comma
  // expression has the value of its last operand. The comparisons below use it too.
  if (CasApiEvalTextMain(text.substr(0, arrow).c_str(), image) != 0) return *why = "set-up text failed", false;
  const uint16_t size = CasStoredSizeWord(image);
  // The stored size word gives the image's length, so only the used part of the large buffer is
  // written to the variable.
  const bool stored = McsWriteVariable("main", name.c_str(), 18, size, image) == kMcsOk;
  CasMemoryReset();
  // The reason is set only when the store failed, because the right side of "||" runs only if the
  // left side is false.
  return stored || (*why = "set-up store failed", false);
}

bool WriteProgram(const std::string& item, bool function) {
  // name(params) = source
  const size_t open = item.find('('), close = item.find(')'), eq = item.find('=', close == std::string::npos ? 0 : close);
  if (open == std::string::npos || close == std::string::npos || eq == std::string::npos) return false;
  const std::string name = Trim(item.substr(0, open));
  const std::string parameters = item.substr(open + 1, close - open - 1);
  // Escapes are resolved only after the item has been split, so an escaped byte cannot be mistaken
  // for the bracket or equals sign that divides it. The source also goes into editor text; the
  // parameters do not.
  const std::string source = EditorTextOf(Unescape(Trim(item.substr(eq + 1))));
  // The body is the parameters, a zero, the source and a zero, then FF, then bytes of 11 up to a
  // multiple of four.
  std::string text = Unescape(parameters) + '\0' + source + '\0';
  // Counts the body with its FF byte but without the padding. Parameters "x" and source "x+1" take
  // 1+1+3+1 = 6 bytes, so p is 7. With FF and one padding byte the text is 8 long and the data 20.
  const uint32_t p = static_cast<uint32_t>(text.size()) + 1;
  text += '\xFF';
  while (text.size() % 4) text += '\x11';
  // Twelve bytes come before the text: p, a zero word and the field that is 1 for a program and 2
  // for a function, each copied in the machine's own byte order.
  std::vector<uint8_t> data(12 + text.size());
  const uint32_t zero = 0, field = function ? 2 : 1;
  std::memcpy(&data[0], &p, 4);
  std::memcpy(&data[4], &zero, 4);
  std::memcpy(&data[8], &field, 4);
  std::memcpy(&data[12], text.data(), text.size());
  if (McsWriteVariable("main", name.c_str(), function ? 72 : 71, static_cast<uint32_t>(data.size()), data.data()) !=
      kMcsOk)
    return false;
  int unchanged = 0;
  // Writing the variable is not enough: the item succeeds only if its text also tokenizes, so a
  // syntax error in a table's program shows up as a set-up failure.
  return PrgTokenizeVariable("main", name.c_str(), &unchanged) == 0;
}

// Applies one set-up item; false with a reason when it is not understood.
bool ApplySetup(const std::string& item, std::string* why) {
  // Each word stands for a flag number and the value to put in it. The whole item must match,
  // including its case.
  static const std::pair<const char*, std::pair<int, int>> kWords[] = {
      {"Real", {3, 1}},   {"Complex", {3, 2}}, {"Standard", {4, 0}}, {"Decimal", {4, 1}},
      {"Degree", {2, 0}}, {"Radian", {2, 1}},  {"Grad", {2, 2}},     {"Alg", {5, 0}},
      {"Assist", {5, 1}},
  };
  for (const auto& w : kWords)
    if (item == w.first) {
      // Flag 5 goes with a switch in the engine as well, so "Alg" and "Assist" set both; otherwise
      // the flag and the engine would disagree.
      if (w.second.first == 5) w.second.second ? CasAssistSwitchOn() : CasAssistSwitchOff();
      StupSetFlag(w.second.first, static_cast<uint8_t>(w.second.second));
      return true;
    }
  // The Verify application's calculations (the application-call word 2).
  if (item == "Verify") {
    CasSetAppCall(2);
    return true;
  }
  if (item.rfind("flag ", 0) == 0) {
    // "flag 3=2" sets flag 3 to 2, the same flag setting as "Complex". Text that is no number
    // reads as 0, and the value is cut to one byte, so 300 becomes 44.
    const auto eq = item.find('=');
    if (eq == std::string::npos) return *why = "flag item without =", false;
    StupSetFlag(std::atoi(item.substr(5, eq - 5).c_str()), static_cast<uint8_t>(std::atoi(item.substr(eq + 1).c_str())));
    return true;
  }
  // The escapes that SetupItems kept are resolved here, so "run" text may hold an escaped
  // semicolon or raw token bytes.
  if (item.rfind("run ", 0) == 0) return RunSetupText(Unescape(item.substr(4)), why);
  if (item.rfind("program ", 0) == 0) return WriteProgram(item.substr(8), false) || (*why = "program not written", false);
  if (item.rfind("function ", 0) == 0) return WriteProgram(item.substr(9), true) || (*why = "function not written", false);
  *why = "unknown set-up item '" + item + "'";
  return false;
}

// --- Comparisons ---

bool IsNumberStart(const std::string& s, size_t i) {
  // ".5" starts a number but a lone "." does not. A minus sign is never part of the number, so it
  // stays in the text around it and must match exactly.
  return std::isdigit(static_cast<unsigned char>(s[i])) ||
         (s[i] == '.' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])));
}

// Splits text into number tokens and the text between them.
void Tokens(const std::string& s, std::vector<std::string>& text, std::vector<double>& numbers) {
  // There is always one more piece of text than there are numbers. "2*x+3.5" gives the texts "",
  // "*x+" and "" and the numbers 2 and 3.5. Digits inside a name count as numbers too.
  std::string cur;
  for (size_t i = 0; i < s.size();) {
    if (IsNumberStart(s, i)) {
      size_t j = i;
      while (j < s.size() && (std::isdigit(static_cast<unsigned char>(s[j])) || s[j] == '.')) ++j;
      double mantissa = std::strtod(s.substr(i, j - i).c_str(), nullptr);
      // The handheld exponent sign, with its own minus, ends a decimal number.
      if (j + 1 < s.size() && s.compare(j, 2, "\xE4\x04") == 0) {
        size_t k = j + 2;
        int sign = 1;
        // The exponent's minus may be the plain character or the handheld's own sign, byte 87.
        if (k < s.size() && (s[k] == '-' || s[k] == '\x87')) sign = -1, ++k;
        size_t m = k;
        while (m < s.size() && std::isdigit(static_cast<unsigned char>(s[m]))) ++m;
        // A mantissa of 1.5 with exponent sign, minus and 3 becomes 1.5 * 10^-3 = 0.0015. If no
        // digits follow the sign, the exponent reads as 0 and the mantissa stays as it is.
        mantissa *= std::pow(10.0, sign * std::atoi(s.substr(k, m - k).c_str()));
        j = m;
      }
      text.push_back(cur);
      cur.clear();
      numbers.push_back(mantissa);
      i = j;
    } else {
      cur += s[i++];
    }
  }
  text.push_back(cur);
}

bool NearlyEqual(double a, double b, double t) {
  if (a == b) return true;
  return std::fabs(a - b) <= t * std::max(std::fabs(a), std::fabs(b));
}

// Only the numbers get the tolerance; the text between them must be the same. "{1.,2}" equals
// "{1,2}" because the point belongs to the number, but "{1, 2}" differs by its space.
bool DecimalEqual(const std::string& a, const std::string& b, double t) {
  std::vector<std::string> ta, tb;
  std::vector<double> na, nb;
  Tokens(a, ta, na);
  Tokens(b, tb, nb);
  if (ta != tb || na.size() != nb.size()) return false;
  for (size_t k = 0; k < na.size(); ++k)
    if (!NearlyEqual(na[k], nb[k], t)) return false;
  return true;
}

// The parts of a text at separator sep outside brackets, after stripping one
// pair of outer braces when braces is set; false when it is no such text.
bool Parts(const std::string& s, const std::string& sep, bool braces, std::vector<std::string>& out) {
  std::string body = s;
  if (braces) {
    if (body.size() < 2 || body.front() != '{' || body.back() != '}') return false;
    body = body.substr(1, body.size() - 2);
  }
  out.clear();
  // Empty text has no parts at all, so "{}" is a list of zero elements. Otherwise the last part is
  // always added, and "{a,}" has two parts, the second one empty.
  if (body.empty()) return true;
  int depth = 0;
  std::string cur;
  for (size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    // A separator counts only at depth zero, so "{1,(2,3)}" gives "1" and "(2,3)". The kinds of
    // bracket are not told apart.
    if (c == '(' || c == '{' || c == '[') ++depth;
    if (c == ')' || c == '}' || c == ']') --depth;
    if (depth == 0 && body.compare(i, sep.size(), sep) == 0) {
      out.push_back(cur);
      cur.clear();
      // Moves to the separator's last byte, and the loop's own step then passes it. This matters
      // for the two-byte product dot.
      i += sep.size() - 1;
      continue;
    }
    cur += c;
  }
  out.push_back(cur);
  return true;
}

using ElementEq = std::function<bool(const std::string&, const std::string&)>;

// Each element of a takes the first element of b that eq accepts and removes it, so duplicates
// count: {1,1,2} does not match {1,2,2}. A choice once made is not taken back.
bool Multiset(std::vector<std::string> a, std::vector<std::string> b, const ElementEq& eq) {
  if (a.size() != b.size()) return false;
  for (const std::string& x : a) {
    auto it = std::find_if(b.begin(), b.end(), [&](const std::string& y) { return eq(x, y); });
    if (it == b.end()) return false;
    b.erase(it);
  }
  return true;
}

// The free names of a text read back through the engine, with its tree evaluated at points.
struct ReadBack {
  std::vector<std::string> names;
  bool ok = false;
};

// Reads text back into an image (in the engine's memory until the next reset).
std::vector<uint8_t> Image(const std::string& printed) {
  // The printer's product dot is read back as the "*" of command text.
  std::string text = printed;
  for (size_t at = text.find(kDot); at != std::string::npos; at = text.find(kDot, at)) text.replace(at, 2, "*");
  std::vector<uint8_t> image(kCasTextBufferSize);
  // An empty vector tells the callers that the text does not read back, and they check for it
  // before loading the image.
  if (CasApiEvalTextMain(text.c_str(), image.data()) != 0) return {};
  // Cuts the vector from the full buffer to the image's own size as its size word gives it.
  image.resize(CasStoredSizeWord(image.data()));
  return image;
}

std::vector<std::string> FreeNames(const std::vector<uint8_t>& image) {
  std::vector<std::string> names;
  CasGuarded([&] {
    ExprNode* t = CasLoadStoredExpr(image.data());
    ExprNode* list = CasCollectFreeVars(t, CasNewNode(kOpList, 0), nullptr);
    CasForEachArg(list, [&](const ExprNode* n) {
      // Nine zeroed bytes, of which at most eight are overwritten, so a name of full length still
      // ends in a zero.
      char name[9] = {};
      std::memcpy(name, CasLeafName(n), 8);
      names.push_back(name);
    });
  });
  return names;
}

// The value of an image with names given values and each constant const(n),
// constn(n) its own value constants[(n - 1) mod size]. A list of one element
// stands for that element and an equation for its right side, so that the
// solutions {y = f} of differential equations compare by f.
bool ValueAt(const std::vector<uint8_t>& image, const std::vector<std::string>& names, const std::vector<double>& at,
             const std::vector<double>& constants, double* value, bool* isDecimal) {
  bool ok = false;
  CasGuarded([&] {
    ExprNode* t = CasLoadStoredExpr(image.data());
    // The list is opened before the equation, so {y = f} becomes y = f and then f. In the other
    // order the equation inside the list would be missed.
    if (t->op == kOpList && t->argc == 1) t = CasTakeFirstArg(t);
    if (t->op == kOpEqual) {
      // The right side belongs to t, so it is copied before t is freed.
      ExprNode* right = CasCopyTree(CasGetArg(t, 1));
      CasFreeTree(t);
      t = right;
    }
    *isDecimal = CasContainsOp(t, kOpDecimal);
    // The decimal test above has to come before this loop, because the values put in here are
    // decimals themselves and would make it true for any text with a free name.
    for (size_t k = 0; k < names.size(); ++k) {
      ExprNode* name = CasNameNode(names[k].c_str());
      ExprNode* v = CasDecimalLeaf([&] {
        DecimalNumber d;
        char text[64];
        // The same rounding to 15 significant digits applies to both texts, so they are evaluated
        // at exactly the same point.
        std::snprintf(text, sizeof text, "%.15g", at[k]);
        BcdFromText(command_text::Hh(std::string(text)).c_str(), &d);
        return d;
      }());
      CasSubstitute(&t, name, v, true);
    }
    for (int op : {kOpConst, kOpConstN}) {
      // Looks for one constant at a time until none is left, since each replacement changes the
      // tree and a pointer found earlier could no longer be relied on.
      for (;;) {
        const ExprNode* found = nullptr;
        CasFindNode(t, [&](const ExprNode* n) { return n->op == op ? (found = n, true) : false; });
        if (!found) break;
        // The node found is part of t, which is about to be changed, so the pattern is a copy of
        // it.
        ExprNode* pattern = CasCopyTree(found);
        const int n = found->argc == 1 && CasFirst(found)->op == kOpInteger ? CasNodeToSmallInt(CasFirst(found)) : 1;
        // With eight constants, const(1) takes slot 0, const(2) slot 1 and const(9) slot 0 again.
        // A constant without a small integer argument counts as number 1. The list must not be
        // empty, or the remainder would divide by zero.
        const size_t slot = static_cast<size_t>(n > 0 ? n - 1 : 0) % constants.size();
        DecimalNumber d;
        char text[64];
        std::snprintf(text, sizeof text, "%.15g", constants[slot]);
        BcdFromText(text, &d);
        ExprNode* c = CasDecimalLeaf(d);
        CasReplaceTree(&t, pattern, c);
      }
    }
    CasClearEvaluated(t);
    t = CasApprox(CasEval(t));
    if (t->op == kOpDecimal) {
      DecimalDigits digits;
      const DecimalNumber d = CasLeafDecimal(t);
      if (BcdUnpackDigits(&d, &digits) == 0) {
        double v = 0;
        // The 15 digits are gathered as a whole number and then scaled, the first digit being
        // worth 10^exponent. For 2.5 the digits give 250000000000000, the exponent is 0, and the
        // factor 10^-14 brings back 2.5.
        for (int i = 0; i < 15; ++i) v = v * 10 + digits.digits[i];
        v *= std::pow(10.0, digits.exponent - 14);
        *value = digits.negative ? -v : v;
        ok = std::isfinite(*value);
      }
    }
  });
  // Stays false when evaluation ends in an engine error or leaves anything but a finite decimal,
  // such as an expression that still holds a name.
  return ok;
}

bool CompareValues(const std::string& result, const std::string& expected, double t, bool plusC, double lo, double hi,
                   std::string* why) {
  const std::vector<uint8_t> a = Image(result), b = Image(expected);
  if (a.empty() || b.empty()) return *why = "a text does not read back", false;
  // The names of both texts are joined, so a name that cancels in one of them still has a value in
  // the other and both see the same point.
  std::vector<std::string> names = FreeNames(a);
  for (const std::string& n : FreeNames(b))
    if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
  // The fixed seed makes the draws repeat from run to run, so a failing row can be reproduced.
  std::mt19937_64 random(20261212);
  std::uniform_real_distribution<double> draw(lo, hi);
  bool haveOffset = false;
  double offset = 0;
  int points = 0;
  // Up to 200 draws are made to find five points that count. A point where the expected text has
  // no finite value, such as ln(x) at a negative x, is passed over and does not fail the row.
  for (int attempt = 0; attempt < 200 && points < 5; ++attempt) {
    std::vector<double> at;
    for (size_t k = 0; k < names.size(); ++k) at.push_back(draw(random));
    std::vector<double> constants(8);
    for (double& c : constants) c = draw(random);
    double va = 0, vb = 0;
    bool da = false, db = false;
    if (!ValueAt(b, names, at, constants, &vb, &db)) continue;
    // The expected text has a value at this point, so a result without one is a real difference,
    // unlike the case above.
    if (!ValueAt(a, names, at, constants, &va, &da)) return *why = "the result has no value at a point", false;
    // When the first draw counts, a decimal in the result is refused unless the expected text has
    // one too. This tells 0.5 from 1/2, which agree in value.
    if (!plusC && attempt == 0 && da && !db) return *why = "the result holds a decimal the expected text lacks", false;
    ++points;
    if (plusC) {
      // The first point fixes the constant of integration: x^2+3 against x^2 gives 3, and each
      // later difference must agree with it.
      if (!haveOffset) offset = va - vb, haveOffset = true;
      // Either tolerance is enough. When the offset is near zero, rounding noise fails the
      // relative test, and the absolute one lets it pass.
      if (!NearlyEqual(va - vb, offset, t) && std::fabs(va - vb - offset) > t) return *why = "differences vary", false;
    } else if (!NearlyEqual(va, vb, t) && std::fabs(va - vb) > t) {
      return *why = "values differ at a point", false;
    }
  }
  // Fewer than five points would be weak evidence, so the row fails. A range given with "on" helps
  // where the expected value exists only on a short interval.
  if (points < 5) return *why = "too few points with a finite expected value", false;
  return true;
}

// judge(x, y) on the evaluated trees of both texts, inside a catch level;
// false when a text does not read back or an engine error ends the judging.
bool JudgeTrees(const std::string& result, const std::string& expected,
                const std::function<bool(const ExprNode*, const ExprNode*)>& judge) {
  const std::vector<uint8_t> a = Image(result), b = Image(expected);
  if (a.empty() || b.empty()) return false;
  // Stays false if an engine error ends the block before judge has answered, so an error counts as
  // a difference.
  bool holds = false;
  CasGuarded([&] {
    ExprNode* x = CasEval(CasLoadStoredExpr(a.data()));
    ExprNode* y = CasEval(CasLoadStoredExpr(b.data()));
    holds = judge(x, y);
  });
  return holds;
}

// Both texts are evaluated before they are compared, so this is stricter than equal values but
// does not depend on spelling. A text that does not read back is also reported as "trees differ".
bool CompareStructure(const std::string& result, const std::string& expected) {
  return JudgeTrees(result, expected, [](const ExprNode* x, const ExprNode* y) { return CasTreesEqual(x, y); });
}

// The denominators of the terms of t (borrowed; a lone term counts as a sum
// of one) that are not numbers, their numeric factors dropped, expanded.
std::vector<ExprNode*> Denominators(const ExprNode* t) {
  std::vector<ExprNode*> out;
  auto take = [&](const ExprNode* term) {
    ExprNode* num = nullptr;
    ExprNode* den = nullptr;
    // The term is only borrowed, so a copy is split. The numerator is not needed and is freed at
    // once.
    CasSplitFraction(CasCopyTree(term), &num, &den);
    CasFreeTree(num);
    if (den->op == kOpProduct) {
      ExprNode* kept = CasNewNode(kOpProduct, 0);
      // Takes the factors off one by one and keeps those that are not numbers, so 2*x*(x+1)
      // becomes x*(x+1). The emptied product is then freed.
      while (den->argc > 0) {
        ExprNode* f = CasPopFirstArg(den);
        if (CasIsNumber(f)) CasFreeTree(f);
        else CasAppendArg(kept, f);
      }
      CasFreeTree(den);
      den = CasFinishProduct(kept);
    }
    // A plain number as denominator says nothing about the form and is left out: 1/(2*x)+3 gives
    // just x.
    if (CasIsNumber(den)) CasFreeTree(den);
    else out.push_back(CasEvalAndExpand(den));
  };
  if (t->op == kOpSum) CasForEachArg(t, take);
  else take(t);
  return out;
}

// The two results have the same multiset of non-constant denominators, each
// compared expanded and up to a constant sign.
bool CompareDenominators(const std::string& result, const std::string& expected) {
  return JudgeTrees(result, expected, [](const ExprNode* x, const ExprNode* y) {
    std::vector<ExprNode*> dx = Denominators(x), dy = Denominators(y);
    bool equal = dx.size() == dy.size();
    for (ExprNode* d : dx) {
      // The sign of a denominator can move to the numerator, as 1/(x-1) = -1/(1-x), so the negated
      // and expanded form is accepted as well.
      ExprNode* negated = CasEvalAndExpand(CasMul(CasIntegerFromInt(-1), CasCopyTree(d)));
      auto match = std::find_if(dy.begin(), dy.end(), [&](const ExprNode* e) {
        return e && (CasTreesEqual(d, e) || CasTreesEqual(negated, e));
      });
      CasFreeTree(negated);
      if (match == dy.end()) {
        equal = false;
      } else {
        // A matched denominator is freed and its place set to null, so it cannot match a second
        // time and repeated denominators are counted.
        CasFreeTree(*match);
        *match = nullptr;
      }
    }
    for (ExprNode* d : dx) CasFreeTree(d);
    for (ExprNode* e : dy) CasFreeTree(e);
    return equal;
  });
}

// The printed value of an image with the name n given the integer value.
// approximate: the value as a decimal, for terms that hold radicals.
std::string TermAt(const std::vector<uint8_t>& image, int n, bool approximate) {
  // This text remains if an engine error ends the block, and then does not match an expected
  // value.
  std::string out = "(no value)";
  CasGuarded([&] {
    ExprNode* t = CasLoadStoredExpr(image.data());
    ExprNode* name = CasNameNode("n");
    ExprNode* value = CasIntegerFromInt(n);
    CasSubstitute(&t, name, value, true);
    CasClearEvaluated(t);
    t = CasEval(t);
    if (approximate) t = CasApprox(t);
    t = CasPrepareOutput(t, true);
    // The print buffer is static and is used again by each call, so the text is copied into out
    // right after printing.
    static char buffer[kCasTextBufferSize];
    CasPrintTreeFresh(t, buffer);
    out = buffer;
  });
  return out;
}

// A list of equations whose right sides are general terms in n: each one's
// values from n0 on against the expected lists, in order.
bool CompareTerms(const std::string& result, const std::string& expected, int n0, bool tolerant, double t,
                  std::string* why) {
  std::vector<std::string> equations, lists;
  if (!Parts(result, ",", true, equations) || !Parts(expected, ",", true, lists)) return *why = "not a list", false;
  if (equations.size() != lists.size()) return *why = "another number of equations", false;
  for (size_t k = 0; k < equations.size(); ++k) {
    std::vector<std::string> sides, values;
    // The equation is split at equals signs outside brackets and must have exactly two sides. The
    // left side is not compared with anything.
    if (!Parts(equations[k], "=", false, sides) || sides.size() != 2) return *why = "not an equation", false;
    if (!Parts(lists[k], ",", true, values)) return *why = "expected values are no list", false;
    const std::vector<uint8_t> term = Image(sides[1]);
    if (term.empty()) return *why = "a general term does not read back", false;
    for (size_t j = 0; j < values.size(); ++j) {
      // The position in the list gives n: with n0 = 1 and the term n^2, the expected {1,4,9} is
      // checked at n = 1, 2 and 3. Without a tolerance the printed texts must be identical.
      const std::string got = TermAt(term, n0 + static_cast<int>(j), tolerant);
      if (!(tolerant ? DecimalEqual(got, values[j], t) : got == values[j]))
        return *why = "term " + std::to_string(k + 1) + " differs at n = " + std::to_string(n0 + j), false;
    }
  }
  return true;
}

// The command name at the head of an input ("diff" of "diff(x^2,x)").
std::string CommandOf(const std::string& input) {
  const size_t open = input.find('(');
  return open == std::string::npos ? input : input.substr(0, open);
}

bool CompareOne(const std::string& kindSpec, const std::string& result, const std::string& expected,
                const std::string& input, std::string* why) {
  // The first word is the kind and the others are its arguments, as in "value 1e-9 on 0 5".
  std::istringstream words(kindSpec);
  std::string kind;
  words >> kind;
  std::vector<std::string> rest;
  for (std::string w; words >> w;) rest.push_back(w);
  // The first argument is the tolerance unless it is the word "on", so a range can be given
  // without one: "value on 0 5".
  auto tolerance = [&](double def) { return !rest.empty() && rest[0] != "on" ? std::atof(rest[0].c_str()) : def; };
  const bool hasTolerance = !rest.empty() && rest[0] != "on";
  // Without a tolerance in the row, list elements and factors are compared as exact text. With
  // one, their numbers may differ by that much.
  ElementEq element = [&](const std::string& x, const std::string& y) {
    return hasTolerance ? DecimalEqual(x, y, tolerance(0)) : x == y;
  };
  if (kind == "exact") return result == expected || (*why = "texts differ", false);
  if (kind == "decimal") return DecimalEqual(result, expected, tolerance(1e-9)) || (*why = "numbers differ", false);
  // The order of the elements does not matter: {1,2} equals {2,1}. "setofsets" drops the order
  // inside the inner lists too, so {{1,2},{3,4}} equals {{4,3},{2,1}}.
  if (kind == "set" || kind == "setofsets") {
    std::vector<std::string> a, b;
    if (!Parts(result, ",", true, a) || !Parts(expected, ",", true, b)) return *why = "not a list", false;
    if (kind == "set") return Multiset(a, b, element) || (*why = "elements differ", false);
    return Multiset(a, b, [&](const std::string& x, const std::string& y) {
             std::vector<std::string> xa, ya;
             return Parts(x, ",", true, xa) && Parts(y, ",", true, ya) && Multiset(xa, ya, element);
           }) ||
           (*why = "tuples differ", false);
  }
  if (kind == "factors") {
    std::vector<std::string> a, b;
    // Without braces Parts always succeeds, so its answer is not checked. Only product dots
    // outside brackets divide, so a dot inside a factor stays with it.
    Parts(result, kDot, false, a);
    Parts(expected, kDot, false, b);
    return Multiset(a, b, element) || (*why = "factors differ", false);
  }
  if (kind == "value" || kind == "value+C") {
    double lo = -10, hi = 10;
    const auto on = std::find(rest.begin(), rest.end(), "on");
    // The range is used only when two words follow "on"; otherwise -10 to 10 stands.
    if (on != rest.end() && on + 2 < rest.end() + 1 && std::distance(on, rest.end()) >= 3) {
      lo = std::atof((on + 1)->c_str());
      hi = std::atof((on + 2)->c_str());
    }
    // "value+C" has the looser default because it compares differences of values, where
    // subtraction loses digits.
    return CompareValues(result, expected, tolerance(kind == "value" ? 1e-12 : 1e-9), kind == "value+C", lo, hi, why);
  }
  if (kind == "structure") return CompareStructure(result, expected) || (*why = "trees differ", false);
  if (kind == "denominators")
    return CompareDenominators(result, expected) || (*why = "denominators differ", false);
  if (kind == "unevaluated") {
    // The call counts as left alone if its command name still appears somewhere in the result. An
    // expected text is optional and must then appear in it too.
    const std::string command = CommandOf(input);
    if (result.find(command) == std::string::npos) return *why = "the command was evaluated", false;
    return expected.empty() || result.find(expected) != std::string::npos || (*why = "expected text missing", false);
  }
  if (kind == "terms") {
    if (rest.empty()) return *why = "terms needs its first n", false;
    // The first argument is n0, and a second one is the tolerance. Its presence also makes TermAt
    // give decimals, so "terms 1" compares exact texts and "terms 1 1e-9" compares numbers.
    const bool tolerant = rest.size() > 1;
    return CompareTerms(result, expected, std::atoi(rest[0].c_str()), tolerant,
                        tolerant ? std::atof(rest[1].c_str()) : 0, why);
  }
  if (kind == "holds") return result.find(expected) != std::string::npos || (*why = "text missing", false);
  if (kind == "lacks") return result.find(expected) == std::string::npos || (*why = "text present", false);
  *why = "unknown comparison '" + kind + "'";
  return false;
}

}}  // namespace

// UTF-8 text to handheld bytes: the product dot, then the characters of the
// command-text helper (which reads the dot as "*" for input).
std::string Convert(const std::string& text) {
  std::string out;
  size_t from = 0;
  for (size_t at = text.find("\xC2\xB7"); at != std::string::npos; at = text.find("\xC2\xB7", from)) {
    out += command_text::Hh(text.substr(from, at - from)) + kDot;
    // The UTF-8 dot is two bytes long.
    from = at + 2;
  }
  return out + command_text::Hh(text.substr(from));
}

std::string Unescape(const std::string& cell) {
  std::string out, pending;
  // Plain text collects in pending and is converted piece by piece, while bytes that come from
  // escapes go straight to out. Converting them as well could change a raw token.
  auto flush = [&] {
    out += Convert(pending);
    pending.clear();
  };
  for (size_t i = 0; i < cell.size(); ++i) {
    // A backslash that ends the cell has nothing to escape and is kept as an ordinary character.
    if (cell[i] != '\\' || i + 1 >= cell.size()) {
      pending += cell[i];
      continue;
    }
    const char c = cell[++i];
    // The text before the escape must be written first, or the bytes would come out in the wrong
    // order.
    flush();
    if (c == 't') {
      out += '\t';
    } else if (c == 'n') {
      // Line ends in the handheld's text are 0D, not 0A.
      out += '\x0D';
    } else if (c == 'x' && i + 2 < cell.size()) {
      // Reads exactly two characters as a hex number, so "\xE009" gives the byte E0 followed by
      // the text "09". With fewer than two characters left, the last branch yields a plain "x".
      out += static_cast<char>(std::strtol(cell.substr(i + 1, 2).c_str(), nullptr, 16));
      i += 2;
    } else {
      out += c;  // \\ and \; give the character itself
    }
  }
  flush();
  return out;
}

// Bytes below 80 pass unchanged, known two-byte signs become their UTF-8 characters, and another
// high byte is shown as "\xHH". Only that one byte is escaped; the byte after it is looked at on
// its own in the next step.
std::string ToUtf8(const std::string& handheld) {
  static const std::pair<const char*, const char*> kSigns[] = {
      {"\xEE\x92", "·"}, {"\xEE\x12", "≤"}, {"\xEE\x13", "≥"}, {"\xEE\x11", "≠"}, {"\xEE\x04", "π"},
      {"\xEE\x01", "ⅈ"}, {"\xEE\x05", "∞"}, {"\xE4\x04", "ᴇ"}, {"\xEE\x0F", "→"},
      {"\xEE\x0B", "∠"}, {"\xEE\x06", "°"}, {"\xEE\x07", "ʳ"},
  };
  std::string out;
  for (size_t i = 0; i < handheld.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(handheld[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      continue;
    }
    bool known = false;
    for (const auto& [bytes, utf8] : kSigns)
      if (handheld.compare(i, 2, bytes) == 0) {
        out += utf8;
        // Passes the sign's second byte, which would otherwise be written as a character of its
        // own.
        ++i;
        known = true;
        break;
      }
    if (known) continue;
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
    out += escaped;
  }
  return out;
}

// Each byte becomes two digits and a space, so "AB" gives "41 42 " with a space at the end.
std::string Hex(const std::string& bytes) {
  std::string out;
  char pair[4];
  for (unsigned char c : bytes) {
    std::snprintf(pair, sizeof pair, "%02X ", c);
    out += pair;
  }
  return out;
}

// Any error sets *error and gives an empty list, even if good rows came before it. Without an
// error *error is left as it was, so the caller has to clear it beforehand.
std::vector<TableLine> ReadTableLines(const std::string& path, const std::vector<std::string>& columns,
                                      size_t minCells, std::string* error) {
  std::vector<TableLine> lines;
  std::ifstream in(path);
  if (!in) {
    *error = "cannot read " + path;
    return lines;
  }
  std::string line;
  int number = 0;
  bool header = false;
  while (std::getline(in, line)) {
    ++number;
    // Skipped lines have already been counted, so the numbers in messages and rows are those of
    // the file itself.
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> cells = Split(line, '\t');
    if (!header) {
      // The first line that is neither empty nor a comment must start with all the column names,
      // exactly spelled. Further cells after them are ignored.
      for (size_t k = 0; k < columns.size(); ++k)
        if (k >= cells.size() || cells[k] != columns[k]) {
          *error = path + ": the first line must name the columns";
          return {};
        }
      header = true;
      continue;
    }
    if (cells.size() > columns.size() || cells.size() < minCells) {
      *error = path + ":" + std::to_string(number) + ": a row has " + std::to_string(minCells) + " to " +
               std::to_string(columns.size()) + " cells";
      return {};
    }
    lines.push_back(TableLine{number, std::move(cells)});
  }
  return lines;
}

std::vector<Row> ReadTable(const std::string& path, std::string* error) {
  std::vector<Row> rows;
  // A minimum of 0 lets a row leave out its last cells, and their fields stay empty. The upper
  // limit checked in ReadTableLines keeps the index into fields within its six entries.
  for (TableLine& line : ReadTableLines(path, {std::begin(kColumns), std::end(kColumns)}, 0, error)) {
    Row row;
    // In a path without a slash the search gives npos, and npos + 1 wraps to 0, so the whole path
    // is taken as the name.
    row.file = path.substr(path.find_last_of('/') + 1);
    row.line = line.line;
    std::string* fields[] = {&row.setup, &row.input, &row.expected, &row.compare, &row.needs, &row.entry};
    for (size_t k = 0; k < line.cells.size(); ++k) *fields[k] = std::move(line.cells[k]);
    // A row that names no comparison or entry is run as a command line and compared as exact text.
    if (row.compare.empty()) row.compare = "exact";
    if (row.entry.empty()) row.entry = "text";
    rows.push_back(row);
  }
  return rows;
}

std::set<std::string> ReadPending(const std::string& path) {
  std::set<std::string> pending;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    // Without a "#" the search gives npos, and substr then takes the whole line. A file that
    // cannot be read gives an empty set, so nothing is skipped on its account.
    line = Trim(line.substr(0, line.find('#')));
    if (!line.empty()) pending.insert(line);
  }
  return pending;
}

// Every comparison in the comma-separated list has to hold, and they all use the same expected
// text. The first one that fails gives the reason.
bool Compare(const std::string& kinds, const std::string& result, const std::string& expected,
             const std::string& input, std::string* why) {
  for (const std::string& kind : Split(kinds, ','))
    if (!CompareOne(Trim(kind), result, expected, input, why)) return false;
  return true;
}

// The function is called at the end of every later DefaultSetup; a null pointer turns it off.
void SetAfterDefaultSetup(void (*fn)()) { g_afterSetup = fn; }

std::string EditorText(const std::string& text) { return EditorTextOf(text); }

bool PrepareRow(const Row& row, std::string* setupError) {
  // The reset comes first and the items follow in the order written, so one item can use what an
  // earlier one stored. The first failing item stops the set-up, and those before it stay applied.
  DefaultSetup();
  for (const std::string& item : SetupItems(row.setup))
    if (!ApplySetup(item, setupError)) return false;
  return true;
}

std::string RunPreparedRow(const Row& row) {
  // Expects PrepareRow to have run for this row. An entry name not listed below is run as a
  // command line, so RunRow checks names against kEntries first; a new entry has to be added in
  // both places.
  const std::string input = Unescape(row.input);
  return row.entry == "handle"      ? RunHandle(input)
         : row.entry == "statement" ? RunStatement(input)
         : row.entry == "compile"   ? RunCompile(input)
         : row.entry == "undefined" ? RunUndefined(input)
         : row.entry == "dependent" ? RunDependent(input)
         : row.entry == "curve"     ? RunCurve(input)
         : row.entry == "equivalent" ? RunEquivalent(input)
         : row.entry == "mathnode"   ? RunMathNode(input)
                                    : RunText(input);
}

// On a set-up failure *result is left untouched and the reason is in *setupError.
bool RunRowResult(const Row& row, std::string* result, std::string* setupError) {
  if (!PrepareRow(row, setupError)) return false;
  *result = RunPreparedRow(row);
  return true;
}

Outcome RunRow(const Row& row, const std::set<std::string>& pending) {
  Outcome outcome;
  std::istringstream needs(row.needs);
  // Checked before any set-up is run, so a row that needs a pending part leaves the engine alone.
  for (std::string need; needs >> need;)
    if (pending.count(need)) {
      outcome.skipped = true;
      outcome.reason = "requires " + need + ", which is not built yet";
      return outcome;
    }
  static const std::set<std::string> kEntries = {"text",      "handle", "statement",  "compile", "undefined",
                                                 "dependent", "curve",  "equivalent", "mathnode"};
  if (pending.count(row.entry) || !kEntries.count(row.entry)) {
    outcome.skipped = true;
    outcome.reason = "entry " + row.entry + " is not built yet";
    return outcome;
  }
  // A failed set-up is not a skip: the outcome returns with its reason filled in and without being
  // marked as passed.
  if (!RunRowResult(row, &outcome.result, &outcome.reason)) return outcome;
  const std::string input = Unescape(row.input);
  // Relation signs and logic words in the expected text stand for what the printer writes.
  std::string expected = Unescape(row.expected);
  // Only the expected text is rewritten, from the token a table author types to the form that is
  // printed: E0 02 becomes EE 12, and E0 04 becomes " and ". The input keeps its tokens.
  for (const auto& [typed, printed] : {std::pair<const char*, const char*>{"\xE0\x02", "\xEE\x12"},
                                       {"\xE0\x01", "\xEE\x13"},
                                       {"\xE0\x03", "\xEE\x11"},
                                       {"\xE0\x04", " and "},
                                       {"\xE0\x05", " or "},
                                       {"\xE0\x06", " xor "},
                                       {"\xE0\x97", "\xEE\x0B"}})
    for (size_t at = expected.find(typed); at != std::string::npos; at = expected.find(typed, at + 2))
      expected.replace(at, 2, printed);
  std::string why;
  // The reason adds all three texts as hex bytes, since two handheld signs can look alike or be
  // unprintable on the host.
  outcome.passed = Compare(row.compare, outcome.result, expected, input, &why);
  if (!outcome.passed)
    outcome.reason = why + "\n  input:    " + Hex(input) + "\n  result:   " + Hex(outcome.result) +
                     "\n  expected: " + Hex(expected);
  return outcome;
}

}  // namespace examples
