// The keys of the soft keyboard and the small caption or bitmap buttons that
// work the same way: a key never takes the focus and hands its character,
// text or command to the object manager's input target. KeyGrid draws and
// operates a whole rectangle of equal cells with up to four label layers;
// KeyGroup shows and hides a set of keys together.
#pragma once

#include <cstdint>
#include <memory>

#include "ui/mb_string.h"
#include "ui/ui_controls.h"

class KeyPage;

// Key flags.
constexpr uint16_t kKeyJoined = 0x01;     // shares its border with its neighbours
constexpr uint16_t kKeyNotch = 0x04;      // clears the bottom-right pixel of the shadow
constexpr uint16_t kKeyFrameless = 0x08;  // no frame
// Style bit of an inert key: neither drawn nor answering until cleared.
constexpr uint16_t kKeyInert = 0x4000;

// The character code of the negative sign and the key it arrives as.
constexpr uint16_t kKeyNegativeSign = 0xEE32;
constexpr uint16_t kKeyMinus = 45;

// A caption or bitmap key (type 11, font 20). Routed (the default), its
// signals and key messages go to the input target; otherwise to its parent.
class KeyButton : public UiPrompt {
 public:
  // A null caption makes the key inert; an empty one makes a blank key that works.
  KeyButton(const UiRect& rect, const char* caption, uint16_t id, uint16_t style);
  ~KeyButton() override;

  int16_t Message(UiMessage& message) override;
  void Draw() override;
  void SendSignal(int n) override;

  virtual const char* GetCaption() const { return caption_.get(); }
  virtual bool IsLatched() const { return false; }
  virtual void SendKey(uint16_t code);
  virtual void SendText(const MbString& text);
  virtual void PostMessage(const UiMessage& message);

  // Replace the caption or bitmap; with neither left the key becomes inert
  // (setting one never revives an inert key).
  void SetCaption(const char* text);
  void SetBitmap(const UiBitmap* bitmap);
  // Invalidates the key and draws it, when visible.
  void Refresh();
  // Right edge = left + caption width + 5 (one less when joined); the new rect.
  UiRect FitToCaption();

  uint16_t KeyFlags() const { return keyFlags_; }
  void SetKeyFlags(uint16_t flags) { keyFlags_ = flags; }
  bool Routed() const { return routed_; }
  void SetRouted(bool on) { routed_ = on; }
  const UiBitmap* Bitmap() const { return bitmap_; }

 protected:
  // The client rect less the frame: what the pressed look inverts.
  UiRect ContentRect(const UiRect& client, uint16_t flags) const;
  void SetPressed(bool on);
  // Paints the key face and caption on the client rect, with the flags given.
  void DrawFace(const char* caption, uint16_t flags);
  uint8_t pressed_ = 0;
  const UiBitmap* bitmap_ = nullptr;

 private:
  std::unique_ptr<char[]> caption_;
  uint16_t keyFlags_ = 0;
  bool routed_ = true;
};

// A key that types its text, or its caption when it has none.
class TextKey : public KeyButton {
 public:
  TextKey(const UiRect& rect, const char* caption, const char* text, uint16_t id, uint16_t style);

  void SendSignal(int n) override;
  virtual const char* GetText() const;
  // The typed text (the text holder's SetText is the prompt's own).
  void SetTypedText(const char* text);

 private:
  std::unique_ptr<char[]> text_;
};

// A text key with a second caption and text for the page's shift flag.
class ShiftableTextKey : public TextKey {
 public:
  ShiftableTextKey(KeyPage* owner, const UiRect& rect, const char* caption, const char* shiftedCaption, uint16_t id,
                   uint16_t style);

  const char* GetCaption() const override;
  const char* GetText() const override;
  void SendText(const MbString& text) override;
  void SetCaptions(const char* caption, const char* shiftedCaption);
  void SetShiftedText(const char* text);

 protected:
  KeyPage* owner_;

 private:
  std::unique_ptr<char[]> shiftedCaption_;
  std::unique_ptr<char[]> shiftedText_;
};

// Toggles the page's shift flag and shows it latched while set.
class ShiftKey : public ShiftableTextKey {
 public:
  ShiftKey(KeyPage* owner, const UiRect& rect, uint16_t id, uint16_t style);
  void SendSignal(int n) override;
  bool IsLatched() const override;
};

// Toggles the page's caps flag and shows it latched while set.
class CapsKey : public ShiftableTextKey {
 public:
  CapsKey(KeyPage* owner, const UiRect& rect, uint16_t id, uint16_t style);
  void SendSignal(int n) override;
  bool IsLatched() const override;
};

// What a grid's cells send through.
class KeySender {
 public:
  virtual ~KeySender() = default;
  virtual void SendCommand(uint16_t code) = 0;
  virtual void SendKey(uint16_t code) = 0;
  virtual void SendText(const MbString& text) = 0;
};

