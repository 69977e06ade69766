// The document's paste of whatever the clipboard holds (figures, an
// expression, a text), the duplicate at a tap, and the expression figures:
// math text boxes made from a node or a text, and the expression box.
#include <new>

#include "apps/geometry/document/geo_clip_data.h"
#include "apps/geometry/document/geo_document.h"
#include "apps/geometry/figures/geo_box_figures.h"
#include "apps/graph/entry_text.h"
#include "cas/core/app_store.h"
#include "cas/core/app_text.h"
#include "cas/core/cas_memory.h"
#include "math2d/edit/clip_item.h"
#include "math2d/nodes/math_node.h"
#include "math2d/nodes/text_node.h"
#include "storage/messages.h"

namespace {

constexpr int32_t kBoxNames = 8;
constexpr int kMsgExpressionCaption = 2193;
// Not offered by anything a geometry paste understands: an item that offers it
// is left alone whatever else it offers.
constexpr int kClipRefused = 12;
// The engine's kind of a list result.
constexpr int kStoredList = 10;

// Whether a pasted expression's text is worth a try as figures: every text
// but one whose value is a list (a list names no figure, and the shape
// reader would take it for one).
bool MayDescribeFigures(const MbString& text) {
  MbString tokens;
  int error = 0;
  TokenTextString(&tokens, text, &error);
  if (error != 0 || tokens.IsEmpty()) return true;
  ComplexDecimal z{};
  uint8_t* tree = nullptr;
  int16_t code = 0;
  const int outcome = CasApiEvalText(tokens.Text(), &z, &tree, &code, false);
  if (outcome != kCasTextTree) return true;
  const int kind = CasApiStoredKind(tree);
  CasFree(tree);
  return kind != kStoredList;
}

GeoPoint Add(const GeoPoint& a, const DecimalNumber& x, const DecimalNumber& y) {
  GeoPoint p;
  p.SetXY(a.x + x, a.y + y);
  return p;
}

}  // namespace

GeoMathTextBox* GeoDocument::CreateExpressionFigure(const NodeRef& node, const GeoPoint& at) {
  BeginEdit();
  NodeRef copy(node.Get());
  copy.Replace();
  auto* box = new (std::nothrow) GeoMathTextBox(at, copy.Get());
  if (!box) return nullptr;
  store_.AddFigure(box);
  return box;
}

GeoMathTextBox* GeoDocument::CreateExpressionFigure(const MbString& text, const GeoPoint& at) {
  auto* node = new (std::nothrow) TextNode(text);
  if (!node) return nullptr;
  const NodeRef ref(node);
  return CreateExpressionFigure(ref, at);
}

GeoMathTextBox* GeoDocument::CreateVariableFigure(const MbString& folder, const MbString& name,
                                                  const GeoPoint& at) {
  if (name.IsEmpty()) return nullptr;
  // A deleted figure (kept for undo) frees its name: the walk skips it.
  GeoFigureListIter walk(Figures());
  while (GeoFigure* f = walk.Next())
    if (f->GetLabel() == name) return nullptr;
  const char* printed = CasApiVarToText(folder.Text(), name.Text());
  if (!printed || !*printed) return nullptr;
  GeoMathTextBox* box = CreateExpressionFigure(MbString(printed), at);
  if (box) box->SetLabel(name);
  return box;
}

GeoExpressionBox* GeoDocument::CreateExpressionBox(const GeoPoint& at) {
  BeginEdit();
  auto* box = new (std::nothrow) GeoExpressionBox(at);
  if (!box) return nullptr;
  box->SetLabel(labels_.NextLabel(kBoxNames));
  box->SetText(MbString(MsgGetText(kMsgExpressionCaption)));
  store_.AddFigure(box);
  return box;
}

GeoFigure* GeoDocument::PasteClip(const ClipItem* clip, const GeoPoint& offset, const GeoRect& view) {
  if (!clip || clip->HasFormat(kClipRefused)) return nullptr;
  BeginEdit();
  GeoPoint anchor;
  anchor.SetXY(view.xmin, view.ymax);
  anchor = Add(anchor, offset.x, offset.y);
  if (clip->HasFormat(kClipGeoFigures)) {
    GeoClipFigures figures;
    clip->GetData(&figures, kClipGeoFigures);
    if (figures.figures) PasteFigures(*figures.figures, figures.document == this, offset);
    return nullptr;
  }
  if (clip->HasFormat(kClipMath)) {
    NodeRef node;
    clip->GetMath(&node);
    const MbString text = node.IsSet() ? node->ToLinearText(nullptr) : MbString();
    if (!text.IsEmpty() && MayDescribeFigures(text) && CreateFromText(text)) {
      EndEdit();
      return nullptr;
    }
    const int kind = node.IsSet() ? node->Kind() : kNodeKindBase;
    if (text.IsEmpty() || kind == kNodeKindMatrix || kind == kNodeKindGridBlock) return nullptr;
    return CreateExpressionFigure(node, anchor);
  }
  if (clip->HasFormat(kClipText)) {
    MbString text;
    clip->GetText(&text);
    if (text.IsEmpty()) return nullptr;
    if (CreateFromText(text)) {
      EndEdit();
      return nullptr;
    }
    return CreateExpressionFigure(text, anchor);
  }
  return nullptr;
}

GeoFigure* GeoDocument::PasteClipAt(const ClipItem* clip, const GeoPoint& offset) {
  GeoRect none;
  none.xmin = none.xmax = none.ymin = none.ymax = DecimalNumber(0);
  return PasteClip(clip, offset, none);
}

void GeoDocument::DuplicateAt(const GeoPoint& tap, const DecimalNumber& tolerance) {
  BeginEdit();
  const GeoPoint at = Snap(tap, tolerance);
  GeoClipData* copies = CopySelection();
  if (!copies) return;
  PasteClipAt(copies, at);
  delete copies;
}
