/*
 * Turns a clip item into a record of version, kind and text and back again, and keeps that record
 * in one stored variable. Only text survives a save: an item that offers none is written as no
 * content. Saving sends the same record through the writer twice, with StartWritingPass between
 * the two runs, so the item must give the same text both times.
 */
#include "math2d/clip_store.h"

#include "math2d/clip_item.h"
#include "storage/mcs_variable.h"
#include "ui/var_stream.h"

namespace {

constexpr char kFolder[] = "@APLWORK";
constexpr char kName[] = "ClipData";
constexpr uint8_t kType = 78;
constexpr int16_t kVersion = 1;
constexpr uint16_t kKindText = 0;
constexpr uint16_t kKindNone = 0xFFFF;
constexpr int32_t kUnknownDataType = 1509;

// An item without content: what a record of no content, or of a kind this
// system cannot rebuild, gives back.
class EmptyClipItem : public ClipItem {
 public:
  bool HasKind(int) const override { return false; }
  void CopyText(MbString* out) const override { *out = MbString(""); }
};

}  // namespace

void SaveClipItem(const ClipItem* item, DataStream& stream) {
  stream.WriteInt16(kVersion);
  if (!item || !item->HasKind(kClipKindText)) {
    stream.WriteInt16(static_cast<int16_t>(kKindNone));
    return;
  }
  MbString text;
  item->CopyText(&text);
  stream.WriteInt16(kKindText);
  text.Save(stream);
}

ClipItem* LoadClipItem(DataStream& stream) {
  const int16_t version = stream.ReadInt16();
  // The kind 0xFFFF is written as the 16-bit value -1; the cast back to unsigned makes it equal
  // kKindNone again.
  const uint16_t kind = static_cast<uint16_t>(stream.ReadInt16());
  if (version != kVersion || stream.Failed()) return nullptr;
  if (kind == kKindText) {
    MbString text;
    text.Load(stream);
    return stream.Failed() ? nullptr : new ClipTextItem(text.Text());
  }
  if (kind != kKindNone) stream.SetError(kUnknownDataType);
  return new EmptyClipItem;
}

bool SaveClipboard(const ClipItem* item) {
  if (!item) {
    McsDeleteVariable(kFolder, kName);
    return false;
  }
  McsVarWriter out(kName, kFolder, kType);
  SaveClipItem(item, out);
  out.StartWritingPass();
  SaveClipItem(item, out);
  return out.Ok();
}

ClipItem* LoadClipboard() {
  McsVarReader in(kName, kFolder, kType);
  if (!in.Exists()) return nullptr;
  return LoadClipItem(in);
}
