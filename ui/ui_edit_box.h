// UiEditBox: the editable multi-line text: a text view with a cursor kept as
// (byte column, line), a selection made with the pen or with the cursor keys
// and the selection modifier, typing, deletion, the toolkit clipboard and the
// shared caret. UiEditBoxState carries its editing state over a modal window.
#pragma once

#include <cstdint>
#include <string>

#include "ui/ui_string_field.h"
#include "ui/ui_text_view.h"

class UiEditBox;

// Where an edit box stands: line and byte column.
struct UiEditPosition {
  int16_t column = 0;
  int16_t line = 0;
  bool operator==(const UiEditPosition&) const = default;
};

class UiEditBoxState : public UiEditState {
 public:
  explicit UiEditBoxState(UiEditBox* box);
  // Nothing when the box's text length changed meanwhile.
  void Restore() override;
  UiEditBoxState* Clone() const override { return new UiEditBoxState(*this); }

 private:
  UiEditBox* box_;
  UiEditPosition cursor_, anchor_, end_, previous_;
  UiPoint point_, previousPoint_;
  uint16_t flags_ = 0;
  int topLine_ = 0;
  int markedLine_ = -1;
  int hPosition_ = 0;
  int hOffset_ = 0;
  int length_ = 0;
};

class UiEditBox : public UiTextView {
 public:
  static constexpr uint8_t kType = 165;
  static constexpr uint16_t kEditable = 0x0100;
  static constexpr uint16_t kSelectOnFocus = 0x8000;
  // Edit flags.
  static constexpr uint16_t kCaretOn = 0x01;
  static constexpr uint16_t kSelectionShown = 0x02;
  static constexpr uint16_t kPenDrag = 0x04;
  static constexpr uint16_t kPressedInside = 0x08;

  UiEditBox(const UiRect& rect, uint16_t id, uint16_t style, const char* text, uint16_t maximumLength);
  ~UiEditBox() override;

  int16_t Message(UiMessage& message) override;
  void Draw() override;
  void Resize(const UiRect& rect) override;
  void AppendText(const char* text, bool redraw) override;
  void DrawLine(int line, UiPoint point, bool erase) override;
  uint16_t SetText(const char* text) override;

  // Whether the key was used.
  bool HandleKey(uint16_t key);
  bool HandleSelectKey(uint16_t key, uint16_t modifiers);
  void PlaceCursorAtPoint(UiPoint point, bool allowAbove);
  void SetCursorByOffset(int offset);
  void ComputeCursorPoint();
  void MoveChar(int direction);
  void InsertChar(uint16_t code);
  void DeleteChar(bool backward);
  void ReplaceSelection(uint16_t code);
  void DeleteSelection();
  void CopySelection();
  void Paste();
  void OrderedSelection(int* start, int* end);
  void UpdateCaret();
  void HideCaret();
  void SetCaretOn(bool on);
  void CaretOff();
  void UpdateSelection();
  void RedrawLine(int line);
  bool ScrollDownIfNeeded();
  bool ScrollUpIfNeeded();
  bool ScrollRightIfNeeded();
  bool ScrollLeftIfNeeded();

  UiEditPosition Cursor() const { return cursor_; }
  UiEditPosition Anchor() const { return anchor_; }
  UiEditPosition SelectionEnd() const { return end_; }
  UiPoint CursorPoint() const { return cursorPoint_; }
  uint16_t EditFlags() const { return flags_; }
  int CursorOffset() { return LineStart(cursor_.line) + cursor_.column; }
  int TextLength() const { return GetLength() ? GetLength() - 1 : 0; }
  std::string TextString() const { return Text() ? std::string(Text()) : std::string(); }

 private:
  friend class UiEditBoxState;

  int LineStart(int line);
  int LineLength(int line);
  // The byte of the text at offset (0 past its end).
  uint8_t ByteAt(int offset) const;
  bool Editable() const { return (style & kEditable) != 0; }
  bool Focused() const { return (status & kUiFocusChain) != 0; }
  void AttachCaret();
  void RedrawAll();
  void StoreText(const std::string& text);
  void CursorToLineEnd(int line);
  bool OwnsCaret() const;

  UiEditPosition cursor_;
  UiEditPosition anchor_{-1, -1};
  UiEditPosition end_{-1, -1};
  UiPoint cursorPoint_;
  UiEditPosition previous_;
  UiPoint previousPoint_;
  uint16_t flags_ = 0;
};
