// UiStringField: the one-line text entry: a scrolled window onto its text, a
// cursor and a selection that never fall inside a two-byte character, editing
// keys, pen selection, the clipboard and ESC back to the text the field had
// when the focus came; UiEditSnapshot keeps its state across a modal window.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ui/ui_object.h"
#include "ui/ui_text_holder.h"
#include "ui/ui_window.h"

class UiStringField;

// What a modal window's result slot keeps of an editing object.
class UiEditState : public ModalResult {
 public:
  virtual UiEditState* Clone() const = 0;
};

// A field's positions, flags and (with keepTexts) its texts, put back when
// the modal window that covered it is over.
class UiEditSnapshot : public UiEditState {
 public:
  UiEditSnapshot(UiStringField* field, bool keepTexts);
  // Does nothing when the field left the object tree meanwhile, or when its
  // text length changed.
  void Restore() override;
  UiEditSnapshot* Clone() const override { return new UiEditSnapshot(*this); }
  // Deletes what the slot holds and stores a clone of snapshot.
  static void Assign(ModalResult** slot, const UiEditSnapshot& snapshot);

 private:
  UiStringField* field_;
  int16_t positions_[8] = {};
  uint16_t length_ = 0;
  uint8_t flags_ = 0;  // bits 0..4 the field's edit flags, bit 5 texts kept
  uint32_t penSettling_ = 0;
  std::optional<std::string> savedText_;
  std::string text_;
};

class UiStringField : public UiObject, public UiTextHolder {
 public:
  static constexpr uint8_t kType = 22;
  static constexpr uint16_t kFramed = 0x0002;
  static constexpr uint16_t kEditable = 0x0100;
  static constexpr uint16_t kCopyText = 0x2000;
  // Edit flags.
  static constexpr uint16_t kCaretShown = 0x01;
  static constexpr uint16_t kSelectionShown = 0x02;
  static constexpr uint16_t kSelectedOnEntry = 0x04;
  static constexpr uint16_t kPenSelecting = 0x08;
  static constexpr uint16_t kUsed = 0x10;

  // maximum: -1 for none; byteMode: the maximum counts bytes, else characters.
  UiStringField(const UiRect& rect, const char* text, uint16_t id, uint16_t style, int16_t maximum, bool byteMode);
  // right = x + text width + 5, bottom = y + text height (+ 4 framed).
  UiStringField(int x, int y, const char* text, uint16_t id, uint16_t style, int16_t maximum, bool byteMode);
  // right = x + width - 1, bottom = y + height of "A" (+ 4 framed).
  UiStringField(int x, int y, int width, const char* text, uint16_t id, uint16_t style, int16_t maximum,
                bool byteMode);
  ~UiStringField() override;

  int16_t Message(UiMessage& message) override;
  void Draw() override;
  void Resize(const UiRect& rect) override;
  void SetStyle(uint16_t value) override;
  void InitClientRect() override;
  // Only the first line is kept, tabs become blanks, a too-long text is cut
  // on a character; the cursor goes to the start.
  uint16_t SetText(const char* text) override;
  void SetFont(const UiFont* font) override;

  // Sets the text as SetText does, keeping the cursor (within the text).
  void ReplaceText(const char* text);
  void SetTextId(int32_t number);
  int32_t GetTextId() const { return textId_; }
  static const char* MessageText(int32_t number);
  void SetSelection(int start, int end);
  // The same for a range of pointers into the text, which must start before
  // its last character.
  void SelectRange(const char* first, const char* end);
  int GetSelectionStart() const { return selStart_; }
  int GetSelectionEnd() const { return selEnd_; }
  // The cursor to the n-th character.
  void SetCursor(int n);
  void SelectAll();
  void SelectAllAndRemember();
  void RememberText();
  void ForgetText() { savedText_.reset(); }
  bool HasSelection() const { return (flags_ & kSelectionShown) != 0; }
  void Copy();
  void DeleteSelection();
  // 1 when the key was used, else 0.
  int HandleKey(uint16_t code);
  void PlaceCursor(int penX);
  void StepBack();
  void StepForward();
  // The variant for fields that keep no text for ESC.
  int16_t MessageWithoutUndo(UiMessage& message);

