// AppStatusBar: the status bar of the graph-family windows (the graph, table, 3D graph and
// conics windows, their editors, the sequence windows, the differential-equation graph).
// It shows the angle unit and the real/complex mode (or, in its "Auto" variant, the
// automatic view-window indicator), changes the angle unit and the complex mode when their
// words are tapped, and can turn into one wide text field for a hint or the coordinates
// under the pen. Its object id is its mode: 0 standard, 2580 text.
#pragma once

#include <cstdint>

#include "apps/main/status_panel.h"
#include "ui/ui_rect.h"

class GraphWindow;

class AppStatusBar : public LabeledFieldPanel {
 public:
  static constexpr uint16_t kTextMode = 2580;
  static constexpr uint16_t kTextField = 5;

  // autoVariant non-zero makes the "Auto" variant.
  explicit AppStatusBar(int autoVariant);

  int16_t HandleMessage(UiMessage& message) override;
  // The field texts from the set-up flags, then the bar redrawn.
  void Refresh();
  // Refreshes statusLine when it is an AppStatusBar; false, nothing done, when it is not.
  static bool RefreshIfBar(UiObject* statusLine);
  // Into the text mode: the fields give way to field 5 (180 pixels, no text). 0 and nothing
  // done when already in it, else 1.
  int EnterTextMode();
  // Back to the standard mode's fields, refreshed; nothing in the standard mode.
  void LeaveTextMode();
  // In the text mode with flag non-zero: field 5 shows the range hint (message 1544).
  void ShowRangeHint(int flag);
  // In the text mode: field 5 shows "(x,y)" of the pen point (screen coordinates) of window's
  // canvas, clamped to the plot area (one row short of its bottom on a half-height window),
  // each value to 9 significant digits. Nothing in the standard mode or without a plotter.
  void ShowPointerCoordinates(UiPoint pen, const GraphWindow* window);
  bool InTextMode() const { return id == kTextMode; }
  bool IsAutoVariant() const { return autoField_ != 0; }

 private:
  void AddStandardFields();
  void Redraw();
  uint16_t autoField_;
};
