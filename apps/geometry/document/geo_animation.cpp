// The least animation's stored form.
#include "apps/geometry/document/geo_animation.h"

#include "ui/data_stream.h"

void GeoAnimation::Save(DataStream& stream) {
  stream.WriteInt32(steps_);
  items_.SaveAll(stream);
  stream.WriteInt32(0);
}

void GeoAnimation::Load(DataStream& stream) {
  if (stream.Failed()) return;
  steps_ = stream.ReadInt32();
  items_.LoadAll(stream, true);
  const int32_t count = stream.ReadInt32();
  // Each trace takes at least the two references' bytes: the data's own
  // end bounds the loop.
  for (int32_t i = 0; i < count && stream.Ok(); ++i) {
    if (stream.ReadObject() && stream.Ok()) stream.ReadObject();
  }
}

void GeoAnimation::PurgeTraces() { items_.PurgeDeleted(nullptr); }
