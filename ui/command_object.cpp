/*
 * Counts the holders of shared command objects, and follows a pen drag with an outline drawn by
 * inversion. A handle deletes the object when its last holder lets go, and swaps a shared one for
 * a clone before a change. A drag runs Begin, Track, End; Track and End hide the shape before
 * moving its points, because inverting the same lines again is what erases it.
 */
#include "ui/command_object.h"

#include "ui/ui_object.h"
#include "ui/ui_screen.h"

void CommandRef::Attach(CommandObject* object) {
  // Does not release an object already held; its count would stay too high.
  object_ = object;
  if (object_) ++object_->count_;
}

void CommandRef::Release() {
  CommandObject* object = object_;
  object_ = nullptr;
  if (!object) return;
  if (object->count_ < 2) {
    delete object;
  } else {
    --object->count_;
  }
}

CommandRef& CommandRef::operator=(CommandObject* object) {
  // Otherwise reassigning a solely held object would delete it in Release and then attach the dead
  // pointer.
  if (object == object_) return *this;
  Release();
  Attach(object);
  return *this;
}

CommandObject* CommandRef::MakeUnique() {
  if (object_ && object_->count_ > 1) {
    --object_->count_;
    object_ = object_->Clone();
    object_->count_ = 1;
  }
  return object_;
}

void CommandRef::CopyTo(CommandRef* out) const {
  if (!out) return;
  // Cloned first because out may be this very handle, whose Release can delete the source.
  CommandObject* copy = object_ ? object_->Clone() : nullptr;
  out->Release();
  out->Attach(copy);
}

bool DragTrack::Begin(UiPoint point) {
  if (active) return false;
  active = true;
  start = current = point;
  return true;
}

void DragTrack::Follow(UiPoint point, const UiObject* target) {
  current = point;
  if (!target) return;
  const UiRect area = UiRect::Of(0, 0, target->clientRect.Width() - 1, target->clientRect.Height() - 1);
  bool visible = false;
  const UiRect clipped = UiClipSegment(UiRect::Of(start.x, start.y, current.x, current.y), area, &visible);
  // A clipped start stays clipped for later moves; a segment wholly outside leaves both points
  // unclipped.
  if (visible) {
    start = {clipped.left, clipped.top};
    current = {clipped.right, clipped.bottom};
  }
}

void DragTrack::Finish(UiPoint point) {
  current = point;
  active = false;
}

int DragTracker::Begin(const CommandEvent& event) {
  if (!track_.Begin(UiPoint::FromPacked(event.point))) return 1;
  Show();
  return 1;
}

int DragTracker::Track(const CommandEvent& event) {
  if (!track_.active) return 0;
  Hide();
  track_.Follow(UiPoint::FromPacked(event.point), GetTarget());
  Show();
  return 1;
}

int DragTracker::End(const CommandEvent& event) {
  if (!track_.active) return 0;
  Hide();
  track_.Finish(UiPoint::FromPacked(event.point));
  return 1;
}

void RectDragTracker::DrawShape() { DrawDragRect(GetTarget(), Start(), Current()); }

void DrawDragRect(UiObject* target, UiPoint a, UiPoint b) {
  if (!target || !UiGetScreen()) return;
  UiRect r;
  r.SetNormalized(a.x, a.y, b.x, b.y);
  const Brush ink{1, 1, 0};
  // The shape comes and goes outside any redraw: a drawing of its own over it.
  UiScreen* s = UiGetScreen();
  // With the client area at (10, 20), corner (5, 5) is invalidated at (15, 25); the lines keep
  // client coordinates.
  UiRect onScreen = r;
  onScreen.Offset(target->clientRect.left, target->clientRect.top);
  s->BeginDraw(target);
  s->Invalidate(onScreen);
  target->LineAt(r.left, r.top, r.right, r.top, ink, 1, kUiInvert);
  target->LineAt(r.right, r.top, r.right, r.bottom, ink, 1, kUiInvert);
  target->LineAt(r.left, r.bottom, r.right, r.bottom, ink, 1, kUiInvert);
  target->LineAt(r.left, r.top, r.left, r.bottom, ink, 1, kUiInvert);
  s->EndDraw();
}
