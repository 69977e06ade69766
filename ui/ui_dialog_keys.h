// Spin buttons and the dialogs' default keys: Enter presses the default
// button, Escape the cancel button; pressing an object as the pen would.
#pragma once

#include <cstdint>
#include <string>

#include "ui/ui_controls.h"

// The rank of a child by its id: the highest positive rank is the default
// button, the lowest negative one the cancel button ("EXE" 999, "OK" 5 ...).
int UiDefaultKeyRank(uint16_t id);

// The default-key state a dialog keeps. Each of Enter and Escape presses its
// target at most once until Clear.
struct UiDefaultKeys {
  uint8_t state = 0;  // low nibble: Enter used; high nibble: Escape used
  UiObject* defaultTarget = nullptr;
  UiObject* cancelTarget = nullptr;

  void Clear() { state = 0; }
  // Fills the targets not yet set from the tree below root (root first, depth
  // first; the first of equal ranks wins).
  void Find(UiObject* root);
  // Key 13 presses the default target, 27 the cancel target; 1 when pressed.
  int HandleKey(const UiMessage& message);
};

// Pushes pen down at the object's centre, processes what is pending, pauses
// (UiSetPressPauseHook; 100 ms by default) and pushes pen up.
void UiPressObject(UiObject* object);
// The pause between the press and the release (null: 100 ms of SysBusyWait).
using UiPressPause = void (*)();
void UiSetPressPauseHook(UiPressPause pause);

// A pair of arrow buttons that step a number in a linked text (signal 8 up,
// 9 down). Vertical with style 0x1000 (ids 1010 up, 1011 down), else side by
// side (1012 left = down, 1013 right = up).
class UiSpinButton : public UiObject {
 public:
  static constexpr uint16_t kVertical = 0x1000;

  UiSpinButton(const UiRect& rect, uint16_t id, uint16_t style);

  int16_t Message(UiMessage& message) override;
  // key 9 subtracts the step, any other key adds it; the value stays in
  // minimum..maximum and is written back, zero-padded to the digits.
  void Step(int key);
  // The text that holds the number and the object to redraw with it.
  void Link(UiTextHolder* text, UiObject* owner) {
    linkedText_ = text;
    linkedObject_ = owner;
  }
  void SetRange(int32_t minimum, int32_t maximum, int16_t step, int16_t digits) {
    minimum_ = minimum, maximum_ = maximum, step_ = step, digits_ = digits;
  }

 private:
  std::string text_;  // the number last written (a borrowing holder refers to it)
  UiTextHolder* linkedText_ = nullptr;
  UiObject* linkedObject_ = nullptr;
  int32_t minimum_ = 0;
  int32_t maximum_ = 0;
  int16_t step_ = 0;
  int16_t digits_ = 0;
};

// The arrow pictures: up, down, left, right (7 x 4 and 4 x 7, 1 bit a pixel).
const UiBitmap* UiArrowImage(int direction);
