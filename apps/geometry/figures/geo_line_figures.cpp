// The straight figures: the line held by value and the segment, ray and
// vector on two points: their values, stored form, deletion and copying,
// drawing, picking, names and the choice of their dragger.
#include "apps/geometry/figures/geo_line_figures.h"

#include <new>
#include <utility>

#include "apps/geometry/document/geo_document.h"
#include "apps/geometry/figures/geo_constraint_record.h"
#include "apps/geometry/figures/geo_figure_list.h"
#include "apps/geometry/figures/geo_point_figure.h"
#include "apps/geometry/figures/geo_relation.h"
#include "apps/geometry/math/geo_construct.h"
#include "apps/geometry/plots/geo_view_transform.h"
#include "numtext/decimal_value.h"
#include "storage/messages.h"
#include "ui/data_stream.h"
#include "apps/geometry/relations/geo_line_relations.h"

namespace {

// Implements the straight figures of the geometry document. A line keeps its coefficients a, b and
// c by value, while a segment, ray or vector refers to two point figures and works out its ends
// from their current positions, so it follows them when they move. Two relations of type code 27
// can tie such a figure to its points: LinkToParents creates them, Unlink drops them and Load
// checks them. Copies and images are made points first, with the new figure then built on the new
// points. Deletion passes through state bits on points and figures, and the order of those passes
// matters.
constexpr int kMsgLine = 698;
constexpr int kMsgSnapTo = 1195;
constexpr int kMsgVector = 1203;
constexpr int kMsgSnapToLine = 1237;
constexpr int kMsgSnapToVector = 1238;
constexpr int kMsgRay = 1666;

bool Finite(const DecimalNumber& x) { return DecClassifyQuick(x) == 4; }

GeoPoint UnitX() {
  GeoPoint p;
  p.x = DecimalNumber(1);
  return p;
}

// (1 - w) * a + w * b for the weights 1/3 and 2/3 of the handles.
GeoPoint Between(const GeoPoint& a, const GeoPoint& b, int numerator) {
  // Numerator 1 gives w = 1/3 and v = 2/3, so between 0 and 9 the result is 3; numerator 2 gives
  // 6.
  const DecimalNumber w = DecIntDivide(numerator, DecimalNumber(3));
  const DecimalNumber v = DecIntDivide(3 - numerator, DecimalNumber(3));
  return GeoPointAdd(GeoPointScale(a, v), GeoPointScale(b, w));
}

MbString Joined(int message, const char* separator, const MbString& tail) {
  MbString text(MsgGetText(message));
  text.AppendCStr(separator);
  text.Append(tail);
  return text;
}

GeoRelation* EndRelation(StreamObject* object) {
  // The result is null both for an absent object and for one of another kind, so a caller that
  // must tell them apart has to test the object as well.
  auto* relation = dynamic_cast<GeoRelation*>(object);
  return relation && relation->TypeCode() == 27 ? relation : nullptr;
}

// Sets the canvas's line width from the figure for one drawing and puts 1
// back afterwards.
class LineWidthScope {
 public:
  LineWidthScope(GeoViewTransform& canvas, const GeoFigure& figure) : canvas_(canvas) {
    // A stored width of 0 is drawn as 1.
    canvas_.SetLineWidth(figure.Width() == 0 ? 1 : figure.Width());
  }
  // The destructor puts the width back on each way out of a Draw, including the early returns for
  // a hidden label or a line outside the view.
  ~LineWidthScope() { canvas_.SetLineWidth(1); }
  LineWidthScope(const LineWidthScope&) = delete;
  LineWidthScope& operator=(const LineWidthScope&) = delete;

 private:
  GeoViewTransform& canvas_;
};

}  // namespace

// ---- GeoLineFigure

GeoLineFigure::GeoLineFigure() : GeoLineFigure(DecimalNumber(), DecimalNumber(1), DecimalNumber()) {}

