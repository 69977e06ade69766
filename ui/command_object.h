// CommandObject: a small counted object bound to a target (as a rule the
// window it works on): the base of pen tools, menu commands and small editors.
// CommandRef: the handle that counts its holders and copies a shared object
// before a change. DragTracker and RectDragTracker: follow the pen from a
// start point, drawing and erasing a shape in inverting lines.
#pragma once

#include <cstdint>

#include "ui/ui_rect.h"

class UiObject;

// What the pen-following hooks receive: the pen point (client coordinates)
// in the third word.
struct CommandEvent {
  uint32_t kind = 0;
  uint32_t code = 0;
  uint32_t point = 0;  // packed UiPoint
};

class CommandObject {
 public:
  CommandObject() = default;
  explicit CommandObject(UiObject* target) : target_(target) {}
  // A copy has the same target and count 0.
  CommandObject(const CommandObject& other) : target_(other.target_) {}
  CommandObject& operator=(const CommandObject&) = delete;
  virtual ~CommandObject() = default;

  virtual uint16_t Kind() const { return 0; }
  virtual UiObject* GetTarget() const { return target_; }
  virtual void SetTarget(UiObject* target) { target_ = target; }
  virtual void Hook() {}
  // The first three are the drag tracker's start, finish and follow.
  virtual int Begin(const CommandEvent&) { return 0; }
  virtual int End(const CommandEvent&) { return 0; }
  virtual int Track(const CommandEvent&) { return 0; }
  virtual void Hook4(uint32_t) {}
  virtual void Hook5(uint32_t) {}
  virtual void Hook6(uint32_t) {}
  virtual void* Query1(uint32_t) { return nullptr; }
  virtual void* Query2(uint32_t) { return nullptr; }
  virtual int Query() const { return 0; }
  virtual void LastHook() {}
  // A new object of the same class with the same target and state, count 0.
  virtual CommandObject* Clone() const = 0;

  int32_t Count() const { return count_; }

 private:
  friend class CommandRef;
  UiObject* target_ = nullptr;
  int32_t count_ = 0;
};

class CommandRef {
 public:
  CommandRef() = default;
  ~CommandRef() { Release(); }
  CommandRef(const CommandRef&) = delete;
  CommandRef& operator=(const CommandRef&) = delete;

  // Holds object and counts it (nothing counted for null).
  void Attach(CommandObject* object);
  // Deletes the object when this was its last holder (a count below 2),
  // otherwise counts one holder less; the handle becomes null.
  void Release();
  // Nothing when the object is already held.
  CommandRef& operator=(CommandObject* object);
  // A shared object is replaced by a clone held by this handle alone.
  CommandObject* MakeUnique();
  // out gets a clone of its own (null for an empty handle).
  void CopyTo(CommandRef* out) const;

  CommandObject* Get() const { return object_; }
  CommandObject* operator->() const { return object_; }

 private:
  CommandObject* object_ = nullptr;
};

// The pen-following state of a drag: one routine serves the command-object
// tracker below and the pane tool tracker (PaneDragTracker).
struct DragTrack {
  UiPoint start;
  UiPoint current;
  bool active = false;

  // Starts at point; false when a drag is already active.
  bool Begin(UiPoint point);
  // Moves to point and clips the start-to-point segment to target's client
  // area (both ends taken from the clipped segment).
  void Follow(UiPoint point, const UiObject* target);
  // Takes point as the last one and ends the drag.
  void Finish(UiPoint point);
};

// The outline of the rectangle spanned by a and b, inverted, in target's
// client coordinates, in a drawing of its own.
void DrawDragRect(UiObject* target, UiPoint a, UiPoint b);

class DragTracker : public CommandObject {
 public:
  explicit DragTracker(UiObject* target) : CommandObject(target) {}

  // Starts the drag at the event's point; nothing when already active.
  int Begin(const CommandEvent& event) override;
  // Hides the shape and ends the drag; nothing when inactive.
  int End(const CommandEvent& event) override;
  // Moves the current point, clipped to the target's client area.
  int Track(const CommandEvent& event) override;
  CommandObject* Clone() const override { return new DragTracker(*this); }
  virtual void Redraw() { DrawShape(); }
  virtual void DrawShape() {}
  virtual void Show() { Redraw(); }
  virtual void Hide() { Redraw(); }

  bool Active() const { return track_.active; }
  UiPoint Start() const { return track_.start; }
  UiPoint Current() const { return track_.current; }

 protected:
  DragTracker(const DragTracker&) = default;

 private:
  DragTrack track_;
};

// Draws the rectangle spanned by the start and the current point.
class RectDragTracker : public DragTracker {
 public:
  explicit RectDragTracker(UiObject* target) : DragTracker(target) {}
  void DrawShape() override;
  CommandObject* Clone() const override { return new RectDragTracker(*this); }

 protected:
  RectDragTracker(const RectDragTracker&) = default;
};
