// The stored record of DiffEqGraphObject (version 13) and its reading for
// record versions 1 to 13, with the item list of version 3.
#include "apps/diffeq/diffeq_graph_object.h"
#include "apps/diffeq/diffeq_legacy_item.h"
#include "apps/geometry/plots/geo_view_transform.h"
#include "numtext/number_text.h"
#include "ui/data_stream.h"

namespace {

// Writes the graph object as one fixed sequence of fields and reads it back in the same order.
// Nothing in the sequence is tagged, so Load finds its place purely by the version taken at its
// start, branching where older records lack a field or lay it out differently. Plain values are
// applied after a stream.Ok() check, so a record that breaks off keeps the values the object
// already had. Loading ends by dropping the field buffers and curves, which are then computed
// anew.
bool IsOrdinary(const DecimalNumber& d) { return BcdClassify(&d) == kDecimalFinite; }

// Runs f with the stream's working version set to version.
template <typename F>
void WithVersion(DataStream& stream, uint16_t version, F f) {
  // SwapCurrentVersion hands back the version it replaces; putting that back lets the fields after
  // f be read under the record's own version.
  const uint16_t previous = stream.SwapCurrentVersion(version);
  f();
  stream.SwapCurrentVersion(previous);
}

}  // namespace

// The order here must stay that of Load's newest branches. A new field needs a higher version and
// a matching test in Load, or older records are read out of step.
void DiffEqGraphObject::Save(DataStream& stream) {
  stream.WriteInt16(static_cast<int16_t>(Kind()));
  stream.WriteByte(initial_.arrows);
  stream.WriteByte(initial_.unitVectors);
  stream.WriteByte(initial_.fieldShown);
  const uint8_t reserved[20] = {};
  stream.WriteBytes(reserved, sizeof reserved);
  if (view_) {
    const DecimalNumber zero;
    const DecimalNumber sx = view_->ScaleX(), sy = view_->ScaleY();
    // A view with a zero or non-finite scale leaves the cached values alone, so the last usable
    // view is written instead.
    if (IsOrdinary(sx) && IsOrdinary(sy) && sx != zero && sy != zero && view_->Origin().IsFinite()) {
      cachedScaleX_ = sx;
      cachedScaleY_ = sy;
      cachedOrigin_ = view_->Origin();
    }
  }
  stream.WriteNumber(cachedScaleX_);
  stream.WriteNumber(cachedScaleY_);
  stream.WriteNumber(cachedOrigin_.x);
  stream.WriteNumber(cachedOrigin_.y);
  firstOrder_->Save(stream);
  planeSystem_->Save(stream);
  general_->Save(stream);
  figures_.SaveAll(stream);
  xRange.Save(stream);
  yRange.Save(stream);
  stream.WriteInt16(static_cast<int16_t>(initial_.fieldColumns));
  stream.WriteInt16(static_cast<int16_t>(initial_.fieldRows));
  stream.WriteInt16(static_cast<int16_t>(initial_.direction));
  // The kind sits above four clear bits: kind 2 is written as 32, and Load sees 32 & 15 = 0 and
  // takes 32 / 16 = 2.
  stream.WriteInt16(static_cast<int16_t>(initial_.Kind() << 4));
  initial_.Save(stream);
  stream.WriteByte(static_cast<uint8_t>(initial_.axesMode));
}

