// UiDragEditField: the one-line field extended for the pen: a selection is
// dragged out and dropped into another field or moved inside its own, a field
// dragged over shows a drop caret and scrolls near its edges, and every change
// keeps the text before it for a one-level undo that the frame's run command
// performs. UiClipEditField adds copy and paste buttons at its right end.
#pragma once

#include <cstdint>
#include <string>

#include "math2d/math_services.h"
#include "ui/mb_string.h"
#include "ui/ui_controls.h"
#include "ui/ui_string_field.h"

class UiDragEditField : public UiStringField, public FrameRunTarget {
 public:
  static constexpr uint16_t kDataRequest = 3854;
  static constexpr uint16_t kScrollTimer = 1;
  static constexpr int kFirstDelay = 18;
  static constexpr int kRepeat = 9;
  enum DragState { kIdle = 0, kPressedInSelection = 1, kDragging = 2 };
  enum Side { kNoSide = 0, kLeftSide = 1, kRightSide = 2 };

  // (x, y, width, text, id, style, maximum): a field in byte mode.
  UiDragEditField(int x, int y, int width, const char* text, uint16_t id, uint16_t style, int16_t maximum);
  UiDragEditField(const UiRect& rect, const char* text, uint16_t id, uint16_t style, int16_t maximum, bool byteMode);
  ~UiDragEditField() override;

  int16_t Message(UiMessage& message) override;
  void Resize(const UiRect& rect) override;
  // Asks the input target for its text with a data request; true with a text.
  virtual bool FetchDropText(MbString* out);

  // The frame's run command: the text and the undo text change places.
  void Run() override { SwapUndo(); }
  bool IsInUse() const override { return true; }
  void Released() override { undo_.clear(); }
  void SwapUndo();

  int IndexFromX(int x) const;
  UiPoint PointOfIndex(int index) const;
  void ScrollToShow(int index);
  // The cursor to a byte index (hides UiStringField::SetCursor, which counts characters).
  void SetCursor(int index);
  void GetText(MbString* out) const;
  void GetSelectedText(MbString* out) const;
  void InsertText(const char* text, int index, bool replaceSelection);
  void DropText(const char* text, UiPoint point, bool replaceSelection);
  void MoveSelectionTo(UiPoint point);
  void ClickAt(UiPoint point);

  int GetDragState() const { return dragState_; }
  int AutoScrollSide() const { return side_; }
  const std::string& UndoText() const { return undo_; }
  bool DropCaretShown() const { return dropShown_; }

 private:
  bool InsideSelection(UiPoint point) const;
  void ShowDropCaret(UiPoint point);
  void HideDropCaret();
  void SetSide(UiPoint point);
  void StopAutoScroll();
  void ScrollStep();
  void RedrawField();
  void RegisterUndo() { FrameRunTarget::Register(); }

  int dragState_ = kIdle;
  int side_ = kNoSide;
  std::string undo_;
  bool dropShown_ = false;
  UiPoint dropPoint_;
};

// A drag field with a copy and a paste button at its right end.
class UiClipEditField : public UiDragEditField {
 public:
  static constexpr uint16_t kCopyId = 1027;
  static constexpr uint16_t kPasteId = 1028;

  UiClipEditField(int x, int y, int width, const char* text, uint16_t id, uint16_t style, int16_t maximum);
  int16_t Message(UiMessage& message) override;
  void Draw() override;
  void Layout();
  UiIcon* CopyButton() const { return copy_; }
  UiIcon* PasteButton() const { return paste_; }

 private:
  UiIcon* copy_ = nullptr;
  UiIcon* paste_ = nullptr;
};