// The default constructor passes 0, 1, 0 here, which is the x axis.
GeoLineFigure::GeoLineFigure(const DecimalNumber& a, const DecimalNumber& b, const DecimalNumber& c) {
  GeoCurveRecord r;
  r.kind = GeoCurveRecord::kLine;
  r.a = a, r.b = b, r.c = c;
  InitValue(r);
}

GeoFigure* GeoLineFigure::CreateImage(const GeoTransform& t) const {
  const GeoLine image = t.ApplyToLine(GetLine());
  return new (std::nothrow) GeoLineFigure(image.n.x, image.n.y, image.c);
}

GeoLineFigure* GeoLineFigure::CreateLine() const {
  return new (std::nothrow) GeoLineFigure(Value().a, Value().b, Value().c);
}

GeoFigure* GeoLineFigure::CloneInto(GeoFigureList& list) {
  // A clone that already exists is returned again, so a figure reached along several paths in one
  // copy is not copied twice.
  if (CloneLink()) return CloneLink();
  return AdoptClone(CreateLine(), list);
}

bool GeoLineFigure::CreateDragger(ConstraintRecord** out, bool make) {
  return GeoCreateStraightRelation(this, out, make);
}

GeoPoint GeoLineFigure::GetDirection() const { return GetPosition().UnitNormal().Negated(); }

int32_t GeoLineFigure::LabelCodeFor(const GeoPoint& direction) {
  // The product of the components depends only on whether their signs agree, so the order of the
  // two points does not matter: (2, 1) and (-2, -1) both give 2 and the upper left code.
  // Horizontal and vertical directions give 0 and take the upper right code.
  return DecMultiplySpecial(direction.x, direction.y) > DecimalNumber() ? kGeoLabelUpperLeft : kGeoLabelUpperRight;
}

void GeoLineFigure::Draw(GeoViewTransform& canvas) {
  if (!IsDefined() || !IsVisible()) return;
  const LineWidthScope width(canvas, *this);
  const GeoCurveRecord& v = Value();
  canvas.DrawLineInView(v.a, v.b, v.c);
  if (!LabelShown()) return;
  GeoPoint p, q;
  // A line has no midpoint of its own, so the label goes to the middle of the part inside the
  // view; when the line misses the view there is no place for it.
  if (!canvas.View().ClipLine(v.a, v.b, v.c, &p, &q)) return;
  canvas.DrawLabel(GeoPointMidpoint(p, q), GetLabel().Text(), LabelCodeFor(GeoPointSubtract(q, p)), 2);
}

int32_t GeoLineFigure::HitTest(const GeoRect& hitRect, int32_t /*flag*/) const {
  if (!IsDefined() || !IsVisible()) return 0;
  const GeoCurveRecord& v = Value();
  // A line with a coefficient that does not pass Finite cannot be picked, and the rectangle test
  // is never reached with it.
  if (!Finite(v.a) || !Finite(v.b) || !Finite(v.c)) return 0;
  return hitRect.MeetsLine(GetLine()) ? 1 : 0;
}

void GeoLineFigure::PropagateSelection() {
  if (!IsSelected()) return;
  // NextDependent takes no argument, so the position of this walk is kept in the figure itself; do
  // not start another walk over the same figure inside the loop.
  for (GeoFigure* f = FirstDependent(); f; f = NextDependent()) {
    const auto* relation = dynamic_cast<const GeoRelation*>(f);
    if (relation && f->TypeCode() == 27 && relation->FirstParent()) {
      // In a relation of type 27 as built in LinkToParents the first parent is the point and the
      // second the straight figure, so the mark goes to the point.
      relation->FirstParent()->SetAttributeBits(kGeoAttrCopyMark, true);
    }
  }
}

