// GraphFuncLine: one line of the graph editor, showing and editing one graph function slot:
// the selection box, the label, the edit field (two for a parametric line) and the style
// sample. It stores what is executed at once and keeps the attribute words of the slot's
// records in step with its selection, style and type; its style and type dialogs.
#pragma once

#include <cstdint>

#include "apps/graph/editor_sheet.h"
#include "ui/ui_text_holder.h"

class MathEditControl;

// The parameter text a function name implies: "x" for names beginning "y", "y" for "x",
// "t" for "xt" and "yt", 0xED 0x6E for "r", "x,y" for "z" and 1 to 100, "s,t" for "Xst",
// "Yst" and "Zst" and 1 to 100; the empty text otherwise.
const char* FuncVarParamText(const char* name);
// Stores text as the function variable folder\name (type 72) with the attribute word and
// the parameter text of the name: 0, 2 for a syntax error with *errorPosition (bytes into
// text) set, 4 when memory is full, or another code of the function writer.
int FuncVarStoreText(const char* folder, const char* name, const char* text, uint32_t attr, int* errorPosition);

// What a line asks of the sheet it lies on: the GraphType the sheet gives new lines.
class GraphSheetTypeSource {
 public:
  virtual ~GraphSheetTypeSource() = default;
  virtual int CurrentType() const = 0;
};

class GraphFuncLine : public EditorSheetLine {
 public:
  static constexpr int16_t kMainId = 2501;
  static constexpr int16_t kSecondId = 2502;
  static constexpr int kFieldLimit = 500;
  static constexpr int kStyleWidth = 31;

  // mainText and secondText are display texts (null: none).
  GraphFuncLine(const UiRect& rect, const char* mainText, const char* secondText, int slot, int type);
  ~GraphFuncLine() override;

  int16_t Message(UiMessage& message) override;
  void Draw() override;
  void Resize(const UiRect& rect) override;

  void SetSelected(int flag) override;
  int IsSelected() const override { return selected_; }
  int Store(int report) override;
  MathEditControl* MainField() const override { return main_; }
  int Fields(MathEditControl** out) const override;

  // The line style (0 to 5), written into the attribute word (the toolkit's SetStyle is the object's).
  void SetLineStyle(int style);
  void SetType(int type);
  void SetTypeIfEmpty(int type);
  // Puts the edit fields after the label and the second under the first; the line's height
  // follows them.
  void Layout();

  int Type() const { return type_; }
  int Style() const { return style_; }
  int Slot() const { return slot_; }
  MathEditControl* SecondField() const { return second_; }
  const char* Label() const { return label_.Text(); }
  const char* SecondLabel() const { return secondLabel_.Text(); }
  // Sets the selected flag without touching the store (the editor after building the line).
  void SetSelectedFlag(int flag) { selected_ = flag ? 1 : 0; }
  void SetStyleFlag(int style) { style_ = static_cast<uint8_t>(style); }

  // The taps' regions, for tests and the editor: the box, the style sample and the label.
  UiRect BoxRect() const;
  UiRect StyleRect() const;
  UiRect LabelRect() const;

 private:
  bool Parametric() const;
  // Where the main (or the second) field starts when it is not scrolled: right of its label.
  int FieldLeft(bool second) const;
  bool HasText(MathEditControl* field) const;
  void Relabel();
  // Stores one field; on execute (report and focus moves) or quietly. 0 on success.
  int StoreField(MathEditControl* field, bool execute, bool report);
  void WriteAttrByte(int index, uint8_t value);
  void Notify();
  void OnTap(UiPoint point);
  void OnContentChanged(MathEditControl* field);
  void MoveFocus(int key, MathEditControl* from);
  void FocusField(MathEditControl* field);
  void ShowSecond(bool on);

  UiTextHolder label_;
  uint16_t type_;
  uint8_t style_ = 0;
  int32_t slot_;
  MathEditControl* main_ = nullptr;
  MathEditControl* second_ = nullptr;
  int32_t mainHas_ = 0;
  int32_t secondHas_ = 0;
  int32_t selected_ = 0;
  UiTextHolder secondLabel_;
  bool pressed_ = false;
};

// The style dialog ("Graph Plot Type"): the chosen style 0 to 5, or -1 when cancelled.
int GraphStyleDialogRun(int style);
// The type dialog ("Type"): the chosen GraphType, or -1 when cancelled.
int GraphTypeDialogRun(int type);
