// ClipItem and ClipTextItem: the clipboard items of the two-dimensional
// mathematics, the least the toolkit's clipboard needs (a text item).
#pragma once

#include "ui/mb_string.h"

// Kinds of content an item offers.
constexpr int kClipKindText = 0;
constexpr int kClipKindObject = 2;
constexpr int kClipKindLines = 8;

class ClipItem {
 public:
  virtual ~ClipItem() = default;
  // Whether the item offers a kind of content.
  virtual bool HasKind(int kind) const = 0;
  // Copies the item's text into out.
  virtual void CopyText(MbString* out) const = 0;
};

// An item made from a text: always text, lines when the text breaks a line.
class ClipTextItem : public ClipItem {
 public:
  explicit ClipTextItem(const char* text) : text_(text) {}
  bool HasKind(int kind) const override;
  void CopyText(MbString* out) const override;
  const MbString& Text() const { return text_; }

 private:
  MbString text_;
};
