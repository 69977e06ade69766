// The sequence run window (216): a calculation history kept in "seq_hist" of "system" whose
// entries may refer to the sequences of the sequence editor. Before an entry is evaluated,
// term references become values and the arguments of rSolve get the stored formulas and
// start values.
#pragma once

#include <cstdint>

#include "apps/main/history_window.h"

class IconDropButton;
class MbString;
class UiStringField;

// Rewrites text (handheld characters as typed): term calls of a stored sequence become their
// value, rSolve's sequence and start-value arguments get their stored definitions. 1 when the
// text does not tokenise or nothing was rewritten (text left as it was), 0 when it was
// rewritten into the display form of the result.
int SeqRunPrepareText(MbString* text);

class SequenceRunWindow : public HistoryWindow {
 public:
  static constexpr uint8_t kNumber = 216;
  static constexpr uint16_t kFootId = 2623;
  static constexpr uint16_t kFootStyle = 0x2102;
  static constexpr int kFootHeight = 16;

  SequenceRunWindow(const UiRect& rect, AppFrame* frame);

  int16_t Message(UiMessage& message) override;
  void Resize(const UiRect& rect) override;
  void InitClientRect() override;
  void SetActive() override;
  UiObject* CreateStatusLine() override;
  void SetupStatusLine(UiObject* statusLine) override;
  ToolBar* CreateToolBar() override;
  void DropBars() override;
  const UiMenuLongItem* MenuItems() const override;
  bool EvaluateLine(MathEntryBox* line) override;
  void UpdateStatusBar() override;

  // Evaluates one entry into *result: 1 when the result text was set (a value, or the text
  // of errors 4, 15 and 17), 0 otherwise.
  int EvaluateEntry(MathEntryBox* entry, MbString* result, int flags);
  UiStringField* Foot() const { return foot_; }

 protected:
  bool EvaluateStep(MathEntryBox* line, MbString* out) override;
  bool UsesNumberBases() const override { return false; }

 private:
  void LayoutFoot();

  UiStringField* foot_ = nullptr;
  IconDropButton* displaySelector_ = nullptr;
};

// The maker of window 216 for the window-class registry.
AppWindow* SequenceRunWindowMaker(const UiRect& rect, AppFrame* frame, int32_t mode, AppWindow* active);
