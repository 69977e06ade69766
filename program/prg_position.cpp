/*
 * Carries a pointer into main memory across calls that may move its target, by way of one slot in
 * the header that holds an address, with 0 for none. The guard saves the slot, publishes the
 * position, and at its end reads the moved position back, refreshes the run's bounds and restores
 * the old slot value. Nested guards must therefore end in reverse order.
 */
#include "program/prg_position.h"

#include "program/prg_run.h"

namespace {

bool InImage(const char* p) {
  const uint8_t* image = McsCurrentImage();
  const auto* b = reinterpret_cast<const uint8_t*>(p);
  return image && b >= image && b < image + kMcsImageSize;
}

}  // namespace

McsLe32* PrgPositionSlot() {
  McsHeader* h = McsGetHeader();
  return h ? &h->trackedPointer : nullptr;
}

void PrgSavePosition(const char** position) {
  const McsLe32* slot = PrgPositionSlot();
  const uint32_t address = slot ? static_cast<uint32_t>(*slot) : 0;
  *position = address ? reinterpret_cast<const char*>(McsAddrToPtr(address)) : nullptr;
}

void PrgRestorePosition(const char* position) {
  McsLe32* slot = PrgPositionSlot();
  if (!slot) return;
  *slot = position && InImage(position) ? McsPtrToAddr(position) : 0;
}

PrgTrackedPosition::PrgTrackedPosition(const char** position) : position_(position) {
  const McsLe32* slot = PrgPositionSlot();
  saved_ = slot ? static_cast<uint32_t>(*slot) : 0;
  tracking_ = slot && InImage(*position);
  if (tracking_) PrgRestorePosition(*position);
}

PrgTrackedPosition::~PrgTrackedPosition() {
  McsLe32* slot = PrgPositionSlot();
  if (!slot) return;
  if (tracking_) {
    // As the slot holds it, also when the store cleared it.
    *position_ = reinterpret_cast<const char*>(McsAddrToPtr(static_cast<uint32_t>(*slot)));
    // The program's data may have moved along with the position, so its start and end are looked
    // up again.
    PrgRefreshRunBounds();
  }
  *slot = saved_;
}
