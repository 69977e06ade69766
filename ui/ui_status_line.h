// UiStatusLine: the one-line strip at the bottom of an application window:
// text items side by side, the last one stretched to the line's end, and a
// size grip in the corner when the window can be resized.
#pragma once

#include <cstdint>

#include "ui/ui_object.h"

struct UiFont;
struct UiBitmap;
class UiTextButton;

class UiStatusLine : public UiObject {
 public:
  static constexpr uint8_t kType = 16;

  UiStatusLine();

  int16_t Message(UiMessage& message) override;
  void Draw() override;
  // Later items take the font; the line keeps its bottom and takes the
  // font's height. A null font does nothing.
  virtual void SetFont(const UiFont* font);
  // A text item (never focused) of the width given, right of the items
  // already there; the line's font.
  virtual UiTextButton* AddItem(int width, uint16_t id, const char* text);
  // Nothing when no item has the id.
  virtual void SetItemText(uint16_t id, const char* text);
  // At the bottom of the parent, 28 pixels short of its right; the items
  // fitted to it (FitItems).
  virtual void Layout();
  // Where an item's text is wider than the item, the items before the last
  // give it the room their own texts leave (the widest spare room first,
  // never less than their text) and are placed again from the left with
  // their gaps, the last stretched to the line's end. True when any moved.
  bool FitItems();

  UiTextButton* FindItem(uint16_t id) const;
  // The grip, unless item is given and ends left of the grip's columns.
  void DrawGrip(const UiTextButton* item);
  const UiFont* Font() const { return font_; }
  UiTextButton* LastItem() const { return last_; }

 protected:
  // The item the layout stretches to the line's end (null for none); lines that add
  // items of their own remember the last one here, and forget it before destroying it.
  void SetLastItem(UiTextButton* item) { last_ = item; }

 private:
  bool ParentResizable() const { return parent && (parent->status & 0x0008); }

  const UiFont* font_;
  UiTextButton* last_ = nullptr;
};

// The size grip: 13 x 12, 8 bits a pixel, diagonal stripes in the lower right.
const UiBitmap* UiSizeGripImage();