void GeoLineFigure::DrawMark(GeoViewTransform& canvas, int32_t mode) {
  const GeoCurveRecord& v = Value();
  GeoPoint p, q;
  if (!canvas.View().ClipLine(v.a, v.b, v.c, &p, &q)) return;
  // The two icons stand at one third and two thirds of the visible part, because the line has no
  // ends to measure from.
  canvas.DrawIconAt(Between(p, q, 1), mode, 3);
  canvas.DrawIconAt(Between(p, q, 2), mode, 3);
}

MbString GeoLineFigure::NameText() const { return MbString(MsgGetText(kMsgLine)); }
MbString GeoLineFigure::SnapText() const { return MbString(MsgGetText(kMsgSnapToLine)); }

// An infinite line has no middle, so the foot of the perpendicular from the origin serves as its
// reference.
GeoPoint GeoLineFigure::ReferencePoint() const { return GeoLineProject(GeoPoint{}, GetLine()); }

// ---- GeoTwoPointFigure

GeoTwoPointFigure::GeoTwoPointFigure(GeoPointFigure* first, GeoPointFigure* second)
    : first_(first), second_(second) {
  // Ends reads first_ and second_, which the initializer list has already set. The coefficients
  // stored below describe the whole line through both points.
  const GeoPointPair ends = Ends();
  const GeoLine line = GeoLineThroughPoints(ends.first, ends.second, UnitX());
  SetLineValue(line.n.x, line.n.y, line.c);
}

GeoTwoPointFigure::~GeoTwoPointFigure() {
  // The relations go before the points because they hold plain pointers to the points and to this
  // figure, which must not outlive what they name.
  secondRelation_.Release();
  firstRelation_.Release();
  second_.Release();
  first_.Release();
}

// The static casts here and below rely on the constructor, Load and LinkToParents putting only
// point figures and relations of the right class into these slots. Any new code that fills a slot
// must keep to that.
GeoPointFigure* GeoTwoPointFigure::FirstPoint() const { return static_cast<GeoPointFigure*>(first_.Get()); }
GeoPointFigure* GeoTwoPointFigure::SecondPoint() const { return static_cast<GeoPointFigure*>(second_.Get()); }
GeoRelation* GeoTwoPointFigure::FirstEndRelation() const { return static_cast<GeoRelation*>(firstRelation_.Get()); }
GeoRelation* GeoTwoPointFigure::SecondEndRelation() const {
  return static_cast<GeoRelation*>(secondRelation_.Get());
}

// Reads the positions afresh at each call, so no copy of the ends can go stale. An empty slot
// leaves its end at the default point.
GeoPointPair GeoTwoPointFigure::Ends() const {
  GeoPointPair ends;
  if (const GeoPointFigure* p = FirstPoint()) ends.first = p->GetPosition();
  if (const GeoPointFigure* p = SecondPoint()) ends.second = p->GetPosition();
  return ends;
}

void GeoTwoPointFigure::Save(DataStream& stream) {
  GeoCurveFigure::Save(stream);
  // Load reads the objects by position: first point, second point, first relation, second
  // relation, then the group. A relation slot may be empty, a point slot may not.
  stream.WriteObject(FirstPoint());
  stream.WriteObject(SecondPoint());
  stream.WriteObject(FirstEndRelation());
  stream.WriteObject(SecondEndRelation());
  stream.WriteInt32(group_);
}

