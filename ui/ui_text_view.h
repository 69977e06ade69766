// UiTextView: a long text over several lines, broken at line breaks and, by
// style, at words or at any character; scrolls by lines and pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/ui_text_holder.h"
#include "ui/ui_window.h"

class UiTextView : public UiWindow, public UiTextHolder {
 public:
  static constexpr uint8_t kType = 154;
  static constexpr uint16_t kWordBreak = 0x0400;
  static constexpr uint16_t kCharacterBreak = 0x1000;
  static constexpr uint16_t kMaximumLength = 61440;
  static constexpr int kCacheSize = 100;
  static constexpr uint16_t kNoLine = 0xFFFF;

  UiTextView(const UiRect& rect, uint16_t objectId, uint16_t styleBits, const char* text, uint16_t maximumLength);

  int16_t Message(UiMessage& message) override;
  void Draw() override;
  void Resize(const UiRect& rect) override;
  void SetScrollMode(uint8_t mode) override;
  void GetVScrollInfo(UiScrollInfo* info) override;
  void GetHScrollInfo(UiScrollInfo* info) override;
  uint16_t SetText(const char* text) override;
  void SetFont(const UiFont* font) override;

  virtual void AppendText(const char* text, bool redraw);
  virtual void DrawLine(int line, UiPoint point, bool erase);
  void Relayout();
  void BuildLineCache(int first, bool countAll);
  // The start of the line after the one at offset p; -1 at the end of the text.
  int NextLineStart(int p, int widthLimit);
  // The line's bytes without its line break; null (length 0) when unknown.
  const char* LineText(int line, int* length);
  uint16_t LineOffset(int line);
  void ScrollToLine(int line);
  void ScrollToEnd() { ScrollToLine(lineCount_); }
  void ScrollLineUp();
  void ScrollLineDown();
  void BeginClip();
  void EndClip();
  void DrawLines();

  int LineCount() const { return lineCount_; }
  int LinesPerPage() const { return linesPerPage_; }
  int TopLine() const { return topLine_; }
  int LineHeight() const { return lineHeight_; }
  int WidestLine() const { return widestLine_; }
  void SetMarkedLine(int line) { markedLine_ = static_cast<int16_t>(line); }
  uint16_t MaximumLength() const { return maximumLength_; }
  int HPosition() const { return hPosition_; }
  int HOffset() const { return hOffset_; }

 protected:
  // Stores a text already cut to the maximum, then lays it out as SetText does.
  void Store(const char* text);
  void CheckBars();
  void RedrawIfVisible();
  bool MoveLines(int d);
  int TextBytes() const;
  int WidthLimit() const { return clientRect.right - clientRect.left - 4; }

  std::vector<char> scratch_;
  UiRect savedClip_;
  int clipNesting_ = 0;
  int widestLine_ = 0;
  int hPosition_ = 0;
  int lineCount_ = 0;
  int linesPerPage_ = 1;
  int cacheFirst_ = 0;
  int cacheLast_ = -1;
  int lineHeight_ = 0;
  int hOffset_ = 0;
  uint16_t maximumLength_ = kMaximumLength;
  uint16_t cache_[kCacheSize + 1];
  int topLine_ = 0;
  int16_t markedLine_ = -1;
};

// Byte length of the longest prefix of text (length bytes) of at most limit
// bytes that ends on a character boundary.
int UiCutOnCharacter(const char* text, int length, int limit);
// Bytes of the character at text (1, or 2 after a lead byte that has a second byte).
int UiCharacterBytes(const char* text);
