// The clip items and their formats.
#include "math2d/edit/clip_item.h"

#include <cstring>

#include "math2d/edit/math_engine_services.h"
#include "math2d/nodes/number_node.h"

namespace {

ClipPictureHooks g_pictures;

// The tree's linear text; a tree that is not plain text is given back as
// the engine prints it (unchanged when the engine cannot read it).
void TreeText(const NodeRef& tree, MbString* out) {
  *out = tree->ToLinearText(nullptr);
  // The engine is called only for a tree that is not plain text, and it rewrites the string
  // already in out.
  if (!MathTreeIsPlainText(tree)) MathEngine().CasReformatStringInPlace(out);
}

}  // namespace

// The struct is copied, so the caller's need not outlive the call. Null brings back the default
// hooks, all null, which the users of the hooks test for.
void ClipSetPictureHooks(const ClipPictureHooks* hooks) { g_pictures = hooks ? *hooks : ClipPictureHooks{}; }

const ClipPictureHooks& ClipPictures() { return g_pictures; }

ClipItem::~ClipItem() { delete attached; }

void ClipItem::Attach(ClipAttachment* object) {
  // Attaching the object already held must stop here, or the delete below would leave the item
  // with a freed pointer.
  if (object == attached) return;
  delete attached;
  attached = object;
}

bool ClipItem::HasFormat(int format) const { return format == kClipAttached && attached; }

// Goes by the format alone and does not ask HasFormat. The pointer is cast unchecked, so out must
// have the type that belongs to the format. The return is the format itself, except for
// kClipAttached, which returns the object's value.
int ClipItem::GetData(void* out, int format) const {
  switch (format) {
    case kClipText:
    case kClipMultiLineText: GetText(static_cast<MbString*>(out)); break;
    case kClipMath:
    case kClipMultiLineMath: GetMath(static_cast<NodeRef*>(out)); break;
    case kClipAttached: return GetAttachedValue(static_cast<int*>(out));
    case kClipBitmap:
      if (g_pictures.renderMath) g_pictures.renderMath(this, out);
      break;
    default: break;
  }
  return format;
}

void ClipItem::GetText(MbString* out) const {
  *out = MbString();
  NodeRef tree;
  if (HasFormat(kClipMultiLineMath))
    GetData(&tree, kClipMultiLineMath);
  else if (HasFormat(kClipMath))
    GetMath(&tree);
  if (tree.IsSet()) TreeText(tree, out);
}

void ClipItem::GetFirstLineText(MbString* out) const {
  GetText(out);
  out->FirstLine();
}

void ClipItem::GetMath(NodeRef*) const {}

int ClipItem::GetAttachedValue(int* out) const {
  // No object gives 0, just as an object whose value is 0 does; HasFormat(kClipAttached) tells the
  // two apart.
  const int value = attached ? attached->Value() : 0;
  if (out) *out = value;
  return value;
}

bool ClipTextItem::HasFormat(int format) const {
  switch (format) {
    case kClipText: return true;
    case kClipMultiLineText: return std::strchr(text_.Text(), '\r') || std::strchr(text_.Text(), '\n');
    case kClipAttached: return attached != nullptr;
    default: return false;
  }
}

void ClipTextItem::GetText(MbString* out) const { *out = text_; }

bool ClipMathItem::HasFormat(int format) const {
  switch (format) {
    case kClipText:
    case kClipMath:
    case kClipBitmap: return true;
    case kClipAttached: return attached != nullptr;
    case kClipMultiLineText:
    case kClipMultiLineMath: return MathTreeHasLineBreak(node_.Get());
    default: return false;
  }
}

void ClipMathItem::GetText(MbString* out) const {
  *out = MbString();
  TreeText(node_, out);
}

void ClipMathItem::GetMath(NodeRef* out) const { *out = node_; }