  int Cursor() const { return cursor_; }
  int FirstVisible() const { return firstVisible_; }
  uint16_t EditFlags() const { return flags_; }
  int16_t Maximum() const { return maximum_; }
  UiPoint CaretPoint() const { return UiPoint{caretX_, caretY_}; }
  // The text as a string ("" when empty) and its byte length.
  std::string TextString() const;
  int Length() const { return GetLength() ? GetLength() - 1 : 0; }
  const std::optional<std::string>& SavedText() const { return savedText_; }
  void SetTapArmsCaret(bool on) { tapArmsCaret_ = on; }
  // Typed into through another object that keeps the focus (a grid editing a cell in
  // this field): from the first begin to the matching last end the field shows its caret
  // and keeps it in view as if it had the focus.
  void BeginOutsideEdit() { SetOutsideEdits(outsideEdits_ + 1); }
  void EndOutsideEdit() { SetOutsideEdits(outsideEdits_ - 1); }
  bool EditedFromOutside() const { return outsideEdits_ > 0; }
  void SetSnapshotKeepsTexts(bool on) { snapshotKeepsTexts_ = on; }

 protected:
  friend class UiEditSnapshot;

  void Init(int16_t maximum, bool byteMode, const char* text);
  // Stores text cut to the first line and the maximum; the stored length.
  void Store(const char* text);
  bool IsFull() const;
  int CountOf(const std::string& text) const;
  int CharBytesAt(int at) const;
  int PreviousStart(int at) const;
  // The first byte of the character that holds byte at (the length past it).
  int StartOf(int at) const;
  int Width(int from, int to) const;
  int CaretWidth() const;
  int SpanRight() const;
  int VisibleEnd(int from) const;
  int FirstVisibleFor(int offset) const;
  void EnsureCursorVisible();
  void UpdateCaret();
  void ShowCaret();
  void HideCaret();
  bool Focused() const { return (status & kUiFocusChain) != 0; }
  // Where typing goes: the field has the focus or is typed into from outside.
  bool Typing() const { return Focused() || outsideEdits_ > 0; }
  void SetOutsideEdits(int count);
  void Redraw();
  void DrawSelection();
  void Insert(int at, const std::string& piece);
  void Erase(int from, int to);
  void DropSelection();
  void ReplaceSelection(uint16_t code);
  void Paste();
  bool ShiftSelect(uint16_t code);
  void SelectWhole(bool remember);
  void FocusGained(bool remember);
  void FocusLost();

  std::optional<std::string> savedText_;
  int16_t cursor_ = 0;
  int16_t anchor_ = 0;
  int16_t selStart_ = -1;
  int16_t selEnd_ = -1;
  int16_t firstVisible_ = 0;
  int16_t lastPenX_ = 0;
  int16_t lastVisible_ = 0;
  int16_t visibleEnd_ = 0;
  uint32_t penSettling_ = 0;
  bool byteMode_ = false;
  bool tapArmsCaret_ = false;
  bool snapshotKeepsTexts_ = false;
  int outsideEdits_ = 0;
  int16_t maximum_ = -1;
  int16_t caretX_ = 0;
  int16_t caretY_ = 0;
  uint16_t flags_ = 0;
  int16_t lineHeight_ = 0;
  int32_t textId_ = -1;
};

// The edit code a key stands for: printable ASCII and the two-byte
// characters 0xEC00 to 0xEEFF are text.
bool UiIsTextKey(uint16_t code);

// The first line of text with tabs as blanks and no half character at its end.
std::string UiFieldFirstLine(const char* text);
// Whether object hangs somewhere below root (pointers compared only, so a
// stale pointer is never followed).
bool UiTreeHolds(const UiObject* root, const UiObject* object);
