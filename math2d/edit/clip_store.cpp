/*
 * Saves a clip item as a record of version, kind and payload, builds an item from such a record,
 * and borrows the clipboard to fetch a control's selection. Saving runs SaveClipItem twice, before
 * and after StartWritingPass, so the item must not change in between. Loading gives a new item
 * that the caller owns. A capture parks the clipboard's item in a ClipCaptureRecord, whose
 * destructor gives it back.
 */
#include "math2d/edit/clip_store.h"

#include "math2d/edit/clip_item.h"
#include "storage/mcs_variable.h"
#include "ui/object_manager.h"
#include "ui/ui_message.h"
#include "ui/var_stream.h"

namespace {

constexpr char kFolder[] = "@APLWORK";
constexpr char kName[] = "ClipData";
constexpr uint8_t kType = 78;
constexpr int16_t kVersion = 1;

void WriteKind(DataStream& stream, int kind) { stream.WriteInt16(static_cast<int16_t>(kind)); }

// Kind and tree record, or no content for an unset tree.
void WriteTree(DataStream& stream, int kind, const NodeRef& tree) {
  if (!tree.IsSet()) {
    WriteKind(stream, kClipStoredNone);
    return;
  }
  WriteKind(stream, kind);
  tree.Get()->SaveNode(&stream);
}

}  // namespace

void SaveClipItem(const ClipItem* item, DataStream& stream) {
  stream.WriteInt16(kVersion);
  if (!item) {
    WriteKind(stream, kClipStoredNone);
    return;
  }
  // The order of these tests matters. A math item offers text as well, and one with a line break
  // also offers kClipMath, so the richest format is asked first; testing text first would store
  // the tree as a mere string.
  if (item->HasFormat(kClipMultiLineMath)) {
    NodeRef tree;
    item->GetData(&tree, kClipMultiLineMath);
    WriteTree(stream, kClipStoredLines, tree);
    return;
  }
  if (item->HasFormat(kClipMath)) {
    NodeRef tree;
    item->GetMath(&tree);
    WriteTree(stream, kClipStoredMath, tree);
    return;
  }
  if (item->HasFormat(kClipText)) {
    MbString text;
    item->GetText(&text);
    WriteKind(stream, kClipStoredText);
    text.Save(stream);
    return;
  }
  // A picture is written by its owner's hook; the kind goes first, so the
  // hook must know the item before anything is written.
  const ClipPictureHooks& pictures = ClipPictures();
  if (item->HasFormat(kClipBitmap) && pictures.savePicture) {
    WriteKind(stream, kClipStoredPicture);
    // The kind is already on the stream by now, so a refusal by the hook can only be reported as a
    // stream error.
    if (!pictures.savePicture(item, stream)) stream.SetError(415);
    return;
  }
  WriteKind(stream, kClipStoredNone);
}

ClipItem* LoadClipItem(DataStream& stream) {
  const int16_t version = stream.ReadInt16();
  const uint16_t kind = static_cast<uint16_t>(stream.ReadInt16());
  if (version != kVersion || stream.Failed()) return nullptr;
  switch (kind) {
    case kClipStoredText: {
      MbString text;
      text.Load(stream);
      return stream.Failed() ? nullptr : new ClipTextItem(text);
    }
    case kClipStoredMath:
    case kClipStoredLines: {
      const NodeRef tree(MathNode::LoadNodeChecked(&stream));
      if (stream.Failed() || !tree.Raw()) return nullptr;
      return new ClipMathItem(tree);
    }
    case kClipStoredPicture: {
      const ClipPictureHooks& pictures = ClipPictures();
      // Without a hook the payload stays unread and the stream gets no error; the caller sees an
      // item without content.
      if (!pictures.loadPicture) return new ClipItem;
      ClipItem* item = pictures.loadPicture(stream);
      if (stream.Failed()) {
        // The hook may have made an item before the stream failed; it is deleted so that a damaged
        // record gives null.
        delete item;
        return nullptr;
      }
      return item;
    }
    case kClipStoredNone: return new ClipItem;
    default:
      stream.SetError(kClipUnknownDataType);
      return new ClipItem;
  }
}

bool SaveClipboard(const ClipItem* item) {
  if (!item) {
    McsDeleteVariable(kFolder, kName);
    return false;
  }
  McsVarWriter out(kName, kFolder, kType);
  SaveClipItem(item, out);
  out.StartWritingPass();
  if (!out.IsWritingPass() || out.Failed()) return false;
  SaveClipItem(item, out);
  return out.Ok();
}

ClipItem* LoadClipboard() {
  McsVarReader in(kName, kFolder, kType);
  if (!in.Exists()) return nullptr;
  return LoadClipItem(in);
}

ClipCaptureRecord::~ClipCaptureRecord() {
  if (!holding) return;
  ObjectManager* manager = UiGetObjectManager();
  if (manager) {
    manager->RestoreClipboardItem(&previous);
  }
  // Whatever the capture left on the clipboard, or the kept item when there
  // was no manager to give it back to.
  delete previous;
}

void CaptureSelectionThroughClipboard(ClipCaptureRecord& record, UiObject* control) {
  ObjectManager* manager = UiGetObjectManager();
  // A record still holding an item from an earlier capture gives it back first. Otherwise the swap
  // below would keep the earlier capture's text in place of the item that belongs on the
  // clipboard.
  if (record.holding) {
    if (manager) manager->RestoreClipboardItem(&record.previous);
    delete record.previous;
  }
  record.previous = nullptr;
  record.holding = false;
  if (!manager) return;
  manager->SwapClipboardText("", &record.previous);
  // Set right after the swap, so that the early return below still leaves the destructor an item
  // to put back.
  record.holding = true;
  MessageQueue* queue = UiGetMessageQueue();
  if (!control || !queue) return;
  UiMessage m;
  m.type = kUiMsgCopy;
  m.data = kUiMsgCopy;
  m.target = control;
  queue->Push(m);
  queue->ProcessPending();
}