void GeoTwoPointFigure::Load(DataStream& stream) {
  GeoCurveFigure::Load(stream);
  StreamObject* objects[4];
  // All four references are read before any is judged, so the stream stays in step and the slots
  // keep their old contents if the reading fails.
  for (StreamObject*& object : objects) object = stream.ReadObject();
  if (stream.Failed()) return;
  auto* first = dynamic_cast<GeoPointFigure*>(objects[0]);
  auto* second = dynamic_cast<GeoPointFigure*>(objects[1]);
  GeoRelation* firstRelation = EndRelation(objects[2]);
  GeoRelation* secondRelation = EndRelation(objects[3]);
  // Each slot holds what its class needs, or the figure is refused: a
  // segment whose "point" is a line would be drawn and moved as a point.
  // An end relation ties one of the two points to this figure, as the
  // figure made it: its plain pointers must not outlive what they name.
  const auto tiesThis = [&](const GeoRelation* r) {
    // A relation that is absent passes. One that is present must already name this figure as its
    // second parent, even though this figure is still being loaded.
    return !r || ((r->FirstParent() == first || r->FirstParent() == second) && r->SecondParent() == this);
  };
  // Testing the raw object beside the cast result tells an empty relation slot, which is allowed,
  // from one holding an object of the wrong kind, which is refused.
  if (!first || !second || (objects[2] && !firstRelation) || (objects[3] && !secondRelation) ||
      !tiesThis(firstRelation) || !tiesThis(secondRelation)) {
    stream.SetErrorFlagged(kStreamErrBadLength);
    return;
  }
  first_ = first;
  second_ = second;
  firstRelation_ = firstRelation;
  secondRelation_ = secondRelation;
  group_ = stream.ReadInt32();
}

bool GeoTwoPointFigure::IsDefined() const {
  const GeoPointFigure* a = FirstPoint();
  const GeoPointFigure* b = SecondPoint();
  // An undefined point makes the figure undefined too, and the Draw and HitTest methods of
  // segment, ray and vector then do nothing.
  return GeoFigure::IsDefined() && a && b && a->IsDefined() && b->IsDefined();
}

void GeoTwoPointFigure::PropagateDeleteMark() {
  const GeoPointFigure* a = FirstPoint();
  const GeoPointFigure* b = SecondPoint();
  // The mark travels from parent to child: losing either point is enough, since the figure cannot
  // exist on one point.
  if ((a && a->HasDeleteMark()) || (b && b->HasDeleteMark())) SetStateBits(kGeoStateDeleteMark, true);
}

void GeoTwoPointFigure::RequestParentsDelete() {
  // Here the request travels the other way, from a figure being deleted to its points. It is only
  // a request, which KeepParents of another figure can withdraw.
  if (!HasDeleteMark()) return;
  if (GeoPointFigure* a = FirstPoint()) a->SetStateBits(kGeoStateDeleteRequest, true);
  if (GeoPointFigure* b = SecondPoint()) b->SetStateBits(kGeoStateDeleteRequest, true);
}

void GeoTwoPointFigure::KeepParents() {
  // A figure that stays withdraws the request from its points, so the requests of all figures have
  // to be made before this pass. If segment AB is deleted and BC stays, A and B are both
  // requested, then BC clears B and only A remains requested.
  if (HasDeleteMark()) return;
  if (GeoPointFigure* a = FirstPoint()) a->SetStateBits(kGeoStateDeleteRequest, false);
  if (GeoPointFigure* b = SecondPoint()) b->SetStateBits(kGeoStateDeleteRequest, false);
}

void GeoTwoPointFigure::Unlink() {
  // The points stay referenced, and because the relation slots are now empty a later LinkToParents
  // creates the relations again.
  firstRelation_.Release();
  secondRelation_.Release();
}

void GeoTwoPointFigure::ClearHelpersDeleteRequest() {
  if (GeoRelation* r = FirstEndRelation()) r->SetStateBits(kGeoStateDeleteRequest, false);
  if (GeoRelation* r = SecondEndRelation()) r->SetStateBits(kGeoStateDeleteRequest, false);
}

