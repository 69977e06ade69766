// MathKeyPage: digits, operators and the function, TRIG, OPTN and VAR panels
// of the soft keyboard, switched by its selector bar.
#pragma once

#include <cstdint>

#include "ui/key_button.h"
#include "ui/key_page.h"
#include "ui/selector_bar.h"

constexpr uint16_t kKeySelectFunctions = 2256;
constexpr uint16_t kKeySelectTrig = 2257;
constexpr uint16_t kKeySelectCalc = 2258;
constexpr uint16_t kKeySelectOptn = 2259;
constexpr uint16_t kKeySelectVar = 2260;

class MathKeyPage : public KeyPage, public SelectorListener {
 public:
  explicit MathKeyPage(const UiRect& rect);
  ~MathKeyPage() override;

  int16_t Message(UiMessage& message) override;
  void Resize(const UiRect& rect) override;
  void OnSelect(uint16_t oldId, uint16_t newId) override;
  // The panel of a selector id; the function group for any other id.
  KeyGroup* GroupForId(uint16_t id) const;

  KeyGrid* FunctionGrid() const { return functions_; }
  KeyGrid* DigitGrid() const { return digits_; }
  KeyGrid* TrigGrid() const { return trig_; }
  ShiftKey* HypKey() const { return hyp_; }
  KeyGrid* VarLetters() const { return varLetters_; }
  CapsKey* VarCaps() const { return varCaps_; }
  SelectorBar* Bar() const { return bar_; }
  bool Shows(uint16_t id) const { return GroupForId(id)->IsShown(); }
  bool ShowsShortTopRow() const { return shortTop_->IsShown(); }

 private:
  KeyGrid* Grid(int x, int y, int columns, int rows, int w, int h, KeyPage* owner);

  KeyGroup* top_;
  KeyGroup* shortTop_;
  KeyGroup* functionGroup_;
  KeyGroup* trigGroup_;
  KeyGroup* optnGroup_;
  KeyGroup* varGroup_;
  KeyGrid* functions_ = nullptr;
  KeyGrid* digits_ = nullptr;
  KeyGrid* trig_ = nullptr;
  ShiftKey* hyp_ = nullptr;
  KeyGrid* varLetters_ = nullptr;
  CapsKey* varCaps_ = nullptr;
  SelectorBar* bar_ = nullptr;
};
