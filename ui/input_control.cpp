// Input records, the two input controls and the character tests.
#include "ui/input_control.h"

#include <cstring>

#include "ui/ui_message.h"
#include "ui/ui_screen.h"

bool MbIsTwoByteKey(int code) { return code >= 0xEC00 && code <= 0xEEFF; }

bool MbIsInsertableChar(int code) { return (code >= 32 && code <= 126) || MbIsTwoByteKey(code); }

// Codes from 256 up count as keys, so a two-byte character such as 0xEC01 reaches OnKey and not
// OnChar; a handler picks it out with MbIsTwoByteKey.
bool InputIsKeyCode(int code) { return code == 8 || code == 600 || (code >= 606 && code <= 609) || code >= 256; }

InputRecord InputPenRecord(int32_t kind, UiPoint clientPoint) {
  InputRecord r;
  r.kind = kind;
  r.point = clientPoint;
  return r;
}

InputRecord InputKeyRecord(const UiMessage& m) {
  InputRecord r;
  r.code = m.data;
  r.kind = InputIsKeyCode(r.code) ? kInputKey : kInputChar;
  std::memcpy(&r.modifiers, m.payload, sizeof r.modifiers);
  return r;
}

namespace {

// A child's signal 8 as a signal record; false for any other message.
bool SignalRecord(const UiMessage& m, InputRecord* out) {
  if (m.type <= 127 || (m.type & 0xF) != 8) return false;
  out->kind = kInputSignal;
  // 136 is the lowest signal type, 128, plus the signal number 8: type 872 has the low nibble 8
  // and gives id (872 - 136) / 16 = 46.
  out->code = (m.type - 136) / 16;
  return true;
}

}  // namespace

InputControl::InputControl(const UiRect& bounds, uint16_t styleBits) : FocusControl(bounds, styleBits) {}

int16_t InputControl::Message(UiMessage& m) {
  InputRecord signal;
  if (SignalRecord(m, &signal)) return static_cast<int16_t>(DispatchInput(signal));
  return FocusControl::Message(m);
}

void InputControl::OnPenDown(UiPoint p) { DispatchInput(InputPenRecord(kInputPenDown, p)); }
void InputControl::OnPenUp(UiPoint p) { DispatchInput(InputPenRecord(kInputPenUp, p)); }
void InputControl::OnPenMove(UiPoint p) { DispatchInput(InputPenRecord(kInputPenMove, p)); }

int16_t InputControl::OnKeyMessage(UiMessage& m) { return static_cast<int16_t>(KeyToInput(m)); }

int InputControl::KeyToInput(const UiMessage& m) { return DispatchInput(InputKeyRecord(m)); }

int InputControl::DispatchInput(const InputRecord& input) {
  switch (input.kind) {
    case kInputSignal: return OnCommand(input);
    case kInputPenDown: OnInputPenDown(input); return 0;
    case kInputPenUp: OnInputPenUp(input); return 0;
    case kInputPenMove: OnInputPenMove(input); return 0;
    case kInputChar: return OnChar(input);
    case kInputKey: return OnKey(input);
    default: return InputDefault(input);
  }
}

void InputControl::InvertBox(const UiRect& box, bool inUpdate) {
  UiScreen* s = UiGetScreen();
  if (!s) return;
  // Outside an update the box is shifted by the client origin for Invalidate, while FillRectAt
  // below takes it in client coordinates. A caller that passes inUpdate must have opened the
  // drawing itself.
  if (!inUpdate) {
    UiRect area = box;
    area.Offset(clientRect.left, clientRect.top);
    s->BeginDraw(this);
    s->Invalidate(area);
  }
  FillRectAt(box, Brush{1, 1, Brush::kFill}, 0, kUiInvert);
  if (!inUpdate) s->EndDraw();
}

ModeInputControl::ModeInputControl(const UiRect& bounds, uint16_t styleBits) : FocusControl(bounds, styleBits) {}

ModeInputControl::~ModeInputControl() {
  delete mode_;
  delete pendingMode_;
}

int16_t ModeInputControl::Message(UiMessage& m) {
  InputRecord signal;
  if (SignalRecord(m, &signal)) return static_cast<int16_t>(DispatchInput(signal));
  return FocusControl::Message(m);
}

void ModeInputControl::OnPenDown(UiPoint p) { DispatchInput(InputPenRecord(kInputPenDown, p)); }
void ModeInputControl::OnPenUp(UiPoint p) { DispatchInput(InputPenRecord(kInputPenUp, p)); }
void ModeInputControl::OnPenMove(UiPoint p) { DispatchInput(InputPenRecord(kInputPenMove, p)); }

int16_t ModeInputControl::OnKeyMessage(UiMessage& m) {
  return static_cast<int16_t>(DispatchInput(InputKeyRecord(m)));
}

int ModeInputControl::DispatchInput(const InputRecord& input) {
  // A mode queued by an earlier handler takes over before mode_ is read, so this input already
  // goes to the new one. The old mode is deleted here, which is why a handler that has queued a
  // successor must not dispatch further input before it returns.
  CommitPendingMode();
  InputMode* mode = mode_;
  if (!mode) return 0;
  // Signal records have no case of their own and end in the mode's Default.
  switch (input.kind) {
    case kInputPenDown: mode->OnPenDown(input); return 0;
    case kInputPenUp: mode->OnPenUp(input); return 0;
    case kInputPenMove: mode->OnPenMove(input); return 0;
    case kInputDragEnter: mode->OnDragEnter(input); return 0;
    case kInputDragLeave: mode->OnDragLeave(input); return 0;
    case kInputChar: return mode->OnChar(input);
    case kInputKey: return mode->OnKey(input);
    default: return mode->Default(input);
  }
}

void ModeInputControl::SetMode(InputMode* mode) {
  // Passing the current mode again must not delete it, and the same holds below for a mode that is
  // still the pending one; both tests keep the object that is about to be used.
  if (mode != mode_) delete mode_;
  mode_ = mode;
  if (mode_) mode_->SetTarget(this);
  if (pendingMode_ != mode) delete pendingMode_;
  pendingMode_ = nullptr;
}

void ModeInputControl::SetPendingMode(InputMode* mode) {
  if (mode != pendingMode_) delete pendingMode_;
  pendingMode_ = mode;
}

InputMode* ModeInputControl::TakeMode() {
  // Nothing is deleted and the mode's target stays set; until another mode is set or committed,
  // DispatchInput returns 0 for whatever arrives.
  InputMode* taken = mode_;
  mode_ = nullptr;
  return taken;
}

void ModeInputControl::CommitPendingMode() {
  if (!pendingMode_) return;
  InputMode* next = pendingMode_;
  // Ownership moves to SetMode, so the slot is emptied first.
  pendingMode_ = nullptr;
  SetMode(next);
}