GeoFigure* GeoTwoPointFigure::CloneInto(GeoFigureList& list) {
  if (CloneLink()) return CloneLink();
  // Cloning climbs through the parents recursively; the guard ends the climb with null when it
  // reports that the depth is not acceptable.
  GeoParentDepthGuard depth;
  GeoPointFigure* a = FirstPoint();
  GeoPointFigure* b = SecondPoint();
  if (!depth.Ok() || !a || !b) return nullptr;
  // The points are cloned first because the new figure is built on the clones and not on the
  // originals. The casts also catch a clone that is null or of another class.
  auto* first = dynamic_cast<GeoPointFigure*>(a->CloneInto(list));
  auto* second = dynamic_cast<GeoPointFigure*>(b->CloneInto(list));
  if (!first || !second) return nullptr;
  return AdoptClone(CreateFromPoints(first, second), list);
}

void GeoTwoPointFigure::LinkToParents(GeoDocument* document) {
  GeoPointFigure* a = FirstPoint();
  GeoPointFigure* b = SecondPoint();
  if (!document || !a || !b) return;
  // Each slot is filled only when empty, so calling this twice adds no second relation, and a
  // relation that could not be allocated is tried again on the next call.
  if (!firstRelation_) {
    firstRelation_ = new (std::nothrow) GeoRelation27(a, this);
    if (firstRelation_) document->Store().AddObject(FirstEndRelation());
  }
  if (!secondRelation_) {
    secondRelation_ = new (std::nothrow) GeoRelation27(b, this);
    if (secondRelation_) document->Store().AddObject(SecondEndRelation());
  }
}

GeoPoint GeoTwoPointFigure::GetDirection() const {
  const GeoPointPair ends = Ends();
  // Unlike a unit direction this keeps the distance between the points: from (1, 1) to (4, 5) it
  // is (3, 4).
  return GeoPointSubtract(ends.second, ends.first);
}

void GeoTwoPointFigure::CopyTransformed(GeoDocument* document, GeoFigure* t, int32_t /*flag*/) {
  if (!document || !FirstPoint() || !SecondPoint()) return;
  // The image is built on the images of the two points, not on transformed coefficients, so it
  // depends on points just as this figure does.
  auto* first = dynamic_cast<GeoPointFigure*>(document->Store().AddImage(t, FirstPoint()));
  auto* second = dynamic_cast<GeoPointFigure*>(document->Store().AddImage(t, SecondPoint()));
  if (!first || !second) return;
  GeoTwoPointFigure* image = CreateFromPoints(first, second);
  if (!image) return;
  image->CopyStyleFrom(*this);
  const MbString label = GetLabel();
  // A segment takes its name from the labels of its points, so only the other figures get a primed
  // label of their own: u becomes u'. An empty label stays empty.
  if (TypeCode() != GeoSegmentFigure::kType && !label.IsEmpty()) {
    MbString primed = label;
    primed.AppendCStr("'");
    image->SetLabel(primed);
  }
  document->Store().AddFigure(image);
}

void GeoTwoPointFigure::PropagateSelection() {
  if (!IsSelected()) return;
  // A copy of the figure has to be built on copies of its points, so selecting the figure marks
  // both of them as well.
  if (GeoPointFigure* a = FirstPoint()) a->SetAttributeBits(kGeoAttrCopyMark, true);
  if (GeoPointFigure* b = SecondPoint()) b->SetAttributeBits(kGeoAttrCopyMark, true);
}

void GeoTwoPointFigure::DrawMark(GeoViewTransform& canvas, int32_t mode) {
  const GeoPointPair ends = Ends();
  canvas.DrawIconAt(Between(ends.first, ends.second, 1), mode, 3);
  canvas.DrawIconAt(Between(ends.first, ends.second, 2), mode, 3);
}

bool GeoTwoPointFigure::HasParent(const GeoFigure* figure) const {
  // Without the null test a null figure would count as a parent whenever a point slot is empty.
  return figure && (figure == FirstPoint() || figure == SecondPoint());
}

void GeoTwoPointFigure::ClearCloneLink() {
  GeoFigure::ClearCloneLink();
  // The links of the points are cleared too; one left behind could make the next copy build on a
  // clone from the previous copy.
  if (GeoPointFigure* a = FirstPoint()) a->ClearCloneLink();
  if (GeoPointFigure* b = SecondPoint()) b->ClearCloneLink();
}

