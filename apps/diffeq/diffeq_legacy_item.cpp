/*
 * Reads and writes one equation item as four expressions and a kind, in the same order both ways.
 */
#include "apps/diffeq/diffeq_legacy_item.h"

#include "ui/data_stream.h"

void DiffEqLegacyItem::Load(DataStream& stream) {
  ExprHandle a, b;
  a.LoadStored(stream);
  b.LoadStored(stream);
  third.LoadStored(stream);
  fourth.LoadStored(stream);
  // Both pairs are filled before the kind, because the fallback for old streams tests the second
  // one.
  first.AssignHandle(a);
  second.AssignHandle(b);
  if (stream.CurrentVersion() >= 2) {
    kind = stream.ReadInt16();
  } else {
    kind = second.IsEmpty() ? 1 : 2;
  }
}

void DiffEqLegacyItem::Save(DataStream& stream) const {
  first.SaveStored(stream);
  second.SaveStored(stream);
  third.SaveStored(stream);
  fourth.SaveStored(stream);
  stream.WriteInt16(kind);
}
