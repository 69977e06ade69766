// Fuzz target of the math node reader: bytes as a stored math tree. A tree
// that comes back is measured, drawn on a small screen, written as linear
// text, cloned, saved and read back to the same bytes, then freed.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "math2d/nodes/math_node.h"
#include "storage/stream_file.h"
#include "ui/lcd_screen.h"
#include "ui/ui_object.h"
#include "ui/var_stream.h"

namespace {

std::vector<uint8_t> Save(MathNode* node) {
  McsVarWriter out(std::make_unique<MemoryStreamFile>());
  node->SaveNode(&out);
  out.StartWritingPass();
  node->SaveNode(&out);
  if (out.Failed()) __builtin_trap();
  return static_cast<MemoryStreamFile*>(out.File())->Content();
}

MathNode* Load(const std::vector<uint8_t>& bytes) {
  McsVarReader in(std::make_unique<MemoryStreamFile>(bytes));
  return MathNode::LoadNode(&in);
}

// A small screen with one visible object to draw on, made once.
UiObject* DrawingTarget() {
  static LcdScreen* screen = nullptr;
  static UiObject* root = nullptr;
  if (!root) {
    screen = new LcdScreen(nullptr, UiRect::Of(0, 0, 63, 31));
    root = new UiObject(UiRect::Of(0, 0, 63, 31));
    root->status |= kUiVisible | kUiTopLevel;
    UiSetScreen(screen);
    screen->RebuildViewports(root);
  }
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  StreamResetByteOrder();
  UiObject* target = DrawingTarget();
  const NodeRef tree(Load(std::vector<uint8_t>(data, data + size)));
  if (!tree.Raw()) return 0;

  tree->Measure(target);
  tree->MoveTo(UiPoint{0, 0});
  UiScreen* screen = UiGetScreen();
  screen->BeginDraw(target);
  screen->Invalidate(screen->ScreenRect());
  tree->Draw(target, 0);
  screen->EndDraw();

  const MbString text = tree->ToLinearText(nullptr);
  const NodeRef copy(tree->Clone());
  const MbString copyText = copy->ToLinearText(nullptr);
  if (text != copyText) __builtin_trap();

  // What was read saves to records that read back and save the same.
  const std::vector<uint8_t> saved = Save(copy.Get());
  const NodeRef back(Load(saved));
  if (!back.Raw()) __builtin_trap();
  if (back->ToLinearText(nullptr) != text) __builtin_trap();
  if (Save(back.Get()) != saved) __builtin_trap();
  StreamResetByteOrder();
  return 0;
}