void DiffEqGraphObject::Load(DataStream& stream) {
  const uint16_t v = stream.CurrentVersion();
  figures_.DeleteAll();
  if (v >= 4) {
    const int16_t kind = stream.ReadInt16();
    if (stream.Ok()) SetKind(kind);
    if (v == 8) {
      const uint8_t h = stream.ReadByte();
      const uint8_t vertical = stream.ReadByte();
      if (stream.Ok()) {
        SetHorizontal(h);
        SetVertical(vertical);
        const int32_t t = current_->EffectiveHorizontal();
        // Version 8 derives the independent variable from the horizontal one, held to 0 or 1: -1
        // gives 0 and 3 gives 1.
        SetIndependent(t < 0 ? 0 : t > 1 ? 1 : t);
      }
    }
    if (v >= 6) {
      const uint8_t arrows = stream.ReadByte();
      const uint8_t unit = stream.ReadByte();
      if (stream.Ok()) {
        initial_.arrows = arrows >= 5 ? 0 : arrows;
        initial_.unitVectors = unit >= 2 ? 0 : unit;
      }
    } else {
      // Versions 4 and 5 hold two expressions here; they are read just to move the stream past
      // them.
      ExprHandle dropped;
      dropped.LoadStored(stream);
      dropped.LoadStored(stream);
    }
  }
  initial_.fieldShown = 1;
  if (v >= 12) {
    const uint8_t shown = stream.ReadByte();
    uint8_t reserved[20];
    stream.ReadBytes(reserved, sizeof reserved);
    if (stream.Ok()) initial_.fieldShown = shown;
  }
  if (v >= 13) {
    DecimalNumber sx, sy;
    GeoPoint origin;
    stream.ReadNumber(&sx);
    stream.ReadNumber(&sy);
    stream.ReadNumber(&origin.x);
    stream.ReadNumber(&origin.y);
    if (stream.Ok()) SetCachedView(sx, sy, origin);
  } else {
    cachedScaleX_.Clear();
    cachedScaleY_.Clear();
  }
  // Version 3 kept its equations as an item list after the view fields.
  if (v != 3) {
    // Before version 9 one set is stored, that of the current kind, so SetKind must have run by
    // now.
    if (v < 9) {
      current_->Load(stream);
    } else {
      firstOrder_->Load(stream);
      planeSystem_->Load(stream);
      general_->Load(stream);
    }
    if (v < 10) {
      WithVersion(stream, 2, [&] { figures_.LoadAll(stream, true); });
    } else {
      figures_.LoadAll(stream, true);
    }
  }
  // Versions 1 and 2 keep a single equation, placed after the figures; it replaces the set's
  // content.
  if (v <= 2 && stream.Ok()) {
    current_->Truncate(0);
    auto equation = std::make_unique<DiffEqEquation>();
    equation->Load(stream);
    current_->SetItem(0, std::move(equation));
  }
  if (v == 3) LoadLegacyItems(stream);

  if (stream.Ok()) {
    GeoRange x, y;
    x.Load(stream);
    y.Load(stream);
    if (stream.Ok()) {
      SetXRange(x.min, x.max);
      SetYRange(y.min, y.max);
    }
  }
  if (stream.Ok()) {
    const int16_t columns = stream.ReadInt16();
    const int16_t rows = stream.ReadInt16();
    const int16_t direction = stream.ReadInt16();
    const int16_t listKind = stream.ReadInt16();
    if (stream.Ok()) {
      // A grid outside 1 to 40 is refused as the setters refuse it.
      if (columns >= 1 && columns <= kMaxGrid) initial_.fieldColumns = columns;
      if (rows >= 1 && rows <= kMaxGrid) initial_.fieldRows = rows;
      initial_.direction = direction > 2 ? 2 : direction < 0 ? 0 : direction;
      initial_.Truncate(0);
      // Any low bit set means the word holds no shifted kind, and the graph's own kind is used.
      initial_.SetKind((listKind & 0xF) != 0 ? Kind() : listKind / 16);
      initial_.Load(stream);
      CopyPositions();
    }
  }
  // Conditions from before version 9 take the x range as their solve range, so this must follow
  // the loading of the ranges.
  if (v < 9) {
    for (int32_t i = 0; i < initial_.Count(); ++i)
      if (DiffEqInitialCondition* c = initial_.Condition(i)) c->SetRange(xRange.min, xRange.max);
  }
  if (v > 10) {
    const uint8_t axes = stream.ReadByte();
    if (stream.Ok()) initial_.axesMode = axes > 2 ? 2 : axes;
  }
  FreeField();
  FreeCurves();
  FlagChange();
}

void DiffEqGraphObject::LoadLegacyItems(DataStream& stream) {
  const int16_t index = stream.ReadInt16();
  DiffEqLegacyList items;
  items.Load(stream);
  if (stream.Ok()) {
    const DiffEqLegacyItem* chosen = items.Item(index);
    SetKind(chosen ? chosen->kind : 1);
    current_->Truncate(0);
    for (int32_t i = 0; i < items.Count(); ++i) {
      const DiffEqLegacyItem* item = items.Item(i);
      if (!item) continue;
      const uint8_t selected = i == index ? 1 : 0;
      for (const ExprPair* pair : {&item->first, &item->second}) {
        // An item yields one or two equations: the first pair is added even when invalid, the
        // second only when valid. Both are selected when the item is the chosen one.
        if (pair == &item->second && !pair->IsValid()) break;
        if (current_->Count() >= kMaxEquations) break;
        auto equation = std::make_unique<DiffEqEquation>();
        equation->SetExpression(*pair);
        equation->SetSelected(selected);
        current_->SetItem(current_->Count(), std::move(equation));
      }
    }
    CopyPositions();
  }
  WithVersion(stream, 2, [&] { figures_.LoadAll(stream, true); });
}
