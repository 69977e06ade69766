// Graph3DFunctionLine: one line of the 3D graph editor, showing and editing one 3D function
// slot: the selection box, the label and one edit field for z = f(x, y), or three labelled
// fields (Xst, Yst, Zst) for a parametric surface. It stores what is executed at once and
// keeps at most one line of its page selected: the function the 3D graph window draws.
#pragma once

#include <cstdint>

#include "apps/graph/editor_sheet.h"
#include "ui/ui_text_holder.h"

class MathEditControl;

class Graph3DFunctionLine : public EditorSheetLine {
 public:
  static constexpr int16_t kMainId = 2501;
  static constexpr int16_t kSecondId = 2502;
  static constexpr int16_t kThirdId = 2503;
  static constexpr int kFieldLimit = 500;
  static constexpr int kBoxWidth = 7;

  // The texts are display texts; null means none (the label then ends in ':').
  Graph3DFunctionLine(const UiRect& rect, const char* mainText, const char* secondText, const char* thirdText,
                      int slot, int type);
  ~Graph3DFunctionLine() override;

  int16_t Message(UiMessage& message) override;
  void Draw() override;

  // Switching on a line whose main field holds a function first switches off every line of
  // the page; the slot's main variable carries the flag in byte 3 of its attribute word.
  void SetSelected(int flag) override;
  int IsSelected() const override { return selected_; }
  // Stores the fields with text (third, second, main); 0 when nothing failed.
  int Store(int report) override;
  MathEditControl* MainField() const override { return fields_[0]; }
  // The main field and, for a parametric line, the last one (what cursor up from below reaches).
  int Fields(MathEditControl** out) const override;

  // Every line of the page holding line switched off.
  static void UnselectAll(Graph3DFunctionLine* line);

  // The sheet's type choice: only a line whose fields are all empty changes.
  void SetType(int type);
  // Puts the fields after their labels one under the other; the line's height follows them.
  void Layout();

  int Type() const { return type_; }
  int Slot() const { return slot_; }
  // Field 0 (main), 1 or 2.
  MathEditControl* Field(int index) const { return index >= 0 && index < 3 ? fields_[index] : nullptr; }
  const char* Label(int index) const { return labels_[index >= 0 && index < 3 ? index : 0].Text(); }
  // Sets the flag without touching the store (the sheet after building the line).
  void SetSelectedFlag(int flag) { selected_ = flag ? 1 : 0; }
  UiRect BoxRect() const;

 private:
  bool Parametric() const;
  int IndexOf(const UiObject* object) const;
  bool HasText(int index) const;
  void Relabel();
  void VariableName(int index, char* out) const;
  // Stores field index; execute moves the focus on, report shows a failure. 0 on success.
  int StoreField(int index, bool execute, bool report);
  void WriteSelectedByte(uint8_t value);
  void Notify();
  void OnTap(UiPoint point);
  void OnContentChanged(int index);
  void TakeSheetType();
  void MoveFocus(int key, int from);
  void FocusField(MathEditControl* field);

  UiTextHolder labels_[3] = {{true, 1}, {true, 1}, {true, 1}};
  uint16_t type_;
  int32_t slot_;
  MathEditControl* fields_[3] = {};
  int32_t has_[3] = {};
  int32_t selected_ = 0;
  bool pressed_ = false;
};
