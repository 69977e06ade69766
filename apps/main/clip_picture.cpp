// The clipboard's picture content, its text content of format 12 and the
// rendering of a clipboard expression into a picture.
#include "apps/main/clip_picture.h"

#include <cstring>

#include "math2d/edit/math_engine_services.h"
#include "math2d/nodes/text_node.h"
#include "ui/data_stream.h"
#include "ui/ui_bitmap.h"
#include "ui/ui_object.h"
#include "ui/ui_screen.h"

namespace {

// Copies src into the caller's picture: the bits when the sizes agree, else
// a duplicate.
void CopyPicture(const Picture& src, Picture* out) {
  if (!out || out == &src) return;
  out->Assign(src);
}

bool RenderHook(const ClipItem* item, void* out) {
  auto* picture = static_cast<Picture*>(out);
  ClipRenderMathBitmap(item, picture);
  return picture && picture->Bitmap();
}

bool SaveHook(const ClipItem* item, DataStream& stream) {
  Picture picture;
  item->GetData(&picture, kClipBitmap);
  if (!picture.Bitmap()) return false;
  picture.Save(stream, 3);
  return true;
}

ClipItem* LoadHook(DataStream& stream) {
  auto* item = new ClipPictureContent;
  item->Content().Load(stream);
  return item;
}

}  // namespace

ClipPictureContent::ClipPictureContent(const Picture& source) { picture_.SetBitmap(source.Duplicate()); }

ClipPictureContent::ClipPictureContent(int width, int height) { picture_.Create(width, height); }

bool ClipPictureContent::HasFormat(int format) const {
  if (format == kClipBitmap) return picture_.Bitmap() != nullptr;
  return ClipItem::HasFormat(format);
}

int ClipPictureContent::GetData(void* out, int format) const {
  if (format != kClipBitmap) return ClipItem::GetData(out, format);
  CopyPicture(picture_, static_cast<Picture*>(out));
  return format;
}

bool ClipTextContent12::HasFormat(int format) const {
  return format == kClipFormat12 || ClipTextItem::HasFormat(format);
}

void ClipRenderMathBitmap(const ClipItem* item, Picture* out) {
  if (!out) return;
  out->Clear();
  if (!item) return;
  NodeRef tree;
  if (item->HasFormat(kClipMultiLineMath)) {
    item->GetData(&tree, kClipMultiLineMath);
  } else if (item->HasFormat(kClipMath)) {
    item->GetMath(&tree);
  } else if (item->HasFormat(kClipText)) {
    // A text is shown as the one-line expression it reads as; a text that reads as no
    // expression has no picture.
    MbString text;
    item->GetFirstLineText(&text);
    MbString parsed = text;
    if (text.ByteLength() > 0 && MathEngine().CasReformatStringInPlace(&parsed) == 1)
      tree = NodeRef(new TextNode(text, TextNode::kEmptyNone));
  }
  UiScreen* screen = UiGetScreen();
  if (!tree.IsSet() || !screen) return;
  UiObject surface(UiRect::Of(0, 0, 0, 0));
  tree->Measure(&surface);
  tree->MoveTo(UiPoint{0, 0});
  const int width = tree->bounds.Width(), height = tree->bounds.Height();
  if (width <= 0 || height <= 0) return;
  surface.Resize(UiRect::Of(0, 0, width - 1, height - 1));
  if (!out->Create(width, height)) return;
  screen->BeginBitmapDrawing(&surface, out->Bitmap());
  tree->Draw(&surface, 0);
  screen->EndBitmapDrawing();
}

void ClipInstallPictureHooks() {
  static const ClipPictureHooks hooks{RenderHook, SaveHook, LoadHook};
  ClipSetPictureHooks(&hooks);
}