// One label layer of a grid; cells are numbered row by row from 0.
class KeyLabels {
 public:
  virtual ~KeyLabels() = default;
  // The cell's caption; empty when it has none.
  virtual MbString Caption(int index, bool swapCase) const = 0;
  virtual const UiBitmap* Bitmap(int) const { return nullptr; }
  virtual void Press(KeySender* sender, int index, bool swapCase) const = 0;
  // True when the cell is a gap that belongs to the key on its right.
  virtual bool IsGap(int) const { return false; }
  virtual const UiFont* Font(int) const;
};

// One character per cell; the typed text may differ from the caption. A tab
// in the caption makes a gap.
class StringKeyLabels : public KeyLabels {
 public:
  StringKeyLabels(const char* captions, const char* typed);
  MbString Caption(int index, bool swapCase) const override;
  void Press(KeySender* sender, int index, bool swapCase) const override;
  bool IsGap(int index) const override;

 private:
  MbString captions_;
  MbString typed_;
};

// One caption and one typed text per cell (the arrays end with the grid's cells).
class TableKeyLabels : public KeyLabels {
 public:
  TableKeyLabels(const char* const* captions, const char* const* texts, int count)
      : captions_(captions), texts_(texts), count_(count) {}
  MbString Caption(int index, bool swapCase) const override;
  void Press(KeySender* sender, int index, bool swapCase) const override;

 private:
  const char* const* captions_;
  const char* const* texts_;
  int count_;
};

// A template cell: byte 0 the caption character, byte 1 zero, then the
// command code.
struct KeyTemplateRecord {
  uint8_t caption;
  uint8_t zero;
  uint16_t command;
};

class TemplateKeyLabels : public KeyLabels {
 public:
  TemplateKeyLabels(const KeyTemplateRecord* records, int count) : records_(records), count_(count) {}
  MbString Caption(int index, bool swapCase) const override;
  void Press(KeySender* sender, int index, bool swapCase) const override;

 private:
  const KeyTemplateRecord* records_;
  int count_;
};

// A rectangle of equal cells drawn and operated as one key. The owner's shift
// and caps flags choose the label layer.
class KeyGrid : public KeyButton, public KeySender {
 public:
  static constexpr int kLayers = 4;

  KeyGrid(KeyPage* owner, UiPoint origin, int columns, int rows, int cellWidth, int cellHeight, uint16_t style);
  ~KeyGrid() override;

  int16_t Message(UiMessage& message) override;
  void Draw() override;
  const char* GetCaption() const override;

  void SendCommand(uint16_t code) override;
  void SendKey(uint16_t code) override { KeyButton::SendKey(code); }
  void SendText(const MbString& text) override { KeyButton::SendText(text); }

  // A null text or array deletes the layer; layers above 3 are ignored. The
  // arrays of the table and template layers are not copied.
  void SetStringLayer(const char* text, int layer);
  void SetStringLayer2(const char* captions, const char* typed, int layer);
  void SetTableLayer(const char* const* captions, const char* const* texts, int layer);
  void SetTemplateLayer(const KeyTemplateRecord* records, int layer);
  void SetLayer(KeyLabels* labels, int layer);

  // The layer the owner's flags choose (null when none) and whether its
  // cases are swapped.
  const KeyLabels* ChosenLayer(bool* swapCase) const;
  // The cell under the point (clamped into the grid; a gap gives the cell on its right).
  int HitCell(UiPoint point) const;
  UiRect CellRect(int column, int row) const;
  // One row of that many cells from the grid's left edge; 0 makes the grid inert.
  void SetColumns(int columns);
  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  // The highlighted cell's index, or -1.
  int Highlighted() const { return highlightShown_ ? highlightRow_ * columns_ + highlightColumn_ : -1; }

 private:
  // The rect a cell is drawn on (over a gap to its left) and its key flags.
  UiRect CellDrawRect(int index, uint16_t* flags) const;
  void DrawCell(int index);
  void InvertCell(int index);
  void SetHighlight(int index);
  void RemoveHighlight();

  KeyPage* owner_;
  int16_t columns_, rows_, cellWidth_, cellHeight_;
  int16_t highlightColumn_ = 0, highlightRow_ = 0;
  bool highlightShown_ = false;
  int16_t drawing_ = -1;
  MbString drawingCaption_;
  KeyLabels* layers_[kLayers] = {};
};

// A set of keys shown and hidden together in an owner window. Shown members
// are children of the owner; hidden ones belong to the group.
class KeyGroup {
 public:
  explicit KeyGroup(UiObject* owner) : owner_(owner) {}
  virtual ~KeyGroup();
  KeyGroup(const KeyGroup&) = delete;
  KeyGroup& operator=(const KeyGroup&) = delete;

  void Append(UiObject* member);
  virtual void Show(bool atEnd, bool redraw);
  virtual void Hide(bool redraw);
  // Moves every member while hidden, so that the group follows its page.
  void MoveHidden(int dx, int dy);
  bool IsShown() const { return shown_; }

 private:
  struct Cell {
    UiObject* member;
    Cell* next;
  };
  UiObject* owner_;
  Cell* first_ = nullptr;
  bool shown_ = false;
};

// Upper case, or lower case when upper case leaves the character as it is.
uint16_t KeySwapCase(uint16_t code);
