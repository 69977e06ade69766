// Fuzz target of the stored clipboard: bytes as the variable "ClipData" of
// "@APLWORK" in a fresh image, read back as the clipboard's item; the item's
// text and tree are taken, the item is saved again, and the image must still
// pass its check. The item is then pasted into a single-line and a
// multi-line math edit control, which must stay whole.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "math2d/edit/clip_item.h"
#include "math2d/edit/clip_store.h"
#include "math2d/edit/math_edit_control.h"
#include "storage/mcs_check.h"
#include "storage/mcs_image.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "ui/data_stream.h"
#include "ui/object_manager.h"
#include "ui/ui_system.h"

namespace {

// The cursor and a shown selection name nodes of the tree, the tree stays
// within the limits and its command text can be written.
void CheckControl(MathEditControl* c) {
  if (!c->root.IsSet()) __builtin_trap();
  if (c->cursorShown && !c->root->IsInTree(c->cursor.node.Get())) __builtin_trap();
  if (c->cursor.index < 0 || c->cursor.index > c->cursor.node->itemCount) __builtin_trap();
  NodeCounts counts;
  c->root->CountNodes(&counts);
  if (counts.nodeCount > c->maxNodes || counts.itemTotal > c->maxItems) __builtin_trap();
  MbString text;
  c->GetText(&text, true);
}

// Pastes the item into both kinds of control in a fresh window system.
void PasteIntoControls(ClipItem* item) {
  if (!UiSystemStart(nullptr)) return;
  auto* host = new UiObject(UiRect::Of(0, 0, 159, 159), 0, 0);
  host->type = 150;
  host->status |= kUiTopLevel;
  UiGetObjectManager()->Add(host, true);
  auto* single = new MathEditControl(UiRect::Of(4, 10, 150, 40), true, 5, false, 0, 15360, 15360);
  auto* multi = new MathEditControl(UiRect::Of(4, 60, 150, 150), false, 6, false, 1, 15360, 15360);
  host->Add(single, true);
  host->Add(multi, true);
  multi->SetWrapWidth(100);
  UiGetObjectManager()->SetClipboardItem(item, false);
  for (MathEditControl* c : {single, multi}) {
    UiSetFocus(c);
    UiGetMessageQueue()->ProcessPending();
    c->InsertText(MbString("a+"));
    c->PasteClipItem();
    CheckControl(c);
    c->SelectAll();
    c->PasteClipItem();
    CheckControl(c);
    c->Undo();
    CheckControl(c);
  }
  UiResetSystem();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  StreamResetByteOrder();
  if (McsFormat() != kMcsOk) __builtin_trap();
  if (McsWriteVariable("@APLWORK", "ClipData", 78, static_cast<uint32_t>(size), data) != kMcsOk) return 0;
  std::unique_ptr<ClipItem> item(LoadClipboard());
  if (item) {
    MbString text;
    item->GetText(&text);
    MbString firstLine;
    item->GetFirstLineText(&firstLine);
    NodeRef tree;
    item->GetMath(&tree);
    if (tree.IsSet()) tree->ToLinearText(nullptr);
    // What was read saves, and saves to a record that reads back.
    if (!SaveClipboard(item.get())) __builtin_trap();
    std::unique_ptr<ClipItem> back(LoadClipboard());
    if (!back) __builtin_trap();
    if (McsCheckMemory() != kMcsOk) __builtin_trap();
    PasteIntoControls(back.release());
    StupResetState();
    SysResetState();
    StreamResetByteOrder();
    return 0;
  }
  if (McsCheckMemory() != kMcsOk) __builtin_trap();
  StreamResetByteOrder();
  return 0;
}
