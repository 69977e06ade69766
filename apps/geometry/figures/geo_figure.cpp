// The figure base: construction, label, snapshots, dependents and their
// walks, and the base answers of the virtual operations.
#include "apps/geometry/figures/geo_figure.h"

#include <cstring>
#include <utility>

#include "apps/geometry/figures/geo_figure_list.h"
#include "apps/geometry/figures/geo_relation.h"
#include "numtext/mbtext.h"

// Implements the state and bookkeeping that figures share. A parent reaches its dependents through
// one sorted list, created on first use, and the searches and constraint count below walk that
// list. Two kinds of walk are used: raw nodes, which also show deleted dependents, and the list's
// own cursor, which skips them. Snapshot and SwapSnapshot work as a pair, the first filling the
// saved copies that the second exchanges with the live values.
int GeoParentDepthGuard::depth_ = 0;

GeoFigure::GeoFigure() = default;

GeoFigure::~GeoFigure() {
  if (!dependents_) return;
  // A dependent may outlive this parent (another list still holds it): it
  // must not keep a pointer to what is freed here.
  for (PtrListNode* node = dependents_->FirstRawNode(); node; node = dependents_->NextRawNode(node)) {
    if (GeoFigure* dependent = GeoSortedFigureList::FigureAt(node)) dependent->ForgetParent(this);
  }
  delete dependents_;
  dependents_ = nullptr;
}

// ---- label and style

void GeoFigure::SetLabel(const char* text) {
  const char* source = text ? text : "";
  int32_t kept = 0;
  // Whole characters only: a two-byte character that would pass the limit,
  // or a lead byte without its second byte, is left out.
  for (int32_t i = 0; source[i] != '\0';) {
    // With 13 bytes kept, a two-byte character would end at 15, past the limit of 14, so the label
    // stops at 13.
    const int32_t step = MbIsSpecialLead(static_cast<uint8_t>(source[i])) ? 2 : 1;
    if (step == 2 && source[i + 1] == '\0') break;
    if (i + step > kGeoLabelBytes) break;
    i += step;
    kept = i;
  }
  // Clearing all 15 bytes first supplies the terminating zero, since at most 14 are copied. The
  // text must therefore not point into label_ itself.
  std::memset(label_, 0, sizeof label_);
  std::memcpy(label_, source, static_cast<size_t>(kept));
}

void GeoFigure::SetLabel(const MbString& text) { SetLabel(text.Text()); }

void GeoFigure::CopyStyleFrom(const GeoFigure& other) {
  // Bits outside this mask stay as they were. For example, 0x8044 taking its style from 0x2020
  // becomes 0x2064: hidden, width 2, label shown, still defined.
  constexpr uint16_t kStyle = kGeoAttrLabelShown | kGeoAttrWidthMask | kGeoAttrVisible;
  attributes_ = static_cast<uint16_t>((attributes_ & ~kStyle) | (other.attributes_ & kStyle));
}

void GeoFigure::CopyWordsFrom(const GeoFigure& other) {
  state_ = other.state_;
  attributes_ = other.attributes_;
  flags_ = other.flags_;
}

// ---- snapshots

void GeoFigure::Snapshot() {
  // The state word is not saved, so a later swap leaves the undo state and constraint weight
  // alone.
  savedAttributes_ = attributes_;
  savedFlags_ = flags_;
  std::memcpy(savedLabel_, label_, sizeof label_);
}

void GeoFigure::SwapSnapshot() {
  // A second call reverses the first. Without an earlier Snapshot the saved words are zero, and
  // the swap would make the figure undefined and invisible.
  std::swap(attributes_, savedAttributes_);
  std::swap(flags_, savedFlags_);
  char label[sizeof label_];
  std::memcpy(label, label_, sizeof label_);
  std::memcpy(label_, savedLabel_, sizeof label_);
  std::memcpy(savedLabel_, label, sizeof label_);
}

// ---- base answers

int32_t GeoFigure::RecountConstraints() {
  state_ = static_cast<uint16_t>(state_ & ~(kGeoStateVisited | kGeoStateSolved));
  int32_t total = 0;
  if (dependents_) {
    for (PtrListNode* node = dependents_->FirstRawNode(); node; node = dependents_->NextRawNode(node)) {
      const GeoFigure* dependent = GeoSortedFigureList::FigureAt(node);
      // Raw nodes include deleted figures, which must not add their weight.
      if (dependent && !dependent->IsDeleted()) total += dependent->ConstraintWeight();
    }
  }
  // Either flag or both add 2 once: dependents of weight 2 and 1 on a measured figure give 5.
  if (flags_ & (kGeoFlagMeasured | kGeoFlagFree)) total += 2;
  constraintTotal_ = total;
  return total;
}

GeoPoint GeoFigure::GetDirection() const {
  GeoPoint d;
  d.x = DecimalNumber(1);
  return d;
}

void GeoFigure::DrawSelection(GeoViewTransform& canvas) {
  if (!IsDefined() || !IsVisible()) return;
  if (IsSelected() || (attributes_ & kGeoAttrHighlighted)) DrawMark(canvas, 1);
}

bool GeoFigure::SameKindAs(const GeoFigure* other) const {
  // Only this figure's measured flag counts, so swapping the two figures can change the answer.
  return other && other->KindCode() == KindCode() && (flags_ & kGeoFlagMeasured) == 0;
}

// ---- dependents

void GeoFigure::AddDependent(GeoFigure* figure) {
  if (!figure) return;
  if (!dependents_) dependents_ = new GeoSortedFigureList;
  dependents_->Add(figure);
}

void GeoFigure::RemoveDependent(GeoFigure* figure) {
  if (dependents_) dependents_->Remove(figure);
}

GeoFigure* GeoFigure::FirstDependent() const { return dependents_ ? dependents_->First() : nullptr; }
GeoFigure* GeoFigure::NextDependent() const { return dependents_ ? dependents_->Next() : nullptr; }
GeoFigure* GeoFigure::FirstActiveDependent() const { return dependents_ ? dependents_->FirstActive() : nullptr; }
GeoFigure* GeoFigure::NextActiveDependent() const { return dependents_ ? dependents_->NextActive() : nullptr; }

GeoFigure* GeoFigure::FindDependentByKind(int32_t kind) const {
  // This moves the list's shared cursor, so it must not be called inside another cursor walk of
  // the same figure's dependents.
  for (GeoFigure* f = FirstDependent(); f; f = NextDependent()) {
    if (f->KindCode() == kind) return f;
  }
  return nullptr;
}

GeoFigure* GeoFigure::FindRelation(const GeoFigure* figure, uint32_t type) const {
  for (GeoFigure* f = FirstDependent(); f; f = NextDependent()) {
    if (f->TypeCode() != type) continue;
    const auto* relation = dynamic_cast<const GeoRelation*>(f);
    if (relation && relation->OtherParent(this) == figure) return f;
  }
  return nullptr;
}

bool GeoFigure::IsRelatedTo(const GeoFigure* figure) const {
  // Dependents whose visited bit is set are passed over, so the answer depends on the marks left
  // by a walk in progress.
  for (GeoFigure* f = FirstActiveDependent(); f; f = NextActiveDependent()) {
    const auto* relation = dynamic_cast<const GeoRelation*>(f);
    if (relation && relation->OtherParent(this) == figure) return true;
  }
  return false;
}
