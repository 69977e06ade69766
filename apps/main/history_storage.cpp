// Main's history in main memory: the stored record of the lines, its store and load, and
// the size check that refuses an evaluation before the history outgrows its limit.
#include <algorithm>

#include "apps/main/history_window.h"
#include "cas/core/cas_error.h"
#include "math2d/edit/math_edit_control.h"
#include "math2d/edit/math_entry_box.h"
#include "math2d/edit/math_entry_forms.h"
#include "math2d/nodes/text_node.h"
#include "storage/mcs_image.h"
#include "storage/mcs_variable.h"
#include "storage/sys_services.h"
#include "ui/data_stream.h"
#include "ui/mb_string.h"
#include "ui/var_stream.h"

namespace {

constexpr int kCodeMemory = 4;
// Bytes counted for a variable beside its contents.
constexpr int32_t kDirectoryEntry = 20;

// Variables take whole 4-byte words.
constexpr int32_t WordRounded(int32_t size) { return (size + 3) & ~3; }

}  // namespace

// Writes the version, then for a history line its type, kind, result flag, marker and expression,
// and a 0 byte as the end. LoadLines reads in this order, so the two must change together. A trial
// takes the expression as the field holds it instead of its stored form.
bool HistoryWindow::SaveLines(DataStream& stream, bool trial) {
  stream.WriteByte(kStoreVersion);
  for (MathEntryBox* line : lines_) {
    if (!stream.Ok()) break;
    stream.WriteByte(line->type);
    // A box of another type leaves just its type byte, which LoadLines steps over.
    if (line->type != kLineType) continue;
    MathEditControl* field = FieldOf(line);
    stream.WriteInt16(static_cast<int16_t>(LineKind(line)));
    stream.WriteByte(LineKind(line) == kResultLine ? 1 : 0);
    stream.WriteByte(line->evalMode);
    NodeRef node = trial || !field ? (field ? field->GetExpression() : NodeRef()) : StoredFormOf(field);
    // The reader expects a node after the marker, so a line without an expression writes an empty
    // text.
    if (!node.Raw()) node = NodeRef(new TextNode(MbString("")));
    node->SaveNode(&stream);
  }
  stream.WriteByte(0);
  return stream.Ok();
}

// The same lines go through the writer twice: the first pass measures, the second writes.
int HistoryWindow::SaveHistory(bool trial) {
  McsVarWriter out(name_.c_str(), folder_.c_str(), kVariableType);
  StreamResetByteOrder();
  SaveLines(out, trial);
  out.StartWritingPass();
  if (out.Failed() || !out.IsWritingPass()) return 0;
  if (!SaveLines(out, trial)) return 0;
  out.Close();
  if (out.Failed()) return 0;
  // After a trial the history still counts as unsaved, so StoreIfUnsaved will store it.
  HistorySetSaved(trial ? 0 : 1);
  return 1;
}

// Returns 0 on failure, but lines read before the failure stay in the window; the constructor
// therefore looks at lineCount_ too.
int HistoryWindow::LoadHistory() {
  McsVarReader in(name_.c_str(), folder_.c_str(), kVariableType);
  StreamResetByteOrder();
  if (!in.Exists() || in.Failed()) return 0;
  return LoadLines(in) ? 1 : 0;
}

bool HistoryWindow::LoadLines(DataStream& stream) {
  const auto version = static_cast<int8_t>(stream.ReadByte());
  // A record of a newer version is refused before a line is added.
  if (version > static_cast<int8_t>(kStoreVersion)) return false;
  uint8_t kind = stream.ReadByte();
  while (kind != 0 && stream.Ok()) {
    if (kind == kLineType) {
      const int16_t lineKind = stream.ReadInt16();
      // The result flag is read to keep the position and dropped, as the kind already tells it.
      stream.ReadByte();
      const uint8_t marker = stream.ReadByte();
      NodeRef node(MathNode::LoadNodeChecked(&stream));
      const int shownKind = lineKind == kResultLine ? kResultLine : kExpressionLine;
      if (stream.Ok() && node.Raw()) {
        AddLine(ReparsePiecewise(node), shownKind, marker);
      } else {
        // An unreadable expression still gets a line, holding the memory error's text, so that
        // entries and results keep their pairing.
        char buffer[kCasErrorTextSize] = {};
        CasErrorText(buffer, sizeof buffer, kCodeMemory);
        buffer[sizeof buffer - 1] = '\0';
        AddLine(NodeRef(new TextNode(MbString(buffer))), shownKind, 0);
      }
    }
    kind = stream.ReadByte();
  }
  return stream.Ok();
}

// Estimates the added bytes: the result's text length plus 14 per node, a third of that for kind
// 19. With length 25 and 30 nodes of another kind this is 25 + 420 = 445; replacing a result of 10
// such nodes takes off 140 and leaves 305.
int32_t HistoryWindow::HistoryGrowth(int resultLength, const NodeRef& result, MathEntryBox* replaced) {
  auto weighted = [](const NodeRef& node) -> int32_t {
    if (!node.Raw()) return 0;
    NodeCounts counts;
    node->CountNodes(&counts);
    return counts.nodeCount * 14 / (node->Kind() == 19 ? 3 : 1);
  };
  int32_t growth = resultLength;
  if (result.Raw() && !result->ToLinearText(nullptr).IsEmpty()) growth += weighted(result);
  if (replaced && LineKind(replaced) == kResultLine) {
    if (MathEditControl* field = FieldOf(replaced)) growth -= weighted(field->GetExpression());
    // A smaller replacement counts as no growth, not as a gain.
    growth = std::max<int32_t>(growth, 0);
  }
  return growth;
}

bool HistoryWindow::HistorySpaceAllows(int32_t storedSize, int32_t growth, int64_t freeBytes) {
  // Adds 8 bytes, rounds up to a multiple of 4 and adds the directory entry: 100 stored and 5 of
  // growth give 113, then 116, then 136.
  const int32_t size = ((storedSize + growth + 11) & ~3) + kDirectoryEntry;
  return size <= kHistoryLimit && freeBytes >= growth;
}

// The entry's own length is not used: the entry is already one of the lines, so the trial measures
// it.
int HistoryWindow::CheckHistorySpace(int, int resultLength, MathEntryBox* after, const NodeRef& result) {
  // Measured by a writer that never leaves its measuring pass: the stored history stays
  // as the last real store left it.
  McsVarWriter probe(name_.c_str(), folder_.c_str(), kVariableType);
  StreamResetByteOrder();
  SaveLines(probe, true);
  if (probe.Failed()) {
    SysShowError(kCodeMemory, 0);
    return 0;
  }
  const int32_t stored = WordRounded(probe.Codec().FinishMeasuring());
  // The free memory as it would be with the measured history in place of the stored one.
  uint32_t total = 0, used = 0, freeBytes = 0;
  McsGetMemoryUsage(&total, &used, &freeBytes);
  // Signed 64-bit, so that a shortage goes below zero instead of wrapping. With 10000 free, 500
  // measured and an old copy of 400, this gives 9480 and then 9900.
  int64_t available = static_cast<int64_t>(freeBytes) - stored - kDirectoryEntry;
  uint32_t oldSize = 0;
  if (McsFindVariable(folder_.c_str(), name_.c_str(), nullptr, nullptr, nullptr, &oldSize) == 0)
    available += static_cast<int64_t>(oldSize) + kDirectoryEntry;
  const int32_t growth = HistoryGrowth(resultLength, result, after);
  if (HistorySpaceAllows(stored, growth, available)) return 1;
  SysShowError(kCodeMemory, 0);
  return 0;
}
