// The figure link and the figures made from data items.
#include "apps/geometry/figures/geo_figure_link.h"

#include <new>

#include "apps/geometry/document/geo_clip_data.h"
#include "apps/geometry/document/geo_document.h"
#include "apps/geometry/figures/geo_curve_figure.h"
#include "apps/geometry/figures/geo_figure.h"
#include "apps/geometry/figures/geo_figure_list.h"
#include "apps/geometry/figures/geo_shape_from_text.h"
#include "apps/geometry/measure/geo_figure_filter.h"
#include "cas/core/expr_entry.h"
#include "ui/data_stream.h"

namespace {

// The cast is unchecked, so the reference must hold a figure or nothing. The ones passed in here
// come from FigureFromData, which puts nothing else into them.
GeoFigure* FigureOf(const ShortRef& ref) { return static_cast<GeoFigure*>(ref.Get()); }

// Every copy memo of the document's objects (or of the figure alone) is
// cleared: a memo left from an export whose copies are gone would be taken
// for a copy by the next one.
void ClearCopyMemos(GeoDocument* document, GeoFigure* figure) {
  // The raw nodes are walked so that deleted figures, which First and Next would skip, lose their
  // memo too.
  if (document) {
    GeoFigureList& objects = document->Store().Objects();
    for (PtrListNode* node = objects.FirstRawNode(); node; node = objects.NextRawNode(node)) {
      if (GeoFigure* f = GeoFigureList::FigureAt(node)) f->ClearCloneLink();
    }
  }
  // Cleared separately, because there may be no document, or the figure may not be in its list.
  if (figure) figure->ClearCloneLink();
}

}  // namespace

GeoLinkSourceValue::GeoLinkSourceValue(ClipItem* item) : item_(item) {}
// Defined here because the unique_ptr needs the complete ClipItem to destroy it, and the header
// only declares that class.
GeoLinkSourceValue::~GeoLinkSourceValue() = default;

GeoFigureLink::GeoFigureLink(GeoDocument* document, GeoFigure* figure)
    : Port(nullptr, figure), document_(document) {}

StreamObject* GeoFigureLink::Make(uint32_t typeCode) {
  return typeCode == kTypeCode ? new (std::nothrow) GeoFigureLink() : nullptr;
}

GeoFigure* GeoFigureLink::Figure() const { return static_cast<GeoFigure*>(ValueNode()); }

// The order must match Load. Load starts at the document, so the type code must already have been
// read when it runs.
void GeoFigureLink::Save(DataStream& stream) {
  stream.WriteInt32(static_cast<int32_t>(TypeCode()));
  stream.WriteObject(document_);
  stream.WriteObject(ValueNode());
  stream.WriteObject(GetConnection());
}

void GeoFigureLink::Load(DataStream& stream) {
  StreamObject* owner = stream.ReadObject();
  auto* document = dynamic_cast<GeoDocument*>(owner);
  // A null reference is accepted; only an object of another class fails the stream.
  if (owner && !document) stream.SetErrorGeneral();
  if (stream.Failed()) return;
  document_ = document;
  StreamObject* node = stream.ReadObject();
  auto* figure = dynamic_cast<GeoFigure*>(node);
  if (node && !figure) stream.SetErrorGeneral();
  if (stream.Failed()) return;
  StreamObject* connection = stream.ReadObject();
  auto* typed = dynamic_cast<Connection*>(connection);
  if (connection && !typed) stream.SetErrorGeneral();
  if (stream.Failed()) return;
  // The figure goes in only after all three references have passed their checks, so a bad
  // connection leaves the node as it was.
  SetValueNode(figure);
  // A link that has a connection by now keeps it, and the one read is not attached over it.
  if (typed && !GetConnection()) typed->Attach(this);
}

// ---- the link's operations

bool GeoFigureLink::ResolveSource(ShortRef* out) {
  // Emptied first, so that a false answer never leaves an earlier figure in *out.
  out->Release();
  Connection* connection = GetConnection();
  PortValue* value = connection ? connection->CurrentValue() : nullptr;
  if (!value) return false;
  GeoFigure* linked = Figure();
  // The flag reaches the shape parser only for text; for clip figures FigureFromData ignores it.
  const int flag = linked && linked->TypeCode() == 17 ? 1 : 0;
  if (auto* source = dynamic_cast<GeoLinkSourceValue*>(value)) {
    *out = FigureFromData(source->Item(), flag);
  } else if (auto* text = dynamic_cast<ExprTextValue*>(value)) {
    // Command text sent by an entry line.
    const ClipTextItem item(text->text);
    *out = FigureFromData(&item, flag);
  }
  return static_cast<bool>(*out);
}