GeoPoint GeoTwoPointFigure::PointAt(const DecimalNumber& t) const {
  const GeoPointPair ends = Ends();
  // t = 0 gives the first point and t = 1 the second, and values outside that range continue along
  // the line. With x running from 2 to 10, t = 0.25 gives 2 * 0.75 + 10 * 0.25 = 4.
  return GeoPointAdd(GeoPointScale(ends.first, DecimalNumber(1) - t), GeoPointScale(ends.second, t));
}

GeoPoint GeoTwoPointFigure::NearestPoint(const GeoPoint& p, DecimalNumber* t) const {
  const GeoPointPair ends = Ends();
  const GeoPoint d = GeoPointSubtract(ends.second, ends.first);
  const DecimalNumber length2 = GeoPointDot(d, d);
  DecimalNumber param;
  // The parameter is the projection onto d divided by the squared length. It is not limited to 0
  // to 1: for ends (0, 0) and (4, 0) and p = (6, 3) it is 24 / 16 = 1.5 and the result is (6, 0).
  // When the points nearly coincide it stays 0, which avoids the division and gives the first
  // point.
  if (!DecIsNearZero(length2)) param = DecDivideSafe(GeoPointDot(GeoPointSubtract(p, ends.first), d), length2);
  if (t) *t = param;
  return GeoPointAdd(ends.first, GeoPointScale(d, param));
}

void GeoTwoPointFigure::SaveGeometry() {
  GeoLineFigure::SaveGeometry();
  savedGroup_ = group_;
}

void GeoTwoPointFigure::SwapGeometry() {
  GeoLineFigure::SwapGeometry();
  // Exchanging rather than copying lets a second swap undo the first. SaveGeometry has to run
  // before the first swap, or the group is exchanged with an old value.
  std::swap(group_, savedGroup_);
}

GeoPoint GeoTwoPointFigure::ReferencePoint() const {
  const GeoPointPair ends = Ends();
  return GeoPointMidpoint(ends.first, ends.second);
}

GeoFigure* GeoTwoPointFigure::ParentAt(int32_t index) const {
  if (index == 0) return FirstPoint();
  if (index == 1) return SecondPoint();
  return nullptr;
}

GeoPointFigure* GeoTwoPointFigure::CommonPoint(const GeoTwoPointFigure* other) const {
  if (!other) return nullptr;
  // Points are compared by identity, so two different points at the same position are not common.
  // If both points are shared, the first one of this figure is returned.
  const auto shared = [other](const GeoPointFigure* p) {
    return p && (p == other->FirstPoint() || p == other->SecondPoint());
  };
  if (shared(FirstPoint())) return FirstPoint();
  if (shared(SecondPoint())) return SecondPoint();
  return nullptr;
}

void GeoTwoPointFigure::DrawMiddleLabel(GeoViewTransform& canvas) {
  if (!LabelShown()) return;
  const GeoPointPair ends = Ends();
  // The label sits midway between the two defining points, also for a ray, even though the ray
  // runs on past the second one.
  canvas.DrawLabel(GeoPointMidpoint(ends.first, ends.second), GetLabel().Text(),
                   LabelCodeFor(GeoPointSubtract(ends.second, ends.first)), 2);
}

// ---- the segment

bool GeoSegmentFigure::IsSameAs(const GeoFigure* other) const {
  const auto* o = dynamic_cast<const GeoTwoPointFigure*>(other);
  // The type code must match as well, so a ray or vector on the same two points is a different
  // figure.
  if (!o || o->TypeCode() != TypeCode()) return false;
  // A segment has no direction, so AB and BA count as the same.
  return (o->FirstPoint() == FirstPoint() && o->SecondPoint() == SecondPoint()) ||
         (o->FirstPoint() == SecondPoint() && o->SecondPoint() == FirstPoint());
}

