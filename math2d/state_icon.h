// StateIcon: an icon control (type 83) that shows one of a table of pictures.
#pragma once

#include "ui/ui_controls.h"

class StateIcon : public UiIcon {
 public:
  static constexpr uint8_t kType = 83;

  // pictures: ended by a null entry; at most 256 are used.
  StateIcon(const UiRect& rect, const UiBitmap* const* pictures, uint16_t id, uint16_t style);

  // Shows picture index and redraws when visible; an index beyond the table
  // is refused. The index shown afterwards.
  int Select(int index);
  int Index() const { return index_; }

 private:
  const UiBitmap* const* pictures_;
  int count_ = 0;
  int index_ = 0;
};
