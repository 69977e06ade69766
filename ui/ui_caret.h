// UiCaret: the one blinking text caret of the window system, shared by every
// text field; it saves the pixels under its shape and puts them back.
#pragma once

#include <cstdint>

#include "ui/ui_object.h"
#include "ui/ui_screen.h"

// What an owner hands to Attach: the bar height and the insets of its clip
// rect inside which the caret may appear (six bytes the caret does not read).
struct UiCaretParams {
  int16_t height = 10;
  uint8_t reserved[6] = {};
  int16_t marginLeft = 0;
  int16_t marginTop = 0;
  int16_t marginRight = 0;
  int16_t marginBottom = 0;
};

// The caret object: a UiObject that only receives the blink timer's ticks,
// and the caret operations all users call.
class UiCaret : public UiObject {
 public:
  static constexpr uint16_t kTimerId = 0xFF9D;
  static constexpr int kThinBar = 1;
  static constexpr int kThickBar = 2;
  static constexpr int kDottedBar = 3;
  enum Phase { kHidden = 0, kPlaced = 1, kDrawn = 2, kDetached = 3 };

  UiCaret();
  ~UiCaret() override;

  // A tick (message 30) while placed blinks.
  int16_t Message(UiMessage& message) override;

  // Makes owner the caret's owner with a shape kind; starts blinking.
  virtual void Attach(UiObject* owner, int kind, const UiCaretParams& params);
  // Positions the shape below-right of point (height -1 keeps the height),
  // saves the pixels under it and draws it; true when shown. flag 0: both
  // ends must lie in the owner's caret area, else the shape must meet it.
  virtual bool Place(UiPoint point, int flag, int height);
  virtual void Hide();
  virtual int Width() const;
  virtual int Height() const { return height_; }
  virtual void Detach();
  virtual void DrawShape();
  virtual void Erase();
  virtual void Blink();

  bool ShapeIntersects(const UiRect& rect, UiPoint point) const;
  // Forgets the saved pixels (the owner redrew itself over them).
  void ForgetDrawn();

  void SetEnabled(bool on) { enabled_ = on; }
  bool Enabled() const { return enabled_; }
  bool Placed() const { return placed_; }
  int BlinkPhase() const { return phase_; }
  // The flag of the last Place: how its owner lets it stand at the edge of its area.
  int PlaceFlag() const { return placeFlag_; }
  // The last Place was refused only because the shape lay outside its owner's area: the
  // owner still wants it there, and a scroll that brings it inside shows it.
  bool WaitsOutside() const { return waitsOutside_; }
  const UiRect& Shape() const { return shape_; }
  int Kind() const { return kind_; }

 private:
  friend void UiCaretMoveSuspended(int dx, int dy);
  friend void UiCaretResume(int flag);
  friend bool UiCaretSuspend();

  bool placed_ = false;
  bool timerRunning_ = false;
  UiTextColours colours_{1, 1, 0};
  UiPoint point_;
  UiPoint endPoint_;
  int kind_ = kThickBar;
  bool enabled_ = false;
  UiRect shape_;
  bool drawn_ = false;
  UiRect savedRect_;
  UiSavedArea saved_;
  int height_ = 8;
  UiCaretParams params_;
  int phase_ = kDetached;
  int placeFlag_ = 0;
  bool waitsOutside_ = false;
  // A Place asked for while the caret was suspended, made when it resumes.
  bool pending_ = false;
  UiPoint pendingPoint_;
  int pendingFlag_ = 0;
  int pendingHeight_ = -1;
};

// The caret, made when there is none (the count becomes 1 then, and is not
// changed otherwise).
UiCaret* UiCaretAcquire();
// Makes the caret when there is none and counts one more user.
void UiCaretAddRef();
// One user less; at 0 the caret is deleted.
void UiCaretRelease();
bool UiCaretExists();
UiObject* UiCaretOwner();
// Clears the owner when it is object; returns the previous owner.
UiObject* UiCaretReleaseOwner(UiObject* object);
bool UiCaretIsShownFor(const UiObject* object);
// The current caret is enabled and object is its owner or an ancestor of it.
bool UiCaretOwnerWithin(const UiObject* object);
// Scrolling windows: hide while their contents move, move along, show again. Every
// UiCaretSuspend is followed by UiCaretResume, whether it hid the caret or not: the
// suspended flag refuses every Place until then. Resume shows the caret again when it was
// placed or waited outside its owner's area at the suspend, never one its owner had hidden.
bool UiCaretSuspend();
void UiCaretMoveSuspended(int dx, int dy);
void UiCaretResume(int flag);
// The flag the current caret was last placed with (0 when there is none): a scroll shows
// the caret again as its owner shows it.
int UiCaretPlaceFlag();
