// SelectorBar: a row of mode buttons that acts as a toggle group and tells a
// listener which mode is on. EXE and SPACE items are keys that type instead.
#pragma once

#include <cstdint>

#include "ui/mb_string.h"
#include "ui/ui_object.h"

class KeyButton;

// Ids of the items that type instead of selecting.
constexpr uint16_t kSelectorExe = 2250;
constexpr uint16_t kSelectorSpace = 2251;

class SelectorListener {
 public:
  virtual ~SelectorListener() = default;
  // A mode went off (its id, 0), or on (the previous id or 0, its id).
  virtual void OnSelect(uint16_t oldId, uint16_t newId) = 0;
};

struct SelectorItem {
  const char* caption;
  uint16_t id;
};

class SelectorBar : public UiObject {
 public:
  SelectorBar(SelectorListener* listener, const UiRect& rect, const SelectorItem* items, int count);
  ~SelectorBar() override;

  int16_t Message(UiMessage& message) override;

  // The listed buttons all get the width of the widest of them.
  void EqualizeWidths(const uint16_t* ids, int n);
  // The button grows by what the row leaves free at the bar's right.
  void Stretch(uint16_t id);
  // The other buttons share the width id leaves, those wider than their
  // share keeping theirs; nothing changes when nothing is left to share.
  void Fill(uint16_t id);
  // Each button starts at the previous one's right edge, the first at the bar's left.
  void Relayout();

  int Count() const { return count_; }
  KeyButton* Button(int i) const { return i >= 0 && i < count_ ? buttons_[i] : nullptr; }
  KeyButton* ButtonById(uint16_t id) const;
  int Selected() const { return selected_; }

 private:
  void SetWidth(KeyButton* b, int width);
  KeyButton** buttons_ = nullptr;
  int16_t count_ = 0;
  int16_t selected_ = -1;
  SelectorListener* listener_;
  MbString savedCaption_;
};
