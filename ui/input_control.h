// InputControl and ModeInputControl: focus controls that turn the window
// system's pen, key and signal messages into input records and hand them to
// virtual handlers (InputControl) or to an exchangeable input mode object
// (ModeInputControl); InputMode, the interface of those mode objects; and
// the two character tests of edit fields.
#pragma once

#include <cstdint>

#include "math2d/edit/focus_control.h"

// Kinds of input records.
enum InputKind : int32_t {
  kInputPenDown = 1,
  kInputPenUp = 2,
  kInputPenMove = 3,
  kInputDragEnter = 4,
  kInputDragLeave = 5,
  kInputSignal = 6,
  kInputChar = 7,
  kInputKey = 8,
};

// One input: pen records carry the point in client coordinates; character
// and key records the code and the key message's modifier word (bits 0-1
// the shift state, the high half a second key code); a signal the child's id.
struct InputRecord {
  int32_t kind = 0;
  int32_t code = 0;
  UiPoint point;
  uint32_t modifiers = 0;

  bool Shifted() const { return (modifiers & 3) != 0; }
};

// True for the codes an edit field may insert: 32 to 126 and the two-byte
// handheld characters 0xEC00 to 0xEEFF (13 is let through separately).
bool MbIsInsertableChar(int code);
// True for a key code 0xEC00 to 0xEEFF: a two-byte handheld character that
// is inserted as a character.
bool MbIsTwoByteKey(int code);
// True for the key codes that make key records: 8, 600, 606-609 and every
// code of 256 or more.
bool InputIsKeyCode(int code);

class InputControl : public FocusControl {
 public:
  InputControl(const UiRect& bounds, uint16_t style);

  // A child's signal 8 (type above 127, low nibble 8) becomes a signal record
  // with the child's id; everything else as the focus control's.
  int16_t Message(UiMessage& message) override;
  void OnPenDown(UiPoint point) override;
  void OnPenUp(UiPoint point) override;
  void OnPenMove(UiPoint point) override;
  // The key message through KeyToInput.
  int16_t OnKeyMessage(UiMessage& message) override;

  // Turns a key message into a character record (codes below 256 other than
  // the key codes) or a key record, and dispatches it.
  virtual int KeyToInput(const UiMessage& message);
  // Signals to OnCommand, pen records to the pen handlers, characters to
  // OnChar, keys to OnKey, anything else to InputDefault.
  virtual int DispatchInput(const InputRecord& input);
  virtual int OnCommand(const InputRecord&) { return 0; }
  virtual void OnInputPenDown(const InputRecord&) {}
  virtual void OnInputPenUp(const InputRecord&) {}
  virtual void OnInputPenMove(const InputRecord&) {}
  virtual int OnChar(const InputRecord&) { return 0; }
  virtual int OnKey(const InputRecord&) { return 0; }
  virtual int InputDefault(const InputRecord&) { return 0; }

  // Inverts a box (client coordinates) on the screen, inside a screen update
  // of its own unless the caller is inside one.
  void InvertBox(const UiRect& box, bool inUpdate);

  // Two bytes of the control's own (1 and 0 at construction).
  uint8_t inputFlag = 1;
  uint8_t inputState = 0;
};

class ModeInputControl;

// The mode object of a ModeInputControl: it receives the control's input.
class InputMode {
 public:
  InputMode() = default;
  InputMode(const InputMode&) = delete;
  InputMode& operator=(const InputMode&) = delete;

  virtual int16_t Kind() const { return 0; }
  virtual ModeInputControl* Target() const { return target_; }
  virtual void SetTarget(ModeInputControl* target) { target_ = target; }
  virtual void OnPenDown(const InputRecord&) {}
  virtual void OnPenUp(const InputRecord&) {}
  virtual void OnPenMove(const InputRecord&) {}
  virtual void OnDragEnter(const InputRecord&) {}
  virtual void OnDragLeave(const InputRecord&) {}
  // The payload of a drag request (message 3854).
  virtual void OnDragRequest(void*) {}
  virtual int OnChar(const InputRecord&) { return 0; }
  virtual int OnKey(const InputRecord&) { return 0; }
  virtual int Default(const InputRecord&) { return 0; }
  virtual ~InputMode() = default;
  virtual void Idle() {}
  virtual InputMode* Clone() const = 0;

 private:
  ModeInputControl* target_ = nullptr;
};

class ModeInputControl : public FocusControl {
 public:
  ModeInputControl(const UiRect& bounds, uint16_t style);
  ~ModeInputControl() override;

  int16_t Message(UiMessage& message) override;
  void OnPenDown(UiPoint point) override;
  void OnPenUp(UiPoint point) override;
  void OnPenMove(UiPoint point) override;
  int16_t OnKeyMessage(UiMessage& message) override;

  // Commits a pending mode, then hands the input to the current mode.
  virtual int DispatchInput(const InputRecord& input);

  // Deletes the current mode, makes mode (owned) the current one with this
  // control as its target, and deletes a pending one.
  void SetMode(InputMode* mode);
  // Replaces the pending mode (owned).
  void SetPendingMode(InputMode* mode);
  // A pending mode replaces the current one.
  void CommitPendingMode();
  // Hands the current mode to the caller, who owns it from then on; the
  // control is left without one. A mode that is still running its handler
  // is retired this way rather than deleted under it.
  InputMode* TakeMode();
  InputMode* Mode() const { return mode_; }
  InputMode* PendingMode() const { return pendingMode_; }

  uint8_t inputFlag = 1;
  uint8_t inputState = 0;

 private:
  InputMode* mode_ = nullptr;
  InputMode* pendingMode_ = nullptr;
};

// The records both controls make of pen and key messages.
InputRecord InputPenRecord(int32_t kind, UiPoint clientPoint);
InputRecord InputKeyRecord(const UiMessage& message);
