// The clipboard's picture pieces: the picture content (format 11), the text
// content that also answers format 12, the rendering of a clipboard
// expression into a picture, and the hooks that hand them to the clip items.
#pragma once

#include "apps/main/picture.h"
#include "math2d/edit/clip_item.h"

// The screen tests' helper function Picture hides the class where both are
// seen, so the class is named with its class-key here.

class ClipPictureContent : public ClipItem {
 public:
  ClipPictureContent() = default;
  // Holds a duplicate of the source's bitmap.
  explicit ClipPictureContent(const class Picture& source);
  // Holds a blank picture of that size.
  ClipPictureContent(int width, int height);

  // 11 while it holds a bitmap; 2 with an attached object.
  bool HasFormat(int format) const override;
  // Format 11 copies the picture into the caller's Picture; the rest as the
  // base.
  int GetData(void* out, int format) const override;

  class Picture& Content() { return picture_; }
  const class Picture& Content() const { return picture_; }

 private:
  class Picture picture_;
};

class ClipTextContent12 : public ClipTextItem {
 public:
  explicit ClipTextContent12(const char* text) : ClipTextItem(text) {}
  explicit ClipTextContent12(const MbString& text) : ClipTextItem(text) {}

  // 0 and 12; 8 with a line break; 2 with an attached object.
  bool HasFormat(int format) const override;
};

constexpr int kClipFormat12 = 12;

// Draws the item's expression (format 9, else 1; a plain text item's first
// line as a text tree) into out, laid out for the screen; out stays empty
// without an expression, without a screen or when the memory is refused.
void ClipRenderMathBitmap(const ClipItem* item, class Picture* out);

// Installs the hooks through which the clip items render, store and read
// pictures.
void ClipInstallPictureHooks();