int GeoFigureLink::TryAccept() {
  GeoFigure* linked = Figure();
  // Holds the source figure for the whole call; source below is a plain pointer into it.
  ShortRef made;
  if (!linked || !ResolveSource(&made) || !linked->SameKindAs(FigureOf(made))) return kRejected;
  GeoFigure* source = FigureOf(made);
  // Leaving here keeps an unchanged figure from being recorded as a change of the document.
  if (linked->IsSameGeometry(source)) return 2;
  linked->CopyGeometryFrom(source);
  if (document_) {
    document_->RecordChange(linked);
    const int32_t pending = document_->EndEdit();
    const int32_t kind = linked->KindCode();
    // The curve is kept as previous only when EndEdit answers 0 and the kind is 9, 10 or 12;
    // AsCurve may still give null for such a figure.
    if (pending == 0 && (kind == 9 || kind == 10 || kind == 12)) {
      if (GeoCurveFigure* curve = linked->AsCurve()) curve->KeepAsPrevious();
    }
  }
  return kAccepted;
}

std::unique_ptr<PortValue> GeoFigureLink::ComputeValue() {
  GeoClipData* data = ExportFigure();
  if (!data) return nullptr;
  // The value takes ownership of the data and deletes it when it is destroyed.
  return std::make_unique<GeoLinkSourceValue>(data);
}

GeoClipData* GeoFigureLink::ExportFigure() {
  GeoFigure* linked = Figure();
  if (!linked) return nullptr;
  auto* copies = new (std::nothrow) GeoFigureList();
  if (!copies) return nullptr;
  ClearCopyMemos(document_, linked);
  GeoFigure* copy = linked->CloneInto(*copies);
  // Cleared a second time because the memos now name figures of the new list, which can be gone
  // before the next export.
  ClearCopyMemos(document_, linked);
  // Cloning may bring further figures into the list or carry over their selection. With the copy
  // alone selected, FigureFromData counts exactly one and finds it.
  copies->SelectAll(false);
  if (copy) copy->SetAttributeBits(kGeoAttrSelected, true);
  auto* data = new (std::nothrow) GeoClipData(document_, copies, true);
  // Without the data object nobody else owns the list, so it is deleted here.
  if (!data) delete copies;
  return data;
}

// Builds a temporary figure from the source on each call and only compares it; the linked figure
// is not changed.
bool GeoFigureLink::IsCurrent() {
  GeoFigure* linked = Figure();
  ShortRef made;
  if (!linked || !ResolveSource(&made)) return false;
  return linked->SameKindAs(FigureOf(made)) && linked->IsSameGeometry(FigureOf(made));
}

GeoFigureLink* GeoFigureLink::Clone() const { return new (std::nothrow) GeoFigureLink(document_, Figure()); }

// ---- figures from data items

ShortRef FigureFromData(const ClipItem* item, int textFlag) {
  if (!item) return ShortRef();
  // Figures are tried before text. An item that offers both never falls back to its text, even
  // when the figures give no answer.
  if (item->HasFormat(kClipGeoFigures)) {
    GeoClipFigures pair;
    item->GetData(&pair, kClipGeoFigures);
    if (!pair.figures) return ShortRef();
    const GeoFigureFilter filter(pair.figures);
    GeoFigure* first = nullptr;
    GeoFigure* second = nullptr;
    // With two figures selected the count is 2 and the answer is empty, although first may be set.
    return ShortRef(filter.CountSelected(&first, &second) == 1 ? first : nullptr);
  }
  if (item->HasFormat(kClipText)) {
    MbString text;
    item->GetText(&text);
    const GeoShapeSpec spec(text, static_cast<uint8_t>(textFlag != 0 ? 1 : 0), 0);
    return ShortRef(spec.MakeFigure());
  }
  return ShortRef();
}

ShortRef FigureFromLinkData(GeoFigureLink* link) {
  if (!link) return ShortRef();
  GeoClipData* data = link->ExportFigure();
  // The reference must be taken before the data is deleted. Null data needs no test: the answer is
  // then empty, and deleting null does nothing.
  const ShortRef figure = FigureFromData(data, 0);
  delete data;
  return figure;
}