bool GeoSegmentFigure::GetBounds(GeoRect& rect, int32_t /*flag*/) const {
  const GeoPointPair ends = Ends();
  rect.SetFromCorners(ends.first, ends.second);
  return true;
}

void GeoSegmentFigure::Draw(GeoViewTransform& canvas) {
  if (!IsDefined() || !IsVisible()) return;
  const LineWidthScope width(canvas, *this);
  canvas.DrawSegment(Ends());
  DrawMiddleLabel(canvas);
}

int32_t GeoSegmentFigure::HitTest(const GeoRect& hitRect, int32_t /*flag*/) const {
  if (!IsDefined() || !IsVisible()) return 0;
  const GeoPointPair ends = Ends();
  return hitRect.MeetsSegment(ends.first, ends.second) ? 1 : 0;
}

MbString GeoSegmentFigure::NameText() const {
  MbString text;
  // The labels follow the order of the points, so A and B give AB; a point with an empty label
  // adds nothing.
  if (const GeoPointFigure* a = FirstPoint()) text.Append(a->GetLabel());
  if (const GeoPointFigure* b = SecondPoint()) text.Append(b->GetLabel());
  return text;
}

MbString GeoSegmentFigure::SnapText() const { return Joined(kMsgSnapTo, "", NameText()); }

GeoTwoPointFigure* GeoSegmentFigure::CreateFromPoints(GeoPointFigure* first, GeoPointFigure* second) const {
  return new (std::nothrow) GeoSegmentFigure(first, second);
}

// ---- the ray

bool GeoRayFigure::IsSameAs(const GeoFigure* other) const {
  const auto* o = dynamic_cast<const GeoTwoPointFigure*>(other);
  // The order of the points counts here, because the ray starts at the first and the one from B
  // through A is another ray.
  return o && o->TypeCode() == TypeCode() && o->FirstPoint() == FirstPoint() && o->SecondPoint() == SecondPoint();
}

void GeoRayFigure::Draw(GeoViewTransform& canvas) {
  if (!IsDefined() || !IsVisible()) return;
  const LineWidthScope width(canvas, *this);
  const GeoPointPair ends = Ends();
  // The coefficients are computed from the same ends that give the starting point, so the start
  // and the line drawn from it always agree.
  const GeoLine line = GeoLineThroughPoints(ends.first, ends.second, UnitX());
  canvas.DrawRayToBorder(ends.first, line.n.x, line.n.y, line.c);
  DrawMiddleLabel(canvas);
}

int32_t GeoRayFigure::HitTest(const GeoRect& hitRect, int32_t /*flag*/) const {
  if (!IsDefined() || !IsVisible()) return 0;
  const GeoCurveRecord& v = Value();
  if (!Finite(v.a) || !Finite(v.b) || !Finite(v.c)) return 0;
  // The whole line is tested first; the part behind the starting point is ruled out below.
  if (!hitRect.MeetsLine(GetLine())) return 0;
  const GeoPointPair ends = Ends();
  const GeoPoint centre = GeoPointMidpoint(hitRect.CornerTopRight(), hitRect.CornerBottomLeft());
  // The sign of the dot product tells on which side of the start the centre of the rectangle lies.
  // For a ray from (0, 0) through (4, 0) a centre at (6, 1) gives 24 and is a hit, one at (-2, 0)
  // gives -8 and is not; exactly 0 is not a hit either.
  const DecimalNumber ahead =
      GeoPointDot(GeoPointSubtract(centre, ends.first), GeoPointSubtract(ends.second, ends.first));
  return ahead > DecimalNumber() ? 1 : 0;
}

MbString GeoRayFigure::NameText() const { return Joined(kMsgRay, " ", GetLabel()); }
MbString GeoRayFigure::SnapText() const { return Joined(kMsgSnapToLine, "", GetLabel()); }

