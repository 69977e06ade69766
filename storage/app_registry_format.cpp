// Padded line builders, bounded line reader, field splitter and item spec walker of the data lists.
#include "storage/app_registry_format.h"

namespace {

// Turns tags and entries into zero-padded lines and reads them back without leaving the given
// bytes. Reading goes in stages: AppLinkReader cuts the data into lines and finds the tagged
// block, AppLinkParseFields splits a line into application, label and spec, and AppLinkWalkSpec
// reports each item of the spec to a visitor. Builders and reader share one convention that must
// change on both sides together: a zero ends a line, extra zeros read as empty lines, and 0xFF at
// the start of a line ends the list.
constexpr uint8_t kTab = 9;
constexpr uint8_t kCarriageReturn = 13;

// 0xFF is left out, so in a spec it counts as a one-byte character.
bool IsLeadByte(uint8_t byte) { return byte >= 0x80 && byte <= 0xFE; }

void AppendText(std::vector<uint8_t>& out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
}

// Reads one character at *i: its 16-bit code, false when the text ends in the
// middle of it (or is at its end).
bool ReadCharacter(std::string_view text, size_t* i, uint16_t* code) {
  if (*i >= text.size()) {
    return false;
  }
  const uint8_t first = static_cast<uint8_t>(text[*i]);
  if (!IsLeadByte(first)) {
    *code = first;
    *i += 1;
    return true;
  }
  // Both bytes are taken as a pair whatever the second one is: E4 2C gives 0xE42C, not a character
  // followed by a separating comma. On failure *i and *code stay as they were.
  if (*i + 1 >= text.size()) {
    return false;
  }
  *code = static_cast<uint16_t>(first << 8 | static_cast<uint8_t>(text[*i + 1]));
  *i += 2;
  return true;
}

}  // namespace

std::vector<uint8_t> AppLinkTagBytes(std::string_view name, bool closing) {
  std::vector<uint8_t> out;
  // The 3 stands for "</" and ">", the 2 for "<" and ">".
  const size_t length = name.size() + (closing ? 3 : 2);
  if (length > kAppLinkMaxTagText) {
    return out;
  }
  out.push_back('<');
  if (closing) {
    out.push_back('/');
  }
  AppendText(out, name);
  out.push_back('>');
  // At least one zero must follow, as it ends the line. "<LINK>" has 6 bytes and grows to 8; a
  // text of 8 bytes grows to 12.
  out.resize(length + (4 - length % 4), 0);
  return out;
}

// The bytes of the pieces are not checked: a TAB inside a label would shift the fields, and a zero
// or carriage return would cut the line short.
std::vector<uint8_t> AppLinkEntryBytes(std::string_view application, std::string_view label,
                                       std::string_view spec) {
  std::vector<uint8_t> out;
  if (application.size() > 255 || label.size() > 255 || spec.size() > kAppLinkMaxSpec) {
    return out;
  }
  const size_t length = application.size() + label.size() + spec.size() + 2;
  if (length > kAppLinkMaxEntryText) {
    return out;
  }
  AppendText(out, application);
  out.push_back(kTab);
  AppendText(out, label);
  out.push_back(kTab);
  AppendText(out, spec);
  // The terminator, then at least one more zero so that a reader always sees
  // the line end before the next one begins.
  const size_t terminated = length + 1;
  // A text of 29 bytes gives 30 with its terminator and is filled up to 32; one of 31 gives 32 and
  // goes on to 36.
  out.resize(terminated + (4 - terminated % 4), 0);
  return out;
}

bool AppLinkReader::ReadLine(size_t* position, std::string* line) const {
  size_t p = *position;
  // 0xFF counts as the end only here, at the start of a line; further in, it is ordinary text. On
  // false neither *position nor *line changes.
  if (data_ == nullptr || p >= size_ || data_[p] == 0xFF) {
    return false;
  }
  line->clear();
  while (p < size_ && data_[p] != 0 && data_[p] != kCarriageReturn) {
    line->push_back(static_cast<char>(data_[p]));
    ++p;
  }
  *position = p < size_ ? p + 1 : p;
  return true;
}

int AppLinkReader::FindTag(std::string_view name, size_t* first) const {
  // Skips the 4-byte header that AppLinkList::Create writes.
  size_t position = 4;
  std::string line;
  while (ReadLine(&position, &line)) {
    // The test for '<' is needed because AppLinkTagName returns an empty text for an untagged
    // line, which would match an empty name.
    if (line.find('<') != std::string::npos && AppLinkTagName(line) == name) {
      const size_t start = position;
      int count = 0;
      while (ReadLine(&position, &line)) {
        ++count;
        const std::string tag = AppLinkTagName(line);
        // The size test comes first, so tag[0] exists when it is read. Other tags inside the block
        // count as ordinary lines.
        if (tag.size() == name.size() + 1 && tag[0] == '/' && tag.compare(1, name.size(), name) == 0) {
          *first = start;
          return count;
        }
      }
      return 0;  // no closing tag: a damaged list has no lines
    }
  }
  return 0;
}

