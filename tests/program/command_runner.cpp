// The program command example runner: fixtures, the program written and
// converted as the program editor does, a run under a statement budget, and
// the comparisons of its outcome.
#include "command_runner.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "cas/commands/finance/fin_services.h"
#include "cas/core/app_store.h"
#include "cas/core/cas_settings.h"
#include "cas/example_runner.h"
#include "numtext/prgtext.h"
#include "program/prg_run.h"
#include "program/prg_run_state.h"
#include "storage/mcs_check.h"
#include "storage/mcs_image.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"

namespace command_examples {

namespace { inline namespace TLX_UNITY_ID {

// Turns one table row into a program run and answers with the differences as text, empty when
// everything held. RunRow sorts the fixtures into engine set-up, stores and patches, runs the
// stores as a program of their own, then writes, converts, patches and runs "prog" and compares
// what it left. The helpers add their messages to one shared text, so a failing step has to write
// there. The variable store, the two installed callbacks and the statement counter are global, so
// rows run one after another.
const char* const kColumns[] = {"fixtures", "program", "code", "variables", "output"};

OutputReader gOutputReader = nullptr;
void (*gAfterSetup)() = nullptr;
// RunRow sets this back to 0 right before the program under test starts, so statements of the
// fixture program do not use up its budget.
int gStatements = 0;

void CountStatement() {
  // The test is for equality, so the request is raised once, at statement 5000. A count that did
  // not restart at 0 would already be past that number and a looping program would never be
  // stopped.
  if (++gStatements == kStatementBudget) SysSetBreakRequest(1);
}

std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(' ');
  // Text of blanks only must leave here: substr throws when its start is npos. Only spaces are
  // trimmed, tabs stay.
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// Items separated by ";" ("\;" stays inside an item, its backslash kept for Unescape).
std::vector<std::string> Items(const std::string& cell) {
  std::vector<std::string> items;
  std::string current;
  for (size_t i = 0; i < cell.size(); ++i) {
    // A backslash and the character after it are copied as a pair, so the second one is never
    // looked at as a separator. "a\;b;c" gives "a\;b" and "c", while in "a\\;b" the pair is the
    // two backslashes and the ";" does split.
    if (cell[i] == '\\' && i + 1 < cell.size()) {
      current += cell[i];
      current += cell[++i];
    } else if (cell[i] == ';') {
      // Blank items are dropped, so "a;;b" gives two items and a closing ";" adds none.
      if (!Trim(current).empty()) items.push_back(Trim(current));
      current.clear();
    } else {
      current += cell[i];
    }
  }
  if (!Trim(current).empty()) items.push_back(Trim(current));
  return items;
}

// A program (type 71) holding source only, as the program editor leaves it, then converted.
int WriteProgram(const char* name, const std::string& source) {
  // The text is 0x00, the source, 0x00 and 0xFF, and p counts these bytes without the padding. A
  // source of 4 bytes makes 6, p becomes 7, the 0xFF fills the seventh, one 0x11 pads to 8, and
  // with the 12 header bytes the variable has 20.
  std::string text = std::string(1, '\0') + source + '\0';
  const uint32_t p = static_cast<uint32_t>(text.size()) + 1;
  text += '\xFF';
  while (text.size() % 4) text += '\x11';
  std::vector<uint8_t> data(12 + text.size());
  const uint32_t zero = 0, field = 1;
  // Patch reads this word back to find where the source ends.
  std::memcpy(&data[0], &p, 4);
  std::memcpy(&data[4], &zero, 4);
  std::memcpy(&data[8], &field, 4);
  std::memcpy(&data[12], text.data(), text.size());
  McsDeleteVariable("main", name);
  // A failed store answers -1, which RunRow shows as "convert -1".
  if (McsWriteVariable("main", name, 71, static_cast<uint32_t>(data.size()), data.data()) != kMcsOk) return -1;
  int unchanged = 0;
  return PrgTokenizeVariable("main", name, &unchanged);
}

// Source text of a cell: the table's escapes, then the editor's form.
std::string Source(const std::string& cell) { return examples::EditorText(examples::Unescape(cell)); }

// The printed value a variables item names.
std::string Value(const std::string& key) {
  if (key.rfind("flag ", 0) == 0) return std::to_string(StupGetFlag(std::atoi(key.c_str() + 5)));
  if (key.rfind("fin ", 0) == 0) {
    const CasFinServices& fin = CasGetFinServices();
    // The service may not be installed. The words returned instead cannot equal a number, so the
    // row fails with a reason rather than calling a null pointer.
    if (!fin.FinGetFormatSetting) return "(no financial services)";
    return std::to_string(fin.FinGetFormatSetting(std::atoi(key.c_str() + 4)));
  }
  if (key == "decimal") return std::to_string(CasGetDecimalFlag());
  if (key == "statcalc") {
    // "STATCALC" of "system": the kind and the second value in hexadecimal.
    uint8_t* data = nullptr;
    uint32_t size = 0;
    if (McsFindVariable("system", "STATCALC", nullptr, nullptr, &data, &size) != kMcsOk) return "<none>";
    if (size != 8) return "<size " + std::to_string(size) + ">";
    uint32_t words[2];
    // Copied out rather than read through a cast pointer, which would need the stored bytes to be
    // aligned for 32-bit words.
    std::memcpy(words, data, sizeof words);
    char text[32];
    std::snprintf(text, sizeof text, "%u, 0x%X", words[0], words[1]);
    return text;
  }
  std::string folder = "main", name = key;
  // The first backslash ends the folder and the name is unescaped only after the split, so a name
  // written with escapes needs its folder in front.
  if (const size_t slash = key.find('\\'); slash != std::string::npos) {
    folder = key.substr(0, slash);
    name = key.substr(slash + 1);
  }
  name = examples::Unescape(name);
  if (McsFindVariable(folder.c_str(), name.c_str()) != kMcsOk) return "<none>";
  const char* text = CasApiVarToText(folder.c_str(), name.c_str());
  return text ? text : "<no text>";
}

// Joins the stores into one program, a line each: "var L1 = {1,2,3}" becomes {1,2,3}, the store
// arrow and L1. The first "=" splits an item, so the value may hold more of them. Answers 0 when
// the run completed (106) or ended with a value (0), else the code.
int RunFixtures(const std::vector<std::string>& stores, std::string* why) {
  if (stores.empty()) return 0;
  std::string source;
  for (const std::string& s : stores) {
    const size_t eq = s.find('=');
    source += (source.empty() ? "" : "\r") + Source(Trim(s.substr(eq + 1))) + "\xEE\x0F" +
              examples::Unescape(Trim(s.substr(4, eq - 4)));
  }
  // The message has to be written before a nonzero code goes back, because RunRow then returns
  // only the text and an empty one would count as success.
  if (int c = WriteProgram("fixture", source)) return *why += "fixture conversion " + std::to_string(c) + "\n", c;
  std::vector<uint8_t> result(kPrgResultBufferSize);
  int line = 0;
  const int code = PrgRunProgram("main", "fixture", result.data(), &line);
  McsDeleteVariable("main", "fixture");
  if (code != 106 && code != 0) *why += "fixture run " + std::to_string(code) + "\n";
  return code == 106 ? 0 : code;
}

// Run forms that come from elsewhere than the converter (files, the link):
// "patch a = b" replaces the first a in the converted program by b (as many bytes).
bool Patch(const std::vector<std::string>& patches, std::string* why) {
  for (const std::string& item : patches) {
    // The separator is the "=" with a blank on both sides, so the bytes themselves may contain a
    // bare "=".
    const size_t eq = item.find(" = ");
    const std::string from = examples::Unescape(Trim(item.substr(6, eq - 6)));
    const std::string to = examples::Unescape(Trim(item.substr(eq + 3)));
    uint8_t* data = nullptr;
    uint32_t size = 0;
    // The new bytes are written straight into the stored variable, so both texts must have the
    // same length or the rest of the program would shift.
    if (from.size() != to.size() || McsFindVariable("main", "prog", nullptr, nullptr, &data, &size) != kMcsOk)
      return *why += "patch not applicable: " + item + "\n", false;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // A variable shorter than its header gives 0; the search then starts past its end and reports
    // that nothing was found.
    const uint32_t source = size >= 12 ? static_cast<uint32_t>(data[0] | data[1] << 8 | data[2] << 16 | data[3] << 24) : 0;
    // With a source word of 7 the search starts at byte 19, so the same bytes in the source text
    // are not the ones replaced.
    const size_t at = bytes.find(from, 12 + static_cast<size_t>(source));  // in the run form, after the source
    if (at == std::string::npos) return *why += "patch finds nothing: " + item + "\n", false;
    std::memcpy(data + at, to.data(), to.size());
  }
  return true;
}

}}  // namespace

void SetOutputReader(OutputReader reader) { gOutputReader = reader; }
void SetAfterSetup(void (*fn)()) { gAfterSetup = fn; }

std::vector<Row> ReadTable(const std::string& path, std::string* error) {
  std::vector<Row> rows;
  const std::vector<std::string> columns(std::begin(kColumns), std::end(kColumns));
  for (examples::TableLine& line : examples::ReadTableLines(path, columns, 3, error)) {
    Row row;
    // Without a "/" find_last_of gives npos, and npos + 1 is 0, so the whole path is kept.
    row.file = path.substr(path.find_last_of('/') + 1);
    row.line = line.line;
    // Cells are assigned by position, so this order must stay that of kColumns. Columns a line
    // leaves out stay empty strings.
    std::string* fields[] = {&row.fixtures, &row.program, &row.code, &row.variables, &row.output};
    for (size_t k = 0; k < line.cells.size(); ++k) *fields[k] = std::move(line.cells[k]);
    rows.push_back(row);
  }
  return rows;
}

std::vector<std::string> AplworkNames() {
  std::vector<std::string> names;
  // A name takes 9 bytes in the list, the stride used below to step from one to the next.
  std::vector<char> buffer(kMcsListLimit * 9);
  // The store lists by type, so all 256 values are asked for. The counter is an int because a
  // uint8_t would wrap to 0 and never end the loop.
  for (int type = 0; type < 256; ++type) {
    std::fill(buffer.begin(), buffer.end(), 0);
    const int n = McsListVariablesOfType("@APLWORK", static_cast<uint8_t>(type), buffer.data());
    for (int k = 0; k < n; ++k) names.emplace_back(&buffer[static_cast<size_t>(k) * 9]);
  }
  // Leftovers does a binary search in such a list and needs it sorted.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> Leftovers(const std::vector<std::string>& before) {
  std::vector<std::string> left;
  for (const std::string& name : AplworkNames())
    if (name.rfind("prg_k", 0) == 0 || name == "stmp" || !std::binary_search(before.begin(), before.end(), name))
      left.push_back(name);
  return left;
}

std::string RunRow(const Row& row) {
  std::string why;
  // The engine runner's set-up items (flags, modes) and this table's stores.
  examples::Row setup;
  std::vector<std::string> stores, patches;
  // Items keeps the backslashes, so the set-up items can be joined with ";" again and an escaped
  // "\;" inside one is still told from a separator.
  for (const std::string& item : Items(row.fixtures)) {
    if (item.rfind("var ", 0) == 0 && item.find('=') != std::string::npos)
      stores.push_back(item);
    else if (item.rfind("patch ", 0) == 0 && item.find(" = ") != std::string::npos)
      patches.push_back(item);
    else
      setup.setup += (setup.setup.empty() ? "" : ";") + item;
  }
  std::string setupError;
  if (!examples::PrepareRow(setup, &setupError)) return "set-up: " + setupError;
  PrgResetRunState();
  PrgSetMainEntryFlag(false);
  SysSetBreakRequest(0);
  if (gAfterSetup) gAfterSetup();
  if (RunFixtures(stores, &why)) return why;

  // Taken after the fixtures ran, so an ordinary name they left in the folder is not blamed on the
  // row's program.
  const std::vector<std::string> before = AplworkNames();
  std::string code;
  // A refused conversion becomes the row's code and the comparisons below still run, so a row can
  // expect "convert n".
  if (const int converted = WriteProgram("prog", Source(row.program)); converted != 0) {
    code = "convert " + std::to_string(converted);
  } else if (!Patch(patches, &why)) {
    return why;
  } else {
    gStatements = 0;
    const PrgStatementHook previous = PrgSetStatementHook(CountStatement);
    std::vector<uint8_t> result(kPrgResultBufferSize);
    int line = 0;
    code = std::to_string(PrgRunProgram("main", "prog", result.data(), &line));
    PrgSetStatementHook(previous);
    // The budget may have raised the request; left standing, it would reach whatever runs next.
    SysSetBreakRequest(0);
  }
  if (code != Trim(row.code)) why += "code " + code + ", expected " + Trim(row.code) + "\n";

  for (const std::string& item : Items(row.variables)) {
    const size_t eq = item.find('=');
    if (eq == std::string::npos) {
      why += "variables item without =: " + item + "\n";
      continue;
    }
    const std::string key = Trim(item.substr(0, eq));
    const std::string expected = examples::Unescape(Trim(item.substr(eq + 1)));
    const std::string got = Value(key);
    if (got != expected)
      why += key + " = " + examples::ToUtf8(got) + " (" + examples::Hex(got) + "), expected " +
             examples::ToUtf8(expected) + "\n";
  }

  const std::vector<std::string> expectedLines = [&] {
    std::vector<std::string> lines;
    for (const std::string& item : Items(row.output)) lines.push_back(examples::Unescape(item));
    return lines;
  }();
  if (gOutputReader) {
    const std::vector<std::string> lines = gOutputReader();
    if (lines != expectedLines) {
      why += "output:";
      for (const std::string& l : lines) why += " [" + examples::ToUtf8(l) + "]";
      why += "\n";
    }
  } else if (!expectedLines.empty()) {
    why += "output lines expected but no output window reader is installed\n";
  }

  // Both checks come before "prog" is deleted, so the memory check sees the store as the run left
  // it.
  for (const std::string& name : Leftovers(before)) why += "left in @APLWORK: " + name + "\n";
  if (const McsError check = McsCheckMemory(); check != kMcsOk)
    why += "main memory check " + std::to_string(check) + "\n";
  McsDeleteVariable("main", "prog");
  return why;
}

}  // namespace command_examples