GeoTwoPointFigure* GeoRayFigure::CreateFromPoints(GeoPointFigure* first, GeoPointFigure* second) const {
  auto* ray = new (std::nothrow) GeoRayFigure(first, second);
  // The ray's name is built from its own label, so the label is switched on from the start, while
  // a segment is named by its points.
  if (ray) ray->SetAttributeBits(kGeoAttrLabelShown, true);
  return ray;
}

// ---- the vector

bool GeoVectorFigure::IsSameAs(const GeoFigure* other) const {
  const auto* o = dynamic_cast<const GeoTwoPointFigure*>(other);
  // Direction is part of a vector, so the same points in reverse order make a different one.
  return o && o->TypeCode() == TypeCode() && o->FirstPoint() == FirstPoint() && o->SecondPoint() == SecondPoint();
}

bool GeoVectorFigure::GetBounds(GeoRect& rect, int32_t /*flag*/) const {
  const GeoPointPair ends = Ends();
  rect.SetFromCorners(ends.first, ends.second);
  return true;
}

void GeoVectorFigure::Draw(GeoViewTransform& canvas) {
  if (!IsDefined() || !IsVisible()) return;
  const LineWidthScope widthScope(canvas, *this);
  const GeoPointPair ends = Ends();
  const DecimalNumber pixel = canvas.PixelWidth();
  const DecimalNumber width(Width() == 0 ? 1 : Width());
  const GeoPoint d = GeoPointSubtract(ends.second, ends.first);
  // The arrowhead is drawn only when the vector is longer than 10 pixels; a shorter one would be
  // mostly head, so just the shaft appears.
  const bool longEnough = d.Length() > DecMultiplyInt(pixel, 10);
  const GeoPoint u = d.Unit();
  const GeoPoint n = u.UnitNormal();
  // The size of the head follows the line width and is converted from pixels to view units, so it
  // looks the same at any zoom. With width 3 it reaches 12 pixels back from the tip and 6 pixels
  // to either side.
  const DecimalNumber along = DecMultiplySpecial(DecMultiplyInt(width, 4), pixel);
  const DecimalNumber across = DecMultiplySpecial(DecMultiplyInt(width, 2), pixel);
  // The point on the shaft from which the two back corners of the head are set off along n.
  const GeoPoint base = GeoPointSubtract(ends.second, GeoPointScale(u, along));
  canvas.DrawSegment(ends);
  if (longEnough) {
    GeoPointPair side;
    // Both strokes start at the tip, the second point, and run to one back corner each.
    side.FromPoints(ends.second, GeoPointAdd(base, GeoPointScale(n, across)));
    canvas.DrawSegment(side);
    side.FromPoints(ends.second, GeoPointSubtract(base, GeoPointScale(n, across)));
    canvas.DrawSegment(side);
  }
  DrawMiddleLabel(canvas);
}

int32_t GeoVectorFigure::HitTest(const GeoRect& hitRect, int32_t /*flag*/) const {
  if (!IsDefined() || !IsVisible()) return 0;
  const GeoPointPair ends = Ends();
  // Only the shaft counts for picking; the strokes of the arrowhead are not tested.
  return hitRect.MeetsSegment(ends.first, ends.second) ? 1 : 0;
}

MbString GeoVectorFigure::NameText() const { return Joined(kMsgVector, " ", GetLabel()); }
MbString GeoVectorFigure::SnapText() const { return Joined(kMsgSnapToVector, "", GetLabel()); }

GeoTwoPointFigure* GeoVectorFigure::CreateFromPoints(GeoPointFigure* first, GeoPointFigure* second) const {
  auto* vector = new (std::nothrow) GeoVectorFigure(first, second);
  // As with the ray, the name needs the vector's own label, so it is shown from creation on; the
  // test covers a failed allocation.
  if (vector) vector->SetAttributeBits(kGeoAttrLabelShown, true);
  return vector;
}