// Reads again from first on each call and does not stop at the closing tag, so callers keep k
// below the count from FindTag. k must not be negative: nothing would be read, yet the result
// would be true.
bool AppLinkReader::ReadLineAfter(size_t first, int k, std::string* line) const {
  size_t position = first;
  for (int i = 0; i <= k; ++i) {
    if (!ReadLine(&position, line)) {
      return false;
    }
  }
  return true;
}

std::string AppLinkTagName(std::string_view line) {
  const size_t open = line.find('<');
  if (open == std::string_view::npos) {
    return {};
  }
  // The slash of a closing tag stays in the name: "</LINK>" gives "/LINK", which FindTag relies
  // on.
  const size_t close = line.find('>', open + 1);
  if (close == std::string_view::npos) {
    return {};
  }
  return std::string(line.substr(open + 1, close - open - 1));
}

AppLinkFields AppLinkParseFields(std::string_view line) {
  // Cut before the split, so "//" ends the line wherever it stands, even inside a quoted item.
  const size_t comment = line.find("//");
  if (comment != std::string_view::npos) {
    line = line.substr(0, comment);
  }
  AppLinkFields fields;
  std::string* slots[3] = {&fields.application, &fields.label, &fields.spec};
  size_t start = 0;
  for (std::string* slot : slots) {
    // True once the field before ran to the end of the line. For "Calc", TAB, "Random Value" (17
    // bytes) start becomes 18, and the spec stays empty.
    if (start > line.size()) {
      break;
    }
    size_t end = line.find(static_cast<char>(kTab), start);
    if (end == std::string_view::npos) {
      end = line.size();
    }
    size_t from = start;
    // Only leading blanks go; a trailing one stays and makes later comparisons fail.
    while (from < end && line[from] == ' ') {
      ++from;
    }
    slot->assign(line.substr(from, end - from));
    start = end + 1;
  }
  return fields;
}

bool AppLinkSameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    // Only ASCII letters are folded; other bytes must be identical, whatever the locale.
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) {
      return false;
    }
  }
  return true;
}

int AppLinkApplicationNumber(std::string_view application) {
  // The order must follow AppLinkApplication, as the number is the index plus one: "Runcas" at
  // index 2 gives 3.
  static constexpr std::string_view kNames[] = {"Graph", "Stat", "Runcas", "Solve", "Calc", "Setup"};
  for (int i = 0; i < 6; ++i) {
    if (AppLinkSameNoCase(application, kNames[i])) {
      return i + 1;
    }
  }
  return kAppLinkNone;
}

bool AppLinkWalkSpec(std::string_view spec, AppLinkSpecVisitor& visitor) {
  size_t i = 0;
  while (i < spec.size()) {
    const char first = spec[i];
    if (first == '"') {
      const size_t close = spec.find('"', i + 1);
      if (close == std::string_view::npos) {
        return false;
      }
      const std::string_view inner = spec.substr(i + 1, close - i - 1);
      const size_t slash = inner.find('\\');
      // The first backslash splits the name, and its index is the folder's length. In
      // system\StupList it is 6, leaving 15 - 6 - 1 = 8 bytes for the name, just within the limit.
      if (slash == std::string_view::npos || slash > 8 || inner.size() - slash - 1 > 8) {
        return false;
      }
      visitor.QuotedName(inner.substr(0, slash), inner.substr(slash + 1));
      i = close + 1;
    } else if (first == '(') {
      // Parentheses do not nest: the first ")" closes the item, and the visitor gets the text
      // without them.
      const size_t close = spec.find(')', i + 1);
      if (close == std::string_view::npos || close - i - 1 > 255) {
        return false;
      }
      visitor.SpecialItem(spec.substr(i + 1, close - i - 1));
      i = close + 1;
    } else {
      uint16_t from = 0;
      if (!ReadCharacter(spec, &i, &from)) {
        return false;
      }
      // Reported before a "~" is looked at, so a range with a broken end still yields its first
      // code.
      visitor.SystemVariable(from);
      if (i < spec.size() && spec[i] == '~') {
        ++i;
        uint16_t to = 0;
        if (!ReadCharacter(spec, &i, &to)) {
          return false;  // a range without its end stops after its first code
        }
        // 0xE426~0xE42B reports 0xE426 above and 0xE427 to 0xE42B here. Equal or descending ends
        // add nothing, and from + 1 cannot overflow because from is below to.
        if (from < to) visitor.SystemRange(static_cast<uint16_t>(from + 1), to);
      }
    }
    if (i == spec.size()) {
      return true;
    }
    // The item before a wrong separator has already been visited; a false result does not undo it.
    if (spec[i] != ',') {
      return false;
    }
    ++i;
    if (i == spec.size()) {
      return false;  // a separator with no item after it
    }
  }
  // Reached only for an empty spec, which counts as complete without any visit.
  return true;
}

std::string AppLinkSystemName(uint16_t code) {
  if (code >= 0x100) {
    // The inverse of ReadCharacter: 0xE426 becomes E4 26. The braces make a string of two
    // characters; parentheses would take the first value as a repeat count.
    return std::string{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
  }
  return std::string(1, static_cast<char>(code));
}
