// The selector pages of the soft keyboard: MathKeyPage (digits, operators and
// the function, TRIG, OPTN and VAR panels) and TemplateKeyPage (the templates
// of the two-dimensional editor and the same OPTN and VAR panels), their
// panels switched by the selector bar along the bottom.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/key_button.h"
#include "ui/key_page.h"
#include "ui/selector_bar.h"

constexpr uint16_t kKeySelectBasic = 2255;
constexpr uint16_t kKeySelectFunctions = 2256;
constexpr uint16_t kKeySelectTrig = 2257;
constexpr uint16_t kKeySelectCalc = 2258;
constexpr uint16_t kKeySelectOptn = 2259;
constexpr uint16_t kKeySelectVar = 2260;
constexpr uint16_t kKeySelectTemplateCalc = 2261;
constexpr uint16_t kKeySelectAdvanced = 2262;

// What the two selector pages share: the common keys, the OPTN and VAR
// panels, the top-row swap and the selection rules.
class SelectorKeyPage : public KeyPage, public SelectorListener {
 public:
  ~SelectorKeyPage() override;

  int16_t Message(UiMessage& message) override;
  void Resize(const UiRect& rect) override;
  void OnSelect(uint16_t oldId, uint16_t newId) override;
  // The panel of a selector id; the page's default panel for any other id.
  virtual KeyGroup* GroupForId(uint16_t id) = 0;

  KeyGrid* DigitGrid() const { return digits_; }
  KeyGrid* VarLetters() const { return varLetters_; }
  CapsKey* VarCaps() const { return varCaps_; }
  SelectorBar* Bar() const { return bar_; }
  bool ShowsShortTopRow() const { return shortTop_->IsShown(); }

 protected:
  explicit SelectorKeyPage(const UiRect& rect);
  KeyGrid* Grid(int x, int y, int columns, int rows, int w, int h, KeyPage* owner);
  KeyGroup* NewGroup();
  void BuildCommonKeys();
  void BuildOptnAndVar();
  // Runs before the panels change: the page's own preparation of the new panel.
  virtual void Prepare(uint16_t) {}

  KeyGroup* top_ = nullptr;
  KeyGroup* shortTop_ = nullptr;
  KeyGroup* optnGroup_ = nullptr;
  KeyGroup* varGroup_ = nullptr;
  SelectorBar* bar_ = nullptr;

 private:
  std::vector<KeyGroup*> groups_;
  KeyGrid* digits_ = nullptr;
  KeyGrid* varLetters_ = nullptr;
  CapsKey* varCaps_ = nullptr;
};

class MathKeyPage : public SelectorKeyPage {
 public:
  explicit MathKeyPage(const UiRect& rect);

  KeyGroup* GroupForId(uint16_t id) override;

  KeyGrid* FunctionGrid() const { return functions_; }
  KeyGrid* TrigGrid() const { return trig_; }
  ShiftKey* HypKey() const { return hyp_; }
  bool Shows(uint16_t id) { return GroupForId(id)->IsShown(); }

 private:
  void Prepare(uint16_t newId) override;

  KeyGroup* functionGroup_ = nullptr;
  KeyGroup* trigGroup_ = nullptr;
  KeyGrid* functions_ = nullptr;
  KeyGrid* trig_ = nullptr;
  ShiftKey* hyp_ = nullptr;
};

class TemplateKeyPage : public SelectorKeyPage {
 public:
  explicit TemplateKeyPage(const UiRect& rect);

  // Also shows CALC or ADV (hiding the other two template panels) for their ids.
  KeyGroup* GroupForId(uint16_t id) override;

  KeyGrid* TemplateGrid(int i) const { return templates_[i]; }
  bool Shows(uint16_t id) const;

 private:
  KeyGroup* basicGroup_ = nullptr;
  KeyGroup* calcGroup_ = nullptr;
  KeyGroup* advancedGroup_ = nullptr;
  KeyGrid* templates_[4] = {};
};
