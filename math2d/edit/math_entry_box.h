// The boxes of a column of calculations: MathEntryBox, an editable entry
// line evaluated by the engine with an exact/decimal choice of its own;
// MathResultBox (type 91), a display-only result; MathResultLine (type 93),
// a result box behind a small arrow icon, holding the engine's result control.
#pragma once

#include <cstdint>

#include "math2d/edit/math_edit_box.h"

class MbString;

class MathEntryBox : public MathEditBox {
 public:
  static constexpr int16_t kCopyId = 2201;

  MathEntryBox(const UiRect& bounds, int alignment, int16_t id, uint16_t style, bool readOnly, int16_t maxNodes,
               int16_t maxItems);

  void CopyFrom(MathEditControl* other) override;
  // A copy with the same place and mode; null when it has no content.
  MathEntryBox* Clone();
  void ResetMode();
  void ToggleMode();
  // The line evaluated into its result text; false for nothing to show.
  bool Evaluate(MbString* result, bool markSelection);
  // Evaluate with the engine's assist switch on for its duration.
  bool EvaluateAssisted(MbString* result, bool markSelection);

  // 0 follows the Standard/Decimal setting, 1 exact, 2 decimal; larger
  // values (a history line's own markers) are left alone by the mode
  // operations.
  uint8_t evalMode = 0;
};

class MathResultBox : public MathEditBox {
 public:
  static constexpr uint8_t kType = 91;
  static constexpr int16_t kCopyId = 2202;

  MathResultBox(const UiRect& bounds, int16_t id, uint16_t style, bool multiLine = false);

  void CopyFrom(MathEditControl* other) override;
  MathResultBox* Clone();
  // The box follows its control's height; content scrolled left with blank
  // room on the right comes back right.
  void FitToControl();
};

class MathResultLine : public MathEditFrame {
 public:
  static constexpr uint8_t kType = 93;
  static constexpr int16_t kIconId = 201;
  static constexpr int kIconWidth = 6;

  MathResultLine(const UiRect& bounds, int16_t id, uint16_t style);

  int16_t Message(UiMessage& message) override;
  void Resize(const UiRect& rect) override;
  MathEditControl* GetControl() const override { return box ? box->GetControl() : nullptr; }
  void SetControl(MathEditControl* c) override {
    if (box) box->SetControl(c);
  }
  MathResultBox* Clone();
  void Relayout();

  MathResultBox* box = nullptr;
};
